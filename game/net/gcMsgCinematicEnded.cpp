#include "game/net/gcMsgCinematicEnded.h"

#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/net/gcNetReceive.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/save/gcReplicationVisitor.h"

void gcMsgCinematicEnded::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing))
        return;
    // The slot of the handle, even when the connection has gone: a reset
    // touches only the records' slot of that number.
    const int connection = nwConnectionSlot(from);
    gcReplicationVisitor reset(gcReplicationVisitor::kReset);
    reset.SetNetConnection(connection);
    if (gcGame* game = gcGame::s_pGame)
        game->Replicate(&reset);
    gcPlayer::ResetNetConnection(connection);
    if (gcMap* map = gcMap::s_pMap)
    {
        map->Replicate(&reset);
        gcEntity::ResetNetConnection(connection);
    }
}
