// Streamed cinematics of the game: finding configurations by GUID and by
// position, loading into the loading pool or its cinematic halves, the
// cinematic named on the command line; and movies played full screen with
// skip, pause and an accompanying cinematic.
#include "engine/audio/eAudio.h"
#include "engine/input/eInput.h"
#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputKeyboard.h"
#include "engine/input/eInputMouse.h"
#include "engine/platform/wii/eMovie.h"
#include "engine/render/eDrawContext.h"
#include "engine/platform/wii/eTHPSimple.h"
#include "core/cManager.h"
#include "game/camera/gcCinematic.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/runtime/gcRegion.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "tests/support/TestUI.h"
#include "sdk/ai/AI.h"
#include "sdk/ai/AIHost.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/platform/wii/MovieTestFiles.h"
#include "tools/objectfile/CinematicFiles.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tools/objectfile/RegionFiles.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace gcGameMovieTestNs
{
// Drives the game's cinematic lookup, cinematic loading and full-screen movie playback against
// files written to a test disc, with a game made anew for each test. The lookup and loading tests
// fill configuration groups, let the game find or load from them, and compare slots, pools and
// clean marks. The movie tests call Play, which returns when the movie is over, so whatever has to
// happen during playback is done by a retrace hook or by an instance that the movie updates. The
// current slot, the pause count, the list of active instances and the input buttons are static, so
// the fixture sets or clears them around each test.
constexpr cGUID kCinA(0xC1, 1);
constexpr cGUID kCinB(0xC2, 2);
constexpr cGUID kCinC(0xC3, 3);
constexpr cGUID kRegionGuid(0x4E, 7);
// One and a half seconds in timer ticks.
constexpr OSTime kSkipDelay = OS_TIMER_CLOCK / 2 * 3;

// A streamed cinematic's file: block version 2 with no groups and an empty
// cinematic block.
std::vector<uint8_t> StreamedCinematicFile(const cGUID& guid)
{
    // SetUp builds the file's path from the same GUID, so the name on the disc and the identity
    // inside the file agree.
    return StoredWriter::File(guid, gcStreamedCinematic::Type()->GetTypeId(),
                              [](ObjectFileWriter& w) { CinematicWriter::StreamedCinematicBlock(w); });
}

class GameMovieTest : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the configuration and the disc used below belong to
        // it.
        GamePhaseFixture::SetUp();
        // The engine's audio callback, which the movie player sits in front of.
        AIHostReset();
        AIRegisterDMACallback(&EngineAudioStub);
        // The budget has to be in place before MakeGame, so that the game is constructed with it.
        m_config->m_nRegionBudget = 0x40000;
        // A load goes into the slot that isn't current. With slot 0 current, a test that changes
        // nothing gets its cinematic in slot 1.
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        m_game = MakeGame();
        for (const cGUID& guid : {kCinA, kCinB, kCinC})
            m_disc.Write(StoredWriter::PathOf(gcStreamedCinematic::Type(), guid), StreamedCinematicFile(guid));
    }

    void TearDown() override
    {
        // The hook goes first, so that no retrace calls into a finished test while the rest is
        // taken down.
        VIHostSetRetraceHook(nullptr, nullptr);
        *eInputKeyboard::GetKeyState(static_cast<eInputKeyboard::eKey>(106)) = eInput::eButtonState();
        *eInputMouse::GetButtonState(eInputMouse::kButtonPrimary) = eInput::eButtonState();
        // A count left above zero would make the next test's Play return 3 without playing.
        eMovie::s_nPauseCount = 0;
        // This drops the head of the list without deleting anything, so instances that a failed
        // test left behind don't reach the next one.
        gcCinematicInstance::s_pFirstActive = nullptr;
        GamePhaseFixture::TearDown();
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        AIHostReset();
    }

    static void EngineAudioStub() {}

    // A configuration of the GUID in a new group of groups at index; null
    // entries before it up to entry.
    gcStreamedCinematicConfig* AddConfig(gcGame::gcConfigGroups& groups, int group, int entry, const cGUID& guid,
                                         bool halfPool = false)
    {
        // The arrays are grown and never shrunk here, so configurations added earlier keep their
        // positions, and positions skipped over stay null.
        if (groups.GetSize() <= group)
            groups.SetSize(group + 1);
        // A group that already exists is reused, which lets several calls fill one group.
        if (!groups[group])
            groups.Set(group, new (&m_pool) gcStreamedCinematicConfigGroup());
        cBaseArrayT<gcStreamedCinematicConfig>& configs = groups[group]->GetConfigs();
        if (configs.GetSize() <= entry)
            configs.SetSize(entry + 1);
        auto* config = new (&m_pool) gcStreamedCinematicConfig();
        config->SetCinematic(guid);
        config->SetHalfPool(halfPool);
        configs.Set(entry, config);
        return config;
    }

    // A map of preset 1 whose slot 1 holds a region with one configuration
    // (kCinC) in its group "Main".
    gcMap* MapWithRegionInSlot1()
    {
        // The region's own file lists kCinC, so that configuration comes into being by loading the
        // region and not through AddConfig.
        RegionFiles::Region r;
        r.base.version = 5;
        r.base.cinematics = {kCinC};
        m_disc.Write(StoredWriter::PathOf(gcRegion::Type(), kRegionGuid), RegionFiles::RegionFile(kRegionGuid, r));
        gcMap* map = cPoolNew<gcMap>(&m_mapPool, m_game, gcConfig::kRegionPreset1);
        // An ASSERT can't be used in a function that returns a value, so a failed load is reported
        // here and the map is returned all the same.
        EXPECT_NE(map->LoadRegion(kRegionGuid, 1, true), nullptr);
        return map;
    }

    // The defaults describe a plain movie: it can't be skipped, has no cinematic beside it and
    // asks for no streamed cinematic.
    int Play(const char* name, bool skippable = false, gcCinematic* cinematic = nullptr,
             const cGUID& streamed = cGUID(), cHandle object = cHandle(), float time = 0.0f)
    {
        return gcGame::PlayMovie(name, skippable, cinematic, streamed, object, time);
    }

    gcGame* m_game = nullptr;
    cDynamicMemPool m_mapPool{"test map", 2 * 1024 * 1024, 0};
    // Streamed cinematics that a test constructs directly lie here, apart from the game's loading
    // pool and its halves.
    cDynamicMemPool m_cinematicPool{"test cinematic", 256 * 1024, 0};
};

