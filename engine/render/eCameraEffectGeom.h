#pragma once
// The full-screen quad of a camera effect. It is never culled: the camera's
// effect manager queues it with each layer's material, and it draws one
// quad over the main viewport at the record's opacity. It draws nothing
// while the effect that owns it has drawing disabled.
#include "engine/geom/eGeom.h"

class alignas(16) eCameraEffectGeom : public eGeom
{
    C_REFLECTED_CLASS(eCameraEffectGeom, eGeom)
public:
    static constexpr unsigned kVersion = 1;

    explicit eCameraEffectGeom(cBase* owner = nullptr) : eGeom(owner) {}
    ~eCameraEffectGeom() override = default;

    // A block of version 1 only holding the geom part.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
              const eDrawContext::eState& state) const override;
};
