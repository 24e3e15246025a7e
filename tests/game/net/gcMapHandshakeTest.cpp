// The loaded-state exchange between a host and a client in this process,
// over the loopback: the start-up handshake, the send masks it leaves on
// both sides, a region leaving, the end of the host's map, and the lobby
// event of a map start.
#include "game/net/gcMsgLoadedState.h"
#include "game/net/gcMsgRequestLoadedState.h"
#include "tests/game/net/NetGameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace NetGameFixtureNs;

namespace gcMapHandshakeTestNs
{
constexpr unsigned kInstance = 7;

class MapHandshakeTest : public NetGameFixture
{
protected:
    void SetUp() override
    {
        NetGameFixture::SetUp();
        m_map = LoadMap();
        ASSERT_NE(m_map, nullptr);
        m_game = MakeGame();
        m_game->SetNextMapRequest(kMapGuid, cGUID(), kInstance);
        m_map->SetInstanceId(kInstance);
        // Both peers run this map: the host's loop runs, the client waits in
        // its network start-up.
        m_map->SetMapFlags(gcMap::kFlagStarted | gcMap::kFlagRunning | gcMap::kFlagWaitingForNetwork);
        ASSERT_TRUE(gcMap::IsMapLoaded(false));
        Connect();
    }

    uint32_t HostMask() const { return host.Connection(1) ? host.Connection(1)->GetSendMask() : 0xDEAD; }
    uint32_t ClientMask() const
    {
        const nwConnection* server = client.socket ? client.socket->FindConnection(client.server) : nullptr;
        return server ? server->GetSendMask() : 0xDEAD;
    }

    // The start-up messages of both sides, as the map start sends them.
    void StartUp()
    {
        host.As([] {
            gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgRequestLoadedState(), 0, 0, ~0u);
        });
        client.As([] {
            gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgLoadedState::CurrentState(true), 0, 0, ~0u);
        });
    }

    gcMap* m_map = nullptr;
    gcGame* m_game = nullptr;
};
} // namespace gcMapHandshakeTestNs

using gcMapHandshakeTestNs::kInstance;
using gcMapHandshakeTestNs::MapHandshakeTest;

// Regions A (index 0) and C (index 2) are in the slots: the map's bit, 2
// and 8.
TEST_F(MapHandshakeTest, TheHandshakeReadiesTheClientAndLeavesBothMasksInSync)
{
    StartUp();
    bool ready = false;
    ASSERT_TRUE(StepUntil(client, host, [&] {
        client.As([&] { ready = gcNetGame::IsServerReady(); });
        return ready && HostMask() == 0xBu;
    }));
    EXPECT_EQ(ClientMask(), 0xBu);
    EXPECT_EQ(HostMask(), 0xBu);
    bool inSync = false;
    host.As([&] { inSync = gcNetGame::AreClientsInSync(); });
    EXPECT_TRUE(inSync);
    EXPECT_EQ(gcNetReceive::GetDropCount(gcNetReceive::kDropWrongSender), 0u);
    EXPECT_EQ(nwDropCounts::GetRefusedInput(), 0u);

    // Region C leaves the host's slot: the client's connection loses its
    // bit there.
    host.As([&] { m_map->DeleteRegion(1); });
    EXPECT_EQ(HostMask(), 0x3u);
    EXPECT_EQ(ClientMask(), 0xBu) << "the client's record of the host changes when the host reports";
}

// The host's map ends: every peer hears of the next instance, the client's
// map is told to exit, and both sides' loaded-content bits are gone.
TEST_F(MapHandshakeTest, TheEndOfTheHostsMapSendsTheClientToTheNextInstance)
{
    StartUp();
    bool ready = false;
    ASSERT_TRUE(StepUntil(client, host, [&] {
        client.As([&] { ready = gcNetGame::IsServerReady(); });
        return ready;
    }));
    m_map->SetMapFlags(gcMap::kFlagStarted | gcMap::kFlagRunning);
    host.As([&] {
        m_game->SetNextMapRequest(kMapGuid, cGUID(), kInstance + 2);
        gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgLoadMap::Current(), 0, 0, ~0u);
        gcNetGame::SetAllSendMaskOnOff(0, gcMsgLoadedState::kLoadedContentBits);
    });
    EXPECT_EQ(HostMask() & 0xFFFFu, 0u);
    // The client's next map is the game's (this process shares it): the
    // message shows in the client's mask and its map's exit.
    ASSERT_TRUE(StepUntil(client, host, [&] { return m_map->IsExiting(); }));
    EXPECT_EQ(ClientMask() & 0xFFFFu, 0u);
    EXPECT_EQ(m_game->GetNextMapInstanceId(), kInstance + 2);
}

// A map start on either peer of a network game runs the game's
// "OnInGameLobbyStarted" in its network start-up, before the full-screen
// wait for the host: on the guest the host is not ready yet when it runs,
// and the wait lasts until the host's loaded state has come.
TEST_F(MapHandshakeTest, BothPeersRunTheLobbyEventAtTheMapStartBeforeTheWaitForTheHost)
{
    struct Seen
    {
        std::string peer;
        bool startingUp;
        bool hostReady;
    };
    std::vector<Seen> seen;
    EventProbe::Attach(m_game->GetEvent(gcGame::kOnInGameLobbyStarted), "lobby", [&] {
        seen.push_back({gcNetGame::IsClient() ? "guest" : "host", m_map->GetFlag(gcMap::kFlagWaitingForNetwork),
                        gcNetGame::IsServerReady()});
    });
    // The peers know each other's content from an earlier start; the
    // guest's record of the host goes as a map's end takes it.
    StartUp();
    ASSERT_TRUE(StepUntil(client, host, [&] { return ClientMask() == 0xBu && HostMask() == 0xBu; }));
    client.As([] { gcNetGame::SetAllSendMaskOnOff(0, gcMsgLoadedState::kLoadedContentBits); });
    ASSERT_EQ(ClientMask() & 1u, 0u);
    m_map->SetMapFlags(gcMap::kFlagStarted);
    // The waits keep the network running, as a LAN game's frames do.
    nwNetworkManager::s_gameMode = nwNetworkManager::kGameModeLan;

    host.As([&] { m_map->OnMapStarted(); });
    host.Step();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].peer, "host");
    EXPECT_TRUE(seen[0].startingUp);
    EXPECT_FALSE(m_map->GetFlag(gcMap::kFlagWaitingForNetwork)) << "the host does not wait";

    bool ready = false;
    client.As([&] {
        m_map->OnMapStarted();
        ready = gcNetGame::IsServerReady();
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].peer, "guest");
    EXPECT_TRUE(seen[1].startingUp);
    EXPECT_FALSE(seen[1].hostReady) << "the event runs before the wait";
    EXPECT_TRUE(ready) << "the wait ended once the host's state came";
    EXPECT_FALSE(m_map->GetFlag(gcMap::kFlagWaitingForNetwork));
    EXPECT_EQ(EventProbe::Take(), "lobby - - 0.00 0.00 | lobby - - 0.00 0.00");
}
