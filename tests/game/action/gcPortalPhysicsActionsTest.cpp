// Scripts opening and closing portals and tuning the physics world: the
// portal reference's typing, counts taken at least 1 and at most their
// bounds, gravity on the running map and in the world, the solver's
// correction factors as given, and nothing without a physics world.
#include "engine/material/eEnvironment.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/ePortal.h"
#include "game/action/gcDoPhysicsOp.h"
#include "game/action/gcDoPortalActivate.h"
#include "game/runtime/gcMap.h"
#include "game/value/gcValNumber.h"
#include "tests/game/action/ActionReadFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A physics op of the operation with a number (an empty operand for NaN).
void Physics(gcDoPhysicsOp& action, int32_t op, float value)
{
    action.SetOp(op);
    action.GetValue().SetValue(std::isnan(value) ? nullptr : new gcValNumber(nullptr, value));
}
} // namespace

class PortalPhysicsActionsTest : public ActionReadFixture
{
protected:
    void SetUp() override
    {
        ActionReadFixture::SetUp();
        m_bOwnPhysics = ePhysics::Get() == nullptr;
        if (m_bOwnPhysics)
        {
            ASSERT_TRUE(ePhysics::Initialize());
        }
        physics = ePhysics::Get();
        ASSERT_NE(physics->GetSolver(), nullptr);
    }
    void TearDown() override
    {
        // The world's settings back to their defaults, for whoever runs next.
        if (physics && physics->GetSolver())
        {
            physics->m_nSubSteps = ePhysics::kDefaultSubSteps;
            physics->m_nVelocityPasses = physics->m_nCorrectionPasses = ePhysics::kDefaultPasses;
            physics->SetGravity(ePhysics::kDefaultGravity);
            physics->GetSolver()->m_errorCorrection = eConstraintSolver::kDefaultErrorCorrection;
            physics->GetSolver()->m_unembed = eConstraintSolver::kDefaultUnembed;
        }
        gcMap::s_pMap = m_previousMap;
        if (m_bOwnPhysics)
            ePhysics::Uninitialize();
        ActionReadFixture::TearDown();
    }

    ePhysics* physics = nullptr;
    gcMap* m_previousMap = gcMap::s_pMap;

private:
    bool m_bOwnPhysics = false;
};

TEST_F(PortalPhysicsActionsTest, APortalIsOpenedAndClosedAndOtherObjectsAreLeftAlone)
{
    ePortal* portal = Make<ePortal>("door");
    eEnvironment* notAPortal = Make<eEnvironment>("not a portal");
    portal->Activate(true);

    gcDoPortalActivate close;
    close.SetActivate(false);
    close.GetPortal().GetHelper().m_explicit = cHandle(portal);
    EXPECT_EQ(close.Evaluate(), 1.0f);
    EXPECT_FALSE(portal->IsActive());
    EXPECT_EQ(close.Evaluate(), 1.0f) << "closed twice";
    EXPECT_FALSE(portal->IsActive());

    gcDoPortalActivate open;
    open.GetPortal().GetHelper().m_explicit = cHandle(portal);
    EXPECT_TRUE(open.GetActivate()) << "a new action opens";
    EXPECT_EQ(open.Evaluate(), 1.0f);
    EXPECT_TRUE(portal->IsActive());

    // Nothing, or an object of another type: nothing happens, still 1.0.
    gcDoPortalActivate stray;
    stray.SetActivate(false);
    EXPECT_EQ(stray.Evaluate(), 1.0f);
    stray.GetPortal().GetHelper().m_explicit = cHandle(notAPortal);
    EXPECT_EQ(stray.Evaluate(), 1.0f);
    EXPECT_TRUE(portal->IsActive());
}

