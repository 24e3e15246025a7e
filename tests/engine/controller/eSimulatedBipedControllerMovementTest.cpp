// Biped controllers of real models in the real physics world, moving under
// their requests: the drive limits, up motion and launching, the vertical
// bookkeeping, the facing and wall-walk turning, the mass and impulse
// answers, and walking, stepping, falling and landing on a mesh floor.
#include "engine/collision/eBoxShape.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/eSolverRow.h"
#include "engine/world/eSurfaceProperty.h"
#include "engine/world/eSurfacePropertyPair.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "tests/engine/controller/BipedScene.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace eSimulatedBipedControllerMovementTest
{
using B = eRigidBodyState;
using C = eSimBipedContact;
using SBC = eSimulatedBipedController;
using Cfg = eSimulatedBipedControllerConfig;
using Row = eSolverRow;

constexpr uint32_t kRayClamped = Cfg::kFlagRayCast | Cfg::kFlagClamped;
// A ray-cast biped of probe depth 0.2 stands this high over its ground.
constexpr float kStandHeight = 0.195f;

class BipedMoveTest : public BipedScene, public ::testing::Test
{
protected:
    BipedMoveTest()
    {
        writeFile = [this](const std::string& name, const std::vector<uint8_t>& bytes) { disc.Write(name, bytes); };
    }
    eStaticModel* Floor(float degrees = 0.0f)
    {
        std::vector<MeshFile::Triangle> soup;
        Slope(&soup, 0.0f, 0.0f, 8.0f, 0.0f, degrees);
        return AddMesh(soup);
    }
    // A ray-cast clamped biped standing on the level floor.
    SBC* Standing(int steps = 20)
    {
        if (!Floor())
            return nullptr;
        config = &OneBox(kRayClamped, 0.2f, 0.3f, 0.1f);
        SBC* c = NewBiped(mVec3(0, 0, kStandHeight));
        for (int s = 0; c && s < steps; ++s)
            Step();
        return c;
    }
    static float Lowest(const SBC* c) { return c->GetRootBody()->GetPosition().z - 0.5f; }
    static const mVec3& Velocity(const SBC* c) { return c->GetRootBody()->m_linearVelocity; }
    static float InvMass(const SBC* c) { return c->GetRootBody()->m_pShape->m_invMass; }

    // The rows the biped adds now, in the world's solver emptied first.
    struct Drives
    {
        const Row* planar = nullptr;
        const Row* vertical = nullptr; // the drive along gravity
        const Row* clamp = nullptr; // the clamp row
        const Row* contact = nullptr; // a non-penetration row
        int rows = 0;
        int corrections = 0;
    };
    static Drives AddRows(SBC* c)
    {
        eConstraintSolver* solver = ePhysics::Get()->GetSolver();
        solver->Clear();
        // The rows recorded in the last step went with the clearing.
        for (C* r = c->GetBipedContacts(); r; r = r->m_pNext)
            r->m_rowCount = 0;
        c->AddConstraints(solver, kDt);
        Drives d;
        d.rows = solver->GetNumVelocityRows();
        d.corrections = solver->GetNumCorrectionRows();
        mVec3 g;
        c->GetGravityDirection(&g);
        for (int i = 0; i < d.rows; ++i)
        {
            const Row* row = solver->GetVelocityRow(i);
            if (row->m_type == Row::kTypePlanar)
                d.planar = row;
            else if (row->m_type == Row::kTypeVelocity && row->GetMode() == Row::kModeFree)
                d.clamp = row;
            else if (row->m_type == Row::kTypeVelocity && row->GetMode() == Row::kModePositiveLimit)
                d.contact = row;
            else if (row->GetMode() == Row::kModeLimit && row->m_axis.Dot(g) > 0.9999f)
                d.vertical = row;
        }
        return d;
    }

    Cfg* config = nullptr;
    TempDisc disc;
};

// Walking along the floor: the requested speed at once (acceleration off),
// up the step by the probe rows, down it again held by the clamp, off the
// ledge falling, landing on the lower floor, and stopping on a zero request.
TEST_F(BipedMoveTest, WalksStepsFallsLandsAndStops)
{
    ASSERT_TRUE(started);
    ASSERT_NE(StepAndLedgeFloor(), nullptr);
    OneBox(kRayClamped, 0.2f, 0.3f, 0.1f);
    SBC* c = NewBiped(mVec3(-4.0f, 0, kStandHeight));
    ASSERT_NE(c, nullptr);
    c->SetBipedVelocity(mVec3(3, 0, 0), 0, 0);
    bool fell = false, groundedOverStepDown = true;
    int s = 0;
    for (; s < 400 && !(fell && c->IsOnGround()); ++s)
    {
        Step();
        const float x = c->GetRootBody()->GetPosition().x;
        if (s == 30)
        {
            EXPECT_TRUE(c->IsOnGround());
            EXPECT_NEAR(Velocity(c).x, 3.0f, 1e-3f);
            EXPECT_NEAR(Lowest(c), kStandHeight, 2e-3f);
        }
        if (x > kStepStart + 0.5f && x < kStepEnd - 0.1f)
        {
            EXPECT_NEAR(Lowest(c), kStandHeight + kStepHeight, 0.02f) << "on the step at " << x;
        }
        if (x > kStepEnd - 0.5f && x < kLedge - 0.6f)
            groundedOverStepDown = groundedOverStepDown && c->IsOnGround();
        if (x > kStepEnd + 0.5f && x < kLedge - 0.6f)
        {
            EXPECT_NEAR(Lowest(c), kStandHeight, 0.02f) << "down the step at " << x;
        }
        if (x > kLedge + 0.1f && !fell && c->IsFalling())
        {
            fell = true;
            EXPECT_FALSE(c->IsOnGround());
        }
    }
    EXPECT_TRUE(groundedOverStepDown) << "the clamp holds the biped to the lower side of the step";
    ASSERT_TRUE(fell);
    ASSERT_TRUE(c->IsOnGround()) << "landed after " << s << " steps";
    for (int k = 0; k < 20; ++k)
        Step();
    EXPECT_NEAR(Lowest(c), kLowerFloor + kStandHeight, 0.02f);
    EXPECT_NEAR(Velocity(c).x, 3.0f, 1e-3f);
    c->SetBipedVelocity(mVec3::Zero(), 0, 0);
    for (int k = 0; k < 10; ++k)
        Step();
    EXPECT_LT(Velocity(c).Length(), 1e-3f);
    EXPECT_TRUE(c->IsOnGround());
    EXPECT_FALSE(c->IsFalling());
}

// Without the clamp the same walk over the step down leaves the ground.
TEST_F(BipedMoveTest, WithoutTheClampTheStepDownIsAFall)
{
    ASSERT_TRUE(started);
    ASSERT_NE(StepAndLedgeFloor(), nullptr);
    OneBox(Cfg::kFlagRayCast, 0.2f, 0.3f, 0.0f);
    SBC* c = NewBiped(mVec3(kStepStart + 1.0f, 0, kStepHeight + kStandHeight));
    ASSERT_NE(c, nullptr);
    c->SetBipedVelocity(mVec3(3, 0, 0), 0, 0);
    bool left = false;
    for (int s = 0; s < 60; ++s)
    {
        Step();
        left = left || !c->IsOnGround();
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(c->IsOnGround());
}

// On a slope steeper than maxSlope (45) the biped slides: no planar drive.
TEST_F(BipedMoveTest, SlidesOnASteepSlope)
{
    ASSERT_TRUE(started);
    ASSERT_NE(Floor(50.0f), nullptr);
    // A slim body, so that its centre ray reaches the slope beneath it.
    AddBox("body", 0, mVec3(0.1f, 0.1f, 0.5f));
    OneBox(Cfg::kFlagRayCast, 0.2f, 0.3f);
    SBC* c = NewBiped(mVec3(0, 0, 0.1f));
    ASSERT_NE(c, nullptr);
    bool slid = false;
    for (int s = 0; s < 60; ++s)
    {
        Step();
        slid = slid || c->IsSliding();
    }
    EXPECT_TRUE(slid);
    EXPECT_FALSE(c->IsOnGround());
    // Sliding: the rows hold no planar drive.
    if (c->m_bipedState & SBC::kStateSliding)
    {
        EXPECT_EQ(AddRows(c).planar, nullptr);
    }
    EXPECT_GT(Velocity(c).x, 0.5f) << "down the slope toward +x";
    // Off the ground, each in-reach probe record gets its rows.
    EXPECT_NE(AddRows(c).contact, nullptr);
}

// The drive limits: max(1000, both limits) without limited acceleration;
// friction times the factor, raised to friction times planarLimit unless
// the config keeps its own limits. A row's limit is limit * dt / inverse mass.
TEST_F(BipedMoveTest, DriveLimits)
{
    ASSERT_TRUE(started);
    SBC* c = Standing();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->IsOnGround());
    struct Case
    {
        const char* what;
        bool acceleration;
        uint32_t extraFlags;
        float planarLimit, verticalLimit, pairFriction; // 0: no pair entry
        float limit;
    };
    const Case cases[] = {
        {"off, 5 and 2", false, 0, 5.0f, 2.0f, 0.0f, 1000.0f},
        {"off, 2000", false, 0, 2000.0f, 2.0f, 0.0f, 2000.0f},
        {"off, vertical 3000", false, 0, 5.0f, 3000.0f, 0.0f, 3000.0f},
        {"on, 10", true, 0, 10.0f, 0.0f, 0.0f, 2.0f},
        {"on, 20", true, 0, 20.0f, 0.0f, 0.0f, 2.0f},
        {"on, 50", true, 0, 50.0f, 0.0f, 0.0f, 5.0f},
        {"on, own limits, 500", true, Cfg::kFlagOwnDriveLimits, 500.0f, 0.0f, 0.0f, 2.0f},
        {"on, pair 0.5, 10", true, 0, 10.0f, 0.0f, 0.5f, 10.0f},
        {"on, pair 0.5, 40", true, 0, 40.0f, 0.0f, 0.5f, 20.0f},
    };
    // A table whose default pair governs every contact, installed for the
    // cases with a pair entry.
    eSurfacePropertyTable* const previous = eSurfacePropertyTable::s_pInstance;
    eSurfacePropertyTable table;
    auto* pair = new eSurfacePropertyPair(&table);
    table.m_defaultPair.Set(pair);
    for (const Case& k : cases)
    {
        config->m_bipedFlags = kRayClamped | k.extraFlags;
        pair->m_friction = k.pairFriction;
        eSurfacePropertyTable::s_pInstance = k.pairFriction > 0.0f ? &table : nullptr;
        c->EnableAcceleration(k.acceleration);
        c->SetBipedVelocity(mVec3(1, 0, 0), k.planarLimit, k.verticalLimit);
        c->UpdatePreSolve(kDt);
        const Drives d = AddRows(c);
        ASSERT_NE(d.planar, nullptr) << k.what;
        EXPECT_NEAR(d.planar->m_limit * InvMass(c) / kDt, k.limit, k.limit * 1e-5f) << k.what;
        EXPECT_EQ(d.vertical, nullptr) << k.what;
    }
    eSurfacePropertyTable::s_pInstance = previous;
}
// Up motion with an upward request of 3 (R = -3 along gravity): standing,
// the drive along gravity aims at g * (-3 + the support's speed along g),
// 0 on the static floor; in the air at g * (-3). achievedVerticalSpeed stays
// in [-3, 0]; the launch bit lives exactly one step, the one in which the
// support is lost while rising as requested, even with up motion switched
// off in that step.
TEST_F(BipedMoveTest, UpMotionAndTheLaunch)
{
    ASSERT_TRUE(started);
    SBC* c = Standing();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->IsOnGround());
    c->EnableUpMotion(true);
    c->SetBipedVelocity(mVec3(0, 0, 3), 0, 0);
    c->UpdatePreSolve(kDt);
    EXPECT_FLOAT_EQ(c->m_requestedVerticalSpeed, -3.0f);
    Drives d = AddRows(c);
    ASSERT_NE(d.vertical, nullptr);
    EXPECT_NEAR(d.vertical->m_target, -3.0f, 1e-5f);
    EXPECT_NEAR(d.vertical->m_limit * InvMass(c) / kDt, 1000.0f, 1e-2f);

    int launches = 0, launchStep = -1, airborneStep = -1;
    for (int s = 0; s < 40; ++s)
    {
        // Switched off in the step the support goes: the launch still
        // drives along gravity.
        if (s > 0 && !(c->m_bipedState & SBC::kStateSupported) && launches == 0)
            c->EnableUpMotion(false);
        Step();
        EXPECT_GE(c->m_achievedVerticalSpeed, -3.0f) << s;
        EXPECT_LE(c->m_achievedVerticalSpeed, 0.0f) << s;
        if (c->m_bipedState & SBC::kStateLaunched)
        {
            ++launches;
            launchStep = s;
            EXPECT_FALSE(c->m_bipedState & SBC::kStateSupported);
            EXPECT_TRUE(c->m_bipedState & SBC::kStateWasSupported);
        }
        if (airborneStep < 0 && !c->IsOnGround())
            airborneStep = s;
        if (launchStep >= 0 && s == launchStep + 1)
        {
            EXPECT_FALSE(c->m_bipedState & SBC::kStateLaunched) << "cleared in the next step";
        }
    }
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(launchStep, airborneStep);
    EXPECT_GT(Lowest(c), kStandHeight + 0.2f) << "it rose";

    // In the air with up motion on, the drive aims at g * (-3).
    c->EnableUpMotion(true);
    c->UpdatePreSolve(kDt);
    ASSERT_FALSE(c->IsOnGround());
    d = AddRows(c);
    ASSERT_NE(d.vertical, nullptr);
    EXPECT_NEAR(d.vertical->m_target, -3.0f, 1e-5f);
}

