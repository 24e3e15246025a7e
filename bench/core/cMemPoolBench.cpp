#include "bench/PeerRatio.h"
#include "core/cMemBlockAllocation.h"
#include "core/cMemPool.h"

#include <benchmark/benchmark.h>
#include <mimalloc.h>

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

// One pass of the script, ending with everything freed: alloc(size,
// alignment) takes a piece (alignment 16 for odd sizes, else 0), free(p)
// gives one back.
template <class Alloc, class Free>
void PlayScript(std::vector<void*>& live, Alloc alloc, Free free)
{
    const Script& script = TheScript();
    for (const Script::Op& op : script.ops)
    {
        if (op.size)
            live[op.slot] = alloc(op.size, (op.size & 1) ? 16u : 0u);
        else
        {
            free(live[op.slot]);
            live[op.slot] = nullptr;
        }
    }
    for (void*& p : live)
    {
        free(p);
        p = nullptr;
    }
    benchmark::ClobberMemory();
}

const auto kGlibcAlloc = [](unsigned size, unsigned alignment) {
    return alignment ? std::aligned_alloc(alignment, (size + alignment - 1) & ~(alignment - 1)) : std::malloc(size);
};
const auto kGlibcFree = [](void* p) { std::free(p); };
const auto kMimallocAlloc = [](unsigned size, unsigned alignment) {
    return alignment ? mi_malloc_aligned(size, alignment) : mi_malloc(size);
};
const auto kMimallocFree = [](void* p) { mi_free(p); };

// Runs the script on heap, each iteration ending with everything freed;
// free(p) gives a piece back. The counters are the ratios to glibc and to
// mimalloc on the same script.
template <class Free>
void RunScript(benchmark::State& state, cMemAllocator* heap, Free free)
{
    std::vector<void*> live(TheScript().slots, nullptr);
    const auto alloc = [heap](unsigned size, unsigned alignment) { return heap->Malloc(size, alignment, nullptr, 0); };
    for (auto _ : state)
        PlayScript(live, alloc, free);
    state.SetItemsProcessed(state.iterations() * kOps);
    SetPeerRatio(state, "vs_glibc", [&] { PlayScript(live, alloc, free); },
                 [&] { PlayScript(live, kGlibcAlloc, kGlibcFree); }, 5);
    SetPeerRatio(state, "vs_mimalloc", [&] { PlayScript(live, alloc, free); },
                 [&] { PlayScript(live, kMimallocAlloc, kMimallocFree); }, 5);
}

// The argument is the pool's flags: 0, or locking (what taking the lock on
// every call costs when no other thread contends).
void BM_PoolMallocFree(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 16 << 20, static_cast<unsigned>(state.range(0)));
    cMemAllocator* heap = pool.GetAllocator();
    RunScript(state, heap, [heap](void* p) { heap->Free(p); });
}
BENCHMARK(BM_PoolMallocFree)->Arg(0)->Arg(cMemAllocator::kLocking)->Unit(benchmark::kMillisecond);

// The same script on a pool that also holds a thousand pieces reserved by
// blocks (objects loaded with recorded sizes), which every free must not
// land in.
void BM_PoolMallocFreeBesideReserves(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 24 << 20, 0);
    cMemAllocator* heap = pool.GetAllocator();
    for (int i = 0; i < 1000; ++i)
    {
        cMemBlockAllocation block(&pool, 512 + 64 * (i % 16), false);
        heap->Malloc(100, 0, nullptr, 0);
    }
    RunScript(state, heap, [heap](void* p) { heap->Free(p); });
}
BENCHMARK(BM_PoolMallocFreeBesideReserves)->Unit(benchmark::kMillisecond);

// The same script on a locking pool (one that the loader and the main thread
// share), freeing through the pool look-up as delete does.
void BM_LockingPoolNewDelete(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 16 << 20, cMemAllocator::kLocking);
    RunScript(state, pool.GetAllocator(), [](void* p) { cMemPool::FreePtr(p); });
}
BENCHMARK(BM_LockingPoolNewDelete)->Unit(benchmark::kMillisecond);

// Making and deleting objects the way loading does: a block of a recorded
// size around each, its parts carved, and a block over its piece when it goes.
void BM_BlockMadeObjects(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 16 << 20, 0);
    cMemAllocator* heap = pool.GetAllocator();
    std::vector<void*> live(256, nullptr);
    std::mt19937 rng(3);
    for (auto _ : state)
    {
        for (int i = 0; i < 100000; ++i)
        {
            void*& slot = live[rng() % live.size()];
            if (slot)
            {
                cMemBlockAllocation scope(slot, false);
                heap->Free(static_cast<char*>(slot) + 128);
                heap->Free(slot);
                slot = nullptr;
                continue;
            }
            cMemBlockAllocation block(&pool, 512, false);
            slot = heap->Malloc(128, 0, nullptr, 0);
            heap->Malloc(64, 0, nullptr, 0);
            heap->Malloc(200, 0, nullptr, 0);
        }
        benchmark::ClobberMemory();
    }
    for (void*& slot : live)
        if (slot)
        {
            cMemBlockAllocation scope(slot, false);
        }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_BlockMadeObjects)->Unit(benchmark::kMillisecond);

void BM_GlibcMallocFree(benchmark::State& state)
{
    std::vector<void*> live(TheScript().slots, nullptr);
    for (auto _ : state)
        PlayScript(live, kGlibcAlloc, kGlibcFree);
    state.SetItemsProcessed(state.iterations() * kOps);
}
BENCHMARK(BM_GlibcMallocFree)->Unit(benchmark::kMillisecond);

void BM_MimallocMallocFree(benchmark::State& state)
{
    std::vector<void*> live(TheScript().slots, nullptr);
    for (auto _ : state)
        PlayScript(live, kMimallocAlloc, kMimallocFree);
    state.SetItemsProcessed(state.iterations() * kOps);
}
BENCHMARK(BM_MimallocMallocFree)->Unit(benchmark::kMillisecond);
} // namespace
