// The stored forms of the save, session, lobby, network, headset and
// scoreboard actions: each class at every version it accepts, and at the
// versions around them that it rejects (the block is skipped and the node
// dropped); the next block always follows. A copy owns copies of what the
// original holds.
#include "game/action/gcDoHeadsetOp.h"
#include "game/action/gcDoLobbyOp.h"
#include "game/action/gcDoNetworkOp.h"
#include "game/action/gcDoSaveGameOp.h"
#include "game/action/gcDoScoreboardRead.h"
#include "game/action/gcDoScoreboardWrite.h"
#include "game/action/gcDoSessionOp.h"
#include "network/nwScoreboard.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/game/action/ActionRecordParts.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/TestStringValues.h"
#include "tools/objectfile/ActionFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace NetworkSaveActionReadTestNs
{
namespace
{
using W = ObjectFileWriter;
using ActionRecordParts::Held;
using ActionRecordParts::Number;
using ActionRecordParts::RecordText;
} // namespace

// Adds two things to the shared reading fixture: a reset of the scoreboard class's static state,
// which evaluating a scoreboard action changes, and a builder for the reference block that both
// scoreboard nodes carry.
class NetworkSaveActionReadTest : public ActionReadFixture
{
protected:
    // Evaluating the read action leaves s_pCurScoreboard pointing at a board made by the test.
    // Both statics are reset before the base class tears down, so neither the pointer nor the
    // status reaches the next test.
    void TearDown() override
    {
        nwScoreboard::s_pCurScoreboard = nullptr;
        nwScoreboard::s_status = 0;
        ActionReadFixture::TearDown();
    }
    // A scoreboard reference naming board by its stored handle.
    ActionWriter::Body Board(const nwScoreboard* board)
    {
        // For a null board the object field keeps its default and the block is still written.
        RefWriter::Common c;
        if (board)
            c.object = Stored(board);
        // The lambda holds the filled struct by value, because it is run after Board has returned.
        return [c](W& w) { RefWriter::CommonBlock(w, c); };
    }
};

TEST_F(NetworkSaveActionReadTest, SaveGameOpAtItsOneVersion)
{
    // The version stays at the struct's default, which is the accepted one. The loop at the end
    // changes that field alone, so a null result there can only be due to the version.
    ActionWriter::SaveGameOp a;
    a.op = 12;
    // The writer's array counts from 0 and GetOperand from 1: operands[2] is given 3 and comes
    // back as GetOperand(3).
    for (int i = 0; i < 4; ++i)
        a.operands[i] = Number(static_cast<float>(i + 1));
    // Only the second text is filled, so a reader that put it in the first slot would fail the
    // checks on both.
    a.text2 = RecordText;
    auto* op = Read<gcDoSaveGameOp>([&](W& w) { ActionWriter::SaveGameOpNode(w, a); });
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GetOperation(), 12);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(Held(op->GetOperand(i)), static_cast<float>(i));
    EXPECT_EQ(op->GetText1(), nullptr);
    ASSERT_NE(op->GetText2(), nullptr);
    EXPECT_TRUE(op->GetText2()->IsA(cTestRecordString::Type()));

    auto* copy = New<gcDoSaveGameOp>();
    copy->AssignCopy(op);
    EXPECT_EQ(copy->GetOperation(), 12);
    EXPECT_EQ(Held(copy->GetOperand(3)), 3.0f);
    // Equal numbers at different addresses show that the copy has its own value object; a shared
    // pointer would pass the number check above and fail here.
    EXPECT_NE(copy->GetOperand(3).GetValue(), op->GetOperand(3).GetValue());
    ASSERT_NE(copy->GetText2(), nullptr);
    EXPECT_NE(copy->GetText2(), op->GetText2());
    delete copy;

    for (uint32_t version : {9u, 11u, 1u})
    {
        SCOPED_TRACE(version);
        a.version = version;
        EXPECT_EQ(Read<gcDoSaveGameOp>([&](W& w) { ActionWriter::SaveGameOpNode(w, a); }), nullptr);
    }
}

TEST_F(NetworkSaveActionReadTest, SessionOpAtItsOneVersion)
{
    // No version is passed, so the writer's default applies, and that is the accepted one. The
    // negative operand also shows that the sign survives.
    auto* op = Read<gcDoSessionOp>([](W& w) { ActionWriter::SessionOpNode(w, 6, Number(-3.0f)); });
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GetOperation(), 6);
    EXPECT_EQ(Held(op->GetOperand()), -3.0f);
    for (uint32_t version : {0u, 2u})
    {
        SCOPED_TRACE(version);
        EXPECT_EQ(Read<gcDoSessionOp>([&](W& w) { ActionWriter::SessionOpNode(w, 6, Number(1.0f), version); }),
                  nullptr);
    }
}

