// Obstacles cut into the shared walkable floor and taken out again: a box's
// outline seen from above becomes constrained edges for its handle at the
// heights where it stands in the slab above the floor, paths go around it,
// and removing it gives the floor back. Also the clipping helpers, the box
// triangles and the surface filter.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cObject.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/collision/eCompoundShape.h"
#include "engine/collision/eMeshShape.h"
#include "engine/geom/eGeom.h"
#include "engine/geom/eMesh.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/nav/eNavMeshProject.h"
#include "engine/world/ePath.h"
#include "engine/world/eSurfaceProperty.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mPlane.h"
#include "tests/support/NavMeshFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace eNavMeshObstacleTestNs
{
using eEdge = eNavMesh::eEdge;
using eTri = eNavMesh::eTri;
using eContainer = eNavMesh::eContainer;

// The shared mesh as start-up makes it, with a 10 x 10 floor of unit squares
// (alternating owners, so that releasing an obstacle can shrink the floor
// back to its own vertices) and a live object whose handle names the
// obstacle.
class NavObstacleTest : public NavSharedMeshTest
{
protected:
    void SetUp() override
    {
        NavSharedMeshTest::SetUp();
        ASSERT_TRUE(cManager::Add(&m_object));
        m_handle = cHandle(&m_object);
    }
    void TearDown() override
    {
        cManager::Remove(&m_object);
        NavSharedMeshTest::TearDown();
    }

    void AddFloor()
    {
        m_floor.n = m_floor.m = 10;
        m_floor.alternateIds = true;
        cLockRef hold(eNavMesh::s_lock, true);
        m_floor.AddTo(*eNavMesh::s_dataWalkable);
    }

    // Both shared containers emptied and the floor laid again.
    void FreshFloor()
    {
        {
            cLockRef hold(eNavMesh::s_lock, true);
            eNavMesh::s_dataWalkable->RemoveAll();
            eNavMesh::s_dataCollider->RemoveAll();
        }
        AddFloor();
    }

    // The walkable triangles of this mesh object's id (not the floor's).
    std::vector<eTri*> OwnWalkable() const
    {
        std::vector<eTri*> out;
        for (eTri* t : NavAllTriangles(*eNavMesh::s_dataWalkable))
            if (t->id == m_mesh.GetId())
                out.push_back(t);
        return out;
    }

    // A collider box of the obstacle, projected.
    void AddObstacle(const mBox& box, const mOCS& frame = mOCS::Identity())
    {
        m_mesh.AddBox(box, frame, true, m_handle, false, 1);
    }

    static std::vector<eEdge*> Constrained()
    {
        std::vector<eEdge*> out;
        for (eEdge* e : eNavMesh::s_dataWalkable->edges)
            if (e->IsConstrained())
                out.push_back(e);
        return out;
    }
    static int Triangles() { return static_cast<int>(NavAllTriangles(*eNavMesh::s_dataWalkable).size()); }

    // The floor's edges under the outline of [x0, x1] x [y0, y1], each
    // constrained and carrying the obstacle.
    testing::AssertionResult FootprintCut(float x0, float y0, float x1, float y1) const
    {
        const mVec3 c[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        const eContainer& w = *eNavMesh::s_dataWalkable;
        for (int i = 0; i < 4; ++i)
        {
            const eEdge* e = NavEdgeBetween(w, c[i], c[(i + 1) % 4]);
            if (!e)
                return testing::AssertionFailure() << "no edge along footprint side " << i;
            if (!e->IsConstrained() || !e->dynamicObjects.Contains(m_handle))
                return testing::AssertionFailure() << "footprint side " << i << " is not constrained by the box";
        }
        return testing::AssertionSuccess();
    }

    // Every constrained edge lies on the outline of [x0, x1] x [y0, y1] at
    // z = 0, carries the obstacle, and together they run its whole length.
    testing::AssertionResult OutlineCut(float x0, float y0, float x1, float y1) const
    {
        float length = 0.0f;
        for (const eEdge* e : Constrained())
        {
            const mVec3& a = e->pVerts[0]->pos;
            const mVec3& b = e->pVerts[1]->pos;
            const auto onX = [&](float x) { return std::fabs(a.x - x) < 1e-3f && std::fabs(b.x - x) < 1e-3f; };
            const auto onY = [&](float y) { return std::fabs(a.y - y) < 1e-3f && std::fabs(b.y - y) < 1e-3f; };
            if (!(onX(x0) || onX(x1) || onY(y0) || onY(y1)) || std::fabs(a.z) > 1e-3f || std::fabs(b.z) > 1e-3f)
                return testing::AssertionFailure() << "a constrained edge off the outline";
            if (!e->dynamicObjects.Contains(m_handle))
                return testing::AssertionFailure() << "a constrained edge without the obstacle";
            length += a.Distance(b);
        }
        const float expected = 2.0f * ((x1 - x0) + (y1 - y0));
        if (std::fabs(length - expected) > 1e-3f)
            return testing::AssertionFailure() << "the constrained edges run " << length << ", not " << expected;
        return testing::AssertionSuccess();
    }

    // Every constrained edge lies on a side of the outline q (at z = 0,
    // within tol) and carries the obstacle, and together they run its
    // whole length.
    testing::AssertionResult OutlineCutAlong(const mVec3 (&q)[4], float tol) const
    {
        float length = 0.0f, perimeter = 0.0f;
        for (int i = 0; i < 4; ++i)
            perimeter += q[i].Distance(q[(i + 1) % 4]);
        const auto onSide = [&](const mVec3& p, int i) {
            const mVec3& a = q[i];
            const mVec3& b = q[(i + 1) % 4];
            const float dx = b.x - a.x, dy = b.y - a.y, side = std::sqrt(dx * dx + dy * dy);
            const float along = ((p.x - a.x) * dx + (p.y - a.y) * dy) / side;
            const float across = ((p.y - a.y) * dx - (p.x - a.x) * dy) / side;
            return std::fabs(across) <= tol && along >= -tol && along <= side + tol && std::fabs(p.z) <= tol;
        };
        for (const eEdge* e : Constrained())
        {
            const mVec3& a = e->pVerts[0]->pos;
            const mVec3& b = e->pVerts[1]->pos;
            bool on = false;
            for (int i = 0; i < 4 && !on; ++i)
                on = onSide(a, i) && onSide(b, i);
            if (!on)
                return testing::AssertionFailure() << "a constrained edge (" << a.x << ", " << a.y << ") - (" << b.x
                                                   << ", " << b.y << ") off the outline";
            if (!e->dynamicObjects.Contains(m_handle))
                return testing::AssertionFailure() << "a constrained edge without the obstacle";
            length += a.Distance(b);
        }
        if (std::fabs(length - perimeter) > 4.0f * tol)
            return testing::AssertionFailure() << "the constrained edges run " << length << ", not " << perimeter;
        return testing::AssertionSuccess();
    }

    // What an agent walks on: the floor's own triangles (every id but this
    // mesh object's), the ground they cover and the corners they use.
    struct FloorState
    {
        int triangles = 0;
        double area = 0.0;
        std::vector<std::array<float, 3>> corners; // sorted, each once
    };
    FloorState Floor() const
    {
        FloorState out;
        for (const eTri* t : NavAllTriangles(*eNavMesh::s_dataWalkable))
        {
            if (t->id == m_mesh.GetId())
                continue;
            ++out.triangles;
            eNavMesh::eVert* v[3];
            t->GetVerts(v);
            mVec3 ab, ac, n;
            ab.Sub(v[1]->pos, v[0]->pos);
            ac.Sub(v[2]->pos, v[0]->pos);
            n.Cross(ab, ac);
            out.area += 0.5 * static_cast<double>(n.Length());
            for (const eNavMesh::eVert* p : v)
                out.corners.push_back({p->pos.x, p->pos.y, p->pos.z});
        }
        std::sort(out.corners.begin(), out.corners.end());
        out.corners.erase(std::unique(out.corners.begin(), out.corners.end()), out.corners.end());
        return out;
    }
    // After the obstacles are gone: the same triangle count, corners and
    // ground as before, no constrained edge, no obstacle record.
    testing::AssertionResult FloorAsItWas(const FloorState& before) const
    {
        const FloorState now = Floor();
        if (now.triangles != before.triangles)
            return testing::AssertionFailure() << now.triangles << " floor triangles, not " << before.triangles;
        if (now.corners != before.corners)
            return testing::AssertionFailure() << now.corners.size() << " floor corners, not the "
                                               << before.corners.size() << " it had";
        if (std::fabs(now.area - before.area) > 1e-3)
            return testing::AssertionFailure() << "the floor covers " << now.area << ", not " << before.area;
        if (!Constrained().empty())
            return testing::AssertionFailure() << Constrained().size() << " edges left constrained";
        if (eNavMesh::s_dataWalkable->edgesByObject.GetCount() != 0)
            return testing::AssertionFailure() << "an obstacle record left";
        return NavCheckContainer(*eNavMesh::s_dataWalkable);
    }

    NavGridFloor m_floor;
    eNavMesh m_mesh;
    cObject m_object;
    cHandle m_handle;
};

mBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return mBox(mVec3(x0, y0, z0), mVec3(x1, y1, z1));
}

TEST_F(NavObstacleTest, AStandingBoxCutsItsFootprintAndLeavesNoTraceWhenRemoved)
{
    AddFloor();
    const int before = Triangles();
    // A first add and remove lets the walks refine the floor's tree; after
    // that a cycle gives back every byte it takes.
    AddObstacle(Box(4, 4, 0, 5, 5, 1));
    m_mesh.RemoveDynamicObject(m_handle);
    const unsigned poolBefore = NavPoolScope::UsedBytes();
    AddObstacle(Box(4, 4, 0, 5, 5, 1));
    m_mesh.RemoveDynamicObject(m_handle);
    EXPECT_EQ(NavPoolScope::UsedBytes(), poolBefore) << "the temporary container and the cut are given back";
    AddObstacle(Box(4, 4, 0, 5, 5, 1));

    EXPECT_EQ(Constrained().size(), 4u);
    EXPECT_TRUE(FootprintCut(4, 4, 5, 5));
    const auto record = eNavMesh::s_dataWalkable->edgesByObject.Find(m_handle);
    ASSERT_TRUE(record != eNavMesh::s_dataWalkable->edgesByObject.end());
    EXPECT_EQ(record->value.GetCount(), 4);
    EXPECT_TRUE(NavCheckContainer(*eNavMesh::s_dataWalkable));

    // Across the floor, past the box: the path bends around it.
    ASSERT_TRUE(eNavMesh::FindPath(mVec3(0.5f, 4.5f, 0), mVec3(9.5f, 4.5f, 0), 1.0f, 0.1f, &m_path));
    const ePath* path = m_path.Get();
    ASSERT_TRUE(path);
    ASSERT_GT(path->m_points[0].GetSize(), 2);
    for (int i = 0; i + 1 < path->m_points[0].GetSize(); ++i)
    {
        const mVec3& a = path->m_points[0][i].frame.position;
        const mVec3& b = path->m_points[0][i + 1].frame.position;
        for (int k = 0; k <= 16; ++k)
        {
            mVec3 p;
            p.Lerp(a, b, k / 16.0f);
            EXPECT_FALSE(p.x > 4.01f && p.x < 4.99f && p.y > 4.01f && p.y < 4.99f) << "the path crosses the box";
        }
    }

    m_mesh.RemoveDynamicObject(m_handle);
    EXPECT_TRUE(Constrained().empty());
    EXPECT_EQ(Triangles(), before);
    EXPECT_EQ(eNavMesh::s_dataWalkable->edgesByObject.GetCount(), 0);
    EXPECT_TRUE(NavCheckContainer(*eNavMesh::s_dataWalkable));
    EXPECT_TRUE(NavCheckDelaunay(*eNavMesh::s_dataWalkable));

    // With the box gone the straight way is open again.
    m_path.Clear();
    ASSERT_TRUE(eNavMesh::FindPath(mVec3(0.5f, 4.5f, 0), mVec3(9.5f, 4.5f, 0), 1.0f, 0.1f, &m_path));
    EXPECT_EQ(m_path.Get()->m_points[0].GetSize(), 2);
}

// Where the box stands in the slab of the projection height (2) above the
// floor decides whether its outline is cut.
TEST_F(NavObstacleTest, OnlyTheBoxesReachingIntoTheSlabCutTheFloor)
{
    struct Case
    {
        const char* what;
        float z0, z1;
        bool cuts;
    };
    const Case cases[] = {
        {"floating above the slab", 2.5f, 3.5f, false},
        {"floating inside the slab", 1.0f, 2.0f, true},
        {"taller than the slab (cut along its upper plane)", 0.0f, 3.0f, true},
        {"below the floor", -2.0f, -1.0f, false},
    };
    // The split points a cut leaves where it crosses the line between two
    // owners stay after the release, so each case gets a fresh floor.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FreshFloor();
        const int before = Triangles();
        AddObstacle(Box(4, 4, c.z0, 5, 5, c.z1));
        if (c.cuts)
        {
            EXPECT_TRUE(OutlineCut(4, 4, 5, 5));
        }
        else
        {
            EXPECT_TRUE(Constrained().empty());
            EXPECT_EQ(Triangles(), before);
        }
        EXPECT_TRUE(NavCheckContainer(*eNavMesh::s_dataWalkable));
        m_mesh.RemoveDynamicObject(m_handle);
        EXPECT_TRUE(Constrained().empty());
        EXPECT_TRUE(NavCheckDelaunay(*eNavMesh::s_dataWalkable));
    }
}

