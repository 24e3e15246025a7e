// Reading a static mesh of 10,000 tree nodes and items with their display
// lists (bytes per second, every check included), and drawing 10,000 of its
// records into a recorded FIFO (records per second).
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "bench/BenchDisc.h"
#include "bench/engine/GXBenchRecording.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/platform/wii/eStaticMeshVisData.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "tools/objectfile/SceneFiles.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Writes a generated static mesh into memory, serves it as a file through BenchDisc, and times
// reading it and drawing it. Both benchmarks load through ReadMesh with a fresh Pools and end with
// an error if the mesh is refused. The read benchmark makes a new mesh each iteration, while the
// draw benchmark loads one mesh, registers it with cManager and draws it through a model.
constexpr int kNodes = 10000;

std::vector<uint8_t> StaticMeshBytes()
{
    SceneFiles::StaticMesh m;
    // The grid is laid out with the mesh's own position scale, so the two agree.
    m.layout = SceneFiles::GridStaticMesh(kNodes, m.mesh.positionScale);
    ObjectFileWriter w;
    SceneFiles::StaticMeshBlock(w, m);
    return w.Finish();
}

struct Pools
{
    Pools() : pool("bench static mesh", 32 * 1024 * 1024, 0), video("bench static mesh video", 32 * 1024 * 1024, 0)
    {
        // Files the video pool in the main one under eVideo's id, so code handed just pool can
        // look it up.
        pool.SetValue(eVideo::GetVideoPoolId(), &video);
    }
    cDynamicMemPool pool;
    cDynamicMemPool video;
};

// Once opened, the file is closed whether or not the read succeeds.
bool ReadMesh(eStaticMesh& mesh, cMemPool* pool)
{
    cFile file;
    if (!file.Open("static.msh"))
        return false;
    const bool ok = mesh.Read(file, pool);
    file.Close(false);
    return ok;
}

void BM_StaticMeshRead(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; the bytes are built once.
    static const std::vector<uint8_t> bytes = StaticMeshBytes();
    BenchDisc disc("bench-static-mesh", "static.msh", bytes);
    Pools pools;
    for (auto _ : state)
    {
        // Built and destroyed inside the loop, so the time includes releasing the mesh.
        eStaticMesh mesh;
        if (!ReadMesh(mesh, &pools.pool))
        {
            state.SkipWithError("the static mesh was refused");
            return;
        }
        benchmark::DoNotOptimize(mesh.GetVisData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_StaticMeshRead)->Unit(benchmark::kMillisecond);

void BM_StaticModelDraw(benchmark::State& state)
{
    static const std::vector<uint8_t> bytes = StaticMeshBytes();
    BenchDisc disc("bench-static-draw", "static.msh", bytes);
    Pools pools;
    auto* mesh = static_cast<eStaticMesh*>(eStaticMesh::New(&pools.pool, nullptr));
    // Add is reached only after a good read, so the failure path deletes the mesh without a
    // Remove.
    if (!ReadMesh(*mesh, &pools.pool) || !cManager::Add(mesh))
    {
        state.SkipWithError("the static mesh was refused");
        delete mesh;
        return;
    }
    eStaticModelTemplate modelTemplate;
    modelTemplate.SetMesh(cHandleT<eMesh>(mesh));
    eStaticModel model;
    model.SetTemplatePointer(&modelTemplate);
    GXBenchRecording recording(8 * 1024 * 1024);
    eDrawContext dc;
    eCamera camera;
    eDrawContext::eInfo info{};
    info.m_fOpacity = 1.0f;
    for (auto _ : state)
    {
        // Each pass records from the start again, so the recording doesn't grow with the iteration
        // count.
        recording.Rewind();
        eDrawContext::eState objectState(dc, &camera, nullptr, nullptr, 0, 0, 1, 0, nullptr,
                                         eDrawContext::kChangeAll);
        // Carries no change flags: the first draw of a pass sets everything, and the other 9,999
        // follow with the same state.
        eDrawContext::eState sameState(dc, &camera, nullptr, nullptr, 0, 0, 1, 0, nullptr, 0);
        for (int group = 0; group < kNodes; ++group)
        {
            // The node index goes in the upper 16 bits and item 0 in the lower: group 3 gives
            // 0x30000. The largest, 9999, still fits 32 bits.
            info.m_nTieBreak = static_cast<uint32_t>(group) << 16;
            model.Draw(dc, camera, info, group == 0 ? objectState : sameState);
        }
        benchmark::DoNotOptimize(recording.Used());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kNodes);
    cManager::Remove(mesh);
    delete mesh;
}
BENCHMARK(BM_StaticModelDraw)->Unit(benchmark::kMicrosecond);
} // namespace
