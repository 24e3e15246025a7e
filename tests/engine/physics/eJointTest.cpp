// The joint descriptions and states: counts, the measured values and the
// rows they add, their blocks and the state factory.
#include "engine/physics/eBallSocketJoint.h"
#include "engine/physics/eFixedJoint.h"
#include "engine/physics/eHingeJoint.h"
#include "engine/physics/eJointState.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/physics/JointFiles.h"
#include "tests/engine/physics/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace eJointTest
{
// The time step Step hands to AddConstraints. The expected row limits use it too: a strength of 3
// gives 3 / 60 = 0.05.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kPi = 3.1415927f;

// The angle is in degrees and the callers pass axes of unit length. Used as frame B against an
// identity frame A, the result is the relative turn the joint measures.
mOCS Turned(const mVec3& axis, float degrees, const mVec3& position = mVec3::Zero())
{
    mBasis basis;
    basis.SetAxisAngle(axis, degrees);
    return mOCS(position, basis);
}

// The correction target AddJointAngularLimitConstraint gives an excess (of
// more than a degree) with stiffness 1.
float CorrectionTarget(float excess, const eConstraintSolver& solver)
{
    // One degree of the excess is left uncorrected, on whichever side it lies: 15 becomes 14 and
    // -15 becomes -14.
    const float error = excess > 0.0f ? excess - 1.0f : excess + 1.0f;
    // Degrees become radians and the division by kDt makes a speed: an excess of 15 gives
    // m_errorCorrection * 14 * 60 * pi / 180, about 14.66 times the factor.
    return solver.m_errorCorrection * error / kDt * kPi / 180.0f;
}

// Drives a joint without stepping the world: Prepare sets up the state, Step measures and adds
// rows, and the helpers read the rows back from the solver. The members are public because the
// lambdas in LimitEdgeCases reach them through a Joints reference, which protected access would
// not allow.
class Joints : public PhysicsWorldFixture
{
public:
    using PhysicsWorldFixture::solver;

protected:
    void SetUp() override
    {
        // The base class goes first, as the bodies and the solver used below belong to its setup.
        // Clearing the solver makes the row counts and indices of a test start at 0.
        PhysicsWorldFixture::SetUp();
        MakeBody(a, mVec3::Zero());
        MakeBody(b, mVec3::Zero());
        solver->Clear();
    }

public:
    // A state for the joint, reset, with the two world frames.
    void Prepare(const eJoint& joint, const mOCS& worldA, const mOCS& worldB)
    {
        // The joint must be in place before Reset, which sizes the accumulators and values for it;
        // CountsAndRestRows checks those sizes straight after this call.
        state.m_pJoint = &joint;
        state.Reset(nullptr, true);
        state.m_worldFrameA = worldA;
        state.m_worldFrameB = worldB;
    }
    // Measures and adds the rows; B may be null.
    void Step(const eJoint& joint, eRigidBodyState* bodyB)
    {
        // Measuring comes first, because AddConstraints works from the values and frames in the
        // state. Body A is the fixture's a in each call.
        joint.ComputeJointState(state.m_values, &a, bodyB, state.m_worldFrameA, state.m_worldFrameB, state.m_locked,
                                state.m_capture);
        // A capture lasts for one step. Were the flag left set, a second Step would take the
        // current pose as the locked one again.
        state.m_capture = false;
        joint.AddConstraints(solver, &a, bodyB, &state, kDt);
    }
    // A linear row counts twice here, once for its velocity row and once for its correction row.
    int Rows() const { return solver->GetNumVelocityRows() + solver->GetNumCorrectionRows(); }
    // The highest accumulator entry the velocity rows use, -1 for none.
    int HighestEntry() const
    {
        int highest = -1;
        for (int i = 0; i < solver->GetNumVelocityRows(); ++i)
        {
            // A row's accumulator need not lie in the state's array: LockRowsStayInsideShortArrays
            // gets rows that point elsewhere. The range check skips those, so the result is an
            // index into m_accumulators.
            const float* p = solver->GetVelocityRow(i)->m_pAccumulator;
            const float* first = state.m_accumulators.GetData();
            if (p >= first && p < first + state.m_accumulators.GetSize())
                highest = std::max(highest, static_cast<int>(p - first));
        }
        return highest;
    }
    // The angular velocity rows (limits, soft and friction rows) in order.
    std::vector<eSolverRow*> AngularRows() const
    {
        // Correction rows are left out, so a limit appears once here although it adds a correction
        // as well. The pointers lead to the solver's own rows, not to copies.
        std::vector<eSolverRow*> rows;
        for (int i = 0; i < solver->GetNumVelocityRows(); ++i)
            if (solver->GetVelocityRow(i)->m_type == eSolverRow::kTypeAngular)
                rows.push_back(solver->GetVelocityRow(i));
        return rows;
    }
    // The frame B of a hinge whose angle reads theta (P is the identity).
    static mOCS HingeFrame(float theta)
    {
        // Finds the sign convention by measuring: a turn of 10 degrees about X is read by a
        // default hinge, and the sign of the reading decides which way to turn. If it read -10, a
        // theta of 60 would be built as a turn of -60. The function is static so that lambdas
        // without captures can call it.
        eHingeJoint probe;
        cArray<float> values;
        // A hinge has three values; the array is sized by hand because no joint state does it
        // here.
        values.SetSize(3);
        probe.ComputeJointState(values, &probeBody, &probeBody, mOCS::Identity(), Turned(mVec3(1, 0, 0), 10.0f), false,
                                false);
        return Turned(mVec3(1, 0, 0), values[0] > 0.0f ? theta : -theta);
    }

    // Stands in for both bodies of the probe, of which just the angle in values[0] is used. It is
    // static because HingeFrame is.
    static inline eRigidBodyState probeBody;
    eRigidBodyState a, b;
    eJointState state;
};

TEST_F(Joints, NewGivesTheDefaults)
{
    cMemPool* pool = ePhysics::GetPool();
    auto* ball = static_cast<eBallSocketJoint*>(eBallSocketJoint::New(pool, nullptr));
    auto* hinge = static_cast<eHingeJoint*>(eHingeJoint::New(pool, nullptr));
    auto* fixed = static_cast<eFixedJoint*>(eFixedJoint::New(pool, nullptr));
    // Stops the test before a null pointer is read through below.
    ASSERT_TRUE(ball && hinge && fixed);
    EXPECT_EQ(ball->m_kind, eJoint::kBallSocket);
    EXPECT_EQ(hinge->m_kind, eJoint::kHinge);
    EXPECT_EQ(fixed->m_kind, eJoint::kFixed);
    EXPECT_EQ(ball->m_colliderA, -1);
    EXPECT_EQ(ball->m_colliderB, -1);
    EXPECT_EQ(ball->m_upper, mVec3(45, 45, 45));
    EXPECT_EQ(ball->m_softLower, mVec3(-45, -45, -45));
    EXPECT_EQ(hinge->m_minimum, -45.0f);
    EXPECT_EQ(hinge->m_stiffness, 1.0f);
    // CreateJointStateInstance relies on this type to make the state that belongs to a joint.
    EXPECT_EQ(ball->GetInstanceType(), eJointState::Type());
    EXPECT_EQ(fixed->GetInstanceType(), eJointState::Type());
    delete ball;
    delete hinge;
    delete fixed;
}

// Counts and the rows a joint in its rest pose adds (each linear row comes
// with its correction row).
TEST_F(Joints, CountsAndRestRows)
{
    struct Case
    {
        // What a case expects: counted is the result of GetConstraintRows, accumulators the array
        // size after Reset, and rows the velocity and correction rows together after one step.
        uint32_t kind, flags;
        float friction;
        int counted, accumulators, rows;
    };
    // In these cases the array has as many entries as are counted, but at least 6, so a
    // ball-and-socket counting 3 still gets 6. Three linear rows with their corrections make 6
    // rows, and friction adds 3 for the ball-and-socket and 1 for the hinge. A friction of -1
    // still counts 3 entries for the ball-and-socket, but adds no row.
    const Case cases[] = {
        {eJoint::kBallSocket, 0, 0.0f, 3, 6, 6},  {eJoint::kHinge, 0, 0.0f, 5, 6, 10},
        {eJoint::kFixed, 0, 0.0f, 7, 7, 14},      {eJoint::kBallSocket, 0x6, 0.5f, 12, 12, 6 + 3},
        {eJoint::kHinge, 0x6, 0.5f, 8, 8, 10 + 1}, {eJoint::kBallSocket, 0, -1.0f, 6, 6, 6},
        {eJoint::kHinge, 0, -1.0f, 5, 6, 10},      {eJoint::kBallSocket, 0x1, 0.0f, 3, 6, 6},
    };
    for (const Case& c : cases)
    {
        eBallSocketJoint ball;
        eHingeJoint hinge;
        eFixedJoint fixed;
        eJoint* joint = c.kind == eJoint::kBallSocket ? static_cast<eJoint*>(&ball)
                        : c.kind == eJoint::kHinge    ? static_cast<eJoint*>(&hinge)
                                                      : &fixed;
        joint->m_flags = c.flags;
        ball.m_friction = hinge.m_friction = c.friction;
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " flags " << c.flags << " friction " << c.friction);
        EXPECT_EQ(joint->GetConstraintRows(), c.counted);
        solver->Clear();
        // Frames that coincide mean no offset and an angle of 0, well inside the default ranges.
        Prepare(*joint, mOCS::Identity(), mOCS::Identity());
        EXPECT_EQ(state.m_accumulators.GetSize(), c.accumulators);
        EXPECT_EQ(state.m_values.GetSize(), joint->GetStateSize());
        Step(*joint, &b);
        // At rest no limit or soft row is needed; friction rows remain.
        EXPECT_EQ(Rows(), c.rows);
    }
}

