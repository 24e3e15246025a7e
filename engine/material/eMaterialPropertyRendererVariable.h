#pragma once
// A renderer variable of a material, named by an entry of the renderer
// configuration's variable enumeration: written as (value, 0, 0, 0), the
// value the camera holds for the variable, or 1 when the camera holds none
// (its array stops before the variable).
#include "core/cEnumeration.h"
#include "engine/material/eMaterialProperty.h"

class eMaterialPropertyRendererVariable : public eMaterialProperty
{
    C_REFLECTED_CLASS(eMaterialPropertyRendererVariable, eMaterialProperty)
public:
    explicit eMaterialPropertyRendererVariable(cBase* owner = nullptr) : eMaterialProperty(owner) {}
    ~eMaterialPropertyRendererVariable() override;

    // Version 1: the header and the enumeration value (enumeration handle,
    // then the entry's sub-handle), with the stored-value rule of
    // enumerations.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    void Apply(eDrawContext& dc, const eCamera& camera, bool shaderFlag, const unsigned short* slots,
               int slotCount) const override
    {
        ApplyConstants(dc, camera, shaderFlag, slots, slotCount);
    }
    // Nothing when the entry does not resolve or lies beyond the
    // configuration's variables.
    int ComputeConstants(const eDrawContext& dc, const eCamera& camera, int slotCount,
                         tConstant out[kMaxConstants]) const override;

    cEnumerationValue m_variable;
};
