/*
 * Evaluates a cubic from four strided control values, by a weighted sum for floats and by repeated
 * interpolation for quaternions, and fits the two inner float controls to samples.
 */
#include "math/mBezierCurve.h"

template <class T>
static const T& At(const T* base, size_t stride, int i)
{
    return *reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(base) + stride * i);
}

void mBezierCurve::Bezier3Float(float t, const float* values, size_t stride, float* out)
{
    float it = 1.0f - t;
    *out = it * it * it * At(values, stride, 0) + 3.0f * it * it * t * At(values, stride, 1) +
           3.0f * it * t * t * At(values, stride, 2) + t * t * t * At(values, stride, 3);
}

void mBezierCurve::Bezier3Quat(float t, const mQuat* quats, size_t stride, mQuat* out)
{
    const mQuat& q0 = At(quats, stride, 0);
    const mQuat& q1 = At(quats, stride, 1);
    const mQuat& q2 = At(quats, stride, 2);
    const mQuat& q3 = At(quats, stride, 3);
    mQuat a, b, c, ab, bc;
    // Each round interpolates neighbours at the same t, so four quaternions shrink to three, two
    // and one.
    a.Slerp(q0, q1, t);
    b.Slerp(q1, q2, t);
    c.Slerp(q2, q3, t);
    ab.Slerp(a, b, t);
    bc.Slerp(b, c, t);
    out->Slerp(ab, bc, t);
}

float mBezierCurve::FitFloat(const float* times, const float* values, int count, float out[4])
{
    if (count <= 0)
    {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return 0.0f;
    }
    float p0 = values[0], p3 = values[count - 1];
    float ol = 0.0f, rl = 0.0f, oo = 0.0f, orr = 0.0f, rr = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        float t = times[i], it = 1.0f - t;
        float o = 3.0f * t * it * it;
        float r = 3.0f * t * t * it;
        // l is what is left of the sample when both inner controls sit on their end values; a and
        // b are the offsets that best remove it.
        float l = values[i] - (p0 * (it * it * it + o) + p3 * (r + t * t * t));
        ol += o * l;
        rl += r * l;
        oo += o * o;
        orr += o * r;
        rr += r * r;
    }
    float det = oo * rr - orr * orr;
    float a = 0.0f, b = 0.0f;
    // One inner sample, say at t = 0.5 with o = r = 0.375, cannot settle two unknowns: det is 0
    // and the inner controls stay at p0 and p3.
    if (det != 0.0f)
    {
        a = (ol * rr - rl * orr) / det;
        b = (oo * rl - orr * ol) / det;
    }
    out[0] = p0;
    out[1] = p0 + a;
    out[2] = p3 + b;
    out[3] = p3;
    return out[1];
}
