/*
 * Loads and copies the flight limits that the air vehicle controller uses in its control step.
 * Read fills a scratch object, first through the base class and then through ReadFields, which
 * brings old accelerations and newer times to the same speed-and-time fields. AssignCopy works
 * both ways, seeding the scratch and then taking its result, so a failed load leaves this object's
 * fields as they were.
 */
#include "engine/controller/eAirVehicleControllerConfig.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eAirVehicleControllerConfig, "Air Vehicle Controller Config", 0x091C0C84, &eAirVehicleControllerConfig::New, nullptr, nullptr, 0)

namespace
{
// The time to reach (or leave) the top value at an old acceleration. An
// acceleration of 0 or less was unbounded: the change is instant.
float TimeFromAcceleration(float top, float acceleration)
{
    // A top of 20 at an acceleration of 10 gives 2 seconds; the controller divides top by time and
    // gets 10 back.
    return acceleration > 0.0f ? top / acceleration : 0.0f;
}

bool ReadFields(eAirVehicleControllerConfig& c, cReadBlock& block, uint32_t version)
{
    if (!block.Read(c.m_bodyName))
        return false;
    if (version <= 2)
    {
        float accel = 0.0f, decel = 0.0f, turnAccel = 0.0f, turnDecel = 0.0f, dropped[2];
        if (!(block.Read(accel) && block.Read(decel) && block.Read(2, dropped) && block.Read(turnAccel) &&
              block.Read(turnDecel) && block.Read(2, dropped)))
            return false;
        float maxSpeed = eAirVehicleControllerConfig::kDefaultMaxSpeed;
        if (version == 2 && !block.Read(maxSpeed))
            return false;
        c.m_maxSpeed = maxSpeed;
        c.m_maxTurnRate = eAirVehicleControllerConfig::kDefaultMaxTurnRate;
        // Needs the top speed and turn rate set just above, since each time is derived from its
        // own top value.
        c.m_accelTime = TimeFromAcceleration(c.m_maxSpeed, accel);
        c.m_decelTime = TimeFromAcceleration(c.m_maxSpeed, decel);
        c.m_turnAccelTime = TimeFromAcceleration(c.m_maxTurnRate, turnAccel);
        c.m_turnDecelTime = TimeFromAcceleration(c.m_maxTurnRate, turnDecel);
    }
    else if (!(block.Read(c.m_maxSpeed) && block.Read(c.m_maxTurnRate) && block.Read(c.m_accelTime) &&
               block.Read(c.m_decelTime) && block.Read(c.m_turnAccelTime) && block.Read(c.m_turnDecelTime)))
    {
        return false;
    }
    uint8_t byte = 0;
    // Version 5 stores two bytes, and the second read overwrites this one; version 6 stores only
    // the second.
    if ((version == 4 || version == 5) && !block.Read(byte))
        return false;
    if (version >= 5)
    {
        if (!block.Read(byte))
            return false;
        c.m_alignVelocity = byte != 0;
    }
    return true;
}
} // namespace

bool eAirVehicleControllerConfig::Read(cFile& file, cMemPool* pool)
{
    // Read into a scratch config that starts as this one (what a version
    // does not store keeps its value), taken only when the whole block reads.
    eAirVehicleControllerConfig read(GetOwner());
    read.AssignCopy(this);
    cReadBlock block(file, kNewestVersion);
    const uint32_t version = block.GetVersion();
    // The range test comes first, so an unknown version never reaches the field reads; the base
    // block precedes this class's fields.
    const bool ok = version >= 1 && version <= kNewestVersion && read.eVehicleControllerConfig::Read(file, pool) &&
                    ReadFields(read, block, version);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    AssignCopy(&read);
    return true;
}

void eAirVehicleControllerConfig::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    eVehicleControllerConfig::AssignCopy(source);
    const auto* o = static_cast<const eAirVehicleControllerConfig*>(source);
    // A field added to the class must be copied here too, or Read would lose its loaded value.
    m_bodyName = o->m_bodyName;
    m_alignVelocity = o->m_alignVelocity;
    m_maxSpeed = o->m_maxSpeed;
    m_accelTime = o->m_accelTime;
    m_decelTime = o->m_decelTime;
    m_maxTurnRate = o->m_maxTurnRate;
    m_turnAccelTime = o->m_turnAccelTime;
    m_turnDecelTime = o->m_turnDecelTime;
}
