/*
 * Maintains a triangle surface in fixed pools, queueing each new face with its plane distance.
 * Corners go through AddVertex first, which gives equal coordinates one address; edges and faces
 * then identify corners by that address. AddFace finds or creates the three edges and hooks the
 * face to one side of each, refusing before any change when a limit or an occupied side is in the
 * way. RemoveFace opens those sides again, and RemoveEdge returns an edge to the pool.
 */
#include "engine/collision/eCollisionPolytope.h"

#include <cstring>

namespace
{
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Works on the raw bits, in step with SameVertexBits: vertices equal there must hash alike, or
// AddVertex would miss a stored one.
uint32_t HashVertex(const mVec3& v)
{
    uint32_t h = Bits(v.x) * 0x9E3779B1u;
    h ^= Bits(v.y) * 0x85EBCA77u + (h << 6) + (h >> 2);
    h ^= Bits(v.z) * 0xC2B2AE3Du + (h << 6) + (h >> 2);
    return h ^ (h >> 15);
}

// Compares bits rather than floats, so 0.0 and -0.0 are two vertices and a NaN matches itself.
bool SameVertexBits(const mVec3& a, const mVec3& b)
{
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
}
} // namespace

void eCollisionPolytope::eFace::Set(eEdge* e0, eEdge* e1, eEdge* e2, const mVec3& a, const mVec3& b,
                                     const mVec3& c)
{
    m_edges[0] = e0;
    m_edges[1] = e1;
    m_edges[2] = e2;
    mVec3 n;
    n.MakeNormal(a, b, c);
    // Any corner would give the same offset, as n is perpendicular to the face; the order a, b, c
    // decides which way n points.
    m_plane.Set(n, n.Dot(a));
    m_valid = true;
    m_visiting = false;
}

eCollisionPolytope::eCollisionPolytope()
{
    for (auto& slot : m_vertexTable)
        slot = kEmpty;
    for (auto& slot : m_edgeTable)
        slot = kEmpty;
    for (int i = kMaxEdges - 1; i >= 0; --i)
    {
        m_edges[i].m_nextFree = m_freeEdges;
        m_freeEdges = &m_edges[i];
    }
}

const mVec3* eCollisionPolytope::AddVertex(const mVec3& v)
{
    uint32_t slot = HashVertex(v) & (kVertexSlots - 1);
    while (m_vertexTable[slot] != kEmpty)
    {
        const mVec3& stored = m_vertices[m_vertexTable[slot]];
        if (SameVertexBits(stored, v))
            return &stored;
        slot = (slot + 1) & (kVertexSlots - 1);
    }
    // Tested only after the search, so a vertex already stored is still found when the pool is
    // full.
    if (m_numVertices >= kMaxVertices)
        return nullptr;
    m_vertices[m_numVertices] = v;
    m_vertexTable[slot] = int16_t(m_numVertices);
    return &m_vertices[m_numVertices++];
}

int eCollisionPolytope::FindEdgeSlot(int a, int b, bool* found) const
{
    // The pair is ordered before hashing so that both directions start at one slot: (5, 2) and (2,
    // 5) both hash lo 2, hi 5.
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    uint32_t slot = (uint32_t(lo) * 0x9E3779B1u ^ uint32_t(hi) * 0x85EBCA77u) >> 7;
    slot &= kEdgeSlots - 1;
    int firstFree = -1;
    while (m_edgeTable[slot] != kEmpty)
    {
        const int16_t entry = m_edgeTable[slot];
        if (entry == kRemoved)
        {
            // A removed slot does not end the search, since the edge may sit further along; the
            // first one is kept for reuse.
            if (firstFree < 0)
                firstFree = int(slot);
        }
        else
        {
            const eEdge& e = m_edges[entry];
            const int ea = VertexIndex(e.m_vert[0]), eb = VertexIndex(e.m_vert[1]);
            if ((ea == lo && eb == hi) || (ea == hi && eb == lo))
            {
                *found = true;
                return int(slot);
            }
        }
        slot = (slot + 1) & (kEdgeSlots - 1);
    }
    *found = false;
    return firstFree >= 0 ? firstFree : int(slot);
}

eCollisionPolytope::eEdge* eCollisionPolytope::AddEdge(const mVec3* a, const mVec3* b)
{
    bool found;
    const int slot = FindEdgeSlot(VertexIndex(a), VertexIndex(b), &found);
    if (found)
        return &m_edges[m_edgeTable[slot]];
    if (!m_freeEdges)
        return nullptr;
    eEdge* e = m_freeEdges;
    m_freeEdges = e->m_nextFree;
    e->m_vert[0] = a;
    e->m_vert[1] = b;
    e->m_face[0] = e->m_face[1] = nullptr;
    e->m_slot = slot;
    e->m_nextFree = nullptr;
    m_edgeTable[slot] = int16_t(e - m_edges);
    ++m_numEdges;
    return e;
}

