#pragma once
// Unit quaternion. Sign convention: SetAxisAngle(axis, deg) stores
// (-axis * sin(deg/2), cos(deg/2)) — the vector part carries the negated axis —
// and mBasis::SetQuat turns it into exactly the basis of
// mBasis::SetAxisAngle(axis, deg). Every producer and consumer uses this pair.
#include "math/mVec3.h"

#include <cmath>

struct alignas(16) mQuat
{
    float x, y, z, w;

    mQuat() = default;
    mQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static mQuat Identity() { return mQuat(0.0f, 0.0f, 0.0f, 1.0f); }

    // The conjugate, in place: the inverse of a unit quaternion.
    void Inverse() { x = -x; y = -y; z = -z; }

    // Under the sign convention the basis of Mult(a, b) is basis(b) * basis(a).
    void Mult(const mQuat& a, const mQuat& b)
    {
        float rx = b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y;
        float ry = b.w * a.y + b.y * a.w + b.z * a.x - b.x * a.z;
        float rz = b.w * a.z + b.z * a.w + b.x * a.y - b.y * a.x;
        float rw = b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z;
        x = rx; y = ry; z = rz; w = rw;
    }
    void Mult(const mQuat& q) { Mult(*this, q); }

    void SetAxisAngle(const mVec3& axis, float deg)
    {
        float s, c;
        mSinCos(deg * 0.5f, &s, &c);
        x = -axis.x * s;
        y = -axis.y * s;
        z = -axis.z * s;
        w = c;
    }

    // Heading, pitch and roll in degrees, as (x, y, z) of the vector.
    void SetHPR(const mVec3& hpr);
    void GetHPR(mVec3* hpr) const;

    float Dot(const mQuat& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }

    // Spherical interpolation from a (t = 0) to b (t = 1) along the shorter
    // arc; not renormalized.
    void Slerp(const mQuat& a, const mQuat& b, float t)
    {
        if (t == 0.0f || (a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w))
        {
            *this = a;
            return;
        }
        if (t == 1.0f)
        {
            *this = b;
            return;
        }
        float d = a.Dot(b);
        float bx = b.x, by = b.y, bz = b.z, bw = b.w;
        if (d < 0.0f)
        {
            bx = -bx; by = -by; bz = -bz; bw = -bw;
            d = -d;
        }
        float s0, s1;
        if (1.0f - d > 0.0001f)
        {
            // Single precision throughout, and sin(theta) from the dot itself:
            // sin(acos(d)) = sqrt((1 - d)(1 + d)), where 1 - d is exact for
            // d >= 0.5 and so keeps its precision near the linear branch.
            d = mClamp(d, -1.0f, 1.0f);
            const float theta = std::acos(d);
            const float invSin = 1.0f / std::sqrt((1.0f - d) * (1.0f + d));
            s0 = std::sin((1.0f - t) * theta) * invSin;
            s1 = std::sin(t * theta) * invSin;
        }
        else
        {
            s0 = 1.0f - t;
            s1 = t;
        }
        x = a.x * s0 + bx * s1;
        y = a.y * s0 + by * s1;
        z = a.z * s0 + bz * s1;
        w = a.w * s0 + bw * s1;
    }

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
};
