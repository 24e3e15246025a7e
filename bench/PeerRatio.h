#pragma once
// A benchmark's ratio to its peer in the same run: after the measured loop,
// ours and the peer are timed in turns (ours first in even rounds, the peer
// first in odd ones, so neither always runs on caches the other left) and
// the counter holds the median of ours over the median of the peer (below 1:
// ours is faster), by wall time; the counter with " cpu" appended holds the
// same ratio of this thread's CPU time, which a loaded machine disturbs less.
// The form with a prepare step runs it, untimed, just before each timing of
// ours (for work that consumes its input, such as pending updates), and can
// read another CPU clock (see BenchClock.h).
#include "bench/BenchClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

inline double MedianOf(std::vector<double>& v)
{
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

template <class Prepare, class Ours, class Peer>
void SetPeerRatio(benchmark::State& state, const std::string& counter, Prepare&& prepare, Ours&& ours, Peer&& peer,
                  int rounds, clockid_t cpuClock = CLOCK_THREAD_CPUTIME_ID)
{
    std::vector<double> oursWall, peerWall, oursCpu, peerCpu;
    auto timeOurs = [&] {
        prepare();
        const BenchInstant t = BenchTime(ours, cpuClock);
        oursWall.push_back(t.wall);
        oursCpu.push_back(t.cpu);
    };
    auto timePeer = [&] {
        const BenchInstant t = BenchTime(peer, cpuClock);
        peerWall.push_back(t.wall);
        peerCpu.push_back(t.cpu);
    };
    for (int i = 0; i < rounds; ++i)
    {
        if (i % 2 == 0)
        {
            timeOurs();
            timePeer();
        }
        else
        {
            timePeer();
            timeOurs();
        }
    }
    if (rounds <= 0)
        return;
    const double peerWallMedian = MedianOf(peerWall);
    const double peerCpuMedian = MedianOf(peerCpu);
    state.counters[counter] = peerWallMedian > 0 ? MedianOf(oursWall) / peerWallMedian : 0.0;
    state.counters[counter + " cpu"] = peerCpuMedian > 0 ? MedianOf(oursCpu) / peerCpuMedian : 0.0;
}

template <class Ours, class Peer>
void SetPeerRatio(benchmark::State& state, const std::string& counter, Ours&& ours, Peer&& peer, int rounds = 7)
{
    SetPeerRatio(state, counter, [] {}, ours, peer, rounds);
}
