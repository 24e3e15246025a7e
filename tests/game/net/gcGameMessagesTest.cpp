// The game, player, cinematic, movie and seed messages on the wire and on
// the receiving peer: fields that come back as written, what the player
// slot and the stages cost, the seed that puts a client's generator in step
// with the host's, the reset after a full-screen cinematic, and hostile
// movie names.
#include "core/cRandom.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcPlayer.h"
#include "game/net/gcMsgAckPlayerState.h"
#include "game/net/gcMsgCheckSynchronization.h"
#include "game/net/gcMsgCinematicEnded.h"
#include "game/net/gcMsgPlayCinematic.h"
#include "game/net/gcMsgPlayMovie.h"
#include "game/net/gcMsgSynchronize.h"
#include "game/net/gcMsgUpdateGameState.h"
#include "game/net/gcMsgUpdatePlayerState.h"
#include "game/net/gcNetMessageTable.h"
#include "game/runtime/gcGame.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/game/net/NetMessageFixture.h"

#include <limits>
#include <string>

namespace
{
// Drives messages through two fixture calls: Encode writes one into a Wire, and Receive reads that
// Wire back as if it came over a given connection, returning the decoded message. BeClient or
// BeHost first chooses which peer this process plays, and BeClient yields the handle of the server
// connection. Both sides share one process, so the random generator, the player table, the map and
// the drop counters are common state. Tests therefore take the host's expected numbers first,
// disturb or reseed the generator, and only then receive.
class GameMessagesTest : public NetMessageFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes up first and comes down last, so both player resets run while it
        // stands and no slot keeps an entity from another test.
        NetMessageFixture::SetUp();
        gcPlayer::Reset();
    }
    void TearDown() override
    {
        gcPlayer::Reset();
        NetMessageFixture::TearDown();
    }
};

TEST_F(GameMessagesTest, EveryKindRegistersWithTheIdFlagsAndNameOfItsRow)
{
    const struct
    {
        // Binding a temporary here is sound: brace-initialising an aggregate extends its life to
        // that of the array.
        const nwMsg& message;
        unsigned id;
    } rows[] = {
        {gcMsgPlayMovie(), 5},      {gcMsgAckPlayerState(), 8},      {gcMsgUpdatePlayerState(), 9},
        {gcMsgUpdateGameState(), 14}, {gcMsgPlayCinematic(), 29},    {gcMsgCinematicEnded(), 30},
        {gcMsgSynchronize(), 34},   {gcMsgCheckSynchronization(), 35},
    };
    EXPECT_TRUE(gcNetMessageTable::RegisterAll());
    for (const auto& row : rows)
    {
        const nwMsgType* type = row.message.GetType();
        const gcNetMessageTable::gcRow* expected = gcNetMessageTable::Find(row.id);
        ASSERT_NE(type, nullptr) << row.id;
        ASSERT_NE(expected, nullptr) << row.id;
        // The id alone is pinned to a literal; flags and name are compared with the table's row,
        // so a change in the table does not need one here.
        EXPECT_EQ(type->m_nId, row.id);
        EXPECT_EQ(type->m_nFlags, expected->flags) << row.id;
        EXPECT_STREQ(type->m_pName, expected->name);
    }
}

TEST_F(GameMessagesTest, PlayerGameAndSeedFieldsComeBackAsWritten)
{
    const nwConnectionHandle host = BeClient();
    // Slot 0 takes the short compact form, 7 and 8 the long one.
    for (int slot : {0, 7, 8})
        for (bool full : {false, true})
        {
            const auto update = Receive<gcMsgUpdatePlayerState>(Encode(gcMsgUpdatePlayerState(slot, full)), host);
            EXPECT_EQ(update.m_nPlayer, slot);
            EXPECT_EQ(update.m_bFullReplication, full) << slot;
        }
    for (int slot : {0, 7, 8})
        EXPECT_EQ(Receive<gcMsgAckPlayerState>(Encode(gcMsgAckPlayerState(slot)), host).m_nPlayer, slot);
    for (bool full : {false, true})
        EXPECT_EQ(Receive<gcMsgUpdateGameState>(Encode(gcMsgUpdateGameState(full)), host).m_bFullReplication, full);

    // A counter other than zero shows that the position travels along with the seed.
    cSetRandomSeed(0xDEADBEEF, 12);
    const auto seed = Receive<gcMsgSynchronize>(Encode(gcMsgSynchronize()), host);
    EXPECT_EQ(seed.m_nSeed, 0xDEADBEEFu);
    EXPECT_EQ(seed.m_nCounter, 12u);
}

