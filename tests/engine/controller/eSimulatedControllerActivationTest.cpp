// A simulated controller taking a model's collider bodies: which collider a
// config selects, the bodies' flags and joints, shape changes, external
// control, deactivation and copies.
#include "engine/controller/eSimulatedController.h"

#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eBallSocketJoint.h"
#include "engine/physics/eRigidBodyState.h"
#include "math/mBox.h"
#include "tests/engine/controller/SimulatedModelFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace eSimulatedControllerActivationTest
{
using B = eRigidBodyState;
using C = eSimulatedController;

class SimulatedActivation : public SimulatedModelFixture
{
protected:
    // The shape names of the controller's bodies, in state order.
    static std::vector<std::string> BodyNames(const C& c)
    {
        std::vector<std::string> names;
        for (int i = 0; i < c.GetNumSubObjects(); ++i)
        {
            const eSimulatedState* s = c.GetState(i);
            names.push_back(s && s->m_pRigidBody ? s->m_pRigidBody->m_pShape->m_name.Get() : "-");
        }
        return names;
    }
};

// Shapes under a parent shape that has no body of its own: the config named
// after the parent takes the first collider under it, or a later constrained
// one when a plain one came first; a shape's own name wins.
struct SelectCase
{
    const char* config;
    bool constrainedUnderRig;
    std::vector<std::string> bodies;
};

class SimulatedSelection : public SimulatedActivation, public ::testing::WithParamInterface<SelectCase>
{
};

TEST_P(SimulatedSelection, ConfigSelectsTheColliderByNameOrParent)
{
    ASSERT_TRUE(started);
    const SelectCase& c = GetParam();
    const int limb = AddNode("limb", 0, mVec3(0, 0, 1));
    mesh.m_nNumStates = 2;
    AddBox("rig", limb, mVec3(0.5f, 0.5f, 0.5f), -1, 1); // state 1 only: no body
    AddBox("plain", limb, mVec3(0.5f, 0.5f, 0.5f), 0);
    AddBox("upper", limb);
    AddBox("lower", limb);
    AddConstrained("ragdoll", {2, 3}, c.constrainedUnderRig ? 0 : -1);
    AddConfig(c.config);
    eDynamicModel& model = NewModel();
    C* sc = Start(model);
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(BodyNames(*sc), c.bodies);
    for (int i = 0; i < sc->GetNumSubObjects(); ++i)
    {
        const B* body = sc->GetState(i)->m_pRigidBody;
        EXPECT_EQ(body->m_pController, sc);
        EXPECT_EQ(body->m_stateIndex, i);
        EXPECT_TRUE(body->GetFlags() & B::kFlagSimulated);
        EXPECT_EQ(sc->GetSubObjectIndex(body->m_pShape->m_name), i);
    }
    EXPECT_EQ(sc->GetSubObjectIndex(cName("nothing")), -1);
}

INSTANTIATE_TEST_SUITE_P(Configs, SimulatedSelection,
                         ::testing::Values(SelectCase{"rig", true, {"upper", "lower"}},
                                           SelectCase{"rig", false, {"plain"}},
                                           SelectCase{"plain", true, {"plain"}},
                                           SelectCase{"lower", true, {"lower"}}));

TEST_F(SimulatedActivation, ActivationFailsWithoutAColliderOrAUsableTemplate)
{
    ASSERT_TRUE(started);
    AddBox("box", 0);
    AddConfig("missing");
    eDynamicModel& model = NewModel();
    ASSERT_TRUE(model.SetPhysicsController(eSimulatedController::Type()));
    C* sc = Simulated(model);
    EXPECT_FALSE(sc->Activate());
    EXPECT_FALSE(sc->IsActivated());
    EXPECT_EQ(sc->GetNumSubObjects(), 0);
    EXPECT_FALSE(sc->IsInUpdateList());

    // Once the name matches it activates, once.
    simulated->m_configs[0]->m_name.SetText("box");
    EXPECT_TRUE(sc->Activate());
    EXPECT_FALSE(sc->Activate()) << "already active";
    model.ActivatePhysicsController(false);

    // Five configs are more than a template may have.
    for (int i = 0; i < 4; ++i)
        AddConfig("box");
    EXPECT_FALSE(sc->Activate());
    EXPECT_EQ(sc->GetNumSubObjects(), 0);
}

// Config bits become body flags (a template has at most 4 configs); bodies
// start asleep unless the config never sleeps; the body nearest the root
// carries the model.
TEST_F(SimulatedActivation, BodiesTakeTheConfigFlagsMasksAndRoot)
{
    ASSERT_TRUE(started);
    const int hips = AddNode("hips", 0, mVec3(0, 0, 1));
    const int spine = AddNode("spine", hips, mVec3(0, 0, 1));
    AddBox("chest", spine);
    AddBox("pelvis", hips);
    AddConstrained("body", {0, 1});
    struct Case
    {
        uint32_t config;
        uint32_t on;
        bool asleep;
    };
    const Case cases[] = {
        {0x0, 0, true},
        {0x1, B::kFlagReportContinuous, true},
        {0x2, B::kFlagSoftAware, true},
        {0x7, B::kFlagReportContinuous | B::kFlagSoftAware | B::kFlagNoStillSleep, false},
    };
    for (const Case& c : cases)
        AddConfig("body", c.config);
    simulated->m_collisionMask = 0x30;
    simulated->m_ignoreMask = 0x4;
    eDynamicModel& model = NewModel();
    C* sc = Start(model);
    ASSERT_NE(sc, nullptr);
    EXPECT_TRUE(sc->IsActive());
    EXPECT_TRUE(sc->IsInUpdateList());
    for (int shape : {1, 2, 3, 0})
    {
        SCOPED_TRACE(shape);
        const Case& c = cases[shape];
        // A body of another shape kept a stale flag: activation clears it.
        model.GetColliderState()[0].SetFlagsOnOff(B::kFlagExternallyControlled, 0);
        ASSERT_TRUE(sc->ChangeShape(shape, mVec3::Zero(), false));
        ASSERT_EQ(sc->GetNumSubObjects(), 2);
        EXPECT_EQ(sc->IsSleeping(), c.asleep);
        for (int i = 0; i < 2; ++i)
        {
            const B* body = sc->GetState(i)->m_pRigidBody;
            const uint32_t kConfigBits = B::kFlagReportContinuous | B::kFlagSoftAware | B::kFlagNoStillSleep;
            EXPECT_EQ(body->GetFlags() & kConfigBits, c.on);
            EXPECT_EQ((body->GetFlags() & B::kFlagAsleep) != 0, c.asleep);
            EXPECT_FALSE(body->GetFlags() & B::kFlagExternallyControlled);
            EXPECT_EQ(body->m_collisionMask, 0x30u);
            EXPECT_EQ(body->m_ignoreMask, 0x4u);
            EXPECT_EQ(body->m_siblingMask, 0xFFFFFFFFu);
        }
    }
    // The pelvis is one node nearer the root; its rest frame is one node up.
    EXPECT_EQ(sc->GetRootBody()->m_pShape->m_name, cName("pelvis"));
    EXPECT_EQ(sc->GetRootOffset().position, mVec3(0, 0, -1));

    // The model's placement follows the root body.
    B* pelvis = sc->GetRootBody();
    pelvis->SetFlagsOnOff(0, B::kFlagAsleep);
    mOCS frame = pelvis->GetLocalToWorld();
    frame.position = mVec3(3, 4, 6);
    pelvis->SetLocalToWorld(frame, true);
    mOCS placed;
    sc->PostUpdate(&placed);
    EXPECT_EQ(placed.position, mVec3(3, 4, 5));

    // Masks reach every body.
    sc->SetCollisionMask(0x8);
    sc->SetIgnoreMask(0x10);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(sc->GetState(i)->m_pRigidBody->m_collisionMask, 0x8u);
        EXPECT_EQ(sc->GetState(i)->m_pRigidBody->m_ignoreMask, 0x10u);
    }

    // Boxes: two unit boxes, the pelvis moved to (3, 4, 6), the chest at its
    // rest frame (0, 0, 2).
    mBox box;
    mVec3 centre;
    sc->GetCullAABB(&box, &centre);
    EXPECT_EQ(box.min, mVec3(-0.5f, -0.5f, 1.5f));
    EXPECT_EQ(box.max, mVec3(3.5f, 4.5f, 6.5f));
    EXPECT_EQ(centre, mVec3(1.5f, 2.0f, 4.0f));
    sc->GetColliderAABB(&box, mOCS::Identity());
    EXPECT_EQ(box.max, mVec3(3.5f, 4.5f, 6.5f));
    // The model is at the origin; the lowest point is the chest's 1.5.
    EXPECT_FLOAT_EQ(sc->GetColliderSnapHeight(), -1.5f);

    // Node poses: the cursor walks the two bodies, and the node of a body
    // takes its frame.
    int cursor = -1;
    EXPECT_EQ(sc->GetNextRigidBodyNode(&cursor), sc->GetState(0)->m_pRigidBody);
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(sc->GetNextRigidBodyNode(&cursor), sc->GetState(1)->m_pRigidBody);
    EXPECT_EQ(sc->GetNextRigidBodyNode(&cursor), nullptr);
    EXPECT_EQ(cursor, -1);
    std::vector<mOCS> nodes(mesh.m_nodes.GetSize(), mOCS::Identity());
    sc->ApplyNodeControl(nodes.data(), nullptr, 0, 1, &mesh);
    EXPECT_EQ(nodes[hips].position, mVec3(3, 4, 6));
    sc->ApplyNodeControl(nodes.data(), nullptr, 0, 7, &mesh); // no such body: nothing
}

