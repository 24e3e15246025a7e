// Fluids acting on simulated bodies: buoyancy, the push of a tilted surface
// and drag of one sub-step against hand values, which fluids act in the
// force pass, and the ring of active movable fluids.
#include "engine/controller/eSimulatedController.h"

#include "engine/controller/eDynamicFluid.h"
#include "engine/controller/eDynamicFluidTemplate.h"
#include "engine/controller/eFluidVolume.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/world/eBspTree.h"
#include "tests/engine/controller/SimulatedModelFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace eSimulatedControllerFluidTest
{
using B = eRigidBodyState;
using C = eSimulatedController;
constexpr float kDt = 1.0f / 60.0f;
const mVec3 kGravity(0, 0, -9.8f);

// A box of fluid in world space from min to max whose top plane has the
// given normal through (0, 0, max.z).
void FillBoxHull(eBspTree& hull, const mVec3& min, const mVec3& max, const mVec3& top = mVec3(0, 0, 1))
{
    mVec3 n = top;
    n.Scale(1.0f / n.Length());
    hull.m_planes.SetSize(6, mPlane(mVec3::Zero(), 0.0f));
    hull.m_planes[0].Set(n, n.z * max.z);
    hull.m_planes[1].Set(mVec3(0, 0, -1), -min.z);
    hull.m_planes[2].Set(mVec3(1, 0, 0), max.x);
    hull.m_planes[3].Set(mVec3(-1, 0, 0), -min.x);
    hull.m_planes[4].Set(mVec3(0, 1, 0), max.y);
    hull.m_planes[5].Set(mVec3(0, -1, 0), -min.y);
    hull.m_nodes.SetSize(6, eBspNode{});
    for (int i = 0; i < 6; ++i)
    {
        hull.m_nodes[i].m_nPlane = static_cast<uint16_t>(i);
        hull.m_nodes[i].m_nBack = i < 5 ? static_cast<uint16_t>(i + 1) : eBspTree::kSolidLeaf;
        hull.m_nodes[i].m_nFront = eBspTree::kEmptyLeaf;
    }
}

class Fluids : public SimulatedModelFixture
{
protected:
    // One awake unit box of mass 5 at rest at p, its gravity left off so the
    // velocities show the fluid alone.
    C* OneBox(const mVec3& p)
    {
        AddBox("box", AddNode("n", 0, p));
        AddConfig("box", eSimulatedControllerConfig::kFlagNeverSleeps);
        model = &NewModel();
        C* sc = Start(*model);
        if (sc)
        {
            body = sc->GetState(0)->m_pRigidBody;
            sc->m_bGravityEnabled = false;
        }
        return sc;
    }
    // A fluid volume of the room (surface at top).
    eFluidVolume* RoomFluid(float top, float density = 1.0f, const mVec3& normal = mVec3(0, 0, 1), float drag = 0.0f)
    {
        auto* volume = cPoolNew<eFluidVolume>(&game.pool, &room);
        volume->m_pHull = cPoolNew<eBspTree>(&game.pool, volume);
        FillBoxHull(*volume->m_pHull, mVec3(-50, -50, -50), mVec3(50, 50, top), normal);
        volume->m_fDensity = density;
        volume->m_fDrag = drag;
        room.m_fluidVolumes.InsertAt(room.m_fluidVolumes.GetSize(), volume);
        return volume;
    }
    // The velocity one sub-step of the volume gives the resting body.
    mVec3 Kick(C* sc, const eFluidVolume* volume, const mVec3& gravity = kGravity)
    {
        body->m_linearVelocity = body->m_angularVelocity = mVec3::Zero();
        EXPECT_TRUE(sc->AddFluidForces(mOCS::Identity(), volume, body->GetLocalToWorld(), gravity, body->m_pShape,
                                       simulated, 0, kDt));
        return body->m_linearVelocity;
    }
    eDynamicModel* model = nullptr;
    B* body = nullptr;
};

// Whole, half and twice the gravity scale: k = 1.3 x 1 x 5 / 1 = 6.5, so
// the impulse is 9.8 x 6.5 / 60 = 1.0617 up (velocity: x 0.2).
TEST_F(Fluids, BuoyancyOfAUnitCube)
{
    ASSERT_TRUE(started);
    C* sc = OneBox(mVec3(0, 0, 0));
    ASSERT_NE(sc, nullptr);
    const eFluidVolume* deep = RoomFluid(10.0f);
    mVec3 v = Kick(sc, deep);
    EXPECT_NEAR(v.z * 5.0f, 9.8f * 6.5f / 60.0f, 1e-4f);
    EXPECT_NEAR(v.z * 5.0f, 1.0617f, 1e-4f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_LT(body->m_angularVelocity.Length(), 1e-6f) << "at the centre";

    // Half under: half the impulse, at the centre of the lower half, which
    // lies under the centre of mass, so no turn.
    room.m_fluidVolumes.SetSize(0);
    const eFluidVolume* half = RoomFluid(0.0f);
    v = Kick(sc, half);
    EXPECT_NEAR(v.z * 5.0f, 1.0617f / 2.0f, 1e-4f);
    EXPECT_LT(body->m_angularVelocity.Length(), 1e-6f);

    // Half under while tipped on its edge 0.3 to the side: the centre of
    // buoyancy is off the centre of mass and the body turns.
    mOCS frame = body->GetLocalToWorld();
    frame.position = mVec3(0, 0, 0.1f);
    frame.basis.SetAxisAngle(mVec3(1, 0, 0), 30.0f);
    body->SetLocalToWorld(frame, true);
    Kick(sc, half);
    EXPECT_GT(body->m_angularVelocity.Length(), 1e-3f);
    frame.basis = mBasis::Identity();
    frame.position = mVec3::Zero();
    body->SetLocalToWorld(frame, true);

    // Gravity scale 2 enters twice: four times the impulse.
    room.m_fluidVolumes.SetSize(0);
    deep = RoomFluid(10.0f);
    simulated->m_gravityScale = 2.0f;
    v = Kick(sc, deep, mVec3(0, 0, -19.6f));
    EXPECT_NEAR(v.z * 5.0f, 4.0f * 1.0617f, 1e-3f);
}

// Drag against the motion: the frontal area of the unit cube is 1, so at
// speed 1 the impulse is dt x 1 x 1 x 6.5 x 0.25; at speed 100 in a dense
// fluid it would reverse the body, and stops it instead.
TEST_F(Fluids, DragNeverExceedsMomentum)
{
    ASSERT_TRUE(started);
    C* sc = OneBox(mVec3(0, 0, 0));
    ASSERT_NE(sc, nullptr);
    const eFluidVolume* water = RoomFluid(10.0f);
    body->m_linearVelocity = mVec3(1, 0, 0);
    body->m_angularVelocity = mVec3::Zero();
    ASSERT_TRUE(sc->AddFluidForces(mOCS::Identity(), water, body->GetLocalToWorld(), mVec3::Zero(), body->m_pShape,
                                   simulated, 0, kDt));
    EXPECT_NEAR(body->m_linearVelocity.x, 1.0f - kDt * 6.5f * 0.25f * 0.2f, 1e-6f);

    const eFluidVolume* tar = RoomFluid(10.0f, 1000.0f, mVec3(0, 0, 1), 5.0f);
    body->m_linearVelocity = mVec3(100, 0, 0);
    ASSERT_TRUE(sc->AddFluidForces(mOCS::Identity(), tar, body->GetLocalToWorld(), mVec3::Zero(), body->m_pShape,
                                   simulated, 0, kDt));
    EXPECT_NEAR(body->m_linearVelocity.x, 0.0f, 1e-3f);
    EXPECT_GE(body->m_linearVelocity.x, -1e-3f) << "never reversed";
}

// A surface leaning toward +x pushes a moving body along +x by
// dt x (1 - u.n) x A x b^4; a level one does not.
TEST_F(Fluids, TiltedSurfacePushesAlongTheLevel)
{
    ASSERT_TRUE(started);
    C* sc = OneBox(mVec3(0, 0, 0));
    ASSERT_NE(sc, nullptr);
    const eFluidVolume* tilted = RoomFluid(10.0f, 1.0f, mVec3(0.1f, 0, 1));
    body->m_linearVelocity = mVec3(0, 0, 0.1f);
    body->m_angularVelocity = mVec3::Zero();
    ASSERT_TRUE(sc->AddFluidForces(mOCS::Identity(), tilted, body->GetLocalToWorld(), kGravity, body->m_pShape,
                                   simulated, 0, kDt));
    const double cosine = 1.0 / std::sqrt(1.01);
    const double b = -6.5;
    const double push = kDt * (1.0 - cosine) * 1.0 * b * b * b * b * 0.2;
    EXPECT_NEAR(body->m_linearVelocity.x, push, 1e-3 * push);
    EXPECT_NEAR(body->m_linearVelocity.y, 0.0f, 1e-5f);

    const eFluidVolume* level = RoomFluid(10.0f);
    body->m_linearVelocity = mVec3(0, 0, 0.1f);
    ASSERT_TRUE(sc->AddFluidForces(mOCS::Identity(), level, body->GetLocalToWorld(), kGravity, body->m_pShape,
                                   simulated, 0, kDt));
    EXPECT_EQ(body->m_linearVelocity.x, 0.0f);
}

// Outside the hull, or above the surface: false, nothing applied. A body
// that does not integrate or a shape without volume is in the fluid but
// takes nothing.
TEST_F(Fluids, AnswersWithoutForces)
{
    ASSERT_TRUE(started);
    C* sc = OneBox(mVec3(0, 0, 0));
    ASSERT_NE(sc, nullptr);
    const eFluidVolume* water = RoomFluid(-5.0f);
    const mOCS frame = body->GetLocalToWorld();
    body->m_linearVelocity = mVec3::Zero();
    EXPECT_FALSE(sc->AddFluidForces(mOCS::Identity(), water, frame, kGravity, body->m_pShape, simulated, 0, kDt));
    mOCS under = frame;
    under.position.z = -10.0f;
    body->SetFlagsOnOff(B::kFlagNoIntegration, 0);
    EXPECT_TRUE(sc->AddFluidForces(mOCS::Identity(), water, under, kGravity, body->m_pShape, simulated, 0, kDt));
    EXPECT_EQ(body->m_linearVelocity, mVec3::Zero());
    body->SetFlagsOnOff(0, B::kFlagNoIntegration);

    class NoVolume : public eBoxShape
    {
    public:
        using eBoxShape::eBoxShape;
        float GetVolume() const override { return 0.0f; }
    } empty(nullptr);
    empty.m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
    // Half under, so the shape's part under the surface has a volume while
    // the whole shape claims none.
    mOCS surface = frame;
    surface.position.z = -5.0f;
    EXPECT_TRUE(sc->AddFluidForces(mOCS::Identity(), water, surface, kGravity, &empty, simulated, 0, kDt));
    EXPECT_EQ(body->m_linearVelocity, mVec3::Zero());
    EXPECT_TRUE(std::isfinite(body->m_angularVelocity.x));
}

// The force pass: the first room volume that holds the body acts, and the
// first active movable fluid; a model in no room feels none of them.
TEST_F(Fluids, ForcePassTakesTheFirstOfEachKind)
{
    ASSERT_TRUE(started);
    C* sc = OneBox(mVec3(0, 0, 0));
    ASSERT_NE(sc, nullptr);
    const float one = 1.0617f * 0.2f;
    auto pass = [&] {
        body->m_linearVelocity = body->m_angularVelocity = mVec3::Zero();
        sc->AddExternalForces(kDt, 9.8f);
        return body->m_linearVelocity.z;
    };
    EXPECT_EQ(pass(), 0.0f);
    EXPECT_FALSE(sc->IsInFluid());

    RoomFluid(10.0f);
    RoomFluid(10.0f, 3.0f);
    EXPECT_NEAR(pass(), one, 1e-4f) << "the first room volume only";
    EXPECT_TRUE(sc->IsInFluid());

    eDynamicFluidTemplate tmpl;
    auto* fluid = cPoolNew<eDynamicFluid>(&game.pool, nullptr);
    ASSERT_NE(fluid, nullptr);
    fluid->SetTemplatePointer(&tmpl);
    fluid->Reset(&game.pool, true);
    fluid->SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    ASSERT_EQ(eDynamicFluid::s_pFirstDynamicFluid, fluid);
    // The second fluid's drag meets the speed the first gave.
    EXPECT_NEAR(pass(), 2.0f * one, 1e-3f) << "room and movable fluid";

    // The movable fluid moved away: the room's alone.
    mOCS far = mOCS::Identity();
    far.position = mVec3(30, 0, 0);
    fluid->SetLocalToWorld(far);
    EXPECT_NEAR(pass(), one, 1e-4f);
    fluid->SetLocalToWorld(mOCS::Identity());

    room.m_fluidVolumes.SetSize(0);
    EXPECT_NEAR(pass(), one, 1e-4f) << "the movable fluid alone";
    model->SetPrimaryRoom(nullptr);
    EXPECT_EQ(pass(), 0.0f) << "no room, no fluid at all";
    EXPECT_FALSE(sc->IsInFluid());
    delete fluid;
    EXPECT_EQ(eDynamicFluid::s_pFirstDynamicFluid, nullptr);

    C none;
    EXPECT_FALSE(none.IsInFluid());
}
} // namespace eSimulatedControllerFluidTest
