/*
 * Maintains the intrusive lists that tie vertices, edges and triangles together, and answers
 * neighbour and shape queries by walking them. Links live in the listed element, one set per end
 * or per edge slot, so each step first asks the element which of its slots belongs to the list's
 * owner. A triangle's winding bits must match the order of its edges, because its corners are read
 * through them and crossing an edge compares them. Nothing here allocates, frees or locks.
 */
#include "engine/nav/eNavMeshElements.h"

#include <utility>

// The edge must already have this vertex as one of its ends, since the slot found for it indexes
// the link arrays unchecked. The scan keeps an edge from being linked twice, which would turn the
// list into a loop.
void eNavMesh::eVert::AddEdge(eEdge* e)
{
    for (eEdge* x = pFirstEdge; x; x = x->GetNext(this))
        if (x == e)
            return;
    const int end = e->GetVertIndex(this);
    e->pPrevEdge[end] = nullptr;
    e->pNextEdge[end] = pFirstEdge;
    // The old head may hold this vertex at its other end: e can use slot 0 while the old head uses
    // slot 1.
    if (pFirstEdge)
        pFirstEdge->pPrevEdge[pFirstEdge->GetVertIndex(this)] = e;
    pFirstEdge = e;
}

void eNavMesh::eVert::RemoveEdge(eEdge* e)
{
    const int end = e->GetVertIndex(this);
    if (end < 0)
        return;
    // A null previous link means either the head or an unlisted edge; comparing with pFirstEdge
    // tells them apart.
    eEdge* prev = e->pPrevEdge[end];
    eEdge* next = e->pNextEdge[end];
    if (prev)
        prev->pNextEdge[prev->GetVertIndex(this)] = next;
    else if (pFirstEdge == e)
        pFirstEdge = next;
    else
        return; // not in this vertex's list
    if (next)
        next->pPrevEdge[next->GetVertIndex(this)] = prev;
    e->pPrevEdge[end] = nullptr;
    e->pNextEdge[end] = nullptr;
}

eNavMesh::eVert* eNavMesh::eEdge::GetSharedVert(const eEdge* other) const
{
    if (other->Contains(pVerts[0]))
        return pVerts[0];
    if (other->Contains(pVerts[1]))
        return pVerts[1];
    return nullptr;
}

eNavMesh::eTri* eNavMesh::eEdge::GetSharedTri(const eEdge* other) const
{
    for (eTri* t = pFirstTri; t; t = t->GetNext(this))
        if (t->Contains(other))
            return t;
    return nullptr;
}

bool eNavMesh::eEdge::IsExternal() const
{
    return !pFirstTri || !pFirstTri->GetNext(this);
}

// Crossing needs opposite winding bits: with equal bits the two triangles face opposite ways, and
// the edge counts as a border. With three or more triangles, the geometry decides among those that
// qualify.
eNavMesh::eTri* eNavMesh::eEdge::GetTraverseTri(const eTri* from) const
{
    const int slot = from->GetEdgeIndex(this);
    if (!pFirstTri || slot < 0)
        return nullptr;
    const int w = from->GetEdgeWinding(slot);
    eTri* second = pFirstTri->GetNext(this);
    if (!second || !second->GetNext(this))
    {
        // One or two triangles: the other one, when it runs the other way.
        eTri* candidate = pFirstTri == from ? second : pFirstTri;
        if (!candidate || candidate->GetEdgeWinding(candidate->GetEdgeIndex(this)) == w)
            return nullptr;
        return candidate;
    }

    // Three or more: of those running the other way, the one whose free
    // corner lies nearest the normal of from; any corner on the normal's
    // side beats every corner below it (those score -2 - s, below -1).
    eVert* v[3];
    from->GetVerts(v);
    mVec3 n;
    n.MakeNormal(v[0]->pos, v[1]->pos, v[2]->pos);
    eTri* best = nullptr;
    float bestScore = -mBox::kHuge;
    for (eTri* t = pFirstTri; t; t = t->GetNext(this))
    {
        if (t == from || t->GetEdgeWinding(t->GetEdgeIndex(this)) == w)
            continue;
        eVert* tv[3];
        t->GetVerts(tv);
        const eVert* free = nullptr;
        for (const eVert* c : tv)
            if (!Contains(c))
                free = c;
        if (!free)
            continue;
        mVec3 d;
        d.Sub(free->pos, pVerts[0]->pos);
        d.Normalize();
        // Corners at 0.1, -0.2 and -0.9 score 0.1, -1.8 and -1.1, so the first wins. On equal
        // scores the triangle earlier in the list stays.
        float s = n.Dot(d);
        if (s < 0.0f)
            s = -2.0f - s;
        if (s > bestScore)
        {
            bestScore = s;
            best = t;
        }
    }
    return best;
}

void eNavMesh::eEdge::GetBox(mBox* out) const
{
    out->SetEmpty();
    out->Extend(pVerts[0]->pos);
    out->Extend(pVerts[1]->pos);
    out->Grow(mVec3(kBoxMargin));
}

