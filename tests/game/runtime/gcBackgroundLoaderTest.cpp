// The background loader: object batches, the loading-screen choice, the
// loading screen's stored form, map loads and the waits behind them.
#include "game/runtime/gcGameGlobals.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tests/support/FuzzCorpus.h"

#include "engine/platform/wii/eEngine.h"

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

namespace gcBackgroundLoaderTestNs
{
using StoredWriter::SoundFile;

// Returns the paths the disc layer logged as opened, in order. Repeats in a row are folded into
// one, so opens of x, x, y, x come back as x, y, x. A file opened again after another one
// therefore still shows.
std::vector<std::string> OpenLog()
{
    std::vector<char> text(1 << 16);
    DVDHostGetOpenLog(text.data(), static_cast<int>(text.size()));
    std::vector<std::string> lines;
    std::stringstream in(text.data());
    for (std::string line; std::getline(in, line);)
        if (lines.empty() || lines.back() != line)
            lines.push_back(line);
    return lines;
}

class BackgroundLoaderTest : public GamePhaseFixture
{
protected:
    // A running map of its own pool, with groups for the external types.
    gcMap* MakeMap()
    {
        // The map's memory comes from m_mapPool, a member of the fixture, so a test has to hand
        // the map to DeleteMap before it ends.
        gcMap* map = cPoolNew<gcMap>(&m_mapPool);
        m_mapPool.SetFactory(map);
        map->CreateGroups(false, true, false);
        return map;
    }
    void DeleteMap(gcMap* map)
    {
        // The groups are taken down while the map that holds them still exists.
        map->DeleteGroups();
        delete map;
    }
    // Runs one posted request to its end.
    static void Serve(gcBackgroundLoader& loader)
    {
        // Expects PreLoad, and normally a request, to have been called. It returns only after the
        // wait, so the caller may read the loader's results straight away.
        loader.Start();
        loader.WaitForFinish();
    }

