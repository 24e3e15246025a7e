// Any bytes as a joint: the first byte picks the kind (ball-and-socket,
// hinge or fixed), the rest is the file holding the joint's block and then
// a joint state's block. Whatever was read, the joint measures itself and
// adds its rows, locked and not, with a body B and to the world, without
// leaving the state's arrays or the solver's.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/collision/eBoxShape.h"
#include "engine/physics/eBallSocketJoint.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/eFixedJoint.h"
#include "engine/physics/eHingeJoint.h"
#include "engine/physics/eJointState.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "fuzz/support/FuzzDisc.h"

#include <cstdint>

namespace
{
eConstraintSolver* Solver()
{
    static const bool started = ePhysics::Initialize();
    return started ? ePhysics::Get()->GetSolver() : nullptr;
}

void Drive(const eJoint& joint, eJointState& state, eConstraintSolver* solver)
{
    static eBoxShape shape;
    shape.m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
    shape.m_invInertia = mVec3(3.0f, 3.0f, 3.0f);
    eRigidBodyState a, b;
    for (eRigidBodyState* body : {&a, &b})
    {
        body->SetShape(&shape);
        body->m_flags = eRigidBodyState::kFlagSimulated;
    }
    mBasis turn;
    turn.SetAxisAngle(mVec3(0.6f, 0.0f, 0.8f), 70.0f);
    a.m_frame.basis = turn;
    a.m_angularVelocity = mVec3(1.0f, -2.0f, 0.5f);
    b.m_frame.position = mVec3(0.0f, 1.0f, 0.0f);
    for (int round = 0; round < 4; ++round)
    {
        eRigidBodyState* bodyB = round & 1 ? nullptr : &b;
        state.m_locked = round >= 2;
        state.m_worldFrameA.Xform(joint.m_localFrameA, a.GetLocalToWorld());
        if (bodyB)
            state.m_worldFrameB.Xform(joint.m_localFrameB, b.GetLocalToWorld());
        joint.ComputeJointState(state.m_values, &a, bodyB, state.m_worldFrameA, state.m_worldFrameB, state.m_locked,
                                round == 2);
        solver->Clear();
        joint.AddConstraints(solver, &a, bodyB, &state, 1.0f / 120.0f);
        solver->Solve(2, 2);
    }
}

void ReadAndDrive(uint8_t selector, cFile& file)
{
    eConstraintSolver* solver = Solver();
    if (!solver)
        return;
    cDynamicMemPool pool("fuzz joints", 64 * 1024, 0);
    const cType* types[] = {eBallSocketJoint::Type(), eHingeJoint::Type(), eFixedJoint::Type()};
    eJoint* joint = static_cast<eJoint*>(types[selector % 3]->New(&pool, nullptr));
    if (!joint)
        return;
    joint->Read(file, &pool);
    eJointState* state = nullptr;
    eJoint::CreateJointStateInstance(&pool, nullptr, joint, &state);
    if (state)
    {
        state->Read(file, &pool);
        Drive(*joint, *state, solver);
        if (eJoint* copy = static_cast<eJoint*>(types[selector % 3]->New(&pool, nullptr)))
        {
            copy->AssignCopy(joint);
            state->m_pJoint = copy;
            Drive(*copy, *state, solver);
            delete copy;
        }
        delete state;
    }
    delete joint;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadAndDrive);
    return 0;
}
