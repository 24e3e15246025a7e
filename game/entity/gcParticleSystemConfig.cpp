/*
 * Loads and copies the settings of a particle-system piece and names the controller class that
 * runs it, leaving the shared fields to the base config.
 */
#include "game/entity/gcParticleSystemConfig.h"

#include "game/entity/gcParticleSystemController.h"

C_REFLECTED_TYPE(gcParticleSystemConfig, "Particle System", 0x1F9, &gcParticleSystemConfig::New, nullptr, nullptr, 0)

const cType* gcParticleSystemConfig::GetControllerType() const { return gcParticleSystemController::Type(); }

bool gcParticleSystemConfig::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, kOldestVersion, kNewestVersion, [this](cReadBlock& block, unsigned version) {
        // Both values are read into locals and stored only once the reads succeed, so a block that
        // ends early changes neither. Version 2 replaces the scale alone and writes the present
        // velocity share back.
        float scale = m_fParticleScale;
        float inherit = m_fInheritVelocity;
        if (version >= 2 && !block.Read(scale))
            return false;
        if (version >= 3 && !block.Read(inherit))
            return false;
        m_fParticleScale = scale;
        m_fInheritVelocity = inherit;
        return true;
    });
}

void gcParticleSystemConfig::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcParticleSystemConfig::Type()))
        return;
    gcEntityGeomConfig::AssignCopy(source);
    const gcParticleSystemConfig* other = static_cast<const gcParticleSystemConfig*>(source);
    m_fParticleScale = other->m_fParticleScale;
    m_fInheritVelocity = other->m_fInheritVelocity;
}
