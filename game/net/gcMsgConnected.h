#pragma once
// The host tells a new connection its client id (the connection's slot
// number in the host's socket): the first message a client gets. Only a
// client takes it, and only from its server connection.
//
// Payload: client id, 8-bit compact signed.
#include "network/nwMsg.h"

#include <cstdint>

class cInStream;
class cOutStream;

class gcMsgConnected : public nwMsgT<gcMsgConnected>
{
public:
    static constexpr unsigned char kTypeId = 19;
    static constexpr const char* kTypeName = "gcMsgConnected";

    gcMsgConnected() = default;
    explicit gcMsgConnected(int clientId) : m_nClientId(static_cast<int8_t>(clientId)) {}

    void Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override;
    // Stores the client id as this peer's and adds the local user to the
    // session.
    void Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from) override;

    int8_t m_nClientId = 0;
};
