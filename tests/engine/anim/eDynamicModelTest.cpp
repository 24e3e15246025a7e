/*
 * Builds one small skeletal mesh with six box shapes and five joints, and checks how a model turns
 * it into rigid bodies, joint states and controllers. The fixture registers the mesh, attaches it
 * to a template with a keyframed and a simulated controller template, and NewModel sets the
 * template before Reset derives everything else. From there the tests change the mesh state, the
 * controller, the skin or the node frames and look at the bodies that result. Two numberings run
 * through the checks: a collider index counts the mesh's shapes, whereas a body index counts the
 * shapes in use in the current state.
 */
#include "engine/anim/eDynamicModel.h"

#include "core/cGUID.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eConstrainedShape.h"
#include "engine/controller/eKeyframedController.h"
#include "engine/controller/eKeyframedControllerTemplate.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "engine/material/eSkin.h"
#include "engine/physics/eBallSocketJoint.h"
#include "engine/physics/eJointState.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/physics/CollisionQueryWorld.h"
#include "tests/support/TestStored.h"
#include "tools/objectfile/ModelFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace eDynamicModelTest
{
using B = eRigidBodyState;

// One row of the shape table. A mesh state of -1 puts the shape in every state, and baseShape is
// the collider index of the shape this one succeeds when the state changes, or -1 for none.
struct ShapeSpec
{
    const char* name;
    int meshState;
    int node;
    int baseShape;
    bool constrained;
};

// Shapes: two of every state, one of each state 0 to 3; state 1's shape
// stands for state 0's.
const ShapeSpec kShapes[] = {
    {"torso", -1, 2, -1, false}, {"hips", -1, 1, -1, false}, {"head0", 0, 3, -1, false},
    {"head1", 1, 3, 2, false},   {"arm2", 2, 4, -1, false},  {"arm3", 3, 4, -1, false},
};

// A joint between two collider indices, where -1 as the second stands for the world.
struct JointSpec
{
    int a, b;
};
// Body-state pairs: (-1,-1), (-1,0), (0,world), (0,1), (1,world).
const JointSpec kJoints[] = {{0, 1}, {1, 2}, {2, -1}, {2, 3}, {3, -1}};

// The game factory first, so stored sets outlive the world and the models.
struct ModelGame
{
    PooledFactory<cTestGame> game{"DynamicModelTest", nullptr, 1u << 21};
};

// Bases are built in the order listed and destroyed in reverse, so ModelGame has to stay first.
// Moving it behind the world would destroy the factory while the world still uses its objects.
class DynamicModel : public ModelGame, public CollisionQueryWorld, public ObjectFileFixture
{
protected:
    DynamicModel()
    {
        // A constructor cannot use ASSERT, so success is kept in a flag that each test checks
        // first.
        started = StartWorld(game.factory, &game.pool);
        // Nodes: 0 root, 1 hips, 2 spine, 3 head (under spine), 4 arm (under spine).
        const int parents[] = {-1, 0, 1, 2, 2};
        const char* names[] = {"root", "hips", "spine", "head", "arm"};
        mesh.m_nodes.SetSize(5);
        for (int i = 0; i < 5; ++i)
        {
            mesh.m_nodes[i].m_parent = parents[i];
            mesh.m_nodes[i].m_name.SetText(names[i]);
            // Every node but the root lies one unit above its parent. At rest the hips are at
            // height 1, the spine at 2, and the head and arm at 3. The positions expected in the
            // tests come from these sums.
            mesh.m_nodes[i].m_restTransform.position = mVec3(0, 0, i == 0 ? 0.0f : 1.0f);
        }
        for (const ShapeSpec& s : kShapes)
        {
            eShape* shape = nullptr;
            if (s.constrained)
                shape = new eConstrainedShape(&mesh);
            else
            {
                auto* box = new eBoxShape(&mesh);
                box->m_halfExtents = mVec3(0.25f, 0.25f, 0.25f);
                shape = box;
            }
            shape->m_name.SetText(s.name);
            shape->m_meshState = s.meshState;
            shape->m_nodeIndex = s.node;
            shape->m_baseShapeIndex = s.baseShape;
            mesh.m_colliders.InsertAt(mesh.m_colliders.GetSize(), shape);
        }
        for (const JointSpec& j : kJoints)
        {
            auto* joint = new eBallSocketJoint(&mesh);
            joint->m_colliderA = j.a;
            joint->m_colliderB = j.b;
            // The joint sits half a unit beside its first body, so the world anchor of a joint can
            // be told from the body's own position.
            joint->m_localFrameA.position = mVec3(0.5f, 0, 0);
            mesh.m_joints.InsertAt(mesh.m_joints.GetSize(), joint);
        }
        mesh.m_nNumStates = 4;
        // The radius and the bounding sphere differ (3 and 2), which lets a test see that the
        // visible volume is taken from the sphere.
        mesh.SetRadius(3.0f);
        mesh.SetBoundingSphere(mSphere(mVec3(0, 0, 1), 2.0f));
        // The mesh is a member and not created by the factory, so it is added to the manager by
        // hand and must be removed again before it is destroyed.
        started = started && cManager::Add(&mesh);
        modelTemplate.SetMesh(cHandleT<eMesh>(&mesh));
        modelTemplate.Reset(&game.pool, true);
        auto* keyframed = new eKeyframedControllerTemplate(&modelTemplate);
        auto* simulated = new eSimulatedControllerTemplate(&modelTemplate);
        // The order fixes the controller indices the tests use: keyframed is 0, simulated is 1.
        modelTemplate.GetPhysicsControllerTemplates().InsertAt(0, keyframed);
        modelTemplate.GetPhysicsControllerTemplates().InsertAt(1, simulated);
        // Zero is a real limit and sets the flag for limited contact impulses on the bodies. A
        // negative value would mean no limit.
        modelTemplate.m_maxContactImpulse = 0.0f;
    }
    ~DynamicModel() override
    {
        // The models go first because they use both the world and the mesh. The mesh leaves the
        // manager last, while the member itself is still alive.
        models.clear();
        StopWorld();
        cManager::Remove(&mesh);
    }

    // Returns a model already reset in state 0. The reference stays valid when more models are
    // made, since the vector moves the owning pointers and not the models. An active model also
    // has masks and surfaces and is in the world.
    eDynamicModel& NewModel(bool active = false)
    {
        auto& model = *models.emplace_back(std::make_unique<eDynamicModel>());
        model.SetTemplatePointer(&modelTemplate);
        model.Reset(&game.pool, true);
        if (active)
        {
            // Bodies with mask bits, so the broadphase files them.
            model.m_currentCollisionMaskSet = cHandleT<eCollisionMaskSet>(masks);
            model.m_currentSurfaceSet = cHandleT<eSurfacePropertySet>(surfaces);
            // The masks are cached after the mask set is assigned and before the model enters the
            // world. In the other order the bodies would be filed with no mask bits.
            for (int i = 0; i < model.GetNumColliderStates(); ++i)
                model.GetColliderState()[i].CacheCollisionMask();
            model.SetWorld(&world);
            model.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
        }
        return model;
    }

    // The names of the bodies in use, in order.
    static std::vector<std::string> BodyNames(const eDynamicModel& model)
    {
        std::vector<std::string> names;
        // Goes by the number of bodies in use, which can be smaller than the array that holds
        // them.
        for (int i = 0; i < model.GetNumColliderStates(); ++i)
            names.push_back(model.GetColliderState()[i].m_pShape->m_name.Get());
        return names;
    }

    // Gives the collider indices stored in the mesh's joints, not the body indices of the joint
    // states. In state 1 the last joint reads (3, -1) here, although its body is number 2.
    static std::vector<std::pair<int, int>> JointBodies(const eDynamicModel& model)
    {
        std::vector<std::pair<int, int>> pairs;
        for (int j = 0; j < model.GetNumJointStates(); ++j)
            pairs.emplace_back(model.GetJointState(j)->m_pJoint->m_colliderA,
                               model.GetJointState(j)->m_pJoint->m_colliderB);
        return pairs;
    }

    bool started = false;
    eDynamicMesh mesh;
    eDynamicModelTemplate modelTemplate;
    std::vector<std::unique_ptr<eDynamicModel>> models;
};

TEST_F(DynamicModel, WithoutAMeshEverythingIsEmpty)
{
    ASSERT_TRUE(started);
    eDynamicModelTemplate bare;
    eDynamicModel model;
    model.SetTemplatePointer(&bare);
    model.Reset(&game.pool, true);
    EXPECT_EQ(model.GetLocalVisVolume().radius, -1.0f);
    EXPECT_EQ(model.GetCollisionRadius(), -1.0f);
    EXPECT_EQ(model.GetCullFlags(), 0u);
    EXPECT_EQ(model.GetSkinIndex(), -1);
    EXPECT_EQ(model.GetNumColliderStates(), 0);
    EXPECT_EQ(model.GetNumJointStates(), 0);
    EXPECT_EQ(model.GetMainController(), nullptr);
    EXPECT_EQ(model.GetNumPhysicsControllers(), 0);
    EXPECT_EQ(model.GetColliderSnapHeight(), 0.0f);
    mBox box;
    model.GetColliderAABB(&box);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(model.GetDynamicModelUpdateState().m_nodeFrames.GetSize(), 0);
    // A pointer that is not null and is never followed. It shows that the call really writes null
    // instead of leaving the argument alone.
    eRigidBodyState* body = reinterpret_cast<eRigidBodyState*>(&model);
    model.GetCollisionInfoFromIndex(0, &body);
    EXPECT_EQ(body, nullptr);
    mOCS frame;
    model.GetColliderToWorld(0, &frame);
    EXPECT_EQ(frame.position, model.GetLocalToWorld().position) << "no body: the model's own frame";
    EXPECT_EQ(model.GetSubObjectIndex(cName("head"), 0), -1);
}

// Reset builds the shared bodies, then state 0's; joints between shared
// bodies first, then those touching state 0; a world joint is anchored at
// its frame on its body.
TEST_F(DynamicModel, ResetBuildsStateZeroBodiesJointsAndControllers)
{
    ASSERT_TRUE(started);
    eDynamicModel& model = NewModel();
    EXPECT_EQ(BodyNames(model), (std::vector<std::string>{"torso", "hips", "head0"}));
    // The joint between colliders 2 and 3 is missing because those shapes belong to states 0 and
    // 1, which are not in use together. The joint of collider 3 with the world belongs to state 1.
    EXPECT_EQ(JointBodies(model), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, -1}}));
    // The largest state needs 3 bodies and 3 joints.
    int colliders = 0;
    int joints = 0;
    // Every state has the two shared bodies and one of its own, which makes 3. State 0 has the
    // most joints: one between the shared bodies, one to the hips and one to the world. State 1
    // has two.
    model.GetMaxColliderAndJointCount(&colliders, &joints);
    EXPECT_EQ(colliders, 3);
    EXPECT_EQ(joints, 3);
    const eJointState* world = model.GetJointState(2);
    EXPECT_EQ(world->m_bodyA, 2);
    EXPECT_EQ(world->m_bodyB, -1);
    mOCS head;
    model.GetColliderToWorld(2, &head);
    mOCS expected;
    // The anchor is the joint's local frame carried through the frame of the head's body, so it
    // lies beside the head and not at its centre.
    expected.Xform(world->m_pJoint->m_localFrameA, head);
    EXPECT_EQ(world->m_worldFrameB.position, expected.position);
    EXPECT_EQ(model.GetJointState(1)->m_bodyA, 1);
    EXPECT_EQ(model.GetJointState(1)->m_bodyB, 2);

    for (int i = 0; i < model.GetNumColliderStates(); ++i)
    {
        const B& body = model.GetColliderState()[i];
        // In state 0 the bodies are colliders 0, 1 and 2, so both numberings agree. In a higher
        // state the third body has a larger collider index.
        EXPECT_EQ(body.m_colliderIndex, i);
        EXPECT_EQ(body.m_pModel, &model);
        EXPECT_EQ(body.m_pController, model.GetMainController());
        EXPECT_TRUE(body.GetFlags() & B::kFlagLimitContactImpulse) << "maximum contact impulse 0";
        EXPECT_FALSE(body.GetFlags() & B::kFlagNoCollision);
    }
    // Bodies sit at their nodes' rest frames: the head is three nodes up.
    EXPECT_EQ(head.position, mVec3(0, 0, 3));
    ASSERT_NE(model.GetMainController(), nullptr);
    EXPECT_TRUE(model.GetMainController()->IsA(eKeyframedController::Type()));
    EXPECT_EQ(model.GetNumPhysicsControllers(), 2);
    EXPECT_EQ(model.GetCurrentPhysicsController(), nullptr);
    EXPECT_EQ(model.GetUpdateFlags() & eDynamicModel::kUpdateAfterReset, eDynamicModel::kUpdateAfterReset);
    EXPECT_EQ(model.GetLocalVisVolume().radius, 2.0f);
    EXPECT_EQ(model.GetAnimationControllers().GetSize(), 1);
    EXPECT_EQ(model.GetSkinningFrameStamps().GetSize(), 4);

    // An index past the bodies in use answers null, inside the array or not;
    // a collider frame asked past them is the model's own frame.
    eRigidBodyState* body = nullptr;
    mOCS placed = mOCS::Identity();
    // Moves the model away from the origin, so that its own frame can be told from an identity
    // frame or from that of a body.
    placed.position = mVec3(7, 8, 9);
    model.ApplyLocalToWorld(placed);
    // One index below the range, the first one past the three bodies, and two far larger ones.
    for (int index : {-1, 3, 255, 1 << 20})
    {
        model.GetCollisionInfoFromIndex(index, &body);
        EXPECT_EQ(body, nullptr) << index;
        mOCS frame;
        model.GetColliderToWorld(index, &frame);
        EXPECT_EQ(frame.position, mVec3(7, 8, 9)) << index;
    }
}

