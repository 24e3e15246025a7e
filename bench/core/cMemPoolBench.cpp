#include "core/cMemPool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace
{
constexpr int kOps = 1000000;

// One million mixed operations: allocations of mixed sizes and alignments and
// frees of random live blocks, from the same seeded script for both heaps.
struct Script
{
    struct Op
    {
        unsigned size; // 0: free slot
        unsigned slot;
    };
    std::vector<Op> ops;
    unsigned slots = 4096;

    Script()
    {
        std::mt19937 rng(7);
        std::vector<bool> live(slots, false);
        ops.reserve(kOps);
        const unsigned sizes[] = {8, 16, 24, 40, 64, 100, 180, 256, 400, 1000, 3000};
        for (int i = 0; i < kOps; ++i)
        {
            const unsigned slot = rng() % slots;
            if (live[slot])
            {
                ops.push_back({0, slot});
                live[slot] = false;
            }
            else
            {
                ops.push_back({static_cast<unsigned>(sizes[rng() % 11] + rng() % 8), slot});
                live[slot] = true;
            }
        }
    }
};

const Script& TheScript()
{
    static const Script s_script;
    return s_script;
}

void BM_PoolMallocFree(benchmark::State& state)
{
    const Script& script = TheScript();
    cDynamicMemPool pool("bench", 16 << 20, 0);
    cMemAllocator* heap = pool.GetAllocator();
    std::vector<void*> live(script.slots, nullptr);
    for (auto _ : state)
    {
        for (const Script::Op& op : script.ops)
        {
            if (op.size)
                live[op.slot] = heap->Malloc(op.size, (op.size & 1) ? 16 : 0, nullptr, 0);
            else
            {
                heap->Free(live[op.slot]);
                live[op.slot] = nullptr;
            }
        }
        for (void*& p : live)
        {
            heap->Free(p);
            p = nullptr;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kOps);
}
BENCHMARK(BM_PoolMallocFree)->Unit(benchmark::kMillisecond);

void BM_GlibcMallocFree(benchmark::State& state)
{
    const Script& script = TheScript();
    std::vector<void*> live(script.slots, nullptr);
    for (auto _ : state)
    {
        for (const Script::Op& op : script.ops)
        {
            if (op.size)
                live[op.slot] = (op.size & 1) ? std::aligned_alloc(16, (op.size + 15) & ~15u) : std::malloc(op.size);
            else
            {
                std::free(live[op.slot]);
                live[op.slot] = nullptr;
            }
        }
        for (void*& p : live)
        {
            std::free(p);
            p = nullptr;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kOps);
}
BENCHMARK(BM_GlibcMallocFree)->Unit(benchmark::kMillisecond);
} // namespace
