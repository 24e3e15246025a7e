#pragma once
// One material layer of a full-screen camera effect.
#include "core/cBase.h"
#include "core/cHandle.h"
#include "engine/material/eMaterial.h"

class eCameraEffectLayer : public cBase
{
    C_REFLECTED_CLASS(eCameraEffectLayer, cBase)
public:
    static constexpr unsigned kVersion = 4;

    explicit eCameraEffectLayer(cBase* owner = nullptr) : cBase(owner) {}
    ~eCameraEffectLayer() override = default;

    // A block of version 4 only: the material handle. Another version is
    // skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // Reports itself to the callback, then visits its material.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    cHandleT<eMaterial> m_material;
};
