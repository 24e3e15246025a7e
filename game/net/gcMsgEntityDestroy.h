#pragma once
// Tells the peers that a dynamic entity this peer controls was destroyed:
// the entity's object key (its GUID's words XORed). So far its field;
// writing and reading come with the network game's messages.
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgEntityDestroy : public nwMsg
{
public:
    explicit gcMsgEntityDestroy(uint32_t key = 0) : m_nKey(key) {}

    uint32_t m_nKey;
};
