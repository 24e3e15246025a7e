#include "core/cMemBlockAllocation.h"
#include "core/cMemPool.h"
#include "core/cThread.h"
#include "sdk/os/OSSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

namespace
{
// Runs a function on a worker.
class FunctionWorker : public cThread
{
public:
    explicit FunctionWorker(std::function<void()> body) : cThread(0, kPriorityWorker, 0, nullptr, 0), m_body(std::move(body)) {}
    void Run() override { m_body(); }

private:
    std::function<void()> m_body;
};
} // namespace

TEST(cDynamicMemAllocator, ALockingPoolServesSeveralThreads)
{
    cDynamicMemPool pool("shared", 1 << 20, cMemAllocator::kLocking);
    cMemAllocator* heap = pool.GetAllocator();
    auto churn = [heap](unsigned seed) {
        std::mt19937 rng(seed);
        void* live[64] = {};
        for (int i = 0; i < 20000; ++i)
        {
            void*& slot = live[rng() % 64];
            if (slot)
            {
                ASSERT_EQ(cMemPool::GetPoolFromPtr(slot)->GetAllocator(), heap);
                heap->Free(slot);
                slot = nullptr;
            }
            else
            {
                slot = heap->Malloc(8 + rng() % 600, (rng() % 2) ? 16 : 0, nullptr, 0);
            }
        }
        for (void* p : live)
            heap->Free(p);
    };
    FunctionWorker a([&] { churn(1); }), b([&] { churn(2); }), c([&] { churn(3); });
    a.Start();
    b.Start();
    c.Start();
    churn(4);
    a.WaitForFinish();
    b.WaitForFinish();
    c.WaitForFinish();
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    EXPECT_EQ(pool.GetDynamicAllocator().CountFreePieces(nullptr), 1u);
}

TEST(cMemBlockAllocation, EachThreadCarvesFromABlockOfItsOwn)
{
    cDynamicMemPool pool("blocks", 64 * 1024, cMemAllocator::kLocking);
    cDynamicMemAllocator& heap = pool.GetDynamicAllocator();
    cMemBlockAllocation block(&pool, 256, false);
    ASSERT_NE(block.GetMemory(), nullptr);
    const char* lo = static_cast<const char*>(block.GetMemory());

    void* otherBlockMemory = nullptr;
    void* carvedThere = nullptr;
    FunctionWorker worker([&] {
        cMemBlockAllocation second(&pool, 128, false); // while this thread's owner holds its block
        otherBlockMemory = second.GetMemory();
        carvedThere = heap.Malloc(32, 0, nullptr, 0);
        heap.Free(carvedThere); // inside its own block: ignored
    });
    worker.Start();
    worker.WaitForFinish();
    ASSERT_NE(otherBlockMemory, nullptr) << "a second thread begins a block of its own";
    EXPECT_EQ(carvedThere, otherBlockMemory);
    EXPECT_TRUE(static_cast<const char*>(otherBlockMemory) + 128 <= lo || static_cast<const char*>(otherBlockMemory) >= lo + 256);
    EXPECT_EQ(heap.Malloc(16, 0, nullptr, 0), block.GetMemory()) << "the owner still carves";
    heap.Free(otherBlockMemory); // the other reserve's owner: the piece goes whole
    EXPECT_EQ(heap.GetReserveCount(), 1);
    char fault[256] = "";
    EXPECT_TRUE(heap.CheckHeap(fault, sizeof fault)) << fault;
}

