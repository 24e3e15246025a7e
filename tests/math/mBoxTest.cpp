/*
 * Pins down the conventions of boxes, planes and frustums with small exact cases, and checks
 * random ones against answers worked out from a box's eight corners. Contains returns 0 for apart,
 * 1 for partly inside and 2 for wholly inside. Clip takes and returns a mask whose low six bits
 * mark planes the shape is known to be inside, and 0 means outside. Callers seed bit 0x40 so that
 * a shape crossing all six planes does not also come back as 0.
 */
#include "math/mFrustum.h"
#include "mEigenAdapter.h"

#include <gtest/gtest.h>

TEST(mBox, EmptyExtendAndRetract)
{
    mBox b;
    // An empty box has min at the largest float and max at its negative, so the first point it is
    // extended by becomes both min and max.
    b.SetEmpty();
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.min.x, 3.4028235e38f);
    EXPECT_EQ(b.max.z, -3.4028235e38f);
    b.Extend(mVec3(1, 2, 3));
    EXPECT_TRUE(b == mBox(mVec3(1, 2, 3), mVec3(1, 2, 3)));
    EXPECT_FALSE(b.IsEmpty());

    mBox empty;
    empty.SetEmpty();
    mBox c = b;
    c.Extend(empty);
    EXPECT_TRUE(c == b);
    empty.Extend(b);
    EXPECT_TRUE(empty == b);

    // min > max on only one axis is not empty.
    mBox neg(mVec3(0, 0, 1), mVec3(1, 1, 0));
    EXPECT_FALSE(neg.IsEmpty());

    mBox a(mVec3(0, 0, 0), mVec3(2, 2, 2));
    a.Retract(mBox(mVec3(1, 1, 1), mVec3(3, 3, 3)));
    EXPECT_TRUE(a == mBox(mVec3(1, 1, 1), mVec3(2, 2, 2)));
    // The overlap has min.x = 5 and max.x = 2 but is in order on y and z. As one inverted axis
    // does not count as empty, Retract has to set the empty box itself when nothing is left.
    a.Retract(mBox(mVec3(5, 0, 0), mVec3(6, 3, 3)));
    EXPECT_TRUE(a.IsEmpty());

    struct Pt
    {
        mVec3 p;
        float pad[4];
    } pts[3] = {{mVec3(-1, 5, 0), {}}, {mVec3(4, -2, 1), {}}, {mVec3(0, 0, 9), {}}};
    mBox s;
    s.SetEmpty();
    // The third argument is the stride in bytes, which lets Extend step over the padding between
    // the points.
    s.Extend(3, &pts[0].p, sizeof(Pt));
    EXPECT_TRUE(s == mBox(mVec3(-1, -2, 0), mVec3(4, 5, 9)));

    mBox g(mVec3(0, 0, 0), mVec3(1, 1, 1));
    g.Grow(mVec3(1, 2, 3));
    EXPECT_TRUE(g == mBox(mVec3(-1, -2, -3), mVec3(2, 3, 4)));
    // A sphere of radius 0 gives the empty box, not a box holding just its centre.
    g.Surround(mSphere(mVec3(1, 1, 1), 0.0f));
    EXPECT_TRUE(g.IsEmpty());
    g.Surround(mSphere(mVec3(1, 1, 1), 2.0f));
    EXPECT_TRUE(g == mBox(mVec3(-1, -1, -1), mVec3(3, 3, 3)));
    EXPECT_EQ(g.GetCenter(), mVec3(1, 1, 1));
    // The radius is half the diagonal. The box is 4 wide on each axis, so it is sqrt(2*2 + 2*2 +
    // 2*2) = sqrt(12).
    EXPECT_FLOAT_EQ(g.GetRadius(), std::sqrt(12.0f));
}

