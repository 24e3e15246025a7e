// The IK solver: a chain reaches a reachable target, hinge and
// ball-and-socket limits, the node limit, the rows the weights build, the
// passes before the convergence test, the blend with the animation keys and
// a blend of orientation and aim goals.
#include "core/cArray.h"
#include "engine/anim/eAnimationClipKey.h"
#include "engine/anim/eIkSolver.h"
#include "engine/physics/eHingeJoint.h"
#include "engine/physics/eRigidBodyState.h"
#include "math/mMath.h"
#include "math/mOCS.h"
#include "math/mQuat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace eIkSolverTest
{
mOCS At(float x, float y, float z)
{
    return mOCS(mVec3(x, y, z), mBasis::Identity());
}

// The turn from basis a to basis b about axis, in degrees (signed).
float TurnAbout(const mBasis& a, const mBasis& b, const mVec3& axis)
{
    mVec3 turnAxis;
    float deg = 0.0f;
    a.GetAxisAngleTo(b, &turnAxis, &deg);
    return deg * turnAxis.Dot(axis);
}

// A straight chain along x of `count` unit bones from the origin; the
// effector sits one unit past the last node.
void StraightChain(eIkSolver& solver, int count, const mVec3& target, float positionShare, int iterations)
{
    solver.Initialize(mOCS::Identity(), At(1.0f, 0.0f, 0.0f), At(target.x, target.y, target.z), mVec3::Zero(),
                      positionShare, 0.0f, 0.0f, iterations, 0.001f, 0.1f);
    for (int i = 0; i < count; ++i)
        solver.AddNode(At(static_cast<float>(i), 0.0f, 0.0f), i);
}

TEST(IkSolver, PlanarChainReachesAReachableTarget)
{
    auto solver = std::make_unique<eIkSolver>();
    const mVec3 target(1.5f, 2.0f, 0.0f);
    StraightChain(*solver, 3, target, 1.0f, 200);
    const float ones[3] = {1.0f, 1.0f, 1.0f};
    solver->SetWeights(ones, ones, 3);
    solver->Solve();

    // The effector worked out by hand from the solved world frames.
    const mOCS& last = solver->GetNode(2).m_worldFrame;
    mVec3 effector;
    effector.Xform(mVec3(1.0f, 0.0f, 0.0f), last);
    EXPECT_LE(effector.Distance(target), 0.001f);
    EXPECT_LE(solver->GetDistance(), 0.001f);
    EXPECT_LT(solver->GetIterationsRun(), 200);
    // The bones keep their lengths and the chain stays in its plane.
    EXPECT_NEAR(solver->GetNode(0).m_worldFrame.position.Length(), 0.0f, 1e-5f);
    EXPECT_NEAR(solver->GetNode(1).m_worldFrame.position.Distance(solver->GetNode(0).m_worldFrame.position), 1.0f,
                1e-4f);
    EXPECT_NEAR(last.position.Distance(solver->GetNode(1).m_worldFrame.position), 1.0f, 1e-4f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(solver->GetNode(i).m_worldFrame.position.z, 0.0f, 1e-4f);
}

TEST(IkSolver, HingeStaysBetweenTheNegatedLimits)
{
    // Measured angle 10, limits -20 and 30: the hinge may reach -30 to 20.
    struct Case
    {
        float rowAngle;
        float expected;
    };
    const Case cases[] = {{100.0f, 10.0f}, {-100.0f, -40.0f}, {5.0f, 5.0f}, {-40.0f, -40.0f}};
    for (const Case& c : cases)
    {
        eIkSolverNodeData node{};
        node.m_jointType = eIkSolverNodeData::kHinge;
        node.m_localFrame = mOCS::Identity();
        node.m_minLimits = mVec3(-20.0f, 0.0f, 0.0f);
        node.m_maxLimits = mVec3(30.0f, 0.0f, 0.0f);
        node.m_hingeAngle = 10.0f;
        eIkSolverRow row{};
        row.m_axis = mVec3::XAxis();
        row.m_angle = c.rowAngle;
        row.m_share = 1.0f;
        row.m_pNodeData = &node;
        row.ApplyFinalSolution(mOCS::Identity(), 1.0f, 1.0f);
        EXPECT_NEAR(TurnAbout(mBasis::Identity(), node.m_localFrame.basis, mVec3::XAxis()), c.expected, 0.01f)
            << c.rowAngle;
        EXPECT_TRUE(node.m_bChanged);
    }
}

// The limits are stored negated on purpose: the solver measures a hinge as
// the physics hinge does (the angle from the first joint frame's up row to
// the second's, about the first's right row) and keeps it where the physics
// hinge of the same limits holds it, between -max and -min. A knee of limits
// 0 to 120 bent toward targets on either side of the leg stays in that
// range: it bends far one way and not at all the other.
TEST(IkSolver, ABentKneeStaysInTheRangeThePhysicsHingeHolds)
{
    // The knee's axis (the joint frames' right row) is z; the leg lies
    // along x, thigh and shin one unit each.
    mOCS jointBasis = mOCS::Identity();
    jointBasis.basis.right = mVec3(0.0f, 0.0f, 1.0f);
    jointBasis.basis.forward = mVec3(1.0f, 0.0f, 0.0f);
    jointBasis.basis.up = mVec3(0.0f, 1.0f, 0.0f);
    mOCS first = jointBasis;
    first.position = mVec3(1.0f, 0.0f, 0.0f);
    eHingeJoint physics;
    physics.m_minimum = 0.0f;
    physics.m_maximum = 120.0f;
    physics.m_flags |= eJoint::kFlagHardLimits;
    eRigidBodyState a, b;
    float mostBent = 0.0f;
    float leastBent = -1000.0f;
    for (const mVec3& target : {mVec3(1.0f, 1.0f, 0.0f), mVec3(1.0f, -1.0f, 0.0f), mVec3(0.5f, 0.2f, 0.0f),
                                mVec3(0.5f, -0.2f, 0.0f), mVec3(-0.5f, 0.5f, 0.0f)})
    {
        eIkSolver solver;
        solver.Initialize(mOCS::Identity(), At(1.0f, 0.0f, 0.0f), At(target.x, target.y, target.z), mVec3::Zero(),
                          1.0f, 0.0f, 0.0f, 100, 0.001f, 0.1f);
        solver.AddNode(At(0.0f, 0.0f, 0.0f), 0);
        solver.AddNode(At(1.0f, 0.0f, 0.0f), 1);
        solver.SetJoint(first, jointBasis, 1, mVec3(0.0f, 0.0f, 0.0f), mVec3(120.0f, 0.0f, 0.0f));
        const float ones[2] = {1.0f, 1.0f};
        solver.SetWeights(ones, ones, 2);
        solver.Solve();
        const eIkSolverNodeData& knee = solver.GetNode(1);
        mOCS second;
        second.Xform(jointBasis, knee.m_worldFrame);
        cArray<float> values;
        values.SetSize(3);
        physics.ComputeJointState(values, &a, &b, knee.m_jointWorldFrame, second, false, true);
        const float theta = values[eHingeJoint::kAngle];
        EXPECT_GE(theta, -120.0f - 0.01f) << target.x << "," << target.y;
        EXPECT_LE(theta, 0.0f + 0.01f) << target.x << "," << target.y;
        EXPECT_NEAR(values[eHingeJoint::kCaptured], theta, 0.01f) << "inside the physics hinge's range";
        mostBent = mMin(mostBent, theta);
        leastBent = mMax(leastBent, theta);
    }
    EXPECT_LT(mostBent, -30.0f) << "the knee bends its own way";
    EXPECT_NEAR(leastBent, 0.0f, 0.01f) << "and not past straight the other way";
}

TEST(IkSolver, HingeAngleIsMeasuredAtTheStartAndFollowsEachTurn)
{
    // A one-node chain whose hinge is already bent by 10 degrees about x,
    // solved with no iteration (the measure only) and with one.
    mOCS bent = mOCS::Identity();
    bent.basis.SetAxisAngle(mVec3::XAxis(), 10.0f);
    auto solve = [&bent](eIkSolver& solver, int iterations) {
        solver.Initialize(mOCS::Identity(), At(0.0f, 1.0f, 0.0f), At(0.0f, 0.0f, 1.0f), mVec3::Zero(), 1.0f, 0.0f,
                          0.0f, iterations, 0.001f, 0.1f);
        solver.AddNode(bent, 0);
        solver.SetJoint(mOCS::Identity(), mOCS::Identity(), 1, mVec3(-20.0f, 0.0f, 0.0f),
                        mVec3(30.0f, 0.0f, 0.0f));
        const float one = 1.0f;
        solver.SetWeights(&one, &one, 1);
        solver.Solve();
    };
    eIkSolver measuredOnly;
    solve(measuredOnly, 0);
    const float measured = measuredOnly.GetNode(0).m_hingeAngle;
    EXPECT_NEAR(std::fabs(measured), 10.0f, 0.01f);
    eIkSolver solver;
    solve(solver, 1);
    // The pass clamps against that measure: the hinge turns by at most
    // -40 (to -30) or 10 (to 20), and the angle moves with the turn.
    const float turned = TurnAbout(bent.basis, solver.GetNode(0).m_localFrame.basis, mVec3::XAxis());
    EXPECT_TRUE(std::isfinite(turned));
    EXPECT_LE(std::fabs(turned), 40.01f);
    const float end = solver.GetNode(0).m_hingeAngle;
    EXPECT_NEAR(std::fabs(end - measured), std::fabs(turned), 0.05f);
    EXPECT_GE(end, -30.01f);
    EXPECT_LE(end, 20.01f);
}

TEST(IkSolver, BallSocketSwingLimitFollowsTheDirection)
{
    // Lower limits (-10, -20, .), upper (30, 40, .).
    eIkSolverNodeData node{};
    node.m_minLimits = mVec3(-10.0f, -20.0f, 0.0f);
    node.m_maxLimits = mVec3(30.0f, 40.0f, 0.0f);
    const float s = std::sqrt(0.5f);
    struct Case
    {
        mVec2 d;
        float limit;
    };
    const Case cases[] = {
        {mVec2(1.0f, 0.0f), 40.0f},  // along the right row: the upper y limit
        {mVec2(-1.0f, 0.0f), 20.0f}, // against it: the negated lower y limit
        {mVec2(0.0f, 1.0f), 30.0f},  // along the forward row: the upper x limit
        {mVec2(0.0f, -1.0f), 10.0f}, // against it: the negated lower x limit
    };
    for (const Case& c : cases)
    {
        float lower = 0.0f, upper = 0.0f;
        node.ComputeBallSocketROMParam(c.d, -node.m_maxLimits.x, -node.m_minLimits.x, node.m_minLimits.y,
                                       node.m_maxLimits.y, &lower, &upper, true);
        EXPECT_NEAR(upper, c.limit, 1e-4f) << c.d.x << "," << c.d.y;
    }
    // Both limits 30, halfway between the right and forward rows.
    eIkSolverNodeData even{};
    even.m_minLimits = mVec3(-30.0f, -30.0f, 0.0f);
    even.m_maxLimits = mVec3(30.0f, 30.0f, 0.0f);
    float lower = 0.0f, upper = 0.0f;
    even.ComputeBallSocketROMParam(mVec2(s, s), 30.0f * -1.0f, 30.0f, -30.0f, 30.0f, &lower, &upper, true);
    EXPECT_NEAR(upper, 30.0f, 1e-4f);
}

TEST(IkSolver, BallSocketSwingIsClampedToItsLimit)
{
    // Swung 60 degrees about x (toward -forward) with a limit of 30: back to
    // 30; a swing of 20 is kept.
    for (float swing : {60.0f, 20.0f})
    {
        eIkSolverNodeData node{};
        node.m_jointType = eIkSolverNodeData::kBallAndSocket;
        node.m_firstFrame = mOCS::Identity();
        node.m_secondFrame = mOCS::Identity();
        node.m_minLimits = mVec3(-30.0f, -30.0f, -180.0f);
        node.m_maxLimits = mVec3(30.0f, 30.0f, 180.0f);
        node.m_localFrame = mOCS::Identity();
        node.m_localFrame.basis.SetAxisAngle(mVec3::XAxis(), swing);
        node.m_bChanged = false;
        node.ClampBallSocketAngles();
        const float kept = mACos(node.m_localFrame.basis.up.Dot(mVec3::ZAxis()));
        EXPECT_NEAR(kept, mMin(swing, 30.0f), 0.01f) << swing;
        EXPECT_EQ(node.m_bChanged, swing > 30.0f);
    }
    // The lower limits bound the cone on their own side, as the physics
    // ball-and-socket's do (the swing is a size, never below 0): lower x
    // -10 and upper x 50 hold a swing of 60 at 10 one way and at 50 the
    // other.
    for (float swing : {60.0f, -60.0f})
    {
        eIkSolverNodeData node{};
        node.m_jointType = eIkSolverNodeData::kBallAndSocket;
        node.m_firstFrame = mOCS::Identity();
        node.m_secondFrame = mOCS::Identity();
        node.m_minLimits = mVec3(-10.0f, -30.0f, -180.0f);
        node.m_maxLimits = mVec3(50.0f, 30.0f, 180.0f);
        node.m_localFrame = mOCS::Identity();
        node.m_localFrame.basis.SetAxisAngle(mVec3::XAxis(), swing);
        node.ClampBallSocketAngles();
        const float kept = mACos(node.m_localFrame.basis.up.Dot(mVec3::ZAxis()));
        EXPECT_NEAR(kept, swing > 0.0f ? 10.0f : 50.0f, 0.01f) << swing;
    }
}

TEST(IkSolver, NodesPastTheLimitAndTheirJointsAreIgnored)
{
    auto solver = std::make_unique<eIkSolver>();
    StraightChain(*solver, eIkSolver::kMaxNodes, mVec3(1.0f, 1.0f, 0.0f), 1.0f, 1);
    solver->AddNode(At(60.0f, 0.0f, 0.0f), 60);
    solver->SetJoint(mOCS::Identity(), mOCS::Identity(), 1, mVec3::Zero(), mVec3::Zero());
    EXPECT_EQ(solver->GetNumNodes(), eIkSolver::kMaxNodes);
    EXPECT_EQ(solver->GetNode(eIkSolver::kMaxNodes - 1).m_node, eIkSolver::kMaxNodes - 1);
    EXPECT_EQ(solver->GetNode(eIkSolver::kMaxNodes - 1).m_jointType, eIkSolverNodeData::kNoJoint);
}

TEST(IkSolver, WeightsBuildRowsOnlyForActiveGoals)
{
    struct Case
    {
        float positionShare, orientationShare, aimShare;
        int positionRows, orientationRows;
    };
    // Weights 1, 0, 0.5: the node of weight 0 gets no row.
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, 2, 0},
        {0.0f, 1.0f, 0.0f, 0, 2},
        {0.0f, 0.0f, 1.0f, 0, 2},
        {0.0f, 0.0f, 0.0f, 0, 0},
        {0.5f, 0.25f, 0.25f, 2, 2},
    };
    const float weights[3] = {1.0f, 0.0f, 0.5f};
    for (const Case& c : cases)
    {
        auto solver = std::make_unique<eIkSolver>();
        solver->Initialize(mOCS::Identity(), mOCS::Identity(), mOCS::Identity(), mVec3::Zero(), c.positionShare,
                           c.orientationShare, c.aimShare, 10, 0.001f, 0.1f);
        for (int i = 0; i < 3; ++i)
            solver->AddNode(At(static_cast<float>(i), 0.0f, 0.0f), i);
        solver->SetWeights(weights, weights, 3);
        EXPECT_EQ(solver->GetNumPositionRows(), c.positionRows);
        EXPECT_EQ(solver->GetNumOrientationRows(), c.orientationRows);
    }
}

