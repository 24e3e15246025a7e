#include "core/cDynamicMemAllocator.h"
#include "core/cMemBlockAllocation.h"
#include "core/cMemPool.h"
#include "tests/support/TestHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{
// FNV-1a over 64-bit values.
struct Digest
{
    uint64_t h = 14695981039346656037ull;
    void Add(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
        {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
};

// A long seeded script of mixed allocations and frees in random order,
// reaching into every kind of bin (exact, sorted, the open top bin), running
// into exhaustion, and now and then reserving a block. The digest covers every
// address handed out (as an offset from the memory) and, at checkpoints, the
// used bytes, the number of free pieces and the largest one.
uint64_t RunScript(unsigned poolSize, uint32_t seed, int steps, int* failures)
{
    TestHeap h(poolSize);
    cDynamicMemAllocator& heap = h.heap();
    std::mt19937 rng(seed);
    Digest d;
    std::vector<void*> live;
    const int alignments[] = {0, 4, 8, 16, 32, 64, 128};
    auto checkpoint = [&] {
        uintptr_t largest = 0;
        d.Add(heap.CountFreePieces(&largest));
        d.Add(largest);
        d.Add(heap.GetUsedSize());
    };
    for (int step = 0; step < steps; ++step)
    {
        // Phases of growth and shrinkage so that pieces split and merge often.
        const unsigned allocPercent = (step / 5000) % 2 ? 42 : 60;
        const unsigned roll = rng() % 1000;
        if (roll == 0)
        {
            // A block reserve: its memory is a heap piece, carved allocations are not.
            cMemBlockAllocation block(&h.pool, 200 + rng() % 3000, false);
            d.Add(h.Offset(block.GetMemory()));
            for (int k = 0; k < 5; ++k)
                d.Add(h.Offset(heap.Malloc(1 + rng() % 100, 0, nullptr, 0)));
            d.Add(block.GetOffset());
        }
        else if (live.empty() || rng() % 100 < allocPercent)
        {
            const unsigned kind = rng() % 100;
            unsigned size;
            if (kind < 65)
                size = 1 + rng() % 256;
            else if (kind < 88)
                size = 257 + rng() % 4096;
            else if (kind < 98)
                size = 4353 + rng() % 41000;
            else
                size = 45000 + rng() % 60000;
            void* p = heap.Malloc(size, alignments[rng() % 7], nullptr, 0);
            d.Add(h.Offset(p));
            if (p)
                live.push_back(p);
            else
                ++*failures;
        }
        else
        {
            const size_t i = rng() % live.size();
            heap.Free(live[i]);
            live[i] = live.back();
            live.pop_back();
        }
        if (step % 500 == 0)
            checkpoint();
    }
    checkpoint();
    // Free what is left in random order.
    while (!live.empty())
    {
        const size_t i = rng() % live.size();
        heap.Free(live[i]);
        live[i] = live.back();
        live.pop_back();
    }
    checkpoint();
    return d.h;
}
} // namespace

// The heap's choices (which free piece, how it splits, how frees merge) are
// part of its behaviour: the same calls must give the same addresses. The
// constants were recorded from the heap as it is and must only change when
// its placement is meant to change.
TEST(cDynamicMemAllocator, SameCallsGiveTheSameAddresses)
{
    if (sizeof(uintptr_t) != 8)
        GTEST_SKIP() << "digests recorded with 8-byte words";
    struct Case
    {
        unsigned poolSize;
        uint32_t seed;
        int steps;
        uint64_t digest;
    };
    const Case cases[] = {
        {2 << 20, 1, 120000, 12844064018015220516ull},
        {512 << 10, 2, 60000, 654069881258852670ull},
    };
    for (const Case& c : cases)
    {
        int failures = 0;
        EXPECT_EQ(RunScript(c.poolSize, c.seed, c.steps, &failures), c.digest) << "pool " << c.poolSize << " seed " << c.seed;
        EXPECT_GT(failures, 0) << "the script should run into exhaustion";
    }
}

// Every size maps to the bin the size-class tables give, not only the sizes
// at the edges of the ranges.
TEST(cDynamicMemAllocator, EverySizeFindsItsBin)
{
    // Within each range of sizes: (bytes - base) / step + first; sizes below
    // 8 share bin 0, sizes above the last range go to bin 95.
    struct Range
    {
        uintptr_t top, base, step;
        int first;
    };
    const Range pieces[] = {{256, 0, 8, -1}, {4352, 256, 128, 31}, {12544, 4352, 512, 63}, {45312, 12544, 2048, 79}};
    const Range requests[] = {{256, 0, 8, -1}, {4352, 257, 128, 32}, {12544, 4353, 512, 64}, {45312, 12545, 2048, 80}};
    auto bin = [](uintptr_t s, const Range(&ranges)[4]) {
        if (s < 8)
            return 0;
        for (const Range& r : ranges)
            if (s <= r.top)
                return static_cast<int>((s - r.base) / r.step) + r.first;
        return 95;
    };
    for (uintptr_t s = 0; s <= 46000; ++s)
    {
        ASSERT_EQ(cDynamicMemAllocator::PieceBin(s), bin(s, pieces)) << s;
        ASSERT_EQ(cDynamicMemAllocator::RequestBin(s), bin(s, requests)) << s;
    }
    for (uintptr_t s : {uintptr_t(1) << 20, uintptr_t(0xFFFFFFFF), ~uintptr_t(0) >> 1})
    {
        EXPECT_EQ(cDynamicMemAllocator::PieceBin(s), 95) << s;
        EXPECT_EQ(cDynamicMemAllocator::RequestBin(s), 95) << s;
    }
}
