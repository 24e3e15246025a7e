// Biped controllers of real models in the real physics world on static
// triangle meshes: the cast volume, the ground probes, the rating of the
// contacts, the ground choice, the landing fix and the lifetime answers.
#include "core/cObject.h"
#include "engine/collision/eBoxShape.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/eSolverRow.h"
#include "tests/engine/controller/BipedScene.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace eSimulatedBipedControllerTest
{
using B = eRigidBodyState;
using C = eSimBipedContact;
using SBC = eSimulatedBipedController;
using Cfg = eSimulatedBipedControllerConfig;
constexpr float kTol = 1e-4f;

class BipedTest : public BipedScene, public ::testing::Test
{
protected:
    BipedTest()
    {
        writeFile = [this](const std::string& name, const std::vector<uint8_t>& bytes) { disc.Write(name, bytes); };
    }

    // A level floor 16 m square at height z, centred on the origin.
    eStaticModel* Floor(float z = 0.0f)
    {
        std::vector<MeshFile::Triangle> soup;
        Slope(&soup, 0.0f, 0.0f, 8.0f, z);
        return AddMesh(soup);
    }
    // Lowest and highest world z of the cast body's box shape.
    static void CastSpan(const SBC* c, float* bottom, float* top, mVec3* half)
    {
        const eBoxShape* box = c->GetCastShape();
        *half = box->m_halfExtents;
        const mVec3 centre = c->GetCastBody().GetLocalToWorld().position;
        *bottom = centre.z - half->z;
        *top = centre.z + half->z;
    }

    TempDisc disc;
};

// A config of version 2 holds no probe: such a biped has no cast volume and
// finds its ground through the solver's collision contacts only.
TEST_F(BipedTest, NoCastBipedStandsOnCollisionContacts)
{
    ASSERT_TRUE(started);
    ASSERT_NE(Floor(), nullptr);
    OneBox(0, 0.0f, 0.0f);
    SBC* c = NewBiped(mVec3(0, 0, 0.02f));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetCastShape(), nullptr);
    EXPECT_FALSE(c->GetCastBody().GetFlags() & B::kFlagInBroadphase);
    C found[SBC::kMaxCastContacts];
    int count = -1;
    EXPECT_FALSE(c->GetCastContacts(kDt, found, &count, SBC::kMaxCastContacts, true));
    EXPECT_EQ(count, 0);
    for (int s = 0; s < 30; ++s)
        Step();
    ASSERT_TRUE(c->IsOnGround());
    const C* ground = c->GetGroundContact();
    ASSERT_NE(ground, nullptr);
    EXPECT_FALSE(ground->m_flags & C::kFlagProbe);
    EXPECT_NEAR(ground->m_normal.z, -1.0f, 1e-3f);
    for (const C* r = c->GetBipedContacts(); r; r = r->m_pNext)
        EXPECT_FALSE(r->m_flags & C::kFlagProbe);
    EXPECT_FALSE(c->IsFalling());
}

