/*
 * Blends four neighbouring points with cubic weights, clamping their indices so that the end
 * points repeat.
 */
#include "math/mBSpline.h"

void mBSpline::Interpolate(int segment, float t, const mVec3* points, int count, size_t stride, mVec3* out)
{
    if (count <= 0)
    {
        out->Set(0.0f, 0.0f, 0.0f);
        return;
    }
    const float sixth = 0.16666667f;
    float t2 = t * t, t3 = t2 * t, it = 1.0f - t;
    float b[4] = {it * it * it * sixth, (3.0f * t3 - 6.0f * t2 + 4.0f) * sixth,
                  (-3.0f * t3 + 3.0f * t2 + 3.0f * t + 1.0f) * sixth, t3 * sixth};
    const unsigned char* base = reinterpret_cast<const unsigned char*>(points);
    mVec3 r(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 4; ++k)
    {
        // With two or more points, segment 0 turns indices -2, -1, 0, 1 into 0, 0, 0, 1, so t = 0
        // gives the first point.
        int i = mClamp(segment - 2 + k, 0, count - 1);
        const mVec3& p = *reinterpret_cast<const mVec3*>(base + static_cast<size_t>(i) * stride);
        r.AddScaled(p, b[k]);
    }
    *out = r;
}
