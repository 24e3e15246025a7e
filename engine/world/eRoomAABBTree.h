#pragma once
// The static AABB tree over a room set's rooms: a flat array of nodes (node
// 0 the root) and the rooms' handles. A leaf names a run of rooms; an inner
// node names its first child, and the second child is the next node. Trees
// are built offline and never change at run time.
//
// Stored trees are checked when read: an inner node's two children and a
// leaf's run of rooms must lie inside their arrays. Walks keep at most 50
// pending nodes (a full stack does not descend further) and visit at most
// as many nodes as the tree has, so no tree can make a walk loop.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "math/mBox.h"

#include <cstdint>

class cBase;
class eCamera;
class eDrawContext;
class eViewport;
struct mFrustum;
class cReadBlock;
class eRoom;
class eVolumeQuery;

struct eRoomAABBTreeNode
{
    static constexpr uint16_t kInner = 0x8000;
    static constexpr unsigned kStoredSize = 28;

    bool IsInner() const { return (m_nCountOrChild & kInner) != 0; }
    int GetFirstChild() const { return m_nCountOrChild & 0x7FFF; }
    int GetCount() const { return m_nCountOrChild & 0x7FFF; }

    uint16_t m_nFirst = 0;
    uint16_t m_nCountOrChild = 0;
    mBox m_box;
};

class eRoomAABBTree
{
public:
    static constexpr int kStackSize = 50;

    // Node count, nodes (28 bytes each: first, count or child, box minimum,
    // box maximum), room count, room handles. False when the data ends or
    // (with check) an index fails the checks; the tree is then left as it
    // was. Old rooms hold a tree that is read and thrown away unchecked.
    bool Read(cReadBlock& block, cMemPool* pool, bool check = true);

    // The handle value of the first room, in walk order (a node's second
    // child before its first), whose box and hull contain the point; 0 when
    // none does.
    uint32_t Contains(const mVec3& point) const;
    // Reports to the query every volume filed in a room of a leaf that the
    // query's segment sphere reaches (each volume once per cull id; see
    // eWorld::TestVolume).
    void QueryVolumes(uint32_t cullId, eVolumeQuery* query, const cBase* querier) const;

    // Culls the rooms of the leaves the frustum reaches, from outside all
    // rooms: with ignorePortals each room's contents, otherwise a walk
    // through the portals from each room that is not enclosed.
    void Cull(eDrawContext& dc, const eCamera& camera, uint32_t cullId, const eViewport& viewport,
              const mFrustum& frustum, const mVec3& eye, bool ignorePortals) const;
    // Culls the hull geometry of the enclosed rooms the frustum reaches,
    // each room once per cull id.
    void CullRoomGeometry(eDrawContext& dc, const eCamera& camera, uint32_t cullId, const eViewport& viewport,
                          const mFrustum& frustum) const;

    // Walks the tree from node 0 with the stack rule: visit receives each
    // node index whose box passes enter (boxes as the nodes hold them).
    template <class Enter, class Visit>
    void Walk(Enter enter, Visit visit) const
    {
        const int count = m_nodes.GetSize();
        if (count == 0 || m_rooms.GetSize() == 0)
            return;
        int stack[kStackSize];
        int top = 0;
        stack[top++] = 0;
        for (int visits = 0; top > 0 && visits < count; ++visits)
        {
            const int i = stack[--top];
            const eRoomAABBTreeNode& node = m_nodes[i];
            if (!enter(node.m_box))
                continue;
            if (node.IsInner())
            {
                if (top + 2 <= kStackSize)
                {
                    stack[top++] = node.GetFirstChild();
                    stack[top++] = node.GetFirstChild() + 1;
                }
                continue;
            }
            if (visit(node))
                return;
        }
    }

    cArray<eRoomAABBTreeNode> m_nodes;
    cArray<cHandleT<eRoom>> m_rooms;

private:
    // fn(room) for each live room of the leaves the frustum reaches whose
    // box the frustum reaches too (each node clipped afresh).
    template <class Fn>
    void ForEachRoomInFrustum(const mFrustum& frustum, Fn fn) const;
};
