/*
 * Sets the limits, friction and frame offsets of one chain link, leaving the joint's other fields
 * alone.
 */
#include "tests/support/TestJointChain.h"

#include "engine/physics/eBallSocketJoint.h"

void TestSetChainJoint(eBallSocketJoint& joint)
{
    joint.m_flags = eJoint::kFlagHardLimits | eJoint::kFlagSoftLimits;
    joint.m_softUpper = mVec3(30, 30, 30);
    joint.m_softLower = mVec3(-30, -30, -30);
    joint.m_upperSpeeds = joint.m_lowerSpeeds = mVec3(1, 1, 1);
    joint.m_upperStrengths = joint.m_lowerStrengths = mVec3(5, 5, 5);
    joint.m_friction = 0.5f;
    // Where the frames meet, unrotated neighbours sit one unit apart along X.
    joint.m_localFrameA.position = mVec3(-0.5f, 0, 0);
    joint.m_localFrameB.position = mVec3(0.5f, 0, 0);
}
