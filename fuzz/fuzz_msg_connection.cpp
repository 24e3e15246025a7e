// Any bytes as the payload of one of the join messages, read on a host or a
// client with a loaded map, or as a block of whole frames through the
// message dispatch. The first byte picks:
//   bits 0-1: 0 a join request on the host, 1 a slot assignment on the
//             client, 2 a client id on the client, 3 frames dispatched;
//   bit 2:    check bytes after the fields;
//   bit 3:    frames reach the client (otherwise the host);
//   bit 4:    from a connection that is not the server;
//   bit 5:    every player slot is taken.
// The rest is the payload (or the block). Whatever arrives, the flags stay,
// a host seats at most one player per request and closes only an asker it
// cannot seat.
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "game/entity/gcPlayer.h"
#include "game/net/gcMsgAssignPlayerId.h"
#include "game/net/gcMsgConnected.h"
#include "game/net/gcMsgRequestPlayerId.h"
#include "game/net/gcNetGame.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcMap.h"
#include "network/nwConnection.h"
#include "network/nwNetworkManager.h"
#include "tests/support/RecordingSocket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
// The running map, loaded, for the receivers' map-ready test.
void EnsureLoadedMap()
{
    static gcConfig* config = new gcConfig();
    static cDynamicMemPool* pool = new cDynamicMemPool("fuzz connection map", 1024 * 1024, 0);
    static gcMap* map = [] {
        gcMap* made = cPoolNew<gcMap>(pool, nullptr, gcConfig::kRegionPreset1);
        if (made)
            made->AddFlags(cObject::kFlagLoaded);
        return made;
    }();
    (void)config;
    gcMap::s_pMap = map;
}

int CountSeated(nwConnectionHandle connection)
{
    int seated = 0;
    for (int slot = 0; slot < gcPlayer::kNumPlayers; ++slot)
        if (gcPlayer::s_players[slot].IsPending() && gcPlayer::s_players[slot].GetConnection() == connection)
            ++seated;
    return seated;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    size_t length = size - 1;
    if (length > 1021)
        length = 1021;
    const uint8_t* payload = data + 1;
    const bool checkBytes = (selector & 0x04) != 0;
    const bool toClient = (selector & 0x08) != 0;
    const bool fromOther = (selector & 0x10) != 0;
    const bool full = (selector & 0x20) != 0;

    EnsureLoadedMap();
    gcPlayer::Reset();
    gcPlayer::ResetControllers(false);
    if (full)
        for (int slot = 0; slot < gcPlayer::kNumPlayers; ++slot)
            gcPlayer::SetController(slot, slot % 4);
    RecordingSocket socket;
    socket.Install();
    const nwConnectionHandle server = socket.Open(0);
    const nwConnectionHandle peer = socket.Open(1);
    const nwConnectionHandle from = fromOther ? peer : server;

    const int kind = selector & 3;
    const bool client = kind == 1 || kind == 2 || (kind == 3 && toClient);
    const uint32_t flags = client ? gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient
                                  : gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;
    gcNetGame::s_nFlags = flags;
    gcNetGame::s_hServerConnection = client ? server : 0;
    gcNetGame::s_nClientId = client ? -1 : 0;

    cInStream in(payload, static_cast<int>(length));
    in.checkBytes = checkBytes;
    switch (kind)
    {
    case 0:
        gcMsgRequestPlayerId().Read(in, socket.GetHandle(), nwAddress(), from);
        break;
    case 1:
        gcMsgAssignPlayerId().Read(in, socket.GetHandle(), nwAddress(), from);
        break;
    case 2:
        gcMsgConnected().Read(in, socket.GetHandle(), nwAddress(), from);
        break;
    default:
    {
        nwNetworkManager::s_bEnableDataValidation = checkBytes;
        cInStream block(payload, static_cast<int>(length));
        while (block.GetCurrentOffset() < static_cast<int>(length) * 8)
            if (!nwConnection::DispatchMessage(block, socket.GetHandle(), nwAddress(), from))
                break;
        nwNetworkManager::s_bEnableDataValidation = false;
        break;
    }
    }

    if (gcNetGame::s_nFlags != flags)
        std::abort();
    if (kind == 0 && CountSeated(from) > 1)
        std::abort();
    // A host closes a connection whose request it cannot seat: every slot
    // is taken, or the peer holds all the slots one peer may hold.
    if (!socket.closed.empty() && (client || (!full && CountSeated(from) < gcPlayer::kMaxSlotsPerConnection)))
        std::abort();
    if (!client && gcNetGame::s_nClientId != 0)
        std::abort();

    gcNetGame::s_nFlags = 0;
    gcNetGame::s_hServerConnection = 0;
    gcNetGame::s_nClientId = 0;
    gcPlayer::Reset();
    gcPlayer::ResetControllers(false);
    return 0;
}
