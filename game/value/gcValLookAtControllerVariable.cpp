/*
 * Reads and writes the heading, pitch or roll of an entity's look-at controller. Evaluate and Set
 * both go through Find, which locates the controller by name and accepts it only if its look-at
 * index fits the entity's model. Set also demands that this peer controls the entity, while
 * reading works on any entity that resolves.
 */
#include "game/value/gcValLookAtControllerVariable.h"

#include "core/dcast.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcLookAtController.h"
#include "game/value/gcValHasPartialController.h"

C_REFLECTED_TYPE(gcValLookAtControllerVariable, "Entity LookAt Controller Variable", 0x10F,
                 &gcValLookAtControllerVariable::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValLookAtControllerVariable::s_members[] = {
    gcNodeField<&gcValLookAtControllerVariable::m_entity>(),
    gcNodeField<&gcValLookAtControllerVariable::m_name>(),
    gcNodeField<&gcValLookAtControllerVariable::m_nVariable>(),
};
constinit const gcNodeDescription gcValLookAtControllerVariable::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValLookAtControllerVariable, gcLValue)

namespace
{
enum : int
{
    kLocalHeading = 0,
    kLocalPitch = 1,
    kWorldHeading = 2,
    kWorldPitch = 3,
    kLocalRoll = 4,
    kWorldRoll = 5,
};
} // namespace

gcLookAtController* gcValLookAtControllerVariable::Find(const gcEntity* entity) const
{
    // The search is limited to gcLookAtController, which is what permits the static_cast. It also
    // returns null for a null entity, so entity can be dereferenced after the check below.
    auto* controller = static_cast<gcLookAtController*>(
        gcValHasPartialController::Find(entity, m_name, gcLookAtController::Type()));
    if (!controller)
        return nullptr;
    const auto* controllerTemplate = dcast<const gcLookAtControllerTemplate*>(controller->GetTemplate());
    // The chain runs from the entity's template to its geometry template. An entity without a
    // template, or with geometry that is not a dynamic model, has no look-at list to check against
    // and counts as having no controller.
    const gcEntityTemplate* entityTemplate = entity->GetTemplate().Get();
    const auto* modelTemplate =
        entityTemplate ? dcast<const eDynamicModelTemplate*>(entityTemplate->GetGeomTemplate().Get()) : nullptr;
    if (!controllerTemplate || !modelTemplate)
        return nullptr;
    const int slot = controllerTemplate->GetLookAtIndex();
    // With two look-at templates, indices 0 and 1 pass, while -1 and 2 give null.
    return slot >= 0 && slot < modelTemplate->GetLookAtTemplates().GetSize() ? controller : nullptr;
}

float gcValLookAtControllerVariable::Evaluate() const
{
    const gcLookAtController* controller = Find(m_entity.Get(true));
    if (!controller)
        return 0.0f;
    // Both variables of a pair read the same angle; the local and world distinction matters only
    // in Set.
    switch (m_nVariable)
    {
    case kLocalHeading:
    case kWorldHeading:
        return controller->GetHeading();
    case kLocalPitch:
    case kWorldPitch:
        return controller->GetPitch();
    case kLocalRoll:
    case kWorldRoll:
        return controller->GetRoll();
    default:
        return 0.0f;
    }
}

void gcValLookAtControllerVariable::Set(float value)
{
    const gcEntity* entity = m_entity.Get(true);
    // The null test must come first, since the control check is made on the entity itself. On an
    // entity that another peer controls the write is dropped.
    if (!entity || !entity->IsLocallyControlled())
        return;
    gcLookAtController* controller = Find(entity);
    if (!controller)
        return;
    switch (m_nVariable)
    {
    case kLocalHeading:
    case kWorldHeading:
        // The second argument tells the controller whether the value is a world angle (true) or a
        // local one (false); pitch and roll follow the same pattern.
        controller->SetHeading(value, m_nVariable == kWorldHeading);
        break;
    case kLocalPitch:
    case kWorldPitch:
        controller->SetPitch(value, m_nVariable == kWorldPitch);
        break;
    case kLocalRoll:
    case kWorldRoll:
        controller->SetRoll(value, m_nVariable == kWorldRoll);
        break;
    default:
        break;
    }
}
