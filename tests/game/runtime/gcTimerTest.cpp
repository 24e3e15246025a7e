// Timers: starting and stopping with their events, the update with its
// strict completion test and repeat, the 200-entry active list, and the
// stored form.
#include "core/cMemPool.h"
#include "game/runtime/gcTimer.h"
#include "game/runtime/gcVariable.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/game/runtime/ContentFiles.h"
#include "tests/game/runtime/EventProbe.h"
#include "tests/support/ScriptFileWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gcTimerTestNs
{
// Drives gcTimer through a static list of running timers and reads back the text that probes on
// its events leave in EventProbe. Activate puts a timer on the list, UpdateAll advances the listed
// timers by a step, and CleanActiveTimers drops the ones that have stopped. Because the list
// outlives each test, every test has to stop and clean its timers before they are destroyed. The
// last tests read timers and variables from written blocks and check what a copy takes over.
constexpr int kSecond = cTimeValue::TICKS_PER_SECOND;

class TimerTest : public ::testing::Test
{
protected:
    // The static list holds plain pointers, so the timers must be off it before they are deleted.
    // Clearing kRunning on each entry lets CleanActiveTimers drop them all, and Take empties the
    // log for the next test.
    void TearDown() override
    {
        for (int i = 0; i < gcTimer::s_nActiveTimers; ++i)
            gcTimer::s_pActiveTimers[i]->SetTimerFlags(gcTimer::s_pActiveTimers[i]->GetTimerFlags() &
                                                       ~gcTimer::kRunning);
        gcTimer::CleanActiveTimers();
        EventProbe::Take();
        for (gcTimer* timer : m_timers)
            delete timer;
    }

    // A timer named name whose four events are probed with S, U, P and C.
    gcTimer* Probed(const char* name, cTimeValue duration, uint32_t flags = 0)
    {
        gcTimer* timer = new (&m_pool) gcTimer(nullptr);
        timer->SetName(name);
        timer->SetDuration(duration);
        timer->SetTimerFlags(flags);
        static const char* const kLabels[] = {"S", "U", "P", "C"};
        // The labels are matched to events by enum index, so kLabels needs one entry per timer
        // event, in the enum's order.
        for (int e = 0; e < gcTimer::kNumTimerEvents; ++e)
            EventProbe::Attach(timer->GetEvent(static_cast<gcTimer::eTimerEvent>(e)), kLabels[e]);
        m_timers.push_back(timer);
        return timer;
    }

    cDynamicMemPool m_pool{"timers", 1024 * 1024, 0};
    std::vector<gcTimer*> m_timers;
};

// Completion needs elapsed to exceed the duration. With a duration of 600 ticks, steps of 300 and
// 300 reach exactly 600 and log two updates; the next tick gives 601, which logs the stop and then
// the completion. In the repeat case 300 + 600 = 900 completes, and elapsed goes back to 0 instead
// of keeping the extra 300.
TEST_F(TimerTest, UpdatesCompleteOnlyOncePastTheDurationAndRepeatFromZero)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        int duration;
        std::vector<int> steps;
        const char* events;
        bool running;
        int elapsed;
    };
    const Case cases[] = {
        {"elapsed equal to the duration is an update", 0, kSecond, {kSecond / 2, kSecond / 2, 1},
         "S t - 0.00 1.00 | U t - 0.50 1.00 | U t - 1.00 1.00 | P t - 0.00 0.00 | C t - 0.00 1.00", false,
         kSecond + 1},
        {"duration 0 completes at the first step that is not 0", 0, 0, {0, 10},
         "S t - 0.00 0.00 | P t - 0.00 0.00 | C t - 0.00 0.00", false, 10},
        {"repeat starts again from zero, no stop", gcTimer::kRepeat, kSecond, {kSecond / 2, kSecond},
         "S t - 0.00 1.00 | U t - 0.50 1.00 | C t - 0.00 1.00", true, 0},
        {"a zero step changes nothing", 0, kSecond, {0, 0}, "S t - 0.00 1.00", true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gcTimer* timer = Probed("t", c.duration, c.flags);
        // The first argument switches the timer on, the second puts its elapsed time back to zero.
        timer->Activate(true, true);
        for (int step : c.steps)
            gcTimer::UpdateAll(step);
        EXPECT_EQ(EventProbe::Take(), c.events);
        EXPECT_EQ(timer->IsRunning(), c.running);
        EXPECT_EQ(timer->IsListed(), c.running) << "a stopped timer leaves the list in the same update";
        // A completed timer keeps the elapsed time that ended it, for example 601 or 10; a
        // repeating one reads 0.
        EXPECT_EQ(static_cast<int>(timer->GetElapsed()), c.elapsed);
        // The repeat and zero-step timers still run here. Left on the list, they would advance and
        // log during the next case's updates, so they are stopped and cleaned, and their stop
        // event is discarded.
        timer->Activate(false, false);
        gcTimer::CleanActiveTimers();
        EventProbe::Take();
    }
}

