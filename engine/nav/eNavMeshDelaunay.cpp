// Local repair of a navigation container: edge flips towards the Delaunay
// triangulation, and simplification, which merges away vertices that lie
// inside a flat area or on a straight run of identical constraints.
#include "core/cList.h"
#include "core/cSet.h"
#include "engine/nav/eNavMeshContainer.h"

#include <atomic>
#include <cmath>

namespace
{
using eVert = eNavMesh::eVert;
using eEdge = eNavMesh::eEdge;
using eTri = eNavMesh::eTri;

constexpr float kDelaunayLimitDegrees = 180.0f;
constexpr float kDegenerateDegrees = 0.01f;
// On a dot product of unit normals or directions.
constexpr float kOrientationTolerance = 0.001f;
constexpr float kSimplifySlack = 0.0001f;
// Refused edges Simplify has tried again after a collapse beside them;
// containers of their own may be simplified outside the lock.
std::atomic<int64_t> g_navSimplifyRetries{0};
constexpr float kFlipDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;

// The angle in degrees between two directions (a zero direction gives 90).
float DirectionAngleDegrees(mVec3 d1, mVec3 d2)
{
    d1.Normalize();
    d2.Normalize();
    float dot = d1.Dot(d2);
    dot = dot < -1.0f ? -1.0f : (dot > 1.0f ? 1.0f : dot);
    return std::acos(dot) * kFlipDegreesPerRadian;
}

// The angle that the triangle's two edges after slot i make at their shared
// vertex.
float ApexAngleDegrees(const eTri* t, int i)
{
    const eEdge* a = t->pEdges[(i + 1) % 3];
    const eEdge* b = t->pEdges[(i + 2) % 3];
    const eVert* apex = a->GetSharedVert(b);
    if (!apex)
        return 0.0f;
    const eVert* pa = a->pVerts[0] == apex ? a->pVerts[1] : a->pVerts[0];
    const eVert* pb = b->pVerts[0] == apex ? b->pVerts[1] : b->pVerts[0];
    mVec3 da, db;
    da.Sub(pa->pos, apex->pos);
    db.Sub(pb->pos, apex->pos);
    return DirectionAngleDegrees(da, db);
}

void PushIfDelaunayCandidate(eNavMesh::tEdgeQueue* queue, eEdge* e)
{
    if (queue && e->ShouldDelaunay())
        queue->AddToFront(e);
}

bool IsNearUnitDot(float dot)
{
    return std::fabs(1.0f - dot) <= kOrientationTolerance;
}

// Two triangles of different owners meet at the edge: it lies on the line
// where two regions' floors join.
bool SeparatesOwners(const eEdge* e)
{
    const eTri* t1 = e->pFirstTri;
    const eTri* t2 = t1 ? t1->GetNext(e) : nullptr;
    return t2 && t1->id != t2->id;
}

// The edge runs along the unit direction d (either way).
bool IsCollinear(const eEdge* e, const mVec3& d)
{
    mVec3 de;
    de.Sub(e->pVerts[1]->pos, e->pVerts[0]->pos);
    de.Normalize();
    return IsNearUnitDot(std::fabs(de.Dot(d)));
}

// The edge's end other than v.
eVert* CollapseOtherEnd(const eEdge* e, const eVert* v)
{
    return e->pVerts[0] == v ? e->pVerts[1] : e->pVerts[0];
}

// Calls fn(tri) once for every triangle that uses an edge at v (a triangle
// on two such edges is met at the one that comes first in v's list).
template <class Fn>
void ForEachTriAroundVert(eVert* v, Fn&& fn)
{
    for (eEdge* f = v->pFirstEdge; f; f = f->GetNext(v))
    {
        for (eTri* t = f->pFirstTri; t; t = t->GetNext(f))
        {
            bool seen = false;
            for (eEdge* g = v->pFirstEdge; g != f && !seen; g = g->GetNext(v))
                seen = t->Contains(g);
            if (!seen)
                fn(t);
        }
    }
}

// Twice the triangle's vector area: its cross product (B - A) x (C - B).
mVec3 TriCross(const eTri* t)
{
    eVert* c[3];
    t->GetVerts(c);
    mVec3 ab, bc, n;
    ab.Sub(c[1]->pos, c[0]->pos);
    bc.Sub(c[2]->pos, c[1]->pos);
    n.Cross(ab, bc);
    return n;
}

// The triangle's corners with v replaced by w.
void CornersWithVertReplaced(const eTri* t, const eVert* v, const eVert* w, mVec3 out[3])
{
    eVert* c[3];
    t->GetVerts(c);
    for (int k = 0; k < 3; ++k)
        out[k] = (c[k] == v ? w : c[k])->pos;
}
} // namespace

