/*
 * Exposes one named count-down timer of a UI template instance in seconds, with a write that keeps
 * short positive times from becoming zero.
 */
#include "game/value/gcValUITimer.h"

#include "core/cTimeValue.h"
#include "game/ui/gcUITemplateInstance.h"

C_REFLECTED_TYPE(gcValUITimer, "UI Timer", 0xE9C06558, &gcValUITimer::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUITimer::s_members[] = {
    gcNodeField<&gcValUITimer::m_instance>(),
    gcNodeField<&gcValUITimer::m_name>(),
};
constinit const gcNodeDescription gcValUITimer::s_frame = gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValUITimer, gcLValue)

float gcValUITimer::Evaluate() const
{
    const gcUITemplateInstance* instance = m_instance.Get(true);
    if (!instance)
        return 0.0f;
    cEnumerationValue name;
    m_name.Get(&name);
    return instance->GetTimer(name).GetSeconds();
}

void gcValUITimer::Set(float value)
{
    gcUITemplateInstance* instance = m_instance.Get(true);
    if (!instance)
        return;
    cEnumerationValue name;
    m_name.Get(&name);
    // The ticks are held in an int so they can be adjusted before storing: 0.001 s is 0.6 ticks,
    // truncates to 0 and becomes 1, whereas -0.001 s stays 0.
    int ticks = cTimeValue::FromSeconds(value);
    // A positive time always runs for at least one tick.
    if (value > 0.0f && ticks == 0)
        ticks = 1;
    instance->SetTimer(name, ticks);
}
