#pragma once
// Tells the peers that a dynamic entity this peer controls was destroyed:
// the entity's object key (its GUID's words XORed). Also the answer to an
// acknowledgement for an entity the peer does not have.
//
// Payload: key, 32-bit compact unsigned.
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgEntityDestroy : public nwMsgT<gcMsgEntityDestroy>
{
public:
    static constexpr int kTypeId = 22;
    static constexpr const char* kTypeName = "gcMsgEntityDestroy";

    explicit gcMsgEntityDestroy(uint32_t key = 0) : m_nKey(key) {}

    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& to, nwConnectionHandle connection) const override;
    // Destroys at once a loaded entity of the key that is in a world and
    // not destroyed yet, when the message comes from the connection of the
    // entity's owner or from the server connection.
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;

    uint32_t m_nKey;
};
