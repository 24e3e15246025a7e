#pragma once
// The host brings a new client's map state up to date: the map's GUID and a
// flag. So far its fields; writing and reading come with the network game's
// messages.
#include "core/cGUID.h"
#include "network/nwMsg.h"

class gcMsgUpdateMapState : public nwMsg
{
public:
    gcMsgUpdateMapState() = default;
    gcMsgUpdateMapState(const cGUID& map, bool flag) : m_map(map), m_bFlag(flag) {}

    cGUID m_map;
    bool m_bFlag = false;
};
