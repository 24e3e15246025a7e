// Cylinders, capsules and multi-spheres: their measures as read, their
// supports, the sphere rows that stand for them, and their buoyancy.
#include "engine/collision/eCapsuleShape.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eConvexHullShape.h"
#include "engine/collision/eCylinderShape.h"
#include "engine/collision/eDragAreaUtil.h"
#include "engine/collision/eMultiSphereShape.h"
#include "engine/physics/eSweptMultiSphereCollisionHandler.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/collision/CollisionFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace CollisionTest;

using RoundShapes = CollisionFixture;

// Reads a block of radius 1 and half-length 2 and checks each derived measure against the closed
// formula for a true cylinder. The ray cast at the end is answered by the hull that Read built.
TEST_F(RoundShapes, CylinderMeasuresAndSupports)
{
    eCylinderShape cylinder;
    auto file = OpenBlock([](ObjectFileWriter& w) { CollisionFiles::RadiusLengthBlock(w, {}, 1, 2); });
    ASSERT_TRUE(cylinder.Read(*file, &game.pool));
    EXPECT_EQ(ReadMarker(*file), kMarker);
    ASSERT_NE(cylinder.GetHull(), nullptr);
    // Twenty vertices are a ten-sided prism, ten on each cap, so the hull is slimmer than the
    // cylinder it stands for.
    EXPECT_EQ(cylinder.GetHull()->m_vertices.GetSize(), 20);
    // The volume is that of the true cylinder, not of the prism: pi * 1 * 1 * 4 = 12.566.
    EXPECT_NEAR(cylinder.GetVolume(), 12.566f, 1e-3f);
    mVec3 inertia;
    cylinder.GetInertialTensor(12, &inertia);
    // With mass 12, radius 1 and full length 4, the crosswise inertia is 12 * (3 * 1 + 16) / 12 =
    // 19 and the one about the axis is 12 * 1 / 2 = 6.
    EXPECT_NEAR(inertia.x, 19.0f, 1e-3f);
    EXPECT_NEAR(inertia.y, 19.0f, 1e-3f);
    EXPECT_NEAR(inertia.z, 6.0f, 1e-5f);
    // The smallest axis comes out as 0.98 of the radius, while the shape radius reaches from the
    // centre to the rim, sqrt(1 + 4).
    EXPECT_NEAR(cylinder.m_minAxis, 0.98f, 1e-6f);
    EXPECT_NEAR(cylinder.m_shapeRadius, std::sqrt(5.0f), 1e-3f);
    mBox box;
    cylinder.GetAABB(&box, mOCS::Identity());
    EXPECT_TRUE(box.min.ApproxEqual(mVec3(-1, -1, -2), 1e-6f));
    EXPECT_TRUE(box.max.ApproxEqual(mVec3(1, 1, 2), 1e-6f));
    // Lying along x.
    const mOCS lying(mVec3::Zero(), mBasis(mVec3(0, 0, -1), mVec3(0, 1, 0), mVec3(1, 0, 0)));
    // The basis sends the cylinder's z axis to world x, so the half-length 2 must show up in x and
    // the radius in y and z.
    cylinder.GetAABB(&box, lying);
    EXPECT_TRUE(box.min.ApproxEqual(mVec3(-2, -1, -1), 1e-6f));
    EXPECT_TRUE(box.max.ApproxEqual(mVec3(2, 1, 1), 1e-6f));

    eCollisionSupport circle;
    // The overload that fills an eCollisionSupport gives the feature lying against the direction:
    // for +z that is the bottom cap at z = -2, reported as a whole circle.
    cylinder.GetSupport(mVec3(0, 0, 1), mOCS::Identity(), &circle);
    EXPECT_EQ(circle.kind, eCollisionSupport::kCircle);
    EXPECT_EQ(circle.faceId, 1);
    EXPECT_EQ(circle.circleFrame.position, mVec3(0, 0, -2));
    EXPECT_EQ(circle.circleRadius, 1.0f);
    eCollisionSupport edge;
    // A direction square to the axis meets the side along a full line, so both ends come back, the
    // upper one first.
    cylinder.GetSupport(mVec3(1, 0, 0), mOCS::Identity(), &edge);
    EXPECT_EQ(edge.kind, eCollisionSupport::kEdge);
    EXPECT_EQ(edge.points[0], mVec3(-1, 0, 2));
    EXPECT_EQ(edge.points[1], mVec3(-1, 0, -2));
    eCollisionSupport point;
    // A slanted direction touches neither a cap nor a side line flat, which leaves one rim point,
    // again on the side facing away from the direction.
    cylinder.GetSupport(mVec3(0.6f, 0, 0.8f), mOCS::Identity(), &point);
    EXPECT_EQ(point.kind, eCollisionSupport::kPoint);
    EXPECT_TRUE(point.points[0].ApproxEqual(mVec3(-1, 0, -2), 1e-6f));
    mVec3 rim;
    // The vector overload looks along the direction instead, hence z = +2. A direction parallel to
    // the axis has no sideways part to choose a rim point by, and the answer is then the one on
    // local +x.
    cylinder.GetSupport(mVec3(0, 0, 1), mOCS::Identity(), &rim);
    EXPECT_EQ(rim, mVec3(1, 0, 2));

    // Casts go to the prism.
    eCollisionInfo info;
    mVec3 at, normal;
    float t;
    ASSERT_TRUE(cylinder.CastRay(mRay(mVec3(0, 0, 5), mVec3(0, 0, -1), 10), info, &at, &normal, &t));
    // The ray starts at z = 5 and meets the top cap at z = 2, so t is the distance 3.
    EXPECT_NEAR(t, 3.0f, 1e-5f);
}

