/*
 * Turns a camera reference into a yes-or-no number by resolving it on each evaluation; nothing is
 * read from the camera that comes back.
 */
#include "game/value/gcValCameraIsValid.h"

C_REFLECTED_TYPE(gcValCameraIsValid, "Camera Is Valid", 0x1C7, &gcValCameraIsValid::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValCameraIsValid::s_members[] = {
    gcNodeField<&gcValCameraIsValid::m_camera>(),
};
constinit const gcNodeDescription gcValCameraIsValid::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValCameraIsValid, gcValue)

float gcValCameraIsValid::Evaluate() const
{
    return m_camera.Get(false) ? 1.0f : 0.0f;
}
