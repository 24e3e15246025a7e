// The running map's cinematics: ordinary cinematics played and chained;
// streamed cinematics requested, held to their 30th frame, started, chained
// to a background-loaded successor, cancelled and retired; deletion by
// owner, removal from the world, the factories the map and a region list;
// and the look-ups of pointers into the loading memory and its halves.
#include "core/cCommandLine.h"
#include "core/cManager.h"
#include "game/camera/gcCinematic.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/camera/gcStreamedCinematicConfig.h"
#include "game/camera/gcStreamedCinematicConfigGroup.h"
#include "game/runtime/gcRegion.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/script/gcEventDisable.h"
#include "game/save/gcReplicationVisitor.h"
#include "game/ui/gcUIDialog.h"
#include "game/save/gcGameSettings.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TestUI.h"
#include "tools/objectfile/CinematicFiles.h"
#include "tools/objectfile/RegionFiles.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace gcMapStreamedCinematicTestNs
{
constexpr cGUID kA(0xA0, 1);
constexpr cGUID kB(0xA0, 2);
constexpr cGUID kFull(0xF0, 1);
constexpr cGUID kFull2(0xF0, 2);
constexpr cGUID kCancel(0xCA, 1);
// Has a configuration but no file, so a request for it is accepted and its load then fails.
constexpr cGUID kMissing(0xDE, 1);
// Has neither a configuration nor a file, so a request for it changes nothing.
constexpr cGUID kUnknown(0x99, 9);
constexpr cGUID kRegionGuid(0x4E, 7);
// Has a file but no entry in the game's configurations; the region loaded in the deletion test
// brings one.
constexpr cGUID kRegionCinematic(0x4E, 8);

using gcMapFlags = uint32_t;
// The flags NewMap starts with. Tests compare the full flag word, so this bit is part of what they
// expect.
constexpr gcMapFlags kRun = gcMap::kFlagRunning;
// What a first accepted request sets. The playing flag is among them, so it does not show that a
// playback exists yet.
constexpr gcMapFlags kPending = gcMap::kFlagCinematicToLoad | gcMap::kFlagCinematicNotStarted |
                                gcMap::kFlagCinematicPlaying;

std::string Log()
{
    // Gives the tags in the order they were recorded, separated by spaces, for example "21 22".
    return cTestRecordAction::LogTags();
}

class MapStreamedCinematicTest : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        m_config->m_nRegionBudget = 0x40000;
        m_config->m_nDynamicInstanceBudget = 0x20000;
        // The slot index is static and outlives a test. With 0 current, the first cinematic of a
        // test is built in slot 1.
        gcStreamedCinematic::SetCurrentSlot(0);
        m_game = MakeGame();
        NewMap();
        // These files cannot be cancelled, which matters for chaining: a request behind one of
        // them waits, while one behind kCancel replaces it.
        for (const cGUID& guid : {kA, kB, kFull, kFull2, kRegionCinematic})
            WriteCinematic(guid, false);
        WriteCinematic(kCancel, true);
        // The group has to be in the game's list for look-ups by GUID to find its configurations,
        // and it has to exist before AddConfig appends to it.
        m_configs = new (&m_pool) gcStreamedCinematicConfigGroup(m_game);
        m_game->GetStreamedCinematicConfigGroups().SetSize(1);
        m_game->GetStreamedCinematicConfigGroups().Set(0, m_configs);
        AddConfig(kA, false, false);
        AddConfig(kB, false, false);
        // The two full-screen ones load into halves of the loading pool, so one can load while the
        // other plays. kA, kB and kCancel take the whole pool.
        AddConfig(kFull, true, true);
        AddConfig(kFull2, true, true);
        AddConfig(kCancel, false, false);
        AddConfig(kMissing, false, false);
        cTestRecordAction::ClearLog();
    }

    void TearDown() override
    {
        // The order matters: the loader's thread may still be building into memory that the base
        // teardown frees, so it is waited for first, and its result is dropped next.
        gcBackgroundLoader::Get().WaitForIdle();
        gcBackgroundLoader::Get().ClearStreamedCinematic();
        // Clears what a test left set; the one that starts a cinematic during a restore relies on
        // this.
        m_game->GetSettings().SetRequestFlags(0);
        GamePhaseFixture::TearDown();
        // The list heads are static, and without this they would carry pointers from this test
        // into the next.
        gcCinematicInstance::s_pFirstActive = nullptr;
        gcCinematicInstance::s_pFirstDestroy = nullptr;
        gcStreamedCinematic::SetCurrentSlot(0);
        cTestRecordAction::ClearLog();
    }

    void NewMap()
    {
        // Tests call this again for a clean start. On the first call there may be no map, and
        // deleting null does nothing.
        delete gcMap::s_pMap;
        m_map = cPoolNew<gcMap>(&m_mapPool, m_game, gcConfig::kRegionPreset1);
        // Replaces the whole flag word, so the requests of an earlier map leave no bit behind.
        m_map->SetMapFlags(kRun);
    }

    void WriteCinematic(const cGUID& guid, bool cancellable)
    {
        // The file is stored under the path that belongs to its type and GUID. A later call can
        // supply a file that was absent, as the retry test does for kMissing.
        CinematicWriter::Cinematic cinematic;
        cinematic.cancellable = cancellable;
        // One event late enough that the playback lasts.
        cinematic.events.push_back({});
        cinematic.events.back().time = 6000;
        m_disc.Write(StoredWriter::PathOf(gcStreamedCinematic::Type(), guid),
                     CinematicWriter::StreamedCinematicFile(guid.m_high, guid.m_low, cinematic));
    }

    gcStreamedCinematicConfig* AddConfig(const cGUID& guid, bool fullscreen, bool background)
    {
        auto* config = new (&m_pool) gcStreamedCinematicConfig(m_configs);
        config->SetCinematic(guid);
        config->SetFullscreen(fullscreen);
        config->SetHalfPool(background);
        cBaseArrayT<gcStreamedCinematicConfig>& configs = m_configs->GetConfigs();
        // The array grows first and the new last place is filled next: with two entries the size
        // becomes 3 and index 2 is set.
        configs.SetSize(configs.GetSize() + 1);
        configs.Set(configs.GetSize() - 1, config);
        return config;
    }
    // The search covers more than m_configs: the region test finds a configuration that came with
    // a region.
    gcStreamedCinematicConfig* Config(const cGUID& guid) { return gcGame::FindStreamedCinematicAll(guid); }

    // The game event runs a record action tagged with its number.
    void Record(gcGame::gcGameEvent event)
    {
        // The tag equals the event's number, which is why the expected logs read 21 for played, 22
        // for started, 24 for ended and 25 for chained.
        ScriptBuild::Append(m_game->GetEvent(event).GetActions(), {ScriptBuild::Record(&m_pool, event)});
    }

    // One map frame's handling; the loader's thread is waited for unless it
    // is meant to be busy.
    void Frame(bool waitForLoader = true)
    {
        // The wait comes after the map's pass, so a load begun in this frame is complete by the
        // next one. A test that holds the drive has to pass false, since the loader would not
        // become idle.
        m_map->HandleStreamedCinematicLoading();
        if (waitForLoader)
            gcBackgroundLoader::Get().WaitForIdle();
    }
    // Frames until the current streamed cinematic is guid with an instance;
    // the number of frames, or -1 after limit.
    int FramesUntilPlaying(const cGUID& guid, int limit = 100)
    {
        // Counting starts at 1, so the result is the number of passes made, including the one that
        // started the playback.
        for (int frame = 1; frame <= limit; ++frame)
        {
            Frame();
            const gcStreamedCinematic* current = gcStreamedCinematic::Get();
            // Being current is not enough: during a restore a streamed cinematic becomes current
            // without an instance.
            if (current && current->GetGUID() == guid && current->GetInstance())
                return frame;
        }
        // Negative, so that a caller's check for more than zero fails.
        return -1;
    }
    // The current streamed cinematic's instance ends, as its last update
    // would end it; the map deletes it after its pass.
    void FinishCurrent()
    {
        gcStreamedCinematic* current = gcStreamedCinematic::Get();
        ASSERT_NE(current, nullptr);
        ASSERT_NE(current->GetInstance(), nullptr);
        current->GetInstance()->Stop(false);
        // Stop(false) leaves the instance on the list of those to be destroyed. Deleting an
        // instance takes it off that list, which is what lets this loop end.
        while (gcCinematicInstance* done = gcCinematicInstance::s_pFirstDestroy)
            delete done;
    }

    gcGame* m_game = nullptr;
    gcMap* m_map = nullptr;
    gcStreamedCinematicConfigGroup* m_configs = nullptr;
    // Kept apart from m_pool, so that NewMap can delete a map and build the next one without
    // touching the configurations and script actions that live in m_pool.
    cDynamicMemPool m_mapPool{"test map", 2 * 1024 * 1024, 0};
};

