// A simulated controller's sub-step: gravity and velocities, the pose with
// its speed limits, the energy error correction added, and jointed models
// stepped by the real physics world.
#include "engine/controller/eSimulatedController.h"

#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eBallSocketJoint.h"
#include "engine/physics/eHingeJoint.h"
#include "engine/physics/eJointState.h"
#include "engine/physics/eRigidBodyState.h"
#include "tests/engine/controller/SimulatedModelFixture.h"
#include "tests/support/TestJointChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace eSimulatedControllerStepTest
{
using B = eRigidBodyState;
using C = eSimulatedController;
constexpr uint32_t kNeverSleeps = eSimulatedControllerConfig::kFlagNeverSleeps;

class SimulatedStep : public SimulatedModelFixture
{
protected:
    // One awake box of the given half extents at p, driven by the
    // controller.
    C* OneBox(const mVec3& p, const mVec3& half = mVec3(0.5f, 0.5f, 0.5f))
    {
        const int node = AddNode("n", 0, p);
        AddBox("box", node, half);
        AddConfig("box", kNeverSleeps);
        model = &NewModel();
        C* sc = Start(*model);
        if (sc)
            body = sc->GetState(0)->m_pRigidBody;
        return sc;
    }
    eDynamicModel* model = nullptr;
    B* body = nullptr;
};

TEST_F(SimulatedStep, GravityScaleAndRoomsDecideTheFall)
{
    ASSERT_TRUE(started);
    simulated->m_gravityScale = 0.5f;
    C* sc = OneBox(mVec3(0, 0, 10));
    ASSERT_NE(sc, nullptr);
    ASSERT_FALSE(sc->IsSleeping());
    // One second: 60 frames of two sub-steps.
    RunFrames(60);
    EXPECT_NEAR(body->m_linearVelocity.z, -4.9f, 1e-3f);
    EXPECT_NEAR(body->GetPosition().z, 10.0f - 0.5f * 4.9f, 0.05f);
    EXPECT_TRUE(body->GetFlags() & B::kFlagForcedWakeOnly) << "integrated bodies are marked";
    const mVec3 last = body->GetPosition();
    EXPECT_NEAR(body->GetLastPosition().z, last.z - body->m_linearVelocity.z / 120.0f, 1e-3f);

    // Outside every room the body stops where it is.
    model->SetPrimaryRoom(nullptr);
    RunFrames(5);
    EXPECT_EQ(body->m_linearVelocity, mVec3::Zero());
    EXPECT_EQ(body->GetPosition(), last);

    // Without gravity it keeps its speed.
    model->SetPrimaryRoom(&room);
    sc->m_bGravityEnabled = false;
    body->m_linearVelocity = mVec3(1, 0, 0);
    RunFrames(60);
    EXPECT_EQ(body->m_linearVelocity, mVec3(1, 0, 0));
    EXPECT_NEAR(body->GetPosition().x, 1.0f, 1e-3f);
}

// A force and a torque reach the velocities through the inverse mass and
// the inverse inertia taken in the body's frame; forces are cleared after.
TEST_F(SimulatedStep, ForcesAndTorquesIntegrate)
{
    ASSERT_TRUE(started);
    C* sc = OneBox(mVec3(0, 0, 10), mVec3(0.5f, 0.25f, 0.125f));
    ASSERT_NE(sc, nullptr);
    sc->m_bGravityEnabled = false;
    // The body turned a quarter about Z: its X axis points along world Y.
    mOCS frame = body->GetLocalToWorld();
    frame.basis.SetAxisAngle(mVec3(0, 0, 1), 90.0f);
    body->SetLocalToWorld(frame, true);
    eSimulatedState* state = sc->GetState(0);
    state->m_force = mVec3(10, 0, 0);
    state->m_torque = mVec3(0, 1, 0); // about the body's X axis
    sc->IntegrateVelocity(0.1f);
    EXPECT_NEAR(body->m_linearVelocity.x, 10 * 0.2f * 0.1f, 1e-6f);
    const float invIx = body->m_pShape->m_invInertia.x;
    EXPECT_NEAR(body->m_angularVelocity.y, invIx * 0.1f, 1e-5f);
    EXPECT_NEAR(body->m_angularVelocity.x, 0.0f, 1e-5f);
    sc->ClearExternalForces();
    EXPECT_EQ(state->m_force, mVec3::Zero());
    EXPECT_EQ(state->m_torque, mVec3::Zero());
}

// Spinning about world Z turns the body the right-handed way about world Z,
// whatever its own orientation, by about the angle swept.
TEST_F(SimulatedStep, SpinTurnsTheBodyAboutTheWorldAxis)
{
    ASSERT_TRUE(started);
    C* sc = OneBox(mVec3(0, 0, 10));
    ASSERT_NE(sc, nullptr);
    for (float tilt : {0.0f, 90.0f})
    {
        SCOPED_TRACE(tilt);
        mOCS start = body->GetLocalToWorld();
        start.basis.SetAxisAngle(mVec3(1, 0, 0), tilt);
        body->SetLocalToWorld(start, true);
        for (int i = 0; i < 100; ++i)
        {
            body->m_angularVelocity = mVec3(0, 0, 1);
            body->m_linearVelocity = mVec3::Zero();
            sc->IntegrateLocalToWorld(0.01f);
        }
        mBasis turn, expected;
        turn.SetAxisAngle(mVec3(0, 0, 1), 57.29578f);
        expected.Xform(start.basis, turn);
        const mBasis& got = body->GetOrientation();
        for (int r = 0; r < 3; ++r)
            EXPECT_TRUE(got[r].ApproxEqual(expected[r], 0.01f)) << r;
        EXPECT_NEAR(body->GetPosition().z, 10.0f, 1e-5f);
    }
}

// Speeds are limited before the pose moves: linear 500, angular 50, and
// before that the turning limit of the shape (its inner angle in degrees
// times the sub-steps, against radians per second).
TEST_F(SimulatedStep, SpeedsAreClampedBeforeIntegration)
{
    ASSERT_TRUE(started);
    struct Case
    {
        mVec3 half;
        mVec3 v, w;
        float speed, turning;
    };
    const float thinLimit = mATan2(0.49f * 0.1f, mVec3(0.5f, 0.5f, 0.05f).Length()) * 2.0f;
    const Case cases[] = {
        {mVec3(0.5f, 0.5f, 0.5f), mVec3(0, 360, 480), mVec3(0, 0, 55), 500.0f, 50.0f},
        {mVec3(0.5f, 0.5f, 0.5f), mVec3(0, 0, 499), mVec3(0, 0, 49), 499.0f, 49.0f},
        {mVec3(0.5f, 0.5f, 0.05f), mVec3(0, 0, 1), mVec3(0, 0, 20), 1.0f, thinLimit},
    };
    C* sc = OneBox(mVec3(0, 0, 10));
    ASSERT_NE(sc, nullptr);
    // The cases change the box in place.
    auto& box = const_cast<eBoxShape&>(static_cast<const eBoxShape&>(*body->m_pShape));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.v.Length());
        box.m_halfExtents = c.half;
        box.m_shapeRadius = box.GetShapeRadius();
        box.ComputeMinAxis();
        const mVec3 p = body->GetPosition();
        body->m_linearVelocity = c.v;
        body->m_angularVelocity = c.w;
        sc->IntegrateLocalToWorld(0.01f);
        EXPECT_NEAR(body->m_linearVelocity.Length(), c.speed, 1e-3f);
        EXPECT_NEAR(body->m_angularVelocity.Length(), c.turning, 1e-3f);
        EXPECT_NEAR(body->GetPosition().Distance(p), c.speed * 0.01f, 1e-3f) << "moved at the clamped speed";
    }
}