TEST_F(GameMovieTest, AGuidInTheSecondConfigurationOfTheThirdGroupIsFoundThere)
{
    gcGame::gcConfigGroups& groups = m_game->GetStreamedCinematicConfigGroups();
    AddConfig(groups, 0, 0, kCinA);
    AddConfig(groups, 2, 0, kCinA); // group 1 stays null
    gcStreamedCinematicConfig* wanted = AddConfig(groups, 2, 1, kCinB);
    // The search runs through groups and then entries in order and stops at the first match, so
    // position 2, 1 wins over this one at 2, 3.
    AddConfig(groups, 2, 3, kCinB); // a later duplicate; entry 2 is null

    // 7 is neither a position used here nor the answer for a miss, so an output that the call
    // leaves untouched would show.
    int group = 7, entry = 7;
    EXPECT_EQ(gcGame::FindStreamedCinematic(kCinB, &groups, &group, &entry), wanted);
    EXPECT_EQ(group, 2);
    EXPECT_EQ(entry, 1);
    EXPECT_EQ(gcGame::FindStreamedCinematic(kCinB, &groups, nullptr, nullptr), wanted);

    // A miss has to walk everything, which takes the search past the null group 1 and the null
    // entry 2 of group 2.
    EXPECT_EQ(gcGame::FindStreamedCinematic(kCinC, &groups, &group, &entry), nullptr);
    EXPECT_EQ(group, -1);
    EXPECT_EQ(entry, -1);
    group = entry = 7;
    // Missing groups count as a miss, and the outputs are still set to -1.
    EXPECT_EQ(gcGame::FindStreamedCinematic(kCinA, nullptr, &group, &entry), nullptr);
    EXPECT_EQ(group, -1);
    EXPECT_EQ(entry, -1);
}