// ---------------------------------------------------------------------------
// Slots

TEST_F(MapStreamedCinematicTest, ANewOneTakesTheSlotThatIsNotCurrentAndTheQueriesNeedAMap)
{
    cDynamicMemPool pool("slots", 64 * 1024, 0);
    for (int current : {0, 1})
    {
        // Both values are tried, as the new one takes slot 1 - current: slot 1 with 0 current,
        // slot 0 with 1 current.
        gcStreamedCinematic::SetCurrentSlot(current);
        auto* cinematic = cPoolNew<gcStreamedCinematic>(&pool, nullptr, false);
        ASSERT_NE(cinematic, nullptr);
        EXPECT_EQ(cinematic->GetSlot(), 1 - current);
        EXPECT_EQ(gcStreamedCinematic::GetInSlot(1 - current), cinematic);
        EXPECT_EQ(gcStreamedCinematic::Get(), nullptr) << "not current until started";
        delete cinematic;
        // Deleting the object empties its slot, so no one has to clear the slot by hand.
        EXPECT_EQ(gcStreamedCinematic::GetInSlot(1 - current), nullptr);
    }
    m_map->SetMapFlags(0x4000 | 0x1000 | 0x2000 | 0x8000);
    EXPECT_TRUE(gcStreamedCinematic::IsFullscreenPlaying());
    EXPECT_TRUE(gcStreamedCinematic::IsFullscreenInProgress());
    EXPECT_TRUE(gcStreamedCinematic::HasFullscreenStarted());
    // Only 0x4000 is taken away, and that alone turns both queries false.
    m_map->SetMapFlags(0x1000 | 0x2000 | 0x8000);
    EXPECT_FALSE(gcStreamedCinematic::IsFullscreenInProgress());
    EXPECT_FALSE(gcStreamedCinematic::HasFullscreenStarted());
    // All the flags are set again before the map goes, so the false answers below come from there
    // being no map and not from a cleared flag.
    m_map->SetMapFlags(0x4000 | 0x1000 | 0x2000 | 0x8000);
    delete m_map;
    m_map = nullptr;
    EXPECT_FALSE(gcStreamedCinematic::IsFullscreenPlaying());
    EXPECT_FALSE(gcStreamedCinematic::IsFullscreenInProgress());
    EXPECT_FALSE(gcStreamedCinematic::HasFullscreenStarted());
}

// ---------------------------------------------------------------------------
// Requests

