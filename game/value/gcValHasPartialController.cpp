/*
 * Evaluate resolves the entity and hands it to Find with the base controller type, so a controller
 * of whatever kind can match the name. Find is static and takes the type as a parameter so that
 * other script values can search for one specific kind.
 */
#include "game/value/gcValHasPartialController.h"

#include "game/entity/gcEntity.h"
#include "game/entity/gcPartialEntityController.h"

C_REFLECTED_TYPE(gcValHasPartialController, "Entity Has Partial Controller", 0x1C8, &gcValHasPartialController::New,
                 nullptr, nullptr, 0)

constinit const gcNodeMember gcValHasPartialController::s_members[] = {
    gcNodeField<&gcValHasPartialController::m_entity>(),
    gcNodeField<&gcValHasPartialController::m_name>(),
    gcNodeField<&gcValHasPartialController::m_bRequireActive>(),
};
constinit const gcNodeDescription gcValHasPartialController::s_frame = gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValHasPartialController, gcValue)

gcPartialEntityController* gcValHasPartialController::Find(const gcEntity* entity,
                                                           const gcDesiredEnumerationEntry& name, const cType* type)
{
    // Callers may pass the result of an entity lookup unchecked.
    if (!entity)
        return nullptr;
    cEnumerationValue value;
    name.Get(&value);
    // The owner handle is tested rather than the entry, because an entry of 0 is still a usable
    // name.
    if (value.GetOwnerHandle().IsEmpty())
        return nullptr;
    return entity->GetPartialController(value, nullptr, type, false);
}

float gcValHasPartialController::Evaluate() const
{
    const gcPartialEntityController* controller =
        Find(m_entity.Get(true), m_name, gcPartialEntityController::Type());
    if (!controller)
        return 0.0f;
    // The condition groups as (not required, or active), so IsActive is asked only when the node
    // requires it.
    return !m_bRequireActive || controller->IsActive() ? 1.0f : 0.0f;
}