bool eNavMesh::eEdge::ShouldDelaunay() const
{
    return !IsConstrained() && pFirstTri && pFirstTri->GetNext(this);
}

bool eNavMesh::IsDegenerateTri(const mVec3& a, const mVec3& b, const mVec3& c)
{
    mVec3 ba, bc, ac, ab;
    ba.Sub(a, b);
    bc.Sub(c, b);
    ac.Sub(c, a);
    ab.Sub(b, a);
    return std::fabs(DirectionAngleDegrees(ba, bc)) <= kDegenerateDegrees ||
           std::fabs(DirectionAngleDegrees(ac, ab)) <= kDegenerateDegrees;
}

bool eNavMesh::IsDelaunay(const eEdge* edge, tEdgeQueue* queue)
{
    eTri* t1 = edge->pFirstTri;
    eTri* t2 = t1 ? t1->GetNext(edge) : nullptr;
    if (!t2)
        return true;
    const int i = t1->GetEdgeIndex(edge);
    const int j = t2->GetEdgeIndex(edge);
    if (ApexAngleDegrees(t1, i) + ApexAngleDegrees(t2, j) <= kDelaunayLimitDegrees)
        return true;
    if (queue)
    {
        for (const eTri* t : {t1, t2})
        {
            const int s = t->GetEdgeIndex(edge);
            for (int k = 1; k <= 2; ++k)
            {
                eEdge* e = t->pEdges[(s + k) % 3];
                if (e->ShouldDelaunay() && !(e->flags & eEdge::kDelaunayMark))
                    queue->AddToFront(e);
            }
        }
    }
    return false;
}

