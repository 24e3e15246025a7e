// Continuous collision of the simulated controller in a physics world with
// collision geometry: a sphere of radius 0.5 (inner radius 0.49) and a thin
// wall, one sheet of triangles in the plane x = 0 facing -x.
#include "engine/collision/eSphereShape.h"
#include "engine/controller/eContinuousContactInfo.h"
#include "engine/controller/eSimulatedContact.h"
#include "engine/controller/eSimulatedControllerConfig.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/world/eRoom.h"
#include "tests/engine/physics/CollisionQueryScene.h"
#include "tests/support/OneBodySimulatedController.h"

#include <gtest/gtest.h>

#include <memory>

namespace eSimulatedControllerContinuousTest
{
using B = eRigidBodyState;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kRadius = 0.5f;

class ThinWall : public CollisionQueryFixture
{
protected:
    void SetUp() override
    {
        CollisionQueryFixture::SetUp();
        // A 16 m square sheet in x = 0: grid (u, v) goes to (0, v - 8, u - 8),
        // so the triangles face -x.
        std::vector<MeshFile::Triangle> soup = MeshFile::Grid(8, 2.0f);
        for (MeshFile::Triangle& t : soup)
            for (MeshFile::Vec& c : t.corners)
                c = {0.0f, c[1] - 8.0f, c[0] - 8.0f};
        wallMesh = ReadMesh(MeshFile::Build(soup, 8));
        wall = &AddStatic(wallMesh.get());

        ball.m_shapeRadius = kRadius;
        ball.m_mass = 1.0f;
        ball.m_invMass = 1.0f;
        ball.m_invInertia = mVec3(10.0f, 10.0f, 10.0f);
        ball.ComputeMinAxis();

        simTemplate.reset(cPoolNew<eSimulatedControllerTemplate>(&game.pool, nullptr));
        auto* config = cPoolNew<eSimulatedControllerConfig>(&game.pool, simTemplate.get());
        config->m_flags = eSimulatedControllerConfig::kFlagContactEvents;
        ASSERT_TRUE(simTemplate->m_configs.InsertAt(0, config));
    }
    void TearDown() override
    {
        for (auto& c : controllers)
        {
            if (c->IsInUpdateList())
                ePhysics::Get()->RemoveFromUpdateList(c.get());
            broadphase->RemoveRigidBody(c->m_state.m_pRigidBody);
            c->m_state.m_pRigidBody->m_pModel->SetPrimaryRoom(nullptr);
        }
        controllers.clear();
        simTemplate.reset();
        CollisionQueryFixture::TearDown();
    }

    // A ball at p, moving at v, of a model of its own in the room, driven by
    // a controller of its own that reports its continuous contacts.
    OneBodySimulatedController& Ball(const mVec3& p, const mVec3& v)
    {
        CollisionQueryTest::DynamicEntry& e =
            AddDynamic({{&ball, mOCS(p, mBasis::Identity()),
                         B::kFlagSimulated | B::kFlagHardSurface | B::kFlagReportContinuous | B::kFlagNoStillSleep}});
        e.model.SetPrimaryRoom(&room);
        eRigidBodyState& body = e.bodies[0];
        body.m_linearVelocity = v;
        body.SetLastLocalToWorld(body.GetLocalToWorld());
        auto& c = *controllers.emplace_back(
            std::make_unique<OneBodySimulatedController>(&body, &e.model, simTemplate.get()));
        ePhysics::Get()->AddToUpdateList(&c);
        body.InvalidatePairs();
        broadphase->CheckRigidBody(&body);
        return c;
    }
    // Moves the ball's frame from `from` to `to` as one integrated step.
    static void Moved(eRigidBodyState& body, const mVec3& from, const mVec3& to)
    {
        body.SetLastLocalToWorld(mOCS(from, mBasis::Identity()));
        body.SetLocalToWorld(mOCS(to, mBasis::Identity()), true);
    }