TEST_F(DynamicModel, BodyFlagsFollowTheTemplateAndTheShapeKind)
{
    ASSERT_TRUE(started);
    // The shape is added before the model is made, because Reset builds the bodies from the mesh
    // as it finds it.
    auto* constrained = new eConstrainedShape(&mesh);
    constrained->m_meshState = -1;
    mesh.m_colliders.InsertAt(mesh.m_colliders.GetSize(), constrained);
    modelTemplate.m_maxContactImpulse = -1.0f;
    eDynamicModel& model = NewModel();
    ASSERT_EQ(model.GetNumColliderStates(), 4);
    // The new shape is collider 6 but becomes body 2. Shapes of every state come before those of
    // the current state, so head0 moves to body 3.
    EXPECT_EQ(model.GetColliderState()[2].m_pShape, constrained);
    EXPECT_TRUE(model.GetColliderState()[2].GetFlags() & B::kFlagNoCollision);
    EXPECT_FALSE(model.GetColliderState()[0].GetFlags() & B::kFlagNoCollision);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(model.GetColliderState()[i].GetFlags() & B::kFlagLimitContactImpulse);
}

// Mesh states are entered upwards one at a time; going down restarts at 0.
TEST_F(DynamicModel, MeshStatesStepOneAtATime)
{
    ASSERT_TRUE(started);
    // A step from one state to another, the state the model should end in, and its bodies there.
    // Where the last two match the starting state, the request was refused.
    struct Case
    {
        int from, to;
        int state;
        std::vector<std::string> bodies;
    };
    // With four states, 4, 8 and -1 are out of range and leave the model as it was. Going from 3
    // to 1 starts again at 0 and then enters 1, so the third body is head1 and nothing of state 3
    // is left.
    const Case cases[] = {
        {0, 2, 2, {"torso", "hips", "arm2"}},
        {3, 1, 1, {"torso", "hips", "head1"}},
        {0, 3, 3, {"torso", "hips", "arm3"}},
        {1, 8, 1, {"torso", "hips", "head1"}},
        {1, -1, 1, {"torso", "hips", "head1"}},
        {0, 4, 0, {"torso", "hips", "head0"}},
    };
    for (const Case& c : cases)
    {
        eDynamicModel& model = NewModel();
        model.SetMeshState(c.from);
        EXPECT_EQ(model.GetMeshState(), c.from);
        model.SetMeshState(c.to);
        EXPECT_EQ(model.GetMeshState(), c.state) << c.from << " -> " << c.to;
        EXPECT_EQ(BodyNames(model), c.bodies) << c.from << " -> " << c.to;
        EXPECT_TRUE(model.GetUpdateFlags() & eDynamicModel::kUpdateNodeControllers);
    }
    // A mesh with ten states still stops at 8.
    mesh.m_nNumStates = 10;
    eDynamicModel& model = NewModel();
    model.SetMeshState(8);
    EXPECT_EQ(model.GetMeshState(), 0);
}

