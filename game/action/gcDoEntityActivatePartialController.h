#pragma once
// Activates or deactivates every partial controller of an entity that an
// enumeration entry names, over a time: an empty time lets each controller
// use its own default.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoEntityActivatePartialController : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityActivatePartialController, gcAction)
    GC_NODE_FRAME(gcDoEntityActivatePartialController)
public:
    explicit gcDoEntityActivatePartialController(cBase* owner = nullptr)
        : gcAction(owner), m_entity(this), m_controller(this), m_time(this)
    {
    }

    // 1 when a locally controlled entity was found (also when no controller
    // matched), else 0.
    float Evaluate() const override;

    gcDesiredEntity m_entity;
    // 0 activates, any other value deactivates.
    int32_t m_nOperation = 0;
    gcDesiredEnumerationEntry m_controller;
    gcDesiredValue m_time;
};
