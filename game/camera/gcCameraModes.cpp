/*
 * Picks the code that drives a camera state by its mode number, and holds the simpler modes
 * together with the calls that start them. A LookFrom call compares its request with the current
 * state and, if it differs, fills in a new one; the mode's update then writes the state's
 * position, rotation and listener pose. The final steps turn these into the final pose, rotation
 * before position, since the pull-back reads the final rotation. Angles are in degrees, with
 * heading 0 along +y and z up.
 */
#include "game/camera/gcCameraModes.h"

#include "core/cName.h"
#include "engine/anim/eDynamicModel.h"
#include "game/entity/gcEntity.h"
#include "math/mBasis.h"
#include "math/mMath.h"
#include "math/mOCS.h"

#include <cmath>

namespace
{
constexpr float kModeRadiansPerDegree = 0.0174532924f;
constexpr float kModeDegreesPerRadian = 57.2957802f;
} // namespace

// Indexed by mode number, so the order of the entries is the numbering itself: a new mode must
// take the same slot in all three tables. Mode 0 has no update, and callers have to expect null.
gcCamera::tUpdateFn gcCamera::s_Update[gcCamera::kNumModes] = {
    nullptr,
    &gcCameraModes::UpdateLookFromPoint,
    &gcCameraModes::UpdateLookFromPointAtEntity,
    &gcCameraModes::UpdateLookFromEntityNode,
    &gcCameraModes::UpdateFollowFixedDirection,
    &gcCameraModes::UpdateFollow,
    &gcCameraModes::UpdateFollowWithAvoidance,
    &gcCameraModes::UpdateLookFromPath,
    &gcCameraModes::UpdateLookFromPathAtEntity,
    &gcCameraModes::UpdateTrackEntityOnPath,
    &gcCameraModes::UpdateTrackAndLookAtEntityOnPath,
};
// Only modes 5, 6, 9 and 10 react to a snap. The nulls hold the places of the others, and removing
// one would shift each later handler to the wrong mode.
gcCamera::tHandlerFn gcCamera::s_EntitySnapped[gcCamera::kNumModes] = {
    nullptr, nullptr, nullptr, nullptr, nullptr,
    &gcCameraModes::OnEntitySnappedFollow,
    &gcCameraModes::OnEntitySnappedFollowWithAvoidance,
    nullptr, nullptr,
    &gcCameraModes::OnEntitySnappedTrackEntityOnPath,
    &gcCameraModes::OnEntitySnappedTrackAndLookAtEntityOnPath,
};
// Nine nulls put the two handlers at modes 9 and 10, the ones that run on the tracked entity's
// path.
gcCamera::tHandlerFn gcCamera::s_EntityPathChanged[gcCamera::kNumModes] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    &gcCameraModes::OnEntityPathChangedTrackEntityOnPath,
    &gcCameraModes::OnEntityPathChangedTrackAndLookAtEntityOnPath,
};

// Checks the range before indexing, so a mode below zero or past the end gives null instead of a
// read outside the table.
gcCamera::tUpdateFn gcCameraModes::GetUpdate(int mode)
{
    return mode >= 0 && mode < gcCamera::kNumModes ? gcCamera::s_Update[mode] : nullptr;
}

gcCamera::tHandlerFn gcCameraModes::GetEntitySnapped(int mode)
{
    return mode >= 0 && mode < gcCamera::kNumModes ? gcCamera::s_EntitySnapped[mode] : nullptr;
}

gcCamera::tHandlerFn gcCameraModes::GetEntityPathChanged(int mode)
{
    return mode >= 0 && mode < gcCamera::kNumModes ? gcCamera::s_EntityPathChanged[mode] : nullptr;
}

// Without a model the node is ignored and the axes are the world's, so the entity's own rotation
// does not show in the frame.
void gcCameraModes::GetNodeToWorld(const gcEntity& entity, int node, mOCS* frame)
{
    if (const eDynamicModel* model = entity.GetModel())
        model->GetSubObjectToWorld(node, frame);
    else
        frame->Set(entity.GetPosition(), mBasis::Identity());
}

// Inverse of GetHeadingPitch. Heading 0 and pitch 0 give (0, 1, 0), heading 90 gives (-1, 0, 0),
// and pitch 90 gives (0, 0, 1) whatever the heading.
mVec3 gcCameraModes::Direction(float heading, float pitch)
{
    const float h = heading * kModeRadiansPerDegree;
    const float p = pitch * kModeRadiansPerDegree;
    return mVec3(-std::cos(p) * std::sin(h), std::cos(p) * std::cos(h), std::sin(p));
}

