// Cutting a straight segment into a walkable triangle as a chain of
// constrained edges: each end is classified (on a vertex, on an edge or
// inside), the mesh is split where an end needs a vertex, the edge between
// the two ends is constrained for the obstacle, and the mesh is made
// Delaunay again and simplified along the constraint.
//
// A split makes every element it needs before it links any of them, so that
// running out of memory leaves the mesh as it was.
#include "core/cList.h"
#include "core/cSet.h"
#include "engine/nav/eNavMeshContainer.h"
#include "engine/nav/eNavMeshTestPoint.h"

namespace
{
using eVert = eNavMesh::eVert;
using eEdge = eNavMesh::eEdge;
using eTri = eNavMesh::eTri;
using eContainer = eNavMesh::eContainer;

// Split points closer than this to a vertex on every axis are that vertex.
constexpr float kSplitCoincidence = 0.00001f;
// Squared distances: snapping to a vertex or an edge, and the reach of an
// interior unconstrained edge.
constexpr float kSnapDistanceSquared = 0.0025f;
constexpr float kInteriorEdgeDistanceSquared = 0.000001f;
constexpr float kFarDistanceSquared = 3.4028235e38f;
// The most triangles one edge may carry to be split.
constexpr int kMaxTrisOnSplitEdge = 16;

const unsigned kVertClasses[3] = {eNavMesh::kClassVert0, eNavMesh::kClassVert1, eNavMesh::kClassVert2};

enum class eFeatureKind
{
    kVert,
    kEdge,
    kInside,
    kNone,
};

eFeatureKind KindOfClass(unsigned c)
{
    if (c & eNavMesh::kClassVertBits)
        return eFeatureKind::kVert;
    if (c & eNavMesh::kClassEdgeBits)
        return eFeatureKind::kEdge;
    if (c & eNavMesh::kClassInside)
        return eFeatureKind::kInside;
    return eFeatureKind::kNone;
}

// The vertex a class names (first of 0x02, 0x04, 0x08), or null.
eVert* VertOfClass(const eTri* tri, unsigned c)
{
    for (int i = 0; i < 3; ++i)
        if (c & (0x02u << i))
            return tri->GetStartVert(i);
    return nullptr;
}

// The edge a class names (first of 0x10, 0x20, 0x40), or null.
eEdge* EdgeOfClass(const eTri* tri, unsigned c)
{
    for (int i = 0; i < 3; ++i)
        if (c & (0x10u << i))
            return tri->pEdges[i];
    return nullptr;
}

// The edge already carries this constraint: for this obstacle, or as the
// region's own.
bool IsAlreadyConstrained(const eEdge* e, bool dynamic, cHandle object)
{
    if (!e->IsConstrained())
        return false;
    return dynamic ? e->dynamicObjects.Contains(object) : e->IsConstrainedStatic();
}

void ReportCutFailure(const eNavMesh::eRawEdge& segment, eTri* tri)
{
    eNavMesh::AddTestPoint(eNavMesh::eTestPoint(segment, eColor(eNavMesh::eTestPoint::kRed)));
    eNavMesh::AddTestTri(tri);
}

// Frees a triangle made for a split that was never linked. Its tree nodes
// stay, so that a walk in progress keeps valid node pointers.
void DiscardUnlinkedTri(eContainer& container, eTri* t)
{
    container.triTree.RemoveObject(eNavMesh::eAABBObject(t), false);
    auto entry = container.trisById.Find(t->id);
    if (entry.IsValid())
    {
        entry->value.Remove(t);
        if (entry->value.IsEmpty())
            container.trisById.Remove(entry);
    }
    delete t;
}

// What a split has made so far, freed again when a later part cannot be had.
struct eSplitParts
{
    eContainer& container;
    eVert* vert = nullptr;
    eEdge* edges[kMaxTrisOnSplitEdge + 1] = {};
    eTri* tris[kMaxTrisOnSplitEdge] = {};
    int nEdges = 0;
    int nTris = 0;

    // The walk's state before the split: a split given up leaves a walk in
    // progress as it found it.
    int32_t traversal;

