#pragma once
// A plane: unit normal and offset in one 16-byte slot (the offset is the
// fourth float). The signed distance of p is normal . p - offset.
#include "math/mOCS.h"

struct alignas(16) mPlane
{
    float nx, ny, nz, offset;

    mPlane() = default;
    mPlane(const mVec3& n, float d) : nx(n.x), ny(n.y), nz(n.z), offset(d) {}

    void Set(const mVec3& n, float d) { nx = n.x; ny = n.y; nz = n.z; offset = d; }
    mVec3 GetNormal() const { return mVec3(nx, ny, nz); }
    float GetOffset() const { return offset; }
    float Distance(const mVec3& p) const { return nx * p.x + ny * p.y + nz * p.z - offset; }
    float NormalDot(const mVec3& v) const { return nx * v.x + ny * v.y + nz * v.z; }

    // Carries the plane from the frame's local space to its parent, and back.
    void Xform(const mPlane& p, const mOCS& ocs);
    void XformInv(const mPlane& p, const mOCS& ocs);

    // The common point of three planes; false (point untouched) when they
    // are nearly parallel.
    static bool Intersection(const mPlane& a, const mPlane& b, const mPlane& c, mVec3* point);
};
static_assert(sizeof(mPlane) == 16, "the offset sits in the normal's fourth word");
