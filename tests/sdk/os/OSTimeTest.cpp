// The host's sleep on the time base: with a manual time base, a thread that
// sleeps until a time wakes as soon as another thread moves the time there,
// not when its sleep runs out.
#include "sdk/os/OSTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

// Longer than any test may run: a sleeper that the time base does not wake
// hangs the test until ctest stops it.
constexpr uint32_t kSleepUntilWoken = 600u * 1000u * 1000u;

class OSTimeSleepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OSSetManualTime(true);
        OSSetTime(1000);
    }
    void TearDown() override { OSSetManualTime(false); }
};

TEST_F(OSTimeSleepTest, ASleeperWakesWhenAnotherThreadMovesTheTimeToIt)
{
    std::atomic<bool> sleeping{false};
    std::atomic<bool> awake{false};
    std::atomic<OSTime> wokeAt{0};
    std::thread sleeper([&] {
        sleeping = true;
        OSHostSleepUntil(5000, kSleepUntilWoken);
        wokeAt = OSGetTime();
        awake = true;
    });
    while (!sleeping)
        std::this_thread::yield();
    // Short of its time the sleeper stays asleep; given a moment to settle
    // into its sleep, it is then woken only by the move that reaches it.
    OSAdvanceTime(3999);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(awake) << "woke before its time";
    OSAdvanceTime(1);
    sleeper.join();
    EXPECT_EQ(wokeAt.load(), 5000);
}

TEST_F(OSTimeSleepTest, ATimeAlreadyReachedReturnsAtOnce)
{
    // A sleep that waited its whole length would hang the test.
    OSHostSleepUntil(1000, kSleepUntilWoken);
    OSHostSleepUntil(999, kSleepUntilWoken);
    EXPECT_EQ(OSGetTime(), 1000);
}

} // namespace