    explicit eSplitParts(eContainer& c) : container(c), traversal(c.triTree.GetTraversalState()) {}
    bool Keep(eEdge* e)
    {
        if (!e)
            return false;
        edges[nEdges++] = e;
        return true;
    }
    bool Keep(eTri* t)
    {
        if (!t)
            return false;
        tris[nTris++] = t;
        return true;
    }
    void Discard(const mVec3& at)
    {
        for (int i = 0; i < nTris; ++i)
            DiscardUnlinkedTri(container, tris[i]);
        for (int i = 0; i < nEdges; ++i)
            container.RemoveEdge(edges[i]);
        if (vert)
            container.RemoveVert(vert);
        container.triTree.UndoModified(traversal);
        eNavMesh::AddTestPoint(eNavMesh::eTestPoint(at, eColor(eNavMesh::eTestPoint::kRed)));
    }
};

// The triangle's vertex that is not on the edge, and its edges at a and b
// other than the edge; false when the triangle does not have them.
bool SplitCorner(const eTri* t, const eEdge* e, const eVert* a, const eVert* b, eVert** c, int* slotA, int* slotB)
{
    *c = nullptr;
    *slotA = *slotB = -1;
    eVert* v[3];
    t->GetVerts(v);
    for (eVert* x : v)
        if (x != a && x != b)
            *c = x;
    for (int s = 0; s < 3; ++s)
    {
        const eEdge* x = t->pEdges[s];
        if (x == e)
            continue;
        if (x->Contains(a) && x->Contains(*c))
            *slotA = s;
        else if (x->Contains(b) && x->Contains(*c))
            *slotB = s;
    }
    return *c && *slotA >= 0 && *slotB >= 0;
}

// Links a made triangle into its three edges: slot 0 keeps the given
// winding and the others chain on from it.
void LinkNewTri(eTri* t, int winding0)
{
    t->SetEdgeWinding(0, winding0);
    t->FixEdgeWinding(0);
    for (int s = 0; s < 3; ++s)
        t->pEdges[s]->AddTri(t, t->GetEdgeWinding(s));
}

// Replaces the edge in slot s of a linked triangle by another edge.
void ReplaceTriEdge(eTri* t, int s, eEdge* e)
{
    t->pEdges[s]->RemoveTri(t);
    t->pEdges[s] = e;
    e->AddTri(t, 0);
}

// The end of the edge's two vertices that is not v.
eVert* SplitFarEnd(const eEdge* e, const eVert* v)
{
    return e->pVerts[0] == v ? e->pVerts[1] : e->pVerts[0];
}

// The end of a cut whose splits changed the mesh: the edge from a to b is
// constrained, then the mesh is made Delaunay from the queue and simplified
// along the constraint with angle 0; a failed mark is reported instead.
// Either way the triangles changed (true).
bool FinishCut(eVert* a, eVert* b, const eNavMesh::eRawEdge& segment, eTri* tri, bool dynamic, cHandle object,
               eContainer& container, eNavMesh::tEdgeQueue& queue, eNavMesh::tEdgeList& constrained)
{
    if (!eNavMesh::TessellateMark(a, b, dynamic, object, container, constrained))
    {
        ReportCutFailure(segment, tri);
        return true;
    }
    eNavMesh::MakeDelaunay(queue, container);
    eNavMesh::Simplify(container, constrained, 0.0f, &queue);
    return true;
}
} // namespace

bool eNavMesh::IsPointOnEdge(const mVec3& point, const mVec3& a, const mVec3& b, mVec3* closest,
                             float* distanceSquared, float tolerance)
{
    if (distanceSquared)
        *distanceSquared = -1.0f;
    mVec3 dir;
    dir.Sub(b, a);
    const float length = dir.Normalize();
    if (length == 0.0f)
        return false;
    mVec3 ap;
    ap.Sub(point, a);
    const float t = ap.Dot(dir);
    if (t < -tolerance || t > length + tolerance)
        return false;
    mVec3 onLine;
    onLine.AddScaled(a, dir, t);
    const float d2 = onLine.DistanceSquared(point);
    if (closest)
        *closest = onLine;
    if (distanceSquared)
        *distanceSquared = d2;
    return d2 <= tolerance * tolerance;
}

