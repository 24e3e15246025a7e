/*
 * Tests a switch value against two bound operands, which are evaluated afresh for each test.
 * Bounds in reverse order, such as 5 and 3, match nothing.
 */
#include "game/value/gcValSwitchCaseRange.h"

C_REFLECTED_TYPE(gcValSwitchCaseRange, "Case Range", 0xD0, &gcValSwitchCaseRange::New, nullptr, nullptr, 0x2)

constinit const gcNodeMember gcValSwitchCaseRange::s_members[] = {
    gcNodeField<&gcValSwitchCaseRange::m_lower>(),
    gcNodeField<&gcValSwitchCaseRange::m_upper>(),
};
constinit const gcNodeDescription gcValSwitchCaseRange::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValSwitchCaseRange, gcValue)

bool gcValSwitchCaseRange::Evaluate(float x) const
{
    // A negated >= instead of a plain <, because comparisons with NaN are false: a NaN leaves here
    // as no match.
    if (!(x >= gcEvaluateOperand(m_lower)))
        return false;
    return x <= gcEvaluateOperand(m_upper);
}