void gcCameraModes::GetHeadingPitch(const mVec3& direction, float* heading, float* pitch)
{
    // For a direction of (0, -1, 0) atan2 can return -180, which becomes 180, so that one
    // direction does not have two headings.
    float h = std::atan2(-direction.x, direction.y) * kModeDegreesPerRadian;
    if (h <= -180.0f)
        h += 360.0f;
    *heading = h;
    *pitch = std::asin(mClamp(direction.z, -1.0f, 1.0f)) * kModeDegreesPerRadian;
}

void gcCameraModes::UpdateFinalRotation(gcCamera::gcState& state, cTimeValue step)
{
    state.m_rotationOffset.Update(Seconds(step), 0.0f, false);
    AdjustFinalRotation(state);
}

void gcCameraModes::AdjustFinalRotation(gcCamera::gcState& state)
{
    const mVec3& offset = state.m_rotationOffset.m_vCurrent;
    state.m_vFinalRotation.Set(mAdjustHeading(state.m_vRotation.x + offset.x),
                               LimitPitch(state.m_vRotation.y + offset.y),
                               mAdjustHeading(state.m_vRotation.z + offset.z));
}

void gcCameraModes::UpdateFinalPosition(gcCamera::gcState& state, float nearDistance, cTimeValue)
{
    if (state.m_bPullBackAtNear)
        AdjustPositionAtNear(state, nearDistance);
    else
        state.m_vFinalPosition = state.m_vPosition;
}

// Moves against the final view direction, offset included, so the final rotation must be up to
// date before this is called.
void gcCameraModes::AdjustPositionAtNear(gcCamera::gcState& state, float nearDistance)
{
    state.m_vFinalPosition.AddScaled(state.m_vPosition,
                                     Direction(state.m_vFinalRotation.x, state.m_vFinalRotation.y), -nearDistance);
}

// Aims a smoothed rotation at the entity's anchor while the eye stays put. If the entity is gone,
// the state keeps its last rotation and listener pose.
void gcCameraModes::UpdateLookFromPointAtEntity(gcCamera& camera, gcCamera::gcState& state, cTimeValue step)
{
    gcCamera::gcEntityFollowState& follow = state.m_followState;
    if (!follow.m_hEntity.Get())
        return;
    const float seconds = Seconds(step);
    mVec3 anchor;
    // The inverse step is passed as 0 for a step of zero length, which avoids a division by zero.
    follow.UpdateZ(camera, seconds, seconds > 0.0f ? 1.0f / seconds : 0.0f, &anchor);
    mVec3 d;
    d.Sub(anchor, state.m_vPosition);
    const float length = d.Normalize();
    // With the anchor exactly on the eye there is no direction to take, so the previous target
    // angles stand.
    if (length > 0.0f)
        GetHeadingPitch(d, &follow.m_followRotation.m_vTarget.x, &follow.m_followRotation.m_vTarget.y);
    follow.m_followRotation.Update(seconds, 0.0f, false);
    follow.m_followRotation.m_vCurrent.y = LimitPitch(follow.m_followRotation.m_vCurrent.y);
    state.m_vRotation = state.m_vListenerRotation = follow.m_followRotation.m_vCurrent;
    // The listener lies on the line from eye to anchor. A fraction of 1 puts it at the eye and 0
    // at the anchor; with a length of 8 and a fraction of 0.25 it sits 8 * 0.75 = 6 from the eye.
    state.m_vListenerPosition.AddScaled(state.m_vPosition, d, length * (1.0f - follow.m_fListenerFraction));
}

// Copies the node's pose without smoothing, roll included. A lost entity leaves the last pose in
// place.
void gcCameraModes::UpdateLookFromEntityNode(gcCamera&, gcCamera::gcState& state, cTimeValue)
{
    const gcEntity* entity = state.m_followState.m_hEntity.Get();
    if (!entity)
        return;
    mOCS frame;
    GetNodeToWorld(*entity, state.m_followState.m_nEntityNode, &frame);
    state.m_vPosition = state.m_vListenerPosition = frame.position;
    frame.basis.GetHPR(&state.m_vRotation);
    state.m_vListenerRotation = state.m_vRotation;
}

