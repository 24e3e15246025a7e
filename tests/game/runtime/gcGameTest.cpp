// The game object: its stored form across versions, its pools with the
// carved cinematic halves, its queries, and the game phase and map loop.
#include "core/cFileSystem.h"
#include "engine/audio/eAudio.h"
#include "engine/input/eInputJoystick.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/platform/wii/eMemCard.h"
#include "engine/platform/wii/eVideo.h"
#include "game/entity/gcPlayer.h"
#include "game/save/gcBackgroundSave.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"
#include "game/save/gcProfileHeader.h"
#include "sdk/nand/NANDHost.h"
#include "sdk/os/OSReport.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TempFlash.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <string>
#include <utility>
#include <vector>

namespace gcGameTestNs
{
// The action a test game runs in "OnGameStarted": it notes the game, the
// next map and the event's value, then asks for a restart while restarts
// are left, else for a quit.
class cPhaseAction : public gcAction
{
    C_REFLECTED_CLASS(cPhaseAction, gcAction)
public:
    // One record is taken per run of the action, before it asks for a restart or a quit, so the
    // tests can read it after the phase has ended. The phase deletes its game, so a test may
    // compare the game pointer but must not follow it.
    struct Seen
    {
        const gcGame* game;
        cGUID nextMap;
        // First argument of the current event's stack data, or -1 when the action runs with no
        // stack data.
        float value;
        // Profile slot 0 had completed a load (a loaded profile records its
        // checksum; a reset one holds 0).
        bool profileLoaded;
    };
    explicit cPhaseAction(cBase* owner = nullptr) : gcAction(owner) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        // Only block version 1 is accepted. An unknown version stops the check before the base
        // class reads anything, and either failure skips the block and reports false.
        cReadBlock block(file, 1);
        if (!block.IsVersionKnown(1) || !gcAction::Read(file, pool))
        {
            block.Skip();
            return false;
        }
        return true;
    }
    // Nothing is copied because the class has no fields of its own: the log and the restart count
    // are static.
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        const gcEventStackData* data = gcEvent::GetCurStackData();
        const gcGameSettings* settings = gcGameSettings::Get();
        const gcProfile* first = settings ? settings->GetProfile(0) : nullptr;
        // The current game is dereferenced without a check, so this action may only run while
        // gcGame::s_pGame is set. The record must also come before the request below, which ends
        // this game's run.
        s_seen.push_back({gcGame::s_pGame, gcGame::s_pGame->GetNextMap(), data ? data->m_fArguments[0] : -1.0f,
                          first && first->GetStoredChecksum() != 0});
        // Each restart uses up one count, so a start value of n gives n + 1 records. With 1, the
        // first game restarts and leaves 0, and the second game quits, which makes two records.
        if (s_nRestarts > 0)
        {
            --s_nRestarts;
            cRestartApp(true);
        }
        else
        {
            cQuitApp();
        }
        return 1.0f;
    }
    // Both are static because the tests hold no instance: the stored game names the action only by
    // its type id. They outlast a test, so GamePhaseTest::SetUp resets them.
    static inline int s_nRestarts = 0;
    static inline std::vector<Seen> s_seen;
};
C_REFLECTED_TYPE(cPhaseAction, "Test Phase Action", 0x7E5F0201, &cPhaseAction::New, nullptr, nullptr, 0)

class GameTest : public GamePhaseFixture
{
protected:
    // Every call writes to the path of the same id, (1, 1). A test that stores several versions in
    // turn relies on the later file taking the place of the earlier one.
    void WriteGame(const GameFile::Game& g)
    {
        m_disc.Write(StoredWriter::PathOf(gcGame::Type(), cGUID(1, 1)), GameFile::GameFileBytes(g));
    }
};

