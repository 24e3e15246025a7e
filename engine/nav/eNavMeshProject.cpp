/*
 * Cuts the outline of an obstacle mesh into the walkable mesh under it, then empties the obstacle
 * mesh. Project first marks the edges that lie inside the outline, then walks the walkable
 * triangles below each source triangle. The finder clips that triangle to a slab over the floor,
 * drops its unmarked edges onto the floor and hands them to Tessellate. The marks live in the
 * flags of the source's own edges and triangles, so ProjectMaskEdges has to run before any
 * clipping. Project takes no lock itself; its caller must hold the mesh's lock.
 */
#include "engine/nav/eNavMeshProject.h"

#include "math/mPlane.h"

namespace
{
// Below this a dot product with the projection direction counts as facing
// against it (up).
constexpr float kNavFacingEpsilon = 0.0001f;
// Points closer than this on every axis count as one.
constexpr float kNavSamePointEpsilon = 0.0001f;
// The query box of an obstacle triangle is grown by this on every side.
constexpr float kNavProjectBoxMargin = 0.05f;
// Walks made by Project; only ever changed under the mesh's lock.
int64_t g_navProjectWalks = 0;

// The point where the segment from the inside end to the outside end
// crosses the plane, clamped to the segment; the outside end when the
// segment runs parallel to it.
mVec3 NavClipCrossing(const mVec3& inside, const mVec3& outside, const mVec3& n, float d)
{
    mVec3 delta;
    delta.Sub(inside, outside);
    const float divisor = n.Dot(delta);
    if (divisor == 0.0f)
        return outside;
    // t runs from the outside end (0) to the inside end (1). With the plane z = 0, inside at z = 3
    // and outside at z = -1, t = (0 + 1) / 4 = 0.25. The clamp keeps rounding from putting the
    // point past either end.
    float t = (d - n.Dot(outside)) / divisor;
    t = mMin(mMax(t, 0.0f), 1.0f);
    mVec3 p;
    p.AddScaled(outside, delta, t);
    return p;
}
} // namespace

// Picks the steepest triangle on the edge that does not face along the direction, the first on a
// tie; null when there is none. Triangles facing along it are marked in passing, which
// ClipTriangle reads later.
eNavMesh::eTri* eNavMesh::ProjectMaskTri(const eEdge* edge, const mVec3& direction)
{
    eTri* best = nullptr;
    float bestScore = 3.4028235e38f;
    for (eTri* t = edge->pFirstTri; t; t = t->GetNext(edge))
    {
        if (t->flags & eTri::kProjectionMark)
            continue;
        eVert* v[3];
        t->GetVerts(v);
        mVec3 n;
        n.MakeNormal(v[0]->pos, v[1]->pos, v[2]->pos);
        float s = n.Dot(direction);
        if (s >= kNavFacingEpsilon)
        {
            t->flags = static_cast<uint8_t>(t->flags | eTri::kProjectionMark);
            continue;
        }
        t->flags = static_cast<uint8_t>(t->flags & ~eTri::kProjectionMark);
        // Turns the order round so that steeper wins: a level triangle (s = -1) scores -1, a steep
        // one (s = -0.2) scores -1.8. A dot from 0 up to the epsilon keeps its value and loses to
        // both.
        if (s < 0.0f)
            s = -2.0f - s;
        if (s < bestScore)
        {
            best = t;
            bestScore = s;
        }
    }
    return best;
}

void eNavMesh::ProjectMaskEdges(eContainer& source, const mVec3& direction)
{
    for (eEdge* e : source.edges)
    {
        // Masked stands unless the edge proves to be outline: it has fewer than two triangles, or
        // the two compared differ in whether they face up.
        bool masked = true;
        if (!e->pFirstTri || !e->pFirstTri->GetNext(e))
            masked = false;
        else if (eTri* a = ProjectMaskTri(e, direction))
        {
            if (eTri* b = e->GetTraverseTri(a))
            {
                eVert* va[3];
                eVert* vb[3];
                a->GetVerts(va);
                b->GetVerts(vb);
                mVec3 na, nb;
                na.MakeNormal(va[0]->pos, va[1]->pos, va[2]->pos);
                nb.MakeNormal(vb[0]->pos, vb[1]->pos, vb[2]->pos);
                masked = (na.Dot(direction) < -kNavFacingEpsilon) == (nb.Dot(direction) < -kNavFacingEpsilon);
            }
        }
        e->flags = masked ? (e->flags | eEdge::kProjectionMark) : (e->flags & ~eEdge::kProjectionMark);
    }
}