// The cast box of each probe kind with castRadius 0.3 and probeDepth 0.2:
// it reaches from 0.3 above the lowest point down to its reach, and follows
// the root body after a step and after a snap.
TEST_F(BipedTest, CastBoxesHoldTheProbesReach)
{
    ASSERT_TRUE(started);
    ASSERT_NE(Floor(-5.0f), nullptr);
    struct Case
    {
        uint32_t flags;
        float halfWidth, height;
    };
    const Case cases[] = {{Cfg::kFlagRayCast, 0.05f, 0.5f},
                          {Cfg::kFlagSphereCast, 0.35f, 0.5f},
                          {Cfg::kFlagMultiCast, 0.35f, 0.7f}};
    for (const Case& k : cases)
        OneBox(k.flags);
    eDynamicModel& model = NewModel();
    for (int shape = 0; shape < 3; ++shape)
    {
        const Case& k = cases[shape];
        SCOPED_TRACE(shape);
        SBC* c = Biped(model);
        ASSERT_NE(c, nullptr);
        if (shape == 0)
        {
            ASSERT_TRUE(model.SetPhysicsController(SBC::Type()));
            model.ActivatePhysicsController(true);
        }
        else
        {
            ASSERT_TRUE(c->ChangeShape(shape, mVec3::Zero(), true));
        }
        ASSERT_TRUE(c->IsActivated());
        ASSERT_NE(c->GetCastShape(), nullptr);
        Place(c, mVec3(1, 2, 3));
        EXPECT_NEAR(c->m_footDepth, 0.5f, kTol);
        const eBoxShape* box = c->GetCastShape();
        EXPECT_STREQ(box->m_name.Get(), "Helper");
        EXPECT_EQ(box->m_mass, 0.0f);
        EXPECT_EQ(box->m_nodeIndex, -1);
        EXPECT_EQ(box->m_meshState, -1);
        const B& cast = c->GetCastBody();
        EXPECT_TRUE(cast.CheckFlags(B::kFlagSimulated | B::kFlagIgnoreSide | B::kFlagInBroadphase));
        EXPECT_FALSE(cast.GetFlags() & B::kFlagAsleep);
        EXPECT_EQ(cast.m_stateIndex, 0x62);
        EXPECT_EQ(cast.m_colliderIndex, 0x62);
        EXPECT_EQ(cast.m_pController, nullptr);
        EXPECT_EQ(cast.m_collisionMask, c->GetCollisionMask());

        float bottom, top;
        mVec3 half;
        CastSpan(c, &bottom, &top, &half);
        EXPECT_NEAR(half.x, k.halfWidth, kTol);
        EXPECT_NEAR(half.y, k.halfWidth, kTol);
        EXPECT_NEAR(2 * half.z, k.height, kTol);
        EXPECT_NEAR(top, 3.3f, kTol);
        EXPECT_NEAR(bottom, 3.3f - k.height, kTol);
        EXPECT_NEAR(cast.GetLocalToWorld().position.x, 1.0f, kTol);

        // Falling for a step, the box comes along.
        Step();
        const float lowest = c->GetRootBody()->GetPosition().z - 0.5f;
        EXPECT_LT(lowest, 3.0f);
        CastSpan(c, &bottom, &top, &half);
        EXPECT_NEAR(top, lowest + 0.3f, kTol);
        Place(c, mVec3(-2, 0, 1));
        CastSpan(c, &bottom, &top, &half);
        EXPECT_NEAR(top, 1.3f, kTol);
        EXPECT_NEAR(c->GetCastBody().GetLocalToWorld().position.x, -2.0f, kTol);
    }
    // Deactivated, the box is gone from the pool and the broadphase.
    SBC* c = Biped(model);
    c->Deactivate();
    EXPECT_EQ(c->GetCastShape(), nullptr);
    EXPECT_FALSE(c->GetCastBody().GetFlags() & B::kFlagInBroadphase);
}