// Without a prism there is nothing to hit and nothing under water; a copy
// builds a prism of its own and outlives its source.
TEST_F(RoundShapes, CylindersWithoutAHullAndCopies)
{
    // Never read, so it has no hull. Both casts must report a miss instead of reaching through the
    // null pointer.
    eCylinderShape bare;
    eCollisionInfo info;
    mVec3 at, normal;
    float t = 0;
    EXPECT_FALSE(bare.CastRay(mRay(mVec3(0, 0, 5), mVec3(0, 0, -1), 10), info, &at, &normal, &t));
    const mSphere ball(mVec3(0, 0, 5), 0.5f);
    EXPECT_FALSE(bare.CastSphere(ball, mCollideInfo(ball.GetCenter(), mVec3::Zero()), info, &at, &normal, &t));
    // Starts at -1 so that the zero below proves that the call wrote its output.
    float volume = -1;
    bare.GetVolumeUnderPlane(nullptr, mPlane(mVec3::ZAxis(), 10), Frame(mVec3(1, 2, 3)), &volume, &at);
    EXPECT_EQ(volume, 0.0f);
    // With no volume there is no centroid to compute, and the centre falls back to the frame's
    // position.
    EXPECT_EQ(at, mVec3(1, 2, 3));

    auto* source = new eCylinderShape;
    auto file = OpenBlock([](ObjectFileWriter& w) { CollisionFiles::RadiusLengthBlock(w, {}, 1, 1); });
    ASSERT_TRUE(source->Read(*file, &game.pool));
    eCylinderShape copy;
    copy.AssignCopy(source);
    ASSERT_NE(copy.GetHull(), nullptr);
    EXPECT_NE(copy.GetHull(), source->GetHull());
    // Deleting the source before the copy is used would expose a hull shared between the two.
    delete source;
    copy.GetVolumeUnderPlane(nullptr, mPlane(mVec3::ZAxis(), 10), mOCS::Identity(), &volume, &at);
    // Buoyancy works on the prism: a decagon of radius 1 has area 5 * sin(36 degrees) = 2.939,
    // times length 2 gives 5.878, against 6.283 for the true cylinder.
    EXPECT_NEAR(volume, 5.878f, 2e-3f);
}

