/*
 * Bends a chain of nodes in repeated passes until its effector is within tolerance of the goal or
 * the iterations run out. Frames compose as a.Xform(b, c), b followed by c, so a node's world
 * frame is its local frame followed by its parent's world frame. In a pass the rows propose turns
 * from the world frames, Shares divides the pass among them, ApplyFinalSolution changes local
 * frames and sets m_bChanged, and RefreshWorldFrames carries the result to the frames the next
 * pass reads. Rows point into m_nodes, so nodes and joints must be in place before SetWeights and
 * Solve.
 */
#include "engine/anim/eIkSolver.h"

#include "engine/anim/eAnimationClipKey.h"
#include "math/mMath.h"
#include "math/mQuat.h"

#include <cmath>

namespace
{
// Degrees from the radian results of atan2 and acos.
float Degrees(float radians)
{
    return radians * mRadToDeg;
}

float ClampedACos(float c)
{
    // Rounding can take the dot product of two unit vectors slightly past 1, where acos returns
    // NaN; the clamp turns that into 0 or 180 degrees.
    return Degrees(std::acos(mClamp(c, -1.0f, 1.0f)));
}

// Keeps repeated quaternion products at unit length, so that rounding does not build up over the
// passes. A zero quaternion is left as it is, since dividing by its length would give NaN.
void NormalizeNonZero(mQuat& q)
{
    const float len2 = q.Dot(q);
    if (len2 == 0.0f)
        return;
    const float len = mSqrt(len2);
    q.x /= len;
    q.y /= len;
    q.z /= len;
    q.w /= len;
}

// The basis turned by deg about axis, both given in the basis's own parent
// space: `r` applied after the basis.
void TurnBasis(mBasis& basis, const mVec3& axis, float deg)
{
    mQuat q;
    basis.GetQuat(&q);
    mQuat r;
    r.SetAxisAngle(axis, deg);
    q.Mult(r, q);
    NormalizeNonZero(q);
    basis.SetQuat(q);
}

// A frame at the origin turned by deg about axis.
mOCS Rotation(const mVec3& axis, float deg)
{
    mOCS r;
    r.position = mVec3::Zero();
    r.basis.SetAxisAngle(axis, deg);
    return r;
}
} // namespace

void eIkSolverNodeData::AlignHingeAxis()
{
    // Takes the second joint frame into the parent's space, where the first joint frame already
    // is, so that the two right axes can be compared directly.
    mOCS s;
    s.Xform(m_secondFrame, m_localFrame);
    const float c = m_firstFrame.basis.right.Dot(s.basis.right);
    // The cosine 0.9998 is about 1.1 degrees. Below that the axes count as aligned, which also
    // avoids building a normal from two nearly parallel vectors.
    if (c > 0.9998f)
        return;
    mVec3 axis;
    axis.MakeNormal(mVec3::Zero(), m_firstFrame.basis.right, s.basis.right);
    mQuat r;
    r.SetAxisAngle(axis, ClampedACos(c));
    mQuat q;
    m_localFrame.basis.GetQuat(&q);
    q.Mult(q, r);
    NormalizeNonZero(q);
    m_localFrame.basis.SetQuat(q);
    m_bChanged = true;
}

void eIkSolverNodeData::ComputeBallSocketROMParam(const mVec2& d, float a, float b, float c, float e, float* out1,
                                                  float* out2, bool flip) const
{
    const float k = flip ? -1.0f : 1.0f;
    const float ax = mAbs(d.x);
    const float ay = mAbs(d.y);
    const float x1 = ax * (d.x > 0.0f ? c : k * e);
    const float y1 = ay * (d.y > 0.0f ? k * b : a);
    const float x2 = ax * (d.x > 0.0f ? e : k * c);
    const float y2 = ay * (d.y > 0.0f ? k * a : b);
    *out1 = mSqrt(x1 * x1 + y1 * y1);
    *out2 = mSqrt(x2 * x2 + y2 * y2);
}

