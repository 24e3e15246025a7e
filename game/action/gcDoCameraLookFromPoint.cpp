/*
 * Evaluate takes a position from the point or the camera, then calls the camera with either a
 * fixed rotation or a target entity. A point or entity that is not found selects a fallback rather
 * than a failure, so the result is still 1.0.
 */
#include "game/action/gcDoCameraLookFromPoint.h"

#include "game/camera/gcCamera.h"

C_REFLECTED_TYPE(gcDoCameraLookFromPoint, "Camera Look From Point", 0x250, &gcDoCameraLookFromPoint::New, nullptr,
                 nullptr, 0)

constinit const gcNodeMember gcDoCameraLookFromPoint::s_members[] = {
    gcNodeField<&gcDoCameraLookFromPoint::m_point>(),
    gcNodeField<&gcDoCameraLookFromPoint::m_lookAt>(),
};
constinit const gcNodeDescription gcDoCameraLookFromPoint::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), gcDoCameraLookFromPoint::s_members);
GC_CAMERA_MODE_FRAME_DEFINE(gcDoCameraLookFromPoint)

float gcDoCameraLookFromPoint::Evaluate() const
{
    gcCamera* camera = m_camera.Get(true);
    if (!camera || !OverrideMatches(*camera))
        return 0.0f;
    const ePoint* point = m_point.Get(true);
    const mVec3 position = point ? point->m_frame.position : camera->GetPosition();
    const cHandleT<gcEntity> target = FindEntity(m_lookAt);
    if (!target.Get())
    {
        // The camera's rotation is only the starting value; a point replaces it, so position and
        // rotation come from the same source.
        mVec3 rotation = camera->GetRotation();
        if (point)
            point->m_frame.basis.GetHPR(&rotation);
        camera->LookFromPoint(GetTransitionTime(), position, rotation);
    }
    else
        camera->LookFromPointAtEntity(GetTransitionTime(), position, target);
    return 1.0f;
}
