#pragma once
// A room set: the loadable unit of level geometry, a group of rooms joined
// by portals with a static AABB tree over the rooms. A region adds its room
// set to the world: the portals learn their rooms, the rooms their world and
// set, the room geometry enters physics, the world's own objects move into
// the new rooms and the set takes a room-set slot of the world. Rooms and
// portals are objects of their own, named by handle.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "engine/world/eRoomAABBTree.h"

class ePortal;
class eWorld;

class eRoomSet : public cObject
{
    C_REFLECTED_CLASS(eRoomSet, cObject)
public:
    static constexpr unsigned kVersion = 4;

    explicit eRoomSet(cBase* owner = nullptr) : cObject(owner) {}
    // A set in a world leaves it; the rooms it names are not deleted.
    ~eRoomSet() override;

    // One block of version 1 to 4: the room tree, then (versions 2-4) the
    // portals; version 3 ends with an embedded object that is passed over.
    // Version 1 lists the rooms' portals, each once, in the order first
    // seen. A set in a world leaves it, deletes its old rooms, is read and
    // put back. A block whose tree fails its checks, or that ends early,
    // leaves the set with no rooms or portals.
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, the room tree and the portals; the copy is in no
    // world (it would otherwise take the source's rooms out of it).
    void AssignCopy(const cBase* source) override;
    // The cObject references, then every live room and portal.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    void AddToWorld(eWorld* world);
    // Leaves the slot, takes every room out of the world and runs the
    // world's hand-over, so the draw side no longer sees the set.
    void RemoveFromWorld(eWorld* world);

    eWorld* GetWorld() const { return m_pWorld; }

    eRoomAABBTree m_roomTree;
    cArray<cHandleT<ePortal>> m_portals;
    eWorld* m_pWorld = nullptr;

private:
    // The set's rooms out of the world (slot first), the world's objects
    // re-filed and the hand-over run.
    void LeaveWorld();
    // Version 1: the portals of the rooms, each once, in first-seen order.
    void CollectPortals();
};
