#pragma once
// Tells the peers to load a region set of the running map: its group and
// index (-1, -1 when the sender found none, which loads nothing) and a
// flag. So far its fields; writing and reading come with the network
// game's messages.
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgLoadRegions : public nwMsg
{
public:
    static constexpr uint32_t kType = 27;

    gcMsgLoadRegions(int32_t group = -1, int32_t set = -1, bool flag = false)
        : m_nRegionSetGroup(group), m_nRegionSet(set), m_bFlag(flag)
    {
    }

    int32_t m_nRegionSetGroup;
    int32_t m_nRegionSet;
    bool m_bFlag;
};