bool eNavMesh::FlipEdge(eEdge* edge, bool doFlip, eContainer& container, tEdgeQueue* queue)
{
    if (edge->IsConstrained() || edge->IsExternal())
        return false;
    eTri* t1 = edge->pFirstTri;
    eTri* t2 = t1->GetNext(edge);
    if (!t2 || t2->GetNext(edge) || t1->id != t2->id)
        return false;

    const int i = t1->GetEdgeIndex(edge);
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    eEdge* a = t1->pEdges[i1];
    eEdge* b = t1->pEdges[i2];
    eVert* r = a->GetSharedVert(b);
    const int j = t2->GetEdgeIndex(edge);
    int jc = (j + 1) % 3;
    if (t2->pEdges[jc]->GetSharedVert(a))
        jc = (j + 2) % 3;
    eEdge* c = t2->pEdges[jc];
    const int jk = jc == (j + 1) % 3 ? (j + 2) % 3 : (j + 1) % 3;
    eEdge* kept = t2->pEdges[jk];
    eVert* s = c->GetSharedVert(kept);
    if (!r || !s || r == s)
        return false;

    const int w = t1->GetEdgeWinding(i);
    eVert* p = edge->pVerts[w];
    eVert* q = edge->pVerts[1 - w];
    mVec3 n1, n2, n3;
    n1.MakeNormal(p->pos, q->pos, r->pos);
    n2.MakeNormal(s->pos, r->pos, p->pos);
    n3.MakeNormal(r->pos, s->pos, q->pos);
    if (!IsNearUnitDot(n1.Dot(n2)) || !IsNearUnitDot(n1.Dot(n3)))
        return false;
    if (IsDegenerateTri(s->pos, r->pos, p->pos) || IsDegenerateTri(r->pos, s->pos, q->pos))
        return false;
    if (!doFlip)
        return true;

    // T1 gives up a and takes c, T2 the other way round.
    a->RemoveTri(t1);
    c->RemoveTri(t2);
    t1->pEdges[i1] = c;
    t2->pEdges[jc] = a;
    c->AddTri(t1, 0);
    a->AddTri(t2, 0);
    // The edge now joins the two apexes.
    p->RemoveEdge(edge);
    q->RemoveEdge(edge);
    edge->pVerts[0] = r;
    edge->pVerts[1] = s;
    r->AddEdge(edge);
    s->AddEdge(edge);
    t1->SwapEdges(i1, i2);
    t2->SwapEdges((j + 1) % 3, (j + 2) % 3);
    // Each triangle kept one edge as it was (b in T1, kept in T2): its
    // winding chains the other two.
    t1->FixEdgeWinding(t1->GetEdgeIndex(b));
    t2->FixEdgeWinding(t2->GetEdgeIndex(kept));
    container.triTree.UpdateObject(eAABBObject(t1));
    container.triTree.UpdateObject(eAABBObject(t2));
    if (queue)
    {
        PushIfDelaunayCandidate(queue, edge);
        for (const eTri* t : {t1, t2})
        {
            const int x = t->GetEdgeIndex(edge);
            PushIfDelaunayCandidate(queue, t->pEdges[(x + 1) % 3]);
            PushIfDelaunayCandidate(queue, t->pEdges[(x + 2) % 3]);
        }
    }
    return true;
}

void eNavMesh::MakeDelaunay(tEdgeQueue& queue, eContainer& container)
{
    while (!queue.IsEmpty())
    {
        eEdge* e = queue.GetHead()->value;
        queue.Remove(queue.GetHead());
        e->flags &= ~eEdge::kDelaunayMark;
        if (FlipEdge(e, false, container, nullptr) && !IsDelaunay(e, &queue))
            FlipEdge(e, true, container, nullptr);
    }
}

void eNavMesh::Simplify(eContainer& container, tEdgeList& edges, float angle, tEdgeQueue* queue)
{
    const float cosLimit = std::cos(angle * kRadiansPerDegree);
    // Edges tried and refused. A refusal only changes when a collapse
    // changes the triangles around the edge's ends: then the refused edges
    // at the kept vertex and at its neighbours are tried again, ahead of the
    // rest, as a walk started again from the first edge would try them.
    tEdgeList refused;
    while (!edges.IsEmpty())
    {
        eEdge* e = *edges.First();
        edges.Remove(e);
        // Flips a refused collapse left behind are repaired at once: left as
        // they are they can make a sliver whose apex lies on its long edge,
        // and a later cut that splits that edge there puts a second vertex
        // on the apex and leaves a triangle without area.
        int end = -1;
        if (CanCollapseEdge(e, 0, cosLimit, container, queue))
            end = 0;
        else
        {
            if (queue)
                MakeDelaunay(*queue, container);
            if (CanCollapseEdge(e, 1, cosLimit, container, queue))
                end = 1;
            else if (queue)
                MakeDelaunay(*queue, container);
        }
        if (end < 0)
        {
            refused.Add(e);
            continue;
        }
        // The collapse frees edges at the vertex that goes (and moves the
        // others to the kept one, into edges): none may stay refused.
        eVert* gone = e->pVerts[end];
        eVert* kept = e->pVerts[1 - end];
        for (eEdge* f = gone->pFirstEdge; f; f = f->GetNext(gone))
            refused.Remove(f);
        CollapseEdge(e, end, container, edges, queue);
        for (eEdge* f = kept->pFirstEdge; f; f = f->GetNext(kept))
        {
            const eVert* neighbour = CollapseOtherEnd(f, kept);
            for (eEdge* g = neighbour->pFirstEdge; g; g = g->GetNext(neighbour))
                if (refused.Remove(g))
                {
                    edges.Add(g);
                    g_navSimplifyRetries.fetch_add(1, std::memory_order_relaxed);
                }
        }
    }
}