// A transition keeps the shared bodies and joints, builds the state's own,
// and a successor shape takes over its predecessor's motion.
TEST_F(DynamicModel, TransitionCarriesMotionAndKeepsSharedParts)
{
    ASSERT_TRUE(started);
    // The model is active because waking neighbours and filing bodies in the broadphase are part
    // of what is checked.
    eDynamicModel& model = NewModel(true);
    // The address is kept to show that the transition reuses the body array instead of allocating
    // another.
    B* shared = &model.GetColliderState()[0];
    B& head0 = model.GetColliderState()[2];
    head0.m_linearVelocity = mVec3(1, 0, 0);
    head0.m_angularVelocity = mVec3(0, 0, 2);
    // The old frame is saved before the change, since the successor takes the same slot, body 2,
    // and overwrites it.
    mOCS old;
    model.GetColliderToWorld(2, &old);
    // Boxes left from building the model are dropped, so the count below belongs to the transition
    // alone.
    ePhysics::Get()->ClearWakeBoxes();

    model.SetMeshState(1);
    EXPECT_EQ(&model.GetColliderState()[0], shared) << "no new bodies";
    EXPECT_EQ(BodyNames(model), (std::vector<std::string>{"torso", "hips", "head1"}));
    // The joint between the shared bodies stays, and collider 3 brings its own joint to the world.
    // The two joints of head0 are gone.
    EXPECT_EQ(JointBodies(model), (std::vector<std::pair<int, int>>{{0, 1}, {3, -1}}));
    EXPECT_EQ(model.GetJointState(1)->m_bodyA, 2);
    const B& head1 = model.GetColliderState()[2];
    EXPECT_EQ(head1.m_angularVelocity, mVec3(0, 0, 2));
    // The successor moves as if it were part of the old body: velocity at its centre = old
    // velocity + spin x offset between the centres. If both centres coincide, the offset is zero
    // and the velocity stays (1, 0, 0).
    mVec3 r;
    r.Sub(head1.GetPosition(), old.position);
    mVec3 expected;
    expected.Cross(mVec3(0, 0, 2), r);
    expected.Add(mVec3(1, 0, 0));
    EXPECT_EQ(head1.m_linearVelocity, expected);
    // The old bodies' boxes wake what they touched.
    EXPECT_EQ(ePhysics::Get()->m_nWakeBoxes > 0, true);
    // Shared bodies are filed again.
    EXPECT_TRUE(model.GetColliderState()[0].GetFlags() & B::kFlagInBroadphase);
}

