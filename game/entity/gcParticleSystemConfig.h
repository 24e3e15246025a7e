#pragma once
// A sub-geometry config for a particle system (its geometry template makes
// an eParticleSystem): the scale its particles are given when the piece is
// hung, and the share (percent) of a moving ancestor entity's velocity the
// particles take on.
#include "game/entity/gcEntityGeomConfig.h"

class gcParticleSystemConfig : public gcEntityGeomConfig
{
    C_REFLECTED_CLASS(gcParticleSystemConfig, gcEntityGeomConfig)
public:
    explicit gcParticleSystemConfig(cBase* owner = nullptr) : gcEntityGeomConfig(owner) {}

    const cType* GetControllerType() const override;
    // The base fields, the particle scale and the inherited velocity.
    void AssignCopy(const cBase* source) override;

    float GetParticleScale() const { return m_fParticleScale; }
    void SetParticleScale(float scale) { m_fParticleScale = scale; }
    float GetInheritVelocity() const { return m_fInheritVelocity; }
    void SetInheritVelocity(float percent) { m_fInheritVelocity = percent; }

private:
    float m_fParticleScale = 1.0f;
    float m_fInheritVelocity = 0.0f;
};
