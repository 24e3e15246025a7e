/*
 * Evaluate settles the path, the look-at entity, the row and, in mode 0, the two distances before
 * it touches the camera, and returns 0.0 at the first that fails. The mode and the look-at flag
 * then pick one of four camera calls. Mode 0 passes the path on; mode 1 passes the tracked entity,
 * and the path found here serves only to check the row.
 */
#include "game/action/gcDoCameraLookFromPath.h"

#include "engine/world/ePath.h"
#include "game/action/gcEntityAction.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntityControllerCommonState.h"

#include <cmath>

C_REFLECTED_TYPE(gcDoCameraLookFromPath, "Camera Look From Path", 0x8CDD3000, &gcDoCameraLookFromPath::New, nullptr,
                 nullptr, 0)

constinit const gcNodeMember gcDoCameraLookFromPath::s_members[] = {
    gcNodeField<&gcDoCameraLookFromPath::m_tracked>(),
    gcNodeField<&gcDoCameraLookFromPath::m_lookAt>(),
    gcNodeField<&gcDoCameraLookFromPath::m_path>(),
    gcNodeField<&gcDoCameraLookFromPath::m_nPathMode>(),
    gcNodeField<&gcDoCameraLookFromPath::m_start>(),
    gcNodeField<&gcDoCameraLookFromPath::m_end>(),
    gcNodeField<&gcDoCameraLookFromPath::m_row>(),
    gcNodeField<&gcDoCameraLookFromPath::m_bStartAtClosestPoint>(),
    gcNodeField<&gcDoCameraLookFromPath::m_bLookAtEntity>(),
};
// The member table lists stored fields only, so a copy driven by it would miss m_bLookAtTracked;
// CopyUnstored carries that flag over.
constinit const gcNodeDescription gcDoCameraLookFromPath::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), gcDoCameraLookFromPath::s_members, nullptr, nullptr, nullptr,
                   &gcDoCameraLookFromPath::CopyUnstored);
GC_CAMERA_MODE_FRAME_DEFINE(gcDoCameraLookFromPath)

namespace
{
// A distance along a row of the given length: 0 for 0 or less, the length
// for the length or more.
float ClampToRow(float distance, float length)
{
    // On a row of length 40, -5 gives 0, 12.5 stays and 55 gives 40. NaN fails both tests and
    // would come out unchanged, so the caller rules it out first.
    if (distance <= 0.0f)
        return 0.0f;
    if (distance >= length)
        return length;
    return distance;
}

// The path the entity's follower is on (empty without a follower).
cHandleT<ePath> FollowedPath(const gcEntity& entity)
{
    const gcEntityControllerCommonState* state = entity.GetCommonControllerState();
    return state ? state->m_pathController.m_path : cHandleT<ePath>();
}
} // namespace

void gcDoCameraLookFromPath::CopyUnstored(cBase& node, const cBase& source)
{
    static_cast<gcDoCameraLookFromPath&>(node).m_bLookAtTracked =
        static_cast<const gcDoCameraLookFromPath&>(source).m_bLookAtTracked;
}

float gcDoCameraLookFromPath::Evaluate() const
{
    gcCamera* camera = m_camera.Get(true);
    if (!camera || !OverrideMatches(*camera))
        return 0.0f;
    cHandleT<ePath> path;
    cHandleT<gcEntity> tracked;
    if (m_nPathMode == kAlongPath)
        path = cHandleT<ePath>(m_path.Get(true));
    else if (m_nPathMode == kTrackEntity)
    {
        tracked = FindEntity(m_tracked);
        if (!tracked.Get())
            return 0.0f;
        path = FollowedPath(*tracked.Get());
    }
    // A path mode other than the two known ones leaves the handle empty and ends here, which is
    // why the last branches below can take mode 1 for granted.
    const ePath* resolved = path.Get();
    if (!resolved)
        return 0.0f;

    cHandleT<gcEntity> lookAt;
    if (m_bLookAtEntity)
    {
        // The mode test is needed because tracked is empty in mode 0. As the flag starts true and
        // is not stored, a new node read in mode 1 looks at the tracked entity until code clears
        // the flag.
        lookAt = m_nPathMode == kTrackEntity && m_bLookAtTracked ? tracked : FindEntity(m_lookAt);
        if (!lookAt.Get())
            return 0.0f;
    }

    // With 3 rows, 0 to 2 pass. The check must come before GetLength, which takes the row as an
    // index.
    const int row = gcEntityAction::GetInt(m_row);
    if (row < 0 || row >= resolved->GetNumRows())
        return 0.0f;

    if (m_nPathMode == kAlongPath)
    {
        const float length = resolved->GetLength(row);
        // When the closest point is used, the start operand is not evaluated and 0 stands in for
        // it, so a NaN there cannot stop the action.
        const float rawStart = m_bStartAtClosestPoint ? 0.0f : m_start.Evaluate();
        const float rawEnd = m_end.Evaluate();
        // A NaN distance names no place on the row: the camera is left
        // alone.
        if (std::isnan(rawStart) || std::isnan(rawEnd))
            return 0.0f;
        // Each distance is limited on its own and the pair is not sorted: on a row of length 40, a
        // start of 50 and an end of 10 become 40 and 10.
        const float start = ClampToRow(rawStart, length);
        const float end = ClampToRow(rawEnd, length);
        if (m_bLookAtEntity)
            camera->LookFromPathAtEntity(GetTransitionTime(), path, lookAt, row, start, end, m_bStartAtClosestPoint);
        else
            camera->LookFromPath(GetTransitionTime(), path, row, start, end, m_bStartAtClosestPoint);
    }
    else if (m_bLookAtEntity)
        camera->TrackAndLookAtEntityOnPath(GetTransitionTime(), tracked, lookAt, row, m_bStartAtClosestPoint);
    else
        camera->TrackEntityOnPath(GetTransitionTime(), tracked, row, m_bStartAtClosestPoint);
    return 1.0f;
}