TEST_F(SimulatedActivation, DeactivateGivesTheBodiesBack)
{
    ASSERT_TRUE(started);
    AddBox("a", 0);
    AddBox("b", 0);
    AddConstrained("set", {0, 1});
    AddConfig("set", 0x3);
    eDynamicModel& model = NewModel();
    C* sc = Start(model);
    ASSERT_NE(sc, nullptr);
    ASSERT_EQ(sc->GetNumSubObjects(), 2);
    model.ActivatePhysicsController(false);
    EXPECT_FALSE(sc->IsActivated());
    EXPECT_FALSE(sc->IsInUpdateList());
    EXPECT_EQ(sc->GetNumSubObjects(), 0);
    for (int i = 0; i < 2; ++i)
    {
        const B& body = model.GetColliderState()[i];
        EXPECT_EQ(body.m_pController, model.GetMainController());
        EXPECT_FALSE(body.GetFlags() & (B::kFlagSimulated | B::kFlagReportContinuous | B::kFlagSoftAware));
    }
    // Leaving and joining the world follows the collidable state.
    ASSERT_NE(Start(model), nullptr);
    sc->NotifyCollidableChange(false);
    EXPECT_FALSE(sc->IsInUpdateList());
    sc->NotifyCollidableChange(true);
    EXPECT_TRUE(sc->IsInUpdateList());
}

