/*
 * Evaluates an optional expression and leaves its number, with the return flag, in the current
 * event frame.
 */
#include "game/action/gcDoReturn.h"

#include "game/script/gcEvent.h"

C_REFLECTED_TYPE(gcDoReturn, "Return Number", 0x77, &gcDoReturn::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoReturn::s_members[] = {
    gcNodeField<&gcDoReturn::m_value>(),
};
constinit const gcNodeDescription gcDoReturn::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoReturn, gcAction)

float gcDoReturn::Evaluate() const
{
    const gcExpression* value = m_value.Get();
    // Evaluated before the frame is fetched, so whatever the expression runs has finished by then.
    const float result = value ? value->Evaluate() : 0.0f;
    // Without a running frame nothing is recorded, but the value is still answered.
    if (gcEventStackData* data = gcEvent::GetCurStackData())
    {
        data->m_fResult = result;
        data->m_flags |= gcEventStackData::kFlagReturn;
    }
    return result;
}
