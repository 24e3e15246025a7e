#include "engine/controller/eSimulatedController.h"

#include "engine/collision/eShape.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eRigidBodyState.h"

void eSimulatedController::ForceSleepState(bool sleep, bool)
{
    SetFlag(kFlagSleeping, sleep);
}

void eSimulatedController::GetInvMass(int index, float* invMass, mVec3* invInertia, const mVec3& scale) const
{
    const eSimulatedState* state = GetState(index);
    const eRigidBodyState* body = state ? state->m_pRigidBody : nullptr;
    if (!body || !body->m_pShape || !body->GetsPhysicsIntegration())
    {
        *invMass = 0.0f;
        *invInertia = mVec3::Zero();
        return;
    }
    *invMass = body->m_pShape->m_invMass;
    invInertia->CompMult(body->m_pShape->m_invInertia, scale);
}

void eSimulatedController::GetVelocity(int index, const mVec3& point, mVec3* out) const
{
    const eSimulatedState* state = GetState(index);
    const eRigidBodyState* body = state ? state->m_pRigidBody : nullptr;
    if (!body)
    {
        *out = mVec3::Zero();
        return;
    }
    mVec3 com, arm, spin;
    body->GetCenterOfMass(&com);
    arm.Sub(point, com);
    spin.Cross(body->m_angularVelocity, arm);
    out->Add(body->m_linearVelocity, spin);
}
