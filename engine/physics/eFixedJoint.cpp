/*
 * Loads a fixed joint and holds its two frames together with seven linear rows per step: three pin
 * the origins, and four act on points set off along the X and Y axes to stop any turning.
 */
#include "engine/physics/eFixedJoint.h"

#include "core/cReadBlock.h"
#include "engine/physics/eJointState.h"

C_REFLECTED_TYPE(eFixedJoint, "FixedJoint", 0x2E4, &eFixedJoint::New, nullptr, nullptr, 0)

bool eFixedJoint::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    eFixedJoint read;
    // Reading goes into a temporary that starts as a copy of this joint, so a failed read leaves
    // the joint as it was.
    read.AssignCopy(this);
    if (!block.IsVersionKnown(kVersion) || !read.eJoint::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    AssignCopy(&read);
    return true;
}

void eFixedJoint::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    eJoint::AssignCopy(source);
}

void eFixedJoint::AddConstraints(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b,
                                 eJointState* state, float dt) const
{
    const mOCS& fa = state->m_worldFrameA;
    const mOCS& fb = state->m_worldFrameB;
    AddLinearRow(solver, a, b, fa.position, fb.position, fa.basis.right, dt, state, 0);
    AddLinearRow(solver, a, b, fa.position, fb.position, fa.basis.forward, dt, state, 1);
    AddLinearRow(solver, a, b, fa.position, fb.position, fa.basis.up, dt, state, 2);
    // Points one unit along X, then along Y, hold the axes aligned.
    mVec3 tipA, tipB;
    tipA.Add(fa.position, fa.basis.right);
    tipB.Add(fb.position, fb.basis.right);
    // No row runs along the tip's own axis: with the origins pinned, a small turn moves the tip
    // only sideways. The last argument numbers the accumulator entry, so the indices 0 to 6 must
    // stay within GetConstraintRows.
    AddLinearRow(solver, a, b, tipA, tipB, fa.basis.up, dt, state, 3);
    AddLinearRow(solver, a, b, tipA, tipB, fa.basis.forward, dt, state, 4);
    tipA.Add(fa.position, fa.basis.forward);
    tipB.Add(fb.position, fb.basis.forward);
    AddLinearRow(solver, a, b, tipA, tipB, fa.basis.up, dt, state, 5);
    AddLinearRow(solver, a, b, tipA, tipB, fa.basis.right, dt, state, 6);
}