// A hundred boxes of 0.6 to 1.6 units, turned at random, stood on a floor of
// 5,000 triangles whose squares alternate owners and taken off again: the
// floor goes back to its own vertices and its 5,000 triangles, split points
// on the lines between two owners included. Done twice, to show that
// nothing piles up from one round to the next.
TEST_F(NavObstacleTest, ObstaclesThatComeAndGoLeaveTheFloorAsLargeAsItWas)
{
    m_floor.n = m_floor.m = 50;
    m_floor.alternateIds = true;
    {
        cLockRef hold(eNavMesh::s_lock, true);
        m_floor.AddTo(*eNavMesh::s_dataWalkable);
    }
    ASSERT_EQ(Triangles(), 5000);
    const int verts = eNavMesh::s_dataWalkable->verts.GetCount();
    ASSERT_EQ(verts, 51 * 51);
    constexpr int kBoxes = 100;
    std::vector<cObject> objects(kBoxes);
    for (cObject& o : objects)
        ASSERT_TRUE(cManager::Add(&o));
    std::mt19937 rng(194);
    std::uniform_real_distribution<float> at(2.0f, 48.0f), half(0.3f, 0.8f), turn(0.0f, 6.2831853f);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        for (cObject& o : objects)
        {
            const float hx = half(rng), hy = half(rng), a = turn(rng);
            mOCS frame = mOCS::Identity();
            frame.basis.right = mVec3(std::cos(a), std::sin(a), 0.0f);
            frame.basis.forward = mVec3(-std::sin(a), std::cos(a), 0.0f);
            frame.position = mVec3(at(rng), at(rng), 0.0f);
            m_mesh.AddBox(Box(-hx, -hy, 0, hx, hy, 1), frame, true, cHandle(&o), false, 1);
        }
        EXPECT_GT(Triangles(), 5000);
        EXPECT_FALSE(Constrained().empty());
        for (cObject& o : objects)
            m_mesh.RemoveDynamicObject(cHandle(&o));
        EXPECT_TRUE(Constrained().empty());
        EXPECT_EQ(eNavMesh::s_dataWalkable->edgesByObject.GetCount(), 0);
        EXPECT_EQ(Triangles(), 5000);
        EXPECT_EQ(eNavMesh::s_dataWalkable->verts.GetCount(), verts);
        EXPECT_TRUE(NavCheckContainer(*eNavMesh::s_dataWalkable));
        for (eTri* t : NavAllTriangles(*eNavMesh::s_dataWalkable))
        {
            eNavMesh::eVert* v[3];
            t->GetVerts(v);
            mVec3 n;
            n.MakeNormal(v[0]->pos, v[1]->pos, v[2]->pos);
            ASSERT_GT(n.z, 0.0f) << "a triangle turned over";
        }
    }
    for (cObject& o : objects)
        cManager::Remove(&o);
}

