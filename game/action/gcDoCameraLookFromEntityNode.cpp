/*
 * Evaluate passes the gates for camera, override and entity, then hands the camera a node either
 * by number or by name. It does not look the node up itself, so 1.0 means the request was made,
 * not that the model has such a node.
 */
#include "game/action/gcDoCameraLookFromEntityNode.h"

#include "game/action/gcEntityAction.h"
#include "game/camera/gcCamera.h"

C_REFLECTED_TYPE(gcDoCameraLookFromEntityNode, "Camera Look From Entity Node", 0x252,
                 &gcDoCameraLookFromEntityNode::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoCameraLookFromEntityNode::s_members[] = {
    gcNodeField<&gcDoCameraLookFromEntityNode::m_entity>(),
    gcEntityAction::NameField<&gcDoCameraLookFromEntityNode::m_nodeName>(),
    gcNodeField<&gcDoCameraLookFromEntityNode::m_bNearOffset>(2),
    gcNodeField<&gcDoCameraLookFromEntityNode::m_nodeIndex>(3),
};
constinit const gcNodeDescription gcDoCameraLookFromEntityNode::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 3), gcDoCameraLookFromEntityNode::s_members);
GC_CAMERA_MODE_FRAME_DEFINE(gcDoCameraLookFromEntityNode)

void gcDoCameraLookFromEntityNode::GetViewNode(cName* name) const
{
    gcEntityAction::BuildNodeName(name, m_nodeName, m_nodeIndex);
}

float gcDoCameraLookFromEntityNode::Evaluate() const
{
    gcCamera* camera = m_camera.Get(true);
    if (!camera || !OverrideMatches(*camera))
        return 0.0f;
    const cHandleT<gcEntity> entity = FindEntity(m_entity);
    if (!entity.Get())
        return 0.0f;
    // With index 2, an empty name asks for node number 2, while a non-empty name asks for that
    // name with 2 appended.
    if (m_nodeName.IsEmpty() && gcEntityAction::IsSet(m_nodeIndex))
    {
        // Kept in a local so that the index is evaluated before the time; C++ leaves the order of
        // call arguments open.
        const int node = gcEntityAction::GetInt(m_nodeIndex);
        camera->LookFromEntityNode(GetTransitionTime(), entity, node, m_bNearOffset);
    }
    else
    {
        cName name;
        GetViewNode(&name);
        camera->LookFromEntityNode(GetTransitionTime(), entity, name, m_bNearOffset);
    }
    return 1.0f;
}