unsigned eNavMesh::TessellateClassify(eTri* tri, const mVec3& point, mVec3* snapped)
{
    eVert* v[3];
    tri->GetVerts(v);
    int nearest = 0;
    float nearestD2 = v[0]->pos.DistanceSquared(point);
    for (int i = 1; i < 3; ++i)
    {
        const float d2 = v[i]->pos.DistanceSquared(point);
        if (d2 < nearestD2)
        {
            nearest = i;
            nearestD2 = d2;
        }
    }
    if (nearestD2 <= kSnapDistanceSquared)
    {
        if (snapped)
            *snapped = v[nearest]->pos;
        return kVertClasses[nearest];
    }

    int bestSlot = -1;
    float bestD2 = kFarDistanceSquared;
    mVec3 bestPoint = point;
    for (int s = 0; s < 3; ++s)
    {
        const eEdge* e = tri->pEdges[s];
        const mVec3& a = e->pVerts[0]->pos;
        mVec3 dir;
        dir.Sub(e->pVerts[1]->pos, a);
        const float length = dir.Normalize();
        mVec3 ap;
        ap.Sub(point, a);
        const float t = ap.Dot(dir);
        const float clamped = t < 0.0f ? 0.0f : (t > length ? length : t);
        mVec3 onEdge;
        onEdge.AddScaled(a, dir, clamped);
        const float d2 = onEdge.DistanceSquared(point);
        const bool attracts = t < 0.0f || t > length || d2 <= kInteriorEdgeDistanceSquared || e->IsConstrained() ||
                              e->IsExternal();
        if (d2 < bestD2 && attracts)
        {
            bestSlot = s;
            bestD2 = d2;
            bestPoint = onEdge;
        }
    }
    if (bestSlot >= 0 && bestD2 <= kSnapDistanceSquared)
    {
        if (snapped)
            *snapped = bestPoint;
        return 0x10u << bestSlot;
    }
    if (snapped)
        *snapped = point;
    return kClassInside;
}

bool eNavMesh::Tessellate(eTri* tri, const eRawEdge& segment, unsigned startClass, unsigned endClass,
                          eContainer& container, bool dynamic, cHandle object)
{
    const eFeatureKind startKind = KindOfClass(startClass);
    const eFeatureKind endKind = KindOfClass(endClass);
    if (startKind == eFeatureKind::kNone || endKind == eFeatureKind::kNone)
    {
        AddTestPoint(eTestPoint(segment, eColor(eTestPoint::kRed)));
        return false;
    }
    if (endKind < startKind)
    {
        const eRawEdge reversed{segment.end, segment.start};
        return Tessellate(tri, reversed, endClass, startClass, container, dynamic, object);
    }
    switch (startKind)
    {
    case eFeatureKind::kVert:
        if (endKind == eFeatureKind::kVert)
            return TessellateVertVert(tri, segment, startClass, endClass, container, dynamic, object);
        if (endKind == eFeatureKind::kEdge)
            return TessellateVertEdge(tri, segment, startClass, endClass, container, dynamic, object);
        return TessellateVertTri(tri, segment, startClass, endClass, container, dynamic, object);
    case eFeatureKind::kEdge:
        if (endKind == eFeatureKind::kEdge)
            return TessellateEdgeEdge(tri, segment, startClass, endClass, container, dynamic, object);
        return TessellateEdgeTri(tri, segment, startClass, endClass, container, dynamic, object);
    default:
        return TessellateTriTri(tri, segment, startClass, endClass, container, dynamic, object);
    }
}

bool eNavMesh::TessellateVertVert(eTri* tri, const eRawEdge& segment, unsigned startClass, unsigned endClass,
                                  eContainer& container, bool dynamic, cHandle object)
{
    eVert* a = VertOfClass(tri, startClass);
    eVert* b = VertOfClass(tri, endClass);
    if (a == b)
        return false;
    eEdge* joining = EdgeOfClass(tri, startClass & endClass & kClassEdgeBits);
    if (!joining)
    {
        ReportCutFailure(segment, tri);
        return false;
    }
    if (IsAlreadyConstrained(joining, dynamic, object))
        return false;
    tEdgeQueue queue;
    tEdgeList constrained;
    if (!TessellateMark(joining->pVerts[0], joining->pVerts[1], dynamic, object, container, constrained))
    {
        ReportCutFailure(segment, tri);
        return true;
    }
    Simplify(container, constrained, 0.0f, &queue);
    return container.triTree.GetTraversalState() == eNavTriTree::kModifiedWhileTraversing;
}

