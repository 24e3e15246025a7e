/*
 * Holds two frames together at a point and limits how far the Z axis of one may swing from, and
 * twist about, that of the other. ComputeJointState turns the frames into angles (degrees) and
 * speeds in an array of values, and AddConstraints reads the angles back to build solver rows, so
 * the values must be computed first and from the same frames. Both take their swing axis from
 * SwingAxis, so a row acts about the axis its angle was measured around. Read accepts several
 * block versions and changes the joint only on success.
 */
#include "engine/physics/eBallSocketJoint.h"

#include "core/cReadBlock.h"
#include "engine/physics/eJointState.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/world/eStoredFrame.h"

#include <cmath>

C_REFLECTED_TYPE(eBallSocketJoint, "BallSocketJoint", 0x2DB, &eBallSocketJoint::New, nullptr, nullptr, 0)

namespace
{
// The narrowest soft zone, in degrees, that still counts; it keeps the divisions by the zone's
// width away from zero.
constexpr float kSoftZoneEpsilon = 0.00001f;

// Bytes of the block after the joint's block, by version.
unsigned FieldBytes(uint32_t version)
{
    if (version == 1)
        return 4 * 4 + 4;
    if (version == 2)
        return 6 * 4 + 4 + 4;
    if (version == 3)
        return 12 * 4 + 2 * 4 + 4 + 4;
    // Reached for the newest layout: 18 + 12 floats and two more values, 128 bytes. Read rejects
    // unknown versions before it asks for this size.
    return 18 * 4 + 12 * 4 + 4 + 4;
}

float Degrees(float radians)
{
    return radians * eJoint::kDegreesPerRadian;
}

// The signed angle from u to v about the axis.
float AngleAbout(const mVec3& u, const mVec3& v, const mVec3& axis)
{
    // The cross product gives the sine and the dot product the cosine, both scaled by the lengths
    // of u and v, so only the axis has to be of unit length. From X to Y about Z is atan2(1, 0),
    // 90 degrees; from Y to X it is -90.
    mVec3 c;
    c.Cross(u, v);
    return Degrees(std::atan2(c.Dot(axis), u.Dot(v)));
}

// The cone radius in the swing direction (cx, cy) for an upper and a lower
// vector of limits.
float ConeRadius(float cx, float cy, const mVec3& upper, const mVec3& lower)
{
    // A lean along X is a turn about Y, so cx takes the y limits and cy the x limits. With cx =
    // 0.6, cy = -0.8, upper.y = 50 and lower.x = -50 the parts are 30 and 40, and the radius is
    // 50.
    const float x = mAbs(cx) * (cx > 0.0f ? upper.y : -lower.y);
    const float y = mAbs(cy) * (cy > 0.0f ? upper.x : -lower.x);
    return mSqrt(x * x + y * y);
}

// The same for factors, which carry no sign to flip.
float FactorRadius(float cx, float cy, const mVec3& upper, const mVec3& lower)
{
    const float x = mAbs(cx) * (cx > 0.0f ? upper.y : lower.y);
    const float y = mAbs(cy) * (cy > 0.0f ? upper.x : lower.x);
    return mSqrt(x * x + y * y);
}
} // namespace

bool eBallSocketJoint::Read(cFile& file, cMemPool* pool)
{
    // Read into a copy, so that a block that fails part-way changes nothing.
    cReadBlock block(file, kVersion, true);
    const uint32_t version = block.GetVersion();
    eBallSocketJoint read;
    // Starting from the present values lets fields that an older version does not store keep them,
    // such as the soft limits in versions 1 and 2.
    read.AssignCopy(this);
    // The order matters: the joint's own block has to be consumed before the remaining bytes can
    // be compared with the size of the fields after it.
    if (!block.IsVersionKnown(kVersion) || !read.eJoint::Read(file, pool) || block.GetRemaining() < FieldBytes(version))
    {
        block.Skip();
        return false;
    }
    if (version <= 2)
    {
        // These versions store lower and upper in pairs per axis, not as whole vectors; version 1
        // has no twist pair.
        block.Read(read.m_lower.x);
        block.Read(read.m_upper.x);
        block.Read(read.m_lower.y);
        block.Read(read.m_upper.y);
        if (version == 2)
        {
            block.Read(read.m_lower.z);
            block.Read(read.m_upper.z);
        }
    }
    else
    {
        eStoredFrame::ReadVec3(block, read.m_lower);
        eStoredFrame::ReadVec3(block, read.m_upper);
        eStoredFrame::ReadVec3(block, read.m_softLower);
        eStoredFrame::ReadVec3(block, read.m_softUpper);
        if (version == 3)
        {
            float speed = 0.0f, strength = 0.0f;
            block.Read(speed);
            block.Read(strength);
            // Version 3 has a single speed and strength, which serve for every axis and both
            // directions.
            read.m_lowerSpeeds = read.m_upperSpeeds = mVec3(speed, speed, speed);
            read.m_lowerStrengths = read.m_upperStrengths = mVec3(strength, strength, strength);
        }
        else
        {
            eStoredFrame::ReadVec3(block, read.m_lowerSpeeds);
            eStoredFrame::ReadVec3(block, read.m_upperSpeeds);
            eStoredFrame::ReadVec3(block, read.m_lowerStrengths);
            eStoredFrame::ReadVec3(block, read.m_upperStrengths);
            eStoredFrame::ReadVec3(block, read.m_spare1);
            eStoredFrame::ReadVec3(block, read.m_spare2);
        }
    }
    ReadFrictionAndStiffness(block, version, &read.m_friction, &read.m_stiffness);
    AssignCopy(&read);
    return true;
}

