#include "game/net/gcMsgInitialEntityReplicationComplete.h"

#include "game/net/gcNetReceive.h"
#include "game/runtime/gcGame.h"

void gcMsgInitialEntityReplicationComplete::Read(cInStream& in, nwSocketHandle, const nwAddress&,
                                                 nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing))
        return;
    if (const gcGame* game = gcGame::s_pGame)
        game->RunEvent(gcGame::kOnInitialNetUpdateComplete);
}
