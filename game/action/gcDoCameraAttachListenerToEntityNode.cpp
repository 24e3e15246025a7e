/*
 * Evaluate finds the camera, tests the override rule, finds the entity and settles on a node
 * number, and only then writes to the follow state of the camera's current state. Each failed step
 * returns 0.0 before that write, so an earlier attachment stays as it was.
 */
#include "game/action/gcDoCameraAttachListenerToEntityNode.h"

#include "engine/anim/eDynamicModel.h"
#include "game/action/gcEntityAction.h"
#include "game/camera/gcCamera.h"

C_REFLECTED_TYPE(gcDoCameraAttachListenerToEntityNode, "Camera Attach Listener To Entity Node", 0x77A617A,
                 &gcDoCameraAttachListenerToEntityNode::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoCameraAttachListenerToEntityNode::s_members[] = {
    gcNodeField<&gcDoCameraAttachListenerToEntityNode::m_entity>(),
    gcEntityAction::NameField<&gcDoCameraAttachListenerToEntityNode::m_nodeName>(),
    gcNodeField<&gcDoCameraAttachListenerToEntityNode::m_nodeIndex>(),
};
constinit const gcNodeDescription gcDoCameraAttachListenerToEntityNode::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), gcDoCameraAttachListenerToEntityNode::s_members);
GC_CAMERA_MODE_FRAME_DEFINE(gcDoCameraAttachListenerToEntityNode)

float gcDoCameraAttachListenerToEntityNode::Evaluate() const
{
    gcCamera* camera = m_camera.Get(true);
    if (!camera || !OverrideMatches(*camera))
        return 0.0f;
    const cHandleT<gcEntity> entity = FindEntity(m_entity);
    if (!entity.Get())
        return 0.0f;
    int node = 0;
    // The number is used as given, without asking the model, so this branch works even when the
    // entity has no model.
    if (m_nodeName.IsEmpty() && gcEntityAction::IsSet(m_nodeIndex))
        node = gcEntityAction::GetInt(m_nodeIndex);
    else
    {
        cName name;
        gcEntityAction::BuildNodeName(&name, m_nodeName, m_nodeIndex);
        const eDynamicModel* model = entity.Get()->GetModel();
        // An entity without a model gets the same -1 as an unknown name, so one test below covers
        // both.
        node = model ? model->GetSubObjectIndex(name, 0) : -1;
        // A name the model does not know would leave the listener at the
        // model's own frame as if a node had been found: attach nothing.
        if (node < 0)
            return 0.0f;
    }
    // Entity and node are written together, since the number has meaning only within that entity's
    // model.
    gcCamera::gcEntityFollowState& state = camera->GetCurrentState()->m_followState;
    state.m_hListenerEntity = entity;
    state.m_nListenerNode = node;
    return 1.0f;
}
