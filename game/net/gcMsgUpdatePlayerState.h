#pragma once
// The host sends a player slot's record to a client: a full flag, the slot
// and the record the player writes with an update visitor.
//
// Payload: full, 1 bit; slot, 4 bits; the record.
#include "network/nwConnection.h"
#include "network/nwMsg.h"

#include <cstdint>

class cInStream;
class cOutStream;

class gcMsgUpdatePlayerState : public nwMsg
{
public:
    // The layer's forms stay visible beside the game's own.
    using nwMsg::Read;
    using nwMsg::Write;

    gcMsgUpdatePlayerState(int player = 0, bool full = false) : m_nPlayer(player), m_bFull(full) {}

    // The record as written for the connection number (-1: none).
    void Write(cOutStream& out, int connection) const;
    // The slot's record is read from the connection it came over; a slot
    // of 8 or more is passed over with the rest of the message, and so is a
    // message that reaches a client from anyone but its server. Only a
    // client acts on a record (see gcPlayer::Replicate).
    void Read(cInStream& in, nwConnectionHandle from);

    int32_t m_nPlayer;
    bool m_bFull;
};
