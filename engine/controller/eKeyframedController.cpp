/*
 * Moves a model's collider bodies to given frames and derives their velocities from the change of
 * pose. NotifyStateChange borrows the body array and its count from the model and must run again
 * whenever the model rebuilds them; Body checks indices against that pair. SetLocalToWorld writes
 * velocities, sleep state and frame into the bodies themselves, and the velocity getters read them
 * back from there. The collider box and snap height instead find their body by name, through the
 * current shape's config.
 */
#include "engine/controller/eKeyframedController.h"

#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eShape.h"
#include "engine/controller/ePhysicsControllerTemplate.h"
#include "engine/physics/eRigidBodyState.h"
#include "math/mBox.h"

C_REFLECTED_TYPE(eKeyframedController, "Keyframed Controller", 0x23A, &eKeyframedController::New, nullptr, nullptr,
                 0)

namespace
{
constexpr float kKeyframedPi = 3.14159265358979f;
}

bool eKeyframedController::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion);
    if (block.GetVersion() != kVersion || !ReadBase(file))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eKeyframedController::Reset(cMemPool*, bool)
{
    NotifyStateChange();
}

void eKeyframedController::NotifyStateChange()
{
    m_pColliderStates = m_pModel ? m_pModel->GetColliderState() : nullptr;
    m_nColliderCount = m_pModel ? m_pModel->GetNumColliderStates() : 0;
}

void eKeyframedController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    ePhysicsController::AssignCopy(source);
    const eKeyframedController* other = static_cast<const eKeyframedController*>(source);
    m_pColliderStates = other->m_pColliderStates;
    m_nColliderCount = other->m_nColliderCount;
    m_nCurrentShape = other->m_nCurrentShape;
}

eRigidBodyState* eKeyframedController::Body(int i) const
{
    return m_pColliderStates && i >= 0 && i < m_nColliderCount ? &m_pColliderStates[i] : nullptr;
}

const eRigidBodyState* eKeyframedController::CurrentCollider() const
{
    const ePhysicsControllerConfig* config = m_pTemplate ? m_pTemplate->GetConfig(m_nCurrentShape) : nullptr;
    if (!config || !m_pModel)
        return nullptr;
    eRigidBodyState* body = nullptr;
    m_pModel->GetCollisionInfoFromName(config->GetColliderName(), &body);
    return body && body->m_pShape ? body : nullptr;
}

void eKeyframedController::GetColliderAABB(mBox* box, const mOCS& frame) const
{
    box->SetEmpty();
    const eRigidBodyState* body = CurrentCollider();
    if (!body)
        return;
    mOCS relative;
    // The body's frame is taken relative to the caller's, so that the box comes out in the
    // caller's axes.
    relative.XformInv(body->GetLocalToWorld(), frame);
    body->m_pShape->GetAABB(box, relative);
}

float eKeyframedController::GetColliderSnapHeight() const
{
    const eRigidBodyState* body = CurrentCollider();
    if (!body)
        return 0.0f;
    float lowest = 0.0f, highest = 0.0f;
    body->m_pShape->GetColliderSnapHeight(mVec3(0.0f, 0.0f, 1.0f), body->GetLocalToWorld(), &lowest, &highest);
    // With the model origin at z 10 and the lowest point at 9.25, the result is 0.75.
    return m_pModel->GetLocalToWorld().position.z - lowest;
}

void eKeyframedController::GetVelocity(int index, const mVec3& point, mVec3* out) const
{
    GetPointVelocity(Body(index), point, out);
}

void eKeyframedController::GetVelocity(int index, mVec3* linear, mVec3* angular) const
{
    const eRigidBodyState* body = Body(index);
    *linear = body ? body->m_linearVelocity : mVec3::Zero();
    *angular = body ? body->m_angularVelocity : mVec3::Zero();
}

void eKeyframedController::GetInvMass(int, float* invMass, mVec3* invInertia, const mVec3&) const
{
    *invMass = 0.0f;
    *invInertia = mVec3::Zero();
}

void eKeyframedController::GetLocalToWorld(int, mOCS* frame) const
{
    *frame = mOCS::Identity();
}

void eKeyframedController::GetPosition(int, mVec3* position) const
{
    *position = mVec3::Zero();
}

void eKeyframedController::SetLocalToWorld(int index, const mOCS& frame, cTimeValue step, bool snap)
{
    eRigidBodyState* body = Body(index);
    if (!body)
        return;
    using B = eRigidBodyState;
    const bool same = body->GetLocalToWorld() == frame;
    // A snap shares the path of an unchanged frame because its jump must not turn into a velocity.
    if (same || snap)
    {
        body->m_linearVelocity = mVec3::Zero();
        body->m_angularVelocity = mVec3::Zero();
        body->SetLocalToWorld(frame, !same);
        const bool neverSleeps = (body->GetFlags() & B::kFlagNoStillSleep) != 0;
        if (!neverSleeps)
            body->SetFlagsOnOff(B::kFlagAsleep, 0);
        body->UpdatePairSleepStates();
        ++body->m_stillFrames;
        // The count is raised before this test, so starting from 0 the fifth still update in a row
        // is the first to pass. Bodies already flagged with a tight box are left alone.
        if (!neverSleeps && body->m_stillFrames > kStillUpdatesForTightBox && !(body->GetFlags() & B::kFlagTightBox))
            body->ReduceVolume();
        return;
    }

    // A step of zero or less makes both velocities zero, though the body is still woken and moved.
    const float inv = static_cast<int>(step) > 0 ? 1.0f / step.GetSeconds() : 0.0f;
    const mVec3 offset = body->m_pShape ? body->m_pShape->m_centerOfMass : mVec3::Zero();
    mVec3 move;
    // The linear velocity is that of the centre of mass, the point from which GetPointVelocity
    // measures its arm. A body that turns about its origin with an offset centre therefore gets a
    // linear velocity too.
    if (offset != mVec3::Zero())
    {
        mVec3 centre, turned;
        turned.Xform(offset, frame.basis);
        centre.Add(frame.position, turned);
        mVec3 current;
        body->GetCenterOfMass(&current);
        move.Sub(centre, current);
    }
    else
    {
        move.Sub(frame.position, body->GetPosition());
    }
    body->m_linearVelocity.Scale(move, inv);

    mVec3 axis;
    float degrees = 0.0f;
    body->GetOrientation().GetAxisAngleTo(frame.basis, &axis, &degrees);
    // A turn of 90 degrees in 0.5 s gives pi / 2 * 2, about 3.14 radians per second about the
    // axis.
    body->m_angularVelocity.Scale(axis, degrees * kKeyframedPi / 180.0f * inv);

    if (body->GetFlags() & B::kFlagAsleep)
    {
        body->WakeUpTouchingPairs(true);
        body->m_stillFrames = 0;
        body->SetFlagsOnOff(0, B::kFlagAsleep);
        body->UpdatePairSleepStates();
    }
    // The new frame goes in last, because the move and the turn above are measured against the
    // body's old pose.
    body->SetLocalToWorld(frame, true);
}
