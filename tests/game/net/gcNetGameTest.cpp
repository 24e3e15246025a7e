// The network game's control: the command line's options, hosting and
// joining with and without a transport, sends, send masks and what the
// host tracks of its client, connection errors, and the guest told that
// its initial update is complete.
#include "game/net/gcMsgInitialEntityReplicationComplete.h"
#include "tests/game/net/NetGameFixture.h"

#include <climits>

namespace gcNetGameTestNs
{
using namespace NetGameFixtureNs;
using NetGameTest = NetGameFixture;

// The network host layer is marked absent first, so option handling and the start of a game can be
// told apart: the checks below find mode, timeout and controller changed by a command line while
// the game's flags stay 0.
TEST_F(NetGameTest, WithoutATransportTheOptionsAreTakenButNoGameStarts)
{
    NETHostSetAbsent(true);
    // No option changes nothing.
    gcNetGame::s_nMaxConnections = 1;
    // 4321 and controller 3 are values that the join further down replaces with 1800 and 0, so an
    // option line that wrongly touched them would show at once.
    nwConnection::s_timeoutDelay = 4321;
    gcPlayer::s_nLocalControllerId[0] = 3;
    HandleCommandLine("/map 2 /cinematic");
    EXPECT_EQ(gcNetGame::s_nFlags, 0u);
    EXPECT_EQ(gcNetGame::GetMaxConnections(), 1);
    EXPECT_EQ(nwConnection::s_timeoutDelay, 4321);
    EXPECT_EQ(nwNetworkManager::s_gameMode, nwNetworkManager::kGameModeNone);
    EXPECT_EQ(nwNetworkManager::s_pLobby, nullptr);
    EXPECT_EQ(gcPlayer::s_nLocalControllerId[0], 3);

    // Joining: the options are taken, the lobby opens, and with no socket to
    // turn the name into an address nothing more happens.
    HandleCommandLine("/connect=h /net_mode=ADHOC /connection_timeout_delay=3");
    EXPECT_EQ(nwNetworkManager::s_gameMode, nwNetworkManager::kGameModeAdHoc);
    // The option's number is scaled by 600: 3 gives 1800 here, and 2.5 gives 1500 in the table of
    // the bounds test below.
    EXPECT_EQ(nwConnection::s_timeoutDelay, 1800);
    EXPECT_EQ(gcNetGame::s_nFlags, 0u);
    EXPECT_EQ(nwSocket::s_pSockets[0], nullptr);
    // The join sets the controller even when its option is missing: the 3 put in above becomes 0,
    // where the line with neither /connect nor /server left it alone.
    EXPECT_EQ(gcPlayer::s_nLocalControllerId[0], 0) << "the controller option is absent";

    // Any other mode is a LAN game.
    const struct
    {
        // Rows pair the text after /net_mode= with the raw value expected in s_gameMode. Letter
        // case does not matter, since "adhoc" here and "ADHOC" above both select ad hoc; "wan" and
        // the empty text name no mode and fall back to 2, the value "lan" gives.
        const char* option;
        int mode;
    } modes[] = {{"lan", 2}, {"Internet", 1}, {"adhoc", 3}, {"wan", 2}, {"", 2}};
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.option);
        // The lobby and the mode are put back before each row. Without that the last two rows,
        // which both expect 2, would pass on a value left by the row before them even if the
        // option were ignored.
        nwNetworkManager::DisconnectLobby();
        nwNetworkManager::s_gameMode = nwNetworkManager::kGameModeNone;
        HandleCommandLine(std::string("/server /net_mode=") + m.option);
        EXPECT_EQ(nwNetworkManager::s_gameMode, m.mode);
        EXPECT_EQ(gcNetGame::s_nFlags, 0u) << "no server without a transport";
    }

    // Starting either side answers false and leaves no bit set.
    EXPECT_FALSE(gcNetGame::StartClient(false, SomeAddress()));
    EXPECT_EQ(gcNetGame::s_nFlags, 0u);
    // A client that has started holds id -1 until the host names it, so 0 here shows that the
    // failed start also put the id back.
    EXPECT_EQ(gcNetGame::s_nClientId, 0);
    EXPECT_FALSE(gcNetGame::StartServer(1));
    EXPECT_EQ(gcNetGame::s_nFlags, 0u);
    // With no flag set the process still answers as the server and has full authority. Code that
    // asks IsServer() therefore cannot conclude from a true answer that a network game runs.
    EXPECT_TRUE(gcNetGame::IsServer()) << "single player counts as the server";
    EXPECT_TRUE(gcNetGame::HasFullAuthority());
}