// Splits the joint's rotation into a swing, which tilts the up axis, and a twist about the tilted
// up axis, clamps each on its own and rebuilds the local rotation from the two.
void eIkSolverNodeData::ClampBallSocketAngles()
{
    const mOCS& f1 = m_firstFrame;
    mOCS f2;
    f2.Xform(m_secondFrame, m_localFrame);

    // The swing axis is perpendicular to both up axes. When these are parallel the cross product
    // is zero and gives no axis to turn about, so the node keeps its rotation.
    mVec3 s;
    s.Cross(f1.basis.up, f2.basis.up);
    if (s.Normalize() == 0.0f)
        return;
    const float swing = mACos(f1.basis.up.Dot(f2.basis.up));
    // Applies the swing alone to the first frame; what still separates its right axis from the
    // node's is the twist, signed about the node's up axis.
    mOCS s1;
    s1.Xform(f1, Rotation(s, swing));
    mVec3 c;
    c.Cross(s1.basis.right, f2.basis.right);
    const float twist = mATan2(c.Dot(f2.basis.up), s1.basis.right.Dot(f2.basis.right));

    // The direction in which the up axis tilts, in the first frame's right/forward plane. It
    // selects which limits bound the swing.
    mVec2 d(f2.basis.up.Dot(f1.basis.right), f2.basis.up.Dot(f1.basis.forward));
    const float len = mSqrt(d.x * d.x + d.y * d.y);
    if (len == 0.0f)
        d = mVec2(1.0f, 0.0f);
    else
        d = mVec2(d.x / len, d.y / len);
    float lower = 0.0f;
    float upper = 0.0f;
    // Tilting toward forward is a turn about the right axis, so the x limits go with d.y and the y
    // limits with d.x.
    ComputeBallSocketROMParam(d, -m_maxLimits.x, -m_minLimits.x, m_minLimits.y, m_maxLimits.y, &lower, &upper, true);
    // The swing is never negative, so the lower bound never applies.
    const float clampedSwing = mMin(mMax(swing, -mMax(lower, 0.0f)), upper);
    const float clampedTwist = mMin(mMax(twist, m_minLimits.z), m_maxLimits.z);
    // Exact comparison is enough here, because the clamps return their input unchanged when it is
    // in range. Returning keeps an unclamped node free of rounding from a rebuild.
    if (clampedSwing == swing && clampedTwist == twist)
        return;

    mOCS swung;
    swung.Xform(f1, Rotation(s, clampedSwing));
    mOCS t;
    t.Xform(swung, Rotation(swung.basis.up, clampedTwist));
    // The second frame followed by the local frame must equal the clamped frame t, so the local
    // rotation is the inverse of the second followed by t. The local position is not touched.
    mBasis inverseSecond;
    inverseSecond.Inverse(m_secondFrame.basis);
    m_localFrame.basis.Xform(inverseSecond, t.basis);
    m_bChanged = true;
}

void eIkSolverRow::ApplyFinalSolution(const mOCS& parentWorld, float total, float share)
{
    // Guards the division by total below.
    if (total == 0.0f)
        return;
    eIkSolverNodeData& n = *m_pNodeData;
    float delta = m_angle * share * m_share / total;
    if (n.m_jointType == eIkSolverNodeData::kHinge)
    {
        // The limits apply with their signs reversed: the angle stays from -max.x to -min.x. With
        // limits -10 and 90 the range is -90 to 10, so a hinge at -80 asked to turn by -20 gets
        // only -10. A hinge that starts outside its range is brought back to the nearer end.
        delta = mMin(mMax(n.m_hingeAngle + delta, -n.m_maxLimits.x), -n.m_minLimits.x) - n.m_hingeAngle;
        // The angle the hinge now has: each later pass clamps against it, so
        // that the passes together keep the hinge inside its limits.
        n.m_hingeAngle += delta;
    }
    if (delta == 0.0f)
        return;
    // The row's axis is in world space but the local basis is relative to the parent, so the axis
    // is expressed in the parent's axes before the turn.
    const mVec3 axis(m_axis.Dot(parentWorld.basis.right), m_axis.Dot(parentWorld.basis.forward),
                     m_axis.Dot(parentWorld.basis.up));
    TurnBasis(n.m_localFrame.basis, axis, delta);
    if (n.m_jointType == eIkSolverNodeData::kBallAndSocket)
        n.ClampBallSocketAngles();
    n.m_bChanged = true;
}

