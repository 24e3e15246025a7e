/*
 * Resolves the entity reference on each evaluation and asks that entity about the stored
 * enumeration.
 */
#include "game/value/gcValEntityHasVariables.h"

C_REFLECTED_TYPE(gcValEntityHasVariables, "Entity Has Variables", 0xD3, &gcValEntityHasVariables::New, nullptr,
                 nullptr, 0)

constinit const gcNodeMember gcValEntityHasVariables::s_members[] = {
    gcNodeField<&gcValEntityHasVariables::m_entity>(),
    gcNodeField<&gcValEntityHasVariables::m_enumeration>(),
};
constinit const gcNodeDescription gcValEntityHasVariables::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityHasVariables, gcValue)

float gcValEntityHasVariables::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    // A missing entity stops the test before HasVariables is called, and gives the same 0.0 as an
    // undeclared set.
    return entity && entity->HasVariables(m_enumeration) ? 1.0f : 0.0f;
}