TEST_F(GameTest, EveryStoredVersionPutsEachEventInItsSlot)
{
    const std::vector<cGUID> maps = {cGUID(0xA, 1), cGUID(0xA, 2)};
    // The list holds both ends of the accepted range and each version at which something checked
    // below first appears: 31 for the spare loading screen, the others in kSince. 37 and 44 add
    // nothing new and must behave like the version before them.
    for (uint32_t version : {30u, 31u, 33u, 35u, 36u, 37u, 39u, 41u, 42u, 44u, 45u, 46u})
    {
        GameFile::Game g;
        g.version = version;
        g.maps = maps;
        // The start map is the second entry, so a reader that simply took the first map would be
        // caught.
        g.start = maps[1];
        g.spare = cGUID(0xB, 9);
        g.defaultScreen = cGUID(0xB, 3);
        g.mapScreens = {cGUID(0xB, 1), cGUID(0xB, 2)};
        const std::vector<uint8_t> bytes = GameFile::GameFileBytes(g);
        // The bytes of the oldest and the newest version also serve as seeds in the fuzz_game
        // corpus.
        if (version == 30 || version == 46)
            CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_game" / ("version" + std::to_string(version)), bytes);
        m_disc.Write(StoredWriter::PathOf(gcGame::Type(), cGUID(1, 1)), bytes);
        gcGame* game = MakeGame();
        ASSERT_TRUE(game->Load()) << version;
        EXPECT_TRUE(game->IsLoaded());
        EXPECT_EQ(game->GetMaps().GetSize(), 2);
        EXPECT_EQ(game->GetMaps()[1], maps[1]);
        EXPECT_EQ(game->GetStartMap(), maps[1]);
        // Version 30 does not store this screen, so a null id is expected there although the
        // description sets one.
        EXPECT_EQ(game->GetSpareLoadingScreen(), version >= 31 ? cGUID(0xB, 9) : cGUID()) << version;
        EXPECT_EQ(game->GetDefaultLoadingScreen(), cGUID(0xB, 3));
        EXPECT_EQ(game->GetMapLoadingScreens()[0], cGUID(0xB, 1));
        // The widgets 7 and 8 and the counts 2 and 3 are not set in this test. They come from the
        // defaults of GameFile, so a change there must be matched here.
        EXPECT_EQ(game->GetVOTextBox().widget, 7u);
        EXPECT_EQ(game->GetStreamedVOTextBox().widget, 8u);
        EXPECT_EQ(game->GetSettings().GetNumProfiles(), 2);
        EXPECT_EQ(game->GetSettings().GetNumSaveGames(), 3);
        // Each stored event runs its own tag; the others are empty.
        static const std::pair<int, uint32_t> kSince[] = {{3, 39}, {4, 39}, {8, 42}, {9, 42}, {11, 36}, {17, 45},
                                                          {18, 33}, {19, 33}, {32, 41}, {33, 41}, {34, 41},
                                                          {35, 41}, {40, 35}, {41, 46}};
        // Every event slot is run in every version. Event 3 first appears in version 39: at 37 it
        // must log nothing, and at 39 it must log exactly one entry, with tag 3. A reader that put
        // events in the wrong slots would show a wrong tag.
        for (int e = 0; e < gcGame::kNumEvents; ++e)
        {
            // An event that kSince does not list is expected from version 30 on, that is, in every
            // version tested.
            uint32_t since = 30;
            for (const auto& [event, first] : kSince)
                if (event == e)
                    since = first;
            // The log is shared by all events, so it is emptied before each one. Otherwise the
            // count would include the events run before.
            cTestRecordAction::ClearLog();
            game->GetEvent(e).Apply(gcEventParams(), gcEventStackData());
            if (version >= since)
            {
                // This is an assertion and not an expectation because entry 0 is read next and
                // exists only if something was logged.
                ASSERT_EQ(cTestRecordAction::GetLogCount(), 1) << "version " << version << " event " << e;
                EXPECT_EQ(cTestRecordAction::GetLogEntry(0).tag, e) << "version " << version;
            }
            else
            {
                EXPECT_EQ(cTestRecordAction::GetLogCount(), 0) << "version " << version << " event " << e;
            }
        }
        delete game;
    }
}

TEST_F(GameTest, VersionsOutside30To46FailToRead)
{
    // These are the direct neighbours of the accepted range, so a limit that is off by one fails
    // here. Nothing else in the description differs from its defaults.
    for (uint32_t version : {29u, 47u})
    {
        GameFile::Game g;
        g.version = version;
        WriteGame(g);
        gcGame* game = MakeGame();
        EXPECT_FALSE(game->Load()) << version;
        delete game;
    }
}