TEST_F(GameMessagesTest, CinematicAndMovieFieldsComeBackAsWritten)
{
    const nwConnectionHandle host = BeClient();
    // Stage 0 is one bit; any other stage reads back as -1 and plays.
    gcMsgPlayCinematic starting;
    starting.m_nStage = gcMsgPlayCinematic::kStageFullscreenStarting;
    const Wire stage0 = Encode(starting);
    EXPECT_EQ(stage0.bits, 1);
    EXPECT_EQ(Receive<gcMsgPlayCinematic>(stage0, host).m_nStage, 0);

    for (bool streamed : {true, false})
    {
        gcMsgPlayCinematic play;
        play.m_streamedCinematic = cGUID(0x1234, 0x5678);
        play.m_hInitiator = cHandle(entityTemplate);
        // One value drives both flags, so the rounds cover a full-screen streamed cinematic and
        // one that is neither.
        play.m_bFullscreen = streamed;
        play.m_bStreamed = streamed;
        // 0.25 and the movie's 2.0 are exact in binary, so the comparisons need no tolerance.
        play.m_fParameter = 0.25f;
        // The running map is not ready: nothing is queued or started.
        map->ClearFlags(cObject::kFlagLoaded);
        const auto got = Receive<gcMsgPlayCinematic>(Encode(play), host);
        // Restored at once, because the next round and the movie below share this map.
        map->AddFlags(cObject::kFlagLoaded);
        EXPECT_EQ(got.m_nStage, -1);
        EXPECT_EQ(got.m_streamedCinematic, play.m_streamedCinematic);
        EXPECT_EQ(got.m_hInitiator.Get(), entityTemplate);
        EXPECT_EQ(got.m_bFullscreen, streamed);
        EXPECT_EQ(got.m_bStreamed, streamed);
        EXPECT_EQ(got.m_fParameter, 0.25f);
    }

    gcMsgPlayMovie movie(cName("intro_01"), true);
    movie.m_hInitiator = cHandle(entityTemplate);
    movie.m_fParameter = 2.0f;
    const auto got = Receive<gcMsgPlayMovie>(Encode(movie), host);
    EXPECT_STREQ(got.m_name.Get(), "intro_01");
    EXPECT_TRUE(got.m_bSkippable);
    // Subtitles were left unset, and a null handle must come back null.
    EXPECT_EQ(got.m_hSubtitles.Get(), nullptr);
    EXPECT_EQ(got.m_hInitiator.Get(), entityTemplate);
    EXPECT_EQ(got.m_fParameter, 2.0f);
    EXPECT_EQ(Dropped(gcNetEntityReceive::kDropRefusedValue), 0u);
}

TEST_F(GameMessagesTest, TheSlotCostsItsCompactForm)
{
    // The core's compact form shortens 0 (flag and one bit); every other
    // slot takes the flag and 4 bits.
    const struct
    {
        int slot;
        int bits;
    } rows[] = {{0, 2}, {1, 5}, {7, 5}, {8, 5}, {15, 5}};
    for (const auto& row : rows)
    {
        const Wire wire = Encode(gcMsgUpdatePlayerState(row.slot, true));
        // Reads the payload by hand in its wire order, the full-replication flag and then the
        // slot, to measure the slot alone.
        cInStream in(wire.bytes.data(), static_cast<int>(wire.bytes.size()));
        bool full = false;
        unsigned slot = 0;
        in.Read(full);
        in.Read(slot, 4, true);
        // The 1 taken off is the full-replication flag: slot 0 ends at offset 3 and costs 2, slot
        // 15 ends at 6 and costs 5.
        EXPECT_EQ(in.GetCurrentOffset() - 1, row.bits) << row.slot;
        EXPECT_EQ(static_cast<int>(slot), row.slot);
        // The total length is checked only for slots outside the player table, where flag and slot
        // are the whole message.
        if (row.slot >= gcPlayer::kNumPlayers)
        {
            EXPECT_EQ(wire.bits, 1 + row.bits) << "no record follows slot " << row.slot;
        }
    }
    // With no payload at all, an empty Wire stands for this message in the cinematic test below.
    EXPECT_EQ(Encode(gcMsgCinematicEnded()).bits, 0);
    EXPECT_EQ(Encode(gcMsgSynchronize()).bits > 0, true);
}

