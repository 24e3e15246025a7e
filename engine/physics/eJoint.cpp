/*
 * Holds what the joint types share: loading and copying the common fields, creating the per-model
 * joint state, and helpers that turn a joint's measurements into solver rows. Each row helper
 * takes an index into the state's accumulators, through which a row's impulse is kept. Rows that
 * are idle in a step clear their entry instead of adding a constraint.
 */
#include "engine/physics/eJoint.h"

#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/eJointState.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/world/eStoredFrame.h"

C_REFLECTED_TYPE(eJoint, "Joint", 0x2DA, nullptr, nullptr, nullptr, 0)

namespace
{
// Bytes of the block after the name: two indices, two frames, the flags.
constexpr unsigned kFixedFieldBytes = 4 + 4 + 2 * eStoredFrame::kSize + 4;
// Entries a lock uses: a ball-and-socket joint's three lock rows follow its
// three linear rows, a hinge's one follows its five.
constexpr int kLockedBallSocketEntries = 6;
// A hinge with no limits and no friction counts five rows, yet its lock row uses index 5, the
// sixth entry.
constexpr int kLockedHingeEntries = 6;
constexpr float kFramesPerSecond = 60.0f;
} // namespace

bool eJoint::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion, true);
    cName name;
    // Everything that can fail is tested before the first member is written, so a rejected block
    // changes nothing. m_kind is not in the data; the constructors of the joint types set it.
    if (!block.IsVersionKnown(kVersion) || !name.Read(block) || block.GetRemaining() < kFixedFieldBytes)
    {
        block.Skip();
        return false;
    }
    m_name = name;
    block.Read(m_colliderA);
    block.Read(m_colliderB);
    eStoredFrame::Read(block, m_localFrameA);
    eStoredFrame::Read(block, m_localFrameB);
    block.Read(m_flags);
    return true;
}

void eJoint::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const eJoint& j = *static_cast<const eJoint*>(source);
    m_name = j.m_name;
    m_colliderA = j.m_colliderA;
    m_colliderB = j.m_colliderB;
    m_localFrameA = j.m_localFrameA;
    m_localFrameB = j.m_localFrameB;
    m_flags = j.m_flags;
    m_kind = j.m_kind;
}

const cType* eJoint::GetInstanceType() const
{
    return eJointState::Type();
}

int eJoint::GetAccumulatorCount() const
{
    const int rows = GetConstraintRows();
    if (m_kind == kBallSocket)
        return mMax(rows, kLockedBallSocketEntries);
    if (m_kind == kHinge)
        return mMax(rows, kLockedHingeEntries);
    return rows;
}

// Makes *slot hold a freshly reset state for the joint. A state that already belongs to this joint
// is reused, and one of another joint is deleted first. The slot stays null if no state of the
// right type can be made, so callers must allow for that.
void eJoint::CreateJointStateInstance(cMemPool* pool, eDynamicModel* model, const eJoint* joint, eJointState** slot)
{
    if (*slot && (*slot)->m_pJoint != joint)
    {
        delete *slot;
        *slot = nullptr;
    }
    if (!*slot)
    {
        const cType* type = joint->GetInstanceType();
        cBase* made = type ? type->New(pool, model) : nullptr;
        if (made && made->IsA(eJointState::Type()))
            *slot = static_cast<eJointState*>(made);
        else
            delete made;
    }
    if (*slot)
    {
        (*slot)->m_pJoint = joint;
        (*slot)->Reset(pool, true);
    }
}

// Null when the state has no entry i; ClearAccumulator then does nothing, and the row helpers pass
// the null on to the solver.
float* eJoint::Accumulator(eJointState* state, int i)
{
    return i < state->m_accumulators.GetSize() ? &state->m_accumulators[i] : nullptr;
}

void eJoint::ClearAccumulator(eJointState* state, int i)
{
    if (float* entry = Accumulator(state, i))
        *entry = 0.0f;
}

