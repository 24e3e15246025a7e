// Navigation containers: floors merged triangle by triangle, snapping and
// rejection of degenerate corners, guarded removals with their test points
// and marks, obstacle records, and a pool that runs out part-way.
#include "core/cObject.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/nav/eNavMeshTestPoint.h"
#include "tests/support/NavMeshFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
using eVert = eNavMesh::eVert;
using eEdge = eNavMesh::eEdge;
using eTri = eNavMesh::eTri;
using eContainer = eNavMesh::eContainer;

// A snapshot of the container's sizes. The defaulted comparison lets a test check all four with
// one EXPECT_EQ.
struct NavCounts
{
    int verts, edges, tris, tree;
    bool operator==(const NavCounts&) const = default;
};

NavCounts CountsOf(const eContainer& c)
{
    // The triangles are counted by gathering them and the tree by its own count, so a triangle
    // missing from one of the two makes the numbers differ.
    return {c.verts.GetCount(), c.edges.GetCount(), static_cast<int>(NavAllTriangles(c).size()), c.triTree.GetCount()};
}

// Every triangle a walk hands over, in order.
struct NavCollectFinder
{
    std::vector<eTri*> found;
    // Returning false lets the walk go on to the next triangle.
    bool OnFound(eTri* t)
    {
        found.push_back(t);
        return false;
    }
};

// What the owner of an id does for one triangle: takes it out of the id's
// set, then out of the mesh.
void RemoveFiled(eContainer& c, eTri* t)
{
    // The entry is used without a check, so the triangle must still be filed under its id.
    auto entry = c.trisById.Find(t->id);
    entry->value.Remove(t);
    // An id whose set has become empty is dropped, so that trisById is empty once the last
    // triangle has gone.
    if (entry->value.IsEmpty())
        c.trisById.Remove(entry);
    // Comes last because it frees the triangle, whose id and address the lines above still need.
    // The pointer must not be used afterwards.
    c.RemoveTriEx(t);
}


// The lower corner lies between -1 and extent + 1, so some boxes hang over the edge of the floor
// or miss it. The sides are at most 0.3 * extent, 7.2 for an extent of 24, and the height from
// -0.5 to 0.5 encloses a floor at z = 0.
mBox RandomBox(std::mt19937& rng, float extent)
{
    std::uniform_real_distribution<float> at(-1.0f, extent + 1.0f);
    std::uniform_real_distribution<float> size(0.0f, extent * 0.3f);
    const mVec3 lo(at(rng), at(rng), -0.5f);
    mBox box;
    box.min = lo;
    box.max = mVec3(lo.x + size(rng), lo.y + size(rng), 0.5f);
    return box;
}
} // namespace

