#pragma once
// A simulated controller's record of one of its bodies.
#include <cstdint>

class eRigidBodyState;

class eSimulatedState
{
public:
    eRigidBodyState* m_pRigidBody = nullptr;
    // Steps the body has been still, and the count it must reach to sleep.
    int32_t m_stillSteps = 0;
    int32_t m_stepsRequiredForSleep = 0;
    // The deepest contact of the body's pairs in the step.
    float m_penetrationDepth = 0.0f;
};
