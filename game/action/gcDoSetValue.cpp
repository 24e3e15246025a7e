/*
 * Evaluates a source expression and stores it, or its combination with the target's current value,
 * through the target's Set. The result is the source's value, not the stored one: adding 3 to a
 * target at 10 stores 13 and returns 3.
 */
#include "game/action/gcDoSetValue.h"

C_REFLECTED_TYPE(gcDoSetValue, "Set Value", 0x78, &gcDoSetValue::New, nullptr, nullptr, 2)

constinit const gcNodeMember gcDoSetValue::s_members[] = {
    gcNodeField<&gcDoSetValue::m_nOperation>(),
    gcNodeField<&gcDoSetValue::m_target>(),
    gcNodeField<&gcDoSetValue::m_source>(),
};
constinit const gcNodeDescription gcDoSetValue::s_frame = gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoSetValue, gcAction)

float gcDoSetValue::Evaluate() const
{
    gcLValue* target = m_target.Get();
    const gcExpression* source = m_source.Get();
    if (!target || !source)
        return 0.0f;
    // Read before the source runs, so a source that changes the target cannot alter the left
    // operand.
    const float current = m_nOperation != kAssign ? target->Evaluate() : 0.0f;
    const float value = source->Evaluate();
    switch (m_nOperation)
    {
    case kAssign:
        target->Set(value);
        break;
    case kAdd:
        target->Set(current + value);
        break;
    case kSubtract:
        target->Set(current - value);
        break;
    case kMultiply:
        target->Set(current * value);
        break;
    case kDivide:
        // A NaN divisor passes this test, and the target then gets NaN.
        if (value != 0.0f)
            target->Set(current / value);
        break;
    default:
        break;
    }
    return value;
}
