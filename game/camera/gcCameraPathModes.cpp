// The path modes: the eye travels a row of a path from a start distance to
// an end distance, looking along the path (mode 7) or at an entity (mode 8),
// or it runs on a row of the path a tracked entity follows, kept at that
// entity's place along the path, looking along the path (mode 9) or at a
// second entity (mode 10). When the tracked entity takes another path the
// eye moves over to it with a short catch-up blend.
#include "game/camera/gcCameraModes.h"

#include "engine/world/ePath.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "math/mBasis.h"
#include "math/mQuat.h"

namespace
{
// The catch-up blend's accelerate and decelerate time.
constexpr float kShiftTime = 0.5f;

// The distance along row r of its point closest to position, searched over
// the whole row.
float ClosestDistance(const ePath& path, int r, const mVec3& position)
{
    const float length = path.GetLength(r);
    return path.FindClosestPoint(position, r, 0.0f, length, true, length, nullptr);
}

// The follower of an entity that still exists and has a common controller
// state; null otherwise.
const ePathController* FollowerOf(const cHandleT<gcEntity>& entity)
{
    const gcEntity* tracked = entity.Get();
    const gcEntityControllerCommonState* state = tracked ? tracked->GetCommonControllerState() : nullptr;
    return state ? &state->m_pathController : nullptr;
}

// A distance along row 0 carried to row r through the shared parameter.
float DistanceOnRow(const ePath& path, float distance, int r)
{
    return r == 0 ? distance : path.GetDistance(path.GetPathT(distance, 0), r);
}

// What the setters of modes 7 and 8 and of modes 9 and 10 share at the end.
void FinishPathState(gcCamera::gcState& state, int row, cHandleT<ePath> path)
{
    state.m_bPullBackAtNear = true;
    state.m_bFollowBlend = false;
    state.m_nPathIndex = row;
    state.m_hPath = path;
    state.m_rotationOffset.m_vCurrent = state.m_rotationOffset.m_vTarget;
}

// Steps the eye toward the tracked entity's distance and returns the path
// point with the catch-up blend's position applied; with basis (mode 9)
// the orientation there, turned back the same fraction. False, with nothing
// changed, when the path or the tracked entity's follower is gone.
bool TrackPath(gcCamera::gcState& state, float seconds, mVec3* point, mBasis* basis)
{
    const ePath* path = state.m_hPath.Get();
    const ePathController* follower = FollowerOf(state.m_hPathEntity);
    if (!path || !follower)
        return false;
    const int row = state.m_nPathIndex;
    state.m_pathPosition.m_fTarget = DistanceOnRow(*path, follower->m_currentDistance, row);
    state.m_pathPosition.Update(seconds, 0.0f, false);
    const float t = path->GetPathT(state.m_pathPosition.m_fCurrent, row);
    path->GetPosAtT(t, row, point);
    if (basis)
        path->GetBasisAtT(t, row, basis);
    if (state.m_bPathFlag)
        return true;
    const float before = state.m_pathShift.m_fCurrent;
    state.m_pathShift.Update(seconds, 0.0f, false);
    if (state.m_pathShift.m_fCurrent == 0.0f)
    {
        state.m_bPathFlag = true;
        return true;
    }
    const float k = state.m_pathShift.m_fCurrent / before;
    mVec3 back;
    back.Sub(state.m_vPosition, *point);
    point->AddScaled(*point, back, k);
    if (basis)
    {
        mQuat onPath, previous, blended;
        basis->GetQuat(&onPath);
        previous.SetHPR(state.m_vRotation);
        blended.Slerp(onPath, previous, k);
        basis->SetQuat(blended);
    }
    return true;
}

// The look at the state's entity once the eye is placed; without the entity
// the rotation stays and the listener sits at the eye.
void LookAtEntity(gcCamera& camera, gcCamera::gcState& state, cTimeValue step)
{
    if (state.m_followState.m_hEntity.Get())
        gcCameraModes::UpdateLookFromPointAtEntity(camera, state, step);
    else
        state.m_vListenerPosition = state.m_vPosition;
    state.m_vListenerRotation = state.m_vRotation;
}

// The snapped handlers' common part: a cut to the entity's present place
// that keeps the path motion's times and speed.
template <class Set>
void Resnap(gcCamera& camera, const gcCamera::gcState& state, Set set)
{
    const float accelTime = state.m_pathPosition.m_fAccelTime;
    const float decelTime = state.m_pathPosition.m_fDecelTime;
    const float maxSpeed = state.m_pathPosition.m_fMaxSpeed;
    set();
    gcCamera::gcScalarMotion& motion = camera.GetCurrentState()->m_pathPosition;
    motion.m_fAccelTime = accelTime;
    motion.m_fDecelTime = decelTime;
    motion.m_fMaxSpeed = maxSpeed;
}
} // namespace

