#pragma once
// A benchmark's ratio to its peer in the same run: after the measured loop,
// ours and the peer are timed in alternation and the counter holds the
// median of ours over the median of the peer (below 1: ours is faster). The
// form with a prepare step runs it, untimed, before each timing of ours (for
// work that consumes its input, such as pending updates).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

template <class Prepare, class Ours, class Peer>
void SetPeerRatio(benchmark::State& state, const std::string& counter, Prepare&& prepare, Ours&& ours, Peer&& peer,
                  int rounds)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> a;
    std::vector<double> b;
    for (int i = 0; i < rounds; ++i)
    {
        prepare();
        Clock::time_point t0 = Clock::now();
        ours();
        Clock::time_point t1 = Clock::now();
        peer();
        Clock::time_point t2 = Clock::now();
        a.push_back(std::chrono::duration<double>(t1 - t0).count());
        b.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    std::nth_element(a.begin(), a.begin() + rounds / 2, a.end());
    std::nth_element(b.begin(), b.begin() + rounds / 2, b.end());
    state.counters[counter] = b[rounds / 2] > 0 ? a[rounds / 2] / b[rounds / 2] : 0.0;
}

template <class Ours, class Peer>
void SetPeerRatio(benchmark::State& state, const std::string& counter, Ours&& ours, Peer&& peer, int rounds = 7)
{
    SetPeerRatio(state, counter, [] {}, ours, peer, rounds);
}
