// Ground vehicles driving: steering with its speed fade and rate, the drive
// and brake forces, the forces before the solver, the attitude hold, the
// traction rows, the wheels' spin after the solver, the wheel nodes in the
// pose, and a car driven across level terrain.
#include "engine/anim/eAnimationClipKey.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/eSolverRow.h"
#include "engine/world/eSurfaceProperty.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "tests/engine/controller/DrivingVehicleScene.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace eGroundVehicleDrivingTest
{
using GVC = eGroundVehicleController;
using S = eGroundVehicleSupport;
using SC = eGroundVehicleSupportConfig;
constexpr float kTol = 1e-4f;
constexpr float kG = 9.8f;
constexpr float kDegToRad = 3.14159265f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265f;

class DrivingTest : public DrivingVehicleScene, public ::testing::Test
{
protected:
    DrivingTest()
    {
        writeFile = [this](const std::string& name, const std::vector<uint8_t>& bytes) { disc.Write(name, bytes); };
    }

    // A car in the air above the origin: no ground cast has run.
    GVC* AirborneCar() { return NewCar(mVec3(0.0f, 0.0f, 5.0f)); }
    // A car at rest on its wheels on level terrain of tiles x tiles 2 m
    // tiles, its body's centre over (x, y).
    GVC* SettledCar(int tiles = 8, float x = 0.0f, float y = 0.0f)
    {
        if (!Terrain(tiles))
            return nullptr;
        GVC* c = NewCar(mVec3(x, y, kRestHeight + 0.05f));
        if (!c)
            return nullptr;
        for (int i = 0; i < 90; ++i)
            Step();
        return c;
    }
    // The ground cast, the suspension and traction rows of one sub-step on
    // the world's solver, emptied first.
    static eConstraintSolver* Rows(GVC* c)
    {
        eConstraintSolver* solver = ePhysics::Get()->GetSolver();
        solver->Clear();
        c->GenerateExtraContacts(kDt);
        c->AddConstraints(solver, kDt);
        return solver;
    }
    static float Rim(const GVC* c, int i) { return -c->GetSupport(i)->m_spinRate * 2.0f * kWheelRadius; }
    static void SetRim(GVC* c, int i, float rim) { c->GetSupport(i)->m_spinRate = -rim / (2.0f * kWheelRadius); }

    TempDisc disc;
};

// The target angle from the input, faded by the speed (|v|, whatever its
// direction): 1 below the fade start, the high-speed factor past the end,
// linear between; a fade whose end is not above its start steps there. Only
// the steerable front pair steers, in the air as well.
TEST_F(DrivingTest, SteeringTable)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = Car();
    GVC* c = AirborneCar();
    ASSERT_NE(c, nullptr);
    eRigidBodyState* body = c->GetVehicleBody();
    struct Case
    {
        float input, speed, fadeStart, fadeEnd, expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 20, 50, 0.0f},      {1.0f, 0.0f, 20, 50, 25.0f},    {-1.0f, 10.0f, 20, 50, -25.0f},
        {0.5f, 0.0f, 20, 50, 12.5f},     {1.0f, 19.9f, 20, 50, 25.0f},   {1.0f, 35.0f, 20, 50, 18.75f},
        {-1.0f, 50.0f, 20, 50, -12.5f},  {1.0f, 80.0f, 20, 50, 12.5f},   {1.0f, 29.9f, 30, 30, 25.0f},
        {1.0f, 30.0f, 30, 30, 12.5f},    {1.0f, 45.0f, 30, 30, 12.5f},   {1.0f, 25.0f, 30, 20, 25.0f},
        {1.0f, 30.0f, 30, 20, 12.5f},    {-1.0f, 60.0f, 30, 20, -12.5f},
    };
    for (const Case& k : cases)
    {
        config.m_steerFadeStartSpeed = k.fadeStart;
        config.m_steerFadeEndSpeed = k.fadeEnd;
        body->m_linearVelocity = mVec3(0.6f * k.speed, 0.8f * k.speed, 0.0f);
        c->m_steerInput = k.input;
        for (int step = 0; step < 200; ++step)
            c->CalculateSupportSteering(kDt);
        const std::string where = "input " + std::to_string(k.input) + " speed " + std::to_string(k.speed) +
                                  " fade " + std::to_string(k.fadeStart) + "-" + std::to_string(k.fadeEnd);
        EXPECT_NEAR(c->GetSupport(0)->m_steerAngle, k.expected, 1e-3f) << where;
        EXPECT_NEAR(c->GetSupport(1)->m_steerAngle, k.expected, 1e-3f) << where;
        EXPECT_EQ(c->GetSupport(2)->m_steerAngle, 0.0f) << where;
        EXPECT_EQ(c->GetSupport(3)->m_steerAngle, 0.0f) << where;
    }
    EXPECT_FALSE(c->GetSupport(0)->IsGrounded());
}

