#pragma once
// The navigation mesh's elements: vertices, edges and triangles linked by
// plain pointers. Every vertex lists the edges that use it, every edge its
// two vertices and the triangles that use it, every triangle its three edges
// and, per edge, whether it runs along the edge's own direction (its winding
// bit). An edge may carry any number of triangles; GetTraverseTri chooses
// the one across it.
//
// Invariants of a linked mesh:
// - vertex i of a triangle starts edge slot i: pVerts[b] of pEdges[i] for b
//   the winding bit of slot i; the end of slot i is the start of slot i + 1
//   (mod 3). Walkable triangles run counter-clockwise seen from above (+Z).
// - two triangles on one edge are proper neighbours only when their winding
//   bits for it differ.
// - a vertex's edge list runs through each edge's pPrevEdge/pNextEdge slot of
//   that end (0 when the vertex is pVerts[0]); an edge's triangle list runs
//   through each triangle's pPrevTri/pNextTri slot of that edge. New members
//   go in at the front; the first member's previous pointer is null.
//
// Elements are created and destroyed by a container (eNavMeshContainer.h)
// in the navigation pool; callers of everything here hold eNavMesh::s_lock
// when the elements belong to a shared mesh.
#include "core/cHandle.h"
#include "core/cPoolObject.h"
#include "core/cRedBlackTreeAllocator.h"
#include "core/cSet.h"
#include "engine/nav/eNavMesh.h"
#include "math/mBox.h"

#include <cstdint>

class eNavMesh::eVert : public cPoolObject
{
public:
    explicit eVert(const mVec3& p) : pos(p) {}
    eVert(const eVert&) = delete;
    eVert& operator=(const eVert&) = delete;

    // Links the edge in at the front of this vertex's list unless it is
    // listed already.
    void AddEdge(eEdge* e);
    // Unlinks a listed edge and clears its links of this end; an edge that
    // is not in the list is left alone.
    void RemoveEdge(eEdge* e);

    mVec3 pos;
    eEdge* pFirstEdge = nullptr;
};

class eNavMesh::eEdge : public cPoolObject
{
public:
    // Flag bits.
    static constexpr uint32_t kConstrained = 0x1;       // flips and simplification leave it
    static constexpr uint32_t kConstrainedStatic = 0x2; // by the region's data: obstacles never clear it
    static constexpr uint32_t kProjectionMark = 0x4;
    static constexpr uint32_t kDelaunayMark = 0x8;
    // Edges and vertices within this of a box's faces are found by it.
    static constexpr float kBoxMargin = 0.05f;

    // An edge from a to b, linked into nothing.
    eEdge(eVert* a, eVert* b) : pVerts{a, b} {}
    eEdge(const eEdge&) = delete;
    eEdge& operator=(const eEdge&) = delete;

    // 0 for pVerts[0], 1 for pVerts[1], -1 for any other vertex.
    int GetVertIndex(const eVert* v) const { return pVerts[0] == v ? 0 : (pVerts[1] == v ? 1 : -1); }
    bool Contains(const eVert* v) const { return pVerts[0] == v || pVerts[1] == v; }
    // The edge after this one in v's edge list.
    eEdge* GetNext(const eVert* v) const { return pNextEdge[GetVertIndex(v)]; }
    // The end this edge shares with other (pVerts[0] tested first); null
    // when none.
    eVert* GetSharedVert(const eEdge* other) const;
    // The first triangle of this edge's list that also uses other.
    eTri* GetSharedTri(const eEdge* other) const;
    // At most one triangle uses the edge.
    bool IsExternal() const;
    // A flip may make it Delaunay: not constrained, and a second triangle.
    bool ShouldDelaunay() const;
    // The triangle reached by crossing this edge from a triangle on it; null
    // at a border.
    eTri* GetTraverseTri(const eTri* from) const;
    // The box of the two ends grown by kBoxMargin.
    void GetBox(mBox* out) const;

    bool IsConstrained() const { return (flags & kConstrained) != 0; }
    bool IsConstrainedStatic() const { return (flags & kConstrainedStatic) != 0; }
    void SetConstrained(bool on) { flags = on ? (flags | kConstrained) : (flags & ~kConstrained); }
    void SetConstrainedStatic(bool on)
    {
        flags = on ? (flags | kConstrainedStatic) : (flags & ~kConstrainedStatic);
    }

    // Links the triangle in at the front of this edge's list, with its
    // winding bit for this edge set when winding is non-zero; a triangle
    // already listed keeps its place and its bit.
    void AddTri(eTri* t, int winding);
    // Unlinks a listed triangle and clears its links of this edge; a
    // triangle that is not in the list is left alone.
    void RemoveTri(eTri* t);