TEST(eNavMeshContainerTest, GridFloorMergesIntoOneLinkedMesh)
{
    NavPoolScope pool;
    // Taken before the container exists and compared after the inner block has destroyed it, so
    // that memory held by the container itself would count as a leak.
    const unsigned before = NavPoolScope::UsedBytes();
    {
        eContainer c;
        NavGridFloor floor;
        const std::vector<eTri*> tris = floor.AddTo(c);
        // AddTo leaves a null for each triangle that was refused; none may be refused here.
        ASSERT_EQ(std::count(tris.begin(), tris.end(), nullptr), 0);
        ASSERT_TRUE(NavCheckContainer(c));
        // 5 x 5 vertices; 20 + 20 axis edges and 16 diagonals.
        EXPECT_EQ(CountsOf(c), (NavCounts{25, 56, 32, 32}));

        // Re-adding returns the same triangle and makes nothing, also under
        // another id, which is not recorded.
        for (int k = 0; k < floor.GetTriangleCount(); ++k)
        {
            mVec3 p[3];
            floor.Corners(k, p);
            EXPECT_EQ(c.AddTri(p[0], p[1], p[2], 1, 0.0f, false), tris[static_cast<size_t>(k)]);
            EXPECT_EQ(c.AddTri(p[1], p[2], p[0], 7, 0.0f, false), tris[static_cast<size_t>(k)]) << "rotated corners";
        }
        EXPECT_EQ(CountsOf(c), (NavCounts{25, 56, 32, 32}));
        EXPECT_FALSE(c.trisById.Find(7).IsValid());
        EXPECT_EQ(tris[0]->id, 1);

        // Interior edges carry two triangles running opposite ways; border
        // edges one. Every triangle is counter-clockwise from above.
        int interior = 0;
        for (eEdge* e : c.edges)
        {
            // A border edge has both ends on the same side of the square from 0 to 4. A diagonal
            // never counts, as its ends differ in both x and y.
            const bool border = (e->pVerts[0]->pos.x == e->pVerts[1]->pos.x &&
                                 (e->pVerts[0]->pos.x == 0.0f || e->pVerts[0]->pos.x == 4.0f)) ||
                                (e->pVerts[0]->pos.y == e->pVerts[1]->pos.y &&
                                 (e->pVerts[0]->pos.y == 0.0f || e->pVerts[0]->pos.y == 4.0f));
            eTri* first = e->pFirstTri;
            ASSERT_NE(first, nullptr);
            eTri* second = first->GetNext(e);
            EXPECT_EQ(border, second == nullptr);
            if (!second)
                continue;
            ++interior;
            EXPECT_EQ(second->GetNext(e), nullptr);
            // Seen from its two triangles an edge runs in opposite directions, which holds only if
            // both are wound the same way round.
            EXPECT_NE(first->GetEdgeWinding(first->GetEdgeIndex(e)), second->GetEdgeWinding(second->GetEdgeIndex(e)));
            EXPECT_EQ(e->GetTraverseTri(first), second);
            EXPECT_EQ(e->GetTraverseTri(second), first);
        }
        // Each side of the floor has 4 border edges, so 16 of the 56 carry a single triangle and
        // 40 carry two.
        EXPECT_EQ(interior, 56 - 16);
        for (eTri* t : tris)
        {
            eVert* v[3];
            t->GetVerts(v);
            mVec3 n;
            n.MakeNormal(v[0]->pos, v[1]->pos, v[2]->pos);
            EXPECT_GT(n.z, 0.99f);
        }

        // Elements live in the navigation pool, vertices 16-byte aligned.
        for (eVert* v : c.verts)
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(v) % 16, 0u);
            EXPECT_EQ(cMemPool::GetPoolFromPtr(v), &eNavMesh::s_pool);
        }
        for (eEdge* e : c.edges)
            EXPECT_EQ(cMemPool::GetPoolFromPtr(e), &eNavMesh::s_pool);
        for (eTri* t : tris)
            EXPECT_EQ(cMemPool::GetPoolFromPtr(t), &eNavMesh::s_pool);

        // A vertex that no indexed triangle uses is invisible to the search.
        eVert* loose = c.AddVert(mVec3(9.0f, 9.0f, 0.0f), true);
        // The second call at the same place makes another vertex instead of finding the first, so
        // two loose vertices are in the container from here on.
        EXPECT_NE(c.AddVert(mVec3(9.0f, 9.0f, 0.0f), true), loose);
        // The corner (1, 1, 0) belongs to triangles in the tree, so here the existing vertex comes
        // back.
        EXPECT_EQ(c.AddVert(mVec3(1.0f, 1.0f, 0.0f), true), tris[0]->pEdges[1]->pVerts[1]);

        // Taking every triangle out empties the container and the pool.
        for (eTri* t : tris)
            RemoveFiled(c, t);
        // The two vertices left are the loose ones added above: removing triangles does not reach
        // them, and RemoveAll below has to.
        EXPECT_EQ(CountsOf(c), (NavCounts{2, 0, 0, 0}));
        EXPECT_TRUE(c.trisById.IsEmpty());
        EXPECT_TRUE(c.triTree.IsEmpty());
        c.RemoveAll();
        EXPECT_TRUE(c.verts.IsEmpty());
    }
    EXPECT_EQ(NavPoolScope::UsedBytes(), before);
}

