/*
 * Builds, searches and tears down a navigation mesh kept in several records at once: element sets,
 * triangles by id, a box tree and obstacle records. A triangle given by its corners is checked,
 * merged with existing elements found by walking the tree, and linked to its edges and vertices
 * last. Searches go through Iterate, which hands triangles to small finder objects, so a vertex or
 * edge is found only through a triangle in the tree. Each creation step undoes its earlier ones on
 * failure. Removal runs the other way: links are cut first, and the Remove functions then free
 * what is unused.
 */
#include "engine/nav/eNavMeshContainer.h"

#include "core/cObject.h"
#include "core/cSaturate.h"
#include "engine/nav/eNavMeshTestPoint.h"

#include <cmath>
#include <memory>
#include <new>

namespace
{
// Corners closer than this on every axis are one point.
constexpr float kCoincidence = 1e-5f;
// Corners whose angle at a or at b is at most this (degrees) lie on a line.
constexpr float kCollinearDegrees = 0.01f;
constexpr float kDegreesPerRadian = 57.29578f;

bool IsFinitePoint(const mVec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The nearest multiple of the tolerance, halves away from zero; the
// multiple saturates at the 32-bit range.
float SnapToTolerance(float x, float tolerance)
{
    // With tolerance 0.5, 1.26 gives q = 2.52, then 3.02, cut to 3, and the result is 1.5; -1.26
    // gives -1.5. Adding half with the sign of q is what makes both sides round alike.
    const float q = x / tolerance;
    const int32_t n = cFloatToInt(q >= 0.0f ? q + 0.5f : q - 0.5f);
    return tolerance * static_cast<float>(n);
}

bool CornersCoincide(const mVec3& p, const mVec3& q)
{
    return std::fabs(p.x - q.x) <= kCoincidence && std::fabs(p.y - q.y) <= kCoincidence &&
           std::fabs(p.z - q.z) <= kCoincidence;
}

// The angle in degrees at corner o between the directions to p and q.
float CornerAngleDegrees(const mVec3& o, const mVec3& p, const mVec3& q)
{
    mVec3 dp, dq;
    dp.Sub(p, o);
    dq.Sub(q, o);
    dp.Normalize();
    dq.Normalize();
    float dot = dp.Dot(dq);
    // Rounding can push the product of two unit vectors just past 1 or -1, where acos returns NaN.
    // NaN compares false with the collinearity limit, so a flat triangle would pass the check in
    // AddTri.
    dot = dot < -1.0f ? -1.0f : (dot > 1.0f ? 1.0f : dot);
    return std::acos(dot) * kDegreesPerRadian;
}

// The search box of a point: grown by the elements' box margin.
mBox PointSearchBox(const mVec3& p)
{
    mBox box;
    box.SetEmpty();
    box.Extend(p);
    box.Grow(mVec3(eNavMesh::eEdge::kBoxMargin));
    return box;
}

// One thread's walk stacks, one for each walk in progress on it at once,
// made as they are first needed and kept.
struct NavWalkStacks
{
    std::unique_ptr<eNavMesh::eContainer::tCullStack> stacks[eNavMesh::eContainer::kMaxNestedWalks];
    int depth = 0;
};

NavWalkStacks& GetNavWalkStacks()
{
    static thread_local NavWalkStacks walks;
    return walks;
}
} // namespace

eNavMesh::eContainer::eCullStackLease::eCullStackLease()
{
    NavWalkStacks& walks = GetNavWalkStacks();
    // The depth is raised even when no stack is handed out, because the destructor lowers it
    // unconditionally. Levels 0 to 3 get a stack; a fifth nested walk gets null and Iterate falls
    // back to its short one. Leases must end on the thread that made them, innermost first.
    const int level = walks.depth++;
    if (level >= kMaxNestedWalks)
        return;
    auto& slot = walks.stacks[level];
    if (!slot)
        slot.reset(new (std::nothrow) tCullStack);
    if (slot)
    {
        stack = slot.get();
        // A walk that ended at a match leaves its pending entries behind, and the next walk would
        // otherwise pop them.
        stack->Clear();
    }
}

eNavMesh::eContainer::eCullStackLease::~eCullStackLease()
{
    --GetNavWalkStacks().depth;
}

bool eNavMesh::eContainer::eVertFinder::OnFound(eTri* tri)
{
    eVert* v[3];
    tri->GetVerts(v);
    for (eVert* vert : v)
    {
        // The comparison is exact although the search box has a margin: the box only gathers
        // candidates. Nearby positions merge only if the caller snapped them to the same value
        // beforehand.
        if (vert->pos.x == pos.x && vert->pos.y == pos.y && vert->pos.z == pos.z)
        {
            pResult = vert;
            return true;
        }
    }
    return false;
}

bool eNavMesh::eContainer::eEdgeFinder::OnFound(eTri* tri)
{
    for (eEdge* e : tri->pEdges)
    {
        if ((e->pVerts[0] == pVerts[0] && e->pVerts[1] == pVerts[1]) ||
            (e->pVerts[0] == pVerts[1] && e->pVerts[1] == pVerts[0]))
        {
            pResult = e;
            return true;
        }
    }
    return false;
}

bool eNavMesh::eContainer::eTriFinder::OnFound(eTri* tri)
{
    for (eEdge* e : tri->pEdges)
        if (e != pEdges[0] && e != pEdges[1] && e != pEdges[2])
            return false;
    pResult = tri;
    return true;
}

void eNavMesh::eContainer::RemoveAll()
{
    // The tree is emptied before the triangles are freed, so it holds no entry for a freed one.
    triTree.RemoveAll();
    for (eVert* v : verts)
        delete v;
    verts.RemoveAll();
    for (eEdge* e : edges)
        delete e;
    edges.RemoveAll();
    for (auto& entry : trisById)
        for (eTri* t : entry.value)
            delete t;
    trisById.RemoveAll();
    edgesByObject.RemoveAll();
}

eNavMesh::eVert* eNavMesh::eContainer::FindVert(const mVec3& p)
{
    // A vertex that no triangle in the tree uses is not found, so AddVert makes a second one at
    // that position even with find set.
    eVertFinder finder(p);
    Iterate(eAABBBoxCuller(PointSearchBox(p)), finder);
    return finder.pResult;
}

eNavMesh::eEdge* eNavMesh::eContainer::FindEdge(eVert* a, eVert* b)
{
    // The box covers both ends, and with them the whole segment, so the triangles lying on the
    // edge are among the candidates.
    mBox box = PointSearchBox(a->pos);
    box.Extend(PointSearchBox(b->pos));
    eEdgeFinder finder(a, b);
    Iterate(eAABBBoxCuller(box), finder);
    return finder.pResult;
}

eNavMesh::eTri* eNavMesh::eContainer::FindTri(eEdge* e0, eEdge* e1, eEdge* e2)
{
    mBox box;
    // This temporary triangle serves only to compute the box of the three edges; its id of 0 plays
    // no part in the search.
    eTri(e0, e1, e2, 0).GetBox(&box);
    eTriFinder finder(e0, e1, e2);
    Iterate(eAABBBoxCuller(box), finder);
    return finder.pResult;
}

eNavMesh::eVert* eNavMesh::eContainer::NewVert(const mVec3& p)
{
    eVert* v = new (&s_pool) eVert(p);
    if (!v)
        return nullptr;
    // RemoveAll frees the vertices listed in the set, so one the set could not take must be freed
    // here or it would be lost to the container.
    if (!verts.Add(v).IsValid())
    {
        delete v;
        return nullptr;
    }
    return v;
}

eNavMesh::eEdge* eNavMesh::eContainer::NewEdge(eVert* a, eVert* b)
{
    eEdge* e = new (&s_pool) eEdge(a, b);
    if (!e)
        return nullptr;
    if (!edges.Add(e).IsValid())
    {
        delete e;
        return nullptr;
    }
    return e;
}

eNavMesh::eTri* eNavMesh::eContainer::NewTri(eEdge* e0, eEdge* e1, eEdge* e2, uint8_t id)
{
    eTri* t = new (&s_pool) eTri(e0, e1, e2, id);
    if (!t)
        return nullptr;
    auto entry = trisById.FindOrAdd(id);
    if (!entry.IsValid())
    {
        delete t;
        return nullptr;
    }
    if (!entry->value.Add(t).IsValid())
    {
        // FindOrAdd may have made this entry a moment ago. Dropping it while empty keeps a failed
        // call from leaving an id without triangles.
        if (entry->value.IsEmpty())
            trisById.Remove(entry);
        delete t;
        return nullptr;
    }
    // A triangle the tree cannot hold would be hidden from every search:
    // it is not kept.
    if (!triTree.AddObject(eAABBObject(t), true))
    {
        UnfileTri(t);
        delete t;
        return nullptr;
    }
    return t;
}

void eNavMesh::eContainer::UnfileTri(eTri* t)
{
    auto entry = trisById.Find(t->id);
    if (!entry.IsValid())
        return;
    entry->value.Remove(t);
    if (entry->value.IsEmpty())
        trisById.Remove(entry);
}

eNavMesh::eVert* eNavMesh::eContainer::AddVert(const mVec3& p, bool find)
{
    if (find)
        if (eVert* v = FindVert(p))
            return v;
    return NewVert(p);
}

eNavMesh::eEdge* eNavMesh::eContainer::AddEdge(eVert* a, eVert* b, bool find)
{
    if (find)
        if (eEdge* e = FindEdge(a, b))
            return e;
    return NewEdge(a, b);
}

eNavMesh::eTri* eNavMesh::eContainer::AddTri(eEdge* e0, eEdge* e1, eEdge* e2, uint8_t id, bool find)
{
    // A match is returned whatever its id, so the id passed in counts only for a new triangle.
    if (find)
        if (eTri* t = FindTri(e0, e1, e2))
            return t;
    return NewTri(e0, e1, e2, id);
}

eNavMesh::eTri* eNavMesh::eContainer::AddTri(const mVec3& a, const mVec3& b, const mVec3& c, uint8_t id,
                                             float tolerance, bool)
{
    if (!IsFinitePoint(a) || !IsFinitePoint(b) || !IsFinitePoint(c))
        return nullptr;
    mVec3 corners[3] = {a, b, c};
    // Snapping comes before the shape checks because it can pull separate corners together: with
    // tolerance 1, 0.6 and 1.4 both become 1.
    if (tolerance != 0.0f)
    {
        for (mVec3& p : corners)
        {
            p.x = SnapToTolerance(p.x, tolerance);
            p.y = SnapToTolerance(p.y, tolerance);
            p.z = SnapToTolerance(p.z, tolerance);
            // A tolerance that is not finite gives no usable corner.
            if (!IsFinitePoint(p))
                return nullptr;
        }
    }
    const mVec3& pa = corners[0];
    const mVec3& pb = corners[1];
    const mVec3& pc = corners[2];
    // This also protects the merge below: a vertex just made is not in the tree yet, so a second
    // corner at the same position would not find it and would get a duplicate.
    if (CornersCoincide(pa, pb) || CornersCoincide(pa, pc) || CornersCoincide(pb, pc))
        return nullptr;
    // Two corners are enough. On a line the angle is 0 at a or at b whichever point lies in the
    // middle: for a = 0, b = 1, c = 3 it is 180 at b but 0 at a.
    if (std::fabs(CornerAngleDegrees(pb, pa, pc)) <= kCollinearDegrees ||
        std::fabs(CornerAngleDegrees(pa, pc, pb)) <= kCollinearDegrees)
        return nullptr;

    // Merge with what is there. Elements made here are linked only once the
    // triangle exists; when the pool runs out before that they are freed
    // again and the container is as it was.
    eVert* made[3] = {};
    eEdge* madeEdges[3] = {};
    eVert* v[3] = {};
    eEdge* e[3] = {};
    eTri* t = nullptr;
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i)
    {
        v[i] = FindVert(corners[i]);
        if (!v[i])
            v[i] = made[i] = NewVert(corners[i]);
        ok = v[i] != nullptr;
    }
    for (int i = 0; i < 3 && ok; ++i)
    {
        eVert* from = v[i];
        // Edge i runs from corner i to the next one, wrapping round: ab, bc, ca. The winding step
        // at the end relies on this pairing.
        eVert* to = v[(i + 1) % 3];
        e[i] = FindEdge(from, to);
        if (!e[i])
            e[i] = madeEdges[i] = NewEdge(from, to);
        ok = e[i] != nullptr;
    }
    if (ok)
        t = AddTri(e[0], e[1], e[2], id, true);
    if (!t)
    {
        // Nothing made here has been linked, so RemoveEdge and RemoveVert see no users and do free
        // it. Edges go before the vertices they point to.
        for (eEdge* x : madeEdges)
            if (x)
                RemoveEdge(x);
        for (eVert* x : made)
            if (x)
                RemoveVert(x);
        return nullptr;
    }

