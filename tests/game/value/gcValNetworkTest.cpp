// The network, session, lobby, scoreboard, user and headset values: this
// console's answers (no game socket, no lobby, stub services), and with a
// test socket, lobby and rows standing in, every table and the hand-over of
// an entity to another client.
#include "game/entity/gcEntity.h"
#include "game/script/gcEvent.h"
#include "game/value/gcValEntityNetClientId.h"
#include "game/value/gcValHeadset.h"
#include "game/value/gcValLobbyInfo.h"
#include "game/value/gcValNetworkState.h"
#include "game/value/gcValNetworkUserInfo.h"
#include "game/value/gcValScoreboardInfo.h"
#include "game/value/gcValScoreboardStatus.h"
#include "game/value/gcValSessionInfo.h"
#include "game/net/gcMsgUpdateEntityState.h"
#include "game/net/gcNetGame.h"
#include "network/nwLobbyLan.h"
#include "network/nwNetworkManager.h"
#include "network/nwScoreboard.h"
#include "network/nwUser.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/game/value/ValueFixture.h"
#include "tests/support/RecordingSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{
// A lobby whose words and listed sessions a test sets.
class TestLobby : public nwLobbyLan
{
public:
    // Hands out the next row and counts it as listed in the same step, so the caller fills it in
    // afterwards. Nothing checks the end of the array here, so a test must not list more sessions
    // than it holds.
    nwSession& List()
    {
        return m_sessions[m_nListed++];
    }
    // Lobby query 2 reads the flag, query 1 compares the state with its own value, and query 3
    // gives the number.
    void SetWords(bool flag, int32_t state, int32_t number)
    {
        m_bFlag = flag;
        m_nState = state;
        m_nNumber = number;
    }
};

// A socket that records every slot it is asked for.
class SlotRecordingSocket : public RecordingSocket
{
public:
    // The index is noted before it is passed on, so one outside the socket's slots is recorded
    // too.
    nwConnectionHandle GetConnection(int index) const override
    {
        asked.push_back(index);
        return RecordingSocket::GetConnection(index);
    }
    // Mutable because GetConnection is const and still has to note each request.
    mutable std::vector<int> asked;
};

// The values under test answer from static state of the network, lobby, scoreboard and user
// classes. Each helper writes one node in its stored form, reads it back and, in most cases,
// evaluates it. Tests set the statics directly, and TearDown puts back those listed there.
class NetworkValuesTest : public ValueFixtureT<ReferenceFixture>
{
protected:
    void SetUp() override
    {
        ValueFixtureT::SetUp();
        // The session is copied by value, so a test can overwrite any field of the static record
        // and TearDown restores it whole.
        m_session = nwNetworkManager::s_session;
        m_maxConnections = gcNetGame::s_nMaxConnections;
        std::fill(std::begin(gcEntity::s_bInitialReplicationCompleted),
                  std::end(gcEntity::s_bInitialReplicationCompleted), false);
    }
    void TearDown() override
    {
        for (gcEntity* entity : m_entities)
            delete entity;
        nwNetworkManager::s_session = m_session;
        // A test's lobby is a local that is already destroyed at this point, so the static pointer
        // must not outlive it. The same holds for the scoreboard rows below.
        nwNetworkManager::s_pLobby = nullptr;
        nwNetworkManager::s_lastError = 0;
        nwNetworkManager::s_gameMode = nwNetworkManager::kGameModeNone;
        nwLobby::s_connectionStatus = 0;
        nwScoreboard::s_status = 0;
        nwScoreboard::s_pRows = nullptr;
        nwScoreboard::s_nMaxRows = 1;
        nwScoreboard::s_nRows = 0;
        nwUser::s_nUsers = 0;
        gcNetGame::s_nMaxConnections = m_maxConnections;
        gcNetGame::s_hServerConnection = 0;
        std::fill(std::begin(gcEntity::s_bInitialReplicationCompleted),
                  std::end(gcEntity::s_bInitialReplicationCompleted), false);
        ValueFixtureT::TearDown();
    }

