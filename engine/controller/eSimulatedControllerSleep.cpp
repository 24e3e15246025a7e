// The simulated controller at rest and awake: the sleep pass, going to sleep
// and waking, joint locks, and what game code reads of the bodies and does
// to them.
#include "engine/controller/eSimulatedController.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eShape.h"
#include "engine/controller/eSimulatedContact.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eContactEvent.h"
#include "engine/physics/eJointState.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"

namespace
{
using B = eRigidBodyState;

// The model's dirty bit for its node poses.
constexpr unsigned kDirtyPose = 0x2;

bool IsIntegrated(const B* body)
{
    return body && body->GetsPhysicsIntegration();
}

// The inverse inertia (body-axis diagonal) applied component by component
// to a world vector, as the impulse operations have always done.
mVec3 InverseInertiaTimes(const mVec3& v, const B& body)
{
    // The shape is read without a check, so callers must get their body from DrivenBody.
    // ApplyInverseInertia in the step code differs in that it rotates into the body's axes first.
    mVec3 out;
    out.CompMult(body.m_pShape->m_invInertia, v);
    return out;
}
} // namespace

// Updates each state's rest tracking, then times how long a large enough share of them has been
// ready for damping. The timer has to build up without a break: a single call with too small a
// share puts it back to zero.
void eSimulatedController::UpdateSleeping(float dt)
{
    int ready = 0;
    for (int i = 0; i < m_nStates; ++i)
    {
        eSimulatedState* state = m_states[i];
        if (!state || !state->m_pRigidBody)
            continue;
        state->UpdateSleeping();
        if (state->IsReadyForDamping())
            ++ready;
    }
    m_numDampingReadyBodies = 0;
    // Tested after the loop, so the single states are updated even when the controller drives no
    // joints. Only the model-wide count and timer are dropped.
    if (!DrivesJoints())
    {
        m_modelSleepTimer = 0.0f;
        return;
    }
    m_numDampingReadyBodies = static_cast<int16_t>(ready);
    // Empty slots count in the divisor: three ready states in four slots give 0.75 even if the
    // fourth is null. The test on m_nStates keeps the division from zero.
    if (m_nStates > 0 && static_cast<float>(ready) / static_cast<float>(m_nStates) > kDampingReadyShare)
        m_modelSleepTimer += dt;
    else
        m_modelSleepTimer = 0.0f;
}

