#pragma once
// An orientation as three rows: right (local +X in the parent frame),
// forward (local +Y) and up (local +Z). Frames are right-handed with Z up and
// Y forward; vectors are rows multiplied on the left, so local to parent is
// v.x*right + v.y*forward + v.z*up. Angles are in degrees: heading turns about
// +Z (counter-clockwise seen from above), pitch raises forward toward +Z, roll
// turns about forward.
#include "math/mQuat.h"
#include "math/mSimd.h"
#include "math/mVec3.h"

struct mBasis
{
    mVec3 right, forward, up;

    mBasis() = default;
    mBasis(const mVec3& r, const mVec3& f, const mVec3& u) : right(r), forward(f), up(u) {}

    static const mBasis& Identity();
    void MakeIdentity() { *this = Identity(); }

    mVec3& operator[](int i) { return i == 0 ? right : (i == 1 ? forward : up); }
    const mVec3& operator[](int i) const { return i == 0 ? right : (i == 1 ? forward : up); }

    // The transpose of b.
    void Inverse(const mBasis& b)
    {
        mBasis t(mVec3(b.right.x, b.forward.x, b.up.x),
                 mVec3(b.right.y, b.forward.y, b.up.y),
                 mVec3(b.right.z, b.forward.z, b.up.z));
        *this = t;
    }

    // a * b: each row of a (local to b) expressed through b.
    void Xform(const mBasis& a, const mBasis& b)
    {
        mBasis r;
        r.right.Xform(a.right, b);
        r.forward.Xform(a.forward, b);
        r.up.Xform(a.up, b);
        *this = r;
    }
    // a * transpose(b): each row of a re-expressed in b's local frame.
    void XformInv(const mBasis& a, const mBasis& b)
    {
        mBasis r;
        r.right.XformInv(a.right, b);
        r.forward.XformInv(a.forward, b);
        r.up.XformInv(a.up, b);
        *this = r;
    }

    void SetDir(const mVec3& dir);
    void SetH(float h);
    void SetHP(float h, float p);
    void SetHPR(float h, float p, float r);
    void SetHPR(const mVec3& hpr) { SetHPR(hpr.x, hpr.y, hpr.z); }
    void GetHPR(float* h, float* p, float* r) const;
    void GetHPR(mVec3* hpr) const { GetHPR(&hpr->x, &hpr->y, &hpr->z); }
    float GetR() const;

    // Rotation by deg degrees about a unit axis (right-hand rule).
    void SetAxisAngle(const mVec3& axis, float deg);
    void SetQuat(const mQuat& q);
    void GetQuat(mQuat* q) const;
    // The rotation (axis in the parent frame, angle in (-180, 180]) that
    // carries this basis onto other.
    void GetAxisAngleTo(const mBasis& other, mVec3* axis, float* deg) const;
    // Gram-Schmidt keeping the direction of up.
    void Orthonormalize();
};

// v.x*right + v.y*forward + v.z*up, the three components at once.
inline void mVec3::Xform(const mVec3& v, const mBasis& b)
{
    mSimd4 r = mSimdXYZ(mSimdLoad(&b.right)) * mSimdSplat<0>(&v) + mSimdXYZ(mSimdLoad(&b.forward)) * mSimdSplat<1>(&v) +
               mSimdXYZ(mSimdLoad(&b.up)) * mSimdSplat<2>(&v);
    mSimdStore(this, r);
}

inline void mVec3::XformInv(const mVec3& v, const mBasis& b)
{
    float rx = v.Dot(b.right);
    float ry = v.Dot(b.forward);
    float rz = v.Dot(b.up);
    x = rx; y = ry; z = rz;
}