    // Without a client the node's slot is written empty. StateOf in contrast writes a number in
    // every case, 0 by default.
    gcValNetworkState* State(int32_t mode, const Body& client = nullptr)
    {
        return Read<gcValNetworkState>([&](W& w) { ValueWriter::NetworkStateNode(w, mode, client); });
    }
    float StateOf(int32_t mode, float client = 0)
    {
        gcValNetworkState* node = State(mode, Num(client));
        EXPECT_NE(node, nullptr);
        // No test expects -99, so a node that could not be read also fails the caller's comparison
        // instead of passing as a 0.
        return node ? node->Evaluate() : -99.0f;
    }
    // Query 0 compares the state code and query 13 the async code. The session index matters for
    // source 0, which picks from the lobby's listing.
    float Session(int32_t source, int32_t query, int32_t stateCode = 0, int32_t asyncCode = 0, float session = 0)
    {
        auto* node = Read<gcValSessionInfo>([&](W& w) {
            ValueWriter::SessionInfo v;
            v.source = source;
            v.session = Num(session);
            v.query = query;
            v.stateCode = stateCode;
            v.asyncCode = asyncCode;
            ValueWriter::SessionInfoNode(w, v);
        });
        EXPECT_NE(node, nullptr);
        return node ? node->Evaluate() : -99.0f;
    }
    // Query 0 compares the status, and query 1 compares the value with the lobby's state.
    float Lobby(int32_t query, int32_t status, int32_t value)
    {
        auto* node = Read<gcValLobbyInfo>([&](W& w) { ValueWriter::LobbyInfoNode(w, query, status, value); });
        EXPECT_NE(node, nullptr);
        return node ? node->Evaluate() : -99.0f;
    }
    // A scoreboard value naming board (none when null).
    gcValScoreboardInfo* Board(nwScoreboard* board, int32_t query, float index)
    {
        auto* node = Read<gcValScoreboardInfo>(
            [&](W& w) { ValueWriter::ScoreboardInfoNode(w, [](W& out) { RefWriter::CommonBlock(out, {}); }, query, Num(index)); });
        // The stored reference is written empty and the board is put into the node afterwards, so
        // the test needs no stored name for it. With a null board the reference stays unset.
        if (node)
            node->GetScoreboard().GetHelper().m_explicit = cHandle(board);
        // May be null when the read failed, so callers check it before evaluating.
        return node;
    }
    gcValHeadset* Headset(int32_t query, const Body& a, const Body& b, const Body& c)
    {
        return Read<gcValHeadset>([&](W& w) { ValueWriter::HeadsetNode(w, query, a, b, c); });
    }
    // The net client id value of the running event's own object.
    gcValEntityNetClientId* ClientId()
    {
        return Read<gcValEntityNetClientId>([](W& w) {
            ValueWriter::EntityNetClientIdNode(w, [](W& out) { RefWriter::EntityBlock(out, RefWriter::Entity{}); });
        });
    }
    // A replicated entity owned by client.
    gcEntity* Entity(int client)
    {
        auto* entity = new (&pool) gcEntity();
        m_entities.push_back(entity);
        // The flag is added to those the entity already has. The fixture owns the entity and
        // deletes it in TearDown.
        entity->SetEntityFlags(entity->GetEntityFlags() | gcEntity::kFlagNetReplicated);
        entity->SetNetClientId(client, 0);
        return entity;
    }
    // Runs f in an event frame whose own object is object.
    template <class F>
    static void With(cBase* object, F f)
    {
        gcEventStackData data;
        const gcEventParams params(object);
        // The frame must live while f runs, since the nodes look up the running event's object
        // through it. Taking a callable lets several reads and writes share one frame.
        const gcEvent::gcStack frame(nullptr, params, data);
        f();
    }

private:
    nwSession m_session;
    int32_t m_maxConnections = 0;
    std::vector<gcEntity*> m_entities;
};