TEST_F(GameMessagesTest, ASynchronizedClientDrawsTheHostsNextNumber)
{
    const nwConnectionHandle host = BeClient();
    for (unsigned seed : {1u, 0x80000000u, 0xFFFFFFFFu})
    {
        cSetRandomSeed(seed, 0);
        // Two draws move the host off its seed, so sending the seed without the position would
        // fail.
        cRand();
        cRand();
        // Must come before the host's next draws, since the message holds the generator as it
        // stands here.
        const Wire wire = Encode(gcMsgSynchronize());
        const unsigned hostNext = cRand();
        const unsigned hostAfter = cRand();
        // The client's generator is elsewhere.
        cSetRandomSeed(seed ^ 0x5A5A5A5Au, 77);
        Receive<gcMsgSynchronize>(wire, host);
        EXPECT_EQ(cRand(), hostNext) << seed;
        // A second equal number shows that the whole state is in step, not just one value.
        EXPECT_EQ(cRand(), hostAfter) << seed;
    }
    // A check draws one number on each side.
    cSetRandomSeed(5, 0);
    // Encoding takes the first number of seed 5, so hostNext is the second; the client reaches the
    // same place only if reading draws one too.
    const Wire check = Encode(gcMsgCheckSynchronization());
    const unsigned hostNext = cRand();
    cSetRandomSeed(5, 0);
    const auto got = Receive<gcMsgCheckSynchronization>(check, host);
    EXPECT_EQ(cRand(), hostNext);
    // Back to the start once more: the value sent is the first number of seed 5.
    cSetRandomSeed(5, 0);
    EXPECT_EQ(got.m_nValue, cRand());
}

TEST_F(GameMessagesTest, AfterACinematicEndsEverythingGoesToThatConnectionInFullAgain)
{
    BeHost();
    constexpr int kSlot = 1;
    // The bits an update pass for the slot writes, without full replication.
    const auto updateBits = [](auto& object) {
        // Each call has its own buffer and stream, so the offset returned is the size of that pass
        // alone.
        uint8_t buffer[4096] = {};
        cOutStream out(buffer, sizeof(buffer));
        gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateWrite, &out);
        visitor.SetFullReplication(false);
        // What the peer already holds is tracked by slot, so the passes must name the slot whose
        // message arrives later.
        visitor.SetNetConnection(kSlot);
        object.Replicate(&visitor);
        return out.GetCurrentOffset();
    };
    gcPlayer& player = gcPlayer::s_players[3];
    // An entity gives the player something to send once and then leave out.
    player.SetEntity(cHandleT<gcEntity>(Placed(0)));
    gcGame& game = *gcGame::s_pGame;
    const int firstGame = updateBits(game);
    const int firstPlayer = updateBits(player);
    const int firstMap = updateBits(*map);
    // The peer is believed to hold what went: the next pass sends less.
    gcReplicationGroup::AdvanceUpdateCount();
    EXPECT_LE(updateBits(game), firstGame);
    // Only the player must shrink; the game and the map may write as much as before.
    EXPECT_LT(updateBits(player), firstPlayer);
    EXPECT_LE(updateBits(*map), firstMap);

    // The message came on slot 1's handle (the connection has gone).
    Receive<gcMsgCinematicEnded>(Wire(), 0x00ABC100u | kSlot);
    gcReplicationGroup::AdvanceUpdateCount();
    // Equal to the first pass again: all that was noted as held by slot 1 is forgotten.
    EXPECT_EQ(updateBits(game), firstGame);
    EXPECT_EQ(updateBits(player), firstPlayer);
    EXPECT_EQ(updateBits(*map), firstMap);
    EXPECT_FALSE(gcEntity::IsInitialReplicationCompleted(kSlot));
    player.SetEntity(cHandleT<gcEntity>());
}

