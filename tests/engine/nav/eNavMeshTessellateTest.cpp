// Cutting obstacle segments into a walkable floor: where segment ends are
// classified and snapped, each pair of end classes, splits of edges and
// triangles, segments along edges that are constrained already, releasing
// an obstacle again, and a pool that runs out in the middle of a split.
// Sets are ordered by address, so results are checked by their properties
// (the constrained edge, its obstacles, validity, the Delaunay property and
// counts), never as one exact triangulation.
#include "core/cList.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cObject.h"
#include "engine/nav/eNavMeshTestPoint.h"
#include "tests/support/NavMeshFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
using eVert = eNavMesh::eVert;
using eEdge = eNavMesh::eEdge;
using eTri = eNavMesh::eTri;
using eContainer = eNavMesh::eContainer;
using eRawEdge = eNavMesh::eRawEdge;

struct CutCounts
{
    int verts, edges, tris;
    bool operator==(const CutCounts&) const = default;
};

CutCounts CutCountsOf(const eContainer& c)
{
    return {c.verts.GetCount(), c.edges.GetCount(), static_cast<int>(NavAllTriangles(c).size())};
}

// Takes every free byte of the allocator, largest pieces first (from
// poolBytes down), then gives back the smallest pieces until room bytes are
// free: what the next allocations find. Release gives the rest back.
class PoolHeldBut
{
public:
    PoolHeldBut(cMemAllocator* allocator, unsigned poolBytes, unsigned room) : m_allocator(allocator)
    {
        for (unsigned size = poolBytes; size >= 8; size /= 2)
            while (void* p = allocator->Malloc(size, 8, nullptr, 0))
                m_held.emplace_back(p, size);
        unsigned given = 0;
        while (given < room && !m_held.empty())
        {
            given += m_held.back().second;
            allocator->Free(m_held.back().first);
            m_held.pop_back();
        }
    }
    ~PoolHeldBut() { Release(); }
    void Release()
    {
        for (const auto& piece : m_held)
            m_allocator->Free(piece.first);
        m_held.clear();
    }

private:
    cMemAllocator* m_allocator;
    std::vector<std::pair<void*, unsigned>> m_held;
};

// Obstacles that are live objects, so that their handles resolve.
struct LiveObstacles
{
    cObject objects[3];
    cHandle h[3];
    LiveObstacles()
    {
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(cManager::Add(&objects[i]));
            h[i] = cHandle(&objects[i]);
        }
    }
    ~LiveObstacles()
    {
        for (cObject& o : objects)
            cManager::Remove(&o);
    }
};

// A 2 x 2 floor of squares of 4 units. Its first triangle, (0,0) (4,0)
// (4,4), has vertices 0, 1, 2 in that order, a border edge in slot 0, in
// slot 1 the edge to the next square and in slot 2 the square's diagonal.
struct BigFloor
{
    NavGridFloor floor;
    eTri* first = nullptr;
    explicit BigFloor(eContainer& c, bool alternate = false)
    {
        floor.n = 2;
        floor.m = 2;
        floor.cell = 4.0f;
        floor.alternateIds = alternate;
        first = floor.AddTo(c)[0];
    }
};

// The triangle of the container that holds the point (on its plane z = 0).
eTri* TriAt(const eContainer& c, const mVec3& p)
{
    for (eTri* t : NavAllTriangles(c))
        if (t->Contains(p, 0.0f))
            return t;
    return nullptr;
}

bool RecordsEdge(const eContainer& c, cHandle h, eEdge* e)
{
    auto entry = c.edgesByObject.Find(h);
    return entry.IsValid() && entry->value.Contains(e);
}

// The corners of every triangle whose normal points down, or "".
std::string TurnedOver(const eContainer& c)
{
    std::string found;
    for (eTri* t : NavAllTriangles(c))
    {
        eVert* v[3];
        t->GetVerts(v);
        mVec3 n;
        n.MakeNormal(v[0]->pos, v[1]->pos, v[2]->pos);
        if (n.z > 0.0f)
            continue;
        for (const eVert* x : v)
            found += "(" + std::to_string(x->pos.x) + ", " + std::to_string(x->pos.y) + ") ";
        found += "\n";
    }
    return found;
}

int TestPointsOfColour(uint32_t colour, int from)
{
    int n = 0;
    for (int i = from; i < eNavMesh::s_nTestPoints; ++i)
        n += eNavMesh::s_testPoints[i].color.GetARGB() == colour ? 1 : 0;
    return n;
}
} // namespace