// The correction that lifted a body takes that height's speed back: first
// along gravity, then, with what is left, from the turning.
TEST_F(SimulatedStep, EnergyBudgetTakesBackTheLift)
{
    ASSERT_TRUE(started);
    C* sc = OneBox(mVec3(0, 0, 10));
    ASSERT_NE(sc, nullptr);
    // dt 0.1 and a correction of 2 up: lifted 0.2, budget sqrt(9.8 x 0.2)
    // = 1.4. The unit box of mass 5 turns about Z with inertia 5/6, so a
    // budget left over takes 0.2 from a turning of 2 (a hundredth of its
    // energy).
    struct Case
    {
        mVec3 v;
        mVec3 vAfter;
        float wAfter;
    };
    const Case cases[] = {
        {mVec3(0, 0, -3), mVec3(0, 0, -1.6f), 2.0f}, // the budget goes into the fall
        {mVec3(0, 0, -1), mVec3(0, 0, 0), 1.8f},     // the fall stops, the rest slows the turning
        {mVec3(1, 0, 0), mVec3(1, 0, 0), 1.8f},      // nothing along gravity
        {mVec3(0, 0, 1), mVec3(0, 0, 0), 1.8f},      // rising slower than the budget
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.v.z);
        body->m_linearVelocity = c.v;
        body->m_angularVelocity = mVec3(0, 0, 2);
        body->m_unembedLinearVelocity = mVec3(0, 0, 2);
        sc->IntegrateLocalToWorld(0.1f);
        EXPECT_NEAR(body->m_linearVelocity.x, c.vAfter.x, 1e-4f);
        EXPECT_NEAR(body->m_linearVelocity.z, c.vAfter.z, 1e-4f);
        EXPECT_NEAR(body->m_angularVelocity.z, c.wAfter, 1e-4f);
        EXPECT_EQ(body->m_unembedLinearVelocity, mVec3::Zero());
    }
    // A correction that pushed the body down gives nothing back.
    body->m_linearVelocity = mVec3(0, 0, -1);
    body->m_angularVelocity = mVec3(0, 0, 2);
    body->m_unembedLinearVelocity = mVec3(0, 0, -2);
    sc->IntegrateLocalToWorld(0.1f);
    EXPECT_EQ(body->m_linearVelocity, mVec3(0, 0, -1));
    EXPECT_EQ(body->m_angularVelocity, mVec3(0, 0, 2));
}