// Where the probes reach: a ray from 0.3 above the lowest point to 0.2
// below it; beyond that only a multi-cast or an active clamp reaches, and
// then the hit is out of reach unless the clamp covers it.
TEST_F(BipedTest, ProbesReachAndMargins)
{
    ASSERT_TRUE(started);
    struct Case
    {
        const char* what;
        uint32_t flags;
        float clampDepth;
        float below; // the floor's depth below the lowest point
        int count;
        float margin;
        uint16_t reach; // 0x800 and 0x400 after rating
    };
    const Case cases[] = {
        {"ray at the depth", Cfg::kFlagRayCast, 0.0f, 0.2f, 1, 0.0f, 0},
        {"ray past the depth", Cfg::kFlagRayCast, 0.0f, 0.21f, 0, 0.0f, 0},
        {"ray, floor above the feet", Cfg::kFlagRayCast, 0.0f, -0.29f, 1, 0.49f, 0},
        {"ray, floor above the start", Cfg::kFlagRayCast, 0.0f, -0.31f, 0, 0.0f, 0},
        {"multi-cast past the depth", Cfg::kFlagMultiCast, 0.0f, 0.21f, 3, -0.01f, C::kFlagOutOfReach},
        {"clamped ray past the depth", Cfg::kFlagRayCast | Cfg::kFlagClamped, 0.05f, 0.21f, 1, -0.01f,
         C::kFlagOutOfReach | C::kFlagClampReach},
        {"clamped multi-cast, clamp too short", Cfg::kFlagMultiCast | Cfg::kFlagClamped, 0.005f, 0.21f, 3,
         -0.01f, C::kFlagOutOfReach},
    };
    ASSERT_NE(Floor(), nullptr);
    Cfg& config = OneBox(Cfg::kFlagRayCast);
    SBC* c = NewBiped(mVec3(0, 0, 1));
    ASSERT_NE(c, nullptr);
    for (int i = 0; i <= static_cast<int>(std::size(cases)); ++i)
    {
        // Each case's config, with its own cast box; the last has reach 0.
        const bool last = i == static_cast<int>(std::size(cases));
        config.m_bipedFlags = last ? Cfg::kFlagRayCast : cases[i].flags;
        config.m_clampDepth = last ? 0.0f : cases[i].clampDepth;
        config.m_probeDepth = last ? 0.0f : 0.2f;
        config.m_castRadius = last ? 0.0f : 0.3f;
        c->Deactivate();
        ASSERT_TRUE(c->Activate());
        Place(c, mVec3(0, 0, last ? 0.1f : cases[i].below));
        C found[SBC::kMaxCastContacts];
        int count = -1;
        if (i == static_cast<int>(std::size(cases)))
        {
            EXPECT_FALSE(c->GetCastContacts(kDt, found, &count, SBC::kMaxCastContacts, true)) << "reach 0";
            EXPECT_EQ(count, 0);
            continue;
        }
        const Case& k = cases[i];
        EXPECT_EQ(c->GetCastContacts(kDt, found, &count, SBC::kMaxCastContacts, true), k.count > 0) << k.what;
        ASSERT_EQ(count, k.count) << k.what;
        c->ComputeContactSupportability(found, count);
        for (int j = 0; j < count; ++j)
        {
            EXPECT_NEAR(found[j].m_probeMargin, k.margin, 2e-4f) << k.what;
            EXPECT_NEAR(found[j].m_point.z, 0.0f, 2e-4f) << k.what;
            EXPECT_NEAR(found[j].m_normal.z, -1.0f, kTol) << k.what;
            EXPECT_EQ(found[j].m_flags & (C::kFlagOutOfReach | C::kFlagClampReach), k.reach) << k.what;
            EXPECT_TRUE(found[j].CheckFlags(C::kFlagValid | C::kFlagRefreshed | C::kFlagProbe)) << k.what;
            EXPECT_FALSE(found[j].m_flags & C::kFlagSphere) << k.what;
            EXPECT_EQ(found[j].m_pBody, nullptr) << k.what;
        }
        // The multi-cast rays stand r ahead and behind along the model's
        // forward row.
        if (count == 3)
        {
            EXPECT_NEAR(std::fabs(found[1].m_point.y - found[2].m_point.y), 0.6f, 1e-3f) << k.what;
        }
    }
}

// Every ray checks the room left in the caller's array before appending.
TEST_F(BipedTest, RaysRespectTheArrayCapacity)
{
    ASSERT_TRUE(started);
    ASSERT_NE(Floor(), nullptr);
    OneBox(Cfg::kFlagMultiCast);
    SBC* c = NewBiped(mVec3(0, 0, 0.1f));
    ASSERT_NE(c, nullptr);
    C found[3];
    found[2].m_probeMargin = 42.0f;
    int count = 0;
    EXPECT_TRUE(c->GetCastContacts(kDt, found, &count, 2, true));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(found[2].m_probeMargin, 42.0f);
}

// A sphere-cast biped over a ledge: a sphere contact too steep to stand on
// sends the centre ray down too; a supporting one ends the probes.
TEST_F(BipedTest, SphereOverALedgeCastsTheCentreRay)
{
    ASSERT_TRUE(started);
    std::vector<MeshFile::Triangle> soup;
    Slope(&soup, -4.0f, 0.0f, 4.0f, 0.0f);  // upper floor, x < 0
    Slope(&soup, 4.0f, 0.0f, 4.0f, -0.15f); // lower floor, x > 0
    ASSERT_NE(AddMesh(soup), nullptr);
    OneBox(Cfg::kFlagSphereCast);
    SBC* c = NewBiped(mVec3(0.25f, 0, -0.1f));
    ASSERT_NE(c, nullptr);
    C found[SBC::kMaxCastContacts];
    int count = 0;
    ASSERT_TRUE(c->GetCastContacts(kDt, found, &count, SBC::kMaxCastContacts, true));
    ASSERT_EQ(count, 2);
    EXPECT_TRUE(found[0].m_flags & C::kFlagSphere);
    EXPECT_FALSE(found[0].m_flags & (C::kFlagSupporting | C::kFlagWallSupport));
    EXPECT_TRUE(found[0].m_flags & C::kFlagSlideSupport);
    EXPECT_FALSE(found[1].m_flags & C::kFlagSphere);
    // Every hit of a sphere-cast biped, rays included, is moved back by the
    // radius along the hit normal.
    EXPECT_NEAR(found[1].m_point.z, -0.15f - 0.3f, 1e-3f);
    EXPECT_NEAR(found[1].m_probeMargin, 0.2f - 0.05f, 1e-3f);

    Place(c, mVec3(-1.0f, 0, 0.1f));
    ASSERT_TRUE(c->GetCastContacts(kDt, found, &count, SBC::kMaxCastContacts, true));
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(found[0].CheckFlags(C::kFlagSphere | C::kFlagSupporting));
    // The sphere's contact point is its lowest point on the floor.
    EXPECT_NEAR(found[0].m_point.z, 0.0f, 1e-3f);
    EXPECT_NEAR(found[0].m_probeMargin, 0.1f, 1e-3f);
}

