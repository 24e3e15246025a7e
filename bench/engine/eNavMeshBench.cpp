// Navigation containers: triangles added by their corners into an empty
// container (the rate a region's navigation data loads at), and box walks
// of the triangle tree, the first one after loading (which splits the nodes
// it reaches) apart from later ones. The later walks run beside Bullet's
// dynamic bounding-volume tree (btDbvt) queried with the same boxes over the
// same triangle boxes.
#include "bench/engine/NavBenchSupport.h"
#include "engine/nav/eNavMeshContainer.h"
#include "bench/PeerRatio.h"
#include "bench/engine/BtDbvtPeer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int kQueryBoxes = 256;

// A floor of squares of one unit, two triangles each, over a gently rolling
// height so that the boxes are not all flat; about count triangles.
struct NavBenchFloor
{
    int n, m;
    std::vector<mVec3> corners; // three per triangle

    explicit NavBenchFloor(int count)
    {
        n = static_cast<int>(std::sqrt(static_cast<float>(count)));
        m = count / (2 * n);
        auto at = [](int i, int j) {
            const float x = static_cast<float>(i), y = static_cast<float>(j);
            return mVec3(x, y, 0.5f * std::sin(x * 0.1f) * std::cos(y * 0.13f));
        };
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < n; ++i)
            {
                corners.insert(corners.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                corners.insert(corners.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
    }
    int GetTriangleCount() const { return static_cast<int>(corners.size() / 3); }
    void AddTo(eNavMesh::eContainer& c) const
    {
        for (size_t k = 0; k < corners.size(); k += 3)
            c.AddTri(corners[k], corners[k + 1], corners[k + 2], 1, 0.0f, false);
    }
    // Query boxes of 3 x 3 units (a path's start and goal search, an
    // obstacle's footprint) spread over the floor.
    std::vector<mBox> QueryBoxes() const
    {
        std::mt19937 rng(104);
        std::uniform_real_distribution<float> x(0.0f, static_cast<float>(n - 3)), y(0.0f, static_cast<float>(m - 3));
        std::vector<mBox> boxes;
        for (int i = 0; i < kQueryBoxes; ++i)
        {
            const mVec3 lo(x(rng), y(rng), -1.0f);
            boxes.push_back(mBox(lo, mVec3(lo.x + 3.0f, lo.y + 3.0f, 1.0f)));
        }
        return boxes;
    }
};

struct NavCountingFinder
{
    int count = 0;
    bool OnFound(eNavMesh::eTri*)
    {
        ++count;
        return false;
    }
};

// The box culler, counting the boxes it is asked about.
struct NavCountingCuller
{
    eNavMesh::eAABBBoxCuller culler;
    mutable int asked = 0;
    int Cull(const mBox& b) const
    {
        ++asked;
        return culler.Cull(b);
    }
};

int WalkBox(eNavMesh::eContainer& c, const mBox& box)
{
    NavCountingFinder finder;
    c.Iterate(eNavMesh::eAABBBoxCuller(box), finder);
    return finder.count;
}

// The argument is the floor's triangle count: the rows show how the load
// grows with the mesh.
void BM_NavMeshAddTriangles(benchmark::State& state)
{
    NavBenchPoolScope pool;
    const NavBenchFloor floor(static_cast<int>(state.range(0)));
    eNavMesh::eContainer c;
    for (auto _ : state)
    {
        floor.AddTo(c);
        state.PauseTiming();
        c.RemoveAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * floor.GetTriangleCount());
}
BENCHMARK(BM_NavMeshAddTriangles)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The first walk after loading, splits included: one box per container.
void BM_NavMeshBoxWalkFirst(benchmark::State& state)
{
    NavBenchPoolScope pool;
    const NavBenchFloor floor(static_cast<int>(state.range(0)));
    const std::vector<mBox> boxes = floor.QueryBoxes();
    eNavMesh::eContainer c;
    size_t next = 0;
    int found = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        c.RemoveAll();
        floor.AddTo(c);
        state.ResumeTiming();
        found = WalkBox(c, boxes[next++ % boxes.size()]);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    c.RemoveAll();
}
// Every iteration loads a whole container untimed: a fixed count keeps the run short.
BENCHMARK(BM_NavMeshBoxWalkFirst)->Arg(10000)->Arg(50000)->Iterations(40)->Unit(benchmark::kMicrosecond);

// Later walks: one box a walk, over a tree every earlier walk has split.
void BM_NavMeshBoxWalk(benchmark::State& state)
{
    NavBenchPoolScope pool;
    const NavBenchFloor floor(static_cast<int>(state.range(0)));
    const std::vector<mBox> boxes = floor.QueryBoxes();
    eNavMesh::eContainer c;
    floor.AddTo(c);
    btDbvt peer;
    for (eNavMesh::eTri* t : c.trisById.Find(1)->value)
    {
        mBox b;
        t->GetBox(&b);
        peer.insert(BtDbvtVolumeOf(b), t);
    }
    peer.optimizeTopDown();
    for (const mBox& box : boxes)
        WalkBox(c, box);

    size_t next = 0;
    int found = 0;
    for (auto _ : state)
    {
        found = WalkBox(c, boxes[next++ % boxes.size()]);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    int ours = 0, theirs = 0;
    SetPeerRatio(
        state, "ours/btDbvt",
        [&] {
            for (const mBox& box : boxes)
                ours += WalkBox(c, box);
        },
        [&] {
            for (const mBox& box : boxes)
            {
                BtDbvtCountLeaves counter;
                peer.collideTV(peer.m_root, BtDbvtVolumeOf(box), counter);
                theirs += counter.count;
            }
        },
        9);
    state.counters["same answers"] = ours == theirs ? 1.0 : 0.0;
    // Boxes (nodes and triangles) a walk tests, on average.
    int asked = 0;
    for (const mBox& box : boxes)
    {
        NavCountingCuller culler{eNavMesh::eAABBBoxCuller(box)};
        NavCountingFinder finder;
        c.Iterate(culler, finder);
        asked += culler.asked;
    }
    state.counters["boxes tested"] = static_cast<double>(asked) / static_cast<double>(boxes.size());
    c.RemoveAll();
}
BENCHMARK(BM_NavMeshBoxWalk)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);
} // namespace