TEST_F(TimerTest, StartingARunningTimerAndStoppingAStoppedOneRunNoEvents)
{
    gcTimer* timer = Probed("t", kSecond);
    timer->Activate(false, true);
    EXPECT_EQ(EventProbe::Take(), "") << "stopping a stopped timer";
    timer->Activate(true, false);
    // Moves elapsed off zero, so that the reset by the second start can be seen.
    gcTimer::UpdateAll(kSecond / 4);
    EventProbe::Take();
    timer->Activate(true, true);
    EXPECT_EQ(EventProbe::Take(), "") << "no second start";
    EXPECT_EQ(static_cast<int>(timer->GetElapsed()), 0) << "but the reset";
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(gcTimer::s_nActiveTimers, 1) << "listed once";

    // Stopping only ends the running state. The entry stays on the list until CleanActiveTimers,
    // so stopping does not shift the list under a pass that is walking it.
    timer->Activate(false, false);
    EXPECT_EQ(EventProbe::Take(), "P t - 0.00 0.00");
    EXPECT_TRUE(timer->IsListed()) << "until the clean-up pass";
    gcTimer::CleanActiveTimers();
    EXPECT_FALSE(timer->IsListed());
    EXPECT_EQ(gcTimer::s_nActiveTimers, 0);
}

TEST_F(TimerTest, TheTwoHundredAndFirstStartIsRefused)
{
    // These timers carry no probes, so whatever shows up in the log later must come from the late
    // one.
    for (int i = 0; i < gcTimer::kMaxActiveTimers; ++i)
    {
        gcTimer* timer = new (&m_pool) gcTimer(nullptr);
        m_timers.push_back(timer);
        timer->Activate(true, true);
    }
    ASSERT_EQ(gcTimer::s_nActiveTimers, gcTimer::kMaxActiveTimers);
    gcTimer* late = Probed("late", kSecond);
    late->Activate(true, true);
    EXPECT_FALSE(late->IsRunning());
    EXPECT_FALSE(late->IsListed());
    EXPECT_EQ(EventProbe::Take(), "") << "no start event";
    EXPECT_EQ(gcTimer::s_nActiveTimers, gcTimer::kMaxActiveTimers);
    // Once one stops and the pass has run, it gets the place.
    m_timers.front()->Activate(false, false);
    // The pass fills a hole with the last entry instead of shifting the rest. Slot 0 is freed, the
    // timer from slot 199 moves into it, the count drops to 199, and the late timer is appended at
    // slot 199.
    gcTimer::CleanActiveTimers();
    late->Activate(true, true);
    EXPECT_TRUE(late->IsListed());
    EXPECT_EQ(gcTimer::s_pActiveTimers[0], m_timers[gcTimer::kMaxActiveTimers - 1]) << "the last took the freed place";
    EXPECT_EQ(gcTimer::s_pActiveTimers[gcTimer::kMaxActiveTimers - 1], late) << "appended";
}