// Version 5 ends after operand 1: whatever follows in its block is passed
// over and the block counts as read; the mode stays 2 until version 7
// stores it, operand 2 empty until version 8.
TEST_F(NetworkSaveActionReadTest, LobbyOpAtEveryVersion)
{
    struct Case
    {
        uint32_t version;
        int32_t mode;
        float operand2;
    };
    // NaN stands for an empty operand 2, as no number compares equal to it. Modes 3 and 1 at
    // versions 7 and 8 differ from the default 2, so they must come from the record.
    for (const Case& c : {Case{5, 2, std::nanf("")}, Case{6, 2, std::nanf("")}, Case{7, 3, std::nanf("")},
                          Case{8, 1, 9.0f}})
    {
        SCOPED_TRACE(c.version);
        ActionWriter::LobbyOp a;
        a.version = c.version;
        a.op = 5;
        a.operand1 = Number(4.0f);
        a.gameMode = c.mode;
        // Set at every version, though only version 8 is expected to give it back.
        a.operand2 = Number(9.0f);
        // Shaped like later fields, a mode and a value holder: a version 5 reader that went on
        // past operand 1 could report mode 3 instead of 2 and hold 9 in operand 2 instead of
        // nothing.
        a.rest = [](W& w) {
            w.S32(3);
            ActionWriter::ValueHolder(w, Number(9.0f));
            w.U32(0xFFFFFFFF);
        };
        auto* op = Read<gcDoLobbyOp>([&](W& w) { ActionWriter::LobbyOpNode(w, a); });
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->GetOperation(), 5);
        EXPECT_EQ(Held(op->GetOperand1()), 4.0f);
        EXPECT_EQ(op->GetGameMode(), c.mode);
        if (std::isnan(c.operand2))
            EXPECT_EQ(op->GetOperand2().GetValue(), nullptr);
        else
            EXPECT_EQ(Held(op->GetOperand2()), c.operand2);
    }
    for (uint32_t version : {4u, 9u})
    {
        SCOPED_TRACE(version);
        ActionWriter::LobbyOp a;
        a.version = version;
        EXPECT_EQ(Read<gcDoLobbyOp>([&](W& w) { ActionWriter::LobbyOpNode(w, a); }), nullptr);
    }
}

// Version 3 ends after the operand.
TEST_F(NetworkSaveActionReadTest, NetworkOpAtEveryVersion)
{
    const auto rest = [](W& w) {
        w.U32(0x12345678);
        ActionWriter::ValueHolder(w, Number(5.0f));
    };
    // The same trailing data is handed to the writer at each version, and the operation and
    // operand must come out as 6 and 2 regardless.
    for (uint32_t version : {2u, 3u, 4u})
    {
        SCOPED_TRACE(version);
        auto* op = Read<gcDoNetworkOp>([&](W& w) { ActionWriter::NetworkOpNode(w, 6, Number(2.0f), version, rest); });
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->GetOperation(), 6);
        EXPECT_EQ(Held(op->GetOperand()), 2.0f);
    }
    for (uint32_t version : {1u, 5u})
    {
        SCOPED_TRACE(version);
        EXPECT_EQ(Read<gcDoNetworkOp>([&](W& w) { ActionWriter::NetworkOpNode(w, 6, Number(2.0f), version); }),
                  nullptr);
    }
}

TEST_F(NetworkSaveActionReadTest, HeadsetOpAtItsOneVersion)
{
    // The mask has bits 31, 8 and 0 set, so a read narrower than 32 bits would lose the top one.
    auto* op = Read<gcDoHeadsetOp>(
        [](W& w) { ActionWriter::HeadsetOpNode(w, 2, Number(1.0f), Number(2.0f), 0x80000101u); });
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GetOperation(), 2);
    EXPECT_EQ(Held(op->GetOperand1()), 1.0f);
    EXPECT_EQ(Held(op->GetOperand2()), 2.0f);
    EXPECT_EQ(op->GetChannelMask(), 0x80000101u);
    // The last two arguments are mask 1 and version 2; the operands are left out because the block
    // is refused before they matter.
    EXPECT_EQ(Read<gcDoHeadsetOp>([](W& w) { ActionWriter::HeadsetOpNode(w, 2, nullptr, nullptr, 1, 2); }),
              nullptr);
}

