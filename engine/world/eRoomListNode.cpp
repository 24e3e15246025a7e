/*
 * Creates and frees membership nodes; Allocate leaves all four ring links null for the caller to
 * join, and Free unlinks nothing, so a node must leave both rings first.
 */
#include "engine/world/eRoomListNode.h"

#include "engine/geom/eGeom.h"

#include <new>

eRoomListNode* eRoomListNode::Allocate(void* object, eRoom* room)
{
    void* memory = eGeom::s_geomMgrPool.GetAllocator()->Malloc(sizeof(eRoomListNode), alignof(eRoomListNode),
                                                                nullptr, 0);
    if (!memory)
        return nullptr;
    eRoomListNode* node = new (memory) eRoomListNode;
    node->m_pObject = object;
    node->m_pRoom = room;
    return node;
}

void eRoomListNode::Free(eRoomListNode* node)
{
    if (node)
        cMemPool::FreePtr(node);
}
