// The projectile, vehicle and rigid-body controller variables on the game's
// projectile and vehicle controllers, the vehicles driving recording engine
// controllers.
#include "engine/collision/eSphereShape.h"
#include "engine/controller/eGroundVehicleSupport.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/value/gcValNumber.h"
#include "game/value/gcValProjectileControllerVariable.h"
#include "game/value/gcValRigidBodyControllerVariable.h"
#include "game/value/gcValVehicleControllerVariable.h"
#include "game/net/gcNetGame.h"
#include "tests/game/entity/VehicleEntityScene.h"
#include "tests/support/EntityValueScene.h"
#include "tests/support/ProjectileScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using G = gcGroundVehicleController;

// Runs f in an event frame whose first object is entity.
template <class F>
void With(gcEntity* entity, F f)
{
    // The event, the data and the parameters are locals built before the frame that points to
    // them, so they are destroyed after it. The frame is therefore in place for the whole of f()
    // and gone when With returns.
    const gcEvent event;
    gcEventStackData data;
    gcEventParams params(entity);
    gcEvent::gcStack frame(&event, params, data);
    f();
}

// Nodes made in code, freed with the fixture.
class Nodes
{
protected:
    // Nodes is the first base of each fixture, so this runs after the fixture's own members, the
    // scenes included, are gone. A node deleted here must not need its scene. The deletes go
    // through cBase, which relies on its virtual destructor.
    ~Nodes()
    {
        for (cBase* node : nodes)
            delete node;
    }
    template <class V>
    V* Make(int variable)
    {
        auto* node = new V();
        node->SetVariable(variable);
        nodes.push_back(node);
        return node;
    }
    // Unlike Make, this does not record the number in nodes, so the fixture does not delete it.
    // Both callers pass it straight to SetValue on the node that will evaluate it as its index.
    gcValNumber* Number(float value)
    {
        return new gcValNumber(nullptr, value);
    }
    std::vector<cBase*> nodes;
};

// Fixture with one ground and one air vehicle, each in its own scene. Tests build a value node
// with Vehicle(), run it through Read() or Write() in an event frame on one of the entities, and
// compare the result with the controller's own fields or with the recording engine controller.
class VehicleValues : public Nodes, public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use ground,
        // air and engine without checking for null.
        ASSERT_TRUE(groundScene.started);
        ASSERT_TRUE(airScene.started);
        // Ground config 0 has a maximum speed of 20 and config 1 one of 30, so a change of shape
        // shows up in the speed that is read. The air config's is 12.
        groundScene.AddGroundConfig(20.0f, {{}, {}, {}, {}});
        groundScene.AddGroundConfig(30.0f);
        airScene.AddAirConfig(12.0f);
        ground = groundScene.NewEntity(mVec3(0.0f, 0.0f, 0.0f));
        air = airScene.NewEntity(mVec3(5.0f, 0.0f, 0.0f));
        ASSERT_NE(VehicleEntityScene::GroundOf(ground), nullptr);
        ASSERT_NE(VehicleEntityScene::AirOf(air), nullptr);
        engine = VehicleEntityScene::GroundEngineOf(ground);
        ASSERT_NE(engine, nullptr);
        // Four supports, indexes 0 to 3, which makes 4 the first index out of range.
        engine->SetSupports({{true, true}, {true, true}, {false, false}, {false, false}});
    }
    void TearDown() override
    {
        // These are statics, so a value left in them would carry over into the next test of the
        // same process.
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nClientId = 0;
    }
    gcValVehicleControllerVariable* Vehicle(int variable, float supportIndex = 0.0f)
    {
        auto* node = Make<gcValVehicleControllerVariable>(variable);
        node->GetSupportIndex().SetValue(Number(supportIndex));
        return node;
    }
    float Read(gcValue* node, gcEntity* entity)
    {
        // No test expects -99, so a read whose lambda did not run, or did not assign, fails its
        // comparison.
        float result = -99.0f;
        With(entity, [&] { result = node->Evaluate(); });
        return result;
    }
    void Write(gcLValue* node, gcEntity* entity, float value)
    {
        With(entity, [&] { node->Set(value); });
    }

    VehicleEntityScene groundScene{VehicleEntityScene::kGround};
    VehicleEntityScene airScene{VehicleEntityScene::kAir};
    gcEntity* ground = nullptr;
    gcEntity* air = nullptr;
    RecordingGroundVehicle* engine = nullptr;
};

