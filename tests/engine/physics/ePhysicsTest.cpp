/*
 * Checks the physics world from the creation of its memory pool to the handling of its contact
 * events. The start-up tests create and destroy the global world themselves and need none to exist
 * beforehand, while the others use the one their fixture provides. The step tests link controller
 * doubles into the awake and sleeping rings, call Update and compare the logged hook calls, the
 * frame stamp or the ring order. The event tests skip simulation and put records straight into the
 * fixed-size buffer, then look at displacement, filtering and marking. The frame stamp is static,
 * so a test that reads it sets it first.
 */
#include "engine/physics/ePhysics.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/config/eConfigBase.h"
#include "engine/controller/eSimBipedContact.h"
#include "engine/controller/eSimulatedContact.h"
#include "engine/physics/eConstraintIsland.h"
#include "engine/physics/eRigidBodySolverData.h"
#include "tests/engine/physics/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace ePhysicsTest
{
using Hook = TestSimulatedController::Hook;
using Ctl = TestSimulatedController;

TEST(PhysicsStartUp, PoolTakesTheBaseAndTheSolverArraysAtHostSizesAndTheWorldLivesInIt)
{
    // Called without a configuration, the request uses the default capacities of 5000 rows, 2000
    // bodies and 1000 islands. The sizeof terms let the expected figure follow the structures when
    // they change size.
    const int64_t request = ePhysics::GetPoolRequest(nullptr);
    EXPECT_EQ(request, 0x80000 + 5000 * int64_t(sizeof(eSolverRow)) + 2000 * int64_t(sizeof(eRigidBodySolverData)) +
                           1000 * int64_t(sizeof(eConstraintIsland)));
    ASSERT_TRUE(ePhysics::Initialize());
    ePhysics* world = ePhysics::Get();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(world), ePhysics::GetPool());
    EXPECT_EQ(cMemPool::GetPoolFromPtr(world->GetSolver()), ePhysics::GetPool());
    EXPECT_EQ(cMemPool::GetPoolFromPtr(world->GetBroadphase()), ePhysics::GetPool());
    EXPECT_EQ(world->GetSolver()->GetMaxRows(), 5000);
    EXPECT_EQ(world->GetTicksPerFrame(), 2);
    EXPECT_EQ(world->m_nVelocityPasses, 10);
    EXPECT_EQ(world->m_nCorrectionPasses, 10);
    EXPECT_FLOAT_EQ(world->GetGravity(), 9.8f);
    EXPECT_FLOAT_EQ(world->GetSolver()->m_errorCorrection, 0.6f);
    EXPECT_FLOAT_EQ(world->GetSolver()->m_unembed, 0.9f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(world) % 16, 0u);
    // The allocator may be smaller than the request by the part above a multiple of 256: a request
    // of 1000 bytes would accept 768.
    EXPECT_GE(ePhysics::GetPool()->GetAllocator()->GetSize(), uint64_t(request) & ~255u);
    ePhysics::Uninitialize();
    // Shutting down clears both the world pointer and the pool's memory, the state the next test
    // requires at its start.
    EXPECT_EQ(ePhysics::Get(), nullptr);
    EXPECT_EQ(ePhysics::GetPool()->GetAllocator()->GetStart(), nullptr);
}

TEST(PhysicsStartUp, ConfigurationThatCannotBeHeldFailsWithNoWorldAndNoPoolMemory)
{
    struct Case
    {
        const char* name;
        int32_t rows, bodies;
    };
    // Each row breaks one limit. With 0x7FFFFFFF rows, even four bytes per row would need almost 8
    // GiB, so the size must be worked out in 64 bits to be seen as too large.
    const Case cases[] = {
        {"request beyond 32 bits", 0x7FFFFFFF, 2000},
        {"negative capacity", 5000, -1},
        {"no rows", 0, 2000},
    };
    // No earlier test leaves a physics world up or memory in the pool.
    ASSERT_EQ(ePhysics::Get(), nullptr);
    // These are assertions because a world left over from elsewhere would make the null checks in
    // the loop meaningless.
    ASSERT_EQ(ePhysics::GetPool()->GetAllocator()->GetStart(), nullptr);
    for (const Case& c : cases)
    {
        // The configuration is not passed to Initialize, so it stays in scope through the checks.
        // A new one per case keeps one case's values out of the next.
        eConfigBase config;
        config.m_nMaxSolverRows = c.rows;
        config.m_nMaxSolverBodies = c.bodies;
        // Failure is all or nothing: besides returning false, the call leaves no world and no pool
        // memory behind.
        EXPECT_FALSE(ePhysics::Initialize()) << c.name;
        EXPECT_EQ(ePhysics::Get(), nullptr) << c.name;
        EXPECT_EQ(ePhysics::GetPool()->GetAllocator()->GetStart(), nullptr) << c.name;
    }
}

