// Ray casts over a large static mesh agree with Bullet's ray test on the
// same triangles: the same rays hit, at the same distances, back faces
// missed by both. Rays that pass within a hair of a triangle edge may go
// either way in either library and are left out of the comparison.
#include "engine/physics/eRayCast.h"
#include "tests/engine/physics/CollisionQueryScene.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace eRayCastBulletTest
{
using namespace CollisionQueryTest;

// The nearest front-face hit fraction of Bullet's triangle ray test.
struct NearestHit : btTriangleRaycastCallback
{
    NearestHit(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, kF_FilterBackfaces)
    {
    }
    btScalar reportHit(const btVector3&, btScalar fraction, int, int) override
    {
        if (fraction < best)
            best = fraction;
        return fraction;
    }
    btScalar best = 2.0f;
};

// Distance from p to the segment ab.
float SegmentDistance(const mVec3& p, const mVec3& a, const mVec3& b)
{
    mVec3 ab, ap;
    ab.Sub(b, a);
    ap.Sub(p, a);
    const float t = std::fmax(0.0f, std::fmin(1.0f, ap.Dot(ab) / ab.Dot(ab)));
    mVec3 q;
    q.Scale(ab, t);
    q.Add(a);
    q.Sub(p, q);
    return q.Length();
}

using RayCastAgreement = CollisionQueryFixture;

TEST_F(RayCastAgreement, ThousandRaysOverAHundredThousandTrianglesMatchBullet)
{
    // 2 x 224 x 224 = 100,352 triangles.
    const std::vector<MeshFile::Triangle> soup = MeshFile::HeightField(224);
    auto mesh = ReadMesh(MeshFile::Build(soup, 32));
    ASSERT_EQ(mesh->m_triangles.GetSize(), 100352);
    AddStatic(mesh.get());

    btTriangleMesh triangles(true, false);
    for (const MeshFile::Triangle& t : soup)
        triangles.addTriangle(btVector3(t.corners[0][0], t.corners[0][1], t.corners[0][2]),
                              btVector3(t.corners[1][0], t.corners[1][1], t.corners[1][2]),
                              btVector3(t.corners[2][0], t.corners[2][1], t.corners[2][2]), false);
    btBvhTriangleMeshShape peer(&triangles, true);

    // Near an edge: the hit point lies within 1e-5 (relative) of an edge of
    // a triangle it is on.
    auto nearEdge = [&](const mVec3& p) {
        const float tolerance = 1e-5f * std::fmax(1.0f, p.Length());
        for (const MeshFile::Triangle& t : soup)
        {
            const mVec3 c[3] = {mVec3(t.corners[0][0], t.corners[0][1], t.corners[0][2]),
                                mVec3(t.corners[1][0], t.corners[1][1], t.corners[1][2]),
                                mVec3(t.corners[2][0], t.corners[2][1], t.corners[2][2])};
            for (int e = 0; e < 3; ++e)
                if (SegmentDistance(p, c[e], c[(e + 1) % 3]) < tolerance)
                    return true;
        }
        return false;
    };

    std::mt19937 rng(2026);
    std::uniform_real_distribution<float> across(-10.0f, 234.0f), height(5.0f, 30.0f);
    int hits = 0, backFaces = 0, excepted = 0;
    for (int i = 0; i < 1000; ++i)
    {
        // One ray in ten rises steeply from below the terrain and meets only
        // back faces.
        const bool fromBelow = i % 10 == 0;
        const mVec3 from(across(rng), across(rng), fromBelow ? -height(rng) : height(rng));
        const mVec3 to = fromBelow ? mVec3(from.x + 0.1f * height(rng), from.y - 0.1f * height(rng), height(rng))
                                   : mVec3(across(rng), across(rng), -height(rng));
        eRayCast cast(from, to, 0xFFFFFFFFu, 0, false);
        const bool ours = cast.Intersect();
        NearestHit theirs(btVector3(from.x, from.y, from.z), btVector3(to.x, to.y, to.z));
        peer.performRaycast(&theirs, theirs.m_from, theirs.m_to);
        const bool peerHit = theirs.best <= 1.0f;
        const float length = cast.GetRay().length;
        mVec3 peerPoint;
        peerPoint.Scale(cast.GetRay().direction, theirs.best * length);
        peerPoint.Add(from);
        const bool agree = ours == peerHit &&
                           (!ours || std::fabs(cast.GetHit().m_distance - theirs.best * length) <=
                                         1e-4f * theirs.best * length);
        if (!agree)
        {
            const bool edge = (ours && nearEdge(cast.GetHit().m_point)) || (peerHit && nearEdge(peerPoint));
            EXPECT_TRUE(edge) << "ray " << i << ": ours " << ours << " at " << cast.GetHit().m_distance
                              << ", Bullet " << peerHit << " at " << theirs.best * length;
            excepted += edge;
            continue;
        }
        hits += ours;
        backFaces += fromBelow && !ours;
    }
    // The sample must mean something: most rays hit, and the rays from
    // below pass through.
    EXPECT_GT(hits, 700);
    EXPECT_EQ(backFaces, 100);
    EXPECT_LE(excepted, 5);
}
} // namespace eRayCastBulletTest