    cDynamicMemPool m_mapPool{"test map", 1024 * 1024, 0};
};

// Asks for five records holding four different GUIDs, one of them with no file, and compares the
// order of opens with the order of the records.
TEST_F(BackgroundLoaderTest, ObjectBatchLoadsEachObjectOnceInGuidOrderAndMarksIt)
{
    // Sorted by their first number these are d (1), b (2), missing (3) and a (5). That gives the
    // expected log d, b, a, although the records ask for a first. The missing file adds no line to
    // it.
    const cGUID a(5, 1), b(2, 9), missing(3, 3), d(1, 7);
    for (const auto& [guid, value] : {std::pair{a, 50}, std::pair{b, 20}, std::pair{d, 10}})
        m_disc.Write(StoredWriter::PathOf(cTestSound::Type(), guid), SoundFile(guid, value));
    gcMap* map = MakeMap();
    // 0x40000 << 2 is 0x100000, a single bit. Each record carries it, and it is looked for again
    // on the loaded objects.
    constexpr unsigned kMark = 0x40000u << 2;
    gcMap::cObjectLoad list[5];
    const cGUID order[5] = {a, b, a, missing, d};
    for (int i = 0; i < 5; ++i)
        list[i] = {cTestSound::Type(), nullptr, order[i], kMark};

    DVDHostLogOpens(true);
    EXPECT_FALSE(gcBackgroundLoader::Get().LoadObjects(5, list));
    EXPECT_EQ(OpenLog(), (std::vector<std::string>{StoredWriter::PathOf(cTestSound::Type(), d),
                                                   StoredWriter::PathOf(cTestSound::Type(), b),
                                                   StoredWriter::PathOf(cTestSound::Type(), a)}));
    ASSERT_NE(list[0].object, nullptr);
    EXPECT_EQ(list[0].object, list[2].object) << "a duplicate shares the one object";
    EXPECT_EQ(list[3].object, nullptr);
    // Record 2 is left out because it shares record 0's object, and record 3 because its file does
    // not exist.
    for (int i : {0, 1, 4})
    {
        ASSERT_NE(list[i].object, nullptr) << i;
        EXPECT_EQ(list[i].object->GetGUID(), order[i]);
        EXPECT_TRUE(list[i].object->WasReferenceVisited(kMark)) << i;
        EXPECT_EQ(map->FindObject(cTestSound::Type(), order[i], false), list[i].object);
    }
    // Shows that the object was filled from b's own file, which was written with the value 20.
    EXPECT_EQ(static_cast<cTestSound*>(list[1].object)->value, 20);

    // Asked again, the objects are found in the map: nothing is opened.
    DVDHostLogOpens(true);
    // With the pointers cleared, the second call has to look each object up again instead of
    // keeping the earlier answers.
    for (gcMap::cObjectLoad& record : list)
        record.object = nullptr;
    gcBackgroundLoader::Get().LoadObjects(5, list);
    EXPECT_TRUE(OpenLog().empty());
    DeleteMap(map);
}

// PreLoad with no request after it leaves the loader nothing to do, and that counts as a failure.
// A request for a loading screen alone does not.
TEST_F(BackgroundLoaderTest, AnEmptyRequestFails)
{
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.PreLoad();
    Serve(loader);
    EXPECT_TRUE(loader.HasFailed());
}

class LoadingScreenChoiceTest : public BackgroundLoaderTest
{
protected:
    void SetUp() override
    {
        BackgroundLoaderTest::SetUp();
        const std::vector<cGUID> screens = {kScreen0, kScreen1, kDefault, kExplicit};
        // The tag follows the place in the list: kScreen0 has 100, kScreen1 101, kDefault 102 and
        // kExplicit 103. The tests recognise a shown screen by this number.
        for (size_t i = 0; i < screens.size(); ++i)
            m_disc.Write(StoredWriter::PathOf(gcLoadingScreen::Type(), screens[i]),
                         GameFile::LoadingScreenFile(screens[i], 3, 100 + static_cast<int>(i)));
        for (const cGUID& map : {kMap0, kMap1, kUnlisted})
            m_disc.Write(StoredWriter::PathOf(gcMap::Type(), map), GameFile::MapFile(map, 0));
    }
    // The tag of the loading screen a map load showed (-1 for none).
    int ShownFor(const GameFile::Game& description, const cGUID& map, const cGUID& screen, bool initialCinematic)
    {
        // The description is written before the game is made and loaded, and the previous game is
        // deleted first, so each call works from its own settings.
        m_disc.Write(StoredWriter::PathOf(gcGame::Type(), cGUID(1, 1)), GameFile::GameFileBytes(description));
        delete gcGame::s_pGame;
        gcGame* game = MakeGame();
        EXPECT_TRUE(game->Load());
        game->SetInitialCinematic(initialCinematic);
        // Cleared just before the load, so that the count at the end covers this load alone.
        cTestRecordAction::ClearLog();
        gcBackgroundLoader& loader = gcBackgroundLoader::Get();
        loader.Load(map, screen);
        EXPECT_FALSE(loader.HasFailed());
        // TakeMap hands the map to the caller, who must delete it. Otherwise it would still be
        // running when the next case loads.
        delete loader.TakeMap();
        EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, nullptr) << "the screen goes with the load";
        // Exactly one logged action gives its tag. None gives -1, and so would two or more, so a
        // screen shown twice does not pass as a right answer.
        return cTestRecordAction::GetLogCount() == 1 ? cTestRecordAction::GetLogEntry(0).tag : -1;
    }

    static constexpr cGUID kMap0{0xA, 1}, kMap1{0xA, 2}, kUnlisted{0xA, 3};
    static constexpr cGUID kScreen0{0xB, 1}, kScreen1{0xB, 2}, kDefault{0xB, 3}, kExplicit{0xB, 4};
};

