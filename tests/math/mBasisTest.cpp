/*
 * Checks rotation bases and quaternions against Eigen on seeded random input, and against exact
 * values where a formula has a special case. Each random rotation is built by both libraries and
 * compared within a tolerance; a tolerance of 0.0 marks places where two routes must give the same
 * floats. Angles are degrees on this side and radians on Eigen's. A basis holds right, forward and
 * up as rows, so its products read in the opposite order to Eigen's column form.
 */
#include "mEigenAdapter.h"

#include <gtest/gtest.h>

namespace
{

const float kPi = 3.14159265358979f;

// Some callers pass 0.0 to ask for equality, so ApproxEqual must accept a difference equal to the
// tolerance.
bool BasisNear(const mBasis& a, const mBasis& b, float tol)
{
    return a.right.ApproxEqual(b.right, tol) && a.forward.ApproxEqual(b.forward, tol) &&
           a.up.ApproxEqual(b.up, tol);
}

} // namespace

TEST(mBasis, AxisAngleAgreesWithEigenForBasisAndQuaternion)
{
    TestRandom rnd(101);
    for (int i = 0; i < 3000; ++i)
    {
        mVec3 axis = rnd.Unit();
        // The range passes half a turn on purpose. At 300 degrees the quaternion's w is cos(150) =
        // -0.87, and since q and -q are the same rotation, GetQuat may return the other sign.
        // QuatDistance has to treat the two as equal.
        float deg = rnd.Uniform(-360.0f, 360.0f);
        Eigen::AngleAxisf ref(deg * kPi / 180.0f, ToEigen(axis));

        mBasis b;
        b.SetAxisAngle(axis, deg);
        EXPECT_TRUE(ToEigen(b).isApprox(ref.toRotationMatrix(), 1e-5f)) << i;

        mQuat q;
        q.SetAxisAngle(axis, deg);
        EXPECT_LT(QuatDistance(ToEigen(q), Eigen::Quaternionf(ref)), 1e-5f) << i;

        // The quaternion's basis is the axis-angle basis; GetQuat returns the
        // quaternion up to sign.
        mBasis fromQ;
        fromQ.SetQuat(q);
        EXPECT_TRUE(BasisNear(fromQ, b, 2e-6f)) << i;
        mQuat back;
        fromQ.GetQuat(&back);
        EXPECT_LT(QuatDistance(ToEigen(back), ToEigen(q)), 2e-6f) << i;
    }
}

TEST(mBasis, HeadingPitchRollMatchEigenAndRoundTrip)
{
    TestRandom rnd(202);
    const Eigen::Vector3f X = Eigen::Vector3f::UnitX(), Y = Eigen::Vector3f::UnitY(), Z = Eigen::Vector3f::UnitZ();
    for (int i = 0; i < 3000; ++i)
    {
        // Pitch stays within 89 degrees because at 90 heading and roll turn about the same axis
        // and cannot be told apart. DecompositionEdgeCases covers that pose.
        float h = rnd.Uniform(-179.9f, 180.0f), p = rnd.Uniform(-89.0f, 89.0f), r = rnd.Uniform(-179.9f, 180.0f);
        // Heading about Z, then pitch about the new right axis, then roll
        // about the new forward axis.
        Eigen::Matrix3f ref = (Eigen::AngleAxisf(h * kPi / 180.0f, Z) * Eigen::AngleAxisf(p * kPi / 180.0f, X) *
                               Eigen::AngleAxisf(r * kPi / 180.0f, Y))
                                  .toRotationMatrix();
        mBasis b;
        b.SetHPR(h, p, r);
        ASSERT_TRUE(ToEigen(b).isApprox(ref, 1e-5f)) << h << " " << p << " " << r;

        float gh, gp, gr;
        b.GetHPR(&gh, &gp, &gr);
        // Heading and roll wrap, so the difference is taken around the circle: 179.999 and
        // -179.999 are 0.002 apart, not 359.998. Pitch does not reach the wrap and is compared
        // directly.
        EXPECT_NEAR(mDeltaHeading(gh, h), 0.0f, 2e-3f) << i;
        EXPECT_NEAR(gp, p, 2e-3f) << i;
        EXPECT_NEAR(mDeltaHeading(gr, r), 0.0f, 2e-3f) << i;
        EXPECT_EQ(b.GetR(), gr);

        mQuat q;
        q.SetHPR(mVec3(h, p, r));
        EXPECT_LT(QuatDistance(ToEigen(q), Eigen::Quaternionf(ref)), 1e-5f) << i;
        mVec3 qhpr;
        q.GetHPR(&qhpr);
        EXPECT_NEAR(mDeltaHeading(qhpr.x, h), 0.0f, 2e-3f) << i;
        EXPECT_NEAR(qhpr.y, p, 2e-3f) << i;
        EXPECT_NEAR(mDeltaHeading(qhpr.z, r), 0.0f, 2e-3f) << i;

        // With no roll SetHPR equals SetHP; with neither pitch, SetH.
        mBasis hp, hpr0, hOnly, hr00;
        hp.SetHP(h, p);
        hpr0.SetHPR(h, p, 0.0f);
        EXPECT_TRUE(BasisNear(hp, hpr0, 0.0f));
        hOnly.SetH(h);
        hr00.SetHPR(h, 0.0f, 0.0f);
        EXPECT_TRUE(BasisNear(hOnly, hr00, 0.0f));
    }
}

