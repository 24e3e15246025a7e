/*
 * Loads a static box tree over rooms, then walks it to find the room around a point, to report
 * volumes to a query and to cull rooms against a frustum. Each search hands Walk two functions:
 * one decides from a node's box whether to go on, the other handles a leaf's run in m_rooms and
 * ends the walk by returning true. Both culls go through ForEachRoomInFrustum and differ in what
 * they do with a room that passes.
 */
#include "engine/world/eRoomAABBTree.h"

#include "core/cReadBlock.h"
#include "engine/render/eViewport.h"
#include "engine/world/ePortal.h"
#include "engine/world/eRoom.h"
#include "engine/world/eRoomGeom.h"
#include "engine/world/eRoomListNode.h"
#include "engine/world/eStoredFrame.h"
#include "engine/world/eVolume.h"
#include "engine/world/eVolumeQuery.h"
#include "engine/world/eWorld.h"
#include "math/mFrustum.h"

// Everything is read into local arrays and reaches the members only after the last check, which is
// how a failed read keeps the old tree.
bool eRoomAABBTree::Read(cReadBlock& block, cMemPool* pool, bool check)
{
    uint32_t nodeCount = 0;
    // The count is tested against the block before the array is sized, so a damaged count cannot
    // ask for a huge allocation.
    if (!block.Read(nodeCount) || !block.CanHold(nodeCount, eRoomAABBTreeNode::kStoredSize))
        return false;
    cArray<eRoomAABBTreeNode> nodes;
    nodes.SetSize(static_cast<int>(nodeCount));
    if (nodes.GetSize() != static_cast<int>(nodeCount))
        return false;
    for (int i = 0; i < static_cast<int>(nodeCount); ++i)
    {
        eRoomAABBTreeNode& n = nodes[i];
        if (!block.Read(n.m_nFirst) || !block.Read(n.m_nCountOrChild) || !eStoredFrame::ReadBox(block, n.m_box))
            return false;
    }
    uint32_t roomCount = 0;
    if (!block.Read(roomCount) || !block.CanHold(roomCount, 4))
        return false;
    cArray<cHandleT<eRoom>> rooms;
    rooms.SetSize(static_cast<int>(roomCount));
    if (rooms.GetSize() != static_cast<int>(roomCount))
        return false;
    for (int i = 0; i < static_cast<int>(roomCount); ++i)
        if (!rooms[i].Read(block, pool))
            return false;
    for (int i = 0; check && i < static_cast<int>(nodeCount); ++i)
    {
        const eRoomAABBTreeNode& n = nodes[i];
        // With 5 nodes, first child 3 passes (3 + 1 < 5) but 4 fails, as the second child would be
        // node 5. A leaf with first 6 and count 2 needs 8 rooms.
        if (n.IsInner() ? static_cast<uint32_t>(n.GetFirstChild()) + 1 >= nodeCount
                        : static_cast<uint32_t>(n.m_nFirst) + n.GetCount() > roomCount)
            return false;
    }
    m_nodes = nodes;
    m_rooms = rooms;
    return true;
}

uint32_t eRoomAABBTree::Contains(const mVec3& point) const
{
    uint32_t found = 0;
    Walk([&](const mBox& box) { return box.Contains(point) == 2; },
         [&](const eRoomAABBTreeNode& leaf) {
             for (int k = 0; k < leaf.GetCount(); ++k)
             {
                 const cHandleT<eRoom>& handle = m_rooms[leaf.m_nFirst + k];
                 const eRoom* room = handle.Get();
                 if (room && room->ContainsPoint(point))
                 {
                     found = handle.GetValue();
                     return true;
                 }
             }
             return false;
         });
    return found;
}

void eRoomAABBTree::QueryVolumes(uint32_t cullId, eVolumeQuery* query, const cBase* querier) const
{
    const mSphere& s = query->m_segmentSphere;
    const mVec3 centre = s.GetCenter();
    Walk(
        [&](const mBox& box) {
            if (box.IsEmpty())
                return false;
            mVec3 nearest;
            // The clamp gives the box point closest to the centre. For a box from 0 to 10 on each
            // axis, centre (13, 4, 5) and radius 3, that is (10, 4, 5): 9 <= 9, so touching
            // counts.
            nearest.Clamp(centre, box.min, box.max);
            return nearest.DistanceSquared(centre) <= s.radius * s.radius;
        },
        [&](const eRoomAABBTreeNode& leaf) {
            for (int k = 0; k < leaf.GetCount(); ++k)
            {
                const eRoom* room = m_rooms[leaf.m_nFirst + k].Get();
                eRoomListNode* head = room ? room->GetVolumeNodes() : nullptr;
                if (!head)
                    continue;
                // The nodes form a ring with no null end, so the loop stops on coming back to the
                // head.
                eRoomListNode* node = head;
                do
                {
                    eWorld::TestVolume(cullId, query, querier, static_cast<eVolume*>(node->m_pObject));
                    node = node->m_pRoomNext;
                } while (node != head);
            }
            return false;
        });
}

template <class Fn>
void eRoomAABBTree::ForEachRoomInFrustum(const mFrustum& frustum, Fn fn) const
{
    // Shared by both functions below: Walk calls the second straight after the first for the same
    // leaf, so this still holds that leaf's own result.
    unsigned nodeClip = 0;
    Walk(
        [&](const mBox& box) {
            nodeClip = frustum.Clip(box, 0x40);
            return nodeClip != 0;
        },
        [&](const eRoomAABBTreeNode& leaf) {
            for (int k = 0; k < leaf.GetCount(); ++k)
            {
                eRoom* room = m_rooms[leaf.m_nFirst + k].Get();
                // A leaf result of 0x7F admits its rooms without a box test; any other result is
                // passed on to clip the room's own box.
                if (room && (nodeClip == 0x7F || frustum.Clip(room->m_bounds, nodeClip) != 0))
                    fn(*room);
            }
            return false;
        });
}

void eRoomAABBTree::Cull(eDrawContext& dc, const eCamera& camera, uint32_t cullId, const eViewport& viewport,
                         const mFrustum& frustum, const mVec3& eye, bool ignorePortals) const
{
    ForEachRoomInFrustum(frustum, [&](eRoom& room) {
        if (ignorePortals)
            room.Cull(dc, camera, cullId, viewport, frustum, false);
        else if (!room.IsEnclosed())
            room.CullPortals(dc, camera, cullId, frustum, eye, viewport, cHandleT<ePortal>(), cHandleT<eRoom>());
    });
}

void eRoomAABBTree::CullRoomGeometry(eDrawContext& dc, const eCamera& camera, uint32_t cullId,
                                     const eViewport& viewport, const mFrustum& frustum) const
{
    ForEachRoomInFrustum(frustum, [&](eRoom& room) {
        if (room.m_nLastVisitId.Load() == cullId)
            return;
        // The mark is set before the enclosed test, so rooms that draw nothing here carry this
        // cull id too.
        room.m_nLastVisitId = cullId;
        if (room.IsEnclosed() && room.m_pHullGeom)
            room.m_pHullGeom->Cull(dc, camera, cullId, viewport, frustum, 0x40, 1);
    });
}
