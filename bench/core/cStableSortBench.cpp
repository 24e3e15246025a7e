// The in-place stable sort against the library's stable sort (which may use
// a buffer), on int arrays: random, sorted, reversed, few distinct values.
#include "core/cStableSort.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{

enum Shape
{
    kRandom,
    kSorted,
    kReversed,
    kFewDistinct
};

std::vector<int> MakeInput(int n, int shape)
{
    std::vector<int> values(n);
    std::mt19937 random(7);
    for (int i = 0; i < n; ++i)
    {
        switch (shape)
        {
        case kRandom: values[i] = static_cast<int>(random()); break;
        case kSorted: values[i] = i; break;
        case kReversed: values[i] = n - i; break;
        default: values[i] = static_cast<int>(random() % 4); break;
        }
    }
    return values;
}

const auto kLess = [](int a, int b) { return a < b; };

void BM_cStableSort(benchmark::State& state)
{
    const std::vector<int> input = MakeInput(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<int> work(input.size());
    for (auto _ : state)
    {
        std::copy(input.begin(), input.end(), work.begin());
        cStableSort(work.data(), static_cast<int>(work.size()), kLess);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdStableSort(benchmark::State& state)
{
    const std::vector<int> input = MakeInput(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<int> work(input.size());
    for (auto _ : state)
    {
        std::copy(input.begin(), input.end(), work.begin());
        std::stable_sort(work.begin(), work.end(), kLess);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Shapes(benchmark::internal::Benchmark* b)
{
    for (int n : {1000, 10000})
        for (int shape : {kRandom, kSorted, kReversed, kFewDistinct})
            b->Args({n, shape});
}

} // namespace

BENCHMARK(BM_cStableSort)->Apply(Shapes);
BENCHMARK(BM_StdStableSort)->Apply(Shapes);