TEST_F(NetworkValuesTest, OutsideANetworkGameOnlyTheServerModeIsTrue)
{
    // The two distinct numbers show that mode 8 gives the connection limit and mode 9 the last
    // error, and that the two are not mixed up.
    gcNetGame::s_nMaxConnections = 6;
    nwNetworkManager::s_lastError = 5;
    struct Case
    {
        int32_t mode;
        float result;
    };
    // Mode 17 is 1 because no game mode is set. The numbers 20 and -1 name no mode and give 0.
    const Case cases[] = {
        {0, 0.0f}, {1, 0.0f},  {2, 1.0f},  {3, 0.0f},  {4, 0.0f},  {5, 0.0f},  {6, 0.0f},
        {7, 0.0f}, {8, 6.0f},  {9, 5.0f},  {10, 0.0f}, {11, 0.0f}, {12, 0.0f}, {13, 0.0f},
        {14, 0.0f}, {17, 1.0f}, {20, 0.0f}, {-1, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StateOf(c.mode), c.result) << "mode " << c.mode;

    // Without a game socket the per-client modes give 0, the round trip
    // included, and never evaluate their client.
    for (int32_t mode : {15, 16, 18, 19})
    {
        // The client is an expression that counts its evaluations, so the test can tell a skipped
        // client from one that was evaluated and ignored.
        gcValNetworkState* node = State(mode, Counting(100));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Evaluate(), 0.0f) << "mode " << mode;
        EXPECT_EQ(Evaluations(node), 0) << "mode " << mode;
    }

    // The role flags and the game modes.
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    // Mode 0 follows the network game flag, mode 1 the client flag and mode 2 the server flag.
    // Mode 2 was also 1 before any flag was set.
    EXPECT_EQ(StateOf(0), 1.0f);
    EXPECT_EQ(StateOf(1), 1.0f);
    EXPECT_EQ(StateOf(2), 0.0f);
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;
    EXPECT_EQ(StateOf(1), 0.0f);
    EXPECT_EQ(StateOf(2), 1.0f);
    // Each pair holds a game mode and the one query mode that must report it. All four query modes
    // are asked every time, so exactly one may answer 1.
    const int32_t gameModes[][2] = {{3, 12}, {2, 13}, {1, 14}, {0, 17}};
    for (const auto& [gameMode, mode] : gameModes)
    {
        nwNetworkManager::s_gameMode = gameMode;
        for (int32_t asked : {12, 13, 14, 17})
            EXPECT_EQ(StateOf(asked), asked == mode ? 1.0f : 0.0f) << "game mode " << gameMode << ", mode " << asked;
    }
}

// A stand-in socket of four slots: connected in slot 1, an idle record in
// slot 2, slots 0 and 3 empty until the test opens them.
TEST_F(NetworkValuesTest, WithAGameSocketTheClientModesReadItsSlots)
{
    RecordingSocket socket;
    socket.slots = 4;
    socket.Install();
    socket.SetStatus(nwSocket::kStatusConnecting);
    // A connection's handle is 0x100 plus its slot, so slot 1 is reached as 0x101 below.
    socket.Open(1);
    socket.Get(0x101)->SetStatus(nwConnection::kStatusConnected);
    socket.Get(0x101)->SetRoundTrip(0.1234f, 0.6f);
    socket.Open(2);
    // Modes 3 and 4 tell connecting from connected, and a change of the socket's status swaps
    // their answers.
    EXPECT_EQ(StateOf(3), 1.0f);
    EXPECT_EQ(StateOf(4), 0.0f);
    socket.SetStatus(nwSocket::kStatusConnected);
    EXPECT_EQ(StateOf(3), 0.0f);
    EXPECT_EQ(StateOf(4), 1.0f);
    EXPECT_EQ(StateOf(6), 1.0f) << "the record without a status does not count";
    EXPECT_EQ(StateOf(7), 1.0f);

    // The server is ready once the server connection (a client's slot 0)
    // has the map bit.
    EXPECT_EQ(StateOf(5), 0.0f);
    socket.Open(0);
    // The mask already has the needed bit, but no server connection is set, so the answer stays 0.
    // Both conditions have to hold.
    socket.Get(0x100)->SetSendMask(3);
    EXPECT_EQ(StateOf(5), 0.0f) << "not the server connection yet";
    gcNetGame::s_hServerConnection = 0x100;
    // Mask 2 lacks the lowest bit and mask 3 has it, so the lowest bit alone decides between these
    // two checks.
    socket.Get(0x100)->SetSendMask(2);
    EXPECT_EQ(StateOf(5), 0.0f);
    socket.Get(0x100)->SetSendMask(3);
    EXPECT_EQ(StateOf(5), 1.0f);
    gcNetGame::s_hServerConnection = 0;

    // Round trip cut to whole ticks: 0.1234 s is 74 ticks.
    EXPECT_EQ(StateOf(15, 1), 74.0f / 600.0f);
    // With 600 ticks a second, 0.1234 s is 74.04 ticks and is cut to 74. Two seconds are exactly
    // 1200 ticks, so they come back unchanged.
    socket.Get(0x101)->SetRoundTrip(2.0f, 0.0f);
    EXPECT_EQ(StateOf(15, 1), 2.0f);
    // Slot 3 is empty and the others lie outside the four slots. With a socket present the round
    // trip of a missing connection is 1, whereas without a socket it is 0.
    for (float empty : {3.0f, 4.0f, 9.0f, -1.0f})
        EXPECT_EQ(StateOf(15, empty), 1.0f) << "slot " << empty << " has no connection";
    socket.Get(0x101)->SetRoundTrip(0.5f, 0.6f);
    // Mode 16 gives the second number passed to SetRoundTrip. The client 1.9 is cut to slot 1.
    EXPECT_EQ(StateOf(16, 1.9f), 0.6f);
    EXPECT_EQ(StateOf(16, 3), 0.0f);
    EXPECT_EQ(StateOf(18, 1), 1.0f);
    EXPECT_EQ(StateOf(18, 3), 0.0f);
    // Slot 3 has no connection, so the 1 that follows can come only from the comparison with the
    // own client number.
    gcNetGame::s_nClientId = 3;
    EXPECT_EQ(StateOf(18, 3), 1.0f) << "this console's own client number";

    // Initial replication: one flag per client number, 0 outside them.
    gcEntity::s_bInitialReplicationCompleted[2] = true;
    // The last valid client number checks the upper end of the array, and the loop below starts
    // right after it.
    gcEntity::s_bInitialReplicationCompleted[gcEntity::kMaxNetClients - 1] = true;
    EXPECT_EQ(StateOf(19, 2), 1.0f);
    EXPECT_EQ(StateOf(19, 1), 0.0f);
    EXPECT_EQ(StateOf(19, gcEntity::kMaxNetClients - 1), 1.0f);
    // A value such as -1e10 does not fit in an int, so the range has to be settled before the
    // number becomes an array index.
    for (float outside : {static_cast<float>(gcEntity::kMaxNetClients), 1000.0f, -1.0f, -1e10f})
        EXPECT_EQ(StateOf(19, outside), 0.0f) << "client " << outside;
}