// The target speed along gravity: standing the request plus the support's
// (0 on the static floor); in the air in up motion the request alone;
// otherwise the fall speed.
TEST_F(BipedMoveTest, TargetVerticalSpeedByState)
{
    ASSERT_TRUE(started);
    SBC* c = Standing();
    ASSERT_NE(c, nullptr);
    c->EnableUpMotion(true);
    c->SetBipedVelocity(mVec3(1, 0, 3), 0, 0);
    c->UpdatePreSolve(kDt);
    ASSERT_TRUE(c->IsOnGround());
    EXPECT_FLOAT_EQ(c->m_targetVerticalSpeed, -3.0f);
    Place(c, mVec3(0, 0, 3));
    c->UpdatePreSolve(kDt);
    ASSERT_FALSE(c->IsOnGround());
    EXPECT_FALSE(c->m_bipedState & SBC::kStateLaunched);
    EXPECT_FLOAT_EQ(c->m_targetVerticalSpeed, -3.0f);
    c->EnableUpMotion(false);
    c->m_fallSpeed = 1.5f;
    c->UpdatePreSolve(kDt);
    EXPECT_FLOAT_EQ(c->m_targetVerticalSpeed, 1.5f);
    EXPECT_EQ(AddRows(c).vertical, nullptr);
    // After the solve: R + (v . g - target), clamped to [R, 0].
    c->GetRootBody()->m_linearVelocity = mVec3(0, 0, -2.0f); // v . g = 2
    c->UpdatePostSolve(kDt);
    EXPECT_FLOAT_EQ(c->m_achievedVerticalSpeed, -3.0f + (2.0f - 1.5f));
    c->GetRootBody()->m_linearVelocity = mVec3(0, 0, -5.0f);
    c->UpdatePostSolve(kDt);
    EXPECT_FLOAT_EQ(c->m_achievedVerticalSpeed, 0.0f);
    c->GetRootBody()->m_linearVelocity = mVec3(0, 0, 5.0f);
    c->UpdatePostSolve(kDt);
    EXPECT_FLOAT_EQ(c->m_achievedVerticalSpeed, -3.0f);
    // A downward request clamps to [0, R].
    c->SetBipedVelocity(mVec3(0, 0, -2), 0, 0);
    c->UpdatePreSolve(kDt);
    c->GetRootBody()->m_linearVelocity = mVec3(0, 0, -10.0f);
    c->UpdatePostSolve(kDt);
    EXPECT_FLOAT_EQ(c->m_achievedVerticalSpeed, 2.0f);
}

