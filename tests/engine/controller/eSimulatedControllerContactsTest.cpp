// The contact ring of the simulated controller fed by hand: reports go in
// through AddContact and each step ends with AnalyzeReportedContacts, as the
// physics world does after solving. The body's velocities decide the kind
// of each contact (resting, sliding, rolling); the report's closing speed
// makes an impact.
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eBoxShape.h"
#include "engine/controller/eContinuousContactInfo.h"
#include "engine/controller/eSimulatedContact.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedControllerConfig.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/physics/eSolverRow.h"
#include "tests/support/OneBodySimulatedController.h"
#include "tests/support/TestHeap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace eSimulatedControllerContactsTest
{
using C = eSimulatedContact;
using E = eContactEvent;
constexpr float kDt = 1.0f / 60.0f;

using OneBodyController = OneBodySimulatedController;

class ContactRing : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ePhysics::Initialize());
        world = ePhysics::Get();
        shape.m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
        shape.m_invMass = 0.5f;
        shape.m_invInertia = mVec3(3.0f, 3.0f, 3.0f);
        body.SetShape(&shape);
        body.m_flags = eRigidBodyState::kFlagSimulated;
        body.m_pModel = &model;
        model.SetColliderStates(&body, 1);
        model.SetTemplatePointer(&modelTemplate);

        simTemplate.reset(cPoolNew<eSimulatedControllerTemplate>(&heap.pool, nullptr));
        config = cPoolNew<eSimulatedControllerConfig>(&heap.pool, simTemplate.get());
        config->m_flags = eSimulatedControllerConfig::kFlagContactEvents;
        ASSERT_TRUE(simTemplate->m_configs.InsertAt(0, config));

        controller = std::make_unique<OneBodyController>(&body, &model, simTemplate.get());
    }
    void TearDown() override
    {
        controller.reset();
        model.SetTemplatePointer(nullptr);
        model.SetColliderStates(nullptr, 0);
        ePhysics::Uninitialize();
    }

    // A report of the body against the floor (the normal from the body
    // down into it) with the other geom standing for the floor.
    eSimulatedController::ContactReport Report(float closing = 0.0f, const eGeom* other = Floor()) const
    {
        return {mVec3::Zero(), mVec3(0, 0, -1), closing, 0.0f,    1.0f,    other, {}, {},
                nullptr,       nullptr,         const_cast<eRigidBodyState*>(&body), nullptr, rows, numRows,
                false,         0};
    }
    static const eGeom* Floor() { return reinterpret_cast<const eGeom*>(&s_floor); }

    // One step: the reports, then the analysis; the events of the step.
    std::vector<E> Step(int reports = 1, float closing = 0.0f)
    {
        world->ClearContactEvents();
        for (int i = 0; i < reports; ++i)
            controller->AddContact(Report(closing));
        controller->AnalyzeReportedContacts(kDt);
        std::vector<E> events;
        for (int i = 0; i < world->GetNumContactEvents(); ++i)
            events.push_back(world->GetContactEvent(i));
        return events;
    }
    void Slide() { body.m_linearVelocity = mVec3(1, 0, 0), body.m_angularVelocity = mVec3::Zero(); }
    void Roll() { body.m_linearVelocity = mVec3::Zero(), body.m_angularVelocity = mVec3(1, 0, 0); }
    void Rest() { body.m_linearVelocity = body.m_angularVelocity = mVec3::Zero(); }

    static inline char s_floor;
    ePhysics* world = nullptr;
    TestHeap heap{1u << 16};
    eBoxShape shape;
    eRigidBodyState body;
    eDynamicModel model;
    eDynamicModelTemplate modelTemplate;
    std::unique_ptr<eSimulatedControllerTemplate> simTemplate;
    eSimulatedControllerConfig* config = nullptr;
    std::unique_ptr<OneBodyController> controller;
    eSolverRow* rows = nullptr;
    int numRows = 0;
};