TEST_F(MapStreamedCinematicTest, RequestsArePendingQueuedDroppedOrReplaced)
{
    Record(gcGame::kOnStreamedCinematicPlayed);
    struct Row
    {
        const char* name;
        std::vector<cGUID> requests;
        // An empty GUID stands for no configuration pending.
        cGUID pending;
        cGUID queued;
        // Compared with the whole flag word, so a bit that is set without being listed fails the
        // row too.
        gcMapFlags flags;
        const char* played; // the Played events
    };
    const gcMapFlags full = gcMap::kFlagFullscreenCinematic;
    const gcMapFlags queuedFull = gcMap::kFlagQueuedFullscreen;
    // A request that becomes pending logs 21. One that queues behind a full-screen one logs it as
    // well unless it is full-screen itself. So kFull, kA, kB gives three: kFull is pending, kA is
    // queued, kB takes the place of kA. A repeated or dropped request logs nothing.
    const Row rows[] = {
        {"first", {kA}, kA, {}, kRun | kPending, "21"},
        {"first full-screen", {kFull}, kFull, {}, kRun | kPending | full, "21"},
        {"the pending GUID again", {kA, kA}, kA, {}, kRun | kPending, "21"},
        {"the queued GUID again", {kA, kB, kB}, kA, kB, kRun | kPending, "21"},
        {"no configuration", {kUnknown}, {}, {}, kRun, ""},
        {"full-screen behind full-screen", {kFull, kFull2}, kFull, kFull2, kRun | kPending | full | queuedFull, "21"},
        {"a queued full-screen one drops the next", {kFull, kFull2, kA}, kFull, kFull2,
         kRun | kPending | full | queuedFull, "21"},
        {"not full-screen behind full-screen", {kFull, kA}, kFull, kA, kRun | kPending | full, "21 21"},
        {"a queued one that is not full-screen is replaced", {kFull, kA, kB}, kFull, kB, kRun | kPending | full,
         "21 21 21"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A fresh map for each row, because the pending and queued requests belong to the map.
        NewMap();
        cTestRecordAction::ClearLog();
        // No frame passes between the requests, so nothing is loaded and the rows show the effect
        // of the requests alone.
        for (const cGUID& guid : row.requests)
            m_map->QueueStreamedCinematic(guid);
        const gcStreamedCinematicConfig* pending = m_map->GetPendingStreamedCinematic();
        EXPECT_EQ(pending ? pending->GetCinematic() : cGUID(), row.pending);
        EXPECT_EQ(m_map->GetQueuedStreamedCinematic(), row.queued);
        EXPECT_EQ(m_map->GetMapFlags(), row.flags);
        EXPECT_EQ(Log(), row.played);
    }
}

// With actions, "OnStreamedCinematicCanPlay" decides by its result, and
// refuses every request while events are disabled.
class MapCanPlayTest : public MapStreamedCinematicTest, public ::testing::WithParamInterface<float>
{
};

TEST_P(MapCanPlayTest, DecidesByItsResultAndRefusesWhileEventsAreDisabled)
{
    const float answer = GetParam();
    // The record action runs before the return, so the log shows whether the event ran, whatever
    // it answers.
    ScriptBuild::Append(m_game->GetEvent(gcGame::kOnStreamedCinematicCanPlay).GetActions(),
                        {ScriptBuild::Record(&m_pool, 20), ScriptBuild::Return(&m_pool, answer)});
    {
        // Events are off for as long as this object lives, which is why the request sits in a
        // block of its own.
        gcEventDisable off;
        m_map->QueueStreamedCinematic(kA);
    }
    EXPECT_EQ(m_map->GetPendingStreamedCinematic(), nullptr);
    EXPECT_EQ(m_map->GetMapFlags(), kRun);
    // The empty log shows that the request was refused without running the event, even in the case
    // where it would have answered yes.
    EXPECT_EQ(Log(), "");

    m_map->QueueStreamedCinematic(kA);
    // The same request as before is now decided by the answer: 1 makes it pending, 0 leaves
    // nothing pending.
    EXPECT_EQ(m_map->GetPendingStreamedCinematic(), answer != 0.0f ? Config(kA) : nullptr);
    EXPECT_EQ(Log(), "20");
}
INSTANTIATE_TEST_SUITE_P(Answers, MapCanPlayTest, ::testing::Values(1.0f, 0.0f));

// ---------------------------------------------------------------------------
// Loading and starting

TEST_F(MapStreamedCinematicTest, ALoadOfFiveFramesStartsOnTheThirtiethFrameOrAtOnceWhenHurried)
{
    Record(gcGame::kOnStreamedCinematicStarted);
    // Both passes hold the load for five frames; they differ in whether the loader is told to
    // hurry once it is done.
    for (bool hurry : {false, true})
    {
        SCOPED_TRACE(hurry ? "hurried" : "held");
        NewMap();
        // A new map does not empty the slots, which are static, so the cinematic the first pass
        // left playing is removed here.
        gcStreamedCinematic::Delete(nullptr);
        cTestRecordAction::ClearLog();
        m_map->QueueStreamedCinematic(kA);
        Frame(); // a frame's pause before the loader starts
        EXPECT_FALSE(m_map->GetFlag(gcMap::kFlagCinematicInProgress));
        // Holds the drive, so that the load begun in the next frame cannot finish until the status
        // changes. The frames up to then must not wait for the loader.
        DVDHostSetDriveStatus(DVD_STATE_COVER_CLOSED);
        Frame(false);
        ASSERT_TRUE(m_map->GetFlag(gcMap::kFlagCinematicInProgress)) << "the loader started";
        int frames = 0;
        for (; frames < 5; ++frames)
        {
            Frame(false);
            EXPECT_TRUE(gcBackgroundLoader::Get().IsBusy());
        }
        // Lets the held load finish. Waiting here makes it certain that the loading is done, so
        // what delays the start from now on is the hold and not the disc.
        DVDHostSetDriveStatus(DVD_STATE_END);
        gcBackgroundLoader::Get().WaitForIdle();
        if (hurry)
            gcBackgroundLoader::Get().SetHurry(true);
        const int more = FramesUntilPlaying(kA);
        ASSERT_GT(more, 0);
        // Held, the start needs 25 frames more after the five busy ones, 30 in all. Hurried, the
        // very next frame starts it, which makes 5 + 1 = 6.
        EXPECT_EQ(frames + more, hurry ? 6 : 30) << "frames after the load began";
        EXPECT_EQ(Log(), "22");
        // Compared with kPending, the bits for a load to do and for not started are gone, and the
        // one for in progress has come.
        EXPECT_EQ(m_map->GetMapFlags(), kRun | gcMap::kFlagCinematicPlaying | gcMap::kFlagCinematicInProgress);
        EXPECT_EQ(m_map->GetPendingStreamedCinematic(), nullptr);
        // The map has taken the finished cinematic over, so the loader holds nothing that it would
        // hand out twice.
        EXPECT_EQ(gcBackgroundLoader::Get().GetStreamedCinematic(), nullptr) << "taken";
    }
}

TEST_F(MapStreamedCinematicTest, AFailedLoadStopsBeingDrivenAndIsStartedAgainOnALaterFrame)
{
    // The configuration exists, so the request itself is accepted; the missing file shows up when
    // the loader tries to read it.
    m_map->QueueStreamedCinematic(kMissing);
    Frame();
    Frame(); // the loader starts and fails
    Frame();
    EXPECT_FALSE(m_map->GetFlag(gcMap::kFlagCinematicLoading)) << "the waits that drive the handler end";
    EXPECT_FALSE(gcBackgroundLoader::Get().HasFailed());
    // Has to return although the request is still pending: the loading flag is clear, so there is
    // nothing to wait for.
    m_map->WaitForBackgroundLoad();
    EXPECT_EQ(m_map->GetPendingStreamedCinematic(), Config(kMissing)) << "still pending";

    // From here on the file exists, and the request that was kept can succeed without being made
    // again.
    WriteCinematic(kMissing, false);
    Frame(); // a frame's pause
    Frame();
    EXPECT_NE(gcBackgroundLoader::Get().GetStreamedCinematic(), nullptr) << "tried again two frames later";
    // The limit of 40 leaves room for the hold of 30 frames.
    EXPECT_GT(FramesUntilPlaying(kMissing, 40), 0);
}

// A full-screen one ends without a chain (the queued one is not full-screen):
// the sequence ends, its content goes, then the object, then the queued
// request is asked afresh and starts.
TEST_F(MapStreamedCinematicTest, AFinishedOneIsRemovedThenDeletedThenTheQueuedOneIsAskedAfreshAndStarts)
{
    Record(gcGame::kOnStreamedCinematicPlayed);
    Record(gcGame::kOnStreamedCinematicStarted);
    Record(gcGame::kOnStreamedCinematicEnded);
    Record(gcGame::kOnStreamedCinematicChained);
    m_map->QueueStreamedCinematic(kFull);
    ASSERT_GT(FramesUntilPlaying(kFull), 0);
    gcStreamedCinematic* first = gcStreamedCinematic::Get();
    // The slot is noted now because the object is deleted below, after which its pointer must not
    // be followed.
    const int slot = first->GetSlot();
    // kA needs the whole loading pool while kFull still plays from it, so it cannot be loaded
    // ahead and stays queued.
    m_map->QueueStreamedCinematic(kA);
    Frame();
    EXPECT_EQ(m_map->GetQueuedStreamedCinematic(), kA) << "not loaded in the background: it waits";
    EXPECT_FALSE(m_map->IsStreamedCinematicChained());

    FinishCurrent();
    EXPECT_TRUE(first->IsRemovePending());
    EXPECT_FALSE(m_map->GetFlag(gcMap::kFlagCinematicPlaying | gcMap::kFlagCinematicInProgress |
                                gcMap::kFlagFullscreenStarted));
    // Each of the next three passes does one step: the first takes the content out of the world,
    // the second deletes the object, the third turns the queued request into a pending one.
    Frame();
    EXPECT_EQ(gcStreamedCinematic::Get(), first) << "its content goes first";
    EXPECT_FALSE(first->IsRemovePending());
    Frame();
    EXPECT_EQ(gcStreamedCinematic::GetInSlot(slot), nullptr) << "then the object";
    EXPECT_EQ(m_map->GetQueuedStreamedCinematic(), kA);
    Frame();
    EXPECT_EQ(m_map->GetQueuedStreamedCinematic(), cGUID()) << "asked afresh";
    EXPECT_EQ(m_map->GetPendingStreamedCinematic(), Config(kA));
    ASSERT_GT(FramesUntilPlaying(kA), 0);
    // In order: kFull played and started, kA accepted into the queue, kFull ended, kA played once
    // more as it is asked afresh, kA started.
    EXPECT_EQ(Log(), "21 22 21 24 21 22");
}

// Behind one that is not cancellable, a queued request of the same screen
// mode makes the end a hand-over: the next one starts as chained.
TEST_F(MapStreamedCinematicTest, AQueuedRequestOfTheSameModeIsAHandOver)
{
    Record(gcGame::kOnStreamedCinematicStarted);
    Record(gcGame::kOnStreamedCinematicEnded);
    Record(gcGame::kOnStreamedCinematicChained);
    m_map->QueueStreamedCinematic(kA);
    ASSERT_GT(FramesUntilPlaying(kA), 0);
    m_map->QueueStreamedCinematic(kB);
    // Neither kA nor kB is full-screen, and the hand-over is decided as soon as kB is queued,
    // before kA ends.
    EXPECT_TRUE(m_map->IsStreamedCinematicChained());
    FinishCurrent();
    // The sequence is still running although no instance plays at this moment, because the
    // successor has yet to load.
    EXPECT_TRUE(m_map->GetFlag(gcMap::kFlagCinematicPlaying | gcMap::kFlagCinematicInProgress));
    ASSERT_GT(FramesUntilPlaying(kB), 0);
    EXPECT_TRUE(gcStreamedCinematic::Get()->GetInstance()->IsChained());
    // No 24 for the end of kA, and 25 in place of a second 22: the change-over is reported as one
    // event.
    EXPECT_EQ(Log(), "22 25");
}

TEST_F(MapStreamedCinematicTest, ABackgroundSuccessorChainsKeepingTheSequenceFlags)
{
    Record(gcGame::kOnStreamedCinematicStarted);
    // The ending and ended events are recorded so that their absence from the final log proves
    // something.
    Record(gcGame::kOnStreamedCinematicEnding);
    Record(gcGame::kOnStreamedCinematicEnded);
    Record(gcGame::kOnStreamedCinematicChained);
    m_map->QueueStreamedCinematic(kFull);
    ASSERT_GT(FramesUntilPlaying(kFull), 0);
    // These four flags describe the sequence as a whole and have to survive the change from one
    // cinematic to the next.
    const gcMapFlags sequence = gcMap::kFlagCinematicPlaying | gcMap::kFlagCinematicInProgress |
                                gcMap::kFlagFullscreenCinematic | gcMap::kFlagFullscreenStarted;
    EXPECT_EQ(m_map->GetMapFlags(), kRun | sequence);
    gcStreamedCinematic* first = gcStreamedCinematic::Get();

    // Both are full-screen and use half of the pool, so the successor can load beside the one that
    // plays.
    m_map->QueueStreamedCinematic(kFull2);
    Frame();
    EXPECT_EQ(m_map->GetPendingStreamedCinematic(), Config(kFull2)) << "promoted while the first plays";
    EXPECT_TRUE(m_map->IsStreamedCinematicChained());
    gcBackgroundLoader::Get().SetHurry(true);
    // The flag for a load to do clears once the map has taken the successor. The bound of 40
    // frames keeps a load that never completes from hanging the test.
    for (int i = 0; i < 40 && m_map->GetFlag(gcMap::kFlagCinematicToLoad); ++i)
        Frame();
    // The free slot is the one that is not current, and the first cinematic is still the current
    // one.
    gcStreamedCinematic* second = gcStreamedCinematic::GetInSlot(gcStreamedCinematic::GetFreeSlot());
    ASSERT_NE(second, nullptr) << "loaded into the other slot";
    EXPECT_EQ(gcStreamedCinematic::Get(), first) << "waits for the first";

    FinishCurrent();
    // Checked before any further pass: ending the first one must not clear the sequence flags, not
    // even until the next frame.
    EXPECT_EQ(m_map->GetMapFlags() & sequence, sequence);
    Frame(); // removal
    Frame(); // deletion, and the waiting one starts at once
    EXPECT_EQ(gcStreamedCinematic::Get(), second);
    ASSERT_NE(second->GetInstance(), nullptr);
    EXPECT_TRUE(second->GetInstance()->IsChained());
    EXPECT_EQ(m_map->GetMapFlags() & sequence, sequence);
    // The start of the first and the chaining of the second, with no ending or ended in between.
    EXPECT_EQ(Log(), "22 25");
}

TEST_F(MapStreamedCinematicTest, ACancellableOneIsReplacedWhenLoadedAndStoppedWhenPlaying)
{
    // Loaded and waiting: the request queued meanwhile replaces it.
    m_map->QueueStreamedCinematic(kCancel);
    // The first pass is the pause before a load and the second runs the load, so kCancel is loaded
    // but not started when the next request comes.
    Frame();
    Frame();
    m_map->QueueStreamedCinematic(kA);
    EXPECT_EQ(m_map->GetQueuedStreamedCinematic(), kA);
    gcBackgroundLoader::Get().SetHurry(true);
    // One pass both deletes the loaded cinematic and makes the queued request pending.
    Frame();
    EXPECT_EQ(gcStreamedCinematic::GetInSlot(0), nullptr);
    EXPECT_EQ(gcStreamedCinematic::GetInSlot(1), nullptr) << "the loaded one is deleted";
    EXPECT_EQ(m_map->GetPendingStreamedCinematic(), Config(kA));
    gcBackgroundLoader::Get().SetHurry(true);
    ASSERT_GT(FramesUntilPlaying(kA), 0);
    FinishCurrent();
    // Two passes retire the finished one, the first its content and the second the object, which
    // leaves both slots free for the second half.
    Frame();
    Frame();
    ASSERT_EQ(gcStreamedCinematic::Get(), nullptr);

    // Playing: a new request stops it, and it stays until the map retires it.
    m_map->QueueStreamedCinematic(kCancel);
    gcBackgroundLoader::Get().SetHurry(true);
    ASSERT_GT(FramesUntilPlaying(kCancel), 0);
    gcStreamedCinematic* playing = gcStreamedCinematic::Get();
    m_map->QueueStreamedCinematic(kB);
    EXPECT_EQ(gcStreamedCinematic::Get(), playing) << "stopped, not deleted";
    // The instance is gone within the call that queued kB, without a frame in between.
    EXPECT_EQ(playing->GetInstance(), nullptr);
    EXPECT_TRUE(playing->IsFinished());
    // kB does not have to queue: stopping the cancellable one makes way for it at once, even
    // though its object still fills a slot.
    EXPECT_EQ(m_map->GetPendingStreamedCinematic(), Config(kB));
}

TEST_F(MapStreamedCinematicTest, AStartDuringARestoreAddsNoInstance)
{
    m_map->QueueStreamedCinematic(kA);
    // Set after the request is made, so the request is handled as usual and only the start falls
    // into the restore.
    m_game->GetSettings().SetRequestFlags(gcGameSettings::kRestoreRunning);
    gcBackgroundLoader::Get().SetHurry(true);
    // FramesUntilPlaying would not do here, since it waits for an instance and this case has none.
    for (int i = 0; i < 5 && !gcStreamedCinematic::Get(); ++i)
    {
        Frame();
        // Asked for on every pass, so it is in force whichever pass finds the load done.
        gcBackgroundLoader::Get().SetHurry(true);
    }
    const gcStreamedCinematic* current = gcStreamedCinematic::Get();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetGUID(), kA);
    // The cinematic is current but nothing plays. Leaving the instance out gives the state record
    // room to rebuild the playback itself.
    EXPECT_EQ(current->GetInstance(), nullptr);
    EXPECT_EQ(gcCinematicInstance::s_pFirstActive, nullptr);
}

