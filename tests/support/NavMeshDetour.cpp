/*
 * Rebuilds a navigation container as a one-tile Detour mesh and answers path queries on it in the
 * container's own coordinates. NavToDetourPolygons flattens vertices and triangles into 16-bit
 * arrays, and the constructor hands them to Detour's builder. It sets m_query only after every
 * fallible step has worked, so a null m_query marks a failed build. FindPath snaps both ends to
 * polygons, finds a corridor of polygons between them and pulls a straight path through it into
 * m_points, which GetLength adds up. The mesh is a snapshot: later changes to the container don't
 * reach it.
 */
#include "tests/support/NavMeshDetour.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourStatus.h>

#include <cmath>
#include <cstring>
#include <unordered_map>

// Detour can be built with 64-bit references. FindPath casts m_corridor for findPath, which could
// then write 4096 entries of 8 bytes into room for 4096 of 4.
static_assert(sizeof(dtPolyRef) == sizeof(uint32_t), "the corridor buffer holds 32-bit polygon references");

namespace
{
constexpr uint16_t kDetourWall = 0xffff;

// Rounds to the nearest grid step: 2.51 from origin 0 is 50.2 steps, stored as 50, which Detour
// reads back as 2.5. To fit 16 bits, origin must be the axis minimum and the span at most 65535
// steps, 3276.75 units.
uint16_t NavDetourGrid(float v, float origin)
{
    return static_cast<uint16_t>(std::lround((v - origin) / NavDetourPolygons::kCell));
}

// Our (x, y, z) as Detour's (x, z, y).
void NavToDetourPoint(const mVec3& p, float* out)
{
    out[0] = p.x;
    out[1] = p.z;
    out[2] = p.y;
}
} // namespace

bool NavToDetourPolygons(const eNavMesh::eContainer& container, NavDetourPolygons* out)
{
    std::vector<const eNavMesh::eTri*> tris;
    for (const auto& entry : container.trisById)
        for (const eNavMesh::eTri* t : entry.value)
            tris.push_back(t);
    std::unordered_map<const eNavMesh::eTri*, uint16_t> polyIndex;
    std::unordered_map<const eNavMesh::eVert*, uint16_t> vertIndex;
    // 0xffff stands for a wall in the neighbour slots, so no triangle index may reach it.
    if (tris.size() >= kDetourWall)
        return false;
    mBox box;
    box.SetEmpty();
    for (const eNavMesh::eVert* v : container.verts)
        box.Extend(v->pos);
    out->bmin[0] = box.min.x;
    out->bmin[1] = box.min.z;
    out->bmin[2] = box.min.y;
    out->bmax[0] = box.max.x;
    out->bmax[1] = box.max.z;
    out->bmax[2] = box.max.y;
    out->verts.clear();
    for (const eNavMesh::eVert* v : container.verts)
    {
        if (vertIndex.size() >= kDetourWall)
            return false;
        // Relies on the right side being evaluated before operator[] inserts v: the first vertex
        // gets 0, its place in out->verts.
        vertIndex[v] = static_cast<uint16_t>(vertIndex.size());
        out->verts.push_back(NavDetourGrid(v->pos.x, out->bmin[0]));
        out->verts.push_back(NavDetourGrid(v->pos.z, out->bmin[1]));
        out->verts.push_back(NavDetourGrid(v->pos.y, out->bmin[2]));
    }
    for (size_t i = 0; i < tris.size(); ++i)
        polyIndex[tris[i]] = static_cast<uint16_t>(i);
    // Swapping Y and Z mirrors the floor, so the corners go the other way
    // round: vertices 0, 2, 1, whose edges are our slots 2, 1 and 0.
    out->polys.clear();
    for (const eNavMesh::eTri* t : tris)
    {
        eNavMesh::eVert* v[3];
        t->GetVerts(v);
        // Detour's neighbour j lies across the side from vertex j to j + 1, so corners A, B, C go
        // in as A, C, B with the neighbours across AC, CB and BA.
        out->polys.insert(out->polys.end(), {vertIndex[v[0]], vertIndex[v[2]], vertIndex[v[1]]});
        for (int slot : {2, 1, 0})
        {
            const eNavMesh::eEdge* e = t->pEdges[slot];
            const eNavMesh::eTri* across = e->IsConstrained() ? nullptr : e->GetTraverseTri(t);
            out->polys.push_back(across ? polyIndex[across] : kDetourWall);
        }
    }
    return true;
}

