/*
 * Loads and copies the angle limits and speed profile of a look-at controller. Read accepts two
 * stored layouts and brings both to the same per-axis fields, converting the older one from a
 * single value. The fields are gathered in locals and assigned together at the end. The name is
 * not in the block; the model template's Reset sets it from the mesh.
 */
#include "engine/anim/eDynamicModelLookAtTemplate.h"

#include "core/cReadBlock.h"

#include <cstring>

C_REFLECTED_TYPE(eDynamicModelLookAtTemplate, "Dynamic Model LookAt Template", 0x48,
                 &eDynamicModelLookAtTemplate::New, nullptr, nullptr, 0)

bool eDynamicModelLookAtTemplate::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t version = block.GetVersion();
    // Read into a copy of the fields, kept only when the whole block reads.
    bool limitHeading = m_bLimitHeading;
    // Version 2 stores nothing for roll, so this flag and the z parts below pass through with
    // their present values.
    bool limitRoll = m_bLimitRoll;
    mVec3 minAngles = m_minAngles;
    mVec3 maxAngles = m_maxAngles;
    mVec3 maxSpeeds = m_maxSpeeds;
    mVec3 accelTimes = m_accelTimes;
    mVec3 decelTimes = m_decelTimes;
    bool ok = version >= kOldestVersion && version <= kNewestVersion;
    if (ok && version == 3)
    {
        ok = block.Read(limitHeading) && block.Read(limitRoll);
        // Lower and upper limit alternate axis by axis, while speeds and times come as whole
        // triples. The test of ok in each loop ends it at the first failed read.
        for (int axis = 0; ok && axis < 3; ++axis)
            ok = block.Read(minAngles[axis]) && block.Read(maxAngles[axis]);
        for (int axis = 0; ok && axis < 3; ++axis)
            ok = block.Read(maxSpeeds[axis]);
        for (int axis = 0; ok && axis < 3; ++axis)
            ok = block.Read(accelTimes[axis]);
        for (int axis = 0; ok && axis < 3; ++axis)
            ok = block.Read(decelTimes[axis]);
    }
    else if (ok)
    {
        float s = 0.0f;
        ok = block.Read(limitHeading) && block.Read(minAngles.x) && block.Read(maxAngles.x) &&
             block.Read(minAngles.y) && block.Read(maxAngles.y) && block.Read(s);
        // With s = 0.25 the speed is 10800 * 0.75 = 8100 degrees a second and both times are 0.125
        // seconds.
        const float speed = kOldMaxSpeed * (1.0f - s);
        const float time = 0.5f * s;
        maxSpeeds.x = speed;
        maxSpeeds.y = speed;
        accelTimes.x = accelTimes.y = time;
        decelTimes.x = decelTimes.y = time;
        // A speed of 0 makes UsesHeading or UsesPitch false. Heading without a limit keeps its
        // speed, because equal limits then restrict nothing; pitch has no such flag, so its limits
        // alone decide.
        if (limitHeading && minAngles.x == maxAngles.x)
            maxSpeeds.x = 0.0f;
        if (minAngles.y == maxAngles.y)
            maxSpeeds.y = 0.0f;
    }
    if (!ok)
    {
        block.Skip();
        return false;
    }
    m_bLimitHeading = limitHeading;
    m_bLimitRoll = limitRoll;
    m_minAngles = minAngles;
    m_maxAngles = maxAngles;
    m_maxSpeeds = maxSpeeds;
    m_accelTimes = accelTimes;
    m_decelTimes = decelTimes;
    return true;
}

void eDynamicModelLookAtTemplate::GetName(char* out) const
{
    std::strcpy(out, m_name.Get());
}

void eDynamicModelLookAtTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const eDynamicModelLookAtTemplate*>(source);
    m_bLimitHeading = other->m_bLimitHeading;
    m_bLimitRoll = other->m_bLimitRoll;
    m_minAngles = other->m_minAngles;
    m_maxAngles = other->m_maxAngles;
    m_maxSpeeds = other->m_maxSpeeds;
    m_accelTimes = other->m_accelTimes;
    m_decelTimes = other->m_decelTimes;
    m_name = other->m_name;
}
