#pragma once
// Hands a script message for an entity to the peer that controls it (or, from
// the host, to every peer): the entity, the message, the stack data and the
// frame parameters. So far its fields; writing and reading, with the
// receiver's checks of the sender, come with the network game's messages.
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "network/nwMsg.h"

class gcEntity;

class gcMsgEntitySendMessage : public nwMsg
{
public:
    static constexpr int kTypeId = 24;

    gcMsgEntitySendMessage() = default;
    gcMsgEntitySendMessage(cHandleT<gcEntity> entity, const cEnumerationValue& message, const gcEventStackData& data,
                           const gcEventParams& params)
        : m_entity(entity), m_message(message), m_data(data), m_params(params)
    {
    }

    cHandleT<gcEntity> m_entity;
    cEnumerationValue m_message;
    gcEventStackData m_data;
    // The objects, transform and text point into the sender's frame: they
    // live only for the send.
    gcEventParams m_params;
};
