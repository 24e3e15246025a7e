/*
 * Projects points onto lines and segments, finds where two lines pass closest, and solves
 * quadratics. Intersect works with unnormalized directions, so its parameters are fractions of
 * p1->p2 and p3->p4 and may fall outside 0 to 1.
 */
#include "math/mLine.h"

void mLine::FindClosestPointOnLine(const mVec3& a, const mVec3& b, const mVec3& p, mVec3* out)
{
    mVec3 dir, ap;
    dir.Sub(b, a);
    dir.Normalize();
    ap.Sub(p, a);
    out->AddScaled(a, dir, ap.Dot(dir));
}

float mLine::FindClosestPointOnSegment(const mVec3& a, const mVec3& b, const mVec3& p, mVec3* out)
{
    mVec3 dir, ap;
    dir.Sub(b, a);
    float len = dir.Normalize();
    ap.Sub(p, a);
    float s = ap.Dot(dir);
    if (s <= 0.0f)
    {
        *out = a;
        return 0.0f;
    }
    // Past both tests 0 < s < len holds, so the division below cannot be by zero.
    if (s >= len)
    {
        *out = b;
        return 1.0f;
    }
    out->AddScaled(a, dir, s);
    return s / len;
}

bool mLine::Intersect(const mVec3& p1, const mVec3& p2, const mVec3& p3, const mVec3& p4,
                      mVec3* pa, mVec3* pb, float* ta, float* tb, float eps)
{
    mVec3 d1, d2, r;
    d1.Sub(p2, p1);
    d2.Sub(p4, p3);
    r.Sub(p1, p3);
    float d11 = d1.LengthSquared(), d22 = d2.LengthSquared(), d12 = d1.Dot(d2);
    float denom = d11 * d22 - d12 * d12;
    // The denominator is the product of squared lengths times the squared sine of the angle, so
    // eps scales with line length: perpendicular lines of length 10 give 10000.
    if (mAbs(denom) <= eps || d22 == 0.0f)
        return false;
    float rd1 = r.Dot(d1), rd2 = r.Dot(d2);
    float a = (rd2 * d12 - rd1 * d22) / denom;
    float b = (d12 * a + rd2) / d22;
    *ta = a;
    *tb = b;
    pa->AddScaled(p1, d1, a);
    pb->AddScaled(p3, d2, b);
    return true;
}

bool mSolveQuadratic(float a, float b, float c, float* r0, float* r1)
{
    if (mAbs(a) <= 0.00001f)
    {
        if (mAbs(b) <= 0.00001f)
        {
            *r0 = *r1 = 0.0f;
            return false;
        }
        *r0 = *r1 = -c / b;
        return true;
    }
    float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
    {
        *r0 = *r1 = 0.0f;
        return false;
    }
    // For t^2 - 3t + 2 this yields r0 = 2 and r1 = 1; a negative a reverses that order.
    float root = mSqrt(disc);
    *r0 = (-b + root) / (2.0f * a);
    *r1 = (-b - root) / (2.0f * a);
    return true;
}
