// Any bytes as the payload of one of the map, region and loaded-state
// messages, read on a host or a client that runs a started map (one
// region-set group of two sets), or as a block of whole frames through the
// message dispatch. The first byte picks:
//   bits 0-2: 0 load map, 1 loaded state, 2 state request, 3 load regions,
//             4 map state, 5 region state, 6-7 frames dispatched;
//   bit 3:    the reader is a client (otherwise the host);
//   bit 4:    from a connection that is not the server;
//   bit 5:    check bytes after the fields;
//   bit 6:    the map has not started its loop.
// The rest is the payload (or the block). Whatever arrives, the network
// game's flags stay, a host takes none of the host's kinds (its next map
// stays), a client takes them from its server alone, and no send-mask bit
// above the loaded-content bits changes.
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "game/net/gcMsgLoadMap.h"
#include "game/net/gcMsgLoadRegions.h"
#include "game/net/gcMsgLoadedState.h"
#include "game/net/gcMsgRequestLoadedState.h"
#include "game/net/gcMsgUpdateMapState.h"
#include "game/net/gcMsgUpdateRegionState.h"
#include "game/net/gcNetGame.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegionSet.h"
#include "game/runtime/gcRegionSetGroup.h"
#include "network/nwConnection.h"
#include "network/nwNetworkManager.h"
#include "tests/support/RecordingSocket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
// The map and regions of the message tests, whose payloads are the seeds.
constexpr cGUID kFuzzMap(0x6A0, 0x100);
constexpr unsigned kFuzzInstance = 7;

cDynamicMemPool& FuzzMapPool()
{
    static cDynamicMemPool* pool = new cDynamicMemPool("fuzz map messages", 2 * 1024 * 1024, 0);
    return *pool;
}

// The game, once; its next map names the running one.
gcGame* FuzzGame()
{
    static gcConfig* config = new gcConfig();
    static gcGame* game = new (&FuzzMapPool()) gcGame();
    (void)config;
    game->SetNextMapRequest(kFuzzMap, cGUID(), kFuzzInstance);
    return game;
}

// A fresh running map with sets (R1, R2) and (R3, R4) of regions
// 0x6A0:1-4: what a message asked it to load or end goes with the old one.
gcMap* FreshFuzzMap()
{
    delete gcMap::s_pMap;
    gcMap* map = cPoolNew<gcMap>(&FuzzMapPool(), nullptr, gcConfig::kRegionPreset1);
    if (!map)
        std::abort();
    auto* group = new (&FuzzMapPool()) gcRegionSetGroup(map);
    map->GetRegionSetGroups().InsertAt(0, group);
    for (uint32_t s = 0; s < 2; ++s)
    {
        auto* set = new (&FuzzMapPool()) gcRegionSet(group);
        set->SetRegion(0, cGUID(0x6A0, 2 * s + 1));
        set->SetRegion(1, cGUID(0x6A0, 2 * s + 2));
        group->GetSets().InsertAt(group->GetNumSets(), set);
    }
    map->SetGUID(kFuzzMap);
    map->SetInstanceId(kFuzzInstance);
    map->AddFlags(cObject::kFlagLoaded);
    return map;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    size_t length = size - 1;
    if (length > 1021)
        length = 1021;
    const uint8_t* payload = data + 1;
    const int kind = selector & 7;
    const bool client = (selector & 0x08) != 0;
    const bool fromOther = (selector & 0x10) != 0;
    const bool checkBytes = (selector & 0x20) != 0;
    const bool notRunning = (selector & 0x40) != 0;

    gcGame* game = FuzzGame();
    gcMap* map = gcMap::s_pMap ? gcMap::s_pMap : FreshFuzzMap();
    gcMap::s_initialRegionsToLoad[0] = gcMap::s_initialRegionsToLoad[1] = cGUID();
    map->SetMapFlags(notRunning ? gcMap::kFlagStarted : gcMap::kFlagStarted | gcMap::kFlagRunning);
    RecordingSocket socket;
    socket.Install();
    const nwConnectionHandle server = socket.Open(0);
    const nwConnectionHandle peer = socket.Open(1);
    const nwConnectionHandle from = fromOther ? peer : server;
    constexpr uint32_t kHighBits = 0xABCD0000u;
    socket.Get(server)->SetSendMask(kHighBits | 0x3);
    socket.Get(peer)->SetSendMask(kHighBits | 0x5);

    const uint32_t flags = client ? gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient
                                  : gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;
    gcNetGame::s_nFlags = flags;
    gcNetGame::s_hServerConnection = client ? server : 0;

    cInStream in(payload, static_cast<int>(length));
    in.checkBytes = checkBytes;
    const nwSocketHandle handle = socket.GetHandle();
    switch (kind)
    {
    case 0:
        gcMsgLoadMap().Read(in, handle, nwAddress(), from);
        break;
    case 1:
        gcMsgLoadedState().Read(in, handle, nwAddress(), from);
        break;
    case 2:
        gcMsgRequestLoadedState().Read(in, handle, nwAddress(), from);
        break;
    case 3:
        gcMsgLoadRegions().Read(in, handle, nwAddress(), from);
        break;
    case 4:
        gcMsgUpdateMapState().Read(in, handle, nwAddress(), from);
        break;
    case 5:
        gcMsgUpdateRegionState().Read(in, handle, nwAddress(), from);
        break;
    default:
    {
        nwNetworkManager::s_bEnableDataValidation = checkBytes;
        cInStream block(payload, static_cast<int>(length));
        // A region request waits for the loader at the next one: the frames
        // stop at the first.
        while (block.GetCurrentOffset() < static_cast<int>(length) * 8 && map->GetNumQueuedRegions() == 0)
            if (!nwConnection::DispatchMessage(block, handle, nwAddress(), from))
                break;
        nwNetworkManager::s_bEnableDataValidation = false;
        break;
    }
    }

    if (gcNetGame::s_nFlags != flags)
        std::abort();
    // The host's kinds reach no host, nor a client from another peer.
    if ((!client || fromOther) && (game->GetNextMap() != kFuzzMap || game->GetNextMapInstanceId() != kFuzzInstance))
        std::abort();
    for (nwConnectionHandle c : {server, peer})
        if ((socket.Get(c)->GetSendMask() & ~gcMsgLoadedState::kLoadedContentBits) != kHighBits)
            std::abort();

    gcNetGame::s_nFlags = 0;
    gcNetGame::s_hServerConnection = 0;
    game->SetNextMapRequest(kFuzzMap, cGUID(), kFuzzInstance);
    if (map->GetNumQueuedRegions() > 0 || map->IsExiting() || map->GetFlag(gcMap::kFlagMultiRegionLoading))
        FreshFuzzMap();
    return 0;
}
