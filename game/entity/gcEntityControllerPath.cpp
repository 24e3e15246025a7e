// The primary controllers' path following: the follower in the common
// state tracks the entity along the path and, when asked, the entity steers
// toward the point ahead of it.
#include "engine/anim/eDynamicModel.h"
#include "engine/world/ePath.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcControllerAngles.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/script/gcEvent.h"
#include "game/ui/gcViewport.h"
#include "math/mBasis.h"

using namespace gcControllerAngles;

namespace
{
// The state machine hears this when a followed path has been finished.
constexpr auto kPathFinished = static_cast<gcStateMessages::gcSystemMessage>(16);
// How close to the end the follower counts as arrived.
constexpr float kArrivalTolerance = 0.01f;

// An entity without a viewport has no camera to tell, and the call is then a no-op.
void TellCameraPathChanged(gcEntity* entity)
{
    if (gcViewport* viewport = gcViewport::Get(entity))
        viewport->GetCamera().OnEntityPathChanged();
}
} // namespace

// Starts following a path and optionally places the entity on it. A null path or one without
// points is ignored, and whatever was being followed goes on. The unnamed flag has no effect.
void gcEntityController::FollowPath(const ePath* path, float startFraction, float endFraction, bool snapToClosest,
                                    bool snapEntity, bool groundSnap, bool, bool neverEnds, bool loop,
                                    const gcEvent* endEvent)
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state || !path || path->GetNumPoints() == 0)
        return;
    entity->DirtyUpdateFinalFlag(gcEntity::kFinalPath);
    // Read before Reset receives the new handle, so that the comparison at the end can tell a new
    // path from a restart of the same one.
    const cHandle previous = state->m_pathController.m_path;
    RefreshLocalToWorld(entity);
    const cHandleT<ePath> handle(path->GetHandle());
    state->m_pathController.Reset(handle, entity->GetLocalToWorld().position, startFraction, endFraction,
                                  snapToClosest, false);
    using State = gcEntityControllerCommonState;
    // The three options are cleared first, so none carries over from an earlier path. Other flags,
    // such as kSteerToPath, keep their values.
    state->m_flags &= ~(State::kPathSnapHeight | State::kPathNeverEnds | State::kPathLoops);
    state->m_flags |= State::kFollowingPath | (groundSnap ? State::kPathSnapHeight : 0) |
                      (neverEnds ? State::kPathNeverEnds : 0) | (loop ? State::kPathLoops : 0);
    // An empty event is stored as null. The pointer alone is passed on, so the event must stay
    // alive until the path has ended.
    state->m_pathEndEvent = endEvent && !endEvent->IsEmpty() ? endEvent : nullptr;

    // The start pose comes from the follower's distance after Reset rather than from
    // startFraction.
    const float t = path->GetPathT(state->m_pathController.m_currentDistance, 0);
    mOCS start;
    path->GetBasisAtT(t, 0, &start.basis);
    path->GetPosAtT(t, 0, &start.position);
    if (groundSnap && entity->GetModel())
        start.position.z += entity->GetModel()->GetColliderSnapHeight();
    // The camera is told here just when the entity is not snapped and the path differs; restarting
    // the same path in place stays silent.
    if (snapEntity)
        entity->SnapTo(start, true, true);
    else if (previous.GetValue() != handle.GetValue())
        TellCameraPathChanged(entity);
}

void gcEntityController::CancelFollowPath()
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    // Noted before the handle is cleared, so cancelling without a path does not bother the camera.
    const bool hadPath = state->m_pathController.m_path.GetValue() != 0;
    state->m_flags &= ~gcEntityControllerCommonState::kFollowingPath;
    state->m_pathController.m_path = cHandleT<ePath>();
    state->m_navPath.Clear();
    if (hadPath)
        TellCameraPathChanged(entity);
}

// Advances the follower by one step, settles whether the path is finished, reports that, and
// otherwise steers if asked. The position is taken once, so the follower and the steering work
// from the same point.
void gcEntityController::HandleFollowPath(cTimeValue step)
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    using State = gcEntityControllerCommonState;
    RefreshLocalToWorld(entity);
    const mVec3 position = entity->GetLocalToWorld().position;
    const bool loop = (state->m_flags & State::kPathLoops) != 0;
    bool done = state->m_pathController.Update(step, state->m_velocity.Length(), position, state->m_pathLookAheadTime,
                                               false, loop, kArrivalTolerance);
    // A path that never ends drops the arrival, so neither the message nor the end event is sent
    // and following continues.
    if (state->m_flags & State::kPathNeverEnds)
        done = false;
    if (!done || loop)
        state->m_flags |= State::kFollowingPath;
    else
        state->m_flags &= ~State::kFollowingPath;

    if (done)
    {
        // The event is kept in a local because the state is cleared before anything is sent. A
        // handler that calls FollowPath can then set up a new path without having it wiped
        // afterwards. A looping path keeps its event and reports again on each arrival.
        const gcEvent* endEvent = state->m_pathEndEvent;
        if (!loop)
        {
            state->m_pathEndEvent = nullptr;
            state->m_pathController.m_path = cHandleT<ePath>();
            state->m_navPath.Clear();
        }
        // The state machine hears of the finish before the end event is applied.
        if (entity->GetTemplate().cHandle::Get() && entity->IsLocallyControlled() && gcEvent::s_nEnableEvents == 1)
            entity->Send(kPathFinished, gcEventParams(entity), gcEventStackData());
        if (endEvent && !endEvent->IsEmpty() && gcEvent::s_nEnableEvents == 1)
            endEvent->Apply(gcEventParams(entity), gcEventStackData());
    }
    if (done && !loop)
        return;

    if (state->m_flags & State::kSteerToPath)
    {
        if (const ePath* path = state->m_pathController.m_path.Get())
        {
            mVec3 steer;
            path->GetPosAtT(path->GetPathT(state->m_pathController.m_steerDistance, 0), 0, &steer);
            mVec3 toward;
            toward.Sub(steer, position);
            const float length = toward.Length();
            // When the entity stands exactly on the steer point the vector stays zero, which
            // avoids a division by zero.
            if (length > 0.0f)
                toward.Scale(1.0f / length);
            // Heading and pitch aim at the point ahead; the desired roll is left as it was.
            state->m_desiredWorldHPR.x = HeadingOf(toward);
            state->m_desiredWorldHPR.y = PitchOf(toward);
            mVec3 facing;
            entity->GetLocalToWorld().basis.GetHPR(&facing);
            // Travel is aimed along the current facing, not straight at the point, so the entity
            // curves onto the path as its orientation turns.
            state->m_desiredMoveHeading = facing.x;
            state->m_desiredMovePitch = facing.y;
        }
    }
    entity->DirtyUpdateFinalFlag(gcEntity::kFinalPath);
}
