#pragma once
// Selects the primary controller that moves an entity: the one an
// enumeration entry names, or the one the entity's template starts it with.
// A value that names none of the entity's controllers (the empty value
// included) leaves it with none; version-4 records name no controller, so
// they deselect.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoEntitySetPrimaryController : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntitySetPrimaryController, gcAction)
    GC_NODE_FRAME(gcDoEntitySetPrimaryController)
public:
    explicit gcDoEntitySetPrimaryController(cBase* owner = nullptr) : gcAction(owner), m_entity(this), m_controller(this)
    {
    }

    // 1 when a locally controlled entity was found, else 0.
    float Evaluate() const override;

    gcDesiredEntity m_entity;
    gcDesiredEnumerationEntry m_controller;
    bool m_bUseTemplateDefault = false;
};