// The angle moves at most maxSteerRate x dt per step, less the damping
// (324 degrees a second with the defaults). A steerable support at or
// behind the origin returns to straight ahead at that rate, and so does an
// unsteerable one that is turned; one turned by 0.01 or less is left alone.
TEST_F(DrivingTest, SteeringRateAndSupportsThatDoNotSteer)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = Car();
    config.m_supports[2]->m_flags |= SC::kSteerable;
    GVC* c = AirborneCar();
    ASSERT_NE(c, nullptr);
    S* fl = c->GetSupport(0);
    S* rl = c->GetSupport(2);
    S* rr = c->GetSupport(3);
    ASSERT_EQ(rl->m_flags & S::kFlagFront, 0);
    c->m_steerInput = 1.0f;
    rl->m_steerAngle = 20.0f;
    rr->m_steerAngle = -20.0f;
    c->CalculateSupportSteering(kDt);
    const float step = 324.0f * kDt;
    EXPECT_NEAR(fl->m_steerAngle, step, kTol);
    EXPECT_NEAR(rl->m_steerAngle, 20.0f - step, kTol);
    EXPECT_NEAR(rr->m_steerAngle, -20.0f + step, kTol);
    for (int i = 0; i < 100; ++i)
        c->CalculateSupportSteering(kDt);
    EXPECT_NEAR(rl->m_steerAngle, 0.0f, 1e-3f);
    // The unsteerable one stops once within 0.01 of straight ahead.
    EXPECT_LE(std::fabs(rr->m_steerAngle), 0.01f);

    rr->m_steerAngle = 0.005f;
    c->CalculateSupportSteering(kDt);
    EXPECT_EQ(rr->m_steerAngle, 0.005f);
}

// Drive and brake forces of a steerable car whose rear-left support is
// unpowered (three powered, four braking, the rear-right brakes at half
// strength): the budget is the body's weight.
TEST_F(DrivingTest, PowerTableOfASteerableCar)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = Car();
    config.m_supports[2]->m_flags &= ~SC::kPowered;
    config.m_supports[3]->m_brakeStrength = 0.5f;
    GVC* c = AirborneCar();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->m_numPowered, 3);
    ASSERT_EQ(c->m_numBraking, 4);
    const float powered = kMass * kG / 3.0f;
    const float braking = kMass * kG / 4.0f;
    constexpr float kKeep = -1.0f; // the target speed keeps its value
    struct Case
    {
        const char* name;
        float throttle;
        uint8_t flags;
        bool power;
        float force[4];
        float target[4];
    };
    const Case cases[] = {
        {"forward", 0.5f, 0, true, {powered, powered, 0, powered}, {10, 10, 0, 10}},
        {"power off", 0.5f, 0, false, {0, 0, 0, 0}, {kKeep, kKeep, kKeep, kKeep}},
        {"throttle 0 rolls", 0.0f, 0, true, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"reverse", -0.25f, 0, true, {powered, powered, 0, powered}, {-5, -5, 0, -5}},
        {"braking", 0.5f, GVC::kDriveBraking, true, {braking, braking, braking, 0.5f * braking}, {0, 0, 0, 0}},
        {"braking, power off", 0.5f, GVC::kDriveBraking, false, {braking, braking, braking, 0.5f * braking},
         {0, 0, 0, 0}},
    };
    for (const Case& k : cases)
    {
        float before[4];
        for (int i = 0; i < 4; ++i)
            before[i] = c->GetSupport(i)->m_targetSpeed;
        Drive(c, k.throttle, 0.0f, k.flags);
        c->EnablePower(k.power);
        c->CalculateSupportPower(kDt);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(c->GetSupport(i)->m_driveForce, k.force[i], 1e-2f) << k.name << " support " << i;
            EXPECT_NEAR(c->GetSupport(i)->m_targetSpeed, k.target[i] == kKeep ? before[i] : k.target[i], kTol)
                << k.name << " support " << i;
        }
    }
}

// Without steerable supports the powered ones keep their force at zero
// throttle, and steering becomes a speed difference between the sides,
// faded by the signed forward speed.
TEST_F(DrivingTest, PowerTableOfASkidSteeredCar)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = Car();
    for (int i = 0; i < 4; ++i)
        config.m_supports[i]->m_flags &= ~SC::kSteerable;
    GVC* c = AirborneCar();
    ASSERT_NE(c, nullptr);
    ASSERT_FALSE(c->m_anySteerable);
    eRigidBodyState* body = c->GetVehicleBody();
    const float force = kMass * kG / 4.0f;
    const float turn = 360.0f * kDegToRad * kCornerX; // rim speed per unit of steering at the corners
    struct Case
    {
        float throttle, steer, forwardSpeed, expectedLeft, expectedRight;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.0f, -turn, turn},
        {0.5f, -1.0f, 10.0f, 10.0f + turn, 10.0f - turn},
        {0.5f, 1.0f, 35.0f, 10.0f - 0.75f * turn, 10.0f + 0.75f * turn},
        {-0.5f, 1.0f, -35.0f, -10.0f - turn, -10.0f + turn},
    };
    for (const Case& k : cases)
    {
        body->m_linearVelocity = mVec3(0.0f, k.forwardSpeed, 0.0f);
        Drive(c, k.throttle, k.steer);
        c->CalculateSupportPower(kDt);
        for (int i = 0; i < 4; ++i)
        {
            const bool right = (c->GetSupport(i)->m_flags & S::kFlagRightSide) != 0;
            EXPECT_NEAR(c->GetSupport(i)->m_driveForce, force, 1e-2f) << i;
            EXPECT_NEAR(c->GetSupport(i)->m_targetSpeed, right ? k.expectedRight : k.expectedLeft, 1e-3f)
                << "throttle " << k.throttle << " steer " << k.steer << " support " << i;
        }
    }
}

