// The air vehicle controller flying its body: the linear profile and its
// direct form, the turn toward the desired heading and pitch with the
// damping across it and the roll, the direct orientation, what stops the
// steps, and the vehicle body through activation, shape changes, resets and
// copies.
#include "engine/controller/eAirVehicleController.h"

#include "core/cHandle.h"
#include "core/cObject.h"
#include "engine/collision/eBoxShape.h"
#include "engine/controller/eAirVehicleControllerConfig.h"
#include "engine/physics/eRigidBodyState.h"
#include "math/mBasis.h"
#include "tests/engine/controller/AirVehicleScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace eAirVehicleControllerTest
{
using AVC = eAirVehicleController;
using Cfg = eAirVehicleControllerConfig;
using B = eRigidBodyState;
constexpr float kDt = AirVehicleScene::kDt;
constexpr float kRad = 0.0174532925f;

class AirFlight : public AirVehicleScene, public ::testing::Test
{
protected:
    // One unit box on the root node flown as its own body.
    AVC* OneVehicle()
    {
        AddBox("hull", 0);
        config = &AddAirConfig("hull");
        vehicle = NewVehicle();
        body = vehicle ? vehicle->GetVehicleBody() : nullptr;
        return body ? vehicle : nullptr;
    }
    // The model's heading, pitch and roll from its placement.
    mVec3 ModelHPR() const
    {
        mOCS frame = mOCS::Identity();
        vehicle->PostUpdate(&frame);
        mVec3 hpr;
        frame.basis.GetHPR(&hpr);
        return hpr;
    }
    Cfg* config = nullptr;
    AVC* vehicle = nullptr;
    B* body = nullptr;
};

::testing::AssertionResult Near(const mVec3& a, const mVec3& b, float tol)
{
    if (a.ApproxEqual(b, tol))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// The velocity moves toward the desired one at maxSpeed / accelTime, or at
// maxSpeed / decelTime when the change works against the motion (a change
// at right angles included, so the first step from rest counts as
// braking); a time of 0 or less gets there at once.
TEST_F(AirFlight, LinearProfile)
{
    ASSERT_TRUE(started);
    ASSERT_NE(OneVehicle(), nullptr);
    struct Case
    {
        const char* what;
        float accelTime, decelTime;
        bool align, direct;
        mVec3 start, desired;
        int steps;
        mVec3 expected;
    };
    const float a = 20.0f * kDt, d = 40.0f * kDt;
    const Case cases[] = {
        {"from rest, braking then half of accelTime", 1.0f, 0.5f, false, false, mVec3(0, 0, 0), mVec3(20, 0, 0), 59,
         mVec3(10, 0, 0)},
        {"maxSpeed after accelTime", 1.0f, 0.5f, false, false, mVec3(0, 0, 0), mVec3(20, 0, 0), 120, mVec3(20, 0, 0)},
        {"half of decelTime", 1.0f, 0.5f, false, false, mVec3(0, 20, 0), mVec3(0, 0, 0), 30, mVec3(0, 10, 0)},
        {"stopped after decelTime", 1.0f, 0.5f, false, false, mVec3(0, 20, 0), mVec3(0, 0, 0), 60, mVec3(0, 0, 0)},
        {"accelTime 0", 0.0f, 0.5f, false, false, mVec3(4, 0, 1), mVec3(20, 0, 5), 1, mVec3(20, 0, 5)},
        {"accelTime 0 from rest brakes", 0.0f, 0.5f, false, false, mVec3(0, 0, 0), mVec3(20, 0, 0), 1,
         mVec3(d, 0, 0)},
        {"accelTime < 0", -1.0f, 0.5f, false, false, mVec3(1, 0, 0), mVec3(7, 0, 0), 1, mVec3(7, 0, 0)},
        {"decelTime 0", 1.0f, 0.0f, false, false, mVec3(20, 0, 0), mVec3(0, 0, 0), 1, mVec3(0, 0, 0)},
        {"reversal brakes", 1.0f, 0.5f, false, false, mVec3(10, 0, 0), mVec3(-10, 0, 0), 1, mVec3(10 - d, 0, 0)},
        {"right angle brakes", 1.0f, 0.5f, false, false, mVec3(10, 0, 0), mVec3(10, 10, 0), 1, mVec3(10, d, 0)},
        {"along the motion accelerates", 1.0f, 0.5f, false, false, mVec3(0, 0, 5), mVec3(0, 0, 10), 1,
         mVec3(0, 0, 5 + a)},
        {"align, zero desired: no projection", 1.0f, 0.5f, true, false, mVec3(3, 4, 0), mVec3(0, 0, 0), 1,
         mVec3(3 - 0.6f * d, 4 - 0.8f * d, 0)},
        {"align projects onto the desired", 1.0f, 0.5f, true, false, mVec3(3, 4, 0), mVec3(10, 0, 0), 1,
         mVec3(3 + a, 0, 0)},
        {"direct", 1.0f, 0.5f, false, true, mVec3(3, 4, 0), mVec3(1, 2, 3), 1, mVec3(1, 2, 3)},
    };
    for (const Case& c : cases)
    {
        config->m_accelTime = c.accelTime;
        config->m_decelTime = c.decelTime;
        config->m_alignVelocity = c.align;
        vehicle->m_setVelocityDirectly = c.direct;
        vehicle->m_desiredVelocity = c.desired;
        body->m_linearVelocity = c.start;
        body->m_angularVelocity = mVec3::Zero();
        for (int i = 0; i < c.steps; ++i)
            vehicle->UpdatePreSolve(kDt);
        EXPECT_TRUE(Near(body->m_linearVelocity, c.expected, 2e-4f)) << c.what;
        EXPECT_EQ(body->m_angularVelocity, mVec3::Zero()) << c.what << ": facing as desired, no spin";
    }
}

// The control step waits for power, an awake root body that physics
// integrates and a vehicle body; a config whose body names no collider
// leaves both steps without effect (and safe) while the root body exists.
TEST_F(AirFlight, WhatStopsTheSteps)
{
    ASSERT_TRUE(started);
    AddBox("hull", 0);
    config = &AddAirConfig("hull");
    AddAirConfig("hull", "no such collider");
    vehicle = NewVehicle();
    ASSERT_NE(vehicle, nullptr);
    body = vehicle->GetRootBody();
    struct Case
    {
        const char* what;
        void (*set)(AVC&, B&);
        void (*undo)(AVC&, B&);
    };
    const Case cases[] = {
        {"power off", [](AVC& c, B&) { c.EnablePower(false); }, [](AVC& c, B&) { c.EnablePower(true); }},
        {"asleep", [](AVC& c, B&) { c.m_nPhysicsFlags |= AVC::kFlagSleeping; },
         [](AVC& c, B&) { c.m_nPhysicsFlags &= static_cast<uint16_t>(~AVC::kFlagSleeping); }},
        {"not integrated", [](AVC&, B& b) { b.SetFlagsOnOff(B::kFlagNoIntegration, 0); },
         [](AVC&, B& b) { b.SetFlagsOnOff(0, B::kFlagNoIntegration); }},
        {"no vehicle body", [](AVC& c, B&) { ASSERT_TRUE(c.ChangeShape(1, mVec3::Zero(), false)); },
         [](AVC& c, B&) { ASSERT_TRUE(c.ChangeShape(0, mVec3::Zero(), false)); }},
    };
    vehicle->m_desiredVelocity = mVec3(10, 0, 0);
    vehicle->m_desiredHPR = mVec3(90, 0, 0);
    for (const Case& c : cases)
    {
        c.set(*vehicle, *body);
        body->m_linearVelocity = mVec3(0, 1, 0);
        body->m_angularVelocity = mVec3(0, 0, 0.5f);
        vehicle->UpdatePreSolve(kDt);
        EXPECT_EQ(body->m_linearVelocity, mVec3(0, 1, 0)) << c.what;
        EXPECT_EQ(body->m_angularVelocity, mVec3(0, 0, 0.5f)) << c.what;
        c.undo(*vehicle, *body);
        vehicle->UpdatePreSolve(kDt);
        EXPECT_NE(body->m_linearVelocity, mVec3(0, 1, 0)) << c.what << " undone";
    }

    // Without the vehicle body the direct orientation leaves the body to
    // its plain integration.
    ASSERT_TRUE(vehicle->ChangeShape(1, mVec3::Zero(), false));
    body = vehicle->GetRootBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(vehicle->GetVehicleBody(), nullptr);
    vehicle->m_setOrientationDirectly = true;
    body->m_angularVelocity = mVec3::Zero();
    const mBasis before = body->GetOrientation();
    vehicle->IntegrateLocalToWorld(kDt);
    EXPECT_TRUE(Near(body->GetOrientation().forward, before.forward, 1e-6f));
}

// A turn of the heading starts at maxTurnRate / turnAccelTime about the up
// axis; flown by the world, the model comes to rest facing the desired
// heading, pitch and roll.
TEST_F(AirFlight, TurnsToTheDesiredOrientation)
{
    ASSERT_TRUE(started);
    ASSERT_NE(OneVehicle(), nullptr);
    vehicle->m_bGravityEnabled = false;
    vehicle->m_desiredHPR = mVec3(90, 0, 0);
    vehicle->UpdatePreSolve(kDt);
    EXPECT_TRUE(Near(body->m_angularVelocity, mVec3(0, 0, 180.0f * kDt * kRad), 1e-5f));

    for (const mVec3& hpr : {mVec3(90, 0, 0), mVec3(-120, 25, 0), mVec3(40, -20, 30)})
    {
        vehicle->m_desiredHPR = hpr;
        for (int i = 0; i < 600; ++i)
            Step();
        const mVec3 reached = ModelHPR();
        EXPECT_TRUE(Near(reached, hpr, 0.5f)) << hpr.x << " " << hpr.y << " " << hpr.z;
        EXPECT_LT(body->m_angularVelocity.Length(), 0.01f);
        EXPECT_TRUE(Near(body->m_linearVelocity, mVec3::Zero(), 1e-4f));
    }
}

// Facing the desired forward axis (a turn of 0) only damps the rates: about
// the right axis at the turn profile, across it (here about the up axis)
// four times as hard; nothing about the forward axis is made.
TEST_F(AirFlight, FacingTheTargetDampsTheRates)
{
    ASSERT_TRUE(started);
    ASSERT_NE(OneVehicle(), nullptr);
    body->m_angularVelocity = mVec3(0.5f, 0.0f, 0.5f);
    vehicle->UpdatePreSolve(kDt);
    const mVec3 w = body->m_angularVelocity;
    EXPECT_GT(w.x, 0.0f);
    EXPECT_LT(w.x, 0.5f);
    EXPECT_GT(w.z, 0.0f);
    EXPECT_LT(w.z, 0.5f);
    EXPECT_NEAR(0.5f - w.z, 4.0f * (0.5f - w.x), 1e-3f);
    EXPECT_NEAR(w.y, 0.0f, 1e-6f);
}

// The roll rate is dropped while the nose points within acos 0.999 of
// straight up, and driven toward the desired roll below that.
TEST_F(AirFlight, NoRollNoseUp)
{
    ASSERT_TRUE(started);
    ASSERT_NE(OneVehicle(), nullptr);
    for (float pitch : {89.0f, 80.0f})
    {
        mBasis basis;
        basis.SetHPR(0.0f, pitch, 0.0f);
        body->m_frame.basis = basis;
        vehicle->m_desiredHPR = mVec3(0.0f, pitch, 30.0f);
        body->m_angularVelocity.Scale(basis.forward, 0.2f);
        vehicle->UpdatePreSolve(kDt);
        const float roll = body->m_angularVelocity.Dot(basis.forward);
        if (pitch == 89.0f)
            EXPECT_NEAR(roll, 0.0f, 1e-6f);
        else
            EXPECT_GT(std::abs(roll), 0.1f);
    }
}

// With both direct flags the body's velocity is the desired one, its
// orientation its collider's local basis times the basis of the desired
// heading, pitch and roll, and it does not spin; with power off the
// direct orientation still holds.
TEST_F(AirFlight, DirectVelocityAndOrientation)
{
    ASSERT_TRUE(started);
    eBoxShape& hull = AddBox("hull", 0);
    hull.m_localFrame.basis.SetHPR(0.0f, 0.0f, 90.0f);
    config = &AddAirConfig("hull");
    vehicle = NewVehicle();
    ASSERT_NE(vehicle, nullptr);
    body = vehicle->GetVehicleBody();
    ASSERT_NE(body, nullptr);
    vehicle->m_bGravityEnabled = false;
    vehicle->m_setVelocityDirectly = true;
    vehicle->m_setOrientationDirectly = true;
    vehicle->m_desiredVelocity = mVec3(1, 2, 3);
    vehicle->m_desiredHPR = mVec3(30, 10, 5);
    body->m_angularVelocity = mVec3(1, 1, 1);
    mBasis hpr, expected;
    hpr.SetHPR(vehicle->m_desiredHPR);
    expected.Xform(hull.m_localFrame.basis, hpr);
    for (bool power : {true, false})
    {
        vehicle->EnablePower(power);
        body->m_linearVelocity = mVec3(0, 0, 0);
        Step();
        EXPECT_EQ(body->m_linearVelocity, power ? mVec3(1, 2, 3) : mVec3(0, 0, 0));
        EXPECT_EQ(body->m_angularVelocity, mVec3::Zero());
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(Near(body->GetOrientation()[row], expected[row], 1e-5f)) << "row " << row;
        EXPECT_TRUE(Near(ModelHPR(), vehicle->m_desiredHPR, 0.01f));
    }
}

// The vehicle body and the model's frame in it through activation, shape
// changes, deactivation, resets and copies.
TEST_F(AirFlight, VehicleBodyLifecycle)
{
    ASSERT_TRUE(started);
    const int n1 = AddNode("n1", 0, mVec3(0, 0, 1));
    mesh.m_nodes[n1].m_restTransform.basis.SetHPR(90.0f, 0.0f, 0.0f);
    const int n2 = AddNode("n2", n1, mVec3(0, 2, 0));
    eBoxShape& hull = AddBox("hull", n2);
    hull.m_localFrame.position = mVec3(1, 0, 0);
    AddBox("wing", 0);
    AddAirConfig("hull");
    AddAirConfig("wing");
    vehicle = NewVehicle();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_TRUE(vehicle->Activate()) << "already active";

    // The collider sits at (1, 2, 0) in n1, turned a quarter about +Z and
    // lifted by 1: at (-2, 1, 1) in the model.
    B* hullBody = vehicle->GetVehicleBody();
    ASSERT_NE(hullBody, nullptr);
    EXPECT_EQ(hullBody->m_pShape, &hull);
    const mOCS& inBody = vehicle->GetModelInBody();
    mBasis turned;
    turned.SetHPR(-90.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Near(inBody.position, mVec3(-1, -2, -1), 1e-5f));
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(Near(inBody.basis[row], turned[row], 1e-5f));

    EXPECT_FALSE(vehicle->ChangeShape(2, mVec3::Zero(), false));
    EXPECT_FALSE(vehicle->ChangeShape(-1, mVec3::Zero(), false));
    EXPECT_TRUE(vehicle->ChangeShape(0, mVec3::Zero(), false));
    EXPECT_EQ(vehicle->GetVehicleBody(), hullBody);
    ASSERT_TRUE(vehicle->ChangeShape(1, mVec3::Zero(), false));
    ASSERT_NE(vehicle->GetVehicleBody(), nullptr);
    EXPECT_STREQ(vehicle->GetVehicleBody()->m_pShape->m_name.Get(), "wing");
    EXPECT_TRUE(Near(vehicle->GetModelInBody().position, mVec3::Zero(), 1e-6f));

    // A copy takes the owner's requests but no body of the source's model.
    vehicle->m_desiredVelocity = mVec3(4, 5, 6);
    vehicle->m_desiredHPR = mVec3(1, 2, 3);
    vehicle->m_setVelocityDirectly = true;
    vehicle->EnablePower(false);
    AVC copy;
    copy.AssignCopy(vehicle);
    EXPECT_EQ(copy.GetVehicleBody(), nullptr);
    EXPECT_EQ(copy.GetNumSubObjects(), 0);
    EXPECT_EQ(copy.m_desiredVelocity, mVec3(4, 5, 6));
    EXPECT_EQ(copy.m_desiredHPR, mVec3(1, 2, 3));
    EXPECT_TRUE(copy.m_setVelocityDirectly);
    EXPECT_FALSE(copy.IsPowerEnabled());
    copy.UpdatePreSolve(kDt);
    copy.IntegrateLocalToWorld(kDt);

    // A shallow reset forgets the body and the desired orientation and
    // turns the power on; the owner's velocity requests stay.
    vehicle->Reset(&game.pool, false);
    EXPECT_EQ(vehicle->GetVehicleBody(), nullptr);
    EXPECT_EQ(vehicle->m_desiredHPR, mVec3::Zero());
    EXPECT_TRUE(vehicle->IsPowerEnabled());
    EXPECT_EQ(vehicle->m_desiredVelocity, mVec3(4, 5, 6));
    EXPECT_TRUE(vehicle->m_setVelocityDirectly);
    vehicle->ActivateVehicle();
    EXPECT_NE(vehicle->GetVehicleBody(), nullptr);

    vehicle->Deactivate();
    EXPECT_FALSE(vehicle->IsActivated());
    EXPECT_EQ(vehicle->GetVehicleBody(), nullptr);
    EXPECT_TRUE(vehicle->Activate());
    EXPECT_STREQ(vehicle->GetVehicleBody()->m_pShape->m_name.Get(), "wing");
}

TEST_F(AirFlight, NameOfTheOwner)
{
    char name[cHandle::kNameCapacity];
    AVC lone;
    lone.GetName(name);
    EXPECT_STREQ(name, "AVC No Entity");
    ASSERT_TRUE(started);
    ASSERT_NE(OneVehicle(), nullptr);
    cObject owner;
    vehicle->GetModel()->SetOwner(&owner);
    owner.SetName("Gull");
    vehicle->GetName(name);
    EXPECT_STREQ(name, "AVC Gull");
    owner.SetName("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    vehicle->GetName(name);
    EXPECT_EQ(std::strlen(name), static_cast<size_t>(cHandle::kNameCapacity - 1));
    EXPECT_EQ(std::strncmp(name, "AVC ABCDEF", 10), 0);
    vehicle->GetModel()->SetOwner(nullptr);
}
} // namespace eAirVehicleControllerTest
