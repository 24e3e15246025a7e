#pragma once
// Uniform cubic B-spline through points stride bytes apart. Segments Begin()
// to End(count) cover the whole curve; the end points are repeated so that
// the curve starts at the first point and ends at the last.
#include "math/mVec3.h"

#include <cstddef>

struct mBSpline
{
    static int Begin() { return 0; }
    static int End(int count) { return count + 1; }
    static void Interpolate(int segment, float t, const mVec3* points, int count, size_t stride, mVec3* out);
};