// A support without an attachment node is not counted among the braking
// ones, yet it brakes: with no counted braking support it gets no force
// (never an infinite one), and the others still drive.
TEST_F(DrivingTest, BrakingWithoutCountedBrakingSupports)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = Car();
    for (int i = 0; i < 4; ++i)
        config.m_supports[i]->m_brakeStrength = 0.0f;
    Support(config, "missing", SC::kPowered)->m_brakeStrength = 1.0f;
    GVC* c = AirborneCar();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->GetNumSupports(), 5);
    ASSERT_EQ(c->m_numBraking, 0);
    ASSERT_EQ(c->m_numPowered, 4);
    Drive(c, 0.5f, 0.0f, GVC::kDriveBraking);
    c->CalculateSupportPower(kDt);
    EXPECT_EQ(c->GetSupport(4)->m_driveForce, 0.0f);
    EXPECT_EQ(c->GetSupport(4)->m_targetSpeed, 0.0f);
    EXPECT_NEAR(c->GetSupport(0)->m_driveForce, kMass * kG / 4.0f, 1e-2f);
}

// Without powered supports nothing is shared out.
TEST_F(DrivingTest, NoPoweredSupportLeavesTheForcesAlone)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = Car();
    for (int i = 0; i < 4; ++i)
        config.m_supports[i]->m_flags &= ~SC::kPowered;
    GVC* c = AirborneCar();
    ASSERT_NE(c, nullptr);
    c->GetSupport(0)->m_driveForce = 7.0f;
    Drive(c, 0.5f, 0.0f, GVC::kDriveBraking);
    c->CalculateSupportPower(kDt);
    EXPECT_EQ(c->GetSupport(0)->m_driveForce, 7.0f);
}

// Before the solver: damping of both velocities; the drive of a vehicle
// without powered supports toward the velocity asked for, within the plane
// of the body and at most g x dt a step; nothing at all while asleep or not
// integrated.
TEST_F(DrivingTest, PreSolveDampingAndTheDriveWithoutPoweredSupports)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = Car();
    for (int i = 0; i < 4; ++i)
        config.m_supports[i]->m_flags &= ~SC::kPowered;
    config.m_linearDamping = 0.5f;
    config.m_angularDamping = 30.0f;
    GVC* c = AirborneCar();
    ASSERT_NE(c, nullptr);
    eRigidBodyState* body = c->GetVehicleBody();
    ASSERT_EQ(c->GetRootBody(), body);
    const float step = kG * kDt;
    struct Case
    {
        const char* name;
        mVec3 velocity;
        mVec3 direction;
        float scale;
        bool power;
        mVec3 expected;
    };
    const float keep = 1.0f - 0.5f * kDt;
    const Case cases[] = {
        {"damping only", mVec3(1, 2, 0), mVec3(0, 1, 0), 0.0f, false, mVec3(keep, 2 * keep, 0)},
        {"drive, up removed", mVec3(0, 0, 0), mVec3(0, 0.6f, 0.8f), 1.0f, true, mVec3(0, step, 0)},
        // Damped first, then driven back to 12 along y; the fall is kept.
        {"drive near", mVec3(0, 12, -3), mVec3(0, 0.6f, 0.8f), 1.0f, true, mVec3(0, 12, -3 * keep)},
        {"drive sideways", mVec3(0, 0, 0), mVec3(1, 0, 0), 0.5f, true, mVec3(step, 0, 0)},
    };
    for (const Case& k : cases)
    {
        body->m_linearVelocity = k.velocity;
        body->m_angularVelocity = mVec3(0, 0, 1);
        c->SetVelocityScale(k.scale, k.direction);
        c->EnablePower(k.power);
        c->UpdatePreSolve(kDt);
        EXPECT_TRUE(body->m_linearVelocity.ApproxEqual(k.expected, kTol)) << k.name;
        EXPECT_NEAR(body->m_angularVelocity.z, 1.0f - 30.0f * kDt * kDegToRad, kTol) << k.name;
    }

    c->SetVelocityScale(1.0f, mVec3(0, 1, 0));
    c->EnablePower(true);
    body->m_linearVelocity = mVec3(1, 2, 0);
    body->SetFlagsOnOff(eRigidBodyState::kFlagNoIntegration, 0);
    c->UpdatePreSolve(kDt);
    EXPECT_TRUE(body->m_linearVelocity.ApproxEqual(mVec3(1, 2, 0), 0.0f));
    body->SetFlagsOnOff(0, eRigidBodyState::kFlagNoIntegration);
    c->ForceSleepState(true, false);
    ASSERT_TRUE(c->IsSleeping());
    body->m_linearVelocity = mVec3(1, 2, 0);
    c->UpdatePreSolve(kDt);
    EXPECT_TRUE(body->m_linearVelocity.ApproxEqual(mVec3(1, 2, 0), 0.0f));
}