// A purely vertical request on level ground with up motion off lifts
// nothing: no drive along gravity, and the planar target lies in the
// ground's plane. A request without a vertical part gives an achieved
// vertical speed of 0, standing and falling.
TEST_F(BipedMoveTest, VerticalRequestWithoutUpMotionDoesNotLift)
{
    ASSERT_TRUE(started);
    SBC* c = Standing();
    ASSERT_NE(c, nullptr);
    c->SetBipedVelocity(mVec3(0, 0, 3), 0, 0);
    c->UpdatePreSolve(kDt);
    const Drives d = AddRows(c);
    EXPECT_EQ(d.vertical, nullptr);
    ASSERT_NE(d.planar, nullptr);
    EXPECT_NEAR(d.planar->m_planarTarget.Length(), 0.0f, 1e-6f);
    for (int s = 0; s < 30; ++s)
        Step();
    EXPECT_NEAR(Lowest(c), kStandHeight, 2e-3f);
    EXPECT_LT(Velocity(c).Length(), 1e-3f);
    EXPECT_TRUE(c->IsOnGround());
    EXPECT_LE(c->m_achievedVerticalSpeed, 0.0f);

    c->SetBipedVelocity(mVec3(2, 1, 0), 0, 0);
    for (int s = 0; s < 10; ++s)
    {
        Step();
        EXPECT_EQ(c->m_achievedVerticalSpeed, 0.0f);
    }
    Place(c, mVec3(0, 0, 3));
    for (int s = 0; s < 10; ++s)
    {
        Step();
        EXPECT_EQ(c->m_achievedVerticalSpeed, 0.0f);
        // The fall speed is taken before the step's velocity integration.
        EXPECT_EQ(c->IsFalling(), s > 0) << s;
    }
}

