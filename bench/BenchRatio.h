#pragma once
// Ours beside a peer library in one benchmark: every iteration first runs
// prepare (untimed), then our work and the peer's on the same input, each
// timed, in turns: ours first in even iterations, the peer first in odd ones,
// so that neither side always finds the caches warmed (or cooled) by the
// other. The counter "ours/peer" is the ratio of the two sums of wall time,
// "ours/peer cpu" the ratio of the sums of this thread's CPU time (which a
// loaded machine disturbs less; a peer that works on threads of its own must
// be held to the calling thread for it to mean anything).
#include "bench/BenchClock.h"

#include <benchmark/benchmark.h>

template <class Prepare, class Ours, class Peer>
void TimeBesidePeer(benchmark::State& state, Prepare prepare, Ours ours, Peer peer)
{
    BenchInstant oursTime, peerTime;
    bool oursFirst = true;
    for (auto _ : state)
    {
        prepare();
        if (oursFirst)
        {
            oursTime += BenchTime(ours);
            peerTime += BenchTime(peer);
        }
        else
        {
            peerTime += BenchTime(peer);
            oursTime += BenchTime(ours);
        }
        oursFirst = !oursFirst;
    }
    state.counters["ours/peer"] = peerTime.wall > 0 ? oursTime.wall / peerTime.wall : 0.0;
    state.counters["ours/peer cpu"] = peerTime.cpu > 0 ? oursTime.cpu / peerTime.cpu : 0.0;
}
