/*
 * Evaluate resolves the camera and the entity, then turns the stored kind into one of two camera
 * calls, while Convert fills in the kind for old records.
 */
#include "game/action/gcDoCameraFollowEntity.h"

#include "game/camera/gcCamera.h"

C_REFLECTED_TYPE(gcDoCameraFollowEntity, "Camera Follow Entity", 0x251, &gcDoCameraFollowEntity::New, nullptr,
                 nullptr, 0)

constinit const gcNodeMember gcDoCameraFollowEntity::s_members[] = {
    gcNodeField<&gcDoCameraFollowEntity::m_entity>(),
    gcNodeField<&gcDoCameraFollowEntity::m_nKind>(2),
};
// The kind is read from version 2 on. Without Convert, a version-1 block read into a new node
// would keep the default kFollow.
constinit const gcNodeDescription gcDoCameraFollowEntity::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 2), gcDoCameraFollowEntity::s_members, nullptr, nullptr,
                   &gcDoCameraFollowEntity::Convert);
GC_CAMERA_MODE_FRAME_DEFINE(gcDoCameraFollowEntity)

void gcDoCameraFollowEntity::Convert(cBase& node, uint32_t version)
{
    // Records from before the kind was stored always avoided obstacles.
    if (version == 1)
        static_cast<gcDoCameraFollowEntity&>(node).m_nKind = kFollowWithAvoidance;
}

float gcDoCameraFollowEntity::Evaluate() const
{
    gcCamera* camera = m_camera.Get(true);
    if (!camera)
        return 0.0f;
    const cHandleT<gcEntity> entity = FindEntity(m_entity);
    if (!entity.Get() || !OverrideMatches(*camera))
        return 0.0f;
    // The time operand is evaluated only inside a matching branch: a kind of 2 evaluates no time
    // and leaves the camera alone.
    if (m_nKind == kFollow)
        camera->Follow(GetTransitionTime(), entity);
    else if (m_nKind == kFollowWithAvoidance)
        camera->FollowWithAvoidance(GetTransitionTime(), entity);
    return 1.0f;
}