// Power and throttle on both kinds; the ground numbers on an air vehicle;
// writes that do not ask which peer drives the entity.
TEST_F(VehicleValues, CommonAndGroundNumbers)
{
    // Power is a switch while throttle is a number. Writing -3.0 to number 0 stores true and reads
    // back as 1.0, but -0.25 written to number 1 keeps both its size and its sign.
    for (gcEntity* entity : {ground, air})
    {
        gcVehicleController* vehicle = VehicleEntityScene::VehicleOf(entity);
        Write(Vehicle(0), entity, 0.0f);
        EXPECT_FALSE(vehicle->m_powerEnabled);
        EXPECT_EQ(Read(Vehicle(0), entity), 0.0f);
        Write(Vehicle(0), entity, -3.0f);
        EXPECT_EQ(Read(Vehicle(0), entity), 1.0f);
        Write(Vehicle(1), entity, -0.25f);
        EXPECT_EQ(vehicle->m_throttle, -0.25f);
        EXPECT_EQ(Read(Vehicle(1), entity), -0.25f);
    }

    // An air vehicle has no steering or control flags.
    Write(Vehicle(2), air, 0.5f);
    EXPECT_EQ(Read(Vehicle(2), air), 0.0f);
    Write(Vehicle(2), ground, 0.5f);
    EXPECT_EQ(VehicleEntityScene::GroundOf(ground)->m_steering, 0.5f);
    EXPECT_EQ(Read(Vehicle(2), ground), 0.5f);

    // A copy another peer drives still takes the write.
    EntityValueScene::MakeRemote(*ground);
    // Without this check the write below could pass on an entity that was still local and would
    // prove nothing about remote ones.
    ASSERT_FALSE(ground->IsLocallyControlled());
    Write(Vehicle(1), ground, 0.75f);
    EXPECT_EQ(VehicleEntityScene::VehicleOf(ground)->m_throttle, 0.75f);
    EntityValueScene::Local(*ground);

    // Not a vehicle: nothing.
    ground->SetPrimaryController(-1);
    Write(Vehicle(1), ground, 0.1f);
    // The -0.25 is what the loop above left on the air vehicle, so the write aimed at the ground
    // entity did not land on the other vehicle either.
    EXPECT_EQ(VehicleEntityScene::VehicleOf(air)->m_throttle, -0.25f);
    EXPECT_EQ(Read(Vehicle(1), ground), 0.0f);
}

// Each flag is tried from both extremes. Starting at 0 shows that a write sets its own bit and no
// other, and starting at 0xFF shows that it clears its own bit and no other. The 0.5 that is
// written counts as on and reads back as 1.0, not as 0.5.
TEST_F(VehicleValues, ControlFlagsSetAndClearTheirBits)
{
    G* controller = VehicleEntityScene::GroundOf(ground);
    const struct
    {
        int variable;
        uint8_t bit;
    } rows[] = {{3, G::kSteerToMoveHeading}, {5, G::kHoldHeading}, {6, G::kHoldPitch},
                {7, G::kHoldRoll},           {9, G::kBrake}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.variable);
        controller->m_controlFlags = 0;
        Write(Vehicle(row.variable), ground, 0.5f);
        EXPECT_EQ(controller->m_controlFlags, row.bit);
        EXPECT_EQ(Read(Vehicle(row.variable), ground), 1.0f);
        controller->m_controlFlags = 0xFF;
        Write(Vehicle(row.variable), ground, 0.0f);
        // The operator ~ promotes the bit to int, so the masked result is cast back to the type of
        // m_controlFlags.
        EXPECT_EQ(controller->m_controlFlags, static_cast<uint8_t>(0xFF & ~row.bit));
        EXPECT_EQ(Read(Vehicle(row.variable), ground), 0.0f);
    }
    // Read-only and unknown numbers change nothing.
    controller->m_controlFlags = 0x11;
    // Numbers 4, 8, 10 and 11 can be read, as the tests below do, but not written. 12 and -1 lie
    // past either end of the known numbers.
    for (int variable : {4, 8, 10, 11, 12, -1})
    {
        Write(Vehicle(variable), ground, 1.0f);
        EXPECT_EQ(controller->m_controlFlags, 0x11) << variable;
    }
    EXPECT_EQ(Read(Vehicle(12), ground), 0.0f);
}

