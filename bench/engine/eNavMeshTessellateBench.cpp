// Obstacle segments cut into a walkable floor of 5,000 triangles (50 x 50
// squares whose owners alternate, so that releasing gives the floor back),
// 100 segments an iteration: each is found through the triangle tree,
// classified and cut, with the Delaunay repair and simplification along
// the constraint. The second case times releasing the four obstacles of
// those segments and simplifying what they freed.
#include "core/cList.h"
#include "core/cManager.h"
#include "core/cObject.h"
#include "bench/engine/NavBenchSupport.h"
#include "engine/nav/eNavMeshContainer.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr int kCutFloorSquares = 50;
constexpr int kCutSegments = 100;
constexpr int kCutObstacles = 4;

struct CutBenchObstacles
{
    cObject objects[kCutObstacles];
    cHandle handles[kCutObstacles];
    CutBenchObstacles()
    {
        for (int i = 0; i < kCutObstacles; ++i)
        {
            cManager::Add(&objects[i]);
            handles[i] = cHandle(&objects[i]);
        }
    }
    ~CutBenchObstacles()
    {
        for (cObject& o : objects)
            cManager::Remove(&o);
    }
};

// The first triangle under a point.
struct CutPointFinder
{
    mVec3 point;
    eNavMesh::eTri* result = nullptr;
    bool OnFound(eNavMesh::eTri* t)
    {
        if (!t->Contains(point, 0.0f))
            return false;
        result = t;
        return true;
    }
};

// A start point and the corner weights of the end inside its triangle.
struct CutSegmentPlan
{
    mVec3 start;
    float w[3];
};

std::vector<CutSegmentPlan> PlanCuts()
{
    std::mt19937 rng(193);
    std::uniform_real_distribution<float> at(0.05f, static_cast<float>(kCutFloorSquares) - 0.05f);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    std::vector<CutSegmentPlan> plan(kCutSegments);
    for (CutSegmentPlan& p : plan)
    {
        p.start = mVec3(at(rng), at(rng), 0.0f);
        for (float& w : p.w)
            w = weight(rng);
    }
    return plan;
}

// Cuts the planned segments; the number of cuts that changed the triangles
// (after which a walk over them starts again).
int CutPlanned(eNavMesh::eContainer& c, const std::vector<CutSegmentPlan>& plan, const CutBenchObstacles& obstacles)
{
    int restarts = 0;
    for (size_t k = 0; k < plan.size(); ++k)
    {
        const CutSegmentPlan& p = plan[k];
        mBox box(p.start, p.start);
        CutPointFinder finder{p.start};
        c.Iterate(eNavMesh::eAABBBoxCuller(box), finder);
        if (!finder.result)
            continue;
        eNavMesh::eVert* v[3];
        finder.result->GetVerts(v);
        const float sum = p.w[0] + p.w[1] + p.w[2];
        mVec3 end(0.0f);
        for (int i = 0; i < 3; ++i)
            end.AddScaled(v[i]->pos, p.w[i] / sum);
        mVec3 a, b;
        const unsigned ca = eNavMesh::TessellateClassify(finder.result, p.start, &a);
        const unsigned cb = eNavMesh::TessellateClassify(finder.result, end, &b);
        if (a.ApproxEqual(b, 0.0001f))
            continue;
        restarts += eNavMesh::Tessellate(finder.result, eNavMesh::eRawEdge{a, b}, ca, cb, c, true,
                                         obstacles.handles[k % kCutObstacles])
                        ? 1
                        : 0;
    }
    return restarts;
}

void ReleaseCuts(eNavMesh::eContainer& c, const CutBenchObstacles& obstacles)
{
    for (const cHandle& h : obstacles.handles)
    {
        eNavMesh::eContainer::tEdgeSet touched;
        c.RemoveDynamicObject(h, touched);
        eNavMesh::tEdgeQueue queue;
        eNavMesh::Simplify(c, touched, 0.0f, &queue);
    }
}

void BM_NavMeshTessellate(benchmark::State& state)
{
    NavBenchPoolScope pool;
    CutBenchObstacles obstacles;
    const std::vector<CutSegmentPlan> plan = PlanCuts();
    eNavMesh::eContainer c;
    AddNavBenchCheckerFloor(c, kCutFloorSquares);
    int64_t restarts = 0;
    for (auto _ : state)
    {
        restarts += CutPlanned(c, plan, obstacles);
        state.PauseTiming();
        ReleaseCuts(c, obstacles);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCutSegments);
    state.counters["restarts"] =
        benchmark::Counter(static_cast<double>(restarts) / static_cast<double>(state.iterations()));
    state.counters["triangles"] = benchmark::Counter(static_cast<double>(c.triTree.GetCount()));
    c.RemoveAll();
}
BENCHMARK(BM_NavMeshTessellate)->Unit(benchmark::kMicrosecond);

void BM_NavMeshSimplify(benchmark::State& state)
{
    NavBenchPoolScope pool;
    CutBenchObstacles obstacles;
    const std::vector<CutSegmentPlan> plan = PlanCuts();
    eNavMesh::eContainer c;
    AddNavBenchCheckerFloor(c, kCutFloorSquares);
    for (auto _ : state)
    {
        state.PauseTiming();
        CutPlanned(c, plan, obstacles);
        state.ResumeTiming();
        ReleaseCuts(c, obstacles);
    }
    state.SetItemsProcessed(state.iterations() * kCutSegments);
    state.counters["triangles"] = benchmark::Counter(static_cast<double>(c.triTree.GetCount()));
    c.RemoveAll();
}
BENCHMARK(BM_NavMeshSimplify)->Unit(benchmark::kMicrosecond);

// Simplification over a whole floor of n x n squares whose owners
// alternate, with a vertex added inside every square: the floor's own
// edges are all refused and stay in the set while the n x n added vertices
// are collapsed one after the other. The work should grow with the floor,
// not with its square.
void BM_NavMeshSimplifyFloor(benchmark::State& state)
{
    NavBenchPoolScope pool;
    const int n = static_cast<int>(state.range(0));
    int64_t collapsed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        eNavMesh::eContainer c;
        AddNavBenchCheckerFloor(c, n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
            {
                CutPointFinder finder{mVec3(static_cast<float>(i) + 0.7f, static_cast<float>(j) + 0.4f, 0.0f)};
                mBox box;
                box.SetEmpty();
                box.Extend(finder.point);
                c.Iterate(eNavMesh::eAABBBoxCuller(box), finder);
                if (finder.result)
                    eNavMesh::TessellateOnTri(finder.result, finder.point, c, nullptr, nullptr, nullptr);
            }
        const int before = c.verts.GetCount();
        eNavMesh::eContainer::tEdgeSet edges;
        for (eNavMesh::eEdge* e : c.edges)
            edges.Add(e);
        state.ResumeTiming();
        eNavMesh::tEdgeQueue queue;
        eNavMesh::Simplify(c, edges, 0.0f, &queue);
        state.PauseTiming();
        collapsed += before - c.verts.GetCount();
        c.RemoveAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n * n);
    state.counters["collapsed"] =
        benchmark::Counter(static_cast<double>(collapsed) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_NavMeshSimplifyFloor)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
} // namespace