// The speeding-up and slowing-down bits, and the deceleration factor: a
// biped running at 3 asked to stop slows down; asked to go faster speeds up.
TEST_F(BipedMoveTest, SpeedingUpAndSlowingDown)
{
    ASSERT_TRUE(started);
    SBC* c = Standing();
    ASSERT_NE(c, nullptr);
    config->m_accelerationFactor = 30.0f;
    config->m_decelerationFactor = 10.0f;
    // No pair values: defaultFriction (0.1).
    eSurfacePropertyTable* const previous = eSurfacePropertyTable::s_pInstance;
    eSurfacePropertyTable::s_pInstance = nullptr;
    c->EnableAcceleration(true);
    c->SetBipedVelocity(mVec3(3, 0, 0), 0, 0);
    c->UpdatePreSolve(kDt);
    EXPECT_TRUE(c->m_bipedState & SBC::kStateSpeedingUp);
    EXPECT_FALSE(c->m_bipedState & SBC::kStateSlowingDown);
    Drives d = AddRows(c);
    ASSERT_NE(d.planar, nullptr);
    EXPECT_NEAR(d.planar->m_limit * InvMass(c) / kDt, 3.0f, 1e-4f); // 0.1 * 30
    c->GetRootBody()->m_linearVelocity = mVec3(3, 0, 0);
    c->SetBipedVelocity(mVec3::Zero(), 0, 0);
    c->UpdatePreSolve(kDt);
    EXPECT_TRUE(c->m_bipedState & SBC::kStateSlowingDown);
    EXPECT_FALSE(c->m_bipedState & SBC::kStateSpeedingUp);
    d = AddRows(c);
    ASSERT_NE(d.planar, nullptr);
    EXPECT_NEAR(d.planar->m_limit * InvMass(c) / kDt, 1.0f, 1e-4f); // 0.1 * 10
    // A change of at most 0.1 on every axis counts as speeding up.
    c->GetRootBody()->m_linearVelocity = mVec3(0.05f, 0, 0);
    c->UpdatePreSolve(kDt);
    EXPECT_TRUE(c->m_bipedState & SBC::kStateSpeedingUp);
    // Without limited acceleration the bits keep their values.
    c->EnableAcceleration(false);
    c->GetRootBody()->m_linearVelocity = mVec3(3, 0, 0);
    c->UpdatePreSolve(kDt);
    EXPECT_TRUE(c->m_bipedState & SBC::kStateSpeedingUp);
    EXPECT_FALSE(c->m_bipedState & SBC::kStateSlowingDown);
    eSurfacePropertyTable::s_pInstance = previous;
}