TEST(eNavMeshContainerTest, BoxWalksFindWhatABruteForceSearchFinds)
{
    NavPoolScope pool;
    eContainer c;
    NavGridFloor floor;
    floor.n = 24;
    floor.m = 18;
    std::vector<eTri*> tris = floor.AddTo(c);
    ASSERT_EQ(std::count(tris.begin(), tris.end(), nullptr), 0);
    // A fixed seed, so that a failure can be repeated.
    std::mt19937 rng(190);
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        for (int q = 0; q < 60; ++q)
        {
            const mBox box = RandomBox(rng, 24.0f);
            // The walk through the tree is held against a plain test of the triangles, so a node
            // with wrong bounds shows as a missing triangle.
            ASSERT_EQ(NavBoxWalk(c, box), NavBruteForceBoxQuery(c, box));
        }
        ASSERT_TRUE(NavCheckContainer(c));
        // A third of what is left goes; walks split and collapse nodes.
        std::shuffle(tris.begin(), tris.end(), rng);
        // Rounded down: the 864 triangles of the floor become 576, 384, 256 and then 170 over the
        // four rounds.
        const size_t keep = tris.size() * 2 / 3;
        for (size_t i = keep; i < tris.size(); ++i)
            RemoveFiled(c, tris[i]);
        // Cuts off the pointers just freed, so that neither a later round nor the final loop
        // removes them again.
        tris.resize(keep);
        ASSERT_TRUE(NavCheckContainer(c));
    }
    for (eTri* t : tris)
        RemoveFiled(c, t);
    EXPECT_EQ(CountsOf(c), (NavCounts{0, 0, 0, 0}));
}

