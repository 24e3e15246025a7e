#pragma once
// Piecewise cubic Hermite curves of points (with out- and in-tangents per
// segment) and a Catmull-Rom style spline of orientations.
#include "math/mBasis.h"

#include <cstddef>

struct mCubicHermiteCurve
{
    // The point at parameter u in [0, count - 1]: segment i = floor(u) runs
    // from points[i] to points[i + 1] with tangents outTangents[i] and
    // inTangents[i]. Points are stride bytes apart, tangents tangentStride.
    static void TangentSpline(float u, const mVec3* points, int count, size_t stride,
                              const mVec3* outTangents, const mVec3* inTangents,
                              size_t tangentStride, mVec3* out);
    // Its derivative with respect to the segment's local parameter.
    static void TangentSplineDerivative(float u, const mVec3* points, int count, size_t stride,
                                        const mVec3* outTangents, const mVec3* inTangents,
                                        size_t tangentStride, mVec3* out);
    // The parameter in [0, 1] of the segment (p0, t0) -> (p1, t1) nearest p;
    // out receives that point.
    static float TangentSplineClosest(const mVec3& p0, const mVec3& p1, const mVec3& t0,
                                      const mVec3& t1, const mVec3& p, mVec3* out);
    // The orientation at u in [0, count - 1] through count bases stride bytes
    // apart.
    static void CardinalBasisSpline(float u, const mBasis* bases, int count, size_t stride, mBasis* out);
};