// The body's basis is the HPR basis of the request at once, whatever the
// change of heading, composed with the transposed root offset.
TEST_F(BipedMoveTest, FacingTakesTheRequestAtOnce)
{
    ASSERT_TRUE(started);
    SBC* c = Standing();
    ASSERT_NE(c, nullptr);
    for (const mVec3& hpr : {mVec3(179, 0, 0), mVec3(-90, 0, 0), mVec3(45, 10, -5), mVec3(0, 0, 0)})
    {
        c->SetBipedHPR(hpr, false);
        Step();
        mBasis want;
        want.SetHPR(hpr);
        const mBasis& got = c->GetRootBody()->GetOrientation();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(got[i][j], want[i][j], 1e-5f) << hpr.x << " row " << i;
        EXPECT_EQ(c->GetRootBody()->m_angularVelocity, mVec3::Zero());
    }
    EXPECT_FALSE(c->m_bipedState & SBC::kStateRawFacing);
    c->SetBipedHPR(mVec3(10, 0, 0), true);
    EXPECT_TRUE(c->m_bipedState & SBC::kStateRawFacing);
}

// Wall walk: the down direction turns toward its target by at most
// dt * wallTurnRate (6 degrees at 360/s and 1/60 s; more when rolling
// faster) and at most wallTurnFraction (0.2) of the rest, and snaps once the
// step would be 0.05 degrees or less. A root shape without a radius has no
// rolling term.
TEST_F(BipedMoveTest, WallWalkTurnsTheDownDirection)
{
    ASSERT_TRUE(started);
    SBC* c = Standing(0);
    ASSERT_NE(c, nullptr);
    config->m_bipedFlags |= Cfg::kFlagWallWalk;
    eShape* shape = const_cast<eShape*>(c->GetRootBody()->m_pShape);
    const float degree = 0.017453292f;
    const auto angle = [](const mVec3& a, const mVec3& b) {
        return std::acos(std::clamp(a.Dot(b), -1.0f, 1.0f)) / 0.017453292f;
    };
    struct Case
    {
        const char* what;
        float from;     // degrees between the down direction and its target
        bool onGround;  // target -upDirection (else gravity)
        float speed;    // requested speed
        float radius;   // the root shape's radius field
        float turned;   // degrees turned
    };
    const Case cases[] = {
        {"90 in the air", 90.0f, false, 0.0f, 0.5f, 6.0f},
        {"10 in the air: a fifth", 10.0f, false, 0.0f, 0.5f, 2.0f},
        {"rolling at 3 over 0.5", 90.0f, true, 3.0f, 0.5f, 6.0f},
        {"rolling at 6 over 0.5", 90.0f, true, 6.0f, 0.5f, 180.0f * kDt * 6.0f / (3.14159265f * 0.5f)},
        {"radius 0: no rolling term", 90.0f, true, 6.0f, 0.0f, 6.0f},
        {"radius -1: no rolling term", 90.0f, true, 6.0f, -1.0f, 6.0f},
        {"0.2 snaps", 0.2f, false, 0.0f, 0.5f, 0.2f},
        {"0.3 turns a fifth", 0.3f, false, 0.0f, 0.5f, 0.06f},
    };
    for (const Case& k : cases)
    {
        shape->m_shapeRadius = k.radius;
        const mVec3 target(std::sin(k.from * degree), 0.0f, -std::cos(k.from * degree));
        c->m_wallDown = mVec3(0, 0, -1);
        c->m_requestedVelocity = mVec3(k.speed, 0, 0);
        if (k.onGround)
        {
            c->m_bipedState |= SBC::kStateOnGround;
            c->m_upDirection.Negate(target);
            c->SetGravityDirection(mVec3(0, 0, -1));
        }
        else
        {
            c->m_bipedState &= static_cast<uint16_t>(~SBC::kStateOnGround);
            c->SetGravityDirection(target);
        }
        c->UpdateRotation(kDt);
        EXPECT_NEAR(angle(c->m_wallDown, mVec3(0, 0, -1)), k.turned, 2e-3f) << k.what;
        EXPECT_NEAR(angle(c->m_wallDown, target), k.from - k.turned, 2e-3f) << k.what;
        EXPECT_NEAR(c->m_wallDown.Length(), 1.0f, 1e-5f) << k.what;
        // The body's up row is the new up direction.
        mVec3 up;
        up.Negate(c->m_wallDown);
        EXPECT_NEAR(angle(c->GetRootBody()->GetOrientation().up, up), 0.0f, 5e-2f) << k.what;
    }
    // With raw facing the HPR basis stands as it is.
    c->SetBipedHPR(mVec3::Zero(), true);
    c->m_wallDown = mVec3(0, 0, -1);
    c->SetGravityDirection(mVec3(1, 0, 0));
    c->m_bipedState &= static_cast<uint16_t>(~SBC::kStateOnGround);
    c->UpdateRotation(kDt);
    EXPECT_EQ(c->m_wallDown, mVec3(0, 0, -1));
    EXPECT_NEAR(c->GetRootBody()->GetOrientation().up.z, 1.0f, 1e-6f);
}

