// Cinematic playback: the clock and the events it fires, the game's
// playback reports, chains, stopping (at once, queued, from inside the
// instance's own actions), finding playing instances and deleting a
// cinematic under its instances.
#include "game/camera/gcCinematicInstance.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "game/camera/gcCinematic.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/runtime/gcGame.h"
#include "game/script/gcEvent.h"
#include "tests/game/runtime/EventProbe.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gcCinematicInstanceTestNs
{
using Instance = gcCinematicInstance;

class CinematicPlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_game = new (&m_pool) gcGame();
        EventProbe::Attach(m_game->GetEvent(gcGame::kOnCinematicStarted), "started");
        EventProbe::Attach(m_game->GetEvent(gcGame::kOnCinematicEnding), "ending");
        EventProbe::Attach(m_game->GetEvent(gcGame::kOnCinematicEnded), "ended");
        EventProbe::Attach(m_game->GetEvent(gcGame::kOnCinematicChained), "chained");
        m_hero = Cinematic({}, "hero");
        EventProbe::Take();
    }
    void TearDown() override
    {
        while (Instance* dead = Instance::s_pFirstDestroy)
            delete dead;
        for (gcCinematic* cinematic : m_cinematics)
            delete cinematic;
        EXPECT_EQ(Instance::s_pFirstActive, nullptr);
        delete m_game;
        gcEvent::s_nEnableEvents = 1;
        EventProbe::Take();
    }

    // A registered cinematic named name, with an event (probe "name:i") at
    // each time and the "OnEnded" probe "name:onended".
    gcCinematic* Cinematic(const std::vector<int>& times, const std::string& name)
    {
        auto* cinematic = new (&m_pool) gcCinematic();
        cinematic->SetName(name.c_str());
        cinematic->SetGUID(cGUID(0xC14E, ++m_nGuids));
        cManager::Add(cinematic);
        for (size_t i = 0; i < times.size(); ++i)
        {
            auto* event = new (&m_pool) gcCinematicEvent(cinematic);
            event->SetTime(times[i]);
            EventProbe::Attach(event->GetOnEvent(), name + ":" + std::to_string(i));
            cinematic->GetEvents().InsertAt(static_cast<int>(i), event);
        }
        EventProbe::Attach(cinematic->GetOnEnded(), name + ":onended");
        m_cinematics.push_back(cinematic);
        return cinematic;
    }
    Instance* Play(gcCinematic* cinematic, float parameter = 2.0f)
    {
        auto* instance = new (&m_instances) Instance(cinematic);
        instance->Play(cHandle(m_hero), parameter);
        return instance;
    }
    // Deletes the cinematic now (it takes its instances along).
    void Delete(gcCinematic* cinematic)
    {
        std::erase(m_cinematics, cinematic);
        delete cinematic;
    }
    static int Ring(const Instance* first)
    {
        int n = 0;
        for (const Instance* i = first; i; i = i->GetNextActive())
            if (++n, i->GetNextActive() == first)
                break;
        return n;
    }

    cDynamicMemPool m_pool{"cinematic playback", 1024 * 1024, 0};
    // Stands for the game's dynamic-instances pool.
    cDynamicMemPool m_instances{"cinematic instances", 64 * 1024, 0};
    gcGame* m_game = nullptr;
    gcCinematic* m_hero = nullptr;
    std::vector<gcCinematic*> m_cinematics;
    uint32_t m_nGuids = 0;
};

TEST_F(CinematicPlayback, WithoutEventsItEndsOnTheFirstStepWithoutEnding)
{
    Instance* instance = Play(Cinematic({}, "empty"));
    EXPECT_EQ(EventProbe::Take(), "started hero - 2.00 0.00");
    EXPECT_TRUE(instance->Update(0)) << "a step of 0 changes nothing";
    EXPECT_EQ(EventProbe::Take(), "");
    EXPECT_FALSE(instance->Update(10));
    EXPECT_EQ(EventProbe::Take(), "ended hero - 2.00 0.00 | empty:onended hero - 2.00 0.00");
    EXPECT_EQ(Instance::s_pFirstActive, nullptr);
    EXPECT_EQ(Instance::s_pFirstDestroy, instance) << "queued, not freed";
    EXPECT_TRUE(instance->Update(0) == false && instance->Update(10) == false);
    EXPECT_FALSE(instance->Stop(true)) << "already stopping";
    EXPECT_EQ(EventProbe::Take(), "");
}