// Events are (type, kind) pairs; a step with none gives an empty list.
using Events = std::vector<std::pair<int, int>>;
Events Of(const std::vector<E>& events)
{
    Events out;
    for (const E& e : events)
        out.emplace_back(e.m_type, e.m_kind);
    return out;
}

// A sliding contact begins once it is 4 steps old, continues every step it
// is reported, and ends on the seventh analysis without a report (after six
// missed steps); then it is gone.
TEST_F(ContactRing, SlidingContactBeginsContinuesAndEndsAfterMissedSteps)
{
    Slide();
    const Events none, begin{{E::kTypeStarted, C::kKindSliding}}, more{{E::kTypeContinuing, C::kKindSliding}},
        end{{E::kTypeEnded, C::kKindSliding}};
    const Events expected[] = {none, none, none, none, begin, more, more};
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ(Of(Step()), expected[s]) << "step " << s;
    EXPECT_EQ(controller->GetNumContacts(), 1);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(Of(Step(0)), none) << "missed " << s;
    EXPECT_EQ(Of(Step(0)), end);
    EXPECT_EQ(controller->GetNumContacts(), 0);
}

// A resting contact (kind 0) never makes an event: it dies when no longer
// reported. One that comes to rest after it began ends at once.
TEST_F(ContactRing, RestingContactsSendNothingAndComingToRestEnds)
{
    Rest();
    for (int s = 0; s < 8; ++s)
        EXPECT_TRUE(Step().empty()) << s;
    EXPECT_EQ(controller->GetNumContacts(), 1);
    EXPECT_TRUE(Step(0).empty());
    EXPECT_EQ(controller->GetNumContacts(), 0);

    Slide();
    for (int s = 0; s < 5; ++s)
        Step();
    Rest();
    EXPECT_EQ(Of(Step()), (Events{{E::kTypeEnded, C::kKindSliding}}));
    EXPECT_EQ(controller->GetNumContacts(), 0);
}

// An impact on a new contact is a begin-and-end event at once, whether the
// contact then rests (a copy of kind impact goes out, the contact stays) or
// still closes (the contact itself goes out and is gone); so is a new soft
// contact.
TEST_F(ContactRing, ImpactOnNewContactIsBeginAndEndAtOnce)
{
    struct Case
    {
        mVec3 velocity;
        int contactsAfter;
    };
    for (const Case& c : {Case{mVec3::Zero(), 1}, Case{mVec3(0, 0, -1), 0}})
    {
        controller->RemoveContacts(nullptr);
        body.m_linearVelocity = c.velocity;
        const std::vector<E> events = Step(1, 2.5f);
        ASSERT_EQ(Of(events), (Events{{E::kTypeTouched, C::kKindImpact}})) << c.velocity.z;
        EXPECT_EQ(events[0].m_magnitude, 2.5f);
        EXPECT_EQ(events[0].m_pGeom, &model);
        EXPECT_EQ(events[0].m_pOtherGeom, Floor());
        EXPECT_EQ(controller->GetNumContacts(), c.contactsAfter);
    }

    // A new soft contact is the same at once, of kind soft.
    controller->RemoveContacts(nullptr);
    world->ClearContactEvents();
    auto soft = Report(0.5f);
    soft.soft = true;
    controller->AddContact(soft);
    controller->AnalyzeReportedContacts(kDt);
    ASSERT_EQ(world->GetNumContactEvents(), 1);
    EXPECT_EQ(world->GetContactEvent(0).m_type, E::kTypeTouched);
    EXPECT_EQ(world->GetContactEvent(0).m_kind, C::kKindSoft);
    EXPECT_EQ(controller->GetNumContacts(), 0);
}

// A begun sliding contact that rolls for fewer than 4 steps keeps sliding
// and goes on with continue events; a change held longer ends the sliding
// contact and begins a rolling one.
TEST_F(ContactRing, KindFlickerHeldBelowFourStepsSendsNothingNew)
{
    Slide();
    for (int s = 0; s < 5; ++s)
        Step();
    const Events sliding{{E::kTypeContinuing, C::kKindSliding}};
    Roll();
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(Of(Step()), sliding) << s;
    Slide();
    EXPECT_EQ(Of(Step()), sliding);
    Roll();
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(Of(Step()), sliding) << s;
    EXPECT_EQ(Of(Step()), (Events{{E::kTypeEnded, C::kKindSliding}, {E::kTypeStarted, C::kKindRolling}}));
    EXPECT_EQ(Of(Step()), (Events{{E::kTypeContinuing, C::kKindRolling}}));
}