// Joints whose bodies are all the controller's are ordered by the smaller
// node index of their bodies, ties in model order; their bodies do not
// collide with each other unless the joint says so.
TEST_F(SimulatedActivation, JointsAreOrderedParentsFirst)
{
    ASSERT_TRUE(started);
    const int n1 = AddNode("n1", 0, mVec3(0, 0, 1));
    const int n2 = AddNode("n2", n1, mVec3(0, 0, 1));
    const int n3 = AddNode("n3", n2, mVec3(0, 0, 1));
    AddBox("low", n3);  // 0
    AddBox("mid", n2);  // 1
    AddBox("top", n1);  // 2
    AddBox("free", n1); // 3, not in the set
    AddConstrained("set", {0, 1, 2});
    AddJoint<eBallSocketJoint>(0, 1, mVec3::Zero()); // key n2
    AddJoint<eBallSocketJoint>(1, 2, mVec3::Zero()).m_flags = 0x1; // key n1, bodies collide
    AddJoint<eBallSocketJoint>(2, 3, mVec3::Zero()); // not driven
    AddJoint<eBallSocketJoint>(2, -1, mVec3::Zero()); // key 0: the world
    AddConfig("set");
    eDynamicModel& model = NewModel();
    C* sc = Start(model);
    ASSERT_NE(sc, nullptr);
    ASSERT_EQ(sc->GetNumJoints(), 3);
    EXPECT_EQ(sc->GetJointOrder(0), 3);
    EXPECT_EQ(sc->GetJointOrder(1), 1);
    EXPECT_EQ(sc->GetJointOrder(2), 0);
    EXPECT_TRUE(sc->DrivesJoints());
    EXPECT_TRUE(sc->HasWorldJoint());
    const B* low = sc->GetState(0)->m_pRigidBody;
    const B* mid = sc->GetState(1)->m_pRigidBody;
    const B* top = sc->GetState(2)->m_pRigidBody;
    EXPECT_EQ(low->m_siblingMask, ~0x2u);
    EXPECT_EQ(mid->m_siblingMask, ~0x1u);
    EXPECT_EQ(top->m_siblingMask, 0xFFFFFFFFu);
    for (const B* b : {low, mid, top})
        EXPECT_TRUE(b->GetFlags() & B::kFlagCorrectionRotates);
    EXPECT_FALSE(model.GetColliderState()[3].GetFlags() & B::kFlagCorrectionRotates);

    // With a world joint the model stays where it is.
    B* root = sc->GetRootBody();
    root->SetFlagsOnOff(0, B::kFlagAsleep);
    root->m_frame.position = mVec3(9, 9, 9);
    mOCS placed;
    sc->PostUpdate(&placed);
    EXPECT_EQ(placed.position, mVec3::Zero());
}

