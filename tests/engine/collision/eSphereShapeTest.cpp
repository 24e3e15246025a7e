// The sphere: its measures as read, its supports, its casts, the contacts
// of spheres swept at it and the handler it gives out.
#include "engine/collision/eSphereShape.h"

#include "engine/collision/eCollisionSupport.h"
#include "engine/physics/eContactCollector.h"
#include "engine/physics/eSweptSphereCollisionHandler.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/collision/CollisionFixture.h"
#include "tests/engine/collision/SurfaceTestGeom.h"

#include <gtest/gtest.h>

namespace
{
using namespace CollisionTest;

using SphereShape = CollisionFixture;

// Reads a sphere of radius 2, checks what follows from that radius, and then offers a block that
// must be refused without disturbing it.
TEST_F(SphereShape, MeasuresFollowTheRadiusRead)
{
    auto file = OpenBlock([](ObjectFileWriter& w) { CollisionFiles::SphereBlock(w, {}, 2.0f); });
    eSphereShape sphere;
    EXPECT_EQ(sphere.GetShapeRadius(), -1.0f) << "never read";
    ASSERT_TRUE(sphere.Read(*file, nullptr));
    EXPECT_EQ(ReadMarker(*file), kMarker);
    EXPECT_EQ(sphere.GetShapeRadius(), 2.0f);
    // The smallest axis is 0.98 of the radius. The volume is 4/3 * pi * 8 = 33.51.
    EXPECT_FLOAT_EQ(sphere.m_minAxis, 1.96f);
    EXPECT_NEAR(sphere.GetVolume(), 33.51f, 0.005f);
    mVec3 inertia;
    sphere.GetInertialTensor(5.0f, &inertia);
    // A solid sphere has 2/5 * m * r * r about every axis: 0.4 * 5 * 4 = 8.
    EXPECT_EQ(inertia, mVec3(8, 8, 8));
    float radius = 0.0f;
    EXPECT_TRUE(sphere.NeedsRollingFriction(&radius));
    EXPECT_EQ(radius, 2.0f);
    EXPECT_TRUE(sphere.CanSweep());

    mBox box;
    // The frame is turned by 30 degrees to show that rotation does not widen a sphere's box: it is
    // the position plus and minus 2.
    sphere.GetAABB(&box, Frame(mVec3(1, 2, 3), 30.0f));
    EXPECT_EQ(box.min, mVec3(-1, 0, 1));
    EXPECT_EQ(box.max, mVec3(3, 4, 5));
    float lo, hi;
    sphere.GetColliderSnapHeight(mVec3(0, 0, 1), Frame(mVec3(1, 2, 3)), &lo, &hi);
    // Along the up direction the centre lies at 3, so the sphere spans 3 - 2 to 3 + 2.
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 5.0f);

    auto rejected = OpenBlock([](ObjectFileWriter& w) { CollisionFiles::SphereBlock(w, {}, 3.0f, 2); });
    EXPECT_FALSE(sphere.Read(*rejected, nullptr));
    EXPECT_EQ(ReadMarker(*rejected), kMarker);
    // The refused block held radius 3; the earlier 2 must survive.
    EXPECT_EQ(sphere.GetShapeRadius(), 2.0f);
}

TEST(SphereSupport, ThePointAlongOrAgainstTheDirection)
{
    eSphereShape sphere;
    sphere.m_shapeRadius = 1.0f;
    eCollisionSupport s;
    // The overload that fills an eCollisionSupport answers against the direction, giving z = -1,
    // while the vector overload below answers along it, giving 1 + 1 = 2. Callers that mix them up
    // get the far side.
    sphere.GetSupport(mVec3(0, 0, 1), mOCS::Identity(), &s);
    EXPECT_EQ(s.kind, eCollisionSupport::kPoint);
    EXPECT_EQ(s.numIds, 1);
    EXPECT_EQ(s.ids[0], 0);
    EXPECT_EQ(s.numPoints, 1);
    EXPECT_EQ(s.points[0], mVec3(0, 0, -1));
    mVec3 p;
    sphere.GetSupport(mVec3(0, 0, 1), Frame(mVec3(1, 1, 1)), &p);
    EXPECT_EQ(p, mVec3(1, 1, 2));
}

