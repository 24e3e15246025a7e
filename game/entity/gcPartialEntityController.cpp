#include "game/entity/gcPartialEntityController.h"

#include "game/entity/gcControllerSlot.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcPartialEntityController, "Partial Entity Controller", 0x105, &gcPartialEntityController::New,
                 nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcPartialEntityControllerTemplate, "Partial Entity Controller Template", 0x104, nullptr, nullptr,
                 nullptr, 0)

void gcPartialEntityController::AssignCopy(const cBase* source)
{
    if (source && source != this && source->IsA(gcPartialEntityController::Type()))
        m_template = static_cast<const gcPartialEntityController*>(source)->m_template;
}

void gcPartialEntityControllerTemplate::AssignCopy(const cBase* source)
{
    if (source && source != this && source->IsA(gcPartialEntityControllerTemplate::Type()))
        m_name = static_cast<const gcPartialEntityControllerTemplate*>(source)->m_name;
}

void gcPartialEntityControllerTemplate::CreateAndResetInstance(cMemPool* pool, gcEntity* entity,
                                                               const gcPartialEntityControllerTemplate* controllerTemplate,
                                                               gcPartialEntityController** slot)
{
    gcCreateAndResetController(pool, entity, controllerTemplate, slot);
}