// The rows of spheres that stand for a capsule: the multi-sphere's own and
// the shared handler's, which stands upright at the sweep's start.
TEST_F(RoundShapes, SphereRows)
{
    struct Case
    {
        float radius, halfLength;
        std::vector<float> z;
    };
    // Centres are spread evenly from -halfLength to +halfLength: four spheres over a length of 2
    // lie 2/3 apart. A short capsule keeps its two end spheres, and a radius of zero or less also
    // gives just those two.
    const Case cases[] = {
        {0.5f, 1.0f, {-1, -1.0f / 3, 1.0f / 3, 1}},
        {1.0f, 0.1f, {-0.1f, 0.1f}},
        {0.4f, 0.4f, {-0.4f, 0, 0.4f}},
        {0.0f, 1.0f, {-1, 1}},
        {-1.0f, 1.0f, {-1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.radius);
        eMultiSphereShape shape;
        auto file = OpenBlock(
            [&](ObjectFileWriter& w) { CollisionFiles::RadiusLengthBlock(w, {}, c.radius, c.halfLength); });
        ASSERT_TRUE(shape.Read(*file, &game.pool));
        ASSERT_EQ(shape.m_sphereCount, static_cast<int>(c.z.size()));
        eCapsuleShape capsule;
        // The capsule is filled in by hand, without Read, so the handler's row has to come from
        // these two fields at the time of the call.
        capsule.m_radius = c.radius;
        capsule.m_halfLength = c.halfLength;
        const mVec3 start(5, 6, 7);
        auto* handler = static_cast<eSweptMultiSphereCollisionHandler*>(
            capsule.GetCollisionHandler(mCollideInfo(start, mVec3(5, 6, 0))));
        ASSERT_EQ(handler->m_sphereCount, static_cast<int>(c.z.size()));
        for (size_t i = 0; i < c.z.size(); ++i)
        {
            const int k = static_cast<int>(i);
            EXPECT_TRUE(shape.m_spheres[k].GetCenter().ApproxEqual(mVec3(0, 0, c.z[i]), 1e-5f)) << i;
            EXPECT_EQ(shape.m_spheres[k].GetRadius(), c.radius);
            // The sweep runs down to z = 0, but the row is placed about its start: the same z
            // offsets are added to 7, and x and y stay at 5 and 6.
            EXPECT_TRUE(handler->m_spheres[k].GetCenter().ApproxEqual(mVec3(5, 6, 7 + c.z[i]), 1e-5f)) << i;
        }
    }
}

// Measures a capsule of radius 0.5 and half-length 1, then changes its fields directly for the
// support and buoyancy checks. Later steps depend on the values set by earlier ones, so their
// order matters.
TEST_F(RoundShapes, CapsuleMeasuresAndBuoyancy)
{
    eCapsuleShape capsule;
    auto file = OpenBlock([](ObjectFileWriter& w) { CollisionFiles::RadiusLengthBlock(w, {}, 0.5f, 1); });
    ASSERT_TRUE(capsule.Read(*file, &game.pool));
    EXPECT_EQ(capsule.m_shapeRadius, 1.5f);
    // A cylinder part of pi * 0.25 * 2 = 1.571 plus a sphere of 0.524 gives 2.094. The shape
    // radius above is half-length plus radius, 1 + 0.5.
    EXPECT_NEAR(capsule.GetVolume(), 2.094f, 1e-3f);
    EXPECT_NEAR(capsule.m_minAxis, 0.49f, 1e-6f);
    float radius = 0;
    EXPECT_TRUE(capsule.NeedsRollingFriction(&radius));
    EXPECT_EQ(radius, 0.5f);

    eCollisionSupport edge, point;
    capsule.GetSupport(mVec3(1, 0, 0), mOCS::Identity(), &edge);
    EXPECT_EQ(edge.kind, eCollisionSupport::kEdge);
    EXPECT_EQ(edge.points[0], mVec3(-0.5f, 0, 1));
    // With no length the side line shrinks to nothing, and the same direction gives a point in
    // place of an edge.
    capsule.m_halfLength = 0;
    capsule.GetSupport(mVec3(1, 0, 0), mOCS::Identity(), &point);
    EXPECT_EQ(point.kind, eCollisionSupport::kPoint);
    mVec3 lower;
    capsule.m_halfLength = 1;
    capsule.GetSupport(mVec3(1, 0, 0), mOCS::Identity(), &lower);
    // Both ends reach equally far along x here, and the vector overload settles the tie with the
    // lower one.
    EXPECT_EQ(lower, mVec3(0.5f, 0, -1));

    // The capsule floats by its bounding box: 2 x 2 x 4 whole, half of it
    // half under. The multi-sphere scales its own volume by the box's share.
    capsule.m_radius = 1;
    eMultiSphereShape multi;
    multi.m_radius = 1;
    multi.m_halfLength = 1;
    const mOCS at = Frame(mVec3(0, 0, 10));
    struct Case
    {
        float planeZ, capsule, multi;
    };
    const float capsuleVolume = multi.GetVolume();
    // Centred at z = 10, the box spans z 8 to 12. A plane at 20 covers it whole, one at 10 covers
    // half of the 16, and one at 0 covers none.
    const Case cases[] = {{20, 16, capsuleVolume}, {10, 8, capsuleVolume / 2}, {0, 0, 0}};
    for (const Case& c : cases)
    {
        eDragAreaUtil drag;
        // Reset for each case, so a call that leaves its output untouched cannot pass the dry
        // case.
        float volume = -1;
        mVec3 centre;
        capsule.GetVolumeUnderPlane(&drag, mPlane(mVec3::ZAxis(), c.planeZ), at, &volume, &centre);
        EXPECT_NEAR(volume, c.capsule, 1e-4f) << c.planeZ;
        multi.GetVolumeUnderPlane(&drag, mPlane(mVec3::ZAxis(), c.planeZ), at, &volume, &centre);
        EXPECT_NEAR(volume, c.multi, 1e-4f) << c.planeZ;
    }
}
} // namespace