TEST(SphereCasts, RaysFromInsideCountOnlyWhenEmbeddedStartsDo)
{
    eSphereShape sphere;
    sphere.m_shapeRadius = 1.0f;
    eCollisionInfo info;
    mVec3 point, normal;
    float t;
    const mRay inside(mVec3::Zero(), mVec3(1, 0, 0), 5.0f);
    // By default a ray that starts inside the sphere is a miss. The flag set next makes the same
    // ray count, and it stays set for the casts that follow.
    EXPECT_FALSE(sphere.CastRay(inside, info, &point, &normal, &t));
    info.countEmbedded = true;
    EXPECT_TRUE(sphere.CastRay(inside, info, &point, &normal, &t));

    ASSERT_TRUE(sphere.CastRay(mRay(mVec3(-5, 0, 0), mVec3(1, 0, 0), 10.0f), info, &point, &normal, &t));
    EXPECT_EQ(point, mVec3(-1, 0, 0));
    // From x = -5 to the surface at x = -1 is 4, so t is a distance and not a fraction of the
    // ray's length of 10.
    EXPECT_EQ(t, 4.0f);
    ASSERT_TRUE(sphere.CastSphere(mSphere(mVec3(0, -5, 0), 1.0f), mCollideInfo(mVec3(0, -5, 0), mVec3(0, 5, 0)), info,
                                  &point, &normal, &t));
    // The point is the centre of the moving sphere at contact, not the touching point: the radii
    // add up to 2, so the centre stops at y = -2, having travelled 3 of the sweep's 10.
    EXPECT_EQ(point, mVec3(0, -2, 0));
    EXPECT_EQ(normal, mVec3(0, -1, 0));
    EXPECT_EQ(t, 3.0f);
}

TEST(SphereCasts, EverySweptSphereIsTested)
{
    eSphereShape sphere;
    sphere.m_shapeRadius = 1.0f;
    SurfaceTestGeom geom;
    eCollisionInfo info;
    info.geom = &geom;
    // The middle sphere passes at y = 5, well outside the combined radius of 1.5. It stands
    // between the two that hit, so a loop that ends at the first miss would lose the third.
    const mSphere spheres[3] = {{mVec3(-5, 0, 0), 0.5f}, {mVec3(-5, 5, 0), 0.5f}, {mVec3(0, -5, 0), 0.5f}};
    const mCollideInfo sweeps[3] = {
        {mVec3(-5, 0, 0), mVec3(5, 0, 0)}, {mVec3(-5, 5, 0), mVec3(5, 5, 0)}, {mVec3(0, -5, 0), mVec3(0, 5, 0)}};
    eContactCollector collector;
    // A move that pushes into both contacts, which are equally near.
    collector.SetMove(mVec3(0.70710677f, 0.70710677f, 0), 10.0f);
    // SetMove has to come first, because the collector needs the move while it takes in contacts.
    ASSERT_TRUE(sphere.GetSweptContacts(3, spheres, sweeps, info, &collector));
    ASSERT_EQ(collector.GetNumContacts(eContactCollector::kBlocking), 2);
    // Here the point lies on the resting sphere's surface, unlike the point CastSphere gives.
    EXPECT_EQ(collector.GetContact(eContactCollector::kBlocking, 0).point, mVec3(-1, 0, 0));
    EXPECT_EQ(collector.GetContact(eContactCollector::kBlocking, 1).normal, mVec3(0, -1, 0));
    // The centre starts 5 away and touches at 1 + 0.5, which leaves 3.5 for either hit.
    EXPECT_EQ(collector.GetContact(eContactCollector::kBlocking, 1).distance, 3.5f);
    // The return value speaks for this call alone: the collector still holds the two earlier
    // contacts, yet the sphere that misses gives false.
    EXPECT_FALSE(sphere.GetSweptContacts(1, &spheres[1], &sweeps[1], info, &collector));
}

TEST(SphereHandler, OneHandlerAtTheSweepsStartWithTheRadius)
{
    eSphereShape small, large;
    small.m_shapeRadius = 0.5f;
    large.m_shapeRadius = 2.0f;
    auto* first = static_cast<eSweptSphereCollisionHandler*>(
        small.GetCollisionHandler(mCollideInfo(mVec3(1, 2, 3), mVec3(4, 5, 6))));
    ASSERT_NE(first, nullptr);
    // Checked before the next request, which overwrites these values.
    EXPECT_EQ(first->m_sphere.GetCenter(), mVec3(1, 2, 3));
    EXPECT_EQ(first->m_sphere.GetRadius(), 0.5f);
    auto* second = static_cast<eSweptSphereCollisionHandler*>(
        large.GetCollisionHandler(mCollideInfo(mVec3(7, 8, 9), mVec3(0, 0, 0))));
    // Two different shapes hand out the same object, so a handler is valid just until the next
    // request and must not be kept across it.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->m_sphere.GetCenter(), mVec3(7, 8, 9));
    // The local sphere has to be refreshed together with the other one, or it would still carry
    // the small shape's radius and start.
    EXPECT_EQ(second->m_localSphere.GetCenter(), mVec3(7, 8, 9));
    EXPECT_EQ(second->m_localSphere.GetRadius(), 2.0f);

}
} // namespace
