/*
 * Evaluates Hermite curves of points, finds the nearest point on one segment and blends
 * orientations along a spline. The point and derivative functions share Locate, which turns u into
 * a segment and a local t, then weight two points and two tangents. The nearest-point search
 * samples the curve and refines on straight chords. The orientation spline derives its tangents
 * from neighbouring bases and passes four control quaternions to mBezierCurve.
 */
#include "math/mCubicHermiteCurve.h"

#include "core/cSaturate.h"
#include "math/mBezierCurve.h"
#include "math/mLine.h"

namespace
{

template <class T>
const T& HermiteAt(const T* base, size_t stride, int i)
{
    return *reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(base) + stride * static_cast<size_t>(i));
}

// The segment of u and the parameter within it; the last point belongs to the
// end of the last segment.
struct Segment
{
    const mVec3* a;
    const mVec3* b;
    const mVec3* t0;
    const mVec3* t1;
    float t;
};

Segment Locate(float u, const mVec3* points, int count, size_t stride, const mVec3* outTangents,
               const mVec3* inTangents, size_t tangentStride)
{
    float last = static_cast<float>(count - 1);
    u = mClamp(u, 0.0f, last);
    int i = mClamp(cFloatToInt(u), 0, count - 1);
    float t = u - static_cast<float>(i);
    // u = count - 1 would otherwise read tangents past the last segment; with 4 points, u = 3
    // becomes segment 2 at t = 1. A single point stays at segment 0 and still reads the first
    // tangent of both arrays.
    if (i == count - 1 && count > 1)
    {
        i = count - 2;
        t = 1.0f;
    }
    Segment s;
    s.a = &HermiteAt(points, stride, i);
    s.b = &HermiteAt(points, stride, mMin(i + 1, count - 1));
    s.t0 = &HermiteAt(outTangents, tangentStride, i);
    s.t1 = &HermiteAt(inTangents, tangentStride, i);
    s.t = t;
    return s;
}

void Hermite(const mVec3& a, const mVec3& t0, const mVec3& b, const mVec3& t1, float t, mVec3* out)
{
    float t2 = t * t, t3 = t2 * t;
    // out is written before t1 is read, so the two must not be the same vector.
    out->AddScaled(a, 2.0f * t3 - 3.0f * t2 + 1.0f, t0, t3 - 2.0f * t2 + t, b, -2.0f * t3 + 3.0f * t2);
    out->AddScaled(t1, t3 - t2);
}

} // namespace

void mCubicHermiteCurve::TangentSpline(float u, const mVec3* points, int count, size_t stride,
                                       const mVec3* outTangents, const mVec3* inTangents,
                                       size_t tangentStride, mVec3* out)
{
    if (count <= 0)
    {
        out->Set(0.0f, 0.0f, 0.0f);
        return;
    }
    Segment s = Locate(u, points, count, stride, outTangents, inTangents, tangentStride);
    Hermite(*s.a, *s.t0, *s.b, *s.t1, s.t, out);
}

void mCubicHermiteCurve::TangentSplineDerivative(float u, const mVec3* points, int count, size_t stride,
                                                 const mVec3* outTangents, const mVec3* inTangents,
                                                 size_t tangentStride, mVec3* out)
{
    if (count <= 0)
    {
        out->Set(0.0f, 0.0f, 0.0f);
        return;
    }
    Segment s = Locate(u, points, count, stride, outTangents, inTangents, tangentStride);
    float t = s.t, t2 = t * t;
    // These are the derivatives of the weights in Hermite: only t0 remains at t = 0 and only t1 at
    // t = 1.
    out->AddScaled(*s.a, 6.0f * t2 - 6.0f * t, *s.t0, 3.0f * t2 - 4.0f * t + 1.0f, *s.b, -6.0f * t2 + 6.0f * t);
    out->AddScaled(*s.t1, 3.0f * t2 - 2.0f * t);
}

float mCubicHermiteCurve::TangentSplineClosest(const mVec3& p0, const mVec3& p1, const mVec3& t0,
                                               const mVec3& t1, const mVec3& p, mVec3* out)
{
    const int kSteps = 24;
    const float kStep = 0.041666668f;
    mVec3 samples[kSteps + 1];
    int bestK = 0;
    float bestD2 = 0.0f;
    for (int k = 0; k <= kSteps; ++k)
    {
        Hermite(p0, t0, p1, t1, static_cast<float>(k) * kStep, &samples[k]);
        float d2 = samples[k].DistanceSquared(p);
        if (k == 0 || d2 < bestD2)
        {
            bestD2 = d2;
            bestK = k;
        }
    }
    float bestT = static_cast<float>(bestK) * kStep;
    mVec3 best = samples[bestK];
    // The chords on either side of the best sample.
    const int from[2] = {mMax(bestK - 1, 0), bestK};
    const int to[2] = {bestK, mMin(bestK + 1, kSteps)};
    for (int c = 0; c < 2; ++c)
    {
        // When the best sample is an end of the segment, one chord has no length.
        if (from[c] == to[c])
            continue;
        mVec3 q;
        float f = mLine::FindClosestPointOnSegment(samples[from[c]], samples[to[c]], p, &q);
        float d2 = q.DistanceSquared(p);
        if (d2 < bestD2)
        {
            bestD2 = d2;
            best = q;
            // f is the fraction along the chord: from sample 5, f = 0.5 gives 5.5 / 24, about
            // 0.229. The point kept lies on the chord, so near the curve rather than exactly on
            // it.
            bestT = static_cast<float>(from[c]) * kStep + kStep * f;
        }
    }
    *out = best;
    return bestT;
}

void mCubicHermiteCurve::CardinalBasisSpline(float u, const mBasis* bases, int count, size_t stride, mBasis* out)
{
    if (count <= 0)
    {
        out->MakeIdentity();
        return;
    }
    u = mClamp(u, 0.0f, static_cast<float>(count - 1));
    int i = mClamp(cFloatToInt(u), 0, count - 1);
    float t = u - static_cast<float>(i);
    // Clamping repeats the first and last basis, so u = count - 1 needs no step back as in Locate.
    const mBasis& bPrev = HermiteAt(bases, stride, mMax(i - 1, 0));
    const mBasis& b0 = HermiteAt(bases, stride, i);
    const mBasis& b1 = HermiteAt(bases, stride, mMin(i + 1, count - 1));
    const mBasis& b2 = HermiteAt(bases, stride, mMin(i + 2, count - 1));
    mVec3 axisA, axisB;
    float alpha, beta;
    bPrev.GetAxisAngleTo(b1, &axisA, &alpha);
    b0.GetAxisAngleTo(b2, &axisB, &beta);
    mQuat q[4], ra, rb;
    b0.GetQuat(&q[0]);
    b1.GetQuat(&q[3]);
    // A Catmull-Rom tangent is half the turn between the two neighbours and a Bezier control lies
    // a third of it away, hence one sixth: a 60 degree turn moves the control by 10. The second
    // control lies backward from b1, hence its minus.
    ra.SetAxisAngle(axisA, alpha / 6.0f);
    rb.SetAxisAngle(axisB, -beta / 6.0f);
    q[1].Mult(ra, q[0]);
    q[2].Mult(rb, q[3]);
    mQuat r;
    mBezierCurve::Bezier3Quat(t, q, sizeof(mQuat), &r);
    out->SetQuat(r);
}
