// Scripts driving the network game: the session record's settings and
// flags as the session value reads them back, connecting to and leaving the
// lobby, the operations a lobby or a running network game allows, starting
// a server with and without the host's network, network-game control, voice
// channels with and without a game socket, and scoreboards.
#include "core/cRandom.h"
#include "game/action/gcDoHeadsetOp.h"
#include "game/action/gcDoLobbyOp.h"
#include "game/action/gcDoNetworkOp.h"
#include "game/action/gcDoScoreboardRead.h"
#include "game/action/gcDoScoreboardWrite.h"
#include "game/action/gcDoSessionOp.h"
#include "game/net/gcNetGame.h"
#include "game/value/gcValSessionInfo.h"
#include "network/nwLobby.h"
#include "network/nwMsg.h"
#include "network/nwNetworkManager.h"
#include "network/nwScoreboard.h"
#include "network/nwSocket.h"
#include "sdk/net/NETHost.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/support/RecordingSocket.h"
#include "tests/support/TestActionDoubles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace gcNetworkActionsTestNs
{
using Operand = std::optional<float>;

class NetworkActionsTest : public ActionReadFixture
{
protected:
    void SetUp() override
    {
        ActionReadFixture::SetUp();
        m_session = nwNetworkManager::s_session;
        m_maxConnections = gcNetGame::s_nMaxConnections;
        cGetRandomSeed(&m_seed, &m_counter);
        cTestRecordLValue::s_log.clear();
        NETHostSetPortMap(0);
        NETHostSetAbsent(false);
    }
    void TearDown() override
    {
        for (gcAction* action : m_actions)
            delete action;
        nwNetworkManager::DisconnectLobby();
        nwNetworkManager::s_gameMode = nwNetworkManager::kGameModeNone;
        nwNetworkManager::s_session = m_session;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nMaxConnections = m_maxConnections;
        nwScoreboard::s_pCurScoreboard = nullptr;
        nwScoreboard::s_status = 0;
        cSetRandomSeed(m_seed, m_counter);
        NETHostSetPortMap(-1);
        NETHostSetAbsent(false);
        ActionReadFixture::TearDown();
    }

    // An action of type T made in code, deleted after the test.
    template <class T>
    T* Action(int32_t op)
    {
        auto* action = New<T>();
        action->SetOperation(op);
        m_actions.push_back(action);
        return action;
    }
    // Puts a recording value named name into holder when value is given.
    void Put(gcDesiredValue& holder, char name, Operand value)
    {
        if (value)
            holder.SetValue(RefBuild::RecordLValue(Pool(), name, *value));
    }
    static std::string Evaluated()
    {
        std::string log;
        log.swap(cTestRecordLValue::s_log);
        return log;
    }

    float Session(int32_t op, Operand operand)
    {
        auto* action = Action<gcDoSessionOp>(op);
        Put(action->GetOperand(), 'a', operand);
        return action->Evaluate();
    }
    // What the session value reads of the current session.
    float SessionValue(int32_t query)
    {
        auto* value = Read<gcValSessionInfo>([&](ObjectFileWriter& w) {
            ValueWriter::SessionInfo v;
            v.source = gcValSessionInfo::kCurrentSession;
            v.query = query;
            ValueWriter::SessionInfoNode(w, v);
        });
        return value ? value->Evaluate() : -99.0f;
    }
    float Lobby(int32_t op, Operand operand1 = {}, Operand operand2 = {}, int32_t mode = 2)
    {
        auto* action = Action<gcDoLobbyOp>(op);
        Put(action->GetOperand1(), 'a', operand1);
        Put(action->GetOperand2(), 'b', operand2);
        action->SetGameMode(mode);
        return action->Evaluate();
    }
    float Headset(int32_t op, Operand operand1, Operand operand2)
    {
        auto* action = Action<gcDoHeadsetOp>(op);
        Put(action->GetOperand1(), 'a', operand1);
        Put(action->GetOperand2(), 'b', operand2);
        action->SetChannelMask(0x6);
        return action->Evaluate();
    }

private:
    std::vector<gcAction*> m_actions;
    nwSession m_session;
    int32_t m_maxConnections = 0;
    unsigned m_seed = 0;
    unsigned m_counter = 0;
};

// Ops 4 and 6 store the operand truncated; ops 5, 7 and 8 test the float
// itself, so 0.5 sets a flag; the session value reads them all back. Only
// ops 0 and 4-8 read the operand; every op answers 1.0.
TEST_F(NetworkActionsTest, SessionSettingsAndFlagsAsTheSessionValueReadsThem)
{
    struct Case
    {
        int32_t op;
        float operand;
        int32_t query;
        float readBack;
    };
    const Case cases[] = {
        {gcDoSessionOp::kSetFirstSetting, 0.5f, gcValSessionInfo::kValue1, 0.0f},
        {gcDoSessionOp::kSetFirstSetting, -7.9f, gcValSessionInfo::kValue1, -7.0f},
        {gcDoSessionOp::kSetSecondSetting, 12.5f, gcValSessionInfo::kValue2, 12.0f},
        {gcDoSessionOp::kSetFlag02, 0.5f, gcValSessionInfo::kFlag1, 2.0f},
        {gcDoSessionOp::kSetFlag04, -0.25f, gcValSessionInfo::kFlag2, 4.0f},
        {gcDoSessionOp::kSetFlag08, 3.0f, gcValSessionInfo::kFlag3, 8.0f},
        {gcDoSessionOp::kSetFlag02, 0.0f, gcValSessionInfo::kFlag1, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.op) + " with " + std::to_string(c.operand));
        EXPECT_EQ(Session(c.op, c.operand), 1.0f);
        EXPECT_EQ(Evaluated(), "a?");
        EXPECT_EQ(SessionValue(c.query), c.readBack);
    }
    // The flags are set and cleared one bit at a time.
    EXPECT_EQ(nwNetworkManager::s_session.m_nFlags, 0x0C);
    EXPECT_EQ(nwNetworkManager::s_session.m_nValue0, 0u);

    for (int32_t op : {0, 1, 2, 3, 9, -1})
    {
        SCOPED_TRACE(op);
        EXPECT_EQ(Session(op, 1.0f), 1.0f);
        EXPECT_EQ(Evaluated(), op == gcDoSessionOp::kCreate ? "a?" : "");
    }
}

