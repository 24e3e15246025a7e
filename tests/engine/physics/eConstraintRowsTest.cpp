/*
 * Checks the numbers that constraint rows are built from, before much solving takes place. The
 * first fixture calls the static Jacobian helpers on two bodies and compares effective mass and
 * velocity responses with a double-precision reference, then with bodies that drop out of the sum.
 * The second fixture goes through the solver's Add functions, reads the resulting rows back and
 * compares type, mode, target, limit and friction with hand-worked values. Its tests share one
 * solver, so between cases they call Solve, which lets go of the bodies' records, then Clear, and
 * only then add new rows.
 */
#include "engine/physics/eConstraintSolver.h"

#include "engine/physics/eRigidBodySolverData.h"
#include "engine/world/eSurfacePropertyPair.h"
#include "tests/engine/physics/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace eConstraintRowsTest
{
using R = eSolverRow;
using B = eRigidBodyState;
using M3 = std::array<std::array<double, 3>, 3>;
using V3 = std::array<double, 3>;

// Widens to double before any arithmetic, so that the reference does not pick up the float
// rounding it is meant to measure.
V3 D(const mVec3& v)
{
    return {v.x, v.y, v.z};
}
V3 Cross(const V3& a, const V3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const V3& a, const V3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
// The world inverse inertia R^T diag(d) R of a body whose basis rows are R.
M3 WorldInvInertia(const mBasis& basis, const mVec3& d)
{
    // Zeroed on purpose: the loops below only add to it.
    M3 m{};
    const V3 rows[3] = {D(basis.right), D(basis.forward), D(basis.up)};
    const V3 dd = D(d);
    // The basis vectors are the rows, so element (i, j) sums rows[k][i] * d[k] * rows[k][j] over
    // k. Swapping the row and column index would rotate the wrong way and still look right for an
    // unrotated body.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                m[i][j] += rows[k][i] * dd[k] * rows[k][j];
    return m;
}
V3 Mul(const M3& m, const V3& v)
{
    return {Dot(m[0], v), Dot(m[1], v), Dot(m[2], v)};
}
// The tolerance is absolute near zero and relative for large values: a wanted 0 allows tol, a
// wanted 9 allows 10 * tol.
void ExpectNear(const mVec3& got, const V3& want, double tol, const char* what, int trial)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tol * (1.0 + std::abs(want[i]))) << what << " trial " << trial << " axis " << i;
}

// Two bodies with a shape of their own each, so that a trial can change the mass and inertia of
// one without touching the other.
class Jacobians : public PhysicsWorldFixture
{
protected:
    void SetUp() override
    {
        PhysicsWorldFixture::SetUp();
        // Copied after the base SetUp, so that the second box starts out with the values of the
        // fixture's own shape.
        shapes[1] = shape;
        MakeBody(bodies[0], mVec3::Zero());
        MakeBody(bodies[1], mVec3::Zero());
        // Body 1 has to be pointed at its own copy; otherwise the values the test writes to
        // shapes[1] would not be the ones its Jacobians use.
        bodies[1].SetShape(&shapes[1]);
        ctlA = std::make_unique<TestSimulatedController>(&bodies[0], 1);
        ctlB = std::make_unique<TestSimulatedController>(&bodies[1], 1);
    }
    eBoxShape shapes[2];
    B bodies[2];
    std::unique_ptr<TestSimulatedController> ctlA, ctlB;
};

