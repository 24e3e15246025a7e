// The movie and cinematic actions run against a real game, map, movie
// player and cinematic instances: the sources of the movie's cinematic, the
// broadcast that follows the checks, the name text, the refusal of names
// outside the movie folder; the cinematic modes, the bounded stop of every
// instance an initiator started; and the cinematic-info value over the
// game's configuration groups.
#include "core/cManager.h"
#include "engine/audio/eAudio.h"
#include "engine/platform/wii/eMovie.h"
#include "game/action/gcDoPlayCinematic.h"
#include "game/action/gcDoPlayMovie.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/camera/gcStreamedCinematicConfig.h"
#include "game/camera/gcStreamedCinematicConfigGroup.h"
#include "game/runtime/gcMap.h"
#include "game/value/gcValCinematicInfo.h"
#include "game/value/gcValNumber.h"
#include "game/net/gcMsgPlayMovie.h"
#include "game/net/gcNetGame.h"
#include "sdk/ai/AI.h"
#include "sdk/ai/AIHost.h"
#include "tests/engine/platform/wii/MovieTestFiles.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tests/support/TestActionDoubles.h"

#include <string>

// A text of the test's choosing, as a string value.
class cMovieNameText : public gcStringValue
{
    C_REFLECTED_CLASS(cMovieNameText, gcStringValue)
public:
    explicit cMovieNameText(cBase* owner = nullptr) : gcStringValue(owner) {}
    void Get(char16_t* buffer, int capacity) const override
    {
        // The bound i + 1 < capacity keeps one unit free for the terminator: with a capacity of
        // 256 at most 255 units are copied, and a longer text is cut without notice.
        int i = 0;
        for (; i + 1 < capacity && i < static_cast<int>(text.size()); ++i)
            buffer[i] = text[static_cast<size_t>(i)];
        // A capacity of zero or less leaves the buffer untouched, since not even the terminator
        // would fit.
        if (capacity > 0)
            buffer[i] = u'\0';
    }
    using gcStringValue::Get;
    void AssignCopy(const cBase*) override {}
    std::u16string text;
};

namespace
{
// A GUID that differs from the zero one. The tests use cGUID() for an entry that exists but names
// no cinematic.
constexpr cGUID kCinA(0xC1, 1);
} // namespace

C_REFLECTED_TYPE(cMovieNameText, "Test Movie Name Text", 0x7E5F0A11, nullptr, nullptr, nullptr, 0)