TEST(eNavMeshContainerTest, SnappingAndRejectionOfCorners)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float big = 2147483648.0f; // the largest 32-bit multiple, as a float
    // A corner's angle of about 0.005 and of 0.05 degrees at a.
    const float thin = std::tan(0.005f / 57.29578f) * 1000.0f;
    // At a distance of 1000 the two angles put the far corners about 0.087 and 0.87 apart, one on
    // each side of the limit being tested.
    const float narrow = std::tan(0.05f / 57.29578f) * 1000.0f;
    struct
    {
        std::string name;
        mVec3 a, b, c;
        // The step that corners are rounded to. With 0.5, a coordinate of 0.26 is 0.52 steps and
        // goes to 0.5, while 0.24 is 0.48 steps and goes to 0. With 0 there is no rounding at all.
        float tolerance;
        bool made;
        // Compared only when a triangle is made, so the refused cases leave them empty.
        mVec3 snappedA, snappedB;
    } cases[] = {
        {"halves round away from zero", mVec3(0.5f, -0.5f, 0.49f), mVec3(5.0f, 0.0f, 0.0f), mVec3(0.0f, 5.0f, 0.0f), 1.0f,
         true, mVec3(1.0f, -1.0f, 0.0f), mVec3(5.0f, 0.0f, 0.0f)},
        {"a finer tolerance", mVec3(0.26f, -0.26f, 0.24f), mVec3(5.0f, 0.0f, 0.0f), mVec3(0.0f, 5.0f, 0.0f), 0.5f, true,
         mVec3(0.5f, -0.5f, 0.0f), mVec3(5.0f, 0.0f, 0.0f)},
        {"tolerance 0 keeps the corners", mVec3(0.5f, -0.5f, 0.49f), mVec3(5.0f, 0.0f, 0.0f), mVec3(0.0f, 5.0f, 0.0f),
         0.0f, true, mVec3(0.5f, -0.5f, 0.49f), mVec3(5.0f, 0.0f, 0.0f)},
        {"far corners saturate", mVec3(1e30f, 0.0f, 0.0f), mVec3(1e30f, -1e30f, 0.0f), mVec3(0.0f, 0.0f, 0.0f), 1.0f,
         true, mVec3(big, 0.0f, 0.0f), mVec3(big, -big, 0.0f)},
        {"coincident within 1e-5", mVec3(0.0f, 0.0f, 0.0f), mVec3(0.000009f, -0.000009f, 0.000009f),
         mVec3(0.0f, 1.0f, 0.0f), 0.0f, false, {}, {}},
        {"coincident a and c", mVec3(0.0f, 0.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 0.000009f, 0.0f), 0.0f,
         false, {}, {}},
        {"2e-5 apart is two corners", mVec3(0.0f, 0.0f, 0.0f), mVec3(0.00002f, 0.0f, 0.0f), mVec3(0.0f, 1.0f, 0.0f),
         0.0f, true, mVec3(0.0f, 0.0f, 0.0f), mVec3(0.00002f, 0.0f, 0.0f)},
        {"coincident after snapping", mVec3(0.1f, 0.0f, 0.0f), mVec3(-0.1f, 0.0f, 0.0f), mVec3(0.0f, 3.0f, 0.0f), 1.0f,
         false, {}, {}},
        {"collinear, b between", mVec3(0.0f, 0.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), mVec3(2.0f, 0.0f, 0.0f), 0.0f,
         false, {}, {}},
        {"collinear, c between", mVec3(0.0f, 0.0f, 0.0f), mVec3(2.0f, 0.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), 0.0f,
         false, {}, {}},
        {"thin angle at a", mVec3(0.0f, 0.0f, 0.0f), mVec3(1000.0f, 0.0f, 0.0f), mVec3(1000.0f, thin, 0.0f), 0.0f,
         false, {}, {}},
        {"thin angle at b", mVec3(1000.0f, thin, 0.0f), mVec3(0.0f, 0.0f, 0.0f), mVec3(1000.0f, 0.0f, 0.0f), 0.0f,
         false, {}, {}},
        {"a thin angle at c is not tested", mVec3(1000.0f, 0.0f, 0.0f), mVec3(1000.0f, thin, 0.0f),
         mVec3(0.0f, 0.0f, 0.0f), 0.0f, true, mVec3(1000.0f, 0.0f, 0.0f), mVec3(1000.0f, thin, 0.0f)},
        {"a narrow angle at a is kept", mVec3(0.0f, 0.0f, 0.0f), mVec3(1000.0f, 0.0f, 0.0f),
         mVec3(1000.0f, narrow, 0.0f), 0.0f, true, mVec3(0.0f, 0.0f, 0.0f), mVec3(1000.0f, 0.0f, 0.0f)},
        {"NaN corner", mVec3(nan, 0.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 1.0f, 0.0f), 0.0f, false, {}, {}},
        {"NaN corner with snapping", mVec3(0.0f, 0.0f, 0.0f), mVec3(1.0f, nan, 0.0f), mVec3(0.0f, 1.0f, 0.0f), 1.0f,
         false, {}, {}},
        {"infinite corner", mVec3(0.0f, 0.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, -inf), 0.0f, false, {},
         {}},
        {"infinite corner with snapping", mVec3(inf, 0.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 1.0f, 0.0f), 1.0f,
         false, {}, {}},
        {"NaN tolerance", mVec3(0.0f, 0.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 1.0f, 0.0f), nan, false, {}, {}},
    };
    NavPoolScope pool;
    for (const auto& tc : cases)
    {
        SCOPED_TRACE(tc.name);
        eContainer c;
        // A triangle elsewhere that must stay as it is.
        ASSERT_NE(c.AddTri(mVec3(-10.0f, -10.0f, 0.0f), mVec3(-9.0f, -10.0f, 0.0f), mVec3(-9.0f, -9.0f, 0.0f), 1,
                           0.0f, false),
                  nullptr);
        // Taken after the first triangle is in, so that a refused call must leave exactly this
        // state behind.
        const NavCounts counts = CountsOf(c);
        const unsigned used = NavPoolScope::UsedBytes();
        eTri* t = c.AddTri(tc.a, tc.b, tc.c, 2, tc.tolerance, false);
        EXPECT_EQ(t != nullptr, tc.made);
        EXPECT_TRUE(NavCheckContainer(c));
        if (t)
        {
            // GetVerts gives the corners in the order they were passed, so v[0] belongs to a and
            // v[1] to b.
            eVert* v[3];
            t->GetVerts(v);
            EXPECT_EQ(v[0]->pos, tc.snappedA);
            EXPECT_EQ(v[1]->pos, tc.snappedB);
        }
        else
        {
            EXPECT_EQ(CountsOf(c), counts);
            // The corners are refused as a whole: no vertex or edge made on the way may stay in
            // the pool.
            EXPECT_EQ(NavPoolScope::UsedBytes(), used);
        }
        c.RemoveAll();
    }
}