class PhysicsStep : public PhysicsWorldFixture
{
protected:
    // Expected hook calls of one sub-step for controllers in walk order.
    static void ExpectStep(std::vector<Ctl::Call>& out, const std::vector<const Ctl*>& order, float dt,
                           const Ctl* extra, const Ctl* prePost)
    {
        // Hooks named in one call are interleaved per controller, while separate calls finish a
        // phase for all controllers before the next begins. With order a, c, b, the pair {X, Y}
        // gives aX aY cX cY bX bY. The optional argument limits a phase to one controller. Two of
        // the hooks are logged with time 0 instead of dt.
        auto each = [&](std::initializer_list<Hook> hooks, const Ctl* only = nullptr) {
            for (const Ctl* c : order)
                if (!only || c == only)
                    for (Hook h : hooks)
                        out.push_back({c, h, h == Hook::kRemoveContinuousHits || h == Hook::kClearExternalForces
                                                 ? 0.0f
                                                 : dt});
        };
        each({Hook::kPrePhysicsStep});
        each({Hook::kGenerateContinuousContacts, Hook::kRemoveContinuousHits});
        // Extra contacts, pre-solve and post-solve are expected just from the controller that
        // asked for them through its flag.
        each({Hook::kGenerateExtraContacts}, extra);
        each({Hook::kAddExternalForces, Hook::kIntegrateVelocity});
        each({Hook::kUpdatePreSolve}, prePost);
        // Constraints are gathered between the pre-solve and post-solve hooks, after velocities
        // have been integrated and before positions are.
        each({Hook::kAddConstraints});
        each({Hook::kUpdatePostSolve}, prePost);
        each({Hook::kAnalyzeReportedContacts});
        each({Hook::kClearExternalForces, Hook::kIntegrateLocalToWorld});
        each({Hook::kCheckContinuousCollision});
        each({Hook::kUpdateSleeping});
    }
};

TEST_F(PhysicsStep, OneUpdateRunsTwoSubStepsThroughEveryPhaseHeadFirstThenNewestToOldest)
{
    Ctl::Log log;
    eRigidBodyState bodies[3];
    for (eRigidBodyState& body : bodies) // awake, so the sleep pass keeps them
        body.m_flags = eRigidBodyState::kFlagSimulated;
    Ctl a(&bodies[0], 1, &log), b(&bodies[1], 1, &log), c(&bodies[2], 1, &log);
    // Giving the two options to different controllers shows that each flag is honoured separately.
    b.m_needsExtraContacts = true;
    c.m_needsPreSolvePostSolve = true;
    world->AddToUpdateList(&a);
    world->AddToUpdateList(&b);
    world->AddToUpdateList(&c);
    EXPECT_TRUE(a.IsInUpdateList());
    EXPECT_FALSE(a.IsInSleepList());
    ePhysics::s_nPhysicsFrame = 7;

    world->Update(cTimeValue(20));

    // One time unit is 0.0016666667 s, so 20 units over two sub-steps give 0.0333 / 2 = 0.01667 s.
    // The last check ties this to 1/60.
    const float dt = 0.0016666667f * 20.0f / 2.0f;
    std::vector<Ctl::Call> expected;
    // The first controller added stays at the head, then the walk goes from newest to oldest:
    // added as a, b, c, they are visited as a, c, b.
    for (int step = 0; step < 2; ++step)
        ExpectStep(expected, {&a, &c, &b}, dt, &b, &c);
    EXPECT_EQ(log, expected);
    // The stamp advances once per sub-step, not once per Update: 7 becomes 9.
    EXPECT_EQ(ePhysics::s_nPhysicsFrame, 9);
    EXPECT_FLOAT_EQ(dt, 1.0f / 60.0f);
}