// A constrained set of 40 shapes: only 32 get states, and at most 32 joints
// are ordered.
TEST_F(SimulatedActivation, AtMost32BodiesAnd32Joints)
{
    ASSERT_TRUE(started);
    std::vector<int> list;
    for (int i = 0; i < 40; ++i)
    {
        const std::string name = "link" + std::to_string(i);
        AddBox(name.c_str(), 0);
        list.push_back(i);
        AddJoint<eBallSocketJoint>(i, -1, mVec3::Zero());
    }
    AddJoint<eBallSocketJoint>(0, 1, mVec3::Zero());
    AddJoint<eBallSocketJoint>(1, 2, mVec3::Zero());
    AddConstrained("chain", list);
    AddConfig("chain");
    eDynamicModel& model = NewModel();
    C* sc = Start(model);
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(sc->GetNumSubObjects(), C::kMaxBodies);
    EXPECT_EQ(sc->GetNumJoints(), C::kMaxJoints);
    // Bodies past the 32nd stay the main controller's.
    EXPECT_EQ(model.GetColliderState()[35].m_pController, model.GetMainController());
    EXPECT_EQ(sc->GetState(31)->m_pRigidBody->m_stateIndex, 31);
}

TEST_F(SimulatedActivation, ChangeShapeMovesToTheNewBodies)
{
    ASSERT_TRUE(started);
    AddBox("one", 0);
    AddBox("two", 0);
    AddBox("three", 0);
    AddConstrained("pair", {1, 2});
    AddConfig("one");
    AddConfig("pair");
    eDynamicModel& model = NewModel();

    // Not active: the shape is only stored.
    C* sc = Simulated(model);
    EXPECT_FALSE(sc->ChangeShape(1, mVec3::Zero(), false));
    EXPECT_EQ(sc->GetCurrentShape(), 1);
    EXPECT_FALSE(sc->ChangeShape(0, mVec3::Zero(), false));
    ASSERT_NE(Start(model), nullptr);
    ASSERT_EQ(sc->GetNumSubObjects(), 1);

    // The current shape: true, the same state.
    const eSimulatedState* before = sc->GetState(0);
    EXPECT_TRUE(sc->ChangeShape(0, mVec3(1, 1, 1), true));
    EXPECT_EQ(sc->GetState(0), before);
    EXPECT_EQ(sc->GetState(0)->m_pRigidBody->GetPosition(), mVec3::Zero());
    EXPECT_TRUE(sc->IsSleeping());

    // Out of range: false, nothing changes.
    EXPECT_FALSE(sc->ChangeShape(2, mVec3::Zero(), true));
    EXPECT_FALSE(sc->ChangeShape(-1, mVec3::Zero(), true));
    EXPECT_EQ(sc->GetCurrentShape(), 0);

    // Another shape: the old body goes back, the new ones move and wake.
    EXPECT_TRUE(sc->ChangeShape(1, mVec3(0, 0, 2), true));
    EXPECT_EQ(BodyNames(*sc), (std::vector<std::string>{"two", "three"}));
    EXPECT_EQ(model.GetColliderState()[0].m_pController, model.GetMainController());
    for (int i = 0; i < 2; ++i)
    {
        const B* body = sc->GetState(i)->m_pRigidBody;
        EXPECT_EQ(body->GetPosition(), mVec3(0, 0, 2));
        EXPECT_FALSE(body->GetFlags() & B::kFlagAsleep);
    }
    EXPECT_FALSE(sc->IsSleeping());
}