TEST_F(DynamicModel, PhysicsControllerSelection)
{
    ASSERT_TRUE(started);
    eDynamicModel& model = NewModel();
    // Asking for no controller succeeds, because that is a valid state and not a failed search.
    EXPECT_TRUE(model.SetPhysicsController(nullptr));
    EXPECT_TRUE(model.SetPhysicsController(eSimulatedController::Type()));
    EXPECT_EQ(model.GetCurrentPhysicsControllerIndex(), 1);
    ePhysicsController* simulated = model.GetCurrentPhysicsController();
    // Choosing the type that is already current keeps the same controller object.
    EXPECT_TRUE(model.SetPhysicsController(eSimulatedController::Type()));
    EXPECT_EQ(model.GetCurrentPhysicsController(), simulated);
    EXPECT_EQ(model.GetPhysicsControllerByType(eKeyframedController::Type()), model.GetPhysicsController(0));
    // A type the model has no controller of leaves none current.
    EXPECT_FALSE(model.SetPhysicsController(eBoxShape::Type()));
    EXPECT_EQ(model.GetCurrentPhysicsControllerIndex(), -1);
    EXPECT_EQ(model.GetCurrentPhysicsController(), nullptr);
}

// The sibling of a body the current controller lacks: the body on the same
// node, else the nearest in the skeleton; ties keep the earlier body.
TEST_F(DynamicModel, ColliderSiblingSearchesTheSkeleton)
{
    ASSERT_TRUE(started);
    eDynamicModel& model = NewModel();
    EXPECT_EQ(model.GetCurrentControllerColliderSibling(2, true), -1) << "no current controller";
    ASSERT_TRUE(model.SetPhysicsController(eSimulatedController::Type()));
    ePhysicsController* current = model.GetCurrentPhysicsController();
    B* bodies = model.GetColliderState();
    EXPECT_EQ(model.GetCurrentControllerColliderSibling(2, true), -1) << "the controller has no body";
    // Hips (node 1) and torso (node 2) both belong to it; head0 is on node 3.
    model.SetShapeController(&bodies[0], current, 0);
    model.SetShapeController(&bodies[1], current, 0);
    EXPECT_EQ(model.GetCurrentControllerColliderSibling(0, false), 0) << "its own body";
    // Without the last argument the search does not leave the body's own node, and no other body
    // is on the head's node.
    EXPECT_EQ(model.GetCurrentControllerColliderSibling(2, false), -1);
    // From the head, the spine is one step away and the hips are two, so body 0 wins over body 1.
    EXPECT_EQ(model.GetCurrentControllerColliderSibling(2, true), 0) << "spine is next to the head";
    // Only the hips: two steps from the head.
    model.SetShapeController(&bodies[0], nullptr, 0);
    EXPECT_EQ(bodies[0].m_pController, model.GetMainController());
    EXPECT_TRUE(bodies[0].GetFlags() & B::kFlagAsleep);
    EXPECT_EQ(model.GetCurrentControllerColliderSibling(2, true), 1);
}

