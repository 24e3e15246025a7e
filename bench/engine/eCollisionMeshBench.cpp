// Reading a mesh block of 100,000 triangles (bytes per second), and the
// point and feature supports of a 64-vertex hull (a prism over a 32-gon).
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eConvexHullShape.h"
#include "engine/collision/eMeshShape.h"
#include "sdk/dvd/DVD.h"
#include "tests/support/MeshFileWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The block in a disc folder of its own, removed at exit.
struct MeshDisc
{
    // The mesh file is built and written once, before timing. It goes under `root`, which then
    // becomes the disc root, so the benchmark can open it by its bare name.
    MeshDisc()
    {
        // mkdtemp overwrites the six X's in place, so the path must be a writable string;
        // afterwards `pattern` itself holds the folder's name.
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-mesh-XXXXXX").string();
        root = ::mkdtemp(pattern.data()) ? pattern : std::string(".");
        ObjectFileWriter w;
        // 224 * 224 cells of two triangles each; at 64 to a tri-list that fills 1,568 lists.
        MeshFile::Write(w, MeshFile::Build(MeshFile::Grid(224, 1.0f, 4), 64)); // 100,352 triangles
        const std::vector<uint8_t> bytes = w.Finish();
        size = bytes.size();
        WriteFileBytes(std::filesystem::path(root) / "mesh.obj", bytes);
        DVDInit();
        DVDHostSetRoot(root.c_str());
    }
    ~MeshDisc()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string root;
    size_t size = 0;
};

void BM_MeshShapeRead(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles on an
    // iteration count; the file is then written only once.
    static MeshDisc disc;
    // Declared outside the loop, so it outlives each mesh read from it and its setup is not timed.
    cDynamicMemPool pool("bench mesh", 64 * 1024 * 1024, 0);
    for (auto _ : state)
    {
        cFile file;
        if (!file.Open("mesh.obj"))
        {
            state.SkipWithError("the mesh file did not open");
            return;
        }
        eMeshShape mesh;
        if (!mesh.Read(file, &pool))
        {
            state.SkipWithError("the mesh block was refused");
            return;
        }
        benchmark::DoNotOptimize(mesh.m_triangles.GetSize());
        file.Close(false);
    }
    // The size is that of the whole file, and the time also covers opening and closing it and
    // destroying the mesh.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(disc.size));
}
BENCHMARK(BM_MeshShapeRead)->Unit(benchmark::kMillisecond);

const eConvexHullShape& Prism64()
{
    // Built on first use, shared by both support benchmarks and never deleted.
    static const eConvexHullShape* const hull = [] {
        auto* h = new eConvexHullShape;
        MeshFile::MakePrism(h, 32);
        return h;
    }();
    return *hull;
}

// Directions round a cone that meet faces, edges and vertices.
std::vector<mVec3> Directions()
{
    std::vector<mVec3> out;
    for (int i = 0; i < 64; ++i)
    {
        // Each direction has unit length, as cos²b (cos²a + sin²a) + sin²b = 1. At i = 63, a is
        // 23.31 and b 6.93 radians, so both angles pass a full turn.
        const float a = 0.37f * static_cast<float>(i), b = 0.11f * static_cast<float>(i);
        out.emplace_back(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b));
    }
    out.emplace_back(0, 0, 1);
    out.emplace_back(1, 0, 0);
    return out;
}

void BM_HullPointSupport(benchmark::State& state)
{
    const eConvexHullShape& hull = Prism64();
    const std::vector<mVec3> dirs = Directions();
    size_t i = 0;
    mVec3 out;
    for (auto _ : state)
    {
        // Cycling through the 66 directions makes the time an average over them. The type of the
        // last argument picks the point support here.
        hull.GetSupport(dirs[i++ % dirs.size()], mOCS::Identity(), &out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_HullPointSupport);

void BM_HullFeatureSupport(benchmark::State& state)
{
    const eConvexHullShape& hull = Prism64();
    const std::vector<mVec3> dirs = Directions();
    size_t i = 0;
    for (auto _ : state)
    {
        // A fresh support each time, so its construction is part of the measured time.
        eCollisionSupport support;
        hull.GetSupport(dirs[i++ % dirs.size()], mOCS::Identity(), &support);
        benchmark::DoNotOptimize(support.numIds);
    }
}
BENCHMARK(BM_HullFeatureSupport);
} // namespace