TEST_F(NetworkValuesTest, TheCurrentSessionAnswersFromItsRecord)
{
    // This console: a zero record.
    EXPECT_EQ(Session(1, 0, 0), 1.0f);
    // Query 0 gives 1 when the session's state equals the asked code and 0 otherwise. Query 13
    // does the same with the async status.
    EXPECT_EQ(Session(1, 0, 1), 0.0f);
    EXPECT_EQ(Session(1, 13, 0, 0), 1.0f);
    EXPECT_EQ(Session(1, 13, 0, 2), 0.0f);
    EXPECT_EQ(Session(1, 12), 0.0f);

    // A reference to the static record itself, so every later call sees the changes at once.
    nwSession& session = nwNetworkManager::s_session;
    session.m_nFlags = 0x04;
    // A flag query gives the value of the bit, not 1: with 0x04 set, query 3 gives 4 while query 1
    // gives 0.
    EXPECT_EQ(Session(1, 3), 4.0f);
    EXPECT_EQ(Session(1, 1), 0.0f);
    session.m_nFlags = 0x3F;
    // Query n reads the bit 1 << (n - 1), so query 4 gives 8 and query 6 gives 32.
    const float bits[] = {1, 2, 4, 8, 16, 32};
    for (int query = 1; query <= 6; ++query)
        EXPECT_EQ(Session(1, query), bits[query - 1]) << "query " << query;
    session.m_nState = 3;
    session.m_nAsyncStatus = 2;
    session.m_nValue0 = 0xFFFFFFFFu;
    // The negative number shows that this word is read as signed, unlike the one before it.
    session.m_nValue1 = -5;
    session.m_nValue2 = 7;
    session.m_nValue3 = 8;
    session.m_nMapIndex = 4;
    EXPECT_EQ(Session(1, 0, 3), 1.0f);
    EXPECT_EQ(Session(1, 13, 0, 2), 1.0f);
    // 0xFFFFFFFF is 4294967295, which a float cannot hold exactly and rounds to 4294967296. Read
    // as signed it would give -1.
    EXPECT_EQ(Session(1, 7), 4294967296.0f) << "the first word is unsigned";
    EXPECT_EQ(Session(1, 8), -5.0f);
    EXPECT_EQ(Session(1, 9), 7.0f);
    // The record holds 8 in m_nValue3, yet query 10 gives 0 for the current session. A listed
    // session does give its m_nValue3 for the same query.
    EXPECT_EQ(Session(1, 10), 0.0f);
    EXPECT_EQ(Session(1, 11), 4.0f);
    EXPECT_EQ(Session(1, 14), 0.0f);
    EXPECT_EQ(Session(2, 11), 0.0f) << "another source";
    EXPECT_EQ(Session(-1, 0), 0.0f);
}

