// Mesh repair: which edges flip towards the Delaunay triangulation, which
// corners count as degenerate, and which vertices simplification removes.
// Sets are ordered by address, so the tests check properties of the result
// (vertices present, counts, validity, the Delaunay property), never one
// exact triangulation.
#include "core/cList.h"
#include "core/cManager.h"
#include "core/cObject.h"
#include "tests/support/NavMeshCheck.h"
#include "tests/support/NavMeshFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using eVert = eNavMesh::eVert;
using eEdge = eNavMesh::eEdge;
using eTri = eNavMesh::eTri;
using eContainer = eNavMesh::eContainer;

eVert* VertAt(const eContainer& c, const mVec3& p)
{
    for (eVert* v : c.verts)
        if (v->pos == p)
            return v;
    return nullptr;
}

int TriangleCount(const eContainer& c)
{
    return static_cast<int>(NavAllTriangles(c).size());
}

// Every triangle faces up (+Z).
bool AllFaceUp(const eContainer& c)
{
    for (eTri* t : NavAllTriangles(c))
    {
        eVert* v[3];
        t->GetVerts(v);
        mVec3 n;
        n.MakeNormal(v[0]->pos, v[1]->pos, v[2]->pos);
        if (!(n.z > 0.0f))
            return false;
    }
    return true;
}

void Constrain(eContainer& c, eEdge* e, cHandle h)
{
    e->SetConstrained(true);
    c.AddDynamicObject(e, h);
}

// The edges at v, as a set to simplify over.
void EdgesAt(const eVert* v, eContainer::tEdgeSet& out)
{
    for (eEdge* e = v->pFirstEdge; e; e = e->GetNext(v))
        out.Add(e);
}

// The edges as pairs of end positions, in a fixed order.
std::set<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>> EdgeEnds(const eContainer& c)
{
    std::set<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>> out;
    for (eEdge* e : c.edges)
    {
        auto a = std::make_tuple(e->pVerts[0]->pos.x, e->pVerts[0]->pos.y, e->pVerts[0]->pos.z);
        auto b = std::make_tuple(e->pVerts[1]->pos.x, e->pVerts[1]->pos.y, e->pVerts[1]->pos.z);
        out.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
    }
    return out;
}

// A unit square cut into four triangles around its centre (the fan vertex).
void AddFanSquare(eContainer& c, const mVec3& centre)
{
    const mVec3 k[4] = {mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(1, 1, 0), mVec3(0, 1, 0)};
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(c.AddTri(k[i], k[(i + 1) % 4], centre, 1, 0.0f, false), nullptr);
}
// Adds the triangle with corners k, in that order, as the container's
// insertion by corners merges and links it, but also where the corners lie
// on one line (a sliver that splits and rounding leave, which that
// insertion refuses to make).
eTri* AddTriAsIs(eContainer& c, const mVec3 (&k)[3], uint8_t id)
{
    eVert* v[3];
    eEdge* e[3];
    for (int i = 0; i < 3; ++i)
        v[i] = c.AddVert(k[i], true);
    for (int i = 0; i < 3; ++i)
        e[i] = c.AddEdge(v[i], v[(i + 1) % 3], true);
    eTri* t = c.AddTri(e[0], e[1], e[2], id, true);
    for (eEdge* x : e)
    {
        x->pVerts[0]->AddEdge(x);
        x->pVerts[1]->AddEdge(x);
    }
    for (int i = 0; i < 3; ++i)
        e[i]->AddTri(t, e[i]->pVerts[0] == v[i] ? 0 : 1);
    return t;
}

// The corners of every triangle turned over seen from above: its corner off
// its longest side lies on the clockwise side of that side's line by more
// than the coincidence distance (0.00001; nearer, the sliver has no facing
// the mesh can tell), or "".
std::string FoldedOver(const eContainer& c)
{
    std::string found;
    for (eTri* t : NavAllTriangles(c))
    {
        if (!NavTriTurnedOver(t))
            continue;
        eVert* v[3];
        t->GetVerts(v);
        for (int k = 0; k < 3; ++k)
            found += "(" + std::to_string(v[k]->pos.x) + ", " + std::to_string(v[k]->pos.y) + ") ";
        found += "\n";
    }
    return found;
}
} // namespace