// Two reports of the same sides in one step make one contact: the first is
// merged into the second (point averaged, impulse summed).
TEST_F(ContactRing, NewContactsOfTheSameSidesMerge)
{
    float impulses[2] = {3.0f, 4.0f};
    eSolverRow r[2] = {};
    r[0].m_pAccumulator = &impulses[0];
    r[1].m_pAccumulator = &impulses[1];
    Slide();
    world->ClearContactEvents();
    auto a = Report();
    a.point = mVec3(0, 0, 0);
    a.firstRow = &r[0];
    a.rowCount = 1;
    auto b = Report();
    b.point = mVec3(2, 0, 0);
    b.firstRow = &r[1];
    b.rowCount = 1;
    controller->AddContact(a);
    controller->AddContact(b);
    EXPECT_EQ(controller->GetNumContacts(), 2);
    controller->AnalyzeReportedContacts(kDt);
    ASSERT_EQ(controller->GetNumContacts(), 1);
    const eSimulatedContact& c = *controller->GetContacts();
    EXPECT_EQ(c.m_point.x, 1.0f);
    EXPECT_EQ(c.m_impulse, 7.0f);
}

// Without the config's event flag, or with the controller's events off, no
// event goes out and the ring is empty after every step; a destructible
// body still breaks, with a begin event of kind break for the model.
TEST_F(ContactRing, WithoutEventsTheRingEmptiesAndBreakingStillHappens)
{
    float impulse = 5.0f;
    eSolverRow row = {};
    row.m_pAccumulator = &impulse;
    rows = &row;
    numRows = 1;
    Slide();
    for (int variant = 0; variant < 2; ++variant)
    {
        config->m_flags = variant == 0 ? 0u : eSimulatedControllerConfig::kFlagContactEvents;
        controller->m_nPhysicsFlags = variant == 0 ? eSimulatedController::kDefaultFlags : 0;
        for (int s = 0; s < 6; ++s)
        {
            EXPECT_TRUE(Step().empty()) << variant << " " << s;
            EXPECT_EQ(controller->GetNumContacts(), 0);
        }
    }

    modelTemplate.m_maxContactImpulse = 5.0f;
    body.m_flags |= eRigidBodyState::kFlagLimitContactImpulse;
    const std::vector<E> events = Step();
    ASSERT_EQ(Of(events), (Events{{E::kTypeStarted, C::kKindBreak}}));
    EXPECT_EQ(events[0].m_flags, E::kFlagKindFourA);
    EXPECT_TRUE(body.m_flags & eRigidBodyState::kFlagNoCollide);
    EXPECT_EQ(controller->GetNumContacts(), 0);
    // Broken once: a destroyed body does not break again.
    EXPECT_TRUE(Step().empty());
}

// Below the limit nothing breaks; soft contacts and contacts without rows
// never break.
TEST_F(ContactRing, BreakingNeedsTheLimitAndRows)
{
    float impulse = 4.9f;
    eSolverRow row = {};
    row.m_pAccumulator = &impulse;
    modelTemplate.m_maxContactImpulse = 5.0f;
    body.m_flags |= eRigidBodyState::kFlagLimitContactImpulse;
    Slide();
    rows = &row;
    numRows = 1;
    EXPECT_TRUE(Step().empty());
    impulse = 50.0f;
    rows = nullptr;
    numRows = 0;
    EXPECT_TRUE(Step().empty());
    EXPECT_FALSE(body.m_flags & eRigidBodyState::kFlagNoCollide);
    rows = &row;
    numRows = 1;
    EXPECT_EQ(Of(Step()), (Events{{E::kTypeStarted, C::kKindBreak}}));
    EXPECT_TRUE(body.m_flags & eRigidBodyState::kFlagNoCollide);
}

