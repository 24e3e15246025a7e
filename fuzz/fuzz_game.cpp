// Any bytes as the game's file: a game is made in a pool of its own and
// loaded. Nothing may crash or read out of bounds; a game that loads keeps
// its start map within what it read and goes cleanly.
#include "core/cMemPool.h"
#include "core/cObject.h"
#include "core/cStr.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/runtime/gcGame.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cStr path;
    cObject::BuildFilename(gcGame::Type(), cGUID(1, 1), false, false, &path, true);
    if (!FuzzWriteDiscFile(path, data, size))
        return 0;
    cDynamicMemPool pool("fuzz game", 1024 * 1024, 0);
    gcGame* game = new (&pool) gcGame();
    if (!game)
        return 0;
    if (game->Load() && game->GetMapIndex(game->GetStartMap()) >= game->GetMaps().GetSize())
        std::abort();
    delete game;
    if (gcGame::s_pGame)
        std::abort();
    return 0;
}
