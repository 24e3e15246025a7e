#pragma once
// Hands a script message for an entity to the peer that controls it (or, from
// the host, to every peer): the entity, the message, the stack data and the
// frame parameters.
//
// Payload: entity, object reference; message enumeration, object
// reference; message entry, 32-bit compact unsigned; the stack data and
// the parameters in their stream forms. The text goes cut to the
// kMaxTextLength characters a receiver keeps.
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "network/nwMsg.h"

class gcEntity;

class gcMsgEntitySendMessage : public nwMsgT<gcMsgEntitySendMessage>
{
public:
    static constexpr int kTypeId = 24;
    static constexpr const char* kTypeName = "gcMsgEntitySendMessage";
    // The characters of the text that travel and are kept.
    static constexpr int kMaxTextLength = gcEventParams::kTextCapacity - 1;

    gcMsgEntitySendMessage() = default;
    gcMsgEntitySendMessage(cHandleT<gcEntity> entity, const cEnumerationValue& message, const gcEventStackData& data,
                           const gcEventParams& params)
        : m_entity(entity), m_message(message), m_data(data), m_params(params)
    {
    }

    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& to, nwConnectionHandle connection) const override;
    // Delivers the message to the entity's state machine at once when the
    // entity resolves; stack data or a frame that is not finite drops it.
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;

    cHandleT<gcEntity> m_entity;
    cEnumerationValue m_message;
    gcEventStackData m_data;
    // The objects, transform and text point into the sender's frame: they
    // live only for the send. A received message keeps none of them.
    gcEventParams m_params;
};