void gcCamera::LookFromPoint(cTimeValue blendTime, const mVec3& position, const mVec3& rotation)
{
    const gcState* top = GetCurrentState();
    // A repeat of the current request is dropped, so calling this every frame does not keep
    // starting new blends. A shorter blend time than the current one still gets through.
    if (blendTime >= top->m_blendTime && top->m_eMode == kModeLookFromPoint && top->m_vPosition == position &&
        top->m_vRotation == rotation)
        return;
    gcState* state = NewState(kModeLookFromPoint, blendTime, cHandleT<gcEntity>());
    state->m_vPosition = state->m_vListenerPosition = position;
    state->m_vRotation = state->m_vListenerRotation = rotation;
}

void gcCamera::LookFromPointAtEntity(cTimeValue blendTime, const mVec3& position, cHandleT<gcEntity> entity)
{
    const gcState* top = GetCurrentState();
    if (blendTime >= top->m_blendTime && top->m_eMode == kModeLookFromPointAtEntity &&
        top->m_vPosition == position && top->m_followState.m_hEntity == entity)
        return;
    gcState* state = NewState(kModeLookFromPointAtEntity, blendTime, entity);
    gcEntityFollowState& follow = state->m_followState;
    state->m_vPosition = position;
    // Current values are set equal to their targets here and below, so the new state starts
    // already aimed at the entity instead of gliding in from old values.
    follow.m_heightOffset.m_fCurrent = follow.m_heightOffset.m_fTarget;
    const gcEntity* target = entity.Get();
    if (!target)
        return;
    mOCS frame;
    gcCameraModes::GetNodeToWorld(*target, follow.m_nEntityNode, &frame);
    mVec3 a = frame.position;
    a.z += follow.m_heightOffset.m_fCurrent;
    follow.m_followHeight.m_fCurrent = follow.m_followHeight.m_fTarget = a.z;
    // Starts from the camera's present rotation: the roll is kept, and so are heading and pitch
    // when the entity is too close to give a direction.
    mVec3 rotation = m_vRotation;
    mVec3 d;
    d.Sub(a, position);
    const float length = d.Length();
    if (length > 0.00001f)
    {
        d.Scale(1.0f / length);
        gcCameraModes::GetHeadingPitch(d, &rotation.x, &rotation.y);
    }
    follow.m_followRotation.m_vCurrent = follow.m_followRotation.m_vTarget = rotation;
    follow.m_followRotation.SetLimits(0.2f, 0.2f, 180.0f);
}

void gcCamera::LookFromEntityNode(cTimeValue blendTime, cHandleT<gcEntity> entity, const cName& node, bool pullBack)
{
    // The index stays -1 when the entity or its model is missing, which GetNodeToWorld's callers
    // treat as the model's own frame.
    int index = -1;
    if (const gcEntity* target = entity.Get())
    {
        if (const eDynamicModel* model = target->GetModel())
            index = model->GetSubObjectIndex(node, 0);
    }
    LookFromEntityNode(blendTime, entity, index, pullBack);
}

void gcCamera::LookFromEntityNode(cTimeValue blendTime, cHandleT<gcEntity> entity, int node, bool pullBack)
{
    const gcState* top = GetCurrentState();
    if (blendTime >= top->m_blendTime && top->m_eMode == kModeLookFromEntityNode &&
        top->m_followState.m_hEntity == entity && top->m_followState.m_nEntityNode == node)
        return;
    gcState* state = NewState(kModeLookFromEntityNode, blendTime, entity);
    state->m_bPullBackAtNear = pullBack;
    state->m_followState.m_nEntityNode = node;
}

void gcCamera::OnEntitySnapped()
{
    if (m_nStates > 1)
    {
        // A snap is a cut, so blending ends: the newest state moves to slot 0 and the older ones
        // are dropped. The copy must come before the count is reset, because the count locates the
        // newest state.
        m_states[0] = m_states[m_nStates - 1];
        m_nStates = 1;
    }
    if (tHandlerFn handler = gcCameraModes::GetEntitySnapped(m_states[0].m_eMode))
        handler(*this, m_states[0]);
}

void gcCamera::OnEntityPathChanged()
{
    if (tHandlerFn handler = gcCameraModes::GetEntityPathChanged(m_states[0].m_eMode))
        handler(*this, m_states[0]);
}
