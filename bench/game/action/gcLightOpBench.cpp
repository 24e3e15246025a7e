// The light action on the placed lights of a running map and its two loaded
// regions: 5,000 lights, 3,000 placed directly and 2,000 by 1,000 prefabs,
// a third of each in the map and in each region slot; every second light
// (and every second prefab) is in the action's group. The fade time and
// the intensity are operands evaluated again for every light. Budget: 0.5
// ms an evaluation (3 % of a 16.7 ms frame); "budget_share" is the time as
// a share of it.
#include "engine/geom/eLight.h"
#include "game/action/gcDoLightOp.h"
#include "game/runtime/gcLightInstance.h"
#include "game/value/gcValNumber.h"
#include "tests/support/LightOpScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kDirect = 3000;
constexpr int kPrefabs = 1000;
constexpr double kBudgetSeconds = 0.5e-3;

void BM_LightOp_Placed5000(benchmark::State& state)
{
    LightOpScene scene(16u << 20);
    if (!scene.Ok())
    {
        state.SkipWithError("the map and its regions could not be loaded");
        return;
    }
    int lights = 0;
    gcLightInstance* selected = nullptr;
    for (int i = 0; i < kDirect; ++i)
    {
        gcLightInstance* light = scene.Light(i % LightOpScene::kNumPlaces, i % 2 ? 0x1 : 0x6);
        lights += light ? 1 : 0;
        if (i % 2 && !selected)
            selected = light;
    }
    for (int i = 0; i < kPrefabs; ++i)
        lights += scene.Prefab(i % LightOpScene::kNumPlaces, i % 2 ? 0x3 : 0x4, {0x1, 0x2}) ? 2 : 0;
    if (lights != kDirect + 2 * kPrefabs)
    {
        state.SkipWithError("the lights could not all be placed");
        return;
    }
    gcDoLightOp dim;
    dim.SetLightMask(0x1);
    dim.SetOp(gcDoLightOp::kIntensity);
    dim.GetFadeTime().SetValue(new gcValNumber(nullptr, 0.5f));
    dim.GetIntensity().SetValue(new gcValNumber(nullptr, 0.25f));
    for (auto _ : state)
        benchmark::DoNotOptimize(dim.Evaluate());
    if (!selected || selected->GetLight()->GetIntensitySetting(0).m_fIntensity != 0.25f)
        state.SkipWithError("the selected lights were not reached");
    state.counters["lights"] = lights;
    state.counters["budget_share"] =
        benchmark::Counter(kBudgetSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LightOp_Placed5000)->Unit(benchmark::kMicrosecond);
} // namespace
