// Jointed bodies stepped by the physics world, with the controller double
// driving their joints.
#include "engine/physics/eBallSocketJoint.h"
#include "engine/physics/eHingeJoint.h"
#include "engine/physics/eJointState.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/support/TestJointChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace eJointSceneTest
{
class JointScene : public PhysicsWorldFixture
{
protected:
    void TearDown() override
    {
        if (controller && controller->IsInUpdateList())
            world->RemoveFromUpdateList(controller.get());
        PhysicsWorldFixture::TearDown();
    }

    // count bodies; the controller drives them and the states given.
    void Start(int count)
    {
        bodies.resize(count);
        states.resize(count);
        controller = std::make_unique<TestSimulatedController>(bodies.data(), count);
    }
    // A state of the joint between the bodies a and b (-1: the world); for
    // a joint to the world the anchor is frame A where it is now.
    eJointState& Join(int i, const eJoint& joint, int a, int b)
    {
        eJointState& s = states[i];
        s.m_pJoint = &joint;
        s.Reset(nullptr, true);
        s.m_bodyA = a;
        s.m_bodyB = b;
        if (b < 0)
            s.m_worldFrameB.Xform(joint.m_localFrameA, bodies[a].GetLocalToWorld());
        controller->m_jointStates.push_back(&s);
        return s;
    }
    void Run(int steps, int ticks = 20)
    {
        if (!controller->IsInUpdateList())
            world->AddToUpdateList(controller.get());
        for (int i = 0; i < steps; ++i)
            world->Update(cTimeValue(ticks));
    }
    // Where the joint's frame A is in the world now.
    mVec3 FrameAInWorld(const eJoint& joint, int body) const
    {
        mVec3 p;
        p.Xform(joint.m_localFrameA.position, bodies[body].GetLocalToWorld());
        return p;
    }

    std::vector<eRigidBodyState> bodies;
    std::vector<eJointState> states;
    std::unique_ptr<TestSimulatedController> controller;
};

TEST_F(JointScene, PendulumKeepsItsAnchor)
{
    Start(1);
    MakeBody(bodies[0], mVec3(1, 0, 5));
    eBallSocketJoint joint;
    joint.m_localFrameA.position = mVec3(-1, 0, 0);
    Join(0, joint, 0, -1);
    const mVec3 anchor(0, 0, 5);
    float lowest = 5.0f;
    for (int step = 0; step < 600; ++step)
    {
        Run(1, 10);
        mVec3 d;
        d.Sub(FrameAInWorld(joint, 0), anchor);
        ASSERT_LT(d.Length(), 1e-3f) << "step " << step;
        lowest = std::min(lowest, bodies[0].GetPosition().z);
    }
    EXPECT_LT(lowest, 4.1f); // it swung down
}

TEST_F(JointScene, HingedFlapStopsAtItsLimits)
{
    Start(1);
    MakeBody(bodies[0], mVec3(0, 1, 5));
    eHingeJoint joint;
    joint.m_flags = eJoint::kFlagHardLimits;
    joint.m_minimum = -30.0f;
    joint.m_maximum = 30.0f;
    joint.m_localFrameA.position = mVec3(0, -1, 0);
    eJointState& state = Join(0, joint, 0, -1);
    float widest = 0.0f;
    for (int step = 0; step < 300; ++step)
    {
        Run(1);
        widest = std::max(widest, std::fabs(state.m_values[0]));
    }
    EXPECT_GT(widest, 25.0f);
    EXPECT_LT(widest, 33.0f);
    EXPECT_NEAR(std::fabs(state.m_values[0]), 30.0f, 2.0f);
    // The hinge axis holds: the flap turned about X only.
    EXPECT_NEAR(bodies[0].GetPosition().x, 0.0f, 1e-3f);
}

TEST_F(JointScene, LockedBallSocketHoldsItsPose)
{
    Start(1);
    MakeBody(bodies[0], mVec3(1, 0, 5));
    eBallSocketJoint joint;
    joint.m_localFrameA.position = mVec3(-1, 0, 0);
    Join(0, joint, 0, -1);
    controller->LockJoints(true, false);
    Run(300);
    EXPECT_NEAR(bodies[0].GetPosition().z, 5.0f, 0.05f);
    EXPECT_NEAR(bodies[0].GetPosition().x, 1.0f, 0.05f);

    // Unlocked it falls.
    controller->LockJoints(false, false);
    Run(60);
    EXPECT_LT(bodies[0].GetPosition().z, 4.5f);
}

// Ten links in a row, the first held to the world, with limits and
// friction; locked and unlocked on the way.
TEST_F(JointScene, ChainHangsWithoutBlowingUp)
{
    constexpr int kLinks = 10;
    Start(kLinks);
    eBallSocketJoint joint;
    TestSetChainJoint(joint);
    for (int i = 0; i < kLinks; ++i)
    {
        MakeBody(bodies[i], mVec3(0.5f + static_cast<float>(i), 0, 20));
        Join(i, joint, i, i - 1);
    }
    for (int round = 0; round < 12; ++round)
    {
        Run(50);
        controller->LockJoints(round % 2 == 0, round == 5);
    }
    for (int i = 0; i < kLinks; ++i)
    {
        const mVec3& p = bodies[i].GetPosition();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        EXPECT_LT(bodies[i].m_linearVelocity.Length(), 50.0f) << i;
        if (i > 0)
        {
            // The links' joint points stay together.
            mVec3 ahead, d;
            ahead.Xform(joint.m_localFrameB.position, bodies[i - 1].GetLocalToWorld());
            d.Sub(FrameAInWorld(joint, i), ahead);
            EXPECT_LT(d.Length(), 0.01f) << i;
        }
    }
    // It hangs below its anchor.
    EXPECT_LT(bodies[kLinks - 1].GetPosition().z, 15.0f);
}
} // namespace eJointSceneTest