int64_t eNavMesh::GetSimplifyRetryCount()
{
    return g_navSimplifyRetries.load(std::memory_order_relaxed);
}

bool eNavMesh::CanCollapseEdge(eEdge* edge, int end, float cosLimit, eContainer& container,
                               tEdgeQueue* flippedQueue)
{
    eVert* v = edge->pVerts[end];
    eVert* w = edge->pVerts[1 - end];
    if (!edge->pFirstTri)
        return false;
    if (edge->IsConstrained())
    {
        bool continues = false;
        for (eEdge* f = v->pFirstEdge; f && !continues; f = f->GetNext(v))
            continues = f != edge && f->IsConstrained();
        if (!continues)
            return false;
    }

    // Edges at v that must run on with this one: borders and constraints.
    mVec3 d;
    d.Sub(w->pos, v->pos);
    d.Normalize();
    for (eEdge* f = v->pFirstEdge; f; f = f->GetNext(v))
    {
        if (f == edge || !(f->IsConstrained() || f->IsExternal()))
            continue;
        if (f->IsConstrained() != edge->IsConstrained())
            return false;
        if (edge->IsConstrained() && f->IsConstrainedStatic() != edge->IsConstrainedStatic())
            return false;
        if (!(f->dynamicObjects == edge->dynamicObjects))
            return false;
        if (!IsCollinear(f, d))
            return false;
    }

    tEdgeList flipped;
    tEdgeQueue order;
    FlipEdgesAwayFromVert(edge, v, flipped, container, &order);

    // Triangles of other owners around v: only a vertex on a straight line
    // where two owners' floors join, which this edge continues, may go. It
    // slides along that line as a vertex on a straight border does, and
    // each owner keeps the ground it had. (Flips never touch such a line.)
    // The same walk sums the triangles' cross products: the side the ground
    // around v faces, wanted below, to which a sliver adds next to nothing
    // whichever way it faces.
    const uint8_t owner = edge->pFirstTri->id;
    bool mixed = false;
    mVec3 up(0.0f);
    ForEachTriAroundVert(v, [&](eTri* t) {
        mixed = mixed || t->id != owner;
        up.Add(TriCross(t));
    });
    if (mixed)
    {
        bool alongOwnerLine = SeparatesOwners(edge);
        for (eEdge* f = v->pFirstEdge; f && alongOwnerLine; f = f->GetNext(v))
            alongOwnerLine = f == edge || !SeparatesOwners(f) || IsCollinear(f, d);
        if (!alongOwnerLine)
        {
            // The flips stay; only the repair looks at them again.
            for (eEdge* f : flipped)
                PushIfDelaunayCandidate(flippedQueue, f);
            return false;
        }
    }

    // Every triangle that stays must keep its facing, and must face the side
    // the ground around v faces. A sliver can face the wrong way by the
    // rounding of its corners alone; moved, it keeps that facing and opens
    // into a fold, which the first test cannot see.
    int tested = 0;
    bool turned = false;
    ForEachTriAroundVert(v, [&](eTri* t) {
        if (turned || t->Contains(edge))
            return;
        eVert* c[3];
        t->GetVerts(c);
        mVec3 moved[3];
        CornersWithVertReplaced(t, v, w, moved);
        mVec3 n, n2;
        n.MakeNormal(c[0]->pos, c[1]->pos, c[2]->pos);
        n2.MakeNormal(moved[0], moved[1], moved[2]);
        ++tested;
        turned = n.Dot(n2) < cosLimit - kSimplifySlack || n2.Dot(up) <= 0.0f;
    });
    if (turned)
    {
        // Latest first: each flip is undone in the quadrilateral it made.
        // (In address order a flip may be undone after a later one changed
        // its quadrilateral, giving other triangles than before.)
        if (order.GetCount() == flipped.GetCount())
            for (auto* node = order.GetHead(); node; node = node->pNext)
                FlipEdge(node->value, true, container, nullptr);
        else
            for (eEdge* f : flipped)
                FlipEdge(f, true, container, nullptr);
        return false;
    }
    // The flips stay whether the collapse may go on or no triangle could be
    // tested: the repair looks at them again.
    for (eEdge* f : flipped)
        PushIfDelaunayCandidate(flippedQueue, f);
    return tested > 0;
}