// Counts are the value truncated toward zero, at least 1; sub-steps stop at
// 16 and iteration counts at 1,000, so that no script stalls the frame.
TEST_F(PortalPhysicsActionsTest, CountsAreAtLeastOneAndAtMostTheirBound)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float value;
        int32_t subSteps;
        int32_t iterations;
    } cases[] = {
        {0.0f, 1, 1},      {-3.0f, 1, 1},      {0.9f, 1, 1},       {2.7f, 2, 2},
        {16.0f, 16, 16},   {17.0f, 16, 17},    {1000.0f, 16, 1000}, {1001.0f, 16, 1000},
        {1e9f, 16, 1000},  {kInf, 16, 1000},   {-kInf, 1, 1},       {kNaN, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        gcDoPhysicsOp op;
        op.SetOp(gcDoPhysicsOp::kSubSteps);
        op.GetValue().SetValue(new gcValNumber(nullptr, c.value));
        EXPECT_EQ(op.Evaluate(), 1.0f);
        EXPECT_EQ(physics->m_nSubSteps, c.subSteps);
        op.SetOp(gcDoPhysicsOp::kVelocityIterations);
        EXPECT_EQ(op.Evaluate(), 1.0f);
        EXPECT_EQ(physics->m_nVelocityPasses, c.iterations);
        op.SetOp(gcDoPhysicsOp::kCorrectionIterations);
        EXPECT_EQ(op.Evaluate(), 1.0f);
        EXPECT_EQ(physics->m_nCorrectionPasses, c.iterations);
    }
}

// Gravity points the running map's vector along +Z or -Z and sets the
// world's magnitude; without a map only the magnitude changes. The factors
// are taken as they are.
TEST_F(PortalPhysicsActionsTest, GravityAndTheCorrectionFactorsAreSet)
{
    cDynamicMemPool mapPool{"physics op map", 1024 * 1024, 0};
    gcMap* map = cPoolNew<gcMap>(&mapPool);
    ASSERT_NE(map, nullptr);
    gcMap::s_pMap = map;
    gcDoPhysicsOp gravity;
    Physics(gravity, gcDoPhysicsOp::kGravity, 9.8f);
    EXPECT_EQ(gravity.Evaluate(), 1.0f);
    EXPECT_EQ(*map->GetGravity(), mVec3(0.0f, 0.0f, 9.8f));
    EXPECT_EQ(physics->GetGravity(), 9.8f);
    Physics(gravity, gcDoPhysicsOp::kGravity, -9.8f);
    EXPECT_EQ(gravity.Evaluate(), 1.0f);
    EXPECT_EQ(*map->GetGravity(), mVec3(0.0f, 0.0f, -9.8f)) << "back to the default";
    EXPECT_EQ(physics->GetGravity(), 9.8f);

    gcMap::s_pMap = nullptr;
    Physics(gravity, gcDoPhysicsOp::kGravity, -3.0f);
    EXPECT_EQ(gravity.Evaluate(), 1.0f);
    EXPECT_EQ(physics->GetGravity(), 3.0f);
    EXPECT_EQ(*map->GetGravity(), mVec3(0.0f, 0.0f, -9.8f));
    delete map;

    gcDoPhysicsOp factor;
    Physics(factor, gcDoPhysicsOp::kJointLimitCorrection, 1.5f);
    EXPECT_EQ(factor.Evaluate(), 1.0f);
    EXPECT_EQ(physics->GetSolver()->m_errorCorrection, 1.5f);
    Physics(factor, gcDoPhysicsOp::kPenetrationCorrection, -0.25f);
    EXPECT_EQ(factor.Evaluate(), 1.0f);
    EXPECT_EQ(physics->GetSolver()->m_unembed, -0.25f);
    EXPECT_EQ(physics->GetSolver()->m_errorCorrection, 1.5f);
}

// Unknown operations evaluate nothing; without a physics world nothing
// happens. Every case answers 1.0.
TEST_F(PortalPhysicsActionsTest, UnknownOperationsAndNoWorldChangeNothing)
{
    for (int32_t op : {-1, 6, 100})
    {
        gcDoPhysicsOp action;
        action.SetOp(op);
        auto* counted = ScriptBuild::Counting(Pool(), 10);
        action.GetValue().SetValue(counted);
        EXPECT_EQ(action.Evaluate(), 1.0f) << op;
        EXPECT_EQ(counted->evaluations, 0) << op;
    }
    EXPECT_EQ(physics->m_nSubSteps, ePhysics::kDefaultSubSteps);

    ePhysics* running = ePhysics::s_pPhysics;
    ePhysics::s_pPhysics = nullptr;
    gcDoPhysicsOp steps;
    Physics(steps, gcDoPhysicsOp::kSubSteps, 5.0f);
    EXPECT_EQ(steps.Evaluate(), 1.0f);
    ePhysics::s_pPhysics = running;
    EXPECT_EQ(physics->m_nSubSteps, ePhysics::kDefaultSubSteps);
}