TEST_F(GameTest, CinematicHalvesShareTheLoadingPoolsWithoutOverlap)
{
    gcGame* game = MakeGame();
    // The members are references into the game's own pools, so a Triple may be used only while the
    // game exists.
    struct Triple
    {
        cStaticMemPool& parent;
        cStaticMemPool& half0;
        cStaticMemPool& half1;
        const char* name0;
    };
    const Triple triples[] = {
        {game->GetLoadingPool(), game->GetCinematicPool(0), game->GetCinematicPool(1), "Cinematic[0]"},
        {game->GetLoadingVideoPool(), game->GetCinematicVideoPool(0), game->GetCinematicVideoPool(1),
         "CinematicVideo[0]"},
        {game->GetLoadingAudioPool(), game->GetCinematicAudioPool(0), game->GetCinematicAudioPool(1),
         "CinematicAudio[0]"},
    };
    for (const Triple& t : triples)
    {
        const cMemAllocator& p = *t.parent.GetAllocator();
        const cMemAllocator& a = *t.half0.GetAllocator();
        const cMemAllocator& b = *t.half1.GetAllocator();
        // The checks below compare addresses, which would tell nothing if the parent had no
        // memory.
        ASSERT_NE(p.GetStart(), nullptr) << t.name0;
        EXPECT_STREQ(t.half0.GetName(), t.name0);
        EXPECT_EQ(a.GetStart(), p.GetStart());
        // The division rounds down. For a parent of 1001 bytes, the first half has 500, the second
        // starts at offset 500 and may end at 1001 at the latest. That is why only the upper bound
        // is checked for the second half.
        EXPECT_EQ(a.GetAllocatedSize(), p.GetAllocatedSize() / 2);
        EXPECT_EQ(b.GetStart(), a.GetStart() + a.GetAllocatedSize()) << "the halves follow each other";
        EXPECT_LE(b.GetStart() + b.GetAllocatedSize(), p.GetStart() + p.GetAllocatedSize());
        EXPECT_TRUE(a.GetFlags() & cMemAllocator::kSupplied);
    }
    void* video = nullptr;
    // Each cinematic pool names the video pool that goes with it under the video pool id. Index 1
    // is used because a mix-up that always gave half 0 would show here.
    ASSERT_TRUE(game->GetCinematicPool(1).GetValue(eVideo::GetVideoPoolId(), &video));
    EXPECT_EQ(video, &game->GetCinematicVideoPool(1));
    ASSERT_TRUE(m_pool.GetValue(eVideo::GetVideoPoolId(), &video));
    EXPECT_EQ(video, &game->GetGameVideoPool());
    EXPECT_EQ(m_pool.GetFactory(), game);

    // A reset of the loading pools leaves the halves marked reset-pending.
    game->ResetLoadingCinematicPools();
    EXPECT_TRUE(game->GetCinematicAudioPool(1).GetAllocator()->GetFlags() & cMemAllocator::kInactive);
}

// The game gives the pool it is made in its own video and audio pools;
// once it is deleted that pool holds no pointer to them, only what it held
// before, and the game is no longer its factory.
TEST_F(GameTest, ADeletedGameLeavesNoPointerToItsPoolsBehind)
{
    // The pool gets a video companion before the game is made, but no audio companion. The test
    // thus covers both outcomes of the deletion: an earlier value put back, and an entry that was
    // empty before.
    cDynamicMemPool video("earlier video", 16 * 1024, 0);
    m_pool.SetValue(eVideo::GetVideoPoolId(), &video);
    gcGame* game = MakeGame();
    void* companion = nullptr;
    ASSERT_TRUE(m_pool.GetValue(eVideo::GetVideoPoolId(), &companion));
    ASSERT_EQ(companion, &game->GetGameVideoPool());
    delete game;
    EXPECT_TRUE(m_pool.GetValue(eVideo::GetVideoPoolId(), &companion));
    EXPECT_EQ(companion, &video) << "the pool's own companion again";
    // The variable still holds the address of the video pool, so the check below passes only if
    // this call overwrites it with null.
    m_pool.GetValue(eAudio::GetAudioPoolId(), &companion);
    EXPECT_EQ(companion, nullptr) << "it had no audio pool";
    EXPECT_EQ(m_pool.GetFactory(), nullptr);
    // The earlier pool is a local of this test while m_pool belongs to the fixture, so the entry
    // is cleared before it can point at a destroyed object.
    m_pool.SetValue(eVideo::GetVideoPoolId(), nullptr);
}