// Forward within 1 degree of the up direction: the right row decides.
TEST_F(BipedMoveTest, WallWalkForwardAlongUpUsesTheRightRow)
{
    ASSERT_TRUE(started);
    SBC* c = Standing(0);
    ASSERT_NE(c, nullptr);
    config->m_bipedFlags |= Cfg::kFlagWallWalk;
    c->m_wallDown = mVec3(0, 0, -1);
    c->SetGravityDirection(mVec3(0, 0, -1));
    c->m_bipedState &= static_cast<uint16_t>(~SBC::kStateOnGround);
    for (float pitch : {90.0f, 89.5f, 88.0f})
    {
        const mVec3 hpr(30.0f, pitch, 0.0f);
        c->SetBipedHPR(hpr, false);
        c->UpdateRotation(kDt);
        mBasis hprBasis;
        hprBasis.SetHPR(hpr);
        const mBasis& got = c->GetRootBody()->GetOrientation();
        mVec3 want;
        if (std::fabs(hprBasis.forward.z) > 0.999848f)
            want.Cross(mVec3(0, 0, 1), hprBasis.right);
        else
        {
            mVec3 right;
            right.Cross(hprBasis.forward, mVec3(0, 0, 1));
            right.Normalize();
            want.Cross(mVec3(0, 0, 1), right);
        }
        want.Normalize();
        for (int j = 0; j < 3; ++j)
        {
            EXPECT_NEAR(got.forward[j], want[j], 1e-4f) << pitch;
            EXPECT_TRUE(std::isfinite(got.right[j])) << pitch;
        }
        EXPECT_NEAR(got.up.z, 1.0f, 1e-6f) << pitch;
        EXPECT_NEAR(got.right.Dot(got.forward), 0.0f, 1e-5f) << pitch;
    }
}