bool eNavMesh::TessellateVertEdge(eTri* tri, const eRawEdge& segment, unsigned startClass, unsigned endClass,
                                  eContainer& container, bool dynamic, cHandle object)
{
    eVert* v = VertOfClass(tri, startClass);
    if (!v)
        return false;
    eEdge* e = EdgeOfClass(tri, endClass);
    if (!e)
    {
        ReportCutFailure(segment, tri);
        return false;
    }
    if (EdgeOfClass(tri, startClass & endClass & kClassEdgeBits) == e && IsAlreadyConstrained(e, dynamic, object))
        return false;
    tEdgeQueue queue;
    tEdgeList constrained;
    eVert* split = TessellateOnEdge(e, segment.end, container, &queue, nullptr);
    if (!split)
        return false;
    return FinishCut(v, split, segment, tri, dynamic, object, container, queue, constrained);
}

bool eNavMesh::TessellateVertTri(eTri* tri, const eRawEdge& segment, unsigned startClass, unsigned,
                                 eContainer& container, bool dynamic, cHandle object)
{
    eVert* v = VertOfClass(tri, startClass);
    if (!v)
        return false;
    tEdgeQueue queue;
    tEdgeList constrained;
    eVert* split = TessellateOnTri(tri, segment.end, container, &queue, nullptr, nullptr);
    if (!split)
        return false;
    return FinishCut(v, split, segment, tri, dynamic, object, container, queue, constrained);
}

bool eNavMesh::TessellateEdgeEdge(eTri* tri, const eRawEdge& segment, unsigned startClass, unsigned endClass,
                                  eContainer& container, bool dynamic, cHandle object)
{
    eEdge* ea = EdgeOfClass(tri, startClass);
    eEdge* eb = EdgeOfClass(tri, endClass);
    if (!ea || !eb)
    {
        ReportCutFailure(segment, tri);
        return false;
    }
    const bool sameEdge = ea == eb;
    if (sameEdge && IsAlreadyConstrained(ea, dynamic, object))
        return false;
    tEdgeQueue queue;
    tEdgeList constrained;
    eEdge* secondHalf = nullptr;
    eVert* first = TessellateOnEdge(ea, segment.start, container, &queue, &secondHalf);
    if (!first)
        return false;
    eEdge* endEdge = eb;
    if (sameEdge)
    {
        // ea now runs from its old start to the new vertex, secondHalf on.
        mVec3 toA, toEnd;
        toA.Sub(SplitFarEnd(ea, first)->pos, first->pos);
        toEnd.Sub(segment.end, first->pos);
        endEdge = toA.Dot(toEnd) >= 0.0f ? ea : secondHalf;
    }
    eVert* second = TessellateOnEdge(endEdge, segment.end, container, &queue, nullptr);
    if (!second)
        return true;
    return FinishCut(first, second, segment, tri, dynamic, object, container, queue, constrained);
}

bool eNavMesh::TessellateEdgeTri(eTri* tri, const eRawEdge& segment, unsigned startClass, unsigned,
                                 eContainer& container, bool dynamic, cHandle object)
{
    eEdge* e = EdgeOfClass(tri, startClass);
    if (!e)
    {
        ReportCutFailure(segment, tri);
        return false;
    }
    tEdgeQueue queue;
    tEdgeList constrained;
    eVert* inner = TessellateOnTri(tri, segment.end, container, &queue, nullptr, nullptr);
    if (!inner)
        return false;
    eVert* onEdge = TessellateOnEdge(e, segment.start, container, &queue, nullptr);
    if (!onEdge)
        return true;
    return FinishCut(onEdge, inner, segment, tri, dynamic, object, container, queue, constrained);
}

