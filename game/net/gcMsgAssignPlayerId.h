#pragma once
// The host tells a client which player slot it got: the controller the
// client asked with, the slot and the slot's entity. Only a client takes
// it, and only from its server connection.
//
// Payload: controller, 5-bit compact signed; slot, 5-bit compact signed;
// entity, an object reference (its key, 32-bit compact unsigned).
#include "core/cHandle.h"
#include "network/nwMsg.h"

#include <cstdint>

class cInStream;
class cOutStream;
class gcEntity;

class gcMsgAssignPlayerId : public nwMsgT<gcMsgAssignPlayerId>
{
public:
    static constexpr unsigned char kTypeId = 11;
    static constexpr const char* kTypeName = "gcMsgAssignPlayerId";

    void Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override;
    // Once the running map is loaded: the named slot (0-7; any other number
    // changes nothing) takes the controller, then the entity (null when the
    // key finds none). A stream that ends early changes nothing.
    void Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from) override;

    int32_t m_nController = -1;
    int32_t m_nPlayer = -1;
    cHandleT<gcEntity> m_entity;
};
