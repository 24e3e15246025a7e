// Passage widths: how wide a disc can travel through a triangle between two
// of its edges before it meets a constrained edge or a border. The width is
// measured from the corner the two edges share. The search across the
// triangle's third edge runs on an explicit stack: an edge whose line is
// nearer the corner than the width the step was given hands the neighbour's
// two other edges on, in order, the second one getting what the first
// answered. Only the starting triangle is marked, so a mesh with edges of
// more than two triangles can lead the search back to triangles it has
// seen; the stack's depth and the number of steps are bounded, and a search
// that would go past either answers the smallest width found so far.
#include "engine/nav/eNavMeshElements.h"

#include "math/mMath.h"

#include <atomic>

namespace
{
// Pending edges of one width search, and the steps one search may take.
constexpr int kWidthStackDepth = 256;
constexpr int kWidthSearchSteps = 16384;

std::atomic<int> s_widthSearchCuts{0};

// The angle in degrees at the corner o between o -> p and o -> q; a zero
// direction gives 90.
float WidthCornerAngle(const mVec3& o, const mVec3& p, const mVec3& q)
{
    mVec3 a, b;
    a.Sub(p, o);
    b.Sub(q, o);
    a.Normalize();
    b.Normalize();
    return mACos(a.Dot(b));
}

// The distance from c to the infinite line through p and q.
float WidthLineDistance(const mVec3& c, const mVec3& p, const mVec3& q)
{
    mVec3 u, foot, d;
    u.Sub(q, p);
    u.Normalize();
    d.Sub(c, p);
    foot.AddScaled(p, u, d.Dot(u));
    return c.Distance(foot);
}

struct WidthStep
{
    eNavMesh::eTri* tri;
    eNavMesh::eEdge* edge;
};

// The search from one edge with the width found so far: each step either
// answers (the width handed to it, or its edge's distance) or hands on the
// neighbour's two other edges.
float WidthSearch(eNavMesh::eTri* tri, eNavMesh::eEdge* edge, const mVec3& c, float width)
{
    WidthStep stack[kWidthStackDepth];
    int depth = 0;
    stack[depth++] = {tri, edge};
    int steps = 0;
    while (depth > 0)
    {
        if (++steps > kWidthSearchSteps)
        {
            s_widthSearchCuts.fetch_add(1, std::memory_order_relaxed);
            return width;
        }
        const WidthStep step = stack[--depth];
        const mVec3& p = step.edge->pVerts[0]->pos;
        const mVec3& q = step.edge->pVerts[1]->pos;
        if (WidthCornerAngle(p, c, q) > 90.0f || WidthCornerAngle(q, c, p) > 90.0f)
            continue;
        const float dist = WidthLineDistance(c, p, q);
        if (dist >= width)
            continue;
        if (step.edge->IsConstrained())
        {
            width = dist;
            continue;
        }
        eNavMesh::eTri* next = step.edge->GetTraverseTri(step.tri);
        if (!next || (next->flags & eNavMesh::eTri::kWidthMark) != 0)
        {
            width = dist;
            continue;
        }
        if (depth + 2 > kWidthStackDepth)
        {
            s_widthSearchCuts.fetch_add(1, std::memory_order_relaxed);
            return width;
        }
        // The first of the two goes on top, so its whole search runs before
        // the second one starts from what it answered.
        const int i = next->GetEdgeIndex(step.edge);
        stack[depth++] = {next, next->pEdges[(i + 2) % 3]};
        stack[depth++] = {next, next->pEdges[(i + 1) % 3]};
    }
    return width;
}
} // namespace

int eNavMesh::GetWidthSearchCutCount()
{
    return s_widthSearchCuts.load(std::memory_order_relaxed);
}

float eNavMesh::CalculateTriWidths(eTri* tri, eEdge* edge, eVert* corner, float width)
{
    return WidthSearch(tri, edge, corner->pos, width);
}

float eNavMesh::CalculateTriWidths(eTri* tri, int k)
{
    tri->flags = static_cast<uint8_t>(tri->flags | eTri::kWidthMark);
    eEdge* a = tri->pEdges[k];
    eEdge* b = tri->pEdges[(k + 1) % 3];
    eEdge* c = tri->pEdges[(k + 2) % 3];
    eVert* corner = b->Contains(a->pVerts[0]) ? a->pVerts[0] : a->pVerts[1];
    eVert* x = a->pVerts[0] == corner ? a->pVerts[1] : a->pVerts[0];
    eVert* y = b->pVerts[0] == corner ? b->pVerts[1] : b->pVerts[0];
    const mVec3& cp = corner->pos;
    const float shorter = mMin(cp.Distance(x->pos), cp.Distance(y->pos));
    float width;
    if (WidthCornerAngle(y->pos, cp, x->pos) <= 90.0f && WidthCornerAngle(x->pos, cp, y->pos) <= 90.0f)
    {
        if (!c->IsConstrained() && !c->IsExternal())
            width = WidthSearch(tri, c, cp, shorter);
        else
            width = WidthLineDistance(cp, c->pVerts[0]->pos, c->pVerts[1]->pos);
    }
    else
        width = shorter;
    tri->flags = static_cast<uint8_t>(tri->flags & ~eTri::kWidthMark);
    return width;
}
