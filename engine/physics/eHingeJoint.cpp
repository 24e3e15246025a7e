/*
 * Loads a hinge, measures its angle and speed, and adds the rows that leave it one free axis.
 * ComputeJointState stores its results in the joint state's values, and AddConstraints reads the
 * angle back from there, so the measurement has to come first. Five rows are fixed; the limit or
 * lock, soft limit and friction rows follow in that order, each taking the next accumulator index.
 */
#include "engine/physics/eHingeJoint.h"

#include "core/cReadBlock.h"
#include "engine/physics/eJointState.h"
#include "engine/physics/eRigidBodyState.h"

#include <cmath>

C_REFLECTED_TYPE(eHingeJoint, "HingeJoint", 0x2DC, &eHingeJoint::New, nullptr, nullptr, 0)

namespace
{
// Soft zones no wider than this are left out, which also keeps their width from being a zero
// divisor.
constexpr float kSoftZoneEpsilon = 0.00001f;

// Bytes after the base joint's data. Version 1 has the two limits and the friction; 2 adds the
// stiffness; 3 adds two soft limits with one speed and one strength; 4 has a speed and strength
// per side and two spare values.
unsigned FieldBytes(uint32_t version)
{
    if (version == 1)
        return 3 * 4;
    if (version == 2)
        return 4 * 4;
    if (version == 3)
        return 8 * 4;
    return 12 * 4;
}
} // namespace

bool eHingeJoint::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const uint32_t version = block.GetVersion();
    eHingeJoint read;
    read.AssignCopy(this);
    // The order of the tests matters: the base joint is read before the remaining bytes are
    // compared with this class's own fields.
    if (!block.IsVersionKnown(kVersion) || !read.eJoint::Read(file, pool) || block.GetRemaining() < FieldBytes(version))
    {
        block.Skip();
        return false;
    }
    block.Read(read.m_minimum);
    block.Read(read.m_maximum);
    if (version >= 3)
    {
        block.Read(read.m_softMinimum);
        block.Read(read.m_softMaximum);
        if (version == 3)
        {
            float speed = 0.0f, strength = 0.0f;
            block.Read(speed);
            block.Read(strength);
            read.m_lowerSpeed = read.m_upperSpeed = speed;
            read.m_lowerStrength = read.m_upperStrength = strength;
        }
        else
        {
            block.Read(read.m_lowerSpeed);
            block.Read(read.m_upperSpeed);
            block.Read(read.m_lowerStrength);
            block.Read(read.m_upperStrength);
            block.Read(read.m_spare1);
            block.Read(read.m_spare2);
        }
    }
    ReadFrictionAndStiffness(block, version, &read.m_friction, &read.m_stiffness);
    AssignCopy(&read);
    return true;
}

void eHingeJoint::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    eJoint::AssignCopy(source);
    const eHingeJoint& j = *static_cast<const eHingeJoint*>(source);
    m_minimum = j.m_minimum;
    m_maximum = j.m_maximum;
    m_spare1 = j.m_spare1;
    m_spare2 = j.m_spare2;
    m_softMinimum = j.m_softMinimum;
    m_softMaximum = j.m_softMaximum;
    m_lowerSpeed = j.m_lowerSpeed;
    m_upperSpeed = j.m_upperSpeed;
    m_lowerStrength = j.m_lowerStrength;
    m_upperStrength = j.m_upperStrength;
    m_stiffness = j.m_stiffness;
    m_friction = j.m_friction;
}

// Has to agree with the optional rows of AddConstraints. A lock without hard limits uses a sixth
// row that is not counted here; GetAccumulatorCount makes room for it.
int eHingeJoint::GetConstraintRows() const
{
    int rows = 5;
    if (m_flags & kFlagHardLimits)
        ++rows;
    if (m_flags & kFlagSoftLimits)
        ++rows;
    if (m_friction > 0.0f)
        ++rows;
    return rows;
}

