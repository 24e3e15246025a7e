#pragma once
// An orthonormal coordinate system: an orientation and a position. Its memory
// is that of an mMatrix4 whose fourth column is (0, 0, 0, 1): rows 0-2 hold the
// basis, row 3 the position.
#include "math/mBasis.h"

struct mOCS
{
    mBasis basis;
    mVec3 position;

    mOCS() = default;
    mOCS(const mVec3& pos, const mBasis& b) : basis(b), position(pos) {}

    void Set(const mVec3& pos, const mBasis& b) { basis = b; position = pos; }
    void Set(const mOCS& o) { *this = o; }

    static const mOCS& Identity();
    void MakeIdentity() { *this = Identity(); }

    bool operator==(const mOCS& o) const
    {
        return !(position != o.position) && !(basis.right != o.basis.right) &&
               !(basis.forward != o.basis.forward) && !(basis.up != o.basis.up);
    }

    // a local to b, expressed in b's parent.
    void Xform(const mOCS& a, const mOCS& b)
    {
        mVec3 p;
        p.Xform(a.position, b.basis);
        p.Add(b.position);
        basis.Xform(a.basis, b.basis);
        position = p;
    }
    // a (in b's parent) expressed in b's local frame.
    void XformInv(const mOCS& a, const mOCS& b)
    {
        mVec3 d, p;
        d.Sub(a.position, b.position);
        p.XformInv(d, b.basis);
        basis.XformInv(a.basis, b.basis);
        position = p;
    }
    // Rigid inverse; correct only for an orthonormal basis.
    void Inverse(const mOCS& a)
    {
        mVec3 p(-a.position.Dot(a.basis.right), -a.position.Dot(a.basis.forward),
                -a.position.Dot(a.basis.up));
        basis.Inverse(a.basis);
        position = p;
    }
    // General inverse for a scaled or sheared basis. A singular basis (exact
    // zero determinant) gives the identity basis and the negated position.
    void AffineInverse(const mOCS& a);
};

inline void mVec3::Xform(const mVec3& v, const mOCS& o)
{
    Xform(v, o.basis);
    Add(o.position);
}
inline void mVec3::XformInv(const mVec3& v, const mOCS& o)
{
    mVec3 d;
    d.Sub(v, o.position);
    XformInv(d, o.basis);
}
inline void mVec3::XformVec(const mVec3& v, const mOCS& o) { Xform(v, o.basis); }
inline void mVec3::XformVecInv(const mVec3& v, const mOCS& o) { XformInv(v, o.basis); }