TEST(eNavMeshTessellateTest, ClassifiesAndSnapsSegmentEnds)
{
    struct Case
    {
        const char* name;
        mVec3 point;
        bool constrainSlot1;
        unsigned cls;
        mVec3 snapped;
    };
    const Case cases[] = {
        {"0.04 from vertex 1 snaps to it", mVec3(3.96f, 0.0f, 0.0f), false, eNavMesh::kClassVert1, mVec3(4, 0, 0)},
        {"0.04 from vertex 2, inside", mVec3(3.98f, 3.965f, 0.0f), false, eNavMesh::kClassVert2, mVec3(4, 4, 0)},
        {"0.06 from vertex 1 lands on the border edge", mVec3(3.94f, 0.0f, 0.0f), false, 0x10,
         mVec3(3.94f, 0.0f, 0.0f)},
        {"0.06 from vertex 0 on the diagonal stays inside", mVec3(0.05f, 0.0164f, 0.0f), false, 0x10,
         mVec3(0.05f, 0.0f, 0.0f)},
        {"0.01 from the interior edge is inside", mVec3(3.99f, 2.0f, 0.0f), false, eNavMesh::kClassInside,
         mVec3(3.99f, 2.0f, 0.0f)},
        {"0.01 from a constrained edge snaps onto it", mVec3(3.99f, 2.0f, 0.0f), true, 0x20, mVec3(4, 2, 0)},
        {"0.0005 from the interior edge snaps onto it", mVec3(3.9995f, 2.0f, 0.0f), false, 0x20, mVec3(4, 2, 0)},
        {"0.01 from the border snaps onto it", mVec3(2.0f, 0.01f, 0.0f), false, 0x10, mVec3(2, 0, 0)},
        {"0.03 outside the border snaps onto it", mVec3(2.0f, -0.03f, 0.0f), false, 0x10, mVec3(2, 0, 0)},
        {"well inside", mVec3(3.0f, 1.0f, 0.0f), false, eNavMesh::kClassInside, mVec3(3, 1, 0)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        NavPoolScope pool;
        eContainer c;
        BigFloor big(c);
        ASSERT_NE(big.first, nullptr);
        if (k.constrainSlot1)
            big.first->pEdges[1]->SetConstrained(true);
        mVec3 snapped;
        EXPECT_EQ(eNavMesh::TessellateClassify(big.first, k.point, &snapped), k.cls);
        EXPECT_TRUE(snapped.ApproxEqual(k.snapped, 1e-5f)) << snapped.x << "," << snapped.y;
        c.RemoveAll();
    }
}

// Every pair of end classes on one triangle of a floor, both ways round: the
// constrained edge joins the snapped ends and names the obstacle, and the
// mesh is whole and Delaunay.
TEST(eNavMeshTessellateTest, EachPairOfEndClassesCutsOneConstrainedEdge)
{
    struct Case
    {
        const char* name;
        mVec3 start, end;
        bool result;
    };
    const Case cases[] = {
        {"vertex to vertex along the border", mVec3(0, 0, 0), mVec3(4, 0, 0), false},
        {"vertex to vertex along the diagonal", mVec3(4, 4, 0), mVec3(0, 0, 0), false},
        {"vertex to edge", mVec3(0, 0, 0), mVec3(4, 2, 0), true},
        {"vertex to its own edge", mVec3(0, 0, 0), mVec3(1.5f, 0, 0), true},
        {"vertex to inside", mVec3(0, 0, 0), mVec3(3, 1, 0), true},
        {"edge to edge", mVec3(2, 0, 0), mVec3(4, 2, 0), true},
        {"edge to inside", mVec3(2, 0, 0), mVec3(3, 1, 0), true},
        {"inside to inside", mVec3(2.5f, 0.5f, 0), mVec3(3.5f, 2, 0), true},
        {"edge to vertex", mVec3(4, 2, 0), mVec3(0, 0, 0), true},
        {"inside to vertex", mVec3(3, 1, 0), mVec3(0, 0, 0), true},
        {"inside to edge", mVec3(3, 1, 0), mVec3(2, 0, 0), true},
        {"inside to inside, end on a new spoke", mVec3(3, 1, 0), mVec3(3.5f, 0.5f, 0), true},
        {"inside to near a corner", mVec3(3, 1, 0), mVec3(3.97f, 3.96f, 0), true},
    };
    LiveObstacles obstacles;
    for (const bool alternate : {false, true})
    {
        for (const Case& k : cases)
        {
            SCOPED_TRACE(testing::Message() << k.name << (alternate ? ", owners alternate" : ""));
            NavPoolScope pool;
            eContainer c;
            BigFloor big(c, alternate);
            mVec3 a, b;
            const unsigned ca = eNavMesh::TessellateClassify(big.first, k.start, &a);
            const unsigned cb = eNavMesh::TessellateClassify(big.first, k.end, &b);
            const int testPoints = eNavMesh::s_nTestPoints;
            EXPECT_EQ(eNavMesh::Tessellate(big.first, eRawEdge{a, b}, ca, cb, c, true, obstacles.h[0]), k.result);
            EXPECT_EQ(eNavMesh::s_nTestPoints, testPoints);
            eEdge* cut = NavEdgeBetween(c, a, b);
            ASSERT_NE(cut, nullptr);
            EXPECT_TRUE(cut->IsConstrained());
            EXPECT_FALSE(cut->IsConstrainedStatic());
            EXPECT_TRUE(cut->dynamicObjects.Contains(obstacles.h[0]));
            EXPECT_TRUE(RecordsEdge(c, obstacles.h[0], cut));
            EXPECT_EQ(c.edgesByObject.Find(obstacles.h[0])->value.GetCount(), 1);
            EXPECT_TRUE(NavCheckContainer(c));
            EXPECT_TRUE(NavCheckDelaunay(c));
            for (eTri* t : NavAllTriangles(c))
                EXPECT_FALSE(t->flags & eTri::kTestMark);
            c.RemoveAll();
        }
    }
}

TEST(eNavMeshTessellateTest, TheRegionsOwnConstraintIsStatic)
{
    NavPoolScope pool;
    eContainer c;
    BigFloor big(c);
    mVec3 a, b;
    const unsigned ca = eNavMesh::TessellateClassify(big.first, mVec3(2.5f, 0.5f, 0), &a);
    const unsigned cb = eNavMesh::TessellateClassify(big.first, mVec3(3.5f, 2, 0), &b);
    EXPECT_TRUE(eNavMesh::Tessellate(big.first, eRawEdge{a, b}, ca, cb, c, false, cHandle()));
    eEdge* cut = NavEdgeBetween(c, a, b);
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(cut->IsConstrained() && cut->IsConstrainedStatic());
    EXPECT_TRUE(cut->dynamicObjects.IsEmpty());
    EXPECT_TRUE(c.edgesByObject.IsEmpty());
    // The same segment again changes nothing.
    eTri* t = TriAt(c, mVec3(3.0f, 1.2f, 0.0f));
    ASSERT_NE(t, nullptr);
    const CutCounts counts = CutCountsOf(c);
    const unsigned ca2 = eNavMesh::TessellateClassify(t, a, &a);
    const unsigned cb2 = eNavMesh::TessellateClassify(t, b, &b);
    EXPECT_FALSE(eNavMesh::Tessellate(t, eRawEdge{a, b}, ca2, cb2, c, false, cHandle()));
    EXPECT_EQ(CutCountsOf(c), counts);
    c.RemoveAll();
}

// A segment along an edge: when this obstacle constrains the edge already
// nothing changes; an edge held by another obstacle gains this one.
TEST(eNavMeshTessellateTest, SegmentsAlongConstrainedEdges)
{
    struct Case
    {
        const char* name;
        mVec3 start, end;
        bool byThisObstacle;
        bool result;
        bool split;
    };
    const Case cases[] = {
        {"vertex to vertex, this obstacle", mVec3(0, 0, 0), mVec3(4, 0, 0), true, false, false},
        {"vertex to vertex, another obstacle", mVec3(0, 0, 0), mVec3(4, 0, 0), false, false, false},
        {"vertex to its edge, this obstacle", mVec3(0, 0, 0), mVec3(2, 0, 0), true, false, false},
        {"vertex to its edge, another obstacle", mVec3(0, 0, 0), mVec3(2, 0, 0), false, true, true},
        {"edge to the same edge, this obstacle", mVec3(1, 0, 0), mVec3(3, 0, 0), true, false, false},
        {"edge to the same edge, another obstacle", mVec3(1, 0, 0), mVec3(3, 0, 0), false, true, true},
    };
    LiveObstacles obstacles;
    const cHandle mine = obstacles.h[0];
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        NavPoolScope pool;
        eContainer c;
        BigFloor big(c);
        eEdge* border = big.first->pEdges[0];
        border->SetConstrained(true);
        c.AddDynamicObject(border, k.byThisObstacle ? mine : obstacles.h[1]);
        const CutCounts counts = CutCountsOf(c);
        mVec3 a, b;
        const unsigned ca = eNavMesh::TessellateClassify(big.first, k.start, &a);
        const unsigned cb = eNavMesh::TessellateClassify(big.first, k.end, &b);
        EXPECT_EQ(eNavMesh::Tessellate(big.first, eRawEdge{a, b}, ca, cb, c, true, mine), k.result);
        EXPECT_EQ(CutCountsOf(c) == counts, !k.split);
        // Without a split the old edge is the one along the segment.
        eEdge* cut = k.split ? NavEdgeBetween(c, a, b) : border;
        ASSERT_NE(cut, nullptr);
        EXPECT_TRUE(cut->IsConstrained());
        EXPECT_TRUE(cut->dynamicObjects.Contains(mine));
        EXPECT_EQ(cut->dynamicObjects.Contains(obstacles.h[1]), !k.byThisObstacle);
        EXPECT_TRUE(RecordsEdge(c, mine, cut));
        // Every piece of the old border keeps the other obstacle.
        for (eEdge* e : c.edges)
        {
            const bool onOldBorder = e->pVerts[0]->pos.y == 0.0f && e->pVerts[1]->pos.y == 0.0f &&
                                     e->pVerts[0]->pos.x < 4.5f && e->pVerts[1]->pos.x < 4.5f;
            if (onOldBorder && !k.byThisObstacle)
            {
                EXPECT_TRUE(e->dynamicObjects.Contains(obstacles.h[1]));
            }
        }
        EXPECT_TRUE(NavCheckContainer(c));
        c.RemoveAll();
    }
}

