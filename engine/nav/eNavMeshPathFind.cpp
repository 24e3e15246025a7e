// Path queries over the walkable mesh: both points dropped onto it, then A*
// over the triangles. A triangle gets one node, made when the search first
// reaches it (no re-opening); a node's point is where the leg toward the
// goal crosses the edge it was entered by, or that edge's end nearer the
// goal. The search ends as soon as the goal's triangle gets its node (not
// when that node comes off the open list): the first corridor into it is
// the path, though a node still open might have led a shorter way. A
// triangle the path enters and leaves must be at least 2 x (radius +
// padding) wide between the two edges; the start and the goal triangle are
// not measured.
#include "engine/nav/eNavMeshPathFind.h"

#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMeshContainer.h"
#include "engine/nav/eNavMeshPath.h"
#include "math/mLine.h"

#include <memory>
#include <new>

namespace
{
// The probes search from this far above a point.
constexpr float kPathProbeLift = 0.1f;

// One thread's search tables, made on its first query and kept.
struct PathSearchScratch
{
    eNavMesh::eFindNode nodes[eNavMesh::kMaxFindNodes];
    eNavMesh::eFindNode* heap[eNavMesh::kMaxFindNodes];
    eNavMesh::ePathQueryStats stats;
};

PathSearchScratch* GetPathSearchScratch()
{
    static thread_local std::unique_ptr<PathSearchScratch> scratch;
    if (!scratch)
        scratch.reset(new (std::nothrow) PathSearchScratch);
    return scratch.get();
}

const eNavMesh::ePathQueryStats& EmptyPathQueryStats()
{
    static const eNavMesh::ePathQueryStats empty;
    return empty;
}

// The open list: a binary min-heap on the estimate. An entry moves up past
// strictly greater parents only, and down into the smaller child (the left
// one unless the right is strictly smaller) while that is strictly smaller.
class PathOpenList
{
public:
    explicit PathOpenList(eNavMesh::eFindNode** entries) : m_entries(entries) {}

    bool IsEmpty() const { return m_count == 0; }
    int GetCount() const { return m_count; }
    void Push(eNavMesh::eFindNode* node)
    {
        int at = m_count++;
        while (at > 0)
        {
            const int parent = (at - 1) / 2;
            if (!(m_entries[parent]->estimate > node->estimate))
                break;
            m_entries[at] = m_entries[parent];
            at = parent;
        }
        m_entries[at] = node;
    }
    eNavMesh::eFindNode* Pop()
    {
        eNavMesh::eFindNode* top = m_entries[0];
        eNavMesh::eFindNode* moved = m_entries[--m_count];
        int at = 0;
        for (;;)
        {
            const int left = 2 * at + 1;
            if (left >= m_count)
                break;
            int child = left;
            if (left + 1 < m_count && m_entries[left + 1]->estimate < m_entries[left]->estimate)
                child = left + 1;
            if (!(m_entries[child]->estimate < moved->estimate))
                break;
            m_entries[at] = m_entries[child];
            at = child;
        }
        m_entries[at] = moved;
        return top;
    }

private:
    eNavMesh::eFindNode** m_entries;
    int m_count = 0;
};

// The triangle of the walkable mesh whose front a probe from just above p
// down to height below it meets first: the floor the point stands on. A
// height that leaves the probe no length (or is not a number) finds none.
bool PathProbe(eNavMesh::eContainer& walkable, const mVec3& p, float height, mVec3* hit, eNavMesh::eTri** tri)
{
    const float length = kPathProbeLift + height;
    if (!(length >= 0.0f))
        return false;
    const mRay ray(mVec3(p.x, p.y, p.z + kPathProbeLift), mVec3(0.0f, 0.0f, -1.0f), length);
    eNavMesh::ePathTriFinder finder(&ray);
    walkable.Iterate(eNavMesh::eAABBRayCuller(ray), finder);
    if (!finder.pTri)
        return false;
    *hit = finder.hit;
    *tri = finder.pTri;
    return true;
}

// The point where the leg from p toward the goal crosses the edge: the
// closest point of the two lines when it lies on both the leg and the edge,
// else the edge's end nearer the goal (the second on a tie).
mVec3 PathCrossing(const mVec3& p, const mVec3& goal, const eNavMesh::eEdge* edge)
{
    const mVec3& a = edge->pVerts[0]->pos;
    const mVec3& b = edge->pVerts[1]->pos;
    mVec3 onLeg, onEdge;
    float t = 0.0f, s = 0.0f;
    if (mLine::Intersect(p, goal, a, b, &onLeg, &onEdge, &t, &s, 0.0f) && t >= 0.0f && t <= 1.0f && s >= 0.0f &&
        s <= 1.0f)
        return onEdge;
    return a.DistanceSquared(goal) < b.DistanceSquared(goal) ? a : b;
}

// The configured padding, or the default one while there is no
// configuration (a configuration object takes the instance's place while it
// lives: the defaults are read from one made and gone then).
float GetPathPadding()
{
    if (const eConfigBase* config = eConfigBase::s_pInstance)
        return config->m_fNavMeshPadding;
    static const float defaultPadding = eConfigBase().m_fNavMeshPadding;
    return defaultPadding;
}

} // namespace