// UpdateAll has to look at the list's count again as it goes, because an event may append to it.
// The second timer is listed behind the first while the first's update event runs, so the same
// pass reaches it and gives it the full step: 60 of 600 ticks, logged as 0.10.
TEST_F(TimerTest, ATimerStartedByAnUpdateEventAdvancesInTheSamePass)
{
    gcTimer* second = Probed("second", kSecond);
    gcTimer* first = new (&m_pool) gcTimer(nullptr);
    first->SetName("first");
    first->SetDuration(kSecond);
    m_timers.push_back(first);
    EventProbe::Attach(first->GetEvent(gcTimer::kUpdated), "U", [second] { second->Activate(true, true); });
    first->Activate(true, true);
    gcTimer::UpdateAll(60);
    EXPECT_EQ(EventProbe::Take(), "U first - 0.10 1.00 | S second - 0.00 1.00 | U second - 0.10 1.00");
    EXPECT_EQ(static_cast<int>(second->GetElapsed()), 60);
}

using TimerStoredForm = ObjectFileFixture;
TEST_F(TimerStoredForm, ReadsVersionOneAndDropsTheRunTimeFlags)
{
    struct Case
    {
        uint32_t version;
        uint32_t flags;
        bool ok;
        uint32_t kept;
    };
    // Reading clears bits 0x1 and 0x8 and keeps the others: 0xF becomes 0x6, 0x9 becomes 0, and
    // 0xF6 is unchanged. A version other than 1 fails and leaves flags and duration at 0.
    for (const Case& c : {Case{1, 0xF, true, gcTimer::kRepeat | gcTimer::kStartWithRegion}, Case{1, 0x9, true, 0},
                          Case{1, 0xF6, true, 0xF6}, Case{2, 0x6, false, 0}, Case{0, 0x6, false, 0}})
    {
        SCOPED_TRACE(c.version);
        ObjectFileWriter w;
        ContentFiles::TimerBlock(w, c.flags, 1234, c.version);
        // A marker right behind the block shows where the reader stopped, also after a refused
        // version.
        w.U32(0x5AFE0000);
        auto file = Open(w);
        gcTimer timer;
        EXPECT_EQ(timer.Read(*file, nullptr), c.ok);
        EXPECT_EQ(timer.GetTimerFlags(), c.kept);
        EXPECT_EQ(static_cast<int>(timer.GetDuration()), c.ok ? 1234 : 0);
        EXPECT_EQ(static_cast<int>(timer.GetElapsed()), 0);
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u) << "the reader ends at its block's end";
        // A timer read stopped starts as any other.
        EXPECT_FALSE(timer.IsListed());
        EXPECT_FALSE(timer.IsRunning());
    }
}

TEST_F(TimerStoredForm, ACopyIsNotListedEvenWhenItsSourceRuns)
{
    gcTimer source;
    source.SetDuration(300);
    source.SetTimerFlags(gcTimer::kRepeat);
    source.Activate(true, true);
    source.SetElapsed(42);
    gcTimer copy;
    copy.AssignCopy(&source);
    // The copy takes the duration, the elapsed time and the stored flags but not the source's
    // running state, since it has no entry of its own on the list.
    EXPECT_EQ(copy.GetTimerFlags(), gcTimer::kRepeat);
    EXPECT_EQ(static_cast<int>(copy.GetElapsed()), 42);
    EXPECT_EQ(static_cast<int>(copy.GetDuration()), 300);
    copy.Activate(true, false);
    EXPECT_TRUE(copy.IsListed()) << "the copy joins the list when it starts";
    EXPECT_EQ(gcTimer::s_nActiveTimers, 2);
    // Both timers are locals, so they must leave the static list before the scope ends.
    source.Activate(false, false);
    copy.Activate(false, false);
    gcTimer::CleanActiveTimers();
}

TEST_F(TimerStoredForm, VariablesReadTheirValueAndCopyIt)
{
    for (uint32_t version : {1u, 2u})
    {
        ObjectFileWriter w;
        ScriptWriter::NumberBlock(w, "Lives", 3.5f, version);
        auto file = Open(w);
        gcVariable variable;
        // Version 2 is refused and the value stays 0, which the copy then repeats.
        EXPECT_EQ(variable.Read(*file, nullptr), version == 1);
        EXPECT_EQ(variable.GetValue(), version == 1 ? 3.5f : 0.0f);
        gcVariable copy;
        copy.AssignCopy(&variable);
        EXPECT_EQ(copy.GetValue(), variable.GetValue());
    }
}
} // namespace gcTimerTestNs
