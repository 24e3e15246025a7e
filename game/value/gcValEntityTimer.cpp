/*
 * Lets script read and start an entity's count-down timer, in seconds, under an enumeration entry.
 * Evaluate scales the remaining ticks to seconds; Set scales back and hands the count to the
 * entity, which owns the timer. Set differs from a plain conversion in its rounding of very short
 * times.
 */
#include "game/value/gcValEntityTimer.h"

#include "core/cSaturate.h"
#include "core/cTimeValue.h"

#include <cmath>

C_REFLECTED_TYPE(gcValEntityTimer, "Entity Timer", 0xBA326811, &gcValEntityTimer::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEntityTimer::s_members[] = {
    gcNodeField<&gcValEntityTimer::m_entity>(),
    gcNodeField<&gcValEntityTimer::m_name>(),
};
constinit const gcNodeDescription gcValEntityTimer::s_frame = gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityTimer, gcLValue)

float gcValEntityTimer::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    if (!entity)
        return 0.0f;
    cEnumerationValue name;
    m_name.Get(&name);
    return static_cast<float>(static_cast<int>(entity->GetTimer(name))) * cTimeValue::SECONDS_PER_TICK;
}

void gcValEntityTimer::Set(float value)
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
    // At 600 ticks a second, 0.001 scales to 0.6 and truncates to 0, which the next step raises to
    // 1. Without that, a short positive time would leave the timer stopped.
    int ticks = cFloatToInt(scaled);
    // A positive time always runs for at least one tick.
    if (value > 0.0f && ticks == 0)
        ticks = 1;
    entity->SetTimer(name, cTimeValue(ticks));
}