TEST(eNavMeshContainerTest, RefusedRemovalsLeaveTestPointsAndMarks)
{
    NavPoolScope pool;
    // The list of test points is static and may hold entries from before, so it is emptied first.
    eNavMesh::s_nTestPoints = 0;
    eContainer c;
    NavGridFloor floor;
    floor.n = 5;
    std::vector<eTri*> tris = floor.AddTo(c);
    const NavCounts counts = CountsOf(c);

    // 20 vertices still in use: the first 16 refusals are kept in order.
    std::vector<eVert*> used(c.verts.begin(), c.verts.end());
    ASSERT_GE(used.size(), 20u);
    // Each vertex still has edges, so the call leaves it in place and only records a test point.
    // That is why its position can be read again below.
    for (size_t i = 0; i < 20; ++i)
        c.RemoveVert(used[i]);
    // Twenty refusals meet a list of 16: the last four are dropped and do not overwrite earlier
    // entries.
    ASSERT_EQ(eNavMesh::s_nTestPoints, eNavMesh::kMaxTestPoints);
    for (int i = 0; i < eNavMesh::kMaxTestPoints; ++i)
    {
        const eNavMesh::eTestPoint& p = eNavMesh::s_testPoints[i];
        EXPECT_EQ(p.a, used[static_cast<size_t>(i)]->pos) << i;
        EXPECT_EQ(p.b, mVec3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(p.color.GetARGB(), 0xFFFF0000u);
        EXPECT_EQ(p.isEdge, 0);
    }

    // A linked edge is kept and leaves a segment at its ends as they are
    // now; the segment stays where it was when the mesh changes.
    eNavMesh::s_nTestPoints = 0;
    eEdge* e = tris[0]->pEdges[0];
    // Copied before the vertex is moved, since the test point has to match the old position.
    const mVec3 from = e->pVerts[0]->pos;
    const mVec3 to = e->pVerts[1]->pos;
    c.RemoveEdge(e);
    ASSERT_EQ(eNavMesh::s_nTestPoints, 1);
    // Moves the end that was just recorded. A test point that held a pointer to the vertex would
    // now show the new position.
    e->pVerts[0]->pos = mVec3(-3.0f, -3.0f, -3.0f);
    RemoveFiled(c, tris[0]);
    // The triangle has been freed, so its pointer must leave the list before the final loop.
    tris.erase(tris.begin());
    EXPECT_EQ(eNavMesh::s_testPoints[0].a, from);
    EXPECT_EQ(eNavMesh::s_testPoints[0].b, to);
    EXPECT_EQ(eNavMesh::s_testPoints[0].isEdge, 1);

    // A triangle that shares an edge list, or has no id entry, gets the
    // mark; marking twice changes nothing.
    eTri* linked = tris[0];
    ASSERT_TRUE(linked->IsLinked());
    const uint8_t flags = linked->flags;
    c.RemoveTri(linked);
    // The mark is added to the flags already there, so the other bits have to survive.
    EXPECT_EQ(linked->flags, flags | eTri::kTestMark);
    eNavMesh::AddTestTri(linked);
    EXPECT_EQ(linked->flags, flags | eTri::kTestMark);
    // One fewer than at the start because of tris[0], removed above. The refused removal has taken
    // nothing.
    EXPECT_EQ(CountsOf(c).tris, counts.tris - 1);
    EXPECT_TRUE(c.triTree.Contains(eNavMesh::eAABBObject(linked)));

    for (eTri* t : tris)
        RemoveFiled(c, t);
    EXPECT_EQ(CountsOf(c), (NavCounts{0, 0, 0, 0}));
    EXPECT_EQ(eNavMesh::s_nTestPoints, 1) << "the owner's removal refuses nothing";
    eNavMesh::s_nTestPoints = 0;
}

TEST(eNavMeshContainerTest, GuardedTriangleRemovalFreesAnUnlinkedTriangle)
{
    NavPoolScope pool;
    eContainer c;
    eTri* t = c.AddTri(mVec3(0.0f, 0.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 1.0f, 0.0f), 3, 0.0f, false);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->IsLinked()) << "the only triangle on each of its edges";
    // Noted now because the triangle is freed below, while its edges remain to be taken down one
    // by one.
    eEdge* edges[3] = {t->pEdges[0], t->pEdges[1], t->pEdges[2]};
    for (eEdge* e : edges)
        e->RemoveTri(t);
    // With no edge listing the triangle any more, the guarded removal goes through and clears both
    // the id record and the tree entry.
    c.RemoveTri(t);
    EXPECT_TRUE(c.trisById.IsEmpty());
    EXPECT_TRUE(c.triTree.IsEmpty());
    // The edges are still listed at their vertices: the caller unlinks
    // them first.
    for (eEdge* e : edges)
    {
        e->pVerts[0]->RemoveEdge(e);
        e->pVerts[1]->RemoveEdge(e);
        // Accepted now that neither the vertices nor a triangle refer to the edge; while it was
        // linked it would have been kept and recorded as a test point.
        c.RemoveEdge(e);
    }
    // A copy of the list, because RemoveVert takes elements out of the container's own list while
    // the loop runs.
    std::vector<eVert*> verts(c.verts.begin(), c.verts.end());
    for (eVert* v : verts)
        c.RemoveVert(v);
    EXPECT_EQ(CountsOf(c), (NavCounts{0, 0, 0, 0}));
    EXPECT_TRUE(NavCheckContainer(c));
}