class CinematicActionsTest : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        AIHostReset();
        AIRegisterDMACallback(&AudioStub);
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        m_game = MakeGame();
        m_disc.Write("Movies/clip.thp", movie_test::Movie(4));
        m_disc.Write("Movies/other.thp", movie_test::Movie(4));
        // This file really exists on the disc, beside the movie folder and not in it. So when
        // "../secret" plays nothing, the cause is the refused path and not a missing file.
        m_disc.Write("secret.thp", movie_test::Movie(4));
        // The network flags are global: they are saved here, cleared so that a test starts outside
        // a network game, and put back in TearDown.
        m_savedFlags = gcNetGame::s_nFlags;
        gcNetGame::s_nFlags = 0;
    }
    void TearDown() override
    {
        VIHostSetRetraceHook(nullptr, nullptr);
        gcNetGame::s_nFlags = m_savedFlags;
        // Only instances made through Playing are listed here. They are deleted while the
        // fixture's game still stands, and the two list heads are emptied afterwards so that the
        // next test starts with no active or dying instance.
        for (gcCinematicInstance* instance : m_instances)
            delete instance;
        m_instances.clear();
        gcCinematicInstance::s_pFirstActive = nullptr;
        gcCinematicInstance::s_pFirstDestroy = nullptr;
        eMovie::s_nPauseCount = 0;
        GamePhaseFixture::TearDown();
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        AIHostReset();
    }
    static void AudioStub() {}
    static void CountRetrace(uint32_t, void* user) { ++*static_cast<int*>(user); }

    // The retraces that went by while the action ran: a movie takes some.
    int Frames(const gcAction& action)
    {
        // The action answers 0.0 whether or not a movie ran, so its result tells nothing. The
        // retraces counted by the hook during Evaluate are what separates a played movie from a
        // refused one.
        int frames = 0;
        VIHostSetRetraceHook(&CountRetrace, &frames);
        EXPECT_EQ(action.Evaluate(), 0.0f);
        // The hook holds the address of the local counter, so it has to be gone before this method
        // returns.
        VIHostSetRetraceHook(nullptr, nullptr);
        return frames;
    }
    template <class T>
    T* Make()
    {
        // Built in the fixture's pool without an owner, so the test that asks for the object also
        // deletes it.
        return cPoolNew<T>(&m_pool, nullptr);
    }
    gcCinematicInstance* Playing(gcCinematic* cinematic, cHandle initiator)
    {
        auto* instance = new gcCinematicInstance(cinematic);
        // Recording the instance hands it to TearDown. A test that deletes one itself must also
        // clear the list, or it would be deleted twice.
        m_instances.push_back(instance);
        instance->Play(initiator, 0.0f);
        return instance;
    }
    // Puts a configuration at a chosen group and entry of the game's lists. The lists grow only as
    // far as needed and skipped places stay empty: filling groups 0 and 2 gives three groups with
    // nothing in group 1.
    gcStreamedCinematicConfig* AddConfig(int group, int entry, const cGUID& guid)
    {
        gcGame::gcConfigGroups& groups = m_game->GetStreamedCinematicConfigGroups();
        if (groups.GetSize() <= group)
            groups.SetSize(group + 1);
        // A group that is already there is kept, so several calls can fill different entries of
        // the same group.
        if (!groups[group])
            groups.Set(group, new (&m_pool) gcStreamedCinematicConfigGroup());
        cBaseArrayT<gcStreamedCinematicConfig>& configs = groups[group]->GetConfigs();
        if (configs.GetSize() <= entry)
            configs.SetSize(entry + 1);
        auto* config = new (&m_pool) gcStreamedCinematicConfig();
        config->SetCinematic(guid);
        configs.Set(entry, config);
        return config;
    }

    gcGame* m_game = nullptr;
    uint32_t m_savedFlags = 0;
    std::vector<gcCinematicInstance*> m_instances;
    // Maps are built in a pool of their own. As a member it is destroyed after TearDown has run.
    cDynamicMemPool m_mapPool{"test map", 2 * 1024 * 1024, 0};
};

TEST_F(CinematicActionsTest, AMoviePlaysOnlyWhenItsSourceHoldsAndThePeersHearOnlyThen)
{
    gcCinematic cinematic;
    gcExternalCinematic external;
    ASSERT_TRUE(cManager::Add(&cinematic));
    ASSERT_TRUE(cManager::Add(&external));
    struct Case
    {
        const char* name;
        int32_t source;
        // For sources 1 and 2 the handle names a removed object. Source 3 has no handle to go
        // stale, so there the flag means that a nonzero GUID is set.
        bool stale;
        bool plays;
    } cases[] = {
        {"no cinematic", 0, false, true},     {"unknown source", 9, false, true},
        {"cinematic", 1, false, true},        {"stale cinematic", 1, true, false},
        {"external", 2, false, true},         {"stale external", 2, true, false},   {"streamed, zero GUID", 3, false, false},
        {"streamed, no map", 3, true, false}, {"group entry, no map", 5, false, false},
    };
    for (const Case& c : cases)
    {
        auto* movie = Make<gcDoPlayMovie>();
        movie->SetName("clip");
        movie->SetSkippable(false);
        movie->SetSource(c.source);
        // A stale handle names a cinematic that is gone.
        gcCinematic gone;
        // The object must be registered while the movie takes its handle and removed before the
        // action runs. That order gives a handle that once resolved and no longer does, which is a
        // different case from an empty one: source 0 without a cinematic plays, a stale source 1
        // does not.
        ASSERT_TRUE(cManager::Add(&gone));
        if (c.source == 1)
            movie->SetCinematic(c.stale ? &gone : &cinematic);
        gcExternalCinematic goneExternal;
        ASSERT_TRUE(cManager::Add(&goneExternal));
        if (c.source == 2)
            movie->SetExternalCinematic(c.stale ? &goneExternal : &external);
        cManager::Remove(&gone);
        cManager::Remove(&goneExternal);
        if (c.source == 3 && c.stale)
            movie->SetStreamedCinematic(kCinA);
        // The message counter runs on across cases, so only its growth is compared. It is read
        // before Frames, which runs the action.
        const unsigned sent = gcMsgPlayMovie::s_nMade;
        EXPECT_EQ(Frames(*movie) > 0, c.plays) << c.name;
        EXPECT_EQ(gcMsgPlayMovie::s_nMade - sent, c.plays ? 1u : 0u) << c.name;
        delete movie;
    }
    // Both objects live on the stack, so they leave the manager before they go out of scope.
    cManager::Remove(&cinematic);
    cManager::Remove(&external);
}