// A NaN is never written: power, throttle, steering and the control flags
// keep what they held.
TEST_F(VehicleValues, ANaNIsNeverWritten)
{
    G* controller = VehicleEntityScene::GroundOf(ground);
    gcVehicleController* vehicle = VehicleEntityScene::VehicleOf(ground);
    // NaN != 0.0f is true, so a plain non-zero test would take NaN as on. Power and the flags
    // start off so that such a write would be seen.
    vehicle->m_powerEnabled = false;
    vehicle->m_throttle = 0.25f;
    controller->m_steering = -0.5f;
    controller->m_controlFlags = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int variable : {0, 1, 2, 3, 5, 6, 7, 9})
        Write(Vehicle(variable), ground, nan);
    EXPECT_FALSE(vehicle->m_powerEnabled);
    // NaN compares unequal to everything, itself included, so these equality checks also fail if a
    // NaN was stored.
    EXPECT_EQ(vehicle->m_throttle, 0.25f);
    EXPECT_EQ(controller->m_steering, -0.5f);
    EXPECT_EQ(controller->m_controlFlags, 0);
}

// The maximum speed of the current shape's config, also past the configs.
TEST_F(VehicleValues, MaximumSpeedOfTheCurrentShape)
{
    EXPECT_EQ(Read(Vehicle(4), ground), 20.0f);
    EXPECT_EQ(Read(Vehicle(4), air), 12.0f);
    // Asserted because a refused change would leave shape 0 current, and the next read would give
    // 20 for the wrong reason.
    ASSERT_TRUE(engine->ChangeShape(1, mVec3::Zero(), false));
    EXPECT_EQ(Read(Vehicle(4), ground), 30.0f);
    // A shape index the template has no config for reads 0.0, not past the
    // configs.
    engine->ForceShape(2);
    EXPECT_EQ(Read(Vehicle(4), ground), 0.0f);
    // Two configs were added, so 2 was the first index past them. -1 checks the lower end in the
    // same way.
    engine->ForceShape(-1);
    EXPECT_EQ(Read(Vehicle(4), ground), 0.0f);
}

// Number 8 is the grounded supports divided by all supports. Here all but support 1 are grounded,
// so it reads 3 / 4 = 0.75. Numbers 10 and 11 give the sliding state of the one support that the
// index picks.
TEST_F(VehicleValues, GroundedShareAndSlidingSupports)
{
    for (int i = 0; i < 4; ++i)
        engine->GetSupport(i)->SetFlags(eGroundVehicleSupport::kFlagGrounded, i != 1);
    EXPECT_EQ(Read(Vehicle(8), ground), 0.75f);

    engine->GetSupport(2)->SetFlags(eGroundVehicleSupport::kFlagSliding, true);
    engine->GetSupport(0)->SetFlags(eGroundVehicleSupport::kFlagSliding, false);
    // The index loses its fraction toward zero before it picks a support: 2.7 picks support 2, and
    // -0.5 picks support 0, which is not sliding yet. -1.0 and 4.0 fall outside 0 to 3 and read
    // 0.0. So does 1e30, which does not fit an int; converting such a float directly is undefined
    // in C++.
    const struct
    {
        float index;
        float reads;
    } rows[] = {{2.7f, 1.0f}, {2.0f, 1.0f}, {-0.5f, 0.0f}, {-1.0f, 0.0f}, {4.0f, 0.0f}, {1e30f, 0.0f}};
    for (const auto& row : rows)
        for (int variable : {10, 11})
            EXPECT_EQ(Read(Vehicle(variable, row.index), ground), row.reads) << row.index << " " << variable;
    // In the table, -0.5 would read 0.0 whether it was refused or picked support 0. With support 0
    // sliding the two differ: 1.0 proves that it is picked, while -1.0 still reads 0.0.
    engine->GetSupport(0)->SetFlags(eGroundVehicleSupport::kFlagSliding, true);
    EXPECT_EQ(Read(Vehicle(10, -0.5f), ground), 1.0f) << "-0.5 reads support 0";
    EXPECT_EQ(Read(Vehicle(10, -1.0f), ground), 0.0f);

    // With no supports the share would be 0 / 0. The exact comparison with 0.0 would fail on a
    // NaN.
    engine->SetSupports({});
    EXPECT_EQ(Read(Vehicle(8), ground), 0.0f);
    EXPECT_EQ(Read(Vehicle(10, 0.0f), ground), 0.0f);
}

