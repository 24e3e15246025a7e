/*
 * Evaluate resolves the child on this machine, then either detaches it through Detach or attaches
 * it to the parent. To attach, it finds a node index by name or by number and works out a local
 * transform for the mode. Both go to AttachToParent together, and the transform is relative to
 * that node.
 */
#include "game/action/gcDoEntityAttach.h"

#include "core/dcast.h"
#include "engine/anim/eDynamicModel.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcProjectileController.h"
#include "game/script/gcEvent.h"
#include "math/mOCS.h"

C_REFLECTED_TYPE(gcDoEntityAttach, "Entity Attach", 0x156, &gcDoEntityAttach::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoEntityAttach::s_members[] = {
    gcNodeField<&gcDoEntityAttach::m_nMode>(),
    gcNodeField<&gcDoEntityAttach::m_child>(),
    gcNodeField<&gcDoEntityAttach::m_parent>(),
    gcEntityAction::NameField<&gcDoEntityAttach::m_node>(),
    gcNodeField<&gcDoEntityAttach::m_nodeIndex>(),
    gcNodeField<&gcDoEntityAttach::m_launchSpeed>(),
    gcNodeField<&gcDoEntityAttach::m_launchHeading>(6),
    gcNodeField<&gcDoEntityAttach::m_launchPitch>(6),
    gcNodeField<&gcDoEntityAttach::m_launchRoll>(6),
};
// The three launch angles are members from version 6 on; a version 5 record ends at the launch
// speed.
constinit const gcNodeDescription gcDoEntityAttach::s_frame =
    gcNodeDescribe(gcNodeVersions(5, 6), gcDoEntityAttach::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntityAttach, gcAction)

gcDoEntityAttach::gcDoEntityAttach(cBase* owner)
    : gcAction(owner), m_child(this), m_parent(this, gcDesiredEntityHelper(gcDesiredEntityHelper::kNone)),
      m_nodeIndex(this), m_launchSpeed(this), m_launchHeading(this), m_launchPitch(this), m_launchRoll(this)
{
}

void gcDoEntityAttach::GetAttachNode(cName* out) const
{
    gcEntityAction::BuildNodeName(out, m_node, m_nodeIndex);
}

void gcDoEntityAttach::Detach(gcEntity& child) const
{
    // A speed of 0 only detaches: the velocity is left alone and the launch angles are not
    // evaluated.
    const float speed = m_launchSpeed.Evaluate();
    if (speed != 0.0f)
    {
        mOCS frame = child.GetLocalToWorld();
        mVec3 hpr;
        frame.basis.GetHPR(&hpr);
        // Each angle replaces the child's current one only when set, so with just a heading of 90
        // the pitch and roll stay as they are.
        if (gcEntityAction::IsSet(m_launchHeading))
            hpr.x = m_launchHeading.Evaluate();
        if (gcEntityAction::IsSet(m_launchPitch))
            hpr.y = m_launchPitch.Evaluate();
        if (gcEntityAction::IsSet(m_launchRoll))
            hpr.z = m_launchRoll.Evaluate();
        frame.basis.SetHPR(hpr);
        mVec3 velocity;
        velocity.Scale(frame.basis.forward, speed);
        child.SetVelocity(velocity);
        // A projectile that launches along its move faces where it goes.
        const gcEntityController* controller = child.GetPrimaryController();
        const auto* projectile = controller && controller->IsA(gcProjectileController::Type())
                                     ? dcast<const gcProjectileControllerTemplate*>(controller->GetTemplate())
                                     : nullptr;
        // Only the basis of the frame was changed, so the projectile turns in place.
        if (projectile && projectile->GetFlag(gcProjectileControllerTemplate::kFlagLaunchAlongMove))
            child.SetLocalToWorld(frame);
    }
    child.Detach(false);
}

float gcDoEntityAttach::Evaluate() const
{
    gcEntity* child = m_child.GetLocalOnly(true);
    if (!child)
        return 0.0f;
    if (m_nMode == kDetach)
    {
        Detach(*child);
        return 1.0f;
    }
    // Unknown modes leave before the parent is resolved.
    if (m_nMode != kAttachAtNode && m_nMode != kAttachKeepPose && m_nMode != kAttachAtEventTransform)
        return 1.0f;
    gcEntity* parent = m_parent.Get(true);
    if (!parent)
        return 1.0f;

    const eDynamicModel* model = parent->GetModel();
    int node = -1;
    // A number is used directly only when the name is empty and an index is set. Otherwise name
    // and index are joined, so "seat" with 2 looks up "seat2", and an empty result or a parent
    // without a model keeps -1.
    if (!m_node.IsEmpty() || !gcEntityAction::IsSet(m_nodeIndex))
    {
        cName name;
        GetAttachNode(&name);
        if (!name.IsEmpty() && model)
            node = model->GetSubObjectIndex(name, 0);
    }
    else
    {
        node = gcEntityAction::GetInt(m_nodeIndex);
    }

    // Identity puts the child exactly on the node, which is all that mode 0 needs.
    mOCS local = mOCS::Identity();
    if (m_nMode != kAttachAtNode)
    {
        const mOCS* from = nullptr;
        if (m_nMode == kAttachKeepPose)
        {
            from = &child->GetLocalToWorld();
        }
        else
        {
            const gcEventParams* params = gcEvent::GetCurParams();
            if (!params || !params->m_pTransform)
                return 0.0f;
            from = params->m_pTransform;
        }
        mOCS nodeFrame;
        if (model)
            model->GetSubObjectToWorld(node, &nodeFrame);
        else
            nodeFrame = parent->GetLocalToWorld();
        // The wanted world transform is expressed in the node's frame, so attaching puts the child
        // at that world transform. Without a model the parent's own transform stands in for the
        // node.
        local.XformInv(*from, nodeFrame);
    }
    child->AttachToParent(parent, node, local, false);
    return 1.0f;
}
