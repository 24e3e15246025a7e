#pragma once
// A collision-mask set: entry i names the collision mask of surface index i.
// The geom or model that owns a shape holds the set that applies, so one
// switch of set changes how all of its surfaces collide. Entries are handles:
// an unloaded mask, or an entry that names anything but a mask, simply gives
// no bits.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "engine/collision/eCollisionMask.h"

#include <cstdint>

class eCollisionMaskSet : public cObject
{
    C_REFLECTED_CLASS(eCollisionMaskSet, cObject)
public:
    static constexpr unsigned kVersion = 1;

    explicit eCollisionMaskSet(cBase* owner = nullptr) : cObject(owner) {}
    ~eCollisionMaskSet() override = default;

    // A block of version 1 only: the cObject part, then a count and that
    // many references to masks (a reference to another type reads as none).
    // The count is checked against what the block holds before the entries
    // grow. Another version, a failing cObject part or data that ends early
    // is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part and the entries.
    void AssignCopy(const cBase* source) override;
    // The cObject visit, then each entry that resolves to a mask: a mask
    // already carrying a bit of mark is only reported to the callback (with
    // this set as origin), any other visits its own references.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    int GetSize() const { return m_masks.GetSize(); }
    // The entry of a surface index; the null handle for an index that is
    // negative or past the entries.
    cHandleT<eCollisionMask> Get(int surface) const
    {
        return surface >= 0 && surface < m_masks.GetSize() ? m_masks[surface] : cHandleT<eCollisionMask>();
    }
    // The mask of a surface index: null when the index is outside the set or
    // the entry does not resolve to a mask.
    eCollisionMask* GetMask(int surface) const;
    // Its bits; 0 when there is no mask.
    uint32_t GetBits(int surface) const
    {
        const eCollisionMask* mask = GetMask(surface);
        return mask ? mask->GetBits() : 0u;
    }

    cArray<cHandleT<eCollisionMask>> m_masks;
};
