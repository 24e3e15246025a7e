// A box on flat ground, held by contact, unembed and friction rows built by
// hand every step, moved by the controller double through whole frames.
#include "engine/world/eSurfacePropertyPair.h"
#include "tests/engine/physics/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ePhysicsSimulationTest
{
// Both impulse arrays are members because the rows are given their addresses, so the storage must
// outlive AddGroundRows. They also keep their values from one step to the next.
class BoxOnGround : public PhysicsWorldFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp must come first, since the world used below comes from it.
        PhysicsWorldFixture::SetUp();
        MakeBody(box, mVec3(0, 0, 0.5f));
        controller = std::make_unique<TestSimulatedController>(&box, 1);
        controller->m_addConstraints = [this](TestSimulatedController&, eConstraintSolver* s, float dt) {
            AddGroundRows(s, dt);
        };
        world->AddToUpdateList(controller.get());
    }
    void TearDown() override
    {
        // The controller leaves the list while the world still exists. Its memory goes later, when
        // the fixture's unique_ptr is destroyed.
        world->RemoveFromUpdateList(controller.get());
        PhysicsWorldFixture::TearDown();
    }

    // The four bottom corners against the plane z = 0.
    void AddGroundRows(eConstraintSolver* s, float dt)
    {
        const mVec3 up(0, 0, 1), zero = mVec3::Zero();
        eSolverRow* first = nullptr;
        uint16_t count = 0;
        mVec3 points[4];
        float depths[4];
        for (int i = 0; i < 4; ++i)
        {
            // Bit 0 of i picks the x side and bit 1 the y side: 0 is (-,-), 1 is (+,-), 2 is (-,+)
            // and 3 is (+,+).
            const mVec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, -0.5f);
            mVec3 p;
            p.Xform(corner, box.m_frame);
            points[i] = p;
            // Depth is positive below the plane: a corner at z = -0.002 has depth 0.002, while one
            // at z = 0.02 has depth -0.02 and gets no rows. The 0.01 margin keeps rows on corners
            // that hover just above the ground.
            depths[i] = -p.z;
            if (depths[i] < -0.01f)
            {
                // No row refers to this slot in this step, so an old impulse would otherwise stay
                // and be counted as load.
                normalImpulses[i] = 0.0f;
                continue;
            }
            const mVec3 onGround(p.x, p.y, 0.0f);
            eSolverRow* row = s->AddNonPenetrationConstraint(&box, nullptr, 0.0f, up, p, onGround, 0.0f,
                                                             &normalImpulses[i], 0, 1e9f, false);
            first = first ? first : row;
            ++count;
        }
        // A second loop adds the unembed rows after all the normal rows, because the friction call
        // below describes the normal rows by the first one and a count.
        for (int i = 0; i < 4; ++i)
            if (depths[i] >= -0.01f)
                s->AddUnembedConstraint(&box, nullptr, up, points[i], mVec3(points[i].x, points[i].y, 0), dt,
                                        depths[i], 0, false, true, -1.0f);
        if (count)
        {
            // The centre averages all four corners, even those skipped above. With no corner in
            // contact, first is null and no friction is added.
            mVec3 centre(0, 0, 0);
            for (const mVec3& p : points)
                centre.AddScaled(p, 0.25f);
            s->AddFrictionConstraint(&box, nullptr, zero, zero, &surfaces, up, centre, mVec3(centre.x, centre.y, 0),
                                     frictionImpulses, 0, 0.5f, first, count);
        }
    }

    eRigidBodyState box;
    std::unique_ptr<TestSimulatedController> controller;
    eSurfacePropertyPair surfaces; // friction 0.5
    float normalImpulses[4] = {};
    float frictionImpulses[3] = {};
};

