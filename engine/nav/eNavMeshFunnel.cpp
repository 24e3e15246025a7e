#include "engine/nav/eNavMeshFunnel.h"

#include "core/cGUID.h"
#include "core/cLock.h"
#include "core/cRandom.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/nav/eNavMeshPathFind.h"
#include "engine/world/ePath.h"
#include "math/mMath.h"

#include <cmath>
#include <memory>
#include <new>

namespace
{
constexpr float kFunnelPi = 3.14159265f;
constexpr float kFunnelHalfPi = 1.57079633f;
// Output points closer than this on every axis are one point.
constexpr float kFunnelDuplicate = 0.00001f;

// A corridor of at most kMaxFindNodes nodes feeds at most that many corners
// plus the goal into a funnel that starts with one node, and every node
// starts at most one emitted segment of two points: neither the pool nor
// the output can run out.
constexpr int kFunnelNodes = eNavMesh::kMaxFindNodes + 2;
constexpr int kFunnelPoints = 2 * kFunnelNodes;

// One thread's path building tables, made on its first path and kept.
struct FunnelScratch
{
    eNavMesh::eFunnelDeque::tPool::cSlot nodes[kFunnelNodes];
    mVec3 points[kFunnelPoints];
    eNavMesh::eFindNode* chain[eNavMesh::kMaxFindNodes];
};

FunnelScratch* GetFunnelScratch()
{
    static thread_local std::unique_ptr<FunnelScratch> scratch;
    if (!scratch)
        scratch.reset(new (std::nothrow) FunnelScratch);
    return scratch.get();
}

// Into (-pi, pi]: once down or once up by 2 pi.
float FunnelWrap(float a)
{
    if (a > kFunnelPi)
        return a - 2.0f * kFunnelPi;
    if (a <= -kFunnelPi)
        return a + 2.0f * kFunnelPi;
    return a;
}

float FunnelAtan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// A path object of count points from the points, with a fresh GUID; false
// (out untouched) when it cannot be made.
bool FunnelStorePath(eNavMeshPath* out, const mVec3* points, int count)
{
    const uint32_t high = cIRand();
    const uint32_t low = cIRand();
    if (!out || !out->Create(cGUID(high, low), count))
        return false;
    ePath* path = out->Get();
    for (int i = 0; i < count; ++i)
        path->m_points[0][i].frame.position = points[i];
    path->CalculateDistances(-1);
    return true;
}
} // namespace

eNavMesh::eFunnelDeque::eFunnelDeque(const mVec3& start, float radius, tPool::cSlot* nodes, int nodeCapacity,
                                     mVec3* points, int pointCapacity)
    : m_radius(radius), m_pool(nodes, nodeCapacity), m_pPoints(points),
      m_nPointCapacity(pointCapacity > 0 ? pointCapacity : 0)
{
    m_pApex = m_pool.New(start);
    m_pLeft = m_pApex;
    m_pRight = m_pApex;
    m_spent = m_pApex == nullptr;
}

eNavMesh::eFunnelDeque::~eFunnelDeque()
{
    Release();
}

void eNavMesh::eFunnelDeque::Release()
{
    for (eFunnelNode* n = m_pLeft; n;)
    {
        eFunnelNode* next = n->pRight;
        m_pool.Delete(n);
        n = next;
    }
    m_pLeft = m_pRight = m_pApex = nullptr;
    m_spent = true;
}

int eNavMesh::eFunnelDeque::TypeOf(const eFunnelNode* n, int side) const
{
    return n == m_pApex ? m_apexType : side;
}

float eNavMesh::eFunnelDeque::Angle(const mVec3& a, int typeA, const mVec3& b, int typeB) const
{
    const float r = m_radius;
    auto offset = [r](float d) {
        const float s2 = d * d - r * r;
        const float s = s2 > 0.0f ? mSqrt(s2) : 1.0f;
        return static_cast<float>(std::atan(static_cast<double>(r / s)));
    };
    const float d = a.Distance(b);
    if (typeA == kPoint)
    {
        const float alpha = offset(d);
        return FunnelWrap(FunnelAtan2(b.y - a.y, b.x - a.x) + (typeB == kLeft ? -alpha : alpha));
    }
    if (typeB == kPoint)
    {
        const float alpha = offset(d);
        const float back = FunnelWrap(FunnelAtan2(a.y - b.y, a.x - b.x) + (typeA == kRight ? -alpha : alpha));
        return FunnelWrap(back + kFunnelPi);
    }
    const float theta = FunnelAtan2(b.y - a.y, b.x - a.x);
    if (typeA == typeB)
        return theta;
    const float alpha = offset(0.5f * d);
    return FunnelWrap(theta + (typeA == kRight ? -alpha : alpha));
}

void eNavMesh::eFunnelDeque::AddPoint(const mVec3& p, int type, float dir)
{
    mVec3 q = p;
    if (type != kPoint)
    {
        const float psi = FunnelWrap(type == kRight ? dir + kFunnelHalfPi : dir - kFunnelHalfPi);
        q.x = p.x + m_radius * static_cast<float>(std::cos(static_cast<double>(psi)));
        q.y = p.y + m_radius * static_cast<float>(std::sin(static_cast<double>(psi)));
    }
    if (m_nPoints > 0 && m_pPoints[m_nPoints - 1].ApproxEqual(q, kFunnelDuplicate))
        return;
    if (m_nPoints >= m_nPointCapacity)
    {
        ++m_nDropped;
        return;
    }
    m_pPoints[m_nPoints++] = q;
}

void eNavMesh::eFunnelDeque::Emit(const mVec3& a, int typeA, const mVec3& b, int typeB)
{
    const float dir = Angle(a, typeA, b, typeB);
    AddPoint(a, typeA, dir);
    AddPoint(b, typeB, dir);
}