void eHingeJoint::ComputeJointState(cArray<float>& values, const eRigidBodyState* a, const eRigidBodyState* b,
                                    const mOCS& worldA, const mOCS& worldB, bool, bool capture) const
{
    const mOCS *p, *q;
    GetFrames(b, worldA, worldB, &p, &q);
    mVec3 c;
    c.Cross(p->basis.up, q->basis.up);
    // Signed angle about p's X axis between the two up axes: the cross product gives the sine and
    // the dot product the cosine, so 0.5 and 0.866 make 30 degrees.
    const float angle = std::atan2(c.Dot(p->basis.right), p->basis.up.Dot(q->basis.up)) * kDegreesPerRadian;
    eJointSetValue(values, kAngle, angle);
    if (capture)
    {
        float captured = angle;
        // The lock angle is pulled into the allowed range. With a minimum of -10 and a maximum of
        // 60 the range is -60 to 10, so a hinge caught at 20 locks at 10.
        if (m_flags & kFlagHardLimits)
            captured = mMin(mMax(captured, -m_maximum), -m_minimum);
        eJointSetValue(values, kCaptured, captured);
    }
    eJointSetValue(values, kSpeed, p->basis.right.Dot(RelativeAngularVelocity(a, b)));
}

void eHingeJoint::AddConstraints(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b,
                                 eJointState* state, float dt) const
{
    const mOCS *p, *q;
    GetFrames(b, state->m_worldFrameA, state->m_worldFrameB, &p, &q);
    const mOCS& fa = state->m_worldFrameA;
    const mOCS& fb = state->m_worldFrameB;
    const mVec3& axis = p->basis.right;
    AddLinearRow(solver, a, b, fa.position, fb.position, axis, dt, state, 0);
    AddLinearRow(solver, a, b, fa.position, fb.position, p->basis.forward, dt, state, 1);
    AddLinearRow(solver, a, b, fa.position, fb.position, p->basis.up, dt, state, 2);
    // The points one unit along each frame's X axis keep the axes together.
    mVec3 tipA, tipB;
    tipA.Add(fa.position, fa.basis.right);
    tipB.Add(fb.position, fb.basis.right);
    AddLinearRow(solver, a, b, tipA, tipB, p->basis.up, dt, state, 3);
    AddLinearRow(solver, a, b, tipA, tipB, p->basis.forward, dt, state, 4);

    const float angle = eJointValue(state->m_values, kAngle);
    // Without a second body GetFrames swaps the frames, which reverses the sign of the angle; side
    // turns the excess back to fit the row's axis.
    const float side = b ? 1.0f : -1.0f;
    const bool locked = state->m_locked;
    int n = 5;
    if ((m_flags & kFlagHardLimits) || locked)
    {
        // Degrees outside the range, zero inside it. With limits of -45 and 45 an angle of 50
        // gives 5 and one of -50 gives -5. A lock measures from the captured angle instead.
        float x = 0.0f;
        if (locked)
            x = angle - eJointValue(state->m_values, kCaptured);
        else if (angle < -m_maximum)
            x = angle + m_maximum;
        else if (angle > -m_minimum)
            x = angle + m_minimum;
        AddLimitRow(solver, a, b, axis, side * x, m_stiffness, dt, state, n++);
    }
    // The lock row already holds the one free axis, so soft limits and friction are left out.
    if (locked)
        return;
    if (m_flags & kFlagSoftLimits)
    {
        // c is how deep the angle lies in a soft zone, signed by the side. With a maximum of 45
        // and a soft maximum of 35, an angle of -40 gives (-40 + 35) / 10 = -0.5. Beyond the hard
        // limit it is clamped to 1 in size.
        float c = 0.0f, speed = 0.0f, strength = 0.0f;
        if (m_maximum - m_softMaximum > kSoftZoneEpsilon && angle < -m_softMaximum)
        {
            c = (angle + m_softMaximum) / (m_maximum - m_softMaximum);
            speed = m_upperSpeed;
            strength = m_upperStrength;
        }
        else if (m_softMinimum - m_minimum > kSoftZoneEpsilon && angle > -m_softMinimum)
        {
            c = (angle + m_softMinimum) / (m_softMinimum - m_minimum);
            speed = m_lowerSpeed;
            strength = m_lowerStrength;
        }
        c = mClamp(side * c, -1.0f, 1.0f);
        AddSoftRow(solver, a, b, axis, c, speed, strength, dt, state, n++);
    }
    if (m_friction > 0.0f)
        AddFrictionRow(solver, a, b, axis, m_friction, dt, state, n);
}
