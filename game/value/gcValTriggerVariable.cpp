/*
 * Exposes a trigger's active state as a number that scripts can read and assign. Both directions
 * test the property code before resolving the reference, so an unsupported property never touches
 * a trigger.
 */
#include "game/value/gcValTriggerVariable.h"

C_REFLECTED_TYPE(gcValTriggerVariable, "Trigger Variable", 0x98DF14D4, &gcValTriggerVariable::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValTriggerVariable::s_members[] = {
    gcNodeField<&gcValTriggerVariable::m_trigger>(),
    gcNodeField<&gcValTriggerVariable::m_nProperty>(),
};
constinit const gcNodeDescription gcValTriggerVariable::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValTriggerVariable, gcLValue)

float gcValTriggerVariable::Evaluate() const
{
    if (m_nProperty != kSwitchedOn)
        return 0.0f;
    const gcTrigger* trigger = m_trigger.Get(true);
    // A missing trigger and one that is switched off both read 0.0; a script cannot tell them
    // apart here.
    return trigger && trigger->IsActive() ? 1.0f : 0.0f;
}

void gcValTriggerVariable::Set(float value)
{
    if (m_nProperty != kSwitchedOn)
        return;
    if (gcTrigger* trigger = m_trigger.Get(true))
        trigger->Activate(value != 0.0f);
}
