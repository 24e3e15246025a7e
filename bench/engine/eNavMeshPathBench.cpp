// Path queries on a 20,000-triangle grid of squares 5 units wide with 50
// walled obstacles, between seeded pairs of points outside the obstacles:
// ours (both points dropped onto the mesh through its tree, A* with the
// passage-width test for agents of radius 0.1 to 2, the rounded funnel, the
// path object stored) beside Detour's findPath and findStraightPath on the
// same triangles (nearest polygons found first, no agent radius).
// And the demo's path: its two regions' floors read from their navigation
// blocks into the shared mesh, the pathfinder's query from its stand in the
// first room to the goal in the fourth.
#include "bench/BenchDisc.h"
#include "bench/PeerRatio.h"
#include "bench/engine/NavBenchSupport.h"
#include "core/cFactory.h"
#include "core/cFile.h"
#include "engine/nav/eNavMesh.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/nav/eNavMeshPathFind.h"
#include "engine/world/ePath.h"
#include "game/runtime/gcMap.h"
#include "tests/support/NavMeshDetour.h"
#include "tests/support/NavPathFloors.h"
#include "tools/demodisc/DemoNavigation.h"
#include "tools/objectfile/RegionFiles.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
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
    NavBenchSharedMesh mesh{24 << 20};
    NavObstacleGrid grid;
    std::unique_ptr<NavDetourMesh> detour;
    std::vector<std::pair<mVec3, mVec3>> pairs;
    bool ready = false;

    NavPathBenchScene()
    {
        ready = mesh.Ready();
        if (!ready)
            return;
        pairs = AddNavBenchGrid(grid, kNavPathBenchPairs);
        detour = std::make_unique<NavDetourMesh>(*eNavMesh::s_dataWalkable);
        ready = detour->IsValid();
    }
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

// The demo's two regions' navigation blocks, as the disc holds them, read
// from files into the shared mesh by region objects marked as the map marks
// its two slots; taken down with the mesh after the benchmark.
struct NavDemoFloorScene
{
    NavBenchSharedMesh mesh{4 << 20};
    BenchDisc disc{"bench-demo-floor", "floor0.obj", NavDemoFloorFile(0)};
    cFactory* regions[gcMap::kNumRegionSlots] = {};
    eNavMesh* navs[gcMap::kNumRegionSlots] = {};
    int triangles = 0;
    bool ready = false;

    NavDemoFloorScene()
    {
        ready = mesh.Ready();
        disc.Write("floor1.obj", NavDemoFloorFile(1));
        for (int slot = 0; ready && slot < gcMap::kNumRegionSlots; ++slot)
        {
            regions[slot] = new cFactory(nullptr);
            regions[slot]->SetCleanMark(gcMap::kRegionMark << (slot + 2));
            navs[slot] = new eNavMesh(regions[slot]);
            const std::string name = "floor" + std::to_string(slot) + ".obj";
            cFile file;
            ready = file.Open(name.c_str()) && navs[slot]->Read(file, nullptr);
            file.Close(false);
            triangles += static_cast<int>(DemoNavBlock(slot).triangles.size());
        }
    }
    ~NavDemoFloorScene()
    {
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot)
        {
            if (navs[slot])
                navs[slot]->RemoveFromWorld();
            delete navs[slot];
            delete regions[slot];
        }
    }
    NavDemoFloorScene(const NavDemoFloorScene&) = delete;
    NavDemoFloorScene& operator=(const NavDemoFloorScene&) = delete;

    static std::vector<uint8_t> NavDemoFloorFile(int region)
    {
        ObjectFileWriter w;
        RegionFiles::NavBlockWrite(w, DemoNavBlock(region));
        return w.Finish();
    }
};

// The demo pathfinder's query: from its stand in the first room to the goal
// in the fourth, through the three doorways, for its radius and height.
void BM_NavMeshFindPathDemoFloor(benchmark::State& state)
{
    NavDemoFloorScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("the demo's floors cannot be read");
        return;
    }
    const mVec3 start(kDemoPathfinderPosition[0], kDemoPathfinderPosition[1], kDemoPathfinderPosition[2]);
    const mVec3 goal(kDemoNavGoalPosition[0], kDemoNavGoalPosition[1], kDemoNavGoalPosition[2]);
    eNavMeshPath path;
    if (!eNavMesh::FindPath(start, goal, kDemoPathfinderHeight, kDemoPathfinderRadius, &path) || !path.Get())
    {
        state.SkipWithError("no path from the first room to the fourth");
        return;
    }
    state.counters["points"] = path.Get()->GetNumPoints();
    state.counters["length"] = path.Get()->GetLength(0);
    state.counters["triangles"] = scene.triangles;
    int64_t widths = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            eNavMesh::FindPath(start, goal, kDemoPathfinderHeight, kDemoPathfinderRadius, &path));
        widths += eNavMesh::GetLastPathQueryStats().widthQueries;
    }
    state.counters["widths_per_path"] =
        state.iterations() ? static_cast<double>(widths) / static_cast<double>(state.iterations()) : 0.0;
    path.Clear();
}
BENCHMARK(BM_NavMeshFindPathDemoFloor)->Unit(benchmark::kMicrosecond);
} // namespace
