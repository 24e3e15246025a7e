#pragma once
// Four-component vector; also the row type of mMatrix4.
#include "math/mMath.h"

class cInStream;
class cOutStream;

struct alignas(16) mVec4
{
    float x, y, z, w;

    mVec4() = default;
    explicit mVec4(float v) : x(v), y(v), z(v), w(v) {}
    mVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    void Set(float x_, float y_, float z_, float w_) { x = x_; y = y_; z = z_; w = w_; }
    void Set(const mVec4& v) { *this = v; }
    static mVec4 Zero() { return mVec4(0.0f, 0.0f, 0.0f, 0.0f); }

    void Scale(float s) { x *= s; y *= s; z *= s; w *= s; }
    void Scale(const mVec4& v, float s) { x = v.x * s; y = v.y * s; z = v.z * s; w = v.w * s; }
    void AddScaled(const mVec4& a, const mVec4& b, float s)
    {
        x = a.x + b.x * s; y = a.y + b.y * s; z = a.z + b.z * s; w = a.w + b.w * s;
    }
    void AddScaled(const mVec4& b, float s) { AddScaled(*this, b, s); }
    float Dot(const mVec4& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }

    float Normalize()
    {
        float l2 = Dot(*this);
        if (l2 == 0.0f)
            return 0.0f;
        float l = mSqrt(l2);
        x /= l; y /= l; z /= l; w /= l;
        return l;
    }

    // Stream form: a byte-aligned raw block of the four floats' big-endian
    // images, so that a stream is the same bytes on every host.
    void Write(cOutStream& stream) const;
    void Read(cInStream& stream);

    bool operator==(const mVec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
};
