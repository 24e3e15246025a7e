#pragma once
// The handler that moves a row of two to four spheres of one radius spread
// along a segment (a capsule stood upright): the segment's ends, the radius,
// the spheres in world space, and the spheres and their moves in the frame
// of the geometry being tested.
#include "engine/physics/eSweptVolumeCollisionHandler.h"
#include "math/mSphere.h"

class eSweptMultiSphereCollisionHandler : public eSweptVolumeCollisionHandler
{
public:
    static constexpr int kMaxSpheres = 4;

    // The number of spheres that cover a capsule of the radius and segment
    // length: (2r + length) / 1.2r truncated, taken as 2 up to 2, 3 at 3 and
    // 4 from 4 on. A radius of 0 or less gives 2.
    static int GetSphereCount(float radius, float length);
    // Spreads the row over the segment a-b; returns the count.
    static int MakeSphereRow(const mVec3& a, const mVec3& b, float radius, mSphere* spheres);

    // An empty handler, for the shapes' shared one.
    eSweptMultiSphereCollisionHandler() = default;
    // Flags, bins, the move, and the contact callback with its user data;
    // the row comes from Set.
    eSweptMultiSphereCollisionHandler(uint32_t flags, eCollisionCullBins* bins, const mCollideInfo& move,
                                      eContactCollector::ContactCallback callback, void* user)
        : eSweptVolumeCollisionHandler(flags, bins, move, callback, user)
    {
    }

    void ProcessCollision(const eCollisionInfo& info) override;
    void SetLocalToWorld(const mOCS& frame) override;
    void MoveVolume(const mVec3& d) override;

    // Fills the handler for the segment a-b and the radius.
    void Set(const mVec3& a, const mVec3& b, float radius)
    {
        m_ends[0] = a;
        m_ends[1] = b;
        m_radius = radius;
        m_sphereCount = MakeSphereRow(a, b, radius, m_spheres);
    }

    mVec3 m_ends[2] = {mVec3::Zero(), mVec3::Zero()};
    float m_radius = 0.0f;
    int m_sphereCount = 0;
    mSphere m_spheres[kMaxSpheres] = {};
    mSphere m_localSpheres[kMaxSpheres] = {};
    mCollideInfo m_localMoves[kMaxSpheres] = {};
};
