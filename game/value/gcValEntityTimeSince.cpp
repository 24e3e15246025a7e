/*
 * Lets script read and set, in seconds, how long ago an entity was stamped under an enumeration
 * entry. The entity works in clock ticks, so Evaluate scales ticks to seconds and Set scales
 * seconds back to ticks. The entity and entry are resolved on each call, and this node keeps no
 * time of its own.
 */
#include "game/value/gcValEntityTimeSince.h"

#include "core/cSaturate.h"
#include "core/cTimeValue.h"

#include <cmath>

C_REFLECTED_TYPE(gcValEntityTimeSince, "Entity TimeSince", 0x110, &gcValEntityTimeSince::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEntityTimeSince::s_members[] = {
    gcNodeField<&gcValEntityTimeSince::m_entity>(),
    gcNodeField<&gcValEntityTimeSince::m_name>(),
};
constinit const gcNodeDescription gcValEntityTimeSince::s_frame = gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityTimeSince, gcLValue)

float gcValEntityTimeSince::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    if (!entity)
        return 0.0f;
    cEnumerationValue name;
    m_name.Get(&name);
    return static_cast<float>(static_cast<int>(entity->GetTimeSince(name))) * cTimeValue::SECONDS_PER_TICK;
}

void gcValEntityTimeSince::Set(float value)
{
    // A NaN names no time: it is never stored.
    if (std::isnan(value))
        return;
    gcEntity* entity = m_entity.Get(true);
    if (!entity || !entity->IsLocallyControlled())
        return;
    cEnumerationValue name;
    m_name.Get(&name);
    const float scaled = value * static_cast<float>(cTimeValue::TICKS_PER_SECOND);
    // At 600 ticks a second, 1.5 becomes 900 ticks, while 0.001 scales to 0.6 and is stored as 0.
    entity->SetTimeSince(name, cTimeValue(cFloatToInt(scaled)));
}
