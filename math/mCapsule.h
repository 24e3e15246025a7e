#pragma once
// The points within radius of the segment a-b.
#include "math/mVec3.h"

struct mCapsule
{
    mVec3 a, b;
    float radius;

    mCapsule() = default;
    mCapsule(const mVec3& a_, const mVec3& b_, float r) : a(a_), b(b_), radius(r) {}
    void Set(const mVec3& a_, const mVec3& b_, float r) { a = a_; b = b_; radius = r; }
};