// The flags are set by hand so that the game claims to be a running host while no socket exists.
// Every call below must cope with the missing socket itself, because the flags will not stop it.
TEST_F(NetGameTest, WithoutAGameSocketSendsAnswerNothingAndTheClientsAreInSync)
{
    NETHostSetAbsent(true);
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;
    const nwConnectionHandle handles[] = {0x10101, 0x10102};
    // SendToAll and SendTo answer with a mask of the connections that took the message, so 0 means
    // nobody did; SendToServer has one target and answers with a bool.
    EXPECT_EQ(gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgConnected(1), 0, 0, ~0u), 0u);
    EXPECT_EQ(gcNetGame::SendTo(nwConnection::kSendReliable, 2, handles, gcMsgConnected(1), 0), 0u);
    EXPECT_FALSE(gcNetGame::SendToServer(nwConnection::kSendReliable, gcMsgConnected(1), 0));
    gcNetGame::SendAllBufferedMessages();
    gcNetGame::SetAllSendMaskOnOff(1, 0);
    // With no clients there is nobody to wait for, so the answer is true. A caller that waits for
    // its clients to be in sync would otherwise hang in a game without any.
    EXPECT_TRUE(gcNetGame::AreClientsInSync());
    EXPECT_FALSE(gcNetGame::IsConnected());
    EXPECT_FALSE(gcNetGame::IsConnecting());
    EXPECT_FALSE(gcNetGame::IsServerReady());
    EXPECT_EQ(gcNetGame::GetNumActiveConnections(0), 0);

    // Ending the game keeps the lock-step bit and nothing else.
    gcNetGame::s_nFlags = 0x1F;
    gcNetGame::s_nClientId = 4;
    gcNetGame::Stop();
    EXPECT_EQ(gcNetGame::s_nFlags, gcNetGame::kFlagLockStep);
    EXPECT_EQ(gcNetGame::s_nClientId, 0);
    // The first Stop() already cleared the network game bit, so this one finds nothing to end and
    // must leave the remaining lock-step bit as it is.
    gcNetGame::Stop();
    EXPECT_EQ(gcNetGame::s_nFlags, gcNetGame::kFlagLockStep) << "nothing runs: nothing changes";
}