TEST_F(GameMovieTest, PositionsOutsideTheGroupsOrWithoutAnObjectFindNothing)
{
    gcGame::gcConfigGroups& groups = m_game->GetStreamedCinematicConfigGroups();
    gcStreamedCinematicConfig* config = AddConfig(groups, 0, 1, kCinA);
    AddConfig(groups, 2, 0, kCinB);
    // Adding to group 2 made the array three long. Group 1 is set to null here so that a position
    // can name a group that is within range but absent.
    groups.Set(1, nullptr);
    const cBase* object = config;
    using G = gcGame;
    EXPECT_EQ(G::FindStreamedCinematic(0, 1, G::kFindInGame, object), config);
    struct Case
    {
        int group, entry;
        // There are groups 0 to 2, and group 0 has entries 0 and 1. So 3 and entry 2 are the first
        // positions past the end, group 1 and entry 0 of group 0 are null, and the last case is
        // the valid position with no object to search from.
        const cBase* object;
    } cases[] = {{-1, 0, object}, {3, 0, object}, {1, 0, object}, {0, -1, object},
                 {0, 2, object},  {0, 0, object}, {0, 1, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(G::FindStreamedCinematic(c.group, c.entry, G::kFindInGame, c.object), nullptr)
            << c.group << ", " << c.entry << (c.object ? "" : ", no object");
}

TEST_F(GameMovieTest, ContextsGiveTheGameTheMapOrTheOwnersGroupsUpToARegionInSlot1)
{
    using G = gcGame;
    gcStreamedCinematicConfig* gameConfig = AddConfig(m_game->GetStreamedCinematicConfigGroups(), 0, 0, kCinA);
    EXPECT_EQ(G::FindStreamedCinematicConfigGroups(G::kFindInMap, gameConfig), nullptr) << "no map";

    gcMap* map = MapWithRegionInSlot1();
    const gcRegion* region = map->GetLoadedRegion(1);
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(region->GetStreamedCinematicGroups().GetSize(), 1);
    // This pointer is owned by the loaded region, which makes it the probe for the owner context.
    // The game's configuration is the probe for the other side.
    const gcStreamedCinematicConfig* regionConfig = region->GetStreamedCinematicGroups()[0]->GetConfigs()[0];

    EXPECT_EQ(G::FindStreamedCinematicConfigGroups(G::kFindInGame, regionConfig),
              &m_game->GetStreamedCinematicConfigGroups());
    EXPECT_EQ(G::FindStreamedCinematicConfigGroups(G::kFindInMap, regionConfig), &map->GetStreamedCinematicGroups());
    EXPECT_EQ(G::FindStreamedCinematicConfigGroups(G::kFindInOwner, regionConfig),
              &region->GetStreamedCinematicGroups());
    // The same context gives a different answer here because the owner is the game and not a
    // region.
    EXPECT_EQ(G::FindStreamedCinematicConfigGroups(G::kFindInOwner, gameConfig),
              &m_game->GetStreamedCinematicConfigGroups());
    // The contexts are 0 to 2, so 3 is the first value that names none.
    EXPECT_EQ(G::FindStreamedCinematicConfigGroups(static_cast<G::gcFindStreamedCinematicContext>(3), gameConfig),
              nullptr);
    for (int context = 0; context < 3; ++context)
        EXPECT_EQ(G::FindStreamedCinematicConfigGroups(static_cast<G::gcFindStreamedCinematicContext>(context), nullptr),
                  nullptr)
            << context;

    // Owned by no factory, or by one that is none of the three.
    gcStreamedCinematicConfig loose;
    EXPECT_EQ(G::FindStreamedCinematicConfigGroups(&loose), nullptr);
    gcLoadingScreen* screen = gcLoadingScreen::Create(m_game->ResetLoadingCinematicPools(), m_game);
    // A loading screen is a factory too, but not the game, the map or a region, so the search for
    // an owner's groups ends with nothing.
    gcStreamedCinematicConfig owned(screen);
    EXPECT_EQ(G::FindStreamedCinematicConfigGroups(&owned), nullptr);

    // Everywhere: the game first, then the map, then the regions.
    EXPECT_EQ(G::FindStreamedCinematicAll(kCinC), regionConfig);
    EXPECT_EQ(G::FindStreamedCinematicAll(kCinA), gameConfig);
    EXPECT_EQ(G::FindStreamedCinematicAll(kCinB), nullptr);
    // kCinC now exists in the game as well as in the region. Since the game is searched first, the
    // region's configuration is no longer the answer.
    AddConfig(m_game->GetStreamedCinematicConfigGroups(), 1, 0, kCinC);
    EXPECT_NE(G::FindStreamedCinematicAll(kCinC), regionConfig);
}

TEST_F(GameMovieTest, TheCurrentCinematicComesBackWithoutTouchingAnyPool)
{
    gcStreamedCinematicConfig* config = AddConfig(m_game->GetStreamedCinematicConfigGroups(), 0, 0, kCinA);
    // This configuration doesn't ask for a half pool, so the file is loaded into the loading pool
    // as a whole.
    gcStreamedCinematic* loaded = m_game->LoadStreamedCinematic(config);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSlot(), 1);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(loaded), &m_game->GetLoadingPool());
    // Making slot 1 current by hand turns the cinematic just loaded into the one that Get()
    // returns, so the next request for its GUID has nothing to load.
    gcStreamedCinematic::s_nStreamedCinematic = 1;

    // The allocated size would show a new load and the flags a change in how the loading memory is
    // divided. Both must stay as they are.
    const unsigned used = m_game->GetLoadingPool().GetAllocator()->GetAllocatedSize();
    const unsigned flags = m_game->GetCinematicPool(0).GetAllocator()->GetFlags();
    for (bool halfPool : {false, true})
    {
        // Asking for a half pool makes no difference, as the match with the current cinematic is
        // decided before a pool is chosen.
        config->SetHalfPool(halfPool);
        EXPECT_EQ(m_game->LoadStreamedCinematic(config), loaded);
        EXPECT_EQ(m_game->GetLoadingPool().GetAllocator()->GetAllocatedSize(), used);
        EXPECT_EQ(m_game->GetCinematicPool(0).GetAllocator()->GetFlags(), flags);
    }

    // A configuration made without a GUID holds the zero GUID and loads nothing. Neither this nor
    // a null configuration disturbs the current cinematic.
    gcStreamedCinematicConfig zero;
    EXPECT_EQ(m_game->LoadStreamedCinematic(&zero), nullptr);
    EXPECT_EQ(m_game->LoadStreamedCinematic(nullptr), nullptr);
    EXPECT_EQ(gcStreamedCinematic::Get(), loaded);
}

