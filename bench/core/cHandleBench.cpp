// Ten million handle resolutions over 4,096 handles, a quarter of them stale
// (their slots were freed or taken by newer objects).
#include "core/cHandle.h"
#include "core/cManager.h"
#include "core/cObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

class cBenchObject : public cObject
{
public:
    void AssignCopy(const cBase*) override {}
};

constexpr int kHandles = 4096;
constexpr int kResolutions = 10000000;

void BM_cHandle_ResolveMixed(benchmark::State& state)
{
    std::unique_ptr<cBenchObject[]> objects(new cBenchObject[kHandles + kHandles / 8]);
    std::vector<cHandle> handles;
    handles.reserve(kHandles);
    for (int i = 0; i < kHandles; ++i)
    {
        cManager::Add(&objects[i]);
        handles.push_back(cHandle(&objects[i]));
    }
    // Every fourth object leaves; half of their slots go to newer objects.
    int newer = kHandles;
    for (int i = 0; i < kHandles; i += 4)
    {
        cManager::Remove(&objects[i]);
        if (i % 8 == 0)
        {
            cManager::s_nNextAvailable = static_cast<int32_t>(handles[static_cast<size_t>(i)].GetValue() & 0xFFFF);
            cManager::Add(&objects[newer++]);
        }
    }
    int live = 0;
    for (auto _ : state)
    {
        live = 0;
        for (int i = 0; i < kResolutions; ++i)
            live += handles[static_cast<size_t>(i) & (kHandles - 1)].Get() != nullptr;
        benchmark::DoNotOptimize(live);
    }
    state.SetItemsProcessed(state.iterations() * kResolutions);
    state.counters["live"] = live;
    for (int i = 0; i < newer; ++i)
        cManager::Remove(&objects[i]);
}
BENCHMARK(BM_cHandle_ResolveMixed)->Unit(benchmark::kMillisecond);

} // namespace
