// The in-place stable sort beside the library's stable sort (which may use a
// buffer) on the same records: a key and the record's first position, ordered
// by key only, so that stability shows in the result. Shapes: random keys,
// sorted, reversed, and four distinct keys. Before timing, both results are
// checked to be the same stable order; the counter "ours/std" is the ratio of
// the two sorts timed in alternation in this process.
#include "core/cStableSort.h"

#include "bench/PeerRatio.h"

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

struct StableRecord
{
    int key;
    int position;
};

bool operator==(const StableRecord& a, const StableRecord& b) { return a.key == b.key && a.position == b.position; }

std::vector<StableRecord> MakeInput(int n, int shape)
{
    std::vector<StableRecord> records(n);
    std::mt19937 random(7);
    for (int i = 0; i < n; ++i)
    {
        int key = 0;
        switch (shape)
        {
        case kRandom: key = static_cast<int>(random() % static_cast<unsigned>(n)); break;
        case kSorted: key = i; break;
        case kReversed: key = n - i; break;
        default: key = static_cast<int>(random() % 4); break;
        }
        records[i] = StableRecord{key, i};
    }
    return records;
}

const auto kByStableKey = [](const StableRecord& a, const StableRecord& b) { return a.key < b.key; };

void BM_cStableSort(benchmark::State& state)
{
    const std::vector<StableRecord> input =
        MakeInput(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<StableRecord> ours = input;
    std::vector<StableRecord> peer = input;
    cStableSort(ours.data(), static_cast<int>(ours.size()), kByStableKey);
    std::stable_sort(peer.begin(), peer.end(), kByStableKey);
    if (ours != peer)
    {
        state.SkipWithError("the two sorts disagree");
        return;
    }
    for (auto _ : state)
    {
        std::copy(input.begin(), input.end(), ours.begin());
        cStableSort(ours.data(), static_cast<int>(ours.size()), kByStableKey);
        benchmark::DoNotOptimize(ours.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    SetPeerRatio(
        state, "ours/std",
        [&] {
            std::copy(input.begin(), input.end(), ours.begin());
            cStableSort(ours.data(), static_cast<int>(ours.size()), kByStableKey);
            benchmark::DoNotOptimize(ours.data());
        },
        [&] {
            std::copy(input.begin(), input.end(), peer.begin());
            std::stable_sort(peer.begin(), peer.end(), kByStableKey);
            benchmark::DoNotOptimize(peer.data());
        },
        15);
}

void BM_StdStableSort(benchmark::State& state)
{
    const std::vector<StableRecord> input =
        MakeInput(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<StableRecord> work(input.size());
    for (auto _ : state)
    {
        std::copy(input.begin(), input.end(), work.begin());
        std::stable_sort(work.begin(), work.end(), kByStableKey);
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