TEST_F(GameMovieTest, AHalfPoolLoadWhileSlot0IsCurrentLandsInSlot1AndKeepsSlot0)
{
    gcGame::gcConfigGroups& groups = m_game->GetStreamedCinematicConfigGroups();
    gcStreamedCinematicConfig* first = AddConfig(groups, 0, 0, kCinA, true);
    gcStreamedCinematicConfig* second = AddConfig(groups, 0, 1, kCinB, true);

    // Slot 1 is called current although it is empty, which steers the first load into slot 0 and
    // so into cinematic half 0.
    gcStreamedCinematic::s_nStreamedCinematic = 1;
    gcStreamedCinematic* a = m_game->LoadStreamedCinematic(first);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(a), &m_game->GetCinematicPool(0));
    // Each slot's half has its own clean mark, 0x1000000 for slot 0 and 0x2000000 for slot 1, so
    // the two cinematics can be told apart when marked objects are cleaned.
    EXPECT_EQ(a->GetCleanMark(), 0x1000000u);
    EXPECT_TRUE(a->IsLoaded());

    // Now the loaded cinematic is the current one, and the next load has to go to the other half.
    gcStreamedCinematic::s_nStreamedCinematic = 0;
    gcStreamedCinematic* b = m_game->LoadStreamedCinematic(second);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(b), &m_game->GetCinematicPool(1));
    EXPECT_EQ(b->GetSlot(), 1);
    EXPECT_EQ(b->GetCleanMark(), 0x2000000u);
    EXPECT_EQ(b->GetOwner(), second);
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[0], a);
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[1], b);
    EXPECT_TRUE(a->IsLoaded()) << "slot 0 stays loaded";
    // The halves and the whole loading pool are alternatives: while the halves are in use, the
    // loading pool is inactive.
    EXPECT_EQ(m_game->GetLoadingPool().GetAllocator()->GetFlags() & cMemAllocator::kInactive, cMemAllocator::kInactive);

    // Loading again into the waiting slot replaces what waits there.
    gcStreamedCinematicConfig* third = AddConfig(groups, 0, 2, kCinC, true);
    // After this call b must not be used any more, because its slot has been given to c.
    gcStreamedCinematic* c = m_game->LoadStreamedCinematic(third);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[1], c);
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[0], a);
}

TEST_F(GameMovieTest, ALoadingScreenAndSlot0sCinematicShareOneMarkAndEachLoadDeletesTheOther)
{
    gcStreamedCinematicConfig* whole = AddConfig(m_game->GetStreamedCinematicConfigGroups(), 0, 0, kCinA);
    gcStreamedCinematicConfig* half = AddConfig(m_game->GetStreamedCinematicConfigGroups(), 0, 1, kCinB, true);
    gcLoadingScreen* screen = gcLoadingScreen::Create(m_game->ResetLoadingCinematicPools(), m_game);
    ASSERT_NE(screen, nullptr);

    // With slot 1 current the load goes to slot 0, the slot whose mark is the same as the loading
    // screen's.
    gcStreamedCinematic::s_nStreamedCinematic = 1;
    gcStreamedCinematic* cinematic = m_game->LoadStreamedCinematic(whole);
    ASSERT_NE(cinematic, nullptr);
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, nullptr) << "a whole-pool load deletes the loading screen";
    EXPECT_EQ(cinematic->GetSlot(), 0);
    EXPECT_EQ(cinematic->GetCleanMark(), gcBackgroundLoader::kMarkLoadingScreen);

    // And a loading screen's load deletes the cinematics.
    screen = gcLoadingScreen::Create(m_game->ResetLoadingCinematicPools(), m_game);
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[0], nullptr);

    // A half-pool load resets the pools first while a loading screen exists.
    EXPECT_NE(m_game->LoadStreamedCinematic(half), nullptr);
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, nullptr);
}

TEST_F(GameMovieTest, TheLoaderThreadLoadsARequestedCinematicAndAMissingFileFails)
{
    AddConfig(m_game->GetStreamedCinematicConfigGroups(), 0, 0, kCinA);
    // The configuration can be found, but SetUp wrote no file for this GUID, so the failure comes
    // from the loading and not from the lookup.
    gcStreamedCinematicConfig* missing = AddConfig(m_game->GetStreamedCinematicConfigGroups(), 0, 1, cGUID(0xDEAD, 1));
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    // The request is placed between PreLoad and Start. The result belongs to the loader thread
    // until WaitForIdle returns, so nothing is checked before that.
    loader.PreLoad();
    loader.RequestStreamedCinematic(kCinA);
    loader.Start();
    loader.WaitForIdle();
    EXPECT_FALSE(loader.HasFailed());
    ASSERT_NE(loader.GetStreamedCinematic(), nullptr);
    EXPECT_EQ(loader.GetStreamedCinematic()->GetGUID(), kCinA);

    // Slot 0 is still current, so this load is aimed at slot 1, where kCinA has been waiting.
    // After the failure that slot is empty: the old cinematic doesn't come back.
    EXPECT_EQ(m_game->LoadStreamedCinematic(missing), nullptr);
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[1], nullptr);
    loader.PreLoad();
}

TEST_F(GameMovieTest, TheCinematicOptionIsQueuedOnceAndMalformedValuesGiveZero)
{
    const gcStreamedCinematicConfig* config = AddConfig(m_game->GetStreamedCinematicConfigGroups(), 0, 0, cGUID(1, 2));
    gcMap* map = cPoolNew<gcMap>(&m_mapPool, m_game, gcConfig::kRegionPreset0);
    // The option's value is sixteen hexadecimal digits, of which the first eight, 00000001, and
    // the last eight, 00000002, give cGUID(1, 2).
    cSetCommandLine("/cinematic 0000000100000002 ");
    EXPECT_FALSE(m_game->PlayInitialCinematic()) << "without the flag";
    EXPECT_EQ(map->GetPendingStreamedCinematic(), nullptr);

    m_game->SetInitialCinematic(true);
    EXPECT_TRUE(m_game->PlayInitialCinematic());
    EXPECT_EQ(map->GetPendingStreamedCinematic(), config) << "nothing active: pending at once";
    EXPECT_FALSE(m_game->IsInitialCinematic());
    // The map is put back to having nothing pending, so that a second queueing would be visible.
    // The call then returns false because the first one has used up the flag.
    map->SetPendingStreamedCinematic(nullptr);
    map->SetMapFlags(0);
    EXPECT_FALSE(m_game->PlayInitialCinematic());
    EXPECT_EQ(map->GetPendingStreamedCinematic(), nullptr) << "queued once";

    // A malformed value is the zero GUID, which names nothing to play.
    for (const char* line : {"/cinematic zz ", "/cinematic ", "/other 1 ", "/cinematic g0000001 "})
    {
        cSetCommandLine(line);
        // The flag has to be set in each round, since each call that acts on it clears it.
        m_game->SetInitialCinematic(true);
        // The result says that the option was looked at, not that a cinematic was found, so it is
        // true even for a line without the option.
        EXPECT_TRUE(m_game->PlayInitialCinematic()) << line;
        EXPECT_EQ(map->GetPendingStreamedCinematic(), nullptr) << line;
        EXPECT_FALSE(map->GetQueuedStreamedCinematic().IsValid()) << line;
    }
}