// Path queries on a second thread while the main thread stands a box on the
// floor and takes it off again, over and over: each query holds the mesh's
// lock while it searches and marks triangles, so it sees the floor either
// with the box or without it, never half cut, and answers a path from the
// start to the goal every time; no triangle keeps a mark and the floor
// ends as it began.
TEST_F(NavObstacleTest, PathQueriesFromAnotherThreadSeeTheFloorWhole)
{
    AddFloor();
    const int before = Triangles();
    const mVec3 start(0.5f, 4.5f, 0.0f), goal(9.5f, 4.5f, 0.0f);
    std::atomic<bool> done{false}, started{false};
    std::atomic<int> failures{0};
    std::thread queries([&] {
        eNavMeshPath path;
        while (!done.load())
        {
            const bool found = eNavMesh::FindPath(start, goal, 1.0f, 0.1f, &path);
            const ePath* p = path.Get();
            if (!found || !p || p->m_points[0].GetSize() < 2 || !(p->m_points[0][0].frame.position == start) ||
                !(p->m_points[0][p->m_points[0].GetSize() - 1].frame.position == goal))
                failures.fetch_add(1);
            started.store(true);
        }
        path.Clear();
    });
    while (!started.load())
        std::this_thread::yield();
    for (int round = 0; round < 100; ++round)
    {
        AddObstacle(Box(4, 4, 0, 5, 5, 1));
        m_mesh.RemoveDynamicObject(m_handle);
    }
    done.store(true);
    queries.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(Triangles(), before);
    EXPECT_TRUE(Constrained().empty());
    EXPECT_TRUE(NavCheckContainer(*eNavMesh::s_dataWalkable));
    for (eTri* t : NavAllTriangles(*eNavMesh::s_dataWalkable))
        ASSERT_EQ(t->flags & (eTri::kClosedMark | eTri::kWidthMark), 0) << "a triangle keeps a query's mark";
}

TEST_F(NavObstacleTest, AFloorFacingDownIsNeverCut)
{
    {
        cLockRef hold(eNavMesh::s_lock, true);
        // Wound clockwise seen from above: its normal points down.
        eNavMesh::s_dataWalkable->AddTri(mVec3(0, 0, 0), mVec3(0, 10, 0), mVec3(10, 0, 0), 1, 0.0f, true);
    }
    AddObstacle(Box(2, 2, 0, 3, 3, 1));
    EXPECT_TRUE(Constrained().empty());
    EXPECT_EQ(Triangles(), 1);
}

// A box's outline crossing the floor's squares is cut in pieces; rotated
// and off the grid it still carries the handle and goes away whole.
TEST_F(NavObstacleTest, ARotatedBoxOffTheGridIsCutAndRemoved)
{
    AddFloor();
    mOCS frame = mOCS::Identity();
    frame.basis.right = mVec3(0.8f, 0.6f, 0);
    frame.basis.forward = mVec3(-0.6f, 0.8f, 0);
    frame.position = mVec3(5.3f, 4.7f, 0);
    AddObstacle(Box(-1.2f, -0.7f, 0, 1.2f, 0.7f, 1), frame);
    EXPECT_GE(Constrained().size(), 4u);
    for (eEdge* e : Constrained())
        EXPECT_TRUE(e->dynamicObjects.Contains(m_handle));
    EXPECT_TRUE(NavCheckContainer(*eNavMesh::s_dataWalkable));
    m_mesh.RemoveDynamicObject(m_handle);
    EXPECT_TRUE(Constrained().empty());
    EXPECT_TRUE(NavCheckContainer(*eNavMesh::s_dataWalkable));
    EXPECT_TRUE(NavCheckDelaunay(*eNavMesh::s_dataWalkable));
}

