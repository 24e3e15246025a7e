/*
 * Exercises the constraint solver with hand-made rows whose axis, effective mass and mode are
 * known, so that impulses and velocities can be worked out on paper. The clamp is tested on a lone
 * row; the other tests add rows through AddConstraint, which takes a record for a body on first
 * use, and then call Solve, which applies stored impulses, iterates, writes velocities back to
 * simulated bodies and releases the records. Accumulators are passed by pointer and have to live
 * until Solve returns. The last fixture shrinks the solver's arrays to see what happens when they
 * are full.
 */
#include "engine/physics/eConstraintSolver.h"

#include "engine/config/eConfigBase.h"
#include "engine/physics/eConstraintIsland.h"
#include "engine/physics/eRigidBodySolverData.h"
#include "tests/engine/physics/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>

namespace eConstraintSolverTest
{
using R = eSolverRow;
using B = eRigidBodyState;

// The order of the two tests matters only when the bounds cross. With lo 0 and hi -1, a candidate
// of -0.5 is below lo and gives 0, while 0.5 passes lo, exceeds hi and gives -1.
TEST(SolverRowClamp, EveryModeTestsTheLowerBoundFirst)
{
    // The rows reach these values through pointers, so changing the array in the loop changes what
    // Clamp sees.
    float tied[3] = {1.0f, 2.0f, 3.0f};
    R ties[3];
    for (int i = 0; i < 3; ++i)
        ties[i].m_pAccumulator = &tied[i];
    struct Case
    {
        uint16_t mode;
        // In modes 0x0A00 to 0x0D00 the bound is mu * S = 0.5 * 6 = 3, and a limit of 2 lowers it
        // to 2. Modes 0x0E00 to 0x1000 use mu * v = 0.5 * 4 = 2 together with the first tied
        // impulse: in 0x1000 a first of 1 gives bounds of -1 and 1, a first of 3 gives -2 and 2.
        float limit, mu, first, v, candidate, expected;
    };
    // S = 6 over the three tied rows; first is the first tied row's impulse.
    const Case cases[] = {
        {0x0100, 0, 0, 1, 0, 2, 0},        {0x0100, 0, 0, 1, 0, -2, -2},
        {0x0200, 0, 0, 1, 0, -2, 0},       {0x0200, 0, 0, 1, 0, 2, 2},
        {0x0300, 1, 0, 1, 0, -3, -1},      {0x0300, 1, 0, 1, 0, 0.5f, 0},
        {0x0400, 0, 0, 1, 0, 5, 0},        {0x0400, 0, 0, 1, 0, -5, 0},
        {0x0500, 1, 0, 1, 0, 2, 1},        {0x0500, 1, 0, 1, 0, -2, -1},
        {0x0900, 1, 0, 1, 0, 1e6f, 1e6f},  {0x0000, 1, 0, 1, 0, -1e6f, -1e6f},
        {0x0700, 1, 0, 1, 0, 1e6f, 1e6f},  {0x0A00, 0, 0.5f, 1, 0, 10, 3},
        {0x0A00, 0, 0.5f, 1, 0, -10, -3},  {0x0A00, 0, 0.5f, 1, 0, 1, 1},
        {0x0B00, 2, 0.5f, 1, 0, 10, 2},    {0x0B00, 2, 0.5f, 1, 0, -10, -2},
        {0x0C00, 2, 0.5f, 1, 0, 10, 0},    {0x0C00, 2, 0.5f, 1, 0, -10, -2},
        {0x0D00, 2, 0.5f, 1, 0, 10, 2},    {0x0D00, 2, 0.5f, 1, 0, -10, 0},
        {0x0E00, 0, 0.5f, 1, 4, -5, -1},   {0x0E00, 0, 0.5f, 1, 4, 5, 0},
        {0x0F00, 0, 0.5f, -3, 4, 5, 2},    {0x1000, 0, 0.5f, 1, 4, 5, 1},
        {0x1000, 0, 0.5f, 1, 4, -5, -1},   {0x1000, 0, 0.5f, 3, 4, 5, 2},
        // lo above hi: lo 0, hi min(2, -1) = -1
        {0x0F00, 0, 0.5f, 1, 4, -5, 0},    {0x0F00, 0, 0.5f, 1, 4, -0.5f, 0},
        {0x0F00, 0, 0.5f, 1, 4, 0.5f, -1},
    };
    for (const Case& c : cases)
    {
        // For a first of -3 the three values become -3, 2 and 7, so only the first impulse changes
        // between cases and S does not.
        tied[0] = c.first;
        tied[1] = 2.0f;
        tied[2] = 3.0f - (c.first - 1.0f); // the sum stays 6
        R row;
        // The low byte carries the number of tied rows, here 3; the row pointer below refers to
        // the first of them.
        row.m_modeAndTies = static_cast<uint16_t>(c.mode | 3);
        row.m_pTiedRows = ties;
        row.m_limit = c.limit;
        row.m_friction = c.mu;
        EXPECT_EQ(row.Clamp(c.candidate, c.v), c.expected)
            << std::hex << "mode " << c.mode << std::dec << " candidate " << c.candidate;
    }
}

class Solver : public PhysicsWorldFixture
{
protected:
    // A row of the given type on a's x axis (unit inverse mass along x, no
    // angular terms) with effective mass 2.
    R* Row(B* a, B* b, float target, uint16_t mode, R::eSolverRowType type, float* acc = nullptr,
           const mVec3& angular = mVec3::Zero())
    {
        const mVec3 x(1, 0, 0), zero = mVec3::Zero();
        // An impulse J changes the velocity along x by 0.5 * J, so the effective mass of 2 closes
        // the whole gap in one go: from rest, a target of 1 takes an impulse of 2. The angular
        // argument is zero unless a test wants the row to turn its body.
        return solver->AddConstraint(x, target, 2.0f, 0.0f, 0.0f, acc, nullptr, mode, type, a, b, mVec3(0.5f, 0, 0),
                                     mVec3(0.5f, 0, 0), angular, angular, zero, zero);
    }
    void SetUp() override
    {
        PhysicsWorldFixture::SetUp();
        for (B& b : bodies)
            MakeBody(b, mVec3::Zero());
        controller = std::make_unique<TestSimulatedController>(bodies, 4);
    }
    B bodies[4];
    std::unique_ptr<TestSimulatedController> controller;
};

// Two rows with conflicting targets act on the same body, so the final velocity tells which one
// was solved last. Velocity rows run backwards without islands, and in order of addition with
// them.
TEST_F(Solver, VelocityRowsLastAddedFirstCorrectionRowsFirstAddedFirst)
{
    for (bool islands : {false, true})
    {
        solver->Clear();
        solver->m_islandMode = islands;
        B& a = bodies[0];
        a.m_linearVelocity = a.m_errcLinearVelocity = mVec3::Zero();
        Row(&a, nullptr, 1.0f, R::kModeFree, R::kTypeVelocity);
        Row(&a, nullptr, 2.0f, R::kModeFree, R::kTypeVelocity);
        Row(&a, nullptr, 1.0f, R::kModeFree, R::kTypeErrcLinear);
        Row(&a, nullptr, 2.0f, R::kModeFree, R::kTypeErrcLinear);
        // Both kinds share one array: velocity rows fill it from the front, correction rows from
        // the back, so the first correction row sits in the last slot.
        EXPECT_EQ(solver->GetCorrectionRow(0), solver->GetVelocityRow(solver->GetMaxRows() - 1));
        solver->Solve(1, 1);
        // The row solved last decides the velocity.
        EXPECT_FLOAT_EQ(a.m_linearVelocity.x, islands ? 2.0f : 1.0f) << "islands " << islands;
        EXPECT_FLOAT_EQ(a.m_errcLinearVelocity.x, 2.0f) << "islands " << islands;
        // Solve ends by giving back records and islands, and the body's pointer to its record has
        // to be cleared with them, or the next step would follow a stale one.
        EXPECT_EQ(solver->GetNumRecords(), 0);
        EXPECT_EQ(solver->GetNumIslands(), 0);
        EXPECT_EQ(a.m_pSolverData, nullptr);
    }
}

// Solve(0, 0) runs no iterations, so what is left is the effect of the stored impulse alone.
TEST_F(Solver, WarmStartReclampsAndAppliesOnlyAboveTheThreshold)
{
    struct Case
    {
        float stored;
        uint16_t mode;
        // An impulse of 1e-4 is kept but not applied, while 2e-4 is applied and moves the body by
        // half of it. A stored -1 that the mode forbids is clamped to 0 first and so has no
        // effect.
        float keeps, velocity;
    };
    const Case cases[] = {
        {1e-4f, R::kModeFree, 1e-4f, 0.0f},
        {2e-4f, R::kModeFree, 2e-4f, 2e-4f * 0.5f},
        {-1.0f, R::kModePositiveLimit, 0.0f, 0.0f},
        {1.0f, R::kModeNonNegative, 1.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        solver->Clear();
        B& a = bodies[0];
        a.m_linearVelocity = mVec3::Zero();
        float acc = c.stored;
        Row(&a, nullptr, 0.0f, c.mode, R::kTypeVelocity, &acc);
        solver->Solve(0, 0);
        EXPECT_EQ(acc, c.keeps) << c.stored;
        EXPECT_FLOAT_EQ(a.m_linearVelocity.x, c.velocity) << c.stored;
    }
    // Correction rows keep nothing from before: their own accumulator.
    solver->Clear();
    float acc = 5.0f;
    Row(&bodies[0], nullptr, 0.0f, R::kModeFree, R::kTypeVelocity);
    R* correction = Row(&bodies[0], nullptr, 0.0f, R::kModeFree, R::kTypeErrcLinear, &acc);
    EXPECT_EQ(correction->m_pAccumulator, &acc);
    solver->Solve(0, 0);
    // The stored 5 would have shown up here as a velocity of 2.5.
    EXPECT_EQ(bodies[0].m_errcLinearVelocity, mVec3::Zero());
}

// A body without the flag still enters the relative velocity, so others react to it, but the
// result is not written back to it.
TEST_F(Solver, BodiesWithoutTheSimulatedFlagGiveTheirVelocityButAreNeverWritten)
{
    B& a = bodies[0];
    B& wall = bodies[1];
    wall.m_flags = 0; // keyframed
    wall.m_linearVelocity = mVec3(3, 0, 0);
    a.m_linearVelocity = mVec3::Zero();
    // The row carries the same response vector for the wall as for A. A can only reach 3 if the
    // wall's velocity seen by the row stays at 3 through all passes.
    Row(&a, &wall, 0.0f, R::kModeFree, R::kTypeVelocity);
    solver->Solve(10, 10);
    EXPECT_FLOAT_EQ(a.m_linearVelocity.x, 3.0f) << "A follows the wall";
    EXPECT_EQ(wall.m_linearVelocity, mVec3(3, 0, 0));
    EXPECT_EQ(wall.m_pSolverData, nullptr);
}

// The plain correction types follow the body's flag, the angular type turns the body without it,
// and the linear types do not turn it even with the flag set.
TEST_F(Solver, CorrectionImpulsesRotateByType)
{
    struct Case
    {
        R::eSolverRowType type;
        bool rotatesFlag;
        bool turns;
    };
    const Case cases[] = {
        {R::kTypeErrc, false, false},         {R::kTypeErrc, true, true},
        {R::kTypeUnembed, false, false},      {R::kTypeUnembed, true, true},
        {R::kTypeErrcAngular, false, true},   {R::kTypeErrcLinear, true, false},
        {R::kTypeUnembedLinear, true, false},
    };
    for (const Case& c : cases)
    {
        solver->Clear();
        B& a = bodies[0];
        // Set before the rows are added, so that the flag is in place by the time the row's way of
        // applying impulses is settled.
        a.m_flags = B::kFlagSimulated | (c.rotatesFlag ? B::kFlagCorrectionRotates : 0);
        a.m_errcAngularVelocity = a.m_errcLinearVelocity = a.m_unembedLinearVelocity = mVec3::Zero();
        Row(&a, nullptr, 0.0f, R::kModeFree, R::kTypeVelocity);
        R* row = Row(&a, nullptr, 0.0f, R::kModeFree, c.type, nullptr, mVec3(0, 0, 1));
        ASSERT_NE(row, nullptr);
        eRigidBodySolverData* rec = row->m_pDataA;
        solver->PreSolve();
        // Applies one unit impulse by hand after PreSolve. No solving pass comes in between, so a
        // non-zero spin in the record can only stem from this call.
        row->m_impulseApplier(rec, nullptr, row, 1.0f);
        EXPECT_EQ(rec->m_errcAngularVelocity.z != 0.0f, c.turns) << "type " << c.type << " flag " << c.rotatesFlag;
        // Run only to release the records before the next case clears the rows.
        solver->Solve(0, 0);
    }
}

// Stopping the slide at 100 would take an impulse of 200, but the three normal impulses add up to
// 6 and allow 0.5 * 6 = 3. That changes the velocity by 3 * 0.5 = 1.5.
TEST_F(Solver, FrictionStaysWithinMuTimesTheTiedNormalImpulses)
{
    B& a = bodies[0];
    B& ground = bodies[1];
    ground.m_flags = 0;
    a.m_linearVelocity = mVec3(100, 0, 0);
    float normals[3] = {1.0f, 2.0f, 3.0f};
    const mVec3 z(0, 0, 1), zero = mVec3::Zero();
    R* first = nullptr;
    for (float& n : normals)
    {
        // Between two unmoved bodies: the impulses stay as they are.
        R* r = solver->AddConstraint(z, 0.0f, 1.0f, 0.0f, 0.0f, &n, nullptr, R::kModeFree, R::kTypeVelocity, &ground,
                                     &bodies[2], zero, zero, zero, zero, zero, zero);
        bodies[2].m_flags = 0;
        // Only the first normal row is remembered: the friction row finds its ties as a pointer
        // plus a count, so the tied rows have to be added one after the other.
        first = first ? first : r;
    }
    // 0x0A03 is the friction mode tied to three rows.
    R* friction = solver->AddConstraint(mVec3(1, 0, 0), 0.0f, 2.0f, 0.5f, 0.0f, nullptr, first, 0x0A03,
                                        R::kTypeFriction, &a, &ground, mVec3(0.5f, 0, 0), zero, zero, zero, zero,
                                        zero);
    solver->Solve(10, 10);
    EXPECT_EQ(friction->GetAccumulatedImpulse(), -3.0f);
    EXPECT_FLOAT_EQ(a.m_linearVelocity.x, 100.0f - 1.5f);
}

TEST_F(Solver, BlowUpGuardAndZeroEffectiveMassDiscardTheImpulse)
{
    B& a = bodies[0];
    a.m_linearVelocity = mVec3::Zero();
    R* wild = Row(&a, nullptr, 1e4f, R::kModeFree, R::kTypeVelocity); // 1e4 x 2 / 2 > 5000
    float carried = 1.0f;
    // Put on another body, so that the two discarded impulses cannot hide each other. The carried
    // 1 has to be wiped as well, or it would be applied again in the next step.
    R* massless = Row(&bodies[1], nullptr, 1.0f, R::kModeFree, R::kTypeVelocity, &carried);
    // Set after the row is added, as the helper builds its rows with an effective mass of 2.
    massless->m_effectiveMass = 0.0f;
    solver->Solve(10, 10);
    EXPECT_EQ(wild->GetAccumulatedImpulse(), 0.0f);
    EXPECT_EQ(a.m_linearVelocity, mVec3::Zero());
    EXPECT_EQ(carried, 0.0f);
}

// A row of effective mass 0 whose clamp moves a non-zero old impulse (its
// bounds came from tied rows or a mode the old value breaks): it applies
// nothing and leaves no impulse, and never divides by its mass.
TEST_F(Solver, ZeroEffectiveMassRowsApplyNothingWhateverTheClamp)
{
    B& a = bodies[0];
    B& ground = bodies[1];
    ground.m_flags = 0;
    const mVec3 x(1, 0, 0), zero = mVec3::Zero();
    // The normal impulse is zero, so the friction case gets bounds of 0.5 * 0 = 0 and its old 1.5
    // falls outside them.
    float tiedImpulse = 0.0f;
    R* normal = solver->AddConstraint(mVec3(0, 0, 1), 0.0f, 1.0f, 0.0f, 0.0f, &tiedImpulse, nullptr, R::kModeFree,
                                      R::kTypeVelocity, &ground, nullptr, zero, zero, zero, zero, zero, zero);
    struct Case
    {
        const char* name;
        uint16_t mode;
        float old;
        R* ties;
        float limit;
    };
    const Case cases[] = {
        {"non-negative, old negative", R::kModeNonNegative, -3.0f, nullptr, 0.0f},
        {"non-positive, old positive", R::kModeNonPositive, 2.0f, nullptr, 0.0f},
        {"friction whose normal impulse is gone", 0x0A01, 1.5f, normal, 0.0f},
        {"limit below the old value", R::kModeLimit, 4.0f, nullptr, 1.0f},
        {"free", R::kModeFree, 0.5f, nullptr, 0.0f},
    };
    // One slot per case, because the rows of all cases stay in the solver and are solved together
    // at the end.
    float accumulators[std::size(cases)];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float& accumulator = accumulators[&c - cases];
        accumulator = c.old;
        a.m_linearVelocity = mVec3(1, 2, 3);
        R* row = solver->AddConstraint(x, 1.0f, 0.0f, 0.5f, c.limit, &accumulator, c.ties, c.mode,
                                       R::kTypeVelocity, &a, &ground, mVec3(0.5f, 0, 0), zero, zero, zero, zero, zero);
        ASSERT_NE(row, nullptr);
        // Solved alone, the row's records are loaded as the solver's pass
        // loads them (what they held before is an earlier step's).
        eConstraintSolver::LoadRecord(row->m_pDataA);
        eConstraintSolver::LoadRecord(row->m_pDataB);
        const mVec3 before = row->m_pDataA->m_linearVelocity;
        // False means that the row changed nothing. The old impulse is dropped without being taken
        // back from the velocity, which is why the record is compared with its state before the
        // call.
        EXPECT_FALSE(row->Solve());
        EXPECT_EQ(accumulator, 0.0f);
        // A division by the zero mass would leave an infinity or NaN here.
        EXPECT_TRUE(std::isfinite(row->m_lastRelativeVelocity));
        EXPECT_EQ(row->m_pDataA->m_linearVelocity, before);
    }
    // The same rows once more through the full path, including the warm start, which must not move
    // the body either.
    solver->Solve(10, 10);
    EXPECT_EQ(a.m_linearVelocity, mVec3(1, 2, 3));
}

// The early way out for an empty step still has to do the clean-up, and must leave the velocity of
// a body without a record alone.
TEST_F(Solver, NoRowsStillReleasesTheRecords)
{
    bodies[0].m_linearVelocity = mVec3(1, 2, 3);
    solver->Solve(10, 10);
    EXPECT_EQ(solver->GetNumRecords(), 0);
    EXPECT_EQ(bodies[0].m_linearVelocity, mVec3(1, 2, 3));
}

// Two separate islands form first; the row that joins their bodies then merges them into one.
TEST_F(Solver, IslandsMergeThroughSharedBodiesAndKeepTheirRowOrder)
{
    solver->m_islandMode = true;
    R* r0 = Row(&bodies[0], nullptr, 1.0f, R::kModeFree, R::kTypeVelocity);
    R* r1 = Row(&bodies[1], nullptr, 1.0f, R::kModeFree, R::kTypeVelocity);
    R* c1 = Row(&bodies[1], nullptr, 1.0f, R::kModeFree, R::kTypeErrcLinear);
    EXPECT_EQ(solver->GetNumIslands(), 2);
    R* r2 = Row(&bodies[0], &bodies[1], 0.0f, R::kModeFree, R::kTypeVelocity);
    // Looked up after the merge, since a pointer taken earlier might refer to the island that was
    // given up.
    eConstraintIsland* island = r0->m_pDataA->m_pIsland;
    EXPECT_EQ(r1->m_pDataA->m_pIsland, island);
    EXPECT_EQ(island->m_pVelocityRows, r0);
    EXPECT_EQ(r0->m_pNext, r1);
    EXPECT_EQ(r1->m_pNext, r2);
    // The velocity rows form a ring in order of addition, r0, r1, r2 and back to r0, with the
    // island pointing at the first. Correction rows hang on a list of their own.
    EXPECT_EQ(r2->m_pNext, r0);
    EXPECT_EQ(island->m_pCorrectionRows, c1);
    solver->Solve(10, 10);
    EXPECT_EQ(solver->GetNumIslands(), 0);
    EXPECT_FLOAT_EQ(bodies[1].m_errcLinearVelocity.x, 1.0f);
    EXPECT_FLOAT_EQ(bodies[0].m_linearVelocity.x, bodies[1].m_linearVelocity.x);
}

class SmallSolver : public PhysicsWorldFixture
{
protected:
    void SetUp() override
    {
        // The limits have to be set before the base SetUp runs, as the solver used by the tests is
        // sized by them.
        config.m_nMaxSolverRows = 3;
        config.m_nMaxSolverBodies = 2;
        config.m_nMaxSolverIslands = 1;
        PhysicsWorldFixture::SetUp();
        for (B& b : bodies)
            MakeBody(b, mVec3::Zero());
        controller = std::make_unique<TestSimulatedController>(bodies, 3);
    }
    R* Add(B* a, B* b, R::eSolverRowType type)
    {
        const mVec3 x(1, 0, 0), zero = mVec3::Zero();
        return solver->AddConstraint(x, 1.0f, 1.0f, 0.0f, 0.0f, nullptr, nullptr, R::kModeFree, type, a, b, x, x,
                                     zero, zero, zero, zero);
    }
    eConfigBase config;
    B bodies[3];
    std::unique_ptr<TestSimulatedController> controller;
};

// With room for three rows and two records, a refused row comes back as null, is not counted, and
// does not keep the others from being solved.
TEST_F(SmallSolver, FullRowsAndFullRecordsRefuseTheRowAndTheStepGoesOn)
{
    EXPECT_NE(Add(&bodies[0], nullptr, R::kTypeVelocity), nullptr);
    EXPECT_NE(Add(&bodies[0], nullptr, R::kTypeErrcLinear), nullptr);
    EXPECT_EQ(Add(&bodies[1], &bodies[2], R::kTypeVelocity), nullptr) << "A takes the last record, B finds none";
    EXPECT_EQ(solver->GetNumVelocityRows(), 1);
    EXPECT_EQ(solver->GetNumRecords(), 2) << "A's fresh record stays taken";
    EXPECT_EQ(bodies[2].m_pSolverData, nullptr);
    // Works without a new record: body 0 has had one since the first row, and body 1 kept the one
    // from the refused row.
    EXPECT_NE(Add(&bodies[0], &bodies[1], R::kTypeVelocity), nullptr);
    // Two velocity rows and one correction row now fill the three slots, so both kinds are
    // refused, although all the bodies named here have records.
    EXPECT_EQ(Add(&bodies[0], nullptr, R::kTypeVelocity), nullptr) << "three rows fill the array from both ends";
    EXPECT_EQ(Add(&bodies[0], nullptr, R::kTypeUnembedLinear), nullptr);
    bodies[1].m_linearVelocity = mVec3::Zero();
    solver->Solve(10, 10);
    // Covers body 1 too, whose record was taken by a row that was then refused.
    for (B& b : bodies)
        EXPECT_EQ(b.m_pSolverData, nullptr);
    EXPECT_NE(bodies[0].m_linearVelocity, mVec3::Zero());

    // In island mode the one island is shared; a second one is refused.
    solver->Clear();
    solver->m_islandMode = true;
    EXPECT_NE(Add(&bodies[0], nullptr, R::kTypeVelocity), nullptr);
    // Body 1 alone would need an island of its own, and the only one belongs to body 0. The next
    // row succeeds because it ties body 1 to body 0 and so joins the existing island.
    EXPECT_EQ(Add(&bodies[1], nullptr, R::kTypeVelocity), nullptr);
    EXPECT_NE(Add(&bodies[0], &bodies[1], R::kTypeVelocity), nullptr);
    solver->Solve(10, 10);
}
} // namespace eConstraintSolverTest
