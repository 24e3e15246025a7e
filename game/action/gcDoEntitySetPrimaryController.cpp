/*
 * Settles on one enumeration value, from the entity's template or from the action's own operand,
 * and passes it to the entity. Both paths end in the same call, which is made even when the value
 * stayed empty.
 */
#include "game/action/gcDoEntitySetPrimaryController.h"

#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"

C_REFLECTED_TYPE(gcDoEntitySetPrimaryController, "Entity Set Primary Controller", 0x11D,
                 &gcDoEntitySetPrimaryController::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoEntitySetPrimaryController::s_members[] = {
    gcNodeField<&gcDoEntitySetPrimaryController::m_entity>(),
    // Version 4 held an operand and two bytes in place of the controller.
    gcEntityAction::SkippedOperand(4, 4),
    gcEntityAction::SkippedByte(4, 4),
    gcEntityAction::SkippedByte(4, 4),
    gcNodeField<&gcDoEntitySetPrimaryController::m_controller>(5),
    gcNodeField<&gcDoEntitySetPrimaryController::m_bUseTemplateDefault>(6),
};
// Version 5 records name a controller but have no default flag, so the flag stays false and the
// operand is used.
constinit const gcNodeDescription gcDoEntitySetPrimaryController::s_frame =
    gcNodeDescribe(gcNodeVersions(4, 6), gcDoEntitySetPrimaryController::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntitySetPrimaryController, gcAction)

float gcDoEntitySetPrimaryController::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    if (!entity)
        return 0.0f;
    cEnumerationValue controller;
    if (m_bUseTemplateDefault)
    {
        // An entity without a template leaves the value as constructed, so the call below
        // deselects instead of keeping the current controller.
        if (const gcEntityTemplate* entityTemplate = entity->GetTemplate().Get())
            controller = entityTemplate->GetDefaultPrimaryController();
    }
    else
    {
        m_controller.Get(&controller);
    }
    entity->SetPrimaryController(controller);
    return 1.0f;
}
