// Curve evaluation as particles, lights and animation tracks call it every
// frame: plain keys, loop regions, looping, colours and slopes.
#include "engine/graph/eColorGraph.h"
#include "engine/graph/eDataGraph.h"

#include <benchmark/benchmark.h>

namespace
{
// Keys sit at x = 0, 1, 2 and so on, and each gap between neighbours takes one curve type, hence
// keys - 1 of them: 4 keys give x = 0 to 3 and 3 types. Needs at least one key.
void Fill(eGraph& g, int keys, unsigned char type)
{
    g.m_xValues.SetSize(keys);
    for (int i = 0; i < keys; ++i)
        g.m_xValues[i] = static_cast<float>(i);
    g.m_curveTypes.SetSize(keys - 1, type);
}

eDataGraph MakeData(int keys, bool region, bool looping)
{
    eDataGraph g;
    Fill(g, keys, eGraph::kCurveSmoothStep);
    g.m_values.SetSize(keys);
    for (int i = 0; i < keys; ++i)
        g.m_values[i] = static_cast<float>(i * i);
    if (region)
    {
        // For 64 keys this is {16, 32, 4}.
        g.m_loopRegions.SetSize(1);
        g.m_loopRegions[0] = {keys / 4, keys / 2, 4};
    }
    g.m_bLooping = looping;
    return g;
}

void BM_DataGraphEvaluate(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    const eDataGraph g = MakeData(keys, state.range(1) != 0, state.range(2) != 0);
    // The sweep runs half as far again as the looped length, so evaluation past the end is timed
    // too.
    const float length = g.GetMaxXLooped() * 1.5f;
    float x = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(g.Evaluate(x));
        x += 0.37f;
        // Subtracting the length instead of zeroing x keeps the remainder, so the next sweep
        // samples other points.
        if (x > length)
            x -= length;
    }
}
BENCHMARK(BM_DataGraphEvaluate)
    ->Args({4, 0, 0})
    ->Args({64, 0, 0})
    ->Args({64, 1, 0})
    ->Args({64, 1, 1});

void BM_DataGraphEvaluateDeriv(benchmark::State& state)
{
    const eDataGraph g = MakeData(16, false, true);
    float x = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(g.EvaluateDeriv(x));
        x += 0.37f;
        // The 16 keys end at x = 15, so most of the sweep lies past the last key, where looping
        // matters.
        if (x > 40.0f)
            x -= 40.0f;
    }
}
BENCHMARK(BM_DataGraphEvaluateDeriv);

void BM_ColorGraphEvaluate(benchmark::State& state)
{
    eColorGraph g;
    Fill(g, 8, eGraph::kCurveLinear);
    g.m_colors.SetSize(8);
    for (int i = 0; i < 8; ++i)
        g.m_colors[i] = eColor(static_cast<uint32_t>(0x10203040u * static_cast<uint32_t>(i + 1)));
    float x = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(g.Evaluate(x));
        x += 0.11f;
        // The last key is at x = 7; the final unit of each sweep lies beyond it.
        if (x > 8.0f)
            x -= 8.0f;
    }
}
BENCHMARK(BM_ColorGraphEvaluate);
} // namespace
