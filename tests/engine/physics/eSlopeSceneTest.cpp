// Whole physics frames of cylinders placed exactly on sloped mesh floors,
// their caps flush with the triangles or their sides along them: the pairs
// sit on the boundary of touching, where the generic convex test must
// neither fault nor invent a deep contact that throws a body away.
#include "engine/collision/eCylinderShape.h"
#include "engine/platform/wii/eConfigWii.h"
#include "tests/engine/physics/CollisionQueryScene.h"
#include "tests/support/TestSimulatedController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace eSlopeSceneTest
{
using B = eRigidBodyState;
constexpr float kPi = 3.14159265f;

// The frame of a floor tilted by `slope` degrees about the horizontal axis
// at `heading` degrees, its origin at `centre`: local z is the floor's
// normal.
mOCS SlopeFrame(float slope, float heading, const mVec3& centre)
{
    const float h = heading * kPi / 180.0f;
    mBasis basis;
    basis.SetAxisAngle(mVec3(-std::sin(h), std::cos(h), 0), slope);
    return mOCS(centre, basis);
}

// A point of the slope's plane at (s, t) in its own axes, lifted along its
// normal.
mVec3 OnSlope(const mOCS& slope, float s, float t, float lift)
{
    mVec3 p = slope.position;
    p.AddScaled(slope.basis.right, s);
    p.AddScaled(slope.basis.forward, t);
    p.AddScaled(slope.basis.up, lift);
    return p;
}

class SlopeScene : public CollisionQueryFixture
{
protected:
    static constexpr int kFloors = 8;
    static constexpr int kBodies = 64;
    static constexpr float kRadius = 0.4f;
    static constexpr float kHalfHeight = 0.3f;

    void SetUp() override
    {
        config = std::make_unique<eConfigWii>();
        config->m_nPhysicsMemPoolBaseSize = 16 << 20;
        CollisionQueryFixture::SetUp();
        cylinder.m_radius = kRadius;
        cylinder.m_halfHeight = kHalfHeight;
        cylinder.m_mass = 1.0f;
        cylinder.m_invMass = 1.0f;
        cylinder.m_invInertia = mVec3(16.0f, 16.0f, 12.5f);
        // Floors of 5 to 25 degrees facing every way, each a grid of 2 m
        // cells whose triangles slope in the mesh's own coordinates.
        for (int k = 0; k < kFloors; ++k)
        {
            slopes[k] = SlopeFrame(5.0f + 20.0f * static_cast<float>(k) / (kFloors - 1), 45.0f * static_cast<float>(k),
                                   mVec3(60.0f * static_cast<float>(k), 0, 0));
            std::vector<MeshFile::Triangle> soup = MeshFile::Grid(8, 2.0f);
            for (MeshFile::Triangle& t : soup)
                for (MeshFile::Vec& c : t.corners)
                {
                    const mVec3 p = OnSlope(slopes[k], c[0] - 8.0f, c[1] - 8.0f, 0.0f);
                    c = {p.x, p.y, p.z};
                }
            floors[k] = ReadMesh(MeshFile::Build(soup, 16));
            AddStatic(floors[k].get());
        }
    }
    void TearDown() override
    {
        RemoveBodies();
        CollisionQueryFixture::TearDown();
        config.reset();
    }

    void RemoveBodies()
    {
        ePhysics* physics = ePhysics::Get();
        for (auto& c : controllers)
            if (physics && c->IsInUpdateList())
            {
                physics->RemoveFromUpdateList(c.get());
                broadphase->RemoveRigidBody(&c->Body(0));
            }
        controllers.clear();
    }

    // The bodies of one trial in a new physics world, in the storage of the
    // first trial's models.
    void Place(const std::vector<mOCS>& frames)
    {
        RemoveBodies();
        ASSERT_TRUE(RestartPhysics());
        for (size_t i = 0; i < frames.size(); ++i)
        {
            const std::vector<CollisionQueryTest::Collider> colliders = {
                {&cylinder, frames[i], B::kFlagSimulated | B::kFlagHardSurface}};
            CollisionQueryTest::DynamicEntry* e;
            if (i < entries.size())
            {
                e = entries[i];
                FileDynamic(*e, colliders);
            }
            else
            {
                e = &AddDynamic(colliders);
                e->model.SetWorld(&world);
                entries.push_back(e);
            }
            B& body = e->bodies[0];
            controllers.push_back(std::make_unique<TestSimulatedController>(&body, 1));
            ePhysics::Get()->AddToUpdateList(controllers.back().get());
            body.InvalidatePairs();
            broadphase->CheckRigidBody(&body);
        }
    }

    std::unique_ptr<eConfigWii> config;
    eCylinderShape cylinder;
    mOCS slopes[kFloors];
    std::unique_ptr<eMeshShape> floors[kFloors];
    std::vector<CollisionQueryTest::DynamicEntry*> entries;
    std::vector<std::unique_ptr<TestSimulatedController>> controllers;
};

TEST_F(SlopeScene, CylindersPlacedExactlyOnSlopesNeverJump)
{
    // A frame is 1/30 s: at rest on a slope a body gains at most g * dt of
    // speed in it; nothing should move further than a few centimetres.
    constexpr float kMaxMove = 0.05f;
    constexpr float kMaxSpeed = 1.0f;
    for (int trial = 0; trial < 200; ++trial)
    {
        std::mt19937 rng(static_cast<unsigned>(trial));
        std::uniform_real_distribution<float> jitter(-0.2f, 0.2f), angle(0, 360);
        const mOCS& slope = slopes[trial % kFloors];
        std::vector<mOCS> frames;
        for (int i = 0; i < kBodies; ++i)
        {
            const float s = 1.4f * static_cast<float>(i % 8 - 4) + 0.7f + jitter(rng);
            const float t = 1.4f * static_cast<float>(i / 8 - 4) + 0.7f + jitter(rng);
            mBasis turn;
            turn.SetAxisAngle(mVec3::ZAxis(), angle(rng));
            mOCS frame;
            if (i % 4 == 3)
            {
                // Lying on its side, its axis along the slope.
                mBasis side(mVec3(0, 0, 1), mVec3(0, 1, 0), mVec3(-1, 0, 0));
                mBasis local;
                local.Xform(side, turn);
                frame.basis.Xform(local, slope.basis);
                frame.position = OnSlope(slope, s, t, kRadius);
            }
            else
            {
                frame.basis.Xform(turn, slope.basis);
                frame.position = OnSlope(slope, s, t, kHalfHeight);
            }
            frames.push_back(frame);
        }
        Place(frames);
        ASSERT_EQ(worldFailures, 0);
        ePhysics* physics = ePhysics::Get();
        for (int frame = 0; frame < 4; ++frame)
        {
            std::vector<mVec3> before;
            for (auto& c : controllers)
                before.push_back(c->Body(0).GetPosition());
            physics->Update(cTimeValue(20));
            for (int i = 0; i < kBodies; ++i)
            {
                const B& body = controllers[static_cast<size_t>(i)]->Body(0);
                mVec3 moved;
                moved.Sub(body.GetPosition(), before[static_cast<size_t>(i)]);
                ASSERT_LT(moved.Length(), kMaxMove) << "trial " << trial << " frame " << frame << " body " << i;
                ASSERT_LT(body.m_linearVelocity.Length(), kMaxSpeed)
                    << "trial " << trial << " frame " << frame << " body " << i;
                ASSERT_LT(body.m_angularVelocity.Length(), 10.0f * kMaxSpeed)
                    << "trial " << trial << " frame " << frame << " body " << i;
            }
        }
    }
}
} // namespace eSlopeSceneTest