bool eCollisionPolytope::AddFace(const mVec3* a, const mVec3* b, const mVec3* c)
{
    return AddFaceEdges(nullptr, a, b, c);
}

bool eCollisionPolytope::AddFace(eEdge* edge, const mVec3* a, const mVec3* b, const mVec3* c)
{
    return AddFaceEdges(edge, a, b, c);
}

bool eCollisionPolytope::AddFaceEdges(eEdge* first, const mVec3* a, const mVec3* b, const mVec3* c)
{
    if (m_numFaces >= kMaxFaces || m_queue.IsFull())
        return false;
    // Three distinct corners spanning a plane: a face of no area has no
    // normal, and one that repeats a corner would run an edge twice.
    if (!a || !b || !c || a == b || b == c || c == a)
        return false;
    if (!HasArea(*a, *b, *c))
        return false;
    // Each edge must still be open on the side this face runs it (an edge
    // carries one face each way), and the new ones must fit: refuse before
    // anything changes.
    const mVec3* starts[3] = {a, b, c};
    const mVec3* ends[3] = {b, c, a};
    eEdge* edges[3];
    int fresh = 0;
    for (int i = 0; i < 3; ++i)
    {
        eEdge* e = i == 0 && first ? first : FindEdge(starts[i], ends[i]);
        if (e)
        {
            const bool joins = (e->m_vert[0] == starts[i] && e->m_vert[1] == ends[i]) ||
                               (e->m_vert[0] == ends[i] && e->m_vert[1] == starts[i]);
            // Side 0 belongs to the face running m_vert[0] to m_vert[1], side 1 to the opposite
            // run. On an edge stored as (2, 5), a face going 5 to 2 needs side 1 empty.
            if (e->m_slot < 0 || !joins || e->m_face[e->m_vert[0] == starts[i] ? 0 : 1])
                return false;
        }
        else
            ++fresh;
        edges[i] = e;
    }
    // The pool holds kMaxEdges, so past this test the AddEdge calls below cannot run out.
    if (m_numEdges + fresh > kMaxEdges)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!edges[i])
            edges[i] = AddEdge(starts[i], ends[i]);
    eFace* face = &m_faces[m_numFaces++];
    face->Set(edges[0], edges[1], edges[2], *a, *b, *c);
    for (int i = 0; i < 3; ++i)
        edges[i]->m_face[edges[i]->m_vert[0] == starts[i] ? 0 : 1] = face;
    eFaceInfo info;
    info.Set(face, face->GetDistance());
    m_queue.Push(info);
    return true;
}

bool eCollisionPolytope::HasArea(const mVec3& a, const mVec3& b, const mVec3& c)
{
    // The sine of the angle at b must stand clear of rounding: below about
    // 1e-6 the direction of the cross product is noise.
    mVec3 ab, bc, n;
    ab.Sub(b, a);
    bc.Sub(c, b);
    n.Cross(ab, bc);
    const float area = n.LengthSquared();
    // Squared sine against 1e-12, scaled by both side lengths so that size drops out: sides of
    // 0.001 at a right angle give 1e-12 against 1e-24.
    return area > 0.0f && area > 1e-12f * ab.LengthSquared() * bc.LengthSquared();
}

eCollisionPolytope::eEdge* eCollisionPolytope::FindEdge(const mVec3* a, const mVec3* b) const
{
    bool found;
    const int slot = FindEdgeSlot(VertexIndex(a), VertexIndex(b), &found);
    return found ? const_cast<eEdge*>(&m_edges[m_edgeTable[slot]]) : nullptr;
}

void eCollisionPolytope::RemoveFace(eFace* face)
{
    if (!face->m_valid)
        return;
    for (eEdge* e : face->m_edges)
        for (eFace*& f : e->m_face)
            if (f == face)
                f = nullptr;
    // The face keeps its place in m_faces and m_numFaces does not drop, so it still counts toward
    // kMaxFaces. The queue is not touched here; m_valid is what marks a stale entry.
    face->m_valid = false;
}

void eCollisionPolytope::RemoveEdge(eEdge* edge)
{
    // An edge already back in the pool has no slot to give up.
    if (edge->m_slot < 0)
        return;
    // Marked removed, not empty: an empty slot would cut off edges stored further along the same
    // probe run.
    m_edgeTable[edge->m_slot] = kRemoved;
    edge->m_slot = -1;
    edge->m_face[0] = edge->m_face[1] = nullptr;
    edge->m_nextFree = m_freeEdges;
    m_freeEdges = edge;
    --m_numEdges;
}
