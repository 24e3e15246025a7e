#pragma once
// Scalar helpers shared by all math code. Every angle is in degrees; the
// trigonometric calls run in double precision and are rounded to single, with
// the degree conversion done in single precision by the two constants below.
#include <cmath>

// pi/180 and 180/pi as the single-precision values the whole engine uses.
inline constexpr float mDegToRad = 0.017453292f; // bits 0x3C8EFA35
inline constexpr float mRadToDeg = 57.29578f;    // bits 0x42652EE1
// Scales a 32-bit random draw into [0, 1): just under 2^-32 (bits 0x2F7FFFFD).
inline constexpr float mRandScale = 2.328306e-10f;

inline float mAbs(float x) { return std::fabs(x); }
inline float mSquare(float x) { return x * x; }
inline float mSqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }

template <class T> inline T mMin(T a, T b) { return a < b ? a : b; }
template <class T> inline T mMax(T a, T b) { return a > b ? a : b; }
template <class T> inline T mClamp(T v, T lo, T hi)
{
    if (v <= lo)
        return lo;
    if (v >= hi)
        return hi;
    return v;
}

// The fraction comes first: a + t*(b - a).
inline float mLerp(float t, float a, float b) { return a + t * (b - a); }

inline float mSmoothStep(float x, float lo, float hi)
{
    if (lo == hi || x <= lo)
        return 0.0f;
    if (x >= hi)
        return 1.0f;
    float t = (x - lo) / (hi - lo);
    return t * t * (3.0f - 2.0f * t);
}

inline bool mApproxEqual(float a, float b, float tol) { return mAbs(a - b) <= tol; }
inline bool mApproxZero(float x, float tol) { return mAbs(x) <= tol; }

// One wrap toward (-180, 180]; a heading further out is wrapped only once.
inline float mAdjustHeading(float h)
{
    if (h > 180.0f)
        return h - 360.0f;
    if (h < -180.0f)
        return h + 360.0f;
    return h;
}

// The signed turn from one heading to another, the short way round.
inline float mDeltaHeading(float from, float to)
{
    float d = to - from;
    if (mAbs(d) <= 180.0f)
        return d;
    if (d > 180.0f)
        return d - 360.0f;
    return d + 360.0f;
}

inline float mSin(float deg) { return static_cast<float>(std::sin(static_cast<double>(deg * mDegToRad))); }
inline float mCos(float deg) { return static_cast<float>(std::cos(static_cast<double>(deg * mDegToRad))); }
inline void mSinCos(float deg, float* s, float* c)
{
    double r = static_cast<double>(deg * mDegToRad);
    *s = static_cast<float>(std::sin(r));
    *c = static_cast<float>(std::cos(r));
}
inline float mASin(float x)
{
    x = mClamp(x, -1.0f, 1.0f);
    return static_cast<float>(std::asin(static_cast<double>(x))) * mRadToDeg;
}
inline float mACos(float x)
{
    x = mClamp(x, -1.0f, 1.0f);
    return static_cast<float>(std::acos(static_cast<double>(x))) * mRadToDeg;
}
inline float mATan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))) * mRadToDeg;
}

// Radian forms of the same double-then-single evaluation, for code that
// works in radians internally (quaternion interpolation).
inline float mSinRad(float r) { return static_cast<float>(std::sin(static_cast<double>(r))); }
inline float mACosRad(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }

// Random tolerances: mRandTol and mIRandTol lie in (-1, 1], mIRand in [0, 1).
float mRandTol();
float mIRandTol();
float mIRand();
