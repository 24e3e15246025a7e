#include "core/cRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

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

// One thread's draws from the independent generator are the noise hash of
// (counter, seed) for counter, counter + 1, ... in order: the values below
// were worked out from the hash by hand, including the counter's wrap from
// 0xFFFFFFFF to 0, which keeps the seed as it is.
TEST(cRandom, IndependentGeneratorSequenceOnOneThread)
{
    struct Case { unsigned seed; unsigned counter; unsigned values[4]; };
    const Case cases[] = {
        {12345, 0, {4191791147u, 1080229942u, 1439525060u, 3273458578u}},
        {0x5EED, 0xFFFFFFFEu, {2658876094u, 1227991171u, 11389787u, 3886829846u}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.counter);
        cSetIRandSeed(c.seed, c.counter);
        for (unsigned v : c.values)
            EXPECT_EQ(cIRand(), v);
    }
}

// The loader thread and the main thread both draw (handle serials, GUIDs):
// draws made at the same time still take every counter value once, so no
// two of them repeat one another and none is skipped.
TEST(cRandom, IndependentGeneratorDrawsFromTwoThreadsTakeEachCounterOnce)
{
    constexpr unsigned kSeed = 0xC0FFEEu;
    constexpr unsigned kPerThread = 200000;
    cSetIRandSeed(kSeed, 0);

    std::vector<unsigned> drawn[2];
    std::atomic<int> ready{0};
    auto draw = [&](std::vector<unsigned>& out) {
        out.reserve(kPerThread);
        ready.fetch_add(1);
        while (ready.load() < 2)
        {
        }
        for (unsigned i = 0; i < kPerThread; ++i)
            out.push_back(cIRand());
    };
    std::thread other(draw, std::ref(drawn[1]));
    draw(drawn[0]);
    other.join();

    std::vector<unsigned> all(drawn[0]);
    all.insert(all.end(), drawn[1].begin(), drawn[1].end());
    std::vector<unsigned> expected;
    expected.reserve(2 * kPerThread);
    unsigned counter = 0;
    for (unsigned i = 0; i < 2 * kPerThread; ++i)
        expected.push_back(cRandomNumber(counter, kSeed));
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(all == expected) << "the two threads' draws are not the values of counters 0.."
                                 << 2 * kPerThread - 1 << " each once";
    // The next draw is the one after all of them.
    unsigned next = 2 * kPerThread;
    EXPECT_EQ(cIRand(), cRandomNumber(next, kSeed));
}
