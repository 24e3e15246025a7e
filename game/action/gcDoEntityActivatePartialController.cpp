/*
 * Resolves the target entity, reads the controller's enumeration entry, the operation and the
 * time, and passes them to the entity's ActivatePartialController. The target comes first, so
 * without one no other operand is read.
 */
#include "game/action/gcDoEntityActivatePartialController.h"

#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcDoEntityActivatePartialController, "Entity Activate Partial Controller", 0x10A,
                 &gcDoEntityActivatePartialController::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoEntityActivatePartialController::s_members[] = {
    gcNodeField<&gcDoEntityActivatePartialController::m_entity>(),
    gcNodeField<&gcDoEntityActivatePartialController::m_nOperation>(),
    gcNodeField<&gcDoEntityActivatePartialController::m_controller>(),
    gcNodeField<&gcDoEntityActivatePartialController::m_time>(3),
};
// The time is a member from version 3 on, so a version 2 record ends at the controller.
constinit const gcNodeDescription gcDoEntityActivatePartialController::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 3), gcDoEntityActivatePartialController::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntityActivatePartialController, gcAction)

float gcDoEntityActivatePartialController::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    if (!entity)
        return 0.0f;
    cEnumerationValue controller;
    m_controller.Get(&controller);
    // A negative time asks each controller for its default.
    const cTimeValue time = gcEntityAction::IsSet(m_time) ? gcEntityAction::GetTicks(m_time) : cTimeValue(-1);
    // The operation becomes a flag here: 0 passes true, while 1 or 5 passes false.
    entity->ActivatePartialController(controller, m_nOperation == 0, time);
    return 1.0f;
}