TEST(eNavMeshContainerTest, ObstacleRecordsReleaseOnlyWhatNoOtherObstacleHolds)
{
    NavPoolScope pool;
    eContainer c;
    NavGridFloor floor;
    floor.n = 2;
    floor.m = 2;
    floor.AddTo(c);
    // Three edges on different sides of the 2 x 2 floor. Neither of the other two has an end in
    // common with this one, so they can appear among the touched edges only by mistake.
    eEdge* only = NavEdgeBetween(c, mVec3(0.0f, 0.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f));
    eEdge* shared = NavEdgeBetween(c, mVec3(1.0f, 2.0f, 0.0f), mVec3(2.0f, 2.0f, 0.0f));
    eEdge* fixed = NavEdgeBetween(c, mVec3(2.0f, 0.0f, 0.0f), mVec3(2.0f, 1.0f, 0.0f));
    ASSERT_TRUE(only && shared && fixed);
    // Made from bare numbers with no object behind them, which this overload accepts. One has the
    // top bit set and the other does not.
    const cHandle h1 = cHandle::FromValue(0x80000011u);
    const cHandle h2 = cHandle::FromValue(0x00000022u);
    for (eEdge* e : {only, shared, fixed})
    {
        e->SetConstrained(true);
        c.AddDynamicObject(e, h1);
        // The second call is a repeat: the record for h1 must end up with 3 edges, not 6.
        c.AddDynamicObject(e, h1);
    }
    // An edge that is also constrained statically stays constrained after its last obstacle has
    // gone.
    fixed->SetConstrainedStatic(true);
    c.AddDynamicObject(shared, h2);
    ASSERT_TRUE(NavCheckContainer(c));
    EXPECT_EQ(c.edgesByObject.Find(h1)->value.GetCount(), 3);

    eContainer::tEdgeSet touched;
    c.RemoveDynamicObject(h1, touched);
    EXPECT_TRUE(NavCheckContainer(c));
    EXPECT_FALSE(c.edgesByObject.Find(h1).IsValid());
    EXPECT_FALSE(only->IsConstrained());
    EXPECT_TRUE(shared->IsConstrained()) << "the other obstacle still holds it";
    EXPECT_TRUE(shared->dynamicObjects.Contains(h2));
    EXPECT_TRUE(fixed->IsConstrained()) << "the region's data holds it";
    EXPECT_TRUE(fixed->dynamicObjects.IsEmpty());
    // Touched: the edges at the released edge's two ends, itself included.
    std::set<eEdge*> expected;
    // Builds the expected set by following the edge list of each end. The released edge is met
    // from both ends, and the set keeps it once.
    for (eVert* end : only->pVerts)
        for (eEdge* e = end->pFirstEdge; e; e = e->GetNext(end))
            expected.insert(e);
    EXPECT_EQ(std::set<eEdge*>(touched.begin(), touched.end()), expected);
    EXPECT_TRUE(expected.count(only));
    EXPECT_FALSE(touched.Contains(shared));
    EXPECT_FALSE(touched.Contains(fixed));

    touched.RemoveAll();
    // The record for h1 has gone, so this call takes the path for an object that is not known.
    c.RemoveDynamicObject(h1, touched);
    EXPECT_TRUE(touched.IsEmpty()) << "an unknown object changes nothing";
    c.RemoveDynamicObject(h2, touched);
    // With h2 gone nothing holds the edge any longer, so it is released and reported only now.
    EXPECT_FALSE(shared->IsConstrained());
    EXPECT_TRUE(touched.Contains(shared));
    EXPECT_TRUE(c.edgesByObject.IsEmpty());
    c.RemoveAll();
}

