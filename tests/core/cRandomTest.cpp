#include "core/cRandom.h"

#include <gtest/gtest.h>

// First values of the noise hash, worked out by hand from its definition:
// x = c*59 + seed*60; x ^= x << 13; d = ((c + 1) & 0xFFFFF) | 1;
// result = 1376317711 / d + x * (x*x*15731 + 790753), all in 32 bits.
TEST(cRandom, SynchronizedGeneratorSequences)
{
    struct Case { unsigned seed; unsigned values[4]; };
    const Case cases[] = {
        {0, {1376317711u, 3914813262u, 2411507928u, 3690903402u}},
        {12345, {4191791147u, 1080229942u, 1439525060u, 3273458578u}},
    };
    unsigned savedSeed, savedCounter;
    cGetRandomSeed(&savedSeed, &savedCounter);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seed);
        cSetRandomSeed(c.seed, 0);
        for (unsigned v : c.values)
            EXPECT_EQ(cRand(), v);
        unsigned seed, counter;
        cGetRandomSeed(&seed, &counter);
        EXPECT_EQ(seed, c.seed);
        EXPECT_EQ(counter, 4u);

        unsigned own = 0;
        for (unsigned v : c.values)
            EXPECT_EQ(cRandomNumber(own, c.seed), v);
        EXPECT_EQ(own, 4u);
    }
    cSetRandomSeed(savedSeed, savedCounter);
}

TEST(cRandom, IndependentGeneratorDoesNotDisturbTheSynchronizedOne)
{
    unsigned savedSeed, savedCounter;
    cGetRandomSeed(&savedSeed, &savedCounter);

    cSetRandomSeed(777, 10);
    const unsigned a = cRand();
    const unsigned b = cRand();
    cSetRandomSeed(777, 10);
    EXPECT_EQ(cRand(), a);
    const unsigned i1 = cIRand();
    const unsigned i2 = cIRand();
    EXPECT_NE(i1, i2);
    EXPECT_EQ(cRand(), b);

    // The counter wraps around at 32 bits and the hash goes on.
    unsigned counter = 0xFFFFFFFFu;
    cRandomNumber(counter, 1);
    EXPECT_EQ(counter, 0u);

    cSetRandomSeed(savedSeed, savedCounter);
}
