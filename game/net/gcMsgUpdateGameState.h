#pragma once
// The host brings a new client's game state up to date: a flag. So far its
// field; writing and reading come with the network game's messages.
#include "network/nwMsg.h"

class gcMsgUpdateGameState : public nwMsg
{
public:
    explicit gcMsgUpdateGameState(bool flag = false) : m_bFlag(flag) {}

    bool m_bFlag;
};
