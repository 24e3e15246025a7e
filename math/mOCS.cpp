/*
 * Supplies the shared identity and an inverse by cofactors that also handles scaled or sheared
 * bases.
 */
#include "math/mOCS.h"

const mOCS& mOCS::Identity()
{
    static const mOCS identity(mVec3(0.0f, 0.0f, 0.0f), mBasis::Identity());
    return identity;
}

void mOCS::AffineInverse(const mOCS& a)
{
    const mBasis& m = a.basis;
    // Cofactors of the rows; the determinant is expanded along row 0.
    float c00 = m.forward.y * m.up.z - m.forward.z * m.up.y;
    float c01 = m.forward.z * m.up.x - m.forward.x * m.up.z;
    float c02 = m.forward.x * m.up.y - m.forward.y * m.up.x;
    // A uniform scale of 2 gives det = 8 and c00 = 4, so the inverse diagonal is 4 / 8 = 0.5.
    float det = m.right.x * c00 + m.right.y * c01 + m.right.z * c02;
    mVec3 negPos(-a.position.x, -a.position.y, -a.position.z);
    if (det == 0.0f)
    {
        basis = mBasis::Identity();
        position = negPos;
        return;
    }
    float c10 = m.right.z * m.up.y - m.right.y * m.up.z;
    float c11 = m.right.x * m.up.z - m.right.z * m.up.x;
    float c12 = m.right.y * m.up.x - m.right.x * m.up.y;
    float c20 = m.right.y * m.forward.z - m.right.z * m.forward.y;
    float c21 = m.right.z * m.forward.x - m.right.x * m.forward.z;
    float c22 = m.right.x * m.forward.y - m.right.y * m.forward.x;
    // The inverse is the transposed cofactor matrix over the determinant.
    mBasis inv(mVec3(c00 / det, c10 / det, c20 / det), mVec3(c01 / det, c11 / det, c21 / det),
               mVec3(c02 / det, c12 / det, c22 / det));
    // A point maps as v * M + t, so the inverse translation is -t * M^-1. The members are written
    // last because a may be this same object, whose basis m still refers to.
    mVec3 p;
    p.Xform(negPos, inv);
    basis = inv;
    position = p;
}
