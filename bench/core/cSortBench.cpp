// The in-place quicksort beside std::sort on the same 10,000 random keys
// (records of a key and a payload, ordered by key). Before timing, both
// results are checked to hold the same key order; the counter "ours/std" is
// the ratio of the two sorts timed in alternation in this process.
#include "core/cSort.h"

#include "bench/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
struct Record
{
    int key;
    int payload;
};

const auto kByKey = [](const Record& a, const Record& b) { return a.key < b.key; };

bool SameKeys(const std::vector<Record>& a, const std::vector<Record>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key)
            return false;
    return a.size() == b.size();
}

void BM_cSort(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Record> input(static_cast<size_t>(n));
    std::mt19937 random(7);
    for (int i = 0; i < n; ++i)
        input[static_cast<size_t>(i)] = Record{static_cast<int>(random() % static_cast<unsigned>(n)), i};
    std::vector<Record> ours = input;
    std::vector<Record> peer = input;
    cSort(ours.data(), static_cast<unsigned>(ours.size()), kByKey);
    std::sort(peer.begin(), peer.end(), kByKey);
    if (!SameKeys(ours, peer))
    {
        state.SkipWithError("the two sorts disagree");
        return;
    }
    for (auto _ : state)
    {
        std::copy(input.begin(), input.end(), ours.begin());
        cSort(ours.data(), static_cast<unsigned>(ours.size()), kByKey);
        benchmark::DoNotOptimize(ours.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    SetPeerRatio(
        state, "ours/std",
        [&] {
            std::copy(input.begin(), input.end(), ours.begin());
            cSort(ours.data(), static_cast<unsigned>(ours.size()), kByKey);
            benchmark::DoNotOptimize(ours.data());
        },
        [&] {
            std::copy(input.begin(), input.end(), peer.begin());
            std::sort(peer.begin(), peer.end(), kByKey);
            benchmark::DoNotOptimize(peer.data());
        },
        15);
}
} // namespace

BENCHMARK(BM_cSort)->Arg(10000);
