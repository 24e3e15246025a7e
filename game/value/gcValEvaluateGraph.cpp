/*
 * Looks up the stored curve and reads it at the value of the input operand, which is evaluated
 * only once a curve has been found.
 */
#include "game/value/gcValEvaluateGraph.h"

#include "engine/graph/eDataGraphObject.h"

C_REFLECTED_TYPE(gcValEvaluateGraph, "Evaluate Graph", 0xA344, &gcValEvaluateGraph::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEvaluateGraph::s_members[] = {
    gcNodeField<&gcValEvaluateGraph::m_graph>(),
    gcNodeField<&gcValEvaluateGraph::m_input>(),
};
constinit const gcNodeDescription gcValEvaluateGraph::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValEvaluateGraph, gcValue)

float gcValEvaluateGraph::Evaluate() const
{
    // The type given to Get is what the static_cast relies on: a graph of another kind comes back
    // null.
    const auto* curve = static_cast<const eDataGraphObject*>(m_graph.Get(eDataGraphObject::Type(), true));
    if (!curve)
        return 0.0f;
    return curve->m_graph.Evaluate(m_input.Evaluate());
}
