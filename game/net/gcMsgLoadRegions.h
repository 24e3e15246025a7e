#pragma once
// Tells the peers to load two regions of the running map: their GUIDs (zero
// for a slot to leave empty) and whether both load at once behind the
// loading screen (else a single changed region may stream in). Made from a
// region set of the running map (the load-region-set action) or from a
// pair of GUIDs (a checkpoint restore). So far its fields; writing and
// reading come with the network game's messages.
#include "core/cGUID.h"
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgLoadRegions : public nwMsg
{
public:
    static constexpr uint32_t kType = 27;

    // The two regions of set `set` of region-set group `group` of the
    // running map; zero GUIDs without a running map or when either index is
    // out of range.
    gcMsgLoadRegions(int32_t group = -1, int32_t set = -1, bool loadAll = false);
    // The two regions given (null: both zero).
    gcMsgLoadRegions(const cGUID* regions, bool loadAll);

    cGUID m_regions[2];
    bool m_bLoadAll = false;
};
