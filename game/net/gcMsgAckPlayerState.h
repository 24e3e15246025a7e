#pragma once
// A client acknowledges a player slot's record to the host: the slot, which
// byte of each group's checksum it sends (drawn at random) and the
// acknowledgement pass of the slot's record.
//
// Payload: slot, 4-bit compact unsigned; low byte, 1 bit; the
// acknowledgement data.
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgAckPlayerState : public nwMsgT<gcMsgAckPlayerState>
{
public:
    static constexpr int kTypeId = 8;
    static constexpr const char* kTypeName = "gcMsgAckPlayerState";
    static constexpr unsigned char kTypeFlags = 1;

    explicit gcMsgAckPlayerState(int player = 0) : m_nPlayer(player) {}

    // Nothing is sent when the pass wrote no acknowledgement.
    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& to, nwConnectionHandle connection) const override;
    // Once the running map is loaded, slots 0-7 read the acknowledgements.
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;

    int32_t m_nPlayer;
};