bool eNavMesh::TessellateTriTri(eTri* tri, const eRawEdge& segment, unsigned, unsigned, eContainer& container,
                                bool dynamic, cHandle object)
{
    eVert* corners[3];
    tri->GetVerts(corners);
    eEdge* sides[3] = {tri->pEdges[0], tri->pEdges[1], tri->pEdges[2]};
    tEdgeQueue queue;
    tEdgeList constrained;
    eTri* parts[3] = {};
    eEdge* spokes[3] = {};
    eVert* start = TessellateOnTri(tri, segment.start, container, &queue, parts, spokes);
    if (!start)
        return false;

    // Where the end lies now: on a corner, on a side or spoke, or inside
    // one of the three parts.
    eVert* end = nullptr;
    for (eVert* c : corners)
        if (c->pos.DistanceSquared(segment.end) <= kSnapDistanceSquared)
            end = c;
    if (!end)
    {
        // An end within reach of a side or spoke is split into it at the
        // point on it nearest the end. The end itself may lie off the edge's
        // line on the side of one of its triangles: split there, the other
        // triangle's piece between the start and the end would come out
        // turned over whenever the cut is shorter than its distance from
        // the line allows.
        eEdge* nearest = nullptr;
        float nearestD2 = kFarDistanceSquared;
        mVec3 onNearest = segment.end;
        for (eEdge* e : {sides[0], sides[1], sides[2], spokes[0], spokes[1], spokes[2]})
        {
            float d2 = -1.0f;
            mVec3 closest;
            IsPointOnEdge(segment.end, e->pVerts[0]->pos, e->pVerts[1]->pos, &closest, &d2, 0.0f);
            if (d2 >= 0.0f && d2 <= kInteriorEdgeDistanceSquared && d2 < nearestD2)
            {
                nearest = e;
                nearestD2 = d2;
                onNearest = closest;
            }
        }
        if (nearest)
            end = TessellateOnEdge(nearest, onNearest, container, &queue, nullptr);
        else
        {
            for (eTri* part : parts)
            {
                if (part->Contains(segment.end, 0.0f))
                {
                    end = TessellateOnTri(part, segment.end, container, &queue, nullptr, nullptr);
                    break;
                }
            }
        }
    }
    if (!end)
    {
        AddTestPoint(eTestPoint(segment, eColor(eTestPoint::kRed)));
        for (eTri* part : parts)
            AddTestTri(part);
        return true;
    }
    return FinishCut(start, end, segment, tri, dynamic, object, container, queue, constrained);
}

bool eNavMesh::TessellateMark(eVert* a, eVert* b, bool dynamic, cHandle object, eContainer& container,
                              tEdgeList& constrained)
{
    if (a == b)
        return true;
    bool found = false;
    for (eEdge* e = a->pFirstEdge; e; e = e->GetNext(a))
    {
        if (!found && e->Contains(b))
        {
            // The obstacle is recorded before the edge is constrained, so
            // that an edge never holds a constraint its release cannot find.
            if (dynamic && !container.AddDynamicObject(e, object))
                return false;
            found = true;
            e->SetConstrained(true);
            if (!dynamic)
                e->SetConstrainedStatic(true);
        }
        if (e->IsConstrained())
            constrained.Add(e);
    }
    for (eEdge* e = b->pFirstEdge; e; e = e->GetNext(b))
        if (e->IsConstrained())
            constrained.Add(e);
    return found;
}

eNavMesh::eVert* eNavMesh::TessellateOnEdge(eEdge* edge, const mVec3& point, eContainer& container,
                                            tEdgeQueue* queue, eEdge** newEdge)
{
    eVert* a = edge->pVerts[0];
    eVert* b = edge->pVerts[1];
    if (point.ApproxEqual(a->pos, kSplitCoincidence) || point.ApproxEqual(b->pos, kSplitCoincidence))
    {
        AddTestPoint(eTestPoint(*edge, eColor(eTestPoint::kYellow)));
        AddTestPoint(eTestPoint(point, eColor(eTestPoint::kHalfRed)));
        return nullptr;
    }

    // Every part is made first: the vertex, the second half with the
    // edge's obstacles, and per triangle a spoke and the triangle on b's
    // side (triangle k is (its side at b, second half, spoke k)).
    eTri* onEdge[kMaxTrisOnSplitEdge];
    eVert* corner[kMaxTrisOnSplitEdge];
    int slotA[kMaxTrisOnSplitEdge];
    int slotB[kMaxTrisOnSplitEdge];
    int n = 0;
    eSplitParts parts(container);
    bool ok = true;
    for (eTri* t = edge->pFirstTri; t && ok; t = t->GetNext(edge))
    {
        ok = n < kMaxTrisOnSplitEdge && SplitCorner(t, edge, a, b, &corner[n], &slotA[n], &slotB[n]);
        if (ok)
            onEdge[n++] = t;
    }
    if (ok)
        ok = (parts.vert = container.AddVert(point, false)) != nullptr;
    eVert* v = parts.vert;
    eEdge* half = nullptr;
    if (ok)
        ok = parts.Keep(half = container.AddEdge(v, b, false));
    if (ok)
        for (const cHandle& h : edge->dynamicObjects)
            if (ok && h.Get())
                ok = container.AddDynamicObject(half, h);
    eEdge* spoke[kMaxTrisOnSplitEdge] = {};
    eTri* made[kMaxTrisOnSplitEdge] = {};
    for (int k = 0; k < n && ok; ++k)
    {
        ok = parts.Keep(spoke[k] = container.AddEdge(corner[k], v, false));
        if (ok)
            ok = parts.Keep(made[k] = container.AddTri(onEdge[k]->pEdges[slotB[k]], half, spoke[k], onEdge[k]->id, false));
    }
    if (!ok)
    {
        parts.Discard(point);
        return nullptr;
    }

    half->flags |= edge->flags & (eEdge::kConstrained | eEdge::kConstrainedStatic);
    v->AddEdge(half);
    b->AddEdge(half);
    b->RemoveEdge(edge);
    edge->pVerts[1] = v;
    v->AddEdge(edge);
    for (int k = 0; k < n; ++k)
    {
        eTri* t = onEdge[k];
        eEdge* sideB = t->pEdges[slotB[k]];
        const int sideBWinding = t->GetEdgeWinding(slotB[k]);
        corner[k]->AddEdge(spoke[k]);
        v->AddEdge(spoke[k]);
        // T keeps a's side: its side at b gives way to the spoke.
        ReplaceTriEdge(t, slotB[k], spoke[k]);
        t->FixEdgeWinding(slotA[k]);
        // The new triangle runs along the side at b as T did; the second
        // half and the spoke follow in the order that chains.
        eTri* m = made[k];
        if (sideB->pVerts[1 - sideBWinding] == b)
        {
            m->pEdges[1] = half;
            m->pEdges[2] = spoke[k];
        }
        else
        {
            m->pEdges[1] = spoke[k];
            m->pEdges[2] = half;
        }
        LinkNewTri(m, sideBWinding);
        for (eTri* x : {t, m})
            if (!x->IsValid())
                AddTestTri(x);
    }
    if (newEdge)
        *newEdge = half;

    tEdgeQueue own;
    tEdgeQueue* pushTo = queue ? queue : &own;
    RefileAroundVert(v, container, pushTo);
    if (!queue)
        MakeDelaunay(own, container);
    return v;
}

