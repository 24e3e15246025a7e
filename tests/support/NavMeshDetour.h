#pragma once
// A navigation container as Detour's polygon mesh, for comparing paths:
// every triangle one polygon, positions on a 0.05 grid with Y and Z swapped
// (Detour's up axis is Y), and every constrained edge or edge without a
// triangle across it a wall. One tile, queried with Detour's default
// filter. Tests and benchmarks only.
#include "engine/nav/eNavMeshContainer.h"

#include <cstdint>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

// The polygon data Detour builds a tile from.
struct NavDetourPolygons
{
    static constexpr float kCell = 0.05f;

    std::vector<uint16_t> verts; // x, y (up), z on the grid, three a vertex
    std::vector<uint16_t> polys; // per triangle: three vertices, then three neighbours (0xffff: a wall)
    float bmin[3] = {};
    float bmax[3] = {};
    int GetPolyCount() const { return static_cast<int>(polys.size() / 6); }
};

// Null when the container has more than 65534 vertices.
bool NavToDetourPolygons(const eNavMesh::eContainer& container, NavDetourPolygons* out);

class NavDetourMesh
{
public:
    static constexpr int kMaxPath = 4096;

    explicit NavDetourMesh(const eNavMesh::eContainer& container);
    ~NavDetourMesh();
    NavDetourMesh(const NavDetourMesh&) = delete;
    NavDetourMesh& operator=(const NavDetourMesh&) = delete;

    bool IsValid() const { return m_query != nullptr; }
    // The straight path from start to goal (our coordinates, the points
    // found by Detour's nearest-polygon search within 1 across and 2 up and
    // down): false when a point has no polygon or the goal's polygon cannot
    // be reached. The points go to the buffers this object keeps.
    bool FindPath(const mVec3& start, const mVec3& goal);
    // The last path found: its points and its length.
    const std::vector<mVec3>& GetPoints() const { return m_points; }
    float GetLength() const;

private:
    dtNavMesh* m_mesh = nullptr;
    dtNavMeshQuery* m_query = nullptr;
    dtQueryFilter* m_filter = nullptr;
    std::vector<uint32_t> m_corridor;
    std::vector<float> m_straight;
    std::vector<mVec3> m_points;
};