TEST_F(NavObstacleTest, BoxesAddedStraightOrNotAtAll)
{
    struct Case
    {
        const char* what;
        mBox box;
        bool project;
        bool live;
        bool walkable;
        int walkableTris, colliderTris;
    };
    const Case cases[] = {
        {"static walkable box", Box(0, 0, 0, 1, 1, 1), false, false, true, 12, 0},
        {"static collider box", Box(0, 0, 0, 1, 1, 1), false, false, false, 0, 12},
        {"empty box", Box(1, 1, 1, 0, 0, 0), false, false, true, 0, 0},
        {"box inverted on one axis", Box(1, 0, 0, 0, 1, 1), false, false, true, 12, 0},
        {"box inverted on two axes", Box(1, 1, 0, 0, 0, 1), false, false, false, 0, 12},
        {"projected box whose object is gone", Box(0, 0, 0, 1, 1, 1), true, false, false, 0, 0},
        {"walkable box of an obstacle", Box(0, 0, 0, 1, 1, 1), true, true, true, 0, 0},
        {"collider box of an obstacle (nothing below)", Box(0, 0, 0, 1, 1, 1), true, true, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const unsigned poolBefore = NavPoolScope::UsedBytes();
        m_mesh.AddBox(c.box, mOCS::Identity(), c.project, c.live ? m_handle : cHandle(), c.walkable, 9);
        const auto walkable = NavAllTriangles(*eNavMesh::s_dataWalkable);
        const auto collider = NavAllTriangles(*eNavMesh::s_dataCollider);
        EXPECT_EQ(static_cast<int>(walkable.size()), c.walkableTris);
        EXPECT_EQ(static_cast<int>(collider.size()), c.colliderTris);
        for (const eTri* t : walkable)
            EXPECT_EQ(t->id, 9);
        for (const eTri* t : collider)
            EXPECT_EQ(t->id, 9);
        cLockRef hold(eNavMesh::s_lock, true);
        eNavMesh::s_dataWalkable->RemoveAll();
        eNavMesh::s_dataCollider->RemoveAll();
        if (c.walkableTris + c.colliderTris == 0)
        {
            EXPECT_EQ(NavPoolScope::UsedBytes(), poolBefore);
        }
    }
}

TEST(NavBoxTriangles, FaceOutwardForARotatedOffsetFrame)
{
    mOCS frame = mOCS::Identity();
    frame.basis.right = mVec3(0.0f, 0.6f, 0.8f);
    frame.basis.forward = mVec3(1.0f, 0.0f, 0.0f);
    frame.basis.up = mVec3(0.0f, 0.8f, -0.6f);
    frame.position = mVec3(10.0f, -3.0f, 7.0f);
    const mBox box(mVec3(-1, -2, -0.5f), mVec3(2, 1, 0.5f));
    mVec3 corners[8];
    eNavMesh::GetBoxCorners(box, frame, corners);
    mVec3 centre, local((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2);
    centre.Xform(local, frame);
    for (const unsigned char* t : eNavMesh::kBoxTriangles)
    {
        mVec3 n, mid, out;
        n.MakeNormal(corners[t[0]], corners[t[1]], corners[t[2]]);
        mid.Add(corners[t[0]], corners[t[1]]);
        mid.Add(corners[t[2]]);
        mid.Scale(1.0f / 3.0f);
        out.Sub(mid, centre);
        EXPECT_GT(n.Dot(out), 0.1f) << "triangle " << int(t[0]) << int(t[1]) << int(t[2]) << " faces inward";
    }
    // Corner k takes the maximum x with bit 2, y with bit 1, z with bit 0.
    mVec3 expected;
    expected.Xform(mVec3(box.max.x, box.min.y, box.max.z), frame);
    EXPECT_TRUE(corners[5].ApproxEqual(expected, 1e-5f));
}

TEST(NavSurfaceFilter, UsesASurfaceThatIsEitherWalkableOrColliderNotBoth)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        bool hasMask;
        uint32_t bits;
        bool valid, walkable, collider;
    };
    const uint32_t walkMask = 0x3, colliderMask = 0xC;
    const Case cases[] = {
        {"walkable", 0, true, 0x2, true, true, false},
        {"collider", 0, true, 0x4, true, false, true},
        {"both", 0, true, 0x5, false, true, true},
        {"neither", 0, true, 0x10, false, false, false},
        {"flag 1 rejects a walkable mask", 1, true, 0x2, false, false, false},
        {"other flags do not", 2, true, 0x2, true, true, false},
        {"no mask", 0, false, 0, false, false, false},
    };
    eNavMesh mesh;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        eSurfaceProperty surface;
        surface.m_flags = c.flags;
        eCollisionMask mask;
        mask.m_bits = c.bits;
        bool walkable = false, collider = false;
        EXPECT_EQ(mesh.IsValidSurface(&surface, c.hasMask ? &mask : nullptr, walkMask, colliderMask, &walkable,
                                      &collider),
                  c.valid);
        EXPECT_EQ(walkable, c.walkable);
        EXPECT_EQ(collider, c.collider);
    }
    // The default configuration's masks are empty: nothing is valid.
    eConfigBase defaults;
    eCollisionMask any;
    any.m_bits = 0xFFFFFFFFu;
    bool walkable = false, collider = false;
    EXPECT_FALSE(mesh.IsValidSurface(nullptr, &any, defaults.m_nNavMeshWalkableMask,
                                     defaults.m_nNavMeshColliderMask, &walkable, &collider));
}

// Sutherland-Hodgman by one plane (z >= 0 keeps), with the edge along the
// plane where the polygon leaves it unmasked.
TEST(NavClipping, PolygonAndSegmentClipsKeepTheirMasksAndBounds)
{
    const mPlane floor(mVec3(0, 0, 1), 0.0f);
    const mVec3 tri[3] = {{0, 0, -1}, {2, 0, 1}, {0, 0, 1}};
    bool masks[3] = {true, true, true};
    int count = 0;
    mVec3 out[eNavMesh::kMaxClipPoints];
    bool outMasks[eNavMesh::kMaxClipPoints];
    ASSERT_TRUE(eNavMesh::ClipPolygon(3, tri, masks, floor, count, out, outMasks));
    ASSERT_EQ(count, 4);
    EXPECT_TRUE(out[0].ApproxEqual(mVec3(1, 0, 0), 1e-6f));
    EXPECT_TRUE(out[1].ApproxEqual(mVec3(2, 0, 1), 1e-6f));
    EXPECT_TRUE(out[2].ApproxEqual(mVec3(0, 0, 1), 1e-6f));
    EXPECT_TRUE(out[3].ApproxEqual(mVec3(0, 0, 0), 1e-6f));
    EXPECT_EQ(outMasks[3], false) << "the cut along the plane is outline";
    EXPECT_EQ(outMasks[0] && outMasks[1] && outMasks[2], true);

    const mVec3 below[3] = {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}};
    EXPECT_FALSE(eNavMesh::ClipPolygon(3, below, masks, floor, count, out, outMasks));

    // A polygon that would come out with more points than the arrays hold
    // is refused rather than written past them.
    const mVec3 zigzag[5] = {{0, 0, 1}, {1, 0, -1}, {2, 0, 1}, {3, 0, -1}, {4, 0, 1}};
    bool zigMasks[5] = {};
    EXPECT_FALSE(eNavMesh::ClipPolygon(5, zigzag, zigMasks, floor, count, out, outMasks));

    eNavMesh::eRawTri w{{mVec3(0, 0, 0), mVec3(4, 0, 0), mVec3(0, 4, 0)}};
    const mVec3 up(0, 0, 1);
    eNavMesh::eRawEdge clipped;
    ASSERT_TRUE(eNavMesh::ClipEdge(w, up, {mVec3(-1, 1, 0), mVec3(5, 1, 0)}, &clipped));
    EXPECT_TRUE(clipped.start.ApproxEqual(mVec3(0, 1, 0), 1e-5f));
    EXPECT_TRUE(clipped.end.ApproxEqual(mVec3(3, 1, 0), 1e-5f));
    EXPECT_FALSE(eNavMesh::ClipEdge(w, up, {mVec3(-1, -1, 0), mVec3(5, -1, 0)}, &clipped));
    ASSERT_TRUE(eNavMesh::ClipEdge(w, up, {mVec3(0, 4, 0), mVec3(4, 0, 0)}, &clipped));
    EXPECT_EQ(clipped.start, mVec3(0, 4, 0)) << "a segment on a triangle edge passes whole";
    EXPECT_EQ(clipped.end, mVec3(4, 0, 0));
}
} // namespace eNavMeshObstacleTestNs

