// Our pool heap beside mimalloc on the heap script. Linking mimalloc takes
// over malloc and free for the whole process, so this pair has an executable
// of its own (the glibc pair is in core_bench).
#include "bench/HeapScript.h"
#include "core/cMemPool.h"

#include <benchmark/benchmark.h>
#include <mimalloc.h>

namespace
{
const auto kMimallocAlloc = [](unsigned size, unsigned alignment) {
    return alignment ? mi_malloc_aligned(size, alignment) : mi_malloc(size);
};
const auto kMimallocFree = [](void* p) { mi_free(p); };

// The argument is the pool's flags, as in core_bench's BM_PoolMallocFree.
void BM_PoolMallocFreeVsMimalloc(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 16 << 20, static_cast<unsigned>(state.range(0)));
    cMemAllocator* heap = pool.GetAllocator();
    heapscript::RunScript(state, heap, [heap](void* p) { heap->Free(p); }, "vs_mimalloc", kMimallocAlloc,
                          kMimallocFree);
}
BENCHMARK(BM_PoolMallocFreeVsMimalloc)->Arg(0)->Arg(cMemAllocator::kLocking)->Unit(benchmark::kMillisecond);

void BM_MimallocMallocFree(benchmark::State& state)
{
    heapscript::RunPeerScript(state, kMimallocAlloc, kMimallocFree);
}
BENCHMARK(BM_MimallocMallocFree)->Unit(benchmark::kMillisecond);
} // namespace
