/*
 * Loads and copies an entity's rumble settings; Read and AssignCopy both finish in Set, so the
 * five fields change together or not at all.
 */
#include "game/entity/gcEntityRumbleConfig.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(gcEntityRumbleConfig, "Entity Rumble Config", 0xA2, &gcEntityRumbleConfig::New, nullptr, nullptr, 0)

void gcEntityRumbleConfig::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcEntityRumbleConfig::Type()))
        return;
    const gcEntityRumbleConfig* other = static_cast<const gcEntityRumbleConfig*>(source);
    Set(other->m_startTime, other->m_duration, other->m_fRadius, other->m_fRumbleStrength, other->m_fShakeStrength);
}

bool gcEntityRumbleConfig::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion, true);
    int start = 0;
    int duration = 0;
    float values[3] = {};
    // The version is tested first and the chain stops at the first field that fails, so Set sees
    // only a complete set of values.
    if (block.GetVersion() != kVersion || !block.Read(start) || !block.Read(duration) || !block.Read(3, values))
    {
        block.Skip();
        return false;
    }
    Set(cTimeValue(start), cTimeValue(duration), values[0], values[1], values[2]);
    return true;
}