TEST_F(Jacobians, MatchADoublePrecisionReferenceOnRandomBodies)
{
    // The fixed seed lets a failing trial number be reproduced by running the same build again.
    std::mt19937 rng(51);
    // The second range starts at 0.1 rather than 0, which keeps inverse masses, inertias and
    // scales positive, so the sum K that the reference divides by cannot vanish.
    std::uniform_real_distribution<float> u(-1.0f, 1.0f), pos(0.1f, 4.0f);
    auto randomDir = [&] {
        mVec3 v(u(rng), u(rng), u(rng));
        v.Normalize();
        return v;
    };
    eBoxShape* shapeOf[2] = {&shape, &shapes[1]};
    for (int trial = 0; trial < 200; ++trial)
    {
        for (int i = 0; i < 2; ++i)
        {
            bodies[i].m_frame.basis.SetAxisAngle(randomDir(), u(rng) * 180.0f);
            bodies[i].m_frame.position = mVec3(u(rng), u(rng), u(rng));
            // Rewritten in each trial through the shapes, not the bodies; the reference below
            // reads the same shape fields.
            shapeOf[i]->m_invMass = pos(rng);
            shapeOf[i]->m_invInertia = mVec3(pos(rng), pos(rng), pos(rng));
        }
        const mVec3 n = randomDir(), rA(u(rng), u(rng), u(rng)), rB(u(rng), u(rng), u(rng));
        const mVec3 scale(pos(rng), pos(rng), pos(rng));
        float k;
        mVec3 linA, linB, angA, angB;
        // Flags of 0 leave both bodies in the sum. Only A gets a random inertia scale, B gets
        // ones, so a scale applied to the wrong body shows up as a mismatch.
        eConstraintSolver::GetLinearJacobians(&bodies[0], &bodies[1], n, rA, rB, &k, &linA, &linB, &angA, &angB, 0,
                                              true, scale, mVec3::One());
        mVec3 scaled;
        // The scale multiplies the diagonal in the body's own frame, before the rotation to world
        // space. With unequal components, scaling after the rotation would give another matrix.
        scaled.CompMult(shape.m_invInertia, scale);
        const M3 iA = WorldInvInertia(bodies[0].m_frame.basis, scaled);
        const M3 iB = WorldInvInertia(bodies[1].m_frame.basis, shapes[1].m_invInertia);
        // The angular velocity that a unit impulse along n gives each body: its world inverse
        // inertia times r x n.
        const V3 wA = Mul(iA, Cross(D(rA), D(n))), wB = Mul(iB, Cross(D(rB), D(n)));
        // K is the change of relative velocity along n per unit impulse, and the expected k is 1 /
        // K. With inverse masses of 1 and 3 and both arms parallel to n, the cross products
        // vanish, K is 4 and k is 0.25.
        const double K = shape.m_invMass + shapes[1].m_invMass + Dot(D(n), Cross(wA, D(rA))) +
                         Dot(D(n), Cross(wB, D(rB)));
        EXPECT_NEAR(k, 1.0 / K, 1e-4 / K) << "trial " << trial;
        ExpectNear(angA, wA, 1e-4, "angular A", trial);
        ExpectNear(angB, wB, 1e-4, "angular B", trial);
        ExpectNear(linB, {n.x * shapes[1].m_invMass, n.y * shapes[1].m_invMass, n.z * shapes[1].m_invMass}, 1e-6,
                   "linear B", trial);

        // The outputs of the linear call are reused and overwritten here, so its checks have to
        // stay above this line.
        eConstraintSolver::GetAngularJacobians(&bodies[0], &bodies[1], n, &k, &angA, &angB, 0, scale, mVec3::One());
        // For a pure rotation about n neither arms nor masses enter: the response is the inverse
        // inertia times n, and K is the sum of the two responses projected on n.
        const V3 tA = Mul(iA, D(n)), tB = Mul(iB, D(n));
        const double KA = Dot(D(n), tA) + Dot(D(n), tB);
        EXPECT_NEAR(k, 1.0 / KA, 1e-4 / KA) << "trial " << trial;
        ExpectNear(angA, tA, 1e-4, "torque A", trial);
        ExpectNear(angB, tB, 1e-4, "torque B", trial);
    }
}

