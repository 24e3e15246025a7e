// Feature contacts: the feature functions, the clippers and the table that
// chooses between them.
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionContactInfo.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eContactResult.h"
#include "engine/collision/eConvexHullShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace FeatureTest
{
using Kind = eCollisionSupport::eKind;

// A square face of half size h at height z, counter-clockwise seen from +z.
eCollisionSupport Square(float h, float z, int faceId, float cx = 0.0f)
{
    const mVec3 corners[4] = {mVec3(cx - h, -h, z), mVec3(cx + h, -h, z), mVec3(cx + h, h, z), mVec3(cx - h, h, z)};
    const unsigned char ids[4] = {0, 1, 2, 3};
    eCollisionSupport s;
    s.SetFace(4, corners, 4, ids, faceId);
    return s;
}

eCollisionSupport Triangle(std::initializer_list<mVec3> v, unsigned edgeFlags)
{
    const std::vector<mVec3> pool(v);
    const unsigned char ids[3] = {0, 1, 2};
    eCollisionSupport s;
    s.SetFace(3, pool.data(), 3, ids, 0);
    s.kind = Kind::kTriangle;
    s.edgeFlags = edgeFlags;
    return s;
}

eCollisionSupport Edge(const mVec3& a, const mVec3& b, unsigned flags = 1)
{
    const mVec3 pool[2] = {a, b};
    eCollisionSupport s;
    s.SetEdge(2, pool, 0, 1, flags);
    return s;
}

eCollisionSupport Point(const mVec3& p)
{
    eCollisionSupport s;
    s.SetPoint(1, &p, 0);
    return s;
}

eCollisionSupport Circle(const mVec3& centre, float radius, int faceId)
{
    eCollisionSupport s;
    s.kind = Kind::kCircle;
    s.circleFrame = mOCS(centre, mBasis(mVec3::XAxis(), mVec3::YAxis(), mVec3::ZAxis()));
    s.circleRadius = radius;
    s.faceId = faceId;
    return s;
}

uint16_t Code(int kind, int a, int b)
{
    return eContactResult::Code(kind, a, b);
}

bool HasPointB(const eContactResult* r, int n, const mVec3& p)
{
    for (int i = 0; i < n; ++i)
        if (r[i].pointB.ApproxEqual(p, 1e-5f))
            return true;
    return false;
}

// dA . ((dA x dB) x dB) of edge a and the edge (0, s, 0), as the edge test
// computes it.
float CrossTerm(const eCollisionSupport& a, float s)
{
    mVec3 dA, dB(0, s, 0), c, m;
    dA.Sub(a.points[1], a.points[0]);
    c.Cross(dA, dB);
    m.Cross(c, dB);
    return dA.Dot(m);
}

TEST(FeatureTable, FillsTheUpperTriangleOnly)
{
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(eCollision::s_contactFunc[row][column] != nullptr, row <= column) << row << "," << column;
}

TEST(FeatureContacts, FacesClipToTheSmallerFaceWithCornerCodes)
{
    eContactResult r[eCollision::kMaxResults];
    const eCollisionSupport big = Square(2, 0, 5);
    const eCollisionSupport small = Square(1, -0.1f, 3);

    // The smaller face resting on the larger: its corners, projected onto
    // the larger face's plane; none is near a corner of the larger one.
    ASSERT_EQ(eCollision::GetFaceFaceContacts(&big, &small, r), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(r[i].pointB, small.points[i]);
        EXPECT_EQ(r[i].pointA, mVec3(small.points[i].x, small.points[i].y, 0));
        EXPECT_EQ(r[i].feature.codeA, Code(Kind::kFace, 5, 0));
        EXPECT_EQ(r[i].feature.codeB, Code(Kind::kPoint, i, 0));
    }

    // The larger face clipped by the smaller: the crossings land on the
    // smaller face's corners and are named (its vertex, the other face).
    const int n = eCollision::GetFaceFaceContacts(&small, &big, r);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_NEAR(r[i].pointA.z, -0.1f, 1e-6f);
        EXPECT_EQ(r[i].feature.codeB, Code(Kind::kFace, 5, 0));
        const int corner = r[i].feature.codeA >> 6 & 63;
        EXPECT_EQ(r[i].feature.codeA >> 12, Kind::kPoint);
        EXPECT_TRUE(r[i].pointA.ApproxEqual(small.points[corner], 1e-4f));
    }
}

