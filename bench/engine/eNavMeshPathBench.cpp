// Path queries on a 20,000-triangle grid of squares 5 units wide with 50
// walled obstacles, between seeded pairs of points outside the obstacles:
// ours (both points dropped onto the mesh through its tree, A* with the
// passage-width test for agents of radius 0.1 to 2, the rounded funnel, the
// path object stored) beside Detour's findPath and findStraightPath on the
// same triangles (nearest polygons found first, no agent radius).
#include "bench/PeerRatio.h"
#include "core/cLock.h"
#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/nav/eNavMeshPathFind.h"
#include "engine/world/ePath.h"
#include "tests/support/NavMeshDetour.h"
#include "tests/support/NavPathFloors.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
constexpr int kNavPathBenchPairs = 256;

// The shared mesh with the grid, made for one benchmark and taken down
// after it (the other navigation benchmarks start the mesh themselves); the
// configuration in place before is put back.
struct NavPathBenchScene
{
    eConfigBase* saved = eConfigBase::s_pInstance;
    std::unique_ptr<eConfigBase> config = std::make_unique<eConfigBase>();
    NavObstacleGrid grid;
    std::unique_ptr<NavDetourMesh> detour;
    std::vector<std::pair<mVec3, mVec3>> pairs;
    bool ready = false;

    NavPathBenchScene()
    {
        config->m_nNavMeshMemPoolSize = 24 << 20;
        eConfigBase::s_pInstance = config.get();
        ready = eNavMesh::Initialize();
        if (!ready)
            return;
        {
            cLockRef hold(eNavMesh::s_lock, true);
            grid.AddTo(*eNavMesh::s_dataWalkable);
        }
        detour = std::make_unique<NavDetourMesh>(*eNavMesh::s_dataWalkable);
        ready = detour->IsValid();
        std::mt19937 rng(77);
        std::uniform_real_distribution<float> coord(1.0f, grid.GetSize() - 1.0f);
        while (static_cast<int>(pairs.size()) < kNavPathBenchPairs)
        {
            const mVec3 a(coord(rng), coord(rng), 0.0f), b(coord(rng), coord(rng), 0.0f);
            if (!grid.IsInside(a.x, a.y) && !grid.IsInside(b.x, b.y))
                pairs.emplace_back(a, b);
        }
    }
    ~NavPathBenchScene()
    {
        detour.reset();
        eNavMesh::Uninitialize();
        config.reset();
        eConfigBase::s_pInstance = saved;
    }
    NavPathBenchScene(const NavPathBenchScene&) = delete;
    NavPathBenchScene& operator=(const NavPathBenchScene&) = delete;
};

void BM_NavMeshFindPath(benchmark::State& state)
{
    NavPathBenchScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("the navigation mesh cannot start");
        return;
    }
    const float radius = static_cast<float>(state.range(0)) / 10.0f;
    eNavMeshPath path;
    size_t i = 0;
    int64_t found = 0, widths = 0, queries = 0;
    for (auto _ : state)
    {
        const auto& pair = scene.pairs[i++ % scene.pairs.size()];
        found += eNavMesh::FindPath(pair.first, pair.second, 1.0f, radius, &path) ? 1 : 0;
        widths += eNavMesh::GetLastPathQueryStats().widthQueries;
        ++queries;
    }
    state.counters["queries"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
    state.counters["widths_per_path"] = static_cast<double>(widths) / static_cast<double>(queries);
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(queries);

    // Our length over Detour's for the pairs both find, and the time of a
    // batch of queries over Detour's for the same batch.
    double ratioSum = 0.0;
    int both = 0;
    for (const auto& pair : scene.pairs)
        if (eNavMesh::FindPath(pair.first, pair.second, 1.0f, radius, &path) &&
            scene.detour->FindPath(pair.first, pair.second))
        {
            ratioSum += path.Get()->GetLength(0) / scene.detour->GetLength();
            ++both;
        }
    state.counters["length_vs_detour"] = both ? ratioSum / both : 0.0;
    SetPeerRatio(
        state, "time_vs_detour",
        [&] {
            for (const auto& pair : scene.pairs)
                benchmark::DoNotOptimize(eNavMesh::FindPath(pair.first, pair.second, 1.0f, radius, &path));
        },
        [&] {
            for (const auto& pair : scene.pairs)
                benchmark::DoNotOptimize(scene.detour->FindPath(pair.first, pair.second));
        },
        5);
    path.Clear();
}
BENCHMARK(BM_NavMeshFindPath)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_DetourFindPath(benchmark::State& state)
{
    NavPathBenchScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("the navigation mesh cannot start");
        return;
    }
    size_t i = 0;
    int64_t found = 0, queries = 0;
    for (auto _ : state)
    {
        const auto& pair = scene.pairs[i++ % scene.pairs.size()];
        found += scene.detour->FindPath(pair.first, pair.second) ? 1 : 0;
        ++queries;
    }
    state.counters["queries"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(queries);
}
BENCHMARK(BM_DetourFindPath)->Unit(benchmark::kMicrosecond);
} // namespace