    // Reused edges pass through here as well as new ones, so these calls meet links that may
    // already be there.
    for (eEdge* x : e)
    {
        x->pVerts[0]->AddEdge(x);
        x->pVerts[1]->AddEdge(x);
    }
    for (int i = 0; i < 3; ++i)
        e[i]->AddTri(t, e[i]->pVerts[0] != v[i] ? 1 : 0);
    return t;
}

void eNavMesh::eContainer::RemoveVert(eVert* v)
{
    // The edges hold plain pointers to their vertices, so freeing a used one would leave them
    // dangling.
    if (v->pFirstEdge)
    {
        AddTestPoint(eTestPoint(v->pos, eColor(eTestPoint::kRed)));
        return;
    }
    verts.Remove(v);
    delete v;
}

void eNavMesh::eContainer::RemoveEdge(eEdge* e)
{
    const bool linked = e->pFirstTri || e->pPrevEdge[0] || e->pPrevEdge[1] || e->pNextEdge[0] || e->pNextEdge[1];
    if (linked)
    {
        AddTestPoint(eTestPoint(*e, eColor(eTestPoint::kRed)));
        return;
    }
    edges.Remove(e);
    // Each obstacle's set holds a plain pointer to this edge. RemoveDynamicObject would follow it
    // later, so the edge is taken out of every such set before it is freed.
    for (const cHandle& h : e->dynamicObjects)
    {
        auto entry = edgesByObject.Find(h);
        if (!entry.IsValid())
            continue;
        entry->value.Remove(e);
        if (entry->value.IsEmpty())
            edgesByObject.Remove(entry);
    }
    delete e;
}

