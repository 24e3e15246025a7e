/*
 * Turns a stack of camera states into one pose per frame. NewState picks and presets the slot for
 * a transition. Update first calls HandlePausedState; UpdateMotion then runs the states that have
 * started through gcCameraModes, folds them together with Blend from the oldest up, and places
 * m_updateCamera. CopyUpdateToDrawState later copies that camera for drawing. NewState and
 * UpdateMotion both make this camera s_pCurCamera while they send entity messages, so that
 * handlers can refer to it.
 */
#include "game/camera/gcCamera.h"

#include "engine/audio/eSound.h"
#include "engine/config/eConfigBase.h"
#include "engine/render/eRendererConfig.h"
#include "game/camera/gcCameraModes.h"
#include "game/entity/gcEntity.h"
#include "game/runtime/gcMap.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcStateMessages.h"
#include "math/mMath.h"

gcCamera* gcCamera::s_pCurCamera = nullptr;
bool gcCamera::s_bPauseModeEnabled = false;
// Just short of 90 degrees: straight up or down, heading and roll would turn about the same axis.
float gcCamera::s_fMaxPitch = 89.9f;

namespace
{
// One tick is 1/600 of a second.
constexpr float kSecondsPerTick = 0.00166666671f;
// How long after the state below it a new state starts, in ticks.
constexpr int kStartSpacing = 300;
// The accelerate and decelerate time of the projection and environment.
constexpr float kViewMotionTime = 0.2f;

float DefaultFOV()
{
    const eConfigBase* config = eConfigBase::s_pInstance;
    return config ? config->m_fCameraFOV : 75.0f;
}

void JumpScalar(gcCamera::gcScalarMotion& motion, float value)
{
    motion.Set(value, 0);
    // Set with time 0 leaves the motion at rest; these times matter once a later Set gives it a
    // duration.
    motion.m_fAccelTime = motion.m_fDecelTime = kViewMotionTime;
}

void JumpXYZ(gcCamera::gcXYZMotion& motion, const mVec3& value)
{
    motion.Set(value, 0);
    motion.m_fAccelTime = motion.m_fDecelTime = kViewMotionTime;
}

void SetLimits(gcCamera::gcScalarMotion& motion, float accelTime, float decelTime, float maxSpeed)
{
    motion.m_fAccelTime = accelTime;
    motion.m_fDecelTime = decelTime;
    motion.m_fMaxSpeed = maxSpeed;
}
} // namespace

gcCamera::gcCamera()
{
    // Reset tests the mute flags, which the member initialisers have made false by now, so a new
    // camera leaves the global mute count alone.
    Reset();
}

gcCamera::gcCamera(const gcCamera& other)
{
    CopyFrom(other);
}

