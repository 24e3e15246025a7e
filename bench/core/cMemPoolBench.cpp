// Our pool heap beside glibc's malloc on the same script. This executable
// must not link mimalloc (its pair runs in core_mimalloc_bench): mimalloc
// takes over malloc and free for every caller in the process, and the glibc
// row would measure mimalloc. BM_PeerMallocIsGlibc fails when it does.
#include "bench/HeapScript.h"
#include "core/cMemBlockAllocation.h"
#include "core/cMemPool.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using heapscript::RunPeerScript;

const auto kGlibcAlloc = [](unsigned size, unsigned alignment) {
    return alignment ? std::aligned_alloc(alignment, (size + alignment - 1) & ~(alignment - 1)) : std::malloc(size);
};
const auto kGlibcFree = [](void* p) { std::free(p); };

// The file of the shared object that defines the code at address, or "".
std::string DefiningObject(void* address)
{
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fname)
        return "";
    return info.dli_fname;
}

// Where the malloc the glibc row calls comes from: the address this file
// calls and the process's first definition of the name must both lie in
// glibc's libc. Empty when they do, else what defines them.
std::string MallocNotGlibc()
{
    void* (*called)(size_t) = &std::malloc;
    const std::string objects[2] = {DefiningObject(reinterpret_cast<void*>(called)),
                                    DefiningObject(dlsym(RTLD_DEFAULT, "malloc"))};
    for (const std::string& object : objects)
    {
        const size_t slash = object.rfind('/');
        const std::string base = slash == std::string::npos ? object : object.substr(slash + 1);
        if (base.rfind("libc.so", 0) != 0)
            return "malloc comes from " + (object.empty() ? std::string("an unknown object") : object);
    }
    return "";
}

void RunVsGlibc(benchmark::State& state, cMemAllocator* heap, auto free)
{
    const std::string fault = MallocNotGlibc();
    if (!fault.empty())
    {
        state.SkipWithError(fault.c_str());
        return;
    }
    heapscript::RunScript(state, heap, free, "vs_glibc", kGlibcAlloc, kGlibcFree);
}

// The check alone (ctest runs it as core_bench.peer-malloc-is-glibc).
void BM_PeerMallocIsGlibc(benchmark::State& state)
{
    const std::string fault = MallocNotGlibc();
    for (auto _ : state)
        benchmark::DoNotOptimize(fault.data());
    if (!fault.empty())
        state.SkipWithError(fault.c_str());
    else
        state.counters["malloc_is_glibc"] = 1;
}
BENCHMARK(BM_PeerMallocIsGlibc)->Iterations(1);

// The argument is the pool's flags: 0, or locking (what taking the lock on
// every call costs when no other thread contends).
void BM_PoolMallocFree(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 16 << 20, static_cast<unsigned>(state.range(0)));
    cMemAllocator* heap = pool.GetAllocator();
    RunVsGlibc(state, heap, [heap](void* p) { heap->Free(p); });
}
BENCHMARK(BM_PoolMallocFree)->Arg(0)->Arg(cMemAllocator::kLocking)->Unit(benchmark::kMillisecond);

// A thousand pieces reserved by blocks (objects loaded with recorded sizes),
// each holding its object at its start. When outgrown is set, the object of
// the middle one is larger than its reserve: it lies outside and owns the
// reserve, whose start holds a part carved after it (so the reserve stays
// the object's when its block ends).
void MakeReserves(cMemPool& pool, bool outgrown)
{
    cMemAllocator* heap = pool.GetAllocator();
    for (int i = 0; i < 1000; ++i)
    {
        cMemBlockAllocation block(&pool, 512 + 64 * (i % 16), false);
        if (outgrown && i == 500)
        {
            heap->Malloc(4000, 0, nullptr, 0);
            heap->Malloc(64, 0, nullptr, 0);
        }
        else
            heap->Malloc(100, 0, nullptr, 0);
    }
}

// The same script on a pool that also holds the reserves, which every free
// must not land in.
void BM_PoolMallocFreeBesideReserves(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 24 << 20, 0);
    cMemAllocator* heap = pool.GetAllocator();
    MakeReserves(pool, false);
    RunVsGlibc(state, heap, [heap](void* p) { heap->Free(p); });
}
BENCHMARK(BM_PoolMallocFreeBesideReserves)->Unit(benchmark::kMillisecond);

// The same beside reserves one of which an object outgrew: a free outside
// every reserve costs what it costs in the row above.
void BM_PoolMallocFreeBesideAnOutgrownReserve(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 24 << 20, 0);
    cMemAllocator* heap = pool.GetAllocator();
    MakeReserves(pool, true);
    RunVsGlibc(state, heap, [heap](void* p) { heap->Free(p); });
}
BENCHMARK(BM_PoolMallocFreeBesideAnOutgrownReserve)->Unit(benchmark::kMillisecond);

// The same script on a locking pool (one that the loader and the main thread
// share), freeing through the pool look-up as delete does.
void BM_LockingPoolNewDelete(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 16 << 20, cMemAllocator::kLocking);
    RunVsGlibc(state, pool.GetAllocator(), [](void* p) { cMemPool::FreePtr(p); });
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
    const std::string fault = MallocNotGlibc();
    if (!fault.empty())
    {
        state.SkipWithError(fault.c_str());
        return;
    }
    RunPeerScript(state, kGlibcAlloc, kGlibcFree);
}
BENCHMARK(BM_GlibcMallocFree)->Unit(benchmark::kMillisecond);
} // namespace