TEST(FeatureContacts, EdgesAgainstPolygons)
{
    eContactResult r[eCollision::kMaxResults];
    const eCollisionSupport face = Square(2, 0, 0);

    // An edge across one side of the face is a two-vertex polygon: the
    // crossing comes once per direction, the edge's point first.
    const eCollisionSupport across = Edge(mVec3(0, 0, -0.05f), mVec3(4, 0, -0.05f));
    int n = eCollision::GetEdgeFaceContacts(&across, &face, r);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(r[0].pointA, mVec3(0, 0, -0.05f));
    EXPECT_EQ(r[0].pointB, mVec3(0, 0, 0));
    EXPECT_TRUE(r[1].pointA.ApproxEqual(mVec3(2, 0, -0.05f), 1e-6f));
    EXPECT_TRUE(r[2].pointA.ApproxEqual(mVec3(2, 0, -0.05f), 1e-6f));
    const eCollisionSupport dead = Edge(mVec3(0, 0, -0.05f), mVec3(4, 0, -0.05f), 0);
    EXPECT_EQ(eCollision::GetEdgeFaceContacts(&dead, &face, r), 0);

    // A triangle whose hypotenuse (edge 1) is not a real edge: the crossings
    // on it are dropped, its vertex and the other crossings stay.
    const eCollisionSupport square = Square(1.25f, -0.05f, 7, 0.25f);
    for (unsigned flags : {7u, 5u})
    {
        const eCollisionSupport tri = Triangle({mVec3(0, 0, 0), mVec3(2, 0, 0), mVec3(0, 2, 0)}, flags);
        n = eCollision::GetTriFaceContacts(&tri, &square, r);
        ASSERT_EQ(n, flags == 7u ? 5 : 3);
        int onHypotenuse = 0;
        for (int i = 0; i < n; ++i)
            onHypotenuse += std::fabs(r[i].pointA.x + r[i].pointA.y - 2.0f) < 1e-5f;
        EXPECT_EQ(onHypotenuse, flags == 7u ? 2 : 0);
        EXPECT_TRUE(HasPointB(r, n, mVec3(0, 0, -0.05f)));
    }
}

TEST(FeatureContacts, EdgePairsCrossOrRunParallel)
{
    eContactResult r[eCollision::kMaxResults];
    // Crossing edges: the nearest points of the two segments.
    eCollisionSupport a = Edge(mVec3(-1, 0, 0), mVec3(1, 0, 0));
    eCollisionSupport b = Edge(mVec3(0.5f, -1, 0.2f), mVec3(0.5f, 1, 0.2f));
    ASSERT_EQ(eCollision::GetEdgeEdgeContacts(&a, &b, r), 1);
    EXPECT_TRUE(r[0].pointA.ApproxEqual(mVec3(0.5f, 0, 0), 1e-6f));
    EXPECT_TRUE(r[0].pointB.ApproxEqual(mVec3(0.5f, 0, 0.2f), 1e-6f));

    // Parallel with a gap: two contacts at the facing ends.
    a = Edge(mVec3(0, 0, 0), mVec3(1, 0, 0));
    b = Edge(mVec3(2, 0.1f, 0), mVec3(3, 0.1f, 0));
    ASSERT_EQ(eCollision::GetEdgeEdgeContacts(&a, &b, r), 2);
    EXPECT_EQ(r[0].pointA, mVec3(1, 0, 0));
    EXPECT_EQ(r[0].pointB, mVec3(2, 0.1f, 0));
    EXPECT_EQ(r[1].pointA, mVec3(2, 0, 0));
    EXPECT_EQ(r[1].pointB, mVec3(2, 0.1f, 0));
    b.edgeFlags = 0;
    EXPECT_EQ(eCollision::GetEdgeEdgeContacts(&a, &b, r), 0);

    // A squared cross product of exactly 0.01745 still counts as parallel
    // (two contacts); the next float up does not.
    float s = 0.0f;
    for (int step = 0; step < 4096 && -CrossTerm(a, s) != 0.01745f; ++step)
    {
        const float x = 1.0f + float(step) / 4096.0f;
        a = Edge(mVec3(0, 0, 0), mVec3(x, 0, 0));
        s = std::sqrt(0.01745f) / x;
        for (int k = 0; k < 4 && -CrossTerm(a, s) != 0.01745f; ++k)
            s = std::nextafter(s, -CrossTerm(a, s) < 0.01745f ? 1.0f : 0.0f);
    }
    ASSERT_EQ(-CrossTerm(a, s), 0.01745f);
    b = Edge(mVec3(0.25f, 0, 1), mVec3(0.25f, s, 1));
    EXPECT_EQ(eCollision::GetEdgeEdgeContacts(&a, &b, r), 2);
    const float t = std::nextafter(s, 1.0f);
    ASSERT_GT(-CrossTerm(a, t), 0.01745f);
    b = Edge(mVec3(0.25f, 0, 1), mVec3(0.25f, t, 1));
    EXPECT_EQ(eCollision::GetEdgeEdgeContacts(&a, &b, r), 1);
}

