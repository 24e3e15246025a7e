/*
 * Loads a biped controller's tuning from a versioned block and copies it from one config object to
 * another. Read opens the block and has the parent class read its own part first; ReadFields then
 * takes the biped's fields straight into the object. A field that the block's version lacks keeps
 * the value it held before the call.
 */
#include "engine/controller/eSimulatedBipedControllerConfig.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eSimulatedBipedControllerConfig, "Simulated Biped Controller Config", 0xAE393073, &eSimulatedBipedControllerConfig::New, nullptr, nullptr, 0)

namespace
{
// The gates add up: a version 4 block passes those for 2, 3 and 4 and leaves m_unembedFactor and
// m_wallTurnFraction alone. The order of the reads is the order of the data, so a new field needs
// a new version and a gate at the end.
bool ReadFields(eSimulatedBipedControllerConfig& c, cReadBlock& block, uint32_t version)
{
    if (version >= 2 && !block.Read(c.m_defaultFriction))
        return false;
    if (version >= 3 &&
        !(block.Read(c.m_maxSlope) && block.Read(c.m_bipedFlags) && block.Read(c.m_wallTurnRate) &&
          block.Read(c.m_wallReleaseTime) && block.Read(c.m_probeDepth) && block.Read(c.m_clampDepth) &&
          block.Read(c.m_castRadius)))
        return false;
    if (version >= 4 && !(block.Read(c.m_accelerationFactor) && block.Read(c.m_decelerationFactor) &&
                          block.Read(c.m_verticalAcceleration)))
        return false;
    if (version >= 5 && !block.Read(c.m_unembedFactor))
        return false;
    if (version >= 6 && !block.Read(c.m_wallTurnFraction))
        return false;
    return true;
}
} // namespace

bool eSimulatedBipedControllerConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion);
    const uint32_t version = block.GetVersion();
    // The version is tested before anything else is read, and the parent's part must come before
    // the biped's fields.
    const bool ok = version >= 1 && version <= kNewestVersion && eSimulatedControllerConfig::Read(file, pool) &&
                    ReadFields(*this, block, version);
    if (!ok)
        block.Skip();
    return ok;
}

void eSimulatedBipedControllerConfig::AssignCopy(const cBase* source)
{
    // The type test is what makes the static_cast below valid.
    if (!source || source == this || !source->IsA(Type()))
        return;
    eSimulatedControllerConfig::AssignCopy(source);
    const auto* o = static_cast<const eSimulatedBipedControllerConfig*>(source);
    m_defaultFriction = o->m_defaultFriction;
    m_accelerationFactor = o->m_accelerationFactor;
    m_decelerationFactor = o->m_decelerationFactor;
    m_verticalAcceleration = o->m_verticalAcceleration;
    m_maxSlope = o->m_maxSlope;
    m_probeDepth = o->m_probeDepth;
    m_clampDepth = o->m_clampDepth;
    m_castRadius = o->m_castRadius;
    m_unembedFactor = o->m_unembedFactor;
    m_wallTurnRate = o->m_wallTurnRate;
    m_wallTurnFraction = o->m_wallTurnFraction;
    m_wallReleaseTime = o->m_wallReleaseTime;
    m_bipedFlags = o->m_bipedFlags;
}
