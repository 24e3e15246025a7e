/*
 * Resolves an enumeration entry to a value and copies it into the running event frame's parameter
 * array.
 */
#include "game/action/gcDoSetEventEnumParam.h"

#include "game/script/gcEvent.h"

C_REFLECTED_TYPE(gcDoSetEventEnumParam, "Set Event Enum Param", 0x154, &gcDoSetEventEnumParam::New, nullptr, nullptr,
                 0)

constinit const gcNodeMember gcDoSetEventEnumParam::s_members[] = {
    gcNodeField<&gcDoSetEventEnumParam::m_entry>(),
    gcNodeField<&gcDoSetEventEnumParam::m_nParameter>(2),
};
// The 2 on the parameter's field marks it as absent from version 1 data.
constinit const gcNodeDescription gcDoSetEventEnumParam::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoSetEventEnumParam, gcAction)

void gcDoSetEventEnumParam::Resolve(const gcDesiredEnumerationEntry& entry, cEnumerationValue* out)
{
    entry.Get(out);
    // A zero sub-handle counts as running off the enumeration only when an offset is present;
    // without one, the selector's value is kept as it is, even with no entry.
    if (entry.GetOffset().GetValue() && static_cast<uint32_t>(out->GetSubHandle()) == 0)
        out->Empty();
}

float gcDoSetEventEnumParam::Evaluate() const
{
    gcEventStackData* data = gcEvent::GetCurStackData();
    if (!data)
        return 1.0f;
    cEnumerationValue value;
    Resolve(m_entry, &value);
    // Checked after the entry is resolved, so a bad index skips just the store.
    if (m_nParameter >= 0 && m_nParameter < gcEventStackData::kNumEnumerations)
        data->m_enumerations[m_nParameter] = value;
    return 1.0f;
}