// Mass, impulses and forces: the shape's inverse mass and no inertia; an
// impulse changes only the linear velocity; a force waits in the
// accumulator; a torque does nothing; none asks whether the body is
// integrated. A body of inverse mass 0 gets no drive row.
TEST_F(BipedMoveTest, AnswersWithoutRotation)
{
    ASSERT_TRUE(started);
    SBC* c = Standing(2);
    ASSERT_NE(c, nullptr);
    B* body = c->GetRootBody();
    const int index = body->m_stateIndex;
    float invMass = -1.0f;
    mVec3 invInertia(1, 1, 1);
    c->GetInvMass(index, &invMass, &invInertia, mVec3::One());
    EXPECT_EQ(invMass, InvMass(c));
    EXPECT_GT(invMass, 0.0f);
    EXPECT_EQ(invInertia, mVec3::Zero());
    c->GetInvMass(99, &invMass, &invInertia, mVec3::One());
    EXPECT_EQ(invMass, 0.0f);

    body->m_linearVelocity = mVec3::Zero();
    body->m_angularVelocity = mVec3::Zero();
    const float m = InvMass(c);
    c->ApplyImpulse(index, mVec3(1, 0, 0), mVec3(5, 5, 5));
    c->ApplyPositionedImpulse(index, mVec3(10, 10, 10), mVec3(0, 2, 0));
    c->ApplyPrecomputedImpulse(index, mVec3(0, 0, 0.5f), mVec3(3, 3, 3));
    c->ApplyTorque(index, mVec3(100, 0, 0));
    EXPECT_NEAR(body->m_linearVelocity.x, m, 1e-6f);
    EXPECT_NEAR(body->m_linearVelocity.y, 2.0f * m, 1e-6f);
    EXPECT_NEAR(body->m_linearVelocity.z, 0.5f, 1e-6f);
    EXPECT_EQ(body->m_angularVelocity, mVec3::Zero());

    eSimulatedState* state = c->GetState(index);
    ASSERT_NE(state, nullptr);
    state->m_force = mVec3::Zero();
    state->m_torque = mVec3::Zero();
    c->ApplyForce(index, mVec3(1, 2, 3), mVec3(7, 7, 7));
    c->ApplyPositionedForce(index, mVec3(4, 4, 4), mVec3(1, 0, 0));
    EXPECT_EQ(state->m_force, mVec3(2, 2, 3));
    EXPECT_EQ(state->m_torque, mVec3::Zero());

    // Not integrated (externally controlled): the answers stand.
    const uint32_t flags = body->GetFlags();
    body->SetFlagsOnOff(B::kFlagExternallyControlled, 0);
    c->ApplyPrecomputedImpulse(index, mVec3(1, 0, 0), mVec3::Zero());
    EXPECT_NEAR(body->m_linearVelocity.x, m + 1.0f, 1e-6f);
    c->GetInvMass(index, &invMass, &invInertia, mVec3::One());
    EXPECT_EQ(invMass, m);
    body->SetFlagsOnOff(flags, ~0u);

    // Inverse mass 0: no drive row (and no unbounded limit).
    eShape* shape = const_cast<eShape*>(body->m_pShape);
    shape->m_invMass = 0.0f;
    eConstraintSolver* solver = ePhysics::Get()->GetSolver();
    solver->Clear();
    EXPECT_EQ(solver->AddBipedConstraint(body, nullptr, mVec3::Zero(), mVec3::Zero(), mVec3(1, 0, 0), mVec3::Zero(),
                                         1000.0f, mVec3(0, 0, 1), false, 0, kDt),
              nullptr);
    EXPECT_EQ(solver->AddBipedConstraint(body, nullptr, mVec3::Zero(), mVec3::Zero(), mVec3(0, 0, -1), mVec3::Zero(),
                                         1000.0f, mVec3(0, 0, -1), true, 0, kDt),
              nullptr);
    EXPECT_EQ(solver->GetNumVelocityRows(), 0);
    c->UpdatePreSolve(kDt);
    EXPECT_EQ(AddRows(c).planar, nullptr);
    shape->m_invMass = m;
}

// Asleep: the rows recorded on the list are cleared and nothing else runs.
TEST_F(BipedMoveTest, AsleepAddsNothing)
{
    ASSERT_TRUE(started);
    SBC* c = Standing();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->GetBipedContacts(), nullptr);
    c->ForceSleepState(true, false);
    ASSERT_TRUE(c->IsSleeping());
    for (C* r = c->GetBipedContacts(); r; r = r->m_pNext)
        r->m_rowCount = 2;
    const uint16_t state = c->m_bipedState;
    c->m_achievedVerticalSpeed = -1.0f;
    c->UpdatePreSolve(kDt);
    for (const C* r = c->GetBipedContacts(); r; r = r->m_pNext)
        EXPECT_EQ(r->m_rowCount, 0);
    EXPECT_EQ(c->m_bipedState, state);
    EXPECT_EQ(AddRows(c).rows, 0);
    c->UpdatePostSolve(kDt);
    EXPECT_EQ(c->m_achievedVerticalSpeed, -1.0f);
    // A non-zero request wakes it; a zero one does not.
    c->SetBipedVelocity(mVec3::Zero(), 0, 0);
    EXPECT_TRUE(c->IsSleeping());
    c->SetBipedVelocity(mVec3(1, 0, 0), 0, 0);
    EXPECT_FALSE(c->IsSleeping());
}
// The ground rows of a cast biped: at rest on its probe (a positive margin)
// a non-penetration row and an unembedding row; over a small drop within
// the clamp's reach the clamp row (flags 0x900, kind 0) and the pulling
// unembedding row; with up motion, or without the clamp, no ground rows.
TEST_F(BipedMoveTest, GroundRows)
{
    ASSERT_TRUE(started);
    SBC* c = Standing();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->IsOnGround());
    ASSERT_TRUE(c->GetGroundContact()->m_flags & C::kFlagProbe);
    EXPECT_GT(c->GetGroundContact()->m_probeMargin, 0.0f);
    Drives d = AddRows(c);
    ASSERT_NE(d.contact, nullptr);
    EXPECT_NEAR(d.contact->m_axis.z, 1.0f, 1e-5f);
    EXPECT_EQ(d.clamp, nullptr);
    EXPECT_EQ(d.rows, 2); // the contact and the planar drive
    EXPECT_EQ(d.corrections, 1);

    struct Case
    {
        const char* what;
        bool clamped, upMotion;
        bool clampRow;
    };
    const Case cases[] = {
        {"clamped", true, false, true},
        {"clamped, up motion", true, true, false},
        {"not clamped", false, false, false},
    };
    for (const Case& k : cases)
    {
        config->m_bipedFlags = Cfg::kFlagRayCast | (k.clamped ? Cfg::kFlagClamped : 0u);
        // 0.05 beyond the probe's depth, within the clamp's 0.1.
        Place(c, mVec3(0, 0, 0.25f));
        c->EnableUpMotion(k.upMotion);
        c->PrePhysicsStep(kDt);
        c->GenerateExtraContacts(kDt);
        c->UpdatePreSolve(kDt);
        ASSERT_EQ(c->IsOnGround(), k.clamped) << k.what;
        d = AddRows(c);
        EXPECT_EQ(d.contact, nullptr) << k.what;
        EXPECT_EQ(d.clamp != nullptr, k.clampRow) << k.what;
        EXPECT_EQ(d.corrections, k.clampRow ? 1 : 0) << k.what;
        if (d.clamp)
        {
            EXPECT_EQ(d.clamp->m_modeAndTies, 0x900) << k.what;
            EXPECT_NEAR(d.clamp->m_axis.z, 1.0f, 1e-5f) << k.what;
            EXPECT_EQ(d.clamp->m_target, 0.0f) << k.what;
        }
    }
    c->EnableUpMotion(false);
    // Clamped, the biped is pulled down onto the floor and never leaves it.
    config->m_bipedFlags = kRayClamped;
    Place(c, mVec3(0, 0, 0.25f));
    for (int s = 0; s < 10; ++s)
    {
        Step();
        EXPECT_TRUE(c->IsOnGround()) << s;
        EXPECT_FALSE(c->IsFalling()) << s;
    }
    EXPECT_NEAR(Lowest(c), kStandHeight, 2e-3f);
}

