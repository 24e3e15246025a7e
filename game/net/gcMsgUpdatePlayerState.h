#pragma once
// The host sends a player slot's record to a client: a full flag, the slot
// and the record the player writes with an update pass. A slot of 8 or
// more has no player and no record.
//
// Payload: full, 1 bit; slot, 4-bit compact unsigned; the record.
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgUpdatePlayerState : public nwMsgT<gcMsgUpdatePlayerState>
{
public:
    static constexpr int kTypeId = 9;
    static constexpr const char* kTypeName = "gcMsgUpdatePlayerState";

    gcMsgUpdatePlayerState(int player = 0, bool full = false) : m_nPlayer(player), m_bFullReplication(full) {}

    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& to, nwConnectionHandle connection) const override;
    // Once the running map is loaded, slots 0-7 read their record.
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;

    int32_t m_nPlayer;
    bool m_bFullReplication;
};
