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

    static constexpr unsigned kOldestVersion = 1;
    static constexpr unsigned kNewestVersion = 3;

    const cType* GetControllerType() const override;
    // A block of versions 1 to 3 holding the generic config's block, then
    // from version 2 the particle scale and from version 3 the inherited
    // velocity (floats); what an older block lacks keeps its value. Another
    // version, or data that fails, is skipped whole and the read fails with
    // the config unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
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