TEST_F(DynamicModel, IntegratedBodiesMoveOnlyWhenSnapped)
{
    ASSERT_TRUE(started);
    eDynamicModel& model = NewModel();
    B& body = model.GetColliderState()[0];
    // The flag marks the torso as moved by the simulation, so an ordinary update must not pull it
    // back to its node.
    body.SetFlagsOnOff(B::kFlagSimulated, 0);
    body.m_frame.position = mVec3(5, 5, 5);
    body.m_linearVelocity = mVec3(1, 2, 3);
    model.UpdateColliders(model.GetDynamicMesh(), cTimeValue(20), false, false);
    EXPECT_EQ(body.GetPosition(), mVec3(5, 5, 5));
    EXPECT_EQ(body.m_linearVelocity, mVec3(1, 2, 3));
    // The last argument snaps the bodies: the torso returns to its node at height 2 and loses its
    // velocity, which no longer fits the new place.
    model.UpdateColliders(model.GetDynamicMesh(), cTimeValue(20), false, true);
    EXPECT_EQ(body.GetPosition(), mVec3(0, 0, 2));
    EXPECT_EQ(body.m_linearVelocity, mVec3::Zero());

    // A keyframed body takes its velocity from the motion.
    B& keyframed = model.GetColliderState()[1];
    // The body starts 0.3 below its node. Covering that distance in cTimeValue(60) is expected to
    // give a velocity of 3, so 60 counts as a tenth of a second. The comparison allows a small
    // error because 0.7 has no exact float value.
    keyframed.m_frame.position = mVec3(0, 0, 0.7f);
    model.UpdateColliders(model.GetDynamicMesh(), cTimeValue(60), false, false);
    EXPECT_EQ(keyframed.GetPosition(), mVec3(0, 0, 1));
    EXPECT_NEAR(keyframed.m_linearVelocity.z, 3.0f, 1e-4f);
}