TEST(mBasis, DecompositionEdgeCases)
{
    mBasis b;
    b.SetHPR(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(BasisNear(b, mBasis::Identity(), 0.0f));
    float h, p, r;
    b.GetHPR(&h, &p, &r);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(p, 0.0f);
    EXPECT_EQ(r, 0.0f);

    // Forward exactly -Y: atan2 gives 180 (or -180, which is moved up).
    b = mBasis(mVec3(-1, 0, 0), mVec3(0, -1, 0), mVec3(0, 0, 1));
    b.GetHPR(&h, &p, &r);
    EXPECT_EQ(h, 180.0f);
    // atan2 tells the two zeros apart, so the same pose is tried with both. Equality does not,
    // which is why the next line passes.
    b.forward.x = -0.0f;
    EXPECT_EQ(b.forward.x, 0.0f);
    b.GetHPR(&h, &p, &r);
    EXPECT_EQ(h, 180.0f);

    // Straight up the roll folds into atan2(up.x, right.x).
    b.SetHPR(30.0f, 90.0f, 20.0f);
    // With pitch at 90 only a combination of heading and roll is left in the basis, so the 30 and
    // 20 do not come back. The roll is therefore checked against the formula.
    b.GetHPR(&h, &p, &r);
    EXPECT_NEAR(p, 90.0f, 1e-4f);
    EXPECT_EQ(r, mATan2(b.up.x, b.right.x));
    EXPECT_EQ(b.GetR(), r);
}

TEST(mBasis, SetDirPicksTheUpReference)
{
    struct Case
    {
        mVec3 dir;
        mBasis want;
    };
    // Right is forward x Z, so (-1, 0, 0) gives (0, 1, 0). For a vertical direction that product
    // is zero, and another reference is needed: the first two rows keep right at +X and let up lie
    // along -Y or +Y.
    const Case cases[] = {
        {mVec3(0, 0, 1), mBasis(mVec3(1, 0, 0), mVec3(0, 0, 1), mVec3(0, -1, 0))},
        {mVec3(0, 0, -1), mBasis(mVec3(1, 0, 0), mVec3(0, 0, -1), mVec3(0, 1, 0))},
        {mVec3(0, 1, 0), mBasis(mVec3(1, 0, 0), mVec3(0, 1, 0), mVec3(0, 0, 1))},
        {mVec3(-1, 0, 0), mBasis(mVec3(0, 1, 0), mVec3(-1, 0, 0), mVec3(0, 0, 1))},
    };
    for (const Case& c : cases)
    {
        mBasis b;
        b.SetDir(c.dir);
        EXPECT_TRUE(BasisNear(b, c.want, 0.0f)) << c.dir.x << " " << c.dir.y << " " << c.dir.z;
    }
    // A zero direction gives zero rows, not NaN.
    mBasis z;
    z.SetDir(mVec3::Zero());
    EXPECT_TRUE(BasisNear(z, mBasis(mVec3::Zero(), mVec3::Zero(), mVec3::Zero()), 0.0f));
}

TEST(mBasis, ProductsAndInverseMatchEigen)
{
    TestRandom rnd(303);
    for (int i = 0; i < 2000; ++i)
    {
        mBasis a, b, r;
        a.SetAxisAngle(rnd.Unit(), rnd.Uniform(-180, 180));
        b.SetAxisAngle(rnd.Unit(), rnd.Uniform(-180, 180));
        // a is local to b: in column form R = Rb * Ra.
        r.Xform(a, b);
        EXPECT_TRUE(ToEigen(r).isApprox(ToEigen(b) * ToEigen(a), 1e-5f));
        // XformInv undoes b instead of applying it, so the column form has b's transpose.
        r.XformInv(a, b);
        EXPECT_TRUE(ToEigen(r).isApprox(ToEigen(b).transpose() * ToEigen(a), 1e-5f));
        r.Inverse(a);
        // A rotation's inverse is its transpose, which only moves elements, so the match can be
        // exact.
        EXPECT_TRUE(ToEigen(r).isApprox(ToEigen(a).transpose(), 0.0f));
        // Aliased forms.
        mBasis c = a;
        // The destination is also an operand here, so Xform must not overwrite rows that it still
        // has to read.
        c.Xform(c, b);
        mBasis d;
        d.Xform(a, b);
        EXPECT_TRUE(BasisNear(c, d, 0.0f));
    }
}

TEST(mQuat, MultAndSlerpMatchEigen)
{
    TestRandom rnd(404);
    for (int i = 0; i < 3000; ++i)
    {
        mQuat a, b, m;
        a.SetAxisAngle(rnd.Unit(), rnd.Uniform(-360, 360));
        b.SetAxisAngle(rnd.Unit(), rnd.Uniform(-360, 360));
        m.Mult(a, b);
        // As in Eigen, Mult(a, b) applies b first and then a.
        EXPECT_LT(QuatDistance(ToEigen(m), ToEigen(a) * ToEigen(b)), 2e-6f);
        // basis(Mult(a, b)) = basis(b) * basis(a) in row form.
        mBasis ba, bb, bm, prod;
        ba.SetQuat(a);
        bb.SetQuat(b);
        bm.SetQuat(m);
        prod.Xform(bb, ba);
        EXPECT_TRUE(BasisNear(bm, prod, 1e-5f));

        float t = rnd.Uniform(0.0f, 1.0f);
        mQuat s;
        s.Slerp(a, b, t);
        Eigen::Quaternionf ref = ToEigen(a).slerp(t, ToEigen(b));
        EXPECT_LT(QuatDistance(ToEigen(s), ref), 1e-4f) << i << " t " << t;
    }
}

TEST(mQuat, SlerpEndsAndEqualInputs)
{
    mQuat a, b, r;
    a.SetAxisAngle(mVec3(0, 0, 1), 40.0f);
    b.SetAxisAngle(mVec3(1, 0, 0), 70.0f);
    // Both ends must return the input itself, with no rounding, hence the exact comparisons.
    r.Slerp(a, b, 0.0f);
    EXPECT_TRUE(r.x == a.x && r.y == a.y && r.z == a.z && r.w == a.w);
    r.Slerp(a, b, 1.0f);
    EXPECT_TRUE(r.x == b.x && r.y == b.y && r.z == b.z && r.w == b.w);
    r.Slerp(a, a, 0.3f);
    EXPECT_TRUE(r.x == a.x && r.y == a.y && r.z == a.z && r.w == a.w);
    // With its negation: the dot flips to +1 and the linear branch gives a.
    mQuat n(-a.x, -a.y, -a.z, -a.w);
    r.Slerp(a, n, 0.3f);
    EXPECT_NEAR(r.x, a.x, 1e-7f);
    EXPECT_NEAR(r.w, a.w, 1e-7f);
    mQuat id = mQuat::Identity();
    EXPECT_TRUE(id.x == 0 && id.y == 0 && id.z == 0 && id.w == 1);
    id.Mult(a);
    EXPECT_TRUE(id.x == a.x && id.w == a.w);
    // Inverse works in place, so a is lost. r still holds the last Slerp result and stands in for
    // the old a, whose z is sin(20) = 0.342.
    a.Inverse();
    EXPECT_EQ(a.z, -r.z);
}

TEST(mBasis, AxisAngleToCarriesOneBasisOntoAnother)
{
    TestRandom rnd(505);
    for (int i = 0; i < 2000; ++i)
    {
        mBasis a, b;
        a.SetAxisAngle(rnd.Unit(), rnd.Uniform(-180, 180));
        b.SetAxisAngle(rnd.Unit(), rnd.Uniform(-180, 180));
        mVec3 axis;
        float deg;
        a.GetAxisAngleTo(b, &axis, &deg);
        ASSERT_GE(deg, -180.0f);
        ASSERT_LE(deg, 180.0f);
        // Rotating a about the world axis by deg gives b.
        mBasis rot, got;
        rot.SetAxisAngle(axis, deg);
        got.Xform(a, rot);
        EXPECT_TRUE(BasisNear(got, b, 2e-3f)) << i << " deg " << deg;
    }
    mVec3 axis;
    float deg;
    // No rotation has no axis of its own, so the answer is fixed: 0 degrees about Z.
    mBasis::Identity().GetAxisAngleTo(mBasis::Identity(), &axis, &deg);
    EXPECT_EQ(deg, 0.0f);
    EXPECT_EQ(axis, mVec3::ZAxis());
}

TEST(mBasis, OrthonormalizeKeepsUpAndSkipsZeroRows)
{
    TestRandom rnd(606);
    for (int i = 0; i < 500; ++i)
    {
        mBasis b(rnd.Vec(-1, 1), rnd.Vec(-1, 1), rnd.Vec(-1, 1));
        mVec3 up = b.up;
        up.Normalize();
        b.Orthonormalize();
        EXPECT_TRUE(b.up.ApproxEqual(up, 1e-6f));
        Eigen::Matrix3f m = ToEigen(b);
        // Three orthonormal rows have a determinant of 1 or -1. Random rows can be nearly
        // dependent and lose one in the process, which brings it near 0, so those cases are left
        // out of the identity check.
        if (std::abs(m.determinant()) > 0.5f)
        {
            EXPECT_TRUE((m.transpose() * m).isIdentity(1e-4f)) << i;
        }
    }
    mBasis z(mVec3::Zero(), mVec3::Zero(), mVec3::Zero());
    z.Orthonormalize();
    EXPECT_TRUE(BasisNear(z, mBasis(mVec3::Zero(), mVec3::Zero(), mVec3::Zero()), 0.0f));
}
