#pragma once
// A ray: origin, unit direction and length. A negative length means
// unbounded; the searches then use 1e6 as their far limit.
#include "math/mBox.h"
#include "math/mCapsule.h"
#include "math/mPlane.h"
#include "math/mSphere.h"
#include "math/mTriangle.h"

#include <cstdint>

struct mRayVolHit
{
    mVec3 point;
    mVec3 normal;
    float t; // distance along the ray
};

struct mRayTriHit
{
    mVec3 point;
    mVec3 normal;
    float t;
    float u, v; // barycentric weights of vertices 1 and 2
    const uint16_t* indices; // the hit's index triple (indexed meshes only)
};

struct mRay
{
    mVec3 origin;
    mVec3 direction;
    float length;

    static constexpr float kUnboundedLimit = 1000000.0f;

    mRay() = default;
    mRay(const mVec3& from, const mVec3& to) { Set(from, to); }
    mRay(const mVec3& o, const mVec3& dir, float len) : origin(o), direction(dir), length(len) {}
    void Set(const mVec3& from, const mVec3& to)
    {
        origin = from;
        direction.Sub(to, from);
        length = direction.Normalize();
    }
    float Limit() const { return length < 0.0f ? kUnboundedLimit : length; }

    // Nearest hit among count triangles (front faces only unless twoSided);
    // the indexed form reads index triples into vertices. hit.normal is the
    // winding's normal, not flipped for back faces.
    bool Intersect(const mTriangle* triangles, int count, bool twoSided, mRayTriHit* hit) const;
    bool Intersect(const mVec3* vertices, const uint16_t* indices, int count, bool twoSided,
                   mRayTriHit* hit) const;

    // Hit tests without a hit record (an origin inside counts as a hit).
    bool Intersect(const mSphere& s) const;
    bool Intersect(const mBox& b) const;

    // For a ray starting inside: without insideAllowed there is no hit;
    // with it, exitAhead asks for the exit ahead, otherwise the exit behind is
    // reported at distance 0.
    bool Intersect(const mSphere& s, mRayVolHit* hit, bool exitAhead, bool insideAllowed) const;
    bool Intersect(const mBox& b, mRayVolHit* hit, bool exitAhead, bool insideAllowed) const;
    // copyPlane copies the plane into hit.normal's slot (the normal, with the
    // offset in the fourth word); backFaces lets a
    // plane approached from behind be hit.
    bool Intersect(const mPlane& p, mRayVolHit* hit, bool copyPlane, bool backFaces) const;
    // cylinderOnly skips the end spheres; useLimit and insideAllowed govern a
    // ray that starts inside (see the source). axisPoint receives the point
    // of the axis nearest the hit.
    bool Intersect(const mCapsule& c, mRayVolHit* hit, mVec3* axisPoint, bool cylinderOnly,
                   bool useLimit, bool insideAllowed) const;

private:
    template <class Fetch>
    bool IntersectTriangles(int count, bool twoSided, mRayTriHit* hit, Fetch fetch) const;
    bool Slab(const mBox& b, bool inside, const mVec3& dir, float* tmin, int* axis) const;
};
