#pragma once
// One ray cast through the collision of the physics world, built on the
// caller's stack: options, then Intersect, then the hit record is read.
#include "engine/physics/eRayHit.h"
#include "engine/physics/eSweptTest.h"
#include "math/mRay.h"

class eRayCast : public eSweptTest
{
public:
    // From start to end with the two masks; line of sight stops at the
    // first hit found instead of the nearest.
    eRayCast(const mVec3& start, const mVec3& end, uint32_t collisionMask, uint32_t ignoreMask, bool lineOfSight);

    // True when something was hit, the hit being in the record. A ray of
    // length 0 hits nothing and leaves the record alone; otherwise the
    // record's distance starts at the largest float and its other fields
    // keep their values when nothing is hit.
    bool Intersect();
    // Moves the ray to run from start to end; the options and the hit
    // record stay.
    void SetSegment(const mVec3& start, const mVec3& end) { m_ray = mRay(start, end); }

    eRayHit& GetHit() { return m_hit; }
    const eRayHit& GetHit() const { return m_hit; }
    const mRay& GetRay() const { return m_ray; }

    eRayHit m_hit;
    mRay m_ray;
    bool m_bLineOfSight;
};