    eTri* pFirstTri = nullptr;
    eVert* pVerts[2];
    eEdge* pPrevEdge[2] = {};
    eEdge* pNextEdge[2] = {};
    uint32_t flags = 0;
    // The obstacles that constrain this edge, by handle value; the
    // container keeps the reverse map. Entries from the general heap.
    cSet<cHandle, cRedBlackTreeAllocator> dynamicObjects;
};

class eNavMesh::eTri : public cPoolObject
{
public:
    // flags: the edge winding bits (bit i for slot i) and marks.
    static constexpr uint8_t kWindingBits = 0x07;
    static constexpr uint8_t kClosedMark = 0x08; // path search
    static constexpr uint8_t kWidthMark = 0x10;  // passage widths
    static constexpr uint8_t kProjectionMark = 0x20;
    static constexpr uint8_t kTestMark = 0x40; // eNavMesh::AddTestTri

    // A triangle on three edges with all winding bits 0, linked into no
    // edge's list.
    eTri(eEdge* e0, eEdge* e1, eEdge* e2, uint8_t ownerId) : pEdges{e0, e1, e2}, id(ownerId) {}
    eTri(const eTri&) = delete;
    eTri& operator=(const eTri&) = delete;

    // The slot (0, 1 or 2, first match) of the edge; -1 when not an edge here.
    int GetEdgeIndex(const eEdge* e) const
    {
        return pEdges[0] == e ? 0 : (pEdges[1] == e ? 1 : (pEdges[2] == e ? 2 : -1));
    }
    bool Contains(const eEdge* e) const { return GetEdgeIndex(e) >= 0; }
    // The triangle after this one in e's list.
    eTri* GetNext(const eEdge* e) const { return pNextTri[GetEdgeIndex(e)]; }
    int GetEdgeWinding(int i) const { return (flags >> i) & 1; }
    void SetEdgeWinding(int i, int winding)
    {
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        flags = static_cast<uint8_t>(winding ? (flags | bit) : (flags & ~bit));
    }
    // The vertex that starts and the one that ends edge slot i.
    eVert* GetStartVert(int i) const { return pEdges[i]->pVerts[GetEdgeWinding(i)]; }
    eVert* GetEndVert(int i) const { return pEdges[i]->pVerts[1 - GetEdgeWinding(i)]; }
    // Vertices 0, 1, 2: the starts of edge slots 0, 1, 2.
    void GetVerts(eVert** out) const;
    // The edge that does not touch v, null when none.
    eEdge* GetOppositeEdge(const eVert* v) const;
    // All edges set, chained head to tail, three distinct vertices.
    bool IsValid() const;
    // Another triangle shares one of this triangle's edge lists.
    bool IsLinked() const;
    // The box of the three vertices (the ends of edges 0 and 1) grown by
    // eEdge::kBoxMargin. Inline: walks test every triangle's box.
    void GetBox(mBox* out) const
    {
        const mVec3& a = pEdges[0]->pVerts[0]->pos;
        const mVec3& b = pEdges[0]->pVerts[1]->pos;
        const mVec3& c = pEdges[1]->pVerts[0]->pos;
        const mVec3& d = pEdges[1]->pVerts[1]->pos;
        const float m = eEdge::kBoxMargin;
        out->min.Set(mMin(mMin(a.x, b.x), mMin(c.x, d.x)) - m, mMin(mMin(a.y, b.y), mMin(c.y, d.y)) - m,
                     mMin(mMin(a.z, b.z), mMin(c.z, d.z)) - m);
        out->max.Set(mMax(mMax(a.x, b.x), mMax(c.x, d.x)) + m, mMax(mMax(a.y, b.y), mMax(c.y, d.y)) + m,
                     mMax(mMax(a.z, b.z), mMax(c.z, d.z)) + m);
    }
    // Whether p lies on the inner side of the three edge lines, each tested
    // as a product of two cross products against -tolerance (so the
    // tolerance is not a distance; 0 includes the border). p is not tested
    // against the triangle's plane.
    bool Contains(const mVec3& p, float tolerance) const;

    // Taking winding bit i as right, sets the bits of the two other slots so
    // that the edges chain head to tail.
    void FixEdgeWinding(int i);
    // Exchanges edge slots i and j with their list links and winding bits.
    void SwapEdges(int i, int j);

    eEdge* pEdges[3];
    eTri* pPrevTri[3] = {};
    eTri* pNextTri[3] = {};
    uint8_t flags = 0;
    uint8_t id;
};

// A segment, not linked to any mesh.
struct eNavMesh::eRawEdge
{
    mVec3 start;
    mVec3 end;
};

// A triangle's three corners, not linked to any mesh.
struct eNavMesh::eRawTri
{
    mVec3 corners[3];
};
