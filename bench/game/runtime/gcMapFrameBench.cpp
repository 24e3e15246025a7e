// One single-threaded map frame without its flip, headless: the state
// handlers, the world update, the cinematic skip check, the freeing, the
// copy to the draw state and the recorded drawing, over a map whose world
// holds two regions of placed objects and one enabled 3-D viewport.
#include "core/cGroup.h"
#include "core/cMemPool.h"
#include "core/cThread.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcStaticInstance.h"
#include "game/runtime/gcTrigger.h"
#include "game/ui/gcViewport.h"
#include "sdk/gx/GXHost.h"
#include "sdk/os/OSThread.h"
#include "sdk/os/OSTime.h"
#include "sdk/vi/VIHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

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

// The bench map: two regions of placed objects in its world, one enabled
// 3-D viewport, manual retraces and time; taken down when it goes.
class BenchMap
{
public:
    BenchMap() : m_pool("map frame bench", 8u << 20, 0)
    {
        GXHostReset();
        VIHostReset();
        VIHostSetClockMode(VIClockMode::Manual);
        OSSetManualTime(true);
        eVideoPlatform::Preinitialize();
        gcViewport::Initialize();
        gcViewport::Get(0)->SetEnabled(true);
        m_map = cPoolNew<gcMap>(&m_pool, nullptr, gcConfig::kRegionPreset0);
        m_map->SetMapFlags(gcMap::kFlagRunning | gcMap::kFlagStarted);
        m_regions[0] = MakeRegion(&m_pool, m_map->GetWorld(), 0x61);
        m_regions[1] = MakeRegion(&m_pool, m_map->GetWorld(), 0x62);
    }
    ~BenchMap()
    {
        for (gcRegion* region : m_regions)
        {
            region->RemoveFromWorld();
            delete region;
        }
        delete m_map;
        gcViewport::Get(0)->SetEnabled(false);
        eVideoPlatform::Uninitialize();
        GXHostReset();
        VIHostReset();
        VIHostSetClockMode(VIClockMode::RealTime);
        OSSetManualTime(false);
    }
    BenchMap(const BenchMap&) = delete;
    BenchMap& operator=(const BenchMap&) = delete;

    gcMap* Get() const { return m_map; }

private:
    cDynamicMemPool m_pool;
    gcMap* m_map = nullptr;
    gcRegion* m_regions[2] = {};
};

void BM_MapFrameSingleThreaded(benchmark::State& state)
{
    BenchMap bench;
    gcMap* map = bench.Get();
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
}
BENCHMARK(BM_MapFrameSingleThreaded)->Unit(benchmark::kMicrosecond);

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The render thread of the threaded map frame, timing its own draw.
class TimedRenderThread : public cThread
{
public:
    explicit TimedRenderThread(gcMap* map) : cThread(0, kPriorityWorker, 0x40000, nullptr, 0), m_pMap(map) {}
    void Run() override
    {
        const Clock::time_point t0 = Clock::now();
        m_pMap->Draw();
        m_drawSeconds = Seconds(t0, Clock::now());
    }
    double m_drawSeconds = 0;

private:
    gcMap* m_pMap;
};

// The threaded map frame as the map loop runs it (the draw of the last
// frame's state on the render thread while the main thread updates), with
// timers around each part. The hand-off is what the frame costs beyond its
// work: from Start to the end of WaitForFinish, less the update and the draw
// where they overlap (threads free), or less both where the resumed thread
// runs first (lockstep, as with manual retraces). The counters are medians
// over the iterations: frame and hand-off in microseconds and the hand-off's
// share of the frame. The argument is 1 for lockstep.
void BM_MapFrameThreadedHandOff(benchmark::State& state)
{
    const bool lockstep = state.range(0) != 0;
    BenchMap bench;
    gcMap* map = bench.Get();
    const cTimeValue step = 20;
    OSHostSetLockstep(lockstep);
    std::vector<double> frames;
    std::vector<double> handOffs;
    {
        TimedRenderThread render(map);
        eVideo::SetRenderThreadId(render.GetThreadId());
        // The priming frame: a draw state exists before the first draw.
        map->HandleStates();
        map->Update(step);
        map->HandleCinematicSkip();
        gcRenderLoopSteps::MapFree();
        gcRenderLoopSteps::MapCopy(*map);
        for (auto _ : state)
        {
            const Clock::time_point t0 = Clock::now();
            map->HandleStates();
            const Clock::time_point t1 = Clock::now();
            render.Start();
            const Clock::time_point t2 = Clock::now();
            benchmark::DoNotOptimize(map->Update(step));
            const Clock::time_point t3 = Clock::now();
            render.WaitForFinish();
            const Clock::time_point t4 = Clock::now();
            map->HandleCinematicSkip();
            gcRenderLoopSteps::MapFree();
            gcRenderLoopSteps::MapCopy(*map);
            const Clock::time_point t5 = Clock::now();
            const double update = Seconds(t2, t3);
            const double work = lockstep ? update + render.m_drawSeconds : std::max(update, render.m_drawSeconds);
            frames.push_back(Seconds(t0, t5));
            handOffs.push_back(std::max(0.0, Seconds(t1, t4) - work));
        }
        eVideo::SetRenderThreadId(cThread::s_nPrimaryThreadId);
    }
    OSHostSetLockstep(false);
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double frame = median(frames);
    const double handOff = median(handOffs);
    state.counters["frame_us"] = frame * 1e6;
    state.counters["handoff_us"] = handOff * 1e6;
    state.counters["handoff_share"] = frame > 0 ? handOff / frame : 0.0;
}
BENCHMARK(BM_MapFrameThreadedHandOff)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
