#pragma once
// A running physics world for the tests (started and stopped as the engine
// does), with unit boxes driven by the controller double.
#include "engine/collision/eBoxShape.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "tests/support/TestSimulatedController.h"

#include <gtest/gtest.h>

#include <memory>

class PhysicsWorldFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ePhysics::Initialize());
        world = ePhysics::Get();
        solver = world->GetSolver();
        shape.m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
        shape.m_mass = 2.0f;
        shape.m_invMass = 0.5f;
        shape.m_invInertia = mVec3(3.0f, 3.0f, 3.0f); // 1 / (m (1 + 1) / 12)
    }
    void TearDown() override { ePhysics::Uninitialize(); }

    // An awake simulated body of the unit box at p.
    void MakeBody(eRigidBodyState& body, const mVec3& p)
    {
        body.SetShape(&shape);
        body.m_frame.position = p;
        body.m_flags = eRigidBodyState::kFlagSimulated;
    }

    ePhysics* world = nullptr;
    eConstraintSolver* solver = nullptr;
    eBoxShape shape;
};
