// The network manager: lobby modes, the game socket over the host's
// datagram sockets (and without them), the per-frame update's conditions,
// the layer's pool and the scoreboards' row table.
#include "core/cHostMargin.h"
#include "network/nwConfigBase.h"
#include "network/nwConnection.h"
#include "network/nwLobbyInternet.h"
#include "network/nwLobbyLan.h"
#include "network/nwNetworkManager.h"
#include "network/nwScoreboard.h"
#include "network/nwSocket.h"
#include "sdk/net/NETHost.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{
// Shared by the whole process, so a test that uses it has to reset it first.
int g_notified = 0;
void CountNotify()
{
    ++g_notified;
}

// A started manager with the default configuration, stopped again after
// the test; the host's port map gives free ports.
class nwNetworkManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port map 0 lets the host choose free ports, so the tests do not depend on a fixed one.
        // The counters are reset so that the ports and the number of opened sockets belong to the
        // current test.
        NETHostSetPortMap(0);
        NETHostSetAbsent(false);
        NETHostResetCounters();
        ASSERT_TRUE(nwNetworkManager::Initialize());
    }
    // The lobby goes before the manager. The mode, the last error, the notify function and the
    // host's settings are static and outlive the fixture, so each is put back for the next test.
    void TearDown() override
    {
        nwNetworkManager::DisconnectLobby();
        nwNetworkManager::Uninitialize();
        nwNetworkManager::s_gameMode = nwNetworkManager::kGameModeNone;
        nwNetworkManager::s_lastError = 0;
        nwNetworkManager::SetErrorNotify(nullptr);
        NETHostSetPortMap(-1);
        NETHostSetAbsent(false);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so a configuration is in
    // place for both Initialize and Uninitialize.
    nwConfigBase m_config;  // the configuration in use, with its defaults
};
}  // namespace

