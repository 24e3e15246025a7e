// Biped controllers of real models in the real physics world, moving under
// their requests: the drive limits, up motion and launching, the vertical
// bookkeeping, the facing and wall-walk turning, the mass and impulse
// answers, and walking, stepping, falling and landing on a mesh floor.
#include "engine/collision/eBoxShape.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/eSolverRow.h"
#include "engine/world/eSurfacePropertyPair.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "tests/engine/controller/BipedScene.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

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
        int rows = 0;
    };
    static Drives AddRows(SBC* c)
    {
        eConstraintSolver* solver = ePhysics::Get()->GetSolver();
        solver->Clear();
        c->AddConstraints(solver, kDt);
        Drives d;
        d.rows = solver->GetNumVelocityRows();
        mVec3 g;
        c->GetGravityDirection(&g);
        for (int i = 0; i < d.rows; ++i)
        {
            const Row* row = solver->GetVelocityRow(i);
            if (row->m_type == Row::kTypePlanar)
                d.planar = row;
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
} // namespace eSimulatedBipedControllerMovementTest
