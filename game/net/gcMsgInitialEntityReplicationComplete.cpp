/*
 * Reports that the first entity replication is complete and fires the matching game event.
 */
#include "game/net/gcMsgInitialEntityReplicationComplete.h"

#include "game/net/gcNetReceive.h"
#include "game/runtime/gcGame.h"
#include "sdk/os/OSReport.h"

void gcMsgInitialEntityReplicationComplete::Read(cInStream& in, nwSocketHandle, const nwAddress&,
                                                 nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing))
        return;
    OSReport("network: initial entity update complete\n");
    // Without a running game the report is still printed and only the event is skipped.
    if (const gcGame* game = gcGame::s_pGame)
        game->RunEvent(gcGame::kOnInitialNetUpdateComplete);
}