TEST(IkSolver, RowsShareByQuality)
{
    // The second node sits on the target: its row has quality 0 and takes
    // weight x 100000 of the total (10 here against the first row's 1), so
    // the first turns by only 1/11 of its 18.43 degrees.
    eIkSolver solver;
    solver.Initialize(mOCS::Identity(), At(1.0f, 0.0f, 0.0f), At(1.0f, 1.0f, 0.0f), mVec3::Zero(), 1.0f, 0.0f, 0.0f,
                      1, 0.001f, 0.1f);
    solver.AddNode(At(0.0f, 0.0f, 0.0f), 0);
    solver.AddNode(At(1.0f, 1.0f, 0.0f), 1);
    const float weights[2] = {1.0f, 0.0001f};
    solver.SetWeights(weights, weights, 2);
    solver.Solve();
    EXPECT_EQ(solver.GetPositionRow(1).m_quality, 0.0f);
    EXPECT_NEAR(solver.GetPositionRow(1).m_share, 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(solver.GetPositionRow(0).m_share, 1.0f);
    const float full = (45.0f - std::atan2(1.0f, 2.0f) * mRadToDeg);
    const float turned = TurnAbout(mBasis::Identity(), solver.GetNode(0).m_localFrame.basis, mVec3::ZAxis());
    EXPECT_NEAR(turned, full / 11.0f, 0.01f);
}

TEST(IkSolver, AGoalAlreadyMetStillGetsOnePassOfEachKind)
{
    // The effector starts on the target with the target's orientation.
    eIkSolver solver;
    solver.Initialize(mOCS::Identity(), At(1.0f, 0.0f, 0.0f), At(2.0f, 0.0f, 0.0f), mVec3::Zero(), 1.0f, 1.0f, 0.0f,
                      10, 0.001f, 0.1f);
    solver.AddNode(At(0.0f, 0.0f, 0.0f), 0);
    solver.AddNode(At(1.0f, 0.0f, 0.0f), 1);
    const float ones[2] = {1.0f, 1.0f};
    solver.SetWeights(ones, ones, 2);
    solver.Solve();
    EXPECT_EQ(solver.GetIterationsRun(), 1);
    EXPECT_EQ(solver.GetDistance(), 0.0f);
    EXPECT_EQ(solver.GetAngle(), 0.0f);
}

TEST(IkSolver, FinalFramesBlendWithTheKeys)
{
    // One node solved a quarter turn about z away from its key.
    eAnimationClipKey keys[1];
    keys[0].position = mVec3(0.5f, 0.0f, 0.0f);
    keys[0].rotation = mQuat::Identity();
    const mOCS untouched = At(9.0f, 9.0f, 9.0f);
    for (float weight : {0.0f, 0.5f, 1.0f})
    {
        eIkSolver solver;
        solver.Initialize(At(0.0f, 0.0f, 1.0f), At(1.0f, 0.0f, 0.0f), At(0.0f, 2.0f, 1.0f), mVec3::Zero(), 1.0f, 0.0f,
                          0.0f, 1, 0.001f, 0.1f);
        mOCS turned = At(0.0f, 0.0f, 1.0f);
        turned.basis.SetAxisAngle(mVec3::ZAxis(), 90.0f);
        solver.AddNode(turned, 0);
        mOCS frames[1] = {untouched};
        solver.ApplyFinalLocalToWorlds(keys, weight, frames);
        if (weight == 0.0f)
        {
            EXPECT_TRUE(frames[0] == untouched);
            continue;
        }
        if (weight == 1.0f)
        {
            EXPECT_TRUE(frames[0] == solver.GetNode(0).m_worldFrame);
            EXPECT_NEAR(frames[0].position.z, 1.0f, 1e-6f);
            EXPECT_NEAR(TurnAbout(mBasis::Identity(), frames[0].basis, mVec3::ZAxis()), 90.0f, 0.01f);
            continue;
        }
        // Halfway: 45 degrees, at the key's position under the base.
        EXPECT_NEAR(TurnAbout(mBasis::Identity(), frames[0].basis, mVec3::ZAxis()), 45.0f, 0.01f);
        EXPECT_NEAR(frames[0].position.x, 0.5f, 1e-6f);
        EXPECT_NEAR(frames[0].position.z, 1.0f, 1e-6f);
    }
}

TEST(IkSolver, OrientationAndAimTogetherStayFiniteAndDeterministic)
{
    auto solve = [](float orientationShare, float aimShare, eIkSolver& solver) {
        mOCS target = At(1.0f, 1.5f, 0.5f);
        target.basis.SetAxisAngle(mVec3(0.0f, 0.6f, 0.8f), 70.0f);
        solver.Initialize(mOCS::Identity(), At(1.0f, 0.0f, 0.0f), target, mVec3(-1.0f, 2.0f, 1.0f), 0.5f,
                          orientationShare, aimShare, 10, 0.001f, 0.1f);
        for (int i = 0; i < 3; ++i)
            solver.AddNode(At(static_cast<float>(i), 0.0f, 0.0f), i);
        solver.SetJoint(mOCS::Identity(), mOCS::Identity(), 0, mVec3(-45.0f, -45.0f, -30.0f),
                        mVec3(45.0f, 45.0f, 30.0f));
        const float ones[3] = {1.0f, 1.0f, 1.0f};
        solver.SetWeights(ones, ones, 3);
        solver.Solve();
    };
    for (auto shares : {std::pair(0.25f, 0.25f), std::pair(0.4f, 0.1f), std::pair(0.1f, 0.4f)})
    {
        auto a = std::make_unique<eIkSolver>();
        auto b = std::make_unique<eIkSolver>();
        solve(shares.first, shares.second, *a);
        solve(shares.first, shares.second, *b);
        for (int i = 0; i < 3; ++i)
        {
            const mOCS& fa = a->GetNode(i).m_worldFrame;
            const mOCS& fb = b->GetNode(i).m_worldFrame;
            EXPECT_TRUE(fa == fb);
            for (const mVec3* v : {&fa.basis.right, &fa.basis.forward, &fa.basis.up, &fa.position})
                EXPECT_TRUE(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
        }
        EXPECT_TRUE(std::isfinite(a->GetAngle()));
        EXPECT_TRUE(std::isfinite(a->GetTargetData().m_correctionAngle));
    }
}
} // namespace eIkSolverTest