// A full-screen one loading between sequences (0x1000 clear) is waited for
// once the loader has been busy for 30 frames: that frame returns with it
// started.
TEST_F(MapStreamedCinematicTest, AFullscreenLoadBetweenSequencesBlocksAfterThirtyBusyFrames)
{
    // The state is set by hand because a request would also set kFlagCinematicPlaying and
    // kFlagCinematicNotStarted, and this case needs a load outside a sequence.
    m_map->SetPendingStreamedCinematic(Config(kFull));
    m_map->SetMapFlags(kRun | gcMap::kFlagCinematicToLoad | gcMap::kFlagFullscreenCinematic);
    Frame();
    // The load stays busy until the helper thread releases the drive.
    DVDHostSetDriveStatus(DVD_STATE_COVER_CLOSED);
    Frame(false);
    ASSERT_TRUE(gcBackgroundLoader::Get().IsBusy());
    std::atomic<bool> last{false};
    // The release has to come from another thread, since the main thread will be blocked inside
    // the pass. The short sleep gives it time to get there, so that the pass really meets a busy
    // loader.
    std::thread drive([&] {
        while (!last.load())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        DVDHostSetDriveStatus(DVD_STATE_END);
    });
    // Runs 29 passes, frame 1 to 29. Each must return with nothing started, which leaves the
    // thirtieth to be the one that blocks.
    for (int frame = 1; frame < gcMap::kStreamedCinematicHoldFrames; ++frame)
    {
        Frame(false);
        EXPECT_EQ(gcStreamedCinematic::Get(), nullptr) << frame;
    }
    // Raised before the blocking pass begins; set after it, the helper would never release the
    // drive and the pass would not return.
    last = true;
    Frame(false); // the thirtieth busy frame waits
    // Joined ahead of the assertion below, which may leave the function: destroying a thread that
    // is still joinable ends the program.
    drive.join();
    const gcStreamedCinematic* current = gcStreamedCinematic::Get();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetGUID(), kFull);
    EXPECT_NE(current->GetInstance(), nullptr);
    EXPECT_FALSE(m_map->GetFlag(gcMap::kFlagCinematicLoading));
}

// The loader's thread builds the successor into the free slot while the
// main thread goes on handling the map, reading the slots and starting and
// stopping ordinary playbacks (run under the thread sanitizer).
TEST_F(MapStreamedCinematicTest, TheLoaderThreadFillsTheFreeSlotWhileTheMainThreadHandlesAndStopsInstances)
{
    m_map->QueueStreamedCinematic(kFull);
    ASSERT_GT(FramesUntilPlaying(kFull), 0);
    gcStreamedCinematic* first = gcStreamedCinematic::Get();
    // An ordinary cinematic gives the main thread playbacks to start and stop that have nothing to
    // do with the two streamed ones.
    auto* ordinary = new (&m_pool) gcCinematic();
    ordinary->SetGUID(cGUID(0xC0, 3));
    cManager::Add(ordinary);

    m_map->QueueStreamedCinematic(kFull2);
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    int passes = 0;
    // Both parts are needed: the flag shows that the map has finished with the load, the slot
    // shows that the load produced an object.
    const auto loaded = [&] {
        return !m_map->GetFlag(gcMap::kFlagCinematicToLoad) &&
               gcStreamedCinematic::GetInSlot(gcStreamedCinematic::GetFreeSlot()) != nullptr;
    };
    for (int frame = 0; frame < 200 && !loaded(); ++frame)
    {
        // Not waiting is the point here: the two threads have to overlap.
        Frame(false);
        // Runs at least once per frame, so the passes are counted even if the loader is idle, and
        // goes on for as long as it is busy.
        do
        {
            const int free = gcStreamedCinematic::GetFreeSlot();
            const gcStreamedCinematic* waiting = gcStreamedCinematic::GetInSlot(free);
            // An object seen in the slot has to know its own slot already; one that was published
            // half built could give another number.
            EXPECT_TRUE(!waiting || waiting->GetSlot() == free);
            EXPECT_EQ(gcStreamedCinematic::Get(), first);
            gcCinematicInstance* instance = gcMap::PlayCinematic(ordinary, cHandle(), 0.0f, true);
            ASSERT_NE(instance, nullptr);
            // The playback ends in the pass that started it, so the many passes do not build up
            // active instances.
            instance->Stop(true);
            ++passes;
        } while (loader.IsBusy());
        loader.SetHurry(true);
    }
    // Guards against the loop being skipped, in which case the checks inside it would have proved
    // nothing.
    EXPECT_GT(passes, 0);
    gcStreamedCinematic* second = gcStreamedCinematic::GetInSlot(gcStreamedCinematic::GetFreeSlot());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetGUID(), kFull2);
    FinishCurrent();
    Frame();
    Frame();
    // Two passes after the end of the first, the object built by the loader's thread is the
    // current one, so it was handed over intact.
    EXPECT_EQ(gcStreamedCinematic::Get(), second);
    // The cinematic is registered with the manager, so it is deleted explicitly here and not left
    // to its pool.
    delete ordinary;
}