TEST_F(GameMessagesTest, HostilePayloadsAreDroppedCountedAndApplyNothing)
{
    using R = gcNetEntityReceive;
    const nwConnectionHandle host = BeClient();
    // A name as the wire carries it, whatever its length.
    const auto movieNamed = [](const std::string& name, float parameter = 0.0f) {
        Wire wire;
        // 512 bytes leave room for the longest row, whose 200 characters take 200 bytes.
        wire.bytes.assign(512, 0);
        cOutStream out(wire.bytes.data(), 512);
        out.Write(static_cast<unsigned>(name.size()), 16, true);
        // The cast to signed char keeps each value within a signed 8-bit field even where plain
        // char is unsigned.
        for (char c : name)
            out.Write(static_cast<int>(static_cast<signed char>(c)), 8, false);
        out.Write(true);
        cHandle().Write(out);
        cHandle().Write(out);
        out.Write(parameter, true);
        // Trimmed to what was written, so the reader does not see the unused zeros as payload.
        wire.bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return wire;
    };
    gcMsgPlayCinematic nanParameter;
    nanParameter.m_bStreamed = true;
    // The stage keeps its default, as stage 0 would be sent as a single bit without the parameter.
    nanParameter.m_fParameter = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        Wire wire;
        bool movie;
    } rows[] = {
        {"a movie outside the movie folder", movieNamed("../x"), true},
        {"a movie in a sub-folder", movieNamed("a/b"), true},
        {"a movie of 200 characters", movieNamed(std::string(200, 'm')), true},
        {"a movie named ..", movieNamed(".."), true},
        {"a movie with no name", movieNamed(""), true},
        {"a movie parameter that is not a number", movieNamed("intro", std::numeric_limits<float>::quiet_NaN()),
         true},
        {"a cinematic parameter that is not a number", Encode(nanParameter), false},
    };
    for (const auto& row : rows)
    {
        // The counter runs on through the rows, so each one is measured against its own start.
        const uint64_t before = Dropped(R::kDropRefusedValue);
        if (row.movie)
        {
            const auto got = Receive<gcMsgPlayMovie>(row.wire, host);
            // The unnamed movie would pass this either way; for that row the drop count decides.
            EXPECT_TRUE(got.m_name.IsEmpty()) << row.what;
        }
        else
        {
            Receive<gcMsgPlayCinematic>(row.wire, host);
        }
        EXPECT_EQ(Dropped(R::kDropRefusedValue), before + 1) << row.what;
    }
    // The length is passed separately; the backslash name below is three characters once its
    // escape is read.
    EXPECT_TRUE(gcMsgPlayMovie::IsPlainName("intro_01", 8));
    EXPECT_FALSE(gcMsgPlayMovie::IsPlainName("c:x", 3));
    EXPECT_FALSE(gcMsgPlayMovie::IsPlainName("a\\b", 3));

    // Host-only kinds from anyone but the server connection are dropped
    // (the common sender rule).
    const nwConnectionHandle stranger = socket.Open(2);
    const uint64_t wrongSender = gcNetReceive::GetDropCount(gcNetReceive::kDropWrongSender);
    cSetRandomSeed(9, 0);
    const Wire seed = Encode(gcMsgSynchronize());
    const unsigned next = cRand();
    cSetRandomSeed(9, 0);
    // Leaves the generator one draw past the seed. Had the stranger's message been applied, the
    // last draw would be the first number of seed 9 again and equal next.
    cRand();
    Receive<gcMsgSynchronize>(seed, stranger);
    Receive<gcMsgPlayMovie>(Encode(gcMsgPlayMovie(cName("intro"), true)), stranger);
    Receive<gcMsgUpdateGameState>(Encode(gcMsgUpdateGameState(true)), stranger);
    // One drop for each of the three messages above.
    EXPECT_EQ(gcNetReceive::GetDropCount(gcNetReceive::kDropWrongSender), wrongSender + 3);
    EXPECT_NE(cRand(), next) << "the generator was not reseeded";
}
} // namespace
