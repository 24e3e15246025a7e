#include "game/entity/gcParticleSystemConfig.h"

#include "game/entity/gcParticleSystemController.h"

C_REFLECTED_TYPE(gcParticleSystemConfig, "Particle System", 0x1F9, &gcParticleSystemConfig::New, nullptr, nullptr, 0)

const cType* gcParticleSystemConfig::GetControllerType() const { return gcParticleSystemController::Type(); }

void gcParticleSystemConfig::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcParticleSystemConfig::Type()))
        return;
    gcEntityGeomConfig::AssignCopy(source);
    const gcParticleSystemConfig* other = static_cast<const gcParticleSystemConfig*>(source);
    m_fParticleScale = other->m_fParticleScale;
    m_fInheritVelocity = other->m_fInheritVelocity;
}
