// Sphere casts through the world, single and sliding, and sphere culls.
#include "engine/physics/eSphereCast.h"
#include "engine/physics/eSphereCollisionIterator.h"
#include "engine/physics/eSphereCullCollisionIterator.h"
#include "tests/engine/physics/CollisionQueryScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace eSphereCastTest
{
using namespace CollisionQueryTest;

// Builds small scenes of box slabs and a static mesh grid, sweeps spheres through them and checks
// the hit left behind. With a slide count of 0, a cast stops at the nearest surface; with a higher
// count it goes on along what it meets, and the hit's point is where the sphere ends. A cull
// instead gathers geoms into bins, which a second iterator can sweep without going back to the
// world. The cull's containment answers are also checked directly, with no scene.
class SphereCast : public CollisionQueryFixture
{
protected:
    // A box of half size (10, 10, 1) with its top at z.
    DynamicEntry& Floor(float z)
    {
        // The box's centre lies one below its top, so Floor(-3) fills z from -5 to -3.
        return AddDynamic({{&Box(mVec3(10, 10, 1)), mOCS(mVec3(0, 0, z - 1), mBasis::Identity())}});
    }
};

TEST_F(SphereCast, NothingToSweepVisitsNothing)
{
    Floor(0.0f);
    for (float radius : {0.5f, 0.0f})
    {
        // Each radius leaves a different thing missing: 0.5 gets a move of no length, while 0 gets
        // a move that would cross the floor at z = 0.
        const mVec3 end = radius == 0.0f ? mVec3(0, 0, -5) : mVec3(0, 0, 5);
        for (int slides : {0, 3})
        {
            eSphereCast cast(mVec3(0, 0, 5), end, radius, 0xFFFFFFFFu, 0);
            cast.SetSlideCount(slides);
            // A marker value: it must survive, showing that a cast with nothing to sweep leaves
            // the hit alone. Even the sliding cast writes no end point here, unlike a free slide
            // that has some length.
            cast.GetHit().m_distance = 7.0f;
            EXPECT_FALSE(cast.Intersect());
            EXPECT_EQ(cast.GetHit().m_distance, 7.0f);
            EXPECT_EQ(cast.GetHit().m_point, mVec3::Zero());
        }
    }
}

TEST_F(SphereCast, ASingleSweepRecordsTheNearestSurface)
{
    // The static grid is visited first but lies farthest.
    auto mesh = ReadMesh(MeshFile::Build(MeshFile::Grid(4), 2));
    AddStatic(mesh.get(), mOCS(mVec3(-2, -2, -6), mBasis::Identity()));
    Floor(-3.0f);
    DynamicEntry& top = Floor(0.0f);
    eSphereCast cast(mVec3(0.3f, 0.2f, 10), mVec3(0.3f, 0.2f, -10), 0.5f, 0xFFFFFFFFu, 0);
    ASSERT_TRUE(cast.Intersect());
    const eRayHit& hit = cast.GetHit();
    // The centre stops at z = 0.5, one radius above the top floor, so 10 - 0.5 = 9.5. The lower
    // floor would give 12.5 and the grid 15.5.
    EXPECT_FLOAT_EQ(hit.m_distance, 9.5f);
    EXPECT_EQ(hit.m_pGeom, &top.model);
    EXPECT_EQ(hit.m_pShape, top.bodies[0].m_pShape);
    EXPECT_TRUE(hit.m_normal.ApproxEqual(mVec3(0, 0, 1), 1e-6f));
    EXPECT_TRUE(hit.m_point.ApproxEqual(mVec3(0.3f, 0.2f, 0.5f), 1e-5f)) << "the centre at contact";

    // The same sweep over the records of a cull finds the same hit.
    auto bins = std::make_unique<eCollisionCullBins>();
    eSphereCullCollisionIterator cull(0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0, bins.get(), mSphere(mVec3(0, 0, 0), 30.0f));
    // The cull must run first, as it fills the bins that the iterator below reads.
    cull.Traverse();
    eRayHit binned;
    eSphereCollisionIterator overBins(bins.get(), 0, mRay(mVec3(0.3f, 0.2f, 10), mVec3(0, 0, -1), 20.0f), 0.5f,
                                      &binned);
    overBins.Traverse();
    ASSERT_TRUE(overBins.Hit());
    EXPECT_FLOAT_EQ(binned.m_distance, 9.5f);
    EXPECT_EQ(binned.m_pGeom, &top.model);

    // Without the floors the grid is hit, in its own frame.
    eSphereCast grid(mVec3(0.3f, 0.2f, -4), mVec3(0.3f, 0.2f, -10), 0.5f, 0xFFFFFFFFu, 0);
    ASSERT_TRUE(grid.Intersect());
    EXPECT_FLOAT_EQ(grid.GetHit().m_distance, 1.5f);
    EXPECT_EQ(grid.GetHit().m_colliderIndex, 0);
}

TEST_F(SphereCast, ASlidingSweepEndsWhereTheHandlerLeavesTheSphere)
{
    DynamicEntry& floor = Floor(0.0f);
    eSphereCast free(mVec3(0, 0, 5), mVec3(3, 0, 5), 0.5f, 0xFFFFFFFFu, 0);
    free.SetSlideCount(1);
    EXPECT_FALSE(free.Intersect());
    // A slide that meets nothing returns false but still records its end point.
    EXPECT_TRUE(free.GetHit().m_point.ApproxEqual(mVec3(3, 0, 5), 1e-6f));

    eSphereCast slide(mVec3(0, 0, 2), mVec3(3, 0, -1), 0.5f, 0xFFFFFFFFu, 0);
    slide.SetSlideCount(2);
    // A stale index that the hit must overwrite with 0.
    slide.GetHit().m_subShapeIndex = 9;
    ASSERT_TRUE(slide.Intersect());
    const eRayHit& hit = slide.GetHit();
    // The sphere lands at (1.5, 0, 0.5), halfway along the move; the remaining 1.5 in x is then
    // spent along the floor.
    EXPECT_TRUE(hit.m_point.ApproxEqual(mVec3(3, 0, 0.5f), 1e-4f));
    EXPECT_TRUE(hit.m_normal.ApproxEqual(mVec3(0, 0, 1), 1e-6f));
    // The last blocked pass was the turn at the floor, at its start.
    EXPECT_NEAR(hit.m_distance, 0.0f, 1e-5f);
    EXPECT_EQ(hit.m_pGeom, &floor.model);
    EXPECT_EQ(hit.m_subShapeIndex, 0);
    EXPECT_EQ(hit.m_colliderIndex, 0);
}

TEST_F(SphereCast, IgnoredGeomsAndSoftSurfacesAreSweptThrough)
{
    DynamicEntry& top = Floor(0.0f);
    // This soft box spans z from 0 to 2, so the sphere meets it first, then the ignored floor, and
    // only then the low one.
    AddDynamic({{&Box(mVec3(10, 10, 1), kSoftSurface), mOCS(mVec3(0, 0, 1), mBasis::Identity())}});
    DynamicEntry& low = Floor(-3.0f);
    for (int slides : {0, 1})
    {
        SCOPED_TRACE(slides);
        eSphereCast cast(mVec3(0, 0, 10), mVec3(0, 0, -10), 0.5f, 0xFFFFFFFFu, 0);
        cast.SetSlideCount(slides);
        cast.AddIgnoreGeom(&top.model);
        ASSERT_TRUE(cast.Intersect());
        EXPECT_EQ(cast.GetHit().m_pGeom, &low.model);
    }
}

TEST(SphereCull, BoxesAreTestedAxisByAxis)
{
    // No masks and no bins are needed, because this cull is never traversed.
    eSphereCullCollisionIterator cull(0, 0, 0, 0, nullptr, mSphere(mVec3(1, 1, 1), 1.0f));
    struct Case
    {
        mBox box;
        int containment;
    };
    // The sphere spans 0 to 2 on each axis. The first box's near corner is 0.8 away on each axis
    // but about 1.39 in a straight line, beyond the radius of 1, and it still counts as
    // intersecting.
    const Case cases[] = {
        {mBox(mVec3(1.8f, 1.8f, 1.8f), mVec3(3, 3, 3)), mVolume::kIntersecting}, // off the diagonal, not touching
        {mBox(mVec3(2.1f, 0, 0), mVec3(3, 2, 2)), mVolume::kOutside},
        {mBox(mVec3(0, 0, -0.5f), mVec3(2, 2, 0.1f)), mVolume::kIntersecting},
        {mBox(mVec3(0.5f, 0.5f, 0.5f), mVec3(1.5f, 1.5f, 1.5f)), mVolume::kInside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cull.ContainsWorldBox(c.box), c.containment) << c.box.min.x;

    // The same in a frame turned about z and moved.
    mBasis turn;
    turn.SetAxisAngle(mVec3::ZAxis(), 90.0f);
    cull.SetLocalToWorld(mOCS(mVec3(1, 0, 0), turn));
    // World (1, 1, 1) less the frame's origin is (0, 1, 1); turning that back by 90 degrees gives
    // (1, 0, 1).
    EXPECT_TRUE(cull.GetLocalSphere().GetCenter().ApproxEqual(mVec3(1, 0, 1), 1e-6f));
    EXPECT_EQ(cull.GetLocalSphere().radius, 1.0f);

    // A sphere of no radius is outside even at the cull's very centre. The others compare centre
    // distance with the radii: 0.2 + 0.5 fits within 1, 1.2 is under 1.5, and 1.6 is over it.
    EXPECT_EQ(cull.ContainsWorldSphere(mSphere(mVec3(1, 1, 1), 0.0f)), mVolume::kOutside);
    EXPECT_EQ(cull.ContainsWorldSphere(mSphere(mVec3(1, 1, 1.2f), 0.5f)), mVolume::kInside);
    EXPECT_EQ(cull.ContainsWorldSphere(mSphere(mVec3(1, 1, 2.2f), 0.5f)), mVolume::kIntersecting);
    EXPECT_EQ(cull.ContainsWorldSphere(mSphere(mVec3(1, 1, 2.6f), 0.5f)), mVolume::kOutside);
}

TEST_F(SphereCast, ACullSkipsGeomsOfNoRadiusUnlessTheirNodeIsInside)
{
    DynamicEntry& point = Floor(0.0f);
    // The model's own sphere shrinks to a point at the origin.
    point.model.GetGeomDrawState().m_worldVisVolume = mSphere(mVec3::Zero(), 0.0f);
    // Taken out and added again so that the tree holds the geom by its shrunken volume.
    broadphase->GetDynamicCollisionGeomTree().RemoveObject(eCollisionGeomAABBObject(&point.model), true);
    ASSERT_TRUE(broadphase->GetDynamicCollisionGeomTree().AddObject(eCollisionGeomAABBObject(&point.model), true));

    // Holding the node's box (the point) wholly, the cull takes the geom
    // without a sphere test.
    eCollisionCullBins bins;
    eSphereCullCollisionIterator inside(0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0, &bins, mSphere(mVec3(0, 0, 1), 2.0f));
    inside.Traverse();
    // The point is 1 from the cull's centre, within its radius of 2. A sphere test would have
    // refused it for having no radius, so the count of 1 shows that the node's answer was enough.
    EXPECT_EQ(bins.GetNumDynamic(), 1);
}
} // namespace eSphereCastTest
