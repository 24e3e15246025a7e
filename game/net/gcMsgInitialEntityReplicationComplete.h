#pragma once
// Marks the end of the first replication of the entities to a peer: the host
// sends it once its replication walk has passed every entity since the peer
// ran the map. The receiver reports it and runs the game's
// "OnInitialNetUpdateComplete" event. No payload.
#include "network/nwMsg.h"

class gcMsgInitialEntityReplicationComplete : public nwMsgT<gcMsgInitialEntityReplicationComplete>
{
public:
    static constexpr int kTypeId = 46;
    static constexpr const char* kTypeName = "gcMsgInitialEntityReplicationComplete";

    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;
};