// An instance that counts its updates, may finish after a number of them,
// and records whether it had an interface while it ran.
class MovieTestInstance : public gcCinematicInstance
{
public:
    using gcCinematicInstance::gcCinematicInstance;
    ~MovieTestInstance() override
    {
        // The counters live in the test and not in the instance, because the instance can't be
        // asked once it is deleted. Both pointers are optional, and what they point to must
        // outlive the instance.
        if (m_pDeleted)
            ++*m_pDeleted;
        if (m_pUpdatesAtDeletion)
            *m_pUpdatesAtDeletion = m_nUpdates;
    }
    // Counts, notes a user interface other than the full-screen one, and
    // stops (into the destroy ring) at its m_nFinishAfter-th update.
    bool Update(cTimeValue) override
    {
        // The update is counted before the limit is tested. With m_nFinishAfter at 3 the first two
        // updates return true and the third stops the instance.
        ++m_nUpdates;
        // Once set this stays set, since the interface may be gone again by the time the test
        // looks.
        m_bSawUI = m_bSawUI || (GetUI() && GetUI() != &gcUI::s_fullscreenUI);
        if (m_nUpdates < m_nFinishAfter)
            return true;
        Stop(false);
        return false;
    }
    int m_nUpdates = 0;
    // The default is far beyond the length of a test movie, so an instance runs until someone else
    // stops it.
    int m_nFinishAfter = 1 << 30;
    bool m_bSawUI = false;
    int* m_pDeleted = nullptr;
    int* m_pUpdatesAtDeletion = nullptr;
};

// Runs fn at each retrace while installed.
class RetraceHook
{
public:
    // The address of this object is handed to the host, so the hook has to stay where it is until
    // its destructor runs.
    explicit RetraceHook(std::function<void(uint32_t)> fn) : m_fn(std::move(fn))
    {
        VIHostSetRetraceHook(&RetraceHook::Call, this);
    }
    // The destructor clears the hook and doesn't restore an earlier one, so two of these objects
    // can't be nested.
    ~RetraceHook() { VIHostSetRetraceHook(nullptr, nullptr); }

private:
    static void Call(uint32_t count, void* self) { static_cast<RetraceHook*>(self)->m_fn(count); }
    std::function<void(uint32_t)> m_fn;
};

TEST_F(GameMovieTest, PlayingToTheEndGives1AndEveryExitResumesSoundsAndResetsIdleTime)
{
    m_disc.Write("Movies/clip.thp", movie_test::Movie(12));
    // This file really exists outside the movie folder. A result of 0 for "../secret" therefore
    // means that the name was refused, not that nothing was there.
    m_disc.Write("secret.thp", movie_test::Movie(2));
    // "Movies/" has 7 characters and ".thp" has 4. With 245 in between the path is 256 long and
    // leaves no room for its terminator in 256 bytes; with 244 it is 255 and fits.
    const std::string tooLong(256 - 11, 'a');
    m_disc.Write("Movies/" + tooLong.substr(1) + ".thp", movie_test::Movie(2));
    struct Case
    {
        std::string name;
        int result;
    } cases[] = {
        {"clip", 1},        {"missing", 0},      {"../secret", 0}, {"sub/../../secret", 0},
        {"..\\secret", 0},  {"/Movies/clip", 0}, {"C:clip", 0},    {tooLong, 0},
        {"", 0},
    };
    const int32_t paused = eAudio::s_nAllPausedCount;
    for (const Case& c : cases)
    {
        // A value other than zero is planted before each case, so the later check also proves the
        // reset for the names that never start a movie.
        eInputJoystick::s_state[0].idleTime = cTimeValue(500);
        EXPECT_EQ(Play(c.name.c_str()), c.result) << c.name;
        EXPECT_EQ(eAudio::s_nAllPausedCount, paused) << c.name;
        EXPECT_EQ(int(eInputJoystick::s_state[0].idleTime), 0) << c.name;
        EXPECT_EQ(eMovie::s_pDrawCallbackContext, nullptr) << c.name;
    }
    // One character less fits the player's path.
    EXPECT_EQ(Play(tooLong.substr(1).c_str()), 1);
    EXPECT_EQ(Play(nullptr), 0);
}

