// Simulated bodies at rest: the rest test of one body, the model-sleep timer
// of a jointed model, going to sleep and waking through the real physics
// world, joint locks, and the reads and drives of the bodies.
#include "engine/controller/eSimulatedController.h"

#include "engine/controller/eSimulatedContact.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eBallSocketJoint.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/eJointState.h"
#include "engine/physics/eRigidBodyState.h"
#include "tests/engine/controller/SimulatedModelFixture.h"
#include "tests/support/TestJointChain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eSimulatedControllerSleepTest
{
using B = eRigidBodyState;
using C = eSimulatedController;
using S = eSimulatedState;
constexpr float kDt = 1.0f / 60.0f;

// The rest test of one state over a body without a shape (its centre of
// mass is its position), fed positions and speeds by hand.
struct RestCase
{
    const char* name;
    uint32_t flags;
    // Position and speed of test i.
    mVec3 (*position)(int i);
    float (*speed)(int i);
    int tests;
    int firstCount;  // the first tracker's still count after the tests
    int secondCount; // the second's
};

const RestCase kRestCases[] = {
    // Tiny jitter about the origin: inside the sphere and slow every test.
    {"jitter", 0, [](int i) { return mVec3(i % 2 ? 0.001f : -0.001f, 0, 0); }, [](int) { return 0.005f; }, 10, 10, 5},
    {"jitter, nine tests", 0, [](int i) { return mVec3(i % 2 ? 0.001f : -0.001f, 0, 0); },
     [](int) { return 0.005f; }, 9, 9, 5},
    // Ten still tests, then 0.1 along x: the grace keeps the counts for 29
    // tests, the 30th loses them.
    {"speed 0.1, grace left", 0, [](int i) { return mVec3(i < 10 ? 0.0f : 0.001f * (i - 9), 0, 0); },
     [](int i) { return i < 10 ? 0.0f : 0.1f; }, 39, 10, 5},
    {"speed 0.1, grace spent", 0, [](int i) { return mVec3(i < 10 ? 0.0f : 0.001f * (i - 9), 0, 0); },
     [](int i) { return i < 10 ? 0.0f : 0.1f; }, 40, 0, 0},
    // A swing turning back every test counts as slow at speed 0.5.
    {"reversing swing", 0, [](int i) { return mVec3(i % 2 ? 0.02f : -0.02f, 0, 0); }, [](int) { return 0.5f; }, 11,
     10, 5},
    // Fast and not turning back: the counts restart.
    {"fast drift", 0, [](int i) { return mVec3(0.001f * i, 0, 0); }, [](int) { return 0.5f; }, 20, 0, 0},
    // Leaving the sphere restarts the counts even when slow.
    {"slow but leaving", 0, [](int i) { return mVec3(i < 10 ? 0.0f : 0.5f, 0, 0); }, [](int) { return 0.0f; }, 11, 0,
     0},
    {"never sleeps", B::kFlagNoStillSleep, [](int) { return mVec3::Zero(); }, [](int) { return 0.0f; }, 20, 0, 0},
};

TEST(SimulatedRestTest, CountsFollowTheTable)
{
    for (const RestCase& c : kRestCases)
    {
        B body;
        body.m_flags = B::kFlagSimulated | c.flags;
        S state;
        state.m_pRigidBody = &body;
        for (int i = 0; i < c.tests; ++i)
        {
            body.m_frame.position = c.position(i);
            body.m_linearVelocity = mVec3(c.speed(i), 0, 0);
            state.m_wokenThisStep = true;
            state.UpdateSleeping();
            EXPECT_FALSE(state.m_wokenThisStep);
        }
        EXPECT_EQ(state.m_rest[0].stillCount, c.firstCount) << c.name;
        EXPECT_EQ(state.m_rest[1].stillCount, c.secondCount) << c.name;
        EXPECT_EQ(state.IsStill(), c.firstCount >= 10) << c.name;
        if (c.flags & B::kFlagNoStillSleep)
        {
            EXPECT_EQ(state.m_rest[0].graceCount, 30) << c.name;
        }
    }
}

// A point outside the sphere pulls the centre until it is 0.8 radii away;
// inside, the centre follows by 5 % of the distance.
TEST(SimulatedRestTest, LaggingSphereFollows)
{
    B body;
    body.m_flags = B::kFlagSimulated;
    S state;
    state.m_pRigidBody = &body;
    body.m_frame.position = mVec3(1, 0, 0);
    state.UpdateSleeping();
    EXPECT_NEAR(state.m_rest[0].centre.x, 1.0f - 0.08f, 1e-6f);
    EXPECT_EQ(state.m_rest[0].lastPosition, mVec3(1, 0, 0));
    EXPECT_EQ(state.m_rest[0].lastDisplacement, mVec3(1, 0, 0));
    state.UpdateSleeping();
    EXPECT_NEAR(state.m_rest[0].centre.x, 0.92f + 0.05f * 0.08f, 1e-6f);
    EXPECT_EQ(state.m_rest[0].stillCount, 1);
    EXPECT_EQ(state.m_rest[1].centre, state.m_rest[0].centre);
    EXPECT_EQ(state.m_rest[1].stillCount, 1);

    // Trackers that have come apart each follow their own sphere.
    state.m_rest[1].centre = mVec3(5, 0, 0);
    state.m_rest[1].stillCount = 3;
    state.UpdateSleeping();
    EXPECT_EQ(state.m_rest[0].stillCount, 2);
    EXPECT_EQ(state.m_rest[1].stillCount, 0);
    EXPECT_NEAR(state.m_rest[1].centre.x, 1.08f, 1e-5f);
    state.UpdateSleeping();
    EXPECT_EQ(state.m_rest[1].stillCount, 1);
}

class SimulatedSleep : public SimulatedModelFixture
{
protected:
    // n models of one unit box each, activated and woken, the box of model
    // i placed at positions[i].
    std::vector<C*> Boxes(const std::vector<mVec3>& positions, uint32_t flags = 0)
    {
        AddBox("box", 0);
        AddConfig("box", flags);
        std::vector<C*> out;
        for (const mVec3& p : positions)
        {
            eDynamicModel& m = NewModel();
            C* sc = Start(m);
            if (!sc)
                return {};
            B* body = sc->GetState(0)->m_pRigidBody;
            mOCS frame = body->GetLocalToWorld();
            frame.position = p;
            body->SetLocalToWorld(frame, true);
            // The model's record in the world's tree follows its body.
            m.GetGeomDrawState().m_worldVisVolume = mSphere(p, 1.0f);
            m.UpdateLocalToWorld();
            sc->ForceSleepState(false, true);
            out.push_back(sc);
        }
        return out;
    }
    static B* Body(const C* sc, int i = 0) { return sc->GetState(i)->m_pRigidBody; }
    // Marks the pair of the two bodies as touching; false when they have
    // no pair.
    static bool Touch(B* a, B* b)
    {
        for (eCollisionPair* pair = a->m_pPairs; pair;)
        {
            if ((pair->m_pBodyA == a && pair->m_pBodyB == b) || (pair->m_pBodyA == b && pair->m_pBodyB == a))
            {
                pair->m_flags |= eCollisionPair::kFlagTouching;
                return true;
            }
            eCollisionPair* next = a->NextPair(pair);
            pair = next == a->m_pPairs ? nullptr : next;
        }
        return false;
    }
    // Puts the controller to sleep with tight boxes, as a sleeper has them.
    static void Sleep(C* sc)
    {
        sc->ForceSleepState(true, true);
        for (int i = 0; i < sc->GetNumSubObjects(); ++i)
        {
            Body(sc, i)->InvalidatePairs();
            Body(sc, i)->Update(false);
        }
    }
};

// Ten links hung from nothing; all but the last still. The timer runs while
// more than 85 % of the bodies are ready for damping and the whole model
// sleeps once it passes 0.5 s, though the last link still moves.
TEST_F(SimulatedSleep, RagdollSleepsByItsModelTimer)
{
    ASSERT_TRUE(started);
    constexpr int kLinks = 10;
    int parent = 0;
    std::vector<int> links;
    for (int i = 0; i < kLinks; ++i)
    {
        const std::string name = "link" + std::to_string(i);
        parent = AddNode(name.c_str(), parent, i == 0 ? mVec3(0.5f, 0, 20) : mVec3(1, 0, 0));
        AddBox(name.c_str(), parent, mVec3(0.5f, 0.15f, 0.15f));
        links.push_back(i);
    }
    for (int i = 1; i < kLinks; ++i)
        TestSetChainJoint(AddJoint<eBallSocketJoint>(i, i - 1, mVec3::Zero()));
    AddConstrained("chain", links);
    AddConfig("chain");
    C* sc = Start(NewModel());
    ASSERT_NE(sc, nullptr);
    ASSERT_TRUE(sc->DrivesJoints());
    sc->ForceSleepState(false, true);
    ASSERT_FALSE(sc->IsSleeping());

    int slept = 0;
    for (int test = 1; test <= 60 && !slept; ++test)
    {
        B* moving = Body(sc, kLinks - 1);
        moving->m_frame.position.x += 0.5f;
        moving->m_linearVelocity = mVec3(30, 0, 0);
        const float before = sc->GetModelSleepTimer();
        ePhysics::Get()->CheckForSleeping(kDt);
        if (sc->IsSleeping())
        {
            slept = test;
            EXPECT_GT(before + kDt, 0.5f);
        }
        else
        {
            EXPECT_LE(sc->GetModelSleepTimer(), 0.5f) << test;
        }
        if (test == 10)
        {
            EXPECT_EQ(sc->GetNumDampingReadyBodies(), 9);
            EXPECT_GT(sc->GetModelSleepTimer(), 0.0f);
            EXPECT_EQ(sc->GetState(kLinks - 1)->m_rest[0].stillCount, 0);
        }
    }
    // Ready for damping from the sixth test (the first re-centres the
    // spheres); the timer then passes 0.5 s after 30 or 31 sums of 1/60 s.
    float timer = 0.0f;
    int expected = 5;
    while (!(timer > 0.5f))
    {
        ++expected;
        timer += kDt;
    }
    EXPECT_EQ(slept, expected);
    EXPECT_GE(slept, 35);
    EXPECT_EQ(Body(sc, 0)->GetFlags() & B::kFlagAsleep, B::kFlagAsleep);
}

// With two of ten links moving the share is 80 %: the timer never runs.
TEST_F(SimulatedSleep, RagdollBelowTheShareStaysAwake)
{
    ASSERT_TRUE(started);
    std::vector<int> links;
    for (int i = 0; i < 10; ++i)
    {
        const std::string name = "link" + std::to_string(i);
        AddBox(name.c_str(), AddNode(name.c_str(), 0, mVec3(2.0f * i, 0, 20)));
        links.push_back(i);
    }
    for (int i = 1; i < 10; ++i)
        TestSetChainJoint(AddJoint<eBallSocketJoint>(i, i - 1, mVec3::Zero()));
    AddConstrained("chain", links);
    AddConfig("chain");
    C* sc = Start(NewModel());
    ASSERT_NE(sc, nullptr);
    sc->ForceSleepState(false, true);
    for (int test = 0; test < 60; ++test)
    {
        for (int i : {8, 9})
        {
            Body(sc, i)->m_frame.position.y += 0.5f;
            Body(sc, i)->m_linearVelocity = mVec3(0, 30, 0);
        }
        ePhysics::Get()->CheckForSleeping(kDt);
    }
    EXPECT_FALSE(sc->IsSleeping());
    EXPECT_EQ(sc->GetModelSleepTimer(), 0.0f);
    EXPECT_EQ(sc->GetNumDampingReadyBodies(), 8);
}

// A lone box without joints sleeps by its first still count: ten tests
// after the one that re-centres its spheres.
TEST_F(SimulatedSleep, RestingBoxSleepsAfterItsStillCount)
{
    ASSERT_TRUE(started);
    std::vector<C*> boxes = Boxes({mVec3(0, 0, 5)});
    ASSERT_EQ(boxes.size(), 1u);
    C* sc = boxes[0];
    int slept = 0;
    for (int test = 1; test <= 20 && !slept; ++test)
    {
        ePhysics::Get()->CheckForSleeping(kDt);
        EXPECT_EQ(sc->GetModelSleepTimer(), 0.0f);
        if (sc->IsSleeping())
            slept = test;
    }
    EXPECT_EQ(slept, 11);
    EXPECT_TRUE(sc->IsInSleepList());
    EXPECT_EQ(ePhysics::Get()->GetSleepingRing(), sc);
}

// Going to sleep stops the bodies, clears the forced-wake-only mark and
// ends the contacts whose start was reported; waking marks the bodies
// again and drops the contacts.
TEST_F(SimulatedSleep, SleepStopsBodiesAndEndsBegunContacts)
{
    ASSERT_TRUE(started);
    std::vector<C*> boxes = Boxes({mVec3(0, 0, 5)});
    ASSERT_EQ(boxes.size(), 1u);
    C* sc = boxes[0];
    B* body = Body(sc);
    EXPECT_TRUE(body->GetFlags() & B::kFlagForcedWakeOnly);
    body->m_linearVelocity = mVec3(1, 2, 3);
    body->m_angularVelocity = mVec3(1, 0, 0);

    C::ContactReport report{};
    report.normal = mVec3(0, 0, -1);
    report.ownBody = body;
    const eGeom* other0 = &NewModel(false);
    for (const eGeom* other : {other0, static_cast<const eGeom*>(nullptr)})
    {
        report.otherGeom = other;
        sc->AddContact(report);
    }
    ASSERT_EQ(sc->GetNumContacts(), 2);
    auto* begun = const_cast<eSimulatedContact*>(sc->GetContacts());
    begun->m_flags |= eSimulatedContact::kFlagStartReported;
    ePhysics::Get()->ClearContactEvents();

    sc->ForceSleepState(true, false);
    EXPECT_TRUE(sc->IsSleeping());
    EXPECT_TRUE(sc->IsInSleepList());
    EXPECT_EQ(body->GetFlags() & (B::kFlagAsleep | B::kFlagForcedWakeOnly), B::kFlagAsleep);
    EXPECT_EQ(body->m_linearVelocity, mVec3::Zero());
    EXPECT_EQ(body->m_angularVelocity, mVec3::Zero());
    ASSERT_EQ(ePhysics::Get()->GetNumContactEvents(), 1);
    EXPECT_EQ(ePhysics::Get()->GetContactEvent(0).m_type, eContactEvent::kTypeEnded);
    EXPECT_EQ(begun->m_flags & (eSimulatedContact::kFlagStartReported | eSimulatedContact::kFlagEndReported), 0);
    EXPECT_EQ(sc->GetNumContacts(), 2) << "asleep, the contacts stay";

    sc->ForceSleepState(false, true);
    EXPECT_FALSE(sc->IsInSleepList());
    EXPECT_EQ(body->GetFlags() & (B::kFlagAsleep | B::kFlagForcedWakeOnly), B::kFlagForcedWakeOnly);
    EXPECT_EQ(sc->GetNumContacts(), 0);
}

// Waking a sleeper wakes the sleepers touching it, and queues a box 0.01
// larger than its own. A sleeper that had moved before (and so carried the
// forced-wake-only mark) is reached by that ordinary box too; one further
// away is not.
TEST_F(SimulatedSleep, WakingSpreadsToTouchingAndNearbySleepers)
{
    ASSERT_TRUE(started);
    // a, b touching side by side; c 0.005 above a; d 0.05 beside b.
    std::vector<C*> boxes =
        Boxes({mVec3(0, 0, 5), mVec3(1.0f, 0, 5), mVec3(0, 0, 6.005f), mVec3(2.05f, 0, 5)});
    ASSERT_EQ(boxes.size(), 4u);
    for (C* sc : boxes)
        Sleep(sc);
    ASSERT_TRUE(Touch(Body(boxes[0]), Body(boxes[1])));
    ePhysics* world = ePhysics::Get();
    world->ClearWakeBoxes();

    boxes[0]->ForceSleepState(false, true);
    EXPECT_FALSE(boxes[0]->IsSleeping());
    EXPECT_FALSE(boxes[1]->IsSleeping()) << "touching";
    EXPECT_TRUE(boxes[2]->IsSleeping()) << "not touching: left to the wake box";
    EXPECT_TRUE(boxes[3]->IsSleeping());
    ASSERT_GE(world->m_nWakeBoxes, 1);
    mBox expected;
    Body(boxes[0])->m_pShape->GetAABB(&expected, Body(boxes[0])->GetLocalToWorld());
    expected.Grow(mVec3(0.01f));
    bool found = false;
    for (int i = 0; i < world->m_nWakeBoxes; ++i)
    {
        const mBox& q = world->m_wakeBoxes[i].box;
        // b's box may have been merged into it.
        if (q.Contains(expected) == 2 && q.min.Distance(expected.min) < 1e-5f && q.max.z == expected.max.z)
            found = !(world->m_wakeBoxes[i].flags & ePhysics::eWakeBox::kFlagForced);
    }
    EXPECT_TRUE(found) << "a's own box grown by 0.01, not forced";

    world->HandleWakeBoxes();
    EXPECT_FALSE(boxes[2]->IsSleeping()) << "an ordinary wake box reaches a body that has moved before";
    EXPECT_TRUE(boxes[3]->IsSleeping()) << "0.05 away is beyond both boxes' reach";
}

// An awake controller asked to wake without a reset keeps its counts; with
// a reset they restart. A wake without reset takes one from each count,
// once per step. A controller driven from outside neither sleeps nor wakes.
TEST_F(SimulatedSleep, WakeCountsAndExternalControl)
{
    ASSERT_TRUE(started);
    std::vector<C*> boxes = Boxes({mVec3(0, 0, 5)});
    ASSERT_EQ(boxes.size(), 1u);
    C* sc = boxes[0];
    S* state = sc->GetState(0);
    for (int i = 0; i < 6; ++i)
        ePhysics::Get()->CheckForSleeping(kDt);
    ASSERT_EQ(state->m_rest[0].stillCount, 5);
    sc->ForceSleepState(false, false);
    EXPECT_EQ(state->m_rest[0].stillCount, 5) << "awake already: nothing changes";
    EXPECT_FALSE(state->m_wokenThisStep);

    sc->ForceSleepState(true, false);
    sc->ForceSleepState(false, false);
    EXPECT_EQ(state->m_rest[0].stillCount, 4);
    EXPECT_EQ(state->m_rest[1].stillCount, 4);
    EXPECT_TRUE(state->m_wokenThisStep);
    sc->ForceSleepState(true, false);
    sc->ForceSleepState(false, false);
    EXPECT_EQ(state->m_rest[0].stillCount, 4) << "once per step";

    sc->ForceSleepState(false, true);
    EXPECT_EQ(state->m_rest[0].stillCount, 0);
    EXPECT_EQ(state->m_rest[0].graceCount, 30);

    sc->OnExternallyControlled(true);
    const bool sleeping = sc->IsSleeping();
    sc->ForceSleepState(!sleeping, true);
    EXPECT_EQ(sc->IsSleeping(), sleeping);
}

// LockJoints marks each joint whose lock differs (all when forced); the
// next AddConstraints hands the lock to the joint and clears the mark.
// Activation unlocks.
TEST_F(SimulatedSleep, LockJointsMarksTheJointStates)
{
    ASSERT_TRUE(started);
    AddBox("a", AddNode("a", 0, mVec3(0, 0, 5)));
    AddBox("b", AddNode("b", 1, mVec3(1, 0, 0)));
    TestSetChainJoint(AddJoint<eBallSocketJoint>(1, 0, mVec3::Zero()));
    TestSetChainJoint(AddJoint<eBallSocketJoint>(0, -1, mVec3::Zero()));
    AddConstrained("pair", {0, 1});
    AddConfig("pair");
    eDynamicModel& m = NewModel();
    ASSERT_EQ(m.GetNumJointStates(), 2);
    m.GetJointState(1)->m_locked = true;
    C* sc = Start(m);
    ASSERT_NE(sc, nullptr);
    EXPECT_FALSE(m.GetJointState(1)->m_locked) << "activation unlocks";
    EXPECT_TRUE(m.GetJointState(1)->m_capture);
    EXPECT_FALSE(m.GetJointState(0)->m_capture) << "already unlocked, not forced";
    EXPECT_FALSE(sc->AreJointsLocked());

    for (int j = 0; j < 2; ++j)
        m.GetJointState(j)->m_capture = false;
    m.GetJointState(0)->m_locked = true;
    sc->LockJoints(true, false);
    EXPECT_TRUE(sc->AreJointsLocked());
    EXPECT_FALSE(m.GetJointState(0)->m_capture) << "locked already";
    EXPECT_TRUE(m.GetJointState(1)->m_capture);
    EXPECT_TRUE(m.GetJointState(1)->m_locked);
    sc->LockJoints(true, true);
    EXPECT_TRUE(m.GetJointState(0)->m_capture) << "forced";

    sc->ForceSleepState(false, true);
    eConstraintSolver* solver = ePhysics::Get()->GetSolver();
    solver->Clear();
    sc->AddConstraints(solver, kDt);
    for (int j = 0; j < 2; ++j)
    {
        EXPECT_FALSE(m.GetJointState(j)->m_capture) << j;
        EXPECT_TRUE(m.GetJointState(j)->m_locked) << j;
    }
    sc->LockJoints(false, false);
    EXPECT_FALSE(sc->AreJointsLocked());
    EXPECT_FALSE(m.GetJointState(0)->m_locked);
}

// Impulses, forces and torques on one body against hand values (unit box,
// mass 5, inverse inertia 1.2 on every axis, at (0, 0, 5)).
TEST_F(SimulatedSleep, DrivesActOnIntegratedBodies)
{
    ASSERT_TRUE(started);
    std::vector<C*> boxes = Boxes({mVec3(0, 0, 5)});
    ASSERT_EQ(boxes.size(), 1u);
    C* sc = boxes[0];
    B* body = Body(sc);
    S* state = sc->GetState(0);
    const float i = body->m_pShape->m_invInertia.x;
    ASSERT_NEAR(i, 1.2f, 1e-6f);
    struct Drive
    {
        const char* name;
        void (*apply)(C*);
        mVec3 v, w, force, torque;
    };
    const Drive drives[] = {
        {"impulse", [](C* c) { c->ApplyImpulse(0, mVec3(1, 0, 0), mVec3(0, 0, 2)); }, mVec3(0.2f, 0, 0),
         mVec3(0, 0, 2.4f), mVec3::Zero(), mVec3::Zero()},
        // (1, 0, 5) - (0, 0, 5) = (1, 0, 0); (1, 0, 0) x (0, 2, 0) = (0, 0, 2).
        {"positioned impulse", [](C* c) { c->ApplyPositionedImpulse(0, mVec3(1, 0, 5), mVec3(0, 2, 0)); },
         mVec3(0, 0.4f, 0), mVec3(0, 0, 2.4f), mVec3::Zero(), mVec3::Zero()},
        {"precomputed impulse", [](C* c) { c->ApplyPrecomputedImpulse(0, mVec3(1, 2, 3), mVec3(4, 5, 6)); },
         mVec3(1, 2, 3), mVec3(4, 5, 6), mVec3::Zero(), mVec3::Zero()},
        {"force", [](C* c) { c->ApplyForce(0, mVec3(1, 2, 3), mVec3(0, 0, 1)); }, mVec3::Zero(), mVec3::Zero(),
         mVec3(1, 2, 3), mVec3(0, 0, 1)},
        // (0, 1, 5) - (0, 0, 5) = (0, 1, 0); (0, 1, 0) x (3, 0, 0) = (0, 0, -3).
        {"positioned force", [](C* c) { c->ApplyPositionedForce(0, mVec3(0, 1, 5), mVec3(3, 0, 0)); },
         mVec3::Zero(), mVec3::Zero(), mVec3(3, 0, 0), mVec3(0, 0, -3)},
        {"torque", [](C* c) { c->ApplyTorque(0, mVec3(1, 0, 0)); }, mVec3::Zero(), mVec3::Zero(), mVec3::Zero(),
         mVec3(1, 0, 0)},
    };
    for (const Drive& d : drives)
    {
        body->m_linearVelocity = body->m_angularVelocity = mVec3::Zero();
        state->m_force = state->m_torque = mVec3::Zero();
        d.apply(sc);
        EXPECT_LT(body->m_linearVelocity.Distance(d.v), 1e-5f) << d.name;
        EXPECT_LT(body->m_angularVelocity.Distance(d.w), 1e-5f) << d.name;
        EXPECT_LT(state->m_force.Distance(d.force), 1e-5f) << d.name;
        EXPECT_LT(state->m_torque.Distance(d.torque), 1e-5f) << d.name;

        // Asleep, the body takes them all the same and stays asleep; not
        // integrated, it takes none.
        sc->ForceSleepState(true, true);
        state->m_force = state->m_torque = mVec3::Zero();
        d.apply(sc);
        EXPECT_TRUE(sc->IsSleeping()) << d.name;
        EXPECT_LT(state->m_force.Distance(d.force), 1e-5f) << d.name;
        body->SetFlagsOnOff(B::kFlagNoIntegration, 0);
        body->m_linearVelocity = body->m_angularVelocity = mVec3::Zero();
        state->m_force = state->m_torque = mVec3::Zero();
        d.apply(sc);
        EXPECT_EQ(body->m_linearVelocity, mVec3::Zero()) << d.name;
        EXPECT_EQ(body->m_angularVelocity, mVec3::Zero()) << d.name;
        EXPECT_EQ(state->m_force, mVec3::Zero()) << d.name;
        EXPECT_EQ(state->m_torque, mVec3::Zero()) << d.name;
        body->SetFlagsOnOff(0, B::kFlagNoIntegration);
        sc->ForceSleepState(false, true);
    }

    // Not integrated: no inverse mass.
    float invMass = -1;
    mVec3 inertia;
    sc->GetInvMass(0, &invMass, &inertia, mVec3(1, 1, 1));
    EXPECT_EQ(invMass, 0.2f);
    body->SetFlagsOnOff(B::kFlagExternallyControlled, 0);
    sc->GetInvMass(0, &invMass, &inertia, mVec3(1, 1, 1));
    EXPECT_EQ(invMass, 0.0f);
    EXPECT_EQ(inertia, mVec3::Zero());
    body->SetFlagsOnOff(0, B::kFlagExternallyControlled);

    // SetVelocity sets every body and wakes.
    sc->ForceSleepState(true, true);
    sc->SetVelocity(mVec3(0, 0, 3));
    EXPECT_FALSE(sc->IsSleeping());
    EXPECT_EQ(body->m_linearVelocity, mVec3(0, 0, 3));

    // Reads, and the setters; an index without a body reads zeros or the
    // identity and changes nothing.
    sc->SetPosition(0, mVec3(1, 2, 3));
    mVec3 p, v, w;
    sc->GetPosition(0, &p);
    EXPECT_EQ(p, mVec3(1, 2, 3));
    EXPECT_TRUE(body->m_box.Contains(mVec3(1, 2, 3))) << "the box follows";
    mOCS frame;
    sc->GetLocalToWorld(0, &frame);
    EXPECT_EQ(frame.position, mVec3(1, 2, 3));
    for (int bad : {-1, 1})
    {
        sc->GetPosition(bad, &p);
        sc->GetVelocity(bad, &v, &w);
        sc->GetLocalToWorld(bad, &frame);
        EXPECT_EQ(p, mVec3::Zero());
        EXPECT_EQ(v, mVec3::Zero());
        EXPECT_EQ(w, mVec3::Zero());
        EXPECT_TRUE(frame == mOCS::Identity());
        sc->SetPosition(bad, mVec3(9, 9, 9));
        sc->ApplyImpulse(bad, mVec3(1, 1, 1), mVec3(1, 1, 1));
        sc->ApplyTorque(bad, mVec3(1, 1, 1));
    }
    sc->GetVelocity(0, &v, &w);
    EXPECT_EQ(v, mVec3(0, 0, 3));

    // Gravity turns with the controller's direction.
    mVec3 g;
    sc->GetGravityDirection(&g);
    EXPECT_EQ(g, mVec3(0, 0, -1));
    sc->SetGravityDirection(mVec3(1, 0, 0));
    body->m_linearVelocity = mVec3::Zero();
    sc->AddExternalForces(kDt, 9.8f);
    EXPECT_NEAR(state->m_force.x, 49.0f, 1e-4f);
    EXPECT_EQ(state->m_force.z, 0.0f);
}
} // namespace eSimulatedControllerSleepTest