void eNavMesh::eContainer::RemoveTri(eTri* t)
{
    auto entry = trisById.Find(t->id);
    if (t->IsLinked() || !entry.IsValid())
    {
        AddTestTri(t);
        return;
    }
    // Walks read a triangle's box through the pointer stored in the tree, so the entry must go
    // before the triangle does.
    triTree.RemoveObject(eAABBObject(t), true);
    entry->value.Remove(t);
    delete t;
    if (entry->value.IsEmpty())
        trisById.Remove(entry);
}

void eNavMesh::eContainer::RemoveTriEx(eTri* t)
{
    // The corners are collected first because the loop below may free the triangle's edges.
    eVert* v[3];
    t->GetVerts(v);
    for (eEdge* e : t->pEdges)
    {
        e->RemoveTri(t);
        // An edge with another triangle stays, and so do its ends. With just two triangles sharing
        // one edge, removing one frees its two other edges and the corner opposite the shared
        // edge.
        if (e->pFirstTri)
            continue;
        e->pVerts[0]->RemoveEdge(e);
        e->pVerts[1]->RemoveEdge(e);
        RemoveEdge(e);
    }
    for (eVert* x : v)
        if (!x->pFirstEdge)
            RemoveVert(x);
    triTree.RemoveObject(eAABBObject(t), true);
    delete t;
}

