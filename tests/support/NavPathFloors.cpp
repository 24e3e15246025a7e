/*
 * Builds floors for path queries and answers geometric questions about the obstacle grid. A
 * NavHandFloor is only lists of corners and walls until its AddTo makes the triangles and then
 * constrains the wall edges; the corridor, the walled square and the strip are such lists.
 * NavObstacleGrid::AddTo instead draws its rectangles, lays the grid and constrains the outlines
 * directly. IsInside and Meets work from rects alone, without the mesh, so they need AddTo to have
 * run first.
 */
#include "tests/support/NavPathFloors.h"

#include <algorithm>
#include <random>

eNavMesh::eEdge* NavTriEdge(const eNavMesh::eTri* tri, const mVec3& p, const mVec3& q)
{
    for (eNavMesh::eEdge* e : tri->pEdges)
    {
        const mVec3& a = e->pVerts[0]->pos;
        const mVec3& b = e->pVerts[1]->pos;
        if ((a == p && b == q) || (a == q && b == p))
            return e;
    }
    return nullptr;
}

void NavHandFloor::Add(const mVec3& a, const mVec3& b, const mVec3& c)
{
    corners.insert(corners.end(), {a, b, c});
}

void NavHandFloor::AddSquare(float x0, float y0, float x1, float y1)
{
    Add(mVec3(x0, y0, 0.0f), mVec3(x1, y0, 0.0f), mVec3(x1, y1, 0.0f));
    Add(mVec3(x0, y0, 0.0f), mVec3(x1, y1, 0.0f), mVec3(x0, y1, 0.0f));
}

std::vector<eNavMesh::eTri*> NavHandFloor::AddTo(eNavMesh::eContainer& container) const
{
    std::vector<eNavMesh::eTri*> made;
    // Written as k + 2 because size() - 2 would wrap round on an empty list. Leftover corners
    // short of a triangle are ignored.
    for (size_t k = 0; k + 2 < corners.size(); k += 3)
        made.push_back(container.AddTri(corners[k], corners[k + 1], corners[k + 2], id, 0.0f, false));
    // A wall must name one whole triangle side. Over squares of 2.5, a wall from (0, 0) to (5, 0)
    // matches no edge and is dropped without notice.
    for (const Wall& w : walls)
        for (eNavMesh::eTri* t : made)
            if (eNavMesh::eEdge* e = t ? NavTriEdge(t, w.a, w.b) : nullptr)
                e->SetConstrained(true);
    return made;
}

NavHandFloor NavSpurCorridor::Floor()
{
    NavHandFloor floor;
    const float xs[] = {0.0f, 2.5f, 5.0f, 7.5f, 10.0f};
    const float ys[] = {0.0f, 2.5f, 4.0f};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i)
            floor.AddSquare(xs[i], ys[j], xs[i + 1], ys[j + 1]);
    // The rows break at y = 2.5, the height of the tip, so the spur is exactly one side, shared by
    // the second and third squares of the lower row.
    floor.walls.push_back({mVec3(5.0f, 0.0f, 0.0f), Tip()});
    return floor;
}

NavHandFloor NavWalledSquare()
{
    NavHandFloor floor;
    floor.AddSquare(0.0f, 0.0f, 2.0f, 2.0f);
    const mVec3 c[4] = {mVec3(0.0f, 0.0f, 0.0f), mVec3(2.0f, 0.0f, 0.0f), mVec3(2.0f, 2.0f, 0.0f),
                        mVec3(0.0f, 2.0f, 0.0f)};
    for (int k = 0; k < 4; ++k)
        floor.walls.push_back({c[k], c[(k + 1) % 4]});
    return floor;
}

NavHandFloor NavStrip(int squares, float cell)
{
    NavHandFloor floor;
    // Neighbouring squares get their shared corners from the same product, so the positions agree
    // exactly, as the zero tolerance in AddTo calls for.
    for (int i = 0; i < squares; ++i)
        floor.AddSquare(cell * static_cast<float>(i), 0.0f, cell * static_cast<float>(i + 1), cell);
    return floor;
}