// A body that is left out adds nothing to the sum under the effective mass, as if its mass were
// infinite. The table does this through the flags argument, a missing B and bodies that are not
// integrated.
TEST_F(Jacobians, BodiesLeftOutActAsInfinitelyHeavy)
{
    struct Case
    {
        const char* name;
        bool integratedA, withB, integratedB;
        uint16_t flags;
        // Expectations are formed from these together with the integrated flags. In the last case
        // both bodies count but neither is integrated, so both linear terms and k are still
        // expected to be zero.
        bool countsA, countsB;
    };
    const Case cases[] = {
        {"both integrated", true, true, true, 0, true, true},
        {"A heavy", true, true, true, 0x1, false, true},
        {"B heavy", true, true, true, 0x2, true, false},
        {"no B", true, false, false, 0, true, false},
        {"A not integrated", false, true, true, 0, false, true},
        {"B not integrated", true, true, false, 0, true, false},
        {"neither integrated", false, true, false, 0, true, true},
    };
    // r x n is (0, -1, 0), not zero, so the angular terms take part as well.
    const mVec3 n(0, 0, 1), r(1, 0, 0);
    for (const Case& c : cases)
    {
        // The two bodies are taken out in different ways: A stays simulated but gets the
        // no-integration flag, while B loses the simulated flag.
        bodies[0].m_flags = c.integratedA ? B::kFlagSimulated : B::kFlagSimulated | B::kFlagNoIntegration;
        bodies[1].m_flags = c.integratedB ? B::kFlagSimulated : 0;
        float k;
        mVec3 linA, linB, angA, angB;
        eConstraintSolver::GetLinearJacobians(&bodies[0], c.withB ? &bodies[1] : nullptr, n, r, r, &k, &linA, &linB,
                                              &angA, &angB, c.flags, true, mVec3::One(), mVec3::One());
        // A counting body that is not integrated answers a zero inverse mass.
        EXPECT_EQ(linA != mVec3::Zero(), c.countsA && c.integratedA) << c.name;
        EXPECT_EQ(linB != mVec3::Zero(), c.countsB && c.integratedB) << c.name;
        // With no contribution from either side the sum is zero, and the result has to be 0
        // instead of a division by it.
        EXPECT_EQ(k == 0.0f, !(c.countsA && c.integratedA) && !(c.countsB && c.integratedB)) << c.name;
    }
}

// One moving body above a ground body whose flags are cleared, so that effective masses in the
// tests come from the moving body alone.
class Builders : public PhysicsWorldFixture
{
protected:
    void SetUp() override
    {
        PhysicsWorldFixture::SetUp();
        MakeBody(a, mVec3::Zero());
        MakeBody(ground, mVec3(0, 0, -1));
        ground.m_flags = 0;
        ctl = std::make_unique<TestSimulatedController>(&a, 1);
        groundCtl = std::make_unique<TestSimulatedController>(&ground, 1);
    }
    struct RowExpect
    {
        R::eSolverRowType type;
        // The high byte is the clamp mode and the low byte the number of tied rows: 0x0A01 is mode
        // 0x0A00 tied to one row.
        uint16_t mode;
        float target, limit, friction;
    };
    // The rows added since the last Clear: velocity rows, then correction
    // rows, each in order of addition.
    std::vector<R*> Rows() const
    {
        std::vector<R*> rows;
        for (int i = 0; i < solver->GetNumVelocityRows(); ++i)
            rows.push_back(solver->GetVelocityRow(i));
        for (int i = 0; i < solver->GetNumCorrectionRows(); ++i)
            rows.push_back(solver->GetCorrectionRow(i));
        return rows;
    }

    B a, ground;
    std::unique_ptr<TestSimulatedController> ctl, groundCtl;
    eSurfacePropertyPair surfaces;
    static constexpr float dt = 1.0f / 60.0f;
};

