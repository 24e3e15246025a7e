/*
 * Drives a collision pair between two stacked boxes with hand-made contacts, so that grouping,
 * accumulators and solver rows can be checked without running collision detection. A test builds
 * contacts, passes them through the fixture to the pair's HandleContacts, then reads the results
 * in three places: the rows in the solver, the reports kept by the test controllers, and the
 * accumulator lists on the pair. The solver is shared and is not emptied by handling, so a test
 * that handles contacts twice clears it in between. Accumulators outlive a handling call until
 * they go stale or are removed. The last test checks the contact group type by itself, without the
 * fixture.
 */
#include "engine/collision/eCollisionContactInfo.h"
#include "engine/collision/eSphereShape.h"
#include "engine/controller/eKeyframedController.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/physics/eConsolidatedContact.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/eContactAccumulator.h"
#include "engine/physics/eFrictionAccumulator.h"
#include "engine/physics/eSolverRow.h"
#include "tests/engine/physics/CollisionQueryScene.h"
#include "tests/support/TestSimulatedController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace eContactHandlingTest
{
using B = eRigidBodyState;

// Both points are the same, so the depth is whatever the caller states and is not measured between
// them. The code is the feature's identity, which is how a later step recognises the contact;
// tests that do not follow contacts between steps can leave it 0.
eCollisionContact Contact(const mVec3& normal, const mVec3& pointA, float depth = 0.01f, uint16_t code = 0)
{
    eCollisionContact c{};
    c.normal = normal;
    c.pointA = pointA;
    c.pointB = pointA;
    c.depth = depth;
    c.feature.codeA = code;
    return c;
}

// Two simulated unit boxes of dynamic models, each with its controller, and
// the pair between them.
class ContactHandling : public CollisionQueryFixture
{
protected:
    // The base fixture goes first because the solver is fetched from the physics instance. The
    // solver is cleared so that row counts start at zero.
    void SetUp() override
    {
        CollisionQueryFixture::SetUp();
        solver = ePhysics::Get()->GetSolver();
        solver->Clear();
        const eBoxShape& box = Box(mVec3(0.5f, 0.5f, 0.5f));
        const uint32_t awake = B::kFlagSimulated | B::kFlagHardSurface;
        for (int i = 0; i < 2; ++i)
        {
            mOCS frame = mOCS::Identity();
            // Half extents of 0.5 and centres at z 0 and 1 make the boxes meet at z = 0.5, the
            // height used for most contact points below.
            frame.position = mVec3(0, 0, static_cast<float>(i));
            auto& e = AddDynamic({{&box, frame, awake}});
            // These pointers are kept while the second model is added, so adding an entry must not
            // move the earlier one.
            bodies[i] = &e.bodies[0];
            models[i] = &e;
            controllers[i] = std::make_unique<TestSimulatedController>(bodies[i], 1);
        }
        pair = std::make_unique<eCollisionPair>(bodies[0], bodies[1], 0, 0);
    }
    void TearDown() override
    {
        // The pair itself lives until the fixture is destroyed, which is after the base teardown,
        // so its accumulators are released here first.
        pair->RemoveContacts();
        CollisionQueryFixture::TearDown();
    }
    // Returns what the pair reports: true when it made contact, false when it made none, as when
    // both bodies ignore each other. It neither clears the solver nor marks anything stale, so
    // repeated calls add to what is there.
    bool Handle(const std::vector<eCollisionContact>& list, int index = 0)
    {
        eCollisionContactInfo info;
        for (const eCollisionContact& c : list)
            info.AddContact(c);
        return pair->HandleContacts(info, solver, 0.01f, index);
    }
    // The rows of a step: the pair marks its accumulators stale, handles
    // the contacts and frees those not found again.
    bool Step(const std::vector<eCollisionContact>& list)
    {
        solver->Clear();
        // Marking has to come before handling: contacts found again lose the stale mark, and the
        // cleanup frees whatever still has it. Marked afterwards, the accumulators just used would
        // be freed too.
        pair->MarkContactsStale();
        const bool touching = Handle(list);
        pair->CleanupContactAccumulators();
        return touching;
    }
    // Looks through the velocity rows and not the correction rows, and keeps the solver's order,
    // so the first entry can be matched to the first contact handled. The rows belong to the
    // solver; read them before it is next cleared.
    std::vector<const eSolverRow*> RowsOfType(eSolverRow::eSolverRowType type) const
    {
        std::vector<const eSolverRow*> rows;
        for (int i = 0; i < solver->GetNumVelocityRows(); ++i)
            if (solver->GetVelocityRow(i)->m_type == type)
                rows.push_back(solver->GetVelocityRow(i));
        return rows;
    }

    eConstraintSolver* solver = nullptr;
    eRigidBodyState* bodies[2] = {};
    CollisionQueryTest::DynamicEntry* models[2] = {};
    std::unique_ptr<TestSimulatedController> controllers[2];
    // Declared last, so it is destroyed before the controllers.
    std::unique_ptr<eCollisionPair> pair;
};

// A normal joins a group only when its dot product with the group's normal
// exceeds 0.985.
TEST_F(ContactHandling, NormalsGroupAbove0985)
{
    for (float cosine : {0.985f, 0.9851f})
    {
        SCOPED_TRACE(cosine);
        // A new controller starts its report count at zero, so each pass can be checked by itself.
        controllers[0] = std::make_unique<TestSimulatedController>(bodies[0], 1);
        solver->Clear();
        // A unit vector whose dot product with +z is the cosine itself. At 0.985 it equals the
        // bound and does not join, giving two groups; at 0.9851 it joins, giving one.
        const mVec3 tilted(std::sqrt(1.0f - cosine * cosine), 0.0f, cosine);
        ASSERT_TRUE(Handle({Contact(mVec3(0, 0, 1), mVec3(0, 0, 0.5f)), Contact(tilted, mVec3(0.1f, 0, 0.5f))}));
        EXPECT_EQ(controllers[0]->m_contactReports, cosine == 0.985f ? 2 : 1);
        EXPECT_EQ(solver->GetNumCorrectionRows(), cosine == 0.985f ? 2 : 1); // one unembed row per group
        pair->RemoveContacts();
    }
}

// Contacts and depths go only to simulated controllers: a body marked
// simulated whose controller is of another kind hears of nothing.
TEST_F(ContactHandling, OnlySimulatedControllersHearOfContacts)
{
    eKeyframedController keyframed;
    bodies[1]->m_pController = &keyframed;
    ASSERT_TRUE(bodies[1]->CheckFlags(B::kFlagSimulated));
    ASSERT_TRUE(Handle({Contact(mVec3(0, 0, 1), mVec3(0, 0, 0.5f), 0.02f)}));
    EXPECT_EQ(controllers[0]->m_contactReports, 1);
    EXPECT_EQ(controllers[1]->m_contactReports, 0);
    EXPECT_FLOAT_EQ(controllers[0]->GetState(0)->m_penetrationDepth, 0.02f);
    EXPECT_FLOAT_EQ(controllers[1]->GetState(0)->m_penetrationDepth, 0.0f);
    pair->RemoveContacts();
    // The keyframed controller is a local, so the body must stop pointing at it before the test
    // returns.
    bodies[1]->m_pController = controllers[1].get();
}

// Twelve normals 30 degrees apart fill nine groups; the dropped three still
// count for the deepest penetration.
TEST_F(ContactHandling, TwelveNormalsFillNineGroups)
{
    std::vector<eCollisionContact> list;
    for (int i = 0; i < 12; ++i)
    {
        // Neighbours 30 degrees apart have a dot product of about 0.866, well under 0.985, so no
        // two normals share a group. The deepest contact is the last, index 11, which is one of
        // those dropped (9 to 11); a depth taken from the kept groups would read 0.01 instead of
        // 0.3.
        const float angle = static_cast<float>(i) * 0.5235988f;
        list.push_back(Contact(mVec3(std::cos(angle), std::sin(angle), 0), mVec3(0, 0, 0.5f), i == 11 ? 0.3f : 0.01f,
                               static_cast<uint16_t>(i)));
    }
    ASSERT_TRUE(Handle(list));
    EXPECT_EQ(controllers[0]->m_contactReports, 9);
    EXPECT_EQ(controllers[1]->m_contactReports, 9);
    EXPECT_EQ(solver->GetNumCorrectionRows(), 9);
    EXPECT_EQ(RowsOfType(eSolverRow::kTypeVelocity).size(), 9u); // one normal row per kept contact
    EXPECT_EQ(pair->m_nContactAccumulators, 9);
    EXPECT_FLOAT_EQ(controllers[0]->GetState(0)->m_penetrationDepth, 0.3f);
    EXPECT_FLOAT_EQ(controllers[1]->GetState(0)->m_penetrationDepth, 0.3f);
}

// A feature found again keeps its accumulator and impulse; one that
// vanishes is freed at the end of that step.
TEST_F(ContactHandling, AccumulatorsFollowTheirFeatures)
{
    const mVec3 up(0, 0, 1);
    ASSERT_TRUE(Step({Contact(up, mVec3(0, 0, 0.5f), 0.01f, 1), Contact(up, mVec3(0.4f, 0, 0.5f), 0.01f, 2)}));
    ASSERT_EQ(pair->m_nContactAccumulators, 2);
    eContactFeature one;
    one.codeA = 1;
    eContactAccumulator* kept = pair->FindContactAccumulator(one);
    EXPECT_EQ(kept, nullptr); // used in this step
    // The search skips accumulators already used, so the list is read directly. It holds two
    // entries, and the wanted one is either the head or the one after it.
    kept = pair->m_pContactAccumulators->m_feature == one ? pair->m_pContactAccumulators
                                                          : pair->m_pContactAccumulators->m_pNext;
    ASSERT_EQ(kept->m_feature, one);
    // A value that handling would not produce by chance, so finding it after the next step shows
    // that the accumulator was carried over and not made anew.
    kept->m_impulse = 7.0f;

    ASSERT_TRUE(Step({Contact(up, mVec3(0, 0, 0.5f), 0.01f, 1), Contact(up, mVec3(0, 0.4f, 0.5f), 0.01f, 3)}));
    EXPECT_EQ(pair->m_nContactAccumulators, 2);
    std::vector<uint16_t> codes;
    for (eContactAccumulator* a = pair->m_pContactAccumulators; a; a = a->m_pNext)
        codes.push_back(a->m_feature.codeA);
    // Feature 2 was not found again and is gone; the new feature 3 sits in front of the surviving
    // 1.
    EXPECT_EQ(codes, (std::vector<uint16_t>{3, 1}));
    const auto rows = RowsOfType(eSolverRow::kTypeVelocity);
    ASSERT_GE(rows.size(), 2u);
    // Feature 1 was handled first, so the first row is its row, and it must accumulate into the
    // same impulse as before.
    EXPECT_EQ(rows[0]->m_pAccumulator, &kept->m_impulse);
    EXPECT_FLOAT_EQ(kept->m_impulse, 7.0f);

    pair->RemoveContacts();
    EXPECT_EQ(pair->m_pContactAccumulators, nullptr);
    EXPECT_EQ(pair->m_pFrictionAccumulators, nullptr);
}

// Each list is offered one accumulator more than it takes: 128 against 127, and 32 against 31. The
// pair owns an accumulator once adding it succeeds; a refused one still belongs to the caller, who
// deletes it. Friction indices 0 to 30 are therefore found and 31 is not.
TEST_F(ContactHandling, AccumulatorListsStopAtTheirLimits)
{
    for (int i = 0; i < 128; ++i)
    {
        eContactFeature f;
        f.codeA = static_cast<uint16_t>(i);
        auto* a = new (ePhysics::GetPool()) eContactAccumulator(f);
        ASSERT_NE(a, nullptr);
        if (!pair->AddContactAccumulator(a))
            delete a;
    }
    EXPECT_EQ(pair->m_nContactAccumulators, 127);
    for (int i = 0; i < 32; ++i)
    {
        auto* a = new (ePhysics::GetPool()) eFrictionAccumulator(i);
        if (!pair->AddFrictionAccumulator(a))
            delete a;
    }
    EXPECT_EQ(pair->m_nFrictionAccumulators, 31);
    EXPECT_NE(pair->FindFrictionAccumulator(30), nullptr);
    EXPECT_EQ(pair->FindFrictionAccumulator(31), nullptr);
}

// Both bodies limited: the smaller template limit split over the contacts.
TEST_F(ContactHandling, ContactImpulseLimitIsSharedByTheContacts)
{
    models[0]->modelTemplate.m_maxContactImpulse = 40.0f;
    models[1]->modelTemplate.m_maxContactImpulse = 10.0f;
    bodies[0]->m_flags |= B::kFlagLimitContactImpulse;
    bodies[1]->m_flags |= B::kFlagLimitContactImpulse;
    const mVec3 up(0, 0, 1);
    std::vector<eCollisionContact> four;
    for (int i = 0; i < 4; ++i)
        four.push_back(Contact(up, mVec3(0.1f * i, 0, 0.5f), 0.01f, static_cast<uint16_t>(i)));
    ASSERT_TRUE(Handle(four));
    int normals = 0;
    // The contact normal is z, so a z part in the axis picks out the normal rows. Each gets
    // min(40, 10) / 4 = 2.5, and the count afterwards proves that the loop did check four rows.
    for (const eSolverRow* row : RowsOfType(eSolverRow::kTypeVelocity))
        if (row->m_axis.z != 0.0f)
        {
            EXPECT_FLOAT_EQ(row->m_limit, 2.5f);
            ++normals;
        }
    EXPECT_EQ(normals, 4);
}

// Which rows a group gets: friction rows only with friction above 0 and
// without simplified contacts; a soft pair gets none and is still reported.
TEST_F(ContactHandling, RowsBySoftnessFrictionAndSimplification)
{
    struct Case
    {
        const char* name;
        bool soft;
        float friction;
        bool simplified;
        int normalRows;
        int unembedRows;
        bool frictionRows;
    };
    // Both contacts point up and form one group, hence two normal rows but a single unembed row.
    // Simplified contacts reduce the normal rows to one for the whole group.
    const Case cases[] = {
        {"full", false, 0.5f, false, 2, 1, true},
        {"no friction", false, 0.0f, false, 2, 1, false},
        {"simplified", false, 0.5f, true, 1, 1, false},
        {"soft", true, 0.5f, false, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 2; ++i)
            controllers[i] = std::make_unique<TestSimulatedController>(bodies[i], 1);
        solver->Clear();
        // Without this, accumulators used by the previous case would still be on the pair.
        pair->RemoveContacts();
        pair->m_flags = c.soft ? eCollisionPair::kFlagSoft : 0;
        pairProperties->m_friction = c.friction;
        // Flagging one of the two bodies is enough to simplify the group. The flag is also in the
        // off mask each time, so it does not carry over into the soft case.
        bodies[1]->SetFlagsOnOff(c.simplified ? B::kFlagSimpleContacts : 0, B::kFlagSimpleContacts);
        const mVec3 up(0, 0, 1);
        ASSERT_TRUE(Handle({Contact(up, mVec3(0, 0, 0.5f), 0.01f, 1), Contact(up, mVec3(0.4f, 0, 0.5f), 0.01f, 2)}));
        EXPECT_EQ(static_cast<int>(RowsOfType(eSolverRow::kTypeVelocity).size()), c.normalRows);
        EXPECT_EQ(solver->GetNumCorrectionRows(), c.unembedRows);
        EXPECT_EQ(!RowsOfType(eSolverRow::kTypeFriction).empty(), c.frictionRows);
        EXPECT_EQ(controllers[0]->m_contactReports, 1);
        EXPECT_EQ(controllers[1]->m_contactReports, 1);
        ASSERT_FALSE(controllers[0]->Contacts().empty());
        EXPECT_EQ(controllers[0]->Contacts().back().soft, c.soft);
        // The reported count covers the normal rows alone: the full case has friction rows as well
        // and still reports 2.
        EXPECT_EQ(controllers[0]->Contacts().back().rowCount, c.normalRows);
    }
}

// Ignore masks: one side ignoring the other makes it immovable for the
// group; both sides ignoring each other makes no contact at all.
TEST_F(ContactHandling, IgnoreMasksPickTheSides)
{
    const mVec3 up(0, 0, 1);
    bodies[0]->m_ignoreMask = 0xFFFFFFFFu;
    ASSERT_TRUE(Handle({Contact(up, mVec3(0, 0, 0.5f))}));
    ASSERT_EQ(controllers[0]->Contacts().size(), 1u);
    // The bits are relative to the listener: 0x1 is its own side and 0x2 the other. Body 0 does
    // the ignoring, so its controller sees 0x1 and body 1's sees 0x2, with the normal turned round
    // as well.
    EXPECT_EQ(controllers[0]->Contacts()[0].ignoreSides, 0x1);
    EXPECT_EQ(controllers[1]->Contacts()[0].ignoreSides, 0x2);
    EXPECT_FLOAT_EQ(controllers[1]->Contacts()[0].contact.m_normal.z, -1.0f);
    bodies[1]->m_ignoreMask = 0xFFFFFFFFu;
    solver->Clear();
    EXPECT_FALSE(Handle({Contact(up, mVec3(0, 0, 0.5f))}));
    EXPECT_EQ(solver->GetNumVelocityRows(), 0);
    EXPECT_EQ(controllers[0]->m_contactReports, 1);
}

// A solver out of room: the group counts only the rows it got, so readers of
// its rows never walk into rows of another group.
TEST_F(ContactHandling, AGroupCountsOnlyTheRowsTheSolverHadRoomFor)
{
    pairProperties->m_friction = 0.0f;
    const mVec3 up(0, 0, 1);
    float spare = 0.0f;
    // Velocity and correction rows share one budget. Filling stops one short of it, so the two
    // contacts below compete for the last row, and the group must report 1 and not 2.
    while (solver->GetNumVelocityRows() + solver->GetNumCorrectionRows() < solver->GetMaxRows() - 1)
        ASSERT_NE(solver->AddNonPenetrationConstraint(bodies[0], bodies[1], 0.0f, up, mVec3(0, 0, 0.5f),
                                                      mVec3(0, 0, 0.5f), 0.01f, &spare, 0, 1e9f, false),
                  nullptr);
    const int before = solver->GetNumVelocityRows();
    ASSERT_TRUE(Handle({Contact(up, mVec3(0, 0, 0.5f), 0.01f, 1), Contact(up, mVec3(0.4f, 0, 0.5f), 0.01f, 2)}));
    ASSERT_EQ(controllers[0]->Contacts().size(), 1u);
    EXPECT_EQ(controllers[0]->Contacts()[0].rowCount, 1);
    EXPECT_EQ(controllers[0]->Contacts()[0].firstRow, solver->GetVelocityRow(before));
}

// A rolling body's two-contact group rolls about the line through that
// group's own two points, not through the first two contacts of the set.
TEST_F(ContactHandling, RollingAxisOfATwoContactGroupComesFromItsOwnPoints)
{
    eSphereShape sphere;
    sphere.m_shapeRadius = 0.5f;
    bodies[0]->SetShape(&sphere);
    const mVec3 x(1, 0, 0);
    ASSERT_TRUE(Handle({Contact(x, mVec3(0, 0, 0)), Contact(mVec3(0, 0, 1), mVec3(0, 0, 5)), Contact(x, mVec3(0, 1, 0))}));
    const eFrictionAccumulator* acc = pair->m_pFrictionAccumulators;
    ASSERT_NE(acc, nullptr);
    const eSolverRow* rolling = nullptr;
    // The rolling row is recognised by the address of the impulse it accumulates into.
    for (int i = 0; i < solver->GetNumVelocityRows(); ++i)
        if (solver->GetVelocityRow(i)->m_pAccumulator == &acc->m_impulses[eFrictionAccumulator::kRollingImpulse])
            rolling = solver->GetVelocityRow(i);
    ASSERT_NE(rolling, nullptr);
    // (0, -1, 0) x (1, 0, 0)
    EXPECT_FLOAT_EQ(std::fabs(rolling->m_axis.z), 1.0f);
    // The x group's points differ along y, which gives an axis along z. The first two contacts of
    // the set differ along z instead, and would give an axis along y.
    EXPECT_FLOAT_EQ(rolling->m_axis.y, 0.0f);
}

// A cleared group matches no normal. With 33 contacts offered, the last must be left out of the
// sums as well as the count: 32 * 2 / 32 gives the expected 2 for the point, while summing all 33
// would give 66 / 32 = 2.0625.
TEST(ConsolidatedContact, FinalizeAveragesTwoOrMoreAndStopsAt32)
{
    eConsolidatedContact g;
    g.Clear();
    EXPECT_FALSE(g.CheckNormal(mVec3(0, 0, 1)));
    g.AddContact(mVec3(0, 0, 2), mVec3(1, 0, 0), mVec3(1, 0, 1), 0.5f, 4);
    g.Finalize();
    EXPECT_EQ(g.m_normal, mVec3(0, 0, 2)); // a single member keeps its sums
    EXPECT_TRUE(g.CheckNormal(mVec3(0, 0, 1)));
    g.Clear();
    for (int i = 0; i < 33; ++i)
        g.AddContact(mVec3(0, 0, 1), mVec3(2, 0, 0), mVec3(0, 2, 0), 1.0f, i);
    EXPECT_EQ(g.m_nMembers, 32);
    g.Finalize();
    EXPECT_EQ(g.m_normal, mVec3(0, 0, 1));
    EXPECT_EQ(g.m_pointA, mVec3(2, 0, 0));
    EXPECT_FLOAT_EQ(g.m_depth, 1.0f);
}
} // namespace eContactHandlingTest
