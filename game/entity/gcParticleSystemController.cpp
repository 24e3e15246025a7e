/*
 * Holds what scripts ask of a particle system until the frame step can pass it on. SetBirthRate
 * and RequestSpawn only leave a mark; Update hands the request to the system and clears the mark,
 * so requests wait while no particle system is hung. The attractor position and the source's
 * velocity are instead pushed again at each update for as long as their handles resolve.
 */
#include "game/entity/gcParticleSystemController.h"

#include "engine/effects/eParticleSystem.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcParticleSystemController, "Particle System Controller", 0x1F8, &gcParticleSystemController::New,
                 nullptr, nullptr, 0)

void gcParticleSystemController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcParticleSystemController::Type()))
        return;
    gcSubGeomController::AssignCopy(source);
    const gcParticleSystemController* other = static_cast<const gcParticleSystemController*>(source);
    m_target = other->m_target;
    m_fBirthRate = other->m_fBirthRate;
    m_bBirthRateChanged = other->m_bBirthRateChanged;
    m_bSpawnRequested = other->m_bSpawnRequested;
    m_velocitySource = other->m_velocitySource;
    m_targetGroup = other->m_targetGroup;
}

bool gcParticleSystemController::Read(cFile& file, cMemPool* pool) { return ReadKindBlock(file, pool); }

eParticleSystem* gcParticleSystemController::GetParticleSystem() const
{
    return m_pGeom && m_pGeom->IsA(eParticleSystem::Type()) ? static_cast<eParticleSystem*>(m_pGeom) : nullptr;
}

void gcParticleSystemController::SetTarget(cHandleT<gcEntity> entity, const cName& node)
{
    m_target.SetEntity(entity, node);
}

void gcParticleSystemController::SetTarget(cHandleT<ePoint> point) { m_target.SetPoint(point); }

// From -1, setting 5 marks a change. Setting 5 again compares equal, and without the OR it would
// clear the mark before Update had passed the 5 on.
void gcParticleSystemController::SetBirthRate(float rate)
{
    // A change not yet handed over stays pending when the rate is set again.
    m_bBirthRateChanged = m_bBirthRateChanged || rate != m_fBirthRate;
    m_fBirthRate = rate;
}

void gcParticleSystemController::Update(cTimeValue step)
{
    if (eParticleSystem* system = GetParticleSystem())
    {
        mOCS frame;
        if (m_target.GetWorldFrame(&frame, false))
            system->SetAttractorPos(frame.position);
        if (m_bBirthRateChanged)
        {
            system->SetBirthRate(m_fBirthRate);
            m_bBirthRateChanged = false;
        }
        if (m_bSpawnRequested)
        {
            system->SpawnParticle();
            m_bSpawnRequested = false;
        }
        if (const gcEntity* source = m_velocitySource.Get())
        {
            mVec3 velocity;
            source->GetVelocity(&velocity);
            system->SetParentVelocity(velocity);
        }
    }
    gcSubGeomController::Update(step);
}

void gcParticleSystemController::Replicate(gcReplicationVisitor* visitor)
{
    // Reading and writing both come through here, so the base part and the target keep the same
    // order in the stream.
    gcSubGeomController::Replicate(visitor);
    m_target.Replicate(visitor, m_targetGroup);
}