void eNavMesh::eFunnelDeque::AddSide(eFunnelNode* node, int side, int type)
{
    // The two sides mirror each other: "out" runs toward this side's end,
    // "in" back toward the apex; a new left corner extends its chain when it
    // turns the funnel strictly to the left, a new right one (or the goal)
    // unless it turns it strictly to the right.
    const bool left = side == kLeft;
    eFunnelNode* eFunnelNode::*const out = left ? &eFunnelNode::pLeft : &eFunnelNode::pRight;
    eFunnelNode* eFunnelNode::*const in = left ? &eFunnelNode::pRight : &eFunnelNode::pLeft;
    eFunnelNode*& end = left ? m_pLeft : m_pRight;
    eFunnelNode* const& otherEnd = left ? m_pRight : m_pLeft;
    const int otherSide = left ? kRight : kLeft;
    const mVec3& p = node->point;
    while (end != otherEnd)
    {
        // The reference segment: the first of the other chain when this one
        // is empty, else the last of this chain.
        const eFunnelNode* u;
        const eFunnelNode* v;
        float a1;
        if (end == m_pApex)
        {
            u = m_pApex;
            v = m_pApex->*in;
            a1 = Angle(u->point, m_apexType, v->point, otherSide);
        }
        else
        {
            u = end->*in;
            v = end;
            a1 = Angle(u->point, TypeOf(u, side), v->point, side);
        }
        const float d1 = u->point.Distance(v->point);
        const float d2 = u->point.Distance(p);
        const float a2 = Angle(end->point, TypeOf(end, side), p, type);
        const float turn = FunnelWrap(a1 - a2);
        if (left ? turn < 0.0f : turn >= 0.0f)
        {
            node->*in = end;
            end->*out = node;
            end = node;
            return;
        }
        if (end == m_pApex)
        {
            if (d2 < d1)
            {
                // The new corner itself becomes the apex.
                Emit(m_pApex->point, m_apexType, p, type);
                node->*in = m_pApex->*in;
                (node->*in)->*out = node;
                m_pool.Delete(m_pApex);
                m_pApex = node;
                end = node;
                m_apexType = type;
                return;
            }
            eFunnelNode* next = m_pApex->*in;
            Emit(m_pApex->point, m_apexType, next->point, otherSide);
            m_pApex = next;
            m_apexType = otherSide;
        }
        eFunnelNode* gone = end;
        end = gone->*in;
        end->*out = nullptr;
        m_pool.Delete(gone);
    }
    node->*in = m_pApex;
    m_pApex->*out = node;
    end = node;
}

bool eNavMesh::eFunnelDeque::Add(const mVec3& p, int type)
{
    if (m_spent)
        return false;
    eFunnelNode* node = m_pool.New(p);
    if (!node)
    {
        Release();
        return false;
    }
    AddSide(node, type == kLeft ? kLeft : kRight, type);
    if (type == kPoint)
        for (eFunnelNode* n = m_pApex; n != m_pRight; n = n->pRight)
        {
            const eFunnelNode* next = n->pRight;
            Emit(n->point, TypeOf(n, kRight), next->point, next == m_pRight ? kPoint : kRight);
        }
    return true;
}

bool eNavMesh::BuildPath(const mVec3& start, const mVec3& goal, float radius, eFindNode* nodes, int count,
                         eFindNode* end, eNavMeshPath* out)
{
    cLockRef hold(s_lock, true);
    for (int i = 0; i < count; ++i)
        nodes[i].pTri->flags = static_cast<uint8_t>(nodes[i].pTri->flags & ~eTri::kClosedMark);

    FunnelScratch* scratch = GetFunnelScratch();
    if (!scratch)
        return false;
    int length = 0;
    for (eFindNode* n = end; n; n = n->pParent)
        if (++length > kMaxFindNodes)
            return false; // not a chain of one search
    if (length < 2)
    {
        const mVec3 ends[2] = {start, goal};
        return FunnelStorePath(out, ends, 2);
    }
    eFindNode** chain = scratch->chain;
    int at = length;
    for (eFindNode* n = end; n; n = n->pParent)
        chain[--at] = n;

    eFunnelDeque funnel(start, radius, scratch->nodes, kFunnelNodes, scratch->points, kFunnelPoints);
    // The first portal seen from the start triangle: the start of its slot
    // is on the right. Every later one seen from the triangle it leads into:
    // the end of its slot is on the right. Consecutive portals share a corner,
    // so each adds the one it does not share.
    const eTri* first = chain[0]->pTri;
    const int firstSlot = first->GetEdgeIndex(chain[1]->pEdge);
    if (firstSlot < 0)
        return false; // not a corridor of linked triangles
    const eVert* lastRight = first->GetStartVert(firstSlot);
    bool fed = funnel.Add(lastRight->pos, eFunnelDeque::kRight) &&
               funnel.Add(first->GetEndVert(firstSlot)->pos, eFunnelDeque::kLeft);
    for (int i = 2; fed && i < length; ++i)
    {
        const eTri* tri = chain[i]->pTri;
        const int slot = tri->GetEdgeIndex(chain[i]->pEdge);
        if (slot < 0)
            return false;
        const eVert* right = tri->GetEndVert(slot);
        if (right != lastRight)
        {
            fed = funnel.Add(right->pos, eFunnelDeque::kRight);
            lastRight = right;
        }
        else
            fed = funnel.Add(tri->GetStartVert(slot)->pos, eFunnelDeque::kLeft);
    }
    fed = fed && funnel.Add(goal, eFunnelDeque::kPoint);
    const bool stored = fed && funnel.GetDroppedCount() == 0 &&
                        FunnelStorePath(out, funnel.GetPoints(), funnel.GetPointCount());
    funnel.Release();
    return stored;
}