TEST_F(LoadingScreenChoiceTest, ChoiceFollowsFlagExplicitPerMapListAndDefault)
{
    GameFile::Game game;
    game.taggedEvents = false;
    game.maps = {kMap0, kMap1};
    game.start = kMap0;
    game.defaultScreen = kDefault;
    game.mapScreens = {kScreen0, kScreen1};
    // One screen for two maps: the list's length does not match, so it is not used at all. Even
    // kMap0, whose index 0 has an entry, gets the default (102).
    GameFile::Game mismatched = game;
    mismatched.mapScreens = {kScreen0};
    // The lengths match here, but kMap1's entry is an empty GUID, which also leads to the default.
    GameFile::Game zeroEntry = game;
    zeroEntry.mapScreens = {kScreen0, cGUID()};

    struct Case
    {
        const GameFile::Game* game;
        cGUID map, screen;
        bool cinematic;
        int tag;
    };
    const Case cases[] = {
        {&game, kMap1, kExplicit, true, -1},     // the initial cinematic shows none at all
        {&game, kMap1, kExplicit, false, 103},   // an explicit screen wins
        {&game, kMap1, cGUID(), false, 101},     // the map's entry of the list
        {&game, kUnlisted, cGUID(), false, 102}, // a map not listed: the default
        {&mismatched, kMap0, cGUID(), false, 102},
        {&zeroEntry, kMap1, cGUID(), false, 102},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownFor(*c.game, c.map, c.screen, c.cinematic), c.tag)
            << "map " << c.map.m_low << " screen " << c.screen.m_low << " cinematic " << c.cinematic;
}

TEST_F(LoadingScreenChoiceTest, TheCurrentScreenAskedAgainIsKeptAndTheGlobalsOwnScreen11)
{
    m_disc.Write(StoredWriter::PathOf(gcGame::Type(), cGUID(1, 1)), GameFile::GameFileBytes({}));
    m_disc.Write(StoredWriter::PathOf(gcLoadingScreen::Type(), cGUID(1, 1)),
                 GameFile::LoadingScreenFile(cGUID(1, 1), 1, 0));
    gcGame* game = MakeGame();
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();

    // The first request reads the screen from disc. The checks after it fix where it lives: owned
    // by the game, allocated in the game's loading pool, and the factory of both loading pools.
    loader.PreLoad();
    loader.RequestLoadingScreen(kScreen0);
    Serve(loader);
    gcLoadingScreen* screen = gcLoadingScreen::s_pLoadingScreen;
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetOwner(), game);
    EXPECT_TRUE(screen->GetFlags() & gcBackgroundLoader::kMarkLoadingScreen);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(screen), &game->GetLoadingPool());
    EXPECT_EQ(game->GetLoadingPool().GetFactory(), screen);
    EXPECT_EQ(game->GetLoadingVideoPool().GetFactory(), screen);

    // The same GUID is asked for again. The pointer must not change and the log must stay empty,
    // so the screen was neither rebuilt nor read again.
    DVDHostLogOpens(true);
    loader.PreLoad();
    loader.RequestLoadingScreen(kScreen0);
    Serve(loader);
    EXPECT_FALSE(loader.HasFailed());
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, screen);
    EXPECT_TRUE(OpenLog().empty());

    // The game's own screen (1, 1) is the globals' (a version-1 screen: no
    // content, no event).
    cDynamicMemPool globalsPool("test globals", 256 * 1024, 0);
    // From here a globals object exists, in a pool of its own, and the screen (1, 1) is expected
    // to belong to it and not to the game.
    gcGameGlobals* globals = new (&globalsPool) gcGameGlobals();
    loader.PreLoad();
    loader.RequestLoadingScreen(cGUID(1, 1));
    Serve(loader);
    ASSERT_NE(gcLoadingScreen::s_pLoadingScreen, nullptr);
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen->GetOwner(), globals);
    EXPECT_TRUE(gcLoadingScreen::s_pLoadingScreen->GetStartedEvent().IsEmpty());
    // Drops the screen while its owner, the globals object, still exists. The globals are deleted
    // only afterwards.
    game->ResetLoadingCinematicPools();
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, nullptr);
    delete globals;
}

