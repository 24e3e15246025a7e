#pragma once
// Two-component vector.
#include "math/mMath.h"

struct mVec2
{
    float x, y;

    mVec2() = default;
    mVec2(float x_, float y_) : x(x_), y(y_) {}

    void Set(float x_, float y_) { x = x_; y = y_; }
    void Scale(float s) { x *= s; y *= s; }

    // Divides by the length and returns the length it had; a zero vector is
    // left as it is and 0 is returned.
    float Normalize()
    {
        float l2 = x * x + y * y;
        if (l2 == 0.0f)
            return 0.0f;
        float l = mSqrt(l2);
        x /= l;
        y /= l;
        return l;
    }

    bool operator==(const mVec2& o) const { return x == o.x && y == o.y; }
    float& operator[](int i) { return i == 0 ? x : y; }
    const float& operator[](int i) const { return i == 0 ? x : y; }
};
