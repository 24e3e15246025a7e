// The load spike of a region of prefabs: Reset of 100 prefabs of 20 entries
// each (entities, static instances and lights), which creates, registers
// and places 2,000 objects on the loader thread.
#include "game/runtime/gcPrefab.h"
#include "tests/game/runtime/PlacedScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times gcPrefab::Reset: in each pass the prefabs are made and given their template with the clock
// stopped, reset with it running, and deleted with it stopped again. They all share one template,
// which is topped up once before the loop.
constexpr int kPrefabs = 100;
constexpr int kEntries = 20;

void BM_PrefabReset(benchmark::State& state)
{
    PlacedScene::Scene scene(32u << 20);
    if (!scene.IsReady())
    {
        state.SkipWithError("scene");
        return;
    }
    cObject* placed[] = {scene.model, scene.light, scene.entity};
    // Counts on from the entries the scene's template already has, up to 20. Entry 4, if added
    // here, takes placed[1], the light, at x = 4.
    for (int i = scene.prefabTemplate->GetEntries().GetSize(); i < kEntries; ++i)
    {
        mOCS frame = mOCS::Identity();
        frame.position = mVec3(static_cast<float>(i), 0.0f, 0.0f);
        scene.AddEntry(cHandle(placed[i % 3]), frame);
    }
    std::vector<gcPrefab*> prefabs(kPrefabs);
    uint32_t round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The round is the GUID's first word, so GUIDs are not reused between passes: prefab 0 is
        // (1, 1), then (2, 1).
        ++round;
        for (int p = 0; p < kPrefabs; ++p)
        {
            prefabs[p] = scene.Make<gcPrefab>(cGUID(round, static_cast<uint32_t>(p) + 1));
            if (prefabs[p])
                prefabs[p]->SetTemplate(cHandleT<gcPrefabTemplate>(scene.prefabTemplate));
        }
        state.ResumeTiming();
        for (gcPrefab* prefab : prefabs)
            if (prefab)
                prefab->Reset(&scene.pool, false);
        benchmark::ClobberMemory();
        state.PauseTiming();
        for (gcPrefab*& prefab : prefabs)
        {
            delete prefab;
            prefab = nullptr;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPrefabs * kEntries);
}
BENCHMARK(BM_PrefabReset)->Unit(benchmark::kMillisecond);
} // namespace