TEST(eNavMeshTessellateTest, SplitEdgeKeepsItsConstraintAndObstaclesOnBothHalves)
{
    LiveObstacles obstacles;
    cObject gone;
    ASSERT_TRUE(cManager::Add(&gone));
    const cHandle goneHandle(&gone);
    NavPoolScope pool;
    eContainer c;
    BigFloor big(c, true);
    eEdge* e = big.first->pEdges[1]; // (4,0) - (4,4), between two owners
    e->flags |= eEdge::kConstrained | eEdge::kConstrainedStatic;
    c.AddDynamicObject(e, obstacles.h[0]);
    c.AddDynamicObject(e, obstacles.h[1]);
    c.AddDynamicObject(e, goneHandle);
    cManager::Remove(&gone);
    eEdge* half = nullptr;
    eVert* v = eNavMesh::TessellateOnEdge(e, mVec3(4, 1.5f, 0), c, nullptr, &half);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(v->pos, mVec3(4, 1.5f, 0));
    EXPECT_TRUE(e->Contains(v) && half->Contains(v));
    for (eEdge* x : {e, half})
    {
        EXPECT_TRUE(x->IsConstrained() && x->IsConstrainedStatic());
        EXPECT_TRUE(x->dynamicObjects.Contains(obstacles.h[0]));
        EXPECT_TRUE(x->dynamicObjects.Contains(obstacles.h[1]));
        EXPECT_TRUE(RecordsEdge(c, obstacles.h[0], x));
    }
    EXPECT_FALSE(half->dynamicObjects.Contains(goneHandle)) << "only live obstacles are copied";
    // Both triangles on the edge were split, each keeping its owner.
    EXPECT_EQ(CutCountsOf(c), (CutCounts{10, 19, 10}));
    std::vector<int> ids;
    for (eTri* t : NavAllTriangles(c))
        ids.push_back(t->id);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1), 5);
    EXPECT_TRUE(NavCheckContainer(c));
    EXPECT_TRUE(NavCheckDelaunay(c));
    c.RemoveAll();
}