// Slopes of a triangle mesh: 40 degrees supports; 50 degrees is a slide
// support with gravity on and nothing without.
TEST_F(BipedTest, SlopesSupportOrSlide)
{
    ASSERT_TRUE(started);
    std::vector<MeshFile::Triangle> soup;
    Slope(&soup, 0.0f, 0.0f, 3.0f, 0.0f, 40.0f);
    Slope(&soup, 10.0f, 0.0f, 3.0f, 0.0f, 50.0f);
    ASSERT_NE(AddMesh(soup), nullptr);
    OneBox(Cfg::kFlagRayCast);
    SBC* c = NewBiped(mVec3(0, 0, 0.1f));
    ASSERT_NE(c, nullptr);
    c->GenerateExtraContacts(kDt);
    c->CheckGroundContacts();
    EXPECT_TRUE(c->IsOnGround());
    ASSERT_NE(c->GetGroundContact(), nullptr);
    EXPECT_TRUE(c->GetGroundContact()->CheckFlags(C::kFlagSupporting | C::kFlagGround | C::kFlagProbe));
    EXPECT_NEAR(c->m_upDirection.x, std::sin(40.0f * 0.017453292f), 1e-3f);
    EXPECT_EQ(c->GetNumBipedContacts(), 1);

    for (bool gravity : {true, false})
    {
        SCOPED_TRACE(gravity);
        c->m_bGravityEnabled = gravity;
        Place(c, mVec3(10, 0, 0.1f));
        EXPECT_EQ(c->GetNumBipedContacts(), 0); // the snap dropped them
        c->GenerateExtraContacts(kDt);
        c->CheckGroundContacts();
        EXPECT_FALSE(c->IsOnGround());
        EXPECT_EQ(c->GetGroundContact(), nullptr);
        const uint16_t sliding = SBC::kStateSupported | SBC::kStateSliding;
        EXPECT_EQ(c->m_bipedState & sliding, gravity ? sliding : 0);
        c->m_fallSpeed = 1.0f;
        EXPECT_EQ(c->IsSliding(), gravity);
        EXPECT_EQ(c->IsFalling(), !gravity);
        c->m_fallSpeed = 0.0f;
        EXPECT_FALSE(c->IsSliding());
        ASSERT_NE(c->GetBipedContacts(), nullptr);
        EXPECT_EQ(c->GetBipedContacts()->m_flags & (C::kFlagSupporting | C::kFlagSlideSupport),
                  gravity ? C::kFlagSlideSupport : 0);
    }
}