eNavMesh::eVert* eNavMesh::TessellateOnTri(eTri* tri, const mVec3& point, eContainer& container, tEdgeQueue* queue,
                                           eTri** newTris, eEdge** newEdges)
{
    eVert* p[3];
    tri->GetVerts(p);
    for (eVert* x : p)
    {
        if (point.ApproxEqual(x->pos, kSplitCoincidence))
        {
            AddTestTri(tri);
            return nullptr;
        }
    }
    eEdge* side[3] = {tri->pEdges[0], tri->pEdges[1], tri->pEdges[2]};
    int winding[3];
    for (int i = 0; i < 3; ++i)
        winding[i] = tri->GetEdgeWinding(i);

    eSplitParts parts(container);
    eEdge* s[3] = {};
    eTri* made[2] = {};
    bool ok = (parts.vert = container.AddVert(point, false)) != nullptr;
    eVert* v = parts.vert;
    for (int i = 0; i < 3 && ok; ++i)
        ok = parts.Keep(s[i] = container.AddEdge(v, p[i], false));
    if (ok)
        ok = parts.Keep(made[0] = container.AddTri(side[1], s[2], s[1], tri->id, false));
    if (ok)
        ok = parts.Keep(made[1] = container.AddTri(side[2], s[0], s[2], tri->id, false));
    if (!ok)
    {
        parts.Discard(point);
        return nullptr;
    }

    for (int i = 0; i < 3; ++i)
    {
        v->AddEdge(s[i]);
        p[i]->AddEdge(s[i]);
    }
    // The triangle becomes (side 0, spoke 1, spoke 0).
    ReplaceTriEdge(tri, 1, s[1]);
    ReplaceTriEdge(tri, 2, s[0]);
    tri->FixEdgeWinding(0);
    LinkNewTri(made[0], winding[1]);
    LinkNewTri(made[1], winding[2]);
    container.triTree.UpdateObject(eAABBObject(tri));

    tEdgeQueue own;
    tEdgeQueue* pushTo = queue ? queue : &own;
    for (eEdge* e : {side[0], side[1], side[2], s[0], s[1], s[2]})
        if (e->ShouldDelaunay())
            pushTo->AddToFront(e);
    if (!queue)
        MakeDelaunay(own, container);
    if (newTris)
    {
        newTris[0] = tri;
        newTris[1] = made[0];
        newTris[2] = made[1];
    }
    if (newEdges)
    {
        newEdges[0] = s[0];
        newEdges[1] = s[1];
        newEdges[2] = s[2];
    }
    return v;
}