float eIkSolverPositionRow::ComputeLocalSolution(const eIkSolverTargetData& target)
{
    const eIkSolverNodeData& n = *m_pNodeData;
    const mVec3& p = n.m_worldFrame.position;
    const mVec3& effector = target.m_effectorWorldFrame.position;
    const mVec3& goal = target.m_targetFrame.position;
    mVec3 e;
    e.Sub(effector, p);
    mVec3 g;
    g.Sub(goal, p);
    const float le = e.Length();
    const float lg = g.Length();
    // With the effector or the goal on the node itself there is no direction to turn from or to,
    // so the row gets a zero angle instead of an axis built from a zero vector.
    if (le <= 1e-5f || lg <= 1e-5f)
    {
        m_axis = mVec3::XAxis();
        m_angle = 0.0f;
        m_quality = 0.0f;
        return m_quality;
    }
    // A hinge can turn only about its own axis, so only the part of the turn about that axis
    // counts; other nodes turn in the plane through node, effector and goal.
    if (n.m_jointType == eIkSolverNodeData::kHinge)
        m_axis = n.m_jointWorldFrame.basis.right;
    else
        m_axis.MakeNormal(p, effector, goal);
    g.Scale(le / lg);
    mVec3 c;
    c.Cross(e, g);
    m_angle = Degrees(std::atan2(c.Dot(m_axis), e.Dot(g)));
    // The quality is 1 when the goal is as far from the node as the effector, since a turn alone
    // can then reach it. An effector at distance 1 and a goal at distance 2 give 0.5.
    m_quality = mMin(le, lg) / mMax(le, lg);
    return m_quality;
}

// Must come before AddNode, which measures the first node against m_baseFrame. The node count is
// not reset here, so each chain needs its own solver object.
void eIkSolver::Initialize(const mOCS& baseFrame, const mOCS& effectorFrame, const mOCS& targetFrame,
                           const mVec3& aimPoint, float positionShare, float orientationShare, float aimShare,
                           int iterations, float distanceTolerance, float angleTolerance)
{
    m_baseFrame = baseFrame;
    m_effectorFrame = effectorFrame;
    m_targetData.m_targetFrame = targetFrame;
    m_targetData.m_aimPoint = aimPoint;
    m_targetData.m_correctionAxis = mVec3::XAxis();
    m_targetData.m_correctionAngle = 0.0f;
    m_positionShare = positionShare;
    m_orientationShare = orientationShare;
    m_aimShare = aimShare;
    m_iterations = iterations;
    m_distanceTolerance = distanceTolerance;
    m_angleTolerance = angleTolerance;
}

void eIkSolver::AddNode(const mOCS& world, int node)
{
    if (m_numNodes >= kMaxNodes)
    {
        m_bLastNodeIgnored = true;
        return;
    }
    m_bLastNodeIgnored = false;
    const int i = m_numNodes;
    eIkSolverNodeData& n = m_nodes[i];
    n.m_node = node;
    n.m_chainIndex = i;
    n.m_jointType = eIkSolverNodeData::kNoJoint;
    n.m_hingeAngle = 0.0f;
    n.m_bChanged = false;
    n.m_firstFrame = mOCS::Identity();
    n.m_secondFrame = mOCS::Identity();
    n.m_minLimits = mVec3::Zero();
    n.m_maxLimits = mVec3::Zero();
    n.m_worldFrame = world;
    // Stores the node relative to the one added before it, which is why nodes must arrive from the
    // base outward.
    n.m_localFrame.XformInv(world, ParentFrame(i));
    n.m_jointWorldFrame = ParentFrame(i);
    m_lastNode = node;
    ++m_numNodes;
}

void eIkSolver::SetJoint(const mOCS& first, const mOCS& second, int kind, const mVec3& minLimits,
                         const mVec3& maxLimits)
{
    if (m_numNodes == 0 || m_bLastNodeIgnored)
        return;
    const int i = m_numNodes - 1;
    eIkSolverNodeData& n = m_nodes[i];
    // The numbering of kind differs from the enum: 0 means ball-and-socket here, while kNoJoint is
    // 0 there.
    n.m_jointType = kind == 1 ? eIkSolverNodeData::kHinge
                  : kind == 0 ? eIkSolverNodeData::kBallAndSocket
                              : eIkSolverNodeData::kNoJoint;
    n.m_firstFrame = first;
    n.m_secondFrame = second;
    n.m_minLimits = minLimits;
    n.m_maxLimits = maxLimits;
    n.m_jointWorldFrame.Xform(first, ParentFrame(i));
}