TEST(mBox, CornersFollowTheBitOrder)
{
    mBox b(mVec3(0, 10, 20), mVec3(1, 11, 21));
    mVec3 c[8];
    b.GetCorners(c);
    // In a corner's index, bit 2 selects max x, bit 1 max y and bit 0 max z, so corner 4 differs
    // from corner 0 on x alone.
    EXPECT_EQ(c[0], mVec3(0, 10, 20));
    EXPECT_EQ(c[1], mVec3(0, 10, 21));
    EXPECT_EQ(c[2], mVec3(0, 11, 20));
    EXPECT_EQ(c[4], mVec3(1, 10, 20));
    EXPECT_EQ(c[7], mVec3(1, 11, 21));
    // Every edge joins corners that differ on exactly one axis.
    for (const auto& e : mBoxEdges)
    {
        // The exclusive or of two corner indexes has one bit for each axis they differ on, so 1, 2
        // and 4 are the edges along z, y and x.
        int diff = e[0] ^ e[1];
        EXPECT_TRUE(diff == 1 || diff == 2 || diff == 4);
    }
}

TEST(mBox, ContainsPointsBoxesAndSpheres)
{
    const mBox b(mVec3(0, 0, 0), mVec3(10, 10, 10));
    struct Case
    {
        const char* name;
        int got, want;
    };
    // Faces belong to the box, so shapes that just touch it score 1. A sphere goes by the distance
    // to the nearest point of the box: centre (12, 12, 5) is 2 away on x and on y but sqrt(8) =
    // 2.83 in all, so radius 2 falls short, while (12, 5, 5) just reaches.
    const Case cases[] = {
        {"point inside", b.Contains(mVec3(5, 5, 5)), 2},
        {"point on face", b.Contains(mVec3(10, 5, 0)), 2},
        {"point outside", b.Contains(mVec3(10.001f, 5, 5)), 0},
        {"box inside", b.Contains(mBox(mVec3(1, 1, 1), mVec3(10, 10, 10))), 2},
        {"box straddling", b.Contains(mBox(mVec3(5, 5, 5), mVec3(15, 6, 6))), 1},
        {"box touching", b.Contains(mBox(mVec3(10, 0, 0), mVec3(12, 1, 1))), 1},
        {"box apart", b.Contains(mBox(mVec3(11, 0, 0), mVec3(12, 1, 1))), 0},
        {"sphere inside", b.Contains(mSphere(mVec3(5, 5, 5), 5.0f)), 2},
        {"sphere crossing face", b.Contains(mSphere(mVec3(5, 5, 5), 5.5f)), 1},
        {"sphere centre out, reaching", b.Contains(mSphere(mVec3(12, 5, 5), 2.0f)), 1},
        {"sphere centre out, short", b.Contains(mSphere(mVec3(12, 12, 5), 2.0f)), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    mBox empty;
    empty.SetEmpty();
    EXPECT_EQ(empty.Contains(mSphere(mVec3(0, 0, 0), 1e30f)), 0);
}

TEST(mBox, XformBoundsTheRotatedBox)
{
    TestRandom rnd(1111);
    for (int i = 0; i < 500; ++i)
    {
        mBasis basis;
        basis.SetAxisAngle(rnd.Unit(), rnd.Uniform(-180, 180));
        mOCS o(rnd.Vec(-5, 5), basis);
        // lo is at most 0 and hi at least 0 on each axis, so the box is in order before it is
        // transformed.
        mVec3 lo = rnd.Vec(-3, 0), hi = rnd.Vec(0, 3);
        mBox b(lo, hi), x, back;
        x.Xform(b, o);
        mVec3 corners[8];
        b.GetCorners(corners);
        mBox ref;
        ref.SetEmpty();
        for (const mVec3& c : corners)
        {
            mVec3 p;
            p.Xform(c, o);
            ref.Extend(p);
        }
        // The bound is exact: it equals the bound of the transformed corners.
        EXPECT_TRUE(x.min.ApproxEqual(ref.min, 1e-4f) && x.max.ApproxEqual(ref.max, 1e-4f)) << i;
        // Bounding a turned box adds room at its corners, so the way back gives a box that holds b
        // and need not equal it.
        back.XformInv(ref, o);
        EXPECT_EQ(back.Contains(b), 2) << i;
    }
    mBox empty, r;
    empty.SetEmpty();
    // The extreme values of an empty box are markers, not coordinates, so both transforms must
    // pass emptiness through.
    r.Xform(empty, mOCS::Identity());
    EXPECT_TRUE(r.IsEmpty());
    r.XformInv(empty, mOCS::Identity());
    EXPECT_TRUE(r.IsEmpty());
    // A box negative on one axis is transformed as a box, not as empty.
    mBox neg(mVec3(0, 0, 1), mVec3(1, 1, 0));
    r.Xform(neg, mOCS::Identity());
    EXPECT_TRUE(r == neg);
}

TEST(mPlane, XformAndIntersection)
{
    TestRandom rnd(1212);
    for (int i = 0; i < 300; ++i)
    {
        mBasis basis;
        basis.SetAxisAngle(rnd.Unit(), rnd.Uniform(-180, 180));
        mOCS o(rnd.Vec(-5, 5), basis);
        mPlane p(rnd.Unit(), rnd.Uniform(-3, 3)), x, back;
        mVec3 local = rnd.Vec(-4, 4), world;
        world.Xform(local, o);
        x.Xform(p, o);
        // Moving a point and a plane by the same rigid transform keeps the signed distance between
        // them.
        EXPECT_NEAR(x.Distance(world), p.Distance(local), 1e-4f);
        back.XformInv(x, o);
        EXPECT_NEAR(back.Distance(local), p.Distance(local), 1e-4f);
    }
    mVec3 pt(9, 9, 9);
    // A plane holds its normal and the offset along it, so x = 1, y = 2 and z = 3 meet at (1, 2,
    // 3).
    EXPECT_TRUE(mPlane::Intersection(mPlane(mVec3(1, 0, 0), 1), mPlane(mVec3(0, 1, 0), 2),
                                     mPlane(mVec3(0, 0, 1), 3), &pt));
    EXPECT_EQ(pt, mVec3(1, 2, 3));
    // Parallel planes: no point, and the output is untouched.
    pt.Set(9, 9, 9);
    EXPECT_FALSE(mPlane::Intersection(mPlane(mVec3(1, 0, 0), 1), mPlane(mVec3(1, 0, 0), 2),
                                      mPlane(mVec3(0, 0, 1), 3), &pt));
    EXPECT_EQ(pt, mVec3(9, 9, 9));
}

TEST(mFrustum, OrthoAndFovRoundTrip)
{
    mFrustum f;
    f.SetOrtho(1, 100, -4, 4, 3, -3);
    float n, fa, l, r, t, b;
    f.GetOrtho(&n, &fa, &l, &r, &t, &b);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(fa, 100);
    EXPECT_EQ(l, -4);
    EXPECT_EQ(r, 4);
    EXPECT_EQ(t, 3);
    EXPECT_EQ(b, -3);
    mVec3 corners[8];
    f.GetCorners(corners);
    // Depth runs along +Y. Here bit 0 of the index selects right, bit 1 top and bit 2 far, which
    // is not the order that mBox uses.
    EXPECT_EQ(corners[0], mVec3(-4, 1, -3));
    EXPECT_EQ(corners[1], mVec3(4, 1, -3));
    EXPECT_EQ(corners[2], mVec3(-4, 1, 3));
    EXPECT_EQ(corners[7], mVec3(4, 100, 3));

    f.SetFOV(90, 60, 2, 50);
    float h, v;
    f.GetFOV(&h, &v);
    EXPECT_NEAR(h, 90, 1e-3f);
    EXPECT_NEAR(v, 60, 1e-3f);
    f.GetPerspective(&n, &fa, &l, &r, &t, &b);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(fa, 50);
    // Half the width at the near plane is 2 * tan(45) = 2, and half the height is 2 * tan(30) =
    // 1.155.
    EXPECT_NEAR(l, -2.0f, 1e-5f);
    EXPECT_NEAR(r, 2.0f, 1e-5f);
    EXPECT_NEAR(t, 2.0f * std::tan(30.0f * 3.14159265f / 180.0f), 1e-5f);
    EXPECT_NEAR(b, -t, 1e-6f);
    f.GetCorners(corners);
    EXPECT_TRUE(corners[3].ApproxEqual(mVec3(r, n, t), 1e-5f));
}

TEST(mFrustum, ClipWithPlaneMasks)
{
    mFrustum f;
    f.SetOrtho(0, 10, -10, 10, 10, -10);
    struct Case
    {
        const char* name;
        mSphere s;
        unsigned mask, want;
    };
    // 0x7F is the seed plus all six planes. Crossing the left plane leaves out its bit, giving
    // 0x7B. A bit already set on entry makes Clip skip that plane, so the last sphere gets 0x7F
    // although it lies beyond the left side. Without the seed, a sphere crossing every plane gives
    // 0, the same as outside.
    const Case cases[] = {
        {"inside all", mSphere(mVec3(0, 5, 0), 1), 0x40, 0x7F},
        {"outside left", mSphere(mVec3(-12, 5, 0), 1), 0x40, 0},
        {"straddles left", mSphere(mVec3(-10, 5, 0), 1), 0x40, 0x7Bu},
        {"straddling all, unseeded", mSphere(mVec3(0, 5, 0), 20), 0, 0},
        {"straddling all, seeded", mSphere(mVec3(0, 5, 0), 20), 0x40, 0x40},
        {"known planes skipped", mSphere(mVec3(-12, 5, 0), 1), 0x40 | (1u << mFrustum::kLeft), 0x7F},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(f.Clip(c.s, c.mask), c.want) << c.name;
        // A box around the sphere clips the same way in these axis-aligned cases.
        mBox b;
        b.Surround(c.s);
        EXPECT_EQ(f.Clip(b, c.mask), c.want) << c.name << " (box)";
    }

    mFrustum g;
    g.SetOrtho(0, 10, -10, 10, 10, -10);
    // The seed comes back with no plane bits, even for an identical frustum, so the result says no
    // more than that g is not outside.
    EXPECT_EQ(f.Clip(g, 0x40u), 0x40u);
    g.SetOrtho(11, 20, -10, 10, 10, -10);
    EXPECT_EQ(f.Clip(g, 0x40u), 0u);
    // A perspective frustum turned away from the box of the first one.
    mFrustum p, turned;
    p.SetFOV(60, 60, 1, 100);
    mBasis back;
    back.SetH(180);
    turned.Xform(p, mOCS(mVec3(0, -1, 0), back));
    // The apex is at y = -1 and looks along -Y, so the whole of turned lies behind the near plane
    // at y = 0. The next one looks along +Y from y = -5 and runs through the box.
    EXPECT_EQ(f.Clip(turned, 0x40u), 0u);
    turned.Xform(p, mOCS(mVec3(0, -5, 0), mBasis::Identity()));
    EXPECT_EQ(f.Clip(turned, 0x40u), 0x40u);
}

TEST(mFrustum, BoxClipAgreesWithCornerTest)
{
    TestRandom rnd(1313);
    mFrustum f;
    f.SetFOV(70, 50, 1, 60);
    mFrustum w;
    mBasis basis;
    basis.SetHPR(30, -10, 5);
    w.Xform(f, mOCS(mVec3(3, -2, 1), basis));
    for (int i = 0; i < 3000; ++i)
    {
        mVec3 c = rnd.Vec(-60, 60), h = rnd.Vec(0, 4);
        mBox b;
        b.min.Sub(c, h);
        b.max.Add(c, h);
        unsigned got = w.Clip(b, 0x40);
        mVec3 corners[8];
        b.GetCorners(corners);
        bool outsideSome = false;
        unsigned inside = 0x40;
        // The reference counts the corners on the inner side of each plane, with a corner on the
        // plane counted as inside. None inside means the box is outside; all 8 set that plane's
        // bit. A box that misses the frustum near an edge, without being wholly behind one plane,
        // still gets a non-zero mask in both.
        for (int pl = 0; pl < 6; ++pl)
        {
            int in = 0;
            for (const mVec3& k : corners)
                in += w.planes[pl].Distance(k) >= 0.0f;
            if (in == 0)
                outsideSome = true;
            if (in == 8)
                inside |= 1u << pl;
        }
        EXPECT_EQ(got, outsideSome ? 0u : inside) << i;
    }
}