// ---------------------------------------------------------------------------
// Ordinary cinematics

TEST_F(MapStreamedCinematicTest, PlayCinematicChainsOntoTheInitiatorsOrdinaryInstanceOnly)
{
    auto* first = new (&m_pool) gcCinematic();
    auto* second = new (&m_pool) gcCinematic();
    first->SetGUID(cGUID(0xC0, 1));
    second->SetGUID(cGUID(0xC0, 2));
    cManager::Add(first);
    cManager::Add(second);
    // A bare handle value is enough, because the initiator serves as an identity to match
    // instances by. No object is made for it.
    const cHandle initiator = cHandle::FromValue(0x77);
    gcCinematicInstance* playing = gcMap::PlayCinematic(first, initiator, 0.5f, false);
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->GetCinematic(), first);
    // The same instance comes back, so a caller cannot take a non-null result for a new playback.
    EXPECT_EQ(gcMap::PlayCinematic(second, initiator, 0.25f, false), playing) << "chained";
    EXPECT_EQ(playing->GetChainCinematic(), second);
    EXPECT_EQ(playing->GetChainParameter(), 0.25f);
    // The last argument asks for an instance of its own, although this initiator already has one
    // playing.
    gcCinematicInstance* fresh = gcMap::PlayCinematic(second, initiator, 1.0f, true);
    EXPECT_NE(fresh, playing) << "a new instance when asked";

    // An initiator that plays only a streamed cinematic gets a new instance.
    const cHandle streamer = cHandle::FromValue(0x78);
    m_map->QueueStreamedCinematic(kA);
    // Set before any frame runs, so that the instance made at the start takes this initiator from
    // the configuration.
    Config(kA)->SetInitiator(streamer);
    gcBackgroundLoader::Get().SetHurry(true);
    ASSERT_GT(FramesUntilPlaying(kA), 0);
    gcCinematicInstance* streamed = gcStreamedCinematic::Get()->GetInstance();
    EXPECT_EQ(streamed->GetInitiator(), streamer);
    gcCinematicInstance* other = gcMap::PlayCinematic(first, streamer, 0.0f, false);
    // The streamed instance has the same initiator and would match by that alone; it is passed
    // over because it is a streamed one.
    EXPECT_NE(other, streamed);
    EXPECT_EQ(streamed->GetChainCinematic(), nullptr);
    // The chain is cleared first, so that stopping the instance leaves no second cinematic to go
    // on to.
    playing->SetChain(nullptr, cHandle(), 0.0f);
    for (gcCinematicInstance* instance : {playing, fresh, other})
        instance->Stop(true);
    // The instances point at these two, so they go only after every instance that uses them has
    // been stopped.
    delete first;
    delete second;
}

// ---------------------------------------------------------------------------
// Deletion by owner, removal, child factories