TEST(FeatureContacts, PointsProjectWithoutBoundsTests)
{
    eContactResult r[eCollision::kMaxResults];
    const eCollisionSupport face = Square(1, 0, 4);
    const eCollisionSupport off = Point(mVec3(5, 5, 1));
    ASSERT_EQ(eCollision::GetPointFaceContacts(&off, &face, r), 1);
    EXPECT_EQ(r[0].pointA, mVec3(5, 5, 1));
    EXPECT_EQ(r[0].pointB, mVec3(5, 5, 0));
    EXPECT_EQ(r[0].feature.codeB, Code(Kind::kFace, 4, 0));

    const eCollisionSupport circle = Circle(mVec3(0, 0, 2), 1, 1);
    ASSERT_EQ(eCollision::GetPointCircleContacts(&off, &circle, r), 1);
    EXPECT_EQ(r[0].pointB, mVec3(5, 5, 2));

    eCollisionSupport edge = Edge(mVec3(0, 0, 0), mVec3(2, 0, 0));
    ASSERT_EQ(eCollision::GetPointEdgeContacts(&off, &edge, r), 1);
    EXPECT_EQ(r[0].pointB, mVec3(2, 0, 0));
    edge.edgeFlags = 0;
    EXPECT_EQ(eCollision::GetPointEdgeContacts(&off, &edge, r), 0);
}

