#pragma once
// Tells the peers that a full-screen streamed cinematic ended. No payload.
// The receiver forgets what the sender's connection holds of the game, the
// players, the map and the entities, so all of it is sent again in full.
#include "network/nwMsg.h"

class gcMsgCinematicEnded : public nwMsgT<gcMsgCinematicEnded>
{
public:
    static constexpr int kTypeId = 30;
    static constexpr const char* kTypeName = "gcMsgCinematicEnded";

    // Resets the replication records of the connection's slot (the slot of
    // the handle's low 8 bits, even when the connection has gone; a number
    // outside the records' slots touches none).
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;
};
