#include "game/entity/gcEntityController.h"

#include "game/entity/gcControllerSlot.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcEntityController, "Entity Controller", 0x99, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcEntityControllerTemplate, "Entity Controller Template", 0x9A, nullptr, nullptr, nullptr, 0)

gcEntity* gcEntityController::GetEntity() const
{
    cBase* owner = GetOwner();
    return owner && owner->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(owner) : nullptr;
}

void gcEntityControllerTemplate::AssignCopy(const cBase* source)
{
    if (source && source != this && source->IsA(gcEntityControllerTemplate::Type()))
        m_controllerId = static_cast<const gcEntityControllerTemplate*>(source)->m_controllerId;
}

void gcEntityControllerTemplate::CreateAndResetInstance(cMemPool* pool, gcEntity* entity,
                                                        const gcEntityControllerTemplate* controllerTemplate,
                                                        gcEntityController** slot)
{
    gcCreateAndResetController(pool, entity, controllerTemplate, slot);
}
