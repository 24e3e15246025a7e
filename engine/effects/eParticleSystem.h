#pragma once
// A particle system hung in the world as a dynamic geom. What its owner
// drives is kept here: the emission rate override, the attractor (in the
// emitter's frame), the particle scale, the share of the parent's velocity
// that new particles inherit, that velocity, and the particles emitted on
// request. Emission, motion and drawing build on this state.
#include "engine/geom/eDynamicGeom.h"
#include "math/mVec3.h"

class eParticleSystem : public eDynamicGeom
{
    C_REFLECTED_CLASS(eParticleSystem, eDynamicGeom)
public:
    // The system has emission work to do.
    static constexpr unsigned kUpdateEmission = 0x02;

    explicit eParticleSystem(cBase* owner = nullptr) : eDynamicGeom(owner) {}

    // Nothing is filed for drawing yet.
    void Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport& viewport,
              const mFrustum& frustum, unsigned clipFlags, unsigned occlusion) const override;
    // The dynamic-geom part and every setting below.
    void AssignCopy(const cBase* source) override;

    // A rate of 0 or more overrides the template's rate (0 also stops
    // emission, a positive rate resumes it); a negative rate drops the
    // override and resumes emission. Unless emission is stopped the system
    // is marked for an update.
    void SetBirthRate(float rate);
    void SetParticleScale(float scale) { m_fParticleScale = scale; }
    // The multiplier of the parent velocity (1: the whole velocity).
    void SetInheritVelocityPercent(float fraction) { m_fInheritFactor = fraction; }
    void SetParentVelocity(const mVec3& velocity) { m_parentVelocity = velocity; }
    // A world point, kept in the emitter's frame (the frame brought up to
    // date first).
    void SetAttractorPos(const mVec3& world);
    // Emits one particle now.
    void SpawnParticle() { ++m_nSpawned; }

    float GetRateOverride() const { return m_fRateOverride; }
    bool IsRateOverridden() const { return m_bRateOverridden; }
    bool IsEmissionStopped() const { return m_bEmissionStopped; }
    float GetParticleScale() const { return m_fParticleScale; }
    float GetInheritFactor() const { return m_fInheritFactor; }
    const mVec3& GetParentVelocity() const { return m_parentVelocity; }
    const mVec3& GetAttractor() const { return m_attractor; }
    int GetNumSpawned() const { return m_nSpawned; }

private:
    float m_fRateOverride = 0.0f;
    bool m_bRateOverridden = false;
    bool m_bEmissionStopped = false;
    mVec3 m_attractor{0.0f, 0.0f, 0.0f};
    float m_fParticleScale = 1.0f;
    float m_fInheritFactor = 0.0f;
    mVec3 m_parentVelocity{0.0f, 0.0f, 0.0f};
    // Particles emitted on request.
    int m_nSpawned = 0;
};