// With the pool used up an obstacle record cannot be made: the edge does not
// name the obstacle either, so that releasing it finds everything it holds.
// Once there is room again the same call records it both ways.
TEST(eNavMeshContainerTest, AnObstacleRecordThatCannotBeMadeLeavesTheEdgeUnmarked)
{
    constexpr unsigned kPoolBytes = 65536;
    NavPoolScope pool(kPoolBytes);
    eContainer c;
    ASSERT_NE(c.AddTri(mVec3(0.0f, 0.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 1.0f, 0.0f), 1, 0.0f, false),
              nullptr);
    eEdge* e = *c.edges.First();
    e->SetConstrained(true);
    const cHandle h = cHandle::FromValue(0x00000033u);
    cMemAllocator* allocator = eNavMesh::s_pool.GetAllocator();
    std::vector<void*> held;
    // Takes the largest pieces first and halves the size each time one is refused. When 4 bytes
    // can no longer be had, nothing is left for a record.
    for (unsigned size = kPoolBytes; size >= 4; size /= 2)
        while (void* p = allocator->Malloc(size, 4, nullptr, 0))
            held.push_back(p);
    // The record is kept in two places, on the edge and under the object. A failure must leave
    // neither, because a release starts from the object's list and would miss an edge marked
    // alone.
    EXPECT_FALSE(c.AddDynamicObject(e, h));
    EXPECT_FALSE(e->dynamicObjects.Contains(h));
    EXPECT_FALSE(c.edgesByObject.Find(h).IsValid());
    EXPECT_TRUE(NavCheckContainer(c));
    for (void* p : held)
        allocator->Free(p);
    EXPECT_TRUE(c.AddDynamicObject(e, h));
    // A repeat counts as success: true means that the edge has the obstacle, not that something
    // was added.
    EXPECT_TRUE(c.AddDynamicObject(e, h)) << "an edge that has it already";
    EXPECT_TRUE(e->dynamicObjects.Contains(h));
    ASSERT_TRUE(c.edgesByObject.Find(h).IsValid());
    EXPECT_TRUE(c.edgesByObject.Find(h)->value.Contains(e));
    EXPECT_TRUE(NavCheckContainer(c));
    c.RemoveAll();
}

TEST(eNavMeshContainerTest, ObstacleListsSkipHandlesOfNoLiveObject)
{
    NavPoolScope pool;
    cObject live;
    cObject gone;
    ASSERT_TRUE(cManager::Add(&live));
    ASSERT_TRUE(cManager::Add(&gone));
    // Both handles are made while their objects are registered, so goneHandle is a handle that was
    // good once and not merely an empty one.
    const cHandle liveHandle(&live);
    const cHandle goneHandle(&gone);
    cManager::Remove(&gone);
    {
        eContainer c;
        ASSERT_NE(c.AddTri(mVec3(0.0f, 0.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 1.0f, 0.0f), 1, 0.0f, false),
                  nullptr);
        eEdge* e0 = *c.edges.First();
        // One handle of each sort: empty, stale and live. Only the live one may be recorded.
        eContainer::tHandleSet set;
        set.Add(cHandle());
        set.Add(goneHandle);
        set.Add(liveHandle);
        c.AddDynamicObject(e0, set);
        EXPECT_EQ(e0->dynamicObjects.GetCount(), 1);
        EXPECT_TRUE(e0->dynamicObjects.Contains(liveHandle));

        eEdge* e1 = *++c.edges.First();
        // The same three sorts through the vector overload, in another order, with the live one
        // between the two to be skipped.
        eContainer::tHandleVector vector;
        ASSERT_TRUE(vector.Append(goneHandle));
        ASSERT_TRUE(vector.Append(liveHandle));
        ASSERT_TRUE(vector.Append(cHandle()));
        c.AddDynamicObject(e1, vector);
        EXPECT_EQ(e1->dynamicObjects.GetCount(), 1);
        EXPECT_EQ(c.edgesByObject.GetCount(), 1);
        // Both edges are filed under the one live object, so there is a single record holding 2
        // edges.
        EXPECT_EQ(c.edgesByObject.Find(liveHandle)->value.GetCount(), 2);
        EXPECT_TRUE(NavCheckContainer(c));
        c.RemoveAll();
        EXPECT_TRUE(c.edgesByObject.IsEmpty()) << "records of freed edges go with them";
    }
    // The object is a local and has to leave the manager before it is destroyed.
    cManager::Remove(&live);
}

