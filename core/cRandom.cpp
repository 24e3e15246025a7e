#include "core/cRandom.h"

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
unsigned s_nIRandSeed = IndependentSeed();
unsigned s_nIRandCounter = 0;
}  // namespace

unsigned cRandomNumber(unsigned& counter, unsigned seed)
{
    const unsigned c = counter++;
    unsigned x = c * 59u + seed * 60u;
    x ^= x << 13;
    const unsigned d = ((c + 1u) & 0xFFFFFu) | 1u;
    return 1376317711u / d + x * (x * x * 15731u + 790753u);
}

unsigned cRand()
{
    return cRandomNumber(s_nRandCounter, s_nRandSeed);
}

unsigned cIRand()
{
    return cRandomNumber(s_nIRandCounter, s_nIRandSeed);
}

void cSetIRandSeed(unsigned seed, unsigned counter)
{
    s_nIRandSeed = seed;
    s_nIRandCounter = counter;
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
