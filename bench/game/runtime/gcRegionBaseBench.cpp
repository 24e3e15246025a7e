// A region of 5,000 placed objects (static instances, triggers and timers,
// a tenth of the timers starting with the region) entering and leaving the
// world: what a region swap costs the main thread.
#include "core/cGroup.h"
#include "core/cMemPool.h"
#include "engine/world/eWorld.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcStaticInstance.h"
#include "game/runtime/gcTimer.h"
#include "game/runtime/gcTrigger.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kStatics = 2500;
constexpr int kTriggers = 2000;
constexpr int kTimers = 500;

void Fill(gcRegion* region, cMemPool* pool, const cType* type, int count, uint32_t tag)
{
    cGroup* group = region->FindGroup(type);
    for (int i = 0; group && i < count; ++i)
    {
        cObject* object = group->CreateObject(type, cGUID(tag, static_cast<uint32_t>(i) + 1), pool, false, false);
        if (object && type == gcTimer::Type() && i % 10 == 0)
            static_cast<gcTimer*>(object)->SetTimerFlags(gcTimer::kStartWithRegion);
    }
}

void BM_RegionAddAndRemove(benchmark::State& state)
{
    cDynamicMemPool pool("region bench", 8u << 20, 0);
    eWorld world;
    auto* region = static_cast<gcRegion*>(gcRegion::New(&pool, nullptr));
    region->SetWorld(&world);
    Fill(region, &pool, gcStaticInstance::Type(), kStatics, 0x51);
    Fill(region, &pool, gcTrigger::Type(), kTriggers, 0x52);
    Fill(region, &pool, gcTimer::Type(), kTimers, 0x53);
    for (auto _ : state)
    {
        region->AddToWorld();
        region->RemoveFromWorld();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kStatics + kTriggers + kTimers));
    delete region;
}
BENCHMARK(BM_RegionAddAndRemove)->Unit(benchmark::kMicrosecond);
} // namespace
