// The effects pool's particle ring: 1,000,000 take-and-return pairs in a
// pool of 10,000 particles, half of them live as a system would hold them
// (each pair takes a new particle and gives back the oldest live one, so
// the ring's head and tail move through the whole array). "per_pair" is
// the time of one pair.
#include "engine/effects/eParticleBin.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kPoolParticles = 10000;
constexpr int kLive = kPoolParticles / 2;
constexpr int kPairs = 1000000;

void BM_ParticleNewFree(benchmark::State& state)
{
    if (!eParticleBin::InitializeCapacities(kPoolParticles, 0, 0))
    {
        state.SkipWithError("the effects pool was not built");
        return;
    }
    eParticleBin& bin = *eParticleBin::Get();
    std::vector<eParticle*> live(kLive);
    for (eParticle*& p : live)
        p = bin.NewParticle();
    for (auto _ : state)
    {
        int oldest = 0;
        for (int i = 0; i < kPairs; ++i)
        {
            eParticle* p = bin.NewParticle();
            bin.FreeParticle(live[oldest]);
            live[oldest] = p;
            oldest = oldest + 1 == kLive ? 0 : oldest + 1;
        }
        benchmark::DoNotOptimize(live.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_pair"] = benchmark::Counter(static_cast<double>(kPairs),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    for (eParticle* p : live)
        bin.FreeParticle(p);
    eParticleBin::Uninitialize();
}
} // namespace

BENCHMARK(BM_ParticleNewFree)->Unit(benchmark::kMillisecond);