void NavObstacleGrid::AddTo(eNavMesh::eContainer& container)
{
    // Obstacles first: a rectangle is kept when, grown by one square, it
    // stays inside the grid and apart from every one kept before.
    std::mt19937 rng(seed);
    rects.clear();
    // The cap ends the search on a crowded grid, so rects can hold fewer than obstacles.
    for (int tries = 0; static_cast<int>(rects.size()) < obstacles && tries < 100000; ++tries)
    {
        // The remainder of the raw generator output gives the same rectangles for a seed with any
        // standard library, which the standard distributions don't promise.
        const int w = 2 + static_cast<int>(rng() % 7);
        const int h = 2 + static_cast<int>(rng() % 7);
        // Keeps two squares free at either border: with n = 100 and w = 8, i0 runs from 2 to 90
        // and i1 ends at 98 at most. n must be at least 12, or the divisor for w = 8 falls to
        // zero.
        const int i0 = 2 + static_cast<int>(rng() % static_cast<uint32_t>(n - w - 3));
        const int j0 = 2 + static_cast<int>(rng() % static_cast<uint32_t>(n - h - 3));
        const Rect r{i0, j0, i0 + w, j0 + h};
        const bool apart = std::all_of(rects.begin(), rects.end(), [&](const Rect& o) {
            // Being clear along one axis is enough. The strict test leaves two free squares
            // between: after a rectangle ending at 10, the next may start at 12 but not at 11.
            return r.i1 + 1 < o.i0 || o.i1 + 1 < r.i0 || r.j1 + 1 < o.j0 || o.j1 + 1 < r.j0;
        });
        if (apart)
            rects.push_back(r);
    }

    auto at = [this](int i, int j) { return mVec3(cell * static_cast<float>(i), cell * static_cast<float>(j), 0.0f); };
    std::vector<eNavMesh::eTri*> tris;
    tris.reserve(static_cast<size_t>(GetTriangleCount()));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            tris.push_back(container.AddTri(at(i, j), at(i + 1, j), at(i + 1, j + 1), 1, 0.0f, false));
            tris.push_back(container.AddTri(at(i, j), at(i + 1, j + 1), at(i, j + 1), 1, 0.0f, false));
        }
    // The first triangle of square (i, j) holds its bottom and right sides,
    // the second its top and left ones.
    auto wall = [&](int square, int half, const mVec3& a, const mVec3& b) {
        // Refused triangles hold null places in tris, which keeps this index right.
        eNavMesh::eTri* t = tris[static_cast<size_t>(2 * square + half)];
        if (eNavMesh::eEdge* e = t ? NavTriEdge(t, a, b) : nullptr)
        {
            e->SetConstrained(true);
            e->SetConstrainedStatic(true);
        }
    };
    for (const Rect& r : rects)
    {
        for (int i = r.i0; i < r.i1; ++i)
        {
            // Sides are reached through the triangles inside the outline. With n = 100 and the
            // rectangle [2, 5) x [3, 6), the bottom uses squares 302 to 304 and the top, in row j1
            // - 1, squares 502 to 504.
            wall(r.j0 * n + i, 0, at(i, r.j0), at(i + 1, r.j0));
            wall((r.j1 - 1) * n + i, 1, at(i, r.j1), at(i + 1, r.j1));
        }
        for (int j = r.j0; j < r.j1; ++j)
        {
            wall(j * n + r.i0, 1, at(r.i0, j), at(r.i0, j + 1));
            wall(j * n + r.i1 - 1, 0, at(r.i1, j), at(r.i1, j + 1));
        }
    }
}

bool NavObstacleGrid::IsInside(float x, float y) const
{
    return std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
        return x >= cell * static_cast<float>(r.i0) && x <= cell * static_cast<float>(r.i1) &&
               y >= cell * static_cast<float>(r.j0) && y <= cell * static_cast<float>(r.j1);
    });
}

bool NavObstacleGrid::Meets(const mVec3& a, const mVec3& b, float margin) const
{
    for (const Rect& r : rects)
    {
        // The segment clipped against the grown rectangle, axis by axis.
        const float lo[2] = {cell * static_cast<float>(r.i0) - margin, cell * static_cast<float>(r.j0) - margin};
        const float hi[2] = {cell * static_cast<float>(r.i1) + margin, cell * static_cast<float>(r.j1) + margin};
        const float from[2] = {a.x, a.y};
        const float d[2] = {b.x - a.x, b.y - a.y};
        // The fractions of the way from a to b still inside the rectangle. Against [9, 21] on both
        // axes, (0, 0) to (30, 15) gives 0.3 to 0.7 in x and 0.6 to 1.4 in y, leaving 0.6 to 0.7:
        // it meets. Ending at (30, 10), y starts at 0.9, past 0.7: apart.
        float t0 = 0.0f, t1 = 1.0f;
        bool apart = false;
        for (int k = 0; k < 2 && !apart; ++k)
        {
            // Without movement on this axis there is nothing to divide by: the start alone
            // decides. When a equals b, this makes the whole test a point check.
            if (d[k] == 0.0f)
            {
                apart = from[k] < lo[k] || from[k] > hi[k];
                continue;
            }
            float ta = (lo[k] - from[k]) / d[k];
            float tb = (hi[k] - from[k]) / d[k];
            // A segment running towards smaller values meets the high side first.
            if (ta > tb)
                std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            apart = t0 > t1;
        }
        if (!apart)
            return true;
    }
    return false;
}
