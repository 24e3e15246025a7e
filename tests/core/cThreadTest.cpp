/*
 * Runs worker threads through their life and hammers one lock from four of them. A worker's thread
 * exists from construction but stays idle; Start() sets off one Run() followed by OnCompleted() on
 * that thread, and WaitForFinish() returns after both, which is why the tests read the counters
 * straight after it. The destructor ends the thread and gives its stack back to the heap. A
 * started worker has to be waited for before its scope closes.
 */
#include "core/cLock.h"
#include "core/cPlatformMalloc.h"
#include "core/cThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
class CountingWorker : public cThread
{
public:
    explicit CountingWorker(cThreadPriority priority = kPriorityWorker, unsigned stackSize = 0)
        : cThread(0, priority, stackSize, nullptr, 0)
    {
    }
    // The derived part is gone once this returns, and a run still going would then use destroyed
    // counters, so the worker has to be idle by now.
    ~CountingWorker() override { EXPECT_FALSE(IsBusy()); }
    void Run() override { runs.fetch_add(1); }
    void OnCompleted() override
    {
        // Called after each run, on the worker.
        completions.fetch_add(1);
        // Holds because one worker's runs never overlap: after the second run both counters are 2.
        EXPECT_EQ(completions.load(), runs.load());
        EXPECT_NE(reinterpret_cast<uintptr_t>(OSGetCurrentThread()), cThread::s_nPrimaryThreadId);
    }
    std::atomic<int> runs{0};
    std::atomic<int> completions{0};
};

// Runs its body until told the count; the body takes a shared lock.
class LockingWorker : public cThread
{
public:
    // Lock and counter are kept by reference, so both must be declared before the worker and thus
    // outlive it.
    LockingWorker(const cLock& lock, long& counter) : cThread(0, kPriorityWorker, 0, nullptr, 0), m_lock(lock), m_counter(counter) {}
    void Run() override
    {
        for (int i = 0; i < 20000; ++i)
        {
            cLockRef hold(m_lock, true);
            // Read and write are separate steps on a plain long, so the increment is correct only
            // while the lock spans both.
            const long v = m_counter;
            // True for i = 0, 64, ... 19968, which makes 313 yields per run, each with the lock
            // held.
            if (i % 64 == 0)
                OSYieldThread(); // widen the window a lost update would need
            m_counter = v + 1;
        }
    }

private:
    const cLock& m_lock;
    long& m_counter;
};
} // namespace

TEST(cThread, AWorkerStartedTwiceRunsTwice)
{
    CountingWorker worker;
    ASSERT_NE(worker.GetThreadId(), 0u);
    worker.WaitForFinish(); // never started: returns at once
    for (int round = 1; round <= 2; ++round)
    {
        worker.Start();
        worker.WaitForFinish();
        EXPECT_EQ(worker.runs.load(), round);
        EXPECT_EQ(worker.completions.load(), round);
    }
}

TEST(cThread, AWorkerNeverStartedIsDestroyedWithoutRunning)
{
    // The body counts into a variable that outlives the worker.
    class Worker : public cThread
    {
    public:
        explicit Worker(std::atomic<int>& runs) : cThread(3, kPriorityLoader, 0, nullptr, 0), m_runs(runs) {}
        void Run() override { m_runs.fetch_add(1); }

    private:
        std::atomic<int>& m_runs;
    };
    std::atomic<int> runs{0};
    for (int i = 0; i < 20; ++i)
    {
        Worker worker(runs); // destroyed idle: woken only to end
    }
    EXPECT_EQ(runs.load(), 0);
    {
        Worker worker(runs);
        worker.Start();
        worker.WaitForFinish();
    }
    EXPECT_EQ(runs.load(), 1) << "ending a worker that ran does not run it again";
}

TEST(cThread, AWorkerDestroyedHasEndedItsThread)
{
    // Every time: no thread of a worker outlives the worker.
    for (int i = 0; i < 50; ++i)
    {
        const int before = OSCheckActiveThreads();
        {
            CountingWorker worker;
            // The count rises before Start(), as the constructor already creates the thread.
            EXPECT_EQ(OSCheckActiveThreads(), before + 1);
            worker.Start();
            worker.WaitForFinish();
        }
        ASSERT_EQ(OSCheckActiveThreads(), before) << "after " << i << " workers";
    }
}

TEST(cThread, PriorityClassesAndStacks)
{
    struct Case
    {
        int priorityClass;
        int osPriority;
        unsigned stackSize;
        unsigned stackBytes;
    };
    // Class 7 is out of the usual range and gets priority 15, the same as class 1. A stack size of
    // 0 selects 0x10000 bytes.
    const Case cases[] = {{0, 31, 0, 0x10000}, {1, 15, 4096, 4096}, {2, 1, 0, 0x10000}, {7, 15, 20000, 20000}};
    cHandleMemInit::Ensure();
    for (const Case& c : cases)
    {
        const size_t before = MEMGetTotalFreeSizeForExpHeap(s_hAuxHeap);
        {
            CountingWorker worker(static_cast<cThreadBase::cThreadPriority>(c.priorityClass), c.stackSize);
            // The thread id is the address of the OSThread record, so it can be cast back.
            auto* record = reinterpret_cast<OSThread*>(worker.GetThreadId());
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(OSGetThreadPriority(record), c.osPriority) << c.priorityClass;
            const size_t taken = before - MEMGetTotalFreeSizeForExpHeap(s_hAuxHeap);
            // Allowing up to 63 bytes above the stack leaves room for heap overhead: a 4096-byte
            // stack may take 4096 to 4159.
            EXPECT_GE(taken, c.stackBytes);
            EXPECT_LT(taken, c.stackBytes + 64);
        }
        EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(s_hAuxHeap), before) << "the stack went back";
    }
}

TEST(cLock, ExcludesUnderContention)
{
    cLock lock;
    long counter = 0;
    LockingWorker a(lock, counter), b(lock, counter), c(lock, counter), d(lock, counter);
    for (int round = 0; round < 2; ++round)
    {
        // Start the four together before waiting for any; waiting after each start would run them
        // in turn, with no contention.
        a.Start();
        b.Start();
        c.Start();
        d.Start();
        a.WaitForFinish();
        b.WaitForFinish();
        c.WaitForFinish();
        d.WaitForFinish();
    }
    // 160000 in total; one lost update would leave it lower.
    EXPECT_EQ(counter, 2 * 4 * 20000);

    // A lock is recursive for its holder, and a reference without doLock leaves it alone.
    {
        cLockRef outer(lock, true);
        cLockRef inner(lock, true);
        cLockRef none(lock, false);
    }
}