TEST_F(MapStreamedCinematicTest, DeleteTakesTheStreamedCinematicsOfAConfigurationOrARegion)
{
    // Loads at once, with no map frames or background loader, into the slot that is not current:
    // slot 1, as 0 is current.
    gcStreamedCinematic* a = m_game->LoadStreamedCinematic(Config(kA));
    ASSERT_NE(a, nullptr);
    gcStreamedCinematic::Delete(Config(kB));
    EXPECT_EQ(gcStreamedCinematic::GetInSlot(a->GetSlot()), a) << "another configuration's";
    gcStreamedCinematic::Delete(Config(kA));
    EXPECT_EQ(gcStreamedCinematic::GetInSlot(1), nullptr);

    RegionFiles::Region r;
    r.base.version = 5;
    // The region names the cinematic itself, so its configuration belongs to the region and to
    // none of the game's groups.
    r.base.cinematics = {kRegionCinematic};
    m_disc.Write(StoredWriter::PathOf(gcRegion::Type(), kRegionGuid), RegionFiles::RegionFile(kRegionGuid, r));
    gcRegion* region = m_map->LoadRegion(kRegionGuid, 1, true);
    ASSERT_NE(region, nullptr);
    // Slot 1 is empty again after the deletion above, and the current slot is still 0, so this one
    // lands in slot 1 as well.
    gcStreamedCinematic* c = m_game->LoadStreamedCinematic(Config(kRegionCinematic));
    ASSERT_NE(c, nullptr);

    // Sized for the most child factories there can be, since the calls below fill it without being
    // told its length.
    cFactory* children[cFactory::kMaxChildFactories] = {};
    int count = 0;
    region->GetChildFactories(children, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(children[1], c) << "the region's own";
    m_map->GetChildFactories(children, count);
    // A cinematic is listed by the factory that owns its configuration. Listed by the map too, it
    // would turn up twice in a walk over the factories.
    EXPECT_EQ(std::count(children, children + count, c), 0) << "not the map's";

    // A group counts as an owner too: this would delete a cinematic of any configuration in the
    // group, and the region's is not among them.
    gcStreamedCinematic::Delete(m_configs);
    EXPECT_EQ(gcStreamedCinematic::GetInSlot(1), c) << "the game's configurations do not own it";
    gcStreamedCinematic::Delete(region);
    EXPECT_EQ(gcStreamedCinematic::GetInSlot(1), nullptr);
}

TEST_F(MapStreamedCinematicTest, DeleteWithoutAnOwnerStopsTheCurrentOnesPlaybackFirst)
{
    Record(gcGame::kOnStreamedCinematicEnded);
    m_map->QueueStreamedCinematic(kA);
    ASSERT_GT(FramesUntilPlaying(kA), 0);
    // Noted before the deletion, so that the slot checked afterwards is the one that was in use.
    const int slot = gcStreamedCinematic::GetCurrentSlot();
    gcStreamedCinematic::Delete(nullptr);
    EXPECT_EQ(Log(), "24") << "its end is reported";
    EXPECT_EQ(gcStreamedCinematic::GetInSlot(slot), nullptr);
    EXPECT_EQ(gcCinematicInstance::s_pFirstActive, nullptr);
    // The instance is not left on the list for a later pass: it uses the cinematic that is being
    // deleted, so it cannot outlive it.
    EXPECT_EQ(gcCinematicInstance::s_pFirstDestroy, nullptr) << "stopped at once";
}

// Deleting one cleans, from the groups of the factory that owns its
// configuration, what only its mark kept; not while the map has not begun
// loading.
TEST_F(MapStreamedCinematicTest, DeleteCleansWhatOnlyTheStreamedCinematicKept)
{
    cGroup* group = nullptr;
    // Looks for a group fit for the check: its type is external, it is not kept by force, and its
    // type has a factory to create objects with.
    for (int i = 0; i < m_game->GetNumGroups() && !group; ++i)
    {
        cGroup* g = m_game->GetGroup(i);
        if (g && g->IsManagedTypeExternal() && !g->IsForceRefed() && g->GetManagedType()->GetFactory())
            group = g;
    }
    ASSERT_NE(group, nullptr);
    // The pass with the loading flag comes first and leaves its objects in the group, which is why
    // the second pass uses other GUIDs.
    for (bool loading : {true, false})
    {
        SCOPED_TRACE(loading ? "not yet loading" : "running");
        m_map->SetMapFlags(kRun | (loading ? gcMap::kFlagLoading : 0u));
        gcStreamedCinematic* cinematic = m_game->LoadStreamedCinematic(Config(kA));
        ASSERT_NE(cinematic, nullptr);
        const unsigned mark = cinematic->GetCleanMark();
        // Each slot has its own mark, kSlotMark or the bit above it. If this cinematic has the
        // lower one the other is one shift up, otherwise the other is kSlotMark.
        const unsigned other = mark == gcStreamedCinematic::kSlotMark ? mark << 1 : gcStreamedCinematic::kSlotMark;
        cObject* only = group->CreateObject(group->GetManagedType(), cGUID(0x5A, loading ? 1 : 3), &m_pool, false, false);
        cObject* shared = group->CreateObject(group->GetManagedType(), cGUID(0x5A, loading ? 2 : 4), &m_pool, false, false);
        ASSERT_TRUE(only && shared);
        // Sets the whole flag word, so nothing but this mark holds the first object, while the
        // second is also held by the other slot's mark.
        only->SetFlags(mark);
        shared->SetFlags(mark | other);
        gcStreamedCinematic::Delete(Config(kA));
        EXPECT_EQ(group->FindObject(cGUID(0x5A, loading ? 1 : 3)), loading ? only : nullptr);
        EXPECT_EQ(group->FindObject(cGUID(0x5A, loading ? 2 : 4)), shared);
        // The shared object stays but loses the mark, so that it can go when the other slot's
        // cinematic does. While the map is loading, both marks stay as they were.
        EXPECT_EQ(shared->GetFlags(), loading ? (mark | other) : other);
    }
}

TEST_F(MapStreamedCinematicTest, TheMapListsTheLoadedStreamedCinematicsOfItsOwnConfigurations)
{
    // The map is the parent of this group, and that is what makes its cinematics the map's own and
    // not the game's.
    auto* group = new (&m_pool) gcStreamedCinematicConfigGroup(m_map);
    m_map->GetStreamedCinematicGroups().SetSize(1);
    m_map->GetStreamedCinematicGroups().Set(0, group);
    auto* config = new (&m_pool) gcStreamedCinematicConfig(group);
    config->SetCinematic(kB);
    // Together with kFull, which also takes a half, this lets two cinematics be loaded at once.
    config->SetHalfPool(true);
    group->GetConfigs().SetSize(1);
    group->GetConfigs().Set(0, config);

    gcStreamedCinematic* game = m_game->LoadStreamedCinematic(Config(kFull));
    // The first load went to slot 1. Making that slot current sends the second load to slot 0, so
    // the first is not replaced.
    gcStreamedCinematic::SetCurrentSlot(game->GetSlot());
    gcStreamedCinematic* own = m_game->LoadStreamedCinematic(config);
    ASSERT_TRUE(game && own);
    cFactory* children[cFactory::kMaxChildFactories] = {};
    int count = 0;
    m_map->GetChildFactories(children, count);
    // Four entries, with the map's own cinematic at index 1 and two empty places for regions. The
    // one owned by the game is loaded as well but does not appear.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(children[1], own);
    EXPECT_EQ(children[2], nullptr) << "then the empty region slots";
    EXPECT_EQ(children[3], nullptr);
    // Its configuration belongs to the map, so the cinematic is deleted while both still exist.
    gcStreamedCinematic::Delete(config);
}

TEST_F(MapStreamedCinematicTest, RemoveFromWorldClosesOnlyTheDialogsOfItsOwnPool)
{
    gcStreamedCinematic* cinematic = m_game->LoadStreamedCinematic(Config(kA));
    ASSERT_NE(cinematic, nullptr);
    // The pool is found from the object's own address, which gives exactly the pool the load was
    // made into.
    cMemPool* pool = cMemPool::GetPoolFromPtr(cinematic);
    TestDialogTemplate insideTemplate(pool);
    TestDialogTemplate outsideTemplate(&m_pool);
    gcUIDialog* inside = insideTemplate.Get();
    gcUIDialog* outside = outsideTemplate.Get();
    gcUI& ui = gcUI::s_fullscreenUI;
    // Both dialogs are open in the same interface, so the pool their template lies in is the one
    // thing that tells them apart.
    gcUIDialogInstance* mine = ui.OpenDialog(inside);
    gcUIDialogInstance* other = ui.OpenDialog(outside);
    ASSERT_TRUE(mine && other);
    cinematic->RemoveFromWorld();
    EXPECT_EQ(ui.FindDialog(inside), nullptr);
    EXPECT_EQ(ui.FindDialog(outside), other);
    // The instance cannot wait for a later pass, because its template lies in memory that goes
    // away with the cinematic.
    EXPECT_EQ(ui.GetFirstDestroyed(), nullptr) << "freed at once";
    EXPECT_EQ(gcStreamedCinematic::GetInSlot(cinematic->GetSlot()), cinematic) << "it stays";
}

TEST_F(MapStreamedCinematicTest, AConfigurationIsNamedAfterItsLoadedCinematicOrItsGuid)
{
    char name[256];
    Config(kA)->GetName(name);
    // Without a loaded cinematic the name is the GUID in hexadecimal, eight digits to each half:
    // 0xA0 gives 000000A0 and 1 gives 00000001.
    EXPECT_STREQ(name, "000000A000000001");
    gcStreamedCinematic* cinematic = m_game->LoadStreamedCinematic(Config(kA));
    ASSERT_NE(cinematic, nullptr);
    Config(kA)->GetName(name);
    EXPECT_STREQ(name, "Cinematic");
}

// ---------------------------------------------------------------------------
// Pointers into the loading memory

TEST_F(MapStreamedCinematicTest, PointersIntoTheLoadingMemoryFindTheTripleThatHoldsItNow)
{
    cMemPool* loading = &m_game->GetLoadingPool();
    cMemPool* halves[2] = {&m_game->GetCinematicPool(0), &m_game->GetCinematicPool(1)};
    // The addresses are taken once at the start. They stay the same throughout, and what changes
    // is the pool that answers for them.
    const char* at[2] = {halves[0]->GetAllocator()->GetStart(), halves[1]->GetAllocator()->GetStart()};
    ASSERT_TRUE(at[0] && at[1]);
    // Looks a little way into each half rather than at its first byte, and asks afresh on every
    // call.
    const auto lookups = [&] {
        return std::vector<cMemPool*>{cMemPool::GetPoolFromPtr(at[0] + 16), cMemPool::GetPoolFromPtr(at[1] + 16)};
    };
    using Pools = std::vector<cMemPool*>;
    EXPECT_EQ(lookups(), (Pools{loading, loading})) << "after construction";

    m_game->ResetLoadingCinematicPools(); // as a loading screen's load
    EXPECT_EQ(lookups(), (Pools{loading, loading})) << "with a loading screen";

    // With slot 1 current the next load goes to slot 0, which uses the first half.
    gcStreamedCinematic::SetCurrentSlot(1);
    ASSERT_NE(m_game->LoadStreamedCinematic(Config(kFull)), nullptr);
    // The loading pool no longer answers for any of the memory, so the half that is not in use
    // belongs to no pool at all.
    EXPECT_EQ(lookups(), (Pools{halves[0], nullptr})) << "a half-pool load in slot 0";

    // With slot 0 current the load goes to slot 1 and the second half, and the first half stays as
    // it is.
    gcStreamedCinematic::SetCurrentSlot(0);
    ASSERT_NE(m_game->LoadStreamedCinematic(Config(kFull2)), nullptr);
    EXPECT_EQ(lookups(), (Pools{halves[0], halves[1]})) << "both halves";

    ASSERT_NE(m_game->LoadStreamedCinematic(Config(kA)), nullptr);
    // A cinematic that takes the whole pool ends the split, so both addresses belong to the
    // loading pool again.
    EXPECT_EQ(lookups(), (Pools{loading, loading})) << "a whole-pool load";
}

// ---------------------------------------------------------------------------
// Save data: the load record, then the state record.

class MapStreamedCinematicSave : public MapStreamedCinematicTest
{
protected:
    // The records are called through plain functions: g++ 12 with the
    // undefined-behaviour checks reads the object pointer of a call through a
    // pointer to a non-virtual member from a register it set only on the
    // virtual path.
    using Record = bool (*)(gcMap&, gcReplicationVisitor&);
    static bool ReplicateLoad(gcMap& map, gcReplicationVisitor& visitor)
    {
        return map.MemCardReplicateStreamedCinematicLoad(visitor);
    }
    static bool ReplicateState(gcMap& map, gcReplicationVisitor& visitor)
    {
        return map.MemCardReplicateStreamedCinematic(visitor);
    }
    // The order matters wherever both are used: the load record brings the cinematics back into
    // their slots, and the state record puts playbacks onto them.
    static constexpr Record kLoad = &ReplicateLoad;
    static constexpr Record kState = &ReplicateState;

    std::vector<uint8_t> Save(std::initializer_list<Record> records, int* bits = nullptr)
    {
        std::vector<uint8_t> bytes(8192);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
        // The records are written end to end through one visitor, so a restore has to read them in
        // the same order.
        for (Record record : records)
            EXPECT_TRUE(record(*m_map, visitor));
        EXPECT_FALSE(out.HasBufferOverflowed());
        // The offset counts bits, not bytes, which lets the tests check the layout down to single
        // flags.
        if (bits)
            *bits = out.GetCurrentOffset();
        // Cut to the bytes in use, so that a reader comes to the real end of the data and not to
        // spare zeroes.
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    }
    // True when every record read; the stream's overrun flag in *failed.
    bool Restore(const std::vector<uint8_t>& bytes, std::initializer_list<Record> records, bool* failed = nullptr)
    {
        m_game->GetSettings().SetRequestFlags(gcGameSettings::kRestoreRunning);
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardRead, &in);
        bool ok = true;
        // The first record that fails stops the rest: the stream's position would no longer match
        // the start of the next one.
        for (Record record : records)
            if (ok)
                ok = record(*m_map, visitor);
        // Reached after a failure too, so a restore that was refused does not leave the game
        // marked as restoring.
        m_game->GetSettings().SetRequestFlags(0);
        if (failed)
            *failed = in.HasOverrun();
        return ok;
    }
    static int GuidBits(const cGUID& guid = cGUID())
    {
        // Measured by writing one, so the expected sizes do not assume how a GUID is stored or
        // that each value takes the same number of bits.
        uint8_t bytes[32] = {};
        cOutStream out(bytes, sizeof bytes);
        out.Write(guid);
        return out.GetCurrentOffset();
    }
    static cGUID InSlot(int slot)
    {
        const gcStreamedCinematic* held = gcStreamedCinematic::GetInSlot(slot);
        // An empty slot gives an empty GUID, so a test can compare a slot without checking for
        // null first.
        return held ? held->GetGUID() : cGUID();
    }
    // A load record written by hand.
    static std::vector<uint8_t> LoadRecord(int index, const cGUID& current, bool other, const cGUID& second)
    {
        std::vector<uint8_t> bytes(64);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        out.Write(index, 32, false);
        out.Write(current);
        // This bit says whether the other slot is described at all. When it is clear no second
        // GUID follows, and the record ends here.
        out.Write(other);
        if (other)
            out.Write(second);
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    }
};

