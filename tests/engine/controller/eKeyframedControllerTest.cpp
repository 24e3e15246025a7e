#include "engine/controller/eKeyframedController.h"

#include "engine/world/eWorld.h"
#include "math/mBox.h"
#include "tests/engine/controller/ControllerFixture.h"

#include <gtest/gtest.h>

namespace eKeyframedControllerTest
{
using B = eRigidBodyState;

class KeyframedController : public ControllerFixture
{
protected:
    KeyframedController()
    {
        controller.m_pModel = &model;
        controller.Reset(&heap.pool, true);
    }

    static mOCS Frame(const mVec3& p, float degreesAboutZ = 0.0f)
    {
        mOCS f = mOCS::Identity();
        f.basis.SetAxisAngle(mVec3(0, 0, 1), degreesAboutZ);
        f.position = p;
        return f;
    }

    eKeyframedController controller;
};

// The velocities are those of the motion from the body's frame to the new
// one over the step; an asleep body wakes and restarts its still count.
TEST_F(KeyframedController, MotionGivesTheVelocitiesOfTheStep)
{
    constexpr float kPi = 3.14159265f;
    struct Case
    {
        const char* name;
        mOCS to;
        int ticks;
        mVec3 centreOfMass;
        mVec3 linear, angular;
    };
    const Case cases[] = {
        {"move 0.3 in 20 ticks", Frame(mVec3(0.3f, 0, 0)), 20, mVec3::Zero(), mVec3(9, 0, 0), mVec3::Zero()},
        {"quarter turn in 10 ticks", Frame(mVec3::Zero(), 90.0f), 10, mVec3::Zero(), mVec3::Zero(),
         mVec3(0, 0, 30 * kPi)},
        {"turn on the spot with a centre offset", Frame(mVec3::Zero(), 90.0f), 20, mVec3(1, 0, 0),
         mVec3(-30, 30, 0), mVec3(0, 0, 15 * kPi)},
        {"no time", Frame(mVec3(0.3f, 0, 0), 90.0f), 0, mVec3::Zero(), mVec3::Zero(), mVec3::Zero()},
        {"negative time", Frame(mVec3(0.3f, 0, 0)), -20, mVec3::Zero(), mVec3::Zero(), mVec3::Zero()},
    };
    for (const Case& c : cases)
    {
        B& body = bodies[0];
        body.m_frame = mOCS::Identity();
        body.m_flags = B::kFlagAsleep;
        body.m_stillFrames = 3;
        body.m_linearVelocity = body.m_angularVelocity = mVec3(7, 7, 7);
        shapes[0].m_centerOfMass = c.centreOfMass;
        controller.SetLocalToWorld(0, c.to, c.ticks, false);
        EXPECT_TRUE(body.m_linearVelocity.ApproxEqual(c.linear, 1e-3f))
            << c.name << ": " << body.m_linearVelocity.x << " " << body.m_linearVelocity.y << " "
            << body.m_linearVelocity.z;
        EXPECT_TRUE(body.m_angularVelocity.ApproxEqual(c.angular, 1e-3f))
            << c.name << ": " << body.m_angularVelocity.z;
        EXPECT_TRUE(body.GetLocalToWorld() == c.to) << c.name;
        EXPECT_FALSE(body.CheckFlags(B::kFlagAsleep)) << c.name;
        EXPECT_EQ(body.m_stillFrames, 0) << c.name;

        mVec3 point;
        controller.GetVelocity(0, mVec3(0, 1, 0), &point);
        mVec3 expected, arm, centre;
        body.GetCenterOfMass(&centre);
        arm.Sub(mVec3(0, 1, 0), centre);
        expected.Cross(c.angular, arm);
        expected.Add(c.linear);
        EXPECT_TRUE(point.ApproxEqual(expected, 1e-2f)) << c.name;
    }
    shapes[0].m_centerOfMass = mVec3::Zero();
}

// The same frame again stops the body and puts it to sleep; from the fifth
// still update on, a body filed in a world gets a tight box. A snap moves
// the body and counts as still. The count wraps at 8 bits.
TEST_F(KeyframedController, StillUpdatesSleepAndTightenTheBox)
{
    eWorld world;
    model.SetWorld(&world);
    B& body = bodies[0];
    // Filed, but never re-filed in a broadphase tree: only the box changes.
    body.m_flags = B::kFlagInBroadphase | B::kFlagNoCollision;
    const mOCS here = Frame(mVec3(1, 2, 3));
    controller.SetLocalToWorld(0, here, 20, false);
    ASSERT_FALSE(body.CheckFlags(B::kFlagAsleep));
    for (int still = 1; still <= 6; ++still)
    {
        body.m_linearVelocity = mVec3(1, 0, 0);
        controller.SetLocalToWorld(0, here, 20, false);
        EXPECT_EQ(body.m_linearVelocity, mVec3::Zero());
        EXPECT_TRUE(body.CheckFlags(B::kFlagAsleep));
        EXPECT_EQ(body.m_stillFrames, still);
        EXPECT_EQ(body.CheckFlags(B::kFlagTightBox), still >= 5) << still;
    }
    EXPECT_FLOAT_EQ(body.m_box.max.x, 1.5f) << "tight: no margin";

    const mOCS there = Frame(mVec3(4, 2, 3), 30.0f);
    controller.SetLocalToWorld(0, there, 20, true);
    EXPECT_TRUE(body.GetLocalToWorld() == there);
    EXPECT_EQ(body.m_linearVelocity, mVec3::Zero());
    EXPECT_EQ(body.m_angularVelocity, mVec3::Zero());
    EXPECT_TRUE(body.CheckFlags(B::kFlagAsleep));
    EXPECT_EQ(body.m_stillFrames, 7);

    body.m_stillFrames = 255;
    controller.SetLocalToWorld(0, there, 20, false);
    EXPECT_EQ(body.m_stillFrames, 0);
    model.SetWorld(nullptr); // the world goes before the fixture's model
}

// A body that never sleeps stays awake and keeps its loose box however long
// it stays still.
TEST_F(KeyframedController, NeverSleepingBodyNeverSleepsNorTightens)
{
    eWorld world;
    model.SetWorld(&world);
    B& body = bodies[0];
    body.m_flags = B::kFlagInBroadphase | B::kFlagNoCollision | B::kFlagNoStillSleep;
    for (int i = 0; i < 10; ++i)
        controller.SetLocalToWorld(0, Frame(mVec3(1, 0, 0)), 20, false);
    EXPECT_FALSE(body.CheckFlags(B::kFlagAsleep));
    EXPECT_FALSE(body.CheckFlags(B::kFlagTightBox));
    EXPECT_EQ(body.m_stillFrames, 9);
    model.SetWorld(nullptr); // the world goes before the fixture's model
}

// Body indices past the model's colliders are ignored or answer zeros;
// every body reports the identity frame, the origin and no mass.
TEST_F(KeyframedController, FixedAnswersAndBodiesOutsideTheModel)
{
    bodies[1].m_linearVelocity = mVec3(1, 2, 3);
    const mOCS before = bodies[1].GetLocalToWorld();
    for (int index : {-1, 2, 1000})
    {
        controller.SetLocalToWorld(index, Frame(mVec3(5, 5, 5)), 20, false);
        mVec3 v(9, 9, 9), w(9, 9, 9);
        controller.GetVelocity(index, &v, &w);
        EXPECT_EQ(v, mVec3::Zero());
        EXPECT_EQ(w, mVec3::Zero());
    }
    EXPECT_TRUE(bodies[1].GetLocalToWorld() == before);
    EXPECT_EQ(controller.GetNumSubObjects(), 2);

    mOCS frame;
    mVec3 position(1, 1, 1), inertia(1, 1, 1);
    float invMass = 1.0f;
    controller.GetLocalToWorld(1, &frame);
    controller.GetPosition(1, &position);
    controller.GetInvMass(1, &invMass, &inertia, mVec3(1, 1, 1));
    EXPECT_TRUE(frame == mOCS::Identity());
    EXPECT_EQ(position, mVec3::Zero());
    EXPECT_EQ(invMass, 0.0f);
    EXPECT_EQ(inertia, mVec3::Zero());
    mVec3 v, w;
    controller.GetVelocity(1, &v, &w);
    EXPECT_EQ(v, mVec3(1, 2, 3));
}

// The box and snap height measure the collider that the current shape's
// config names, and are empty and 0 without one.
TEST_F(KeyframedController, ColliderBoxAndSnapHeightOfTheNamedCollider)
{
    bodies[1].m_frame = Frame(mVec3(0, 3, 0.25f));
    model.ApplyLocalToWorld(Frame(mVec3(0, 0, 1)));
    controller.m_pTemplate = Template({"arm"});

    mBox box;
    controller.GetColliderAABB(&box, Frame(mVec3::Zero(), 90.0f));
    EXPECT_TRUE(box.min.ApproxEqual(mVec3(2.5f, -0.5f, -0.25f), 1e-5f));
    EXPECT_TRUE(box.max.ApproxEqual(mVec3(3.5f, 0.5f, 0.75f), 1e-5f));
    EXPECT_FLOAT_EQ(controller.GetColliderSnapHeight(), 1.25f);

    struct Case
    {
        const char* name;
        std::initializer_list<const char*> configs;
        int shape;
    };
    const Case missing[] = {{"no configs", {}, 0}, {"unknown collider", {"leg"}, 0}, {"shape past the end", {"arm"}, 1}};
    for (const Case& c : missing)
    {
        controller.m_pTemplate = Template(c.configs);
        controller.m_nCurrentShape = c.shape;
        controller.GetColliderAABB(&box, mOCS::Identity());
        EXPECT_TRUE(box.IsEmpty()) << c.name;
        EXPECT_EQ(controller.GetColliderSnapHeight(), 0.0f) << c.name;
    }
}
} // namespace eKeyframedControllerTest
