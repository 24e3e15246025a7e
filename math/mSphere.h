#pragma once
// A sphere: centre and radius in one 16-byte slot (the radius is the fourth
// float). The swept tests treat this sphere as the moving one: it is placed at
// the start of the sweep and its motion runs to the sweep's end.
#include "math/mTriangle.h"
#include "math/mVec3.h"

struct mCapsule;
struct mBox;
struct mCollideInfo;
struct mCollideHit;

struct alignas(16) mSphere
{
    float x, y, z, radius;

    mSphere() = default;
    mSphere(const mVec3& c, float r) : x(c.x), y(c.y), z(c.z), radius(r) {}

    void Set(const mVec3& c, float r) { x = c.x; y = c.y; z = c.z; radius = r; }
    mVec3 GetCenter() const { return mVec3(x, y, z); }
    void SetCenter(const mVec3& c) { x = c.x; y = c.y; z = c.z; }
    float GetRadius() const { return radius; }
    void SetRadius(float r) { radius = r; }

    // First contact of this sphere, moving from its centre to info's end,
    // with another sphere, a segment a-b, a capsule, a box or a triangle.
    // allowOverlap lets a sweep that starts overlapping report a contact at
    // distance 0. feature receives the touched triangle feature.
    bool Collide(const mCollideInfo& info, const mSphere& other, mCollideHit* hit, bool allowOverlap) const;
    bool Collide(const mCollideInfo& info, const mVec3& a, const mVec3& b, mCollideHit* hit) const;
    bool Collide(const mCollideInfo& info, const mCapsule& capsule, mCollideHit* hit, bool allowOverlap) const;
    bool Collide(const mCollideInfo& info, const mBox& box, mCollideHit* hit, bool allowOverlap) const;
    bool Collide(const mCollideInfo& info, const mTriangle& tri, mCollideHit* hit,
                 mTriangle::mTriColPos* feature) const;
};
static_assert(sizeof(mSphere) == 16, "the radius sits in the centre's fourth word");
