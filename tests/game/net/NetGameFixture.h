#pragma once
// A network game between a host and a client that share this process: the
// layer's table and gcNetGame's statics hold one peer at a time, so the
// peers take turns in them. The game phase on a temporary disc, with a
// loaded map whose two region slots are filled, and the game state the
// tests change put back afterwards.
#include "core/cCommandLine.h"
#include "core/cGUID.h"
#include "game/entity/gcPlayer.h"
#include "game/net/gcMsgConnected.h"
#include "game/net/gcMsgLoadMap.h"
#include "game/net/gcMsgRequestPlayerId.h"
#include "game/net/gcNetGame.h"
#include "game/net/gcNetReceive.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/save/gcReplicationVisitor.h"
#include "network/nwConfigBase.h"
#include "network/nwConnection.h"
#include "network/nwDropCounts.h"
#include "network/nwMsgConnectionAccepted.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"
#include "network/nwUdpTransport.h"
#include "sdk/net/NETHost.h"
#include "sdk/os/OSReport.h"
#include "tests/game/runtime/EventProbe.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tests/support/LoopbackPair.h"
#include "tools/objectfile/MapFiles.h"
#include "tools/objectfile/RegionFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NetGameFixtureNs
{
constexpr cGUID kMapGuid(0x4E7, 0x10);
constexpr cGUID kRegionA(0x4E7, 0x11);
constexpr cGUID kRegionB(0x4E7, 0x12);
constexpr cGUID kRegionC(0x4E7, 0x13);
// "OnConnectionError" among the game's events.
constexpr int kConnectionErrorEvent = 37;

// One peer of a network game in this process: its game socket and its
// network-game state. The layer's table and gcNetGame's statics hold one
// peer at a time, so the peers take turns in them.
struct GamePeer
{
    nwSocket* socket = nullptr;
    nwSocketHandle handle = 0;
    uint32_t flags = 0;
    int32_t clientId = 0;
    int32_t maxConnections = 1;
    nwConnectionHandle server = 0;

    void Enter() const
    {
        nwSocket::s_pSockets[0] = socket;
        nwNetworkManager::s_hGameSocket = handle;
        gcNetGame::s_nFlags = flags;
        gcNetGame::s_nClientId = clientId;
        gcNetGame::s_nMaxConnections = maxConnections;
        gcNetGame::s_hServerConnection = server;
    }
    void Leave()
    {
        socket = nwSocket::s_pSockets[0];
        handle = nwNetworkManager::s_hGameSocket;
        flags = gcNetGame::s_nFlags;
        clientId = gcNetGame::s_nClientId;
        maxConnections = gcNetGame::s_nMaxConnections;
        server = gcNetGame::s_hServerConnection;
        nwSocket::s_pSockets[0] = nullptr;
        nwNetworkManager::s_hGameSocket = 0;
    }
    // Runs code as this peer.
    template <class F>
    void As(F&& code)
    {
        Enter();
        code();
        Leave();
    }
    // One network frame: packets in, connections updated, queues out (as
    // the network manager and the game's frame do).
    void Step()
    {
        As([] {
            nwSocket* s = nwSocket::s_pSockets[0];
            if (!s)
                return;
            if (s->IsMarkedForDestruction())
            {
                s->Destroy();
                nwNetworkManager::s_hGameSocket = 0;
                return;
            }
            s->ReceivePackets();
            if (nwSocket::s_pSockets[0] == s && !s->IsMarkedForDestruction())
                s->UpdateConnections(10);
            if (nwSocket::s_pSockets[0] == s && !s->IsMarkedForDestruction())
                s->FlushAll();
        });
    }
    void Destroy()
    {
        As([] {
            if (nwSocket* s = nwSocket::s_pSockets[0])
                s->Destroy();
        });
        socket = nullptr;
        handle = 0;
    }
    nwConnection* Connection(int slot) const { return socket ? socket->FindConnection(socket->GetConnection(slot)) : nullptr; }
};

// Both peers step until done answers true; false when they never got there.
template <class F>
bool StepUntil(GamePeer& a, GamePeer& b, F&& done, int maxSteps = 3000)
{
    for (int i = 0; i < maxSteps; ++i)
    {
        if (done())
            return true;
        a.Step();
        b.Step();
    }
    return done();
}

// The game state every test may change, put back afterwards.
class NetGameFixture : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        m_timeout = nwConnection::s_timeoutDelay;
        m_controller = gcPlayer::s_nLocalControllerId[0];
        ResetNetwork();
        // A game run earlier in this process may have left slots bound.
        gcPlayer::Reset();
        gcPlayer::ResetControllers(false);
        nwDropCounts::Reset();
        gcNetReceive::ResetDropCounts();
        OSHostClearReports();
    }
    void TearDown() override
    {
        host.Destroy();
        client.Destroy();
        if (nwSocket* s = nwSocket::s_pSockets[0])
            s->Destroy();
        nwNetworkManager::DisconnectLobby();
        ResetNetwork();
        nwConnection::s_timeoutDelay = m_timeout;
        gcPlayer::s_nLocalControllerId[0] = m_controller;
        gcPlayer::Reset();
        gcPlayer::ResetControllers(false);
        NETHostSetAbsent(false);
        NETHostSetPortMap(-1);
        GamePhaseFixture::TearDown();
    }
    static void ResetNetwork()
    {
        nwSocket::s_pSockets[0] = nullptr;
        nwNetworkManager::s_hGameSocket = 0;
        nwNetworkManager::s_gameMode = nwNetworkManager::kGameModeNone;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nClientId = 0;
        gcNetGame::s_nMaxConnections = 1;
        gcNetGame::s_hServerConnection = 0;
        gcNetGame::s_endError = nwConnection::kErrorNone;
    }
    // Sets the command line (kept alive here) and handles it.
    void HandleCommandLine(const std::string& line)
    {
        m_commandLine = line;
        cSetCommandLine(m_commandLine.c_str());
        gcNetGame::HandleCommandLine();
    }

    // A loaded map with region A in slot 0 and region C in slot 1; A, B and C
    // are regions 0, 1 and 2 of its one region-set group.
    gcMap* LoadMap()
    {
        m_config->m_nRegionBudget = 0x40000;
        m_config->m_nMapStateSize = 0x100;
        for (const cGUID& guid : {kRegionA, kRegionB, kRegionC})
            m_disc.Write(StoredWriter::PathOf(gcRegion::Type(), guid),
                         RegionFiles::RegionFile(guid, RegionFiles::Region()));
        MapFiles::Map stored;
        RegionFiles::Group group;
        group.name = "net";
        RegionFiles::Set first;
        first.regions = {kRegionA, kRegionB};
        RegionFiles::Set second;
        second.id = 2;
        second.regions = {kRegionC};
        group.sets = {first, second};
        stored.groups = {group};
        m_disc.Write(StoredWriter::PathOf(gcMap::Type(), kMapGuid),
                     MapFiles::MapFile(kMapGuid, gcConfig::kRegionPreset1, stored));
        gcMap* map = cPoolNew<gcMap>(&m_mapPool, nullptr, gcConfig::kRegionPreset1);
        if (!map)
            return nullptr;
        map->SetGUID(kMapGuid);
        if (!map->Load(false) || !map->LoadRegion(kRegionA, 0, true) || !map->LoadRegion(kRegionC, 1, true))
            return nullptr;
        gcMap::s_pMap = map;
        return map;
    }

    // The host hosts and the client joins it over the loopback, each on a
    // free port; the client then holds the id the host gave it.
    void Connect()
    {
        NETHostSetAbsent(false);
        NETHostSetPortMap(0);
        host.As([] { ASSERT_TRUE(gcNetGame::StartServer(1)); });
        ASSERT_NE(host.socket, nullptr);
        NETAddress at;
        at.ip = 0x7F000001u;
        at.port = NETHostGetCounters().lastHostPort;
        client.As([&] { ASSERT_TRUE(gcNetGame::StartClient(false, nwUdpTransport::ToAddress(at))); });
        ASSERT_NE(client.socket, nullptr);
        ASSERT_TRUE(StepUntil(client, host, [&] { return client.clientId == 1; }))
            << "the client never got its id (it holds " << client.clientId << ")";
    }

    ScopedNetworkPool pool;
    GamePeer host;
    GamePeer client;
    cDynamicMemPool m_mapPool{"net map", 1024 * 1024, 0};

private:
    std::string m_commandLine;
    int m_timeout = 0;
    int32_t m_controller = 0;
};

// Every address made for StartClient in the offline tests.
inline nwAddress SomeAddress()
{
    NETAddress at;
    at.ip = 0x7F000001u;
    at.port = 9;
    return nwUdpTransport::ToAddress(at);
}

inline std::string Reports()
{
    std::string all;
    for (const std::string& line : OSHostGetReports())
        all += line + "\n";
    return all;
}

}  // namespace NetGameFixtureNs