TEST_F(GameMovieTest, MovieNamesStayInsideTheMovieFolder)
{
    // Two dots are harmless as part of a longer name, as in "a..b" and "..a".
    for (const char* name : {"intro", "sub/intro", "a..b", "..a", "./intro", "x/y/z"})
        EXPECT_TRUE(gcGame::IsMovieNameSafe(name)) << name;
    // A whole path component of ".." is refused even where the path would stay inside the folder,
    // as in "a/../b". A backslash, a leading slash, a colon and the empty name are refused as
    // well.
    for (const char* name : {"..", "../x", "a/..", "a/../b", "a\\b", "/x", "c:x", "Z:/x", ""})
        EXPECT_FALSE(gcGame::IsMovieNameSafe(name)) << name;
}

TEST_F(GameMovieTest, APausedMovieRefusesAnotherWith3AndChangesNothing)
{
    m_disc.Write("Movies/clip.thp", movie_test::Movie(4));
    // The count is raised by hand to stand for a movie that is paused at the moment.
    eMovie::s_nPauseCount = 1;
    const int32_t paused = eAudio::s_nAllPausedCount;
    EXPECT_EQ(Play("clip"), 3);
    // The refusal leaves the sound pause count alone, so the movie already on screen keeps its own
    // state.
    EXPECT_EQ(eAudio::s_nAllPausedCount, paused);
    EXPECT_EQ(eMovie::s_nPauseCount, 1);
}

TEST_F(GameMovieTest, ASkipCountsOnlyAfterOneAndAHalfSecondsAndEndsWith2)
{
    // 150 frames last more than three seconds, which leaves ample time after the point where a
    // skip begins to count.
    m_disc.Write("Movies/long.thp", movie_test::Movie(150));
    eInput::eButtonState* key = eInputKeyboard::GetKeyState(static_cast<eInputKeyboard::eKey>(106));
    eInput::eButtonState* mouse = eInputMouse::GetButtonState(eInputMouse::kButtonPrimary);

    // Held from the start, by either input: the skip comes just after 1.5 s.
    for (eInput::eButtonState* button : {key, mouse})
    {
        button->pressed = true;
        const OSTime start = OSGetTime();
        EXPECT_EQ(Play("long", true), 2);
        const OSTime took = OSGetTime() - start;
        EXPECT_GT(took, kSkipDelay);
        // The skip must come between 1.5 and 1.7 seconds after the start. The margin of a fifth of
        // a second covers starting the movie and waiting for the next frame.
        EXPECT_LT(took, kSkipDelay + OS_TIMER_CLOCK / 5);
        // The other input has to work alone in the next round, so this one is let go.
        button->pressed = false;
    }

    // Held, but not skippable.
    key->pressed = true;
    EXPECT_EQ(Play("long", false), 1);

    // Pressed only during the first 1.4 s: the movie plays to its end.
    const OSTime start = OSGetTime();
    // The button is released from inside playback, at the first retrace after 1.4 seconds. A press
    // that ends before the delay is over isn't remembered.
    RetraceHook release([&](uint32_t) {
        if (OSGetTime() - start > kSkipDelay - OS_TIMER_CLOCK / 10)
            key->pressed = false;
    });
    EXPECT_EQ(Play("long", true), 1);
    // Twice the delay is three seconds, so the movie ran well past the moment when a skip would
    // have ended it.
    EXPECT_GT(OSGetTime() - start, 2 * kSkipDelay);
}

TEST_F(GameMovieTest, ADialogOpenedDuringPlayPausesTheMovieUntilThePauseLoopEnds)
{
    m_disc.Write("Movies/clip.thp", movie_test::Movie(12));
    uint32_t first = 0, pausedRetraces = 0;
    std::set<int> framesWhilePaused;
    TestPausingDialog pausing(&m_pool);
    RetraceHook hook([&](uint32_t count) {
        // The retrace count doesn't start at zero for a test, so the first one seen becomes the
        // base and n counts from there.
        if (!first)
            first = count;
        const uint32_t n = count - first;
        if (eMovie::s_nPauseCount > 0)
        {
            ++pausedRetraces;
            // There may be no picture on display yet. The frame numbers go into a set, so one
            // frame shown for many retraces counts once.
            if (const THPTextureSet* set = eMovie::GetDisplayTextureSet())
                framesWhilePaused.insert(set->frameNumber);
        }
        // The dialog opens at retrace 6 and closes at 40, which makes 34 retraces. The test asks
        // for at least 30 paused ones, leaving a few for the movie to notice each change.
        if (n == 6)
            pausing.Set(gcUI::s_fullscreenUI, true);
        if (n == 40)
            pausing.Set(gcUI::s_fullscreenUI, false);
    });
    EXPECT_EQ(Play("clip"), 1);
    EXPECT_GE(pausedRetraces, 30u);
    EXPECT_EQ(framesWhilePaused.size(), 1u) << "no frame advances while paused";
    EXPECT_EQ(eMovie::s_nPauseCount, 0);
}

