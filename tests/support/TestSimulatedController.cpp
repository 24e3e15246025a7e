#include "tests/support/TestSimulatedController.h"

#include "engine/collision/eShape.h"
#include "engine/physics/eJoint.h"
#include "engine/physics/eJointState.h"
#include "engine/physics/eRigidBodyState.h"

TestSimulatedController::TestSimulatedController(eRigidBodyState* bodies, int count, Log* log, bool sleeping)
    : m_forces(count, mVec3::Zero()), m_constantForces(count, mVec3::Zero()), m_log(log), m_states(count)
{
    for (int i = 0; i < count; ++i)
    {
        m_states[i].m_pRigidBody = &bodies[i];
        bodies[i].m_pController = this;
        bodies[i].m_stateIndex = static_cast<uint8_t>(i);
    }
    if (sleeping)
        m_nPhysicsFlags |= kFlagSleeping;
}

eSimulatedState* TestSimulatedController::GetState(int i) const
{
    return i >= 0 && i < static_cast<int>(m_states.size()) ? &m_states[i] : nullptr;
}

void TestSimulatedController::AddExternalForces(float dt, float gravity)
{
    Record(kAddExternalForces, dt);
    for (size_t i = 0; i < m_states.size(); ++i)
    {
        const eRigidBodyState& body = *m_states[i].m_pRigidBody;
        if (!body.GetsPhysicsIntegration() || !body.m_pShape)
            continue;
        m_forces[i].Add(m_constantForces[i]);
        m_forces[i].z -= gravity * body.m_pShape->m_mass;
    }
}

void TestSimulatedController::IntegrateVelocity(float dt)
{
    Record(kIntegrateVelocity, dt);
    for (size_t i = 0; i < m_states.size(); ++i)
    {
        eRigidBodyState& body = *m_states[i].m_pRigidBody;
        if (!body.GetsPhysicsIntegration() || !body.m_pShape)
            continue;
        const eShape& shape = *body.m_pShape;
        body.m_linearVelocity.Scale(shape.m_linearVelocityScale);
        body.m_angularVelocity.Scale(shape.m_angularVelocityScale);
        body.m_linearVelocity.AddScaled(m_forces[i], shape.m_invMass * dt);
    }
}

void TestSimulatedController::AddConstraints(eConstraintSolver* solver, float dt)
{
    Record(kAddConstraints, dt);
    DriveJoints(solver, dt);
    if (m_addConstraints)
        m_addConstraints(*this, solver, dt);
}

void TestSimulatedController::ClearExternalForces()
{
    Record(kClearExternalForces, 0.0f);
    for (mVec3& f : m_forces)
        f = mVec3::Zero();
}

void TestSimulatedController::IntegrateLocalToWorld(float dt)
{
    Record(kIntegrateLocalToWorld, dt);
    for (eSimulatedState& state : m_states)
    {
        eRigidBodyState& body = *state.m_pRigidBody;
        if (!body.GetsPhysicsIntegration())
            continue;
        mVec3 v = body.m_linearVelocity;
        v.Add(body.m_errcLinearVelocity);
        v.Add(body.m_unembedLinearVelocity);
        mVec3 w = body.m_angularVelocity;
        w.Add(body.m_errcAngularVelocity);
        mOCS frame = body.m_frame;
        frame.position.AddScaled(v, dt);
        const float rate = w.Length();
        if (rate > 0.0f)
        {
            mVec3 axis;
            axis.Scale(w, 1.0f / rate);
            mBasis turn, turned;
            turn.SetAxisAngle(axis, rate * dt * 57.29578f);
            turned.Xform(frame.basis, turn);
            turned.Orthonormalize();
            frame.basis = turned;
        }
        body.SetLastLocalToWorld(body.m_frame);
        body.SetLocalToWorld(frame, true);
        body.m_errcLinearVelocity = body.m_unembedLinearVelocity = body.m_errcAngularVelocity = mVec3::Zero();
    }
}

eRigidBodyState* TestSimulatedController::JointBody(int index) const
{
    return index >= 0 && index < static_cast<int>(m_states.size()) ? m_states[index].m_pRigidBody : nullptr;
}

void TestSimulatedController::DriveJoints(eConstraintSolver* solver, float dt)
{
    for (eJointState* state : m_jointStates)
    {
        if (!state || !state->m_active || !state->m_pJoint)
            continue;
        eRigidBodyState* a = JointBody(state->m_bodyA);
        eRigidBodyState* b = JointBody(state->m_bodyB);
        if (!a)
            continue;
        if (b && !a->GetsPhysicsIntegration() && !b->GetsPhysicsIntegration())
            continue;
        if (a->CheckFlags(eRigidBodyState::kFlagAsleep) && (!b || b->CheckFlags(eRigidBodyState::kFlagAsleep)))
            continue;
        const eJoint& joint = *state->m_pJoint;
        state->m_worldFrameA.Xform(joint.m_localFrameA, a->GetLocalToWorld());
        if (b)
            state->m_worldFrameB.Xform(joint.m_localFrameB, b->GetLocalToWorld());
        joint.ComputeJointState(state->m_values, a, b, state->m_worldFrameA, state->m_worldFrameB, state->m_locked,
                                state->m_capture && state->m_locked);
        state->m_capture = false;
        joint.AddConstraints(solver, a, b, state, dt);
    }
}

void TestSimulatedController::LockJoints(bool lock, bool force)
{
    for (eJointState* state : m_jointStates)
    {
        if (state && (force || state->m_locked != lock))
        {
            state->m_capture = true;
            state->m_locked = lock;
        }
    }
}