TEST_F(NetworkSaveActionReadTest, ScoreboardReadAtItsOneVersion)
{
    nwScoreboard* board = Make<nwScoreboard>("Ladder");
    auto* op = Read<gcDoScoreboardRead>(
        [&](W& w) { ActionWriter::ScoreboardReadNode(w, Board(board), 2, Number(3.0f), Number(4.0f)); });
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GetOperation(), 2);
    EXPECT_EQ(Held(op->GetOperand1()), 3.0f);
    EXPECT_EQ(Held(op->GetOperand2()), 4.0f);
    EXPECT_EQ(op->GetScoreboard().Get(true), board);
    // Evaluating is what makes the board current, so the static is checked only afterwards. The
    // result is 0 although the reference resolves.
    EXPECT_EQ(op->Evaluate(), 0.0f);
    EXPECT_EQ(nwScoreboard::s_pCurScoreboard, board);
    EXPECT_EQ(Read<gcDoScoreboardRead>(
                  [&](W& w) { ActionWriter::ScoreboardReadNode(w, Board(board), 2, nullptr, nullptr, 2); }),
              nullptr);
}

// Version 1 holds four operands: they fill operands 2 to 5, so setting
// data passes 0 as the first integer.
TEST_F(NetworkSaveActionReadTest, ScoreboardWriteAtEveryVersion)
{
    nwScoreboard* board = Make<nwScoreboard>("Ladder");
    ActionWriter::ScoreboardWrite a;
    a.scoreboard = Board(board);
    a.op = 0;
    // The first entry shows up only at version 2. At version 1 the entries from operands[1] on
    // land in GetOperand(2) to GetOperand(5), and GetOperand(1) stays empty.
    a.operands[0] = Number(1.0f);
    a.operands[1] = Number(2.0f);
    a.operands[2] = Number(5.0f);
    a.operands[3] = Number(6.0f);
    a.operands[4] = Number(7.0f);

    a.version = 1;
    auto* old = Read<gcDoScoreboardWrite>([&](W& w) { ActionWriter::ScoreboardWriteNode(w, a); });
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetOperand(1).GetValue(), nullptr);
    const float held[] = {2.0f, 5.0f, 6.0f, 7.0f};
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(Held(old->GetOperand(i)), held[i - 2]) << i;
    // Operand 1 is empty and counts as 0, operand 2 picks entry 2, and operands 3 to 5 supply that
    // entry's three numbers: 5, 6 and 7.
    EXPECT_EQ(old->Evaluate(), 1.0f);
    // Entry 4 x 0 + 2.
    EXPECT_EQ(board->GetData(0, 2), 5);
    EXPECT_EQ(board->GetData(1, 2), 6);
    EXPECT_EQ(board->GetData(2, 2), 7);

    a.version = 2;
    // With operand 1 now read as 1, the entry becomes 4 x 1 + 3 = 7. Entry 3, checked below, is
    // where the write would land if operand 1 were still taken as 0.
    a.operands[1] = Number(3.0f);
    auto* op = Read<gcDoScoreboardWrite>([&](W& w) { ActionWriter::ScoreboardWriteNode(w, a); });
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(Held(op->GetOperand(1)), 1.0f);
    // The result is 1 even when the entry is out of range, so it does not tell whether data was
    // stored.
    EXPECT_EQ(op->Evaluate(), 1.0f);
    // Entry 4 x 1 + 3 lies past the data: nothing changes.
    EXPECT_EQ(board->GetData(0, 3), 0);

    auto* copy = New<gcDoScoreboardWrite>();
    copy->AssignCopy(op);
    // The copy refers to the same board, while its operand values are objects of its own.
    EXPECT_EQ(copy->GetScoreboard().Get(true), board);
    EXPECT_EQ(copy->GetOperation(), 0);
    EXPECT_EQ(Held(copy->GetOperand(5)), 7.0f);
    EXPECT_NE(copy->GetOperand(5).GetValue(), op->GetOperand(5).GetValue());
    delete copy;

    for (uint32_t version : {0u, 3u})
    {
        SCOPED_TRACE(version);
        a.version = version;
        EXPECT_EQ(Read<gcDoScoreboardWrite>([&](W& w) { ActionWriter::ScoreboardWriteNode(w, a); }), nullptr);
    }
}
} // namespace NetworkSaveActionReadTestNs
