#pragma once
// Cubic Bezier curves of floats and of quaternions, and a least-squares fit
// of a float curve through samples.
#include "math/mQuat.h"

#include <cstddef>

struct mBezierCurve
{
    // Four control values stride bytes apart.
    static void Bezier3Float(float t, const float* values, size_t stride, float* out);
    // de Casteljau with spherical interpolation over four control quaternions.
    static void Bezier3Quat(float t, const mQuat* quats, size_t stride, mQuat* out);
    // The cubic through count samples (times[i], values[i]), times in [0, 1],
    // with the end points fixed to the first and last values; out receives
    // the four control values and out[1] is returned.
    static float FitFloat(const float* times, const float* values, int count, float out[4]);
};
