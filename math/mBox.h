#pragma once
// Axis-aligned, inclusive box. The empty box has min at the largest float and
// max at the smallest on every axis; a box is empty only when min > max on all
// three axes.
#include "math/mOCS.h"

#include <cstddef>

struct mSphere;

struct mBox
{
    mVec3 min, max;

    static constexpr float kHuge = 3.4028235e38f;

    mBox() = default;
    mBox(const mVec3& lo, const mVec3& hi) : min(lo), max(hi) {}
    void Set(const mVec3& lo, const mVec3& hi) { min = lo; max = hi; }
    bool operator==(const mBox& b) const { return !(min != b.min) && !(max != b.max); }

    void SetEmpty()
    {
        min.Set(kHuge, kHuge, kHuge);
        max.Set(-kHuge, -kHuge, -kHuge);
    }
    bool IsEmpty() const { return min.x > max.x && min.y > max.y && min.z > max.z; }

    void Extend(const mVec3& p)
    {
        min.x = mMin(min.x, p.x); min.y = mMin(min.y, p.y); min.z = mMin(min.z, p.z);
        max.x = mMax(max.x, p.x); max.y = mMax(max.y, p.y); max.z = mMax(max.z, p.z);
    }
    // count points, stride bytes apart.
    void Extend(int count, const mVec3* points, size_t stride);
    void Extend(const mBox& b);
    void Retract(const mBox& b);
    void Grow(const mVec3& v) { min.Sub(v); max.Add(v); }
    void Surround(const mSphere& s);

    mVec3 GetCenter() const
    {
        return mVec3((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    }
    mVec3 GetHalfExtent() const
    {
        return mVec3((max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, (max.z - min.z) * 0.5f);
    }
    float GetRadius() const { return GetHalfExtent().Length(); }
    // Corner i takes max.x when bit 2 of i is set, max.y for bit 1, max.z for bit 0.
    void GetCorners(mVec3 corners[8]) const;

    // 2 inside (inclusive), 0 outside.
    int Contains(const mVec3& p) const
    {
        return (p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
                p.z <= max.z)
                   ? 2
                   : 0;
    }
    // 2 the argument lies inside, 0 disjoint (strictly separated on an axis), else 1.
    int Contains(const mBox& b) const;
    int Contains(const mSphere& s) const;

    void Xform(const mBox& b, const mOCS& ocs);
    void XformInv(const mBox& b, const mOCS& ocs);
};

// The twelve edges of a box or frustum as pairs of corner indices.
extern const int mBoxEdges[12][2];