// Keeps the part of a convex polygon on the plane's front, points on the plane included. masks[i]
// belongs to the edge from point i to the next. False when nothing is left or the output is full.
bool eNavMesh::ClipPolygon(int count, const mVec3* points, bool* masks, const mPlane& plane, int& outCount,
                           mVec3* outPoints, bool* outMasks)
{
    const mVec3 n = plane.GetNormal();
    const float d = plane.GetOffset();
    outCount = 0;
    int leaving = -1;
    for (int i = 0; i < count; ++i)
    {
        const mVec3& p = points[i];
        const mVec3& q = points[(i + 1) % count];
        const bool pOut = plane.Distance(p) < 0.0f;
        const bool qOut = plane.Distance(q) < 0.0f;
        if (!pOut)
        {
            if (outCount == kMaxClipPoints)
                return false;
            outPoints[outCount] = p;
            outMasks[outCount++] = masks[i];
        }
        if (pOut != qOut)
        {
            if (outCount == kMaxClipPoints)
                return false;
            if (!pOut)
                leaving = outCount;
            outPoints[outCount] = pOut ? NavClipCrossing(q, p, n, d) : NavClipCrossing(p, q, n, d);
            outMasks[outCount++] = masks[i];
        }
    }
    if (outCount == 0)
        return false;
    // The edge from the leaving crossing to the entering one runs along the plane and is new, so
    // it must be projected. With A and B inside and C outside, the output is A, B, X, Y and the
    // mask of X, at index 2, is cleared.
    if (leaving >= 0)
        outMasks[leaving] = false;
    return true;
}

bool eNavMesh::ClipTriangle(const eTri* tri, const mPlane& lower, const mPlane& upper, int* count, mVec3* points,
                            bool* masks)
{
    mVec3 corners[3];
    bool cornerMasks[3];
    bool above = false;
    for (int i = 0; i < 3; ++i)
    {
        corners[i] = tri->GetStartVert(i)->pos;
        cornerMasks[i] = (tri->pEdges[i]->flags & eEdge::kProjectionMark) != 0;
        // Strictly above: a triangle that only touches the floor's plane from below, or lies in
        // it, leaves no cut.
        above = above || lower.Distance(corners[i]) > 0.0f;
    }
    if (!above)
        return false;
    mVec3 middle[kMaxClipPoints];
    bool middleMasks[kMaxClipPoints];
    int middleCount = 0;
    if (!ClipPolygon(3, corners, cornerMasks, lower, middleCount, middle, middleMasks))
        return false;
    if (!ClipPolygon(middleCount, middle, middleMasks, upper, *count, points, masks))
        return false;
    if (tri->flags & eTri::kProjectionMark)
    {
        bool allMasked = true;
        for (int i = 0; i < *count; ++i)
            allMasked = allMasked && masks[i];
        if (allMasked)
            return false;
    }
    return true;
}

// Cuts the segment by the three sides in turn, keeping its direction; out is written only on
// success. A segment that merely touches a corner may come out with no length, which the caller
// drops.
bool eNavMesh::ClipEdge(const eRawTri& tri, const mVec3& normal, const eRawEdge& segment, eRawEdge* out)
{
    eRawEdge s = segment;
    for (int i = 0; i < 3; ++i)
    {
        const mVec3& a = tri.corners[i];
        const mVec3& b = tri.corners[(i + 1) % 3];
        // A segment equal to a side is taken whole, before rounding in the side tests can shorten
        // or reject it.
        if ((s.start == a && s.end == b) || (s.start == b && s.end == a))
        {
            *out = s;
            return true;
        }
        mVec3 along, m;
        along.Sub(b, a);
        // Points into the triangle when its corners run counter-clockwise about the normal.
        m.Cross(normal, along);
        m.Normalize();
        const float d = m.Dot(a);
        const bool startOut = m.Dot(s.start) - d < 0.0f;
        const bool endOut = m.Dot(s.end) - d < 0.0f;
        if (startOut && endOut)
            return false;
        if (startOut)
            s.start = NavClipCrossing(s.end, s.start, m, d);
        else if (endOut)
            s.end = NavClipCrossing(s.start, s.end, m, d);
    }
    *out = s;
    return true;
}

