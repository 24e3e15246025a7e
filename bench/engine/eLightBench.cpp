// Placed lights once a frame and the network form of lights.
//   BM_LightUpdateAll: one UpdateAll over 1,000 active placed lights, 30%
//     with colour and intensity curves, 10% in a long colour and intensity
//     crossfade, the rest constant (time per frame).
//   BM_LightNetForm: the network form of 1,000 lights written and read back
//     (time per light).
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "engine/geom/eLightInstance.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "tests/engine/geom/TestLight.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// Builds 1,000 active placed lights and times two things on them: advancing them all by one
// 20-tick frame, and writing them to a byte stream and reading it back. LightScene sets up the
// same mix for both cases, with two shared graphs and one shared light kind in its own pool. The
// lights depend on those shared objects, so they are torn down first.
constexpr int kLights = 1000;

struct LightScene
{
    LightScene()
    {
        kind = new (&pool) TestLightKind(nullptr);
        cManager::Add(kind);
        colors = new (&pool) eColorGraphObject(nullptr);
        ramp = new (&pool) eDataGraphObject(nullptr);
        for (int i = 0; i < 8; ++i)
        {
            colors->m_graph.AddPoint(static_cast<float>(i));
            ramp->m_graph.AddPoint(static_cast<float>(i));
        }
        colors->m_graph.m_colors.SetSize(8);
        ramp->m_graph.m_values.SetSize(8);
        for (int i = 0; i < 8; ++i)
        {
            // The largest product, 7 * 0x102030 = 0x70E150, stays below the top byte, so the OR
            // leaves that byte at 0xFF in all eight colours.
            colors->m_graph.m_colors[i] = eColor(static_cast<uint32_t>(0xFF000000u | (i * 0x102030u)));
            ramp->m_graph.m_values[i] = static_cast<float>(i % 3);
        }
        colors->m_graph.m_bLooping = true;
        ramp->m_graph.m_bLooping = true;
        cManager::Add(colors);
        cManager::Add(ramp);
        for (int i = 0; i < kLights; ++i)
        {
            auto instance = std::make_unique<eLightInstance>();
            instance->SetKindTemplate(cHandleT<eGeomTemplate>(kind));
            eLightInstance::eSettings& s = instance->GetSettings();
            s.m_nLightMode = 0;
            s.m_bRandomGraphStart = false;
            // The last digit of the index picks the group: 0 to 2 get the graphs (300 lights), 3
            // gets the crossfade (100) and the other 600 stay constant.
            if (i % 10 < 3)
            {
                s.m_colorGraph = cHandleT<eColorGraphObject>(colors);
                s.m_intensityGraph = cHandleT<eDataGraphObject>(ramp);
            }
            // The kind and the settings are in place before Reset, and the light is fetched only
            // after it.
            instance->Reset(&pool, false);
            eLight* light = instance->GetLight();
            if (i % 10 == 3)
            {
                // The fade lasts 2,160,000 against 20 a frame, so it takes 108,000 updates to run
                // out.
                light->SetColor(eColor(0xFF00FF00u), {}, 1.0f, false, cTimeValue(600 * 3600));
                light->SetIntensity(2.0f, {}, 1.0f, 1.0f, false, cTimeValue(600 * 3600));
            }
            instance->Activate(true);
            instances.push_back(std::move(instance));
        }
    }
    ~LightScene()
    {
        // Lights with curves hold handles to the graphs, and all of them to the kind, so they go
        // before the deletes. The pool, declared first, is destroyed last.
        instances.clear();
        delete colors;
        delete ramp;
        delete kind;
    }

    cDynamicMemPool pool{"light bench", 8 * 1024 * 1024, 0};
    TestLightKind* kind = nullptr;
    eColorGraphObject* colors = nullptr;
    eDataGraphObject* ramp = nullptr;
    std::vector<std::unique_ptr<eLightInstance>> instances;
};

void BM_LightUpdateAll(benchmark::State& state)
{
    LightScene scene;
    for (auto _ : state)
    {
        eLightInstance::UpdateAll(cTimeValue(20));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LightUpdateAll)->Unit(benchmark::kMicrosecond);

void BM_LightNetForm(benchmark::State& state)
{
    LightScene scene;
    // The buffer allows an average of 128 bytes a light, 128,000 in total.
    std::vector<uint8_t> bytes(static_cast<size_t>(kLights) * 128);
    TestLight target;
    for (auto _ : state)
    {
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        for (const auto& instance : scene.instances)
            instance->GetLight()->Write(out);
        // The forms lie back to back with nothing between them, so each Read must consume exactly
        // what its Write produced or the following lights are read from the wrong place. One
        // target takes them all in turn.
        cInStream in(bytes.data(), out.NumBytesWritten());
        for (int i = 0; i < kLights; ++i)
            target.Read(in);
        benchmark::DoNotOptimize(target.GetSettingsCounter());
    }
    state.SetItemsProcessed(state.iterations() * kLights);
}
BENCHMARK(BM_LightNetForm);
} // namespace
