#pragma once
// Makes the camera follow an entity, plainly (kind 0) or steering around
// obstacles (kind 1); any other kind does nothing.
//
// Stored form (class block versions 1 and 2): the camera-mode block, the
// entity reference's blocks; version 2 the follow kind (s32). A version-1
// block follows with avoidance.
#include "game/action/gcDoCameraMode.h"
#include "game/ref/gcDesiredEntity.h"

#include <cstdint>

class gcDoCameraFollowEntity : public gcDoCameraMode
{
    C_REFLECTED_CLASS(gcDoCameraFollowEntity, gcDoCameraMode)
    GC_NODE_FRAME(gcDoCameraFollowEntity)
public:
    enum : int32_t
    {
        kFollow = 0,
        kFollowWithAvoidance = 1,
    };

    // The running event's own object, plain follow.
    explicit gcDoCameraFollowEntity(cBase* owner = nullptr) : gcDoCameraMode(owner), m_entity(this) {}

    // 0.0 without a camera, without the entity or on an override mismatch
    // (tested after the entity is found); else 1.0, whatever the kind.
    float Evaluate() const override;

    gcDesiredEntity m_entity;
    int32_t m_nKind = kFollow;

private:
    static void Convert(cBase& node, uint32_t version);
};
