/*
 * Evaluate is one switch over the operation number, entered once the camera is found and the
 * override flags agree. Gradual changes go to motion objects or effect slots with a tick count;
 * masks, flags, the message entity and depths are set at once. The result reports only that this
 * gate was passed: an unknown operation, a refused depth or an unusable variable number still
 * gives 1.0.
 */
#include "game/action/gcDoCameraOp.h"

#include "core/cSaturate.h"
#include "core/cTimeValue.h"
#include "engine/config/eConfigBase.h"
#include "engine/render/eCamera.h"
#include "engine/render/eCameraEffect.h"
#include "game/action/gcCinematicActionFields.h"
#include "game/action/gcEntityAction.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "math/mFrustum.h"

C_REFLECTED_TYPE(gcDoCameraOp, "Camera Op", 0x24D, &gcDoCameraOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoCameraOp::s_members[] = {
    gcNodeField<&gcDoCameraOp::m_camera>(),
    gcNodeField<&gcDoCameraOp::m_nOp>(),
    gcNodeField<&gcDoCameraOp::m_bOverrideMatch>(),
    gcNodeField<&gcDoCameraOp::m_value>(),
    gcNodeField<&gcDoCameraOp::m_time>(),
    gcNodeField<&gcDoCameraOp::m_nMask>(),
    // Versions 1 to 3 hold one more word, no longer used.
    gcEntityAction::SkippedWord(1, 3),
    gcCinematicActionFields::Handle<&gcDoCameraOp::m_hCameraEffect>(),
    gcNodeField<&gcDoCameraOp::m_messageEntity>(2),
    gcNodeField<&gcDoCameraOp::m_rendererVariable>(3),
};
constinit const gcNodeDescription gcDoCameraOp::s_frame = gcNodeDescribe(gcNodeVersions(1, 4), s_members);
GC_NODE_FRAME_DEFINE(gcDoCameraOp, gcAction)

namespace
{
// A time operand in seconds as ticks; empty gives 0 (the motion jumps).
cTimeValue TicksOf(const gcDesiredValue& seconds)
{
    return cTimeValue::FromSeconds(seconds.Evaluate());
}

// The operand's value, or the fallback when it is empty.
float ValueOr(const gcDesiredValue& operand, float fallback)
{
    // Only an empty operand takes the fallback; one that is present and evaluates to 0 gives 0.
    return gcEntityAction::IsSet(operand) ? operand.Evaluate() : fallback;
}
} // namespace

void gcDoCameraOp::SetDepth(gcCamera& camera, bool nearPlane, float distance)
{
    eCamera& engineCamera = camera.GetCamera();
    // The new distance is tested against the other plane's current one, so order matters. Going
    // from 0.05 and 600 to 700 and 2000 works only with the far distance first, as near 700
    // against far 600 is refused. A NaN fails the comparison and is refused too.
    const float nearDistance = nearPlane ? distance : engineCamera.GetNear();
    const float farDistance = nearPlane ? engineCamera.GetFar() : distance;
    // A frustum whose near plane lies at or beyond its far plane holds
    // nothing and breaks the projection: such a request is refused.
    if (!(nearDistance < farDistance))
        return;
    mFrustum frustum = engineCamera.GetFrustum();
    // The two offsets carry opposite signs: a near distance of 0.05 is stored as 0.05, a far
    // distance of 600 as -600.
    if (nearPlane)
        frustum.planes[mFrustum::kNear].offset = distance;
    else
        frustum.planes[mFrustum::kFar].offset = -distance;
    engineCamera.SetFrustum(frustum);
}

int gcDoCameraOp::RendererVariableNumber() const
{
    cEnumerationValue pair;
    m_rendererVariable.GetSelector().Get(&pair);
    const gcDesiredValue& offset = m_rendererVariable.GetOffset();
    if (gcEntityAction::IsSet(offset))
    {
        const int places = cFloatToInt(offset.Evaluate());
        const cEnumeration* enumeration = pair.GetOwnerHandle().Get();
        // Without an enumeration or a selected entry there is nothing to count the places from;
        // the empty value then ends as -1 below.
        pair = enumeration && static_cast<uint32_t>(pair.GetSubHandle()) != 0
                   ? enumeration->GetSubObjectHandle(pair.GetSubHandle(), places)
                   : cEnumerationValue();
    }
    // The owner is fetched again because the offset may have replaced the pair.
    const cEnumeration* enumeration = pair.GetOwnerHandle().Get();
    const cEnumeration::tSubHandle entry = pair.GetSubHandle();
    if (!enumeration || static_cast<uint32_t>(entry) == 0 || !enumeration->IsValid(entry, 0))
        return -1;
    return entry.GetIndex();
}

float gcDoCameraOp::Evaluate() const
{
    gcCamera* camera = m_camera.Get(true);
    // A kSetOverride with the match clear passes while the lock is off and turns it on; issued
    // again, it stops here with 0.0.
    if (!camera || m_bOverrideMatch != camera->IsScriptLock())
        return 0.0f;
    const eConfigBase* config = eConfigBase::s_pInstance;
    switch (m_nOp)
    {
    case kFieldOfView:
    {
        // Locals fix the order of evaluation, time before value, which call arguments would leave
        // open.
        const cTimeValue time = TicksOf(m_time);
        const float degrees = m_value.Evaluate();
        // An earlier kOrthoSize leaves the orthographic projection on, so it is turned off here.
        camera->EnableOrthoProjection(false);
        gcCamera::gcScalarMotion& fov = camera->GetFOVMotion();
        fov.Set(degrees, time);
        // A velocity left over from a move the other way is dropped, so the
        // motion turns at once (0 counts as positive on both sides).
        const bool rising = fov.m_fVelocity >= 0.0f;
        // This must follow Set, as it reads the new target. With the current value at 60, the
        // target at 40 and a velocity of 5, the difference is -20, the signs disagree and the
        // velocity becomes 0; with a target of 90 it is kept.
        const bool toward = fov.m_fTarget - fov.m_fCurrent >= 0.0f;
        if (rising != toward)
            fov.m_fVelocity = 0.0f;
        break;
    }
    case kOrthoSize:
    {
        const cTimeValue time = TicksOf(m_time);
        const float size = m_value.Evaluate();
        camera->EnableOrthoProjection(true);
        camera->GetOrthoSizeMotion().Set(size, time);
        break;
    }
    case kFarDistance:
        SetDepth(*camera, false, ValueOr(m_value, config ? config->m_fCameraFar : kDefaultFar));
        break;
    case kFollowMask:
        // The default mask of -1 becomes 0xFFFFFFFF, every bit set.
        camera->SetFollowCollisionMask(static_cast<uint32_t>(m_nMask));
        break;
    case kSetOverride:
        camera->SetScriptLock(true);
        break;
    case kClearOverride:
        camera->SetScriptLock(false);
        break;
    case kEnableEffect:
    case kDisableEffect:
    {
        const cTimeValue time = TicksOf(m_time);
        const int slot = cFloatToInt(m_value.Evaluate());
        // Both operations share this call; the comparison gives true for enabling and false for
        // disabling.
        camera->GetCamera().GetEffects().EnableEffect(slot, m_nOp == kEnableEffect, time, m_hCameraEffect);
        break;
    }
    case kAvoidanceMask:
        camera->SetAvoidanceCollisionMask(static_cast<uint32_t>(m_nMask));
        break;
    case kMessageEntity:
        // The camera receives the entity found now, not the reference, so later changes to what
        // the reference finds do not reach it.
        camera->SetMessageEntity(cHandleT<gcEntity>(m_messageEntity.Get(true)));
        break;
    case kClearCameraFlag:
        // The first argument holds the bits to set, the second the bits to clear; kSetCameraFlag
        // passes them the other way round.
        camera->GetCamera().SetFlags(0, kCameraFlag);
        break;
    case kSetCameraFlag:
        camera->GetCamera().SetFlags(kCameraFlag, 0);
        break;
    case kRendererVariable:
    {
        // The entry's offset is evaluated first, then time and value, even when the number turns
        // out to be unusable.
        const int number = RendererVariableNumber();
        const cTimeValue time = TicksOf(m_time);
        const float value = m_value.Evaluate();
        // The number selects one of the camera's motions, so -1 and numbers from kNumRendererVars
        // up are dropped.
        if (number >= 0 && number < gcCamera::kNumRendererVars)
            camera->GetRendererVarMotion(number).Set(value, time);
        break;
    }
    case kNearDistance:
        SetDepth(*camera, true, ValueOr(m_value, config ? config->m_fCameraNear : kDefaultNear));
        break;
    case kAlternateFar:
        // This writes the same far plane as kFarDistance and differs only in the fallback, 2048
        // instead of 600 without a configuration.
        SetDepth(*camera, false, ValueOr(m_value, config ? config->m_fCameraFarAlternate : kDefaultAlternateFar));
        break;
    default:
        // kNothing, kUnused and unknown numbers end here with the camera unchanged.
        break;
    }
    return 1.0f;
}
