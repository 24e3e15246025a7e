/*
 * Runs an assignment between two string nodes: the target receives the source node itself rather
 * than fetched text, so no text buffer is needed here.
 */
#include "game/action/gcDoSetStringValue.h"

C_REFLECTED_TYPE(gcDoSetStringValue, "Set String", 0x180, &gcDoSetStringValue::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoSetStringValue::s_members[] = {
    gcNodeField<&gcDoSetStringValue::m_target>(),
    gcNodeField<&gcDoSetStringValue::m_source>(),
};
constinit const gcNodeDescription gcDoSetStringValue::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoSetStringValue, gcAction)

float gcDoSetStringValue::Evaluate() const
{
    const gcStringLValue* target = m_target.Get();
    // Tested before the source is looked at, so 0.0 means nothing was set.
    if (!target)
        return 0.0f;
    if (const gcStringValue* source = m_source.Get())
        target->Set(source);
    else
        target->Set(u"");
    return 1.0f;
}