TEST_F(GameTest, MapIndexOfANullGuidIsNoneEvenWithANullEntry)
{
    GameFile::Game g;
    // Entry 0 is itself null, so a plain search for a null id would return 0. The test wants -1,
    // and still index 1 for the second map: the null entry keeps its place in the count.
    g.maps = {cGUID(), cGUID(0xA, 2)};
    WriteGame(g);
    gcGame* game = MakeGame();
    ASSERT_TRUE(game->Load());
    EXPECT_EQ(game->GetMapIndex(cGUID()), -1);
    EXPECT_EQ(game->GetMapIndex(cGUID(0xA, 2)), 1);
    EXPECT_EQ(game->GetMapIndex(cGUID(0xA, 3)), -1);
}

TEST_F(GameTest, NextMapRequestsCarryRegionsOrASetAndNeverAZeroInstance)
{
    gcGame* game = MakeGame();
    const cGUID regions[2] = {cGUID(0xD, 1), cGUID(0xD, 2)};
    game->SetNextMapToLoad(cGUID(0xA, 1), cGUID(0xB, 1), regions, 0);
    EXPECT_EQ(game->GetNextMap(), cGUID(0xA, 1));
    EXPECT_EQ(game->GetNextLoadingScreen(), cGUID(0xB, 1));
    // The request passed 0 as instance id. A set lowest bit is enough to prove that the id in use
    // is not zero.
    EXPECT_EQ(game->GetNextMapInstanceId() & 1u, 1u);
    EXPECT_EQ(gcMap::s_initialRegionsToLoad[1], regions[1]);
    game->SetNextMapToLoadRegionSetIndex(cGUID(0xA, 2), cGUID(), -1, 2, 77);
    EXPECT_EQ(game->GetNextMapInstanceId(), 77u);
    // A request by region set must also clear the regions of the request before it, else the next
    // map would get both.
    EXPECT_EQ(gcMap::s_initialRegionsToLoad[0], cGUID());
    EXPECT_EQ(gcMap::s_nInitialRegionSetGroup, -1);
    EXPECT_EQ(gcMap::s_nInitialRegionSetIndex, 2);
}

TEST_F(GameTest, NestedFileErrorsRunOneHandler)
{
    static int s_begins, s_displays, s_ends;
    // The counters are static so that the handlers can use them without captures. They are set to
    // 0 here because they keep their values if the test runs again in the same process.
    s_begins = s_displays = s_ends = 0;
    cFileSystem::s_errorBegin = [] { ++s_begins; };
    cFileSystem::s_errorEnd = [] { ++s_ends; };
    cFileSystem::s_errorDisplay = [] {
        ++s_displays;
        gcGame::FileSystemError(cFileSystem::kFileStatusCoverOpen); // nested: returns at once
        // The first display leaves the cover open, so the handler has to show the error again. The
        // second ends the drive's error, and the outer call can finish: one begin, two displays,
        // one end. A nested call that ran its own handler would raise these counts.
        if (s_displays == 2)
            DVDHostSetDriveStatus(DVD_STATE_END);
    };
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    gcGame::FileSystemError(cFileSystem::kFileStatusCoverOpen);
    EXPECT_EQ(s_begins, 1);
    EXPECT_EQ(s_displays, 2);
    EXPECT_EQ(s_ends, 1);
    // The hooks are static and would stay in force for later tests.
    cFileSystem::s_errorBegin = nullptr;
    cFileSystem::s_errorDisplay = nullptr;
    cFileSystem::s_errorEnd = nullptr;
}
class GamePhaseTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        cPhaseAction::s_nRestarts = 0;
        cPhaseAction::s_seen.clear();
        m_game.taggedEvents = false;
        // The stored game refers to its start action by type id. This is how cPhaseAction comes to
        // run in each game that the phase loads.
        m_game.startedActionId = cPhaseAction::Type()->GetTypeId();
        m_game.maps = {kMap0, kMap1};
        m_game.start = kMap0;
    }
    static constexpr cGUID kMap0{0xA, 1}, kMap1{0xA, 2};
    GameFile::Game m_game;
};

TEST_F(GamePhaseTest, AGameThatFailsToLoadEndsThePhase)
{
    // Two different failures are tried: first no file at all, then a file one version past the
    // newest. In both the start event must not run, which the empty log shows.
    gcGame::Run(); // no game file
    EXPECT_EQ(gcGame::s_pGame, nullptr);
    m_game.version = 47;
    WriteGame(m_game);
    gcGame::Run();
    EXPECT_EQ(gcGame::s_pGame, nullptr);
    EXPECT_TRUE(cPhaseAction::s_seen.empty());
}