// Connect answers 0.0 while a lobby exists and keeps it and its mode; mode
// 4 makes no lobby, so the operations that need one answer 0.0. Disconnect
// always answers 1.0.
TEST_F(NetworkActionsTest, ConnectingAndLeavingTheLobby)
{
    EXPECT_EQ(Lobby(gcDoLobbyOp::kConnect, {}, {}, nwNetworkManager::kGameModeInternet), 1.0f);
    nwLobby* first = nwNetworkManager::s_pLobby;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Lobby(gcDoLobbyOp::kConnect, {}, {}, nwNetworkManager::kGameModeLan), 0.0f);
    EXPECT_EQ(nwNetworkManager::s_pLobby, first);
    EXPECT_EQ(nwNetworkManager::s_gameMode, nwNetworkManager::kGameModeInternet);
    EXPECT_EQ(Lobby(gcDoLobbyOp::kDisconnect), 1.0f);
    EXPECT_EQ(nwNetworkManager::s_pLobby, nullptr);
    EXPECT_EQ(Lobby(gcDoLobbyOp::kDisconnect), 1.0f);

    EXPECT_EQ(Lobby(gcDoLobbyOp::kConnect, {}, {}, 4), 1.0f);
    EXPECT_EQ(nwNetworkManager::s_gameMode, 4);
    EXPECT_EQ(nwNetworkManager::s_pLobby, nullptr);
    for (int32_t op : {2, 3, 4, 5, 6, 7, 8, 9})
    {
        SCOPED_TRACE(op);
        EXPECT_EQ(Lobby(op, 1.0f, 1.0f), 0.0f);
        EXPECT_EQ(Evaluated(), "");
    }
}

// With a lobby: listing, ending a listing and joining answer 1.0 offline
// (joining reads operand 1 before operand 2); during a network game only
// stopping it is allowed, which works even then; without a lobby nothing
// is stopped.
TEST_F(NetworkActionsTest, WhatALobbyAndARunningNetworkGameAllow)
{
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    EXPECT_EQ(Lobby(gcDoLobbyOp::kStopGame), 0.0f);
    EXPECT_TRUE(gcNetGame::IsNetworkGame());

    ASSERT_EQ(Lobby(gcDoLobbyOp::kConnect), 1.0f);
    for (int32_t op : {2, 3, 4, 5, 7, 8, 9})
    {
        SCOPED_TRACE(op);
        EXPECT_EQ(Lobby(op, 1.0f, 1.0f), 0.0f);
        EXPECT_EQ(Evaluated(), "");
    }
    EXPECT_EQ(Lobby(gcDoLobbyOp::kStopGame), 1.0f);
    EXPECT_FALSE(gcNetGame::IsNetworkGame());
    EXPECT_FALSE(gcNetGame::IsClient());

    struct Case
    {
        int32_t op;
        const char* read;
    };
    for (const Case& c : {Case{gcDoLobbyOp::kListSessions, "b?"}, Case{gcDoLobbyOp::kListSessions1, "b?"},
                          Case{gcDoLobbyOp::kListSessions2, "b?"}, Case{gcDoLobbyOp::kEndListing, ""},
                          Case{gcDoLobbyOp::kJoinSession, "a? b?"}, Case{9, ""}, Case{gcDoLobbyOp::kStopGame, ""}})
    {
        SCOPED_TRACE(c.op);
        EXPECT_EQ(Lobby(c.op, 1.0f, 2.0f), 1.0f);
        EXPECT_EQ(Evaluated(), c.read);
    }
    EXPECT_NE(nwNetworkManager::s_pLobby, nullptr);
}

