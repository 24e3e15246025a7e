#include "core/cRandom.h"
#include "core/cTimeValue.h"
#include "math/mFilter.h"
#include "math/mMath.h"
#include "mEigenAdapter.h"

#include <gtest/gtest.h>

TEST(mRandom, TolerancesAndDirectionsComeFromTheirStreams)
{
    cSetRandomSeed(0, 0);
    // Draw 0 (seed 0, counter 0 gives 1376317711; reproduce the formula).
    unsigned draw = 1376317711u;
    EXPECT_EQ(mRandTol(), 1.0f - 2.0f * (static_cast<float>(draw) * 2.328306e-10f));
    unsigned seed, counter;
    cGetRandomSeed(&seed, &counter);
    EXPECT_EQ(counter, 1u);

    // The independent stream leaves the game stream alone.
    mIRandTol();
    float u = mIRand();
    EXPECT_GE(u, 0.0f);
    EXPECT_LT(u, 1.0f);
    mVec3 d;
    d.IRandDir(30.0f);
    cGetRandomSeed(&seed, &counter);
    EXPECT_EQ(counter, 1u);

    // RandDir takes two draws and lies within the cone around +Y; the same
    // seed gives the same direction.
    cSetRandomSeed(77, 5);
    d.RandDir(30.0f);
    cGetRandomSeed(&seed, &counter);
    EXPECT_EQ(counter, 7u);
    EXPECT_NEAR(d.Length(), 1.0f, 1e-6f);
    EXPECT_GE(d.y, mCos(30.0f) - 1e-6f);
    cSetRandomSeed(77, 5);
    mVec3 again;
    again.RandDir(30.0f);
    EXPECT_EQ(d, again);
    for (int i = 0; i < 1000; ++i)
    {
        d.RandDir(180.0f);
        ASSERT_NEAR(d.Length(), 1.0f, 1e-5f);
        float t = mRandTol();
        ASSERT_GT(t, -1.0f);
        ASSERT_LE(t, 1.0f);
    }
}

TEST(mRandom, MinAndMaxCompareTimeValuesByTicks)
{
    EXPECT_EQ(static_cast<int>(mMin<cTimeValue>(cTimeValue(20), cTimeValue(-10))), -10);
    EXPECT_EQ(static_cast<int>(mMax<cTimeValue>(cTimeValue(20), cTimeValue(-10))), 20);
}

TEST(mFilter3, FollowsInThreeDimensionsAndLands)
{
    TestRandom rnd(5151);
    cSetRandomSeed(1, 0);
    for (int i = 0; i < 300; ++i)
    {
        float accel = rnd.Uniform(0, 1) < 0.2f ? 0.0f : rnd.Uniform(0.05f, 1.5f);
        float decel = rnd.Uniform(0, 1) < 0.2f ? 0.0f : rnd.Uniform(0.05f, 1.5f);
        float maxSpeed = rnd.Uniform(1.0f, 10.0f);
        mVec3 pos = rnd.Vec(-20, 20), vel = rnd.Vec(-1, 1), target = rnd.Vec(-20, 20);
        vel.Scale(maxSpeed * 0.5f);
        bool done = false;
        int steps = 0;
        for (; steps < 100000 && !done; ++steps)
        {
            mVec3 np, nv;
            done = mFilter::OptimumAccelDecel(accel, decel, maxSpeed, pos, vel, target, mVec3::Zero(), 1.0f / 30.0f,
                                              &np, &nv);
            ASSERT_FALSE(std::isnan(np.x) || std::isnan(nv.x)) << i;
            pos = np;
            vel = nv;
        }
        EXPECT_TRUE(done) << i;
        EXPECT_EQ(pos, target);
        EXPECT_EQ(vel, mVec3::Zero());
    }
}

TEST(mFilter3, DrawsOneGameRandomNumberForAnUndefinedPlane)
{
    unsigned seed, before, after;
    mVec3 np, nv;
    cSetRandomSeed(9, 0);
    // Still and with a still target: the velocity difference is zero.
    mFilter::OptimumAccelDecel(0.5f, 0.5f, 5.0f, mVec3(0, 0, 0), mVec3::Zero(), mVec3(10, 0, 0), mVec3::Zero(),
                               0.1f, &np, &nv);
    cGetRandomSeed(&seed, &after);
    // A direction takes two draws of the stream.
    EXPECT_EQ(after, 2u);
    // A velocity difference across the line to the target draws nothing.
    cGetRandomSeed(&seed, &before);
    mFilter::OptimumAccelDecel(0.5f, 0.5f, 5.0f, mVec3(0, 0, 0), mVec3(0, 1, 0), mVec3(10, 0, 0), mVec3::Zero(),
                               0.1f, &np, &nv);
    cGetRandomSeed(&seed, &after);
    EXPECT_EQ(after, before);
    EXPECT_GT(np.x, 0.0f);
    // On the target: done at once.
    EXPECT_TRUE(mFilter::OptimumAccelDecel(0.5f, 0.5f, 5.0f, mVec3(1, 2, 3), mVec3::Zero(), mVec3(1, 2, 3),
                                           mVec3::Zero(), 0.1f, &np, &nv));
}