namespace eNavMeshIntakeTestNs
{
using eEdge = eNavMesh::eEdge;
using eTri = eNavMesh::eTri;

// Surfaces 0 .. 4: walkable, collider, both, neither, and walkable with
// surface flag 1 set.
constexpr int kIntakeSurfaces = 5;

// A model whose surface index i has the collision mask masks[i] and the
// surface property properties[i].
template <class Model>
class IntakeModel : public Model
{
public:
    cHandleT<eCollisionMask> GetCollisionMask(int surface) const override
    {
        return surface >= 0 && surface < kIntakeSurfaces ? cHandleT<eCollisionMask>(masks[surface])
                                                         : cHandleT<eCollisionMask>();
    }
    eSurfacePropertyRef GetSurfaceProperty(int surface) const override
    {
        return surface >= 0 && surface < kIntakeSurfaces ? properties[surface] : eSurfacePropertyRef();
    }
    const eCollisionMask* masks[kIntakeSurfaces] = {};
    eSurfacePropertyRef properties[kIntakeSurfaces];
};

// Sets list l of a collision mesh sized for it to one quad of two
// triangles over the corners a, b, c, d (vertices 4l to 4l + 3).
void SetQuadList(eMeshShape& shape, int l, const mVec3& a, const mVec3& b, const mVec3& c, const mVec3& d,
                 uint32_t countFlags, uint16_t surface)
{
    shape.m_vertices[4 * l + 0] = a;
    shape.m_vertices[4 * l + 1] = b;
    shape.m_vertices[4 * l + 2] = c;
    shape.m_vertices[4 * l + 3] = d;
    shape.m_triangles[2 * l] = eMeshShapeTriangle{{0, 1, 2}, {}, 0, 0};
    shape.m_triangles[2 * l + 1] = eMeshShapeTriangle{{0, 2, 3}, {}, 0, 0};
    eMeshShapeTriList& list = shape.m_triLists[l];
    list = eMeshShapeTriList{};
    list.firstTriangle = static_cast<uint32_t>(2 * l);
    list.vertexBase = static_cast<uint32_t>(4 * l);
    list.countFlags = countFlags;
    list.surface = surface;
}

// A collision mesh of one list of one unit square per surface, at height
// z, list l at x = 2 + 2l on surface l; list 1's count field carries bit 7.
void IntakeSquares(eMeshShape& shape, float z)
{
    shape.m_vertices.SetSize(4 * kIntakeSurfaces);
    shape.m_triangles.SetSize(2 * kIntakeSurfaces);
    shape.m_triLists.SetSize(kIntakeSurfaces);
    for (int l = 0; l < kIntakeSurfaces; ++l)
    {
        const float x = 2.0f + 2.0f * l;
        SetQuadList(shape, l, mVec3(x, 2, z), mVec3(x + 1, 2, z), mVec3(x + 1, 3, z), mVec3(x, 3, z),
                    l == 1 ? 0x82 : 2, static_cast<uint16_t>(l));
    }
}

class NavIntakeTest : public eNavMeshObstacleTestNs::NavObstacleTest
{
protected:
    void SetUp() override
    {
        NavObstacleTest::SetUp();
        m_config.m_nNavMeshWalkableMask = 0x3;
        m_config.m_nNavMeshColliderMask = 0xC;
        const uint32_t bits[kIntakeSurfaces] = {0x1, 0x4, 0x5, 0x10, 0x1};
        m_flagged = new eSurfaceProperty(&m_table);
        m_flagged->m_flags = 1;
        m_table.m_entries.InsertAt(0, m_flagged);
        m_table.OnEntrySet();
        ASSERT_TRUE(cManager::Add(&m_table));
        for (int i = 0; i < kIntakeSurfaces; ++i)
        {
            m_masks[i].m_bits = bits[i];
            ASSERT_TRUE(cManager::Add(&m_masks[i]));
            m_static.masks[i] = m_dynamic.masks[i] = &m_masks[i];
        }
        m_static.properties[4] = m_dynamic.properties[4] = m_table.Get(0);
        ASSERT_EQ(m_static.GetSurfaceProperty(4).GetSubObject(0), m_flagged);
    }
    void TearDown() override
    {
        for (eCollisionMask& m : m_masks)
            cManager::Remove(&m);
        cManager::Remove(&m_table);
        NavObstacleTest::TearDown();
    }

