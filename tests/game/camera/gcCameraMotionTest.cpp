// The camera's motions: speed limits from Set, arrival time, rest, snapping,
// turning toward a target, the short way round for angles, the pitch limit
// and the velocity clamp.
#include "game/camera/gcCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace gcCameraMotionTest
{
using Scalar = gcCamera::gcScalarMotion;
using XYZ = gcCamera::gcXYZMotion;
using HPR = gcCamera::gcHPRMotion;

// Steps the scalar, vector and angle motions by hand, without a camera, and checks where they end
// and how fast they get there. Set derives a speed limit from the distance and a time in units of
// 600 to the second, SetLimits gives the ramps and the limit directly, and Update then moves the
// value by a step in seconds. The first test runs a table of small independent cases; the other
// two measure arrival time and recovery from a wrong velocity.
constexpr float kFrame = 1.0f / 60.0f;

// A run of frames on one motion and what it must hold afterwards.
struct Case
{
    std::string name;
    // Builds its own motions, so the cases can be reordered or removed freely.
    std::function<void()> run;
};

TEST(CameraMotion, Cases)
{
    const Case cases[] = {
        {"a time of 0 jumps and rests",
         [] {
             Scalar s;
             // A leftover velocity, to show that the jump clears it.
             s.m_fVelocity = 3.0f;
             s.Set(7.0f, 0);
             s.Update(kFrame, 0.0f, true);
             EXPECT_EQ(s.m_fCurrent, 7.0f);
             EXPECT_EQ(s.m_fTarget, 7.0f);
             EXPECT_EQ(s.m_fVelocity, 0.0f);
             EXPECT_EQ(s.m_fMaxSpeed, 0.0f);
             XYZ v;
             v.Set(mVec3(1, 2, 3), 0);
             // Writing the target directly bypasses Set, so no speed is worked out for the new
             // distance.
             v.m_vTarget = mVec3(9, 9, 9);
             v.Update(kFrame, 0.0f, false);
             EXPECT_EQ(v.m_vCurrent, mVec3(1, 2, 3)) << "a resting motion does not move";
         }},
        {"a speed limit is the distance over the time",
         [] {
             Scalar s;
             s.m_fCurrent = 5.0f;
             // (15 - 5) over 600 units, one second, gives 10.
             s.Set(15.0f, 600);
             EXPECT_FLOAT_EQ(s.m_fMaxSpeed, 10.0f);
             XYZ v;
             // The vector's distance is its length: 5 over half a second is 10.
             v.Set(mVec3(3, 4, 0), 300);
             EXPECT_FLOAT_EQ(v.m_fMaxSpeed, 10.0f);
         }},
        {"a value on its target does not move",
         [] {
             Scalar s;
             s.m_fCurrent = s.m_fTarget = 3.25f;
             s.m_fAccelTime = s.m_fDecelTime = 0.2f;
             s.Update(kFrame, 0.0f, false);
             EXPECT_EQ(s.m_fCurrent, 3.25f);
             EXPECT_EQ(s.m_fVelocity, 0.0f);
         }},
        {"a vector within 1e-5 snaps onto its target",
         [] {
             XYZ v;
             v.m_vCurrent = mVec3(1, 1, 1);
             // The gap and the velocity are each about 7e-6 long, below the threshold, so one step
             // must land exactly.
             v.m_vTarget = mVec3(1.000005f, 0.999995f, 1.0f);
             v.m_vVelocity = mVec3(0.000005f, 0, -0.000005f);
             v.Update(kFrame, 0.0f, false);
             EXPECT_EQ(v.m_vCurrent, v.m_vTarget);
             EXPECT_EQ(v.m_vVelocity, mVec3::Zero());
         }},
        {"a heading from 170 to -170 turns through 180",
         [] {
             HPR r;
             r.m_vCurrent = mVec3(170, 0, 0);
             r.m_vTarget = mVec3(-170, 0, 0);
             // Without ramps, 60 degrees a second is 1 degree a frame. The short way is 20
             // degrees, so the 40 further frames are more than enough.
             r.SetLimits(0.0f, 0.0f, 60.0f);
             r.Update(kFrame, 0.0f, false);
             EXPECT_NEAR(r.m_vCurrent.x, 171.0f, 1e-3f) << "one degree the short way";
             for (int i = 0; i < 40; ++i)
             {
                 r.Update(kFrame, 0.0f, false);
                 // The long way would pass through 0 and fail here; wrapped values on either side
                 // of 180 are fine.
                 EXPECT_TRUE(r.m_vCurrent.x >= 170.0f || r.m_vCurrent.x <= -170.0f) << r.m_vCurrent.x;
             }
             EXPECT_NEAR(r.m_vCurrent.x, -170.0f, 1e-3f);
         }},
        {"a pitch target of 95 ends at 89.9",
         [] {
             HPR r;
             r.m_vCurrent = mVec3(0, 80, 0);
             // The target is out of range on purpose; it is the current value that has to stop at
             // the limit.
             r.m_vTarget = mVec3(0, 95, 0);
             r.SetLimits(0.1f, 0.1f, 90.0f);
             for (int i = 0; i < 120; ++i)
                 r.Update(kFrame, 0.0f, false);
             EXPECT_FLOAT_EQ(r.m_vCurrent.y, 89.9f);
         }},
        {"the clamp flag cuts the velocity before the step",
         [] {
             for (bool clamp : {false, true})
             {
                 Scalar s;
                 s.m_fTarget = 1000.0f;
                 s.m_fVelocity = 50.0f;
                 // Ramps of 100 seconds hardly change the velocity within one frame, so the 0.2
                 // tolerance clearly tells 10 from 50.
                 s.m_fAccelTime = s.m_fDecelTime = 100.0f;
                 s.m_fMaxSpeed = 10.0f;
                 s.Update(kFrame, 0.0f, clamp);
                 EXPECT_NEAR(s.m_fVelocity, clamp ? 10.0f : 50.0f, 0.2f) << clamp;
                 XYZ v;
                 v.m_vTarget = mVec3(1000, 0, 0);
                 // Length 50, like the scalar. Cutting each axis to 10 by itself would leave a
                 // length of about 14, so the clamp must act on the whole vector.
                 v.m_vVelocity = mVec3(30, 40, 0);
                 v.SetLimits(100.0f, 100.0f, 10.0f);
                 v.Update(kFrame, 0.0f, clamp);
                 EXPECT_NEAR(v.m_vVelocity.Length(), clamp ? 10.0f : 50.0f, 0.2f) << clamp;
                 HPR r;
                 r.m_vTarget = mVec3(90, 0, 0);
                 r.m_vVelocity = mVec3(50, 0, 0);
                 r.SetLimits(100.0f, 100.0f, 10.0f);
                 r.Update(kFrame, 0.0f, clamp);
                 EXPECT_NEAR(r.m_vVelocity.x, clamp ? 10.0f : 50.0f, 0.2f) << clamp;
             }
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

// Set over 1 s for a distance of 10: speed 10, and the value arrives when a
// trapezoid of that speed with the motion's ramps does, within a frame.
TEST(CameraMotion, ArrivesWhenTheTrapezoidDoes)
{
    for (float ramp : {0.0f, 0.2f})
    {
        SCOPED_TRACE(ramp);
        Scalar s;
        s.m_fAccelTime = s.m_fDecelTime = ramp;
        s.Set(10.0f, 600);
        ASSERT_FLOAT_EQ(s.m_fMaxSpeed, 10.0f);
        XYZ v;
        // Must come before Set: the limit of 0 given here is replaced by the one Set works out,
        // and the other order would wipe that out.
        v.SetLimits(ramp, ramp, 0.0f);
        v.Set(mVec3(6, 8, 0), 600);
        // With ramps of 0.2 s each ramp covers 10 * 0.2 / 2 = 1 and the cruise covers 8 in 0.8 s,
        // 1.2 s in all or 72 frames. Without ramps it is 1 s, 60 frames.
        const float expected = 10.0f / 10.0f + ramp; // cruise plus half of each ramp
        // Zero means not arrived yet, which is why frames count from 1. A motion that never
        // arrives keeps 0 and fails the check below.
        int scalarFrames = 0, vectorFrames = 0;
        for (int frame = 1; frame <= 200; ++frame)
        {
            s.Update(kFrame, 0.0f, true);
            v.Update(kFrame, 0.0f, true);
            // Arrival needs the exact target and no velocity, so passing through the target at
            // speed does not count.
            if (!scalarFrames && s.m_fCurrent == 10.0f && s.m_fVelocity == 0.0f)
                scalarFrames = frame;
            if (!vectorFrames && v.m_vCurrent == mVec3(6, 8, 0) && v.m_vVelocity == mVec3::Zero())
                vectorFrames = frame;
        }
        EXPECT_NEAR(scalarFrames * kFrame, expected, kFrame + 1e-4f);
        EXPECT_NEAR(vectorFrames * kFrame, expected, kFrame + 1e-4f);
    }
}

// A velocity away from the target, or straight across it, still ends on the
// target; the parallel case takes its second axis from the game's sequence.
TEST(CameraMotion, AVelocityAwayStillTurnsTowardTheTarget)
{
    // Straight away from the target, away at an angle, and square to the line toward it.
    for (const mVec3& velocity : {mVec3(-5, 0, 0), mVec3(-5, 3, 0), mVec3(0, 0, 5)})
    {
        XYZ v;
        v.m_vTarget = mVec3(10, 0, 0);
        v.m_vVelocity = velocity;
        v.SetLimits(0.2f, 0.2f, 10.0f);
        float closest = 1e9f;
        // Five seconds, ample for turning round and covering the distance at a limit of 10.
        for (int i = 0; i < 300; ++i)
        {
            v.Update(kFrame, 0.0f, false);
            closest = std::fmin(closest, v.m_vCurrent.Distance(v.m_vTarget));
        }
        // Exact equality holds because a motion close enough to its target snaps onto it.
        EXPECT_EQ(v.m_vCurrent, v.m_vTarget);
        EXPECT_EQ(v.m_vVelocity, mVec3::Zero());
        EXPECT_EQ(closest, 0.0f);
    }
}
} // namespace gcCameraMotionTest