TEST_F(Builders, EachBuilderAddsItsRowsWithTheirTargetsModesAndLimits)
{
    const mVec3 up(0, 0, 1), x(1, 0, 0), zero = mVec3::Zero(), foot(0, 0, -0.5f);
    const float pi = 3.1415927f;
    surfaces.m_friction = 0.5f;
    surfaces.m_rollingFriction = 0.02f;
    R normal; // a normal row for the friction rows to tie to
    float normalImpulse = 1.0f;
    // This row is not added to the solver. Friction rows tied to it read its impulse through the
    // pointer when they are clamped, so both locals have to outlive the loop below.
    normal.m_pAccumulator = &normalImpulse;
    struct Case
    {
        const char* name;
        std::function<void()> build;
        // In the order of Rows, so a joint lists its velocity row first and its correction row
        // second. An empty list means that the builder must add nothing.
        std::vector<RowExpect> rows;
    };
    // Worked values, with 1 / dt = 60 and an effective mass of 2 along up. A depth of 0.105 less a
    // slop of 0.005 leaves 0.1: one-sided, 0.9 * 0.1 * 60 = 5.4; two-sided with a limit of 0.1,
    // the full 6. At depth 0.004 the remainder is -0.001, which the two-sided row keeps as -0.06
    // and the one-sided row raises to 0. The joint points lie 0.1 apart, giving a correction
    // target of 0.6 * 0.1 * 60 = 3.6.
    const std::vector<Case> cases = {
        {"contact, bounce below 0.1",
         [&] {
             // An approach speed of 0.1 is still too slow to bounce, so the target is 0 despite
             // the restitution of 0.5.
             a.m_linearVelocity = mVec3(0, 0, -0.1f);
             solver->AddNonPenetrationConstraint(&a, &ground, 0.5f, up, foot, foot, 0, nullptr, 0, 7.0f, false);
         },
         {{R::kTypeVelocity, 0x0400, 0.0f, 7.0f, 0}}},
        {"contact, bounce",
         [&] {
             // Approaching at 2 with restitution 0.5 gives a target of 1. The 7 passed in comes
             // back unchanged as the limit.
             a.m_linearVelocity = mVec3(0, 0, -2.0f);
             solver->AddNonPenetrationConstraint(&a, &ground, 0.5f, up, foot, foot, 0, nullptr, 0, 7.0f, false);
         },
         {{R::kTypeVelocity, 0x0400, 1.0f, 7.0f, 0}}},
        {"unembed one-sided within the slop, no B",
         [&] { solver->AddUnembedConstraint(&a, nullptr, up, foot, foot, dt, 0.004f, 0, false, true, -1.0f); },
         {{R::kTypeUnembedLinear, 0x0400, 0.0f, 2 * (0.05f / dt) * 2.0f, 0}}},
        {"unembed two-sided within the slop",
         [&] { solver->AddUnembedConstraint(&a, &ground, up, foot, foot, dt, 0.004f, 0, true, false, -1.0f); },
         {{R::kTypeUnembedLinear, 0x0900, -0.001f / dt, (0.05f / dt) * 2.0f, 0}}},
        {"unembed two-sided limited",
         [&] { solver->AddUnembedConstraint(&a, &ground, up, foot, foot, dt, 0.105f, 0, true, true, 0.1f); },
         {{R::kTypeUnembedLinear, 0x0500, 0.1f / dt, (0.1f / dt) * 2.0f, 0}}},
        {"unembed one-sided",
         [&] { solver->AddUnembedConstraint(&a, &ground, up, foot, foot, dt, 0.105f, 0, false, false, -1.0f); },
         {{R::kTypeUnembedLinear, 0x0200, 0.9f * 0.1f / dt, (0.05f / dt) * 2.0f, 0}}},
        {"joint point, rotating correction",
         [&] { solver->AddJointLinearConstraint(&a, &ground, foot, mVec3(0, 0, -0.4f), up, dt, nullptr, 0, true); },
         {{R::kTypeVelocity, 0x0900, 0, 0, 0}, {R::kTypeErrc, 0x0900, 0.6f * 0.1f / dt, 0, 0}}},
        {"joint point, linear correction",
         [&] { solver->AddJointLinearConstraint(&a, &ground, foot, mVec3(0, 0, -0.4f), up, dt, nullptr, 0, false); },
         {{R::kTypeVelocity, 0x0900, 0, 0, 0}, {R::kTypeErrcLinear, 0x0900, 0.6f * 0.1f / dt, 0, 0}}},
        {"angular limit, stiff, inside the tolerated degree",
         [&] {
             // Half a degree is within the tolerance, so the correction target is 0, and full
             // stiffness leaves nothing of the spin of -2 in the velocity target.
             a.m_angularVelocity = mVec3(0, 0, -2);
             solver->AddJointAngularLimitConstraint(&a, nullptr, up, x, x, 0.5f, 1.0f, dt, nullptr, 0);
         },
         {{R::kTypeAngular, 0x0200, 0, 0, 0}, {R::kTypeErrcAngular, 0x0200, 0, 0, 0}}},
        {"angular limit, soft, past the other limit",
         [&] {
             // Stiffness 0.5 lets half of the spin of 2 remain, hence the target 1. Of the -3
             // degrees one is tolerated; the other -2 become 0.6 * -2 * 60 * 0.5 = -36 degrees per
             // second, about -0.63 radians.
             a.m_angularVelocity = mVec3(0, 0, 2);
             solver->AddJointAngularLimitConstraint(&a, nullptr, up, x, x, -3.0f, 0.5f, dt, nullptr, 0);
         },
         {{R::kTypeAngular, 0x0100, 1.0f, 0, 0},
          {R::kTypeErrcAngular, 0x0100, (0.6f * -2.0f / dt) * 0.5f * pi / 180.0f, 0, 0}}},
        {"traction both ways",
         [&] { solver->AddFakeTractionConstraint(&a, &ground, x, x, foot, foot, 1.0f, 3.0f, 2.0f, 0x0B00, mVec3::One()); },
         {{R::kTypeVelocity, 0x0500, 2.0f, 2.0f, 0}}},
        {"traction forward",
         [&] { solver->AddFakeTractionConstraint(&a, &ground, x, x, foot, foot, 1.0f, 3.0f, 2.0f, 0x0D00, mVec3::One()); },
         {{R::kTypeVelocity, 0x0400, 2.0f, 2.0f, 0}}},
        {"traction backward",
         [&] { solver->AddFakeTractionConstraint(&a, &ground, x, x, foot, foot, 1.0f, 3.0f, 2.0f, 0x0C00, mVec3::One()); },
         {{R::kTypeVelocity, 0x0300, 2.0f, 2.0f, 0}}},
        {"suspension, pulling damper",
         [&] { solver->AddSuspensionConstraint(&a, &ground, up, foot, foot, 0, nullptr, 0, 5.0f, 10.0f, -2.0f); },
         {{R::kTypeVelocity, 0x0400, 5.0f, 10.0f, 0}, {R::kTypeVelocity, 0x0300, 0, 2.0f, 0}}},
        {"suspension, pushing damper",
         [&] { solver->AddSuspensionConstraint(&a, &ground, up, foot, foot, 0, nullptr, 0, 5.0f, 10.0f, 2.0f); },
         {{R::kTypeVelocity, 0x0400, 5.0f, 10.0f, 0}, {R::kTypeVelocity, 0x0400, 0, 2.0f, 0}}},
        {"friction",
         [&] {
             // The twist row comes first, with the 3 about up as its target and radius times
             // friction, 0.2 * 0.5 = 0.1, as its coefficient. The two tangent rows use the plain
             // 0.5.
             a.m_linearVelocity = mVec3(1, 0, 0);
             solver->AddFrictionConstraint(&a, &ground, zero, mVec3(0, 0, 3), &surfaces, up, foot, foot, nullptr, 0,
                                           0.2f, &normal, 1);
         },
         {{R::kTypeTwist, 0x0A01, 3.0f, 0, 0.1f}, {R::kTypeFriction, 0x0A01, 0, 0, 0.5f},
          {R::kTypeFriction, 0x0A01, 0, 0, 0.5f}}},
        {"rolling friction, no radius",
         [&] {
             solver->AddRollingFrictionConstraint(&a, &ground, zero, zero, &surfaces, x, foot, foot, nullptr, 0, 0.0f,
                                                  &normal, 1);
         },
         {}},
        {"rolling friction",
         [&] {
             // The coefficient is divided by the radius, 0.02 / 0.5 = 0.04, which is why the case
             // above with radius 0 expects no row.
             solver->AddRollingFrictionConstraint(&a, &ground, zero, mVec3(2, 0, 0), &surfaces, x, foot, foot, nullptr,
                                                  0, 0.5f, &normal, 1);
         },
         {{R::kTypeVelocity, 0x0A01, 2.0f, 0, 0.04f}}},
        {"biped planar drive",
         [&] {
             // The limit turns an acceleration into an impulse: 6 * dt / 0.5 = 0.2, where 0.5 is
             // the body's inverse mass. The fixed-axis case below also takes its target from the
             // desired velocity along x, 3.
             solver->AddBipedConstraint(&a, &ground, zero, zero, mVec3(3, 0, 1), foot, 6.0f, up, false, 0, dt);
         },
         {{R::kTypePlanar, 0x0400, 0, 6.0f * dt / 0.5f, 0}}},
        {"biped fixed axis",
         [&] { solver->AddBipedConstraint(&a, &ground, zero, zero, mVec3(3, 0, 1), foot, 6.0f, x, true, 0, dt); },
         {{R::kTypeVelocity, 0x0500, 3.0f, 6.0f * dt / 0.5f, 0}}},
    };
    for (const Case& c : cases)
    {
        solver->Clear();
        // Reset before build, since several cases set a velocity of their own there and the
        // builders derive targets from it.
        a.m_linearVelocity = a.m_angularVelocity = zero;
        c.build();
        const std::vector<R*> rows = Rows();
        // Has to stop the test on a mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(rows.size(), c.rows.size()) << c.name;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const R& r = *rows[i];
            const RowExpect& e = c.rows[i];
            EXPECT_EQ(r.m_type, e.type) << c.name << " row " << i;
            EXPECT_EQ(r.m_modeAndTies, e.mode) << c.name << " row " << i;
            EXPECT_NEAR(r.m_target, e.target, 1e-4f * (1 + std::abs(e.target))) << c.name << " row " << i;
            EXPECT_NEAR(r.m_limit, e.limit, 1e-4f * (1 + std::abs(e.limit))) << c.name << " row " << i;
            EXPECT_NEAR(r.m_friction, e.friction, 1e-6f) << c.name << " row " << i;
        }
        solver->Solve(0, 0);
    }
}