TEST_F(PhysicsStep, NothingAwakeAndNoActivePairMeansNoHookAndNoStamp)
{
    Ctl::Log log;
    eRigidBodyState body;
    // The last argument makes the controller start asleep, so it is filed in the sleeping ring.
    Ctl sleeper(&body, 1, &log, true);
    world->AddToUpdateList(&sleeper);
    EXPECT_EQ(world->GetSleepingRing(), &sleeper);
    EXPECT_TRUE(sleeper.IsInSleepList());
    ePhysics::s_nPhysicsFrame = 40;
    world->Update(cTimeValue(20));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ePhysics::s_nPhysicsFrame, 40);

    // Disabled, an awake controller is not even taken into a ring.
    Ctl awake(&body, 1, &log);
    world->SetEnabled(false);
    world->AddToUpdateList(&awake);
    EXPECT_EQ(world->GetAwakeRing(), nullptr);
    EXPECT_FALSE(awake.IsInUpdateList());
    // The sleeper is a local and must be unlinked before it goes out of scope. The other
    // controller was never linked, so it needs no removal.
    world->SetEnabled(true);
    world->RemoveFromUpdateList(&sleeper);
}

TEST_F(PhysicsStep, StampRunsToTheTopAndWrapsToOneNeverZero)
{
    eRigidBodyState body;
    Ctl c(&body, 1);
    world->AddToUpdateList(&c);
    // Three sub-steps are needed to reach the top value, wrap past zero and count on from 1.
    world->m_nSubSteps = 3;
    ePhysics::s_nPhysicsFrame = 65534;
    world->Update(cTimeValue(10));
    EXPECT_EQ(ePhysics::s_nPhysicsFrame, 2); // 65535, 1, 2
    world->RemoveFromUpdateList(&c);
}

TEST_F(PhysicsStep, RingsKeepTheirOrderAsMembersLeave)
{
    eRigidBodyState bodies[4];
    Ctl a(&bodies[0], 1), b(&bodies[1], 1), c(&bodies[2], 1), d(&bodies[3], 1);
    for (Ctl* x : {&a, &b, &c, &d})
        world->AddToUpdateList(x);
    // Follows m_pPrev from the head and stops when the next member would be the head again. A ring
    // of one gives one entry, and a null head gives an empty list.
    auto walk = [&] {
        std::vector<eSimulatedController*> order;
        eSimulatedController* head = world->GetAwakeRing();
        for (eSimulatedController* x = head; x; x = x->m_pPrev == head ? nullptr : x->m_pPrev)
            order.push_back(x);
        return order;
    };
    // New members go in just before the head in m_pNext order, so that direction reads a, b, c, d
    // and the m_pPrev walk reads a, d, c, b.
    EXPECT_EQ(walk(), (std::vector<eSimulatedController*>{&a, &d, &c, &b}));
    world->RemoveFromUpdateList(&a); // the head moves to its next member
    EXPECT_EQ(walk(), (std::vector<eSimulatedController*>{&b, &d, &c}));
    // Removal clears the links and the membership state, which is what lets the second removal
    // below do nothing.
    EXPECT_EQ(a.m_pNext, nullptr);
    EXPECT_FALSE(a.IsInUpdateList());
    world->RemoveFromUpdateList(&a); // not linked: left alone
    world->RemoveFromUpdateList(&c);
    EXPECT_EQ(walk(), (std::vector<eSimulatedController*>{&b, &d}));
    world->RemoveFromUpdateList(&b);
    world->RemoveFromUpdateList(&d);
    // Removing the last member must leave a null head, not a pointer to a controller that has
    // gone.
    EXPECT_EQ(world->GetAwakeRing(), nullptr);
}

class PhysicsEvents : public PhysicsWorldFixture
{
protected:
    // One contact record is reused for many events. AddContactEvent writes report flags back into
    // it, so tests clear m_flags before checking them.
    eSimulatedContact contact;
    eSimBipedContact character;

    void Fill(eContactEvent::eContactEventType type)
    {
        // The assertion also ends the loop: if an add failed without raising the count, the loop
        // would never finish.
        while (world->GetNumContactEvents() < ePhysics::kMaxContactEvents)
            ASSERT_TRUE(world->AddContactEvent(type, nullptr, contact));
    }
};