TEST_F(BoxOnGround, RestsForSixHundredSteps)
{
    // Each frame of 20 time units runs two sub-steps of 1/60 s, so 300 frames make the 600 steps.
    for (int frame = 0; frame < 300; ++frame)
        world->Update(cTimeValue(20));
    EXPECT_NEAR(box.GetPosition().z, 0.5f, 0.01f);
    EXPECT_NEAR(box.GetPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(box.GetPosition().y, 0.0f, 1e-3f);
    EXPECT_LT(box.m_linearVelocity.Length(), 0.01f);
    EXPECT_LT(box.m_angularVelocity.Length(), 0.01f);
    EXPECT_GT(box.GetOrientation().up.z, 0.9999f);
    // Together the contacts carry the weight: m g dt per step.
    const float sum = normalImpulses[0] + normalImpulses[1] + normalImpulses[2] + normalImpulses[3];
    // The array holds the impulses of the last sub-step. For a mass of 2 that is 2 * 9.8 / 60 =
    // 0.327, with 2% allowed.
    EXPECT_NEAR(sum, 2.0f * 9.8f / 60.0f, 0.02f * 2.0f * 9.8f / 60.0f);
}

TEST_F(BoxOnGround, PushedSidewaysItSlowsAtMuTimesGravity)
{
    for (int frame = 0; frame < 10; ++frame) // settle
        world->Update(cTimeValue(20));
    box.m_linearVelocity.x = 2.0f;
    const float before = box.m_linearVelocity.x;
    world->Update(cTimeValue(20));
    // The start speed is read one frame after the push, so that frame is not part of the measured
    // slope.
    const float start = box.m_linearVelocity.x;
    const int frames = 9;
    for (int frame = 0; frame < frames; ++frame)
        world->Update(cTimeValue(20));
    // A frame lasts 1/30 s, so nine take 0.3 s and should cost 4.9 * 0.3 = 1.47 of speed. From 2.0
    // the box would stop after about 12 frames; a longer run would average in time at rest and
    // spoil the result.
    const float deceleration = (start - box.m_linearVelocity.x) / (frames / 30.0f);
    EXPECT_NEAR(deceleration, 0.5f * 9.8f, 0.02f * 0.5f * 9.8f) << "from " << before;
    EXPECT_GT(box.m_linearVelocity.x, 0.0f);
}

TEST_F(BoxOnGround, SameInputsGiveBitIdenticalBodies)
{
    auto run = [&] {
        // The box is reset in place because the controller holds its address. The assignment
        // replaces the whole state, so the controller pointer has to be set again below.
        box = eRigidBodyState();
        MakeBody(box, mVec3(0, 0, 0.51f));
        box.m_pController = controller.get();
        box.m_linearVelocity = mVec3(1.5f, -0.7f, 0.0f);
        box.m_angularVelocity = mVec3(0.0f, 0.0f, 2.0f);
        // Impulses outlast a step, so leftovers from the first run would be a different input to
        // the second.
        std::memset(normalImpulses, 0, sizeof normalImpulses);
        std::memset(frictionImpulses, 0, sizeof frictionImpulses);
        for (int frame = 0; frame < 60; ++frame)
            world->Update(cTimeValue(20));
        return box;
    };
    const eRigidBodyState first = run();
    const eRigidBodyState second = run();
    // Bit for bit: the three components of each vector (not the slot's
    // unused fourth word).
    auto same = [](const mVec3& a, const mVec3& b) { return std::memcmp(&a.x, &b.x, 3 * sizeof(float)) == 0; };
    EXPECT_TRUE(same(first.GetPosition(), second.GetPosition()));
    EXPECT_TRUE(same(first.m_frame.basis.right, second.m_frame.basis.right));
    EXPECT_TRUE(same(first.m_frame.basis.forward, second.m_frame.basis.forward));
    EXPECT_TRUE(same(first.m_frame.basis.up, second.m_frame.basis.up));
    EXPECT_TRUE(same(first.m_linearVelocity, second.m_linearVelocity));
    EXPECT_TRUE(same(first.m_angularVelocity, second.m_angularVelocity));
    // Two runs in which nothing moved would also match, so this checks that the box left its
    // starting point.
    EXPECT_NE(first.GetPosition(), mVec3(0, 0, 0.51f));
}
} // namespace ePhysicsSimulationTest