TEST_F(GameMovieTest, AnActiveInstanceForTheObjectAccompaniesTheMovieAndIsStoppedAfter)
{
    m_disc.Write("Movies/clip.thp", movie_test::Movie(8));
    gcCinematic playing;
    gcCinematic overMovie;
    ASSERT_TRUE(cManager::Add(&overMovie));
    const cHandle object = cHandle::FromValue(0x1234);

    // An instance of a streamed cinematic's cinematic does not count.
    gcStreamedCinematic* streamed = cPoolNew<gcStreamedCinematic>(&m_cinematicPool, nullptr, false);
    // Both instances are played for the same object, so what separates them is whose cinematic
    // they run: this one's belongs to a streamed cinematic.
    auto* other = new MovieTestInstance(&streamed->GetCinematic());
    auto* mine = new MovieTestInstance(&playing);
    other->Play(object, 0.0f);
    mine->Play(object, 0.0f);
    int otherDeleted = 0;
    other->m_pDeleted = &otherDeleted;

    // The movie's cinematic is chained to the instance, which the stop at
    // the movie's end hands over to it.
    EXPECT_EQ(Play("clip", false, &overMovie, cGUID(), object, 2.5f), 1);
    EXPECT_EQ(other->m_nUpdates, 0);
    // The movie has 8 frames and the instance is updated along with them. One fewer is accepted.
    EXPECT_GE(mine->m_nUpdates, 7);
    EXPECT_TRUE(mine->m_bSawUI);
    EXPECT_EQ(mine->GetUI(), &gcUI::s_fullscreenUI) << "the movie's interface is gone with it";
    EXPECT_TRUE(mine->IsPlaying());
    // The instance that was running is kept and given the movie's cinematic, together with the
    // parameter 2.5 in place of the 0 it was started with.
    EXPECT_EQ(mine->GetCinematic(), &overMovie);
    EXPECT_EQ(mine->GetInitiator(), object);
    EXPECT_EQ(mine->GetParameter(), 2.5f);
    EXPECT_TRUE(mine->IsChained());
    EXPECT_EQ(mine->GetChainCinematic(), nullptr) << "the chain was taken";
    // The instance has also moved from the list of its old cinematic to that of the new one.
    EXPECT_EQ(playing.m_pFirstInstance, nullptr);
    EXPECT_EQ(overMovie.m_pFirstInstance, mine);
    // This instance is deleted by hand while the cinematic it now belongs to is still alive. The
    // other one isn't deleted here, because deleting the streamed cinematic does that.
    delete mine;
    delete streamed;
    EXPECT_EQ(otherDeleted, 1) << "its cinematic took it along";
    EXPECT_EQ(gcCinematicInstance::s_pFirstActive, nullptr);
}

TEST_F(GameMovieTest, WithoutAnActiveInstanceOneIsMadeInTheDynamicInstancesForTheMovieOnly)
{
    m_disc.Write("Movies/clip.thp", movie_test::Movie(6));
    gcCinematic cinematic;
    const cMemAllocator* instances = m_game->GetDynamicInstancePool().GetAllocator();
    const unsigned before = instances->GetUsedSize();
    unsigned during = before;
    // The instance is gone when Play returns, so the highest use of the pool is sampled at each
    // retrace while the movie runs.
    RetraceHook hook([&](uint32_t) { during = std::max(during, instances->GetUsedSize()); });
    // Nothing is playing for this object, so there is no instance to take over and one has to be
    // made.
    EXPECT_EQ(Play("clip", false, &cinematic, cGUID(), cHandle::FromValue(0x55), 1.0f), 1);
    EXPECT_GT(during, before);
    // The same size as before means that the memory of the temporary instance was given back.
    EXPECT_EQ(instances->GetUsedSize(), before);
}

TEST_F(GameMovieTest, AnInstanceThatFinishesIsDeletedWhenMarkedAndTheMoviePlaysOn)
{
    m_disc.Write("Movies/clip.thp", movie_test::Movie(10));
    gcCinematic cinematic;
    const cHandle object = cHandle::FromValue(0x77);
    int deleted = 0;
    int updates = 0;
    auto* instance = new MovieTestInstance(&cinematic);
    instance->Play(object, 0.0f);
    // The instance stops at its third update, well before the tenth and last frame, so most of the
    // movie plays without it.
    instance->m_nFinishAfter = 3;
    instance->m_pDeleted = &deleted;
    instance->m_pUpdatesAtDeletion = &updates;
    EXPECT_EQ(Play("clip", false, &cinematic, cGUID(), object, 0.0f), 1);
    EXPECT_EQ(deleted, 1);
    // Exactly 3 means that it wasn't updated again between stopping and being deleted.
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(gcCinematicInstance::s_pFirstDestroy, nullptr);
}