TEST_F(nwNetworkManagerTest, LobbiesFollowTheModeAndASecondConnectChangesNothing)
{
    struct Case
    {
        int mode;
        // Null for the mode that makes no lobby. LAN and ad hoc share a class, so those two are
        // told apart by s_gameMode alone.
        const std::type_info* lobby;
    };
    const Case cases[] = {
        {nwNetworkManager::kGameModeNone, nullptr},
        {nwNetworkManager::kGameModeInternet, &typeid(nwLobbyInternet)},
        {nwNetworkManager::kGameModeLan, &typeid(nwLobbyLan)},
        {nwNetworkManager::kGameModeAdHoc, &typeid(nwLobbyLan)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(nwNetworkManager::ConnectLobby(c.mode), 1.0f);
        EXPECT_EQ(nwNetworkManager::s_gameMode, c.mode);
        if (!c.lobby)
        {
            EXPECT_EQ(nwNetworkManager::s_pLobby, nullptr);
            EXPECT_EQ(nwNetworkManager::DisconnectLobby(), 1.0f) << "without a lobby";
            // The checks below need a lobby. Without one, the second ConnectLobby would succeed
            // and create it.
            continue;
        }
        ASSERT_NE(nwNetworkManager::s_pLobby, nullptr);
        // Dereferencing the pointer makes typeid answer with the object's actual class and not
        // with nwLobby.
        EXPECT_EQ(typeid(*nwNetworkManager::s_pLobby), *c.lobby);
        nwLobby* lobby = nwNetworkManager::s_pLobby;
        // Zero is the refusal. Internet is asked for in every row, so in the LAN and ad hoc rows a
        // change of mode or lobby would be seen.
        EXPECT_EQ(nwNetworkManager::ConnectLobby(nwNetworkManager::kGameModeInternet), 0.0f);
        EXPECT_EQ(nwNetworkManager::s_pLobby, lobby);
        EXPECT_EQ(nwNetworkManager::s_gameMode, c.mode);
        EXPECT_EQ(nwNetworkManager::DisconnectLobby(), 1.0f);
        EXPECT_EQ(nwNetworkManager::s_pLobby, nullptr);
        EXPECT_EQ(nwNetworkManager::s_gameMode, nwNetworkManager::kGameModeNone);
    }
}

TEST_F(nwNetworkManagerTest, TheGameSocketOpensTheConfiguredPortThroughThePortMap)
{
    // The port 0xFFFF asks for the configured one, which is 9876 by default. Any other value, such
    // as 4321 below, is used as it stands.
    nwNetworkManager::CreateGameSocket(4, 0xFFFF);
    nwSocket* socket = nwNetworkManager::GetGameSocket();
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(NETHostGetCounters().lastGamePort, 9876) << "the configuration's port";
    EXPECT_NE(NETHostGetCounters().lastHostPort, 0) << "a free host port";
    EXPECT_EQ(socket->GetMaxConnections(), 4);
    EXPECT_EQ(socket->GetSessionValue(), nwConfigBase::kDefaultSessionValue);
    EXPECT_EQ(socket->GetBufferSize(), nwConfigBase::kDefaultBufferSize);

    // A new game socket replaces the old one; an explicit port is kept.
    nwNetworkManager::CreateGameSocket(2, 4321);
    EXPECT_EQ(NETHostGetCounters().lastGamePort, 4321);
    ASSERT_NE(nwNetworkManager::GetGameSocket(), nullptr);
    EXPECT_EQ(nwNetworkManager::GetGameSocket()->GetMaxConnections(), 2);

    // Disconnecting without a lobby leaves the socket alone.
    EXPECT_EQ(nwNetworkManager::DisconnectLobby(), 1.0f);
    // The game socket is closed along with a lobby, not by the call itself, so this disconnect
    // leaves it open and the one after ConnectLobby removes it.
    EXPECT_NE(nwNetworkManager::GetGameSocket(), nullptr);
    nwNetworkManager::ConnectLobby(nwNetworkManager::kGameModeLan);
    nwNetworkManager::DisconnectLobby();
    EXPECT_EQ(nwNetworkManager::GetGameSocket(), nullptr);
    // The entry in the socket table has to be emptied too, not just the manager's handle.
    EXPECT_EQ(nwSocket::s_pSockets[0], nullptr);
}

TEST_F(nwNetworkManagerTest, WithoutTheHostNetworkNoSocketIsMade)
{
    // Set after SetUp has initialized the manager, so it is the creation of the socket that fails.
    NETHostSetAbsent(true);
    nwNetworkManager::CreateGameSocket(4, 0xFFFF);
    EXPECT_EQ(nwNetworkManager::GetGameSocketHandle(), 0u);
    EXPECT_EQ(nwNetworkManager::GetGameSocket(), nullptr);
    EXPECT_FALSE(nwNetworkManager::IsHostListening());
    EXPECT_EQ(nwSocket::s_pSockets[0], nullptr);
    // Asking the socket class directly gives handle 0 as well, so the refusal does not depend on
    // the manager.
    EXPECT_EQ(nwSocket::Create(nwSocket::kTransportUdp, 1234, 0, 4, 0), 0u);
    // The per-frame update finds nothing to run.
    nwNetworkManager::ConnectLobby(nwNetworkManager::kGameModeLan);
    // A mode is set and there is no error, so the update does run, and it has to cope with a
    // missing game socket.
    nwNetworkManager::Update(10);
    EXPECT_EQ(NETHostGetCounters().opened, 0u);
}

TEST_F(nwNetworkManagerTest, UpdateRunsOnlyWithNoErrorAndAModeSet)
{
    nwNetworkManager::CreateGameSocket(4, 0xFFFF);
    nwSocket* socket = nwNetworkManager::GetGameSocket();
    ASSERT_NE(socket, nullptr);
    // Marks the socket and deletes nothing yet. The deletion is left to Update, so the socket's
    // survival shows below that an update did no work.
    socket->NeedsDestroy();

    nwNetworkManager::Update(10);
    EXPECT_EQ(nwNetworkManager::GetGameSocket(), socket) << "no mode set";
    nwNetworkManager::ConnectLobby(nwNetworkManager::kGameModeNone);
    nwNetworkManager::Update(10);
    EXPECT_EQ(nwNetworkManager::GetGameSocket(), socket) << "mode 0 is no mode";
    // Written directly and not through ConnectLobby, so no lobby takes part in the test.
    nwNetworkManager::s_gameMode = nwNetworkManager::kGameModeLan;
    nwNetworkManager::s_lastError = 6;
    nwNetworkManager::Update(10);
    EXPECT_EQ(nwNetworkManager::GetGameSocket(), socket) << "an error stops the update";
    nwNetworkManager::s_lastError = 0;
    // The first call with a mode set and no error, and so the first that may delete the socket.
    nwNetworkManager::Update(10);
    EXPECT_EQ(nwNetworkManager::GetGameSocket(), nullptr) << "the marked socket is deleted";
    EXPECT_EQ(nwSocket::s_pSockets[0], nullptr);
}

TEST_F(nwNetworkManagerTest, UpdateDestroysConnectionsThatClosed)
{
    // Comes before the socket's connections, which take their buffers from the pool.
    ScopedNetworkPool pool;
    auto* transport = new ScriptedTransport;
    const nwSocketHandle handle = nwSocket::Create(transport, 5, 4, 1024);
    ASSERT_NE(handle, 0u);
    nwNetworkManager::s_hGameSocket = handle;
    nwSocket* socket = nwNetworkManager::GetGameSocket();
    const nwAddress addresses[] = {ScriptedTransport::Peer(1), ScriptedTransport::Peer(2)};
    const int slots[] = {0, 1};
    // Opens one connection for each listed peer, in slots 0 and 1, and sets the expected count to
    // 2.
    socket->OnClientListReceived(2, addresses, slots);
    ASSERT_EQ(socket->GetNumConnections(), 2);
    const nwConnectionHandle kept = socket->GetConnection(1);
    // Close leaves the connection in its slot. Removing it is the work of the update below.
    socket->FindConnection(socket->GetConnection(0))->Close();
    nwNetworkManager::s_gameMode = nwNetworkManager::kGameModeLan;
    nwNetworkManager::Update(10);
    EXPECT_EQ(socket->GetNumConnections(), 1);
    EXPECT_EQ(socket->GetConnection(0), 0u);
    // The remaining connection keeps its slot and its handle and does not move up into the free
    // slot 0.
    EXPECT_EQ(socket->GetConnection(1), kept);
    EXPECT_EQ(socket->GetExpectedCount(), 1) << "one peer less expected";
}

TEST_F(nwNetworkManagerTest, ThePoolHoldsTheRowsTheLobbyAndTwoConnections)
{
    const unsigned size = nwNetworkManager::GetMemPoolSize();
    // A connection costs its object plus two buffers of the configured size.
    const unsigned connection = sizeof(nwConnection) + 2u * nwConfigBase::kDefaultBufferSize;
    // The pool must hold the rows, a lobby and two connections. The bound below keeps it under
    // three, which the second half of the test relies on.
    EXPECT_GE(size, cHostPoolSize(2048) + sizeof(nwLobbyLan) + 2u * connection);
    EXPECT_LT(size, cHostPoolSize(2048) + sizeof(nwLobbyLan) + 3u * connection) << "not three";
    EXPECT_LE(nwScoreboard::s_nMaxRows * sizeof(nwScoreboardRow), cHostPoolSize(2048));

    // A listening socket over a pool of that size: the third peer gets no
    // buffers and is rejected with error 3.
    ScopedNetworkPool pool(size);
    // SetUp initialized the manager before this pool existed. Doing it again takes the row table
    // from this pool, so that the space left for connections is what it would be in use.
    ASSERT_TRUE(nwNetworkManager::Initialize()) << "the row table comes from the pool";
    nwNetworkManager::ConnectLobby(nwNetworkManager::kGameModeLan);
    auto* transport = new ScriptedTransport;
    // Eight slots are more than the three peers need, so the third is turned away for lack of
    // memory and not of slots.
    nwNetworkManager::s_hGameSocket = nwSocket::Create(transport, 5, 8, nwConfigBase::kDefaultBufferSize);
    nwSocket* socket = nwNetworkManager::GetGameSocket();
    ASSERT_NE(socket, nullptr);
    socket->Listen(true, nullptr, nullptr, nullptr);
    for (int peer = 1; peer <= 3; ++peer)
    {
        transport->Inject(ScriptedTransport::Peer(peer), ScriptedTransport::Bytes(
                                                             [peer](nwOutPacket& p)
                                                             {
                                                                 const unsigned nonce = 100u + peer;
                                                                 p.Write(0u, 4, false);
                                                                 p.Write(nonce, 32, true);
                                                                 // The check value mixes the nonce with the socket
                                                                 // key and the session value 5 given to Create above.
                                                                 // If it did not match, the requests would be turned
                                                                 // down for that and the count of two would say
                                                                 // nothing about the pool.
                                                                 p.Write(~(nonce ^ nwSocket::s_nSocketKey) ^ 5u, 32,
                                                                         true);
                                                                 p.Write(0, 32, true);
                                                             }));
        // Each request is handled before the next is injected, so peer 3 is certain to be the one
        // that finds the pool used up.
        socket->ReceivePackets();
    }
    EXPECT_EQ(socket->GetNumConnections(), 2);
    ASSERT_FALSE(transport->sent.empty());
    const ScriptedTransport::Datagram& last = transport->sent.back();
    EXPECT_EQ(last.address, ScriptedTransport::Peer(3));
    // The low four bits of this byte are the section's kind, written in 4 bits like the 0 of the
    // requests above.
    EXPECT_EQ(last.bytes[3] & 0x0F, 1) << "a reject";
    // Done here while the pool still exists, because TearDown runs after this scope has ended.
    nwNetworkManager::DisconnectLobby();
    nwNetworkManager::Uninitialize();
}

TEST_F(nwNetworkManagerTest, TheLastErrorNotifiesOnlyOnAChangeToAnError)
{
    g_notified = 0;
    nwNetworkManager::SetErrorNotify(&CountNotify);
    nwNetworkManager::SetLastError(3);
    nwNetworkManager::SetLastError(3);
    nwNetworkManager::SetLastError(0);
    nwNetworkManager::SetLastError(0);
    // The first 3 is a change to an error and notifies. The second changes nothing, the first 0 is
    // a change but not to an error, and the last changes nothing again.
    EXPECT_EQ(g_notified, 1);
    // Filled with other characters, so an empty result shows that a terminator was written at the
    // front. The last error is 0 here and has no text.
    char text[8] = "xxxxxxx";
    nwNetworkManager::GetLastErrorString(text, sizeof text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(nwNetworkManager::GetLastPlatformError(), 0);
    EXPECT_EQ(nwNetworkManager::GetLastPlatformSubError(), 0);
}