bool eNavMesh::eProjectFinder::OnFound(eTri* walkable)
{
    eVert* v[3];
    walkable->GetVerts(v);
    eRawTri w;
    for (int i = 0; i < 3; ++i)
        w.corners[i] = v[i]->pos;
    mVec3 n;
    n.MakeNormal(w.corners[0], w.corners[1], w.corners[2]);
    const float facing = n.Dot(direction);
    // Only floors facing up are cut. This also keeps facing away from zero for the division below.
    if (!(facing < -kNavFacingEpsilon))
        return false;
    const float planeOffset = n.Dot(w.corners[0]);
    mVec3 q;
    q.AddScaled(w.corners[0], direction, -height);
    mVec3 up;
    up.Negate(n);
    const mPlane lower(n, planeOffset);
    // The floor's plane raised by height and turned over, so that its front is below it. For a
    // level floor at z = 0 and height 2, the two planes keep z from 0 to 2.
    const mPlane upper(up, -n.Dot(q));

    int count = 0;
    mVec3 points[kMaxClipPoints];
    bool masks[kMaxClipPoints];
    if (!ClipTriangle(pTri, lower, upper, &count, points, masks))
        return false;
    for (int i = 0; i < count; ++i)
    {
        if (masks[i])
            continue;
        const mVec3& p0 = points[i];
        const mVec3& p1 = points[(i + 1) % count];
        mVec3 u;
        u.Sub(p1, p0);
        u.Normalize();
        // An edge along the direction would drop to a single point.
        if (mAbs(mAbs(u.Dot(direction)) - 1.0f) <= kNavFacingEpsilon)
            continue;
        eRawEdge dropped{p0, p1};
        // Slides each end along the direction onto the floor's plane: from z = 1.5 over a level
        // floor at z = 0, (0 - 1.5) / -1 moves it 1.5 down.
        for (mVec3* p : {&dropped.start, &dropped.end})
            p->AddScaled(*p, direction, (planeOffset - n.Dot(*p)) / facing);
        if (dropped.start.ApproxEqual(dropped.end, kNavSamePointEpsilon))
            continue;
        eRawEdge clipped;
        if (!ClipEdge(w, n, dropped, &clipped))
            continue;
        eRawEdge snapped;
        const unsigned startClass = TessellateClassify(walkable, clipped.start, &snapped.start);
        const unsigned endClass = TessellateClassify(walkable, clipped.end, &snapped.end);
        // Classifying may bring the two ends together, so the length is tested again.
        if (snapped.start.ApproxEqual(snapped.end, kNavSamePointEpsilon))
            continue;
        // The remaining edges are not lost: Project walks again with the same obstacle triangle.
        if (Tessellate(walkable, snapped, startClass, endClass, *pContainer, project, object))
        {
            found = true;
            return true;
        }
    }
    return false;
}

int64_t eNavMesh::GetProjectWalkCount()
{
    cLockRef hold(s_lock, true);
    return g_navProjectWalks;
}

void eNavMesh::Project(eContainer& source, float height, bool project, cHandle object)
{
    int triangles = 0;
    for (const auto& entry : source.trisById)
        triangles += entry.value.GetCount();
    if (triangles == 0)
        return;
    eProjectFinder finder;
    ProjectMaskEdges(source, finder.direction);
    finder.height = height;
    finder.project = project;
    finder.object = object;
    finder.pContainer = s_dataWalkable;
    // With no walkable mesh, or when the source is that mesh, nothing is projected, yet the source
    // is still emptied below.
    if (finder.pContainer && finder.pContainer != &source)
    {
        for (const auto& entry : source.trisById)
            for (eTri* tri : entry.value)
            {
                finder.pTri = tri;
                eVert* v[3];
                tri->GetVerts(v);
                mBox box;
                box.min = box.max = v[0]->pos;
                for (int i = 0; i < 3; ++i)
                {
                    mVec3 moved;
                    // The box also covers the triangle moved down by height, since a floor it
                    // affects may lie that far below. A level triangle at z = 1 with height 2
                    // searches from z = -1.05 to 1.05.
                    moved.AddScaled(v[i]->pos, finder.direction, height);
                    for (const mVec3* p : {&v[i]->pos, &moved})
                        for (int k = 0; k < 3; ++k)
                        {
                            box.min[k] = mMin(box.min[k], (*p)[k]);
                            box.max[k] = mMax(box.max[k], (*p)[k]);
                        }
                }
                for (int k = 0; k < 3; ++k)
                {
                    box.min[k] -= kNavProjectBoxMargin;
                    box.max[k] += kNavProjectBoxMargin;
                }
                const eAABBBoxCuller culler(box);
                // Each cut changes the tree being walked, so the walk restarts until one finds
                // nothing to cut; the limit bounds the work if cuts keep coming.
                for (int walk = 0; walk < kMaxProjectWalks; ++walk)
                {
                    finder.found = false;
                    ++g_navProjectWalks;
                    finder.pContainer->Iterate(culler, finder);
                    if (!finder.found)
                        break;
                }
            }
    }
    source.RemoveAll();
}