TEST_F(LoadingScreenChoiceTest, LoadingScreensOfEveryVersionReadAndBadOnesAreDropped)
{
    gcGame* game = MakeGame();
    const cGUID guid(0xC, 1);
    for (uint32_t version : {1u, 2u, 3u})
    {
        const std::vector<uint8_t> bytes = GameFile::LoadingScreenFile(guid, version, 7);
        CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_loadingscreen" / ("version" + std::to_string(version)), bytes);
        m_disc.Write(StoredWriter::PathOf(gcLoadingScreen::Type(), guid), bytes);
        // Each round uses the same GUID. Without this reset the loader would keep the screen of
        // the round before and never read the new file.
        game->ResetLoadingCinematicPools();
        gcBackgroundLoader& loader = gcBackgroundLoader::Get();
        loader.PreLoad();
        loader.RequestLoadingScreen(guid);
        Serve(loader);
        ASSERT_NE(gcLoadingScreen::s_pLoadingScreen, nullptr) << version;
        // Versions 1 and 2 give an empty started event; version 3 is the first whose event has
        // content.
        EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen->GetStartedEvent().IsEmpty(), version < 3);
    }
    // Builds the file by hand around a version 4 block, one past the newest version read above.
    ObjectFileWriter w;
    w.BeginBlock(1);
    StoredWriter::Header(w, guid, gcLoadingScreen::Type()->GetTypeId(), "");
    GameFile::LoadingScreenBlock(w, 4, 0);
    w.EndBlock();
    m_disc.Write(StoredWriter::PathOf(gcLoadingScreen::Type(), guid), w.Finish());
    // Removes the version 3 screen of the last round, so that the null pointer checked below can
    // only come from the version 4 file.
    game->ResetLoadingCinematicPools();
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.PreLoad();
    loader.RequestLoadingScreen(guid);
    Serve(loader);
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, nullptr) << "a version-4 screen is deleted";
    EXPECT_FALSE(loader.HasFailed()) << "a screen that fails only leaves none";
}

// Tests both sides of the limit: preset 4 is the first value refused and 3 the last one accepted.
// The files written here replace the preset 0 ones from SetUp.
TEST_F(LoadingScreenChoiceTest, AMapHeaderWithAPresetBeyondThreeFailsThatMap)
{
    gcGame* game = MakeGame();
    (void)game;
    m_disc.Write(StoredWriter::PathOf(gcMap::Type(), kMap0), GameFile::MapFile(kMap0, 4));
    m_disc.Write(StoredWriter::PathOf(gcMap::Type(), kMap1), GameFile::MapFile(kMap1, 3));
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.Load(kMap0, cGUID());
    EXPECT_TRUE(loader.HasFailed());
    EXPECT_EQ(loader.GetMap(), nullptr);
    EXPECT_EQ(gcMap::s_pMap, nullptr);

    // The same loader is used right after a failed load, so the failure must not carry over into
    // the next request.
    loader.Load(kMap1, cGUID());
    ASSERT_NE(loader.GetMap(), nullptr);
    EXPECT_EQ(loader.GetMap()->GetRegionPreset(), gcConfig::kRegionPreset3);
    EXPECT_TRUE(loader.GetMap()->GetFlags() & gcBackgroundLoader::kMarkMap);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(loader.GetMap()), &game->GetMapPool());
    // The map that runs already is the answer, not reloaded.
    gcMap* running = loader.GetMap();
    // The first result was not taken, and the same map is asked for again. The pointer must stay
    // the same.
    loader.Load(kMap1, cGUID());
    EXPECT_EQ(loader.GetMap(), running);
    // A result never taken goes with OnExit.
    loader.OnExit();
    EXPECT_EQ(gcMap::s_pMap, nullptr);
}

// A flip while the loader is held inside a map's load records the map the
// main thread then names as the running one, and lets the loader go on.
std::atomic<int> g_gate{0}; // 1: the loader waits in the gate, 2: let go
// Has no lock: the flip callback fills it and the test reads it after Load has returned, while the
// loader's thread never touches it.
std::vector<const gcMap*> g_seenWhileLoading;

