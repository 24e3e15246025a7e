#pragma once
// Motion of one accelerometer (with an optional gyro): gravity, orientation,
// the acceleration without gravity, and a short-term velocity and position
// integrated while the device moves.
//
// Accelerometer samples are in g in the device's frame, whose axes are the
// rows of the orientation (right, forward, up); gyro samples are degrees a
// second as (heading rate, pitch rate, roll rate). Relative acceleration is
// in m/s², velocity in m/s, position in m, times in seconds.
#include "math/mBasis.h"
#include "math/mVec3.h"

#include <cstdint>

class eMotionTrackingState
{
public:
    static constexpr int kMaxSamples = 10;

    enum eIntegrationState : int32_t
    {
        kWaitingForGravity = 0,
        kAtRest = 1,
        kMovingWithGravity = 2,
        kMovingWithoutGravity = 3,
    };

    eMotionTrackingState() { Clear(); }

    // Processes the queued samples, sharing dt out evenly over them.
    void Update(float dt);
    // Back to rest: gravity straight down, nothing integrated, no gyro. The
    // average relative acceleration keeps its value until the next update.
    void Clear();

    // Queues one accelerometer sample; further samples of a frame are dropped.
    void AddAccelSample(const mVec3& sample)
    {
        if (accelSampleCount < kMaxSamples)
            accelSamples[accelSampleCount++] = sample;
    }
    void SetGyroEnabled(bool enabled);
    // Queues one gyro sample while the gyro is on; further samples of a frame
    // are dropped.
    void AddGyroSample(const mVec3& sample);
    // The next update keeps this orientation instead of integrating the gyro.
    void OverrideGyroOrientation(const mBasis& orientation);

    void ZeroAccelIntegration();
    void MicroUpdateGyro(int index, float dt);
    void MicroUpdateAccel(int index, float dt);

    const mVec3& AverageRawAcceleration() const { return averageRawAcceleration; }
    const mVec3& AverageRelativeAcceleration() const { return averageRelativeAcceleration; }
    const mVec3& RelativeVelocity() const { return relativeVelocity; }
    const mVec3& RelativePosition() const { return relativePosition; }
    const mVec3& Gravity() const { return gravity; }
    const mBasis& Orientation() const { return orientation; }
    const mVec3& RawHPRVel() const { return rawHPRVelocity; }
    bool IntegrationValid() const { return integrationTime > 0.0f; }
    bool IsStationary() const { return stationaryTime >= 0.2f; }
    bool IsGravityValid() const { return gravityTime >= 0.1f && (!gyroEnabled || gyroStillTime >= 0.2f); }
    bool InGravityDeadZone() const
    {
        const float a2 = acceleration.LengthSquared();
        return a2 >= 0.49f && a2 <= 1.69f;
    }
    bool InIntegrateDeadZone() const
    {
        const float a2 = acceleration.LengthSquared();
        return a2 >= 0.81f && a2 <= 1.21f;
    }

    mVec3 acceleration;
    mVec3 accelSamples[kMaxSamples];
    mVec3 averageRawAcceleration;
    int32_t accelSampleCount;
    mVec3 averageRelativeAcceleration{0.0f, 0.0f, 0.0f};
    mVec3 relativeAcceleration;
    mVec3 relativeVelocity;
    mVec3 relativePosition;
    mVec3 gravity;
    float gravityTime;
    float stationaryTime;
    int32_t integrationState;
    mVec3 referenceGravity;
    float integrationTime;
    bool gyroEnabled;
    mVec3 rawHPRVelocity;
    mVec3 gyroSamples[kMaxSamples];
    int32_t gyroSampleCount;
    float gyroStillTime;
    mBasis orientation;
    bool orientationOverridden;
};
