#pragma once
// Tells the peers to load two regions of the running map: their GUIDs (zero
// for a slot to leave empty) and whether both load at once behind the
// loading screen (else a single changed region may stream in). Made from a
// region set of the running map (the load-region-set action) or from a
// pair of GUIDs (a checkpoint restore).
//
// Payload: region GUID 0; region GUID 1; load all at once, 1 bit.
#include "core/cGUID.h"
#include "network/nwConnection.h"
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgLoadRegions : public nwMsgT<gcMsgLoadRegions>
{
public:
    static constexpr unsigned char kTypeId = 27;
    static constexpr const char* kTypeName = "gcMsgLoadRegions";

    // The two regions of set `set` of region-set group `group` of the
    // running map; zero GUIDs without a running map or when either index is
    // out of range.
    gcMsgLoadRegions(int32_t group = -1, int32_t set = -1, bool loadAll = false);
    // The two regions given (null: both zero).
    gcMsgLoadRegions(const cGUID* regions, bool loadAll);

    void Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override;
    // From the host only (see Decode and Apply).
    void Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from) override;

    // Every field from the payload; false, with nothing kept, when it ran
    // out.
    bool Decode(cInStream& in);
    // While the running map's loop runs, the map loads the two regions (both
    // at once behind the loading screen with the flag); otherwise nothing.
    void Apply() const;

    cGUID m_regions[2];
    bool m_bLoadAll = false;
};
