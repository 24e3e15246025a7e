/*
 * Hands the shared controller state of one entity a node of another entity to be attracted to, or
 * clears it. The mode picks the branch, and in the set branch the name and index operands decide
 * which overload of SetAttractor is called.
 */
#include "game/action/gcDoEntitySetAttractor.h"

#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"

C_REFLECTED_TYPE(gcDoEntitySetAttractor, "Entity Set Attractor", 0x1FB, &gcDoEntitySetAttractor::New, nullptr,
                 nullptr, 0)

constinit const gcNodeMember gcDoEntitySetAttractor::s_members[] = {
    gcNodeField<&gcDoEntitySetAttractor::m_nAttractorMode>(),
    gcNodeField<&gcDoEntitySetAttractor::m_entity>(),
    gcNodeField<&gcDoEntitySetAttractor::m_attractor>(),
    gcEntityAction::NameField<&gcDoEntitySetAttractor::m_attractorNode>(),
    gcNodeField<&gcDoEntitySetAttractor::m_attractorNodeIndex>(),
};
constinit const gcNodeDescription gcDoEntitySetAttractor::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), gcDoEntitySetAttractor::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntitySetAttractor, gcAction)

gcDoEntitySetAttractor::gcDoEntitySetAttractor(cBase* owner)
    : gcAction(owner), m_entity(this), m_attractor(this), m_attractorNodeIndex(this)
{
    m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kNone;
    m_attractor.GetHelper().m_primary = gcDesiredEntityHelper::kNone;
}

float gcDoEntitySetAttractor::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    // This one test covers both a missing entity and an entity without shared state.
    if (!state)
        return 0.0f;
    switch (m_nAttractorMode)
    {
    case kSet:
        // When the attracting entity is missing, nothing is called, so the earlier attractor stays
        // in place; it is not cleared.
        if (gcEntity* attractor = m_attractor.Get(true))
        {
            // The number alone is used only when the name is empty and the index operand is set.
            // Any other combination, including both left empty, goes through the built name.
            if (m_attractorNode.IsEmpty() && gcEntityAction::IsSet(m_attractorNodeIndex))
            {
                state->SetAttractor(attractor, gcEntityAction::GetInt(m_attractorNodeIndex));
            }
            else
            {
                cName node;
                gcEntityAction::BuildNodeName(&node, m_attractorNode, m_attractorNodeIndex);
                state->SetAttractor(attractor, node.Get());
            }
        }
        break;
    case kClear:
        state->SetAttractor(nullptr, "");
        break;
    // An unknown mode changes nothing, yet the action still answers 1.
    default:
        break;
    }
    return 1.0f;
}