// The heading error wraps once (desired 170 from -170 is -20: the short
// way round); each held axis accelerates toward its target at most
// maxRate / accelTime; unheld axes and axes of no rate stay. With the nose
// straight up the pitch axis comes from the heading and the roll is left
// alone; a little lower the roll is held again.
TEST_F(DrivingTest, AttitudeHold)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = Car();
    GVC* c = AirborneCar();
    ASSERT_NE(c, nullptr);
    eRigidBodyState* body = c->GetVehicleBody();
    const auto orient = [&](float h, float p, float r) {
        mOCS frame = body->GetLocalToWorld();
        frame.basis.SetHPR(h, p, r);
        body->SetLocalToWorld(frame, false);
        body->m_angularVelocity = mVec3::Zero();
    };
    const float accel = 120.0f / 0.5f * kDt; // degrees a second gained in one step

    orient(-170.0f, 0.0f, 0.0f);
    c->m_desiredHPR = mVec3(170.0f, 0.0f, 0.0f);
    c->m_driveFlags = GVC::kDriveHoldHeading;
    c->ApplyArtificialHPRForces(kDt);
    EXPECT_NEAR(body->m_angularVelocity.z * kRadToDeg, -accel, 1e-3f);
    EXPECT_NEAR(body->m_angularVelocity.x, 0.0f, kTol);
    EXPECT_NEAR(body->m_angularVelocity.y, 0.0f, kTol);

    orient(-170.0f, 0.0f, 0.0f);
    c->m_driveFlags = GVC::kDriveHoldPitch | GVC::kDriveHoldRoll;
    c->ApplyArtificialHPRForces(kDt);
    EXPECT_TRUE(body->m_angularVelocity.ApproxEqual(mVec3::Zero(), 0.0f));
    config.m_hprMaxRate.x = 0.0f;
    c->m_driveFlags = GVC::kDriveHoldHeading;
    c->ApplyArtificialHPRForces(kDt);
    EXPECT_TRUE(body->m_angularVelocity.ApproxEqual(mVec3::Zero(), 0.0f));

    // Pitch toward level from 40 degrees up, heading 30: about the
    // horizontal axis across the heading.
    orient(30.0f, 40.0f, 0.0f);
    c->m_desiredHPR = mVec3(30.0f, 0.0f, 0.0f);
    c->m_driveFlags = GVC::kDriveHoldPitch;
    c->ApplyArtificialHPRForces(kDt);
    const mVec3 across(std::cos(30.0f * kDegToRad), std::sin(30.0f * kDegToRad), 0.0f);
    EXPECT_TRUE(body->m_angularVelocity.ApproxEqual(mVec3(-accel * kDegToRad * across.x,
                                                           -accel * kDegToRad * across.y, 0.0f),
                                                     1e-4f));

    // Straight up: the forward row gives no axis, the heading does; the roll
    // asked for is ignored.
    orient(30.0f, 90.0f, 0.0f);
    mVec3 hpr;
    body->GetOrientation().GetHPR(&hpr);
    c->m_desiredHPR = mVec3(hpr.x, 0.0f, 40.0f);
    c->m_driveFlags = GVC::kDriveHoldPitch | GVC::kDriveHoldRoll;
    c->ApplyArtificialHPRForces(kDt);
    const mVec3& w = body->m_angularVelocity;
    EXPECT_NEAR(w.Length() * kRadToDeg, accel, 1e-2f);
    EXPECT_NEAR(w.Dot(body->GetOrientation().forward), 0.0f, 1e-5f);

    // Five degrees lower the roll is held.
    orient(30.0f, 85.0f, 0.0f);
    body->GetOrientation().GetHPR(&hpr);
    c->m_desiredHPR = mVec3(hpr.x, hpr.y, 40.0f);
    c->ApplyArtificialHPRForces(kDt);
    EXPECT_NEAR(body->m_angularVelocity.Dot(body->GetOrientation().forward) * kRadToDeg, accel, 1e-2f);
}