// A node whose weight is not positive gets no row and is never turned by that kind of pass, though
// it still moves with its parents. Orientation and aim share one set of rows. Arrays are indexed
// by chain position, not by mesh node.
void eIkSolver::SetWeights(const float* position, const float* orientation, int)
{
    m_numPositionRows = 0;
    m_numOrientationRows = 0;
    if (m_positionShare > 0.0f)
        for (int i = 0; i < m_numNodes; ++i)
            if (position[i] > 0.0f)
            {
                eIkSolverPositionRow& row = m_positionRows[m_numPositionRows++];
                row = eIkSolverPositionRow{};
                row.m_weight = position[i];
                row.m_pNodeData = &m_nodes[i];
            }
    if (m_orientationShare + m_aimShare > 0.0f)
        for (int i = 0; i < m_numNodes; ++i)
            if (orientation[i] > 0.0f)
            {
                eIkSolverRow& row = m_orientationRows[m_numOrientationRows++];
                row = eIkSolverRow{};
                row.m_weight = orientation[i];
                row.m_pNodeData = &m_nodes[i];
            }
}

void eIkSolver::RefreshWorldFrames()
{
    // Nodes before the first changed one keep valid world frames; every node after it depends on
    // its parent, so all of those are derived again, changed or not.
    int i = 0;
    while (i < m_numNodes && !m_nodes[i].m_bChanged)
        ++i;
    for (; i < m_numNodes; ++i)
    {
        eIkSolverNodeData& n = m_nodes[i];
        const mOCS& parent = ParentFrame(i);
        n.m_worldFrame.Xform(n.m_localFrame, parent);
        n.m_jointWorldFrame.Xform(n.m_firstFrame, parent);
        n.m_bChanged = false;
    }
    // Done even when no node changed, because the refresh at the start of Solve is what first sets
    // the effector's world frame.
    if (m_numNodes > 0)
        m_targetData.m_effectorWorldFrame.Xform(m_effectorFrame, m_nodes[m_numNodes - 1].m_worldFrame);
}

void eIkSolver::ComputeCorrection()
{
    // With both goals blended in, the one with the larger share is corrected
    // (the orientation on a tie): both are worked out from the same frame.
    const bool orientation = m_orientationShare > 0.0f;
    const bool aim = m_aimShare > 0.0f;
    if (!orientation && !aim)
        return;
    eIkSolverTargetData& t = m_targetData;
    const mOCS& effector = t.m_effectorWorldFrame;
    mVec3 orientationAxis = mVec3::XAxis();
    float orientationAngle = 0.0f;
    if (orientation)
        effector.basis.GetAxisAngleTo(t.m_targetFrame.basis, &orientationAxis, &orientationAngle);
    mVec3 aimAxis = mVec3::XAxis();
    float aimAngle = 0.0f;
    if (aim)
    {
        // Aiming turns the effector's forward axis onto the direction from the effector to the aim
        // point.
        mVec3 d;
        d.Sub(t.m_aimPoint, effector.position);
        d.Normalize();
        aimAxis.MakeNormal(mVec3::Zero(), effector.basis.forward, d);
        aimAngle = ClampedACos(d.Dot(effector.basis.forward));
    }
    if (orientation && (!aim || m_orientationShare >= m_aimShare))
    {
        t.m_correctionAxis = orientationAxis;
        t.m_correctionAngle = orientationAngle;
    }
    else
    {
        t.m_correctionAxis = aimAxis;
        t.m_correctionAngle = aimAngle;
    }
}

template <class Row>
float eIkSolver::Shares(Row* rows, int count, float qualitySum)
{
    float total = 0.0f;
    for (int r = 0; r < count; ++r)
    {
        Row& row = rows[r];
        // A lower quality gives a larger share. Two rows of weight 1 with qualities 0.5 and 1 have
        // the sum 1.5, so their shares are 3 and 1.5 and they take two thirds and one third of the
        // pass. The fixed factor replaces a division by zero.
        row.m_share = row.m_weight * (row.m_quality > 0.0f ? qualitySum / row.m_quality : kZeroQualityShare);
        total += row.m_share;
    }
    return total;
}

void eIkSolver::ComputeAndApplyPositionSolutions()
{
    float q = 0.0f;
    // All rows are worked out before any is applied, and the world frames are refreshed only after
    // the last, so every row's turn is based on the same pose.
    for (int r = 0; r < m_numPositionRows; ++r)
        q += m_positionRows[r].ComputeLocalSolution(m_targetData);
    const float total = Shares(m_positionRows, m_numPositionRows, q);
    for (int r = 0; r < m_numPositionRows; ++r)
    {
        eIkSolverPositionRow& row = m_positionRows[r];
        row.ApplyFinalSolution(ParentFrame(row.m_pNodeData->m_chainIndex), total, m_positionShare);
    }
    RefreshWorldFrames();
}

