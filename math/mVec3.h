#pragma once
// Three-component vector. Each value sits in a 16-byte slot (the fourth word
// holds no component) so that rows and positions stay on 16-byte boundaries
// and a coordinate system shares the layout of a 4x4 matrix.
//
// Two-operand forms Op(a, b) write their result into this; one-operand forms
// Op(b) combine this with b. The four-lane transforms store the whole slot, so
// the type is final: a derived class could otherwise place a member in the
// fourth word.
#include "math/mMath.h"

struct mBasis;
struct mOCS;

struct alignas(16) mVec3 final
{
    float x, y, z;

    mVec3() = default;
    explicit mVec3(float v) : x(v), y(v), z(v) {}
    mVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void Set(float x_, float y_, float z_) { x = x_; y = y_; z = z_; }
    void Set(const mVec3& v) { *this = v; }

    static mVec3 Zero() { return mVec3(0.0f, 0.0f, 0.0f); }
    static mVec3 One() { return mVec3(1.0f, 1.0f, 1.0f); }
    static mVec3 XAxis() { return mVec3(1.0f, 0.0f, 0.0f); }
    static mVec3 YAxis() { return mVec3(0.0f, 1.0f, 0.0f); }
    static mVec3 ZAxis() { return mVec3(0.0f, 0.0f, 1.0f); }

    void Add(const mVec3& a, const mVec3& b) { x = a.x + b.x; y = a.y + b.y; z = a.z + b.z; }
    void Add(const mVec3& b) { Add(*this, b); }
    void Sub(const mVec3& a, const mVec3& b) { x = a.x - b.x; y = a.y - b.y; z = a.z - b.z; }
    void Sub(const mVec3& b) { Sub(*this, b); }
    void Negate(const mVec3& a) { x = -a.x; y = -a.y; z = -a.z; }
    void Negate() { Negate(*this); }
    void Scale(const mVec3& v, float s) { x = v.x * s; y = v.y * s; z = v.z * s; }
    void Scale(float s) { Scale(*this, s); }
    void CompMult(const mVec3& a, const mVec3& b) { x = a.x * b.x; y = a.y * b.y; z = a.z * b.z; }
    void CompMult(const mVec3& b) { CompMult(*this, b); }
    // No zero check: a zero component of b gives an infinity or NaN.
    void CompDiv(const mVec3& a, const mVec3& b) { x = a.x / b.x; y = a.y / b.y; z = a.z / b.z; }
    void CompDiv(const mVec3& b) { CompDiv(*this, b); }

    void AddScaled(const mVec3& a, const mVec3& b, float s)
    {
        x = a.x + b.x * s; y = a.y + b.y * s; z = a.z + b.z * s;
    }
    void AddScaled(const mVec3& b, float s) { AddScaled(*this, b, s); }
    void AddScaled(const mVec3& a, float sa, const mVec3& b, float sb, const mVec3& c, float sc)
    {
        x = a.x * sa + b.x * sb + c.x * sc;
        y = a.y * sa + b.y * sb + c.y * sc;
        z = a.z * sa + b.z * sb + c.z * sc;
    }

    void Lerp(const mVec3& a, const mVec3& b, float t)
    {
        x = a.x + t * (b.x - a.x); y = a.y + t * (b.y - a.y); z = a.z + t * (b.z - a.z);
    }
    // Per component: the larger of v and lo first, then the smaller of that and hi.
    void Clamp(const mVec3& v, const mVec3& lo, const mVec3& hi)
    {
        x = mMin(mMax(v.x, lo.x), hi.x);
        y = mMin(mMax(v.y, lo.y), hi.y);
        z = mMin(mMax(v.z, lo.z), hi.z);
    }

    float Dot(const mVec3& b) const { return x * b.x + y * b.y + z * b.z; }
    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return mSqrt(LengthSquared()); }
    float DistanceSquared(const mVec3& b) const
    {
        float dx = x - b.x, dy = y - b.y, dz = z - b.z;
        return dx * dx + dy * dy + dz * dz;
    }
    float Distance(const mVec3& b) const { return mSqrt(DistanceSquared(b)); }
    void Cross(const mVec3& a, const mVec3& b)
    {
        float cx = a.y * b.z - a.z * b.y;
        float cy = a.z * b.x - a.x * b.z;
        float cz = a.x * b.y - a.y * b.x;
        x = cx; y = cy; z = cz;
    }

    // Divides by the length and returns the length it had. A vector whose
    // squared length is exactly 0 is left unchanged and 0 is returned.
    float Normalize()
    {
        float l2 = LengthSquared();
        if (l2 == 0.0f)
            return 0.0f;
        float l = mSqrt(l2);
        x /= l; y /= l; z /= l;
        return l;
    }

    // The unit normal of triangle a, b, c, facing the side from which
    // a -> b -> c runs counter-clockwise; zero for a degenerate triangle.
    void MakeNormal(const mVec3& a, const mVec3& b, const mVec3& c)
    {
        mVec3 ab, bc;
        ab.Sub(b, a);
        bc.Sub(c, b);
        Cross(ab, bc);
        Normalize();
    }

    bool ApproxEqual(const mVec3& v, float tol) const
    {
        return mAbs(x - v.x) <= tol && mAbs(y - v.y) <= tol && mAbs(z - v.z) <= tol;
    }
    bool operator!=(const mVec3& v) const { return x != v.x || y != v.y || z != v.z; }
    bool operator==(const mVec3& v) const { return !(*this != v); }

    // Local to parent (v * B, plus the position for a coordinate system) and
    // back; the Vec forms ignore the position. Defined in mBasis.h / mOCS.h.
    inline void Xform(const mVec3& v, const mBasis& b);
    inline void Xform(const mVec3& v, const mOCS& ocs);
    inline void XformInv(const mVec3& v, const mBasis& b);
    inline void XformInv(const mVec3& v, const mOCS& ocs);
    inline void XformVec(const mVec3& v, const mOCS& ocs);
    inline void XformVecInv(const mVec3& v, const mOCS& ocs);

    // Heading and pitch of a direction, in degrees (see mBasis for the
    // conventions); the Get forms assume a unit vector.
    void SetHP(float h, float p);
    void GetHP(float* h, float* p) const;
    float GetH() const;
    float GetP() const;

    // A random unit direction within cone degrees of +Y (uniform polar angle),
    // from the game stream (RandDir) or the independent one (IRandDir).
    void RandDir(float cone);
    void IRandDir(float cone);

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

static_assert(sizeof(mVec3) == 16, "an mVec3 fills one 16-byte slot");