// A ball held to the world at (0, 0, 5) by a joint one unit along its -X.
TEST_F(SimulatedStep, PendulumKeepsItsAnchor)
{
    ASSERT_TRUE(started);
    const int node = AddNode("bob", 0, mVec3(1, 0, 5));
    AddBox("bob", node);
    AddJoint<eBallSocketJoint>(0, -1, mVec3(-1, 0, 0));
    AddConfig("bob", kNeverSleeps);
    eDynamicModel& m = NewModel();
    C* sc = Start(m);
    ASSERT_NE(sc, nullptr);
    EXPECT_TRUE(sc->DrivesJoints());
    EXPECT_TRUE(sc->HasWorldJoint());
    const B& bob = *sc->GetState(0)->m_pRigidBody;
    const mVec3 anchor(0, 0, 5);
    float lowest = 5.0f;
    for (int step = 0; step < 600; ++step)
    {
        RunFrames(1);
        ASSERT_LT(InWorld(bob, mVec3(-1, 0, 0)).Distance(anchor), 1e-3f) << "step " << step;
        lowest = std::min(lowest, bob.GetPosition().z);
    }
    EXPECT_LT(lowest, 4.1f); // it swung down
    // The model stays where it is.
    mOCS placed;
    sc->PostUpdate(&placed);
    EXPECT_EQ(placed.position, mVec3::Zero());

    // Snapping re-anchors the joint where the body is now.
    sc->SnapConstraints();
    EXPECT_LT(m.GetJointState(0)->m_worldFrameB.position.Distance(InWorld(bob, mVec3(-1, 0, 0))), 1e-6f);
}