TEST_F(DynamicModel, DestroyCollidersMarksEveryBodyOnce)
{
    ASSERT_TRUE(started);
    eDynamicModel& model = NewModel(true);
    model.DestroyColliders(true);
    for (int i = 0; i < model.GetNumColliderStates(); ++i)
        EXPECT_TRUE(model.GetColliderState()[i].GetFlags() & B::kFlagNoCollide);
    // Nothing changes the second time: the boxes are not emptied again.
    B& body = model.GetColliderState()[0];
    // A box far larger than the body serves as a mark. If it survives the call, the call did no
    // work on the body; if it is gone, the box was computed again.
    body.m_box.Set(mVec3(-9, -9, -9), mVec3(9, 9, 9));
    model.DestroyColliders(true);
    EXPECT_EQ(body.m_box.max, mVec3(9, 9, 9));
    // Enabling the colliders again clears the flag and refreshes the box, so the mark disappears.
    model.DestroyColliders(false);
    EXPECT_FALSE(body.GetFlags() & B::kFlagNoCollide);
    EXPECT_NE(body.m_box.max, mVec3(9, 9, 9));
}

// The same skin and set indices refresh nothing; another set re-files the
// bodies of an active model; a mask set replacing none wakes nothing.
TEST_F(DynamicModel, SkinsChooseSetsAndRefreshOnlyOnChange)
{
    ASSERT_TRUE(started);
    // Creates objects through the factory, each with its own number in the GUID so that the two do
    // not collide.
    auto make = [&](const cType* type, uint32_t id) {
        return game.factory->CreateObject(type, cGUID(40, id), false, 0, false);
    };
    auto* skin = static_cast<eSkin*>(make(eSkin::Type(), 1));
    auto* otherMasks = static_cast<eCollisionMaskSet*>(make(eCollisionMaskSet::Type(), 2));
    ASSERT_TRUE(skin && otherMasks);
    // Both sets hold the same masks, so it is the change of set that triggers the refresh and not
    // a difference in the masks.
    otherMasks->m_masks = masks->m_masks;
    skin->m_collisionMaskSets.SetSize(2);
    skin->m_collisionMaskSets[0] = cHandleT<eCollisionMaskSet>(masks);
    skin->m_collisionMaskSets[1] = cHandleT<eCollisionMaskSet>(otherMasks);
    skin->m_surfacePropertySets.SetSize(1);
    skin->m_surfacePropertySets[0] = cHandleT<eSurfacePropertySet>(surfaces);
    modelTemplate.m_skins.SetSize(1);
    modelTemplate.m_skins[0] = cHandleT<eSkin>(skin);

    // Made inactive and then put into the world by hand, because NewModel(true) would already
    // assign a mask set and the first SetSkin would then replace one.
    eDynamicModel& model = NewModel();
    model.SetWorld(&world);
    model.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    ePhysics::Get()->ClearWakeBoxes();
    model.SetSkin(0, 0, 0, 0);
    EXPECT_EQ(ePhysics::Get()->m_nWakeBoxes, 0) << "no mask set before: nothing woken";
    EXPECT_EQ(model.GetSkinIndex(), 0);
    EXPECT_EQ(model.GetSurfaceSetIndex(), 0);
    EXPECT_EQ(model.GetCollisionMaskSetIndex(), 0);
    B& body = model.GetColliderState()[0];
    // The cached bits start the broadphase filing, so they must be refreshed from the new set by
    // SetSkin itself.
    EXPECT_NE(body.m_cachedMaskBits, 0u) << "masks cached from the new set";

    const mBox sentinel{mVec3(-9, -9, -9), mVec3(9, 9, 9)};
    body.m_box = sentinel;
    // Repeats the same four indices. The mark in the box must survive.
    model.SetSkin(0, 0, 0, 0);
    EXPECT_EQ(body.m_box.max, sentinel.max) << "same skin and sets: no refresh";
    // The last argument picks the collision mask set. Nothing else changes from the call before.
    model.SetSkin(0, 0, 0, 1);
    EXPECT_EQ(model.GetCollisionMaskSetIndex(), 1);
    EXPECT_NE(body.m_box.max, sentinel.max) << "another mask set: the bodies are re-filed";
    EXPECT_GT(ePhysics::Get()->m_nWakeBoxes, 0) << "a set replacing another wakes what touched";

    // An index out of range clears the skin and every set.
    model.SetSkin(3, 0, 0, 0);
    EXPECT_EQ(model.GetSkin().Get(), nullptr);
    EXPECT_EQ(model.GetCurrentCollisionMaskSet().Get(), nullptr);
    EXPECT_EQ(model.GetSkinIndex(), -1);
}

