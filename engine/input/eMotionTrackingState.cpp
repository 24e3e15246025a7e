/*
 * Tracks orientation, gravity direction, velocity and position from queued accelerometer and gyro
 * samples. Update spreads the frame's time evenly over the samples and runs the gyro pass first:
 * it judges rest by what the previous accelerometer pass left and, while the controller moves,
 * hands its gravity on to the accelerometer pass. That pass integrates motion only between spells
 * of rest, since small errors would otherwise pile up.
 */
#include "engine/input/eMotionTrackingState.h"

#include "math/mMath.h"

namespace
{
constexpr float kGravity = 9.8f;            // m/s² per g
constexpr float kDriftLimitSquared = 100.0f; // 10 m
constexpr float kGyroStillSquared = 2025.0f; // below 45 degrees a second
} // namespace

// Also turns the gyro off, so AddGyroSample drops samples until it is enabled again.
void eMotionTrackingState::Clear()
{
    const mVec3 zero = mVec3::Zero();
    acceleration = zero;
    averageRawAcceleration = zero;
    rawHPRVelocity = zero;
    relativeAcceleration = zero;
    relativeVelocity = zero;
    relativePosition = zero;
    gravity.Set(0.0f, 0.0f, -1.0f);
    referenceGravity = zero;
    orientation.MakeIdentity();
    gravityTime = stationaryTime = integrationTime = gyroStillTime = 0.0f;
    accelSampleCount = gyroSampleCount = 0;
    integrationState = kWaitingForGravity;
    gyroEnabled = false;
    orientationOverridden = false;
}

void eMotionTrackingState::SetGyroEnabled(bool enabled)
{
    gyroEnabled = enabled;
    if (!enabled)
        gyroSampleCount = 0;
}

void eMotionTrackingState::AddGyroSample(const mVec3& sample)
{
    if (gyroEnabled && gyroSampleCount < kMaxSamples)
        gyroSamples[gyroSampleCount++] = sample;
}

// The next update with the gyro on neither levels nor turns this orientation, but its samples
// taken in motion still derive gravity from it. With the gyro off, Update puts back identity.
void eMotionTrackingState::OverrideGyroOrientation(const mBasis& o)
{
    orientation = o;
    orientationOverridden = true;
}

void eMotionTrackingState::ZeroAccelIntegration()
{
    relativeVelocity = mVec3::Zero();
    relativePosition = mVec3::Zero();
    integrationTime = 0.0f;
}

void eMotionTrackingState::Update(float dt)
{
    if (gyroEnabled)
    {
        // Four samples in a 1/60 s frame count 1/240 s each; the test avoids dividing by zero.
        const float gyroDt = gyroSampleCount > 0 ? dt / static_cast<float>(gyroSampleCount) : 0.0f;
        for (int i = 0; i < gyroSampleCount; ++i)
            MicroUpdateGyro(i, gyroDt);
        gyroSampleCount = 0;
        orientationOverridden = false;
    }
    else
    {
        orientation.MakeIdentity();
    }

    averageRawAcceleration = mVec3::Zero();
    averageRelativeAcceleration = mVec3::Zero();
    const float accelDt = accelSampleCount > 0 ? dt / static_cast<float>(accelSampleCount) : 0.0f;
    for (int i = 0; i < accelSampleCount; ++i)
    {
        MicroUpdateAccel(i, accelDt);
        averageRawAcceleration.Add(acceleration);
        averageRelativeAcceleration.Add(relativeAcceleration);
    }
    if (accelSampleCount > 0)
    {
        const mVec3 n(static_cast<float>(accelSampleCount), static_cast<float>(accelSampleCount),
                      static_cast<float>(accelSampleCount));
        averageRawAcceleration.CompDiv(n);
        averageRelativeAcceleration.CompDiv(n);
    }
    accelSampleCount = 0;
}

