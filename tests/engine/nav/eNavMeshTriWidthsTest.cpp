// Passage widths through a triangle: the distance from the corner two edges
// share to the nearest wall or border across it, bounded by the edges'
// lengths, found across unconstrained neighbours; the query repeats exactly,
// leaves no mark, and a search too deep for its stack answers the width
// found so far.
#include "engine/nav/eNavMeshElements.h"
#include "tests/support/NavMeshFixture.h"
#include "tests/support/NavPathFloors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace eNavMeshTriWidthsTestNs
{
using eTri = eNavMesh::eTri;

// The slot k of tri whose edges k and k + 1 meet at the corner: vertex
// k + 1 is where they meet.
int SlotAtCorner(const eTri* tri, const mVec3& corner)
{
    eNavMesh::eVert* v[3];
    tri->GetVerts(v);
    for (int i = 0; i < 3; ++i)
        if (v[i]->pos == corner)
            return (i + 2) % 3;
    return -1;
}

// The triangle of the container with the three corners, or null.
eTri* TriWithCorners(const std::vector<eTri*>& tris, const mVec3& a, const mVec3& b, const mVec3& c)
{
    for (eTri* t : tris)
    {
        if (!t)
            continue;
        eNavMesh::eVert* v[3];
        t->GetVerts(v);
        int found = 0;
        for (const eNavMesh::eVert* x : v)
            found += (x->pos == a || x->pos == b || x->pos == c) ? 1 : 0;
        if (found == 3)
            return t;
    }
    return nullptr;
}

struct WidthCase
{
    const char* name;
    NavHandFloor floor;
    mVec3 tri[3];  // the triangle measured (any order)
    mVec3 corner;  // where the two edges meet
    float expected;
};

mVec3 P(float x, float y)
{
    return mVec3(x, y, 0.0f);
}

NavHandFloor Floor(std::vector<mVec3> corners, std::vector<NavHandFloor::Wall> walls = {})
{
    NavHandFloor f;
    f.corners = std::move(corners);
    f.walls = std::move(walls);
    return f;
}

TEST(NavMeshTriWidths, WidthsTable)
{
    const float half = 1.41421354f;
    const WidthCase cases[] = {
        {"right isosceles, far side walled", Floor({P(0, 0), P(2, 0), P(0, 2)}, {{P(2, 0), P(0, 2)}}),
         {P(0, 0), P(2, 0), P(0, 2)}, P(0, 0), half},
        {"right isosceles, far side a border", Floor({P(0, 0), P(2, 0), P(0, 2)}), {P(0, 0), P(2, 0), P(0, 2)},
         P(0, 0), half},
        {"obtuse at an end of the far side: the shorter edge", Floor({P(0, 0), P(1, 0), P(3, 1)}),
         {P(0, 0), P(1, 0), P(3, 1)}, P(0, 0), 1.0f},
        {"obtuse, mirrored", Floor({P(0, 0), P(3, -1), P(1, 0)}), {P(0, 0), P(3, -1), P(1, 0)}, P(0, 0), 1.0f},
        {"walled square, through the diagonal to the far sides", NavWalledSquare(), {P(0, 0), P(2, 0), P(2, 2)},
         P(2, 0), 2.0f},
        {"walled square, the other half", NavWalledSquare(), {P(0, 0), P(2, 2), P(0, 2)}, P(0, 2), 2.0f},
        {"walled square, corner on the diagonal: the wall beyond", NavWalledSquare(), {P(0, 0), P(2, 0), P(2, 2)},
         P(0, 0), 2.0f},
        {"open neighbour beyond the far side: limited by the edges", Floor({P(0, 0), P(2, 0), P(0, 2), P(2, 0), P(2, 2), P(0, 2)}),
         {P(0, 0), P(2, 0), P(0, 2)}, P(0, 0), 2.0f},
        {"walls beyond the far side, nearer than the edges' length",
         Floor({P(0, 0), P(2, 0), P(0, 2), P(2, 0), P(1.5f, 1.5f), P(0, 2)},
               {{P(2, 0), P(1.5f, 1.5f)}, {P(1.5f, 1.5f), P(0, 2)}}),
         {P(0, 0), P(2, 0), P(0, 2)}, P(0, 0), 3.0f / std::sqrt(2.5f)},
    };
    for (const WidthCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavPoolScope pool;
        eNavMesh::eContainer container;
        const std::vector<eTri*> tris = c.floor.AddTo(container);
        eTri* tri = TriWithCorners(tris, c.tri[0], c.tri[1], c.tri[2]);
        ASSERT_NE(tri, nullptr);
        const int k = SlotAtCorner(tri, c.corner);
        ASSERT_GE(k, 0);
        const float first = eNavMesh::CalculateTriWidths(tri, k);
        EXPECT_NEAR(first, c.expected, 1e-5f);
        const float again = eNavMesh::CalculateTriWidths(tri, k);
        EXPECT_EQ(std::memcmp(&first, &again, sizeof(float)), 0) << "the query repeats exactly";
        for (const eTri* t : tris)
            EXPECT_EQ(t->flags & (eTri::kWidthMark | eTri::kClosedMark), 0) << "no mark stays";
        container.RemoveAll();
    }
}

// The step form answers the width it was handed when the edge lies at least
// that far from the corner, the edge's distance when it is a wall nearer.
TEST(NavMeshTriWidths, StepKeepsTheWidthItWasGivenUnlessAWallIsNearer)
{
    NavPoolScope pool;
    eNavMesh::eContainer container;
    const std::vector<eTri*> tris = NavWalledSquare().AddTo(container);
    eTri* lower = TriWithCorners(tris, P(0, 0), P(2, 0), P(2, 2));
    ASSERT_NE(lower, nullptr);
    eNavMesh::eEdge* right = NavTriEdge(lower, P(2, 0), P(2, 2));
    ASSERT_NE(right, nullptr);
    eNavMesh::eVert* corner = NavTriEdge(lower, P(0, 0), P(2, 0))->pVerts[0]->pos == P(0, 0)
                                  ? NavTriEdge(lower, P(0, 0), P(2, 0))->pVerts[0]
                                  : NavTriEdge(lower, P(0, 0), P(2, 0))->pVerts[1];
    EXPECT_EQ(eNavMesh::CalculateTriWidths(lower, right, corner, 1.5f), 1.5f);
    EXPECT_EQ(eNavMesh::CalculateTriWidths(lower, right, corner, 3.0f), 2.0f);
    container.RemoveAll();
}

// A stack of thin layers beyond the far side, none of them a wall: the
// search goes one layer deeper for every edge it crosses. Past its stack it
// stops with the width found so far (the edges' length) and is counted.
TEST(NavMeshTriWidths, ASearchDeeperThanItsStackAnswersTheWidthSoFar)
{
    NavPoolScope pool(16u << 20);
    eNavMesh::eContainer container;
    NavHandFloor floor;
    floor.Add(P(0, 0), P(1, 1), P(-1, 1));
    const int layers = 400;
    for (int i = 0; i < layers; ++i)
    {
        const float y0 = 1.0f + 0.001f * static_cast<float>(i);
        const float y1 = 1.0f + 0.001f * static_cast<float>(i + 1);
        floor.AddSquare(-1.0f, y0, 1.0f, y1);
    }
    const std::vector<eTri*> tris = floor.AddTo(container);
    ASSERT_NE(tris[0], nullptr);
    const int k = SlotAtCorner(tris[0], P(0, 0));
    const int cutsBefore = eNavMesh::GetWidthSearchCutCount();
    const float width = eNavMesh::CalculateTriWidths(tris[0], k);
    EXPECT_FLOAT_EQ(width, 1.41421354f);
    EXPECT_EQ(eNavMesh::GetWidthSearchCutCount(), cutsBefore + 1);
    EXPECT_EQ(tris[0]->flags & eTri::kWidthMark, 0);
    container.RemoveAll();
}
} // namespace eNavMeshTriWidthsTestNs
