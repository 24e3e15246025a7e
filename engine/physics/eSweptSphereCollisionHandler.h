#pragma once
// The handler that moves one sphere: the sphere in world space and its copy
// in the frame of the geometry being tested.
#include "engine/physics/eSweptVolumeCollisionHandler.h"
#include "math/mSphere.h"

class eSweptSphereCollisionHandler : public eSweptVolumeCollisionHandler
{
public:
    // An empty handler, for the shapes' shared one.
    eSweptSphereCollisionHandler() = default;
    // Flags, bins, the sphere at the move's start, the move, and the
    // contact callback with its user data.
    eSweptSphereCollisionHandler(uint32_t flags, eCollisionCullBins* bins, const mSphere& sphere,
                                 const mCollideInfo& move, eContactCollector::ContactCallback callback, void* user)
        : eSweptVolumeCollisionHandler(flags, bins, move, callback, user), m_sphere(sphere), m_localSphere(sphere)
    {
    }

    void ProcessCollision(const eCollisionInfo& info) override;
    void SetLocalToWorld(const mOCS& frame) override;
    void MoveVolume(const mVec3& d) override;

    mSphere m_sphere{mVec3::Zero(), 0.0f};
    mSphere m_localSphere{mVec3::Zero(), 0.0f};
};
