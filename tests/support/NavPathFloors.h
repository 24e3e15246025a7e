#pragma once
// Floors for path queries, added to a navigation container triangle by
// triangle (counter-clockwise seen from above, in the plane z = 0): a
// corridor with a wall spur, a square with walled sides, a long strip, and a
// large grid with rectangular obstacle outlines. Walls are constrained edges
// (outlines also constrained-static). No test framework here: the
// benchmarks use them too.
#include "engine/nav/eNavMeshContainer.h"

#include <cstdint>
#include <vector>

// The edge of tri between two corner positions (either way round), or null.
eNavMesh::eEdge* NavTriEdge(const eNavMesh::eTri* tri, const mVec3& p, const mVec3& q);

// Triangles given by corners; edges named by their ends are then made
// constrained. The triangles made, in order (null where AddTri refused).
struct NavHandFloor
{
    struct Wall
    {
        mVec3 a, b;
    };
    std::vector<mVec3> corners; // three a triangle
    std::vector<Wall> walls;
    uint8_t id = 1;

    void Add(const mVec3& a, const mVec3& b, const mVec3& c);
    // The two triangles of the rectangle [x0, x1] x [y0, y1], split by the
    // diagonal from (x0, y0) to (x1, y1).
    void AddSquare(float x0, float y0, float x1, float y1);
    std::vector<eNavMesh::eTri*> AddTo(eNavMesh::eContainer& container) const;
};

// The corridor [0, 10] x [0, 4] in squares of 2.5 x 2.5 below y = 2.5 and
// 2.5 x 1.5 above it, with a wall spur from (5, 0) up to its tip (5, 2.5):
// the way from one side of the spur to the other passes the tip through a
// gap 1.5 wide, under the corridor's border at y = 4.
struct NavSpurCorridor
{
    static constexpr float kLength = 10.0f;
    static constexpr float kHeight = 4.0f;
    static constexpr float kGap = 1.5f;
    static mVec3 Tip() { return mVec3(5.0f, 2.5f, 0.0f); }
    static NavHandFloor Floor();
};

// The square [0, 2] x [0, 2] split by its diagonal from (0, 0) to (2, 2),
// its four sides walls.
NavHandFloor NavWalledSquare();

// A strip of squares cell wide along +x from the origin (two triangles
// each), its long sides borders.
NavHandFloor NavStrip(int squares, float cell);

// A grid of n x n squares of the given size from the origin (two triangles
// each, as NavGridFloor lays them) with rectangular obstacles of 2 to 8
// squares a side placed at seeded random spots: none touches another or the
// grid's border, and their outlines are constrained-static walls. The
// triangles inside an outline stay, an island of their own.
struct NavObstacleGrid
{
    struct Rect
    {
        int i0, j0, i1, j1; // squares [i0, i1) x [j0, j1)
    };

    int n = 100;
    float cell = 5.0f;
    int obstacles = 50;
    uint32_t seed = 19;
    std::vector<Rect> rects;

    // Chooses the obstacles (rects) and adds the floor.
    void AddTo(eNavMesh::eContainer& container);
    int GetTriangleCount() const { return 2 * n * n; }
    float GetSize() const { return cell * static_cast<float>(n); }
    // Whether (x, y) lies inside an obstacle's outline (on it counts).
    bool IsInside(float x, float y) const;
    // Whether the segment from a to b comes within margin of an obstacle.
    bool Meets(const mVec3& a, const mVec3& b, float margin) const;
};