NavDetourMesh::NavDetourMesh(const eNavMesh::eContainer& container)
{
    NavDetourPolygons polygons;
    if (!NavToDetourPolygons(container, &polygons) || polygons.GetPolyCount() == 0)
        return;
    const int polyCount = polygons.GetPolyCount();
    // Detour's default filter passes only polygons with some flag bit set; with zero flags no
    // search would find a polygon.
    std::vector<uint16_t> flags(static_cast<size_t>(polyCount), 1);
    std::vector<uint8_t> areas(static_cast<size_t>(polyCount), 0);
    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = polygons.verts.data();
    params.vertCount = static_cast<int>(polygons.verts.size() / 3);
    params.polys = polygons.polys.data();
    params.polyFlags = flags.data();
    params.polyAreas = areas.data();
    params.polyCount = polyCount;
    params.nvp = 3;
    std::memcpy(params.bmin, polygons.bmin, sizeof(params.bmin));
    std::memcpy(params.bmax, polygons.bmax, sizeof(params.bmax));
    params.bmax[1] += 1.0f;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.0f;
    params.walkableClimb = 0.5f;
    params.cs = NavDetourPolygons::kCell;
    params.ch = NavDetourPolygons::kCell;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
        return;
    m_mesh = dtAllocNavMesh();
    // The mesh owns data only once init succeeds; until then it has to be freed here. A mesh whose
    // init failed stays in m_mesh for the destructor.
    if (!m_mesh || dtStatusFailed(m_mesh->init(data, size, DT_TILE_FREE_DATA)))
    {
        dtFree(data);
        return;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(m_mesh, 65535)))
    {
        dtFreeNavMeshQuery(query);
        return;
    }
    m_query = query;
    m_filter = new dtQueryFilter;
    m_corridor.resize(kMaxPath);
    m_straight.resize(3 * kMaxPath);
    m_points.reserve(kMaxPath);
}

NavDetourMesh::~NavDetourMesh()
{
    delete m_filter;
    // The query points into the mesh, so it goes first. After a failed build these pointers may be
    // null, which delete and Detour's free functions accept.
    dtFreeNavMeshQuery(m_query);
    dtFreeNavMesh(m_mesh);
}

bool NavDetourMesh::FindPath(const mVec3& start, const mVec3& goal)
{
    // Cleared before any return, so a failed search leaves no old points and GetLength gives 0.
    m_points.clear();
    if (!m_query)
        return false;
    float from[3], to[3], onFrom[3], onTo[3];
    NavToDetourPoint(start, from);
    NavToDetourPoint(goal, to);
    // In Detour's axis order: the middle value is the reach in height.
    const float extents[3] = {1.0f, 2.0f, 1.0f};
    dtPolyRef startRef = 0, goalRef = 0;
    m_query->findNearestPoly(from, extents, m_filter, &startRef, onFrom);
    m_query->findNearestPoly(to, extents, m_filter, &goalRef, onTo);
    if (!startRef || !goalRef)
        return false;
    dtPolyRef* corridor = reinterpret_cast<dtPolyRef*>(m_corridor.data());
    int count = 0;
    const dtStatus found = m_query->findPath(startRef, goalRef, onFrom, onTo, m_filter, corridor, &count, kMaxPath);
    // Detour reports success even for a partial path, one that ends at the polygon it got nearest
    // to the goal, so the last polygon has to be compared with the goal's.
    if (dtStatusFailed(found) || count == 0 || corridor[count - 1] != goalRef)
        return false;
    int points = 0;
    if (dtStatusFailed(m_query->findStraightPath(onFrom, onTo, corridor, count, m_straight.data(), nullptr, nullptr,
                                                 &points, kMaxPath)))
        return false;
    for (int i = 0; i < points; ++i)
    {
        const float* p = &m_straight[static_cast<size_t>(3 * i)];
        // Y and Z swap back. Bends are grid-rounded vertices, so they can sit up to 0.025 per axis
        // off the container's own corners.
        m_points.push_back(mVec3(p[0], p[2], p[1]));
    }
    return true;
}

float NavDetourMesh::GetLength() const
{
    float length = 0.0f;
    for (size_t i = 1; i < m_points.size(); ++i)
        length += m_points[i - 1].Distance(m_points[i]);
    return length;
}
