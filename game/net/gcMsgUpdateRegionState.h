#pragma once
// A region's replicated state: the region's GUID, whether every group goes
// (full replication), then the groups of the region that one of the running
// map's slots holds. Nothing follows, and nothing is sent, when neither
// slot holds it.
//
// Payload: region GUID; full replication, 1 bit; the region's update
// groups.
#include "core/cGUID.h"
#include "network/nwConnection.h"
#include "network/nwMsg.h"

class gcRegion;

class gcMsgUpdateRegionState : public nwMsgT<gcMsgUpdateRegionState>
{
public:
    static constexpr unsigned char kTypeId = 16;
    static constexpr const char* kTypeName = "gcMsgUpdateRegionState";

    gcMsgUpdateRegionState() = default;
    gcMsgUpdateRegionState(const cGUID& region, bool full) : m_region(region), m_bFull(full) {}

    void Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle connection) const override;
    // From the host only: with a loaded map whose slot holds the region,
    // in the world, its groups are read back into it; anything else is
    // skipped.
    void Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from) override;

    // The region of the running map's slots with the GUID; null when
    // neither slot holds it (or no map runs).
    static gcRegion* FindInSlots(const cGUID& region);

    cGUID m_region;
    bool m_bFull = false;
};
