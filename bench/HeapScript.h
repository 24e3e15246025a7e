#pragma once
// The heap benchmarks' workload: one million mixed operations, allocations of
// mixed sizes and alignments and frees of random live blocks, from one seeded
// script, played on our pool heap and on a peer heap. The glibc pair runs in
// core_bench, the mimalloc pair in core_mimalloc_bench: linking mimalloc
// takes over malloc and free for the whole process, so the two peers cannot
// share one executable.
#include "bench/PeerRatio.h"
#include "core/cMemAllocator.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace heapscript
{
constexpr int kOps = 1000000;

struct Script
{
    struct Op
    {
        unsigned size; // 0: free slot
        unsigned slot;
    };
    std::vector<Op> ops;
    unsigned slots = 4096;

    Script()
    {
        std::mt19937 rng(7);
        std::vector<bool> live(slots, false);
        ops.reserve(kOps);
        const unsigned sizes[] = {8, 16, 24, 40, 64, 100, 180, 256, 400, 1000, 3000};
        for (int i = 0; i < kOps; ++i)
        {
            const unsigned slot = rng() % slots;
            if (live[slot])
            {
                ops.push_back({0, slot});
                live[slot] = false;
            }
            else
            {
                ops.push_back({static_cast<unsigned>(sizes[rng() % 11] + rng() % 8), slot});
                live[slot] = true;
            }
        }
    }
};

inline const Script& TheScript()
{
    static const Script s_script;
    return s_script;
}

// One pass of the script, ending with everything freed: alloc(size,
// alignment) takes a piece (alignment 16 for odd sizes, else 0), free(p)
// gives one back.
template <class Alloc, class Free>
void PlayScript(std::vector<void*>& live, Alloc alloc, Free free)
{
    const Script& script = TheScript();
    for (const Script::Op& op : script.ops)
    {
        if (op.size)
            live[op.slot] = alloc(op.size, (op.size & 1) ? 16u : 0u);
        else
        {
            free(live[op.slot]);
            live[op.slot] = nullptr;
        }
    }
    for (void*& p : live)
    {
        free(p);
        p = nullptr;
    }
    benchmark::ClobberMemory();
}

// Runs the script on heap, each iteration ending with everything freed;
// free(p) gives a piece back. The counter (named by the peer) is the ratio
// to the peer's alloc and free on the same script, the two sides in turns.
template <class Free, class PeerAlloc, class PeerFree>
void RunScript(benchmark::State& state, cMemAllocator* heap, Free free, const char* counter, PeerAlloc peerAlloc,
               PeerFree peerFree)
{
    std::vector<void*> live(TheScript().slots, nullptr);
    const auto alloc = [heap](unsigned size, unsigned alignment) { return heap->Malloc(size, alignment, nullptr, 0); };
    for (auto _ : state)
        PlayScript(live, alloc, free);
    state.SetItemsProcessed(state.iterations() * kOps);
    SetPeerRatio(state, counter, [&] { PlayScript(live, alloc, free); },
                 [&] { PlayScript(live, peerAlloc, peerFree); }, 5);
}

// The peer alone on the same script.
template <class PeerAlloc, class PeerFree>
void RunPeerScript(benchmark::State& state, PeerAlloc peerAlloc, PeerFree peerFree)
{
    std::vector<void*> live(TheScript().slots, nullptr);
    for (auto _ : state)
        PlayScript(live, peerAlloc, peerFree);
    state.SetItemsProcessed(state.iterations() * kOps);
}
} // namespace heapscript
