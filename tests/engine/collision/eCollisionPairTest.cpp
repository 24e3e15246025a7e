// The convex pair tests, GJK and EPA, and the dispatch that routes the
// convex classes to them.
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionPolytope.h"
#include "tests/engine/collision/NarrowPhaseShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace PairTest
{
using NarrowPhase::Shapes;
constexpr float kPi = 3.14159265f;

mOCS At(const mVec3& pos, const mVec3& axis = mVec3::ZAxis(), float deg = 0.0f)
{
    mBasis basis;
    basis.SetAxisAngle(axis, deg);
    return mOCS(pos, basis);
}

// A frame whose local z runs along world x.
mOCS Lying(const mVec3& pos)
{
    return mOCS(pos, mBasis(mVec3(0, 0, -1), mVec3(0, 1, 0), mVec3(1, 0, 0)));
}

TEST(ConvexPairs, BoxesShiftedOrTouching)
{
    Shapes s;
    for (float shift : {1.9f, 2.0f})
    {
        eCollisionContactInfo info;
        ASSERT_TRUE(eCollision::BoxBox(s.box, s.box, mOCS::Identity(), At(mVec3(shift, 0, 0)), &info));
        ASSERT_EQ(info.GetNumContacts(), 4);
        for (int i = 0; i < 4; ++i)
        {
            const eCollisionContact& c = info.GetContact(i);
            EXPECT_EQ(c.normal, mVec3(1, 0, 0));
            EXPECT_FLOAT_EQ(c.depth, 2.0f - shift);
            EXPECT_FLOAT_EQ(c.pointA.x, 1.0f);
            EXPECT_FLOAT_EQ(c.pointB.x, shift - 1.0f);
        }
    }
    eCollisionContactInfo apart;
    EXPECT_FALSE(eCollision::BoxBox(s.box, s.box, mOCS::Identity(), At(mVec3(0, 2.1f, 0)), &apart));
    EXPECT_TRUE(apart.HasSeperationAxis());
    EXPECT_EQ(apart.GetNumContacts(), 0);
}

TEST(ConvexPairs, BoxAndSphereRegions)
{
    Shapes s;
    s.sphere.m_shapeRadius = 0.5f;
    const struct
    {
        mVec3 centre;
        mVec3 normal;
        float depth;
    } cases[] = {
        // Inside the box: always the z axis, however near another face.
        {mVec3(0.9f, 0.2f, 0.3f), mVec3(0, 0, 1), 1.2f},
        // On the plane of the top face (inclusive), beyond the +x face.
        {mVec3(1.2f, 0, 1.0f), mVec3(1, 0, 0), 0.3f},
        // Beyond a corner.
        {mVec3(1.2f, 1.2f, 1.2f), mVec3(1, 1, 1), 0.5f - std::sqrt(3 * 0.04f)},
    };
    for (const auto& c : cases)
    {
        eCollisionContactInfo info;
        ASSERT_TRUE(eCollision::BoxSphere(s.box, s.sphere, mOCS::Identity(), At(c.centre), &info));
        ASSERT_EQ(info.GetNumContacts(), 1);
        mVec3 n = c.normal;
        n.Normalize();
        EXPECT_TRUE(info.GetContact(0).normal.ApproxEqual(n, 1e-6f));
        EXPECT_NEAR(info.GetContact(0).depth, c.depth, 1e-5f);
    }
}

TEST(ConvexPairs, CapsulesCrossingOrEndOnSegment)
{
    Shapes s;
    s.capsule.m_halfLength = 1;
    // Axes crossing: the cross product of the axes is the normal.
    eCollisionContactInfo info;
    ASSERT_TRUE(eCollision::CapsuleCapsule(s.capsule, s.capsule, mOCS::Identity(), Lying(mVec3(0, 1.5f, 0)), &info));
    ASSERT_GE(info.GetNumContacts(), 1);
    EXPECT_TRUE(info.GetContact(0).normal.ApproxEqual(mVec3(0, 1, 0), 1e-6f));
    EXPECT_NEAR(info.GetContact(0).depth, 0.5f, 1e-6f);

    // B's end lies exactly on A's segment: that zero vector is skipped and
    // the pair still collides on the cross-product axis.
    eCollisionContactInfo endOn;
    ASSERT_TRUE(eCollision::CapsuleCapsule(s.capsule, s.capsule, mOCS::Identity(), Lying(mVec3(1, 0, 0.5f)), &endOn));
    ASSERT_GE(endOn.GetNumContacts(), 1);
    EXPECT_NEAR(endOn.GetContact(0).depth, 2.0f, 1e-6f);

    // Parallel and end to end: no axis is left; any direction across A's
    // axis serves, pushing them apart by both radii.
    eCollisionContactInfo stacked;
    ASSERT_TRUE(eCollision::CapsuleCapsule(s.capsule, s.capsule, mOCS::Identity(), At(mVec3(0, 0, 2)), &stacked));
    ASSERT_GE(stacked.GetNumContacts(), 1);
    const eCollisionContact& c = stacked.GetContact(0);
    EXPECT_NEAR(c.normal.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(c.normal.z, 0.0f, 1e-6f);
    EXPECT_EQ(c.depth, 2.0f);

    eCollisionContactInfo apart;
    EXPECT_FALSE(eCollision::CapsuleCapsule(s.capsule, s.capsule, mOCS::Identity(), Lying(mVec3(0, 2.5f, 0)), &apart));
    EXPECT_TRUE(apart.HasSeperationAxis());
}

// A capsule passing a box's corner at 0.05 beyond its radius, its ends far
// out: none of the face, edge or end axes separates them, the direction from
// the corner to the segment does.
TEST(ConvexPairs, BoxCornerAgainstTheMiddleOfACapsule)
{
    Shapes s;
    s.capsule.m_radius = 0.3f;
    s.capsule.m_halfLength = 2;
    mVec3 diagonal(1, 1, 1), along(1, -1, 0);
    diagonal.Normalize();
    along.Normalize();
    mVec3 centre;
    for (float gap : {0.05f, -0.05f})
    {
        centre.AddScaled(mVec3(1, 1, 1), diagonal, 0.3f + gap);
        mVec3 side;
        side.Cross(along, diagonal);
        const mOCS fb(centre, mBasis(diagonal, side, along));
        eCollisionContactInfo info;
        EXPECT_EQ(eCollision::BoxCapsule(s.box, s.capsule, mOCS::Identity(), fb, &info), gap < 0) << gap;
        if (gap > 0)
        {
            ASSERT_TRUE(info.HasSeperationAxis());
            EXPECT_TRUE(info.GetSeperationAxis().ApproxEqual(diagonal, 1e-5f));
        }
        else
        {
            ASSERT_GE(info.GetNumContacts(), 1);
            EXPECT_NEAR(info.GetContact(0).depth, 0.05f, 1e-4f);
        }
    }
}

TEST(ConvexPairs, CoincidingSpheresPushAlongZ)
{
    Shapes s;
    eCollisionContactInfo info;
    ASSERT_TRUE(eCollision::SphereSphere(s.sphere, s.sphere, At(mVec3(1, 2, 3)), At(mVec3(1, 2, 3)), &info));
    ASSERT_EQ(info.GetNumContacts(), 1);
    EXPECT_EQ(info.GetContact(0).normal, mVec3(0, 0, 1));
    EXPECT_EQ(info.GetContact(0).depth, 2.0f);
}

// Spheres 0 and 2 of a multi-sphere reach the box, the thinner middle one
// does not: their contacts carry their indices on the multi-sphere's side.
TEST(ConvexPairs, MultiSphereContactsCarryTheirSphere)
{
    Shapes s;
    s.multiSphere.m_sphereCount = 3;
    s.multiSphere.m_spheres[0] = mSphere(mVec3(0, 0, -2), 0.5f);
    s.multiSphere.m_spheres[1] = mSphere(mVec3(0, 0, 0), 0.2f);
    s.multiSphere.m_spheres[2] = mSphere(mVec3(0, 0, 2), 0.5f);
    s.box.m_halfExtents.Set(0.5f, 3, 3);
    eCollisionContactInfo info;
    ASSERT_TRUE(eCollision::BoxMultiSphere(s.box, s.multiSphere, At(mVec3(0.9f, 0, 0)), mOCS::Identity(), &info));
    ASSERT_EQ(info.GetNumContacts(), 2);
    EXPECT_EQ(info.GetContact(0).feature.subObjects, 0x0000);
    EXPECT_EQ(info.GetContact(1).feature.subObjects, 0x0002);
    EXPECT_TRUE(info.GetContact(0).normal.ApproxEqual(mVec3(-1, 0, 0), 1e-6f));

    // Sphere against sphere of two multi-spheres: pair (0, 2) only, normals
    // from A toward B.
    eMultiSphereShape other;
    other.m_sphereCount = 3;
    other.m_spheres[2] = mSphere(mVec3(0, 0, 0), 0.5f);
    other.m_spheres[0] = mSphere(mVec3(0, 0, 10), 0.5f);
    other.m_spheres[1] = mSphere(mVec3(0, 0, 10), 0.5f);
    eCollisionContactInfo pairs;
    ASSERT_TRUE(eCollision::MultiSphereMultiSphere(s.multiSphere, other, mOCS::Identity(), At(mVec3(0, 0.9f, -2)),
                                                   &pairs));
    ASSERT_EQ(pairs.GetNumContacts(), 1);
    EXPECT_EQ(pairs.GetContact(0).feature.subObjects, 0x0002);
    EXPECT_TRUE(pairs.GetContact(0).normal.ApproxEqual(mVec3(0, 1, 0), 1e-6f));
}

TEST(ConvexPairs, HullTests)
{
    Shapes s;
    // Six face normals and six edge directions: 3 * 7 + 6 axes are too
    // many, so box against decagon is GJK's, contact for contact.
    ASSERT_EQ(s.decagon.GetFaceNormalCount(), 6);
    ASSERT_EQ(s.decagon.GetEdgeNormalCount(), 6);
    const mOCS fa = At(mVec3(0.3f, 0.2f, 1.8f), mVec3(1, 1, 0), 20);
    eCollisionContactInfo viaTest, viaGjk;
    ASSERT_TRUE(eCollision::BoxConvexHull(s.box, s.decagon, fa, mOCS::Identity(), &viaTest));
    ASSERT_TRUE(eCollision::GenericConvexCollide(s.box, s.decagon, fa, mOCS::Identity(), &viaGjk));
    ASSERT_EQ(viaTest.GetNumContacts(), viaGjk.GetNumContacts());
    EXPECT_EQ(viaTest.GetContact(0).normal, viaGjk.GetContact(0).normal);
    EXPECT_EQ(viaTest.GetContact(0).depth, viaGjk.GetContact(0).depth);

    // A separated hull test leaves a world axis: the turned cube and the box
    // project apart on it.
    const mOCS hullFrame = At(mVec3(0, 2.6f, 0), mVec3::ZAxis(), 30);
    eCollisionContactInfo apart;
    ASSERT_FALSE(eCollision::BoxConvexHull(s.box, s.cube, mOCS::Identity(), hullFrame, &apart));
    ASSERT_TRUE(apart.HasSeperationAxis());
    const mVec3 axis = apart.GetSeperationAxis();
    float minA, maxA, minB, maxB;
    s.box.GetProjectedMinMax(axis, mOCS::Identity(), &minA, &maxA);
    s.cube.GetProjectedMinMax(axis, hullFrame, &minB, &maxB);
    EXPECT_TRUE(maxA < minB || maxB < minA) << axis.x << " " << axis.y << " " << axis.z;

    // The cube's own test overlapping: the normal from the box toward it.
    eCollisionContactInfo touching;
    ASSERT_TRUE(eCollision::BoxConvexHull(s.box, s.cube, mOCS::Identity(), At(mVec3(0, 0, 1.9f)), &touching));
    ASSERT_GE(touching.GetNumContacts(), 1);
    EXPECT_TRUE(touching.GetContact(0).normal.ApproxEqual(mVec3(0, 0, 1), 1e-6f));
    EXPECT_NEAR(touching.GetContact(0).depth, 0.1f, 1e-5f);
}

TEST(GjkEpa, SpheresApartGiveTheAxisAtOnce)
{
    Shapes s;
    const mOCS fb = At(mVec3(10, 0, 0));
    int iterations = 0;
    mVec3 closest;
    EXPECT_FALSE(eCollision::GJK(s.sphere, s.sphere, mOCS::Identity(), fb, mVec3::XAxis(), 100, nullptr, &closest,
                                 nullptr, &iterations));
    EXPECT_EQ(iterations, 1);
    eCollisionContactInfo info;
    EXPECT_FALSE(eCollision::GenericConvexCollide(s.sphere, s.sphere, mOCS::Identity(), fb, &info));
    ASSERT_TRUE(info.HasSeperationAxis());
    EXPECT_EQ(info.GetSeperationAxis(), mVec3(1, 0, 0));
    mVec3 axis;
    ASSERT_TRUE(eCollision::GetSeperationAxis(s.sphere, s.sphere, mOCS::Identity(), fb, &axis));
    EXPECT_GT(axis.x, 0.0f);
}

// A narrower cylinder standing on a wider one, sunk 0.1: the common axis is
// the normal and the contacts sit on the narrower cap's rim.
TEST(GjkEpa, CoaxialCylindersTouchOnTheNarrowerRim)
{
    eCylinderShape wide, narrow;
    wide.m_radius = 2;
    wide.m_halfHeight = 1;
    narrow.m_radius = 1;
    narrow.m_halfHeight = 1;
    eCollisionContactInfo info;
    ASSERT_TRUE(eCollision::GenericConvexCollide(wide, narrow, mOCS::Identity(), At(mVec3(0, 0, 1.9f)), &info));
    ASSERT_EQ(info.GetNumContacts(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const eCollisionContact& c = info.GetContact(i);
        EXPECT_TRUE(c.normal.ApproxEqual(mVec3(0, 0, 1), 1e-4f));
        EXPECT_NEAR(c.depth, 0.1f, 1e-4f);
        EXPECT_NEAR(std::hypot(c.pointB.x, c.pointB.y), 1.0f, 1e-5f);
        EXPECT_NEAR(c.pointB.z, 0.9f, 1e-5f);
        EXPECT_NEAR(c.pointA.z, 1.0f, 1e-5f);
    }
}

TEST(GjkEpa, PolytopeMergesOnlyIdenticalVertices)
{
    eCollisionPolytope poly;
    const mVec3 v(0.1f, 0.2f, 0.3f);
    const mVec3* stored = poly.AddVertex(v);
    EXPECT_EQ(poly.AddVertex(mVec3(0.1f, 0.2f, 0.3f)), stored);
    EXPECT_NE(poly.AddVertex(mVec3(0.1f, 0.2f, std::nextafter(0.3f, 1.0f))), stored);
    EXPECT_NE(poly.AddVertex(mVec3(-0.0f, 0, 0)), poly.AddVertex(mVec3(0.0f, 0, 0)));
    EXPECT_EQ(poly.GetNumVertices(), 4);

    // An edge is found from either end; faces are refused once 200 exist.
    const mVec3* a = poly.AddVertex(mVec3(1, 0, 0));
    const mVec3* b = poly.AddVertex(mVec3(0, 1, 0));
    const mVec3* c = poly.AddVertex(mVec3(0, 0, 1));
    eCollisionPolytope::eEdge* ab = poly.AddEdge(a, b);
    EXPECT_EQ(poly.AddEdge(b, a), ab);
    ASSERT_TRUE(poly.AddFace(a, b, c));
    EXPECT_EQ(ab->GetFace(0), poly.GetFace(0));
    EXPECT_EQ(poly.GetFace(0)->GetVertex(1), b);
    EXPECT_NEAR(poly.GetFace(0)->GetDistance(), 1.0f / std::sqrt(3.0f), 1e-6f);

    // An edge carries one face each way: a second face running it the same
    // way is refused with nothing changed (it would take the first one's
    // place on the edge), the face running it backwards is taken. Faces of
    // a repeated corner or of no area are refused too.
    const mVec3* onAB = poly.AddVertex(mVec3(2, -1, 0));
    const int edges = poly.GetNumEdges();
    EXPECT_FALSE(poly.AddFace(a, b, c));
    EXPECT_FALSE(poly.AddFace(c, a, b));
    EXPECT_FALSE(poly.AddFace(a, c, c));
    EXPECT_FALSE(poly.AddFace(b, a, onAB));
    EXPECT_EQ(poly.GetNumFaces(), 1);
    EXPECT_EQ(poly.GetNumEdges(), edges);
    EXPECT_EQ(ab->GetFace(0), poly.GetFace(0));
    ASSERT_TRUE(poly.AddFace(a, c, b));
    EXPECT_EQ(ab->GetFace(1), poly.GetFace(1));

    poly.RemoveFace(poly.GetFace(0));
    poly.RemoveFace(poly.GetFace(1));
    for (int i = poly.GetNumFaces(); i < eCollisionPolytope::kMaxFaces; ++i)
    {
        ASSERT_TRUE(poly.AddFace(a, b, c)) << i;
        poly.RemoveFace(poly.GetFace(i));
    }
    EXPECT_FALSE(poly.AddFace(a, b, c));
    EXPECT_EQ(poly.GetNumFaces(), eCollisionPolytope::kMaxFaces);

    // An edge goes back to the pool once, however often it is removed.
    ASSERT_TRUE(ab->IsDisconnected());
    poly.RemoveEdge(ab);
    poly.RemoveEdge(ab);
    EXPECT_EQ(poly.GetNumEdges(), edges - 1);
}

// The radius of the sphere about a shape's centre that holds its box.
float BoundingRadius(const eShape& shape)
{
    mBox box;
    shape.GetAABB(&box, mOCS::Identity());
    mVec3 diagonal;
    diagonal.Sub(box.max, box.min);
    return 0.5f * diagonal.Length();
}

// The frame of B flush against A along one of A's axes: the two
// projections on it just meet.
mOCS FlushAgainst(const eShape& a, const mOCS& fa, const eShape& b, std::mt19937& rng)
{
    mVec3 d;
    mOCS fb = NarrowPhase::FlushPose(rng, fa, &d);
    float loA, hiA, loB, hiB;
    a.GetProjectedMinMax(d, fa, &loA, &hiA);
    b.GetProjectedMinMax(d, fb, &loB, &hiB);
    fb.position.AddScaled(d, hiA - loB);
    return fb;
}

// Many overlapping random hull pairs through GJK and EPA, then as many
// placed flush against each other: every answer is a unit normal and a
// finite depth no deeper than the two shapes are wide, and for a flush
// pair no deeper than rounding (and, built instrumented, no fault).
TEST(GjkEpa, RandomHullPairsGiveFiniteAnswers)
{
    Shapes s;
    std::mt19937 rng(53);
    const eShape* shapes[] = {&s.box, &s.cube, &s.decagon, &s.cylinder, &s.capsule};
    int collided = 0;
    for (int i = 0; i < 6000; ++i)
    {
        const eShape& a = *shapes[i % 5];
        const eShape& b = *shapes[(i / 5) % 5];
        const mOCS fa = NarrowPhase::RandomPose(rng, 1.0f);
        const mOCS fb = i < 3000 ? NarrowPhase::RandomPose(rng, 1.0f) : FlushAgainst(a, fa, b, rng);
        const float deepest = i < 3000 ? BoundingRadius(a) + BoundingRadius(b) : 2e-4f;
        eCollisionContactInfo info;
        if (!eCollision::GenericConvexCollide(a, b, fa, fb, &info))
            continue;
        ++collided;
        for (int k = 0; k < info.GetNumContacts(); ++k)
        {
            const eCollisionContact& c = info.GetContact(k);
            ASSERT_NEAR(c.normal.Length(), 1.0f, 1e-4f) << i;
            ASSERT_TRUE(std::isfinite(c.depth)) << i;
            ASSERT_GE(c.depth, -1e-4f) << i;
            ASSERT_LE(c.depth, deepest) << i;
            ASSERT_TRUE(std::isfinite(c.pointA.x + c.pointA.y + c.pointA.z + c.pointB.x + c.pointB.y + c.pointB.z));
        }
    }
    EXPECT_GT(collided, 1000);
}

// The least distance B must move to clear A, found by trying directions
// over the whole sphere: a reference that knows nothing of GJK.
float SampledDepth(const eShape& a, const mOCS& fa, const eShape& b, const mOCS& fb)
{
    constexpr int kTurns = 360, kTilts = 180;
    float least = 1e30f;
    for (int i = 0; i < kTurns; ++i)
        for (int j = 0; j <= kTilts; ++j)
        {
            const float tilt = kPi * static_cast<float>(j) / kTilts;
            const float turn = 2.0f * kPi * static_cast<float>(i) / kTurns;
            const mVec3 n(std::sin(tilt) * std::cos(turn), std::sin(tilt) * std::sin(turn), std::cos(tilt));
            float loA, hiA, loB, hiB;
            a.GetProjectedMinMax(n, fa, &loA, &hiA);
            b.GetProjectedMinMax(n, fb, &loB, &hiB);
            least = std::fmin(least, hiA - loB);
        }
    return least;
}

// Shapes sharing a centre: the origin lies on GJK's simplex from the first
// steps and EPA starts from faces through it. The depth is still the whole
// way out, as the sampled reference finds it (within the few per cent a
// round side's facets give away), each way round.
TEST(GjkEpa, ConcentricShapesGiveTheirWholeDepth)
{
    Shapes s;
    const eShape* shapes[] = {&s.box, &s.cube, &s.decagon, &s.cylinder};
    mBasis turned[3] = {mBasis::Identity(), mBasis::Identity(), mBasis::Identity()};
    turned[1].SetAxisAngle(mVec3::ZAxis(), 30.0f);
    turned[2].SetAxisAngle(mVec3::XAxis(), 90.0f);
    for (int ia = 0; ia < 4; ++ia)
        for (int ib = ia; ib < 4; ++ib)
            for (const mBasis& basis : turned)
            {
                const mOCS fa = mOCS::Identity(), fb(mVec3::Zero(), basis);
                const float expected = SampledDepth(*shapes[ia], fa, *shapes[ib], fb);
                for (int order = 0; order < 2; ++order)
                {
                    const eShape& a = *shapes[order == 0 ? ia : ib];
                    const eShape& b = *shapes[order == 0 ? ib : ia];
                    eCollisionContactInfo info;
                    ASSERT_TRUE(eCollision::GenericConvexCollide(a, b, order == 0 ? fa : fb, order == 0 ? fb : fa, &info));
                    ASSERT_GT(info.GetNumContacts(), 0);
                    float deepest = 0.0f;
                    for (int k = 0; k < info.GetNumContacts(); ++k)
                        deepest = std::fmax(deepest, info.GetContact(k).depth);
                    EXPECT_NEAR(deepest, expected, 0.03f * expected)
                        << "shapes " << ia << " and " << ib << ", turn " << &basis - turned << ", order " << order;
                }
            }
}

// The shape dispatch for the convex classes: each pair, shapes 0.1 into
// each other along x (A at the origin), gives normals from the first shape
// toward the second; the pair function's operand order shows in which
// shape pointA lies on (pointA - pointB runs along the normal when it is on
// the first shape, against it when on the second).
TEST(ShapeDispatchConvex, NormalsRunFirstToSecondAndPointsKeepThePairOrder)
{
    Shapes s;
    s.multiSphere.m_spheres[0] = mSphere(mVec3::Zero(), 1);
    const eShape* shapes[] = {&s.box, &s.sphere, &s.multiSphere, &s.capsule, &s.cylinder, &s.cube};
    const char* names[] = {"box", "sphere", "multi-sphere", "capsule", "cylinder", "hull"};
    // +1: pointA lies on the first shape; -1: on the second.
    const int pointAOnFirst[6][6] = {
        {-1, 1, 1, 1, -1, 1},    // box
        {-1, 1, -1, 1, -1, 1},   // sphere
        {-1, 1, -1, 1, -1, 1},   // multi-sphere
        {-1, -1, -1, 1, -1, 1},  // capsule
        {-1, -1, 1, -1, -1, -1}, // cylinder
        {-1, -1, -1, -1, -1, 1}, // hull
    };
    const mOCS fb = At(mVec3(1.9f, 0.05f, 0.02f));
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
        {
            eCollisionContactInfo info;
            ASSERT_TRUE(shapes[i]->Collide(shapes[j], 0, 0, mOCS::Identity(), fb, &info)) << names[i] << "-"
                                                                                         << names[j];
            ASSERT_GE(info.GetNumContacts(), 1) << names[i] << "-" << names[j];
            for (int k = 0; k < info.GetNumContacts(); ++k)
            {
                const eCollisionContact& c = info.GetContact(k);
                EXPECT_GT(c.normal.x, 0.5f) << names[i] << "-" << names[j];
                mVec3 d;
                d.Sub(c.pointA, c.pointB);
                EXPECT_NEAR(d.Dot(c.normal), pointAOnFirst[i][j] * c.depth, 2e-3f) << names[i] << "-" << names[j];
                EXPECT_GT(c.depth, 0.02f) << names[i] << "-" << names[j];
            }
        }
}
} // namespace PairTest