TEST_F(MapStreamedCinematicSave, AnIdleSaveHoldsTheIndexEmptySlotsAndTheFlags)
{
    gcStreamedCinematic::SetCurrentSlot(1);
    // Two flags that are not neighbours in the saved order, so that a swapped pair would show in
    // the bit pattern below.
    m_map->SetMapFlags(kRun | gcMap::kFlagCinematicToLoad | gcMap::kFlagFullscreenStarted);
    int loadBits = 0;
    int allBits = 0;
    Save({kLoad}, &loadBits);
    const std::vector<uint8_t> bytes = Save({kLoad, kState}, &allBits);
    const int guid = GuidBits();
    // The index, the current slot's GUID, the bit saying that the other slot is included, and that
    // slot's GUID. Both GUIDs are empty but take their space all the same.
    EXPECT_EQ(loadBits, 32 + guid + 1 + guid);
    // The index again, a bit for the current slot, two for the other (saved, occupied), seven
    // flags, a bit for a pending request, and the queued GUID.
    EXPECT_EQ(allBits - loadBits, 32 + 1 + 1 + 1 + 7 + 1 + guid);

    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    int index = -1;
    // Starts out valid, so that the checks for an empty GUID pass only if the read has overwritten
    // it.
    cGUID g(5, 5);
    bool bit = false;
    in.Read(index, 32, false);
    EXPECT_EQ(index, 1);
    in.Read(g);
    EXPECT_FALSE(g.IsValid());
    in.Read(bit);
    EXPECT_TRUE(bit) << "the loader is idle";
    in.Read(g);
    EXPECT_FALSE(g.IsValid());
    in.Read(index, 32, false);
    EXPECT_EQ(index, 1);
    std::string state;
    // Reads 1 + 1 + 1 + 7 + 1 = 11 bits. Among the seven flags the third and the sixth are set,
    // full-screen started and to load, the two chosen at the start.
    for (int i = 0; i < 1 + 1 + 1 + 7 + 1; ++i)
        in.Read(bit), state += bit ? '1' : '0';
    // current empty, other saved and empty, then playing, in progress,
    // full-screen started, full-screen, queued full-screen, to load, not
    // started, and nothing pending
    EXPECT_EQ(state, "010" "0010010" "0");
    in.Read(g);
    EXPECT_FALSE(g.IsValid());
    EXPECT_FALSE(in.HasOverrun());
}

TEST_F(MapStreamedCinematicSave, BothSlotsReloadIntoTheirSlotsAndTheStateRoundTrips)
{
    // Two at a time only in the halves of the loading pool.
    ASSERT_TRUE(Restore(LoadRecord(1, kFull, true, kFull2), {kLoad}));
    // Loading into a slot depends on which one is current, so the restore has to move the index
    // about and put the saved one back at the end.
    EXPECT_EQ(gcStreamedCinematic::GetCurrentSlot(), 1) << "the saved index, not the last reload's";
    EXPECT_EQ(InSlot(1), kFull);
    EXPECT_EQ(InSlot(0), kFull2);

    m_map->SetMapFlags(kRun | gcMap::kFlagCinematicPlaying | gcMap::kFlagQueuedFullscreen);
    // With kB pending, the request for kA on the next line has to queue, which fills both fields
    // of the state record.
    m_map->SetPendingStreamedCinematic(Config(kB));
    m_map->QueueStreamedCinematic(kA);
    // Set by hand, because queuing kA, which is not full-screen, does not set it.
    m_map->SetFlag(gcMap::kFlagQueuedFullscreen, true);
    ASSERT_EQ(m_map->GetQueuedStreamedCinematic(), kA);
    const gcStreamedCinematic* before = gcStreamedCinematic::GetInSlot(1);
    const std::vector<uint8_t> bytes = Save({kLoad, kState});

    // Differs from the saved state in both directions: a saved flag is now clear and one that was
    // clear is set, so the restore has to clear bits as well as set them.
    m_map->SetMapFlags(kRun | gcMap::kFlagCinematicNotStarted);
    m_map->SetPendingStreamedCinematic(nullptr);
    // Moved away from the saved index 1, so that finding 1 again is the work of the restore.
    gcStreamedCinematic::SetCurrentSlot(0);
    bool failed = true;
    ASSERT_TRUE(Restore(bytes, {kLoad, kState}, &failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(gcStreamedCinematic::GetCurrentSlot(), 1);
    EXPECT_EQ(InSlot(1), kFull);
    EXPECT_EQ(InSlot(0), kFull2);
    (void)before; // reloaded afresh; the address may be reused by the pool
    // The running flag is not among the seven saved ones; it is there because the map already had
    // it.
    EXPECT_EQ(m_map->GetMapFlags(), kRun | gcMap::kFlagCinematicPlaying | gcMap::kFlagQueuedFullscreen)
        << "as saved";
    EXPECT_EQ(m_map->GetPendingStreamedCinematic(), Config(kB));
    EXPECT_EQ(m_map->GetQueuedStreamedCinematic(), kA);
}

TEST_F(MapStreamedCinematicSave, APlayingOneComesBackPlayingAndEveryCutFailsCleanly)
{
    gcBackgroundLoader::Get().SetHurry(true);
    m_map->QueueStreamedCinematic(kA);
    ASSERT_GT(FramesUntilPlaying(kA), 0);
    const int slot = gcStreamedCinematic::GetCurrentSlot();
    const std::vector<uint8_t> bytes = Save({kLoad, kState});
    ASSERT_TRUE(Restore(bytes, {kLoad, kState}));
    ASSERT_EQ(InSlot(slot), kA);
    // A start during a restore adds no instance, so this one was made from the state record.
    EXPECT_NE(gcStreamedCinematic::GetInSlot(slot)->GetInstance(), nullptr) << "the playback is rebuilt";
    // Disabling and enabling events has to balance within a restore. A count other than 1 would
    // leave events off, or on once too often, for the rest of the game.
    EXPECT_EQ(gcEvent::s_nEnableEvents, 1);

    // Tries every shorter length, from no bytes at all to one byte missing, so the stream runs out
    // at each stage of both records.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        // Reset before each cut, as the full restore above left the playing flag set and the check
        // at the end of the loop has to start without it.
        m_map->SetMapFlags(kRun);
        // A copy of exactly the cut length, so nothing of the complete save lies behind its end.
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        bool failed = false;
        EXPECT_FALSE(Restore(part, {kLoad, kState}, &failed));
        EXPECT_TRUE(failed);
        // The count has to balance on the failing paths as well, wherever the data ends.
        EXPECT_EQ(gcEvent::s_nEnableEvents, 1);
        EXPECT_FALSE(m_map->GetFlag(gcMap::kFlagCinematicPlaying)) << "the flags come last";
    }
}

TEST_F(MapStreamedCinematicSave, ASaveWhileLoadingLeavesTheOtherSlotToTheMap)
{
    gcBackgroundLoader::Get().SetHurry(true);
    m_map->QueueStreamedCinematic(kA);
    // The first pass after a request is the pause; the held load begins in the second.
    Frame(); // a frame's pause
    DVDHostSetDriveStatus(DVD_STATE_COVER_CLOSED);
    Frame(false);
    ASSERT_TRUE(gcBackgroundLoader::Get().IsBusy());
    int loadBits = 0;
    int allBits = 0;
    std::vector<uint8_t> bytes(1024);
    {
        // Written out here instead of through Save, because the load has to end between the two
        // records while the stream and the visitor stay the same.
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
        ASSERT_TRUE(m_map->MemCardReplicateStreamedCinematicLoad(visitor));
        loadBits = out.GetCurrentOffset();
        // The load ends between the two records: the state record keeps
        // the load record's answer.
        DVDHostSetDriveStatus(DVD_STATE_END);
        gcBackgroundLoader::Get().WaitForIdle();
        ASSERT_FALSE(gcBackgroundLoader::Get().IsBusy());
        ASSERT_TRUE(m_map->MemCardReplicateStreamedCinematic(visitor));
        allBits = out.GetCurrentOffset();
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
    }
    const int guid = GuidBits();
    // The index, the current slot's empty GUID and a clear bit. The other slot is being filled by
    // the loader, so nothing is said about it.
    EXPECT_EQ(loadBits, 32 + guid + 1) << "no other slot";
    // One bit fewer for the slots than in an idle save: with the other slot left out, its occupied
    // bit is missing too. The pending bit is followed by the GUID of kA.
    EXPECT_EQ(allBits - loadBits, 32 + 1 + 1 + 7 + 1 + GuidBits(kA) + guid) << "no other slot, kA pending";

    ASSERT_TRUE(Restore(bytes, {kLoad, kState}));
    // The cinematic that finished loading between the records is not brought back. What survives
    // is the request for it.
    EXPECT_EQ(InSlot(0), cGUID());
    EXPECT_EQ(InSlot(1), cGUID());
    EXPECT_EQ(m_map->GetPendingStreamedCinematic(), Config(kA));
    EXPECT_TRUE(m_map->GetFlag(gcMap::kFlagCinematicToLoad));
    // The restored pending request and the flag for a load to do are enough for the map's ordinary
    // frames to load and start it.
    EXPECT_GT(FramesUntilPlaying(kA), 0) << "the map loads it again";
}

TEST_F(MapStreamedCinematicSave, ABadSlotIndexOrAPlaybackForAnEmptySlotFailsTheStream)
{
    const int guid = GuidBits();
    // Builds a state record by hand. If a bad index or playback were let through, the set bits
    // after it would be read as flags, and the comparison with kRun below would show them.
    const auto state = [](int index, bool occupied) {
        std::vector<uint8_t> bytes(64);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        out.Write(index, 32, false);
        out.Write(occupied);
        for (int i = 0; i < 40; ++i)
            out.Write(true);
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    };
    // A row without state bytes must fail in the load record. The others must get through it and
    // fail in the state record.
    const struct
    {
        const char* name;
        std::vector<uint8_t> load;
        std::vector<uint8_t> state;
    } rows[] = {
        {"load index 2", LoadRecord(2, cGUID(), true, cGUID()), {}},
        {"load index -1", LoadRecord(-1, cGUID(), true, cGUID()), {}},
        {"state index 2", LoadRecord(0, cGUID(), true, cGUID()), state(2, false)},
        {"failed reload, then its playback", LoadRecord(0, kMissing, true, cGUID()), state(0, true)},
        {"empty slot with a playback", LoadRecord(1, cGUID(), true, cGUID()), state(1, true)},
    };
    (void)guid;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A known flag word before each row, so the check that nothing was applied compares with a
        // fixed value.
        m_map->SetMapFlags(kRun);
        bool failed = false;
        if (row.state.empty())
        {
            EXPECT_FALSE(Restore(row.load, {kLoad}, &failed));
            EXPECT_TRUE(failed);
            continue;
        }
        // A GUID whose file is missing does not fail the load record; it leaves the slot empty. It
        // is the playback in the state record that then has nothing to attach to.
        ASSERT_TRUE(Restore(row.load, {kLoad}));
        EXPECT_EQ(InSlot(0), cGUID());
        EXPECT_EQ(InSlot(1), cGUID());
        EXPECT_FALSE(Restore(row.state, {kState}, &failed));
        EXPECT_TRUE(failed);
        EXPECT_EQ(m_map->GetMapFlags(), kRun) << "nothing further applied";
        EXPECT_EQ(m_map->GetPendingStreamedCinematic(), nullptr);
    }
}