// Runs as the read hook of cTestSound, on the loader's thread. It reports that it has arrived by
// storing 1, then spins until the flip callback stores 2, so it returns only if frames keep
// running meanwhile.
void Gate()
{
    g_gate.store(1);
    while (g_gate.load() != 2)
        std::this_thread::yield();
}

void SeeWhileLoading()
{
    // Frames before the loader reaches the gate, or after it was let go, are not recorded. That is
    // why one load gives exactly one entry.
    if (g_gate.load() != 1)
        return;
    // The map is noted before the gate opens. The other way round, the loader could finish and
    // change the running map before it was looked at.
    g_seenWhileLoading.push_back(gcMap::s_pMap);
    g_gate.store(2);
}

TEST_F(LoadingScreenChoiceTest, TheMainThreadNamesAMapOnlyOnceTheLoaderHasHandedItOver)
{
    MakeGame();
    // An object queued for the next map holds the loader inside the map's
    // load, with the new map made, until a frame of the wait loop has run.
    const cGUID gate(0x6A7E, 1);
    m_disc.Write(StoredWriter::PathOf(cTestSound::Type(), gate), SoundFile(gate, 1));
    cTestSound::s_readHook = &Gate;
    // Registers SeeWhileLoading as the flip callback for the length of this test.
    const eEngine::eInitializer flip(nullptr, nullptr, &SeeWhileLoading);
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    for (const cGUID& map : {kMap0, kMap1})
    {
        // The second load replaces the first map, which runs meanwhile.
        SCOPED_TRACE(map.m_low);
        g_gate.store(0);
        // Emptied for each round, because the check below expects exactly one entry per load.
        g_seenWhileLoading.clear();
        // Queues one object for the map about to load. Reading it calls the hook, which stops the
        // loader at a known point. The count goes back to 0 after the load so that the object is
        // not queued any longer.
        gcMap::s_objectsToLoad[0] = {cTestSound::Type(), nullptr, gate, 0};
        gcMap::s_nObjectsToLoad = 1;
        loader.Load(map, cGUID());
        gcMap::s_nObjectsToLoad = 0;
        ASSERT_NE(loader.GetMap(), nullptr);
        ASSERT_EQ(g_seenWhileLoading.size(), 1u) << "a frame ran while the loader was in the map's load";
        // Holds in both rounds. In the second, kMap0 was running before the load, yet the pointer
        // is already null while kMap1 is being made.
        EXPECT_EQ(g_seenWhileLoading[0], nullptr) << "neither the map being made nor the one it replaces";
        EXPECT_EQ(gcMap::s_pMap, loader.GetMap()) << "the map is named once the loader is done with it";
        // Taking the map leaves it running. The first one is not deleted here, because the second
        // load replaces it; only the last is deleted by the test.
        gcMap* running = loader.TakeMap();
        EXPECT_EQ(gcMap::s_pMap, running);
    }
    // The hook is static and outlasts the test. Left set, a later read of a test sound would enter
    // Gate with no flip callback to let it out.
    cTestSound::s_readHook = nullptr;
    delete gcMap::s_pMap;
    EXPECT_EQ(gcMap::s_pMap, nullptr);
}

TEST_F(LoadingScreenChoiceTest, AQuitDuringALoadStillWaitsForTheLoaderBeforeTheResultIsRead)
{
    MakeGame();
    // The drive stalls the map's read until another thread lets it go.
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    cQuitApp();
    // The drive has to be released from another thread, because Load blocks this one. The quit is
    // already pending when Load begins, so it must not cut the wait short during the 150 ms stall.
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        DVDHostSetDriveStatus(DVD_STATE_END);
    });
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.Load(kMap1, cGUID());
    EXPECT_FALSE(loader.IsBusy()) << "the wait ended with the loader still reading";
    // The map is there in spite of the quit, so the load ran to its end.
    EXPECT_NE(loader.GetMap(), nullptr);
    // A std::thread that is still joinable when destroyed ends the program, so it is joined before
    // the test returns.
    release.join();
}
} // namespace gcBackgroundLoaderTestNs
