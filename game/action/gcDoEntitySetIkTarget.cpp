/*
 * Splits one stored kind into a target type and an IK mode, checks that the target exists, then
 * walks the matching IK controllers of the entity and gives each the target followed by the blend
 * time. The slot test is borrowed from the look-at action, which shares the same walk.
 */
#include "game/action/gcDoEntitySetIkTarget.h"

#include "core/cEnumeration.h"
#include "core/dcast.h"
#include "game/action/gcDoEntitySetLookAtTarget.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcIkController.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"

C_REFLECTED_TYPE(gcDoEntitySetIkTarget, "Entity Set IK Target", 0x0B06E774, &gcDoEntitySetIkTarget::New, nullptr,
                 nullptr, 0)

namespace
{
// Whatever the block holds after the blend time is passed over.
bool EndsAfterMembers(uint32_t)
{
    return true;
}

enum : int32_t
{
    kTargetEntityNode = 0,
    kTargetPoint = 1,
    kTargetTransform = 2,
};
} // namespace

constinit const gcNodeMember gcDoEntitySetIkTarget::s_members[] = {
    gcNodeField<&gcDoEntitySetIkTarget::m_entity>(),
    gcNodeField<&gcDoEntitySetIkTarget::m_controller>(),
    gcNodeField<&gcDoEntitySetIkTarget::m_nTargetMode>(),
    gcNodeField<&gcDoEntitySetIkTarget::m_hTargetPoint>(),
    gcNodeField<&gcDoEntitySetIkTarget::m_targetEntity>(),
    gcEntityAction::NameField<&gcDoEntitySetIkTarget::m_targetNode>(),
    gcNodeField<&gcDoEntitySetIkTarget::m_blendTime>(),
};
constinit const gcNodeDescription gcDoEntitySetIkTarget::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), gcDoEntitySetIkTarget::s_members, nullptr, &EndsAfterMembers);
GC_NODE_FRAME_DEFINE(gcDoEntitySetIkTarget, gcAction)

float gcDoEntitySetIkTarget::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    if (!entity)
        return 0.0f;
    cEnumerationValue name;
    m_controller.Get(&name);

    const bool known = m_nTargetMode >= 0 && m_nTargetMode < kNumKinds;
    // Kind 5 gives 5 % 3 = 2, the transform, and mode 5 / 3 + 1 = 2. A kind out of range becomes
    // target -1, which matches none of the tests for a missing target and is turned away only
    // inside the loop.
    const int32_t target = known ? m_nTargetMode % 3 : -1;
    const auto mode = static_cast<gcIkTarget::gcIkMode>(known ? m_nTargetMode / 3 + 1 : 0);
    // What the kind needs, before any controller is touched.
    const gcEventParams* params = gcEvent::GetCurParams();
    // The transform belongs to the running event frame, so it is null when there are no current
    // parameters; that matters only for kinds 2, 5 and 8.
    const mOCS* transform = params ? params->m_pTransform : nullptr;
    if ((target == kTargetEntityNode && !m_targetEntity.Get(true)) ||
        (target == kTargetPoint && !m_hTargetPoint.Get()) || (target == kTargetTransform && !transform))
        return 0.0f;

    // A null previous controller starts the walk, and passing the last one found continues it
    // under the same name and type. That type filter is what the static_cast below relies on.
    for (gcPartialEntityController* at = entity->GetPartialController(name, nullptr, gcIkController::Type(), true);
         at; at = entity->GetPartialController(name, at, gcIkController::Type(), true))
    {
        auto* controller = static_cast<gcIkController*>(at);
        const auto* t = dcast<const gcIkControllerTemplate*>(controller->GetTemplate());
        // This ends the walk without undoing it: controllers already given a target keep it, and
        // the answer is 1.
        if (!t || !gcDoEntitySetLookAtTarget::IsSlotDefined(*controller, t->GetIkIndex(), true))
            break;
        switch (target)
        {
        case kTargetEntityNode:
            controller->TargetEntityNode(cHandleT<gcEntity>(m_targetEntity.Get(true)), m_targetNode, mode);
            break;
        case kTargetPoint:
            controller->TargetPoint(m_hTargetPoint, mode);
            break;
        case kTargetTransform:
            controller->TargetOCS(*transform, mode);
            break;
        default:
            return 0.0f;
        }
        // The operand is evaluated again for each controller, after its target is set, and not at
        // all when the walk finds none.
        controller->m_targetBlendTime = m_blendTime.Evaluate();
    }
    return 1.0f;
}
