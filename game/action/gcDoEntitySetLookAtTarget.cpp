/*
 * Walks the look-at controllers that match an enumeration value and gives each a target according
 * to the mode. Before a controller is touched, IsSlotDefined compares its slot with the
 * definitions in the geometry template; the IK target action calls the same helper for its own
 * slots.
 */
#include "game/action/gcDoEntitySetLookAtTarget.h"

#include "core/cEnumeration.h"
#include "core/dcast.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcLookAtController.h"

C_REFLECTED_TYPE(gcDoEntitySetLookAtTarget, "Entity Set LookAt Target", 0x11B, &gcDoEntitySetLookAtTarget::New,
                 nullptr, nullptr, 0)

constinit const gcNodeMember gcDoEntitySetLookAtTarget::s_members[] = {
    gcNodeField<&gcDoEntitySetLookAtTarget::m_entity>(),
    gcNodeField<&gcDoEntitySetLookAtTarget::m_controller>(),
    gcNodeField<&gcDoEntitySetLookAtTarget::m_nTargetMode>(),
    gcNodeField<&gcDoEntitySetLookAtTarget::m_hTargetPoint>(),
    gcNodeField<&gcDoEntitySetLookAtTarget::m_targetEntity>(),
    gcEntityAction::NameField<&gcDoEntitySetLookAtTarget::m_targetNode>(),
};
constinit const gcNodeDescription gcDoEntitySetLookAtTarget::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 2), gcDoEntitySetLookAtTarget::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntitySetLookAtTarget, gcAction)

bool gcDoEntitySetLookAtTarget::IsSlotDefined(const gcPartialEntityController& controller, int slot, bool ik)
{
    const gcPartialEntityControllerTemplate* t = controller.GetTemplate();
    // The template's owner is preferred, and the entity's own template is consulted only when the
    // owner is missing or is not an entity template.
    const gcEntityTemplate* entityTemplate = t ? dcast<const gcEntityTemplate*>(t->GetOwner()) : nullptr;
    if (!entityTemplate)
    {
        // A template made outside an entity template: the entity's own.
        const gcEntity* entity = controller.GetEntity();
        entityTemplate = entity ? entity->GetTemplate().Get() : nullptr;
    }
    const eGeomTemplate* geom = entityTemplate ? entityTemplate->GetGeomTemplate().Get() : nullptr;
    const eDynamicModelTemplate* model = dcast<const eDynamicModelTemplate*>(geom);
    // Geometry that is missing or not a dynamic model counts as zero definitions. With two
    // definitions, slots 0 and 1 pass and slot 2 does not; the flag only chooses which list is
    // counted.
    const int count = !model ? 0 : ik ? model->GetIkTemplates().GetSize() : model->GetLookAtTemplates().GetSize();
    return slot < count;
}

float gcDoEntitySetLookAtTarget::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    if (!entity)
        return 0.0f;
    cEnumerationValue name;
    m_controller.Get(&name);
    for (gcPartialEntityController* at = entity->GetPartialController(name, nullptr, gcLookAtController::Type(), true);
         at; at = entity->GetPartialController(name, at, gcLookAtController::Type(), true))
    {
        auto* controller = static_cast<gcLookAtController*>(at);
        const auto* t = dcast<const gcLookAtControllerTemplate*>(controller->GetTemplate());
        // Stopping here skips the later matches as well, while controllers handled earlier keep
        // their new target.
        if (!t || !IsSlotDefined(*controller, t->GetLookAtIndex(), false))
            break;
        switch (m_nTargetMode)
        {
        case kEntityNode:
            // The target entity is resolved for each controller and is not tested, so a null
            // result is passed on as a handle.
            controller->LookAt(cHandleT<gcEntity>(m_targetEntity.Get(true)), m_targetNode);
            break;
        case kPoint:
            controller->LookAt(m_hTargetPoint);
            break;
        case kAlignToNode:
            // Only the node name is used in this mode; the target entity and point are not
            // consulted.
            controller->AlignTo(m_targetNode);
            break;
        // An unknown mode still walks the controllers but changes none of them.
        default:
            break;
        }
    }
    return 1.0f;
}