// Every row of a ball-and-socket joint at once: out of its cone and twist
// range, in both soft zones, with friction. Ten entries of the twelve.
TEST_F(Joints, BallSocketUsesAtMostTenEntries)
{
    eBallSocketJoint joint;
    joint.m_flags = 0x6;
    joint.m_friction = 0.5f;
    joint.m_softUpper = mVec3(20, 20, 20);
    joint.m_softLower = mVec3(-20, -20, -20);
    mOCS q;
    // The turn about Z is the twist and the one about X, applied after it, the swing. Both are 70
    // degrees, past the soft limits of 20 and the default hard limits of 45.
    q.Xform(Turned(mVec3(0, 0, 1), 70.0f), Turned(mVec3(1, 0, 0), 70.0f));
    Prepare(joint, mOCS::Identity(), q);
    Step(joint, &b);
    // Swing and twist each add a hard and a soft row, which makes 4, and friction adds 3. With the
    // three linear rows that is ten entries, 0 to 9.
    EXPECT_EQ(AngularRows().size(), 7u);
    EXPECT_EQ(HighestEntry(), 9);
}

// The edge cases of the limits, each from a fresh state.
TEST_F(Joints, LimitEdgeCases)
{
    struct Case
    {
        const char* name;
        // An ASSERT that fails inside a lambda leaves just that lambda, so the remaining cases
        // still run.
        std::function<void(Joints&)> run;
    };
    const Case cases[] = {
        {"hinge at exactly minus its maximum adds no limit row",
         [](Joints& t) {
             eHingeJoint hinge;
             hinge.m_flags = 0x2;
             t.Prepare(hinge, mOCS::Identity(), HingeFrame(-30.0f));
             // The angle is measured first and its negative taken as the maximum, so that the
             // comparison is exact whatever rounding did to the 30 degrees. The maximum bounds the
             // negated reading: -30 sits right at a maximum of 30.
             hinge.ComputeJointState(t.state.m_values, &t.a, &t.b, t.state.m_worldFrameA, t.state.m_worldFrameB,
                                     false, false);
             hinge.m_maximum = -t.state.m_values[0];
             // A leftover impulse in the limit's entry. With no limit row to use it, the step has
             // to zero it, or a later limit row would start from a stale value.
             t.state.m_accumulators[5] = 7.0f;
             t.Step(hinge, &t.b);
             EXPECT_TRUE(t.AngularRows().empty());
             EXPECT_EQ(t.state.m_accumulators[5], 0.0f);
         }},
        {"hinge past its minimum limit",
         [](Joints& t) {
             eHingeJoint hinge;
             hinge.m_flags = 0x2;
             // The reading of 60 is tested against the default minimum of -45, again with the sign
             // turned: 60 - 45 leaves an excess of 15.
             t.Prepare(hinge, mOCS::Identity(), HingeFrame(60.0f));
             t.Step(hinge, &t.b);
             ASSERT_EQ(t.AngularRows().size(), 1u);
             EXPECT_EQ(t.AngularRows()[0]->GetMode(), eSolverRow::kModeNonNegative);
             // The limit is added after the hinge's own five rows, so its correction is the last
             // one. Its accumulator is entry 5 for the same reason.
             EXPECT_NEAR(t.solver->GetCorrectionRow(t.solver->GetNumCorrectionRows() - 1)->m_target,
                         CorrectionTarget(15.0f, *t.solver), 1e-3f);
             EXPECT_EQ(t.AngularRows()[0]->m_pAccumulator, &t.state.m_accumulators[5]);
         }},
        {"hinge soft factor beyond the hard limit is clamped",
         [](Joints& t) {
             eHingeJoint hinge;
             hinge.m_flags = 0x4;
             hinge.m_softMaximum = 30.0f;
             hinge.m_upperSpeed = 2.0f;
             hinge.m_upperStrength = 3.0f;
             // The angle is 50 past the soft maximum of 30 and beyond the hard one too. The factor
             // stops at 1, so the target is the full upper speed of 2 with a negative sign. Flag
             // 0x4 alone adds no hard row, and the soft row takes entry 5 instead.
             t.Prepare(hinge, mOCS::Identity(), HingeFrame(-80.0f));
             t.Step(hinge, &t.b);
             ASSERT_EQ(t.AngularRows().size(), 1u);
             const eSolverRow& row = *t.AngularRows()[0];
             EXPECT_FLOAT_EQ(row.m_target, -2.0f);
             EXPECT_FLOAT_EQ(row.m_limit, 3.0f * kDt);
             EXPECT_EQ(row.GetMode(), eSolverRow::kModeNegativeLimit);
             EXPECT_EQ(row.m_pAccumulator, &t.state.m_accumulators[5]);
         }},
        {"ball-and-socket soft factor is not clamped",
         [](Joints& t) {
             eBallSocketJoint ball;
             ball.m_flags = 0x4;
             // X and Y get the same radii on both sides, so the direction of the swing does not
             // matter. A pure swing has no twist, so Z adds no row.
             ball.m_softUpper = mVec3(10, 10, 45);
             ball.m_upper = mVec3(20, 20, 45);
             ball.m_softLower = mVec3(-10, -10, -45);
             ball.m_lower = mVec3(-20, -20, -45);
             ball.m_upperSpeeds = ball.m_lowerSpeeds = mVec3(1, 1, 1);
             ball.m_upperStrengths = ball.m_lowerStrengths = mVec3(1, 1, 1);
             t.Prepare(ball, mOCS::Identity(), Turned(mVec3(1, 0, 0), 40.0f));
             t.Step(ball, &t.b);
             ASSERT_EQ(t.AngularRows().size(), 1u);
             // Swing 40 against the soft radius 10 and the hard one 20, on
             // whichever side the turn went.
             EXPECT_NEAR(t.AngularRows()[0]->m_target, 3.0f, 1e-3f);
         }},
        {"Z axes opposed: swing about Q.X against the radius |U.y|",
         [](Joints& t) {
             eBallSocketJoint ball;
             ball.m_flags = 0x2;
             // The negative Y shows that the magnitude counts: 180 - 30 gives the excess of 150.
             // Taking X by mistake would give 100.
             ball.m_upper = mVec3(80, -30, 45);
             // A half turn about Y. The two Z axes point in opposite directions, so their cross
             // product is zero and yields no swing axis; Q.X has to serve.
             const mOCS q(mVec3::Zero(), mBasis(mVec3(-1, 0, 0), mVec3(0, 1, 0), mVec3(0, 0, -1)));
             t.Prepare(ball, mOCS::Identity(), q);
             t.Step(ball, &t.b);
             EXPECT_NEAR(t.state.m_values[0], 180.0f, 1e-3f);
             ASSERT_GE(t.AngularRows().size(), 1u);
             const eSolverRow& row = *t.AngularRows()[0];
             EXPECT_TRUE(row.m_axis.ApproxEqual(q.basis.right, 1e-5f));
             // Entries and correction rows 0 to 2 belong to the linear rows, so the swing limit
             // comes at index 3 in both.
             EXPECT_EQ(row.m_pAccumulator, &t.state.m_accumulators[3]);
             EXPECT_NEAR(t.solver->GetCorrectionRow(3)->m_target, CorrectionTarget(150.0f, *t.solver), 1e-2f);
         }},
        {"hinge locked beyond its range is driven back to the limit",
         [](Joints& t) {
             eHingeJoint hinge;
             hinge.m_flags = 0x2;
             t.Prepare(hinge, mOCS::Identity(), HingeFrame(60.0f));
             t.state.m_locked = t.state.m_capture = true;
             t.Step(hinge, &t.b);
             // The captured angle of 60 is held to the range before it is stored, so the lock aims
             // at 45. The excess is 60 - 45 = 15.
             EXPECT_NEAR(t.state.m_values[2], 45.0f, 1e-4f);
             // One row, not two: a locked hinge does not get a limit row beside the lock row.
             ASSERT_EQ(t.AngularRows().size(), 1u);
             EXPECT_NEAR(t.solver->GetCorrectionRow(t.solver->GetNumCorrectionRows() - 1)->m_target,
                         CorrectionTarget(15.0f, *t.solver), 1e-3f);
         }},
        {"ball-and-socket locked beyond its range is driven back to the limit",
         [](Joints& t) {
             eBallSocketJoint ball;
             ball.m_flags = 0x2;
             // The uneven range tells the sides apart. The bounds apply with the sign turned, so
             // the measured angle may run from -30 to 45.
             ball.m_upper = mVec3(30, 45, 45);
             const mOCS q = Turned(mVec3(1, 0, 0), 50.0f);
             t.Prepare(ball, mOCS::Identity(), q);
             t.state.m_locked = t.state.m_capture = true;
             t.Step(ball, &t.b);
             const float measured = t.state.m_values[6];
             EXPECT_NEAR(std::fabs(measured), 50.0f, 1e-3f);
             // A reading of 50 is captured as 45 and one of -50 as -30; either way the lock pulls
             // back into the range.
             EXPECT_NEAR(t.state.m_values[9], mClamp(measured, -30.0f, 45.0f), 1e-4f);
             EXPECT_EQ(t.AngularRows().size(), 1u);
             EXPECT_EQ(t.AngularRows()[0]->m_pAccumulator, &t.state.m_accumulators[3]);
         }},
        {"joint to the world: anchor kept, excess negated",
         [](Joints& t) {
             eHingeJoint hinge;
             hinge.m_flags = 0x2;
             const mOCS anchor(mVec3(0, 0, 2), mBasis::Identity());
             // Here frame A is the turned one and B the fixed anchor. The angle still reads 60,
             // but the limit row's mode is the reverse of the one between two bodies.
             mOCS frameA = HingeFrame(60.0f);
             frameA.position = mVec3(0, 0.5f, 2);
             t.Prepare(hinge, frameA, anchor);
             t.Step(hinge, nullptr);
             EXPECT_NEAR(t.state.m_values[0], 60.0f, 1e-3f);
             EXPECT_EQ(t.state.m_worldFrameB, anchor);
             ASSERT_EQ(t.AngularRows().size(), 1u);
             EXPECT_EQ(t.AngularRows()[0]->GetMode(), eSolverRow::kModeNonPositive);
             // The linear row along Y pulls A's origin back to the anchor.
             EXPECT_NEAR(t.solver->GetCorrectionRow(1)->m_target, t.solver->m_errorCorrection * -0.5f / kDt, 1e-3f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases address rows by index, so rows of the case before must be gone.
        solver->Clear();
        state = eJointState();
        c.run(*this);
    }
}

// A lock uses entries the counted rows may not reach; a state whose arrays
// are short gets the rows without warm start instead of writing past them.
TEST_F(Joints, LockRowsStayInsideShortArrays)
{
    eBallSocketJoint ball;
    eHingeJoint hinge;
    for (eJoint* joint : {static_cast<eJoint*>(&ball), static_cast<eJoint*>(&hinge)})
    {
        solver->Clear();
        // The axis lies halfway between X and Y, so the turn has a part about both. Its 30 degrees
        // stay within the default range of 45.
        Prepare(*joint, mOCS::Identity(), Turned(mVec3(0.70710678f, 0.70710678f, 0), 30.0f));
        EXPECT_EQ(state.m_accumulators.GetSize(), 6);
        state.m_locked = true;
        state.m_capture = false; // captured values 0: every lock row is needed
        Step(*joint, &b);
        EXPECT_GE(AngularRows().size(), 1u);
        // The ball-and-socket's lock rows follow its three linear rows, and the hinge's single one
        // follows its five, so both end at entry 5, the last of the six.
        EXPECT_EQ(HighestEntry(), 5);

        solver->Clear();
        // Cuts the arrays below what the joint needs. The state is not prepared again, since Reset
        // would restore the sizes, and the lock stays set.
        state.m_accumulators.SetSize(2);
        state.m_values.SetSize(1);
        Step(*joint, &b);
        // Entries 0 and 1 are still used. The rows beyond them need a valid accumulator elsewhere,
        // which the loop checks.
        EXPECT_EQ(HighestEntry(), 1);
        for (int i = 0; i < solver->GetNumVelocityRows(); ++i)
            EXPECT_NE(solver->GetVelocityRow(i)->m_pAccumulator, nullptr);
    }
}

// A friction row brakes the turning it saw when it was built.
TEST_F(Joints, FrictionRowBrakesTheTurning)
{
    eHingeJoint hinge;
    hinge.m_friction = 6.0f;
    Prepare(hinge, mOCS::Identity(), mOCS::Identity());
    // Only a turns, about the hinge axis X, so the measured rate in values[1] is 2.
    a.m_angularVelocity = mVec3(2, 0, 0);
    Step(hinge, &b);
    ASSERT_EQ(AngularRows().size(), 1u);
    const eSolverRow& row = *AngularRows()[0];
    // The turning is positive, so the row may push in the negative direction alone, by at most 6 /
    // 60 = 0.1 in this step.
    EXPECT_EQ(row.GetMode(), eSolverRow::kModeNegativeLimit);
    EXPECT_FLOAT_EQ(row.m_limit, 6.0f * kDt);
    EXPECT_FLOAT_EQ(state.m_values[1], 2.0f);
}

// The ball-and-socket values: swing, twist and the rates about the swing
// axes.
TEST_F(Joints, BallSocketMeasuresSwingAndTwist)
{
    eBallSocketJoint ball;
    mOCS q;
    // A twist of 25 degrees about Z followed by a swing of 40 about Y; values[0] and values[2]
    // must separate them again.
    q.Xform(Turned(mVec3(0, 0, 1), 25.0f), Turned(mVec3(0, 1, 0), 40.0f));
    Prepare(ball, mOCS::Identity(), q);
    a.m_angularVelocity = mVec3(0, 0, 3);
    ball.ComputeJointState(state.m_values, &a, &b, state.m_worldFrameA, state.m_worldFrameB, false, false);
    EXPECT_NEAR(state.m_values[0], 40.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(state.m_values[2]), 25.0f, 1e-2f);
    // The rate is taken about Q's own Z axis, which the swing tilted by 40 degrees: 3 * cos 40 is
    // about 2.30.
    EXPECT_NEAR(state.m_values[5], q.basis.up.Dot(mVec3(0, 0, 3)), 1e-5f);
    // values[6] holds an angle for the lock and stays 0 while the joint is not locked.
    EXPECT_EQ(state.m_values[6], 0.0f);
    // A pure swing has no twist.
    Prepare(ball, mOCS::Identity(), Turned(mVec3(0.6f, 0.8f, 0), 35.0f));
    ball.ComputeJointState(state.m_values, &a, &b, state.m_worldFrameA, state.m_worldFrameB, false, false);
    EXPECT_NEAR(state.m_values[0], 35.0f, 1e-3f);
    EXPECT_NEAR(state.m_values[2], 0.0f, 1e-3f);
}

// Writes a block in memory and reads it back through the joint's own Read, whose result tells
// whether the block was accepted.
class JointBlocks : public ObjectFileFixture
{
protected:
    template <class T>
    bool ReadInto(T& joint, const std::function<void(ObjectFileWriter&)>& body)
    {
        ObjectFileWriter w;
        body(w);
        // The file Open returns is a temporary that lives to the end of the whole expression, so
        // it is still open while Read runs.
        return joint.Read(*Open(w), nullptr);
    }
};

// Consecutive numbers make a field's value show its place in the block: with Range(1, 12) the
// tenth field reads 10.
std::vector<float> Range(float from, int count)
{
    std::vector<float> v;
    for (int i = 0; i < count; ++i)
        v.push_back(from + static_cast<float>(i));
    return v;
}

TEST_F(JointBlocks, BallSocketVersions)
{
    JointFiles::JointBase base;
    base.name = "elbow";
    base.colliderA = 3;
    base.colliderB = -1;
    base.frameA.origin = {1, 2, 3};
    base.frameB.z = {0, 0, -1};
    base.flags = 0x7;

    eBallSocketJoint v1;
    // Version 1 stores lower and upper in pairs for X and Y, then the friction. Z is not in the
    // block and keeps its default of 45 either way.
    ASSERT_TRUE(ReadInto(v1, [&](ObjectFileWriter& w) { JointFiles::KindBlock(w, 1, base, {-10, 11, -12, 13, 0.5f}); }));
    EXPECT_EQ(v1.m_name, cName("elbow"));
    EXPECT_EQ(v1.m_colliderA, 3);
    EXPECT_EQ(v1.m_colliderB, -1);
    EXPECT_EQ(v1.m_localFrameA.position, mVec3(1, 2, 3));
    EXPECT_EQ(v1.m_localFrameB.basis.up, mVec3(0, 0, -1));
    EXPECT_EQ(v1.m_flags, 0x7u);
    EXPECT_EQ(v1.m_lower, mVec3(-10, -12, -45));
    EXPECT_EQ(v1.m_upper, mVec3(11, 13, 45));
    EXPECT_EQ(v1.m_softUpper, mVec3(45, 45, 45));
    // Before version 4 the stored friction is multiplied by 60 when read: 0.5 becomes 30, and 0.25
    // in version 3 becomes 15.
    EXPECT_FLOAT_EQ(v1.m_friction, 30.0f);
    EXPECT_EQ(v1.m_stiffness, 1.0f);

    eBallSocketJoint v3;
    std::vector<float> fields = Range(1, 12);
    // Version 3 has one speed and one strength, followed by friction and stiffness. Read spreads
    // the 7 and the 8 over the three axes, lower and upper alike.
    for (float f : {7.0f, 8.0f, 0.25f, 0.5f})
        fields.push_back(f);
    ASSERT_TRUE(ReadInto(v3, [&](ObjectFileWriter& w) { JointFiles::KindBlock(w, 3, base, fields); }));
    EXPECT_EQ(v3.m_softUpper, mVec3(10, 11, 12));
    EXPECT_EQ(v3.m_lowerSpeeds, mVec3(7, 7, 7));
    EXPECT_EQ(v3.m_upperSpeeds, mVec3(7, 7, 7));
    EXPECT_EQ(v3.m_lowerStrengths, mVec3(8, 8, 8));
    EXPECT_EQ(v3.m_upperStrengths, mVec3(8, 8, 8));
    EXPECT_FLOAT_EQ(v3.m_friction, 15.0f);
    EXPECT_EQ(v3.m_stiffness, 0.5f);

    eBallSocketJoint v4;
    // Version 4 has vectors for the speeds and strengths, 30 numbers in all before friction and
    // stiffness. Its friction is taken as stored, so 2.5 stays 2.5.
    fields = Range(1, 30);
    fields.push_back(2.5f);
    fields.push_back(0.75f);
    ASSERT_TRUE(ReadInto(v4, [&](ObjectFileWriter& w) { JointFiles::KindBlock(w, 4, base, fields); }));
    EXPECT_EQ(v4.m_lower, mVec3(1, 2, 3));
    EXPECT_EQ(v4.m_lowerSpeeds, mVec3(13, 14, 15));
    EXPECT_EQ(v4.m_upperStrengths, mVec3(22, 23, 24));
    EXPECT_EQ(v4.m_spare2, mVec3(28, 29, 30));
    EXPECT_EQ(v4.m_friction, 2.5f);
    EXPECT_EQ(v4.m_stiffness, 0.75f);
}

TEST_F(JointBlocks, HingeVersions)
{
    const JointFiles::JointBase base;
    struct Case
    {
        uint32_t version;
        std::vector<float> fields;
        float softMaximum, upperSpeed, lowerStrength, friction, stiffness;
    };
    // Version 2 adds the stiffness to version 1, and version 3 the soft limits with one speed and
    // one strength for both sides. Version 4 gives the sides their own and adds spare fields. The
    // friction of 0.1 reads as 6 up to version 3 and as 0.1 in version 4.
    const Case cases[] = {
        {1, {-20, 30, 0.1f}, 45, 0, 0, 6.0f, 1.0f},
        {2, {-20, 30, 0.1f, 0.5f}, 45, 0, 0, 6.0f, 0.5f},
        {3, {-20, 30, -10, 25, 4, 5, 0.1f, 0.5f}, 25, 4, 5, 6.0f, 0.5f},
        {4, {-20, 30, -10, 25, 1, 2, 3, 4, 8, 9, 0.1f, 0.5f}, 25, 2, 3, 0.1f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        eHingeJoint hinge;
        ASSERT_TRUE(ReadInto(hinge, [&](ObjectFileWriter& w) { JointFiles::KindBlock(w, c.version, base, c.fields); }));
        EXPECT_EQ(hinge.m_minimum, -20.0f);
        EXPECT_EQ(hinge.m_maximum, 30.0f);
        EXPECT_EQ(hinge.m_softMaximum, c.softMaximum);
        EXPECT_EQ(hinge.m_upperSpeed, c.upperSpeed);
        EXPECT_EQ(hinge.m_lowerStrength, c.lowerStrength);
        EXPECT_FLOAT_EQ(hinge.m_friction, c.friction);
        EXPECT_EQ(hinge.m_stiffness, c.stiffness);
        // The 9 just before the friction; the older versions have no such field and leave 0.
        EXPECT_EQ(hinge.m_spare2, c.version == 4 ? 9.0f : 0.0f);
    }
}

// Blocks that must be refused leave the joint as it was, and the file
// positioned after them.
TEST_F(JointBlocks, RefusedBlocksKeepTheValues)
{
    JointFiles::JointBase base;
    JointFiles::JointBase badBase;
    badBase.version = 2;
    struct Case
    {
        const char* name;
        std::function<void(ObjectFileWriter&)> block;
        bool hinge;
    };
    // The first two blocks carry enough numbers, so their version alone is the reason to refuse
    // them. The last has a good version but 20 numbers where 32 are needed.
    const Case cases[] = {
        {"ball-and-socket version 5", [&](ObjectFileWriter& w) { JointFiles::KindBlock(w, 5, base, Range(1, 40)); },
         false},
        {"hinge version 0", [&](ObjectFileWriter& w) { JointFiles::KindBlock(w, 0, base, Range(1, 12)); }, true},
        {"nested joint block version 2",
         [&](ObjectFileWriter& w) { JointFiles::KindBlock(w, 4, badBase, Range(1, 12)); }, true},
        {"block too short", [&](ObjectFileWriter& w) { JointFiles::KindBlock(w, 4, base, Range(1, 20)); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        eBallSocketJoint ball;
        eHingeJoint hinge;
        // Values unlike the defaults, so that both a partly read block and a reset to the defaults
        // would show.
        ball.m_friction = hinge.m_friction = 9.0f;
        ball.m_colliderA = hinge.m_colliderA = 5;
        ObjectFileWriter w;
        c.block(w);
        // A marker right behind the block. Reading it back proves that a refused block was skipped
        // to its end, neither short of it nor past it.
        w.U32(0xFEEDF00D);
        std::unique_ptr<cFile> file = Open(w);
        EXPECT_FALSE(c.hinge ? hinge.Read(*file, nullptr) : ball.Read(*file, nullptr));
        EXPECT_EQ(ReadMarker(*file), 0xFEEDF00Du);
        EXPECT_EQ(c.hinge ? hinge.m_friction : ball.m_friction, 9.0f);
        EXPECT_EQ(c.hinge ? hinge.m_colliderA : ball.m_colliderA, 5);
        EXPECT_EQ(c.hinge ? hinge.m_minimum : ball.m_lower.x, -45.0f);
    }
}

TEST_F(JointBlocks, FixedAndState)
{
    JointFiles::JointBase base;
    base.colliderB = 2;
    eFixedJoint fixed;
    // A fixed joint has no numbers of its own, so the list is empty and what is read comes from
    // the nested joint block.
    ASSERT_TRUE(ReadInto(fixed, [&](ObjectFileWriter& w) { JointFiles::KindBlock(w, 1, base, {}); }));
    EXPECT_EQ(fixed.m_colliderB, 2);
    EXPECT_EQ(fixed.m_kind, eJoint::kFixed);
    eFixedJoint refused;
    EXPECT_FALSE(ReadInto(refused, [&](ObjectFileWriter& w) { JointFiles::KindBlock(w, 2, base, {}); }));
    EXPECT_EQ(refused.m_colliderB, -1);

    eJointState state;
    EXPECT_TRUE(ReadInto(state, [](ObjectFileWriter& w) { JointFiles::StateBlock(w, 1); }));
    EXPECT_FALSE(ReadInto(state, [](ObjectFileWriter& w) { JointFiles::StateBlock(w, 2); }));
}

// A joint whose state type makes something other than a joint state.
class eJointTestOddJoint : public eFixedJoint
{
public:
    // An existing type, so an object can be made from it, but that object is not an eJointState.
    const cType* GetInstanceType() const override { return eFixedJoint::Type(); }
};

TEST_F(Joints, CreateJointStateInstance)
{
    cMemPool* pool = ePhysics::GetPool();
    eHingeJoint hinge;
    hinge.m_flags = 0x6;
    eBallSocketJoint ball;
    // The slot starts out null, which asks for a new state; the later calls find the one already
    // there.
    eJointState* slot = nullptr;
    eJoint::CreateJointStateInstance(pool, nullptr, &hinge, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->m_pJoint, &hinge);
    EXPECT_TRUE(slot->m_active);
    // Five rows for the hinge itself, one for the hard limit and one for the soft limit; the
    // default friction adds none.
    EXPECT_EQ(slot->m_accumulators.GetSize(), 7);
    EXPECT_EQ(slot->m_values.GetSize(), 3);

    // The same joint: the state is kept and reset.
    eJointState* kept = slot;
    // Marks the state so that the checks below can tell a reset from a state that was merely kept.
    slot->m_locked = true;
    slot->m_bodyA = 4;
    slot->m_accumulators[2] = 5.0f;
    eJoint::CreateJointStateInstance(pool, nullptr, &hinge, &slot);
    EXPECT_EQ(slot, kept);
    EXPECT_FALSE(slot->m_locked);
    EXPECT_EQ(slot->m_bodyA, -1);
    EXPECT_EQ(slot->m_accumulators[2], 0.0f);

    // Another joint: a new state, sized for it.
    eJoint::CreateJointStateInstance(pool, nullptr, &ball, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->m_pJoint, &ball);
    EXPECT_EQ(slot->m_values.GetSize(), 12);

    // A copy takes everything, arrays by value.
    eJointState copy;
    // The copy has to be made before the odd joint's call, which leaves the slot null.
    copy.AssignCopy(slot);
    EXPECT_EQ(copy.m_values.GetSize(), 12);
    EXPECT_NE(copy.m_values.GetData(), slot->m_values.GetData());

    eJointTestOddJoint odd;
    // The slot still holds the ball-and-socket's state here. It must end up null, not keep that
    // state or take an object of the wrong type.
    eJoint::CreateJointStateInstance(pool, nullptr, &odd, &slot);
    EXPECT_EQ(slot, nullptr);
}
} // namespace eJointTest