TEST_F(NetGameTest, HostileCommandLinesAreBounded)
{
    const std::string longHost(300, 'a');
    // Each row gives a command line, whether a transport exists, and the values expected
    // afterwards. A negative number means the option is not in the line, so the value set before
    // the row must still stand: 1 for the connections, 777 for the timeout.
    const struct
    {
        std::string line;
        bool transport;
        int maxConnections;
        // The timeout is the option times 600, held between 1 and INT_MAX: 2.5 gives 1500, 0.0001
        // gives 0.06 and is raised to 1, 1e30 is cut to INT_MAX. A negative number and nan, which
        // compares false with everything, both end at 1.
        int timeout;
    } cases[] = {
        {"/max_connections=999999999", false, 1, -1},
        {"/max_connections=-5", false, 1, -1},
        {"/max_connections=0", false, 1, -1},
        {"/max_connections=99999999999999999999", false, 1, -1},
        {"/connection_timeout_delay=-1e30", false, -1, 1},
        {"/connection_timeout_delay=1e30", false, -1, INT_MAX},
        {"/connection_timeout_delay=0.0001", false, -1, 1},
        {"/connection_timeout_delay=nan", false, -1, 1},
        {"/connection_timeout_delay=2.5", false, -1, 1500},
        {"/connect=" + longHost, false, -1, -1},
        {"/connect=" + longHost, true, -1, -1},
        {"/max_connections=7 /server", true, 1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line.substr(0, 60) + (c.transport ? " (transport)" : ""));
        ResetNetwork();
        nwNetworkManager::DisconnectLobby();
        // 777 is a marker that no row expects from its option, so a timeout row that left the
        // value alone would fail, and a row without the option must find it unchanged.
        nwConnection::s_timeoutDelay = 777;
        gcNetGame::s_nMaxConnections = 1;
        NETHostSetAbsent(!c.transport);
        NETHostSetPortMap(0);
        HandleCommandLine(c.line);
        EXPECT_EQ(gcNetGame::GetMaxConnections(), c.maxConnections < 0 ? 1 : c.maxConnections);
        EXPECT_EQ(nwConnection::s_timeoutDelay, c.timeout < 0 ? 777 : c.timeout);
        // The test is on a prefix, so it also takes the /connection_timeout_delay rows, not just
        // the two /connect ones. For those the same must hold: a timeout alone starts no client
        // and leaves no socket.
        if (c.line.find("/connect") == 0)
        {
            EXPECT_EQ(gcNetGame::s_nFlags, 0u) << "no address: no client";
            EXPECT_EQ(nwSocket::s_pSockets[0], nullptr) << "the socket made for the address is gone";
        }
        // Only the last row gets here. It asks for 7 connections and is held to 1, and the socket
        // then has 2 slots, because a host's guest sits in slot 1 and slot 0 is kept free.
        if (c.line.find("/server") != std::string::npos)
        {
            ASSERT_NE(nwSocket::s_pSockets[0], nullptr);
            EXPECT_EQ(nwSocket::s_pSockets[0]->GetMaxConnections(), 2) << "slot 0 stays free on a host";
            EXPECT_TRUE(nwSocket::s_pSockets[0]->IsListening());
            EXPECT_EQ(gcNetGame::s_nFlags, gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer);
            const std::string hosting = "network: hosting on port " + std::to_string(NETHostGetCounters().lastHostPort);
            EXPECT_NE(Reports().find(hosting), std::string::npos) << Reports();
        }
        if (nwSocket* s = nwSocket::s_pSockets[0])
            s->Destroy();
    }
}

TEST_F(NetGameTest, AClientThatGetsNoConnectionEndsItsGameAndTheLockStepBitFollowsTheConfiguration)
{
    // No call below takes this object, yet both starts are expected to set the lock-step bit from
    // it. Keep it alive until the end of the test, or the flag checks lose their source.
    nwConfigBase config;
    config.m_bLockStep = true;
    NETHostSetAbsent(false);
    NETHostSetPortMap(0);
    // Waiting for the connection is not how a client joins: no connection
    // stays, so the game ends again.
    client.As([] {
        // The failed start clears the network game and client bits and the server handle but keeps
        // the lock-step bit, the same rule Stop() follows.
        EXPECT_FALSE(gcNetGame::StartClient(true, SomeAddress()));
        EXPECT_EQ(gcNetGame::s_nFlags, gcNetGame::kFlagLockStep);
        EXPECT_EQ(gcNetGame::s_hServerConnection, 0u);
    });
    // The socket is not destroyed inside the failing call; it goes with the peer's next update.
    // Without this step the check on client.socket would come too early.
    client.Step();
    EXPECT_EQ(client.socket, nullptr) << "the ended game's socket goes with the next update";

    client.As([] {
        ASSERT_TRUE(gcNetGame::StartClient(false, SomeAddress()));
        EXPECT_EQ(gcNetGame::s_nFlags,
                  gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient | gcNetGame::kFlagLockStep);
        EXPECT_EQ(gcNetGame::s_nClientId, -1) << "until the host tells it";
        EXPECT_TRUE(gcNetGame::IsConnecting());
        EXPECT_FALSE(gcNetGame::IsServer());
    });
}