// A full ring takes no new contact, but an existing one is still refreshed.
TEST_F(ContactRing, FullRingDropsNewReports)
{
    static char geoms[eSimulatedController::kMaxContacts + 1];
    Slide();
    for (char& g : geoms)
        controller->AddContact(Report(0.0f, reinterpret_cast<const eGeom*>(&g)));
    EXPECT_EQ(controller->GetNumContacts(), eSimulatedController::kMaxContacts);
    controller->AnalyzeReportedContacts(kDt);
    controller->AddContact(Report(0.0f, reinterpret_cast<const eGeom*>(&geoms[eSimulatedController::kMaxContacts])));
    controller->AddContact(Report(0.0f, reinterpret_cast<const eGeom*>(&geoms[0])));
    EXPECT_EQ(controller->GetNumContacts(), eSimulatedController::kMaxContacts);
    EXPECT_TRUE(controller->GetContacts()->CheckFlags(C::kFlagReportedAgain));
    controller->RemoveContacts(reinterpret_cast<eGeom*>(&geoms[1]));
    EXPECT_EQ(controller->GetNumContacts(), eSimulatedController::kMaxContacts - 1);
    controller->RemoveContacts(nullptr);
    EXPECT_EQ(controller->GetNumContacts(), 0);
    EXPECT_EQ(controller->GetContacts(), nullptr);
}

// Removing a begun contact sends its end event; the world's full buffer
// refuses a begin, so the contact stays unbegun and begins at the next step.
TEST_F(ContactRing, RemovalEndsBegunContactsAndAFullBufferDefersTheBegin)
{
    Slide();
    for (int s = 0; s < 5; ++s)
        Step();
    world->ClearContactEvents();
    controller->RemoveContacts(&model);
    ASSERT_EQ(world->GetNumContactEvents(), 1);
    EXPECT_EQ(world->GetContactEvent(0).m_type, E::kTypeEnded);

    for (int s = 0; s < 4; ++s)
        Step();
    world->ClearContactEvents();
    eSimulatedContact filler{};
    for (int i = 0; i < ePhysics::kMaxContactEvents; ++i)
        ASSERT_TRUE(world->AddContactEvent(E::kTypeStarted, nullptr, filler));
    controller->AddContact(Report());
    controller->AnalyzeReportedContacts(kDt);
    EXPECT_FALSE(controller->GetContacts()->m_flags & C::kFlagStartReported);
    EXPECT_EQ(Of(Step()), (Events{{E::kTypeStarted, C::kKindSliding}}));
}

// The impulse of the rows in units of the body's weight over the step; no
// weight to measure by (no step or no gravity), a soft contact or no rows
// give 0.
TEST_F(ContactRing, ImpulseAgainstTheBodysWeight)
{
    float impulses[2] = {0.5f, 0.25f};
    eSolverRow r[2] = {};
    r[0].m_pAccumulator = &impulses[0];
    r[1].m_pAccumulator = &impulses[1];
    eSimulatedContact c{};
    c.m_pBody = &body;
    c.m_pRows = r;
    c.m_numRows = 2;
    struct Case
    {
        float dt, gravity;
        uint16_t flags;
        bool rows;
        float impulse, relative;
    };
    const Case cases[] = {
        {0.1f, 10.0f, 0, true, 0.75f, 0.75f * 0.5f / (0.1f * 10.0f)},
        {0.0f, 10.0f, 0, true, 0.75f, 0.0f},
        {0.1f, 0.0f, 0, true, 0.75f, 0.0f},
        {0.1f, 10.0f, C::kFlagSoft, true, 0.0f, 0.0f},
        {0.1f, 10.0f, 0, false, 0.0f, 0.0f},
    };
    for (const Case& k : cases)
    {
        world->SetGravity(k.gravity);
        c.m_flags = k.flags;
        c.m_pRows = k.rows ? r : nullptr;
        c.m_relativeImpulse = 99.0f;
        c.ComputeImpulse(k.dt);
        EXPECT_FLOAT_EQ(c.m_impulse, k.impulse) << k.dt << " " << k.gravity;
        EXPECT_FLOAT_EQ(c.m_relativeImpulse, k.relative) << k.dt << " " << k.gravity;
    }
}

