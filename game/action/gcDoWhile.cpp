/*
 * Repeats a body while a condition holds, with gcLoop running each pass and keeping the result.
 */
#include "game/action/gcDoWhile.h"

#include "game/script/gcEvent.h"

C_REFLECTED_TYPE(gcDoWhile, "While", 0x1D1, &gcDoWhile::New, nullptr, nullptr, 2)

constinit const gcNodeMember gcDoWhile::s_members[] = {
    gcNodeField<&gcDoWhile::m_condition>(),
    gcNodeField<&gcDoWhile::m_body>(),
};
constinit const gcNodeDescription gcDoWhile::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoWhile, gcAction)

float gcDoWhile::Evaluate() const
{
    const gcExpression* condition = m_condition.Get();
    if (!condition)
        return 0.0f;
    gcEvent::gcLoop loop;
    for (int pass = 0; pass < kMaxPasses; ++pass)
    {
        // The condition comes first, so a 0.0 at the start means the body never runs. A false
        // answer from Pass ends the loop without testing the condition again.
        if (condition->Evaluate() == 0.0f || !loop.Pass(nullptr, m_body))
            break;
    }
    return loop.GetResult();
}