// Standing on another biped that is not walkable gives no support; when the
// ground comes from it anyway, as a wall-walk support, the biped is still
// not on the ground. A walkable one supports.
TEST_F(BipedTest, BipedUnderneath)
{
    ASSERT_TRUE(started);
    ASSERT_NE(Floor(), nullptr);
    biped->m_wallWalkMask = 0xFFFFFFFFu;
    OneBox(Cfg::kFlagRayCast);
    OneBox(Cfg::kFlagRayCast | Cfg::kFlagWallWalk);
    OneBox(Cfg::kFlagRayCast | Cfg::kFlagWalkableByBipeds);
    SBC* lower = NewBiped(mVec3(0, 0, 0));
    ASSERT_NE(lower, nullptr);
    EXPECT_TRUE(lower->GetRootBody()->CheckFlags(B::kFlagSimpleContacts));
    EXPECT_FALSE(lower->GetRootBody()->GetFlags() & B::kFlagBipedWalkable);
    SBC* upper = NewBiped(mVec3(0, 0, 1.1f));
    ASSERT_NE(upper, nullptr);
    upper->ChangeShape(1, mVec3::Zero(), false);
    Place(upper, mVec3(0, 0, 1.1f));
    ASSERT_EQ(upper->m_wallWalkMask, 0xFFFFFFFFu);

    // Plain: a slide support at most.
    ASSERT_TRUE(upper->ChangeShape(0, mVec3::Zero(), false));
    Place(upper, mVec3(0, 0, 1.1f));
    upper->GenerateExtraContacts(kDt);
    upper->CheckGroundContacts();
    ASSERT_NE(upper->GetBipedContacts(), nullptr);
    EXPECT_EQ(upper->GetBipedContacts()->m_pBody, lower->GetRootBody());
    EXPECT_FALSE(upper->GetBipedContacts()->m_flags & C::kFlagSupporting);
    EXPECT_FALSE(upper->IsOnGround());
    EXPECT_EQ(upper->m_bipedState & SBC::kStateOnGround, 0);

    // Wall walk: chosen, yet not on the ground.
    ASSERT_TRUE(upper->ChangeShape(1, mVec3::Zero(), false));
    Place(upper, mVec3(0, 0, 1.1f));
    upper->GenerateExtraContacts(kDt);
    upper->CheckGroundContacts();
    EXPECT_TRUE(upper->m_bipedState & SBC::kStateOnGround);
    EXPECT_FALSE(upper->IsOnGround());
    ASSERT_NE(upper->GetGroundContact(), nullptr);
    EXPECT_TRUE(upper->GetGroundContact()->m_flags & C::kFlagWallSupport);

    // A walkable biped underneath supports.
    ASSERT_TRUE(lower->ChangeShape(2, mVec3::Zero(), false));
    Place(lower, mVec3(0, 0, 0));
    EXPECT_TRUE(lower->GetRootBody()->GetFlags() & B::kFlagBipedWalkable);
    ASSERT_TRUE(upper->ChangeShape(0, mVec3::Zero(), false));
    Place(upper, mVec3(0, 0, 1.1f));
    upper->GenerateExtraContacts(kDt);
    upper->CheckGroundContacts();
    EXPECT_TRUE(upper->IsOnGround());
}

// Two equal collision records: the one nearer the head (the newer) is the
// ground. Removing the ground's geom clears the ground bits at once.
TEST_F(BipedTest, GroundChoiceAndRemovedGround)
{
    ASSERT_TRUE(started);
    eStaticModel* a = Floor(-4.0f);
    eStaticModel* b = Floor(-5.0f);
    ASSERT_TRUE(a && b);
    OneBox(0, 0.0f, 0.0f);
    SBC* c = NewBiped(mVec3(0, 0, 0));
    ASSERT_NE(c, nullptr);
    eSimulatedController::ContactReport r{};
    r.normal = mVec3(0, 0, -1);
    r.ownBody = c->GetRootBody();
    for (eStaticModel* geom : {a, b})
    {
        r.otherGeom = geom;
        c->AddContact(r);
    }
    ASSERT_EQ(c->GetNumBipedContacts(), 2);
    c->CheckGroundContacts();
    ASSERT_NE(c->GetGroundContact(), nullptr);
    EXPECT_EQ(c->GetGroundContact()->m_pOtherGeom, b);
    EXPECT_TRUE(c->GetBipedContacts()->m_flags & C::kFlagGround);
    EXPECT_FALSE(c->GetBipedContacts()->m_pNext->m_flags & C::kFlagGround);
    // Requested motion picks the record whose normal leans along it.
    r.otherGeom = a;
    r.normal = mVec3(0.1f, 0, -0.995f);
    c->AddContact(r); // refreshes a's record (within the match cosine)
    c->m_requestedVelocity = mVec3(3, 0, 0);
    c->CheckGroundContacts();
    EXPECT_EQ(c->GetGroundContact()->m_pOtherGeom, a);
    c->m_requestedVelocity = mVec3::Zero();

    c->m_bipedState |= SBC::kStateLandingFix;
    c->RemoveContacts(a);
    EXPECT_EQ(c->m_bipedState & (SBC::kStateOnGround | SBC::kStateSupported | SBC::kStateLandingFix), 0);
    EXPECT_EQ(c->GetGroundContact(), nullptr);
    EXPECT_EQ(c->GetNumBipedContacts(), 2);
    for (const C* rec = c->GetBipedContacts(); rec; rec = rec->m_pNext)
        EXPECT_EQ((rec->m_flags & C::kFlagValid) != 0, rec->m_pOtherGeom == b);
    // Not refreshed, the invalid record is pruned by the next step.
    Step();
    for (const C* rec = c->GetBipedContacts(); rec; rec = rec->m_pNext)
        EXPECT_NE(rec->m_pOtherGeom, a);
}