void eNavMesh::FlipEdgesAwayFromVert(eEdge* edge, eVert* vert, tEdgeList& flipped, eContainer& container,
                                     tEdgeQueue* order)
{
    // Candidates in the order of the vertex's list: the list is filled at
    // its front, so it is read from its tail.
    tEdgeQueue candidates;
    for (eEdge* f = vert->pFirstEdge; f; f = f->GetNext(vert))
        if (f != edge && f->ShouldDelaunay())
            candidates.AddToFront(f);
    for (;;)
    {
        auto* node = candidates.GetTail();
        while (node && !FlipEdge(node->value, true, container, nullptr))
            node = node->pPrev;
        if (!node)
            return;
        flipped.Add(node->value);
        if (order)
            order->AddToFront(node->value);
        candidates.Remove(node);
    }
}

void eNavMesh::CollapseEdge(eEdge* edge, int end, eContainer& container, tEdgeList& edges, tEdgeQueue* queue)
{
    eVert* v = edge->pVerts[end];
    eVert* w = edge->pVerts[1 - end];
    while (eEdge* f = v->pFirstEdge)
    {
        v->RemoveEdge(f);
        if (f != edge)
            edges.Remove(f);
        eTri* shared = f == edge ? nullptr : f->GetSharedTri(edge);
        if (f == edge || shared)
        {
            CollapseOtherEnd(f, v)->RemoveEdge(f);
            if (shared)
                DeleteDegenerate(shared, edge, f, v, container);
            continue;
        }
        f->pVerts[f->GetVertIndex(v)] = w;
        w->AddEdge(f);
        edges.Add(f);
    }
    container.RemoveEdge(edge);
    container.RemoveVert(v);

    RefileAroundVert(w, container, queue);
    if (queue)
        MakeDelaunay(*queue, container);
}

void eNavMesh::DeleteDegenerate(eTri* tri, eEdge* collapsing, eEdge* merged, eVert* vert, eContainer& container)
{
    eEdge* g = tri->GetOppositeEdge(vert);
    collapsing->RemoveTri(tri);
    merged->RemoveTri(tri);
    if (g)
    {
        g->RemoveTri(tri);
        const bool opposite = g->pVerts[1] == merged->pVerts[0] || g->pVerts[0] == merged->pVerts[1];
        while (eTri* t = merged->pFirstTri)
        {
            const int slot = t->GetEdgeIndex(merged);
            const int winding = t->GetEdgeWinding(slot) ^ (opposite ? 1 : 0);
            merged->RemoveTri(t);
            t->pEdges[slot] = g;
            g->AddTri(t, winding);
            t->SetEdgeWinding(slot, winding);
        }
    }
    container.RemoveEdge(merged);
    container.RemoveTri(tri);
}

void eNavMesh::RefileAroundVert(eVert* vert, eContainer& container, tEdgeQueue* queue)
{
    if (queue)
        for (eEdge* f = vert->pFirstEdge; f; f = f->GetNext(vert))
            PushIfDelaunayCandidate(queue, f);
    ForEachTriAroundVert(vert, [&](eTri* t) {
        container.triTree.UpdateObject(eAABBObject(t));
        if (eEdge* opposite = t->GetOppositeEdge(vert))
            PushIfDelaunayCandidate(queue, opposite);
    });
}