// Traction rows of a car at rest on the terrain: the drive row along the
// wheel's heading on the ground pushes only forward, only backward in
// reverse, both ways toward 0 when braking, capped by the smaller of the
// drive impulse and the grip on the load of the spring's position; the
// sideways row holds both ways; a support with no drive force gets only
// the sideways row, an airborne one none.
TEST_F(DrivingTest, TractionRows)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = Car();
    config.m_forwardGrip = 2.0f;
    config.m_lateralGrip = 0.5f;
    config.m_brakeGrip = 0.25f;
    GVC* c = SettledCar();
    ASSERT_NE(c, nullptr);
    const eSurfacePropertyPair* pair =
        eSurfacePropertyTable::GetPairProperties(config.m_tyreSurface, c->GetSupport(0)->m_hitSurface, nullptr, nullptr);
    const float mu = pair ? pair->m_friction : 1.0f;
    const float perWheel = kMass * kG / 4.0f;
    struct Case
    {
        const char* name;
        float throttle, steer;
        uint8_t flags;
        bool driveRow;
        uint16_t mode;
        float target;
        float force;
        float grip;
    };
    const Case cases[] = {
        {"forward", 0.5f, 0.0f, 0, true, eSolverRow::kModePositiveLimit, 10.0f, perWheel, 2.0f},
        {"reverse", -0.25f, 0.0f, 0, true, eSolverRow::kModeNegativeLimit, -5.0f, perWheel, 2.0f},
        {"braking", 0.5f, 0.0f, GVC::kDriveBraking, true, eSolverRow::kModeLimit, 0.0f, perWheel, 0.5f},
        {"rolling", 0.0f, 0.0f, 0, false, 0, 0.0f, 0.0f, 2.0f},
        {"steered", 0.5f, 1.0f, 0, true, eSolverRow::kModePositiveLimit, 10.0f, perWheel, 2.0f},
    };
    for (const Case& k : cases)
    {
        Drive(c, k.throttle, k.steer, k.flags);
        for (int i = 0; i < 200; ++i)
            c->CalculateSupportSteering(kDt);
        c->CalculateSupportPower(kDt);
        Rows(c);
        for (int i = 0; i < 4; ++i)
        {
            const S* s = c->GetSupport(i);
            const SC* sc = config.m_supports[i];
            ASSERT_TRUE(s->IsGrounded()) << k.name << i;
            const float t = (s->m_position + sc->m_downTravel) / (sc->m_upTravel + sc->m_downTravel);
            const float load = t * sc->m_compressedLoad * kG * mu;
            EXPECT_NEAR(s->m_maxForwardImpulse, kDt * k.grip * load, 1e-3f) << k.name << i;
            EXPECT_NEAR(s->m_maxLateralImpulse, kDt * 0.5f * load, 1e-3f) << k.name << i;
            // The wheel's heading on the ground, turned by its steering.
            const float a = s->m_steerAngle * kDegToRad;
            const mVec3 fwd(-std::sin(a), std::cos(a), 0.0f);
            const mVec3 lat(std::cos(a), std::sin(a), 0.0f);
            ASSERT_EQ(s->m_pDriveRow != nullptr, k.driveRow) << k.name << i;
            if (k.driveRow)
            {
                EXPECT_EQ(s->m_pDriveRow->GetMode(), k.mode) << k.name << i;
                EXPECT_NEAR(s->m_pDriveRow->m_target, k.target, kTol) << k.name << i;
                EXPECT_NEAR(s->m_pDriveRow->m_limit, std::min(k.force * kDt, s->m_maxForwardImpulse), 1e-3f)
                    << k.name << i;
                EXPECT_TRUE(s->m_pDriveRow->m_axis.ApproxEqual(fwd, 1e-3f)) << k.name << i;
            }
            ASSERT_NE(s->m_pLateralRow, nullptr) << k.name << i;
            EXPECT_EQ(s->m_pLateralRow->GetMode(), eSolverRow::kModeLimit) << k.name << i;
            EXPECT_EQ(s->m_pLateralRow->m_target, 0.0f) << k.name << i;
            EXPECT_NEAR(s->m_pLateralRow->m_limit, s->m_maxLateralImpulse, 1e-5f) << k.name << i;
            EXPECT_TRUE(s->m_pLateralRow->m_axis.ApproxEqual(lat, 1e-3f)) << k.name << i;
        }
    }
    EXPECT_GT(c->GetSupport(0)->m_steerAngle, 20.0f);

    // An empty or inverted travel loads the spring fully.
    S* rr = c->GetSupport(3);
    config.m_supports[3]->m_upTravel = 0.2f;
    config.m_supports[3]->m_downTravel = -0.3f;
    eConstraintSolver* solver = ePhysics::Get()->GetSolver();
    solver->Clear();
    c->AddTractionConstraints(solver, kDt);
    EXPECT_NEAR(rr->m_maxLateralImpulse, kDt * 0.5f * 200.0f * kG * mu, 1e-3f);

    // Airborne: no rows.
    rr->ClearGround();
    solver->Clear();
    c->AddTractionConstraints(solver, kDt);
    EXPECT_EQ(rr->m_pDriveRow, nullptr);
    EXPECT_EQ(rr->m_pLateralRow, nullptr);
    solver->Clear();
}