// Collision records keep up to four solver rows; soft ones keep none.
TEST_F(BipedTest, CollisionRecordsKeepTheirRows)
{
    ASSERT_TRUE(started);
    eStaticModel* a = Floor(-4.0f);
    ASSERT_NE(a, nullptr);
    OneBox(0, 0.0f, 0.0f);
    SBC* c = NewBiped(mVec3(0, 0, 0));
    ASSERT_NE(c, nullptr);
    eSolverRow rows[6];
    eSimulatedController::ContactReport r{};
    r.normal = mVec3(0, 0, -1);
    r.ownBody = c->GetRootBody();
    r.otherGeom = a;
    r.firstRow = rows;
    r.rowCount = 6;
    c->AddContact(r);
    ASSERT_EQ(c->GetNumBipedContacts(), 1);
    const C* rec = c->GetBipedContacts();
    ASSERT_EQ(rec->m_rowCount, 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(rec->m_rows[k], &rows[k]);
    // The same contact again keeps the record and its four rows.
    c->AddContact(r);
    EXPECT_EQ(c->GetNumBipedContacts(), 1);
    EXPECT_EQ(rec->m_rowCount, 4);
    // The step start clears the refresh and the rows; a refresh appends.
    c->PrePhysicsStep(kDt);
    EXPECT_EQ(rec->m_rowCount, 0);
    EXPECT_FALSE(rec->m_flags & C::kFlagRefreshed);
    r.rowCount = 2;
    c->AddContact(r);
    EXPECT_EQ(rec->m_rowCount, 2);
    EXPECT_TRUE(rec->m_flags & C::kFlagRefreshed);
    // A soft contact is a record of its own and keeps no rows.
    r.soft = true;
    c->AddContact(r);
    ASSERT_EQ(c->GetNumBipedContacts(), 2);
    EXPECT_TRUE(c->GetBipedContacts()->m_flags & C::kFlagSoft);
    EXPECT_EQ(c->GetBipedContacts()->m_rowCount, 0);
}

// The landing fix: a ray-cast biped that sank 0.1 into level ground after
// moving down 0.05 is lifted by 0.045; moving up or supported, untouched.
TEST_F(BipedTest, LandingFixLiftsASunkBody)
{
    ASSERT_TRUE(started);
    ASSERT_NE(Floor(), nullptr);
    OneBox(Cfg::kFlagRayCast | Cfg::kFlagFixLandingEmbed, 0.0f, 0.3f);
    SBC* c = NewBiped(mVec3(0, 0, -0.1f));
    ASSERT_NE(c, nullptr);
    B* body = c->GetRootBody();
    struct Case
    {
        const char* what;
        float lastZ; // the previous centre height; the centre is at 0.4
        bool supported;
        float lift;
    };
    const Case cases[] = {
        {"moved down", 0.45f, false, 0.045f},
        {"moved up", 0.35f, false, 0.0f},
        {"supported", 0.45f, true, 0.0f},
    };
    for (const Case& k : cases)
    {
        Place(c, mVec3(0, 0, -0.1f));
        body->SetLastLocalToWorld(mOCS(mVec3(0, 0, k.lastZ), mBasis::Identity()));
        if (k.supported)
            c->m_bipedState |= SBC::kStateSupported;
        c->CheckContinuousCollision(kDt);
        EXPECT_NEAR(body->GetPosition().z, 0.4f + k.lift, 1e-4f) << k.what;
        EXPECT_EQ((c->m_bipedState & SBC::kStateLandingFix) != 0, k.lift > 0) << k.what;
        if (k.lift > 0)
        {
            EXPECT_NEAR(c->m_groundContact.m_probeMargin, 0.1f - 0.045f, 1e-4f);
            float bottom, top;
            mVec3 half;
            CastSpan(c, &bottom, &top, &half);
            EXPECT_NEAR(top, 0.4f + 0.045f - 0.5f + 0.3f, 1e-4f);
            // The next step's start records the contact of the fix.
            c->GenerateContinuousContacts(ePhysics::Get()->GetSolver(), kDt);
            EXPECT_FALSE(c->m_bipedState & SBC::kStateLandingFix);
            ASSERT_EQ(c->GetNumBipedContacts(), 1);
            EXPECT_TRUE(c->GetBipedContacts()->CheckFlags(C::kFlagProbe | C::kFlagValid | C::kFlagRefreshed));
        }
        c->m_bipedState = 0;
    }
}

// A snap clears the ground bits, wakes the body and drops every contact.
// Activation answers as the simulated one does, and true when already
// active; a copy owns no contact or cast box of its source.
TEST_F(BipedTest, SnapActivationAndCopy)
{
    ASSERT_TRUE(started);
    ASSERT_NE(Floor(), nullptr);
    OneBox(Cfg::kFlagRayCast);
    AddBipedConfig(Cfg::kFlagRayCast, 0.2f, 0.3f, 0.0f, "nothing");
    SBC* c = NewBiped(mVec3(0, 0, 0.1f));
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->m_nPhysicsFlags & eSimulatedController::kFlagEventsAllowed);
    Step();
    ASSERT_TRUE(c->IsOnGround());
    ASSERT_GT(c->GetNumBipedContacts(), 0);
    c->m_bipedState |= SBC::kStateWasSupported | SBC::kStateSliding | SBC::kStateUpMotion;
    c->ForceSleepState(true, false);
    ASSERT_TRUE(c->IsSleeping());
    c->OnSnappedTo();
    EXPECT_FALSE(c->IsSleeping());
    EXPECT_EQ(c->m_bipedState, SBC::kStateUpMotion);
    EXPECT_EQ(c->GetNumBipedContacts(), 0);
    EXPECT_EQ(c->GetBipedContacts(), nullptr);
    EXPECT_EQ(c->GetNumContacts(), 0);

    EXPECT_TRUE(c->Activate()); // already active

    SBC copy;
    copy.AssignCopy(c);
    EXPECT_EQ(copy.GetCastShape(), nullptr);
    EXPECT_EQ(copy.GetBipedContacts(), nullptr);
    EXPECT_EQ(copy.m_footDepth, c->m_footDepth);

    // A config naming no collider: no body, and activation says so.
    c->Deactivate();
    EXPECT_FALSE(c->ChangeShape(1, mVec3::Zero(), false)); // only recorded
    EXPECT_EQ(c->GetCurrentShape(), 1);
    EXPECT_FALSE(c->Activate());
    EXPECT_FALSE(c->IsActivated());
    EXPECT_EQ(c->GetCastShape(), nullptr);

    // Reset takes the wall-walk mask and clears the flag bit again.
    biped->m_wallWalkMask = 0x30;
    c->m_nPhysicsFlags |= eSimulatedController::kFlagEventsAllowed;
    c->Reset(&game.pool, true);
    EXPECT_EQ(c->m_wallWalkMask, 0x30u);
    EXPECT_FALSE(c->m_nPhysicsFlags & eSimulatedController::kFlagEventsAllowed);
}

TEST_F(BipedTest, NameOfTheOwner)
{
    char name[cHandle::kNameCapacity];
    SBC lone;
    lone.GetName(name);
    EXPECT_STREQ(name, "SBC No Entity");
    ASSERT_TRUE(started);
    OneBox(Cfg::kFlagRayCast);
    eDynamicModel& model = NewModel();
    SBC* c = Biped(model);
    ASSERT_NE(c, nullptr);
    cObject owner;
    model.SetOwner(&owner);
    // Unnamed: the owner's type by its display name.
    c->GetName(name);
    EXPECT_EQ(std::string(name), (std::string("SBC ") + cObject::Type()->GetDisplayName()).substr(0, 39));
    owner.SetName("Hero");
    c->GetName(name);
    EXPECT_STREQ(name, "SBC Hero");
    // A long name is cut to the buffer.
    owner.SetName("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    c->GetName(name);
    EXPECT_EQ(std::strlen(name), static_cast<size_t>(cHandle::kNameCapacity - 1));
    EXPECT_EQ(std::strncmp(name, "SBC ABCDEF", 10), 0);
    model.SetOwner(nullptr);
}
} // namespace eSimulatedBipedControllerTest
