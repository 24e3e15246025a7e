// Scoreboards: the stored block, the data entries, the queries over the
// empty row table, and the ring of row subscribers.
#include "network/nwNetworkManager.h"
#include "network/nwScoreboard.h"
#include "network/nwScoreboardGroup.h"
#include "network/nwScoreboardRowSubscriber.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Written directly after the scoreboard's block; reading it back shows that the reader stands
// exactly at the block's end.
constexpr uint32_t kMarker = 0x5C0BE5;

class nwScoreboardTest : public ObjectFileFixture
{
protected:
    void TearDown() override
    {
        // Both statics outlive a test. A status of 1 would make later SetData calls do nothing,
        // and a leftover head would point at a subscriber from a finished test's stack.
        nwScoreboard::s_status = 0;
        nwScoreboard::s_pSubscribers = nullptr;
    }
};

// The subscribers of the ring from its head, in ring order.
std::vector<cListSubscriber*> Ring()
{
    std::vector<cListSubscriber*> members;
    cListSubscriber* head = nwScoreboard::s_pSubscribers;
    // The walk ends at a null link, or when the next member is the head again. The limit of 10
    // ends it too when damaged links never lead back to the head.
    for (cListSubscriber* at = head; at && members.size() < 10; at = at->GetNext())
    {
        members.push_back(at);
        if (at->GetNext() == head)
            break;
    }
    return members;
}
}  // namespace

