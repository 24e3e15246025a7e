#pragma once
// The host brings a client's map state up to date: the map's GUID, whether
// every group goes (full replication), then the running map's replication
// data for the connection it is written for. It goes only when the pass
// wrote a group.
//
// Payload: map GUID; full replication, 1 bit; the map's update groups.
#include "core/cGUID.h"
#include "network/nwConnection.h"
#include "network/nwMsg.h"

class gcMsgUpdateMapState : public nwMsgT<gcMsgUpdateMapState>
{
public:
    static constexpr unsigned char kTypeId = 15;
    static constexpr const char* kTypeName = "gcMsgUpdateMapState";

    gcMsgUpdateMapState() = default;
    gcMsgUpdateMapState(const cGUID& map, bool full) : m_map(map), m_bFull(full) {}

    // The map's groups follow only while the named map is the running one.
    void Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle connection) const override;
    // From the host only: with the running map loaded and named, its
    // groups are read back into it; anything else is skipped.
    void Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from) override;

    cGUID m_map;
    bool m_bFull = false;
};
