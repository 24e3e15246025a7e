#pragma once
// Sends a script message at once to the state machines of every partial
// controller of an entity that an enumeration entry names, in the entity's
// order. Each controller gets its own copy of the frame as built, with its
// entity as the self object; a controller whose entity another machine
// controls is not sent to and gives 0. The value is the last controller's
// (1 when none matched).
//
// The frame: the arguments as for the send-message action, every field of
// the running frame's parameters, then what the parameter builder fills in.
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredEventParams.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoEntitySendPartialControllerMessage : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntitySendPartialControllerMessage, gcAction)
    GC_NODE_FRAME(gcDoEntitySendPartialControllerMessage)
public:
    explicit gcDoEntitySendPartialControllerMessage(cBase* owner = nullptr)
        : gcAction(owner), m_entity(this), m_controller(this), m_message(this), m_arguments(this), m_pEventParams(this)
    {
    }

    // 0 without a locally controlled entity.
    float Evaluate() const override;

    // Takes the builder (null: none), owned by this action.
    void SetParams(gcDesiredEventParams* params) { gcNodeFrame::Take(m_pEventParams, params, this); }

    gcDesiredEntity m_entity;
    gcDesiredEnumerationEntry m_controller;
    gcDesiredEnumerationEntry m_message;
    cBaseArrayT<gcExpression> m_arguments;
    cBasePtrT<gcDesiredEventParams> m_pEventParams;
};
