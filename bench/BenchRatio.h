#pragma once
// Ours beside a peer library in one benchmark: every iteration first runs
// prepare (untimed), then our work and the peer's on the same input, each
// timed; the counter "ours/peer" is the ratio of the two sums.
#include <benchmark/benchmark.h>

#include <chrono>

template <class Prepare, class Ours, class Peer>
void TimeBesidePeer(benchmark::State& state, Prepare prepare, Ours ours, Peer peer)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, peerTime{};
    for (auto _ : state)
    {
        prepare();
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        peer();
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        peerTime += t2 - t1;
    }
    state.counters["ours/peer"] =
        std::chrono::duration<double>(oursTime).count() / std::chrono::duration<double>(peerTime).count();
}
