#pragma once
// Keeps an entity's controller slot in step with a controller template (the
// primary and the partial controllers share the rule): no template deletes
// the slot's controller and clears the slot; a slot that is empty or holds a
// controller made from another template gets a new one, made by the factory
// of the template's instance type in the pool with the entity as owner (the
// slot stays empty when nothing of the controller class is made); the slot's
// controller is then reset with the pool.
#include "core/cBase.h"
#include "core/cType.h"

template <class Controller, class Template>
void gcCreateAndResetController(cMemPool* pool, cBase* entity, const Template* controllerTemplate, Controller** slot)
{
    if (!controllerTemplate)
    {
        delete *slot;
        *slot = nullptr;
        return;
    }
    if (!*slot || (*slot)->GetTemplate() != controllerTemplate)
    {
        delete *slot;
        *slot = nullptr;
        const cType* type = controllerTemplate->GetInstanceType();
        cBase* made = type ? type->New(pool, entity) : nullptr;
        if (made && !made->IsA(Controller::Type()))
        {
            delete made;
            made = nullptr;
        }
        if (!made)
            return;
        *slot = static_cast<Controller*>(made);
        (*slot)->SetTemplate(controllerTemplate);
    }
    (*slot)->Reset(pool, true);
}