TEST_F(nwScoreboardTest, OnlyVersionOneIsReadAndTheReaderStopsAtTheBlockEnd)
{
    struct Case
    {
        uint32_t version;
        bool settings;  // the three settings are written
        bool ok;
    };
    // Only the first case can succeed: versions 2 and 0 are refused although their settings are
    // present, and the last has the right version but ends before the settings.
    const Case cases[] = {{1, true, true}, {2, true, false}, {0, true, false}, {1, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        ObjectFileWriter w;
        w.BeginBlock(c.version);
        StoredWriter::ObjectPart(w, "Ladder");
        if (c.settings)
            w.S32(-7).S32(8).S32(9);
        w.EndBlock();
        // A raw writer wraps the finished block so that the marker lies outside it, where a reader
        // that keeps to the block must not go.
        ObjectFileWriter marked = ObjectFileWriter::Raw();
        marked.Bytes(w.Bytes().data(), w.Size()).U32(kMarker);
        auto file = Open(marked);
        nwScoreboard board;
        EXPECT_EQ(board.Read(*file, nullptr), c.ok);
        // This holds for the refused cases too: Read leaves the file at the end of the block
        // whether it succeeds or not.
        EXPECT_EQ(ReadMarker(*file), kMarker);
        // A failed read leaves the settings at 0, even for version 2, where -7 and 9 are there to
        // be read.
        EXPECT_EQ(board.GetSetting(0), c.ok ? -7 : 0);
        EXPECT_EQ(board.GetSetting(2), c.ok ? 9 : 0);
    }
}

TEST_F(nwScoreboardTest, SetDataWritesOneOfFourEntriesAndNothingWhenBusyOrOutside)
{
    struct Case
    {
        int i, j;
        int status;
        int entry;  // -1: nothing changes
    };
    // The entry is i * 4 + j and must lie in 0 to 3. So {-1, 5} gives -4 + 5 = 1 and is written,
    // while {1, 0} gives 4 and is not. 0x40000000 * 4 would wrap to 0 in 32 bits, yet must not
    // reach entry 0. Status 1 blocks the write, status 2 does not.
    const Case cases[] = {{0, 0, 0, 0}, {0, 3, 0, 3}, {0, 2, 1, -1}, {1, 0, 0, -1}, {0, 4, 0, -1},
                          {0, -1, 0, -1}, {-1, 5, 0, 1}, {0x40000000, 0, 0, -1}, {0, 1, 2, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.i << "," << c.j << " status " << c.status);
        nwScoreboard board;
        nwScoreboard::s_status = c.status;
        board.SetData(c.i, c.j, 11, 22, 33);
        // Every entry is looked at, not just the expected one, so a write that lands in a
        // neighbour fails as well.
        for (int n = 0; n < nwScoreboard::kNumData; ++n)
        {
            EXPECT_EQ(board.GetData(0, n), n == c.entry ? 11 : 0);
            EXPECT_EQ(board.GetData(1, n), n == c.entry ? 22 : 0);
            EXPECT_EQ(board.GetData(2, n), n == c.entry ? 33 : 0);
        }
        nwScoreboard copy;
        copy.AssignCopy(&board);
        if (c.entry >= 0)
        {
            EXPECT_EQ(copy.GetData(2, c.entry), 33) << "the copy takes the data";
        }
    }
}

TEST_F(nwScoreboardTest, QueriesAnswerFromTheEmptyTableBeforeAndAfterInitialize)
{
    // Earlier tests may have left the manager initialized; this makes the first round of queries
    // run without a row table.
    nwNetworkManager::Uninitialize();
    const auto expectEmpty = []
    {
        for (int user : {0, 1, 7})
        {
            EXPECT_EQ(nwScoreboard::GetScore(user), 0);
            EXPECT_EQ(nwScoreboard::GetRank(user), 0);
            EXPECT_EQ(nwScoreboard::GetRating(user), 0);
            EXPECT_EQ(nwScoreboard::FindUserRowIndex(user), 0);
        }
        EXPECT_EQ(nwScoreboard::GetRow(0), nullptr);
        EXPECT_EQ(nwScoreboard::FindRowIndex(nullptr), -1);
        // A key that matches no row answers -1, but FindUserRowIndex answers 0 on the empty table,
        // so its 0 does not prove that a row exists.
        int key = 0;
        EXPECT_EQ(nwScoreboard::FindRowIndex(&key), -1);
        EXPECT_EQ(nwScoreboard::s_nRows, 0);
    };
    expectEmpty();
    EXPECT_EQ(nwScoreboard::FindUserRow(0), nullptr);
    ASSERT_TRUE(nwNetworkManager::Initialize());
    expectEmpty();
    // s_nRows is still 0 here, yet the table has been allocated, so FindUserRow gives its first
    // row instead of null.
    ASSERT_NE(nwScoreboard::FindUserRow(3), nullptr) << "the first row, zero-filled";
    EXPECT_EQ(nwScoreboard::FindUserRow(3), nwScoreboard::s_pRows);
    EXPECT_EQ(nwScoreboard::FindUserRow(3)->m_name[0], u'\0');
    EXPECT_EQ(nwScoreboard::s_nMaxRows, 10);
    nwScoreboardRowSubscriber subscriber;
    EXPECT_EQ(subscriber.GetItem(0), nullptr);
    EXPECT_EQ(subscriber.GetIndex(nullptr), -1);
    nwNetworkManager::Uninitialize();
    expectEmpty();
}

TEST_F(nwScoreboardTest, SubscribersRingInAttachmentOrderAndLeaveIt)
{
    // The ring links these stack objects themselves, so each has to be detached before the test
    // returns.
    nwScoreboardRowSubscriber a, b, c;
    a.Attach();
    b.Attach();
    c.Attach();
    EXPECT_EQ(Ring(), (std::vector<cListSubscriber*>{&a, &b, &c}));
    b.Detach();
    EXPECT_EQ(Ring(), (std::vector<cListSubscriber*>{&a, &c}));
    EXPECT_FALSE(b.IsAttached());
    EXPECT_FALSE(b.IsLinked());
    // Here the head itself leaves, so s_pSubscribers has to move on to c; detaching b above only
    // joined its neighbours.
    a.Detach();
    EXPECT_EQ(Ring(), std::vector<cListSubscriber*>{&c}) << "the next becomes the head";
    c.Detach();
    EXPECT_TRUE(Ring().empty());
    c.Detach();  // twice: nothing
    EXPECT_TRUE(Ring().empty());
}

TEST_F(nwScoreboardTest, TheGroupManagesScoreboards)
{
    nwScoreboardGroup group;
    EXPECT_EQ(group.GetManagedType(), nwScoreboard::Type());
    EXPECT_STREQ(group.GetDataDirectory(), "Scoreboards");
    EXPECT_STREQ(group.GetFileExtension(), "sb");
    EXPECT_TRUE(group.IsManagedTypeExternal());
    // The mask looks at two bits together: 0x10 has to be set and 0x20 clear.
    EXPECT_EQ(nwScoreboardGroup::Type()->GetFlags() & 0x30u, 0x10u);
}
