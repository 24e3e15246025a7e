#pragma once
// A 2-D texture of a material, bound to the stage of the first slot. It is
// procedural when its texture is: the draw context then references,
// generates and releases the texture around the draws that sample it.
#include "core/cHandle.h"
#include "engine/material/eMaterialProperty.h"
#include "engine/material/eTexture.h"

class eMaterialPropertyTexture : public eMaterialProperty
{
    C_REFLECTED_CLASS(eMaterialPropertyTexture, eMaterialProperty)
public:
    explicit eMaterialPropertyTexture(cBase* owner = nullptr) : eMaterialProperty(owner) {}
    ~eMaterialPropertyTexture() override;

    // Version 1: the header and the texture handle.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    void Apply(eDrawContext& dc, const eCamera& camera, bool shaderFlag, const unsigned short* slots,
               int slotCount) const override;
    bool IsProcedural() const override;
    void RefTexture(eDrawContext& dc) const override;
    void UnrefTexture() const override;
    void GenerateTexture(eDrawContext& dc, const eCamera& camera) const override;
    // The handle's 32-bit value.
    void Set(const void* value) override;
    void Get(void* value) const override;

    cHandleT<eTexture> m_texture;
};
