/*
 * Exposes one named time counter of a UI template instance in seconds, resolving the instance,
 * then the name, and leaving the lookup of that counter to the instance.
 */
#include "game/value/gcValUITimeSince.h"

#include "core/cTimeValue.h"
#include "game/ui/gcUITemplateInstance.h"

C_REFLECTED_TYPE(gcValUITimeSince, "UI TimeSince", 0x46AA2537, &gcValUITimeSince::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUITimeSince::s_members[] = {
    gcNodeField<&gcValUITimeSince::m_instance>(),
    gcNodeField<&gcValUITimeSince::m_name>(),
};
constinit const gcNodeDescription gcValUITimeSince::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValUITimeSince, gcLValue)

float gcValUITimeSince::Evaluate() const
{
    const gcUITemplateInstance* instance = m_instance.Get(true);
    if (!instance)
        return 0.0f;
    cEnumerationValue name;
    m_name.Get(&name);
    return instance->GetTimeSince(name).GetSeconds();
}

void gcValUITimeSince::Set(float value)
{
    gcUITemplateInstance* instance = m_instance.Get(true);
    if (!instance)
        return;
    cEnumerationValue name;
    m_name.Get(&name);
    // At 600 ticks per second, 1.5 becomes 900 ticks, while 0.001 gives 0.6 and is stored as 0.
    instance->SetTimeSince(name, cTimeValue::FromSeconds(value));
}