void gcCamera::LookFromPath(cTimeValue blendTime, cHandleT<ePath> path, int row, float start, float end,
                            bool startAtClosest)
{
    gcState* state = GetCurrentState();
    if (blendTime == 0 || state->m_eMode != kModeLookFromPath || state->m_hPath != path ||
        (!startAtClosest && start != state->m_pathPosition.m_fCurrent))
    {
        state = NewState(kModeLookFromPath, blendTime, cHandleT<gcEntity>());
        const ePath* resolved = path.Get();
        state->m_pathPosition.m_fCurrent =
            startAtClosest && resolved ? ClosestDistance(*resolved, row, state->m_vPosition) : start;
    }
    state->m_pathPosition.m_fTarget = end;
    FinishPathState(*state, row, path);
}

void gcCamera::LookFromPathAtEntity(cTimeValue blendTime, cHandleT<ePath> path, cHandleT<gcEntity> entity, int row,
                                    float start, float end, bool startAtClosest)
{
    gcState* state = GetCurrentState();
    if (blendTime == 0 || state->m_eMode != kModeLookFromPathAtEntity || state->m_hPath != path ||
        state->m_followState.m_hEntity != entity ||
        (!startAtClosest && start != state->m_pathPosition.m_fCurrent))
    {
        state = NewState(kModeLookFromPathAtEntity, blendTime, entity);
        const ePath* resolved = path.Get();
        state->m_pathPosition.m_fCurrent =
            startAtClosest && resolved ? ClosestDistance(*resolved, row, state->m_vPosition) : start;
    }
    state->m_pathPosition.m_fTarget = end;
    FinishPathState(*state, row, path);
}

void gcCamera::TrackEntityOnPath(cTimeValue blendTime, cHandleT<gcEntity> tracked, int row, bool startAtClosest)
{
    TrackOnPath(kModeTrackEntityOnPath, blendTime, tracked, tracked, row, startAtClosest);
}

void gcCamera::TrackAndLookAtEntityOnPath(cTimeValue blendTime, cHandleT<gcEntity> tracked,
                                          cHandleT<gcEntity> lookAt, int row, bool startAtClosest)
{
    TrackOnPath(kModeTrackAndLookAtEntityOnPath, blendTime, tracked, lookAt, row, startAtClosest);
}

void gcCamera::TrackOnPath(gcMode mode, cTimeValue blendTime, cHandleT<gcEntity> tracked, cHandleT<gcEntity> entity,
                           int row, bool startAtClosest)
{
    const ePathController* follower = FollowerOf(tracked);
    const cHandleT<ePath> path = follower ? follower->m_path : cHandleT<ePath>();
    gcState* state = GetCurrentState();
    if (blendTime == 0 || state->m_eMode != mode || state->m_hPath != path)
    {
        state = NewState(mode, blendTime, entity);
        const ePath* resolved = path.Get();
        if (resolved && startAtClosest)
            state->m_pathPosition.m_fCurrent = ClosestDistance(*resolved, row, state->m_vPosition);
        else if (follower)
            state->m_pathPosition.m_fCurrent =
                resolved ? DistanceOnRow(*resolved, follower->m_currentDistance, row) : follower->m_currentDistance;
    }
    state->m_hPathEntity = tracked;
    FinishPathState(*state, row, path);
}

