// Capturing a region's state into the running map's buffer as it leaves the
// world, and reading it back as it returns: a region of 1,000 triggers and
// 200 running timers. And the frame's pass over 200 running timers.
#include "core/cGroup.h"
#include "core/cMemPool.h"
#include "engine/world/eWorld.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcRegionSet.h"
#include "game/runtime/gcRegionSetGroup.h"
#include "game/runtime/gcTimer.h"
#include "game/runtime/gcTrigger.h"

#include <benchmark/benchmark.h>

namespace gcRegionStateBenchNs
{
namespace
{
// Times saving and restoring a region's state, and the frame update of the active timers. Scene
// builds a running map and a region filled with triggers and timers, and puts the region in the
// world; the capture and restore benchmarks each work on a Scene of their own. The timer benchmark
// uses neither map nor region, only the timers that gcTimer keeps active through its static calls,
// and it clears them up before it returns.
constexpr int kTriggers = 1000;
constexpr int kTimers = gcTimer::kMaxActiveTimers;
const cGUID kRegion(0x5E, 1);

// A running map whose one region set names the region, and the region in
// the world with its content.
struct Scene
{
    Scene()
    {
        config.m_nMapStateSize = 64 * 1024;
        map = cPoolNew<gcMap>(&mapPool, nullptr, gcConfig::kRegionPreset1);
        auto* group = new (&mapPool) gcRegionSetGroup(map);
        map->GetRegionSetGroups().InsertAt(0, group);
        auto* set = new (&mapPool) gcRegionSet(group);
        set->SetRegion(0, kRegion);
        group->GetSets().InsertAt(0, set);
        map->Reset(&mapPool, false);
        map->SetMapFlags(gcMap::kFlagRunning);

        region = static_cast<gcRegion*>(gcRegion::New(&regionPool, nullptr));
        region->SetGUID(kRegion);
        region->SetWorld(&world);
        // The content goes in before AddToWorld, since timers flagged kStartWithRegion start as
        // the region enters.
        Fill(gcTrigger::Type(), kTriggers, 0x52);
        Fill(gcTimer::Type(), kTimers, 0x53);
        region->AddToWorld();
    }
    ~Scene()
    {
        // The region leaves the world before it is deleted, and both deletes run in this body,
        // while the pools and the world, being members, still exist.
        region->RemoveFromWorld();
        delete region;
        delete map;
    }

    // Makes count objects of a type in the region's group for it, with GUIDs from (tag, 1) to
    // (tag, count); without such a group it makes none. A type other than gcTimer is cast to
    // gcTrigger, so only these two may be passed.
    void Fill(const cType* type, int count, uint32_t tag)
    {
        cGroup* group = region->FindGroup(type);
        for (int i = 0; group && i < count; ++i)
        {
            cObject* object = group->CreateObject(type, cGUID(tag, static_cast<uint32_t>(i) + 1), &regionPool,
                                                  false, false);
            if (object && type == gcTimer::Type())
            {
                auto* timer = static_cast<gcTimer*>(object);
                timer->SetTimerFlags(gcTimer::kStartWithRegion);
                // Durations differ from timer to timer: 600, 1200, 1800 and so on.
                timer->SetDuration(600 * (i + 1));
            }
            else if (object && i % 3 == 0)
            {
                // One trigger in three, 334 of 1,000, starts inactive, so the region holds both
                // kinds.
                static_cast<gcTrigger*>(object)->SetStartActive(false);
            }
        }
    }

    gcConfig config;
    cDynamicMemPool mapPool{"state bench map", 8u << 20, 0};
    cDynamicMemPool regionPool{"state bench region", 8u << 20, 0};
    eWorld world;
    gcMap* map = nullptr;
    gcRegion* region = nullptr;
};

void BM_RegionStateCapture(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scene.map->CaptureRegionState(scene.region));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * scene.map->GetStateUsed());
    state.SetItemsProcessed(state.iterations() * (kTriggers + kTimers));
}
BENCHMARK(BM_RegionStateCapture)->Unit(benchmark::kMicrosecond);

void BM_RegionStateRestore(benchmark::State& state)
{
    Scene scene;
    // Restoring needs a captured state, so one is taken before the clock starts; each pass then
    // reads it back into the same region.
    scene.map->CaptureRegionState(scene.region);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scene.map->RestoreRegionState(scene.region));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * scene.map->GetStateUsed());
    state.SetItemsProcessed(state.iterations() * (kTriggers + kTimers));
}
BENCHMARK(BM_RegionStateRestore)->Unit(benchmark::kMicrosecond);

// The frame's timer pass over a full list of running timers that repeat.
void BM_TimerUpdateAll(benchmark::State& state)
{
    cDynamicMemPool pool("timer bench", 1u << 20, 0);
    gcTimer* timers[kTimers];
    for (gcTimer*& timer : timers)
    {
        timer = new (&pool) gcTimer(nullptr);
        // Repeating keeps the timers running however many passes the benchmark takes, so the load
        // stays the same.
        timer->SetTimerFlags(gcTimer::kRepeat);
        timer->SetDuration(600);
        timer->Activate(true, true);
    }
    for (auto _ : state)
    {
        gcTimer::UpdateAll(10);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTimers);
    // Timers are switched off, then cleaned from the active list, and only then deleted; the list
    // outlives this function, and a deleted timer left in it would be reached by the next
    // UpdateAll.
    for (gcTimer* timer : timers)
        timer->Activate(false, false);
    gcTimer::CleanActiveTimers();
    for (gcTimer* timer : timers)
        delete timer;
}
BENCHMARK(BM_TimerUpdateAll)->Unit(benchmark::kMicrosecond);
} // namespace

} // namespace gcRegionStateBenchNs
