#pragma once
// A simulated controller's record of one of its bodies: what it accumulates
// for the next velocity integration, the depth of the body's latest pair
// contacts, and the two lagging spheres of the rest test.
#include "math/mVec3.h"

#include <cstdint>

class eRigidBodyState;

class eSimulatedState
{
public:
    // One lagging sphere of the rest test.
    struct RestTracker
    {
        mVec3 centre = mVec3::Zero();
        float radius = 0.1f;
        // Centre of mass at the previous test, and its movement between the
        // two previous tests.
        mVec3 lastPosition = mVec3::Zero();
        mVec3 lastDisplacement = mVec3::Zero();
        // Still tests after which the tracker counts as at rest, counted so
        // far, and tests of slow movement allowed before the count restarts.
        int32_t stillLimit = 10;
        int32_t stillCount = 0;
        int32_t graceCount = 30;
    };

    // The rest test.
    static constexpr float kSlowSpeed = 0.02f;  // below it a body counts as still
    static constexpr float kFastSpeed = 0.2f;   // above it the counts restart
    static constexpr int32_t kGrace = 30;       // tests of in-between speed before the count restarts
    static constexpr float kSphereRadius = 0.1f;
    static constexpr float kFollowRate = 0.05f; // share of the distance the centre follows inside
    static constexpr float kRecentre = 0.8f;    // a point outside ends this share of the radius away

    bool IsValid() const { return m_pRigidBody != nullptr; }
    // The rest test of the body, after each integration and in each sleep
    // pass: each tracker counts the tests in which the centre of mass moved
    // slowly (or turned back) and stayed inside its lagging sphere. A body
    // that never sleeps keeps both counts at 0. It ends the step's woken
    // mark.
    void UpdateSleeping();
    // Both trackers start counting afresh.
    void ResetRestCounts();
    // The first tracker's count has reached its limit.
    bool IsStill() const { return m_rest[0].stillCount >= m_rest[0].stillLimit; }
    // The second tracker's count has reached its limit.
    bool IsReadyForDamping() const { return m_rest[1].stillCount >= m_rest[1].stillLimit; }

    // Accumulated for the next velocity integration.
    mVec3 m_force = mVec3::Zero();
    mVec3 m_torque = mVec3::Zero();
    // The deepest contact of the body's pairs in the sub-step (at least 0).
    float m_penetrationDepth = 0.0f;
    eRigidBodyState* m_pRigidBody = nullptr;
    // The first decides sleep, the second readiness for damping.
    RestTracker m_rest[2] = {RestTracker{}, RestTracker{mVec3::Zero(), 0.1f, mVec3::Zero(), mVec3::Zero(), 5, 0, 30}};
    bool m_wokenThisStep = false;
};
