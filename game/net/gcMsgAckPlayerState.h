#pragma once
// A client acknowledges a player slot's record to the host: the slot, 4
// bits. So far its field; writing and reading come with the network game's
// messages.
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgAckPlayerState : public nwMsg
{
public:
    explicit gcMsgAckPlayerState(int player = 0) : m_nPlayer(player) {}

    int32_t m_nPlayer;
};