    eSurfacePropertyTable m_table;
    eSurfaceProperty* m_flagged = nullptr;
    eCollisionMask m_masks[kIntakeSurfaces];
    IntakeModel<eStaticModel> m_static;
    IntakeModel<eDynamicModel> m_dynamic;
};

// One collision shape of a model: a box, the squares mesh, a compound of a
// walkable box and a box on the surface beside it, or an empty entry; at a
// mesh state.
struct IntakeCollider
{
    enum eKind
    {
        kBox,
        kSquares,
        kCompound,
        kNone,
    } kind;
    int surface;
    int meshState;
    // Boxes: the unit footprint [x, x + 1] x [y, y + 1] they stand on. The
    // squares mesh: moved by (x, y) in the world through its own frame.
    float x, y;
    // Compounds: the mesh state of the box beside, and an empty sub-shape
    // entry ahead of the two boxes.
    int besideState = -1;
    bool emptyFirst = false;
};

// Both models stand turned a quarter about Z at (10, 0, 0): a local point
// (a, b, c) is at (10 - b, a, c).
mOCS IntakeModelFrame()
{
    mOCS frame = mOCS::Identity();
    frame.basis.right = mVec3(0, 1, 0);
    frame.basis.forward = mVec3(-1, 0, 0);
    frame.position = mVec3(10, 0, 0);
    return frame;
}

// The shape as the model's mesh holds it, owned by the mesh.
eShape* NewIntakeShape(const IntakeCollider& c, eDynamicMesh& mesh)
{
    eShape* shape = nullptr;
    const auto box = [&](cBase* owner, int surface) {
        auto* b = new eBoxShape(owner);
        b->m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
        b->m_surface = surface;
        return b;
    };
    switch (c.kind)
    {
    case IntakeCollider::kBox:
        shape = box(&mesh, c.surface);
        // Centred over the footprint, through the model's frame.
        shape->m_localFrame.position = mVec3(c.y + 0.5f, 9.5f - c.x, 0.5f);
        break;
    case IntakeCollider::kSquares: {
        auto* squares = new eMeshShape(&mesh);
        IntakeSquares(*squares, 0.5f);
        // Through the model's quarter turn, (y, -x) is (x, y) in the world.
        squares->m_localFrame.position = mVec3(c.y, -c.x, 0.0f);
        shape = squares;
        break;
    }
    case IntakeCollider::kCompound: {
        // Turned a quarter again, so its sub-shapes' offsets point along -x
        // in the world: the second box stands 2 units to the left of the
        // footprint given.
        auto* compound = new eCompoundShape(&mesh);
        compound->m_localFrame.basis.right = mVec3(0, 1, 0);
        compound->m_localFrame.basis.forward = mVec3(-1, 0, 0);
        compound->m_localFrame.position = mVec3(c.y + 0.5f, 9.5f - c.x, 0.5f);
        eShape* walkable = box(compound, 0);
        eShape* beside = box(compound, c.surface);
        walkable->m_isSubShape = beside->m_isSubShape = true;
        beside->m_localFrame.position = mVec3(2, 0, 0);
        beside->m_meshState = c.besideState;
        if (c.emptyFirst)
            compound->m_subShapes.InsertAt(0, nullptr);
        compound->m_subShapes.InsertAt(compound->m_subShapes.GetSize(), walkable);
        compound->m_subShapes.InsertAt(compound->m_subShapes.GetSize(), beside);
        shape = compound;
        break;
    }
    case IntakeCollider::kNone:
        return nullptr;
    }
    shape->m_meshState = c.meshState;
    return shape;
}

// Intake of whole models. A static model adds its collision mesh to the
// shared containers under the mesh object's id; a dynamic model's shapes
// are obstacles of the handle, projected onto the floor and dropped, and
// removing the handle gives the floor back as it was.
TEST_F(NavIntakeTest, ModelsAddTheirShapesBySurface)
{
    using C = IntakeCollider;
    struct Cut
    {
        float x, y;
    };
    struct Case
    {
        const char* what;
        bool dynamic;
        std::vector<IntakeCollider> shapes; // static: the mesh state of its squares mesh only
        bool counting;
        std::vector<Cut> cuts;
        int staticWalkable, staticCollider;
        int nWalkable, nCollider;
    };
    const Case cases[] = {
        {"static: a list per surface, the handle ignored", false, {{C::kSquares, 0, -1, 0, 0}}, false, {}, 2, 2, 0, 0},
        {"static: mesh state 0 is used", false, {{C::kSquares, 0, 0, 0, 0}}, false, {}, 2, 2, 0, 0},
        {"static: mesh state 1 is not", false, {{C::kSquares, 0, 1, 0, 0}}, false, {}, 0, 0, 0, 0},
        {"static: counted per list", false, {{C::kSquares, 0, -1, 0, 0}}, true, {}, 0, 0, 1, 1},
        {"dynamic box on a collider surface: cut, then dropped", true, {{C::kBox, 1, -1, 4, 4}}, false,
         {{4, 4}}, 0, 0, 0, 0},
        {"dynamic box on a walkable surface: nothing", true, {{C::kBox, 0, -1, 4, 4}}, false, {}, 0, 0, 0, 0},
        {"dynamic boxes on surfaces both, neither and flag 1: nothing", true,
         {{C::kBox, 2, -1, 2, 2}, {C::kBox, 3, -1, 4, 4}, {C::kBox, 4, -1, 6, 6}}, false, {}, 0, 0, 0, 0},
        {"dynamic boxes of mesh state 1 passed over, 0 used", true,
         {{C::kBox, 1, 1, 2, 6}, {C::kBox, 1, 0, 6, 6}}, false, {{6, 6}}, 0, 0, 0, 0},
        {"dynamic mesh: projected whatever its lists", true, {{C::kSquares, 0, -1, 0, 0}}, false,
         {{7, 2}, {7, 4}}, 0, 0, 0, 0},
        {"dynamic mesh of mesh state 1: nothing", true, {{C::kSquares, 0, 1, 0, 0}}, false, {}, 0, 0, 0, 0},
        {"compound: each sub-shape a box on its own frame", true, {{C::kCompound, 1, -1, 6, 3}}, false,
         {{4, 3}}, 0, 0, 0, 0},
        {"dynamic: counted per sub-shape and per list", true,
         {{C::kBox, 0, -1, 2, 2}, {C::kBox, 1, -1, 4, 4}, {C::kCompound, 1, -1, 6, 6}, {C::kSquares, 0, -1, 0, 0}},
         true, {}, 0, 0, 3, 3},
        {"dynamic: empty entries passed over", true,
         {{C::kNone, 0, -1, 0, 0}, {C::kBox, 1, -1, 2, 6}, {C::kCompound, 1, -1, 6, 3, -1, true}}, false,
         {{2, 6}, {4, 3}}, 0, 0, 0, 0},
        {"dynamic box off the squares' corners: cut in pieces", true, {{C::kBox, 1, -1, 4.5f, 4.5f}}, false,
         {{4.5f, 4.5f}}, 0, 0, 0, 0},
        {"compound off the squares' corners", true, {{C::kCompound, 1, -1, 6.5f, 3.5f}}, false, {{4.5f, 3.5f}}, 0, 0,
         0, 0},
        {"compound: a sub-shape of mesh state 1 passed over", true, {{C::kCompound, 1, -1, 6, 3, 1}}, false, {}, 0, 0,
         0, 0},
        {"dynamic mesh: placed by its own frame on the model's", true, {{C::kSquares, 0, -1, -4, 3}}, false,
         {{3, 5}, {3, 7}}, 0, 0, 0, 0},
        {"dynamic: surfaces both, neither, flag 1 and mesh state 1 not counted", true,
         {{C::kBox, 2, -1, 2, 2},
          {C::kBox, 3, -1, 2, 2},
          {C::kBox, 4, -1, 2, 2},
          {C::kBox, 1, 1, 2, 2},
          {C::kCompound, 1, -1, 6, 6, 1},
          {C::kSquares, 0, 1, 0, 0}},
         true, {}, 0, 0, 1, 0},
    };
    eStaticModelTemplate staticTemplate;
    eDynamicModelTemplate dynamicTemplate;
    m_static.SetTemplatePointer(&staticTemplate);
    m_dynamic.SetTemplatePointer(&dynamicTemplate);
    m_static.ApplyLocalToWorld(IntakeModelFrame());
    m_dynamic.ApplyLocalToWorld(IntakeModelFrame());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FreshFloor();
        const int floorTriangles = Triangles();
        const FloorState floor = Floor();
        eMeshShape staticShape;
        eMesh staticMesh;
        eDynamicMesh dynamicMesh;
        ASSERT_TRUE(cManager::Add(&staticMesh));
        ASSERT_TRUE(cManager::Add(&dynamicMesh));
        IntakeSquares(staticShape, 0.5f);
        staticShape.m_meshState = c.shapes[0].meshState;
        staticMesh.SetCollisionMeshShape(&staticShape);
        staticTemplate.SetMesh(cHandleT<eMesh>(&staticMesh));
        for (const IntakeCollider& shape : c.shapes)
            dynamicMesh.m_colliders.InsertAt(dynamicMesh.m_colliders.GetSize(), NewIntakeShape(shape, dynamicMesh));
        dynamicTemplate.SetMesh(cHandleT<eMesh>(&dynamicMesh));

        eNavMesh::eSurfaceCounts counts;
        const eGeom* model = c.dynamic ? static_cast<const eGeom*>(&m_dynamic) : &m_static;
        m_mesh.AddGeom(model, c.counting ? &counts : nullptr, m_handle);

        EXPECT_EQ(counts.nWalkable, c.nWalkable);
        EXPECT_EQ(counts.nCollider, c.nCollider);
        const std::vector<eTri*> own = OwnWalkable();
        EXPECT_EQ(static_cast<int>(own.size()), c.staticWalkable);
        for (const eTri* t : own)
            EXPECT_NEAR(t->pEdges[0]->pVerts[0]->pos.z, 0.5f, 1e-4f) << "placed by the model's frame";
        EXPECT_EQ(static_cast<int>(NavAllTriangles(*eNavMesh::s_dataCollider).size()), c.staticCollider);
        // A footprint on the squares' corners is cut as four of the floor's
        // edges; one off them is cut in pieces along its outline.
        const bool onCorners = std::all_of(c.cuts.begin(), c.cuts.end(), [](const Cut& cut) {
            return cut.x == std::floor(cut.x) && cut.y == std::floor(cut.y);
        });
        if (onCorners)
        {
            for (const Cut& cut : c.cuts)
                EXPECT_TRUE(FootprintCut(cut.x, cut.y, cut.x + 1, cut.y + 1)) << "at " << cut.x << ", " << cut.y;
            EXPECT_EQ(Constrained().size(), 4 * c.cuts.size());
        }
        else
        {
            ASSERT_EQ(c.cuts.size(), 1u);
            EXPECT_TRUE(OutlineCut(c.cuts[0].x, c.cuts[0].y, c.cuts[0].x + 1, c.cuts[0].y + 1));
            EXPECT_GT(Constrained().size(), 4u);
        }
        if (c.cuts.empty())
        {
            EXPECT_EQ(Triangles(), floorTriangles + c.staticWalkable);
        }
        EXPECT_TRUE(NavCheckContainer(*eNavMesh::s_dataWalkable));

        m_mesh.RemoveDynamicObject(m_handle);
        EXPECT_TRUE(FloorAsItWas(floor));
        EXPECT_EQ(static_cast<int>(OwnWalkable().size()), c.staticWalkable);
        staticTemplate.SetMesh(cHandleT<eMesh>());
        dynamicTemplate.SetMesh(cHandleT<eMesh>());
        cManager::Remove(&dynamicMesh);
        cManager::Remove(&staticMesh);
    }
    // A model without a mesh adds nothing.
    const int before = Triangles();
    m_mesh.AddGeom(&m_dynamic, nullptr, m_handle);
    m_mesh.AddGeom(&m_static, nullptr, m_handle);
    EXPECT_EQ(Triangles(), before);
    EXPECT_TRUE(Constrained().empty());
    m_static.SetTemplatePointer(nullptr);
    m_dynamic.SetTemplatePointer(nullptr);
}