TEST_F(Builders, RowsShapeTheirBodiesAndAxes)
{
    const mVec3 up(0, 0, 1), zero = mVec3::Zero();
    // Against the world, B's arm is the point itself.
    const mVec3 p(2, 3, -0.5f);
    // Without a B there is no second record, and the point passed for B is stored as it is.
    R* row = solver->AddNonPenetrationConstraint(&a, nullptr, 0, up, p, p, 0, nullptr, 0, 1, false);
    EXPECT_EQ(row->m_armB, p);
    EXPECT_EQ(row->m_pDataB, nullptr);

    // Suspension: the damper records the spring row.
    R* spring = solver->AddSuspensionConstraint(&a, &ground, up, p, p, 0, nullptr, 0, 5, 1, 1);
    // The damper is added after the spring, so it is the last velocity row.
    EXPECT_EQ(solver->GetVelocityRow(solver->GetNumVelocityRows() - 1)->m_pTiedRows, spring);

    // At rest and moving only along the surface: the basis built from the
    // normal.
    solver->Clear();
    a.m_linearVelocity = zero;
    R normal;
    float normalImpulse = 1.0f;
    normal.m_pAccumulator = &normalImpulse;
    solver->AddFrictionConstraint(&a, &ground, zero, zero, &surfaces, up, p, p, nullptr, 0, 0.1f, &normal, 1);
    mBasis basis;
    basis.SetDir(up);
    // Row 0 is the twist row, so the two tangents are rows 1 and 2.
    EXPECT_EQ(solver->GetVelocityRow(1)->m_axis, basis.right);
    EXPECT_EQ(solver->GetVelocityRow(2)->m_axis, basis.up);
    // Sliding along +x: the first tangent points against the slide.
    solver->Solve(0, 0);
    solver->Clear();
    a.m_linearVelocity = mVec3(2, 0, 0);
    // Row order and accumulator order differ: the twist row is added first but uses the last slot,
    // and the second tangent uses slot 1. The distinct values are carried impulses, and the array
    // has to live until the Solve below.
    float accumulators[3] = {1, 2, 3};
    solver->AddFrictionConstraint(&a, &ground, zero, zero, &surfaces, up, p, p, accumulators, 0, 0.1f, &normal, 1);
    EXPECT_EQ(solver->GetVelocityRow(1)->m_axis, mVec3(-1, 0, 0));
    EXPECT_EQ(solver->GetVelocityRow(0)->m_pAccumulator, &accumulators[2]);
    EXPECT_EQ(solver->GetVelocityRow(2)->m_pAccumulator, &accumulators[1]);

    // A biped's contact row re-aimed into the plane of the normal.
    solver->Solve(0, 0);
    solver->Clear();
    mVec3 slanted(0, 1, 1);
    slanted.Normalize();
    R* contact = solver->AddNonPenetrationConstraint(&a, &ground, 0, slanted, p, p, 0, nullptr, 0, 1, false);
    // Taking the part along up out of (0, 0.707, 0.707) leaves (0, 0.707, 0), which normalizes to
    // +y. The arm (2, 3, -0.5) would add angular terms to the effective mass; the 2 expected below
    // is 1 / 0.5 from the inverse mass alone.
    eConstraintSolver::FixBipedContact(contact, up, 0);
    EXPECT_TRUE(contact->m_axis.ApproxEqual(mVec3(0, 1, 0), 1e-6f));
    EXPECT_FLOAT_EQ(contact->m_effectiveMass, 2.0f) << "linear terms only";
    solver->Solve(0, 0);
}