// The kinds from the velocities: thresholds 0.05 (impact), 0.2 (slide) and
// 5 degrees a second (roll); the other body's motion counts against it.
TEST_F(ContactRing, KindsFromTheVelocities)
{
    eRigidBodyState other;
    other.SetShape(&shape);
    other.m_flags = eRigidBodyState::kFlagSimulated;
    OneBodyController otherController(&other, nullptr);
    struct Case
    {
        float closing;
        mVec3 v, w, otherV;
        bool soft;
        int kind;
        bool impact;
    };
    const float roll = 5.1f / mRadToDeg;
    const Case cases[] = {
        {0.05f, mVec3::Zero(), mVec3::Zero(), mVec3::Zero(), false, C::kKindResting, true},
        {0.05f, mVec3(0, 0, -1), mVec3::Zero(), mVec3::Zero(), false, C::kKindImpact, true},
        {0.049f, mVec3(0.2f, 0, 0), mVec3::Zero(), mVec3::Zero(), false, C::kKindSliding, false},
        {0.0f, mVec3(0.3f, 0, 0), mVec3::Zero(), mVec3(0.3f, 0, 0), false, C::kKindResting, false},
        {0.0f, mVec3::Zero(), mVec3(roll, 0, 0), mVec3::Zero(), false, C::kKindRolling, false},
        {0.0f, mVec3::Zero(), mVec3(0, 0, 3), mVec3::Zero(), false, C::kKindResting, false},
        {1.0f, mVec3::Zero(), mVec3::Zero(), mVec3::Zero(), true, C::kKindSoft, false},
    };
    for (const Case& k : cases)
    {
        eSimulatedContact c{};
        c.m_pBody = &body;
        c.m_pOtherBody = &other;
        c.m_normal = mVec3(0, 0, -1);
        c.m_closingSpeed = k.closing;
        c.m_flags = k.soft ? C::kFlagSoft : 0;
        body.m_linearVelocity = k.v;
        body.m_angularVelocity = k.w;
        other.m_linearVelocity = k.otherV;
        c.ComputeVelocitiesAndType();
        EXPECT_EQ(c.m_kind, k.kind) << &k - cases;
        EXPECT_EQ((c.m_flags & C::kFlagImpact) != 0, k.impact) << &k - cases;
    }
}

// The fluid hook of the plain simulated controller takes no fluid.
TEST_F(ContactRing, NoFluidForces)
{
    EXPECT_FALSE(controller->AddFluidForces(mOCS::Identity(), nullptr, mOCS::Identity(), mVec3(0, 0, -9.8f), &shape,
                                            simTemplate.get(), 0, kDt));
}
} // namespace eSimulatedControllerContactsTest

namespace eSimulatedControllerContactsTest
{
// A copy owns none of its source's contacts or continuous hits; both go
// without touching the other's (run under the address sanitizer too).
TEST_F(ContactRing, CopiesOwnNoContacts)
{
    Slide();
    for (int s = 0; s < 5; ++s)
        Step();
    ASSERT_EQ(controller->GetNumContacts(), 1);
    std::unique_ptr<cBase> copy(controller->Copy(&heap.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    auto& c = static_cast<eSimulatedController&>(*copy);
    EXPECT_EQ(c.GetNumContacts(), 0);
    EXPECT_EQ(c.GetContacts(), nullptr);
    EXPECT_EQ(c.GetNumContinuousHits(), 0);
    copy.reset();
    EXPECT_EQ(controller->GetNumContacts(), 1);
    EXPECT_EQ(Of(Step()), (Events{{E::kTypeContinuing, C::kKindSliding}}));
}
} // namespace eSimulatedControllerContactsTest