TEST(eNavMeshTessellateTest, SplitsAtAnExistingVertexAreRefusedWithoutChange)
{
    NavPoolScope pool;
    eContainer c;
    BigFloor big(c);
    const CutCounts counts = CutCountsOf(c);
    eEdge* e = big.first->pEdges[0];
    const int from = eNavMesh::s_nTestPoints;
    eEdge* half = nullptr;
    EXPECT_EQ(eNavMesh::TessellateOnEdge(e, mVec3(0.000005f, 0.000008f, 0), c, nullptr, &half), nullptr);
    EXPECT_EQ(eNavMesh::TessellateOnEdge(e, mVec3(3.999995f, 0, 0.000009f), c, nullptr, &half), nullptr);
    EXPECT_EQ(half, nullptr);
    if (from + 4 <= eNavMesh::kMaxTestPoints)
    {
        EXPECT_EQ(TestPointsOfColour(eNavMesh::eTestPoint::kYellow, from), 2);
        EXPECT_EQ(TestPointsOfColour(eNavMesh::eTestPoint::kHalfRed, from), 2);
    }
    EXPECT_EQ(eNavMesh::TessellateOnTri(big.first, mVec3(4, 4.000009f, 0), c, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(big.first->flags & eTri::kTestMark);
    EXPECT_EQ(CutCountsOf(c), counts);
    EXPECT_TRUE(NavCheckContainer(c));
    // 0.00002 away is far enough.
    EXPECT_NE(eNavMesh::TessellateOnEdge(e, mVec3(0.00002f, 0, 0), c, nullptr, nullptr), nullptr);
    EXPECT_TRUE(NavCheckContainer(c));
    c.RemoveAll();
}

TEST(eNavMeshTessellateTest, BothEndsOnOneEdgeLandOnTheRightHalves)
{
    LiveObstacles obstacles;
    for (const bool reversed : {false, true})
    {
        SCOPED_TRACE(reversed);
        NavPoolScope pool;
        eContainer c;
        BigFloor big(c);
        mVec3 a(1, 0, 0), b(3, 0, 0);
        if (reversed)
            std::swap(a, b);
        const unsigned ca = eNavMesh::TessellateClassify(big.first, a, &a);
        const unsigned cb = eNavMesh::TessellateClassify(big.first, b, &b);
        ASSERT_EQ(ca, 0x10u);
        ASSERT_EQ(cb, 0x10u);
        EXPECT_TRUE(eNavMesh::Tessellate(big.first, eRawEdge{a, b}, ca, cb, c, true, obstacles.h[0]));
        eEdge* cut = NavEdgeBetween(c, mVec3(1, 0, 0), mVec3(3, 0, 0));
        ASSERT_NE(cut, nullptr);
        EXPECT_TRUE(cut->IsConstrained());
        for (eEdge* piece : {NavEdgeBetween(c, mVec3(0, 0, 0), mVec3(1, 0, 0)),
                             NavEdgeBetween(c, mVec3(3, 0, 0), mVec3(4, 0, 0))})
        {
            ASSERT_NE(piece, nullptr);
            EXPECT_FALSE(piece->IsConstrained());
        }
        EXPECT_EQ(NavEdgeBetween(c, mVec3(0, 0, 0), mVec3(4, 0, 0)), nullptr);
        EXPECT_TRUE(NavCheckContainer(c));
        EXPECT_TRUE(NavCheckDelaunay(c));
        c.RemoveAll();
    }
}

// A short cut inside one triangle whose end lies within 0.001 of a spoke
// of the first split, just across its line: the end is split into the
// spoke on its line, so the piece of the triangle beyond the spoke between
// the two ends keeps facing up. The first case is the triangle and cut an
// edited tilted floor came to (the region's own constraint); the second a
// flat floor with the start 0.06 from its side and the end 0.003 along the
// spoke to corner 0 and 0.0008 across it.
TEST(eNavMeshTessellateTest, ACutEndingBesideASpokeLeavesEveryTriangleFacingUp)
{
    struct Case
    {
        const char* name;
        mVec3 corners[3];
        mVec3 start, end;
    };
    const Case cases[] = {
        {"tilted floor",
         {mVec3(6, 4, 1.5f), mVec3(4, 4, 1), mVec3(4.83529377f, 3.83529425f, 1.20882344f)},
         mVec3(4.94509792f, 3.94509816f, 1.23627448f),
         mVec3(4.94209194f, 3.94445038f, 1.23552299f)},
        {"flat floor",
         {mVec3(0, 0, 0), mVec3(4, 0, 0), mVec3(4, 4, 0)},
         mVec3(2, 0.06f, 0),
         mVec3(1.99698f, 0.06071f, 0)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        NavPoolScope pool;
        eContainer c;
        eTri* t = c.AddTri(k.corners[0], k.corners[1], k.corners[2], 2, 0.0f, false);
        ASSERT_NE(t, nullptr);
        mVec3 a, b;
        const unsigned ca = eNavMesh::TessellateClassify(t, k.start, &a);
        const unsigned cb = eNavMesh::TessellateClassify(t, k.end, &b);
        ASSERT_EQ(ca, eNavMesh::kClassInside);
        ASSERT_EQ(cb, eNavMesh::kClassInside);
        const int testPoints = eNavMesh::s_nTestPoints;
        EXPECT_TRUE(eNavMesh::Tessellate(t, eRawEdge{a, b}, ca, cb, c, false, cHandle()));
        EXPECT_EQ(eNavMesh::s_nTestPoints, testPoints);
        EXPECT_TRUE(NavCheckContainer(c));
        int cuts = 0;
        for (eEdge* e : c.edges)
        {
            if (!e->IsConstrained())
                continue;
            ++cuts;
            const bool fromStart = e->pVerts[0]->pos.ApproxEqual(a, 1e-6f) || e->pVerts[1]->pos.ApproxEqual(a, 1e-6f);
            const bool toEnd = e->pVerts[0]->pos.ApproxEqual(b, 0.001f) || e->pVerts[1]->pos.ApproxEqual(b, 0.001f);
            EXPECT_TRUE(fromStart && toEnd);
            EXPECT_TRUE(e->IsConstrainedStatic());
        }
        EXPECT_EQ(cuts, 1);
        EXPECT_EQ(TurnedOver(c), "");
        for (eTri* x : NavAllTriangles(c))
            EXPECT_FALSE(x->flags & eTri::kTestMark);
        c.RemoveAll();
    }
}

// The edits that came to the first case above: a floor of 4 x 4 squares of
// 2, tilted along x (z = x / 4), with alternating owners; an obstacle's
// cut, then two of the region's own, each inside the triangle under its
// start. Every step leaves the mesh whole and facing up.
TEST(eNavMeshTessellateTest, EditsOfATiltedFloorLeaveEveryTriangleFacingUp)
{
    LiveObstacles obstacles;
    NavPoolScope pool;
    eContainer c;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
        {
            const float x0 = 2.0f * static_cast<float>(i), x1 = x0 + 2.0f;
            const float y0 = 2.0f * static_cast<float>(j), y1 = y0 + 2.0f;
            const uint8_t id = static_cast<uint8_t>(1 + ((i + j) & 1));
            const mVec3 a(x0, y0, x0 / 4), b(x1, y0, x1 / 4), d(x1, y1, x1 / 4), e(x0, y1, x0 / 4);
            ASSERT_NE(c.AddTri(a, b, d, id, 0.0f, false), nullptr);
            ASSERT_NE(c.AddTri(a, d, e, id, 0.0f, false), nullptr);
        }
    struct Cut
    {
        mVec3 start, end;
        bool dynamic;
    };
    const Cut cuts[] = {
        {mVec3(6.90090084f, 1.09909916f, 1.72522521f), mVec3(6.55932188f, 1.1242938f, 1.63983047f), true},
        {mVec3(4.94444466f, 3.05555558f, 1.23611116f), mVec3(4.83529377f, 3.83529425f, 1.20882344f), false},
        {mVec3(4.94509792f, 3.94509816f, 1.23627448f), mVec3(4.94209194f, 3.94445038f, 1.23552299f), false},
    };
    int step = 0;
    for (const Cut& k : cuts)
    {
        SCOPED_TRACE(++step);
        eTri* t = TriAt(c, k.start);
        ASSERT_NE(t, nullptr);
        mVec3 a, b;
        const unsigned ca = eNavMesh::TessellateClassify(t, k.start, &a);
        const unsigned cb = eNavMesh::TessellateClassify(t, k.end, &b);
        EXPECT_TRUE(eNavMesh::Tessellate(t, eRawEdge{a, b}, ca, cb, c, k.dynamic,
                                         k.dynamic ? obstacles.h[0] : cHandle()));
        ASSERT_TRUE(NavCheckContainer(c));
        EXPECT_EQ(TurnedOver(c), "");
    }
    c.RemoveAll();
}

// An obstacle outline of several segments in one square, released again:
// the floor, whose vertices all touch two owners, gets its triangles back
// and the pool its memory.
TEST(eNavMeshTessellateTest, ReleasingAnObstacleGivesBackTheOriginalTriangles)
{
    LiveObstacles obstacles;
    NavPoolScope pool;
    const unsigned before = NavPoolScope::UsedBytes();
    {
        eContainer c;
        NavGridFloor floor;
        floor.cell = 4.0f;
        floor.alternateIds = true;
        floor.AddTo(c);
        const CutCounts original = CutCountsOf(c);
        const unsigned built = NavPoolScope::UsedBytes();
        // A quadrilateral in square (1,1) and a segment to the floor's
        // border in square (0,0), for one obstacle; a cut for another.
        const mVec3 outline[] = {mVec3(5, 4.5f, 0), mVec3(7, 5, 0), mVec3(7.5f, 7, 0), mVec3(5, 7.5f, 0),
                                 mVec3(5, 4.5f, 0)};
        int restarts = 0;
        auto cut = [&](const mVec3& from, const mVec3& to, cHandle h) {
            mVec3 mid;
            mid.Add(from, to);
            mid.Scale(0.5f);
            eTri* t = TriAt(c, mid);
            ASSERT_NE(t, nullptr);
            mVec3 a, b;
            const unsigned ca = eNavMesh::TessellateClassify(t, from, &a);
            const unsigned cb = eNavMesh::TessellateClassify(t, to, &b);
            restarts += eNavMesh::Tessellate(t, eRawEdge{a, b}, ca, cb, c, true, h) ? 1 : 0;
            ASSERT_TRUE(NavCheckContainer(c));
            ASSERT_TRUE(NavCheckDelaunay(c));
        };
        // Each side inside one triangle of the square: split at the diagonal.
        for (int i = 0; i < 4; ++i)
        {
            const mVec3& p = outline[i];
            const mVec3& q = outline[i + 1];
            mVec3 onDiagonal;
            // The diagonal of square (1,1) is x = y.
            const float t = (p.x - p.y) / ((p.x - p.y) - (q.x - q.y));
            if (t > 0.0f && t < 1.0f)
            {
                onDiagonal.Sub(q, p);
                onDiagonal.Scale(t);
                onDiagonal.Add(p);
                cut(p, onDiagonal, obstacles.h[0]);
                cut(onDiagonal, q, obstacles.h[0]);
            }
            else
                cut(p, q, obstacles.h[0]);
        }
        cut(mVec3(1, 0, 0), mVec3(3, 1, 0), obstacles.h[0]);
        cut(mVec3(13, 13, 0), mVec3(15, 14, 0), obstacles.h[1]);
        EXPECT_GT(restarts, 0);
        EXPECT_GT(CutCountsOf(c).tris, original.tris);

        for (const cHandle h : {obstacles.h[0], obstacles.h[1]})
        {
            eContainer::tEdgeSet touched;
            c.RemoveDynamicObject(h, touched);
            eNavMesh::tEdgeQueue queue;
            eNavMesh::Simplify(c, touched, 0.0f, &queue);
            EXPECT_TRUE(NavCheckContainer(c));
            EXPECT_TRUE(NavCheckDelaunay(c));
        }
        EXPECT_EQ(CutCountsOf(c), original);
        EXPECT_TRUE(c.edgesByObject.IsEmpty());
        for (eEdge* e : c.edges)
            EXPECT_FALSE(e->IsConstrained());
        EXPECT_LE(NavPoolScope::UsedBytes(), built + 1024) << "only tree nodes may stay";
        c.RemoveAll();
    }
    EXPECT_EQ(NavPoolScope::UsedBytes(), before);
}

// The pool runs out at every allocation of a cut in turn: a split that
// cannot have all it needs changes nothing, the mesh holds together
// whatever step failed, and emptying the container gives every byte back.
TEST(eNavMeshTessellateTest, RunningOutOfMemoryInASplitLeavesTheMeshWhole)
{
    LiveObstacles obstacles;
    constexpr unsigned kPoolBytes = 65536;
    struct Step
    {
        const char* name;
        mVec3 start, end;
    };
    const Step steps[] = {
        {"inside to inside", mVec3(2.5f, 0.5f, 0), mVec3(3.5f, 2, 0)},
        {"edge to edge on a constrained edge", mVec3(1, 0, 0), mVec3(3, 0, 0)},
        {"edge to inside", mVec3(4, 1, 0), mVec3(3, 1.5f, 0)},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        int failedRuns = 0;
        for (unsigned room = 0; room <= 8192; room += 8)
        {
            SCOPED_TRACE(room);
            NavPoolScope pool(kPoolBytes);
            cMemAllocator* allocator = eNavMesh::s_pool.GetAllocator();
            const unsigned emptyPool = NavPoolScope::UsedBytes();
            bool complete = false;
            {
                eContainer c;
                BigFloor big(c, true);
                eEdge* border = big.first->pEdges[0];
                border->SetConstrained(true);
                c.AddDynamicObject(border, obstacles.h[1]);
                const CutCounts counts = CutCountsOf(c);
                PoolHeldBut held(allocator, kPoolBytes, room);
                mVec3 a, b;
                const unsigned ca = eNavMesh::TessellateClassify(big.first, step.start, &a);
                const unsigned cb = eNavMesh::TessellateClassify(big.first, step.end, &b);
                const bool changed = eNavMesh::Tessellate(big.first, eRawEdge{a, b}, ca, cb, c, true, obstacles.h[0]);
                held.Release();
                ASSERT_TRUE(NavCheckContainer(c));
                eEdge* cut = NavEdgeBetween(c, a, b);
                complete = cut && cut->dynamicObjects.Contains(obstacles.h[0]);
                if (!changed)
                {
                    EXPECT_EQ(CutCountsOf(c), counts) << "no change is reported as none";
                }
                if (!complete)
                    ++failedRuns;
                else
                    EXPECT_TRUE(RecordsEdge(c, obstacles.h[0], cut));
                c.RemoveAll();
            }
            ASSERT_EQ(NavPoolScope::UsedBytes(), emptyPool);
            if (complete)
                break;
        }
        EXPECT_GT(failedRuns, 20);
    }
}

// A split the pool cannot complete, made in the middle of a walk (as
// obstacle projection makes them): it gives up with nothing changed, and
// the walk is not told that the triangles changed, whichever allocation
// failed; the split that completes does tell it.
TEST(eNavMeshTessellateTest, ASplitGivenUpLeavesAWalkAsItFoundIt)
{
    constexpr unsigned kPoolBytes = 65536;
    using tTriTree = eContainer::tTriTree;
    struct Split
    {
        const char* name;
        bool onEdge;
        mVec3 at;
    };
    const Split splits[] = {
        {"edge", true, mVec3(2.0f, 0.0f, 0.0f)},
        {"triangle", false, mVec3(2.5f, 0.5f, 0.0f)},
    };
    for (const Split& split : splits)
    {
        SCOPED_TRACE(split.name);
        for (unsigned room = 0; room <= 8192; room += 8)
        {
            SCOPED_TRACE(room);
            NavPoolScope pool(kPoolBytes);
            cMemAllocator* allocator = eNavMesh::s_pool.GetAllocator();
            eContainer c;
            BigFloor big(c);
            eEdge* edge = NavEdgeBetween(c, mVec3(0, 0, 0), mVec3(4, 0, 0));
            eTri* tri = TriAt(c, split.at);
            ASSERT_TRUE(split.onEdge ? edge != nullptr : tri != nullptr);
            const int treeCount = c.triTree.GetCount();
            PoolHeldBut held(allocator, kPoolBytes, room);
            eVert* made = nullptr;
            int32_t state = 0;
            {
                tTriTree::eTraverse walk(c.triTree);
                eNavMesh::tEdgeQueue queue;
                made = split.onEdge ? eNavMesh::TessellateOnEdge(edge, split.at, c, &queue, nullptr)
                                    : eNavMesh::TessellateOnTri(tri, split.at, c, &queue, nullptr, nullptr);
                state = c.triTree.GetTraversalState();
            }
            held.Release();
            if (made)
            {
                EXPECT_EQ(state, tTriTree::kModifiedWhileTraversing);
                c.RemoveAll();
                break;
            }
            EXPECT_EQ(state, tTriTree::kTraversing);
            EXPECT_EQ(c.triTree.GetCount(), treeCount);
            ASSERT_TRUE(NavCheckContainer(c));
            c.RemoveAll();
        }
    }
}

// An edge is split with every triangle on it, up to 16 of them (a seam
// where that many surfaces meet): each gives its part on the far side to a
// new triangle. An edge with 17 is not split and nothing changes.
TEST(eNavMeshTessellateTest, AnEdgeSplitsWithUpToSixteenTrianglesOnIt)
{
    const mVec3 a(0, 0, 0), b(4, 0, 0), at(1, 0, 0);
    for (const int fins : {1, 2, 16, 17})
    {
        SCOPED_TRACE(fins);
        NavPoolScope pool;
        eContainer c;
        for (int k = 0; k < fins; ++k)
        {
            const float turn = 6.2831853f * static_cast<float>(k) / static_cast<float>(fins);
            const mVec3 apex(2.0f, std::cos(turn), std::sin(turn));
            ASSERT_NE(c.AddTri(a, b, apex, 1, 0.0f, false), nullptr);
        }
        eEdge* edge = NavEdgeBetween(c, a, b);
        ASSERT_NE(edge, nullptr);
        const CutCounts counts = CutCountsOf(c);
        const bool splits = fins <= 16;
        eNavMesh::tEdgeQueue queue;
        eVert* v = eNavMesh::TessellateOnEdge(edge, at, c, &queue, nullptr);
        EXPECT_EQ(v != nullptr, splits);
        if (splits)
        {
            EXPECT_EQ(static_cast<int>(NavAllTriangles(c).size()), 2 * fins);
            EXPECT_NE(NavEdgeBetween(c, a, at), nullptr);
            EXPECT_NE(NavEdgeBetween(c, at, b), nullptr);
            for (eTri* t : NavAllTriangles(c))
                EXPECT_TRUE(t->IsValid());
        }
        else
        {
            EXPECT_EQ(CutCountsOf(c), counts) << "nothing changed";
            EXPECT_EQ(NavEdgeBetween(c, a, b), edge);
        }
        EXPECT_TRUE(NavCheckContainer(c));
        c.RemoveAll();
    }
}