TEST_F(Builders, PlanarDrivePushesTowardsTheDesiredVelocityWithinItsLimit)
{
    // Driven at its centre of mass, so that the drive does not turn it.
    const mVec3 up(0, 0, 1), zero = mVec3::Zero();
    a.m_linearVelocity = zero;
    // 600 * dt allows a velocity change of 10, more than the speed of 5 in (3, 4, 0), so the drive
    // gets there within its limit.
    R* row = solver->AddBipedConstraint(&a, &ground, zero, zero, mVec3(3, 4, 0), zero, 600.0f, up,
                                        false, 0, dt);
    solver->Solve(10, 10);
    EXPECT_TRUE(a.m_linearVelocity.ApproxEqual(mVec3(3, 4, 0), 1e-3f))
        << a.m_linearVelocity.x << " " << a.m_linearVelocity.y << " " << a.m_linearVelocity.z;
    // Read after solving, when the row's axis has to point along the wanted change, (3, 4, 0) / 5.
    // The row stays readable until the next Clear.
    EXPECT_TRUE(row->m_axis.ApproxEqual(mVec3(0.6f, 0.8f, 0), 1e-3f));

    solver->Clear();
    a.m_linearVelocity = zero;
    // Now 60 * dt allows a change of only 1, so the body ends at speed 1 instead of 5 however many
    // passes are run.
    row = solver->AddBipedConstraint(&a, &ground, zero, zero, mVec3(3, 4, 0), zero, 60.0f, up, false, 0,
                                     dt);
    solver->Solve(10, 10);
    EXPECT_NEAR(a.m_linearVelocity.Length(), 60.0f * dt, 1e-4f) << "capped at the acceleration";
}
} // namespace eConstraintRowsTest