// Starting a server answers what the network game answers: without the
// host's network no socket can be had and nothing changes; with it this
// peer hosts on a listening game socket, and the lobby then refuses what a
// running network game does not allow until the game is stopped.
TEST_F(NetworkActionsTest, StartingAServerAnswersWhetherItListens)
{
    ASSERT_EQ(Lobby(gcDoLobbyOp::kConnect), 1.0f);
    NETHostSetAbsent(true);
    EXPECT_EQ(Lobby(gcDoLobbyOp::kStartServer, {}, 1.0f), 0.0f);
    EXPECT_EQ(Evaluated(), "b?");
    EXPECT_FALSE(gcNetGame::IsNetworkGame());
    EXPECT_EQ(nwNetworkManager::GetGameSocket(), nullptr);

    NETHostSetAbsent(false);
    ASSERT_EQ(Lobby(gcDoLobbyOp::kStartServer, {}, 1.0f), 1.0f);
    EXPECT_TRUE(nwNetworkManager::IsHostListening());
    EXPECT_TRUE(gcNetGame::IsNetworkGame());
    EXPECT_TRUE(gcNetGame::IsServer());
    EXPECT_EQ(Lobby(gcDoLobbyOp::kListSessions, {}, 1.0f), 0.0f);
    EXPECT_EQ(Lobby(gcDoLobbyOp::kStartServer, {}, 1.0f), 0.0f);
    EXPECT_EQ(Lobby(gcDoLobbyOp::kStopGame), 1.0f);
    EXPECT_FALSE(gcNetGame::IsNetworkGame());
    EXPECT_EQ(Lobby(gcDoLobbyOp::kDisconnect), 1.0f);
    EXPECT_EQ(nwNetworkManager::GetGameSocket(), nullptr);
}

// Every network op answers 0.0. Synchronising reseeds the synchronized
// generator offline and on the server, and marks the game synchronised; on
// a client it changes nothing.
TEST_F(NetworkActionsTest, NetworkOperationsAnswerZeroAndSynchronisingReseeds)
{
    cSetRandomSeed(1234, 5);
    const unsigned fixed = cRand();
    cSetRandomSeed(1234, 5);
    auto* sync = Action<gcDoNetworkOp>(gcDoNetworkOp::kSynchronize);
    EXPECT_EQ(sync->Evaluate(), 0.0f);
    unsigned seed = 0;
    unsigned counter = 0;
    cGetRandomSeed(&seed, &counter);
    EXPECT_FALSE(seed == 1234 && counter == 5) << "reseeded";
    EXPECT_NE(cRand(), fixed);
    EXPECT_NE(gcNetGame::s_nFlags & gcNetGame::kFlagSynchronised, 0u);

    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    cSetRandomSeed(1234, 5);
    EXPECT_EQ(sync->Evaluate(), 0.0f);
    EXPECT_EQ(cRand(), fixed);
    EXPECT_EQ(gcNetGame::s_nFlags, gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient);
    gcNetGame::s_nFlags = 0;

    gcNetGame::s_nMaxConnections = 0;
    auto* most = Action<gcDoNetworkOp>(gcDoNetworkOp::kSetMaxConnections);
    Put(most->GetOperand(), 'a', 1.9f);
    EXPECT_EQ(most->Evaluate(), 0.0f);
    EXPECT_EQ(Evaluated(), "a?");
    EXPECT_EQ(gcNetGame::GetMaxConnections(), 1);
    for (int32_t op : {static_cast<int32_t>(gcDoNetworkOp::kCheckSynchronization), 0, 2, -1})
    {
        SCOPED_TRACE(op);
        auto* other = Action<gcDoNetworkOp>(op);
        Put(other->GetOperand(), 'a', 3.0f);
        EXPECT_EQ(other->Evaluate(), 0.0f);
        EXPECT_EQ(Evaluated(), "");
    }
}

