#pragma once
// Sends a script message to an entity's state machines: at once (the value
// is the handler's result), posted to the entity message queue (the value
// is 0), or posted and, in a network game, forwarded to the machine that
// controls the entity. Delivery itself acts only where this machine
// controls the entity, so on another machine only the forwarding happens.
//
// The handlers' frame: the arguments as the stack data's six arguments
// (later ones are evaluated, in order, and dropped; an empty entry gives
// 0), parameters with no objects and no text but the running transform,
// then what the parameter builder fills in.
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredEventParams.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcEntity;

class gcDoEntitySendMessage : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntitySendMessage, gcAction)
    GC_NODE_FRAME(gcDoEntitySendMessage)
public:
    // Delivery modes; any other value sends at once.
    enum : int32_t
    {
        kSend = 0,
        kPost = 1,
        kPostAndForward = 2,
    };

    explicit gcDoEntitySendMessage(cBase* owner = nullptr)
        : gcAction(owner), m_entity(this), m_message(this), m_arguments(this), m_pEventParams(this)
    {
    }

    // The handler's result when sent at once; 0 when posted or without an
    // entity.
    float Evaluate() const override;

    // Whether a posted-and-forwarded message for the entity goes to the
    // network: only in a network game; in a lock-step one for an entity
    // that is replicated or pinned to the host, otherwise for one pinned to
    // the host or controlled elsewhere.
    static bool ShouldForward(const gcEntity& entity);

    // Takes the builder (null: none), owned by this action.
    void SetParams(gcDesiredEventParams* params) { gcNodeFrame::Take(m_pEventParams, params, this); }

    gcDesiredEntity m_entity;
    gcDesiredEnumerationEntry m_message;
    cBaseArrayT<gcExpression> m_arguments;
    cBasePtrT<gcDesiredEventParams> m_pEventParams;
    int32_t m_nDeliveryMode = kSend;
};