TEST(eNavMeshDelaunayTest, DegenerateCornersAreJudgedAtBAndAOnly)
{
    struct Case
    {
        const char* name;
        mVec3 a, b, c;
        bool degenerate;
    };
    const Case cases[] = {
        {"a right triangle", mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(0, 1, 0), false},
        {"c in the middle of a line", mVec3(0, 0, 0), mVec3(2, 0, 0), mVec3(1, 0, 0), true},
        {"b in the middle of a line", mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(2, 0, 0), true},
        {"a and c coincide", mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(0, 0, 0), true},
        {"a and b coincide: only the angle at c is zero", mVec3(0, 0, 0), mVec3(0, 0, 0), mVec3(1, 0, 0), false},
        {"0.005 degrees at b", mVec3(1000, 0, 0), mVec3(0, 0, 0), mVec3(1000, 0.0873f, 0), true},
        {"0.02 degrees at b", mVec3(1000, 0, 0), mVec3(0, 0, 0), mVec3(1000, 0.349f, 0), false},
        {"a sliver sharp only at c", mVec3(0, 0, 0), mVec3(0, 1, 0), mVec3(100000, 0.5f, 0), false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(eNavMesh::IsDegenerateTri(k.a, k.b, k.c), k.degenerate) << k.name;
}

// Two triangles P Q R and Q P S on the diagonal P-Q; the flip would give R-S.
TEST(eNavMeshDelaunayTest, FlipsOnlyWhereTheDiagonalIsNotDelaunayAndMayTurn)
{
    enum Edge
    {
        kDiagonal,
        kBorder,
    };
    struct Case
    {
        const char* name;
        mVec3 s;        // apex of the second triangle
        uint8_t id2;    // its owner
        bool constrain; // the diagonal
        Edge edge;
        bool canFlip;  // FlipEdge in test mode
        bool flipped;  // after MakeDelaunay from the edge
    };
    const mVec3 p(0, 0, 0), q(1, 1, 0), r(0, 1, 0);
    const Case cases[] = {
        {"square: 90 + 90 is Delaunay", mVec3(1, 0, 0), 1, false, kDiagonal, true, false},
        {"corner moved inward", mVec3(0.7f, 0.3f, 0), 1, false, kDiagonal, true, true},
        {"constrained", mVec3(0.7f, 0.3f, 0), 1, true, kDiagonal, false, false},
        {"border", mVec3(1, 0, 0), 1, false, kBorder, false, false},
        {"two owners", mVec3(0.7f, 0.3f, 0), 2, false, kDiagonal, false, false},
        {"not convex", mVec3(3, 2, 0), 1, false, kDiagonal, false, false},
        {"bent out of the plane", mVec3(0.7f, 0.3f, 0.2f), 1, false, kDiagonal, false, false},
        {"the other diagonal would run through a corner", mVec3(0, -1, 0), 1, false, kDiagonal, false, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        NavPoolScope pool;
        eContainer c;
        ASSERT_NE(c.AddTri(p, q, r, 1, 0.0f, false), nullptr);
        ASSERT_NE(c.AddTri(q, p, k.s, k.id2, 0.0f, false), nullptr);
        eEdge* e = k.edge == kDiagonal ? NavEdgeBetween(c, p, q) : NavEdgeBetween(c, p, r);
        ASSERT_NE(e, nullptr);
        if (k.constrain)
            e->SetConstrained(true);
        EXPECT_EQ(eNavMesh::FlipEdge(e, false, c, nullptr), k.canFlip);

        eNavMesh::tEdgeQueue queue;
        queue.AddToFront(e);
        eNavMesh::MakeDelaunay(queue, c);
        EXPECT_TRUE(queue.IsEmpty());
        const bool nowRS = e->Contains(VertAt(c, r)) && e->Contains(VertAt(c, k.s));
        EXPECT_EQ(nowRS, k.flipped);
        if (!k.flipped)
        {
            EXPECT_TRUE(e->Contains(VertAt(c, k.edge == kDiagonal ? q : r)));
        }
        EXPECT_TRUE(NavCheckContainer(c));
        EXPECT_TRUE(NavCheckDelaunay(c));
        if (k.s.z == 0.0f)
        {
            EXPECT_TRUE(AllFaceUp(c));
        }
        // The flipped triangles are found where they now lie.
        for (eTri* t : NavAllTriangles(c))
        {
            mBox box;
            t->GetBox(&box);
            EXPECT_TRUE(NavBoxWalk(c, box).count(t));
        }
        c.RemoveAll();
    }
}

TEST(eNavMeshDelaunayTest, RepairSpreadsFromAnInsertedVertexOverAFloor)
{
    NavPoolScope pool;
    const unsigned before = NavPoolScope::UsedBytes();
    {
        eContainer c;
        NavGridFloor floor;
        floor.n = 6;
        floor.m = 6;
        floor.AddTo(c);
        // A vertex pushed into a triangle near the diagonal makes slivers
        // around it; the repair flips them away.
        std::vector<eTri*> tris = NavAllTriangles(c);
        eTri* target = nullptr;
        const mVec3 point(2.5f, 2.45f, 0.0f);
        for (eTri* t : tris)
            if (t->Contains(point, 0.0f))
                target = t;
        ASSERT_NE(target, nullptr);
        ASSERT_NE(eNavMesh::TessellateOnTri(target, point, c, nullptr, nullptr, nullptr), nullptr);
        EXPECT_TRUE(NavCheckContainer(c));
        EXPECT_TRUE(NavCheckDelaunay(c));
        EXPECT_TRUE(AllFaceUp(c));
        EXPECT_EQ(TriangleCount(c), floor.GetTriangleCount() + 2);
        c.RemoveAll();
    }
    EXPECT_EQ(NavPoolScope::UsedBytes(), before);
}

TEST(eNavMeshDelaunayTest, SimplifyRemovesOnlyVerticesThatCarryNothing)
{
    cObject first, second;
    ASSERT_TRUE(cManager::Add(&first));
    ASSERT_TRUE(cManager::Add(&second));
    const cHandle h1(&first), h2(&second);
    const mVec3 centre(0.5f, 0.5f, 0.0f);
    const mVec3 foot(1.2f, 0.5f, 0.0f);
    struct Case
    {
        const char* name;
        std::function<void(eContainer&)> build;
        mVec3 watched; // the vertex whose edges are simplified
        float angle;
        bool stays;
        int triangles; // after
    };
    // Flat ground on the left, two slopes rising to the apex at x = 2; the
    // foot vertex sits where they meet the ground.
    auto slope = [&](eContainer& c) {
        const mVec3 a(0, 0, 0), b(1, 0, 0), d(1, 1, 0), e(0, 1, 0), apex(2, 0.5f, 1);
        ASSERT_NE(c.AddTri(a, b, foot, 1, 0.0f, false), nullptr);
        ASSERT_NE(c.AddTri(a, foot, e, 1, 0.0f, false), nullptr);
        ASSERT_NE(c.AddTri(e, foot, d, 1, 0.0f, false), nullptr);
        ASSERT_NE(c.AddTri(b, apex, foot, 1, 0.0f, false), nullptr);
        ASSERT_NE(c.AddTri(foot, apex, d, 1, 0.0f, false), nullptr);
    };
    const Case cases[] = {
        {"flat interior vertex", [&](eContainer& c) { AddFanSquare(c, centre); }, centre, 0.0f, false, 2},
        {"corner of a constraint",
         [&](eContainer& c) {
             AddFanSquare(c, centre);
             Constrain(c, NavEdgeBetween(c, mVec3(0, 0, 0), centre), h1);
             Constrain(c, NavEdgeBetween(c, mVec3(1, 0, 0), centre), h1);
         },
         centre, 0.0f, true, 4},
        {"straight constraint, same obstacles on both halves",
         [&](eContainer& c) {
             AddFanSquare(c, centre);
             for (const mVec3& end : {mVec3(0, 0, 0), mVec3(1, 1, 0)})
             {
                 Constrain(c, NavEdgeBetween(c, end, centre), h1);
                 c.AddDynamicObject(NavEdgeBetween(c, end, centre), h2);
             }
         },
         centre, 0.0f, false, 2},
        {"straight constraint, other obstacles on each half",
         [&](eContainer& c) {
             AddFanSquare(c, centre);
             Constrain(c, NavEdgeBetween(c, mVec3(0, 0, 0), centre), h1);
             Constrain(c, NavEdgeBetween(c, mVec3(1, 1, 0), centre), h2);
         },
         centre, 0.0f, true, 4},
        {"straight constraint, one half the region's own",
         [&](eContainer& c) {
             AddFanSquare(c, centre);
             NavEdgeBetween(c, mVec3(0, 0, 0), centre)->flags |= eEdge::kConstrained | eEdge::kConstrainedStatic;
             NavEdgeBetween(c, mVec3(1, 1, 0), centre)->SetConstrained(true);
         },
         centre, 0.0f, true, 4},
        {"foot of a slope, angle 0", slope, foot, 0.0f, true, 5},
        {"foot of a slope, angle 90", slope, foot, 90.0f, false, 3},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        NavPoolScope pool;
        eContainer c;
        k.build(c);
        ASSERT_TRUE(NavCheckContainer(c));
        eVert* v = VertAt(c, k.watched);
        ASSERT_NE(v, nullptr);
        const auto ends = EdgeEnds(c);
        eContainer::tEdgeSet edges;
        EdgesAt(v, edges);
        eNavMesh::tEdgeQueue queue;
        eNavMesh::Simplify(c, edges, k.angle, &queue);
        EXPECT_TRUE(queue.IsEmpty());
        EXPECT_EQ(VertAt(c, k.watched) != nullptr, k.stays);
        // A refused collapse flips back what it tried.
        if (k.stays)
        {
            EXPECT_EQ(EdgeEnds(c), ends);
        }
        EXPECT_EQ(TriangleCount(c), k.triangles);
        EXPECT_TRUE(NavCheckContainer(c));
        if (k.angle == 0.0f)
        {
            EXPECT_TRUE(NavCheckDelaunay(c));
        }
        c.RemoveAll();
    }
    cManager::Remove(&first);
    cManager::Remove(&second);
}

TEST(eNavMeshDelaunayTest, StraightConstraintMergesIntoOneEdgeWithItsObstacles)
{
    cObject obstacle;
    ASSERT_TRUE(cManager::Add(&obstacle));
    const cHandle h(&obstacle);
    NavPoolScope pool;
    {
        eContainer c;
        const mVec3 centre(0.5f, 0.5f, 0.0f);
        AddFanSquare(c, centre);
        Constrain(c, NavEdgeBetween(c, mVec3(0, 0, 0), centre), h);
        Constrain(c, NavEdgeBetween(c, mVec3(1, 1, 0), centre), h);
        eContainer::tEdgeSet edges;
        EdgesAt(VertAt(c, centre), edges);
        eNavMesh::Simplify(c, edges, 0.0f, nullptr);
        eEdge* merged = NavEdgeBetween(c, mVec3(0, 0, 0), mVec3(1, 1, 0));
        ASSERT_NE(merged, nullptr);
        EXPECT_TRUE(merged->IsConstrained());
        EXPECT_TRUE(merged->dynamicObjects.Contains(h));
        ASSERT_TRUE(c.edgesByObject.Find(h).IsValid());
        EXPECT_EQ(c.edgesByObject.Find(h)->value.GetCount(), 1);
        EXPECT_TRUE(NavCheckContainer(c));
        c.RemoveAll();
    }
    cManager::Remove(&obstacle);
}

// Collapsing re-adds the edges it moved, so every vertex of a flat floor
// that is not a corner goes, one after the other; a floor whose squares
// alternate owners keeps all of them.
TEST(eNavMeshDelaunayTest, SimplifyRemovesAChainOfRemovableVerticesCompletely)
{
    for (const bool alternate : {false, true})
    {
        SCOPED_TRACE(alternate);
        NavPoolScope pool;
        const unsigned before = NavPoolScope::UsedBytes();
        {
            eContainer c;
            NavGridFloor floor;
            floor.alternateIds = alternate;
            floor.AddTo(c);
            eContainer::tEdgeSet edges;
            for (eEdge* e : c.edges)
                edges.Add(e);
            eNavMesh::tEdgeQueue queue;
            eNavMesh::Simplify(c, edges, 0.0f, &queue);
            EXPECT_TRUE(NavCheckContainer(c));
            EXPECT_TRUE(NavCheckDelaunay(c));
            EXPECT_TRUE(AllFaceUp(c));
            EXPECT_EQ(TriangleCount(c), alternate ? floor.GetTriangleCount() : 2);
            EXPECT_EQ(c.verts.GetCount(), alternate ? 25 : 4);
            c.RemoveAll();
        }
        EXPECT_EQ(NavPoolScope::UsedBytes(), before);
    }
}

// Simplification flips only what its collapses and their refusals touched:
// a vertex between two owners whose collapse is refused gets the flip it
// tried on its owner-1 side repaired (AC is not Delaunay, VB comes back); a
// kite split along its long diagonal whose ends cannot go keeps that
// diagonal, Delaunay or not.
TEST(eNavMeshDelaunayTest, SimplifyFlipsOnlyWhatItsCollapsesTouched)
{
    NavPoolScope pool;
    const mVec3 v(0, 0, 0), a(2, 0, 0), b(0, 1, 0), c(-2, 0.5f, 0), d(0, -1, 0);
    const mVec3 p(0, 0, 0), q(4, 0, 0), r(2, 1, 0), s(2, -1, 0);
    struct Case
    {
        const char* name;
        std::function<void(eContainer&)> build;
        std::function<void(const eContainer&, eContainer::tEdgeSet&)> edges;
        std::pair<mVec3, mVec3> present, absent;
        int triangles;
    };
    const Case cases[] = {
        {"vertex between two owners",
         [&](eContainer& m) {
             ASSERT_NE(m.AddTri(v, a, b, 1, 0.0f, false), nullptr);
             ASSERT_NE(m.AddTri(v, b, c, 1, 0.0f, false), nullptr);
             ASSERT_NE(m.AddTri(v, c, d, 2, 0.0f, false), nullptr);
             ASSERT_NE(m.AddTri(v, d, a, 2, 0.0f, false), nullptr);
         },
         [&](const eContainer& m, eContainer::tEdgeSet& out) { EdgesAt(VertAt(m, v), out); },
         {v, b},
         {a, c},
         4},
        {"kite split along its long diagonal",
         [&](eContainer& m) {
             ASSERT_NE(m.AddTri(p, q, r, 1, 0.0f, false), nullptr);
             ASSERT_NE(m.AddTri(q, p, s, 1, 0.0f, false), nullptr);
         },
         [&](const eContainer& m, eContainer::tEdgeSet& out) { out.Add(NavEdgeBetween(m, p, q)); },
         {p, q},
         {r, s},
         2},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        eContainer m;
        k.build(m);
        ASSERT_TRUE(NavCheckContainer(m));
        eContainer::tEdgeSet edges;
        k.edges(m, edges);
        ASSERT_FALSE(edges.IsEmpty());
        eNavMesh::tEdgeQueue queue;
        eNavMesh::Simplify(m, edges, 0.0f, &queue);
        EXPECT_TRUE(edges.IsEmpty());
        EXPECT_TRUE(queue.IsEmpty());
        EXPECT_NE(NavEdgeBetween(m, k.present.first, k.present.second), nullptr);
        EXPECT_EQ(NavEdgeBetween(m, k.absent.first, k.absent.second), nullptr);
        EXPECT_EQ(TriangleCount(m), k.triangles);
        EXPECT_TRUE(NavCheckContainer(m));
        EXPECT_TRUE(AllFaceUp(m));
        m.RemoveAll();
    }
}

// The ground around a vertex V just before simplification merged V into W
// and turned a triangle over: slivers whose corners lie on one line as near
// as single precision holds them, one of them facing down by that rounding
// alone. Merged, V would open that sliver into a fold (it keeps the facing
// it had). The collapse is refused and leaves the triangles as they were;
// simplifying around V then leaves no triangle turned over.
TEST(eNavMeshDelaunayTest, ACollapseThatWouldFoldASliverOverIsRefused)
{
    struct Case
    {
        const char* name;
        mVec3 v, w;
        std::vector<std::array<mVec3, 3>> triangles;
    };
    // A flat floor: V lies on the line from the corner (0, 0) through P to
    // A, and the slivers O V A and O P V lie along it.
    const mVec3 o(0, 0, 0), p(0.0482625328f, 1.3513515f, 0), a(0.0714285374f, 2, 0);
    const mVec3 v1(0.0527272522f, 1.47636366f, 0), w1(0.473954201f, 0.895027637f, 0);
    // A floor tilted along x (z = x / 4): V on its border y = 0 slides
    // along it to W; the sliver Q R V lies along that border.
    const mVec3 v2(0.828571558f, 0, 0.207142889f), w2(2.19999981f, 0, 0.549999952f);
    const mVec3 q(0.749583006f, 0.000166770697f, 0.187395751f), r(0.325994402f, 0.00106110482f, 0.0814986005f);
    const mVec3 s(1.70951045f, 0.00927970652f, 0.427377611f), t(1.32389712f, 0.400763422f, 0.330974281f);
    const Case cases[] = {
        {"flat floor, a sliver inside it", v1, w1, {{a, v1, w1}, {p, w1, v1}, {a, o, v1}, {v1, o, p}}},
        {"tilted floor, a sliver along its border",
         v2,
         w2,
         {{v2, w2, s}, {t, v2, s}, {q, v2, t}, {v2, r, o}, {q, r, v2}}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        NavPoolScope pool;
        eContainer c;
        for (const auto& corners : k.triangles)
            ASSERT_NE(AddTriAsIs(c, {corners[0], corners[1], corners[2]}, 1), nullptr);
        ASSERT_TRUE(NavCheckContainer(c));
        ASSERT_EQ(FoldedOver(c), "");
        eVert* v = VertAt(c, k.v);
        eEdge* e = NavEdgeBetween(c, k.v, k.w);
        ASSERT_NE(v, nullptr);
        ASSERT_NE(e, nullptr);
        const auto ends = EdgeEnds(c);
        eNavMesh::tEdgeQueue queue;
        EXPECT_FALSE(eNavMesh::CanCollapseEdge(e, e->GetVertIndex(v), 1.0f, c, &queue));
        EXPECT_EQ(EdgeEnds(c), ends);
        EXPECT_EQ(TriangleCount(c), static_cast<int>(k.triangles.size()));
        EXPECT_TRUE(NavCheckContainer(c));

        eContainer::tEdgeSet edges;
        EdgesAt(v, edges);
        queue.RemoveAll();
        eNavMesh::Simplify(c, edges, 0.0f, &queue);
        EXPECT_TRUE(NavCheckContainer(c));
        EXPECT_EQ(FoldedOver(c), "");
        c.RemoveAll();
    }
}
