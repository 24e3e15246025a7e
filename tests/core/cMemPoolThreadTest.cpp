#include "core/cMemBlockAllocation.h"
#include "core/cMemPool.h"
#include "core/cThread.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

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

TEST(cMemBlockAllocation, BlocksBelongToTheThreadThatBeganThem)
{
    cDynamicMemPool pool("blocks", 64 * 1024, 0);
    cMemAllocator* heap = pool.GetAllocator();
    cMemBlockAllocation block(&pool, 256, false);
    ASSERT_NE(block.GetMemory(), nullptr);
    const char* lo = static_cast<const char*>(block.GetMemory());

    void* otherThreads = nullptr;
    void* otherBlockMemory = reinterpret_cast<void*>(1);
    FunctionWorker worker([&] {
        otherThreads = heap->Malloc(32, 0, nullptr, 0);
        cMemBlockAllocation second(&pool, 128, false); // another thread owns the active block
        otherBlockMemory = second.GetMemory();
    });
    worker.Start();
    worker.WaitForFinish();
    ASSERT_NE(otherThreads, nullptr);
    EXPECT_TRUE(static_cast<char*>(otherThreads) < lo || static_cast<char*>(otherThreads) >= lo + 256)
        << "other threads allocate from the heap";
    EXPECT_EQ(otherBlockMemory, nullptr) << "a second thread cannot begin a block";
    EXPECT_EQ(heap->Malloc(16, 0, nullptr, 0), block.GetMemory()) << "the owner still carves";
    heap->Free(otherThreads);
}