// Switches the whole controller between asleep and awake, doing nothing under external control.
// The bodies change first, then the contacts, then the update list. With resetCounters a wake
// restarts the rest counts; without it they are only reduced, so the controller can settle again
// sooner.
void eSimulatedController::ForceSleepState(bool sleep, bool resetCounters)
{
    if (IsExternallyControlled())
        return;
    // No change of state, so flags, contacts and neighbours are left alone. A repeated wake may
    // still restart the rest counts.
    if (IsSleeping() == sleep)
    {
        if (!sleep && resetCounters)
            for (int i = 0; i < m_nStates; ++i)
                if (m_states[i] && IsIntegrated(m_states[i]->m_pRigidBody))
                    m_states[i]->ResetRestCounts();
        return;
    }

    SetFlag(kFlagSleeping, sleep);
    ePhysics* world = ePhysics::Get();
    for (int i = 0; i < m_nStates; ++i)
    {
        eSimulatedState* state = m_states[i];
        B* body = state ? state->m_pRigidBody : nullptr;
        if (!IsIntegrated(body))
            continue;
        if (sleep)
        {
            // Asleep, the body is again reachable by every wake box.
            body->SetFlagsOnOff(B::kFlagAsleep, B::kFlagForcedWakeOnly);
            body->UpdatePairSleepStates();
            // Velocities are cleared on falling asleep, so no old motion resumes on waking. The
            // waking branch leaves them as they are, which lets SetVelocity write first and wake
            // afterwards.
            body->m_linearVelocity = mVec3::Zero();
            body->m_angularVelocity = mVec3::Zero();
            continue;
        }
        body->SetFlagsOnOff(0, B::kFlagAsleep | B::kFlagTightBox);
        // The flag must be read before the next statement sets it, or no body would ever wake its
        // neighbours here. Falling asleep clears it again, so the next wake can spread.
        if (!(body->GetFlags() & B::kFlagForcedWakeOnly) && world && world->IsEnabled())
            body->WakeUpNearbyObjects();
        body->SetFlagsOnOff(B::kFlagForcedWakeOnly, 0);
        body->UpdatePairSleepStates();
        if (resetCounters)
        {
            state->ResetRestCounts();
        }
        else if (!state->m_wokenThisStep)
        {
            // Each tracker loses one count and stops at zero: 3 becomes 2, 0 stays 0. The
            // m_wokenThisStep mark keeps repeated wakes from wearing the counts down further.
            for (eSimulatedState::RestTracker& t : state->m_rest)
                if (t.stillCount > 0)
                    --t.stillCount;
        }
        state->m_wokenThisStep = true;
    }

    if (!sleep)
    {
        RemoveContacts(nullptr);
        if (m_pModel)
            m_pModel->DirtyUpdateFlag(kDirtyPose);
    }
    else
    {
        // Begun contacts end now; asleep they are neither continued nor
        // ended by the step.
        eSimulatedContact* c = m_pContacts;
        for (int n = m_numContacts; c && n > 0; --n, c = c->m_pNext)
        {
            // Only contacts whose start was reported get an end event, so that starts and ends
            // stay paired.
            if (!(c->m_flags & eSimulatedContact::kFlagStartReported))
                continue;
            SendContactEvent(eContactEvent::kTypeEnded, *c);
            // With both marks gone, the contact can be reported as new later. The cast is there
            // because the complement is computed as an int.
            c->m_flags &= static_cast<uint16_t>(~(eSimulatedContact::kFlagStartReported |
                                                  eSimulatedContact::kFlagEndReported));
        }
    }

    // Only a controller that is already listed is taken out and put back, so a change of sleep
    // state doesn't enter one that wasn't there.
    if (world && IsInUpdateList())
    {
        world->RemoveFromUpdateList(this);
        world->AddToUpdateList(this);
    }
}

// Marks joints for the next AddConstraints, which passes the capture request on only for a locked
// joint and then clears it. A joint whose bodies are all asleep is skipped there, so its request
// waits until one wakes. With force, joints already in the wanted state are marked again, so a
// locked joint captures anew.
void eSimulatedController::LockJoints(bool lock, bool force)
{
    if (m_pModel)
    {
        for (int j = 0; j < m_pModel->GetNumJointStates(); ++j)
        {
            eJointState* state = m_pModel->GetJointState(j);
            if (state && (force || state->m_locked != lock))
            {
                state->m_capture = true;
                state->m_locked = lock;
            }
        }
    }
    SetFlag(kFlagJointsLocked, lock);
}

// Both pointers must be valid. A missing state or body gives zero velocities, which the caller
// can't tell from a body at rest.
void eSimulatedController::GetVelocity(int index, mVec3* linear, mVec3* angular) const
{
    const eSimulatedState* state = GetState(index);
    const B* body = state ? state->m_pRigidBody : nullptr;
    *linear = body ? body->m_linearVelocity : mVec3::Zero();
    *angular = body ? body->m_angularVelocity : mVec3::Zero();
}

// Falls back to the identity frame when the index has no body.
void eSimulatedController::GetLocalToWorld(int index, mOCS* frame) const
{
    const eSimulatedState* state = GetState(index);
    const B* body = state ? state->m_pRigidBody : nullptr;
    *frame = body ? body->GetLocalToWorld() : mOCS::Identity();
}

void eSimulatedController::GetPosition(int index, mVec3* position) const
{
    const eSimulatedState* state = GetState(index);
    const B* body = state ? state->m_pRigidBody : nullptr;
    *position = body ? body->GetPosition() : mVec3::Zero();
}

