#include "engine/effects/eParticleSystem.h"

C_REFLECTED_TYPE(eParticleSystem, "Particle System", 0x30, &eParticleSystem::New, nullptr, nullptr, 0)

void eParticleSystem::Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
                           unsigned) const
{
}

void eParticleSystem::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(eParticleSystem::Type()))
        return;
    const eParticleSystem* other = static_cast<const eParticleSystem*>(source);
    eDynamicGeom::operator=(*other);
    m_fRateOverride = other->m_fRateOverride;
    m_bRateOverridden = other->m_bRateOverridden;
    m_bEmissionStopped = other->m_bEmissionStopped;
    m_attractor = other->m_attractor;
    m_fParticleScale = other->m_fParticleScale;
    m_fInheritFactor = other->m_fInheritFactor;
    m_parentVelocity = other->m_parentVelocity;
    m_nSpawned = other->m_nSpawned;
}

void eParticleSystem::SetBirthRate(float rate)
{
    m_fRateOverride = rate;
    m_bRateOverridden = rate >= 0.0f;
    m_bEmissionStopped = rate == 0.0f;
    if (!m_bEmissionStopped)
        DirtyUpdateFlag(kUpdateEmission);
}

void eParticleSystem::SetAttractorPos(const mVec3& world)
{
    m_attractor.XformInv(world, GetLocalToWorld());
}
