#pragma once
// Closest-point helpers for lines and segments, and the quadratic solver.
#include "math/mVec3.h"

struct mLine
{
    // The projection of p on the infinite line a -> b (p itself projects to
    // a when a = b).
    static void FindClosestPointOnLine(const mVec3& a, const mVec3& b, const mVec3& p, mVec3* out);
    // The point of segment a-b nearest p; returns its fraction along the segment.
    static float FindClosestPointOnSegment(const mVec3& a, const mVec3& b, const mVec3& p, mVec3* out);
    // Closest points pa, pb (at ta, tb) of the infinite lines p1->p2 and
    // p3->p4; false (outputs untouched) when they are parallel within eps.
    static bool Intersect(const mVec3& p1, const mVec3& p2, const mVec3& p3, const mVec3& p4,
                          mVec3* pa, mVec3* pb, float* ta, float* tb, float eps);
};

// Roots of a*t^2 + b*t + c = 0. A nearly zero a makes it linear; false with
// both roots 0 when there is no solution. r0 is not necessarily the smaller.
bool mSolveQuadratic(float a, float b, float c, float* r0, float* r1);