// An object made in a block is deleted the way stored objects are (a block
// over its piece, its parts freed, then itself) while another thread holds a
// block on the same pool: the parts' frees must not reach the heap's free
// path, and the piece goes back once.
TEST(cMemBlockAllocation, DeletingABlockMadeObjectWhileAnotherThreadHoldsABlock)
{
    cDynamicMemPool pool("blocks", 64 * 1024, cMemAllocator::kLocking);
    cDynamicMemAllocator& heap = pool.GetDynamicAllocator();
    void* object = nullptr;
    void* part = nullptr;
    {
        cMemBlockAllocation made(&pool, 512, false);
        object = heap.Malloc(100, 0, nullptr, 0);
        part = heap.Malloc(60, 0, nullptr, 0);
        ASSERT_EQ(object, made.GetMemory());
    }
    OSSemaphore holding;
    OSSemaphore deleted;
    OSInitSemaphore(&holding, 0);
    OSInitSemaphore(&deleted, 0);
    void* loaderPart = nullptr;
    FunctionWorker loader([&] {
        cMemBlockAllocation loading(&pool, 256, false);
        loaderPart = heap.Malloc(40, 0, nullptr, 0);
        OSSignalSemaphore(&holding);
        OSWaitSemaphore(&deleted);
        heap.Free(loaderPart); // inside the loader's block: ignored
    });
    loader.Start();
    OSWaitSemaphore(&holding);
    const unsigned usedWithObject = heap.GetUsedSize();
    {
        cMemBlockAllocation scope(object, false);
        heap.Free(part);
        heap.Free(object);
        EXPECT_EQ(heap.GetUsedSize(), usedWithObject) << "nothing is freed inside the block";
    }
    char fault[256] = "";
    EXPECT_TRUE(heap.CheckHeap(fault, sizeof fault)) << fault;
    OSSignalSemaphore(&deleted);
    loader.WaitForFinish();
    ASSERT_NE(loaderPart, nullptr);
    // Only the loader's reserve is left; its owner's free returns it.
    heap.Free(loaderPart);
    EXPECT_EQ(heap.GetUsedSize(), 0u);
    EXPECT_TRUE(heap.CheckHeap(fault, sizeof fault)) << fault;
}

// Two threads make and delete block-made objects on one locking pool at the
// same time, as the loader and the main thread do on a map's pool.
TEST(cMemBlockAllocation, ThreadsMakeAndDeleteBlockMadeObjectsSideBySide)
{
    cDynamicMemPool pool("shared blocks", 1 << 20, cMemAllocator::kLocking);
    cDynamicMemAllocator& heap = pool.GetDynamicAllocator();
    auto churn = [&heap, &pool](unsigned seed) {
        std::mt19937 rng(seed);
        void* live[16] = {};
        for (int i = 0; i < 3000; ++i)
        {
            void*& slot = live[rng() % 16];
            if (slot)
            {
                cMemBlockAllocation scope(slot, false);
                heap.Free(static_cast<char*>(slot) + 64); // a part
                heap.Free(slot);
                slot = nullptr;
                continue;
            }
            cMemBlockAllocation made(&pool, 72 + 8 * (rng() % 64), false);
            slot = heap.Malloc(64, 0, nullptr, 0);
            void* part = heap.Malloc(8, 0, nullptr, 0);
            void* loose = heap.Malloc(200, 0, nullptr, 0); // outgrows the reserve: an ordinary piece
            ASSERT_EQ(part, static_cast<char*>(slot) + 64);
            heap.Free(loose);
        }
        for (void*& slot : live)
            if (slot)
            {
                cMemBlockAllocation scope(slot, false);
            }
    };
    FunctionWorker a([&] { churn(1); });
    a.Start();
    churn(2);
    a.WaitForFinish();
    EXPECT_EQ(heap.GetUsedSize(), 0u);
    EXPECT_EQ(heap.GetReserveCount(), 0);
    char fault[256] = "";
    EXPECT_TRUE(heap.CheckHeap(fault, sizeof fault)) << fault;
}

// Pool look-ups from one thread while another switches the pool's locking
// on and off (as the loader does around a load): every look-up leaves the
// lock as it found it, so afterwards a third thread can still take it.
TEST(cMemPool, LookUpsStayBalancedWhileLockingIsSwitched)
{
    // Leaked if the lock was left held: the blocked thread below keeps using it.
    auto* pool = new cDynamicMemPool("switched", 64 * 1024, 0);
    cMemAllocator* heap = pool->GetAllocator();
    void* p = heap->Malloc(16, 0, nullptr, 0);
    std::atomic<bool> stop{false};
    FunctionWorker looker([&] {
        while (!stop.load())
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(cMemPool::GetPoolFromPtr(p), pool);
    });
    looker.Start();
    for (int i = 0; i < 500000; ++i)
        heap->SetFlagsOnOff((i & 1) ? cMemAllocator::kLocking : 0u, cMemAllocator::kLocking);
    stop = true;
    looker.WaitForFinish();

    heap->SetFlagsOnOff(cMemAllocator::kLocking, 0);
    std::atomic<bool> done{false};
    std::thread other([&] {
        heap->Free(heap->Malloc(16, 0, nullptr, 0));
        done = true;
    });
    for (int i = 0; i < 500 && !done.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done.load())
    {
        other.detach();
        FAIL() << "a look-up left the pool's lock held";
    }
    other.join();
    heap->Free(p);
    delete pool;
}