TEST_F(NavIntakeTest, MeshListsGoWhereTheirSurfacesSay)
{
    eMeshShape shape;
    IntakeSquares(shape, 0.0f);
    struct Case
    {
        const char* what;
        bool counting;
        bool defaults;
        int walkableTris, colliderTris, nWalkable, nCollider;
    };
    const Case cases[] = {
        {"built: one walkable and one collider list (count without bit 7)", false, false, 2, 2, 0, 0},
        {"counted per list, nothing built", true, false, 0, 0, 1, 1},
        {"default configuration: no surface is valid", false, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.defaults)
            m_config.m_nNavMeshWalkableMask = m_config.m_nNavMeshColliderMask = 0;
        eNavMesh::eSurfaceCounts counts;
        counts.nWalkable = 0;
        m_mesh.AddMeshShape(&m_static, &shape, mOCS::Identity(), false, cHandle(), false,
                            c.counting ? &counts : nullptr);
        EXPECT_EQ(Triangles(), c.walkableTris);
        EXPECT_EQ(static_cast<int>(NavAllTriangles(*eNavMesh::s_dataCollider).size()), c.colliderTris);
        EXPECT_EQ(counts.nWalkable, c.nWalkable);
        EXPECT_EQ(counts.nCollider, c.nCollider);
        for (const eNavMesh::eTri* t : NavAllTriangles(*eNavMesh::s_dataWalkable))
            EXPECT_EQ(t->id, m_mesh.GetId());
        cLockRef hold(eNavMesh::s_lock, true);
        eNavMesh::s_dataWalkable->RemoveAll();
        eNavMesh::s_dataCollider->RemoveAll();
    }
}

