// Motion tracking: gravity and rest from the accelerometer, the integration's
// states, drift, the gyro's stillness, and the sample queue. Steps of 1/64 s
// are exact in binary, so the sample on which a threshold is reached is
// known.
#include "engine/input/eMotionTrackingState.h"

#include <gtest/gtest.h>

namespace
{
constexpr float kDt = 1.0f / 64.0f;

// One sample per update.
void Feed(eMotionTrackingState& t, const mVec3& a)
{
    t.AddAccelSample(a);
    t.Update(kDt);
}

// From a cleared tracker, 1 g straight up until it rests (state 1).
void BringToRest(eMotionTrackingState& t)
{
    for (int i = 0; i < 13; ++i)
        Feed(t, mVec3(0.0f, 0.0f, 1.0f));
    ASSERT_EQ(t.integrationState, eMotionTrackingState::kAtRest);
}
} // namespace

TEST(eMotionTrackingState, OneGFindsGravityMovesThenRests)
{
    eMotionTrackingState t;
    const mVec3 oneG(0.0f, 0.0f, 1.0f);
    // gravityTime reaches 0.1 s on the 7th sample (7/64), stationaryTime
    // reaches 0.2 s on the 13th (13/64).
    for (int i = 1; i <= 13; ++i)
    {
        Feed(t, oneG);
        const int expected = i < 7 ? 0 : (i < 13 ? 2 : 1);
        EXPECT_EQ(t.integrationState, expected) << "sample " << i;
        EXPECT_EQ(t.IntegrationValid(), expected == 2) << "sample " << i;
    }
    EXPECT_EQ(t.Gravity(), mVec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(t.RelativeVelocity(), mVec3::Zero());
    EXPECT_EQ(t.AverageRelativeAcceleration(), mVec3::Zero());
}

TEST(eMotionTrackingState, LeavingRestWithOrWithoutGravity)
{
    struct Case
    {
        float g;        // along +Y
        int state;      // after the sample
        mVec3 gravity;  // after the sample
        mVec3 reference;
    };
    const Case cases[] = {
        // Inside the gravity dead zone: moving with gravity taken from this sample.
        {1.2f, eMotionTrackingState::kMovingWithGravity, mVec3(0, -1, 0), mVec3(0, -1, 0)},
        // Outside it: through 2 to 3 at once, the old gravity kept as reference.
        {1.5f, eMotionTrackingState::kMovingWithoutGravity, mVec3(0, 0, -1), mVec3(0, 0, -1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.g);
        eMotionTrackingState t;
        BringToRest(t);
        Feed(t, mVec3(0.0f, c.g, 0.0f));
        EXPECT_EQ(t.integrationState, c.state);
        EXPECT_EQ(t.Gravity(), c.gravity);
        EXPECT_EQ(t.referenceGravity, c.reference);
        EXPECT_TRUE(t.IntegrationValid());
    }
}

TEST(eMotionTrackingState, DriftBeyondTenMetresStartsOver)
{
    eMotionTrackingState t;
    BringToRest(t);
    // 2 g upwards: 1 g of relative acceleration, 9.8 m/s². Ten metres take
    // about 1.43 s.
    int samples = 0;
    float lastDistance = 0.0f;
    while (t.integrationState != eMotionTrackingState::kWaitingForGravity && samples < 200)
    {
        lastDistance = t.RelativePosition().Length();
        Feed(t, mVec3(0.0f, 0.0f, 2.0f));
        ++samples;
    }
    EXPECT_EQ(t.integrationState, eMotionTrackingState::kWaitingForGravity);
    EXPECT_NEAR(samples * kDt, 1.43f, 0.03f);
    EXPECT_GT(lastDistance, 9.5f);
    EXPECT_EQ(t.RelativePosition(), mVec3::Zero());
    EXPECT_EQ(t.RelativeVelocity(), mVec3::Zero());
    EXPECT_FALSE(t.IntegrationValid());
}

TEST(eMotionTrackingState, AFastGyroKeepsGravityInvalid)
{
    for (float rate : {50.0f, 10.0f})
    {
        SCOPED_TRACE(rate);
        eMotionTrackingState t;
        t.SetGyroEnabled(true);
        for (int i = 0; i < 40; ++i)
        {
            t.AddGyroSample(mVec3(rate, 0.0f, 0.0f)); // turning about up
            Feed(t, mVec3(0.0f, 0.0f, 1.0f));
        }
        const bool still = rate * rate < 2025.0f;
        EXPECT_EQ(t.IsGravityValid(), still);
        EXPECT_EQ(t.integrationState != eMotionTrackingState::kWaitingForGravity, still);
        EXPECT_EQ(t.RawHPRVel(), mVec3(rate, 0.0f, 0.0f));
    }
}

TEST(eMotionTrackingState, TheGyroTurnsTheOrientationUnlessOverridden)
{
    eMotionTrackingState t;
    t.SetGyroEnabled(true);
    t.AddGyroSample(mVec3(90.0f, 0.0f, 0.0f)); // heading rate, 90 degrees a second
    t.Update(1.0f);
    float h = 0, p = 0, r = 0;
    t.Orientation().GetHPR(&h, &p, &r);
    EXPECT_NEAR(h, 90.0f, 1e-3f);
    EXPECT_NEAR(t.Gravity().z, -1.0f, 1e-6f) << "turning about up keeps gravity down";

    // An overriding orientation wins for the next update; the rates still count.
    mBasis pitched;
    pitched.SetHPR(0.0f, 30.0f, 0.0f);
    t.OverrideGyroOrientation(pitched);
    t.AddGyroSample(mVec3(90.0f, 0.0f, 0.0f));
    t.Update(1.0f);
    t.Orientation().GetHPR(&h, &p, &r);
    EXPECT_NEAR(h, 0.0f, 1e-3f);
    EXPECT_NEAR(p, 30.0f, 1e-3f);
    EXPECT_NEAR(t.Gravity().y, -0.5f, 1e-5f) << "gravity follows the overriding orientation";

    // Without the gyro the orientation stays the identity.
    t.SetGyroEnabled(false);
    t.Update(1.0f);
    EXPECT_EQ(t.Orientation().forward, mVec3(0.0f, 1.0f, 0.0f));
}

TEST(eMotionTrackingState, TheQueueKeepsTenAndAveragesThem)
{
    eMotionTrackingState t;
    for (int i = 0; i < 11; ++i)
        t.AddAccelSample(mVec3(static_cast<float>(i), 0.0f, 1.0f));
    EXPECT_EQ(t.accelSampleCount, 10);
    t.Update(kDt);
    EXPECT_EQ(t.AverageRawAcceleration(), mVec3(4.5f, 0.0f, 1.0f)) << "the eleventh was dropped";
    EXPECT_EQ(t.accelSampleCount, 0);

    // Clear keeps the relative average until an update; an update without
    // samples zeroes both averages.
    const mVec3 relative = t.AverageRelativeAcceleration();
    t.Clear();
    EXPECT_EQ(t.AverageRelativeAcceleration(), relative);
    EXPECT_EQ(t.AverageRawAcceleration(), mVec3::Zero());
    t.Update(kDt);
    EXPECT_EQ(t.AverageRelativeAcceleration(), mVec3::Zero());
}