void eIkSolver::ComputeAndApplyOrientationSolutions()
{
    ComputeCorrection();
    const eIkSolverTargetData& t = m_targetData;
    float q = 0.0f;
    for (int r = 0; r < m_numOrientationRows; ++r)
    {
        eIkSolverRow& row = m_orientationRows[r];
        const eIkSolverNodeData& n = *row.m_pNodeData;
        if (n.m_jointType == eIkSolverNodeData::kHinge)
        {
            row.m_axis = n.m_jointWorldFrame.basis.right;
            // A hinge takes only the part of the correction along its axis: 40 degrees about an
            // axis whose dot product with the hinge's is 0.5 gives 20.
            row.m_angle = t.m_correctionAngle * t.m_correctionAxis.Dot(row.m_axis);
        }
        else
        {
            row.m_axis = t.m_correctionAxis;
            row.m_angle = t.m_correctionAngle;
        }
        // The quality is the effector's distance from the turn axis through the node. As Shares
        // favours low quality, nodes whose turn moves the effector least do most of the orienting,
        // which disturbs the position goal less.
        mVec3 lever;
        lever.Sub(t.m_effectorWorldFrame.position, n.m_worldFrame.position);
        mVec3 c;
        c.Cross(row.m_axis, lever);
        row.m_quality = c.Length();
        q += row.m_quality;
    }
    const float total = Shares(m_orientationRows, m_numOrientationRows, q);
    for (int r = 0; r < m_numOrientationRows; ++r)
    {
        eIkSolverRow& row = m_orientationRows[r];
        row.ApplyFinalSolution(ParentFrame(row.m_pNodeData->m_chainIndex), total, m_orientationShare + m_aimShare);
    }
    RefreshWorldFrames();
}

void eIkSolver::Solve()
{
    for (int i = 0; i < m_numNodes; ++i)
    {
        eIkSolverNodeData& n = m_nodes[i];
        if (n.m_jointType != eIkSolverNodeData::kHinge)
            continue;
        // Alignment comes before the measurement, as the angle between the up axes is read about
        // the hinge axis.
        n.AlignHingeAxis();
        const mVec3& u = n.m_firstFrame.basis.up;
        mVec3 v;
        v.Xform(n.m_secondFrame.basis.up, n.m_localFrame.basis);
        const mVec3& a = n.m_firstFrame.basis.right;
        mVec3 c;
        c.Cross(u, v);
        n.m_hingeAngle = Degrees(std::atan2(c.Dot(a), u.Dot(v)));
    }
    RefreshWorldFrames();

    const bool position = m_positionShare > 0.0f;
    const bool orientation = m_orientationShare > 0.0f || m_aimShare > 0.0f;
    m_iterationsRun = 0;
    for (int it = 0; it < m_iterations; ++it)
    {
        ++m_iterationsRun;
        if (position)
            ComputeAndApplyPositionSolutions();
        if (orientation)
            ComputeAndApplyOrientationSolutions();
        bool converged = true;
        if (position)
        {
            m_distance = m_targetData.m_effectorWorldFrame.position.Distance(m_targetData.m_targetFrame.position);
            if (m_distance > m_distanceTolerance)
                converged = false;
        }
        if (orientation)
        {
            // The pass has just turned the chain, so the correction is worked out again to measure
            // what is left.
            ComputeCorrection();
            m_angle = mAbs(m_targetData.m_correctionAngle);
            if (m_angle > m_angleTolerance)
                converged = false;
        }
        if (converged)
            break;
    }
}

void eIkSolver::ApplyFinalLocalToWorlds(const eAnimationClipKey* keys, float weight, mOCS* frames)
{
    // Written as a negated test so that a NaN weight also returns without writing.
    if (!(weight > 0.0f))
        return;
    for (int i = 0; i < m_numNodes; ++i)
    {
        eIkSolverNodeData& n = m_nodes[i];
        // Blending rewrites the node's local and world frames from the base outward, so each
        // ParentFrame(i) is already the blended one. At weight 0.25 a solution 40 degrees from the
        // key ends 10 degrees from it. The keys are not read at weight 1 or more.
        if (weight < 1.0f)
        {
            const eAnimationClipKey& key = keys[n.m_node];
            mQuat solved;
            n.m_localFrame.basis.GetQuat(&solved);
            mQuat q;
            q.Slerp(key.rotation, solved, weight);
            n.m_localFrame.basis.SetQuat(q);
            n.m_localFrame.position = key.position;
            n.m_worldFrame.Xform(n.m_localFrame, ParentFrame(i));
        }
        frames[n.m_node] = n.m_worldFrame;
    }
}