void gcCameraModes::UpdateLookFromPath(gcCamera&, gcCamera::gcState& state, cTimeValue step)
{
    const ePath* path = state.m_hPath.Get();
    if (!path)
        return;
    const int row = state.m_nPathIndex;
    state.m_pathPosition.Update(Seconds(step), 0.0f, false);
    const float t = path->GetPathT(state.m_pathPosition.m_fCurrent, row);
    path->GetPosAtT(t, row, &state.m_vPosition);
    state.m_vListenerPosition = state.m_vPosition;
    mBasis basis;
    path->GetBasisAtT(t, row, &basis);
    basis.GetHPR(&state.m_vRotation);
    state.m_vListenerRotation = state.m_vRotation;
}

void gcCameraModes::UpdateLookFromPathAtEntity(gcCamera& camera, gcCamera::gcState& state, cTimeValue step)
{
    const ePath* path = state.m_hPath.Get();
    if (!path)
        return;
    const int row = state.m_nPathIndex;
    state.m_pathPosition.Update(Seconds(step), 0.0f, false);
    path->GetPosAtT(path->GetPathT(state.m_pathPosition.m_fCurrent, row), row, &state.m_vPosition);
    LookAtEntity(camera, state, step);
}

void gcCameraModes::UpdateTrackEntityOnPath(gcCamera&, gcCamera::gcState& state, cTimeValue step)
{
    mVec3 point;
    mBasis basis;
    if (!TrackPath(state, Seconds(step), &point, &basis))
        return;
    state.m_vPosition = state.m_vListenerPosition = point;
    basis.GetHPR(&state.m_vRotation);
    state.m_vListenerRotation = state.m_vRotation;
}

void gcCameraModes::UpdateTrackAndLookAtEntityOnPath(gcCamera& camera, gcCamera::gcState& state, cTimeValue step)
{
    mVec3 point;
    if (!TrackPath(state, Seconds(step), &point, nullptr))
        return;
    state.m_vPosition = point;
    LookAtEntity(camera, state, step);
}

void gcCameraModes::OnEntityPathChangedTrackEntityOnPath(gcCamera&, gcCamera::gcState& state)
{
    const ePathController* follower = FollowerOf(state.m_hPathEntity);
    const cHandleT<ePath> next = follower ? follower->m_path : cHandleT<ePath>();
    if (next == state.m_hPath)
        return;
    state.m_hPath = next;
    const ePath* path = next.Get();
    if (!path)
        return;
    const int row = state.m_nPathIndex;
    if (row >= path->GetNumRows())
    {
        state.m_hPath = cHandleT<ePath>();
        return;
    }
    state.m_pathPosition.m_fCurrent = ClosestDistance(*path, row, state.m_vPosition);
    mVec3 point;
    path->GetPosAtT(path->GetPathT(state.m_pathPosition.m_fCurrent, row), row, &point);
    gcCamera::gcScalarMotion& shift = state.m_pathShift;
    shift.m_fMaxSpeed = state.m_pathPosition.m_fMaxSpeed;
    shift.m_fAccelTime = shift.m_fDecelTime = kShiftTime;
    shift.m_fTarget = 0.0f;
    shift.m_fVelocity = 0.0f;
    shift.m_fCurrent = state.m_vPosition.Distance(point);
    if (shift.m_fCurrent != 0.0f)
        state.m_bPathFlag = false;
}

void gcCameraModes::OnEntityPathChangedTrackAndLookAtEntityOnPath(gcCamera& camera, gcCamera::gcState& state)
{
    OnEntityPathChangedTrackEntityOnPath(camera, state);
}

void gcCameraModes::OnEntitySnappedTrackEntityOnPath(gcCamera& camera, gcCamera::gcState& state)
{
    const cHandleT<gcEntity> tracked = state.m_hPathEntity;
    const int row = state.m_nPathIndex;
    Resnap(camera, state, [&] { camera.TrackEntityOnPath(0, tracked, row, false); });
}

void gcCameraModes::OnEntitySnappedTrackAndLookAtEntityOnPath(gcCamera& camera, gcCamera::gcState& state)
{
    const cHandleT<gcEntity> tracked = state.m_hPathEntity;
    const cHandleT<gcEntity> lookAt = state.m_followState.m_hEntity;
    const int row = state.m_nPathIndex;
    Resnap(camera, state, [&] { camera.TrackAndLookAtEntityOnPath(0, tracked, lookAt, row, false); });
}