TEST_F(DynamicModel, NodesAreSubObjectsByName)
{
    ASSERT_TRUE(started);
    eDynamicModel& model = NewModel();
    EXPECT_EQ(model.GetSubObjectIndex(cName("head"), 0), 3);
    // The second argument is the node at which the search begins. The head is node 3, so a search
    // from 4 on misses it.
    EXPECT_EQ(model.GetSubObjectIndex(cName("head"), 4), -1);
    EXPECT_EQ(model.GetSubObjectIndex(cName(""), 0), -1);
    EXPECT_EQ(model.GetSubObjectIndex(cName("tail"), 0), -1);
    mOCS frame;
    model.GetSubObjectToWorld(3, &frame);
    // The three unit steps from the root through hips and spine to the head add up, with the model
    // itself at the origin.
    EXPECT_EQ(frame.position, mVec3(0, 0, 3));
    model.GetSubObjectToWorld(0, &frame);
    EXPECT_EQ(frame.position, mVec3::Zero());
}

// A copy has its own bodies, joint states and controllers; both go
// cleanly in either order.
TEST_F(DynamicModel, CopiesOwnTheirParts)
{
    ASSERT_TRUE(started);
    for (bool copyFirst : {false, true})
    {
        eDynamicModel& source = NewModel();
        // A state and a current controller other than the defaults, so a copy that was merely
        // reset would not match.
        source.SetMeshState(1);
        ASSERT_TRUE(source.SetPhysicsController(eSimulatedController::Type()));
        std::unique_ptr<eDynamicModel> copy(static_cast<eDynamicModel*>(eDynamicModel::New(&game.pool, nullptr)));
        ASSERT_NE(copy, nullptr);
        copy->AssignCopy(&source);
        EXPECT_EQ(copy->GetMeshState(), 1);
        ASSERT_EQ(copy->GetNumColliderStates(), source.GetNumColliderStates());
        EXPECT_NE(copy->GetColliderState(), source.GetColliderState());
        EXPECT_NE(copy->GetMainController(), source.GetMainController());
        // Each controller and body points back to its model. A copied pointer that still led to
        // the source would dangle once the source is gone.
        EXPECT_EQ(copy->GetMainController()->GetModel(), copy.get());
        EXPECT_NE(copy->GetCurrentPhysicsController(), source.GetCurrentPhysicsController());
        EXPECT_EQ(copy->GetCurrentPhysicsController()->GetModel(), copy.get());
        EXPECT_NE(copy->GetJointState(0), source.GetJointState(0));
        for (int i = 0; i < copy->GetNumColliderStates(); ++i)
        {
            EXPECT_EQ(copy->GetColliderState()[i].m_pModel, copy.get());
            EXPECT_EQ(copy->GetColliderState()[i].m_pController, copy->GetMainController());
        }
        // One round destroys the copy first, the other the source. The one that is left goes at
        // the end of the round or with the fixture, and it must not reach into the first.
        if (copyFirst)
            copy.reset();
        else
            models.clear();
    }
}