// A pool of a few kilobytes runs out part-way through a floor, at every
// allocation in turn as the room left grows by small steps: whatever the
// call that ran out had made is freed again, the triangles made are whole,
// the bookkeeping holds and nothing leaks.
TEST(eNavMeshContainerTest, ExhaustedPoolRefusesCleanly)
{
    constexpr unsigned kPoolBytes = 32768;
    int runsThatRanOut = 0;
    // Steps of 16 bytes move the point of failure along from one allocation to a later one. The
    // loop normally ends at the break below, once the whole floor fits.
    for (unsigned room = 256; room <= kPoolBytes - 1024; room += 16)
    {
        SCOPED_TRACE(room);
        NavPoolScope pool(kPoolBytes);
        // The filler leaves about room bytes free.
        cMemAllocator* allocator = eNavMesh::s_pool.GetAllocator();
        void* filler = allocator->Malloc(kPoolBytes - room, 4, nullptr, 0);
        ASSERT_NE(filler, nullptr);
        // Includes the filler, so the check after the inner block sees only what the container
        // failed to give back.
        const unsigned before = NavPoolScope::UsedBytes();
        {
            eContainer c;
            NavGridFloor floor;
            floor.n = 6;
            floor.m = 6;
            const std::vector<eTri*> tris = floor.AddTo(c);
            // No null means that this run had room for every triangle. It cleans up and ends the
            // loop, since larger rooms would only repeat it.
            if (std::count(tris.begin(), tris.end(), nullptr) == 0)
            {
                allocator->Free(filler);
                for (eTri* t : tris)
                    RemoveFiled(c, t);
                break;
            }
            ++runsThatRanOut;
            ASSERT_TRUE(NavCheckContainer(c));
            // Exactly the vertices and edges of the triangles made are kept.
            std::set<eVert*> verts;
            std::set<eEdge*> edges;
            for (eTri* t : tris)
            {
                if (!t)
                    continue;
                eVert* v[3];
                t->GetVerts(v);
                verts.insert(v, v + 3);
                edges.insert(t->pEdges, t->pEdges + 3);
            }
            // The sets hold what the finished triangles use. A larger count in the container would
            // be a vertex or an edge left over from a call that failed.
            ASSERT_EQ(c.verts.GetCount(), static_cast<int>(verts.size()));
            ASSERT_EQ(c.edges.GetCount(), static_cast<int>(edges.size()));
            // The container still answers: every triangle made is found
            // again by its corners, and a box walk over the floor hands
            // over exactly the triangles made.
            std::set<eTri*> made;
            for (eTri* t : tris)
            {
                if (!t)
                    continue;
                made.insert(t);
                eVert* v[3];
                t->GetVerts(v);
                // The triangle exists already, so the call has to find it in the tree and return
                // it, although the pool has just run out.
                ASSERT_EQ(c.AddTri(v[0]->pos, v[1]->pos, v[2]->pos, t->id, 0.0f, false), t);
            }
            NavCollectFinder all;
            mBox everywhere;
            everywhere.min = mVec3(-1.0f, -1.0f, -1.0f);
            // One unit wider than the 6 x 6 floor on each side, so that no triangle is missed for
            // lying on the edge of the box.
            everywhere.max = mVec3(7.0f, 7.0f, 1.0f);
            c.Iterate(eNavMesh::eAABBBoxCuller(everywhere), all);
            ASSERT_EQ(std::set<eTri*>(all.found.begin(), all.found.end()), made);
            // The set above would hide a triangle that was handed over twice; the plain count does
            // not.
            ASSERT_EQ(all.found.size(), made.size());
            for (eTri* t : tris)
                if (t)
                    RemoveFiled(c, t);
            ASSERT_EQ(CountsOf(c), (NavCounts{0, 0, 0, 0}));
        }
        // Checked after the container is destroyed and before the filler is freed, as the number
        // it is compared with counts the filler.
        ASSERT_EQ(NavPoolScope::UsedBytes(), before);
        allocator->Free(filler);
    }
    // Guards the test itself. More than 200 failing runs means that the floor still did not fit at
    // 256 + 200 * 16 = 3456 bytes, so many different allocations have been the one to fail.
    EXPECT_GT(runsThatRanOut, 200);
}