bool eNavMesh::ePathTriFinder::OnFound(eTri* tri)
{
    eVert* v[3];
    tri->GetVerts(v);
    mRayTriHit h;
    if (!pRay->Intersect(v[0]->pos, v[1]->pos, v[2]->pos, false, &h) || (pTri && !(h.t < distance)))
        return false;
    hit = h.point;
    distance = h.t;
    pTri = tri;
    return false;
}

const eNavMesh::ePathQueryStats& eNavMesh::GetLastPathQueryStats()
{
    const PathSearchScratch* scratch = GetPathSearchScratch();
    return scratch ? scratch->stats : EmptyPathQueryStats();
}

bool eNavMesh::FindPath(const mVec3& start, const mVec3& goal, float height, float radius, eNavMeshPath* out)
{
    cLockRef hold(s_lock, true);
    PathSearchScratch* scratch = GetPathSearchScratch();
    if (!scratch || !s_dataWalkable || !out)
        return false;
    ePathQueryStats& stats = scratch->stats;
    stats = ePathQueryStats();

    mVec3 from, to;
    eTri* startTri = nullptr;
    eTri* goalTri = nullptr;
    if (!PathProbe(*s_dataWalkable, start, height, &from, &startTri) ||
        !PathProbe(*s_dataWalkable, goal, height, &to, &goalTri))
        return false;
    stats.nearestPoint = from;
    const float padding = GetPathPadding();
    const float clearance = radius + padding;
    const float threshold = 2.0f * clearance;
    eFindNode* nodes = scratch->nodes;
    // One triangle: the straight path, whatever the radius.
    if (startTri == goalTri)
        return BuildPath(from, to, clearance, nodes, 0, nullptr, out);

    PathOpenList open(scratch->heap);
    int count = 0;
    eFindNode* first = &nodes[count++];
    *first = eFindNode();
    first->point = from;
    first->pTri = startTri;
    first->estimate = from.Distance(to);
    open.Push(first);
    startTri->flags = static_cast<uint8_t>(startTri->flags | eTri::kClosedMark);
    eFindNode* best = first;

    bool full = false;
    while (!open.IsEmpty() && !full)
    {
        eFindNode* current = open.Pop();
        eTri* tri = current->pTri;
        for (int i = 0; i < 3; ++i)
        {
            eEdge* edge = tri->pEdges[i];
            if (edge->IsConstrained())
                continue;
            eTri* next = edge->GetTraverseTri(tri);
            if (!next || (next->flags & eTri::kClosedMark) != 0)
                continue;
            if (current->pParent)
            {
                // The passage from the edge the path came in by to this one.
                const eTri* back = tri->pEdges[(i + 1) % 3]->GetTraverseTri(tri);
                const int k = back == current->pParent->pTri ? i : (i + 2) % 3;
                ++stats.widthQueries;
                if (CalculateTriWidths(tri, k) < threshold)
                    continue;
            }
            if (open.GetCount() >= kMaxFindNodes || count >= kMaxFindNodes - 1)
            {
                full = true;
                break;
            }
            const mVec3 crossing = PathCrossing(current->point, to, edge);
            eFindNode* node = &nodes[count++];
            node->point = crossing;
            node->pTri = next;
            node->pEdge = edge;
            node->cost = current->cost + current->point.Distance(crossing);
            node->estimate = node->cost + crossing.Distance(to);
            node->pParent = current;
            open.Push(node);
            next->flags = static_cast<uint8_t>(next->flags | eTri::kClosedMark);
            if (next == goalTri)
            {
                stats.nodes = count;
                stats.nearestNode = static_cast<int>(node - nodes);
                stats.nearestPoint = crossing;
                return BuildPath(from, to, clearance, nodes, count, node, out);
            }
            if (current->point.DistanceSquared(to) < best->point.DistanceSquared(to))
                best = current;
        }
    }
    stats.nodes = count;
    stats.nearestNode = static_cast<int>(best - nodes);
    stats.nearestPoint = best->point;
    // Out of nodes, or nothing more to reach: walk as far as the search
    // knows the way, toward the node that came nearest the goal, and head on
    // from there. Only a search that ran out of nodes answers with it; an
    // unreachable goal answers false, and the caller discards the path.
    const bool stored = BuildPath(from, to, clearance, nodes, count, best, out);
    return full && stored;
}
