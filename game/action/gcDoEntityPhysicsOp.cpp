/*
 * Switches the sleep state or the joint locks of an entity's simulated physics. Evaluate walks
 * from the entity to its model and on to the model's current physics controller, and acts only if
 * that controller is a simulated one. One operand serves both operations as an on/off switch.
 */
#include "game/action/gcDoEntityPhysicsOp.h"

#include "core/dcast.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/eSimulatedBipedController.h"
#include "engine/controller/eSimulatedController.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcDoEntityPhysicsOp, "Entity Physics Op", 0xFD70105E, &gcDoEntityPhysicsOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoEntityPhysicsOp::s_members[] = {
    gcNodeField<&gcDoEntityPhysicsOp::m_nOp>(),
    gcNodeField<&gcDoEntityPhysicsOp::m_entity>(),
    gcNodeField<&gcDoEntityPhysicsOp::m_value>(),
};
constinit const gcNodeDescription gcDoEntityPhysicsOp::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), gcDoEntityPhysicsOp::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntityPhysicsOp, gcAction)

gcDoEntityPhysicsOp::gcDoEntityPhysicsOp(cBase* owner)
    : gcAction(owner), m_entity(this, gcDesiredEntityHelper(gcDesiredEntityHelper::kParam0)), m_value(this)
{
}

float gcDoEntityPhysicsOp::Evaluate() const
{
    const gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    // Null is carried down the chain, so a missing entity and a missing model both end in the
    // single test below.
    const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    auto* controller = model ? dcast<eSimulatedController*>(model->GetCurrentPhysicsController()) : nullptr;
    if (!controller)
        return 0.0f;
    // A character's controller keeps its joints as they are.
    if (m_nOp == kOpLockJoints && controller->IsA(eSimulatedBipedController::Type()))
        return 0.0f;
    // The operand is evaluated inside the known cases, so an unknown operation never runs its
    // expression. The comparison is with exactly zero: 0.25 and -1 both count as on.
    switch (m_nOp)
    {
    case kOpSleep:
        controller->ForceSleepState(m_value.Evaluate() != 0.0f, true);
        return 1.0f;
    case kOpLockJoints:
        controller->LockJoints(m_value.Evaluate() != 0.0f, false);
        return 1.0f;
    default:
        return 0.0f;
    }
}