TEST_F(SimulatedStep, HingedDoorStopsAtItsLimits)
{
    ASSERT_TRUE(started);
    const int node = AddNode("door", 0, mVec3(0, 1, 5));
    AddBox("door", node);
    auto& hinge = AddJoint<eHingeJoint>(0, -1, mVec3(0, -1, 0));
    hinge.m_flags = eJoint::kFlagHardLimits;
    hinge.m_minimum = -30.0f;
    hinge.m_maximum = 30.0f;
    AddConfig("door", kNeverSleeps);
    eDynamicModel& m = NewModel();
    C* sc = Start(m);
    ASSERT_NE(sc, nullptr);
    const eJointState& state = *m.GetJointState(0);
    const B& door = *sc->GetState(0)->m_pRigidBody;
    float widest = 0.0f;
    for (int step = 0; step < 300; ++step)
    {
        RunFrames(1, 20);
        widest = std::max(widest, std::fabs(state.m_values[0]));
    }
    EXPECT_GT(widest, 25.0f);
    EXPECT_LT(widest, 33.0f);
    EXPECT_NEAR(std::fabs(state.m_values[0]), 30.0f, 2.0f);
    // The hinge axis holds: the door turned about X only.
    EXPECT_NEAR(door.GetPosition().x, 0.0f, 1e-3f);
    EXPECT_LT(InWorld(door, mVec3(0, -1, 0)).Distance(mVec3(0, 0, 5)), 1e-3f);
}

// Ten links, each under the previous one in the skeleton, the first held to
// the world.
TEST_F(SimulatedStep, ChainHangsWithoutBlowingUp)
{
    ASSERT_TRUE(started);
    constexpr int kLinks = 10;
    int parent = 0;
    std::vector<int> links;
    for (int i = 0; i < kLinks; ++i)
    {
        const std::string name = "link" + std::to_string(i);
        parent = AddNode(name.c_str(), parent, i == 0 ? mVec3(0.5f, 0, 20) : mVec3(1, 0, 0));
        AddBox(name.c_str(), parent, mVec3(0.5f, 0.15f, 0.15f));
        links.push_back(i);
    }
    for (int i = 0; i < kLinks; ++i)
    {
        auto& joint = AddJoint<eBallSocketJoint>(i, i - 1, mVec3::Zero());
        TestSetChainJoint(joint);
        joint.m_colliderA = i;
        joint.m_colliderB = i - 1;
    }
    AddConstrained("chain", links);
    AddConfig("chain", kNeverSleeps);
    eDynamicModel& m = NewModel();
    C* sc = Start(m);
    ASSERT_NE(sc, nullptr);
    ASSERT_EQ(sc->GetNumSubObjects(), kLinks);
    ASSERT_EQ(sc->GetNumJoints(), kLinks);
    RunFrames(600);
    const eJoint& joint = *m.GetJointState(0)->m_pJoint;
    for (int i = 0; i < kLinks; ++i)
    {
        const B& link = *sc->GetState(i)->m_pRigidBody;
        const mVec3& p = link.GetPosition();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        EXPECT_LT(link.m_linearVelocity.Length(), 50.0f) << i;
        if (i > 0)
        {
            const B& previous = *sc->GetState(i - 1)->m_pRigidBody;
            EXPECT_LT(InWorld(link, joint.m_localFrameA.position)
                          .Distance(InWorld(previous, joint.m_localFrameB.position)),
                      0.01f)
                << i;
        }
    }
    // It hangs below its anchor.
    EXPECT_LT(sc->GetState(kLinks - 1)->m_pRigidBody->GetPosition().z, 15.0f);
}
} // namespace eSimulatedControllerStepTest