void eBallSocketJoint::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    eJoint::AssignCopy(source);
    const eBallSocketJoint& j = *static_cast<const eBallSocketJoint*>(source);
    m_lower = j.m_lower;
    m_upper = j.m_upper;
    m_spare1 = j.m_spare1;
    m_spare2 = j.m_spare2;
    m_softLower = j.m_softLower;
    m_softUpper = j.m_softUpper;
    m_lowerSpeeds = j.m_lowerSpeeds;
    m_upperSpeeds = j.m_upperSpeeds;
    m_lowerStrengths = j.m_lowerStrengths;
    m_upperStrengths = j.m_upperStrengths;
    m_stiffness = j.m_stiffness;
    m_friction = j.m_friction;
}

int eBallSocketJoint::GetConstraintRows() const
{
    // Without a lock this is an upper limit: each kind of limit is counted as three rows, but
    // AddConstraints adds two. With everything on, 12 are counted and 10 used.
    int rows = 3;
    if (m_flags & kFlagHardLimits)
        rows += 3;
    if (m_flags & kFlagSoftLimits)
        rows += 3;
    if (m_friction != 0.0f)
        rows += 3;
    return rows;
}

mVec3 eBallSocketJoint::SwingAxis(const mOCS& p, const mOCS& q)
{
    mVec3 s;
    s.Cross(p.basis.up, q.basis.up);
    // Parallel or opposite Z axes have no cross product; Q's X axis stands in because it is still
    // perpendicular to Q.Z.
    if (s.Normalize() == 0.0f)
        s = q.basis.right;
    return s;
}

void eBallSocketJoint::ComputeJointState(cArray<float>& values, const eRigidBodyState* a, const eRigidBodyState* b,
                                         const mOCS& worldA, const mOCS& worldB, bool locked, bool capture) const
{
    const mOCS *p, *q;
    GetFrames(b, worldA, worldB, &p, &q);
    const mVec3& pz = p->basis.up;
    const mVec3& qz = q->basis.up;
    const mVec3 s = SwingAxis(*p, *q);
    // Rounding can take the dot product of two unit vectors just past 1, where acos gives NaN.
    const float swing = Degrees(std::acos(mClamp(pz.Dot(qz), -1.0f, 1.0f)));
    eJointSetValue(values, kSwing, swing);
    eJointSetValue(values, 1, 0.0f);

    const mVec3 w = RelativeAngularVelocity(a, b);
    mVec3 cross;
    cross.Cross(qz, s);
    eJointSetValue(values, kSwingSpeed, s.Dot(w));
    eJointSetValue(values, kCrossSpeed, cross.Dot(w));
    eJointSetValue(values, kTwistSpeed, qz.Dot(w));

    // Swinging P's X axis by the swing angle brings P.Z onto Q.Z; what is
    // left between the X axes is the twist.
    mBasis turn;
    turn.SetAxisAngle(s, swing);
    mVec3 px;
    px.Xform(p->basis.right, turn);
    eJointSetValue(values, kTwist, AngleAbout(px, q->basis.right, qz));

    // Unless the joint is locked these stay zero, and a capture in the same call starts from those
    // zeros.
    float lock[3] = {0.0f, 0.0f, 0.0f};
    if (locked)
    {
        lock[0] = AngleAbout(pz, qz, p->basis.right);
        lock[1] = AngleAbout(pz, qz, p->basis.forward);
        lock[2] = AngleAbout(p->basis.forward, q->basis.forward, pz);
    }
    for (int i = 0; i < 3; ++i)
        eJointSetValue(values, kLockAngles + i, lock[i]);
    if (capture)
    {
        // The live angles are stored before this clamp, so a joint locked beyond a limit is drawn
        // back to it: a twist of 50 with upper.z = 30 captures 30 and leaves AddConstraints an
        // error of 20. The x limits swap and change sign because a lean towards P's forward axis,
        // which upper.x bounds, is a negative turn about its right axis.
        if (m_flags & kFlagHardLimits)
        {
            lock[0] = mMin(mMax(lock[0], -m_upper.x), -m_lower.x);
            lock[1] = mMin(mMax(lock[1], m_lower.y), m_upper.y);
            lock[2] = mMin(mMax(lock[2], m_lower.z), m_upper.z);
        }
        for (int i = 0; i < 3; ++i)
            eJointSetValue(values, kLockCaptured + i, lock[i]);
    }
}