TEST_F(NetGameTest, AJoiningClientGetsItsIdAndTheHostsMapAndSendsGoWhereTheyShould)
{
    ASSERT_NE(LoadMap(), nullptr);
    NETHostSetAbsent(false);
    NETHostSetPortMap(0);
    host.As([] {
        // Five connections are asked for, but the host is limited to one, which the check on
        // maxConnections confirms once the peer's turn is over.
        ASSERT_TRUE(gcNetGame::StartServer(5));
        EXPECT_FALSE(gcNetGame::IsConnected()) << "no client yet";
    });
    EXPECT_EQ(host.maxConnections, 1) << "a host serves one client";
    NETAddress at;
    at.ip = 0x7F000001u;
    at.port = NETHostGetCounters().lastHostPort;
    client.As([&] { ASSERT_TRUE(gcNetGame::StartClient(false, nwUdpTransport::ToAddress(at))); });

    // The host's greeting: the accept, the client id and the map, queued
    // together as the connection is made.
    // The host takes the client's request without sending anything yet.
    nwConnection* toClient = nullptr;
    // StepUntil is not used here because a full host step could send the queue that is about to be
    // measured. The host only receives, while the client takes full steps so that its request goes
    // out; 3000 rounds bound the wait.
    for (int i = 0; i < 3000 && !toClient; ++i)
    {
        client.Step();
        host.As([] { nwSocket::s_pSockets[0]->ReceivePackets(); });
        toClient = host.Connection(1);
    }
    ASSERT_NE(toClient, nullptr);
    // Each queued message takes 2 bytes besides its payload. Payloads of 10, 5 and 20 bytes, for
    // example, would make a greeting of 12 + 7 + 22 = 41 bytes.
    int greeting = 0;
    host.As([&] {
        const nwConnectionHandle handle = toClient->GetHandle();
        for (const auto& payload : {Payload(nwMsgConnectionAccepted(), host.handle, handle),
                                    Payload(gcMsgConnected(1)), Payload(gcMsgLoadMap::Current())})
            greeting += 2 + static_cast<int>(payload.size());
    });
    // An exact match shows two things: the three messages are queued with nothing added, and none
    // has been sent yet. A new message in the greeting has to be added to the sum above.
    EXPECT_EQ(toClient->GetQueuedBytes(nwConnection::kSendReliable), greeting);
    // Named and told the map, the client takes game messages: a join it
    // asks for can complete.
    EXPECT_TRUE(toClient->IsReady());
    // Readiness is kept per side. The host's end is ready as soon as the greeting is queued, while
    // the client's end must wait until the greeting arrives and gives it an id.
    client.As([] {
        const nwConnection* toHost = nwSocket::s_pSockets[0]->FindConnection(gcNetGame::s_hServerConnection);
        ASSERT_NE(toHost, nullptr);
        EXPECT_FALSE(toHost->IsReady()) << "the host has not named this peer yet";
    });

    // From here the host takes full steps, so the greeting leaves its queue. Outside As() the test
    // reads the peer's own fields, such as clientId; inside, the gcNetGame statics stand for that
    // peer.
    ASSERT_TRUE(StepUntil(client, host, [&] { return client.clientId == 1; }));
    client.As([] {
        const nwConnection* toHost = nwSocket::s_pSockets[0]->FindConnection(gcNetGame::s_hServerConnection);
        ASSERT_NE(toHost, nullptr);
        EXPECT_TRUE(toHost->IsReady()) << "named by the host";
    });
    EXPECT_NE(Reports().find("network: guest 1 joined"), std::string::npos) << Reports();
    EXPECT_NE(Reports().find("network: connected as client 1"), std::string::npos) << Reports();
    EXPECT_EQ(gcNetReceive::GetDropCount(gcNetReceive::kDropWrongSender), 0u) << "legitimate peers pass";
    EXPECT_EQ(nwDropCounts::Get(nwDropCounts::kMessagePayloadShort), 0u);
    client.As([] {
        EXPECT_TRUE(gcNetGame::IsConnected());
        EXPECT_TRUE(gcNetGame::IsClient());
        EXPECT_FALSE(gcNetGame::IsServerReady()) << "the host's map is not loaded here yet";
    });

    host.As([&] {
        EXPECT_TRUE(gcNetGame::IsConnected()) << "a host is connected while its client is";
        EXPECT_FALSE(gcNetGame::IsConnecting());
        const nwConnectionHandle live = toClient->GetHandle();
        // The second handle names no connection: its bit never comes on.
        const nwConnectionHandle handles[] = {live, live ^ 0x00020000u, live};
        // The answer has one bit per place in the handle array, not per connection slot. Places 0
        // and 2 hold the live handle and place 1 a changed one, giving 0b101; a handle listed
        // twice is sent to twice.
        EXPECT_EQ(gcNetGame::SendTo(nwConnection::kSendReliable, 3, handles, gcMsgConnected(1), 0), 0b101u);
        // The last argument is the send mask a connection must have. With 0 the message above went
        // out unconditionally; with 1 it is held back, since the client's mask lacks that bit.
        EXPECT_EQ(gcNetGame::SendTo(nwConnection::kSendReliable, 3, handles, gcMsgConnected(1), 1), 0u)
            << "the client does not hold the map yet";
        EXPECT_EQ(gcNetGame::GetNumActiveConnections(0), 1);

        // The host's map holds regions 0 and 2: a client that holds the map
        // is in sync only with both of their bits.
        const struct
        {
            // Bit 0x1 says the client holds the map, and region r has bit 2 << r, so regions 0 and
            // 2 need 0x2 and 0x8. 0x1 | 0x2 lacks region 2 and is out of sync; 0x2 | 0x8 lacks the
            // map bit, so its regions are not asked about and it counts as in sync.
            uint32_t mask;
            bool inSync;
        } masks[] = {{0x0, true}, {0x1, false}, {0x1 | 0x2, false}, {0x1 | 0x8, false}, {0x1 | 0x2 | 0x8, true},
                     {0x2 | 0x8, true}};
        for (const auto& m : masks)
        {
            toClient->SetSendMask(m.mask);
            EXPECT_EQ(gcNetGame::AreClientsInSync(), m.inSync) << std::hex << m.mask;
        }
        // The first argument holds the bits to turn on, the second those to turn off. The last row
        // left 0xA; turning off 0xFFFF clears it and turning on 0x10000 leaves exactly that bit.
        gcNetGame::SetAllSendMaskOnOff(0x10000, 0xFFFF);
        EXPECT_EQ(toClient->GetSendMask(), 0x10000u);
        // Here the bits stand for connection slots, unlike SendTo's: the client sits in slot 1, so
        // the answer is 0b10. In the next call the client's own handle is passed as the one to
        // leave out, and nobody remains.
        EXPECT_EQ(gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgConnected(1), 0, 0, ~0u), 0b10u);
        EXPECT_EQ(gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgConnected(1), 0, live, ~0u), 0u);
    });
}