void eMotionTrackingState::MicroUpdateAccel(int index, float dt)
{
    acceleration = accelSamples[index];
    // Each timer measures unbroken time: one sample outside its dead zone returns it to 0.
    gravityTime = InGravityDeadZone() ? gravityTime + dt : 0.0f;
    stationaryTime = InIntegrateDeadZone() ? stationaryTime + dt : 0.0f;
    if (IsGravityValid())
    {
        // A level sensor at rest reads the upward push, (0, 0, 1), so gravity is its opposite.
        gravity.Negate(acceleration);
        gravity.Normalize();
    }

    // The checks run in order, so one sample can pass through several states.
    if (integrationState == kWaitingForGravity && IsGravityValid())
        integrationState = kAtRest;
    if (integrationState == kAtRest)
    {
        ZeroAccelIntegration();
        if (!IsStationary())
        {
            // Held as the reference because, once the controller moves, the reading mixes gravity
            // with motion.
            referenceGravity = gravity;
            integrationState = kMovingWithGravity;
        }
    }
    if (integrationState == kMovingWithGravity)
    {
        if (IsStationary())
        {
            ZeroAccelIntegration();
            integrationState = kAtRest;
        }
        else if (!IsGravityValid())
        {
            integrationState = kMovingWithoutGravity;
        }
    }
    else if (integrationState == kMovingWithoutGravity)
    {
        if (IsStationary())
        {
            ZeroAccelIntegration();
            integrationState = kAtRest;
        }
        else if (IsGravityValid())
        {
            // Velocity and position gathered without valid gravity rest on an old reference, so
            // integration starts over from the fresh one.
            ZeroAccelIntegration();
            referenceGravity = gravity;
            integrationState = kMovingWithGravity;
        }
    }

    if (integrationState == kMovingWithGravity || integrationState == kMovingWithoutGravity)
    {
        integrationTime += dt;
        // Still in g here: reading (0.5, 0, 1) plus reference (0, 0, -1) leaves (0.5, 0, 0), which
        // scales to 4.9 m/s².
        relativeAcceleration.Add(acceleration, referenceGravity);
        relativeAcceleration.Scale(kGravity);
        mVec3 move;
        move.Scale(relativeVelocity, dt);
        move.AddScaled(relativeAcceleration, 0.5f * dt * dt);
        relativePosition.Add(move);
        // Must follow the position step, which needs the old velocity; swapped, acceleration would
        // add 1.5 * dt * dt to the position instead of 0.5.
        relativeVelocity.AddScaled(relativeAcceleration, dt);
        if (relativePosition.LengthSquared() > kDriftLimitSquared)
        {
            ZeroAccelIntegration();
            integrationState = kWaitingForGravity;
        }
    }
    else
    {
        relativeAcceleration.Add(acceleration, gravity);
        relativeAcceleration.Scale(kGravity);
    }
}

void eMotionTrackingState::MicroUpdateGyro(int index, float dt)
{
    rawHPRVelocity = gyroSamples[index];
    // Judges the combined rate: 40 and 30 degrees a second make 50, which is not still though each
    // is below 45.
    const bool still = rawHPRVelocity.LengthSquared() < kGyroStillSquared;
    gyroStillTime = still ? gyroStillTime + dt : 0.0f;

    if (IsStationary() && still)
    {
        // At rest: level the orientation by gravity, keeping its heading.
        if (!orientationOverridden)
        {
            const mVec3& forward = orientation.forward;
            float heading = mATan2(-forward.x, forward.y);
            if (heading <= -180.0f)
                heading += 360.0f;
            // The clamp keeps rounding from pushing the value outside the arcsine's range. A
            // gravity.y of -0.5 gives a pitch of 30.
            const float pitch = -mASin(mClamp(gravity.y, -1.0f, 1.0f));
            const float roll = -mATan2(-gravity.x, -gravity.z);
            orientation.SetHPR(heading, pitch, roll);
        }
        return;
    }

    if (!orientationOverridden)
    {
        // (pitch rate, roll rate, heading rate) about (right, forward, up).
        mVec3 axis(rawHPRVelocity.y, rawHPRVelocity.z, rawHPRVelocity.x);
        const float angle = axis.Length() * dt;
        // Without a turn the axis has no direction to normalise.
        if (angle > 0.0f)
        {
            axis.Normalize();
            mBasis rotation;
            rotation.SetAxisAngle(axis, angle);
            orientation.Xform(rotation, orientation);
        }
    }
    // World down seen along the controller's own axes: with forward raised 30 degrees, forward.z
    // is 0.5 and gravity.y becomes -0.5, which the levelling above would turn back into 30.
    // Setting the reference too lets it follow turns during motion.
    gravity.Set(-orientation.right.z, -orientation.forward.z, -orientation.up.z);
    referenceGravity = gravity;
}
