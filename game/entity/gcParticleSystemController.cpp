#include "game/entity/gcParticleSystemController.h"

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
