/*
 * Loads a support's settings from a versioned block and copies them between configs. Read fills a
 * scratch config in stored order and hands it to AssignCopy only once the whole chain of reads has
 * succeeded. A setting added to the class therefore has to be added to AssignCopy too, or Read
 * would lose it.
 */
#include "engine/controller/eGroundVehicleSupportConfig.h"

#include "core/cReadBlock.h"

#include <cstring>

C_REFLECTED_TYPE(eGroundVehicleSupportConfig, "Ground Vehicle Support Config", 0x2DFEEA92,
                 &eGroundVehicleSupportConfig::New, nullptr, nullptr, 0)

bool eGroundVehicleSupportConfig::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kNewestVersion);
    const uint32_t version = block.GetVersion();
    // Read into a scratch config so that a failed read changes nothing.
    eGroundVehicleSupportConfig r;
    float restLoad = 0.0f;
    // The chain stops at the first failure and its order is the stored layout: the rest load of
    // versions 2 and 3 sits between travel and damping.
    bool ok = version >= kOldestVersion && version <= kNewestVersion && block.Read(r.m_upTravel) &&
              block.Read(r.m_downTravel) && (version >= 4 || block.Read(restLoad)) && block.Read(r.m_damping) &&
              block.Read(r.m_minSteer) && block.Read(r.m_maxSteer) && block.Read(r.m_reservedWord) &&
              block.Read(r.m_flags) && r.m_attachNodeName.Read(block) && r.m_wheelNodeName.Read(block) &&
              block.Read(r.m_radius);
    // Version 2 stores no braking share, so the scratch config's default of 1 stays.
    if (ok && version >= 3)
        ok = block.Read(r.m_brakeStrength);
    if (ok && version >= 4)
        ok = block.Read(r.m_extendedLoad) && block.Read(r.m_compressedLoad);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    if (version < 4)
    {
        r.m_extendedLoad = 0.0f;
        // A rest load of 300 gives loads of 0 and 600, whose mean is the rest load again.
        r.m_compressedLoad = 2.0f * restLoad;
    }
    AssignCopy(&r);
    return true;
}

void eGroundVehicleSupportConfig::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto* o = static_cast<const eGroundVehicleSupportConfig*>(source);
    m_flags = o->m_flags;
    m_attachNodeName = o->m_attachNodeName;
    m_wheelNodeName = o->m_wheelNodeName;
    m_radius = o->m_radius;
    m_upTravel = o->m_upTravel;
    m_downTravel = o->m_downTravel;
    m_extendedLoad = o->m_extendedLoad;
    m_compressedLoad = o->m_compressedLoad;
    m_damping = o->m_damping;
    m_minSteer = o->m_minSteer;
    m_maxSteer = o->m_maxSteer;
    m_brakeStrength = o->m_brakeStrength;
    m_reservedWord = o->m_reservedWord;
}

void eGroundVehicleSupportConfig::GetName(char* out) const
{
    std::memcpy(out, m_attachNodeName.Get(), static_cast<size_t>(m_attachNodeName.GetLength()) + 1);
}