TEST_F(NetGameTest, KindsFromTheWrongPeerAreSkippedAndCounted)
{
    ASSERT_NE(LoadMap(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Connect());
    // A client claims to hand out client ids; the host keeps its own.
    client.As([] { EXPECT_TRUE(gcNetGame::SendToServer(nwConnection::kSendReliable, gcMsgConnected(7), 0)); });
    ASSERT_TRUE(StepUntil(client, host, [] {
        return gcNetReceive::GetDropCount(gcNetReceive::kDropWrongSender) == 1;
    }));
    EXPECT_EQ(host.clientId, 0);

    // The host asks its client for a player slot: only a host seats players.
    gcMsgRequestPlayerId request;
    request.m_nController = 0;
    request.m_nMapInstanceId = gcMap::s_pMap->GetInstanceId();
    host.As([&] {
        const nwConnectionHandle toClient = host.socket->GetConnection(1);
        EXPECT_EQ(gcNetGame::SendTo(nwConnection::kSendReliable, 1, &toClient, request, 0), 1u);
    });
    // The counter is shared by both peers in this process: the host's refusal made it 1, and the
    // client's refusal of the seat request makes it 2.
    ASSERT_TRUE(StepUntil(client, host, [] {
        return gcNetReceive::GetDropCount(gcNetReceive::kDropWrongSender) == 2;
    }));
    for (int slot = 0; slot < gcPlayer::kNumPlayers; ++slot)
        EXPECT_FALSE(gcPlayer::s_players[slot].IsPending()) << slot;
    EXPECT_EQ(client.clientId, 1);
    // No payload was counted as short, so both drops came from the check on the sender and not
    // from a message that was cut off.
    EXPECT_EQ(nwDropCounts::Get(nwDropCounts::kMessagePayloadShort), 0u) << "the skipped payloads were whole";
}

TEST_F(NetGameTest, JoinRequestsSeatTheClientOnlyForTheRunningMapAndAFullHostClosesTheConnection)
{
    gcGame* game = MakeGame();
    ASSERT_NE(LoadMap(), nullptr);
    EventProbe::Attach(game->GetEvent(static_cast<gcGame::gcGameEvent>(kConnectionErrorEvent)), "error");
    ASSERT_NO_FATAL_FAILURE(Connect());
    const unsigned instance = gcMap::s_pMap->GetInstanceId();

    // A request for another instance of the map is ignored.
    gcMsgRequestPlayerId request;
    request.m_nController = 1;
    request.m_fJoinParam = 0.5f;
    request.m_nMapInstanceId = instance + 2;
    client.As([&] { EXPECT_TRUE(gcNetGame::SendToServer(nwConnection::kSendReliable, request, 0)); });
    // An ignored request leaves nothing to wait for, so the test plays a fixed 20 rounds, enough
    // for the message to arrive, before it looks at the slots.
    for (int i = 0; i < 20; ++i)
    {
        client.Step();
        host.Step();
    }
    for (int slot = 0; slot < gcPlayer::kNumPlayers; ++slot)
        EXPECT_FALSE(gcPlayer::s_players[slot].IsPending()) << slot;

    // For the running instance it gets the first free slot.
    request.m_nMapInstanceId = instance;
    client.As([&] { EXPECT_TRUE(gcNetGame::SendToServer(nwConnection::kSendReliable, request, 0)); });
    ASSERT_TRUE(StepUntil(client, host, [] { return gcPlayer::s_players[0].IsPending(); }));
    // The slot remembers the connection that asked, and its player id is 1, the same number as the
    // client's id.
    EXPECT_EQ(gcPlayer::s_players[0].GetConnection(), host.socket->GetConnection(1));
    EXPECT_EQ(gcPlayer::s_players[0].GetPlayerId(), 1);
    // The seat just given is released, so that the loop below fills the slots from a known state
    // and the next request meets a full host because of that loop alone.
    gcPlayer::Reset();
    gcPlayer::ResetControllers(false);

    // With every slot taken the host closes the asking connection; on the
    // client that is an error on its server connection, which ends its game
    // and runs "OnConnectionError" with the player number (none there).
    for (int slot = 0; slot < gcPlayer::kNumPlayers; ++slot)
        gcPlayer::SetController(slot, slot % 4);
    client.As([&] { EXPECT_TRUE(gcNetGame::SendToServer(nwConnection::kSendReliable, request, 0)); });
    // Take() returns what the probe has recorded and empties it, so this call throws away earlier
    // events and the later one sees only what the closed connection caused.
    EventProbe::Take();
    ASSERT_TRUE(StepUntil(client, host, [&] { return (client.flags & gcNetGame::kFlagNetworkGame) == 0; }));
    EXPECT_EQ(client.flags, 0u);
    EXPECT_EQ(client.clientId, 0);
    EXPECT_EQ(client.server, 0u);
    EXPECT_EQ(EventProbe::Take(), "error - - -1.00 0.00");
    EXPECT_NE(Reports().find("network: the host left (error 6: "), std::string::npos) << Reports();
    EXPECT_EQ(gcNetGame::s_endError, nwConnection::kErrorLost);
    EXPECT_EQ(host.flags, gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer) << "the host plays on";
}

// The port the host's socket is bound to.
unsigned HostPort(const GamePeer& host)
{
    nwAddress local;
    // A missing socket gives a null pointer to the cast, and a transport of another type makes the
    // cast give null. Both cases, like a local address that cannot be read, end in port 0, which
    // the caller treats as failure.
    const auto* udp = dynamic_cast<const nwUdpTransport*>(host.socket ? host.socket->GetTransport() : nullptr);
    return udp && udp->GetLocalAddress(&local) ? nwUdpTransport::FromAddress(local).port : 0;
}

TEST_F(NetGameTest, AClientSaysInWordsWhyItsLinkToTheHostEndedAndTheHostNamesItsGuests)
{
    gcGame* game = MakeGame();
    EventProbe::Attach(game->GetEvent(gcGame::kOnConnectionError), "error");
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_NE(Reports().find("network: guest 1 joined"), std::string::npos) << Reports();
    // The port is read while the host lives. The last part of the test joins at the same port
    // after the host is destroyed, when its socket can no longer be asked.
    const unsigned port = HostPort(host);
    ASSERT_NE(port, 0u);
    NETAddress at;
    at.ip = 0x7F000001u;
    at.port = static_cast<uint16_t>(port);

    // A second client finds the host's one guest slot taken: the host's
    // reject ends its game.
    GamePeer third;
    third.As([&] { ASSERT_TRUE(gcNetGame::StartClient(false, nwUdpTransport::ToAddress(at))); });
    EventProbe::Take();
    ASSERT_TRUE(StepUntil(third, host, [&] { return (third.flags & gcNetGame::kFlagNetworkGame) == 0; }));
    EXPECT_NE(Reports().find("network: the session is full (error 4: "), std::string::npos) << Reports();
    EXPECT_NE(Reports().find("network: a guest at 127.0.0.1:"), std::string::npos) << Reports();
    EXPECT_NE(Reports().find(" was refused: the session is full (error 4: "), std::string::npos) << Reports();
    EXPECT_EQ(gcNetGame::s_endError, nwConnection::kErrorNoFreeSlot);
    EXPECT_EQ(EventProbe::Take(), "error - - -1.00 0.00");
    // The ended game's socket goes with the peer's next update, so the third client takes one more
    // step before it is destroyed; the first client does the same further down.
    third.Step();
    third.Destroy();

    // The host goes: its client is told and says the host left; then no host
    // answers at that port, and a new client says it cannot reach it.
    gcNetGame::s_endError = nwConnection::kErrorNone;
    host.Destroy();
    // The host has already been destroyed here, so this wait relies on StepUntil coping with a
    // peer that has no socket, and only the client has work left to do.
    ASSERT_TRUE(StepUntil(client, host, [&] { return (client.flags & gcNetGame::kFlagNetworkGame) == 0; }));
    EXPECT_NE(Reports().find("network: the host left (error 6: the connection was lost)"), std::string::npos)
        << Reports();
    EXPECT_EQ(gcNetGame::s_endError, nwConnection::kErrorLost);
    EXPECT_EQ(EventProbe::Take(), "error - - -1.00 0.00");
    client.Step();
    client.Destroy();

    // Nobody will answer the next join, so it can end only by running out of time; the short delay
    // keeps that wait brief.
    nwConnection::s_timeoutDelay = 50;
    gcNetGame::s_endError = nwConnection::kErrorNone;
    client.As([&] { ASSERT_TRUE(gcNetGame::StartClient(false, nwUdpTransport::ToAddress(at))); });
    EXPECT_NE(Reports().find("network: joining the host at 127.0.0.1:" + std::to_string(port)), std::string::npos)
        << Reports();
    ASSERT_TRUE(StepUntil(client, host, [&] { return (client.flags & gcNetGame::kFlagNetworkGame) == 0; }));
    // The words depend on how far the link got. The client that was connected said the host left,
    // error 6; this one never got an answer, so it says it cannot reach the host, error 7.
    EXPECT_NE(Reports().find("network: cannot reach the host at 127.0.0.1:" + std::to_string(port) +
                             " (error 7: timed out)"),
              std::string::npos)
        << Reports();
    EXPECT_EQ(gcNetGame::s_endError, nwConnection::kErrorTimedOut);
    EXPECT_EQ(EventProbe::Take(), "error - - -1.00 0.00");
}

TEST_F(NetGameTest, ErrorsOnOtherConnectionsEndNothing)
{
    gcGame* game = MakeGame();
    EventProbe::Attach(game->GetEvent(static_cast<gcGame::gcGameEvent>(kConnectionErrorEvent)), "error");
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    gcNetGame::s_hServerConnection = 0x30000;
    // Both calls report the same error, and only the handle differs. 0x40001 is not the server
    // connection and changes nothing; 0x30000 is, so it ends the game and runs the event.
    gcNetGame::OnConnectionError(0x40001, nwConnection::kErrorTimedOut);
    EXPECT_EQ(gcNetGame::s_nFlags, gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient);
    EXPECT_EQ(EventProbe::Take(), "");
    gcNetGame::OnConnectionError(0x30000, nwConnection::kErrorTimedOut);
    EXPECT_EQ(gcNetGame::s_nFlags, 0u);
    EXPECT_EQ(EventProbe::Take(), "error - - -1.00 0.00");
}

// The host tells its guest, over the guest's connection to it, that the
// guest has had every entity's state: the game's "OnInitialNetUpdateComplete"
// runs on the guest, once, with empty parameters and cleared stack data. A
// guest that says the same to its host is refused, as any kind only a host
// sends: counted, and nothing runs.
TEST_F(NetGameTest, TheHostsInitialUpdateCompleteRunsTheGuestsEventAndAGuestsIsRefused)
{
    gcGame* game = MakeGame();
    std::vector<std::string> ranOn;
    // The callback notes whose turn it is when the event runs, by asking IsClient() at that
    // moment. The probe's text alone could not tell the guest's run from one on the host.
    EventProbe::Attach(game->GetEvent(gcGame::kOnInitialNetUpdateComplete), "complete",
                       [&ranOn] { ranOn.push_back(gcNetGame::IsClient() ? "guest" : "host"); });
    ASSERT_NO_FATAL_FAILURE(Connect());
    EventProbe::Take();
    ASSERT_TRUE(ranOn.empty());
    unsigned taken = 0;
    host.As([&taken] {
        taken = gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgInitialEntityReplicationComplete(), 0, 0, ~0u);
    });
    ASSERT_NE(taken, 0u) << "the guest's connection took it";
    ASSERT_TRUE(StepUntil(client, host, [&ranOn] { return !ranOn.empty(); }));
    // The wait above stops at the first run. Ten more rounds give a second, unwanted run the time
    // to happen, so that the exact comparison of ranOn proves it ran once.
    for (int i = 0; i < 10; ++i)
    {
        client.Step();
        host.Step();
    }
    EXPECT_EQ(ranOn, std::vector<std::string>{"guest"});
    EXPECT_EQ(EventProbe::Take(), "complete - - 0.00 0.00");
    EXPECT_EQ(gcNetReceive::GetDropCount(gcNetReceive::kDropWrongSender), 0u);

    bool sent = false;
    client.As([&sent] {
        sent = gcNetGame::SendToServer(nwConnection::kSendReliable, gcMsgInitialEntityReplicationComplete(), 0);
    });
    ASSERT_TRUE(sent) << "the host's connection took it";
    ASSERT_TRUE(StepUntil(client, host, [] { return gcNetReceive::GetDropCount(gcNetReceive::kDropWrongSender) != 0; }))
        << "the host never refused it";
    // The extra rounds serve the same purpose for the refusal: a message counted twice, or an
    // event that ran late on the host, would show in the checks below.
    for (int i = 0; i < 10; ++i)
    {
        client.Step();
        host.Step();
    }
    EXPECT_EQ(gcNetReceive::GetDropCount(gcNetReceive::kDropWrongSender), 1u);
    EXPECT_EQ(ranOn, std::vector<std::string>{"guest"}) << "nothing ran on the host";
    EXPECT_EQ(EventProbe::Take(), "");
    const std::string said = Reports();
    const std::string line = "network: initial entity update complete";
    EXPECT_EQ(said.find(line), said.rfind(line)) << "said once, by the guest:\n" << said;
}

TEST_F(NetGameTest, ResettingTheConnectionsResetsTheHostsClientSlotToo)
{
    gcGame* game = MakeGame();
    ASSERT_NE(LoadMap(), nullptr);
    gcReplicationGroup& group = game->GetExternalVariablesGroup();
    // The slots are filled with nonzero values first, so the zeros below can only come from the
    // reset. A reset that covered slot 0 alone would leave 0x5678 and 9 in slot 1, and the client
    // that joins next would inherit them.
    group.m_nChecksum[0] = 0x1234;
    group.m_nChecksum[1] = 0x5678;
    group.m_nUpdateNumber[1] = 9;
    gcNetGame::ResetAllNetworkConnections();
    EXPECT_EQ(group.m_nChecksum[0], 0);
    EXPECT_EQ(group.m_nChecksum[1], 0) << "a host's client sits in slot 1";
    EXPECT_EQ(group.m_nUpdateNumber[1], 0);
}
}  // namespace gcNetGameTestNs