TEST_F(PhysicsEvents, FullBufferLetsOnlyStartsAndEndsDisplaceTheLastOtherEvent)
{
    Fill(eContactEvent::kTypeContinuing);
    EXPECT_FALSE(world->AddContactEvent(eContactEvent::kTypeContinuing, nullptr, contact));
    EXPECT_FALSE(world->AddContactEvent(eContactEvent::kTypeTouched, nullptr, contact));
    EXPECT_EQ(world->AddBipedContactEvent(nullptr, character), -1) << "no displacing";

    // Cleared so that the flag checked below must come from the add that follows.
    contact.m_flags = 0;
    EXPECT_TRUE(world->AddContactEvent(eContactEvent::kTypeStarted, nullptr, contact));
    EXPECT_EQ(world->GetContactEvent(1023).m_type, eContactEvent::kTypeStarted);
    EXPECT_EQ(contact.m_flags, eSimulatedContact::kFlagStartReported);
    // The slot is searched from the top. Index 1023 now holds a start, which may not be displaced,
    // so the end event takes 1022 and the count stays at 1024.
    EXPECT_TRUE(world->AddContactEvent(eContactEvent::kTypeEnded, nullptr, contact));
    EXPECT_EQ(world->GetContactEvent(1022).m_type, eContactEvent::kTypeEnded) << "the highest other event";
    EXPECT_EQ(world->GetNumContactEvents(), 1024);

    world->ClearContactEvents();
    // With nothing but starts in the buffer there is no event to displace, so even an end is
    // refused.
    Fill(eContactEvent::kTypeStarted);
    EXPECT_FALSE(world->AddContactEvent(eContactEvent::kTypeEnded, nullptr, contact));
    world->ClearContactEvents();
    contact.m_flags = 0;
    // A touch stands for a start and an end together, so it sets both report flags.
    EXPECT_TRUE(world->AddContactEvent(eContactEvent::kTypeTouched, nullptr, contact));
    EXPECT_EQ(contact.m_flags, eSimulatedContact::kFlagStartReported | eSimulatedContact::kFlagEndReported);

    // The buffer holds a single event here, so the refusals come from the disabled world and not
    // from lack of room.
    world->SetEnabled(false);
    EXPECT_FALSE(world->AddContactEvent(eContactEvent::kTypeStarted, nullptr, contact));
    EXPECT_EQ(world->AddBipedContactEvent(nullptr, character), -1);
    world->SetEnabled(true);
}

TEST_F(PhysicsEvents, EventTakesItsMagnitudeAndFlagsByKind)
{
    // Each source field has its own value, so a magnitude taken from the wrong field shows up at
    // once.
    contact.m_closingSpeed = 1.0f;
    contact.m_slidingSpeed = 2.0f;
    contact.m_rollingRate = 3.0f;
    contact.m_impulse = 4.0f;
    contact.m_relativeImpulse = 5.0f;
    contact.m_cosine = 0.5f;
    // Both flags stay set for all the cases, yet they reach the event for kind 4 alone.
    contact.m_flags = eSimulatedContact::kFlagKindFourA | eSimulatedContact::kFlagKindFourB;
    contact.m_point = mVec3(1, 2, 3);
    contact.m_normal = mVec3(0, 0, 1);
    struct Case
    {
        int kind;
        float magnitude;
        uint16_t flags;
    };
    // Kinds 1 to 3 take closing speed, sliding speed and rolling rate. Kinds 4 and 5 take closing
    // speed again, while kind 0 and the unlisted 9 give zero.
    const Case cases[] = {{0, 0.0f, 0}, {1, 1.0f, 0}, {2, 2.0f, 0}, {3, 3.0f, 0}, {4, 1.0f, 0x3}, {5, 1.0f, 0},
                          {9, 0.0f, 0}};
    for (const Case& c : cases)
    {
        contact.m_kind = c.kind;
        eContactEvent e;
        e.Set(eContactEvent::kTypeContinuing, nullptr, contact);
        EXPECT_EQ(e.m_magnitude, c.magnitude) << "kind " << c.kind;
        EXPECT_EQ(e.m_flags, c.flags) << "kind " << c.kind;
        EXPECT_EQ(e.m_impulse, 4.0f);
        EXPECT_EQ(e.m_relativeImpulse, 5.0f);
        EXPECT_EQ(e.m_cosine, 0.5f);
        EXPECT_EQ(e.m_position, mVec3(1, 2, 3));
        EXPECT_EQ(e.m_type, eContactEvent::kTypeContinuing);
    }

    character.m_flags = eSimBipedContact::kFlagGround;
    character.m_point = mVec3(4, 5, 6);
    const int i = world->AddBipedContactEvent(nullptr, character);
    // The events above were local objects that never entered the world's buffer, so this first add
    // gets index 0. A refusal would return -1, which must not be used as an index below.
    ASSERT_EQ(i, 0);
    EXPECT_EQ(world->GetContactEvent(i).m_type, eContactEvent::kTypeCharacter);
    EXPECT_EQ(world->GetContactEvent(i).m_flags, eContactEvent::kFlagCharacter);
    EXPECT_EQ(world->GetContactEvent(i).m_position, mVec3(4, 5, 6));
}