// Gives every body the same linear velocity, including those not integrated, and leaves the spin
// alone. The wake that follows does nothing under external control, but the velocities are written
// all the same.
void eSimulatedController::SetVelocity(const mVec3& velocity)
{
    for (int i = 0; i < m_nStates; ++i)
        if (B* body = m_states[i] ? m_states[i]->m_pRigidBody : nullptr)
            body->m_linearVelocity = velocity;
    ForceSleepState(false, true);
}

// Moves the body's origin and keeps its orientation. Unlike SetVelocity, it doesn't wake the
// controller.
void eSimulatedController::SetPosition(int index, const mVec3& position)
{
    const eSimulatedState* state = GetState(index);
    B* body = state ? state->m_pRigidBody : nullptr;
    if (!body)
        return;
    body->m_frame.position = position;
    body->Update(false);
}

namespace
{
// The body of a state when it takes impulses and forces.
B* DrivenBody(const eSimulatedState* state)
{
    // The shape is required as well because the impulse methods read its inverse mass and inertia
    // without a further test.
    B* body = state ? state->m_pRigidBody : nullptr;
    return IsIntegrated(body) && body->m_pShape ? body : nullptr;
}
} // namespace

// Takes effect on the velocity at once, with no time step: an impulse of 8 on an inverse mass of
// 0.25 adds 2. It doesn't wake a sleeping body.
void eSimulatedController::ApplyImpulse(int index, const mVec3& linear, const mVec3& angular)
{
    B* body = DrivenBody(GetState(index));
    if (!body)
        return;
    body->m_linearVelocity.AddScaled(linear, body->m_pShape->m_invMass);
    body->m_angularVelocity.Add(InverseInertiaTimes(angular, *body));
}

// An impulse away from the centre of mass also turns the body, by arm cross impulse. An arm of
// (1,0,0) and an impulse of (0,0,2) give (0,-2,0); at the centre itself the arm is zero and only
// the linear part remains.
void eSimulatedController::ApplyPositionedImpulse(int index, const mVec3& point, const mVec3& impulse)
{
    B* body = DrivenBody(GetState(index));
    if (!body)
        return;
    mVec3 centre, arm, turn;
    body->GetCenterOfMass(&centre);
    arm.Sub(point, centre);
    turn.Cross(arm, impulse);
    body->m_linearVelocity.AddScaled(impulse, body->m_pShape->m_invMass);
    body->m_angularVelocity.Add(InverseInertiaTimes(turn, *body));
}

// The arguments are velocity changes with mass and inertia already worked in, so they are added
// unscaled.
void eSimulatedController::ApplyPrecomputedImpulse(int index, const mVec3& linear, const mVec3& angular)
{
    B* body = DrivenBody(GetState(index));
    if (!body)
        return;
    body->m_linearVelocity.Add(linear);
    body->m_angularVelocity.Add(angular);
}

// Forces are only summed here. IntegrateVelocity applies mass and time step later, and the sums
// last until ClearExternalForces, so a force has to be applied again after each clearing.
void eSimulatedController::ApplyForce(int index, const mVec3& force, const mVec3& torque)
{
    eSimulatedState* state = GetState(index);
    if (!DrivenBody(state))
        return;
    state->m_force.Add(force);
    state->m_torque.Add(torque);
}

// Splits the force into a push and a torque about the centre of mass, as ApplyPositionedImpulse
// does, but stores both on the state.
void eSimulatedController::ApplyPositionedForce(int index, const mVec3& point, const mVec3& force)
{
    eSimulatedState* state = GetState(index);
    const B* body = DrivenBody(state);
    if (!body)
        return;
    mVec3 centre, arm, turn;
    body->GetCenterOfMass(&centre);
    arm.Sub(point, centre);
    turn.Cross(arm, force);
    state->m_force.Add(force);
    state->m_torque.Add(turn);
}

void eSimulatedController::ApplyTorque(int index, const mVec3& torque)
{
    eSimulatedState* state = GetState(index);
    // DrivenBody returns null for a null state, so this one test covers both pointers.
    if (DrivenBody(state))
        state->m_torque.Add(torque);
}
