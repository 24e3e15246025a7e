// A region's navigation block of 20,000 triangles (a 100 x 100 floor of
// squares, version 2 records with empty obstacle lists) read into the
// shared walkable mesh and removed again: the rate region navigation data
// loads and unloads at, in triangles a second. No peer reads this format.
#include "core/cFactory.h"
#include "core/cFile.h"
#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMesh.h"
#include "engine/nav/eNavMeshContainer.h"
#include "bench/BenchDisc.h"
#include "tools/objectfile/RegionFiles.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
// Builds a navigation block in memory, stores it on a bench disc, then repeatedly reads it into
// the shared mesh and takes it out again. The mesh has to be initialized before the block is read,
// and is shut down only after the navigation object and its region are deleted. Opening and
// closing the file fall inside the measured time.
constexpr int kNavReadSide = 100;

std::vector<uint8_t> NavReadBenchFile()
{
    RegionFiles::NavBlock block;
    // Squares that share a corner compute it from the same i and j, so its coordinates come out
    // identical in each of their triangles.
    auto corner = [](int i, int j) {
        const float x = static_cast<float>(i), y = static_cast<float>(j);
        return std::array<float, 3>{x, y, 0.5f * std::sin(x * 0.1f) * std::cos(y * 0.13f)};
    };
    auto tri = [](const std::array<float, 3>& a, const std::array<float, 3>& b, const std::array<float, 3>& c) {
        RegionFiles::NavTriangle t;
        const std::array<float, 3>* corners[3] = {&a, &b, &c};
        for (int k = 0; k < 3; ++k)
            for (int axis = 0; axis < 3; ++axis)
                t.corners[k][axis] = (*corners[k])[static_cast<size_t>(axis)];
        return t;
    };
    for (int j = 0; j < kNavReadSide; ++j)
        for (int i = 0; i < kNavReadSide; ++i)
        {
            // Both triangles share the diagonal from (i, j) to (i + 1, j + 1) and wind
            // counter-clockwise seen from above.
            block.triangles.push_back(tri(corner(i, j), corner(i + 1, j), corner(i + 1, j + 1)));
            block.triangles.push_back(tri(corner(i, j), corner(i + 1, j + 1), corner(i, j + 1)));
        }
    ObjectFileWriter w;
    RegionFiles::NavBlockWrite(w, block);
    return w.Finish();
}

void BM_NavMeshReadBlock(benchmark::State& state)
{
    // Static because the library may call this function several times while settling the iteration
    // count; the file is then built once.
    static BenchDisc disc("bench-navmesh", "navmesh.obj", NavReadBenchFile());
    eConfigBase config;
    config.m_nNavMeshMemPoolSize = 16 << 20;
    eConfigBase* const saved = eConfigBase::s_pInstance;
    // The local configuration is in place only while the mesh starts. The former pointer goes back
    // at once, before any return could leave it pointing at a dead local.
    eConfigBase::s_pInstance = &config;
    const bool ready = eNavMesh::Initialize();
    eConfigBase::s_pInstance = saved;
    if (!ready)
    {
        state.SkipWithError("the navigation mesh cannot start");
        eNavMesh::Uninitialize();
        return;
    }
    cFactory* region = new cFactory(nullptr);
    region->SetCleanMark(0x100000u << 2);
    auto* nav = new eNavMesh(region);
    for (auto _ : state)
    {
        cFile file;
        if (!file.Open("navmesh.obj") || !nav->Read(file, nullptr))
        {
            state.SkipWithError("cannot read the navigation block");
            // Leaves the loop but not the function, so the deletes and the shutdown below still
            // run.
            break;
        }
        benchmark::DoNotOptimize(eNavMesh::s_dataWalkable->trisById.GetCount());
        file.Close(false);
        // Without this the next pass would read the same triangles into a mesh that still holds
        // them.
        nav->RemoveFromWorld();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kNavReadSide * kNavReadSide);
    state.counters["triangles"] = 2 * kNavReadSide * kNavReadSide;
    delete nav;
    delete region;
    eNavMesh::Uninitialize();
}
BENCHMARK(BM_NavMeshReadBlock)->Unit(benchmark::kMillisecond);
} // namespace