// The body choice and the quantities of the simulated controller current on
// the model (here a vehicle's engine controller).
class RigidBodyValues : public VehicleValues
{
protected:
    // The selector decides how the body is found: 0 wants a model with exactly one body, 1 goes by
    // name, 2 by collider index, and another value such as 7 takes body 0. The index is set each
    // time but matters to selector 2.
    gcValRigidBodyControllerVariable* Rigid(int variable, int selector = 0, float index = 0.0f)
    {
        auto* node = Make<gcValRigidBodyControllerVariable>(variable);
        node->SetSelector(selector);
        node->GetBodyIndex().SetValue(Number(index));
        return node;
    }
};

TEST_F(RigidBodyValues, BodyQuantities)
{
    // Built without Make, which would overwrite the default variable number that is checked here.
    // It is added to nodes by hand so that it is still freed.
    auto* made = new gcValRigidBodyControllerVariable();
    nodes.push_back(made);
    EXPECT_EQ(made->GetVariable(), 3);
    EXPECT_EQ(made->GetSelector(), 0);
    engine->SetSleeping(false);
    EXPECT_EQ(Read(made, ground), 1.0f);
    engine->SetSleeping(true);
    EXPECT_EQ(Read(made, ground), 0.0f);

    // Without a shape the body reports an inverse mass of 0.
    EXPECT_EQ(Read(Rigid(1), ground), std::numeric_limits<float>::infinity());
    // Mass is the inverse of m_invMass: 0.5 gives 2.0, and the 0 above gave infinity.
    eSphereShape shape;
    shape.m_invMass = 0.5f;
    engine->m_body.m_pShape = &shape;
    EXPECT_EQ(Read(Rigid(1), ground), 2.0f);

    // Both numbers are lengths, so direction and sign are lost: (3, 4, 0) gives 5 and (0, 0, -2)
    // gives 2.
    engine->m_body.m_linearVelocity = mVec3(3.0f, 4.0f, 0.0f);
    engine->m_body.m_angularVelocity = mVec3(0.0f, 0.0f, -2.0f);
    EXPECT_NEAR(Read(Rigid(7), ground), 5.0f, 1e-5f);
    EXPECT_NEAR(Read(Rigid(8), ground), 2.0f, 1e-5f);

    EXPECT_EQ(Read(Rigid(2), ground), 0.0f);
    engine->m_body.SetFlagsOnOff(eRigidBodyState::kFlagForced, 0);
    EXPECT_EQ(Read(Rigid(2), ground), 1.0f);
    EXPECT_EQ(Read(Rigid(0), ground), 0.0f);
    EXPECT_EQ(Read(Rigid(6), ground), 0.0f);
    // The shape is a local that dies with the test body, while the engine controller lives on in
    // the fixture. Clearing the pointer keeps it from dangling during teardown.
    engine->m_body.m_pShape = nullptr;
}