void eJoint::AddLimitRow(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b, const mVec3& axis,
                         float excess, float stiffness, float dt, eJointState* state, int i)
{
    if (excess == 0.0f)
    {
        // Drops the impulse of the last violation, so that the next one does not start from it.
        ClearAccumulator(state, i);
        return;
    }
    const mVec3 zero = mVec3::Zero();
    solver->AddJointAngularLimitConstraint(a, b, axis, zero, zero, excess, stiffness, dt, Accumulator(state, i), 0);
}

namespace
{
// Adds a row that acts on rotation only, which is why the linear parts are zero. The limit is an
// impulse, so callers multiply their strength by dt.
void AddAngularRow(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b, const mVec3& axis,
                   float target, float limit, uint16_t mode, float* accumulator)
{
    float effectiveMass;
    mVec3 angularA, angularB;
    eConstraintSolver::GetAngularJacobians(a, b, axis, &effectiveMass, &angularA, &angularB, 0, mVec3::One(),
                                           mVec3::One());
    const mVec3 zero = mVec3::Zero();
    solver->AddConstraint(axis, target, effectiveMass, 0.0f, limit, accumulator, nullptr, mode,
                          eSolverRow::kTypeAngular, a, b, zero, zero, angularA, angularB, zero, zero);
}
} // namespace

void eJoint::AddSoftRow(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b, const mVec3& axis,
                        float c, float speed, float strength, float dt, eJointState* state, int i)
{
    if (c == 0.0f)
    {
        ClearAccumulator(state, i);
        return;
    }
    // Both the target speed and the strength grow with the depth c. With c = -0.5, speed 2,
    // strength 10 and dt 0.02 the target is -1 and the impulse limit 0.1; the sign of c picks the
    // side the limit is on.
    AddAngularRow(solver, a, b, axis, c * speed, mAbs(c * strength) * dt,
                  c > 0.0f ? eSolverRow::kModePositiveLimit : eSolverRow::kModeNegativeLimit, Accumulator(state, i));
}

void eJoint::AddFrictionRow(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b, const mVec3& axis,
                            float friction, float dt, eJointState* state, int i)
{
    mVec3 w = a->m_angularVelocity;
    if (b)
        w.Sub(b->m_angularVelocity);
    // Friction aims at zero speed and may only act against the present turning, so the sign of the
    // turning picks the limited side. Without a second body the other side counts as still.
    const float turning = axis.Dot(w);
    AddAngularRow(solver, a, b, axis, 0.0f, friction * dt,
                  turning > 0.0f ? eSolverRow::kModeNegativeLimit : eSolverRow::kModePositiveLimit,
                  Accumulator(state, i));
}

void eJoint::GetFrames(const eRigidBodyState* b, const mOCS& worldA, const mOCS& worldB, const mOCS** p,
                       const mOCS** q)
{
    *p = b ? &worldA : &worldB;
    *q = b ? &worldB : &worldA;
}

// Gives the velocity of the side that GetFrames calls p minus that of q. Without b, p is the still
// side, hence 0 minus a's velocity.
mVec3 eJoint::RelativeAngularVelocity(const eRigidBodyState* a, const eRigidBodyState* b)
{
    mVec3 w;
    if (b)
        w.Sub(a->m_angularVelocity, b->m_angularVelocity);
    else
        w.Scale(a->m_angularVelocity, -1.0f);
    return w;
}

void eJoint::AddLinearRow(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b, const mVec3& pointA,
                          const mVec3& pointB, const mVec3& axis, float dt, eJointState* state, int i)
{
    solver->AddJointLinearConstraint(a, b, pointA, pointB, axis, dt, Accumulator(state, i), 0, true);
}

void eJoint::ReadFrictionAndStiffness(cReadBlock& block, uint32_t version, float* friction, float* stiffness)
{
    block.Read(*friction);
    // Up to version 3 friction is stored per frame of 1/60 second, while AddFrictionRow multiplies
    // by dt. A stored 2 becomes 120, and a step of 1/60 gives 2 again.
    if (version <= 3)
        *friction *= kFramesPerSecond;
    // Version 1 has no stiffness, so the caller's value stays.
    if (version >= 2)
        block.Read(*stiffness);
}
