#pragma once
// A kind of material. Its identity is what matters: render bins name a
// material type, and a material is drawn by the bins whose type is its
// template's. It keeps one flag per render pass of the renderer
// configuration.
#include "core/cArray.h"
#include "core/cObject.h"

#include <cstdint>

class eMaterialType : public cObject
{
    C_REFLECTED_CLASS(eMaterialType, cObject)
public:
    static constexpr int kNewestVersion = 4;

    explicit eMaterialType(cBase* owner = nullptr) : cObject(owner) {}
    ~eMaterialType() override;

    // Versions 1-4: the object part, the render-pass flags, from version 3
    // the type value, in versions 2-3 values that are passed over, from
    // version 2 the type flag; then Reset. Another version, or a block too
    // short for its fields, is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Sizes the render-pass flags to the renderer configuration's passes
    // (none without a configuration): kept flags keep their values, new ones
    // are false.
    void Reset(cMemPool* pool, bool flag) override;
    // The object part, the flags, the type value and the type flag.
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override
    {
        cObject::VisitReferences(mark, from, callback, user, pass);
    }

    cArray<bool> m_renderPassFlags;
    uint32_t m_nTypeValue = 3;
    bool m_bTypeFlag = false;
};
