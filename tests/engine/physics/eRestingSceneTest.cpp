/*
 * Drops a simulated box on a mesh floor and steps the physics until it settles and then sleeps.
 * The test files the box in the broadphase and its controller in the update list, so each
 * ePhysics::Update moves it. TearDown undoes both before the base fixture ends and the objects
 * die.
 */
#include "engine/physics/eBroadphase.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/platform/wii/eConfigWii.h"
#include "tests/engine/physics/CollisionQueryScene.h"
#include "tests/support/TestSimulatedController.h"

#include <gtest/gtest.h>

namespace eRestingSceneTest
{
using B = eRigidBodyState;

// A box dropped on a mesh floor through whole physics frames.
class RestingScene : public CollisionQueryFixture
{
protected:
    void SetUp() override
    {
        // The config and its pool size are set before the base set-up runs, and TearDown frees the
        // config only after the base has finished.
        config = std::make_unique<eConfigWii>();
        config->m_nPhysicsMemPoolBaseSize = 16 << 20;
        CollisionQueryFixture::SetUp();
        shape.m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
        shape.m_mass = 2.0f;
        shape.m_invMass = 0.5f;
        // A cube of side 1 and mass 2 has inertia 2 * (1 + 1) / 12 = 1/3 about each axis, hence 3.
        shape.m_invInertia = mVec3(3.0f, 3.0f, 3.0f);
    }
    void TearDown() override
    {
        if (controller && controller->IsInUpdateList())
            ePhysics::Get()->RemoveFromUpdateList(controller.get());
        for (auto& e : dynamics)
            for (B& b : e->bodies)
                broadphase->RemoveRigidBody(&b);
        CollisionQueryFixture::TearDown();
        config.reset();
    }

    std::unique_ptr<eConfigWii> config;
    eBoxShape shape;
    std::unique_ptr<TestSimulatedController> controller;
};

TEST_F(RestingScene, ADroppedBoxComesToRestAndItsIslandSleeps)
{
    auto floorMesh = ReadMesh(MeshFile::Build(MeshFile::Grid(4, 1.0f), 2));
    AddStatic(floorMesh.get(), [] {
        mOCS f = mOCS::Identity();
        f.position = mVec3(-2, -2, 0);
        return f;
    }());
    mOCS start = mOCS::Identity();
    start.position = mVec3(0.1f, -0.2f, 0.8f);
    auto& e = AddDynamic({{&shape, start, B::kFlagSimulated | B::kFlagHardSurface}});
    e.model.SetWorld(&world);
    B& box = e.bodies[0];
    controller = std::make_unique<TestSimulatedController>(&box, 1);
    controller->m_stepsForSleep = 20;
    controller->m_stillSpeed = 0.01f;
    ePhysics* physics = ePhysics::Get();
    physics->AddToUpdateList(controller.get());
    box.InvalidatePairs();
    broadphase->CheckRigidBody(&box);
    ASSERT_TRUE(box.m_flags & B::kFlagInBroadphase);

    int step = 0;
    // The first ten steps run whatever the speed, since a box that has barely begun to fall is
    // slow too. Reaching 120 means it never settled.
    for (; step < 10 || (step < 120 && box.m_linearVelocity.Length() >= 1e-3f); ++step)
        physics->Update(cTimeValue(20));
    EXPECT_LT(step, 120);
    EXPECT_NEAR(box.GetPosition().z, 0.5f, 0.02f);
    ASSERT_FALSE(controller->Contacts().empty());
    EXPECT_GT(controller->Contacts()[0].contact.m_impulse, 0.0f);

    for (int i = 0; i < 60 && !controller->IsSleeping(); ++i)
        physics->Update(cTimeValue(20));
    EXPECT_TRUE(controller->IsSleeping());
    EXPECT_TRUE(box.m_flags & B::kFlagAsleep);
}
} // namespace eRestingSceneTest
