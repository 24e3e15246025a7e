#pragma once
// A colour of a material, written as (red, green, blue, alpha) / 255.
#include "engine/material/eMaterialProperty.h"
#include "engine/platform/wii/eColor.h"

class eMaterialPropertyColor : public eMaterialProperty
{
    C_REFLECTED_CLASS(eMaterialPropertyColor, eMaterialProperty)
public:
    explicit eMaterialPropertyColor(cBase* owner = nullptr) : eMaterialProperty(owner) {}
    ~eMaterialPropertyColor() override;

    // Version 1: the header and four bytes (alpha, red, green, blue).
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    void Apply(eDrawContext& dc, const eCamera& camera, bool shaderFlag, const unsigned short* slots,
               int slotCount) const override
    {
        ApplyConstants(dc, camera, shaderFlag, slots, slotCount);
    }
    int ComputeConstants(const eDrawContext& dc, const eCamera& camera, int slotCount,
                         tConstant out[kMaxConstants]) const override;
    // The 32-bit colour.
    void Set(const void* value) override;
    void Get(void* value) const override;

    eColor m_color{0xFFFFFFFFu};
};
