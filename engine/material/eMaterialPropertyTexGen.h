#pragma once
// A texture-coordinate generator of a material, owned by the property:
// written as the columns of its texture matrix at the material time (the
// identity's without a generator), one per slot, at most four.
#include "core/cBasePtr.h"
#include "engine/material/eMaterialProperty.h"
#include "engine/material/eTexCoordGen.h"

class eMaterialPropertyTexGen : public eMaterialProperty
{
    C_REFLECTED_CLASS(eMaterialPropertyTexGen, eMaterialProperty)
public:
    explicit eMaterialPropertyTexGen(cBase* owner = nullptr) : eMaterialProperty(owner), m_generator(this) {}
    ~eMaterialPropertyTexGen() override;

    // Version 1: the header and the generator as a stored sub-object (none
    // leaves the property without one).
    bool Read(cFile& file, cMemPool* pool) override;
    // The header and a copy of the source's generator, made in this
    // property's pool; copying from itself keeps the generator.
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    void Apply(eDrawContext& dc, const eCamera& camera, bool shaderFlag, const unsigned short* slots,
               int slotCount) const override
    {
        ApplyConstants(dc, camera, shaderFlag, slots, slotCount);
    }
    int ComputeConstants(const eDrawContext& dc, const eCamera& camera, int slotCount,
                         tConstant out[kMaxConstants]) const override;
    // Set takes the address of another property's generator field and owns
    // a copy of its generator (its own field changes nothing); Get writes
    // the address of its own field.
    void Set(const void* value) override;
    void Get(void* value) const override;

    cBasePtrT<eTexCoordGen> m_generator;
};
