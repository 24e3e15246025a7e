/*
 * Drives the one-dimensional acceleration filter step by step, feeding each returned position and
 * velocity back in as the next state. A call returns true once the target is reached, and the
 * position must then equal the target exactly, not just nearly. Single cases with known timing
 * come first, then seeded random runs check that the loop ends for mixed settings.
 */
#include "math/mFilter.h"
#include "mEigenAdapter.h"

#include <gtest/gtest.h>

namespace
{

struct FollowRun
{
    bool arrived;
    int steps;
    float pos, vel, maxAbsVel;
};

// Follows a target moving at constant velocity until the filter reports
// arrival or the step budget runs out.
FollowRun Follow(float accelTime, float decelTime, float maxSpeed, float pos, float vel, float target, float targetVel,
           float dt, int budget)
{
    FollowRun r{false, 0, pos, vel, 0.0f};
    // The break on arrival skips the increment, so steps counts the steps before the arriving one.
    for (; r.steps < budget; ++r.steps)
    {
        // The target moves first, so the filter is given the position the target has at the end of
        // the step, and that is the value np is compared with.
        target += targetVel * dt;
        float np, nv;
        bool done = mFilter::OptimumAccelDecel(accelTime, decelTime, maxSpeed, r.pos, r.vel, target, targetVel, dt,
                                               &np, &nv);
        r.pos = np;
        r.vel = nv;
        // The starting velocity is not included, only the velocities the filter returns.
        r.maxAbsVel = std::max(r.maxAbsVel, std::abs(nv));
        if (done)
        {
            r.arrived = true;
            EXPECT_EQ(np, target);
            break;
        }
    }
    return r;
}

} // namespace

TEST(mFilter, StartingOnTheTargetReportsArrival)
{
    float p = 1, v = 1;
    // Position and velocity both differ by about 5e-6, which already counts as arrival, and the
    // outputs snap to the target's values.
    EXPECT_TRUE(mFilter::OptimumAccelDecel(0.5f, 0.5f, 10.0f, 3.0f, 2.0f, 3.000005f, 2.000005f, 0.033f, &p, &v));
    EXPECT_EQ(p, 3.000005f);
    EXPECT_EQ(v, 2.000005f);
    EXPECT_TRUE(mFilter::OptimumAccelDecel(0.5f, 0.5f, 10.0f, 3.0f, 0.0f, 3.0f, 0.033f, &p, &v));
}

TEST(mFilter, InstantAccelerationMovesAtFullSpeedAndLandsExactly)
{
    // 10 units at 6 per second in steps of 1/4 s: arrival in the 7th step.
    float pos = 0, vel = 0;
    int step = 0;
    bool done = false;
    while (!done && step < 100)
    {
        float np, nv;
        // Six full steps of 6 * 0.25 = 1.5 cover 9 units. The last unit is shorter than a step, so
        // the seventh call lands and reports zero velocity.
        done = mFilter::OptimumAccelDecel(0.0f, 0.0f, 6.0f, pos, vel, 10.0f, 0.25f, &np, &nv);
        ++step;
        if (!done)
        {
            EXPECT_NEAR(np - pos, 1.5f, 1e-5f) << step;
            EXPECT_EQ(nv, 6.0f);
        }
        pos = np;
        vel = nv;
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(step, 7);
    EXPECT_EQ(pos, 10.0f);
    EXPECT_EQ(vel, 0.0f);
}

TEST(mFilter, AcceleratesCruisesAndBrakesOntoAStillTarget)
{
    FollowRun r = Follow(0.5f, 1.0f, 4.0f, 0.0f, 0.0f, 20.0f, 0.0f, 1.0f / 30.0f, 10000);
    ASSERT_TRUE(r.arrived);
    EXPECT_EQ(r.vel, 0.0f);
    EXPECT_LE(r.maxAbsVel, 4.0f + 1e-4f);
    // Roughly the time-optimal duration: accelerate 0.5 s, brake 1 s, cruise between.
    float ideal = 20.0f / 4.0f + 0.5f * (0.5f + 1.0f);
    // A ramp covers half the distance that cruising would, so it costs half its own time extra: 5
    // + 0.75 = 5.75 s.
    EXPECT_NEAR(r.steps / 30.0f, ideal, 0.5f);
}

TEST(mFilter, SeededRunsAlwaysTerminateAndLandOnTheTarget)
{
    TestRandom rnd(3131);
    int arrived = 0, total = 0;
    for (int i = 0; i < 3000; ++i)
    {
        // Times of 0 (instant) are frequent on purpose.
        float accel = rnd.Uniform(0, 1) < 0.25f ? 0.0f : rnd.Uniform(0.01f, 2.0f);
        float decel = rnd.Uniform(0, 1) < 0.25f ? 0.0f : rnd.Uniform(0.01f, 2.0f);
        float maxSpeed = rnd.Uniform(0.5f, 20.0f);
        // The start may be up to twice as fast as maxSpeed and may head away from the target.
        float pos = rnd.Uniform(-50, 50), vel = rnd.Uniform(-2.0f, 2.0f) * maxSpeed;
        float target = rnd.Uniform(-50, 50);
        // Target speed stays at or below 0.8 of maxSpeed, so the follower can catch up with a
        // fleeing target.
        float targetVel = rnd.Uniform(0, 1) < 0.5f ? 0.0f : rnd.Uniform(-0.8f, 0.8f) * maxSpeed;
        float dt = rnd.Uniform(0, 1) < 0.5f ? 1.0f / 30.0f : rnd.Uniform(0.001f, 0.5f);
        FollowRun r = Follow(accel, decel, maxSpeed, pos, vel, target, targetVel, dt, 200000);
        ++total;
        arrived += r.arrived;
        EXPECT_TRUE(r.arrived) << "case " << i << ": accel " << accel << " decel " << decel << " max " << maxSpeed
                               << " pos " << pos << " vel " << vel << " target " << target << " tv " << targetVel
                               << " dt " << dt << " -> pos " << r.pos << " vel " << r.vel;
        EXPECT_FALSE(std::isnan(r.pos) || std::isnan(r.vel)) << i;
    }
    EXPECT_EQ(arrived, total);
}
