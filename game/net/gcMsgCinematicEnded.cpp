#include "game/net/gcMsgCinematicEnded.h"

#include "game/net/gcNetGame.h"
#include "game/net/gcNetReceive.h"

void gcMsgCinematicEnded::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing))
        return;
    // The slot of the handle, even when the connection has gone: a reset
    // touches only the records' slot of that number.
    gcNetGame::ResetNetworkConnection(nwConnectionSlot(from));
}