TEST_F(GameMovieTest, AStreamedGuidIsQueuedAndTheCurrentStreamedCinematicsInstanceAccompaniesTheMovie)
{
    m_disc.Write("Movies/clip.thp", movie_test::Movie(6));
    AddConfig(m_game->GetStreamedCinematicConfigGroups(), 0, 0, kCinB);
    gcMap* map = cPoolNew<gcMap>(&m_mapPool, m_game, gcConfig::kRegionPreset0);
    // A streamed cinematic plays: the request waits behind it.
    map->SetFlag(gcMap::kFlagRunning | gcMap::kFlagCinematicPlaying, true);
    gcStreamedCinematic* streamed = cPoolNew<gcStreamedCinematic>(&m_cinematicPool, nullptr, false);
    // The movie finds the instance through the current slot, since this call passes neither a
    // cinematic nor an object to search by.
    gcStreamedCinematic::s_nStreamedCinematic = streamed->GetSlot();
    auto* instance = new MovieTestInstance(&streamed->GetCinematic());
    ASSERT_EQ(streamed->GetInstance(), instance);
    instance->Play(cHandle(), 0.0f);
    int deleted = 0;
    int updates = 0;
    instance->m_pDeleted = &deleted;
    instance->m_pUpdatesAtDeletion = &updates;

    // The GUID asks for a streamed cinematic to follow. It stays queued in the map and doesn't
    // replace the one that plays now.
    EXPECT_EQ(Play("clip", false, nullptr, kCinB), 1);
    EXPECT_EQ(map->GetQueuedStreamedCinematic(), kCinB);
    EXPECT_GE(updates, 5);
    EXPECT_EQ(deleted, 1) << "stopped at once when the movie ends";
    EXPECT_EQ(streamed->GetInstance(), nullptr);
    // The streamed cinematic has lost its instance and is marked for removal, but it still exists,
    // which is why the test deletes it.
    EXPECT_TRUE(streamed->IsRemovePending());
    EXPECT_TRUE(streamed->IsFinished());
    delete streamed;
}

// Counts the draws of a dialog and the texture references of its widget.
class MovieTestWidget : public gcUIWidgetInstance
{
public:
    // References and releases are counted apart, so a test can see that they balance. The method
    // is const, hence the mutable counters.
    void OnRefTextures(eDrawContext&, bool ref) const override { ++(ref ? m_nRefs : m_nReleases); }
    void AssignCopy(const cBase*) override {}
    mutable int m_nRefs = 0;
    mutable int m_nReleases = 0;
};

class MovieTestDialog : public gcUIDialogInstance
{
public:
    using gcUIDialogInstance::Draw;
    // The call is counted and nothing is drawn, so no camera or texture has to be prepared.
    void Draw(eDrawContext&, const eCamera&, const mOCS&, float) override { ++m_nDraws; }
    int m_nDraws = 0;
};

TEST_F(GameMovieTest, TheInstancesInterfaceDrawsOverTheMovieWithItsShownDialogsTexturesHeld)
{
    gcUI ui;
    MovieTestInstance instance;
    instance.SetUI(&ui);
    MovieTestDialog shown, hidden;
    MovieTestWidget shownRoot, hiddenRoot;
    UIBuild::AddDrawnChild(shown, shownRoot);
    UIBuild::AddDrawnChild(hidden, hiddenRoot);

    eDrawContext dc;
    // Both calls must do nothing: the first has no instance, and the second has one whose
    // interface has no open dialog.
    gcGame::OnMovieDraw(dc, nullptr);
    gcGame::OnMovieDraw(dc, &instance);
    EXPECT_EQ(shown.m_nDraws, 0) << "nothing in the ring";

    UIBuild::OpenForDrawing(ui, shown, gcUIWidgetInstance::kFlagVisible);
    UIBuild::OpenForDrawing(ui, hidden, 0);
    gcGame::OnMovieDraw(dc, &instance);
    EXPECT_EQ(shown.m_nDraws, 1);
    // Visibility doesn't decide whether a dialog's Draw is called, so the hidden one counts a draw
    // too. It decides whether the textures are referenced, as the counts below show.
    EXPECT_EQ(hidden.m_nDraws, 1);
    EXPECT_EQ(shownRoot.m_nRefs, 1);
    // One reference and one release in a single call mean that the textures are held for the
    // drawing and no longer.
    EXPECT_EQ(shownRoot.m_nReleases, 1);
    EXPECT_EQ(hiddenRoot.m_nRefs + hiddenRoot.m_nReleases, 0);
    // Without an interface the instance has nothing to draw, although the dialogs are still open
    // in the ring.
    instance.SetUI(nullptr);
    gcGame::OnMovieDraw(dc, &instance);
    EXPECT_EQ(shown.m_nDraws, 1);
}

class StreamedCinematicConfigReadTest : public ObjectFileFixture
{
protected:
    cDynamicMemPool m_pool{"test configs", 64 * 1024, 0};
};

TEST_F(StreamedCinematicConfigReadTest, Version3CarriesTheHalfPoolFlagLastAndOlderBlocksOnlyTheGuid)
{
    for (uint32_t version : {1u, 3u})
    {
        ObjectFileWriter w;
        w.BeginBlock(version).Guid(0xC1, 1);
        if (version >= 3)
        {
            w.StoredHandle(-1, 0, 0, 0, 0, "", false);
            // The final byte of the block is the half-pool flag. Version 1 ends after the first
            // GUID and has none of these fields.
            w.U8(1).Guid(5, 6).U8(1);
        }
        w.EndBlock();
        // A marker follows the block. It reads back intact only if reading the configuration ends
        // exactly at the block's end, for the short form and the long one alike.
        w.U32(0x600DF00D);
        auto file = Open(w);
        gcStreamedCinematicConfig config;
        EXPECT_TRUE(config.Read(*file, &m_pool)) << version;
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        EXPECT_EQ(config.GetCinematic(), cGUID(0xC1, 1));
        // For the version 1 block both flags must be false, as it stores neither of them.
        EXPECT_EQ(config.IsHalfPool(), version >= 3);
        EXPECT_EQ(config.IsFullscreen(), version >= 3);
    }
}
} // namespace gcGameMovieTestNs