TEST_F(NetworkValuesTest, AListedSessionNeedsTheLobbyAndTheListing)
{
    EXPECT_EQ(Session(0, 0, 0), 0.0f) << "no lobby";
    TestLobby lobby;
    // An empty lobby still gives 0, even for state code 0, so query 0 needs a listed session and
    // not only a lobby.
    nwNetworkManager::s_pLobby = &lobby;
    EXPECT_EQ(Session(0, 0, 0), 0.0f) << "nothing listed";
    nwSession& listed = lobby.List();
    listed.m_nFlags = 0x3F;
    // State 9 is set to show that it is not consulted: for a listed session query 0 matches code 0
    // and not code 9.
    listed.m_nState = 9;
    listed.m_nValue0 = 11;
    listed.m_nValue1 = 12;
    listed.m_nValue2 = 13;
    listed.m_nValue3 = 14;
    listed.m_nValue4 = 15;
    struct Case
    {
        int32_t query;
        int32_t stateCode;
        float result;
    };
    // All six flag bits are set, but a listed session answers only the first four, so queries 5
    // and 6 give 0. Query 11 gives m_nValue4 here, where the current session gives its map index.
    const Case cases[] = {
        {0, 0, 1.0f},  {0, 9, 0.0f},  {1, 0, 1.0f},  {2, 0, 2.0f},  {3, 0, 4.0f},  {4, 0, 8.0f},
        {5, 0, 0.0f},  {6, 0, 0.0f},  {7, 0, 11.0f}, {8, 0, 12.0f}, {9, 0, 13.0f}, {10, 0, 14.0f},
        {11, 0, 15.0f}, {12, 0, 0.0f}, {13, 0, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Session(0, c.query, c.stateCode), c.result) << "query " << c.query;
    // One session is listed, so index 1 is the first one past the end.
    EXPECT_EQ(Session(0, 7, 0, 0, 1), 0.0f) << "session 1 is not listed";
    EXPECT_EQ(Session(0, 7, 0, 0, -1), 0.0f);
    EXPECT_EQ(Session(0, 7, 0, 0, 0.9f), 11.0f) << "the index truncates";
}

TEST_F(NetworkValuesTest, LobbyAndScoreboardStatus)
{
    // Query 0 compares the connection status with the asked one. The status is still 0, so asking
    // for 1 gives 0 and asking for 0 gives 1.
    EXPECT_EQ(Lobby(0, 1, 0), 0.0f);
    EXPECT_EQ(Lobby(0, 0, 0), 1.0f);
    nwLobby::s_connectionStatus = 1;
    EXPECT_EQ(Lobby(0, 1, 0), 1.0f);
    for (int32_t query : {1, 2, 3})
        EXPECT_EQ(Lobby(query, 1, 0), 0.0f) << "query " << query << " without a lobby";
    TestLobby lobby;
    nwNetworkManager::s_pLobby = &lobby;
    EXPECT_EQ(Lobby(1, 1, 0), 1.0f) << "a new lobby's state is 0";
    EXPECT_EQ(Lobby(1, 1, 2), 0.0f);
    // Three different words make sure that each query reads its own.
    lobby.SetWords(true, 2, 17);
    EXPECT_EQ(Lobby(1, 1, 2), 1.0f);
    EXPECT_EQ(Lobby(2, 1, 0), 1.0f);
    EXPECT_EQ(Lobby(3, 1, 0), 17.0f);
    EXPECT_EQ(Lobby(4, 1, 0), 0.0f);

    auto status = [&](int32_t code) {
        auto* node = Read<gcValScoreboardStatus>([&](W& w) { ValueWriter::ScoreboardStatusNode(w, code); });
        return node ? node->Evaluate() : -99.0f;
    };
    EXPECT_EQ(status(0), 1.0f);
    EXPECT_EQ(status(2), 0.0f);
    nwScoreboard::s_status = 2;
    EXPECT_EQ(status(2), 1.0f);
}

TEST_F(NetworkValuesTest, ScoreboardRowsNeedAScoreboard)
{
    // The table has three rows but the count is set to 2 below, so row 2 exists in memory and
    // still has to read as missing.
    nwScoreboardRow rows[3];
    rows[0].m_rank = 1;
    rows[0].m_rating = 10;
    rows[0].m_score = 100;
    rows[1].m_rank = 2;
    rows[1].m_rating = 20;
    rows[1].m_score = 200;
    rows[2].m_rank = 3;
    nwScoreboard::s_pRows = rows;
    nwScoreboard::s_nMaxRows = 3;
    nwScoreboard::s_nRows = 2;
    nwScoreboard* board = Make<nwScoreboard>("Ladder");
    struct Case
    {
        int32_t query;
        float index;
        float result;
    };
    // Query 0 gives the row count. Queries 1 to 3 read row 0 whatever the index, so index 3 still
    // gives rank 1, rating 10 and score 100. Queries 5 to 7 read the same three fields of the
    // indexed row: index 1 gives 2, 20 and 200.
    const Case cases[] = {
        {0, 0, 2.0f},   {1, 3, 1.0f},   {2, 3, 10.0f},  {3, 3, 100.0f}, {4, 1, 0.0f},
        {5, 1, 2.0f},   {6, 1, 20.0f},  {7, 1, 200.0f}, {5, 0, 1.0f},   {5, -1, 0.0f},
        {6, 2, 0.0f},   {7, 2, 0.0f},   {5, 1e10f, 0.0f}, {8, 0, 0.0f}, {-1, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        gcValScoreboardInfo* named = Board(board, c.query, c.index);
        // The rows are static and stay filled, so a 0 from this node shows that the board
        // reference is required even though the answers do not come from the board.
        gcValScoreboardInfo* none = Board(nullptr, c.query, c.index);
        ASSERT_TRUE(named && none);
        EXPECT_EQ(named->Evaluate(), c.result) << "query " << c.query << " index " << c.index;
        EXPECT_EQ(none->Evaluate(), 0.0f) << "query " << c.query << " without a scoreboard";
    }
    // Without a row table the user's row reads 0.
    nwScoreboard::s_pRows = nullptr;
    // The row count still says 2, so the missing table has to be noticed by itself before a row is
    // read.
    EXPECT_EQ(Board(board, 1, 0)->Evaluate(), 0.0f);
    EXPECT_EQ(Board(board, 5, 0)->Evaluate(), 0.0f);
}

TEST_F(NetworkValuesTest, UsersAndHeadsetsAnswerAsTheStubsDo)
{
    for (int32_t mode : {0, 1, 2, 3, 4})
    {
        auto* node = Read<gcValNetworkUserInfo>([&](W& w) { ValueWriter::NetworkUserInfoNode(w, mode, Num(0), Num(1)); });
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Evaluate(), 0.0f) << "mode " << mode;
    }
    // Mode 0 gives the number of users, which was 0 in the loop above.
    nwUser::s_nUsers = 2;
    EXPECT_EQ(Read<gcValNetworkUserInfo>([](W& w) { ValueWriter::NetworkUserInfoNode(w, 0, nullptr, nullptr); })->Evaluate(),
              2.0f);

    gcValHeadset* available = Headset(0, nullptr, Num(1), nullptr);
    gcValHeadset* channel = Headset(1, Num(0), Num(1), Num(300));
    gcValHeadset* voice = Headset(2, nullptr, nullptr, nullptr);
    gcValHeadset* other = Headset(3, nullptr, nullptr, nullptr);
    ASSERT_TRUE(available && channel && voice && other);
    EXPECT_EQ(available->Evaluate(), 0.0f);
    EXPECT_EQ(channel->Evaluate(), -1.0f);
    // -1e10 does not fit in an int, and the channel query has to answer -1 for it as well.
    EXPECT_EQ(Headset(1, Num(0), Num(1), Num(-1e10f))->Evaluate(), -1.0f);
    EXPECT_EQ(voice->Evaluate(), 0.0f);
    voice->Set(1.0f);
    EXPECT_EQ(voice->Evaluate(), 0.0f) << "voice stays forbidden here";
    // Nothing is read back from the channel after this. The write only has to return.
    channel->Set(1.0f);
    other->Set(1.0f);
    EXPECT_EQ(other->Evaluate(), 0.0f);
}

TEST_F(NetworkValuesTest, AnEntityIsHandedOnlyToALinkedSlotOfTheSocket)
{
    gcValEntityNetClientId* node = ClientId();
    ASSERT_NE(node, nullptr);
    gcEntity* entity = Entity(2);
    // One node serves the whole test. It stores no entity, so each frame decides which entity it
    // reads or writes.
    With(entity, [&] { EXPECT_EQ(node->Evaluate(), 2.0f); });
    // With no entity the read gives 0 and the write has to return without touching anything.
    With(nullptr, [&] {
        EXPECT_EQ(node->Evaluate(), 0.0f) << "no entity";
        node->Set(1.0f);
    });

    // This console is client 2 of a network game.
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    // The entity belongs to client 2, so from here on this console is its owner and may hand it
    // over.
    gcNetGame::s_nClientId = 2;
    With(entity, [&] { node->Set(1.0f); });
    EXPECT_EQ(entity->GetNetClientId(), 2) << "no game socket";

    SlotRecordingSocket socket;
    socket.slots = 4;
    socket.Install();
    // Slots 1 and 3 are open. Slot 0 and this console's own number 2 have no connection.
    socket.Open(1);
    socket.Open(3);
    With(entity, [&] {
        // 2.0 and 2.9 both mean slot 2, 0 is an empty slot, 4 and 9 lie past the last slot, and
        // 1e10 does not fit in an int. Each write must leave the owner as it was.
        for (float v : {2.0f, 2.9f, 9.0f, 4.0f, -1.0f, -3.0f, 0.0f, 1e10f})
        {
            node->Set(v);
            EXPECT_EQ(entity->GetNetClientId(), 2) << "writing " << v;
        }
    });
    EXPECT_TRUE(socket.sent.empty());
    // The range has to be checked before the socket is asked, so a refused write alone is not
    // enough: no request may lie outside slots 0 to 3.
    for (int asked : socket.asked)
        EXPECT_TRUE(asked >= 0 && asked < 4) << "slot " << asked << " was asked for";

    // 3.7 is cut to slot 3, which is open, so this is the first write that takes effect. The
    // message goes to that slot's handle, 0x103.
    With(entity, [&] { node->Set(3.7f); });
    EXPECT_EQ(entity->GetNetClientId(), 3);
    EXPECT_EQ(socket.Count<gcMsgUpdateEntityState>(0x103), 1) << "the new owner is told";
    // Client 3 controls it now: not ours to hand on.
    With(entity, [&] { node->Set(1.0f); });
    // Slot 1 is open as well, so the refusal comes from the lost ownership and not from a missing
    // connection.
    EXPECT_EQ(entity->GetNetClientId(), 3);

    // Another client's entity that this console does not own.
    gcEntity* foreign = Entity(1);
    // This flag lets the check for local control pass, and slot 3 is open. Only the owner, client
    // 1 instead of 2, is left to stop the write.
    foreign->SetEntityFlags(foreign->GetEntityFlags() | gcEntity::kFlagControlledOnEveryPeer);
    With(foreign, [&] { node->Set(3.0f); });
    EXPECT_EQ(foreign->GetNetClientId(), 1) << "locally controlled, but owned by client 1";
}
// Each class reads its own versions; another version is passed over whole
// and leaves the node as it was. A version-2 network state ends after its
// mode, whatever the block holds after it.
TEST_F(NetworkValuesTest, ReadersTakeTheirVersions)
{
    gcValNetworkState* state = State(8);
    ASSERT_NE(state, nullptr);
    // The two words after the mode belong to no field of version 2. The read still succeeds and
    // takes only the mode.
    EXPECT_TRUE(ReadAgain(*state, [](W& w) { ValueWriter::NetworkStateNode(w, 6, nullptr, 2, {0xFFFFFFFFu, 7}); }));
    EXPECT_EQ(state->GetMode(), 6);
    EXPECT_TRUE(ReadAgain(*state, [](W& w) { ValueWriter::NetworkStateNode(w, 9, nullptr, 3); }));
    EXPECT_EQ(state->GetMode(), 9);
    // Versions 1 and 5 lie just outside the accepted range. The block carries mode 2, so a partly
    // applied read would show in the mode checked afterwards.
    for (uint32_t wrong : {1u, 5u})
        EXPECT_FALSE(ReadAgain(*state, [&](W& w) { ValueWriter::NetworkStateNode(w, 2, Num(1), wrong); }));
    EXPECT_EQ(state->GetMode(), 9);

    auto* user = Read<gcValNetworkUserInfo>([](W& w) { ValueWriter::NetworkUserInfoNode(w, 2, nullptr, nullptr); });
    auto* session = Read<gcValSessionInfo>([](W& w) {
        ValueWriter::SessionInfo v;
        // The asked code is not part of a version 1 block, so the node keeps 0. The session record
        // is at rest with async status 0, which is why query 13 then evaluates to 1.
        v.version = 1;
        v.source = 1;
        v.query = 13;
        ValueWriter::SessionInfoNode(w, v);
    });
    // The value 9 is handed to the writer together with version 1, and the node must still report
    // 0.
    auto* lobby = Read<gcValLobbyInfo>([](W& w) { ValueWriter::LobbyInfoNode(w, 1, 1, 9, 1); });
    auto* status = Read<gcValScoreboardStatus>([](W& w) { ValueWriter::ScoreboardStatusNode(w, 4); });
    auto* board = Board(nullptr, 6, 1);
    auto* headset = Read<gcValHeadset>([](W& w) { ValueWriter::HeadsetNode(w, 1, nullptr, nullptr, nullptr, 1); });
    gcValEntityNetClientId* client = ClientId();
    ASSERT_TRUE(user && session && lobby && status && board && headset && client);
    EXPECT_EQ(session->GetAsyncCode(), 0) << "version 1 has no async code";
    EXPECT_EQ(session->Evaluate(), 1.0f);
    EXPECT_EQ(lobby->GetValue(), 0) << "version 1 has no value";

    // Each refused block that follows carries a query, mode or code different from the one its
    // node already has. The getters at the end would therefore reveal a node that was changed
    // before its version was refused.
    EXPECT_FALSE(ReadAgain(*user, [](W& w) { ValueWriter::NetworkUserInfoNode(w, 0, nullptr, nullptr, 2); }));
    ValueWriter::SessionInfo later;
    // Version 3 is one past the newest version this class accepts, as 2 is for the user, status,
    // board and client id values.
    later.version = 3;
    later.query = 0;
    EXPECT_FALSE(ReadAgain(*session, [&](W& w) { ValueWriter::SessionInfoNode(w, later); }));
    EXPECT_FALSE(ReadAgain(*lobby, [](W& w) { ValueWriter::LobbyInfoNode(w, 3, 1, 0, 3); }));
    EXPECT_FALSE(ReadAgain(*status, [](W& w) { ValueWriter::ScoreboardStatusNode(w, 0, 2); }));
    EXPECT_FALSE(ReadAgain(*board, [](W& w) {
        ValueWriter::ScoreboardInfoNode(w, [](W& out) { RefWriter::CommonBlock(out, {}); }, 0, nullptr, 2);
    }));
    EXPECT_FALSE(ReadAgain(*headset, [](W& w) { ValueWriter::HeadsetNode(w, 2, nullptr, nullptr, nullptr, 3); }));
    EXPECT_FALSE(ReadAgain(*client, [](W& w) {
        ValueWriter::EntityNetClientIdNode(w, [](W& out) { RefWriter::EntityBlock(out, RefWriter::Entity{}); }, 2);
    }));
    EXPECT_EQ(user->GetMode(), 2);
    EXPECT_EQ(session->GetQuery(), 13);
    EXPECT_EQ(lobby->GetQuery(), 1);
    EXPECT_EQ(status->GetStatusCode(), 4);
    EXPECT_EQ(board->GetQuery(), 6);
    EXPECT_EQ(headset->GetQuery(), 1);
    // The settable ones need their settable part.
    EXPECT_FALSE(ReadAgain(*headset, [](W& w) {
        // The node is written without its settable part. It has to be refused as a whole, so the
        // headset keeps query 1.
        ValueWriter::Node(w, 0x1FE, 2, false, [](W& out) { out.U32(2).U32(0).U32(0).U32(0); });
    }));
    EXPECT_EQ(headset->GetQuery(), 1);
}
} // namespace
