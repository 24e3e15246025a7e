#pragma once
// A peer's loaded state: the map instance it runs and the regions its slots
// will hold, and whether an answer is wanted. So far its fields and this
// peer's state; writing and reading come with the network game's messages.
#include "core/cGUID.h"
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgLoadedState : public nwMsg
{
public:
    // This peer's state: with a running map that has started, its instance
    // id, GUID and loading regions, map started; otherwise all zero. The
    // reply flag as given.
    static gcMsgLoadedState CurrentState(bool reply);

    bool m_bReply = false;
    uint32_t m_nInstanceId = 0;
    cGUID m_map;
    cGUID m_regions[2];
    bool m_bMapStarted = false;
};
