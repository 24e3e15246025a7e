// One single-threaded map frame without its flip, headless: the state
// handlers, the world update, the cinematic skip check, the freeing, the
// copy to the draw state and the recorded drawing, over a map whose world
// holds two regions of placed objects and one enabled 3-D viewport.
#include "core/cGroup.h"
#include "core/cMemPool.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcStaticInstance.h"
#include "game/runtime/gcTrigger.h"
#include "game/ui/gcViewport.h"
#include "sdk/gx/GXHost.h"
#include "sdk/os/OSTime.h"
#include "sdk/vi/VIHost.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kObjectsPerRegion = 500;

gcRegion* MakeRegion(cMemPool* pool, eWorld* world, uint32_t tag)
{
    auto* region = static_cast<gcRegion*>(gcRegion::New(pool, nullptr));
    region->SetWorld(world);
    for (const cType* type : {gcStaticInstance::Type(), gcTrigger::Type()})
    {
        cGroup* group = region->FindGroup(type);
        for (int i = 0; group && i < kObjectsPerRegion; ++i)
            group->CreateObject(type, cGUID(tag, static_cast<uint32_t>(i) + 1), pool, false, false);
    }
    region->AddToWorld();
    return region;
}

void BM_MapFrameSingleThreaded(benchmark::State& state)
{
    GXHostReset();
    VIHostReset();
    VIHostSetClockMode(VIClockMode::Manual);
    OSSetManualTime(true);
    eVideoPlatform::Preinitialize();
    gcViewport::Initialize();
    gcViewport::Get(0)->SetEnabled(true);
    {
        cDynamicMemPool pool("map frame bench", 8u << 20, 0);
        gcMap* map = cPoolNew<gcMap>(&pool, nullptr, gcConfig::kRegionPreset0);
        map->SetMapFlags(gcMap::kFlagRunning | gcMap::kFlagStarted);
        gcRegion* regions[] = {MakeRegion(&pool, map->GetWorld(), 0x61), MakeRegion(&pool, map->GetWorld(), 0x62)};
        const cTimeValue step = 20;
        for (auto _ : state)
        {
            map->HandleStates();
            benchmark::DoNotOptimize(map->Update(step));
            map->HandleCinematicSkip();
            gcRenderLoopSteps::MapFree();
            gcRenderLoopSteps::MapCopy(*map);
            map->Draw();
            benchmark::ClobberMemory();
        }
        for (gcRegion* region : regions)
        {
            region->RemoveFromWorld();
            delete region;
        }
        delete map;
    }
    gcViewport::Get(0)->SetEnabled(false);
    eVideoPlatform::Uninitialize();
    GXHostReset();
    VIHostReset();
    VIHostSetClockMode(VIClockMode::RealTime);
    OSSetManualTime(false);
}
BENCHMARK(BM_MapFrameSingleThreaded)->Unit(benchmark::kMicrosecond);
} // namespace
