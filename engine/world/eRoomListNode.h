#pragma once
// A room-membership node: links one geom or one volume to one room. It sits
// in two rings at once: the room's ring of nodes (its geoms or its volumes)
// and the object's ring of nodes (the rooms it is filed in). Nodes come from
// the geom management pool, zeroed.
#include "core/cRing.h"

class eRoom;

struct eRoomListNode
{
    void* m_pObject = nullptr; // the eGeom or eVolume
    eRoom* m_pRoom = nullptr;
    eRoomListNode* m_pRoomPrev = nullptr;
    eRoomListNode* m_pRoomNext = nullptr;
    eRoomListNode* m_pObjectPrev = nullptr;
    eRoomListNode* m_pObjectNext = nullptr;

    using RoomRing = cRing<eRoomListNode, &eRoomListNode::m_pRoomNext, &eRoomListNode::m_pRoomPrev>;
    using ObjectRing = cRing<eRoomListNode, &eRoomListNode::m_pObjectNext, &eRoomListNode::m_pObjectPrev>;

    // A zeroed node from the geom management pool; null when it is full.
    static eRoomListNode* Allocate(void* object, eRoom* room);
    static void Free(eRoomListNode* node);
};