// The seeds of the stream fuzz target's map records (first byte: 2 the load
// record, 3 the state record, bit 7 check bytes), from saves of this map.
TEST_F(MapStreamedCinematicSave, StreamFuzzSeedsMatchTheSaves)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    // Writes one record of the map as it stands at the moment of the call, so the order of the
    // calls below and the changes between them decide what each seed holds.
    const auto seed = [&](const char* name, uint8_t selector) {
        std::vector<uint8_t> bytes(8192);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        // The top bit of the selector turns check bytes on: 0x82 is the load record with them, 2
        // the same record without.
        out.checkBytes = (selector & 0x80) != 0;
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
        // The two low bits pick the record: 2 the load record, and 3, with or without the top bit,
        // the state record.
        EXPECT_TRUE(((selector & 3) == 2 ? kLoad : kState)(*m_map, visitor));
        ASSERT_FALSE(out.HasBufferOverflowed());
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        // Added in front after the record is cut to size, so the record itself starts at the
        // second byte.
        bytes.insert(bytes.begin(), selector);
        CheckOrWriteSeed(corpus / "fuzz_cinematic_stream" / name, bytes);
    };
    seed("map_load_idle", 2);
    seed("map_state_idle", 3);

    ASSERT_TRUE(Restore(LoadRecord(1, kFull, true, kFull2), {kLoad}));
    m_map->SetMapFlags(kRun | gcMap::kFlagCinematicPlaying | gcMap::kFlagQueuedFullscreen);
    m_map->SetPendingStreamedCinematic(Config(kB));
    // kB is already pending, so kA goes to the queue and the state seed holds both.
    m_map->QueueStreamedCinematic(kA);
    seed("map_load_both_slots", 2);
    seed("map_load_both_slots_checked", 0x82);
    seed("map_state_pending_queued", 3);

    // A record with two empty GUIDs clears both slots, so that the playing seeds hold a single
    // cinematic.
    Restore(LoadRecord(0, cGUID(), true, cGUID()), {kLoad});
    m_map->SetMapFlags(kRun);
    m_map->SetPendingStreamedCinematic(nullptr);
    gcBackgroundLoader::Get().SetHurry(true);
    m_map->QueueStreamedCinematic(kA);
    // A playback has to exist by now, or the state seeds below would hold no instance data.
    ASSERT_GT(FramesUntilPlaying(kA), 0);
    seed("map_state_playing", 3);
    seed("map_state_playing_checked", 0x83);
}

// The stored forms of the test disc, as seeds of the cinematics fuzz target:
// selector 3 a streamed cinematic's block, 4 a configuration, 5 a list.
TEST(MapStreamedCinematicFuzzCorpus, SeedsOfTheTestDisc)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    using namespace CinematicWriter;
    Cinematic cinematic;
    cinematic.cancellable = true;
    cinematic.events.push_back({});
    cinematic.events.back().time = 6000;
    // Full-screen and loaded in the background, the same settings SetUp gives kFull.
    const Config full{3, kFull, true, {}, true, {}};
    const Config plain{3, kA, false, kB, false, {}};
    // The blocks are functions that run in the loop further down. Several refer to the locals
    // above, so those have to stay alive until the loop is done.
    const struct
    {
        const char* name;
        uint8_t selector;
        Body block;
    } seeds[] = {
        {"streamed_cinematic_with_event", 3, [&](ObjectFileWriter& w) { StreamedCinematicBlock(w, 2, {}, cinematic); }},
        {"streamed_cinematic_v1", 3, [](ObjectFileWriter& w) { StreamedCinematicBlock(w, 1); }},
        {"streamed_config_fullscreen_background", 4, [&](ObjectFileWriter& w) { ConfigBlock(w, full); }},
        {"streamed_config_v1", 4, [](ObjectFileWriter& w) { ConfigBlock(w, {1, kA, false, {}, false, {}}); }},
        {"streamed_config_list", 5,
         [&](ObjectFileWriter& w) {
             // A list holds its configurations as complete objects, each written by a function of
             // its own, so this seed leads a reader through nested objects as well.
             ConfigGroupBlock(w, "Main", {[&](ObjectFileWriter& o) { ConfigObject(o, full); },
                                          [&](ObjectFileWriter& o) { ConfigObject(o, plain); }});
         }},
    };
    for (const auto& seed : seeds)
        CheckOrWriteSeed(corpus / "fuzz_cinematics" / seed.name, SelectorSeed(seed.selector, seed.block));
}
} // namespace gcMapStreamedCinematicTestNs