// The wheels' spin after the solver, as rim speed (spin x 2 x radius,
// positive forward), on a settled car with its drive rows.
TEST_F(DrivingTest, WheelSpinAfterTheSolver)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = Car();
    GVC* c = SettledCar();
    ASSERT_NE(c, nullptr);
    eRigidBodyState* body = c->GetVehicleBody();
    const float up = 0.1f * kMaxSpeed;
    const float down = 0.003f * kMaxSpeed;
    S* fl = c->GetSupport(0);
    const auto rows = [&](float throttle, uint8_t flags) {
        Drive(c, throttle, 0.0f, flags);
        c->CalculateSupportPower(kDt);
        Rows(c);
        return fl->m_pDriveRow;
    };

    // Accelerating at the traction limit: sliding, spinning up by at most
    // 0.1 x top speed a sub-step toward twice the top speed.
    eSolverRow* row = rows(0.5f, 0);
    ASSERT_NE(row, nullptr);
    *row->m_pAccumulator = fl->m_maxForwardImpulse;
    SetRim(c, 0, 0.0f);
    c->UpdatePostSolve(kDt);
    EXPECT_TRUE(fl->m_flags & S::kFlagSliding);
    EXPECT_NEAR(Rim(c, 0), up, kTol);
    SetRim(c, 0, 2.0f * kMaxSpeed - 0.5f);
    c->UpdatePostSolve(kDt);
    EXPECT_NEAR(Rim(c, 0), 2.0f * kMaxSpeed, kTol);
    // Below the limit the rim follows the row's last measured speed.
    *row->m_pAccumulator = 0.5f * fl->m_maxForwardImpulse;
    row->m_lastRelativeVelocity = 3.0f;
    c->UpdatePostSolve(kDt);
    EXPECT_FALSE(fl->m_flags & S::kFlagSliding);
    EXPECT_NEAR(Rim(c, 0), 3.0f, kTol);
    // The sideways row at its limit slides too.
    *fl->m_pLateralRow->m_pAccumulator = -fl->m_maxLateralImpulse;
    c->UpdatePostSolve(kDt);
    EXPECT_TRUE(fl->m_flags & S::kFlagSliding);

    // Braking at the limit locks the wheel at once.
    row = rows(0.5f, GVC::kDriveBraking);
    ASSERT_NE(row, nullptr);
    *row->m_pAccumulator = -fl->m_maxForwardImpulse;
    SetRim(c, 0, 15.0f);
    c->UpdatePostSolve(kDt);
    EXPECT_TRUE(fl->m_flags & S::kFlagSliding);
    EXPECT_EQ(fl->m_spinRate, 0.0f);

    // Grounded without a drive row: the rim runs at the attachment point's
    // ground speed along the wheel's heading.
    ASSERT_EQ(rows(0.0f, 0), nullptr);
    body->m_linearVelocity = mVec3(0.0f, 5.0f, 0.0f);
    body->m_angularVelocity = mVec3(0.0f, 0.0f, 1.0f);
    c->UpdatePostSolve(kDt);
    // (0, 5, 0) + (0, 0, 1) x (-0.8, 1, -0.25) along +y.
    EXPECT_NEAR(Rim(c, 0), 5.0f - kCornerX, 1e-2f);
    EXPECT_FALSE(fl->m_flags & S::kFlagSliding);

    // In the air: a free wheel runs down slowly, a driven one spins up
    // toward twice the top speed, a braked one runs down at the faster
    // rate.
    struct Case
    {
        const char* name;
        float targetSpeed;
        uint8_t flags;
        float rim, expected;
    };
    const Case air[] = {
        {"free", 0.0f, 0, 10.0f, 10.0f - down},       {"free backward", 0.0f, 0, -10.0f, -10.0f + down},
        {"free stopped", 0.0f, 0, 0.001f, 0.0f},      {"driven", 10.0f, 0, 0.0f, up},
        {"driven back", -5.0f, 0, 0.0f, -up},         {"driven near", 10.0f, 0, 39.5f, 40.0f},
        {"braked", 10.0f, GVC::kDriveBraking, 10.0f, 10.0f - up},
    };
    for (const Case& k : air)
    {
        fl->ClearGround();
        c->m_driveFlags = k.flags;
        fl->m_targetSpeed = k.targetSpeed;
        SetRim(c, 0, k.rim);
        c->UpdatePostSolve(kDt);
        EXPECT_NEAR(Rim(c, 0), k.expected, kTol) << k.name;
    }

    // A support without a radius does not spin.
    config.m_supports[0]->m_radius = 0.0f;
    fl->m_spinRate = 3.0f;
    c->UpdatePostSolve(kDt);
    EXPECT_EQ(fl->m_spinRate, 0.0f);
}