// External control: on, the root is no longer integrated and the model's
// placement stays; off, every body wakes.
TEST_F(SimulatedActivation, ExternalControlKeepsTheModelAndReleaseWakesEveryBody)
{
    ASSERT_TRUE(started);
    const int n1 = AddNode("n1", 0, mVec3(0, 0, 1));
    AddBox("a", n1);
    AddBox("b", n1);
    AddConstrained("set", {0, 1});
    AddConfig("set");
    eDynamicModel& model = NewModel();
    C* sc = Start(model);
    ASSERT_NE(sc, nullptr);
    ASSERT_TRUE(sc->IsSleeping());
    B* root = sc->GetRootBody();
    ASSERT_NE(root, nullptr);

    sc->OnExternallyControlled(true);
    EXPECT_TRUE(sc->IsExternallyControlled());
    EXPECT_TRUE(root->GetFlags() & B::kFlagExternallyControlled);
    root->SetFlagsOnOff(0, B::kFlagAsleep);
    root->m_frame.position = mVec3(5, 5, 5);
    mOCS placed;
    sc->PostUpdate(&placed);
    EXPECT_EQ(placed.position, mVec3::Zero());

    sc->OnExternallyControlled(false);
    EXPECT_FALSE(sc->IsExternallyControlled());
    EXPECT_FALSE(sc->IsSleeping());
    EXPECT_FALSE(sc->IsInSleepList());
    EXPECT_TRUE(sc->IsInUpdateList());
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(sc->GetState(i)->m_pRigidBody->GetFlags() & (B::kFlagAsleep | B::kFlagExternallyControlled));
    sc->PostUpdate(&placed);
    EXPECT_EQ(placed.position, mVec3(5, 5, 4));
}

// A model carried by another geom is placed from outside: its root body is
// not integrated from the start.
TEST_F(SimulatedActivation, AModelWithAParentStartsExternallyControlled)
{
    ASSERT_TRUE(started);
    AddBox("a", 0);
    AddConfig("a", eSimulatedControllerConfig::kFlagNeverSleeps);
    eDynamicModel& carrier = NewModel();
    eDynamicModel& carried = NewModel();
    carrier.AddChild(&carried, 0);
    ASSERT_EQ(carried.GetParent(), &carrier);
    C* sc = Start(carried);
    ASSERT_NE(sc, nullptr);
    EXPECT_TRUE(sc->IsExternallyControlled());
    EXPECT_TRUE(sc->GetRootBody()->GetFlags() & B::kFlagExternallyControlled);
    C* free = Start(carrier);
    ASSERT_NE(free, nullptr);
    EXPECT_FALSE(free->IsExternallyControlled());
    EXPECT_FALSE(free->GetRootBody()->GetFlags() & B::kFlagExternallyControlled);
}

// A copy owns nothing of its source: destroying both frees each state once.
TEST_F(SimulatedActivation, CopiesOwnNoStatesOfTheirSource)
{
    ASSERT_TRUE(started);
    AddBox("a", 0);
    AddBox("b", 0);
    AddConstrained("set", {0, 1});
    AddJoint<eBallSocketJoint>(0, 1, mVec3::Zero());
    AddConfig("set");
    eDynamicModel& model = NewModel();
    C* sc = Start(model);
    ASSERT_NE(sc, nullptr);
    ASSERT_NE(sc->GetRootBody(), nullptr);
    {
        C copy;
        copy.AssignCopy(sc);
        EXPECT_EQ(copy.GetRootBody(), nullptr) << "no body of the source's model is borrowed";
        EXPECT_EQ(copy.GetNumSubObjects(), 0);
        EXPECT_EQ(copy.GetNumJoints(), 0);
        EXPECT_EQ(copy.GetCurrentShape(), sc->GetCurrentShape());
        std::unique_ptr<cBase> pooled(sc->Copy(&game.pool, nullptr));
        ASSERT_NE(pooled, nullptr);
        EXPECT_EQ(static_cast<C&>(*pooled).GetNumSubObjects(), 0);
    }
    EXPECT_EQ(sc->GetNumSubObjects(), 2);
    EXPECT_EQ(sc->GetState(1)->m_pRigidBody->m_pController, sc);
    models.clear(); // the source goes last
}
// A model that goes while its controller is active takes the controller out
// of the world's rings: the next frames step nothing that is gone.
TEST_F(SimulatedActivation, ModelDestroyedWhileActiveLeavesTheWorld)
{
    ASSERT_TRUE(started);
    AddBox("a", 0);
    AddBox("b", 0);
    AddConstrained("set", {0, 1});
    AddConfig("set", eSimulatedControllerConfig::kFlagNeverSleeps);
    ASSERT_NE(Start(NewModel()), nullptr);
    ASSERT_NE(Start(NewModel()), nullptr);
    ASSERT_NE(ePhysics::Get()->GetAwakeRing(), nullptr);
    RunFrames(2);
    models.erase(models.begin());
    RunFrames(2);
    models.clear();
    EXPECT_EQ(ePhysics::Get()->GetAwakeRing(), nullptr);
    EXPECT_EQ(ePhysics::Get()->GetSleepingRing(), nullptr);
    RunFrames(2);
}
} // namespace eSimulatedControllerActivationTest
