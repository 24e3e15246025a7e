/*
 * Checks how a rigid body derives its world box, when it keeps or recomputes that box, and how its
 * flags decide on integration. UpdateAABB builds the box from shape, frame, flags and velocity,
 * and SetPosition calls for a new one only if the body is filed in the broadphase, has a model in
 * a world and has left its present box. InvalidatePairs and ReduceVolume override that economy.
 */
#include "engine/physics/eRigidBodyState.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eBoxShape.h"

#include <gtest/gtest.h>

namespace eRigidBodyStateTest
{
using B = eRigidBodyState;

struct UnitBox
{
    UnitBox() { shape.m_halfExtents = mVec3(0.5f, 0.5f, 0.5f); }
    eBoxShape shape;
};

// The margin is 0.1 for simulated bodies and 0.4 for others. Velocity stretches the box on the
// side it points to by half its value, up to 3: 4 units/s gives 0.5 + 0.1 + 2 = 2.6, and 10
// units/s gives 3.6 instead of 5.6. Exact boxes and those of sleeping simulated bodies get
// neither.
TEST(RigidBodyBox, TightAsleepGrownByMarginAndSweptAlongTheVelocityUpToTheCap)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        mVec3 velocity;
        bool exact;
        mVec3 min, max;
        bool tight;
    };
    const Case cases[] = {
        {"asleep simulated", B::kFlagSimulated | B::kFlagAsleep, mVec3(4, 0, 0), false, mVec3(-0.5f), mVec3(0.5f),
         true},
        {"exact", B::kFlagSimulated, mVec3(4, 0, 0), true, mVec3(-0.5f), mVec3(0.5f), true},
        {"simulated", B::kFlagSimulated, mVec3::Zero(), false, mVec3(-0.6f), mVec3(0.6f), false},
        {"not simulated", 0, mVec3::Zero(), false, mVec3(-0.9f), mVec3(0.9f), false},
        {"asleep, not simulated", B::kFlagAsleep, mVec3::Zero(), false, mVec3(-0.9f), mVec3(0.9f), false},
        {"4 units/s", B::kFlagSimulated, mVec3(4, 0, 0), false, mVec3(-0.6f), mVec3(2.6f, 0.6f, 0.6f), false},
        {"10 units/s, capped", B::kFlagSimulated, mVec3(10, 0, 0), false, mVec3(-0.6f), mVec3(3.6f, 0.6f, 0.6f),
         false},
        {"backwards", B::kFlagSimulated, mVec3(0, -4, 0), false, mVec3(-0.6f, -2.6f, -0.6f), mVec3(0.6f), false},
    };
    UnitBox unit;
    for (const Case& c : cases)
    {
        B body;
        body.SetShape(&unit.shape);
        body.m_frame.position = mVec3(10, 20, 30);
        // The tight flag starts out opposite to the expected result, so UpdateAABB has to set it
        // in some cases and clear it in others.
        body.m_flags = c.flags | (c.tight ? 0 : B::kFlagTightBox);
        body.m_linearVelocity = c.velocity;
        body.UpdateAABB(c.exact);
        mVec3 lo, hi;
        lo.Add(c.min, mVec3(10, 20, 30));
        hi.Add(c.max, mVec3(10, 20, 30));
        EXPECT_TRUE(body.m_box.min.ApproxEqual(lo, 1e-5f)) << c.name;
        EXPECT_TRUE(body.m_box.max.ApproxEqual(hi, 1e-5f)) << c.name;
        EXPECT_EQ(body.CheckFlags(B::kFlagTightBox), c.tight) << c.name;
    }
}