// Walking into a wall leaning 30 degrees back from vertical: its contact
// rows are turned level, so the wall neither lifts the biped nor lets it
// pass; with up motion on they are left as they are.
TEST_F(BipedMoveTest, WallContactsAreTurnedLevel)
{
    ASSERT_TRUE(started);
    std::vector<MeshFile::Triangle> soup;
    Slope(&soup, -3.0f, 0.0f, 5.0f, 0.0f);          // floor up to x = 2
    Slope(&soup, 3.0f, 0.0f, 1.0f, 1.7320508f, -60.0f); // rising from x = 2
    ASSERT_NE(AddMesh(soup), nullptr);
    OneBox(Cfg::kFlagRayCast, 0.2f, 0.3f);
    SBC* c = NewBiped(mVec3(0, 0, kStandHeight));
    ASSERT_NE(c, nullptr);
    c->SetBipedVelocity(mVec3(3, 0, 0), 0, 0);
    int fixed = 0;
    for (int s = 0; s < 90; ++s)
    {
        Step();
        for (const C* r = c->GetBipedContacts(); r; r = r->m_pNext)
        {
            if ((r->m_flags & (C::kFlagProbe | C::kFlagGround)) || !r->CheckFlags(C::kFlagValid | C::kFlagRefreshed))
                continue;
            for (int i = 0; i < r->m_rowCount && i < C::kMaxRows; ++i)
                if (r->m_rows[i] && r->m_rows[i]->m_type == Row::kTypeVelocity)
                {
                    EXPECT_NEAR(r->m_rows[i]->m_axis.z, 0.0f, 1e-4f) << s;
                    ++fixed;
                }
        }
    }
    EXPECT_GT(fixed, 0);
    EXPECT_TRUE(c->IsOnGround());
    EXPECT_NEAR(Lowest(c), kStandHeight, 0.01f);
    EXPECT_LT(c->GetRootBody()->GetPosition().x, 1.7f);
    EXPECT_LT(std::fabs(Velocity(c).x), 0.05f);
}
// A moving ground surface (a conveyor sliding along +y at 2) is the
// support's velocity: a biped carried along at 2 with no request of its own
// is not slowing down; on a still surface it is. The biped's own surface
// velocity (the same property here) leaves the planar target as requested.
TEST_F(BipedMoveTest, MovingSurfaceIsTheSupportVelocity)
{
    ASSERT_TRUE(started);
    SBC* c = Standing();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->IsOnGround());
    eSurfaceProperty* surface = c->GetGroundContact()->m_otherSurface.GetSubObject(0);
    ASSERT_NE(surface, nullptr);
    c->EnableAcceleration(true);
    c->SetBipedVelocity(mVec3(1, 0, 0), 0, 0);
    for (float speed : {0.0f, 2.0f})
    {
        surface->m_speed = speed;
        surface->m_heading = 0.0f;
        c->GetRootBody()->m_linearVelocity = mVec3(1, 2, 0);
        c->UpdatePreSolve(kDt);
        EXPECT_EQ((c->m_bipedState & SBC::kStateSlowingDown) != 0, speed == 0.0f) << speed;
        const Drives d = AddRows(c);
        ASSERT_NE(d.planar, nullptr);
        EXPECT_NEAR(d.planar->m_planarTarget.x, 1.0f, 1e-5f) << speed;
        EXPECT_NEAR(d.planar->m_planarTarget.y, 0.0f, 1e-5f) << speed;
    }
    surface->m_speed = 0.0f;
}
} // namespace eSimulatedBipedControllerMovementTest
