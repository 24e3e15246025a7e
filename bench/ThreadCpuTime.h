#pragma once
// The calling thread's CPU time in seconds: beside a wall-clock figure it
// shows how much of that time the thread actually ran on a loaded machine.
// SetCpuPeerRatio is the CPU-time form of a ratio to a peer: ours and the
// peer timed in alternation, the counter the median of ours over the median
// of the peer's (time the thread waited for a core is left out).
#include "bench/BenchClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

inline double ThreadCpuSeconds()
{
    return BenchInstant::Now().cpu;
}

template <class Ours, class Peer>
void SetCpuPeerRatio(benchmark::State& state, const std::string& counter, Ours&& ours, Peer&& peer, int rounds = 7)
{
    std::vector<double> a, b;
    for (int i = 0; i < rounds; ++i)
    {
        const double t0 = ThreadCpuSeconds();
        ours();
        const double t1 = ThreadCpuSeconds();
        peer();
        const double t2 = ThreadCpuSeconds();
        a.push_back(t1 - t0);
        b.push_back(t2 - t1);
    }
    std::nth_element(a.begin(), a.begin() + rounds / 2, a.end());
    std::nth_element(b.begin(), b.begin() + rounds / 2, b.end());
    state.counters[counter] = b[static_cast<size_t>(rounds / 2)] > 0 ? a[static_cast<size_t>(rounds / 2)] /
                                                                         b[static_cast<size_t>(rounds / 2)]
                                                                   : 0.0;
}
