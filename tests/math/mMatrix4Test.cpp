/*
 * Compares 4x4 matrices and coordinate frames with Eigen on seeded random input. Frames are turned
 * into row-vector matrices first, so a product reads left to right in both libraries and the left
 * operand is applied first. Rigid frames cover composition and inversion, while scaled, sheared
 * and singular bases cover the general affine inverse.
 */
#include "mEigenAdapter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

mMatrix4 RandomMatrix(TestRandom& rnd)
{
    mMatrix4 m;
    for (int i = 0; i < 4; ++i)
        m[i].Set(rnd.Uniform(-2, 2), rnd.Uniform(-2, 2), rnd.Uniform(-2, 2), rnd.Uniform(-2, 2));
    return m;
}

// A unit axis with an angle gives a basis without scale or shear, which the rigid inverses are
// tested on.
mOCS RandomRigid(TestRandom& rnd)
{
    mBasis b;
    b.SetAxisAngle(rnd.Unit(), rnd.Uniform(-180, 180));
    return mOCS(rnd.Vec(-100, 100), b);
}

// A rigid frame as a row-vector 4x4 matrix for Eigen.
RowMatrix4 ToEigen(const mOCS& o) { return ::ToEigen(mMatrix4(o)); }

} // namespace

TEST(mMatrix4, ProductsMatchEigen)
{
    TestRandom rnd(707);
    for (int i = 0; i < 3000; ++i)
    {
        mMatrix4 a = RandomMatrix(rnd), b = RandomMatrix(rnd), r;
        r.Xform(a, b);
        RowMatrix4 ref = ToEigen(a) * ToEigen(b);
        EXPECT_TRUE(ToEigen(r).isApprox(ref, 1e-5f)) << i;
        // Row i of the product is row i of a, summed left to right.
        EXPECT_EQ(r[2][1], a[2].x * b[0].y + a[2].y * b[1].y + a[2].z * b[2].y + a[2].w * b[3].y);

        float sx = rnd.Uniform(-3, 3), sy = rnd.Uniform(-3, 3), sz = rnd.Uniform(-3, 3);
        // The scale acts before a, so it multiplies the first three rows of a and leaves the
        // fourth, the translation row of a frame, alone.
        r.ScaleXform(sx, sy, sz, a, b);
        Eigen::DiagonalMatrix<float, 4> s(sx, sy, sz, 1.0f);
        RowMatrix4 sref = s * ToEigen(a) * ToEigen(b);
        EXPECT_TRUE(ToEigen(r).isApprox(sref, 1e-5f)) << i;
        // In place.
        mMatrix4 c = a;
        // The output is also the left operand here. The result must equal the one written to a
        // separate matrix exactly, so no element of c may be overwritten while it is still needed.
        c.Xform(c, b);
        mMatrix4 d;
        d.Xform(a, b);
        EXPECT_TRUE(ToEigen(c) == ToEigen(d));
    }
    mMatrix4 id = mMatrix4::Identity();
    EXPECT_TRUE(ToEigen(id).isIdentity(0.0f));
}

TEST(mMatrix4, RoundTripsThroughTheCoordinateSystemLayout)
{
    TestRandom rnd(808);
    for (int i = 0; i < 100; ++i)
    {
        mOCS o = RandomRigid(rnd), back;
        mMatrix4 m(o);
        EXPECT_EQ(m[0].w, 0.0f);
        EXPECT_EQ(m[3].w, 1.0f);
        m.Get(&back);
        // Exact equality holds because the trip only moves values between layouts and computes
        // nothing.
        EXPECT_TRUE(back == o);
    }
}

TEST(mOCS, ComposeInvertAndAffineInverseMatchEigen)
{
    TestRandom rnd(909);
    for (int i = 0; i < 3000; ++i)
    {
        mOCS a = RandomRigid(rnd), b = RandomRigid(rnd), r;
        r.Xform(a, b);
        EXPECT_TRUE(ToEigen(r).isApprox(ToEigen(a) * ToEigen(b), 1e-5f)) << i;
        // XformInv multiplies a by the inverse of b, not the inverse of a by b.
        r.XformInv(a, b);
        EXPECT_TRUE(ToEigen(r).isApprox(ToEigen(a) * ToEigen(b).inverse(), 1e-4f)) << i;
        r.Inverse(a);
        EXPECT_TRUE(ToEigen(r).isApprox(ToEigen(a).inverse(), 1e-4f)) << i;

        // A scaled and sheared basis.
        mOCS s(rnd.Vec(-10, 10), mBasis(rnd.Vec(-2, 2), rnd.Vec(-2, 2), rnd.Vec(-2, 2)));
        Eigen::Matrix3f m = ToEigen(s.basis);
        // Near a zero determinant the inverse grows large and float errors swamp the comparison,
        // so such bases are left out.
        if (std::abs(m.determinant()) < 0.05f)
            continue;
        r.AffineInverse(s);
        EXPECT_TRUE(ToEigen(r).isApprox(ToEigen(s).inverse(), 1e-3f)) << i;
        mOCS prod;
        // The product with its own inverse must be the identity, a check that does not depend on
        // Eigen's inverse.
        prod.Xform(s, r);
        EXPECT_TRUE(ToEigen(prod).isIdentity(1e-3f)) << i;
    }
}

TEST(mOCS, SingularAffineInverseGivesIdentityAndNegatedPosition)
{
    // The second row is twice the first, so the determinant is 0 and there is no inverse to find.
    mOCS s(mVec3(1, -2, 3), mBasis(mVec3(1, 2, 3), mVec3(2, 4, 6), mVec3(0, 0, 1)));
    mOCS r;
    r.AffineInverse(s);
    EXPECT_TRUE(r == mOCS(mVec3(-1, 2, -3), mBasis::Identity()));
    mOCS zero(mVec3(0, 0, 0), mBasis(mVec3::Zero(), mVec3::Zero(), mVec3::Zero()));
    r.AffineInverse(zero);
    EXPECT_TRUE(r.basis.right == mVec3::XAxis());
    EXPECT_TRUE(mOCS::Identity() == mOCS(mVec3::Zero(), mBasis::Identity()));
}