// A surface that carries what stands on it (a belt running +y at 2): the
// rows aim at their speeds plus the belt's along their axes, and the wheels
// spin at their speed over the belt.
TEST_F(DrivingTest, ConveyorSurface)
{
    ASSERT_TRUE(started);
    Car();
    GVC* c = SettledCar();
    ASSERT_NE(c, nullptr);
    eSurfaceProperty* belt = table->GetSubObject(0);
    ASSERT_NE(belt, nullptr);
    belt->m_speed = 2.0f;
    S* fl = c->GetSupport(0);
    ASSERT_EQ(fl->m_hitSurface.GetSubObject(0), belt);

    Drive(c, 0.5f, 0.0f);
    c->CalculateSupportPower(kDt);
    Rows(c);
    ASSERT_NE(fl->m_pDriveRow, nullptr);
    EXPECT_NEAR(fl->m_pDriveRow->m_target, 12.0f, 1e-3f);
    EXPECT_NEAR(fl->m_pLateralRow->m_target, 0.0f, 1e-3f);
    *fl->m_pDriveRow->m_pAccumulator = 0.0f;
    fl->m_pDriveRow->m_lastRelativeVelocity = 3.0f;
    c->UpdatePostSolve(kDt);
    EXPECT_NEAR(Rim(c, 0), 1.0f, 1e-3f);

    Drive(c, 0.0f, 0.0f);
    c->CalculateSupportPower(kDt);
    Rows(c);
    ASSERT_EQ(fl->m_pDriveRow, nullptr);
    eRigidBodyState* body = c->GetVehicleBody();
    body->m_linearVelocity = mVec3(0.0f, 5.0f, 0.0f);
    body->m_angularVelocity = mVec3::Zero();
    c->UpdatePostSolve(kDt);
    EXPECT_NEAR(Rim(c, 0), 3.0f, 1e-2f);
    belt->m_speed = 0.0f;
}

// The spin angle is integrated in degrees and kept in [0, 360).
TEST_F(DrivingTest, SpinAngleStaysInItsRange)
{
    struct Case
    {
        float in, out;
    };
    const Case cases[] = {
        {0.0f, 0.0f},      {359.5f, 359.5f}, {360.0f, 0.0f},   {725.0f, 5.0f},
        {-1.0f, 359.0f},   {-360.0f, 0.0f},  {-1e-6f, 0.0f},   {-1e9f, std::fmod(-1e9f, 360.0f) + 360.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const Case& k : cases)
    {
        const float a = GVC::WrapSpinAngle(k.in);
        EXPECT_NEAR(a, k.out, 1e-3f) << k.in;
        EXPECT_GE(a, 0.0f) << k.in;
        EXPECT_LT(a, 360.0f) << k.in;
    }

    ASSERT_TRUE(started);
    Car();
    GVC* c = AirborneCar();
    ASSERT_NE(c, nullptr);
    S* fl = c->GetSupport(0);
    fl->m_spinAngle = 10.0f;
    fl->m_spinRate = -30.0f / (kDt * kRadToDeg);
    c->IntegrateLocalToWorld(kDt);
    EXPECT_NEAR(fl->m_spinAngle, 340.0f, 1e-3f);
    fl->m_spinRate = 1000.0f;
    for (int i = 0; i < 50; ++i)
    {
        c->IntegrateLocalToWorld(kDt);
        ASSERT_GE(fl->m_spinAngle, 0.0f);
        ASSERT_LT(fl->m_spinAngle, 360.0f);
    }
}

// The wheel node in the pose: its rest pose under the attachment, spun
// about the axle, then steered about the attachment's up axis, and moved
// along it by the suspension position; each motion only when the support's
// config asks for it.
TEST_F(DrivingTest, WheelNodeFramesInThePose)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = Car();
    GVC* c = AirborneCar();
    ASSERT_NE(c, nullptr);
    S* fl = c->GetSupport(0);
    fl->m_spinAngle = 30.0f;
    fl->m_steerAngle = 20.0f;
    fl->m_position = 0.2f;
    const mVec3 x(1, 0, 0), z(0, 0, 1);
    struct Case
    {
        uint32_t flags;
        bool spin, steer, move;
    };
    const Case cases[] = {
        {kMeshAnimated, true, true, true},
        {SC::kMeshRotation, true, false, false},
        {SC::kMeshSteering, false, true, false},
        {SC::kMeshPosition, false, false, true},
        {SC::kMeshRotation | SC::kMeshPosition, true, false, true},
        {0, false, false, false},
    };
    int time = 20;
    for (const Case& k : cases)
    {
        config.m_supports[0]->m_flags = k.flags;
        Pose(c, time += 10);
        // By hand, in the attachment's frame: the wheel's rest basis, then
        // the spin about the attachment's x, then the steering about its z.
        mBasis b, turn, next;
        b.SetAxisAngle(z, kWheelTurn);
        if (k.spin)
        {
            turn.SetAxisAngle(x, 30.0f);
            next.Xform(b, turn);
            b = next;
        }
        if (k.steer)
        {
            turn.SetAxisAngle(z, 20.0f);
            next.Xform(b, turn);
            b = next;
        }
        const mOCS local(mVec3(0.0f, 0.0f, -kWheelDrop + (k.move ? 0.2f : 0.0f)), b);
        mOCS attach, expected, wheel;
        c->GetModel()->GetSubObjectToWorld(fl->m_attachNode, &attach);
        expected.Xform(local, attach);
        c->GetModel()->GetSubObjectToWorld(fl->m_wheelNode, &wheel);
        EXPECT_TRUE(wheel.position.ApproxEqual(expected.position, kTol)) << k.flags;
        EXPECT_TRUE(wheel.basis.right.ApproxEqual(expected.basis.right, kTol)) << k.flags;
        EXPECT_TRUE(wheel.basis.forward.ApproxEqual(expected.basis.forward, kTol)) << k.flags;
        EXPECT_TRUE(wheel.basis.up.ApproxEqual(expected.basis.up, kTol)) << k.flags;
    }
    // A support index the controller does not have leaves the frames alone.
    mOCS frames[2] = {mOCS::Identity(), mOCS::Identity()};
    c->ApplyNodeControl(frames, nullptr, 0, 9, &mesh);
    EXPECT_TRUE(frames[1] == mOCS::Identity());
}

