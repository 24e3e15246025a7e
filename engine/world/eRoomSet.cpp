/*
 * Moves a set of rooms into and out of a world and loads it from a block. m_pWorld records where
 * the set is: AddToWorld sets it and LeaveWorld clears it, on behalf of the destructor,
 * RemoveFromWorld and Read. A reload of a set in a world therefore runs LeaveWorld, the read and
 * AddToWorld in that order.
 */
#include "engine/world/eRoomSet.h"

#include "core/cReadBlock.h"
#include "core/cVector.h"
#include "engine/world/ePortal.h"
#include "engine/world/eRoom.h"
#include "engine/world/eWorld.h"

C_REFLECTED_TYPE(eRoomSet, "RoomSet", 0x222, &eRoomSet::New, "RoomSets", "rst", 3)

eRoomSet::~eRoomSet()
{
    if (m_pWorld)
        LeaveWorld();
}

void eRoomSet::LeaveWorld()
{
    eWorld* world = m_pWorld;
    world->LeaveRoomSetSlot(this);
    for (int i = 0; i < m_roomTree.m_rooms.GetSize(); ++i)
        if (eRoom* room = m_roomTree.m_rooms[i].Get())
            room->RemoveFromWorld(world);
    m_pWorld = nullptr;
    // Runs after the rooms have left, so the world's objects are filed without them.
    world->MoveIntoRooms();
    world->CleanGeomStateChangedList();
}

void eRoomSet::AddToWorld(eWorld* world)
{
    m_pWorld = world;
    for (int i = 0; i < m_roomTree.m_rooms.GetSize(); ++i)
        if (eRoom* room = m_roomTree.m_rooms[i].Get())
            room->AddToWorld(world, this);
    world->MoveIntoRooms();
    world->TakeRoomSetSlot(this);
}

void eRoomSet::RemoveFromWorld(eWorld* world)
{
    // A set that is in no world, or in another one, is left alone, so a second call does nothing.
    if (!world || m_pWorld != world)
        return;
    LeaveWorld();
}

bool eRoomSet::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsVersionKnown(kVersion) || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // Kept aside because LeaveWorld clears m_pWorld, and the set must find its way back below.
    eWorld* world = m_pWorld;
    if (world)
        LeaveWorld();
    // Reached only once the version and the cObject part are accepted; an earlier failure keeps
    // the old rooms and their place in the world.
    for (int i = 0; i < m_roomTree.m_rooms.GetSize(); ++i)
        delete m_roomTree.m_rooms[i].Get();

    const uint32_t version = block.GetVersion();
    bool ok = m_roomTree.Read(block, pool);
    if (ok && version >= 2)
        ok = block.Read(m_portals);
    // Version 4 ends after the portals as version 2 does, so this tests for 3 alone.
    if (ok && version == 3)
        ok = block.SkipBase();
    if (!ok)
    {
        m_roomTree.m_nodes.RemoveAll();
        m_roomTree.m_rooms.RemoveAll();
        m_portals.RemoveAll();
        block.Skip();
    }
    else if (version == 1)
    {
        CollectPortals();
    }
    // Also runs after a failed read: the set then returns to its world empty, and the result is
    // still false.
    if (world)
    {
        AddToWorld(world);
        world->CleanGeomStateChangedList();
    }
    return ok;
}

void eRoomSet::CollectPortals()
{
    cVector<cHandleT<ePortal>> portals;
    for (int i = 0; i < m_roomTree.m_rooms.GetSize(); ++i)
    {
        const eRoom* room = m_roomTree.m_rooms[i].Get();
        if (!room)
            continue;
        // Two rooms may list the same portal: lists A, B and B, C give A, B, C.
        for (int j = 0; j < room->m_portals.GetSize(); ++j)
        {
            const cHandleT<ePortal>& portal = room->m_portals[j];
            bool seen = false;
            for (int k = 0; k < portals.GetSize() && !seen; ++k)
                seen = *portals[k] == portal;
            if (!seen)
                portals.Append(portal);
        }
    }
    m_portals.SetSize(portals.GetSize());
    for (int k = 0; k < m_portals.GetSize(); ++k)
        m_portals[k] = *portals[k];
}

void eRoomSet::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eRoomSet* other = static_cast<const eRoomSet*>(source);
    cObject::operator=(*other);
    // Handles are copied, not rooms, so both sets name the same room objects.
    m_roomTree.m_nodes = other->m_roomTree.m_nodes;
    m_roomTree.m_rooms = other->m_roomTree.m_rooms;
    m_portals = other->m_portals;
}

void eRoomSet::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_roomTree.m_rooms.GetSize(); ++i)
        cObject::VisitReference(m_roomTree.m_rooms[i].Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_portals.GetSize(); ++i)
        cObject::VisitReference(m_portals[i].Get(), mark, this, callback, user, pass);
}