// The triangle must already hold this edge in one of its slots. Its bit is written only on a new
// link, so changing the winding of a listed triangle takes SetEdgeWinding.
void eNavMesh::eEdge::AddTri(eTri* t, int winding)
{
    for (eTri* x = pFirstTri; x; x = x->GetNext(this))
        if (x == t)
            return;
    const int slot = t->GetEdgeIndex(this);
    t->pPrevTri[slot] = nullptr;
    t->pNextTri[slot] = pFirstTri;
    if (pFirstTri)
        pFirstTri->pPrevTri[pFirstTri->GetEdgeIndex(this)] = t;
    pFirstTri = t;
    t->SetEdgeWinding(slot, winding != 0);
}

// The triangle keeps its edge pointer and winding bit, so its corners can still be read after
// unlinking.
void eNavMesh::eEdge::RemoveTri(eTri* t)
{
    const int slot = t->GetEdgeIndex(this);
    if (slot < 0)
        return;
    eTri* prev = t->pPrevTri[slot];
    eTri* next = t->pNextTri[slot];
    if (prev)
        prev->pNextTri[prev->GetEdgeIndex(this)] = next;
    else if (pFirstTri == t)
        pFirstTri = next;
    else
        return; // not in this edge's list
    if (next)
        next->pPrevTri[next->GetEdgeIndex(this)] = prev;
    t->pPrevTri[slot] = nullptr;
    t->pNextTri[slot] = nullptr;
}

void eNavMesh::eTri::GetVerts(eVert** out) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = GetStartVert(i);
}

eNavMesh::eEdge* eNavMesh::eTri::GetOppositeEdge(const eVert* v) const
{
    if (pEdges[0]->Contains(v) && pEdges[1]->Contains(v))
        return pEdges[2];
    if (pEdges[0]->Contains(v) && pEdges[2]->Contains(v))
        return pEdges[1];
    if (pEdges[1]->Contains(v) && pEdges[2]->Contains(v))
        return pEdges[0];
    return nullptr;
}

// Null edges are ruled out first because reading a corner dereferences them. Chaining alone is not
// enough, as edges that fold back on the same vertices can also chain.
bool eNavMesh::eTri::IsValid() const
{
    if (!pEdges[0] || !pEdges[1] || !pEdges[2])
        return false;
    for (int i = 0; i < 3; ++i)
        if (GetEndVert(i) != GetStartVert((i + 1) % 3))
            return false;
    const eVert* a = GetStartVert(0);
    const eVert* b = GetStartVert(1);
    const eVert* c = GetStartVert(2);
    return a != b && b != c && a != c;
}

// A triangle that is alone in its edges' lists has only null links, so false does not mean it is
// in no list.
bool eNavMesh::eTri::IsLinked() const
{
    for (int i = 0; i < 3; ++i)
        if (pPrevTri[i] || pNextTri[i])
            return true;
    return false;
}

bool eNavMesh::eTri::Contains(const mVec3& p, float tolerance) const
{
    eVert* v[3];
    GetVerts(v);
    const mVec3& a = v[0]->pos;
    const mVec3& b = v[1]->pos;
    const mVec3& c = v[2]->pos;
    // Whether p lies on the side of the line from o to o + edge where q lies.
    auto sameSide = [tolerance, &p](const mVec3& o, const mVec3& edge, const mVec3& q) {
        mVec3 toP, toQ, crossP, crossQ;
        toP.Sub(p, o);
        toQ.Sub(q, o);
        crossP.Cross(edge, toP);
        crossQ.Cross(edge, toQ);
        // The product grows with the edge's length squared. For an edge of length 2 with q 1 unit
        // to one side and p 0.1 to the other, the crosses are 2 and -0.2, giving -0.4, so p passes
        // only from a tolerance of about 0.4.
        return crossP.Dot(crossQ) >= -tolerance;
    };
    mVec3 bc, ca, ab;
    bc.Sub(c, b);
    ca.Sub(c, a);
    ab.Sub(b, a);
    return sameSide(b, bc, a) && sameSide(a, ca, b) && sameSide(a, ab, c);
}

// Slot k is worked out from the end of slot j, so j's bit must be set first. For i = 2 the order
// is slot 0, then slot 1.
void eNavMesh::eTri::FixEdgeWinding(int i)
{
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    const eVert* end = GetEndVert(i);
    SetEdgeWinding(j, pEdges[j]->pVerts[0] == end ? 0 : 1);
    const eVert* next = GetEndVert(j);
    SetEdgeWinding(k, pEdges[k]->pVerts[0] == next ? 0 : 1);
}

// Neighbours point to the triangle, not to a slot, so their links stay good. The chain does not:
// swapping slots 0 and 1 of a-b, b-c, c-a gives b-c, a-b, c-a, which IsValid rejects until the
// winding bits are set anew.
void eNavMesh::eTri::SwapEdges(int i, int j)
{
    std::swap(pEdges[i], pEdges[j]);
    std::swap(pPrevTri[i], pPrevTri[j]);
    std::swap(pNextTri[i], pNextTri[j]);
    const int wi = GetEdgeWinding(i);
    SetEdgeWinding(i, GetEdgeWinding(j));
    SetEdgeWinding(j, wi);
}