TEST_F(GamePhaseTest, ASoftRestartPlaysAFreshGameThenAQuitEndsThePhase)
{
    WriteGame(m_game);
    cPhaseAction::s_nRestarts = 1;
    gcGame::Run();
    ASSERT_EQ(cPhaseAction::s_seen.size(), 2u);
    // The two addresses are not compared with each other, since the second game may be given the
    // memory that the first one released.
    EXPECT_NE(cPhaseAction::s_seen[0].game, nullptr);
    EXPECT_NE(cPhaseAction::s_seen[1].game, nullptr);
    EXPECT_EQ(gcGame::s_pGame, nullptr) << "the phase deletes its game";
    EXPECT_FALSE(cIsAppRestarting());
    EXPECT_EQ(cFileSystem::s_errorNotify, nullptr) << "the map loop removed its file-error notifier";
}

TEST_F(GamePhaseTest, TheMapOptionPicksTheFirstMapAndOnlyThenTheController)
{
    WriteGame(m_game);
    // The machine that runs the test may have a controller, so the expected values depend on it.
    // If the result is below 0, the last two cases expect 3 and 0.
    const int present = eInputJoystick::GetFirstPresentController();
    struct Case
    {
        const char* commandLine;
        cGUID first;
        float started;
        int controller; // -1: left as it was
    };
    // There are two maps, so 0 and 1 are the valid numbers, and 2 and -1 lie just outside. In
    // those cases the start map is played, the event's value is 1 and the controller option is
    // ignored.
    const Case cases[] = {
        {"/map 2 /controller 3 ", kMap0, 1.0f, -1}, // the map count: the start map
        {"/map -1 /controller 3 ", kMap0, 1.0f, -1},
        {"/map 1 /controller 3 ", kMap1, 0.0f, std::max(3, present)},
        {"/map 1 /controller 9 ", kMap1, 0.0f, std::max(0, present)}, // no such channel: as absent
    };
    for (const Case& c : cases)
    {
        // The run before ended with a quit request. It has to be cleared or it would carry over
        // into the next run.
        ClearRequests();
        cPhaseAction::s_seen.clear();
        // -7 is a marker that no case expects the game to set. If it is still there afterwards,
        // the option was left alone.
        gcPlayer::SetDefaultController(-7);
        cSetCommandLine(c.commandLine);
        gcGame::Run();
        ASSERT_EQ(cPhaseAction::s_seen.size(), 1u) << c.commandLine;
        EXPECT_EQ(cPhaseAction::s_seen[0].nextMap, c.first) << c.commandLine;
        EXPECT_FLOAT_EQ(cPhaseAction::s_seen[0].value, c.started) << c.commandLine;
        EXPECT_EQ(gcPlayer::GetDefaultController(), c.controller == -1 ? -7 : c.controller) << c.commandLine;
    }
    gcPlayer::SetDefaultController(0);
}

