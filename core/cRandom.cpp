#include "core/cRandom.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <random>

namespace
{
// The independent generator's seed: the clock, mixed with the host's random
// source, so that programs started in the same second (two peers of a
// network game on one machine) draw different numbers.
unsigned IndependentSeed()
{
    unsigned seed = static_cast<unsigned>(std::time(nullptr));
    try
    {
        seed ^= std::random_device()();
    }
    catch (const std::exception&)
    {
        // No random source: the clock alone.
    }
    return seed;
}

unsigned s_nRandSeed = static_cast<unsigned>(std::time(nullptr));
unsigned s_nRandCounter = 0;

// The independent generator's seed (high half) and counter (low half) in one
// word. The loader thread draws from it beside the main thread (handle
// serials, GUIDs): a draw reads and advances the word in one atomic step, so
// every draw takes a counter value of its own, and one set of the seed and
// counter is never seen half done.
std::atomic<uint64_t> s_nIRandState{uint64_t{IndependentSeed()} << 32};

unsigned NoiseHashOfCounter(unsigned c, unsigned seed)
{
    unsigned x = c * 59u + seed * 60u;
    x ^= x << 13;
    const unsigned d = ((c + 1u) & 0xFFFFFu) | 1u;
    return 1376317711u / d + x * (x * x * 15731u + 790753u);
}
}  // namespace

unsigned cRandomNumber(unsigned& counter, unsigned seed)
{
    return NoiseHashOfCounter(counter++, seed);
}

unsigned cRand()
{
    return cRandomNumber(s_nRandCounter, s_nRandSeed);
}

unsigned cIRand()
{
    uint64_t state = s_nIRandState.load(std::memory_order_relaxed);
    uint64_t next;
    do
    {
        // The counter wraps at 32 bits; the seed stays as it is.
        next = (state & 0xFFFFFFFF00000000u) | static_cast<uint32_t>(state + 1u);
    } while (!s_nIRandState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return NoiseHashOfCounter(static_cast<unsigned>(state), static_cast<unsigned>(state >> 32));
}

void cSetIRandSeed(unsigned seed, unsigned counter)
{
    s_nIRandState.store(uint64_t{seed} << 32 | counter, std::memory_order_relaxed);
}

void cGetRandomSeed(unsigned* seed, unsigned* counter)
{
    if (seed != nullptr)
        *seed = s_nRandSeed;
    if (counter != nullptr)
        *counter = s_nRandCounter;
}

void cSetRandomSeed(unsigned seed, unsigned counter)
{
    s_nRandSeed = seed;
    s_nRandCounter = counter;
}