TEST_F(DynamicModel, ReadsTheModelBlock)
{
    ASSERT_TRUE(started);
    struct Case
    {
        const char* name;
        // The four numbers are the version of the model block, that of the dynamic geom block
        // inside it, that of the geom block, and the mesh state.
        ModelFiles::DynamicModel block;
        bool truncate;
        bool ok;
        int state;
    };
    // Versions 2 to 5 are accepted. The version 4 row asks for state 2 but expects 0, since the
    // state is taken from version 5 alone.
    const Case cases[] = {
        {"version 5 in state 2", {5, 1, 1, 2}, false, true, 2},
        {"version 4", {4, 1, 1, 2}, false, true, 0},
        {"version 3 with its extra block", {3, 1, 1, 0}, false, true, 0},
        {"version 2", {2, 1, 1, 0}, false, true, 0},
        {"version 1", {1, 1, 1, 0}, false, false, 0},
        {"version 6", {6, 1, 1, 0}, false, false, 0},
        {"a dynamic geom block of version 2", {5, 2, 1, 0}, false, false, 0},
        {"a geom block of version 2", {5, 1, 2, 0}, false, false, 0},
        {"cut in the mesh state", {5, 1, 1, 2}, true, false, 0},
    };
    for (const Case& c : cases)
    {
        ObjectFileWriter w;
        if (c.truncate)
        {
            // The block ends where the state should be.
            w.BeginBlock(5);
            SceneFiles::DynamicGeomBlock(w);
            w.EndBlock();
        }
        else
        {
            ModelFiles::DynamicModelBlock(w, c.block);
        }
        // The marker after the block shows that the reader ends up behind it, whether the block
        // was accepted or refused.
        w.U32(0xC0DEC0DE);
        auto file = Open(w);
        // NewModel is not used here, because its Reset would build bodies and hide both what Read
        // builds and what a failed read leaves alone.
        auto& model = *models.emplace_back(std::make_unique<eDynamicModel>());
        // The template is set before reading, since the bodies and controllers that Read creates
        // come from it and its mesh.
        model.SetTemplatePointer(&modelTemplate);
        EXPECT_EQ(model.Read(*file, &game.pool), c.ok) << c.name;
        EXPECT_EQ(ReadMarker(*file), 0xC0DEC0DEu) << c.name;
        EXPECT_EQ(model.GetMeshState(), c.state) << c.name;
        if (c.ok)
        {
            EXPECT_EQ(model.GetNumColliderStates(), 3) << c.name;
            // The third body is the one that belongs to the current state, so it shows that the
            // bodies were built for the state that was read and not just for state 0.
            EXPECT_EQ(model.GetColliderState()[2].m_pShape->m_meshState, c.state) << c.name;
        }
        else
        {
            EXPECT_EQ(model.GetNumColliderStates(), 0) << c.name << ": as constructed";
            EXPECT_EQ(model.GetMainController(), nullptr) << c.name;
        }
    }
}
} // namespace eDynamicModelTest
