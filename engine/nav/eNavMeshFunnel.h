#pragma once
// The funnel that smooths a corridor of portals into a polyline with a
// clearance around the corners it turns at. Corners are fed one at a time,
// on the left or the right, into a double-ended chain of nodes around the
// apex; when a new corner crosses the other side, the apex moves on and the
// segment it left is emitted as two points (tangent points at the clearance
// for corners, the point itself for the start and the goal).
//
// Nodes come from a fixed pool and points go to a fixed buffer, both owned
// by the caller; nothing is allocated.
#include "core/cFixedSizeAllocatorBase.h"
#include "engine/nav/eNavMesh.h"
#include "math/mVec3.h"

struct eNavMesh::eFunnelNode
{
    explicit eFunnelNode(const mVec3& p) : point(p) {}

    eFunnelNode* pLeft = nullptr;  // toward the left end
    eFunnelNode* pRight = nullptr; // toward the right end
    mVec3 point;
};

class eNavMesh::eFunnelDeque
{
public:
    // Seen travelling from start to goal.
    enum eCornerType : int
    {
        kPoint = 0, // passed exactly (start, goal)
        kRight = 1, // a corner kept on the path's right
        kLeft = 2,  // a corner kept on the path's left
    };
    using tPool = cFixedSizeAllocatorBase<eFunnelNode>;

    // A funnel whose apex is the start point (type kPoint), with radius as
    // the corner clearance, nodes from nodeCapacity slots and up to
    // pointCapacity output points. Without a slot for the start the funnel
    // is spent at once.
    eFunnelDeque(const mVec3& start, float radius, tPool::cSlot* nodes, int nodeCapacity, mVec3* points,
                 int pointCapacity);
    // Returns every node to the pool.
    ~eFunnelDeque();
    eFunnelDeque(const eFunnelDeque&) = delete;
    eFunnelDeque& operator=(const eFunnelDeque&) = delete;

    // Feeds a corner (kLeft, kRight) or the goal (kPoint), which also
    // emits the rest of the path. False when the pool has no node left (the
    // funnel is then spent and takes nothing more).
    bool Add(const mVec3& p, int type);
    // The direction, in radians in (-pi, pi], of the segment that leaves a
    // and reaches b at the clearance their types ask for.
    float Angle(const mVec3& a, int typeA, const mVec3& b, int typeB) const;
    // Appends p (type kPoint) or its tangent point for a segment of
    // direction dir, unless it repeats the last point within 1e-5 on every
    // axis; a point past the buffer's capacity is dropped and counted.
    void AddPoint(const mVec3& p, int type, float dir);

    // Returns every node from the left end to the right end to the pool.
    void Release();

    bool IsSpent() const { return m_spent; }
    int GetPointCount() const { return m_nPoints; }
    const mVec3* GetPoints() const { return m_pPoints; }
    int GetDroppedCount() const { return m_nDropped; }
    const tPool& GetPool() const { return m_pool; }

private:
    // The corner type of a node of the chain on side (kLeft or kRight): the
    // apex's own type for the apex, else side's (the goal, which ends the
    // right chain, is fed last).
    int TypeOf(const eFunnelNode* n, int side) const;
    // Emits the segment from a to b with the direction Angle gives.
    void Emit(const mVec3& a, int typeA, const mVec3& b, int typeB);
    // Feeds node, of the type, to the chain of side (kLeft or kRight).
    void AddSide(eFunnelNode* node, int side, int type);

    eFunnelNode* m_pLeft = nullptr;
    eFunnelNode* m_pRight = nullptr;
    eFunnelNode* m_pApex = nullptr;
    int m_apexType = kPoint;
    float m_radius;
    tPool m_pool;
    mVec3* m_pPoints;
    int m_nPointCapacity;
    int m_nPoints = 0;
    int m_nDropped = 0;
    bool m_spent = false;
};
