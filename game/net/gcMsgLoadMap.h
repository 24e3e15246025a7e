#pragma once
// The message that tells a client which map to run: the map, its instance,
// its loading screen, and either the regions it holds or its initial region
// set. So far its fields and Current; writing and reading come with the
// network game's messages.
#include "core/cGUID.h"
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgLoadMap : public nwMsg
{
public:
    // The map to run now: the game's next-map request (map, instance id,
    // loading screen). While that map runs here, loaded, its two region
    // slots' regions (loading or loaded) with no set; otherwise no regions
    // and the initial region set of the next map.
    static gcMsgLoadMap Current();

    cGUID m_map;
    uint32_t m_nInstanceId = 0;
    cGUID m_loadingScreen;
    cGUID m_regions[2];
    int32_t m_nRegionSetGroup = -1;
    int32_t m_nRegionSetIndex = -1;
};
