// One view of the demo disc's world a frame, culled and drawn into the
// recording graphics stand-in with its rasteriser off: the disc loaded
// headless, the camera at its reset pose in the first room looking down the
// row of rooms (µs per frame).
#include "core/cMemPool.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGame.h"
#include "game/ui/gcViewport.h"
#include "sdk/gx/GXHost.h"
#include "sdk/os/OSTime.h"
#include "sdk/vi/VIHost.h"
#include "tests/support/DemoScene.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
void BM_DemoFrame(benchmark::State& state)
{
    GXHostReset();
    VIHostReset();
    VIHostSetClockMode(VIClockMode::Manual);
    OSSetManualTime(true);
    eVideoPlatform::Preinitialize();
    GXHostSetRasterize(false);
    auto config = std::make_unique<gcConfig>();
    gcViewport::Initialize();
    {
        DemoScene scene;
        if (!scene.GetError().empty())
        {
            state.SkipWithError(scene.GetError().c_str());
        }
        else
        {
            const eCamera camera; // the reset pose
            eDrawContext dc;
            dc.SetDefaults();
            int records = 0;
            for (auto _ : state)
                records = scene.View(dc, camera, true);
            state.counters["records"] = records;
        }
    }
    gcBackgroundLoader::Get().OnExit();
    gcBackgroundLoader::Get().PreLoad();
    gcGame::s_gamePool.GetAllocator()->FreePoolMemory();
    config.reset();
    eVideoPlatform::Uninitialize();
    GXHostReset();
    VIHostReset();
    VIHostSetClockMode(VIClockMode::RealTime);
    OSSetManualTime(false);
}
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMicrosecond);
} // namespace
