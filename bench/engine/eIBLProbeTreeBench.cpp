// Probe searches: 1,000 seven-nearest queries over 10,000 probes spread
// through a 100-unit cube (about twenty probes within the search distance
// of 8), beside nanoflann's k-d tree asked for the seven nearest of each
// point (it has no distance limit, so it searches at least as far). Both
// trees hold at most eight probes per leaf.
#include "engine/material/eIBLProbeTree.h"
#include "tests/engine/material/ProbeTreeFiles.h"

#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <random>
#include <vector>

namespace
{
constexpr int kProbes = 10000;
constexpr int kQueries = 1000;
constexpr float kSize = 100.0f;
constexpr float kSpacing = 4.0f;

std::vector<mVec3> QueryPoints()
{
    std::mt19937 random(99);
    std::uniform_real_distribution<float> coord(0.0f, kSize);
    std::vector<mVec3> points(kQueries);
    for (mVec3& p : points)
        p.Set(coord(random), coord(random), coord(random));
    return points;
}

void BM_ProbeTreeSevenNearest(benchmark::State& state)
{
    eIBLProbeTree tree;
    probe_tree_files::Build(tree, probe_tree_files::RandomProbes(kProbes, kSize, 1), kSpacing);
    const std::vector<mVec3> points = QueryPoints();
    for (auto _ : state)
    {
        for (const mVec3& at : points)
        {
            eIBLProbeSample samples[eIBLProbeSample::kMaxSamples];
            tree.GetClosestIBLProbes(at, 0, samples, 1.0f);
            benchmark::DoNotOptimize(samples);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_ProbeTreeSevenNearest);

struct ProbeCloud
{
    std::vector<eIBLProbe> probes;
    size_t kdtree_get_point_count() const { return probes.size(); }
    float kdtree_get_pt(size_t i, size_t axis) const
    {
        return probe_tree_files::Axis(probes[i].m_position, static_cast<int>(axis));
    }
    template <class Box>
    bool kdtree_get_bbox(Box&) const
    {
        return false;
    }
};
using NanoTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, ProbeCloud>, ProbeCloud, 3>;

void BM_NanoflannSevenNearest(benchmark::State& state)
{
    ProbeCloud cloud{probe_tree_files::RandomProbes(kProbes, kSize, 1)};
    NanoTree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(8));
    tree.buildIndex();
    const std::vector<mVec3> points = QueryPoints();
    for (auto _ : state)
    {
        for (const mVec3& at : points)
        {
            size_t indices[eIBLProbeSample::kMaxSamples];
            float distances[eIBLProbeSample::kMaxSamples];
            nanoflann::KNNResultSet<float> result(eIBLProbeSample::kMaxSamples);
            result.init(indices, distances);
            const float query[3] = {at.x, at.y, at.z};
            tree.findNeighbors(result, query, nanoflann::SearchParams());
            benchmark::DoNotOptimize(distances);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_NanoflannSevenNearest);
} // namespace
