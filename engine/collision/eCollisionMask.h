#pragma once
// A collision mask: the 32 collision categories of the surfaces that use it.
// Shapes carry a surface index, and the collision-mask set of the geom that
// owns them names the mask of each index (eCollisionMaskSet). Comparisons of
// masks are bitwise AND tests.
#include "core/cBitmask.h"
#include "core/cHandle.h"
#include "core/cObject.h"

#include <cstdint>

class eCollisionMask : public cObject
{
    C_REFLECTED_CLASS(eCollisionMask, cObject)
public:
    static constexpr unsigned kVersion = 10;

    explicit eCollisionMask(cBase* owner = nullptr) : cObject(owner) {}
    ~eCollisionMask() override = default;

    // A block of version 2 or later (a later one reads as 10):
    //   9 and later: the cObject part, the bits, the second word; version 9
    //       then two references and a word, read and dropped.
    //   8: the bits, the second word, two references and a word (no cObject
    //       part).
    //   2 to 7: a nested block (versions 6 to 14: the cObject part, the bits,
    //       a dropped word, four more dropped words at version 6, the second
    //       word), then 1, 2, 4, 5, 8 or 7 blocks that are passed over.
    // Any other version, a rejected part or data that ends early is skipped
    // and the read fails with the fields as they were.
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, the bits and the second word.
    void AssignCopy(const cBase* source) override;

    uint32_t GetBits() const { return m_bits; }
    // The mask a handle names: null when it is empty, stale or names an
    // object of another type.
    static const eCollisionMask* Resolve(const cHandleT<eCollisionMask>& handle)
    {
        const cObject* object = handle.cHandle::Get();
        return object && object->IsA(Type()) ? static_cast<const eCollisionMask*>(object) : nullptr;
    }

    cBitmask m_bits = 1u;
    uint32_t m_secondWord = 0xFFA0A0A0u; // stored and copied, not interpreted
};