gcCamera& gcCamera::operator=(const gcCamera& other)
{
    // Copying onto itself would clear m_bPauseLookMuted, and Reset would then not give back the
    // mute count this camera raised.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void gcCamera::CopyFrom(const gcCamera& other)
{
    m_vPosition = other.m_vPosition;
    m_vRotation = other.m_vRotation;
    m_listenerFrame = other.m_listenerFrame;
    m_vListenerVelocity = other.m_vListenerVelocity;
    m_nStates = other.m_nStates;
    for (int i = 0; i < kMaxStates; ++i)
        m_states[i] = other.m_states[i];
    m_nFollowCollisionMask = other.m_nFollowCollisionMask;
    m_nAvoidanceCollisionMask = other.m_nAvoidanceCollisionMask;
    m_fShake = other.m_fShake;
    m_fov = other.m_fov;
    m_orthoSize = other.m_orthoSize;
    m_fogNear = other.m_fogNear;
    m_fogFar = other.m_fogFar;
    m_fogColor = other.m_fogColor;
    m_fogAlpha = other.m_fogAlpha;
    m_ambientColor0 = other.m_ambientColor0;
    m_ambientColor1 = other.m_ambientColor1;
    m_ambientColor2 = other.m_ambientColor2;
    m_sunHeading = other.m_sunHeading;
    m_sunPitch = other.m_sunPitch;
    m_sunIntensity = other.m_sunIntensity;
    m_sunColor = other.m_sunColor;
    m_nSunType = other.m_nSunType;
    for (int i = 0; i < kNumRendererVars; ++i)
    {
        m_rendererVarMotions[i] = other.m_rendererVarMotions[i];
        m_fRendererVars[i] = other.m_fRendererVars[i];
        m_fDrawRendererVars[i] = other.m_fDrawRendererVars[i];
    }
    m_bPauseLook = other.m_bPauseLook;
    m_bPauseLookStep = other.m_bPauseLookStep;
    // One raise of the mute count must be matched by one lowering; if the flag were copied,
    // resetting both cameras would lower it twice.
    m_bPauseLookMuted = false;
    m_bUpdating = other.m_bUpdating;
    m_bScriptLock = other.m_bScriptLock;
    m_bOrtho = other.m_bOrtho;
    m_bSnap = other.m_bSnap;
    m_updateCamera = other.m_updateCamera;
    m_drawCamera = other.m_drawCamera;
    m_hMessageEntity = other.m_hMessageEntity;
    m_ui = other.m_ui;
    // The engine cameras read this camera's overrides, not the source's.
    if (other.m_updateCamera.GetRendererVariables() == other.m_fRendererVars)
        m_updateCamera.SetRendererVariables(m_fRendererVars);
    // The draw camera may point at the live overrides or at the drawing copy, so each case is
    // mapped to the same array of this camera. A pointer to neither is kept as copied.
    if (other.m_drawCamera.GetRendererVariables() == other.m_fRendererVars)
        m_drawCamera.SetRendererVariables(m_fRendererVars);
    else if (other.m_drawCamera.GetRendererVariables() == other.m_fDrawRendererVars)
        m_drawCamera.SetRendererVariables(m_fDrawRendererVars);
}

void gcCamera::Reset()
{
    // Read before m_updateCamera.Reset() below, so fog near and far both start at the far distance
    // the engine camera has on entry.
    const float farDistance = m_updateCamera.GetFar();
    JumpScalar(m_fov, DefaultFOV());
    JumpScalar(m_orthoSize, 1.0f);
    JumpScalar(m_fogNear, farDistance);
    JumpScalar(m_fogFar, farDistance);
    JumpXYZ(m_fogColor, mVec3::Zero());
    JumpScalar(m_fogAlpha, 1.0f);
    JumpXYZ(m_ambientColor0, mVec3(0.2f));
    JumpXYZ(m_ambientColor1, mVec3(0.2f));
    JumpXYZ(m_ambientColor2, mVec3::Zero());
    JumpScalar(m_sunHeading, 0.0f);
    JumpScalar(m_sunPitch, -90.0f);
    JumpScalar(m_sunIntensity, 0.0f);
    JumpXYZ(m_sunColor, mVec3::One());
    m_nSunType = eEnvironment::kSunNone;
    m_nFollowCollisionMask = 0xFFFFFFFFu;
    m_nAvoidanceCollisionMask = 0xFFFFFFFFu;
    m_fShake = 0.0f;
    // The free look muted 3-D sound while it was on: a reset ends it, so it
    // gives that count back.
    if (m_bPauseLook && m_bPauseLookMuted)
        --eSound::s_nMuteAll3D;
    m_bPauseLookMuted = false;
    m_bPauseLook = m_bPauseLookStep = m_bUpdating = m_bScriptLock = m_bOrtho = false;
    m_bSnap = true;

    // Only the count and slot 0 are renewed. The other slots may keep old contents, because
    // NewState overwrites a slot with a default state before it is used.
    m_nStates = 0;
    m_vPosition = mVec3::Zero();
    m_vRotation = mVec3::Zero();
    InitializeFixedState(&m_states[0], m_vPosition, m_vRotation);
    m_nStates = 1;
    m_listenerFrame = mOCS::Identity();
    m_vListenerVelocity = mVec3::Zero();

    m_updateCamera.Reset();
    m_drawCamera = m_updateCamera;

    const eRendererConfig* config = eRendererConfig::Get();
    // Limits the copy to both arrays: 10 configured defaults fill entries 0 to 9 and leave 0 in
    // the rest, while of 20 only the first 16 are used.
    const int defaults = config ? mMin(config->m_rendererVariableDefaults.GetSize(), kNumRendererVars) : 0;
    for (int i = 0; i < kNumRendererVars; ++i)
    {
        const float value = i < defaults ? config->m_rendererVariableDefaults[i] : 0.0f;
        m_rendererVarMotions[i] = gcScalarMotion();
        // Puts the motion at rest, so Update passes over this variable until something gives it a
        // speed limit above 0.
        m_rendererVarMotions[i].Set(value, 0);
        m_fRendererVars[i] = value;
    }
    m_updateCamera.SetRendererVariables(m_fRendererVars);
    m_ui.Reset();
}

void gcCamera::CopyUpdateToDrawState()
{
    m_drawCamera = m_updateCamera;
    // The render thread reads the overrides through the draw camera while
    // the next frame's update moves the live ones: it reads a copy taken
    // here instead.
    if (m_updateCamera.GetRendererVariables() == m_fRendererVars)
    {
        for (int i = 0; i < kNumRendererVars; ++i)
            m_fDrawRendererVars[i] = m_fRendererVars[i];
        // Has to follow the whole-camera assignment, which also copied the pointer to the live
        // array.
        m_drawCamera.SetRendererVariables(m_fDrawRendererVars);
    }
    m_ui.CopyUpdateToDrawState();
}

void gcCamera::InitializeFixedState(gcState* state, const mVec3& position, const mVec3& rotation)
{
    *state = gcState();
    state->m_vPosition = position;
    state->m_vRotation = rotation;
    state->m_eMode = kModeLookFromPoint;
}

gcEntity* gcCamera::MessageTarget(cHandleT<gcEntity> entity) const
{
    if (gcEntity* bound = m_hMessageEntity.Get())
        return bound;
    return entity.Get();
}

// The accumulator holds the unwrapped turn from one end to the other and is corrected each call by
// the shortest step to the present difference. A turn of 170 degrees that grows to 190 has d =
// -170 and e = -340, wrapped to 20, so the accumulator becomes 190 instead of flipping to -170.
void gcCamera::gcState::BlendHPR(float t, const mVec3& from, const mVec3& to, mVec3* accumulator, mVec3* out)
{
    // Adds or takes off a single turn, which brings any difference within 540 degrees into the
    // range -180 to 180.
    const auto shortWay = [](float d) {
        if (mAbs(d) > 180.0f)
            d += d < 0.0f ? 360.0f : -360.0f;
        return d;
    };
    mVec3 result;
    for (int i : {0, 2})
    {
        const float a = mAdjustHeading((*accumulator)[i]);
        const float d = shortWay(to[i] - from[i]);
        const float e = shortWay(d - a);
        (*accumulator)[i] += e;
        result[i] = mAdjustHeading(from[i] + (*accumulator)[i] * t);
    }
    // Pitch has no seam to cross, so its entry is simply replaced by the present difference.
    accumulator->y = to.y - from.y;
    result.y = mClamp(from.y + accumulator->y * t, -s_fMaxPitch, s_fMaxPitch);
    *out = result;
}

// Progress comes from the upper state's own clock. The blend runs in follow space if that state
// asks for it and its entity still resolves; otherwise it is made between the final world poses.
// Apart from the accumulators in the upper state, both inputs stay unchanged.
gcCamera::gcState gcCamera::gcState::Blend(const gcState& from, gcState& to, float nearDistance)
{
    gcState result;
    // A blend of no length is over (a restored stack may hold one).
    float t = 1.0f;
    if (to.m_blendTime > 0)
    {
        // Elapsed time is capped at the blend time, so x stops at 1: 150 of 600 ticks give 0.25,
        // and 750 of 600 give 1.
        const float x = static_cast<float>(mMin(static_cast<int>(to.m_elapsed), static_cast<int>(to.m_blendTime))) /
                        static_cast<float>(static_cast<int>(to.m_blendTime));
        t = mSmoothStep(x, 0.0f, 1.0f);
    }
    if (to.m_bFollowBlend && to.m_followState.m_hEntity.Get())
    {
        // Follow space: the distance, heights and follow rotation blend and
        // the eye is placed from them. The blended values are also the
        // targets, so a fixed-direction state made of the result holds them.
        gcEntityFollowState& follow = result.m_followState;
        const gcEntityFollowState& a = from.m_followState;
        const gcEntityFollowState& b = to.m_followState;
        result.m_eMode = kModeFollowFixedDirection;
        follow.m_followDistance.m_fCurrent = follow.m_followDistance.m_fTarget =
            mLerp(t, a.m_followDistance.m_fCurrent, b.m_followDistance.m_fCurrent);
        follow.m_heightOffset.m_fCurrent = follow.m_heightOffset.m_fTarget =
            mLerp(t, a.m_heightOffset.m_fCurrent, b.m_heightOffset.m_fCurrent);
        follow.m_followHeight.m_fCurrent = follow.m_followHeight.m_fTarget =
            mLerp(t, a.m_followHeight.m_fCurrent, b.m_followHeight.m_fCurrent);
        BlendHPR(t, a.m_followRotation.m_vCurrent, b.m_followRotation.m_vCurrent, &to.m_vBlendAccumFollow,
                 &follow.m_followRotation.m_vCurrent);
        follow.m_hEntity = b.m_hEntity;
        follow.m_nEntityNode = b.m_nEntityNode;
        result.m_bFollowBlend = true;
        result.m_bPullBackAtNear = to.m_bPullBackAtNear;
        // Needs the blended distance, heights, follow rotation, entity and node set above, since
        // the eye is worked out from them.
        follow.Calculate(&result.m_vPosition, &result.m_vListenerPosition, &result.m_vRotation,
                         &result.m_vListenerRotation, nullptr, mVec3::Zero());
        BlendHPR(t, from.m_rotationOffset.m_vCurrent, to.m_rotationOffset.m_vCurrent, &to.m_vBlendAccumOffset,
                 &result.m_rotationOffset.m_vCurrent);
        // Replaces the listener rotation that Calculate just wrote with a blend of the two states'
        // own.
        BlendHPR(t, from.m_vListenerRotation, to.m_vListenerRotation, &to.m_vBlendAccumFinal,
                 &result.m_vListenerRotation);
        gcCameraModes::AdjustFinalRotation(result);
        // The pull-back distance fades with the blend instead of switching on or off. With a near
        // distance of 0.1, going from a state that pulls back to one that does not gives 0.075 at
        // t = 0.25.
        gcCameraModes::AdjustPositionAtNear(
            result, mLerp(t, from.m_bPullBackAtNear ? nearDistance : 0.0f, to.m_bPullBackAtNear ? nearDistance : 0.0f));
        return result;
    }
    result.m_eMode = kModeLookFromPoint;
    result.m_vFinalPosition.Lerp(from.m_vFinalPosition, to.m_vFinalPosition, t);
    result.m_vListenerPosition.Lerp(from.m_vListenerPosition, to.m_vListenerPosition, t);
    BlendHPR(t, from.m_vFinalRotation, to.m_vFinalRotation, &to.m_vBlendAccumFinal, &result.m_vFinalRotation);
    BlendHPR(t, from.m_vListenerRotation, to.m_vListenerRotation, &to.m_vBlendAccumFinal,
             &result.m_vListenerRotation);
    return result;
}

// A cut drops the whole stack and uses slot 0. Otherwise a top state that has not run yet is
// replaced, a full stack is shortened by merging its two oldest states, and in the remaining case
// a slot is added. In each case the returned slot is the top of the stack. The pointer is good
// only until the stack shifts, as it does here on a merge and in UpdateMotion when a blend ends.
gcCamera::gcState* gcCamera::NewState(gcMode mode, cTimeValue blendTime, cHandleT<gcEntity> entity)
{
    gcState* slot;
    if (blendTime <= 0)
    {
        m_nStates = 1;
        slot = &m_states[0];
        m_bSnap = true;
    }
    else if (GetCurrentState()->m_elapsed <= 0)
        slot = GetCurrentState();
    else if (m_nStates >= kMaxStates)
    {
        // The two oldest become one state that holds their blended pose (a
        // follow-space blend leaves a fixed-direction follow that places
        // itself).
        gcState merged = gcState::Blend(m_states[0], m_states[1], m_updateCamera.GetNear());
        if (merged.m_eMode == kModeLookFromPoint)
        {
            // In this mode Blend fills in only the final pose, so it is copied to the fields that
            // hold a fixed state's own pose.
            merged.m_vPosition = merged.m_vFinalPosition;
            merged.m_vRotation = merged.m_vFinalRotation;
            merged.m_rotationOffset.m_vCurrent = merged.m_rotationOffset.m_vTarget = mVec3::Zero();
            merged.m_rotationOffset.m_vVelocity = mVec3::Zero();
        }
        m_states[0] = merged;
        // With six states, 2 to 5 move down to 1 to 4 and slot 5 is free for the new one; the
        // count stays at six.
        for (int i = 1; i < m_nStates - 1; ++i)
            m_states[i] = m_states[i + 1];
        slot = &m_states[m_nStates - 1];
    }
    else
        slot = &m_states[m_nStates++];

    *slot = gcState();
    slot->m_eMode = mode;
    slot->m_blendTime = blendTime;
    // The new state begins at the pose the camera was last placed at, shake included.
    slot->m_vPosition = m_vPosition;
    slot->m_vRotation = m_vRotation;
    slot->m_rotationOffset.SetLimits(0.1f, 0.1f, 15.0f);

    gcEntityFollowState& follow = slot->m_followState;
    follow.m_hEntity = entity;
    follow.m_followDistance.Set(5.0f, 0);
    // The limits go on after Set, because Set with time 0 puts the motion at rest.
    SetLimits(follow.m_followDistance, 0.125f, 0.125f, 5.0f);
    follow.m_followHeight.m_fCurrent = slot->m_vPosition.z;
    SetLimits(follow.m_followHeight, 0.3f, 0.1f, 7.5f);
    SetLimits(follow.m_heightOffset, 0.1f, 0.1f, 5.0f);
    follow.m_followRotation.m_vTarget.x = m_vRotation.x;
    follow.m_followRotation.m_vTarget.y = m_vRotation.y;
    follow.m_followRotation.SetLimits(0.3f, 0.3f, 30.0f);
    follow.m_lookRotation.SetLimits(0.1f, 0.1f, 240.0f);
    follow.m_orbitRate.SetLimits(0.1f, 0.1f, 10.0f);
    follow.m_lookOffset.SetLimits(0.1f, 0.1f, 10.0f);
    SetLimits(slot->m_pathPosition, 0.5f, 0.25f, 20.0f);

    if (m_nStates > 1)
    {
        const int below = static_cast<int>(slot - m_states) - 1;
        // A negative elapsed time is a wait. If the state below has run 120 ticks, the new one
        // gets -180 and starts 180 ticks (0.3 seconds) later; if it has run 500, the minimum gives
        // 0 and there is no wait.
        slot->m_elapsed = mMin(static_cast<int>(m_states[below].m_elapsed) - kStartSpacing, 0);
    }

    if (gcEntity* target = MessageTarget(entity))
    {
        gcCameraSetCurrent current(this);
        // Sent before the caller has filled in the returned state, so the state still holds the
        // presets from above. The argument is 1 for a blend time of exactly 0, otherwise 0.
        target->Send(gcStateMessages::kCameraTransition, gcEventParams(target),
                     gcEventStackData(blendTime == 0 ? 1.0f : 0.0f));
    }
    return slot;
}

// Walks the stack from the oldest state up, keeping the blend so far in a local state. Shake is
// added to the finished blend only, so it does not build up in the states.
void gcCamera::UpdateMotion(cTimeValue step)
{
    gcCameraSetCurrent current(this);
    const float nearDistance = m_updateCamera.GetNear();
    gcState blended;
    m_bUpdating = true;
    for (int i = 0; i < m_nStates; ++i)
    {
        gcState& state = m_states[i];
        state.m_elapsed += step;
        // This state is still waiting for its start. Those above it were set to start later still,
        // so the walk ends here and the blend so far is the result.
        if (state.m_elapsed < 0)
            break;
        // Only the newest state reports itself as active, and only without a script lock. Its own
        // entity must resolve even when the message entity is the one that receives the message.
        if (i == m_nStates - 1 && !m_bScriptLock && state.m_followState.m_hEntity.Get())
        {
            if (gcEntity* target = MessageTarget(state.m_followState.m_hEntity))
                target->Send(gcStateMessages::kCameraActive, gcEventParams(target), gcEventStackData());
        }
        if (tUpdateFn update = gcCameraModes::GetUpdate(state.m_eMode))
            update(*this, state, step);
        gcCameraModes::UpdateFinalRotation(state, step);
        gcCameraModes::UpdateFinalPosition(state, nearDistance, step);
        // A listener entity that resolves overrides the listener pose the mode produced, and does
        // so before the blend so that the override is blended too.
        if (gcEntity* listener = state.m_followState.m_hListenerEntity.Get())
        {
            mOCS frame;
            gcCameraModes::GetNodeToWorld(*listener, state.m_followState.m_nListenerNode, &frame);
            state.m_vListenerPosition = frame.position;
            frame.basis.GetHPR(&state.m_vListenerRotation);
        }
        // The oldest state has nothing below it, so its pose is taken whole and its blend time is
        // not looked at.
        if (i == 0)
        {
            blended = state;
            continue;
        }
        // Each result becomes the lower end of the next blend: state 1 over state 0, then state 2
        // over that.
        blended = gcState::Blend(blended, state, nearDistance);
        if (state.m_elapsed >= state.m_blendTime)
        {
            // The states below are blended out: this one becomes the oldest.
            // It has run this frame, so the loop goes on with the one above.
            for (int j = i; j < m_nStates; ++j)
                m_states[j - i] = m_states[j];
            // With four states and i = 2, states 2 and 3 move to 0 and 1 and the count becomes 2.
            // Setting i to 0 lets the loop's increment continue at 1, the former state 3, so no
            // state is stepped twice.
            m_nStates -= i;
            blended = m_states[0];
            i = 0;
        }
    }
    m_bUpdating = false;

    UpdateShake(&blended.m_vFinalRotation);
    m_vPosition = blended.m_vFinalPosition;
    m_vRotation = blended.m_vFinalRotation;
    mOCS frame;
    frame.position = m_vPosition;
    frame.basis.SetHPR(m_vRotation);
    m_updateCamera.SetCameraToWorld(frame, m_bSnap, true);

    // After a cut the distance covered is a jump and not a movement, and a step of 0 would divide
    // by zero.
    if (step == 0 || m_bSnap)
        m_vListenerVelocity = mVec3::Zero();
    else
    {
        // Uses the listener position of the previous update, so it must come before that is
        // overwritten below. Moving 0.5 units in 10 ticks (1/60 second) gives 30 units per second.
        m_vListenerVelocity.Sub(blended.m_vListenerPosition, m_listenerFrame.position);
        m_vListenerVelocity.Scale(1.0f / (static_cast<float>(static_cast<int>(step)) * kSecondsPerTick));
    }
    m_listenerFrame.position = blended.m_vListenerPosition;
    m_listenerFrame.basis.SetHPR(blended.m_vListenerRotation);
}

void gcCamera::Update(cTimeValue step)
{
    if (step <= 0)
        return;
    HandlePausedState();
    // The free look holds the frame until a frame-step input asks for one.
    if (m_bPauseLook && s_bPauseModeEnabled && IsFrameHeld())
        return;
    const float seconds = static_cast<float>(static_cast<int>(step)) * kSecondsPerTick;
    const gcMap* map = gcMap::s_pMap;
    const bool mapPaused = map && map->GetFlag(gcMap::kFlagPaused);
    // Without the free look, motion runs unless the map is paused. With it, motion runs only on a
    // requested step, whether or not the map is paused.
    if ((!m_bPauseLook && !mapPaused) || (m_bPauseLook && m_bPauseLookStep))
    {
        UpdateMotion(step);
        UpdateEnvironment(step);
    }
    for (int i = 0; i < kNumRendererVars; ++i)
    {
        gcScalarMotion& motion = m_rendererVarMotions[i];
        // A resting variable keeps its value. This loop stands outside the pause test, so
        // overrides go on moving while the map is paused.
        if (motion.m_fMaxSpeed > 0.0f)
        {
            motion.Update(seconds, 0.0f, false);
            m_fRendererVars[i] = motion.m_fCurrent;
        }
    }
    m_updateCamera.GetEffects().Update(step);
    // Only the projection in use is stepped; the other motion waits with its value unchanged.
    if (m_bOrtho)
    {
        m_orthoSize.Update(seconds, 0.0f, true);
        m_updateCamera.SetOrtho(m_orthoSize.m_fCurrent);
    }
    else
    {
        m_fov.Update(seconds, 0.0f, true);
        m_updateCamera.SetFOV(m_fov.m_fCurrent, m_updateCamera.GetNear(), m_updateCamera.GetFar());
    }
    m_updateCamera.Update(step);
    // Cleared after UpdateMotion has had its chance to read it. An update that returned early
    // above leaves the cut pending.
    m_bSnap = false;
    m_ui.Update(step, mOCS::Identity(), mapPaused);
}
