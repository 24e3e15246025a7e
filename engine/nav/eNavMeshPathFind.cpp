// Path queries over the walkable mesh: both points dropped onto it, then A*
// over the triangles. Until the goal's triangle is first reached a triangle
// gets one node, made when the search first reaches it; a node's point is
// where the leg toward the goal crosses the edge it was entered by, or that
// edge's end nearer the goal. From there the search looks on for a shorter
// corridor (PathShortenCorridor). A triangle the path enters and leaves must
// be at least 2 x (radius + padding) wide between the two edges; the start
// and the goal triangle are not measured.
#include "engine/nav/eNavMeshPathFind.h"

#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMeshContainer.h"
#include "engine/nav/eNavMeshPath.h"
#include "math/mLine.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <new>

namespace
{
// The probes search from this far above a point.
constexpr float kPathProbeLift = 0.1f;

// Once the goal's triangle is reached, a corridor is sought only while it
// could still be shorter than the best one by this share of its length
// (a finer search costs more than the path it finds saves).
constexpr float kPathShorterBy = 0.04f;

// The shortest way to each portal (a triangle and the edge it is entered
// by) that a corridor has brought since the goal's triangle was reached:
// open addressing over twice as many slots as a search makes nodes, so it
// never fills. A slot belongs to the query whose stamp it holds; the
// others are empty.
class PathReachedTable
{
public:
    void Begin()
    {
        if (++m_stamp == 0)
        {
            for (Slot& slot : m_slots)
                slot = Slot{};
            m_stamp = 1;
        }
    }
    // The slot of the portal, claimed for it (infinity) when it has none.
    float& At(const eNavMesh::eTri* tri, const eNavMesh::eEdge* edge)
    {
        uint32_t at = Hash(tri, edge);
        for (;; at = (at + 1) & (kSlots - 1))
        {
            Slot& slot = m_slots[at];
            if (slot.stamp != m_stamp)
            {
                slot = Slot{tri, edge, std::numeric_limits<float>::infinity(), m_stamp};
                return slot.reach;
            }
            if (slot.tri == tri && slot.edge == edge)
                return slot.reach;
        }
    }

private:
    static constexpr uint32_t kSlots = 2 * eNavMesh::kMaxFindNodes;
    static uint32_t Hash(const eNavMesh::eTri* tri, const eNavMesh::eEdge* edge)
    {
        const uint64_t bits = reinterpret_cast<uintptr_t>(tri) ^ (reinterpret_cast<uintptr_t>(edge) << 1);
        return static_cast<uint32_t>((bits * 0x9E3779B97F4A7C15ull) >> 40) & (kSlots - 1);
    }
    struct Slot
    {
        const eNavMesh::eTri* tri = nullptr;
        const eNavMesh::eEdge* edge = nullptr;
        float reach = 0.0f;
        uint32_t stamp = 0;
    };
    Slot m_slots[kSlots];
    uint32_t m_stamp = 0;
};

// One thread's search tables, made on its first query and kept.
struct PathSearchScratch
{
    eNavMesh::eFindNode nodes[eNavMesh::kMaxFindNodes];
    eNavMesh::eFindNode* heap[eNavMesh::kMaxFindNodes];
    PathReachedTable reached;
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

// The open list: a binary min-heap on a node's key (the estimate while the
// search looks for the goal's triangle). An entry moves up past strictly
// greater parents only, and down into the smaller child (the left one
// unless the right is strictly smaller) while that is strictly smaller.
template <float eNavMesh::eFindNode::*Key>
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
            if (!(m_entries[parent]->*Key > node->*Key))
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
            if (left + 1 < m_count && m_entries[left + 1]->*Key < m_entries[left]->*Key)
                child = left + 1;
            if (!(m_entries[child]->*Key < moved->*Key))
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

// The distance from p to the nearest point of the segment from a to b.
float PathDistanceToSegment(const mVec3& p, const mVec3& a, const mVec3& b)
{
    mVec3 ab, ap, nearest;
    ab.Sub(b, a);
    ap.Sub(p, a);
    const float length2 = ab.Dot(ab);
    float t = length2 > 0.0f ? ap.Dot(ab) / length2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    nearest.AddScaled(a, ab, t);
    return p.Distance(nearest);
}

// Which side of the line from a through b the point c lies on, seen from
// above: positive to the left, negative to the right.
float PathSide(const mVec3& a, const mVec3& b, const mVec3& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The taut estimate of a node entered through the portal from right to left
// (seen travelling), from its parent's: the funnel of the simple kind, with
// the apex, the way to it and the two sides. A side that the portal's end
// narrows is moved to it; an end that crosses the other side makes that side
// the new apex, seen from which the portal is the funnel (the corners of the
// portals between are not looked at again: the funnel is wider than the
// corridor's, so the estimate tends to run short rather than long). The way
// to the portal is the straight line from the apex to its nearest point; the
// way on to the goal runs straight from the apex when the goal lies inside
// the funnel, else round the nearer side.
void PathTautStep(const eNavMesh::eFindNode& parent, eNavMesh::eFindNode* node, const mVec3* right,
                  const mVec3* left, const mVec3& goal)
{
    const mVec3* apex = parent.apex;
    float apexCost = parent.apexCost;
    const mVec3* l = parent.left;
    const mVec3* r = parent.right;
    if (!l)
    {
        l = left;
        r = right;
    }
    else
    {
        // Narrow (or turn past) the right side, then the left.
        if (right == apex || PathSide(*apex, *r, *right) >= 0.0f)
        {
            if (l == apex || PathSide(*apex, *l, *right) <= 0.0f)
                r = right;
            else
            {
                apexCost += apex->Distance(*l);
                apex = l;
                l = left;
                r = right;
            }
        }
        if (left == apex || PathSide(*apex, *l, *left) <= 0.0f)
        {
            if (r == apex || PathSide(*apex, *r, *left) >= 0.0f)
                l = left;
            else
            {
                apexCost += apex->Distance(*r);
                apex = r;
                l = left;
                r = right;
            }
        }
    }
    node->apex = apex;
    node->apexCost = apexCost;
    node->left = l;
    node->right = r;
    node->reach = apexCost + PathDistanceToSegment(*apex, *right, *left);
    float on;
    if (r != apex && PathSide(*apex, *r, goal) < 0.0f)
        on = apex->Distance(*r) + r->Distance(goal);
    else if (l != apex && PathSide(*apex, *l, goal) > 0.0f)
        on = apex->Distance(*l) + l->Distance(goal);
    else
        on = apex->Distance(goal);
    node->taut = apexCost + on;
}

void ClearPathMarks(eNavMesh::eFindNode* nodes, int count)
{
    for (int i = 0; i < count; ++i)
        nodes[i].pTri->flags = static_cast<uint8_t>(nodes[i].pTri->flags & ~eNavMesh::eTri::kClosedMark);
}

// The passage a node's path takes through its triangle, from the edge it
// came in by to edge slot i, is at least threshold wide. The start node
// came in by none and is not measured.
bool PathPassageOpen(const eNavMesh::eFindNode* current, int i, float threshold, eNavMesh::ePathQueryStats& stats)
{
    if (!current->pParent)
        return true;
    eNavMesh::eTri* tri = current->pTri;
    const eNavMesh::eTri* back = tri->pEdges[(i + 1) % 3]->GetTraverseTri(tri);
    const int k = back == current->pParent->pTri ? i : (i + 2) % 3;
    ++stats.widthQueries;
    return !(eNavMesh::CalculateTriWidths(tri, k) < threshold);
}

// What the search goes on with once it has reached the goal's triangle.
struct PathRefinement
{
    eNavMesh::eFindNode* nodes;
    int& count;
    eNavMesh::eFindNode** heap;
    PathReachedTable& reached;
    eNavMesh::ePathQueryStats& stats;
    const mVec3& from;
    const mVec3& to;
    const eNavMesh::eTri* goalTri;
    float threshold;
};

// The first corridor into the goal's triangle need not be the shortest: the
// search made each triangle's node on its first arrival and stopped at the
// goal's, so a way begun straight at the goal may lead round the far end of
// an obstacle, or wind where a straighter corridor ran beside it. So the
// search goes on from every node made so far, now in order of each
// corridor's taut estimate (PathTautStep), while that estimate is below the
// best length measured less kPathShorterBy of it. A portal (a triangle and
// the edge it is entered by) is entered again when a corridor brings a
// shorter way to it than any before (no node changes: the corridor gets
// nodes of its own); passages keep their width test; every corridor into
// the goal's triangle is measured corner to corner (no clearance) and the
// shortest kept. The extra nodes come from what is left of the node table;
// when that runs out the best corridor so far stands. Returns the end node
// of the shortest corridor measured: the first one unless another is
// shorter.
eNavMesh::eFindNode* PathShortenCorridor(PathRefinement& r, eNavMesh::eFindNode* first)
{
    using eFindNode = eNavMesh::eFindNode;
    eFindNode* best = first;
    float shortest = eNavMesh::MeasureCorridor(r.from, r.to, 0.0f, first);
    r.stats.corridors = 1;
    // Not a path (that answer stands), or the straight line already.
    if (!(shortest < std::numeric_limits<float>::infinity()) ||
        !(shortest > r.from.Distance(r.to) * (1.0f + kPathShorterBy)))
        return best;
    r.reached.Begin();
    eFindNode* nodes = r.nodes;
    nodes[0].apex = &r.from;
    nodes[0].left = nodes[0].right = nullptr;
    nodes[0].apexCost = 0.0f;
    nodes[0].reach = 0.0f;
    nodes[0].taut = r.from.Distance(r.to);
    PathOpenList<&eFindNode::taut> open(r.heap);
    for (int n = 0; n < r.count; ++n)
    {
        eFindNode* node = &nodes[n];
        if (n > 0)
        {
            // Parents come first in the table.
            const eNavMesh::eTri* tri = node->pParent->pTri;
            const int slot = tri->GetEdgeIndex(node->pEdge);
            if (slot < 0)
                return best; // not a corridor of linked triangles
            PathTautStep(*node->pParent, node, &tri->GetStartVert(slot)->pos, &tri->GetEndVert(slot)->pos, r.to);
        }
        if (node->pTri == r.goalTri)
            continue;
        float& seen = r.reached.At(node->pTri, node->pEdge);
        seen = node->reach < seen ? node->reach : seen;
        open.Push(node);
    }
    eFindNode trial;
    while (!open.IsEmpty())
    {
        eFindNode* current = open.Pop();
        const float worth = shortest * (1.0f - kPathShorterBy);
        if (!(current->taut < worth))
            break; // nothing left can be shorter
        if (r.reached.At(current->pTri, current->pEdge) < current->reach)
            continue; // bettered since
        eNavMesh::eTri* tri = current->pTri;
        const eNavMesh::eTri* parentTri = current->pParent ? current->pParent->pTri : nullptr;
        for (int i = 0; i < 3; ++i)
        {
            eNavMesh::eEdge* edge = tri->pEdges[i];
            if (edge->IsConstrained())
                continue;
            eNavMesh::eTri* next = edge->GetTraverseTri(tri);
            if (!next || next == parentTri)
                continue;
            PathTautStep(*current, &trial, &tri->GetStartVert(i)->pos, &tri->GetEndVert(i)->pos, r.to);
            if (!(trial.taut < worth))
                continue;
            float* seen = nullptr;
            if (next != r.goalTri)
            {
                seen = &r.reached.At(next, edge);
                if (!(trial.reach < *seen))
                    continue;
            }
            if (!PathPassageOpen(current, i, r.threshold, r.stats))
                continue;
            if (open.GetCount() >= eNavMesh::kMaxFindNodes || r.count >= eNavMesh::kMaxFindNodes - 1)
                return best; // out of nodes: the best so far stands
            trial.point = PathCrossing(current->point, r.to, edge);
            trial.pTri = next;
            trial.pEdge = edge;
            trial.cost = current->cost + current->point.Distance(trial.point);
            trial.estimate = trial.cost + trial.point.Distance(r.to);
            trial.pParent = current;
            eFindNode* node = &nodes[r.count++];
            *node = trial;
            if (!seen)
            {
                // Into the goal's triangle: kept only when shorter.
                ++r.stats.corridors;
                const float length = eNavMesh::MeasureCorridor(r.from, r.to, 0.0f, node);
                if (length < shortest)
                {
                    shortest = length;
                    best = node;
                }
                else
                    --r.count;
                continue;
            }
            *seen = trial.reach;
            open.Push(node);
        }
    }
    return best;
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

    PathOpenList<&eFindNode::estimate> open(scratch->heap);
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
            if (!PathPassageOpen(current, i, threshold, stats))
                continue;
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
                stats.firstNodes = count;
                PathRefinement refine{nodes, count, scratch->heap, scratch->reached, stats,
                                      from,  to,    goalTri,       threshold};
                eFindNode* end = PathShortenCorridor(refine, node);
                stats.nodes = count;
                stats.nearestNode = static_cast<int>(end - nodes);
                stats.nearestPoint = end->point;
                return BuildPath(from, to, clearance, nodes, count, end, out);
            }
            if (current->point.DistanceSquared(to) < best->point.DistanceSquared(to))
                best = current;
        }
    }
    stats.nodes = count;
    stats.firstNodes = count;
    stats.outOfNodes = full;
    stats.nearestNode = static_cast<int>(best - nodes);
    stats.nearestPoint = best->point;
    // Out of nodes: walk as far as the search knows the way, toward the node
    // that came nearest the goal, and head on from there.
    if (full)
        return BuildPath(from, to, clearance, nodes, count, best, out);
    // Nothing more to reach: no path, and the navigation path keeps what it
    // held.
    ClearPathMarks(nodes, count);
    return false;
}
