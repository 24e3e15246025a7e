// The entity physics actions on recording simulated controllers: impulses,
// forces, turning and blasts with their colliders, points and directions;
// sleeping, waking and joint locks; shape changes through the biped,
// rigid-body and vehicle controllers; collision, ignore and support masks;
// and the stored forms of the four actions.
#include "core/cMemPool.h"
#include "engine/collision/eBoxShape.h"
#include "engine/controller/eSimulatedBipedController.h"
#include "game/action/gcDoEntityApplyRigidBodyImpulse.h"
#include "game/action/gcDoEntityBipedSetShape.h"
#include "game/action/gcDoEntityPhysicsOp.h"
#include "game/action/gcDoEntitySetCollisionMask.h"
#include "game/value/gcValNumber.h"
#include "math/mBasis.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/game/action/ActionRecordParts.h"
#include "tests/game/action/EntityActionSceneTest.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/TestSimulatedController.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

namespace gcEntityPhysicsActionsTestNs
{
namespace
{
using Entity = EntityActionScene::Entity;
using Impulse = gcDoEntityApplyRigidBodyImpulse;
using Apply = TestSimulatedController::Apply;
const float kEmpty = std::nanf("");

// Character controllers a test installs. They outlive the scene, so they
// stand in a base made before the fixture's.
struct InstalledBipeds
{
    eSimulatedBipedController m_bipeds[3];
};

class EntityPhysicsTest : protected InstalledBipeds, public EntityActionSceneTest
{
protected:
    // NaN leaves the operand empty.
    static void Set(gcDesiredValue& operand, float value)
    {
        operand.SetValue(std::isnan(value) ? nullptr : new gcValNumber(nullptr, value));
    }
    // An impulse action on the entity: raw magnitudes, at the world origin,
    // in world axes, on the only collider.
    Impulse* Push(const gcEntity& entity, int32_t type, float strength = 1.0f)
    {
        auto* a = Make<Impulse>();
        Explicit(a->m_entity, &entity);
        a->m_nType = type;
        a->m_nPositionSource = Impulse::kPositionOrigin;
        Set(a->m_strength, strength);
        return a;
    }
};

// What a blast gives a body at the distance: the strength before the
// shares and the mass factor.
float BlastStrength(const eShape& shape, float strength, float radius, float distance)
{
    const float divisor = 0.5f * (shape.m_minAxis + shape.m_shapeRadius);
    return 0.75f * shape.GetVolume() / divisor * strength * (radius - distance);
}
} // namespace

// The blast pushes each body within the radius away from the point at its
// centre (0.8 of the strength) and, when its support point lies within 1.1
// radii of it, at that point (the single-precision 1 - 0.8). A body at the
// point goes in a random direction at full strength; a shape whose radius
// was never set gets nothing, as does every body when the radius is 0 or
// empty (the controller is still woken and the action answers 1).
TEST_F(EntityPhysicsTest, BlastPushesEachBodyByItsShapeAndDistance)
{
    EXPECT_EQ(std::bit_cast<uint32_t>(Impulse::kBlastSupportShare), 0x3E4CCCCCu);
    EXPECT_NE(Impulse::kBlastSupportShare, 0.2f);
    struct Case
    {
        const char* name;
        int32_t type;
        float bodyX;  // the body's offset from the blast point along x
        float radius; // blast radius (NaN: empty operand)
        float shapeRadius;
        bool box;     // a unit box whose corners lie past 1.1 radii
        bool raw;
        int pushes;   // at the centre, then at the support point
    };
    const Case cases[] = {
        {"at the point", Impulse::kTypeBlastImpulse, 0.0f, 3.0f, 0.5f, false, true, 2},
        {"at distance 1", Impulse::kTypeBlastImpulse, 1.0f, 3.0f, 0.5f, false, true, 2},
        {"force, scaled by mass", Impulse::kTypeBlastForce, 1.0f, 3.0f, 0.5f, false, false, 2},
        {"at the radius", Impulse::kTypeBlastImpulse, 3.0f, 3.0f, 0.5f, false, true, 0},
        {"radius 0", Impulse::kTypeBlastImpulse, 0.0f, 0.0f, 0.5f, false, true, 0},
        {"empty radius", Impulse::kTypeBlastImpulse, 1.0f, kEmpty, 0.5f, false, true, 0},
        {"shape radius never set", Impulse::kTypeBlastImpulse, 1.0f, 3.0f, -1.0f, false, true, 0},
        {"support point too far", Impulse::kTypeBlastImpulse, 1.0f, 3.0f, 0.5f, true, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case on an entity of its own.
        EntityActionScene& local = scene;
        Entity& entity = local.Placed(mVec3(c.bodyX, 0.0f, 0.0f));
        TestSimulatedController& controller = local.SimulatedBodies(entity, 1);
        eRigidBodyState& body = controller.Body(0);
        eBoxShape box;
        box.m_halfExtents = mVec3(1.0f, 1.0f, 1.0f);
        box.m_mass = 2.0f;
        box.ComputeMinAxis();
        const eShape* sphere = body.m_pShape;
        if (c.box)
            body.m_pShape = &box;
        const_cast<eShape*>(body.m_pShape)->m_shapeRadius = c.shapeRadius;

        auto* a = static_cast<Impulse*>(Impulse::New(local.Pool(), nullptr));
        Explicit(a->m_entity, &entity);
        a->m_nType = c.type;
        a->m_nPositionSource = Impulse::kPositionOrigin;
        a->m_bRawMagnitude = c.raw;
        Set(a->m_strength, 2.0f);
        Set(a->m_radius, c.radius);
        float result = -1.0f;
        local.Run([&] { result = a->Evaluate(); });
        EXPECT_EQ(result, 1.0f);
        EXPECT_EQ(controller.m_wakeCalls, 1);
        ASSERT_EQ(static_cast<int>(controller.m_applies.size()), c.pushes);
        const Apply::Kind kind =
            c.type == Impulse::kTypeBlastForce ? Apply::kPositionedForce : Apply::kPositionedImpulse;
        const float f = c.raw ? 1.0f : 2.0f;
        const float m = BlastStrength(*body.m_pShape, 2.0f, c.radius, std::fabs(c.bodyX));
        for (const Apply& push : controller.m_applies)
        {
            EXPECT_EQ(push.kind, kind);
            EXPECT_EQ(push.index, 0);
        }
        if (c.pushes >= 1)
        {
            const Apply& centre = controller.m_applies[0];
            EXPECT_EQ(centre.point, body.GetPosition());
            EXPECT_NEAR(centre.linear.Length(), 0.8f * m * f, 1e-4f * m);
            if (c.bodyX != 0.0f)
            {
                EXPECT_EQ(centre.linear, mVec3(0.8f * m * f, 0.0f, 0.0f));
            }
        }
        if (c.pushes == 2)
        {
            const Apply& support = controller.m_applies[1];
            mVec3 away = controller.m_applies[0].linear;
            away.Normalize();
            mVec3 expectedPoint;
            expectedPoint.AddScaled(body.GetPosition(), away, c.shapeRadius);
            EXPECT_TRUE(support.point.ApproxEqual(expectedPoint, 1e-5f));
            if (c.bodyX != 0.0f)
            {
                EXPECT_EQ(support.linear, mVec3(std::bit_cast<float>(0x3E4CCCCCu) * m * f, 0.0f, 0.0f));
            }
            else
            {
                EXPECT_NEAR(support.linear.Length(), std::bit_cast<float>(0x3E4CCCCCu) * m * f, 1e-4f * m);
            }
        }
        body.m_pShape = sphere;
        delete a;
    }
}

// A blast reaches every body of the controller, each on its own index.
TEST_F(EntityPhysicsTest, BlastReachesEveryBodyOnItsOwnIndex)
{
    Entity& entity = scene.Placed(mVec3(1.0f, 0.0f, 0.0f));
    TestSimulatedController& controller = scene.SimulatedBodies(entity, 3);
    Impulse* a = Push(entity, Impulse::kTypeBlastImpulse);
    Set(a->m_radius, 2.5f);
    EXPECT_EQ(Run(a), 1.0f);
    // Bodies at 1, 2 and 3 from the origin: the third lies outside.
    std::vector<int> indices;
    for (const Apply& push : controller.m_applies)
        indices.push_back(push.index);
    EXPECT_EQ(indices, (std::vector<int>{0, 0, 1, 1}));
}

// Choosing the collider: the only body (exactly one), by name (of this
// controller), by index (truncated, within the colliders, through the
// current controller's sibling); any other source fails before the wake.
TEST_F(EntityPhysicsTest, CollidersAreChosenBySource)
{
    struct Case
    {
        const char* name;
        int bodies;
        int32_t source;
        float index;
        const char* collider;
        bool foreign; // body 1 belongs to another controller
        float result;
        int pushedIndex;
    };
    const Case cases[] = {
        {"only body of one", 1, Impulse::kColliderOnly, kEmpty, "", false, 1.0f, 0},
        {"only body of two", 2, Impulse::kColliderOnly, kEmpty, "", false, 0.0f, -1},
        {"index 1.7", 3, Impulse::kColliderByIndex, 1.7f, "", false, 1.0f, 1},
        {"empty index", 3, Impulse::kColliderByIndex, kEmpty, "", false, 1.0f, 0},
        {"index -1", 3, Impulse::kColliderByIndex, -1.0f, "", false, 0.0f, -1},
        {"index of the count", 3, Impulse::kColliderByIndex, 3.0f, "", false, 0.0f, -1},
        {"by name", 3, Impulse::kColliderByName, kEmpty, "body2", false, 1.0f, 2},
        {"unknown name", 3, Impulse::kColliderByName, kEmpty, "body7", false, 0.0f, -1},
        {"name of another controller's body", 3, Impulse::kColliderByName, kEmpty, "body1", true, 0.0f, -1},
        {"source 5", 1, 5, kEmpty, "", false, 0.0f, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case on an entity of its own.
        EntityActionScene& local = scene;
        Entity& entity = local.Placed(mVec3::Zero());
        TestSimulatedController& controller = local.SimulatedBodies(entity, c.bodies);
        TestSimulatedController other(nullptr, 0);
        if (c.foreign)
            controller.Body(1).m_pController = &other;
        auto* a = static_cast<Impulse*>(Impulse::New(local.Pool(), nullptr));
        Explicit(a->m_entity, &entity);
        a->m_nPositionSource = Impulse::kPositionOrigin;
        Set(a->m_strength, 1.0f);
        a->m_nColliderSource = c.source;
        Set(a->m_colliderIndex, c.index);
        a->m_colliderName = cName(c.collider);
        float result = -1.0f;
        local.Run([&] { result = a->Evaluate(); });
        EXPECT_EQ(result, c.result);
        if (c.pushedIndex < 0)
        {
            EXPECT_TRUE(controller.m_applies.empty());
            EXPECT_EQ(controller.m_wakeCalls, 0) << "a collider that cannot be chosen fails before the wake";
        }
        else
        {
            ASSERT_EQ(controller.m_applies.size(), 1u);
            EXPECT_EQ(controller.m_applies[0].index, c.pushedIndex);
            EXPECT_EQ(controller.m_wakeCalls, 1);
        }
        if (c.foreign)
            controller.Body(1).m_pController = &controller;
        delete a;
    }
}

// A directed impulse at the body's centre of mass along a node's Y axis
// turned by heading 90; raw magnitudes are applied as they are, scaled ones
// times the body's mass; forces go the same way.
TEST_F(EntityPhysicsTest, DirectedPushesAlongTheTurnedAxis)
{
    Entity& entity = scene.Placed(mVec3(2.0f, 0.0f, 0.0f));
    TestSimulatedController& controller = scene.SimulatedBodies(entity, 1);
    mBasis nodeBasis;
    nodeBasis.SetHP(90.0f, 0.0f);
    entity.Model().AddNode("hand", mOCS(mVec3(0.0f, 0.0f, 5.0f), nodeBasis));
    mVec3 centre;
    controller.Body(0).GetCenterOfMass(&centre);
    mBasis turn, turned;
    turn.SetHP(90.0f, 0.0f);
    turned.Xform(turn, nodeBasis);

    for (int32_t type : {Impulse::kTypeImpulse, Impulse::kTypeForce})
        for (bool raw : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "type " << type << (raw ? " raw" : " scaled"));
            controller.m_applies.clear();
            Impulse* a = Push(entity, type, 3.0f);
            a->m_nPositionSource = Impulse::kPositionCenterOfMass;
            a->m_nDirectionSource = Impulse::kDirectionNode;
            a->m_nodeName = cName("hand");
            a->m_bRawMagnitude = raw;
            Set(a->m_heading, 90.0f);
            EXPECT_EQ(Run(a), 1.0f);
            ASSERT_EQ(controller.m_applies.size(), 1u);
            const Apply& push = controller.m_applies[0];
            EXPECT_EQ(push.kind, type == Impulse::kTypeImpulse ? Apply::kPositionedImpulse : Apply::kPositionedForce);
            EXPECT_EQ(push.point, centre);
            mVec3 expected;
            expected.Scale(turned.forward, 3.0f * (raw ? 1.0f : 2.0f));
            EXPECT_TRUE(push.linear.ApproxEqual(expected, 1e-5f));
            // Heading 90 twice turns world +Y to -Y.
            EXPECT_NEAR(push.linear.y, -3.0f * (raw ? 1.0f : 2.0f), 1e-5f);
        }
}

// Turning: an angular impulse (raw through the inverse inertia, scaled
// added as it is) or a torque (raw as it is, scaled divided by the inverse
// inertia in the body's axes, nothing at all when a component is 0).
TEST_F(EntityPhysicsTest, TurningAppliesAboutTheAxis)
{
    Entity& entity = scene.Placed(mVec3::Zero());
    TestSimulatedController& controller = scene.SimulatedBodies(entity, 1);
    eRigidBodyState& body = controller.Body(0);
    mBasis orientation;
    orientation.SetHP(30.0f, 0.0f);
    body.m_frame.basis = orientation;
    auto& shape = const_cast<eShape&>(*body.m_pShape);
    mVec3 axis;
    axis.SetHP(45.0f, 20.0f);
    axis.Scale(4.0f);

    struct Case
    {
        int32_t type;
        bool raw;
        mVec3 invInertia;
        Apply::Kind kind;
        bool applied;
    };
    const Case cases[] = {
        {Impulse::kTypeAngularImpulse, true, mVec3(1.0f, 2.0f, 4.0f), Apply::kImpulse, true},
        {Impulse::kTypeAngularImpulse, false, mVec3(1.0f, 2.0f, 4.0f), Apply::kPrecomputedImpulse, true},
        {Impulse::kTypeTorque, true, mVec3(1.0f, 2.0f, 4.0f), Apply::kForce, true},
        {Impulse::kTypeTorque, false, mVec3(1.0f, 2.0f, 4.0f), Apply::kForce, true},
        {Impulse::kTypeTorque, false, mVec3(1.0f, 0.0f, 4.0f), Apply::kForce, false},
        {0, true, mVec3(1.0f, 2.0f, 4.0f), Apply::kForce, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.raw ? " raw" : " scaled"));
        controller.m_applies.clear();
        shape.m_invInertia = c.invInertia;
        Impulse* a = Push(entity, c.type, 0.0f);
        a->m_bRawMagnitude = c.raw;
        Set(a->m_turnHeading, 45.0f);
        Set(a->m_turnPitch, 20.0f);
        Set(a->m_turnStrength, 4.0f);
        EXPECT_EQ(Run(a), 1.0f);
        if (!c.applied)
        {
            EXPECT_TRUE(controller.m_applies.empty());
            continue;
        }
        ASSERT_EQ(controller.m_applies.size(), 1u);
        const Apply& push = controller.m_applies[0];
        EXPECT_EQ(push.kind, c.kind);
        EXPECT_EQ(push.linear, mVec3::Zero());
        mVec3 expected = axis;
        if (c.type == Impulse::kTypeTorque && !c.raw)
        {
            mVec3 local;
            local.XformInv(axis, orientation);
            local.CompDiv(c.invInertia);
            expected.Xform(local, orientation);
            EXPECT_FALSE(expected.ApproxEqual(axis, 0.1f)) << "the scaled torque differs from the axis";
        }
        EXPECT_TRUE(push.angular.ApproxEqual(expected, 1e-5f));
    }
}

// The frames the sources name are fetched after the wake whatever the type
// uses: a missing node, other entity or event transform fails then, with
// nothing applied.
TEST_F(EntityPhysicsTest, MissingSourcesFailAfterTheWake)
{
    Entity& entity = scene.Placed(mVec3::Zero());
    TestSimulatedController& controller = scene.SimulatedBodies(entity, 1);
    struct Case
    {
        const char* name;
        int32_t type;
        int32_t position;
        int32_t direction;
    };
    const Case cases[] = {
        {"impulse at an unknown node", Impulse::kTypeImpulse, Impulse::kPositionNode, Impulse::kDirectionWorld},
        {"blast at an unknown node", Impulse::kTypeBlastImpulse, Impulse::kPositionNode, Impulse::kDirectionWorld},
        {"blast along an unknown node", Impulse::kTypeBlastImpulse, Impulse::kPositionOrigin,
         Impulse::kDirectionNode},
        {"no other entity", Impulse::kTypeForce, Impulse::kPositionOtherEntity, Impulse::kDirectionWorld},
        {"no event transform", Impulse::kTypeBlastForce, Impulse::kPositionEvent, Impulse::kDirectionWorld},
        {"no event basis", Impulse::kTypeImpulse, Impulse::kPositionOrigin, Impulse::kDirectionEvent},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        controller.m_wakeCalls = 0;
        Impulse* a = Push(entity, c.type);
        a->m_nPositionSource = c.position;
        a->m_nDirectionSource = c.direction;
        a->m_nodeName = cName("missing");
        Set(a->m_radius, 10.0f);
        EXPECT_EQ(Run(a), 0.0f);
        EXPECT_EQ(controller.m_wakeCalls, 1);
        EXPECT_TRUE(controller.m_applies.empty());
    }
    // With an event transform and another entity, both sources give points.
    mOCS transform(mVec3(0.0f, 7.0f, 0.0f), mBasis::Identity());
    scene.params.m_pTransform = &transform;
    Entity& other = scene.Placed(mVec3(0.0f, 0.0f, 9.0f));
    for (int32_t position : {Impulse::kPositionEvent, Impulse::kPositionOtherEntity})
    {
        controller.m_applies.clear();
        Impulse* a = Push(entity, Impulse::kTypeImpulse);
        a->m_nPositionSource = position;
        Explicit(a->m_otherEntity, &other);
        EXPECT_EQ(Run(a), 1.0f);
        ASSERT_EQ(controller.m_applies.size(), 1u);
        EXPECT_EQ(controller.m_applies[0].point,
                  position == Impulse::kPositionEvent ? mVec3(0.0f, 7.0f, 0.0f) : mVec3(0.0f, 0.0f, 9.0f));
    }
    scene.params.m_pTransform = nullptr;
}

// Without a locally controlled target, a simulated controller or an
// activated one, nothing is woken or applied.
TEST_F(EntityPhysicsTest, ImpulseNeedsAnActivatedSimulatedController)
{
    Entity& entity = scene.Placed(mVec3::Zero());
    Impulse* a = Push(entity, Impulse::kTypeImpulse);
    EXPECT_EQ(Run(a), 0.0f) << "no physics controller";
    TestSimulatedController& controller = scene.SimulatedBodies(entity, 1);
    controller.SetActivated(false);
    EXPECT_EQ(Run(a), 0.0f);
    EXPECT_EQ(controller.m_wakeCalls, 0);
    controller.SetActivated(true);
    EXPECT_EQ(Run(a), 1.0f);
    scene.Remote(entity);
    EXPECT_EQ(Run(a), 0.0f);
    EXPECT_EQ(controller.m_applies.size(), 1u);
}

// Sleep and wake on any simulated controller (activated or not); joint
// locks on any but a character's; other operations fail.
TEST_F(EntityPhysicsTest, PhysicsOpSleepsWakesAndLocks)
{
    Entity& simulatedEntity = scene.Placed(mVec3::Zero());
    TestSimulatedController& simulated = scene.Simulated(simulatedEntity);
    Entity& bipedEntity = scene.Placed(mVec3(5.0f, 0.0f, 0.0f));
    eSimulatedBipedController& biped = m_bipeds[0];
    scene.CurrentPhysics(bipedEntity, biped);
    auto op = [&](Entity& entity, int32_t code, float value) {
        auto* a = Make<gcDoEntityPhysicsOp>();
        Explicit(a->m_entity, &entity);
        a->m_nOp = code;
        Set(a->m_value, value);
        return Run(a);
    };
    EXPECT_EQ(op(bipedEntity, gcDoEntityPhysicsOp::kOpLockJoints, 1.0f), 0.0f);
    EXPECT_FALSE(biped.AreJointsLocked());
    EXPECT_EQ(op(bipedEntity, gcDoEntityPhysicsOp::kOpSleep, 0.0f), 1.0f);
    EXPECT_FALSE(biped.IsSleeping());
    EXPECT_EQ(op(bipedEntity, gcDoEntityPhysicsOp::kOpSleep, 1.0f), 1.0f);
    EXPECT_TRUE(biped.IsSleeping());

    EXPECT_FALSE(simulated.IsActivated());
    EXPECT_EQ(op(simulatedEntity, gcDoEntityPhysicsOp::kOpSleep, 2.0f), 1.0f);
    EXPECT_EQ(simulated.m_sleepCalls, 1);
    EXPECT_TRUE(simulated.m_lastWakeNeighbours);
    EXPECT_EQ(op(simulatedEntity, gcDoEntityPhysicsOp::kOpLockJoints, 1.0f), 1.0f);
    EXPECT_TRUE(simulated.AreJointsLocked());
    EXPECT_EQ(op(simulatedEntity, gcDoEntityPhysicsOp::kOpLockJoints, 0.0f), 1.0f);
    EXPECT_FALSE(simulated.AreJointsLocked());
    EXPECT_EQ(op(simulatedEntity, 2, 1.0f), 0.0f);

    Entity& bare = scene.Placed(mVec3::Zero());
    EXPECT_EQ(op(bare, gcDoEntityPhysicsOp::kOpSleep, 1.0f), 0.0f);
    scene.Remote(simulatedEntity);
    EXPECT_EQ(op(simulatedEntity, gcDoEntityPhysicsOp::kOpSleep, 1.0f), 0.0f);
    EXPECT_EQ(simulated.m_sleepCalls, 1);
}

// The shape change goes through the first matching primary controller:
// biped (never waking), rigid body or vehicle (with the wake flag); the
// index is truncated; an inactive controller takes the index and fails.
TEST_F(EntityPhysicsTest, SetShapeGoesThroughThePrimaryController)
{
    struct Case
    {
        const char* name;
        EntityActionScene::Primary kind;
        float index;
        bool active;
        float result;
        int shape;
        bool wake;
    };
    using P = EntityActionScene::Primary;
    const Case cases[] = {
        {"rigid body, 1.9", P::kRigidBody, 1.9f, true, 1.0f, 1, false},
        {"rigid body, -1", P::kRigidBody, -1.0f, true, 0.0f, -1, false},
        {"rigid body, inactive", P::kRigidBody, 2.0f, false, 0.0f, 2, false},
        {"biped never wakes", P::kBiped, 2.0f, true, 1.0f, 2, false},
        {"ground vehicle", P::kGroundVehicle, 0.0f, true, 1.0f, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case on an entity of its own.
        EntityActionScene& local = scene;
        Entity& entity = local.PlacedWith(c.kind, mVec3::Zero());
        ASSERT_TRUE(local.Ok());
        TestSimulatedController& controller = local.Simulated(entity);
        controller.m_shapeCount = 3;
        controller.SetActivated(c.active);
        auto* a = static_cast<gcDoEntityBipedSetShape*>(gcDoEntityBipedSetShape::New(local.Pool(), nullptr));
        Explicit(a->m_entity, &entity);
        a->m_shapeOffset = mVec3(1.0f, 2.0f, 3.0f);
        a->m_bWake = c.kind == P::kBiped;
        Set(a->m_shapeIndex, c.index);
        float result = -1.0f;
        local.Run([&] { result = a->Evaluate(); });
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(controller.m_shapeCalls.size(), 1u);
        EXPECT_EQ(controller.m_shapeCalls[0].shape, c.shape);
        EXPECT_EQ(controller.m_shapeCalls[0].wake, c.wake);
        EXPECT_EQ(controller.m_shapeCalls[0].offset, mVec3(1.0f, 2.0f, 3.0f));
        if (!c.active)
        {
            EXPECT_EQ(controller.GetCurrentShape(), c.shape);
        }
        delete a;
    }
    // A primary controller of another kind.
    Entity& entity = scene.Placed(mVec3::Zero());
    TestSimulatedController& controller = scene.Simulated(entity);
    controller.m_shapeCount = 3;
    auto* a = Make<gcDoEntityBipedSetShape>();
    Explicit(a->m_entity, &entity);
    EXPECT_EQ(Run(a), 0.0f);
    EXPECT_TRUE(controller.m_shapeCalls.empty());
}

// Each mask kind on a simulated and on a character's controller, set or
// copied; the support mask needs a character's controller on both sides;
// a fixed mask is written even when the copy source is missing; a source
// or target without a primary controller fails.
TEST_F(EntityPhysicsTest, CollisionMasksAreSetOrCopied)
{
    Entity& simulatedEntity = scene.PlacedWith(EntityActionScene::Primary::kRigidBody, mVec3::Zero());
    TestSimulatedController& simulated = scene.Simulated(simulatedEntity);
    Entity& bipedEntity = scene.PlacedWith(EntityActionScene::Primary::kRigidBody, mVec3(1.0f, 0.0f, 0.0f));
    eSimulatedBipedController& biped = m_bipeds[1];
    scene.CurrentPhysics(bipedEntity, biped);
    Entity& sourceEntity = scene.PlacedWith(EntityActionScene::Primary::kRigidBody, mVec3(2.0f, 0.0f, 0.0f));
    eSimulatedBipedController& source = m_bipeds[2];
    scene.CurrentPhysics(sourceEntity, source);
    source.SetCollisionMask(0x11);
    source.SetIgnoreMask(0x22);
    source.m_wallWalkMask = 0x33;
    ASSERT_TRUE(scene.Ok());

    auto word = [](const ePhysicsController& c, int32_t kind) -> uint32_t {
        if (kind == gcDoEntitySetCollisionMask::kKindSupport)
            return static_cast<const eSimulatedBipedController&>(c).m_wallWalkMask;
        return kind == gcDoEntitySetCollisionMask::kKindIgnore ? c.GetIgnoreMask() : c.GetCollisionMask();
    };
    for (int32_t kind : {0, 1, 2, 9})
        for (bool copy : {false, true})
            for (bool toBiped : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "kind " << kind << (copy ? " copied" : " set")
                                                << (toBiped ? " on a character" : " on a simulated controller"));
                auto* a = Make<gcDoEntitySetCollisionMask>();
                Explicit(a->m_entity, toBiped ? &bipedEntity : &simulatedEntity);
                Explicit(a->m_copyFrom, copy ? &sourceEntity : nullptr);
                a->m_nMaskKind = kind;
                a->m_nMask = 0xABC0 + static_cast<uint32_t>(kind);
                a->m_nMaskSource = copy ? 1 : 0;
                const bool support = kind == gcDoEntitySetCollisionMask::kKindSupport;
                const float expected = support && !toBiped ? 0.0f : 1.0f;
                EXPECT_EQ(Run(a), expected);
                if (expected == 1.0f)
                {
                    const ePhysicsController& target = toBiped ? static_cast<ePhysicsController&>(biped) : simulated;
                    EXPECT_EQ(word(target, kind), copy ? word(source, kind) : a->m_nMask);
                }
            }
    // Copying from a simulated controller's support mask fails.
    auto* a = Make<gcDoEntitySetCollisionMask>();
    Explicit(a->m_entity, &bipedEntity);
    Explicit(a->m_copyFrom, &simulatedEntity);
    a->m_nMaskKind = gcDoEntitySetCollisionMask::kKindSupport;
    a->m_nMaskSource = 1;
    biped.m_wallWalkMask = 5;
    EXPECT_EQ(Run(a), 0.0f);
    EXPECT_EQ(biped.m_wallWalkMask, 5u);
    // A copy source without a primary controller fails; so does a target.
    sourceEntity.SetPrimaryController(-1);
    ASSERT_EQ(sourceEntity.GetPrimaryController(), nullptr);
    Explicit(a->m_copyFrom, &sourceEntity);
    a->m_nMaskKind = 0;
    EXPECT_EQ(Run(a), 0.0f);
    Explicit(a->m_entity, &sourceEntity);
    a->m_nMaskSource = 0;
    EXPECT_EQ(Run(a), 0.0f);
}

namespace
{
using W = ObjectFileWriter;

using ActionRecordParts::EntityRef;
using ActionRecordParts::Held;
using ActionRecordParts::Number;

class EntityPhysicsReadTest : public ActionReadFixture
{
};
} // namespace

// Records 4 to 8; older than 7 are converted: by collider index, the old
// type and position source mapped, world axes; names lower-cased; raw
// magnitudes before 8.
TEST_F(EntityPhysicsReadTest, ImpulseVersionsAndConversion)
{
    struct Case
    {
        uint32_t version;
        int32_t type;
        int32_t position;
        const char* node;
        int32_t expectedType;
        int32_t expectedPosition;
    };
    const Case cases[] = {
        {6, 1, 1, "", 5, 3},   {6, 1, 1, "Hand", 5, 5}, {5, 1, 2, "", 6, 3}, {4, 0, 2, "", 3, 3},
        {4, 0, 0, "", 2, 4},   {5, 0, 1, "", 2, 3},     {6, 4, 6, "", 4, 3}, {4, 7, 9, "", 7, 3},
        {7, 1, 1, "Hand", 1, 1}, {8, 4, 7, "", 4, 7},   {3, 2, 3, "", -1, -1}, {9, 2, 3, "", -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " type " << c.type << " position "
                                        << c.position << " node '" << c.node << "'");
        ActionWriter::EntityApplyImpulse w;
        w.version = c.version;
        w.type = c.type;
        w.positionSource = c.position;
        w.node = c.node;
        w.entity = EntityRef(2);
        w.heading = Number(10.0f);
        w.strength = Number(5.0f);
        w.turnStrength = Number(6.0f);
        for (ActionWriter::Body& obsolete : w.obsolete)
            obsolete = Number(99.0f);
        w.colliderIndex = Number(1.0f);
        w.colliderSource = 1;
        w.colliderName = "Arm";
        w.directionSource = 4;
        w.radius = Number(8.0f);
        w.otherEntity = EntityRef(3);
        w.rawMagnitude = 0;
        auto* a = Read<Impulse>([&](W& out) { ActionWriter::EntityApplyImpulseNode(out, w); });
        if (c.expectedType < 0)
        {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_nType, c.expectedType);
        EXPECT_EQ(a->m_nPositionSource, c.expectedPosition);
        EXPECT_EQ(a->m_nodeName, cName(std::string(c.node).empty() ? "" : "hand"));
        EXPECT_EQ(a->m_entity.GetHelper().m_primary, 2);
        EXPECT_EQ(Held(a->m_heading), 10.0f);
        EXPECT_EQ(Held(a->m_strength), 5.0f);
        if (c.version >= 5)
            EXPECT_EQ(Held(a->m_turnStrength), 6.0f);
        else
            EXPECT_EQ(a->m_turnStrength.GetValue(), nullptr);
        if (c.version >= 6)
            EXPECT_EQ(Held(a->m_colliderIndex), 1.0f);
        else
            EXPECT_EQ(a->m_colliderIndex.GetValue(), nullptr);
        if (c.version < 7)
        {
            EXPECT_EQ(a->m_nColliderSource, Impulse::kColliderByIndex);
            EXPECT_EQ(a->m_nDirectionSource, Impulse::kDirectionWorld);
            EXPECT_TRUE(a->m_colliderName.IsEmpty());
            EXPECT_EQ(a->m_otherEntity.GetHelper().m_primary, gcDesiredEntityHelper::kNone);
        }
        else
        {
            EXPECT_EQ(a->m_nColliderSource, 1);
            EXPECT_EQ(a->m_colliderName, cName("arm"));
            EXPECT_EQ(a->m_nDirectionSource, 4);
            EXPECT_EQ(Held(a->m_radius), 8.0f);
            EXPECT_EQ(a->m_otherEntity.GetHelper().m_primary, 3);
        }
        EXPECT_EQ(a->m_bRawMagnitude, c.version < 8);
        EXPECT_EQ(a->NeedsSubObject(), a->m_nType != 4 && a->m_nType != 7);
    }
}

// Set Shape 1 to 5: no offset at 2; the integer index of 1 to 3 as a
// constant number made in the action's pool; a dropped byte at 1; the wake
// byte at 5. Physics Op 1; Set Collision Mask 7 and 8.
TEST_F(EntityPhysicsReadTest, ShapeOpAndMaskVersions)
{
    for (uint32_t version = 0; version <= 6; ++version)
    {
        SCOPED_TRACE(testing::Message() << "shape version " << version);
        ActionWriter::EntitySetShape w;
        w.version = version;
        w.entity = EntityRef(4);
        w.offset[0] = 1.5f;
        w.offset[1] = -2.0f;
        w.offset[2] = 3.25f;
        w.indexNumber = 2;
        w.index = Number(1.0f);
        w.oldByte = 0x7F;
        w.wake = 0;
        auto* a = Read<gcDoEntityBipedSetShape>([&](W& out) { ActionWriter::EntitySetShapeNode(out, w); });
        if (version < 1 || version > 5)
        {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_entity.GetHelper().m_primary, 4);
        EXPECT_EQ(a->m_shapeOffset, version == 2 ? mVec3::Zero() : mVec3(1.5f, -2.0f, 3.25f));
        EXPECT_EQ(Held(a->m_shapeIndex), version <= 3 ? 2.0f : 1.0f);
        ASSERT_NE(a->m_shapeIndex.GetValue(), nullptr);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(a->m_shapeIndex.GetValue()), cMemPool::GetPoolFromPtr(a));
        EXPECT_EQ(a->m_bWake, version < 5);
        // A copy holds its own index.
        auto* copy = static_cast<gcDoEntityBipedSetShape*>(
            gcDoEntityBipedSetShape::New(cMemPool::GetPoolFromPtr(a), nullptr));
        copy->AssignCopy(a);
        EXPECT_EQ(Held(copy->m_shapeIndex), Held(a->m_shapeIndex));
        EXPECT_NE(copy->m_shapeIndex.GetValue(), a->m_shapeIndex.GetValue());
        EXPECT_EQ(copy->m_shapeOffset, a->m_shapeOffset);
        delete copy;
    }
    for (uint32_t version = 0; version <= 2; ++version)
    {
        SCOPED_TRACE(testing::Message() << "op version " << version);
        ActionWriter::EntityPhysicsOp w;
        w.version = version;
        w.op = 1;
        w.entity = EntityRef(3);
        w.value = Number(1.0f);
        auto* a = Read<gcDoEntityPhysicsOp>([&](W& out) { ActionWriter::EntityPhysicsOpNode(out, w); });
        if (version != 1)
        {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_nOp, 1);
        EXPECT_EQ(a->m_entity.GetHelper().m_primary, 3);
        EXPECT_EQ(Held(a->m_value), 1.0f);
    }
    for (uint32_t version = 6; version <= 9; ++version)
    {
        SCOPED_TRACE(testing::Message() << "mask version " << version);
        ActionWriter::EntitySetCollisionMask w;
        w.version = version;
        w.mask = 0x80000001u;
        w.maskSource = 1;
        w.entity = EntityRef(2);
        w.copyFrom = EntityRef(3);
        w.maskKind = 2;
        auto* a = Read<gcDoEntitySetCollisionMask>([&](W& out) { ActionWriter::EntitySetCollisionMaskNode(out, w); });
        if (version < 7 || version > 8)
        {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_nMask, 0x80000001u);
        EXPECT_EQ(a->m_nMaskSource, 1);
        EXPECT_EQ(a->m_entity.GetHelper().m_primary, 2);
        EXPECT_EQ(a->m_copyFrom.GetHelper().m_primary, 3);
        EXPECT_EQ(a->m_nMaskKind, version == 8 ? 2 : 0);
    }
}

} // namespace gcEntityPhysicsActionsTestNs