// Without projection a live handle still builds in a temporary container,
// which is dropped; with projection the squares are cut into the floor
// below whatever their lists are.
TEST_F(NavIntakeTest, AnObstacleMeshIsProjectedWhateverItsLists)
{
    AddFloor();
    const int before = Triangles();
    const FloorState floor = Floor();
    eMeshShape shape;
    IntakeSquares(shape, 0.5f);
    m_mesh.AddMeshShape(&m_static, &shape, mOCS::Identity(), false, m_handle, false, nullptr);
    EXPECT_EQ(Triangles(), before);
    EXPECT_TRUE(Constrained().empty());

    m_mesh.AddMeshShape(&m_static, &shape, mOCS::Identity(), true, m_handle, false, nullptr);
    EXPECT_TRUE(FootprintCut(2, 2, 3, 3)) << "the walkable list";
    EXPECT_TRUE(FootprintCut(4, 2, 5, 3)) << "the collider list";
    EXPECT_EQ(Constrained().size(), 8u) << "the lists of rejected surfaces add nothing";
    EXPECT_EQ(eNavMesh::s_dataCollider->edges.GetCount(), 0);
    m_mesh.RemoveDynamicObject(m_handle);
    EXPECT_TRUE(FloorAsItWas(floor));
}
// With asBoxes a mesh gives one box per kind of surface, around its lists'
// vertices as the shape holds them, placed by the frame: the squares are
// tilted up to height 1, so each list's box is a unit cube.
TEST_F(NavIntakeTest, AMeshTakenAsBoxesGivesABoxPerKindOfSurface)
{
    eMeshShape shape;
    IntakeSquares(shape, 0.0f);
    for (int l = 0; l < kIntakeSurfaces; ++l)
        shape.m_vertices[4 * l + 2].z = shape.m_vertices[4 * l + 3].z = 1.0f;
    struct Case
    {
        const char* what;
        bool obstacle; // projected with the live handle onto the floor
        bool counting;
        float lift;
        int walkableTris, colliderTris, cuts, nWalkable, nCollider;
    };
    const Case cases[] = {
        {"built straight into the shared containers", false, false, 5.0f, 12, 12, 0, 0, 0},
        {"an obstacle's: the collider box cut, the walkable one dropped", true, false, 0.0f, 0, 0, 1, 0, 0},
        {"counted: no box", true, true, 0.0f, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FreshFloor();
        mOCS frame = mOCS::Identity();
        frame.position.z = c.lift;
        eNavMesh::eSurfaceCounts counts;
        m_mesh.AddMeshShape(&m_static, &shape, frame, c.obstacle, c.obstacle ? m_handle : cHandle(), true,
                            c.counting ? &counts : nullptr);
        EXPECT_EQ(counts.nWalkable, c.nWalkable);
        EXPECT_EQ(counts.nCollider, c.nCollider);
        const std::vector<eTri*> own = OwnWalkable();
        EXPECT_EQ(static_cast<int>(own.size()), c.walkableTris);
        for (const eTri* t : own)
        {
            eNavMesh::eVert* v[3];
            t->GetVerts(v);
            for (const eNavMesh::eVert* p : v)
                EXPECT_TRUE(p->pos.x >= 2.0f && p->pos.x <= 3.0f && p->pos.z >= 5.0f && p->pos.z <= 6.0f)
                    << "the walkable list's cube, lifted";
        }
        EXPECT_EQ(static_cast<int>(NavAllTriangles(*eNavMesh::s_dataCollider).size()), c.colliderTris);
        EXPECT_EQ(Constrained().size(), 4u * c.cuts);
        if (c.cuts)
        {
            EXPECT_TRUE(FootprintCut(4, 2, 5, 3));
        }
        m_mesh.RemoveDynamicObject(m_handle);
        EXPECT_TRUE(Constrained().empty());
    }
}

// With asBoxes every list of a kind of surface grows that kind's one box in
// the shape's own coordinates, and the frame places the box: two walkable
// and two collider lists apart from each other, the frame turned off the
// axes, give the turned box around both lists of a kind, not a box per
// list nor the box along the world's axes around the turned lists. An
// obstacle's collider box is cut along its turned outline and its walkable
// box dropped; taking the obstacle away gives the floor back as it was.
TEST_F(NavIntakeTest, AsBoxesEachKindOfSurfaceIsOneBoxPlacedByTheFrame)
{
    struct List
    {
        float x, y;
        int surface;
    };
    // Unit squares tilted up to height 1, so each list spans a unit cube.
    const auto build = [](eMeshShape& shape, const std::vector<List>& lists) {
        const int n = static_cast<int>(lists.size());
        shape.m_vertices.SetSize(4 * n);
        shape.m_triangles.SetSize(2 * n);
        shape.m_triLists.SetSize(n);
        for (int l = 0; l < n; ++l)
        {
            const float x = lists[static_cast<size_t>(l)].x, y = lists[static_cast<size_t>(l)].y;
            SetQuadList(shape, l, mVec3(x, y, 0), mVec3(x + 1, y, 0), mVec3(x + 1, y + 1, 1), mVec3(x, y + 1, 1), 2,
                        static_cast<uint16_t>(lists[static_cast<size_t>(l)].surface));
        }
    };
    // Turned so that (a, b) lands at (0.8a - 0.6b + 5, 0.6a + 0.8b - 0.5):
    // every corner below falls on the padding's grid.
    const auto place = [](float lift) {
        mOCS frame = mOCS::Identity();
        frame.basis.right = mVec3(0.8f, 0.6f, 0);
        frame.basis.forward = mVec3(-0.6f, 0.8f, 0);
        frame.position = mVec3(5.0f, -0.5f, lift);
        return frame;
    };
    const mBox walkableBox(mVec3(1, 1, 0), mVec3(4, 2, 1));
    const mBox colliderBox(mVec3(1, 5, 0), mVec3(4, 8, 1));
    // The triangles' corners are exactly the 8 corners of the placed box.
    const auto isPlacedBox = [](const std::vector<eTri*>& tris, const mBox& box,
                                const mOCS& frame) -> testing::AssertionResult {
        if (tris.size() != 12u)
            return testing::AssertionFailure() << tris.size() << " triangles, not 12";
        mVec3 corners[8];
        eNavMesh::GetBoxCorners(box, frame, corners);
        bool used[8] = {};
        for (const eTri* t : tris)
        {
            eNavMesh::eVert* v[3];
            t->GetVerts(v);
            for (const eNavMesh::eVert* p : v)
            {
                const mVec3* c =
                    std::find_if(corners, corners + 8, [&](const mVec3& k) { return k.ApproxEqual(p->pos, 1e-3f); });
                if (c == corners + 8)
                    return testing::AssertionFailure() << "corner (" << p->pos.x << ", " << p->pos.y << ", "
                                                       << p->pos.z << ") is not one of the placed box";
                used[c - corners] = true;
            }
        }
        if (!std::all_of(used, used + 8, [](bool u) { return u; }))
            return testing::AssertionFailure() << "a corner of the placed box is missing";
        return testing::AssertionSuccess();
    };
    const std::vector<List> both = {{1, 1, 0}, {3, 1, 0}, {1, 5, 1}, {3, 7, 1}};
    const std::vector<List> walkableOnly = {{1, 1, 0}, {3, 1, 0}, {1, 5, 3}, {3, 7, 3}};
    struct Case
    {
        const char* what;
        const std::vector<List>* lists;
        bool obstacle; // projected with the live handle onto the floor
        bool collider; // a collider box is made
    };
    const Case cases[] = {
        {"straight into the shared containers: a box of each kind", &both, false, true},
        {"straight, no collider list: the walkable box alone", &walkableOnly, false, false},
        {"an obstacle's: the collider box cut along its turned outline", &both, true, true},
        {"an obstacle's without a collider list: nothing cut", &walkableOnly, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FreshFloor();
        const FloorState floor = Floor();
        eMeshShape shape;
        build(shape, *c.lists);
        const mOCS frame = place(c.obstacle ? 0.0f : 5.0f);
        m_mesh.AddMeshShape(&m_static, &shape, frame, c.obstacle, c.obstacle ? m_handle : cHandle(), true, nullptr);
        if (c.obstacle)
        {
            EXPECT_TRUE(OwnWalkable().empty());
            EXPECT_TRUE(NavAllTriangles(*eNavMesh::s_dataCollider).empty());
            if (c.collider)
            {
                mVec3 corners[8];
                eNavMesh::GetBoxCorners(colliderBox, frame, corners);
                // The bottom face's corners, round the outline.
                const mVec3 outline[4] = {corners[0], corners[4], corners[6], corners[2]};
                EXPECT_TRUE(OutlineCutAlong(outline, 0.05f));
            }
            else
            {
                EXPECT_TRUE(FloorAsItWas(floor)) << "before the removal";
            }
        }
        else
        {
            EXPECT_TRUE(isPlacedBox(OwnWalkable(), walkableBox, frame));
            const std::vector<eTri*> collider = NavAllTriangles(*eNavMesh::s_dataCollider);
            if (c.collider)
            {
                EXPECT_TRUE(isPlacedBox(collider, colliderBox, frame));
            }
            else
            {
                EXPECT_TRUE(collider.empty());
            }
        }
        m_mesh.RemoveDynamicObject(m_handle);
        EXPECT_TRUE(FloorAsItWas(floor));
    }
}
} // namespace eNavMeshIntakeTestNs