void eBallSocketJoint::AddConstraints(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b,
                                      eJointState* state, float dt) const
{
    const mOCS *p, *q;
    GetFrames(b, state->m_worldFrameA, state->m_worldFrameB, &p, &q);
    const mVec3& pA = state->m_worldFrameA.position;
    const mVec3& pB = state->m_worldFrameB.position;
    const mVec3 axes[3] = {p->basis.right, p->basis.forward, p->basis.up};
    for (int i = 0; i < 3; ++i)
        AddLinearRow(solver, a, b, pA, pB, axes[i], dt, state, i);

    const cArray<float>& values = state->m_values;
    // Without B the angles are measured from the anchor to A, so every
    // excess is turned round.
    const float side = b ? 1.0f : -1.0f;
    // A lock replaces limits and friction: three rows hold the angles at their captured values.
    if (state->m_locked)
    {
        for (int i = 0; i < 3; ++i)
        {
            const float x = eJointValue(values, kLockAngles + i) - eJointValue(values, kLockCaptured + i);
            AddLimitRow(solver, a, b, axes[i], side * x, m_stiffness, dt, state, 3 + i);
        }
        return;
    }

    const mVec3& qz = q->basis.up;
    const mVec3 s = SwingAxis(*p, *q);
    const float swing = eJointValue(values, kSwing);
    const float twist = eJointValue(values, kTwist);
    // The direction in which Q.Z leans, in P's XY plane. With no lean there is nothing to
    // normalize, and X is taken so that the radius stays defined.
    float cx = qz.Dot(p->basis.right), cy = qz.Dot(p->basis.forward);
    const float length = mSqrt(cx * cx + cy * cy);
    if (length > 0.0f)
    {
        cx /= length;
        cy /= length;
    }
    else
    {
        cx = 1.0f;
        cy = 0.0f;
    }
    const float radius = ConeRadius(cx, cy, m_upper, m_lower);

    int n = 3;
    if (m_flags & kFlagHardLimits)
    {
        // Swing comes from acos and is never negative, so only the upper side can be exceeded. The
        // row is added even when the excess is 0.
        AddLimitRow(solver, a, b, s, side * (swing > radius ? swing - radius : 0.0f), m_stiffness, dt, state, 3);
        float x = 0.0f;
        if (twist < m_lower.z)
            x = twist - m_lower.z;
        else if (twist > m_upper.z)
            x = twist - m_upper.z;
        AddLimitRow(solver, a, b, qz, side * x, m_stiffness, dt, state, 4);
        n = 5;
    }
    if (m_flags & kFlagSoftLimits)
    {
        // The fraction is 0 at the soft radius and 1 at the hard one: with 30 and 50, a swing of
        // 40 gives 0.5. It is not capped, so 60 gives 1.5.
        const float softRadius = ConeRadius(cx, cy, m_softUpper, m_softLower);
        const float speed = FactorRadius(cx, cy, m_upperSpeeds, m_lowerSpeeds);
        const float strength = FactorRadius(cx, cy, m_upperStrengths, m_lowerStrengths);
        float c = 0.0f;
        if (radius - softRadius > kSoftZoneEpsilon && swing > softRadius)
            c = (swing - softRadius) / (radius - softRadius);
        AddSoftRow(solver, a, b, s, side * c, speed, strength, dt, state, n++);

        c = 0.0f;
        float twistSpeed = 0.0f, twistStrength = 0.0f;
        // Below the soft range the fraction is negative, which gives the row its direction: soft
        // -20, hard -40 and twist -30 make -0.5. Between the soft limits fraction, speed and
        // strength are all 0.
        if (m_softLower.z - m_lower.z > kSoftZoneEpsilon && twist < m_softLower.z)
        {
            c = (twist - m_softLower.z) / (m_softLower.z - m_lower.z);
            twistSpeed = m_lowerSpeeds.z;
            twistStrength = m_lowerStrengths.z;
        }
        else if (m_upper.z - m_softUpper.z > kSoftZoneEpsilon && twist > m_softUpper.z)
        {
            c = (twist - m_softUpper.z) / (m_upper.z - m_softUpper.z);
            twistSpeed = m_upperSpeeds.z;
            twistStrength = m_upperStrengths.z;
        }
        AddSoftRow(solver, a, b, qz, side * c, twistSpeed, twistStrength, dt, state, n++);
    }
    if (m_friction > 0.0f)
    {
        // Friction acts about the same three perpendicular axes along which ComputeJointState
        // splits the relative speed; its rows follow the last index used.
        mVec3 cross;
        cross.Cross(qz, s);
        AddFrictionRow(solver, a, b, s, m_friction, dt, state, n);
        AddFrictionRow(solver, a, b, cross, m_friction, dt, state, n + 1);
        AddFrictionRow(solver, a, b, qz, m_friction, dt, state, n + 2);
    }
}
