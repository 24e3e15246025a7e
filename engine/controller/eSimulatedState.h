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

    bool IsValid() const { return m_pRigidBody != nullptr; }
    // The rest test after each integration of the body; it ends the step's
    // woken mark.
    void UpdateSleeping() { m_wokenThisStep = false; }

    // Accumulated for the next velocity integration.
    mVec3 m_force = mVec3::Zero();
    mVec3 m_torque = mVec3::Zero();
    // The deepest contact of the body's pairs in the sub-step (at least 0).
    float m_penetrationDepth = 0.0f;
    eRigidBodyState* m_pRigidBody = nullptr;
    RestTracker m_rest[2] = {RestTracker{}, RestTracker{mVec3::Zero(), 0.1f, mVec3::Zero(), mVec3::Zero(), 5, 0, 30}};
    bool m_wokenThisStep = false;
    // Steps the body has been still, and the count it must reach to sleep.
    int32_t m_stillSteps = 0;
    int32_t m_stepsRequiredForSleep = 0;
};