TEST(RigidBodyBox, BoxIsKeptWhileTheBodyStaysInsideItAndOnlyForAFiledBody)
{
    UnitBox unit;
    eDynamicModel model;
    B body;
    body.SetShape(&unit.shape);
    body.m_pModel = &model;
    body.m_flags = B::kFlagSimulated | B::kFlagInBroadphase;

    body.SetPosition(mVec3(1, 0, 0));
    EXPECT_TRUE(body.m_box.IsEmpty()) << "the model is in no world";
    EXPECT_EQ(body.GetPosition(), mVec3(1, 0, 0));

    model.SetWorld(reinterpret_cast<eWorld*>(&model)); // any world; never read here
    body.SetPosition(mVec3(0, 0, 0));
    EXPECT_EQ(body.m_box.max.x, 0.6f);
    // The body itself now reaches 0.55, still within 0.6, so the box is kept. At 0.2 further down
    // it reaches 0.7, beyond 0.65, and the new box ends at 0.7 + 0.1 = 0.8.
    body.SetPosition(mVec3(0.05f, 0, 0));
    EXPECT_EQ(body.m_box.max.x, 0.6f) << "still inside the grown box";
    body.InvalidatePairs();
    body.SetPosition(mVec3(0.05f, 0, 0));
    EXPECT_FLOAT_EQ(body.m_box.max.x, 0.65f) << "recomputed after InvalidatePairs";
    body.SetPosition(mVec3(0.2f, 0, 0));
    EXPECT_FLOAT_EQ(body.m_box.max.x, 0.8f) << "moved out of it";
    body.ReduceVolume();
    EXPECT_FLOAT_EQ(body.m_box.max.x, 0.7f);
    EXPECT_TRUE(body.CheckFlags(B::kFlagTightBox));

    // The copy starts with the same box, so an unchanged maximum shows that SetPosition left it
    // alone.
    B outside(body);
    outside.m_flags &= ~B::kFlagInBroadphase;
    outside.SetPosition(mVec3(5, 0, 0));
    EXPECT_FLOAT_EQ(outside.m_box.max.x, 0.7f) << "not in the broadphase";
    // The stand-in world must not reach the model's destructor.
    model.SetWorld(nullptr);
}

TEST(RigidBodyState, CentreOfMassTurnsTheOffsetWithTheFrame)
{
    UnitBox unit;
    B body;
    body.SetShape(&unit.shape);
    body.m_frame.position = mVec3(1, 2, 3);
    body.m_frame.basis.SetAxisAngle(mVec3(0, 0, 1), 90.0f);
    mVec3 c;
    body.GetCenterOfMass(&c);
    EXPECT_EQ(c, mVec3(1, 2, 3)) << "no offset: the position";
    // A quarter turn about z takes the offset (1, 0, 0.5) to (0, 1, 0.5), and adding the position
    // gives (1, 3, 3.5). The body sees the new offset without another SetShape.
    unit.shape.m_centerOfMass = mVec3(1, 0, 0.5f);
    body.GetCenterOfMass(&c);
    EXPECT_TRUE(c.ApproxEqual(mVec3(1, 3, 3.5f), 1e-6f)) << c.x << " " << c.y << " " << c.z;
}

TEST(RigidBodyState, StartsAsleepAndIntegratesOnlyWhenSimulatedAndFree)
{
    B body;
    EXPECT_EQ(body.GetFlags(), B::kFlagAsleep);
    EXPECT_TRUE(body.m_box.IsEmpty());
    EXPECT_EQ(body.GetLocalToWorld(), mOCS::Identity());
    struct Case
    {
        uint32_t flags;
        bool integrated;
    };
    // Sleep does not rule out integration, but each of the last three flags does so even for a
    // simulated body.
    const Case cases[] = {{B::kFlagSimulated, true},
                          {B::kFlagSimulated | B::kFlagAsleep, true},
                          {0, false},
                          {B::kFlagSimulated | B::kFlagNoCollision, false},
                          {B::kFlagSimulated | B::kFlagNoIntegration, false},
                          {B::kFlagSimulated | B::kFlagExternallyControlled, false}};
    for (const Case& c : cases)
    {
        body.m_flags = c.flags;
        EXPECT_EQ(body.GetsPhysicsIntegration(), c.integrated) << std::hex << c.flags;
    }
    // Works on the flags left by the last case above, so the expected value depends on the order
    // of that table.
    body.SetFlagsOnOff(0x3, 0x1);
    EXPECT_EQ(body.GetFlags(), B::kFlagSimulated | B::kFlagExternallyControlled | 0x2);

    UnitBox unit;
    body.SetShape(&unit.shape);
    body.CacheCollisionMask();
    body.CacheHardSurface();
    EXPECT_EQ(body.m_cachedMaskBits, 0u) << "no model: no mask bits";
    EXPECT_TRUE(body.HasCachedHardSurface()) << "no surface set: hard";
}
} // namespace eRigidBodyStateTest