// The wheel key's scale reaches the wheel node as the pose composes any
// other key: the node's rows are scaled in its own axes, while the spin,
// the steering and the suspension's move stay what they are without it.
TEST_F(DrivingTest, TheWheelKeysScaleReachesItsNode)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = Car();
    GVC* c = AirborneCar();
    ASSERT_NE(c, nullptr);
    config.m_supports[0]->m_flags = kMeshAnimated;
    S* fl = c->GetSupport(0);
    fl->m_spinAngle = 30.0f;
    fl->m_steerAngle = 20.0f;
    fl->m_position = 0.2f;
    const int wheel = fl->m_wheelNode;
    ASSERT_GT(wheel, 0);
    const size_t nodes = static_cast<size_t>(mesh.m_nodes.GetSize());
    std::vector<eAnimationClipKey> keys(nodes);
    for (eAnimationClipKey& key : keys)
    {
        key.position = mVec3(0.0f, 0.0f, 0.0f);
        key.rotation = mQuat::Identity();
        key.scale = mVec3(1.0f, 1.0f, 1.0f);
        key.positionWeight = key.rotationWeight = 1.0f;
        key.scaleWeight = 0.0f;
    }
    keys[static_cast<size_t>(wheel)].position = mVec3(0.1f, 0.0f, -0.3f);
    std::vector<mOCS> plain(nodes, mOCS::Identity());
    std::vector<mOCS> scaled(nodes, mOCS::Identity());
    c->ApplyNodeControl(plain.data(), keys.data(), 0, 0, &mesh);
    keys[static_cast<size_t>(wheel)].scale = mVec3(2.0f, 3.0f, 0.5f);
    keys[static_cast<size_t>(wheel)].scaleWeight = 1.0f;
    c->ApplyNodeControl(scaled.data(), keys.data(), 0, 0, &mesh);
    const mOCS& a = plain[static_cast<size_t>(wheel)];
    const mOCS& b = scaled[static_cast<size_t>(wheel)];
    EXPECT_TRUE(b.position.ApproxEqual(a.position, kTol));
    mVec3 right = a.basis.right, forward = a.basis.forward, up = a.basis.up;
    right.Scale(2.0f);
    forward.Scale(3.0f);
    up.Scale(0.5f);
    EXPECT_TRUE(b.basis.right.ApproxEqual(right, kTol));
    EXPECT_TRUE(b.basis.forward.ApproxEqual(forward, kTol));
    EXPECT_TRUE(b.basis.up.ApproxEqual(up, kTol));
}

// A car on level terrain: it speeds up to the share of its top speed that
// the throttle asks, turns toward the steering, and stops under the brakes.
TEST_F(DrivingTest, CarDrivesTurnsAndStops)
{
    ASSERT_TRUE(started);
    Car();
    GVC* c = SettledCar(32, 0.0f, -26.0f);
    ASSERT_NE(c, nullptr);
    const eRigidBodyState* body = c->GetVehicleBody();

    Drive(c, 0.5f, 0.0f);
    for (int i = 0; i < 210; ++i)
        Step();
    EXPECT_NEAR(ForwardSpeed(c), 0.5f * kMaxSpeed, 0.3f);
    EXPECT_NEAR(Heading(c), 0.0f, 1.0f);
    EXPECT_NEAR(body->GetPosition().x, 0.0f, 0.2f);
    EXPECT_GT(body->GetPosition().y, -10.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(c->GetSupport(i)->m_spinRate, 0.0f) << i;

    const float x = body->GetPosition().x;
    Drive(c, 0.5f, 1.0f);
    for (int i = 0; i < 90; ++i)
        Step();
    EXPECT_GT(Heading(c), 10.0f);
    EXPECT_LT(body->GetPosition().x, x - 1.0f);

    Drive(c, 0.0f, 0.0f, GVC::kDriveBraking);
    for (int i = 0; i < 180; ++i)
        Step();
    EXPECT_LT(body->m_linearVelocity.Length(), 0.1f);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(c->GetSupport(i)->IsGrounded()) << i;
    EXPECT_GT(body->GetOrientation().up.z, 0.99f) << body->GetOrientation().up.x << " " << body->GetOrientation().up.y;
}
} // namespace eGroundVehicleDrivingTest