    std::unique_ptr<eMeshShape> wallMesh, otherMesh;
    eStaticModel* wall = nullptr;
    eSphereShape ball;
    eRoom room;
    std::unique_ptr<eSimulatedControllerTemplate> simTemplate;
    std::vector<std::unique_ptr<OneBodySimulatedController>> controllers;
};

// A ball that went through the wall in one step is pulled back along its
// step to its time of impact plus a tenth of its inner radius, and keeps a
// hit whose normal faces it for the next step; one that moves away from
// the wall keeps its end frame and no hit.
TEST_F(ThinWall, PassedBallIsPulledBackToItsTimeOfImpact)
{
    OneBodySimulatedController& into = Ball(mVec3(-1, 0, 0), mVec3(120, 0, 0));
    eRigidBodyState& body = *into.m_state.m_pRigidBody;
    Moved(body, mVec3(-1, 0, 0), mVec3(1, 0, 0));
    into.CheckContinuousCollision(kDt);
    const float inner = ball.m_minAxis;
    EXPECT_NEAR(body.GetPosition().x, -inner + 0.1f * inner, 1e-4f) << "the sweep uses the inner radius";
    EXPECT_EQ(body.GetPosition().y, 0.0f);
    ASSERT_EQ(into.GetNumContinuousHits(), 1);
    const eContinuousContactInfo& hit = *into.GetContinuousHits();
    EXPECT_EQ(hit.m_pBody, &body);
    EXPECT_EQ(hit.m_pOtherBody, nullptr);
    EXPECT_EQ(hit.m_hit.m_pGeom, wall);
    EXPECT_LT(hit.m_hit.m_normal.x, -0.99f);
    EXPECT_TRUE(into.HasContinuousHitObj(wall));

    body.m_linearVelocity = mVec3(-120, 0, 0);
    Moved(body, mVec3(-1, 0, 0), mVec3(1, 0, 0));
    into.CheckContinuousCollision(kDt);
    EXPECT_EQ(body.GetPosition().x, 1.0f);
    EXPECT_EQ(into.GetNumContinuousHits(), 0);
}

// Steps no longer than the inner radius less the depth of the body's
// contacts are not swept; a body asleep or outside every room is not swept
// either.
TEST_F(ThinWall, ShortStepsSleepersAndBodiesOutsideRoomsAreNotSwept)
{
    OneBodySimulatedController& c = Ball(mVec3(-0.8f, 0, 0), mVec3(120, 0, 0));
    eRigidBodyState& body = *c.m_state.m_pRigidBody;
    struct Case
    {
        float from, to, depth;
        uint32_t extraFlags;
        bool inRoom;
        bool swept;
    };
    const Case cases[] = {
        {-0.9f, -0.42f, 0.0f, 0, true, false},  // 0.48 < 0.49
        {-0.9f, -0.4f, 0.0f, 0, true, true},    // 0.50 > 0.49
        {-0.9f, -0.42f, 0.02f, 0, true, true},  // 0.48 > 0.49 - 0.02
        {-1.0f, 1.0f, 0.0f, B::kFlagAsleep, true, false},
        {-1.0f, 1.0f, 0.0f, 0, false, false},
        {-1.0f, 1.0f, 0.0f, 0, true, true},
    };
    for (const Case& k : cases)
    {
        body.m_flags = (body.m_flags & ~B::kFlagAsleep) | k.extraFlags;
        body.m_pModel->SetPrimaryRoom(k.inRoom ? &room : nullptr);
        Moved(body, mVec3(k.from, 0, 0), mVec3(k.to, 0, 0));
        c.m_state.m_penetrationDepth = k.depth;
        c.CheckContinuousCollision(kDt);
        EXPECT_EQ(c.GetNumContinuousHits(), k.swept ? 1 : 0) << &k - cases;
        EXPECT_EQ(body.GetPosition().x != k.to, k.swept) << &k - cases;
    }
}

// The hit becomes a contact row at the next step and a contact of the
// ball's controller against the wall; removing the wall's geom drops what
// the controller keeps of it.
TEST_F(ThinWall, HitBecomesARowAndAContact)
{
    OneBodySimulatedController& c = Ball(mVec3(-1, 0, 0), mVec3(120, 0, 0));
    eRigidBodyState& body = *c.m_state.m_pRigidBody;
    Moved(body, mVec3(-1, 0, 0), mVec3(1, 0, 0));
    c.CheckContinuousCollision(kDt);
    ASSERT_EQ(c.GetNumContinuousHits(), 1);

    eConstraintSolver* solver = ePhysics::Get()->GetSolver();
    solver->Clear();
    c.GenerateContinuousContacts(solver, kDt);
    ASSERT_EQ(c.GetNumContacts(), 1);
    const eSimulatedContact& contact = *c.GetContacts();
    EXPECT_EQ(contact.m_pOtherGeom, wall);
    EXPECT_GT(contact.m_normal.x, 0.99f);
    EXPECT_FLOAT_EQ(contact.m_closingSpeed, 120.0f);
    EXPECT_NE(contact.m_pRows, nullptr);
    solver->Solve(ePhysics::kDefaultPasses, ePhysics::kDefaultPasses);
    // Stopped and thrown back by the wall's bounce (0.8 of the pair's 0.3).
    EXPECT_NEAR(body.m_linearVelocity.x, -0.24f * 120.0f, 1.0f);

    c.InvalidateCacheEntries(wall);
    EXPECT_EQ(c.GetNumContacts(), 0);
    EXPECT_EQ(c.GetNumContinuousHits(), 1) << "the hit is the ball's, not the wall's";
    c.RemoveContinuousHits(body.m_pModel);
    EXPECT_EQ(c.GetNumContinuousHits(), 0);
}

// A hit whose pair may not collide adds nothing, and the hits after it are
// still made into contacts: the ball collides with surface 0 only, the hit
// on the sheet of surface 1 comes first.
TEST_F(ThinWall, AHitThatMayNotCollideAddsNothingAndThePassGoesOn)
{
    std::vector<MeshFile::Triangle> soup = MeshFile::Grid(8, 2.0f);
    for (MeshFile::Triangle& t : soup)
    {
        for (MeshFile::Vec& c : t.corners)
            c = {2.0f, c[1] - 8.0f, c[0] - 8.0f};
        t.surface = 1;
    }
    otherMesh = ReadMesh(MeshFile::Build(soup, 8));
    eStaticModel& other = AddStatic(otherMesh.get());
    OneBodySimulatedController& c = Ball(mVec3(-1, 0, 0), mVec3(10, 0, 0));
    eRigidBodyState& body = *c.m_state.m_pRigidBody;
    body.m_collisionMask = 0x1;
    auto hit = [&](const eStaticModel& geom, int surface, float x) {
        auto* info = new (ePhysics::GetPool()) eContinuousContactInfo;
        info->m_hit.m_pGeom = &geom;
        info->m_hit.m_point = mVec3(x, 0, 0);
        info->m_hit.m_normal = mVec3(-1, 0, 0);
        info->m_hit.m_subShapeIndex = 0;
        info->m_hit.m_surface = geom.GetSurfaceProperty(surface);
        info->m_hit.m_collisionMask = geom.GetCollisionMask(surface);
        info->m_pBody = &body;
        info->m_ownSurface = body.m_pModel->GetSurfaceProperty(0);
        info->m_ownMask = body.m_pModel->GetCollisionMask(0);
        info->m_otherSurface = info->m_hit.m_surface;
        info->m_otherMask = info->m_hit.m_collisionMask;
        return info;
    };
    c.PushContinuousHit(hit(*wall, 0, 0.0f));
    c.PushContinuousHit(hit(other, 1, 2.0f));
    ASSERT_EQ(c.GetContinuousHits()->m_hit.m_pGeom, &other);

    eConstraintSolver* solver = ePhysics::Get()->GetSolver();
    solver->Clear();
    c.GenerateContinuousContacts(solver, kDt);
    ASSERT_EQ(c.GetNumContacts(), 1);
    EXPECT_EQ(c.GetContacts()->m_pOtherGeom, wall);
    c.RemoveContinuousHits(nullptr);
    EXPECT_EQ(c.GetContinuousHits(), nullptr);
}

// Whole frames: a ball fired at the wall at 600 m/s (10 m a step) never
// passes it, and comes back.
TEST_F(ThinWall, FastBallDoesNotPassTheWall)
{
    OneBodySimulatedController& c = Ball(mVec3(-3, 0, 0), mVec3(600, 0, 0));
    eRigidBodyState& body = *c.m_state.m_pRigidBody;
    float furthest = body.GetPosition().x;
    for (int frame = 0; frame < 10; ++frame)
    {
        ePhysics::Get()->Update(cTimeValue(20));
        furthest = mMax(furthest, body.GetPosition().x);
    }
    EXPECT_LT(furthest, 0.0f);
    EXPECT_LT(body.m_linearVelocity.x, 0.0f);
    EXPECT_LT(body.GetPosition().x, -kRadius);
}
} // namespace eSimulatedControllerContinuousTest