// The probes' labels of the log so far, without self and arguments.
std::string Labels()
{
    std::string labels;
    for (const std::string& line : cEventProbeAction::s_log)
        labels += (labels.empty() ? "" : " | ") + line.substr(0, line.find(' '));
    cEventProbeAction::s_log.clear();
    return labels;
}

// The clock against the events: several in one step in stored order, the
// "ending" report once in the step that crosses 300 ticks before the end,
// none when that point is at or before 0, and the end one step after the
// last event (each case's last step stops it).
TEST_F(CinematicPlayback, EventsFireAsTheClockReachesThemAndEndingOnce)
{
    struct Case
    {
        const char* name;
        std::vector<int> times;
        std::vector<int> steps;
        const char* log;
    };
    const Case cases[] = {
        {"two at one time", {0, 100, 100}, {50, 50, 1}, "c:0 | c:1 | c:2 | ended | c:onended"},
        {"ending crossed between events", {0, 1200}, {500, 500, 200, 1}, "c:0 | ending | c:1 | ended | c:onended"},
        {"ending in the step of the last event", {0, 1200}, {400, 400, 400, 1},
         "c:0 | c:1 | ending | ended | c:onended"},
        {"a step landing on the ending point", {900, 1200}, {600, 300, 300, 1},
         "c:0 | ending | c:1 | ended | c:onended"},
        {"0.4 s: no ending", {0, 240}, {100, 100, 100, 1}, "c:0 | c:1 | ended | c:onended"},
        {"0.5 s: the ending point is 0", {300}, {300, 1}, "c:0 | ended | c:onended"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Instance* instance = Play(Cinematic(c.times, "c"));
        Labels();
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(instance->Update(c.steps[i]), i + 1 < c.steps.size()) << "step " << i;
        EXPECT_EQ(Labels(), c.log);
        EXPECT_EQ(Instance::s_pFirstDestroy, instance);
        delete instance;
        Delete(m_cinematics.back());
    }
}

TEST_F(CinematicPlayback, EventsGetTheInitiatorAndParameterANullSelfWhenItIsGone)
{
    gcCinematic* cinematic = Cinematic({0}, "c");
    auto* gone = new (&m_pool) gcCinematic();
    gone->SetName("gone");
    cManager::Add(gone);
    auto* instance = new (&m_instances) Instance(cinematic);
    instance->Play(cHandle(gone), 7.5f);
    delete gone;
    instance->Update(10);
    EXPECT_EQ(EventProbe::Take(), "started gone - 7.50 0.00 | c:0 - - 7.50 0.00");
    instance->Stop(true);
    EXPECT_EQ(Instance::s_pFirstActive, nullptr);
    EXPECT_EQ(Instance::s_pFirstDestroy, nullptr) << "deleted at once";
}

// A chained playback reports "OnCinematicChained" instead of the ends of the
// playback it replaces; Stop with a chain keeps the instance and plays it;
// with events disabled nothing fires and the chain stays; a chain to a
// cinematic that is gone is no chain.
TEST_F(CinematicPlayback, ChainsReplaceTheEndsAndAreTakenByTheChainedStart)
{
    gcCinematic* first = Cinematic({0, 1200}, "a");
    gcCinematic* next = Cinematic({}, "b");
    Instance* instance = Play(first);
    instance->SetChain(next, cHandle(m_hero), 4.0f);
    Labels();
    for (int step : {500, 500, 200})
        EXPECT_TRUE(instance->Update(step));
    EXPECT_EQ(Labels(), "a:0 | a:1") << "no ending for a playback with a chain";
    EXPECT_TRUE(instance->Update(1)) << "it goes on as the chained playback";
    EXPECT_EQ(EventProbe::Take(), "chained hero - 4.00 0.00");
    EXPECT_EQ(instance->GetCinematic(), next);
    EXPECT_TRUE(instance->IsChained());
    EXPECT_EQ(instance->GetChainCinematic(), nullptr);
    EXPECT_EQ(first->m_pFirstInstance, nullptr);
    EXPECT_EQ(next->m_pFirstInstance, instance);
    EXPECT_EQ(Instance::s_pFirstActive, instance);

    // Stop with immediate and a chain: still here, playing the chain.
    instance->SetChain(first, cHandle(), 1.0f);
    EXPECT_TRUE(instance->Stop(true));
    EXPECT_EQ(Labels(), "chained");
    EXPECT_EQ(instance->GetCinematic(), first);
    EXPECT_EQ(Ring(Instance::s_pFirstActive), 1);

    // Events disabled: no reports, the chain is not consumed.
    instance->SetChain(next, cHandle(m_hero), 3.0f);
    gcEvent::s_nEnableEvents = 0;
    EXPECT_TRUE(instance->Stop(false));
    gcEvent::s_nEnableEvents = 1;
    EXPECT_EQ(Labels(), "");
    EXPECT_EQ(instance->GetCinematic(), next);
    EXPECT_EQ(instance->GetChainCinematic(), next);

    // A chain to a cinematic that is gone ends the playback.
    gcCinematic* gone = Cinematic({}, "gone");
    instance->SetChain(gone, cHandle(m_hero), 0.0f);
    Delete(gone);
    EXPECT_FALSE(instance->Stop(false));
    EXPECT_EQ(Labels(), "ended | b:onended");
    EXPECT_EQ(Instance::s_pFirstDestroy, instance);
}

TEST_F(CinematicPlayback, FindingTheInstanceOfACinematicForAnInitiator)
{
    gcCinematic* a = Cinematic({}, "a");
    gcCinematic* b = Cinematic({}, "b");
    gcCinematic* other = Cinematic({}, "other");
    Instance* bForHero = Play(b);
    Instance* aForHero = Play(a);
    auto* aForOther = new (&m_instances) Instance(a);
    aForOther->Play(cHandle(other), 0.0f);

    EXPECT_EQ(Instance::FindPlayingCinematic(a, cHandle(other)), aForOther);
    EXPECT_EQ(Instance::FindPlayingCinematic(a, cHandle(m_hero)), aForHero);
    EXPECT_EQ(Instance::FindPlayingCinematic(b, cHandle(m_hero)), bForHero);
    EXPECT_EQ(Instance::FindPlayingCinematic(b, cHandle(other)), nullptr);
    const cHandle stale(other);
    Delete(other);
    // A stale initiator names only the playbacks it started: a stop never
    // ends another initiator's.
    EXPECT_EQ(Instance::FindPlayingCinematic(a, stale), aForOther);
    EXPECT_EQ(Instance::FindPlayingCinematic(b, stale), nullptr);
    EXPECT_EQ(Instance::FindPlayingCinematic(a, cHandle()), aForHero);
    EXPECT_EQ(Instance::FindPlayingCinematic(other, cHandle()), nullptr);

    // Deleting a cinematic deletes its two instances; the rest stays linked.
    const unsigned used = m_instances.GetAllocator()->GetUsedSize();
    Delete(a);
    EXPECT_LT(m_instances.GetAllocator()->GetUsedSize(), used);
    EXPECT_EQ(Instance::s_pFirstActive, bForHero);
    EXPECT_EQ(Ring(Instance::s_pFirstActive), 1);
    EXPECT_EQ(Instance::FindPlayingCinematic(b, cHandle()), bForHero);
    delete bForHero;
    EXPECT_EQ(b->m_pFirstInstance, nullptr);
}

// A stopped instance waits on the destroy ring without naming its
// cinematic, so the cinematic may go first; a raw copy is never linked.
TEST_F(CinematicPlayback, AQueuedInstanceOutlivesItsCinematicAndACopyIsNeverLinked)
{
    gcCinematic* a = Cinematic({}, "a");
    Instance* instance = Play(a);
    {
        Instance copy;
        copy.AssignCopy(instance);
        EXPECT_EQ(copy.GetNextActive(), instance) << "the links are copied as they are";
    }
    EXPECT_EQ(Instance::s_pFirstActive, instance) << "the copy's end leaves the ring alone";
    EXPECT_EQ(a->m_pFirstInstance, instance);
    EXPECT_FALSE(instance->Stop(false));
    Delete(a);
    EXPECT_EQ(Instance::s_pFirstDestroy, instance);
    EXPECT_EQ(instance->GetCinematic(), nullptr);
    delete instance;
    EXPECT_EQ(Instance::s_pFirstDestroy, nullptr);
}

// An instance stopped at once from its own event's actions, or while any
// instance delivers events, waits on the destroy ring: nothing frees the
// instance whose actions run.
TEST_F(CinematicPlayback, AStopFromInsideADeliveryIsQueued)
{
    gcCinematic* a = Cinematic({0, 0, 600}, "a");
    gcCinematic* b = Cinematic({}, "b");
    Instance* self = Play(a);
    Instance* other = Play(b);
    EventProbe::Attach(a->GetEvents()[0]->GetOnEvent(), "stops", [&] {
        EXPECT_FALSE(other->Stop(true));
        EXPECT_FALSE(self->Stop(true));
    });
    Labels();
    EXPECT_FALSE(self->Update(10)) << "the step ends with the stop";
    EXPECT_EQ(Labels(), "a:0 | stops | ended | b:onended | ended | a:onended");
    EXPECT_EQ(Ring(Instance::s_pFirstDestroy), 2);
    EXPECT_EQ(Instance::s_pFirstActive, nullptr);
    EXPECT_EQ(self->GetNextEvent(), 1) << "the second event of the step did not fire";
}

// A report of the playback that deletes the cinematic (the game's started,
// ending and ended events run while the instance delivers them): no
// instance of it is freed under the delivery. They end where they are,
// forget the cinematic and wait on the destroy ring, and nothing of the
// cinematic runs afterwards.
TEST_F(CinematicPlayback, ACinematicDeletedByItsOwnPlaybacksReportOutlivesNoInstance)
{
    gcCinematic* doomed = nullptr;
    // Each report logs "deletes"; the one that runs while doomed is set
    // deletes the cinematic.
    const auto deletes = [&] {
        if (gcCinematic* c = std::exchange(doomed, nullptr))
            Delete(c);
    };
    for (gcGame::gcGameEvent event : {gcGame::kOnCinematicStarted, gcGame::kOnCinematicEnding, gcGame::kOnCinematicEnded})
        EventProbe::Attach(m_game->GetEvent(event), "deletes", deletes);
    struct Case
    {
        const char* name;
        std::vector<int> times;
        std::vector<int> steps; // before the step whose report deletes it
        int last;               // that step; -1: the start deletes it
        const char* log;
    };
    const Case cases[] = {
        {"started", {0}, {}, -1, "started | deletes"},
        {"ending", {0, 600}, {100}, 300, "started | deletes | c:0 | ending | deletes"},
        {"ended", {0}, {10}, 10, "started | deletes | c:0 | ended | deletes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gcCinematic* cinematic = Cinematic(c.times, "c");
        Play(cinematic); // another playback of it, not stepped
        Labels();
        if (c.last < 0)
            doomed = cinematic;
        Instance* instance = Play(cinematic);
        for (int step : c.steps)
            EXPECT_TRUE(instance->Update(step));
        if (c.last >= 0)
        {
            doomed = cinematic;
            EXPECT_FALSE(instance->Update(c.last)) << "the step ends with the cinematic";
        }
        EXPECT_EQ(doomed, nullptr) << "the cinematic was deleted";
        EXPECT_EQ(Labels(), c.log);
        EXPECT_EQ(instance->GetCinematic(), nullptr);
        EXPECT_TRUE(instance->IsDestroyQueued());
        EXPECT_EQ(Instance::s_pFirstActive, nullptr);
        EXPECT_EQ(Ring(Instance::s_pFirstDestroy), 2) << "every instance of it waits";
        EXPECT_FALSE(instance->Update(10));
        EXPECT_FALSE(instance->Stop(true));
        EXPECT_EQ(Labels(), "");
        while (Instance* dead = Instance::s_pFirstDestroy)
            delete dead;
    }
}

// An instance of a streamed cinematic's cinematic is that streamed
// cinematic's until it stops: then the streamed cinematic is finished and
// to be removed.
TEST_F(CinematicPlayback, AStreamedCinematicsInstanceMarksItFinishedWhenItStops)
{
    cDynamicMemPool streamedPool{"streamed", 64 * 1024, 0};
    auto* streamed = new (&streamedPool) gcStreamedCinematic();
    auto* instance = new (&m_instances) Instance(&streamed->GetCinematic());
    EXPECT_EQ(streamed->GetInstance(), instance);
    instance->Play(cHandle(m_hero), 0.0f);
    EXPECT_FALSE(instance->Stop(false));
    EXPECT_EQ(streamed->GetInstance(), nullptr);
    EXPECT_TRUE(streamed->IsRemovePending());
    EXPECT_TRUE(streamed->IsFinished());
    delete instance;
    delete streamed;
}
} // namespace gcCinematicInstanceTestNs
