#pragma once
// One sweep of a moving sphere, and the first contact it finds.
#include "math/mVec3.h"

struct mCollideInfo
{
    mVec3 start;
    mVec3 end;
    mVec3 direction; // unit; zero when start = end
    float length;

    mCollideInfo() = default;
    mCollideInfo(const mVec3& s, const mVec3& e) { Set(s, e); }
    void Set(const mVec3& s, const mVec3& e)
    {
        start = s;
        end = e;
        direction.Sub(e, s);
        length = direction.Normalize();
    }
};

struct mCollideHit
{
    mVec3 position; // the moving sphere's centre at contact
    mVec3 point;    // the contact point on the obstacle
    mVec3 normal;   // unit, from point toward position
    float distance; // how far the centre travelled (0 for an initial overlap)

    mCollideHit() {}
};
