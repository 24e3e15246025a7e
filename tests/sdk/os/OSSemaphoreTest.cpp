// Counting semaphores: counts, non-blocking takes, and a waiter woken by a
// signal from another thread (as the draw-done callback wakes the flip).
#include "sdk/os/OSSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
TEST(OSSemaphoreTest, CountsWaitsAndSignals)
{
    OSSemaphore sem;
    OSInitSemaphore(&sem, 1);
    EXPECT_EQ(OSWaitSemaphore(&sem), 1); // the first wait does not block
    EXPECT_EQ(OSTryWaitSemaphore(&sem), 0);
    EXPECT_EQ(OSGetSemaphoreCount(&sem), 0);
    EXPECT_EQ(OSSignalSemaphore(&sem), 0);
    EXPECT_EQ(OSSignalSemaphore(&sem), 1);
    EXPECT_EQ(OSTryWaitSemaphore(&sem), 2);
    EXPECT_EQ(OSGetSemaphoreCount(&sem), 1);
}

TEST(OSSemaphoreTest, WaiterWakesOnSignalFromAnotherThread)
{
    OSSemaphore sem;
    OSInitSemaphore(&sem, 0);
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        OSWaitSemaphore(&sem);
        woke = true;
    });
    EXPECT_FALSE(woke.load());
    OSSignalSemaphore(&sem);
    waiter.join();
    EXPECT_TRUE(woke.load());
    EXPECT_EQ(OSGetSemaphoreCount(&sem), 0);
}
} // namespace