// Without a game socket every headset op answers 0.0 and reads nothing;
// with one the calls are made (channel ops read operand 2 first).
TEST_F(NetworkActionsTest, HeadsetChannelsNeedTheGameSocket)
{
    for (int32_t op : {0, 1, 2, 3, -1})
    {
        SCOPED_TRACE(op);
        EXPECT_EQ(Headset(op, 1.0f, 2.0f), 0.0f);
        EXPECT_EQ(Evaluated(), "");
    }
    RecordingSocket socket;
    socket.Install();
    struct Case
    {
        int32_t op;
        const char* read;
    };
    for (const Case& c : {Case{gcDoHeadsetOp::kChannelOn, "b? a?"}, Case{gcDoHeadsetOp::kChannelOff, "b? a?"},
                          Case{gcDoHeadsetOp::kSetChannels, "a?"}, Case{3, ""}})
    {
        SCOPED_TRACE(c.op);
        EXPECT_EQ(Headset(c.op, 1.0f, 2.0f), 1.0f);
        EXPECT_EQ(Evaluated(), c.read);
    }
}

// A scoreboard action without a scoreboard answers 0.0 and reads nothing;
// with one, the scoreboard becomes the current one. A read answers 0.0
// even then, a write 1.0; setting data reads operands 5 down to 1 and is
// ignored while the service is busy.
TEST_F(NetworkActionsTest, ScoreboardsBecomeCurrentAndTakeData)
{
    nwScoreboard* board = Make<nwScoreboard>("Ladder");
    nwScoreboard* other = Make<nwScoreboard>("Other");
    nwScoreboard::s_pCurScoreboard = other;
    const auto reader = [&](int32_t op, nwScoreboard* target) {
        auto* action = Action<gcDoScoreboardRead>(op);
        action->GetScoreboard().GetHelper().m_explicit = cHandle(target);
        Put(action->GetOperand1(), 'a', 1.0f);
        Put(action->GetOperand2(), 'b', 2.0f);
        return action;
    };
    const auto writer = [&](int32_t op, nwScoreboard* target, std::vector<float> operands) {
        auto* action = Action<gcDoScoreboardWrite>(op);
        action->GetScoreboard().GetHelper().m_explicit = cHandle(target);
        for (size_t i = 0; i < operands.size(); ++i)
            Put(action->GetOperand(static_cast<int>(i) + 1), static_cast<char>('a' + i), operands[i]);
        return action;
    };

    EXPECT_EQ(reader(gcDoScoreboardRead::kByRank, nullptr)->Evaluate(), 0.0f);
    EXPECT_EQ(writer(gcDoScoreboardWrite::kSetData, nullptr, {0, 1, 2, 3, 4})->Evaluate(), 0.0f);
    EXPECT_EQ(Evaluated(), "");
    EXPECT_EQ(nwScoreboard::s_pCurScoreboard, other);

    struct Case
    {
        int32_t op;
        const char* read;
    };
    for (const Case& c : {Case{gcDoScoreboardRead::kByRank, "b?"}, Case{gcDoScoreboardRead::kByUser, "a?"},
                          Case{gcDoScoreboardRead::kByFriends, "b? a?"}, Case{3, ""}})
    {
        SCOPED_TRACE(c.op);
        nwScoreboard::s_pCurScoreboard = other;
        EXPECT_EQ(reader(c.op, board)->Evaluate(), 0.0f);
        EXPECT_EQ(Evaluated(), c.read);
        EXPECT_EQ(nwScoreboard::s_pCurScoreboard, board);
    }

    nwScoreboard::s_pCurScoreboard = other;
    EXPECT_EQ(writer(gcDoScoreboardWrite::kSetData, board, {0, 3, -4.5f, 8, 9})->Evaluate(), 1.0f);
    EXPECT_EQ(Evaluated(), "e? d? c? b? a?");
    EXPECT_EQ(nwScoreboard::s_pCurScoreboard, board);
    EXPECT_EQ(board->GetData(0, 3), -4);
    EXPECT_EQ(board->GetData(1, 3), 8);
    EXPECT_EQ(board->GetData(2, 3), 9);
    nwScoreboard::s_status = nwScoreboard::kStatusBusy;
    EXPECT_EQ(writer(gcDoScoreboardWrite::kSetData, board, {0, 3, 1, 1, 1})->Evaluate(), 1.0f);
    EXPECT_EQ(board->GetData(0, 3), -4);
    nwScoreboard::s_status = 0;
    Evaluated();
    for (const Case& c : {Case{gcDoScoreboardWrite::kWriteData, "b? a?"}, Case{gcDoScoreboardWrite::kCommit, ""},
                          Case{3, ""}})
    {
        SCOPED_TRACE(c.op);
        EXPECT_EQ(writer(c.op, board, {1, 2, 3, 4, 5})->Evaluate(), 1.0f);
        EXPECT_EQ(Evaluated(), c.read);
    }
}
} // namespace gcNetworkActionsTestNs