// Started on another map than the start map, the game lists the profiles
// and loads the number of the first listed one (this flash gives no file
// times) into profile slot 0; nothing when none is listed. The last request
// of the save thread names the file loaded, and the load has completed
// before "OnGameStarted" runs.
TEST_F(GamePhaseTest, TheQuickStartLoadsTheNumberOfTheFirstListedProfile)
{
    WriteGame(m_game);
    TempFlash flash;
    ASSERT_TRUE(eMemCard::Initialize());
    // Each file's stored header carries its number.
    for (const auto& [name, number] : {std::pair{"00300000", 3}, std::pair{"00500000", 5}})
    {
        std::vector<uint8_t> data(0x1000, 0);
        gcProfileHeader header;
        header.m_nNumber = number;
        header.Store(data.data());
        eMemCard::eSaveParams params;
        params.name = name;
        params.tag = static_cast<uint32_t>(cGetBuildId());
        params.buffer = data.data();
        params.size = static_cast<uint32_t>(data.size());
        params.overwrite = true;
        // The result of the save is read from s_status, and both files must exist before a listing
        // may name them.
        eMemCard::Save(params);
        ASSERT_EQ(eMemCard::s_status, 0);
    }
    struct Case
    {
        std::string listing; // the flash's folder, in this order
        uint32_t count;
        const char* request; // the file of the last request
        bool loaded;         // profile slot 0 loaded when the game starts
    };
    // Each entry is 12 characters and a zero, so two make 26 bytes. The length is given because a
    // plain C string would end at the first zero. The literals are split after the zero escape
    // because the digits that follow would otherwise be read as part of it.
    const Case cases[] = {
        {std::string("00300000.SAV\0" "00500000.SAV\0", 26), 2, "00300000", true},
        {std::string("00500000.SAV\0" "00300000.SAV\0", 26), 2, "00500000", true},
        {std::string(), 0, "0", false},
    };
    gcBackgroundSave* save = gcBackgroundSave::Get();
    for (const Case& c : cases)
    {
        // The order comes from this listing and not from the order of the saves. Both files stay
        // in the flash in the first two cases, so only the listing decides which one is loaded.
        NANDHostSetListing(c.listing.data(), c.listing.size(), c.count);
        ClearRequests();
        cPhaseAction::s_seen.clear();
        // Map 1 is not the start map, which is the condition for the quick start.
        cSetCommandLine("/map 1 ");
        gcGame::Run();
        ASSERT_EQ(cPhaseAction::s_seen.size(), 1u) << c.request;
        EXPECT_STREQ(save->GetFileName(), c.request);
        EXPECT_EQ(cPhaseAction::s_seen[0].profileLoaded, c.loaded) << c.request;
        EXPECT_EQ(save->GetOperation(), gcBackgroundSave::kIdle) << "the completion ran within the wait";
        // If the expectation above fails, this still lets the next case begin with an idle save
        // thread.
        save->SetOperation(gcBackgroundSave::kIdle);
    }
    NANDHostReset();
}

TEST_F(GamePhaseTest, AMissingMapIsTriedAgainEachPassWithAFrameAndAReport)
{
    m_game.startedActionId = 0; // nothing quits at the start
    WriteGame(m_game);
    // Only the start map gets a file, so the load reports can come only from the map that the
    // option asks for.
    m_disc.Write(StoredWriter::PathOf(gcMap::Type(), kMap0), GameFile::MapFile(kMap0, 0));
    cSetCommandLine("/map 1 "); // kMap1 has no file
    OSHostClearReports();
    // The flips are counted on the thread that makes them; the watcher reads
    // the count.
    static std::atomic<int> s_flips{0};
    s_flips.store(0);
    const eEngine::eInitializer counter(nullptr, nullptr, [] { s_flips.fetch_add(1); });
    // -1 stays in place if no second report is seen in time, and the final check then fails.
    std::atomic<int> flipsAtSecondReport{-1};
    std::thread watcher([&] {
        // The time limit turns a phase that never reports twice into a failed test instead of a
        // hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until)
        {
            int reports = 0;
            for (const std::string& line : OSHostGetReports())
                reports += line.find("failed to load") != std::string::npos;
            if (reports >= 2)
            {
                flipsAtSecondReport = s_flips.load();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The quit is asked for on both ways out of the loop. No start action is stored in this
        // test, so nothing else here would end gcGame::Run.
        cQuitApp();
    });
    gcGame::Run();
    watcher.join();
    // Each pass ran the load's wait loop: at least one frame and the flush's
    // two a pass, besides the front end's.
    EXPECT_GE(flipsAtSecondReport.load(), 2 * 3);
}

TEST_F(GamePhaseTest, RegionOptionsPostRegionsOrARegionSet)
{
    WriteGame(m_game);
    // The first option gives all 16 hex digits, split into 0xD and 1. The second gives only D2,
    // which fills the first part of the id and leaves the second 0.
    cSetCommandLine("/region0 0000000D00000001 /region1 D2 ");
    gcGame::Run();
    EXPECT_EQ(gcMap::s_initialRegionsToLoad[0], cGUID(0xD, 1));
    EXPECT_EQ(gcMap::s_initialRegionsToLoad[1], cGUID(0xD2, 0));
    ClearRequests();
    cSetCommandLine("/regionSet 2 ");
    gcGame::Run();
    EXPECT_EQ(gcMap::s_nInitialRegionSetGroup, -1);
    EXPECT_EQ(gcMap::s_nInitialRegionSetIndex, 2);
}
} // namespace gcGameTestNs
