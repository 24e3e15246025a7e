// Navigation elements: the triangle across an edge (border, same and
// opposite windings, several triangles on one edge), validity, winding
// repair, the point test and the list links.
#include "tests/support/NavMeshFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using eVert = eNavMesh::eVert;
using eEdge = eNavMesh::eEdge;
using eTri = eNavMesh::eTri;

struct NavCorners
{
    mVec3 p[3];
};

struct TraverseCase
{
    std::string name;
    NavCorners from;               // its first edge is the one crossed
    std::vector<NavCorners> others; // on the same edge, added after from
    int expected;                   // index into others, -1 for none
};

// A floor triangle on the edge a-b, counter-clockwise from above (normal +z).
const mVec3 kA(0.0f, 0.0f, 0.0f);
const mVec3 kB(2.0f, 0.0f, 0.0f);
const NavCorners kFloor{{kA, kB, mVec3(2.0f, 2.0f, 0.0f)}};

// A triangle on the edge b-a (the other way round) with the free corner.
NavCorners Across(const mVec3& free)
{
    return {{kB, kA, free}};
}
// A triangle on the edge a-b (the same way) with the free corner.
NavCorners Along(const mVec3& free)
{
    return {{kA, kB, free}};
}
} // namespace

TEST(eNavMeshElementsTest, TraverseTriPicksTheTriangleAcrossTheEdge)
{
    const mVec3 up(1.0f, 0.0f, 2.0f);        // straight along the floor's normal
    const mVec3 leaning(1.0f, -2.0f, 1.0f);  // above, but leaning away
    const mVec3 flatAbove(1.0f, -2.0f, 0.1f); // barely above
    const mVec3 down(1.0f, 0.0f, -2.0f);     // straight below
    const mVec3 downFlat(1.0f, -2.0f, -0.1f); // barely below
    const std::vector<TraverseCase> cases = {
        {"border edge", kFloor, {}, -1},
        {"same-winding pair", kFloor, {Along(mVec3(1.0f, -2.0f, 0.0f))}, -1},
        {"manifold pair, from the list's tail", kFloor, {Across(mVec3(1.0f, -2.0f, 0.0f))}, 0},
        {"two walls: the one along the normal wins", kFloor, {Across(leaning), Across(up)}, 1},
        {"two walls, other order", kFloor, {Across(up), Across(leaning)}, 0},
        {"barely above beats straight below", kFloor, {Across(down), Across(flatAbove)}, 1},
        {"below only: the one nearest the opposite of the normal", kFloor, {Across(downFlat), Across(down)}, 1},
        {"same-winding triangles never win", kFloor, {Along(up), Across(down), Along(leaning)}, 1},
        {"three or more with none across", kFloor, {Along(up), Along(down)}, -1},
    };
    for (const TraverseCase& tc : cases)
    {
        SCOPED_TRACE(tc.name);
        NavPoolScope pool;
        {
            eNavMesh::eContainer c;
            eTri* from = c.AddTri(tc.from.p[0], tc.from.p[1], tc.from.p[2], 1, 0.0f, false);
            ASSERT_NE(from, nullptr);
            std::vector<eTri*> others;
            for (const NavCorners& o : tc.others)
            {
                others.push_back(c.AddTri(o.p[0], o.p[1], o.p[2], 1, 0.0f, false));
                ASSERT_NE(others.back(), nullptr);
            }
            ASSERT_TRUE(NavCheckContainer(c));
            eEdge* edge = from->pEdges[0];
            eTri* expected = tc.expected < 0 ? nullptr : others[static_cast<size_t>(tc.expected)];
            EXPECT_EQ(edge->GetTraverseTri(from), expected);
            // A manifold pair crosses both ways, whichever is the list's head.
            if (others.size() == 1 && expected)
            {
                EXPECT_EQ(edge->pFirstTri, expected);
                EXPECT_EQ(edge->GetTraverseTri(expected), from);
            }
            c.RemoveAll();
        }
    }
}

TEST(eNavMeshElementsTest, ValidityAndWindingRepair)
{
    eVert a(mVec3(0.0f, 0.0f, 0.0f)), b(mVec3(1.0f, 0.0f, 0.0f)), c(mVec3(0.0f, 1.0f, 0.0f));
    eEdge ab(&a, &b), cb(&c, &b), ca(&c, &a), aa(&a, &a);

    // Slot 0 runs a->b (bit 0 = 0); slot 1 is the edge c-b, run b->c; slot
    // 2 the edge c-a, run c->a.
    eTri t(&ab, &cb, &ca, 1);
    EXPECT_FALSE(t.IsValid()) << "all windings 0: b->... does not chain";
    t.FixEdgeWinding(0);
    EXPECT_EQ(t.GetEdgeWinding(0), 0);
    EXPECT_EQ(t.GetEdgeWinding(1), 1);
    EXPECT_EQ(t.GetEdgeWinding(2), 0);
    EXPECT_TRUE(t.IsValid());
    eVert* v[3];
    t.GetVerts(v);
    EXPECT_EQ(v[0], &a);
    EXPECT_EQ(v[1], &b);
    EXPECT_EQ(v[2], &c);
    EXPECT_EQ(t.GetOppositeEdge(&a), &cb);
    EXPECT_EQ(t.GetOppositeEdge(&c), &ab);

    // Taking slot 1's bit as right when it runs c->b: slot 2 (c-a) cannot
    // start at b, so the repaired bits still do not chain.
    t.SetEdgeWinding(1, 0);
    t.FixEdgeWinding(1);
    EXPECT_EQ(t.GetEdgeWinding(2), 1);
    EXPECT_EQ(t.GetEdgeWinding(0), 1);
    EXPECT_FALSE(t.IsValid()) << "all three edges set, but they do not chain";

    // a->b, b->a, a->a chains head to tail but repeats a vertex.
    eEdge ba(&b, &a);
    eTri repeated(&ab, &ba, &aa, 1);
    repeated.FixEdgeWinding(0);
    EXPECT_EQ(repeated.GetEndVert(2), repeated.GetStartVert(0));
    EXPECT_FALSE(repeated.IsValid());
    eTri missing(&ab, nullptr, &ca, 1);
    EXPECT_FALSE(missing.IsValid());

    EXPECT_EQ(ab.GetVertIndex(&c), -1);
    EXPECT_EQ(t.GetEdgeIndex(&aa), -1);
    EXPECT_EQ(ab.GetSharedVert(&ab), &a) << "the same pair gives pVerts[0]";
    EXPECT_EQ(ab.GetSharedVert(&cb), &b);
    EXPECT_EQ(ab.GetSharedVert(&aa), &a);
}

