// Contact events from the physics world's own contacts: a unit box of a
// model of its own, under gravity, on a static mesh floor; the pairs report
// their contacts to the box's simulated controller step by step.
#include "engine/collision/eBoxShape.h"
#include "engine/controller/eSimulatedContact.h"
#include "engine/controller/eSimulatedControllerConfig.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "engine/world/eRoom.h"
#include "tests/engine/physics/CollisionQueryScene.h"
#include "tests/support/OneBodySimulatedController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace eSimulatedControllerEventSceneTest
{
using B = eRigidBodyState;
using C = eSimulatedContact;
using E = eContactEvent;
constexpr float kDt = 1.0f / 60.0f;

class BoxOnFloor : public CollisionQueryFixture
{
protected:
    void SetUp() override
    {
        CollisionQueryFixture::SetUp();
        floorMesh = ReadMesh(MeshFile::Build(MeshFile::Grid(8, 2.0f), 8));
        floor = &AddStatic(floorMesh.get(), mOCS(mVec3(-8, -8, 0), mBasis::Identity()));
        cube.m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
        cube.m_mass = 2.0f;
        cube.m_invMass = 0.5f;
        cube.m_invInertia = mVec3(3.0f, 3.0f, 3.0f);
        cube.ComputeMinAxis();

        simTemplate.reset(cPoolNew<eSimulatedControllerTemplate>(&game.pool, nullptr));
        config = cPoolNew<eSimulatedControllerConfig>(&game.pool, simTemplate.get());
        config->m_flags = eSimulatedControllerConfig::kFlagContactEvents;
        ASSERT_TRUE(simTemplate->m_configs.InsertAt(0, config));

        // In the middle of a floor cell, just above it, falling.
        entry = &AddDynamic({{&cube, mOCS(mVec3(1, 1, 0.6f), mBasis::Identity()),
                              B::kFlagSimulated | B::kFlagHardSurface | B::kFlagReportContinuous |
                                  B::kFlagNoStillSleep}});
        entry->model.SetPrimaryRoom(&room);
        body = &entry->bodies[0];
        body->m_linearVelocity = mVec3(0, 0, -2);
        body->SetLastLocalToWorld(body->GetLocalToWorld());
        controller = std::make_unique<OneBodySimulatedController>(body, &entry->model, simTemplate.get());
        controller->m_acceleration = mVec3(0, 0, -ePhysics::Get()->GetGravity());
        ePhysics::Get()->AddToUpdateList(controller.get());
        body->InvalidatePairs();
        broadphase->CheckRigidBody(body);
    }
    void TearDown() override
    {
        ePhysics::Get()->RemoveFromUpdateList(controller.get());
        broadphase->RemoveRigidBody(body);
        entry->model.SetPrimaryRoom(nullptr);
        controller.reset();
        simTemplate.reset();
        CollisionQueryFixture::TearDown();
    }

    // One sub-step of the world; the (type, kind) of its events.
    std::vector<std::pair<int, int>> Step()
    {
        ePhysics* world = ePhysics::Get();
        world->ClearContactEvents();
        if (++ePhysics::s_nPhysicsFrame == 0)
            ePhysics::s_nPhysicsFrame = 1;
        world->Step(kDt);
        std::vector<std::pair<int, int>> events;
        for (int i = 0; i < world->GetNumContactEvents(); ++i)
        {
            const E& e = world->GetContactEvent(i);
            EXPECT_EQ(e.m_pGeom, &entry->model);
            EXPECT_EQ(e.m_pOtherGeom, floor);
            events.emplace_back(e.m_type, e.m_kind);
        }
        return events;
    }

    std::unique_ptr<eMeshShape> floorMesh;
    eStaticModel* floor = nullptr;
    eBoxShape cube;
    eRoom room;
    std::unique_ptr<eSimulatedControllerTemplate> simTemplate;
    eSimulatedControllerConfig* config = nullptr;
    CollisionQueryTest::DynamicEntry* entry = nullptr;
    eRigidBodyState* body = nullptr;
    std::unique_ptr<OneBodySimulatedController> controller;
};

using Events = std::vector<std::pair<int, int>>;

// The landing (and each bounce) is a begin-and-end impact; at rest the box
// sends nothing.
// Pushed, it slides: the change from rest holds only after 4 steps, then
// the sliding contact begins and continues every step. Lifted away, it ends
// after six missed steps.
TEST_F(BoxOnFloor, LandingSlidingAndLiftingMakeTheirEvents)
{
    // The landing and the few bounces after it: impacts only.
    Events all;
    for (int s = 0; s < 50; ++s)
        for (const auto& e : Step())
            all.push_back(e);
    ASSERT_FALSE(all.empty());
    for (const auto& e : all)
        EXPECT_EQ(e, std::make_pair(int(E::kTypeTouched), C::kKindImpact));
    for (int s = 0; s < 10; ++s)
        EXPECT_TRUE(Step().empty()) << "at rest " << s;
    EXPECT_NEAR(body->GetPosition().z, 0.5f, 0.02f);
    EXPECT_EQ(controller->GetNumContacts(), 1);

    body->m_linearVelocity.x = 3.0f;
    const Events none, begin{{E::kTypeStarted, C::kKindSliding}}, more{{E::kTypeContinuing, C::kKindSliding}};
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(Step(), none) << "push step " << s;
    EXPECT_EQ(Step(), begin);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(Step(), more) << "slide step " << s;

    body->SetLocalToWorld(mOCS(mVec3(1, 1, 5), mBasis::Identity()), true);
    body->SetLastLocalToWorld(body->GetLocalToWorld());
    body->m_linearVelocity = mVec3::Zero();
    controller->m_acceleration = mVec3::Zero();
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(Step(), none) << "lifted step " << s;
    EXPECT_EQ(Step(), (Events{{E::kTypeEnded, C::kKindSliding}}));
    EXPECT_EQ(controller->GetNumContacts(), 0);
}

// Without the config's event flag the box sends nothing and keeps no
// contact from step to step.
TEST_F(BoxOnFloor, WithoutTheEventFlagNothingIsKept)
{
    config->m_flags = 0;
    for (int s = 0; s < 30; ++s)
    {
        EXPECT_TRUE(Step().empty()) << s;
        EXPECT_EQ(controller->GetNumContacts(), 0) << s;
    }
    EXPECT_NEAR(body->GetPosition().z, 0.5f, 0.02f);
}
} // namespace eSimulatedControllerEventSceneTest
