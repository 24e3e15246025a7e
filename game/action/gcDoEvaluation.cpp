/*
 * Evaluates an optional condition and passes control to one of two expression lists, whose result
 * becomes the action's own.
 */
#include "game/action/gcDoEvaluation.h"

C_REFLECTED_TYPE(gcDoEvaluation, "Evaluation", 0x76, &gcDoEvaluation::New, nullptr, nullptr, 2)

constinit const gcNodeMember gcDoEvaluation::s_members[] = {
    gcNodeField<&gcDoEvaluation::m_condition>(),
    gcNodeField<&gcDoEvaluation::m_then>(),
    gcNodeField<&gcDoEvaluation::m_else>(),
};
constinit const gcNodeDescription gcDoEvaluation::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoEvaluation, gcAction)

float gcDoEvaluation::Evaluate() const
{
    const gcExpression* condition = m_condition.Get();
    const float value = condition ? condition->Evaluate() : 0.0f;
    // Negative values count as true too: a condition of -1.0 runs the then-list.
    return value == 0.0f ? m_else.Evaluate() : m_then.Evaluate();
}