TEST_F(RigidBodyValues, BodyChoice)
{
    // The body moves at speed 2, so number 7 reads 2.0 when a body was chosen and 0.0 when none
    // was.
    engine->m_body.m_linearVelocity = mVec3(0.0f, 2.0f, 0.0f);
    const eDynamicModel* model = ground->GetModel();
    // Taken from the model because valid collider indexes run from 0 to this count less one, so
    // the count itself is the first bad index.
    const int colliders = model->GetNumColliderStates();
    struct Row
    {
        const char* what;
        int selector;
        float index;
        int subObjects;
        float reads;
    };
    const Row rows[] = {
        {"the only body", 0, 0.0f, 1, 2.0f},
        {"several bodies", 0, 0.0f, 2, 0.0f},
        {"no body", 0, 0.0f, 0, 0.0f},
        {"collider index at the count", 2, static_cast<float>(colliders), 1, 0.0f},
        {"negative collider index", 2, -1.0f, 1, 0.0f},
        {"any other selector takes body 0", 7, 0.0f, 2, 2.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        engine->m_subObjects = row.subObjects;
        EXPECT_EQ(Read(Rigid(7, row.selector, row.index), ground), row.reads);
    }
    engine->m_subObjects = 1;
    // Numbers 3-5 need no body.
    engine->SetSleeping(false);
    // The table showed that selector 2 with index -1 chooses no body, so the 1.0 must come from
    // the controller itself.
    EXPECT_EQ(Read(Rigid(3, 2, -1.0f), ground), 1.0f);
    EXPECT_EQ(Read(Rigid(5, 2, -1.0f), ground), 1.0f);

    // A name no body bears.
    auto* named = Rigid(7, 1);
    // The name is stored in lower case, so the case a name is written in does not matter to the
    // stored value.
    named->SetBodyName("Wheel");
    EXPECT_STREQ(named->GetBodyName().Get(), "wheel");
    EXPECT_EQ(Read(named, ground), 0.0f);
}

// Gravity is the one write, on any simulated controller of the model.
TEST_F(RigidBodyValues, GravityIsTheOnlyWrite)
{
    for (gcEntity* entity : {ground, air})
    {
        ePhysicsController* physics = entity->GetModel()->GetCurrentPhysicsController();
        ASSERT_NE(physics, nullptr);
        Write(Rigid(5), entity, 0.0f);
        EXPECT_FALSE(physics->m_bGravityEnabled);
        EXPECT_EQ(Read(Rigid(5), entity), 0.0f);
        Write(Rigid(5), entity, 2.0f);
        EXPECT_TRUE(physics->m_bGravityEnabled);
        EXPECT_EQ(Read(Rigid(5), entity), 1.0f);
    }
    engine->SetSleeping(true);
    for (int variable : {1, 3, 4, 7, 8})
        Write(Rigid(variable), ground, 0.0f);
    EXPECT_TRUE(engine->IsSleeping());
    // The loop's last write left gravity on, so a 0.0 that went to it by mistake would show here.
    EXPECT_TRUE(engine->m_bGravityEnabled);

    // No simulated controller current on the model: 0.0, nothing written.
    ground->SetPrimaryController(-1);
    ASSERT_EQ(ground->GetModel()->GetCurrentPhysicsController(), nullptr);
    Write(Rigid(5), ground, 0.0f);
    // The engine controller still exists and is merely no longer current, so its field can be read
    // to show that the write did not reach it.
    EXPECT_TRUE(engine->m_bGravityEnabled);
    EXPECT_EQ(Read(Rigid(3), ground), 0.0f);
}

class ProjectileValues : public Nodes, public ::testing::Test
{
protected:
    ProjectileScene scene;
};

TEST_F(ProjectileValues, SwitchesOnlyOnAProjectile)
{
    ASSERT_TRUE(scene.Ready());
    ProjectileTest::Shot* shot = scene.Shoot(mVec3(0.0f, 0.0f, 1.0f), mVec3(0.0f, 1.0f, 0.0f));
    ASSERT_NE(shot, nullptr);
    gcProjectileController* projectile = ProjectileScene::ControllerOf(shot);
    ASSERT_NE(projectile, nullptr);
    // Both switches start off, so the first read of 0.0 in each row is known, and the checks at
    // the end can tell whether number 2 changed one of them.
    projectile->SetBouncing(false);
    projectile->SetHitBackface(false);
    const struct
    {
        int variable;
        std::function<bool()> field;
    } rows[] = {{0, [&] { return projectile->IsBouncing(); }}, {1, [&] { return projectile->IsHitBackface(); }}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.variable);
        auto* node = Make<gcValProjectileControllerVariable>(row.variable);
        With(shot, [&] {
            EXPECT_EQ(node->Evaluate(), 0.0f);
            node->Set(2.5f);
            EXPECT_TRUE(row.field());
            EXPECT_EQ(node->Evaluate(), 1.0f);
            node->Set(0.0f);
            EXPECT_FALSE(row.field());
        });
    }
    // The two known numbers are 0 and 1, so 2 is the first unknown one: its write is dropped and
    // it reads 0.0.
    auto* other = Make<gcValProjectileControllerVariable>(2);
    With(shot, [&] {
        other->Set(1.0f);
        EXPECT_EQ(other->Evaluate(), 0.0f);
    });
    EXPECT_FALSE(projectile->IsBouncing());
    EXPECT_FALSE(projectile->IsHitBackface());
}

// A walker's selected controller is no projectile.
TEST(ProjectileValueOnAWalker, ReadsNothingAndSetsNothing)
{
    EntityValueScene world;
    ASSERT_TRUE(world.Ok());
    gcEntity& walker = world.Walker();
    // The walker does have a primary controller, so the 0.0 below comes from the controller's kind
    // and not from a missing one.
    ASSERT_NE(walker.GetPrimaryController(), nullptr);
    auto node = std::make_unique<gcValProjectileControllerVariable>();
    world.With(&walker, [&] {
        node->Set(1.0f);
        EXPECT_EQ(node->Evaluate(), 0.0f);
    });
}
} // namespace
