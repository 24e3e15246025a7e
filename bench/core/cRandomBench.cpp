// Draws of the independent generator, one number at a time as its callers
// take them (handle serials, effect and sound randomness): on one thread,
// and on two at once, as the loader draws beside the main thread.
#include "core/cRandom.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_cIRand(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(cIRand());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_cIRand)->Threads(1)->Threads(2);

}  // namespace