// The player's own refusals (a movie already paused, a name outside the
// movie folder, a file that does not open) play nothing, and the peers hear
// nothing of them.
TEST_F(CinematicActionsTest, ThePeersHearNothingOfAMovieThePlayerRefuses)
{
    struct Case
    {
        const char* what;
        const char* name;
        int paused;
    } cases[] = {
        {"a paused movie", "clip", 1},
        {"a name outside the folder", "../secret", 0},
        {"a file that does not open", "missing", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* movie = Make<gcDoPlayMovie>();
        movie->SetName(c.name);
        // The pause count is global. It is set just before the action runs and cleared within the
        // same pass, so the later cases fail for their names alone.
        eMovie::s_nPauseCount = c.paused;
        const unsigned sent = gcMsgPlayMovie::s_nMade;
        EXPECT_EQ(Frames(*movie), 0);
        EXPECT_EQ(gcMsgPlayMovie::s_nMade, sent);
        eMovie::s_nPauseCount = 0;
        delete movie;
    }
}

TEST_F(CinematicActionsTest, AClientWithoutAuthorityNeitherPlaysNorTells)
{
    // The name is one that plays in other tests and no cinematic source is chosen, so the client
    // role is the only thing left to stop the movie.
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    auto* movie = Make<gcDoPlayMovie>();
    movie->SetName("clip");
    const unsigned sent = gcMsgPlayMovie::s_nMade;
    EXPECT_EQ(Frames(*movie), 0);
    EXPECT_EQ(gcMsgPlayMovie::s_nMade, sent);
    delete movie;
}

TEST_F(CinematicActionsTest, TheNameTextReplacesTheNameAndNamesOutsideTheFolderAreRefused)
{
    auto* movie = Make<gcDoPlayMovie>();
    // The stored name has no file, so the later playback can only come from the text, which is
    // asked first once it is set.
    movie->SetName("missing");
    EXPECT_EQ(Frames(*movie), 0) << "no such movie";
    auto* text = cPoolNew<cMovieNameText>(&m_pool, movie);
    text->text = u"clip";
    movie->SetNameText(text);
    char name[gcDoPlayMovie::kMaxNameLength + 1];
    movie->GetMovieName(name);
    EXPECT_STREQ(name, "clip");
    EXPECT_GT(Frames(*movie), 0);

    // Each character gives its low byte; at most 255 of them.
    text->text = u"\u0163lip";
    // U+0163 has the low byte 0x63, which is 'c', so the text reads as "clip".
    movie->GetMovieName(name);
    EXPECT_STREQ(name, "clip");
    // 300 characters are cut to 255, and the terminator takes the last place of the buffer.
    text->text = std::u16string(300, u'a');
    movie->GetMovieName(name);
    EXPECT_EQ(std::string(name), std::string(255, 'a'));

    // The folder check also covers a name that comes from the text, not just the stored one.
    text->text = u"../secret";
    EXPECT_EQ(Frames(*movie), 0);
    delete movie;
}

TEST_F(CinematicActionsTest, StreamedSourcesNeedAMapAndAnEntry)
{
    // Entry 1 is filled and entry 0 stays empty, so the list has two places and index 2 lies just
    // past its end.
    AddConfig(0, 1, kCinA);
    auto* movie = Make<gcDoPlayMovie>();
    movie->SetName("clip");
    movie->SetSource(6); // the game's groups
    movie->GetGroupIndex().SetValue(cPoolNew<gcValNumber>(&m_pool, movie, 0.0f));
    // The index is truncated: 1.9 picks entry 1, the filled one. Rounding would give 2, which does
    // not exist.
    movie->GetEntryIndex().SetValue(cPoolNew<gcValNumber>(&m_pool, movie, 1.9f));
    EXPECT_EQ(Frames(*movie), 0) << "no map";
    // The entry was valid all along; a running map is the one thing added between the refusal
    // above and the playback below.
    gcMap* map = cPoolNew<gcMap>(&m_mapPool, m_game, gcConfig::kRegionPreset0);
    map->SetFlag(gcMap::kFlagRunning, true);
    EXPECT_GT(Frames(*movie), 0);
    movie->GetEntryIndex().SetValue(cPoolNew<gcValNumber>(&m_pool, movie, 2.0f));
    EXPECT_EQ(Frames(*movie), 0) << "no such entry";
    delete movie;
}

TEST_F(CinematicActionsTest, StoppingEndsEveryInstanceOfTheInitiatorOnceAndNoneOfAnothers)
{
    gcCinematic cinematic;
    gcCinematic other;
    gcCinematic mine;   // initiators: any stored objects
    gcCinematic theirs;
    for (cObject* object : {static_cast<cObject*>(&cinematic), static_cast<cObject*>(&other),
                            static_cast<cObject*>(&mine), static_cast<cObject*>(&theirs)})
        ASSERT_TRUE(cManager::Add(object));
    // Only a and c match in both cinematic and initiator. b differs in the initiator and d in the
    // cinematic, so each shows that one half of the match is not enough.
    gcCinematicInstance* a = Playing(&cinematic, &mine);
    gcCinematicInstance* b = Playing(&cinematic, &theirs);
    gcCinematicInstance* c = Playing(&cinematic, &mine);
    gcCinematicInstance* d = Playing(&other, &mine);

    auto* stop = Make<gcDoPlayCinematic>();
    stop->SetMode(5);
    stop->SetCinematic(&cinematic);
    stop->SetInitiator(RefBuild::FixedObject(&m_pool, &mine));
    EXPECT_EQ(stop->Evaluate(), 0.0f);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FALSE(c->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_TRUE(d->IsPlaying());

    // An instance that stays findable after its stop (its chain plays the
    // same cinematic again) is stopped once, and the action ends.
    gcCinematicInstance* e = Playing(&cinematic, &mine);
    e->SetChain(&cinematic, &mine, 0.0f);
    // The stop makes the chain start the same cinematic for the same initiator, so a search
    // repeated until nothing is found would never end. The result of 1 shows that e was counted
    // once although it is playing again.
    EXPECT_EQ(gcDoPlayCinematic::StopPlaying(&cinematic, &mine), 1);
    EXPECT_TRUE(e->IsPlaying());
    EXPECT_EQ(e->GetCinematic(), &cinematic);

    // Other modes, and a stale handle, do nothing.
    for (int32_t mode : {9, -1, 6})
    {
        stop->SetMode(mode);
        EXPECT_EQ(stop->Evaluate(), 0.0f);
        EXPECT_TRUE(b->IsPlaying()) << mode;
        EXPECT_TRUE(e->IsPlaying()) << mode;
    }
    delete stop;
    // The instances go before their cinematics (which would take them along).
    for (gcCinematicInstance* instance : m_instances)
        delete instance;
    // Without this TearDown would delete the same instances again.
    m_instances.clear();
    for (cObject* object : {static_cast<cObject*>(&cinematic), static_cast<cObject*>(&other),
                            static_cast<cObject*>(&mine), static_cast<cObject*>(&theirs)})
        cManager::Remove(object);
}

TEST_F(CinematicActionsTest, PlayingAndQueueingGoToTheMap)
{
    gcCinematic cinematic;
    ASSERT_TRUE(cManager::Add(&cinematic));
    auto* play = Make<gcDoPlayCinematic>();
    play->SetMode(0);
    play->SetCinematic(&cinematic);
    play->GetArguments().SetSize(1);
    // The first argument of the action arrives as the parameter of the new instance.
    play->GetArguments().Set(0, cPoolNew<gcValNumber>(&m_pool, play, 2.5f));
    EXPECT_EQ(play->Evaluate(), 0.0f);
    // The action was given no initiator, so the instance is found under an empty handle.
    gcCinematicInstance* instance = gcCinematicInstance::FindPlayingCinematic(&cinematic, cHandle());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetParameter(), 2.5f);

    // Mode 1 queues on the running map, only with a GUID.
    AddConfig(0, 0, kCinA);
    gcMap* map = cPoolNew<gcMap>(&m_mapPool, m_game, gcConfig::kRegionPreset0);
    map->SetFlag(gcMap::kFlagRunning | gcMap::kFlagCinematicPlaying, true);
    play->SetMode(1);
    EXPECT_EQ(play->Evaluate(), 0.0f);
    // The zero GUID leaves the queue empty, even though the action still holds the cinematic from
    // mode 0.
    EXPECT_EQ(map->GetQueuedStreamedCinematic(), cGUID());
    play->SetStreamedCinematic(kCinA);
    EXPECT_EQ(play->Evaluate(), 0.0f);
    EXPECT_EQ(map->GetQueuedStreamedCinematic(), kCinA);
    delete play;
    cManager::Remove(&cinematic);
}

TEST_F(CinematicActionsTest, CinematicInfoCountsAndTestsTheGamesGroups)
{
    AddConfig(0, 0, kCinA);
    AddConfig(2, 2, kCinA);
    // The groups now have sizes 1, none and 3. In group 2 entry 0 is empty, entry 1 has a zero
    // GUID and entry 2 names a cinematic.
    AddConfig(2, 1, cGUID());
    auto info = [&](int32_t selector, float a, float b) {
        auto* v = Make<gcValCinematicInfo>();
        v->SetSelector(selector);
        v->GetFirst().SetValue(cPoolNew<gcValNumber>(&m_pool, v, a));
        v->GetSecond().SetValue(cPoolNew<gcValNumber>(&m_pool, v, b));
        // The result is taken before the value is deleted, since the operands belong to it.
        const float result = v->Evaluate();
        delete v;
        return result;
    };
    // Selector 6 gives 3 groups, the empty one included. Selector 9 gives the entries of group a:
    // 2.9 becomes group 2 with 3 entries, while -1, the empty group 1 and the missing group 3 give
    // 0. Selector 3 tests one entry and needs a nonzero GUID. Its pair 0.5 and -0.5 truncates
    // toward zero to group 0, entry 0, and gives 1; rounding down would make the second index -1.
    struct Case
    {
        int32_t selector;
        float a, b, result;
    } cases[] = {
        {6, 0, 0, 3}, {9, 2.9f, 0, 3}, {9, -1, 0, 0}, {9, 1, 0, 0}, {9, 3, 0, 0},
        {3, 2, 2, 1}, {3, 2, 1, 0}, {3, 2, 0, 0}, {3, 0.5f, -0.5f, 1},
        {5, 0, 0, 0}, {8, 0, 0, 0}, {2, 0, 0, 0}, // no map
    };
    for (const Case& c : cases)
        EXPECT_EQ(info(c.selector, c.a, c.b), c.result) << c.selector << " " << c.a << " " << c.b;

    // The map is created only now because the table above includes selectors that are expected to
    // give 0 without one. Selector 0 then stays 0 until the cinematic flags are set.
    gcMap* map = cPoolNew<gcMap>(&m_mapPool, m_game, gcConfig::kRegionPreset0);
    EXPECT_EQ(info(0, 0, 0), 0.0f);
    map->SetFlag(gcMap::kFlagFullscreenCinematic | gcMap::kFlagCinematicPlaying, true);
    EXPECT_EQ(info(0, 0, 0), 1.0f);
}