bool eNavMesh::eContainer::AddDynamicObject(eEdge* e, cHandle h)
{
    // The edge's own set answers for both records, which holds only while the two are changed
    // together. The constrained flag is not set here.
    if (e->dynamicObjects.Contains(h))
        return true;
    auto entry = edgesByObject.FindOrAdd(h);
    if (!entry.IsValid())
        return false;
    if (!entry->value.Add(e).IsValid() && !entry->value.Contains(e))
    {
        if (entry->value.IsEmpty())
            edgesByObject.Remove(entry);
        return false;
    }
    if (!e->dynamicObjects.Add(h).IsValid())
    {
        // The second record failed, so the first is taken back; a one-sided entry would make the
        // two disagree.
        entry->value.Remove(e);
        if (entry->value.IsEmpty())
            edgesByObject.Remove(entry);
        return false;
    }
    return true;
}

void eNavMesh::eContainer::AddDynamicObject(eEdge* e, const tHandleSet& handles)
{
    for (const cHandle& h : handles)
        if (h.Get())
            AddDynamicObject(e, h);
}

void eNavMesh::eContainer::AddDynamicObject(eEdge* e, const tHandleVector& handles)
{
    for (int i = 0; i < handles.GetSize(); ++i)
        if (handles[i]->Get())
            AddDynamicObject(e, *handles[i]);
}

void eNavMesh::eContainer::RemoveDynamicObject(cHandle h, tEdgeSet& touched)
{
    auto entry = edgesByObject.Find(h);
    if (!entry.IsValid())
        return;
    tEdgeSet& constrained = entry->value;
    while (!constrained.IsEmpty())
    {
        auto first = constrained.First();
        eEdge* e = *first;
        constrained.Remove(first);
        e->dynamicObjects.Remove(h);
        // With obstacles A and B on an edge, removing A changes nothing more here; removing B then
        // clears the flag and reports the edges at both ends, unless the edge is also statically
        // constrained.
        if (e->IsConstrainedStatic() || !e->dynamicObjects.IsEmpty())
            continue;
        e->SetConstrained(false);
        for (eVert* end : e->pVerts)
            for (eEdge* x = end->pFirstEdge; x; x = x->GetNext(end))
                touched.Add(x);
    }
    // The reference to the edge set points into this entry, so the entry is erased only after the
    // loop has finished with it.
    edgesByObject.Remove(entry);
}
