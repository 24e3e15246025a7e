#include "sdk/os/OSThread.h"
#include "sdk/os/OSTime.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

namespace
{
struct Shared
{
    OSThread thread;
    std::atomic<int> stage{0};
};

int Body(void* arg)
{
    auto* s = static_cast<Shared*>(arg);
    s->stage.store(1);
    OSSuspendThread(&s->thread);
    s->stage.store(2);
    return 0;
}

void WaitFor(const std::atomic<int>& v, int want)
{
    while (v.load() != want)
        OSYieldThread();
}
} // namespace

TEST(OSThread, CreatedSuspendedResumedAndAResumeIsNeverLost)
{
    Shared s;
    ASSERT_TRUE(OSCreateThread(&s.thread, Body, &s, nullptr, 0, 15, OS_THREAD_ATTR_DETACH));
    EXPECT_EQ(OSGetThreadPriority(&s.thread), 15);
    for (int i = 0; i < 1000; ++i)
        OSYieldThread();
    EXPECT_EQ(s.stage.load(), 0) << "a new thread waits for its first resume";
    EXPECT_EQ(OSResumeThread(&s.thread), 1);
    WaitFor(s.stage, 1);
    // This resume may come before or after the thread suspends itself; either way it runs on.
    OSResumeThread(&s.thread);
    WaitFor(s.stage, 2);

    EXPECT_FALSE(OSCreateThread(&s.thread, Body, &s, nullptr, 0, 32, 0));
    EXPECT_NE(OSGetCurrentThread(), nullptr);
    EXPECT_EQ(OSGetCurrentThread(), OSGetCurrentThread());
    EXPECT_TRUE(OSSetThreadPriority(OSGetCurrentThread(), 20));
    EXPECT_EQ(OSGetThreadPriority(OSGetCurrentThread()), 20);
    EXPECT_FALSE(OSSetThreadPriority(OSGetCurrentThread(), -1));
    OSSetThreadPriority(OSGetCurrentThread(), 16);
}

// A thread may end while it is being resumed, and its record outlives it:
// resuming or suspending the record of an ended thread does nothing. The same
// record is used again and again for new threads.
TEST(OSThread, ARecordOutlivesItsThreadSafely)
{
    const int alive = OSCheckActiveThreads();
    OSThread record;
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(OSCreateThread(&record, [](void*) { return 0; }, nullptr, nullptr, 0, 15, OS_THREAD_ATTR_DETACH));
        EXPECT_EQ(OSCheckActiveThreads(), alive + 1);
        EXPECT_EQ(OSResumeThread(&record), 1); // the thread may end before this returns
        while (OSCheckActiveThreads() > alive)
            OSYieldThread();
        EXPECT_EQ(OSResumeThread(&record), 0);
        EXPECT_EQ(OSSuspendThread(&record), 0);
    }
}

// The stack size a thread asks for is a minimum: a worker that keeps large
// buffers on its stack gets room for them, also beyond the host's default.
TEST(OSThread, AHostThreadGetsAtLeastTheStackItAsksFor)
{
    struct Probe
    {
        OSThread thread;
        std::atomic<size_t> stack{0};
    };
    for (uint32_t asked : {4096u, 197712u, 32u << 20})
    {
        Probe probe;
        ASSERT_TRUE(OSCreateThread(
            &probe.thread,
            [](void* arg) {
                pthread_attr_t attr;
                size_t size = 1;
                if (pthread_getattr_np(pthread_self(), &attr) == 0)
                {
                    pthread_attr_getstacksize(&attr, &size);
                    pthread_attr_destroy(&attr);
                }
                static_cast<Probe*>(arg)->stack.store(size);
                return 0;
            },
            &probe, nullptr, asked, 15, OS_THREAD_ATTR_DETACH));
        OSResumeThread(&probe.thread);
        while (probe.stack.load() == 0)
            OSYieldThread();
        EXPECT_GE(probe.stack.load(), asked) << asked;
        // Ended before its record goes, and before the next test counts the
        // threads that are alive.
        while (!OSIsThreadTerminated(&probe.thread))
            OSYieldThread();
    }
}

// A worker that takes its time over each piece of work: it sleeps, counts,
// and suspends itself, twice; then it ends.
struct Slow
{
    OSThread thread;
    std::atomic<int> done{0};
};

int SlowBody(void* arg)
{
    auto* s = static_cast<Slow*>(arg);
    for (int piece = 0; piece < 2; ++piece)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        s->done.fetch_add(1);
        OSSuspendThread(&s->thread);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    s->done.fetch_add(1);
    return 0;
}

TEST(OSThread, InLockstepAResumeReturnsOnceThePieceOfWorkIsDone)
{
    OSHostSetLockstep(true);
    Slow s;
    ASSERT_TRUE(OSCreateThread(&s.thread, SlowBody, &s, nullptr, 0, 15, OS_THREAD_ATTR_DETACH));
    for (int piece = 1; piece <= 3; ++piece)
    {
        OSResumeThread(&s.thread);
        EXPECT_EQ(s.done.load(), piece) << "the thread suspended itself, or ended, before the resume returned";
    }
    EXPECT_FALSE(OSIsThreadSuspended(&s.thread)) << "it ended";
    EXPECT_EQ(OSResumeThread(&s.thread), 0);
    OSHostSetLockstep(false);
}

TEST(OSTime, ManualModeMovesOnlyWhenDriven)
{
    const OSTime before = OSGetTime();
    OSSetManualTime(true);
    OSSetTime(1000);
    EXPECT_EQ(OSGetTime(), 1000);
    EXPECT_EQ(OSGetTime(), 1000);
    OSAdvanceTime(OSSecondsToTicks(2));
    EXPECT_EQ(OSGetTime(), 1000 + 2 * OSTime(OS_TIMER_CLOCK));
    OSSetManualTime(false);
    EXPECT_GE(OSGetTime(), before);
    EXPECT_EQ(OS_TIMER_CLOCK * 4, OSGetBusClock());
    EXPECT_EQ(OSMillisecondsToTicks(1000), OSSecondsToTicks(1));
    EXPECT_EQ(OSNanosecondsToTicks(6666667), 405000) ; // 6.67 ms
    EXPECT_EQ(OSTicksToMilliseconds(OSSecondsToTicks(3)), 3000);
}
