// Whole physics frames of scenes on a mesh floor: a pyramid of boxes that
// must stand, and a mixed heap that must repeat bit for bit.
#include "engine/collision/eCapsuleShape.h"
#include "engine/collision/eCompoundShape.h"
#include "engine/collision/eSphereShape.h"
#include "engine/platform/wii/eConfigWii.h"
#include "tests/engine/physics/CollisionQueryScene.h"
#include "tests/engine/physics/PhysicsSceneBodies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace eStackSceneTest
{
using B = eRigidBodyState;

mOCS At(const mVec3& p, const mVec3& axis = mVec3::ZAxis(), float degrees = 0.0f)
{
    mBasis basis;
    basis.SetAxisAngle(axis, degrees);
    return mOCS(p, basis);
}

// Gives the shape the mass properties of a solid of the mass and inertia
// diagonal.
void SetMass(eShape& shape, float mass, const mVec3& inertia)
{
    shape.m_mass = mass;
    shape.m_invMass = 1.0f / mass;
    shape.m_invInertia = mVec3(1.0f / inertia.x, 1.0f / inertia.y, 1.0f / inertia.z);
}

class StackScene : public CollisionQueryFixture
{
protected:
    void SetUp() override
    {
        // Room for the pyramid's 385 boxes and their rows.
        config = std::make_unique<eConfigWii>();
        config->m_nPhysicsMemPoolBaseSize = 32 << 20;
        config->m_nMaxSolverRows = 32768;
        config->m_nMaxSolverBodies = 1024;
        config->m_nMaxSolverIslands = 1024;
        CollisionQueryFixture::SetUp();
        cube.m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
        SetMass(cube, 2.0f, mVec3(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f));
        // A 16 m square floor of 2 m cells round the origin.
        floorMesh = ReadMesh(MeshFile::Build(MeshFile::Grid(8, 2.0f), 8));
        AddStatic(floorMesh.get(), At(mVec3(-8, -8, 0)));
        bodies = std::make_unique<PhysicsSceneBodies>(*this);
    }
    void TearDown() override
    {
        bodies.reset();
        CollisionQueryFixture::TearDown();
        config.reset();
    }

    // Every body anew from its start in a new physics world.
    void Restart()
    {
        bodies->Clear();
        ASSERT_TRUE(RestartPhysics());
        bodies->Restart();
    }

    // A compound of the sub-shapes with the mass properties, read as stored.
    const eCompoundShape* ReadCompound(const std::vector<CollisionFiles::SubShape>& subs, float mass,
                                       const mVec3& invInertia)
    {
        CollisionFiles::ShapeBase base;
        base.mass = mass;
        base.invMass = 1.0f / mass;
        base.invInertia = {invInertia.x, invInertia.y, invInertia.z};
        compound.reset(static_cast<eCompoundShape*>(eCompoundShape::New(&game.pool, nullptr)));
        auto file = OpenBlock([&](ObjectFileWriter& w) { CollisionFiles::CompoundBlock(w, base, subs); });
        EXPECT_TRUE(compound->Read(*file, nullptr));
        return compound.get();
    }

    std::unique_ptr<eConfigWii> config;
    std::unique_ptr<eCompoundShape> compound;
    eBoxShape cube;
    std::unique_ptr<eMeshShape> floorMesh;
    std::unique_ptr<PhysicsSceneBodies> bodies;
};

// The friction rows choose their directions afresh every step; their
// warm-started impulses must follow (a stack used to jitter and walk when
// last step's impulse was applied along this step's directions).
TEST_F(StackScene, ATenLevelPyramidStandsSixHundredSteps)
{
    for (const mVec3& centre : PyramidCentres(10, 0.02f))
        bodies->Add(&cube, At(centre));
    ASSERT_EQ(bodies->Count(), 385);
    const B& top = bodies->Body(bodies->Count() - 1);
    const mVec3 start = top.GetPosition();
    ASSERT_EQ(start.z, 9.5f);
    ePhysics* physics = ePhysics::Get();
    float worst = 0.0f;
    // Two steps a frame.
    for (int frame = 0; frame < 300; ++frame)
    {
        physics->Update(cTimeValue(20));
        mVec3 moved;
        moved.Sub(top.GetPosition(), start);
        worst = std::max(worst, moved.Length());
    }
    EXPECT_LT(worst, 0.01f);
    for (int i = 0; i < bodies->Count(); ++i)
        EXPECT_LT(bodies->Body(i).m_linearVelocity.Length(), 0.05f) << "box " << i;
}

// Every body's pose and velocities as bit patterns.
std::vector<uint32_t> Snapshot(const PhysicsSceneBodies& bodies)
{
    std::vector<uint32_t> bits;
    auto put = [&](const mVec3& v) {
        for (float f : {v.x, v.y, v.z})
        {
            uint32_t u;
            std::memcpy(&u, &f, sizeof u);
            bits.push_back(u);
        }
    };
    for (int i = 0; i < bodies.Count(); ++i)
    {
        const B& b = bodies.Body(i);
        put(b.m_frame.position);
        put(b.m_frame.basis.right);
        put(b.m_frame.basis.forward);
        put(b.m_frame.basis.up);
        put(b.m_linearVelocity);
        put(b.m_angularVelocity);
    }
    return bits;
}

// Boxes (a stack and a tumbling one), spheres, lying capsules and a compound
// thrown together: stepped twice from the same start, in a new physics world
// each time, every frame repeats to the bit.
TEST_F(StackScene, AMixedHeapRepeatsBitForBit)
{
    eSphereShape ball;
    ball.m_shapeRadius = 0.4f;
    SetMass(ball, 1.0f, mVec3(0.064f, 0.064f, 0.064f));
    eCapsuleShape capsule;
    capsule.m_radius = 0.25f;
    capsule.m_halfLength = 0.5f;
    SetMass(capsule, 1.5f, mVec3(0.16f, 0.16f, 0.05f));
    using CollisionFiles::ShapeBase;
    auto part = [](float x, float y, float z) {
        ShapeBase b;
        b.position = {x, y, z};
        b.subShapeByte = 1;
        return b;
    };
    const eCompoundShape* dumbbell = ReadCompound(
        {{0x229, [&](ObjectFileWriter& w) { CollisionFiles::BoxBlock(w, part(-0.6f, 0, 0), {0.3f, 0.3f, 0.3f}); }},
         {0x229, [&](ObjectFileWriter& w) { CollisionFiles::BoxBlock(w, part(0.6f, 0, 0), {0.3f, 0.3f, 0.3f}); }},
         {0x228, [&](ObjectFileWriter& w) { CollisionFiles::SphereBlock(w, part(0, 0, 0.2f), 0.35f); }}},
        3.0f, mVec3(4.0f, 1.5f, 1.5f));
    ASSERT_EQ(dumbbell->GetNumSubShapes(), 3);

    const mVec3 x = mVec3::XAxis(), y = mVec3::YAxis(), z = mVec3::ZAxis();
    bodies->Add(&cube, At(mVec3(-0.55f, 0, 0.5f)));
    bodies->Add(&cube, At(mVec3(0.55f, 0, 0.5f)));
    bodies->Add(&cube, At(mVec3(0, 0.1f, 1.5f), z, 30.0f));
    bodies->Add(&cube, At(mVec3(1.5f, 1.5f, 2.5f), mVec3(1, 1, 0), 35.0f), mVec3(-1, 0, 0), mVec3(0, 2, 1));
    bodies->Add(&ball, At(mVec3(0.3f, 0.2f, 3.0f)));
    bodies->Add(&ball, At(mVec3(-3, -1, 0.4f)), mVec3(3, 0.5f, 0));
    bodies->Add(&ball, At(mVec3(-1.5f, 1.2f, 1.2f)), mVec3(0.5f, -1, 0));
    bodies->Add(&capsule, At(mVec3(-1.5f, 1.0f, 0.5f), x, 90.0f));
    bodies->Add(&capsule, At(mVec3(2, -1, 1.5f), y, 70.0f), mVec3(-2, 0.5f, 0), mVec3(1, 0, 0));
    bodies->Add(dumbbell, At(mVec3(0, -1.5f, 2.0f), x, 20.0f), mVec3(0, 1, 0), mVec3(0, 0, 3));

    constexpr int kFrames = 300;
    std::vector<std::vector<uint32_t>> first;
    ePhysics* physics = ePhysics::Get();
    for (int frame = 0; frame < kFrames; ++frame)
    {
        physics->Update(cTimeValue(20));
        first.push_back(Snapshot(*bodies));
    }
    // The heap did move and touch: the tumbling box came down and the
    // rolling ball left its place.
    EXPECT_LT(bodies->Body(3).GetPosition().z, 1.0f);
    EXPECT_GT(std::abs(bodies->Body(5).GetPosition().x + 3.0f), 1.0f);
    int reports = 0;
    for (int i = 0; i < bodies->Count(); ++i)
    {
        EXPECT_GT(bodies->Controller(i).m_contactReports, 0) << "body " << i << " never touched anything";
        reports += bodies->Controller(i).m_contactReports;
    }

    Restart();
    physics = ePhysics::Get();
    for (int frame = 0; frame < kFrames; ++frame)
    {
        physics->Update(cTimeValue(20));
        ASSERT_EQ(Snapshot(*bodies), first[static_cast<size_t>(frame)]) << "frame " << frame;
    }
    int again = 0;
    for (int i = 0; i < bodies->Count(); ++i)
        again += bodies->Controller(i).m_contactReports;
    EXPECT_EQ(again, reports);
}
} // namespace eStackSceneTest