TEST(eNavMeshElementsTest, ContainsComparesTheToleranceWithProductsNotDistances)
{
    eVert a(mVec3(0.0f, 0.0f, 0.0f)), b(mVec3(1.0f, 0.0f, 0.0f)), c(mVec3(0.0f, 1.0f, 0.0f));
    eEdge ab(&a, &b), bc(&b, &c), ca(&c, &a);
    eTri small(&ab, &bc, &ca, 1);
    eVert B(mVec3(10.0f, 0.0f, 0.0f)), C(mVec3(0.0f, 10.0f, 0.0f));
    eEdge AB(&a, &B), BC(&B, &C), CA(&C, &a);
    eTri large(&AB, &BC, &CA, 1);

    struct
    {
        const char* name;
        const eTri* tri;
        mVec3 p;
        float tolerance;
        bool inside;
    } cases[] = {
        {"interior", &small, mVec3(0.2f, 0.2f, 0.0f), 0.0f, true},
        {"on an edge", &small, mVec3(0.5f, 0.0f, 0.0f), 0.0f, true},
        {"on a vertex", &small, mVec3(1.0f, 0.0f, 0.0f), 0.0f, true},
        {"straight above the interior (no plane test)", &small, mVec3(0.2f, 0.2f, 5.0f), 0.0f, true},
        {"just outside", &small, mVec3(0.5f, -0.005f, 0.0f), 0.0f, false},
        {"just outside, within the tolerance", &small, mVec3(0.5f, -0.005f, 0.0f), 0.01f, true},
        // The same distance outside a triangle ten times as large makes a
        // product a hundred times as large.
        {"as far outside a larger triangle", &large, mVec3(5.0f, -0.005f, 0.0f), 0.01f, false},
        {"beyond the far edge", &small, mVec3(0.6f, 0.6f, 0.0f), 0.0f, false},
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(tc.tri->Contains(tc.p, tc.tolerance), tc.inside);
    }
}

TEST(eNavMeshElementsTest, ListLinksAddOnceAndUnlinkAnywhere)
{
    eVert a(mVec3(0.0f, 0.0f, 0.0f)), b(mVec3(1.0f, 0.0f, 0.0f)), c(mVec3(0.0f, 1.0f, 0.0f)),
        d(mVec3(1.0f, 1.0f, 0.0f));
    eEdge ab(&a, &b), bc(&b, &c), ca(&c, &a), cd(&c, &d), db(&d, &b);
    eTri t1(&ab, &bc, &ca, 1);
    eTri t2(&bc, &cd, &db, 1);

    for (eEdge* e : {&ab, &ca})
        a.AddEdge(e);
    a.AddEdge(&ab);
    EXPECT_EQ(a.pFirstEdge, &ca);
    EXPECT_EQ(ca.GetNext(&a), &ab);
    EXPECT_EQ(ab.GetNext(&a), nullptr);
    a.RemoveEdge(&ca);
    EXPECT_EQ(a.pFirstEdge, &ab);
    EXPECT_EQ(ab.pPrevEdge[0], nullptr);
    EXPECT_EQ(ca.pNextEdge[1], nullptr);
    a.RemoveEdge(&ab);
    EXPECT_EQ(a.pFirstEdge, nullptr);

    bc.AddTri(&t1, 0);
    EXPECT_FALSE(t1.IsLinked()) << "alone on its edge, though the edge points at it";
    EXPECT_TRUE(bc.IsExternal());
    bc.AddTri(&t2, 1);
    bc.AddTri(&t2, 0);
    EXPECT_EQ(t2.GetEdgeWinding(0), 1) << "a triangle already on the edge keeps its bit";
    EXPECT_EQ(bc.pFirstTri, &t2);
    EXPECT_TRUE(t1.IsLinked());
    EXPECT_FALSE(bc.IsExternal());
    EXPECT_EQ(bc.GetSharedTri(&ca), &t1);
    EXPECT_EQ(bc.GetSharedTri(&cd), &t2);
    EXPECT_EQ(bc.GetSharedTri(&ab), &t1);
    EXPECT_EQ(ab.GetSharedTri(&bc), nullptr) << "ab lists no triangle";

    t2.SwapEdges(0, 2);
    EXPECT_EQ(t2.pEdges[2], &bc);
    EXPECT_EQ(t2.GetEdgeWinding(2), 1);
    EXPECT_EQ(t2.GetEdgeWinding(0), 0);
    EXPECT_EQ(t2.pPrevTri[2], nullptr);
    EXPECT_EQ(t2.pNextTri[2], &t1);

    bc.RemoveTri(&t2);
    EXPECT_EQ(bc.pFirstTri, &t1);
    EXPECT_EQ(t1.pPrevTri[1], nullptr);
    EXPECT_FALSE(t1.IsLinked());
    EXPECT_FALSE(t2.IsLinked());
}