TEST_F(PhysicsEvents, FilterKeepsTheLastOfEachRunOfRepeatableEvents)
{
    using T = eContactEvent::eContactEventType;
    struct Ev
    {
        T type;
        int kind;
        int other; // index into geoms
    };
    struct Case
    {
        const char* name;
        std::vector<Ev> events;
        std::vector<T> after;
    };
    const T kStart = eContactEvent::kTypeStarted, kCont = eContactEvent::kTypeContinuing,
            kVoid = eContactEvent::kTypeVoid;
    // Filtered events become void in place, so indices stay valid and each result lines up with
    // its input. A run needs the same type, kind and other geom. Continuing events collapse even
    // for kind 0, but starts of kind 0 are all kept while those of kind 1 collapse.
    const std::vector<Case> cases = {
        {"two continuing", {{kCont, 0, 0}, {kCont, 0, 0}}, {kVoid, kCont}},
        {"three continuing", {{kCont, 0, 0}, {kCont, 0, 0}, {kCont, 0, 0}}, {kVoid, kVoid, kCont}},
        {"two resting starts", {{kStart, 0, 0}, {kStart, 0, 0}}, {kStart, kStart}},
        {"two impact starts", {{kStart, 1, 0}, {kStart, 1, 0}}, {kVoid, kStart}},
        {"other geoms differ", {{kCont, 0, 0}, {kCont, 0, 1}}, {kCont, kCont}},
        {"kinds differ", {{kCont, 0, 0}, {kCont, 2, 0}}, {kCont, kCont}},
    };
    const char geoms[2] = {}; // distinct addresses serve as geoms (never read)
    for (const Case& c : cases)
    {
        world->ClearContactEvents();
        for (const Ev& e : c.events)
        {
            contact.m_kind = e.kind;
            contact.m_pOtherGeom = reinterpret_cast<const eGeom*>(&geoms[e.other]);
            ASSERT_TRUE(world->AddContactEvent(e.type, nullptr, contact));
        }
        world->FilterContactEvents();
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(world->GetContactEvent(int(i)).m_type, c.after[i]) << c.name << " event " << i;
    }
}

TEST_F(PhysicsEvents, GeomLeavingTheWorldIsMarkedInEventsAndForgottenByEveryController)
{
    Ctl::Log log;
    eRigidBodyState bodies[2];
    Ctl awake(&bodies[0], 1, &log), sleeping(&bodies[1], 1, &log, true);
    world->AddToUpdateList(&awake);
    world->AddToUpdateList(&sleeping);
    eDynamicModel models[2];
    const eGeom* geom = &models[0];
    const eGeom* other = &models[1];
    contact.m_pOtherGeom = other;
    // The geom is the first party of one event and the other party of the second, so each side's
    // removal flag is tested. The events stay in the buffer and are just marked.
    ASSERT_TRUE(world->AddContactEvent(eContactEvent::kTypeStarted, geom, contact));
    contact.m_pOtherGeom = geom;
    ASSERT_TRUE(world->AddContactEvent(eContactEvent::kTypeStarted, other, contact));
    world->InvalidateCacheEntries(const_cast<eGeom*>(geom));
    EXPECT_EQ(world->GetContactEvent(0).m_flags, eContactEvent::kFlagGeomRemoved);
    EXPECT_EQ(world->GetContactEvent(1).m_flags, eContactEvent::kFlagOtherGeomRemoved);
    // One call per controller is expected, the awake ring before the sleeping one. The assertion
    // guards the indexing that follows.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].controller, &awake);
    EXPECT_EQ(log[1].controller, &sleeping);
    // Both controllers are locals, so they must leave the rings before they are destroyed.
    world->RemoveFromUpdateList(&awake);
    world->RemoveFromUpdateList(&sleeping);
}
} // namespace ePhysicsTest