TEST(FeatureContacts, CirclesAndTheCylinderTest)
{
    eContactResult r[eCollision::kMaxResults];
    float in = 0, out = 0;
    // Along the axis the ray never enters; across it enters and leaves.
    EXPECT_FALSE(eCollision::IntersectCylinder(mVec3::ZAxis(), mVec3::Zero(), 1, mVec3(0.5f, 0, -3),
                                               mVec3::ZAxis(), &in, &out));
    ASSERT_TRUE(eCollision::IntersectCylinder(mVec3::ZAxis(), mVec3::Zero(), 1, mVec3(-3, 0, 5), mVec3::XAxis(), &in,
                                              &out));
    EXPECT_NEAR(in, 2, 1e-6f);
    EXPECT_NEAR(out, 4, 1e-6f);
    EXPECT_FALSE(eCollision::IntersectCylinder(mVec3::ZAxis(), mVec3::Zero(), 1, mVec3(-3, 2, 0), mVec3::XAxis(),
                                               &in, &out));

    // Two equal circles on one centre: the first circle's rim.
    const eCollisionSupport a = Circle(mVec3(0, 0, 0), 1, 0);
    eCollisionSupport b = Circle(mVec3(0, 0, 0), 1, 1);
    b.circleFrame.basis.SetAxisAngle(mVec3::XAxis(), 180);
    ASSERT_EQ(eCollision::GetCircleCircleContacts(&a, &b, r), 4);
    const mVec3 rim[4] = {mVec3(0, 1, 0), mVec3(0, -1, 0), mVec3(1, 0, 0), mVec3(-1, 0, 0)};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(r[k].pointA, rim[k]);
        EXPECT_TRUE(r[k].pointB.ApproxEqual(rim[k], 1e-6f));
        EXPECT_EQ(r[k].feature.codeA, Code(Kind::kCircle, 0, k));
        EXPECT_EQ(r[k].feature.codeB, Code(Kind::kCircle, 1, k));
    }
    // Crossing rims: finite points, two of them on both rims.
    const eCollisionSupport c = Circle(mVec3(1, 0, 0), 1, 1);
    ASSERT_EQ(eCollision::GetCircleCircleContacts(&a, &c, r), 4);
    EXPECT_TRUE(r[2].pointA.ApproxEqual(mVec3(0.5f, std::sqrt(0.75f), 0), 1e-5f));
    EXPECT_TRUE(r[3].pointA.ApproxEqual(mVec3(0.5f, -std::sqrt(0.75f), 0), 1e-5f));

    // A square face over a circle of radius 1, its corners outside the
    // cylinder: each side crosses it twice; the rim lies outside the face.
    const eCollisionSupport face = Square(0.9f, 0.05f, 2);
    const int n = eCollision::GetFaceCircleContacts(&face, &a, r);
    EXPECT_EQ(n, 2 * 4);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(r[i].pointA.z, 0.05f, 1e-6f);
}

// A face of A against an edge of B has no table entry in that order: the
// pair runs swapped and the points are put back, also into world space.
TEST(FeatureContacts, SwappedPairsKeepPointAOnA)
{
    const eCollisionSupport face = Square(2, 0, 0);
    const eCollisionSupport edge = Edge(mVec3(-1, 0, -0.1f), mVec3(1, 0, -0.1f));
    mBasis turned;
    turned.SetAxisAngle(mVec3::XAxis(), 90);
    const mOCS frame(mVec3(10, 0, 0), turned);
    for (bool transform : {false, true})
    {
        eCollisionContactInfo info;
        eCollision::GenerateContacts(&face, &edge, &info, mVec3(0, 0, -1), 0.1f, transform,
                                     transform ? frame : mOCS::Identity());
        ASSERT_EQ(info.GetNumContacts(), 2);
        for (int i = 0; i < 2; ++i)
        {
            const eCollisionContact& c = info.GetContact(i);
            mVec3 a = c.pointA, b = c.pointB, n = c.normal;
            if (transform)
            {
                a.XformInv(c.pointA, frame);
                b.XformInv(c.pointB, frame);
                n.XformInv(c.normal, frame.basis);
            }
            EXPECT_NEAR(a.z, 0, 1e-5f);
            EXPECT_NEAR(b.z, -0.1f, 1e-5f);
            EXPECT_TRUE(n.ApproxEqual(mVec3(0, 0, -1), 1e-6f));
            EXPECT_EQ(c.depth, 0.1f);
        }
    }
}
// A hull read without vertices offers no feature: its support names no
// ids (what the ids array holds is left over), and no contact is made from
// it in either operand order.
TEST(FeatureContacts, AShapeWithoutVerticesGivesNoContacts)
{
    const eConvexHullShape empty;
    eCollisionSupport none;
    std::fill(std::begin(none.ids), std::end(none.ids), 1 << 30);
    empty.GetSupport(mVec3(0, 0, 1), mOCS::Identity(), &none);
    EXPECT_EQ(none.numIds, 0);
    const eCollisionSupport edge = Edge(mVec3(-1, 0, -0.1f), mVec3(1, 0, -0.1f));
    for (bool emptyFirst : {true, false})
    {
        eCollisionContactInfo info;
        eCollision::GenerateContacts(emptyFirst ? &none : &edge, emptyFirst ? &edge : &none, &info,
                                     mVec3(0, 0, -1), 0.1f, false, mOCS::Identity());
        EXPECT_EQ(info.GetNumContacts(), 0) << emptyFirst;
    }
}
} // namespace FeatureTest
