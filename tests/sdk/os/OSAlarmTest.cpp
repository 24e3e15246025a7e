// Alarms and the interrupt lock: periodic alarms fire at their times (inside
// the call that moves a manual time base, in time order, each seeing its own
// time), set again or cancelled; on the host clock they fire on a thread of
// their own while holding the interrupt lock, which a thread with interrupts
// disabled keeps them out of.
#include "sdk/os/OSAlarm.h"
#include "sdk/os/OSInterrupt.h"
#include "sdk/os/OSTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
struct Firing
{
    OSAlarm* alarm;
    OSTime time;
    bool locked;
    bool operator==(const Firing&) const = default;
};
std::vector<Firing> g_firings;

void Record(OSAlarm* alarm, OSContext* context)
{
    EXPECT_EQ(context, nullptr);
    g_firings.push_back({alarm, OSGetTime(), OSHostInterruptsDisabled()});
}

class OSAlarmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OSSetManualTime(true);
        OSSetTime(1000);
        g_firings.clear();
        OSCreateAlarm(&m_a);
        OSCreateAlarm(&m_b);
    }
    void TearDown() override
    {
        OSCancelAlarm(&m_a);
        OSCancelAlarm(&m_b);
        OSSetManualTime(false);
    }

    OSAlarm m_a;
    OSAlarm m_b;
};

TEST_F(OSAlarmTest, ManualTimeFiresEveryDueAlarmInOrderInsideTheMove)
{
    OSSetPeriodicAlarm(&m_a, 1000, 300, Record); // due at 1300, 1600, 1900, ...
    OSSetPeriodicAlarm(&m_b, 1600, 600, Record); // due at 1600, 2200, ...
    OSAdvanceTime(299);
    EXPECT_TRUE(g_firings.empty()) << "nothing before its time";
    OSAdvanceTime(901); // to 2200
    const std::vector<Firing> expected = {
        {&m_a, 1300, true}, {&m_a, 1600, true}, {&m_b, 1600, true}, // same time: the order they were set in
        {&m_a, 1900, true}, {&m_a, 2200, true}, {&m_b, 2200, true},
    };
    EXPECT_EQ(g_firings, expected);
    EXPECT_EQ(OSGetTime(), 2200);

    // Cancelled, set again from a start in the past, and time set back.
    g_firings.clear();
    OSCancelAlarm(&m_b);
    OSSetPeriodicAlarm(&m_a, 100, 1000, Record); // next: 3100
    OSSetTime(3099);
    EXPECT_TRUE(g_firings.empty());
    OSSetTime(3100);
    EXPECT_EQ(g_firings, (std::vector<Firing>{{&m_a, 3100, true}}));
    OSSetTime(0);
    OSSetTime(3000);
    EXPECT_EQ(g_firings.size(), 1u) << "setting the time back and forth fires nothing already passed";

    // A null handler or an empty period cancels.
    OSSetPeriodicAlarm(&m_a, OSGetTime(), 0, Record);
    OSAdvanceTime(10000);
    EXPECT_EQ(g_firings.size(), 1u);
}

std::atomic<int> g_hostFirings{0};
std::atomic<bool> g_hostLocked{true};
std::atomic<std::thread::id> g_hostThread;

void CountHost(OSAlarm*, OSContext*)
{
    if (!OSHostInterruptsDisabled())
        g_hostLocked = false;
    g_hostThread = std::this_thread::get_id();
    ++g_hostFirings;
}

bool WaitFor(int firings)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_hostFirings.load() < firings)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(OSAlarmTest, HostClockFiresOnItsOwnThreadOutsideDisabledInterrupts)
{
    OSSetManualTime(false);
    g_hostFirings = 0;
    OSSetPeriodicAlarm(&m_a, OSGetTime(), OSMillisecondsToTicks(1), CountHost);
    ASSERT_TRUE(WaitFor(3));
    EXPECT_TRUE(g_hostLocked.load());
    EXPECT_NE(g_hostThread.load(), std::this_thread::get_id());

    // While this thread has interrupts disabled (nested), no handler runs.
    const bool outer = OSDisableInterrupts();
    const bool inner = OSDisableInterrupts();
    EXPECT_TRUE(outer);
    EXPECT_FALSE(inner);
    const int held = g_hostFirings.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_hostFirings.load(), held);
    OSRestoreInterrupts(inner);
    EXPECT_TRUE(OSHostInterruptsDisabled());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(g_hostFirings.load(), held);
    OSRestoreInterrupts(outer);
    EXPECT_FALSE(OSHostInterruptsDisabled());
    ASSERT_TRUE(WaitFor(held + 2)) << "the handler runs again once interrupts are restored";

    // Cancelling waits for a running handler; none runs afterwards.
    OSCancelAlarm(&m_a);
    const int after = g_hostFirings.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g_hostFirings.load(), after);
}
} // namespace
