// Ray casts through the world: the nearest hit and its record, line of
// sight, zero-length rays, hit process functions, ignore lists and soft
// surfaces.
#include "engine/physics/eRayCast.h"
#include "engine/physics/eRayCollisionIterator.h"
#include "tests/engine/physics/CollisionQueryScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace eRayCastTest
{
using namespace CollisionQueryTest;

class RayCast : public CollisionQueryFixture
{
protected:
    // A box of half size (10, 10, 1) with its top at z.
    DynamicEntry& Floor(float z, int surface = 0)
    {
        // The box is centred one half height below z: Floor(-3) has its centre at -4, its top at
        // -3 and its bottom at -5.
        return AddDynamic({{&Box(mVec3(10, 10, 1), surface), mOCS(mVec3(0, 0, z - 1), mBasis::Identity())}});
    }
};

TEST_F(RayCast, TheNearestHitWithItsRecord)
{
    DynamicEntry& floor = Floor(0.0f);
    eRayCast cast(mVec3(0, 0, 10), mVec3(0, 0, -10), 0xFFFFFFFFu, 0, false);
    ASSERT_TRUE(cast.Intersect());
    const eRayHit& hit = cast.GetHit();
    // The ray starts at z = 10 and the top is at 0. Distance is in world units, not a fraction of
    // the ray's length of 20.
    EXPECT_FLOAT_EQ(hit.m_distance, 10.0f);
    EXPECT_TRUE(hit.m_point.ApproxEqual(mVec3(0, 0, 0), 1e-5f));
    EXPECT_TRUE(hit.m_normal.ApproxEqual(mVec3(0, 0, 1), 1e-6f));
    EXPECT_EQ(hit.m_pGeom, &floor.model);
    EXPECT_EQ(hit.m_pShape, floor.bodies[0].m_pShape);
    EXPECT_EQ(hit.m_colliderIndex, 0);
    EXPECT_EQ(hit.m_subShapeIndex, 0);
    EXPECT_EQ(hit.m_collisionMask.Get(), masks->GetMask(0));

    // A ray that misses leaves the record but for its distance.
    eRayCast miss(mVec3(50, 0, 10), mVec3(50, 0, -10), 0xFFFFFFFFu, 0, false);
    // No cast here could produce 7, so finding it afterwards proves the miss left the field alone.
    // The ray passes at x = 50, well outside the box's reach of 10.
    miss.GetHit().m_colliderIndex = 7;
    EXPECT_FALSE(miss.Intersect());
    EXPECT_EQ(miss.GetHit().m_distance, eRayHit::kNoDistance);
    EXPECT_EQ(miss.GetHit().m_colliderIndex, 7);
}

TEST_F(RayCast, LineOfSightStopsAtTheFirstHitVisited)
{
    // Static geometry is visited first: a grid below a dynamic floor.
    auto mesh = ReadMesh(MeshFile::Build(MeshFile::Grid(4), 2));
    // The grid lies at z = -5, so the ray meets it at 15, behind the dynamic floor at 10.
    eStaticModel& ground = AddStatic(mesh.get(), mOCS(mVec3(-2, -2, -5), mBasis::Identity()));
    DynamicEntry& floor = Floor(0.0f);

    eRayCast nearest(mVec3(0.3f, 0.2f, 10), mVec3(0.3f, 0.2f, -10), 0xFFFFFFFFu, 0, false);
    ASSERT_TRUE(nearest.Intersect());
    EXPECT_EQ(nearest.GetHit().m_pGeom, &floor.model);
    EXPECT_FLOAT_EQ(nearest.GetHit().m_distance, 10.0f);

    // The last argument asks whether anything is in the way, so the cast may stop at the static
    // grid. The answer is valid, but the distance of 15 is not the nearest.
    eRayCast sight(mVec3(0.3f, 0.2f, 10), mVec3(0.3f, 0.2f, -10), 0xFFFFFFFFu, 0, true);
    ASSERT_TRUE(sight.Intersect());
    EXPECT_EQ(sight.GetHit().m_pGeom, &ground);
    EXPECT_FLOAT_EQ(sight.GetHit().m_distance, 15.0f);
    EXPECT_EQ(sight.GetHit().m_colliderIndex, 0);
}

TEST_F(RayCast, AZeroLengthRayVisitsNothing)
{
    Floor(0.0f);
    eRayCast cast(mVec3(0, 0, 0.5f), mVec3(0, 0, 0.5f), 0xFFFFFFFFu, 0, false);
    // Unlike a miss, which sets the distance to kNoDistance, a zero-length ray leaves even this
    // field untouched.
    cast.GetHit().m_distance = 5.0f;
    EXPECT_FALSE(cast.Intersect());
    EXPECT_EQ(cast.GetHit().m_distance, 5.0f);
}

// Passed through the iterator as user data: it collects the distances reported and supplies the
// answer that Record gives back.
struct Hits
{
    std::vector<float> distances;
    bool block = false;
};

bool Record(const eRayHit& hit, void* user)
{
    // The pointer must be the Hits given to SetHitProcessFunction, since the cast cannot check it.
    auto* hits = static_cast<Hits*>(user);
    hits->distances.push_back(hit.m_distance);
    return hits->block;
}

TEST_F(RayCast, HitProcessFunctions)
{
    // Three floors, one model each, tops at 0, -3 and -6, filed in that
    // order; the ray meets them at 10, 13 and 16.
    Floor(-3.0f);
    Floor(0.0f);
    Floor(-6.0f);
    const mRay ray(mVec3(0, 0, 10), mVec3(0, 0, -10));

    // Hits arrive in filing order, not by distance. Answering true at 13 cuts the ray there, the
    // floor at 10 still lies within it and cuts it again, and the one at 16 is then out of reach.
    // Answering false leaves the ray at full length, so all three are reported.
    struct Case
    {
        const char* name;
        bool closestOnly;
        bool block;
        std::vector<float> seen;
    } cases[] = {
        {"answering false sees every hit", false, false, {13, 10, 16}},
        {"answering true shortens the ray", false, true, {13, 10}},
        {"closest only is told once, of the nearest", true, false, {10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new result and list for each case keep an earlier hit from influencing the next
        // traversal.
        eRayHit result;
        Hits hits;
        hits.block = c.block;
        eRayCollisionIterator it(0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0, ray, &result);
        it.SetHitProcessFunction(Record, &hits, c.closestOnly);
        it.Traverse();
        EXPECT_TRUE(it.Hit());
        // The result holds the nearest hit in all three cases, whatever the function answers.
        EXPECT_FLOAT_EQ(result.m_distance, 10.0f);
        // The sizes must match before the loop indexes both lists.
        ASSERT_EQ(hits.distances.size(), c.seen.size());
        for (size_t i = 0; i < c.seen.size(); ++i)
            EXPECT_FLOAT_EQ(hits.distances[i], c.seen[i]);
    }
}

TEST_F(RayCast, IgnoredGeomsAndSoftSurfaces)
{
    DynamicEntry& base = Floor(0.0f);
    DynamicEntry& rider = Floor(2.0f);
    // Ignoring a geom also covers its attached children, so the rider needs no entry of its own.
    base.model.AddChild(&rider.model, -1);
    DynamicEntry& soft = Floor(4.0f, kSoftSurface);
    // Clears the body's hard-surface flag and sets none, so that the floor counts as soft.
    soft.bodies[0].SetFlagsOnOff(0, eRigidBodyState::kFlagHardSurface);
    DynamicEntry& deep = Floor(-4.0f);

    eRayCast cast(mVec3(0, 0, 10), mVec3(0, 0, -10), 0xFFFFFFFFu, 0, false);
    cast.AddIgnoreGeom(&base.model); // and the rider attached to it
    // Soft surfaces are skipped by default. The soft floor at distance 6 is passed, the rider at 8
    // and the base at 10 are ignored, and the deep floor at 14 is hit.
    ASSERT_TRUE(cast.Intersect());
    EXPECT_EQ(cast.GetHit().m_pGeom, &deep.model);

    // With soft surfaces counted, the same cast now stops at distance 6.
    cast.SetIgnoreSoft(false);
    ASSERT_TRUE(cast.Intersect());
    EXPECT_EQ(cast.GetHit().m_pGeom, &soft.model);

    // A ninth ignored geom is dropped.
    for (int i = 0; i < 8; ++i)
        cast.AddIgnoreGeom(&deep.model);
    // The base was added earlier, so the loop makes nine adds in all. Repeats of one geom are not
    // merged: they fill the list up to its limit of eight.
    EXPECT_EQ(cast.GetNumIgnoreGeoms(), 8);
}
} // namespace eRayCastTest
