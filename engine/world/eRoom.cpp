/*
 * Loads rooms, takes them in and out of a world, files geoms and volumes in them and culls through
 * their portals. A filing is one node linked into two rings, the room's and the object's, so it
 * can be found and undone from either end. The floods and the portal cull mark rooms in the same
 * last-visit field, so each walk needs a cull id of its own. Read and the destructor take the room
 * out of its world before they free its geometry. The sun walk at the end uses a separate flag and
 * leaves the visit marks alone.
 */
#include "engine/world/eRoom.h"

#include "core/cReadBlock.h"
#include "core/cVector.h"
#include "engine/audio/eSoundDSP.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/controller/eDynamicFluid.h"
#include "engine/controller/eFluidVolume.h"
#include "engine/geom/eGeomTemplate.h"
#include "engine/material/eEnvironmentMap.h"
#include "engine/material/eMaterial.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/ePhysics.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eOcclusionBuffer.h"
#include "engine/world/eBspTree.h"
#include "engine/world/ePortal.h"
#include "engine/world/eRoomAABBTree.h"
#include "engine/world/eRoomData.h"
#include "engine/world/eRoomGeom.h"
#include "engine/world/eRoomListNode.h"
#include "engine/world/eStoredFrame.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "engine/world/eVolume.h"
#include "engine/world/eWorld.h"

C_REFLECTED_TYPE(eRoom, "Room", 0x21C, &eRoom::New, "Rooms", "rm", 3)

namespace
{
// The static collision-geometry tree of the running physics, or null.
eCollisionGeomAABBTree* StaticCollisionTree()
{
    ePhysics* physics = ePhysics::Get();
    return physics ? &physics->GetBroadphase()->GetStaticCollisionGeomTree() : nullptr;
}

void RemoveFromPhysics(eGeom* geom)
{
    if (eCollisionGeomAABBTree* tree = StaticCollisionTree())
        tree->RemoveObject(eCollisionGeomAABBObject(geom), true);
}

// Calls f(node) for every node of a room's ring (the ring must not change).
template <class F>
void ForEachNode(eRoomListNode* head, F f)
{
    if (!head)
        return;
    // The ring is circular and the walk ends on coming back to the head. The test has to follow
    // the first step, as node equals head at the start.
    eRoomListNode* node = head;
    do
    {
        eRoomListNode* next = node->m_pRoomNext;
        f(node);
        node = next;
    } while (node != head);
}

mSphere VolumeSphere(const eVolume* v)
{
    return mSphere(v->GetPosition(), v->m_fRadius);
}

bool VolumeFiles(const eVolume* v)
{
    // A radius of zero still files; a negative one keeps the volume out of rooms and out of the
    // world's list alike.
    return v->IsActive() && v->m_fRadius >= 0.0f;
}
} // namespace

eRoom::eRoom(cBase* owner) : cObject(owner), m_fluidVolumes(this), m_roomData(this)
{
    m_bounds.SetEmpty();
}

eRoom::~eRoom()
{
    // This has to come first, while the portals and the filed lists are intact: it hands the
    // room's objects back to the world and empties the portals' slots.
    if (m_pWorld)
        RemoveFromWorld(m_pWorld);
    Free();
    // Nothing may stay filed in a room that goes.
    while (m_pGeomNodes)
    {
        // ClearRoomGeomList takes the geom out of every room, this one included, so each turn
        // shortens the ring and the loop ends.
        eGeom* geom = static_cast<eGeom*>(m_pGeomNodes->m_pObject);
        ClearRoomGeomList(geom);
        // A geom can be filed here while its primary room is another one, and that link must stay.
        if (geom->GetGeomDrawState().m_pRoom == this)
            geom->GetGeomDrawState().m_pRoom = nullptr;
    }
    while (m_pVolumeNodes)
    {
        eVolume* volume = static_cast<eVolume*>(m_pVolumeNodes->m_pObject);
        ClearRoomVolumeList(volume);
        if (volume->m_pRoom == this)
            volume->m_pRoom = nullptr;
    }
}

bool eRoom::ContainsPoint(const mVec3& p) const
{
    // A room without a hull contains no point. The box is tested before the tree, so points far
    // away never reach the tree.
    return m_pHull && m_bounds.Contains(p) == 2 && m_pHull->IsPointInEmpty(p);
}

bool eRoom::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    // A refusal here comes before the room has left its world or freed anything.
    if (!block.IsVersionKnown(kVersion) || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // Both are kept aside because RemoveFromWorld clears the members, and the room has to return
    // to the same world and set.
    eWorld* world = m_pWorld;
    const eRoomSet* set = m_pRoomSet;
    if (world)
    {
        RemoveFromWorld(world);
        world->CleanGeomStateChangedList();
    }
    Free();
    const bool ok = ReadFields(block, pool);
    if (!ok)
    {
        // The former contents are already freed, so a failed read does not bring them back. The
        // room is left without portals, bounds or hull, yet still goes through Reset and back into
        // its world.
        ClearFields();
        block.Skip();
    }
    Reset(pool, true);
    if (world)
    {
        AddToWorld(world, set);
        // RemoveFromWorld sent the objects filed here out to the world; now that the room is back,
        // they can be filed in rooms again.
        world->MoveIntoRooms();
        world->CleanGeomStateChangedList();
    }
    return ok;
}

// Reads the members in stored order, with branches for older versions, and stops at the first
// failure. Members may then be half filled, so the caller has to run ClearFields after a false.
bool eRoom::ReadFields(cReadBlock& block, cMemPool* pool)
{
    const uint32_t version = block.GetVersion();
    if (version >= 8 && !m_roomData.Read(block))
        return false;
    if (!block.Read(m_nFlags))
        return false;
    // The stored word is read in every version to keep the position right, but up to version 6 its
    // value is replaced.
    if (version <= 6)
        m_nFlags = kFlagEnclosed;
    if (!eStoredFrame::ReadBox(block, m_bounds))
        return false;
    if (version <= 3)
    {
        // The tree goes into the member before it is read, so that after a failure ClearFields
        // frees it.
        m_pHull = cPoolNew<eBspTree>(pool, this);
        if (!m_pHull || !m_pHull->ReadOld(block))
            return false;
    }
    else if (!block.ReadBase(pool, this, m_pHull) || (m_pHull && m_pHull->GetNumNodes() == 0))
    {
        // A hull block that was rejected leaves a tree without nodes.
        return false;
    }
    if (!block.Read(m_portals))
        return false;
    // The visibility rows and the sides below must match this count, whatever the version.
    const int portals = m_portals.GetSize();
    if (version <= 5)
    {
        // Both values are read just to move past them; the locals are dropped.
        cHandle skipped;
        eRoomAABBTree oldTree;
        if (!skipped.SkipRead(block, pool) || !oldTree.Read(block, pool, false))
            return false;
    }
    if (!block.Read(m_materials))
        return false;
    if (version >= 9)
    {
        // CullPortals indexes the rows and the sides without a range check, so a table of any
        // other size has to fail here.
        if (!block.Read(m_visibility) || m_visibility.GetSize() != portals)
            return false;
        for (int i = 0; i < portals; ++i)
            if (m_visibility[i].GetSize() != portals)
                return false;
        if (!block.Read(m_sides) || m_sides.GetSize() != portals)
            return false;
    }
    else
    {
        // One word per portal: bits 0-14 the row of portals seen through
        // it, bit 15 the side.
        cArray<uint16_t> masks;
        if (!block.Read(masks) || masks.GetSize() != portals)
            return false;
        m_visibility.SetSize(portals);
        m_sides.SetSize(portals);
        if (m_visibility.GetSize() != portals || m_sides.GetSize() != portals)
            return false;
        for (int i = 0; i < portals; ++i)
        {
            cArray<uint8_t>& row = m_visibility[i];
            row.SetSize(portals);
            if (row.GetSize() != portals)
                return false;
            // A word of 0x8005 has bits 0, 2 and 15 set: portals 0 and 2 are seen through this
            // one, and its side is 1. Portals from kOldMaskPortals on get 0, and testing j first
            // also keeps the shift in range.
            for (int j = 0; j < portals; ++j)
                row[j] = j < kOldMaskPortals && (masks[i] >> j) & 1 ? 1 : 0;
            m_sides[i] = (masks[i] >> 15) & 1;
        }
    }
    if (!eStoredFrame::Read(block, m_frame) || !block.Read(m_collisionMasks))
        return false;
    if (version >= 10 && !block.Read(m_surfaceProperties))
        return false;
    if (!block.Read(m_geomTemplate))
        return false;
    if (version == 2 || version == 3)
    {
        int32_t count = 0;
        // Each volume takes at least one block header, so a count that the remaining data cannot
        // hold is refused before any array is sized by it.
        if (!block.Read(count) || count < 0 || !block.CanHold(static_cast<uint64_t>(count), cReadBlock::kHeaderSize))
            return false;
        m_fluidVolumes.SetSize(count);
        // A size other than the one asked for means that the array could not grow.
        if (m_fluidVolumes.GetSize() != count)
            return false;
        for (int i = 0; i < count; ++i)
        {
            eFluidVolume* volume = cPoolNew<eFluidVolume>(pool, this);
            if (!volume)
                return false;
            // Stored before it is read, so that after a failed ReadOld the volume is left to the
            // array, which ClearFields empties.
            m_fluidVolumes.Set(i, volume);
            if (!volume->ReadOld(block))
                return false;
        }
    }
    else if (version >= 4 && !m_fluidVolumes.Read(block))
    {
        return false;
    }
    // Versions 3 and 4 hold one more object at this place; it is stepped over so that the geometry
    // flag is read from the right position.
    if ((version == 3 || version == 4) && !block.SkipBase())
        return false;
    bool hasGeometry = false;
    if (!block.Read(hasGeometry))
        return false;
    if (!hasGeometry)
        return true;
    cBase* made = nullptr;
    block.CreateBase(pool, this, made);
    if (!made)
        return true; // no object follows

    // The type is checked before the cast. The object's own block is still unread at this point,
    // so it is skipped after the object is deleted.
    if (!made->IsA(eGeom::Type()))
    {
        delete made;
        cReadBlock skipped(block.GetFile());
        skipped.Skip();
        return false;
    }
    eGeom* geom = static_cast<eGeom*>(made);
    geom->SetTemplate(m_geomTemplate, false);
    // The geom is not yet in m_pRoomGeom, so a failure has to delete it here; ClearFields would
    // not find it.
    if (!geom->Read(block.GetFile(), pool))
    {
        delete geom;
        return false;
    }
    m_pRoomGeom = geom;
    geom->SetLocalToWorld(m_frame);
    geom->SetPrimaryRoom(this);
    geom->GetGeomDrawState().m_pRoom = this;
    geom->SetGeomFlagsOnOff(eGeom::kFlagFixedInRoom, 0);
    geom->CopyUpdateToDrawState();
    return true;
}

void eRoom::ClearFields()
{
    // Read has called Free before, and a second call does no harm, since Free sets each pointer to
    // null. The frame, the room data and the environment map are not cleared by this function.
    Free();
    m_nFlags = 0;
    m_bounds.SetEmpty();
    m_portals.RemoveAll();
    m_visibility.RemoveAll();
    m_sides.RemoveAll();
    m_fluidVolumes.RemoveAll();
    m_materials.RemoveAll();
    m_collisionMasks.RemoveAll();
    m_surfaceProperties.RemoveAll();
    m_geomTemplate.Empty();
}

// Brings the geometry in line with the template and the frame, then makes the helper objects that
// are absent. Read calls it after success and failure alike, before the room enters its world
// again.
void eRoom::Reset(cMemPool* pool, bool)
{
    eGeomTemplate* geomTemplate = m_geomTemplate.Get();
    if (m_pRoomGeom && m_pRoomGeom->GetTemplate() == geomTemplate)
    {
        // The same template keeps the geom, such as the one ReadFields has just loaded, and resets
        // it in place.
        m_pRoomGeom->SetTemplate(m_geomTemplate, true);
    }
    else
    {
        // A geometry that physics holds must leave it before it can go.
        if (m_pRoomGeom && m_pWorld)
            RemoveFromPhysics(m_pRoomGeom);
        // Kept only for the comparison below: the old geom may be gone after the call, so the
        // pointer must not be followed.
        const eGeom* old = m_pRoomGeom;
        eGeomTemplate::CreateAndResetInstance(pool, this, geomTemplate, &m_pRoomGeom);
        // Outside a world nothing is registered here; AddToWorld does it when the room enters one.
        if (m_pWorld && m_pRoomGeom && m_pRoomGeom != old)
            RegisterRoomGeometry(m_pWorld);
    }
    if (m_pRoomGeom)
    {
        eGeom* geom = m_pRoomGeom;
        // The transform is applied only when it differs from the room's frame; the scale and the
        // room links below are set again in every case.
        if (!(geom->GetUpdateLocalToWorld() == m_frame))
            geom->ApplyLocalToWorld(m_frame);
        geom->SetScale(1.0f, eGeom::kFlagScaleAxes);
        geom->AddToStateChangedList();
        geom->SetPrimaryRoom(this);
        geom->GetGeomDrawState().m_pRoom = this;
        geom->SetGeomFlagsOnOff(eGeom::kFlagFixedInRoom, 0);
        geom->UpdateLocalToWorld();
    }
    // Free deletes the hull geom, so after a Read a new one is made here. The room data survives
    // Free and is made only when absent.
    if (!m_pHullGeom)
        m_pHullGeom = cPoolNew<eRoomGeom>(pool, this);
    if (m_pHullGeom)
        m_pHullGeom->m_pRoom = this;
    if (!m_roomData.Get())
        m_roomData.Set(cPoolNew<eRoomData>(pool, this));
}

void eRoom::Free()
{
    if (eGeom* geom = m_pRoomGeom)
    {
        // A geom still in a world has to leave physics and be flagged as removed before the
        // delete; one without a world needs neither.
        if (geom->GetWorld())
        {
            RemoveFromPhysics(geom);
            geom->SetGeomFlagsOnOff(eGeom::kFlagRemove, 0);
            geom->OnRemovedFromWorld();
            geom->AddToStateChangedList();
            geom->CopyUpdateToDrawState();
        }
        // Cleared before the delete, so that code running during it does not reach the dying geom
        // through the room.
        m_pRoomGeom = nullptr;
        delete geom;
    }
    delete m_pHull;
    m_pHull = nullptr;
    delete m_pHullGeom;
    m_pHullGeom = nullptr;
}

void eRoom::RegisterRoomGeometry(eWorld* world)
{
    eGeom* geom = m_pRoomGeom;
    if (!geom)
        return;
    // Both Reset and AddToWorld lead here, so the geom may already be in this world and must not
    // be added twice.
    if (geom->GetWorld() != world)
        geom->AddToWorld(world);
    if (eCollisionGeomAABBTree* tree = StaticCollisionTree())
        tree->AddObject(eCollisionGeomAABBObject(geom), true);
}

void eRoom::AddToWorld(eWorld* world, const eRoomSet* set)
{
    const cHandleT<eRoom> self(this);
    // A side of 1 puts this room in the portal's back slot, so the room beyond is then the front
    // one; the floods and the culls read the sides the same way. A portal without a stored side
    // counts as front.
    for (int i = 0; i < m_portals.GetSize(); ++i)
        if (ePortal* portal = m_portals[i].Get())
            portal->ConnectRoom(self, i < m_sides.GetSize() && m_sides[i] == 1);
    m_pWorld = world;
    m_pRoomSet = const_cast<eRoomSet*>(set);
    RegisterRoomGeometry(world);
}

void eRoom::RemoveFromWorld(eWorld* world)
{
    // Has to run while m_pWorld is still set, because it returns at once without a world.
    MoveIntoWorld();
    if (eGeom* geom = m_pRoomGeom)
    {
        geom->OnRemovedFromWorld();
        RemoveFromPhysics(geom);
        // The geometry leaves the world with its room (at the hand-over
        // below), so it never keeps a world the room has left.
        if (geom->GetWorld())
        {
            geom->SetGeomFlagsOnOff(eGeom::kFlagRemove, 0);
            geom->AddToStateChangedList();
        }
    }
    // The geoms flagged above and in MoveIntoWorld are dealt with here, before the room forgets
    // its world.
    if (world)
        world->CleanGeomStateChangedList();
    m_pRoomSet = nullptr;
    m_pWorld = nullptr;
    const cHandleT<eRoom> self(this);
    // The side must be worked out as in AddToWorld, or the portal would look in the wrong slot and
    // keep this room.
    for (int i = 0; i < m_portals.GetSize(); ++i)
        if (ePortal* portal = m_portals[i].Get())
            portal->DisconnectRoom(self, i < m_sides.GetSize() && m_sides[i] == 1);
}

void eRoom::MoveIntoWorld()
{
    if (!m_pWorld)
        return;
    // The geoms are only flagged and queued, which leaves the ring unchanged during the walk. They
    // are still filed here until the world works through its changed list.
    ForEachNode(m_pGeomNodes, [](eRoomListNode* node) {
        eGeom* geom = static_cast<eGeom*>(node->m_pObject);
        geom->SetGeomFlagsOnOff(eGeom::kFlagMoveIntoWorld, 0);
        geom->AddToStateChangedList();
    });
    // Volumes move at once. Each turn unlinks the head node, so the ring shrinks until it is
    // empty.
    while (eRoomListNode* node = m_pVolumeNodes)
    {
        eVolume* volume = static_cast<eVolume*>(node->m_pObject);
        eRoomListNode::RoomRing::Unlink(m_pVolumeNodes, node);
        eRoomListNode::ObjectRing::Unlink(volume->m_pRoomNodes, node);
        eRoomListNode::Free(node);
        // This drops the volume's nodes in other rooms too, so that it is never filed in rooms and
        // in the world's list together.
        ClearRoomVolumeList(volume);
        volume->m_pRoom = nullptr;
        if (VolumeFiles(volume))
            m_pWorld->LinkVolume(volume);
    }
}

void eRoom::UpdateRoomGeoms(cHandleT<ePortal> portalHandle)
{
    const ePortal* portal = portalHandle.Get();
    if (!m_pWorld || !portal)
        return;
    // Re-filing edits the lists being walked, so gather first.
    cVector<eGeom*> geoms;
    ForEachNode(m_pGeomNodes, [&](eRoomListNode* node) {
        eGeom* geom = static_cast<eGeom*>(node->m_pObject);
        // The sphere kept in the draw state is used, not the geom's current position.
        if (portal->Clip(geom->GetGeomDrawState().m_roomListSphere))
            geoms.Append(geom);
    });
    for (int i = 0; i < geoms.GetSize(); ++i)
    {
        eGeom* geom = *geoms[i];
        // Geoms are re-filed later, through the changed list, while the volumes below are re-filed
        // on the spot.
        geom->SetGeomFlagsOnOff(eGeom::kFlagRefile, 0);
        geom->AddToStateChangedList();
    }
    cVector<eVolume*> volumes;
    ForEachNode(m_pVolumeNodes, [&](eRoomListNode* node) {
        eVolume* volume = static_cast<eVolume*>(node->m_pObject);
        if (portal->Clip(VolumeSphere(volume)))
            volumes.Append(volume);
    });
    for (int i = 0; i < volumes.GetSize(); ++i)
    {
        eVolume* volume = *volumes[i];
        if (eRoom* room = volume->m_pRoom)
        {
            ClearRoomVolumeList(volume);
            volume->m_pRoom = nullptr;
            if (VolumeFiles(volume))
            {
                int count = 0;
                // The flood starts again from the volume's own room. It needs a new id, as rooms
                // marked by an earlier flood with the same id would refuse to join.
                room->BuildRoomVolumeList(eWorld::GetNewCullId(), volume, VolumeSphere(volume), nullptr, count);
                // A full count may mean that the flood was cut short, by the limit or by a failed
                // node, which JoinRoomList also reports as a full count. Such a volume loses all
                // its room nodes and goes to the world's list below.
                if (count < eWorld::kMaxVolumeRooms)
                    volume->m_pRoom = room;
                else
                    ClearRoomVolumeList(volume);
            }
        }
        if (!volume->m_pRoom && VolumeFiles(volume))
            m_pWorld->LinkVolume(volume);
    }
}

// The step shared by both floods: marks the room as visited and files the object in it with one
// node in both rings. False tells the caller not to go on from this room.
bool eRoom::JoinRoomList(uint32_t cullId, void* object, eRoomListNode*& roomRing, eRoomListNode*& objectRing,
                         int& count, int limit)
{
    // The visit mark stops floods from circling through rooms that connect in a loop, and keeps an
    // object from being filed twice in one room.
    if (m_nLastVisitId == cullId || count >= limit)
        return false;
    m_nLastVisitId = cullId;
    eRoomListNode* node = eRoomListNode::Allocate(object, this);
    if (!node)
    {
        // Raising the count to the limit ends the flood in all rooms still waiting on the call
        // stack, not just in this one.
        count = limit;
        return false;
    }
    eRoomListNode::RoomRing::Append(roomRing, node);
    eRoomListNode::ObjectRing::Append(objectRing, node);
    ++count;
    return true;
}

// Files the geom here, then goes on through each portal that its sphere and the geom's own test
// both reach. The recursion shares one count, so the limit holds for the whole flood and not per
// room.
void eRoom::BuildRoomGeomList(uint32_t cullId, eGeom* geom, const mSphere& sphere, const eRoom*, int& count)
{
    if (!JoinRoomList(cullId, geom, m_pGeomNodes, geom->GetGeomDrawState().m_pRoomNodes, count,
                      eWorld::kMaxGeomRooms))
        return;
    // Besides the ring, the geom goes into the tree that CullObjects walks; ClearRoomGeomList has
    // to undo both.
    eAddVisibleGeom(m_visibleGeomTree, geom);
    if (count >= eWorld::kMaxGeomRooms)
        return;
    const mVec3 centre = sphere.GetCenter();
    for (int i = 0; i < m_portals.GetSize(); ++i)
    {
        const ePortal* portal = m_portals[i].Get();
        if (!portal)
            continue;
        const bool back = i < m_sides.GetSize() && m_sides[i] == 1;
        const float distance = portal->m_plane.Distance(centre);
        // The flood passes only if the sphere's centre is on this room's side of the plane; a
        // centre exactly on it counts as front. Since the tests are negated, a distance that is
        // not a number is refused on either side.
        if (back ? !(distance < 0.0f) : !(distance >= 0.0f))
            continue;
        if (!portal->Clip(sphere) || !geom->ClipPortal(portal))
            continue;
        if (eRoom* beyond = (back ? portal->m_frontRoom : portal->m_backRoom).Get())
            beyond->BuildRoomGeomList(cullId, geom, sphere, this, count);
    }
}

void eRoom::BuildRoomVolumeList(uint32_t cullId, eVolume* volume, const mSphere& sphere, const eRoom*, int& count)
{
    if (!JoinRoomList(cullId, volume, m_pVolumeNodes, volume->m_pRoomNodes, count, eWorld::kMaxVolumeRooms))
        return;
    // Volumes have no test for the side of the centre: touching the opening is enough to go on.
    // The count is checked on every turn, as a deeper call may have filled it.
    for (int i = 0; i < m_portals.GetSize() && count < eWorld::kMaxVolumeRooms; ++i)
    {
        const ePortal* portal = m_portals[i].Get();
        if (!portal || !portal->Clip(sphere))
            continue;
        const bool back = i < m_sides.GetSize() && m_sides[i] == 1;
        if (eRoom* beyond = (back ? portal->m_frontRoom : portal->m_backRoom).Get())
            beyond->BuildRoomVolumeList(cullId, volume, sphere, this, count);
    }
}

void eRoom::ClearRoomGeomList(eGeom* geom)
{
    // A reference to the geom's own head pointer, so Unlink moves it on and the loop ends when the
    // geom is filed nowhere.
    eRoomListNode*& head = geom->GetGeomDrawState().m_pRoomNodes;
    while (eRoomListNode* node = head)
    {
        // Read before the node is freed; the room is still needed for its ring and its tree.
        eRoom* room = node->m_pRoom;
        eRoomListNode::RoomRing::Unlink(room->m_pGeomNodes, node);
        eRoomListNode::ObjectRing::Unlink(head, node);
        room->m_visibleGeomTree.RemoveObject(eVisibleGeomAABBObject(geom), true);
        eRoomListNode::Free(node);
    }
}

void eRoom::ClearRoomVolumeList(eVolume* volume)
{
    // Same pattern as for geoms, but volumes are in no tree, so the two rings are all there is to
    // undo.
    while (eRoomListNode* node = volume->m_pRoomNodes)
    {
        eRoomListNode::RoomRing::Unlink(node->m_pRoom->m_pVolumeNodes, node);
        eRoomListNode::ObjectRing::Unlink(volume->m_pRoomNodes, node);
        eRoomListNode::Free(node);
    }
}

bool eRoom::IsPointInFluidVolume(const mVec3& p) const
{
    // The room's own fluid volumes are tried first; the walk over the filed geoms runs only if
    // none of them holds the point.
    for (int i = 0; i < m_fluidVolumes.GetSize(); ++i)
        if (const eFluidVolume* volume = m_fluidVolumes[i]; volume && volume->ContainsPoint(p))
            return true;
    bool found = false;
    ForEachNode(m_pGeomNodes, [&](eRoomListNode* node) {
        eGeom* geom = static_cast<eGeom*>(node->m_pObject);
        // ForEachNode cannot stop early, so found spares the remaining geoms the test. Types
        // derived from eDynamicFluid do not count here.
        if (!found && geom->IsExactlyA(eDynamicFluid::Type()))
            found = static_cast<eDynamicFluid*>(geom)->ContainsPoint(p);
    });
    return found;
}

void eRoom::AddEnvironmentMap(cHandleT<eEnvironmentMap> map)
{
    // The first live map stays; a later one is ignored until that map is removed or no longer
    // exists.
    if (!m_environmentMap.Get())
        m_environmentMap = map;
}

void eRoom::RemoveEnvironmentMap(cHandleT<eEnvironmentMap> map)
{
    // A map that was never accepted must not empty the handle of the one in use.
    if (m_environmentMap == map)
        m_environmentMap.Empty();
}

void eRoom::AssignCopy(const cBase* source)
{
    // Copying from itself has to stop here, since the hull is deleted before the source's hull is
    // copied.
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eRoom* other = static_cast<const eRoom*>(source);
    cObject::operator=(*other);
    m_frame = other->m_frame;
    m_nFlags = other->m_nFlags;
    m_bounds = other->m_bounds;
    delete m_pHull;
    // The hull is owned, so it is copied whole, in this room's pool. The room geometry, the world
    // and the filed lists are not copied; Reset brings the geometry in line with the copied
    // template and frame.
    m_pHull = other->m_pHull ? static_cast<eBspTree*>(other->m_pHull->Copy(cMemPool::GetPoolFromPtr(this), this))
                             : nullptr;
    m_portals = other->m_portals;
    m_visibility = other->m_visibility;
    m_sides = other->m_sides;
    m_fluidVolumes = other->m_fluidVolumes;
    m_materials = other->m_materials;
    m_collisionMasks = other->m_collisionMasks;
    m_surfaceProperties = other->m_surfaceProperties;
    m_roomData = other->m_roomData;
    m_environmentMap = other->m_environmentMap;
    m_geomTemplate = other->m_geomTemplate;
}

void eRoom::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // Handles are resolved one by one, and this room, not the caller's from, is named as the one
    // that refers to them.
    auto visitAll = [&](const auto& array) {
        for (int i = 0; i < array.GetSize(); ++i)
            cObject::VisitReference(array[i].Get(), mark, this, callback, user, pass);
    };
    visitAll(m_portals);
    visitAll(m_materials);
    visitAll(m_collisionMasks);
    visitAll(m_surfaceProperties);
    cObject::VisitReference(m_geomTemplate.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_roomData.Get(), mark, this, callback, user, pass);
}

// Culls this room, then each room seen through its portals with a frustum narrowed to the opening.
// A room can be reached along several paths in one cull, and it is culled again for each, as each
// path brings a different frustum.
void eRoom::CullPortals(eDrawContext& dc, const eCamera& camera, uint32_t cullId, const mFrustum& frustum,
                        const mVec3& eye, const eViewport& viewport, cHandleT<ePortal> entryPortal,
                        cHandleT<eRoom> sourceRoom, int depth)
{
    // Remembered because the current scissor index changes below; both ways out put it back for
    // the calling room.
    const int entryIndex = dc.GetCurScissorIndex();
    // This test has to come before Cull, which sets the visit id; after it each visit would look
    // like a repeat.
    if (m_nLastVisitId.Load() != cullId)
    {
        // First visit in this cull: the room's rectangle is the incoming
        // viewport's, or the caller's when the table is full.
        const int found = dc.FindOrAddScissor(viewport);
        m_nRectIndex = found >= 0 ? found : entryIndex;
        dc.SetCurScissorIndex(m_nRectIndex);
    }
    else if (m_nRectIndex >= 0)
    {
        // Reached again along another path: the rectangle grows to cover
        // both.
        eViewport& r = dc.GetScissorRect(m_nRectIndex);
        // The far edges are taken before x and y move. A rectangle at 10 of width 20 joined with
        // one at 25 of width 15 ends at 40, so it becomes 10 with width 30.
        const int32_t right = mMax(r.m_x + r.m_w, viewport.m_x + viewport.m_w);
        const int32_t bottom = mMax(r.m_y + r.m_h, viewport.m_y + viewport.m_h);
        r.m_x = mMin(r.m_x, viewport.m_x);
        r.m_y = mMin(r.m_y, viewport.m_y);
        r.m_w = right - r.m_x;
        r.m_h = bottom - r.m_y;
    }

    Cull(dc, camera, cullId, viewport, frustum, false);

    // At the depth limit the room itself has been culled, but its portals are not followed.
    if (depth + 1 >= kMaxPortalDepth)
    {
        dc.SetCurScissorIndex(entryIndex);
        return;
    }
    // Keeps the path from entering a room it is already inside. The flag is cleared at the end, so
    // another path may still come here.
    m_bOnStack = 1;
    // Stays -1 in the first room, or if the entry portal is not in this room's list; the
    // visibility table is then not used and every portal is tried.
    int entryPosition = -1;
    if (const ePortal* entry = entryPortal.Get())
    {
        for (int i = 0; i < m_portals.GetSize(); ++i)
        {
            if (m_portals[i].Get() == entry)
            {
                entryPosition = i;
                break;
            }
        }
    }
    // For other cull types the rectangle is passed on unchanged, and only the frustum narrows from
    // room to room.
    const bool narrowRect = (camera.GetCullType() & 0x7) != 0;
    eOcclusionBuffer* occlusion = dc.GetOcclusionBuffer();
    for (int i = 0; i < m_portals.GetSize(); ++i)
    {
        // The row belongs to the portal the view came in by; a 0 rules out portal i before any
        // geometry is tested.
        if (entryPosition >= 0 && m_visibility[entryPosition][i] == 0)
            continue;
        const ePortal* portal = m_portals[i].Get();
        if (!portal || !portal->IsActive())
            continue;
        const bool side = m_sides[i] == 1;
        const float distance = portal->m_plane.Distance(eye);
        // The eye must be on this room's side of the plane; an eye exactly on it counts as front.
        if (side ? !(distance < 0.0f) : !(distance >= 0.0f))
            continue;
        mFrustum narrowed;
        // Clip only shrinks what it is given, and leaves it alone when a corner is behind the eye,
        // so it has to start as the incoming viewport.
        eViewport rect = viewport;
        if (!portal->Clip(camera, eye, viewport, frustum, side, &narrowed, narrowRect ? &rect : nullptr))
            continue;
        // The corners are already in world space, hence the identity frame.
        if (occlusion && occlusion->IsOccluded(camera, mOCS::Identity(), ePortal::kNumCorners, portal->m_corners) == 0)
            continue;
        eRoom* beyond = (side ? portal->m_frontRoom : portal->m_backRoom).Get();
        if (!beyond || beyond->m_bOnStack)
            continue;
        // The portal just passed becomes the entry portal there, which selects the row of that
        // room's visibility table.
        beyond->CullPortals(dc, camera, cullId, narrowed, eye, rect, m_portals[i], sourceRoom, depth + 1);
    }
    m_bOnStack = 0;
    dc.SetCurScissorIndex(entryIndex);
}

void eRoom::Cull(eDrawContext& dc, const eCamera& camera, uint32_t cullId, const eViewport& viewport,
                 const mFrustum& frustum, bool)
{
    // These two run on each visit, since a new path may show objects the last one missed;
    // CullObjects leaves out geoms already culled under this id.
    CullObjects(dc, camera, cullId, viewport, frustum);
    if (m_pRoomGeom && eWorld::PassesMasks(dc, *m_pRoomGeom))
        m_pRoomGeom->Cull(dc, camera, cullId, viewport, frustum, 0x40, 1);
    // What follows concerns the room as a whole, not the path to it, so it is done once per cull.
    if (m_nLastVisitId.Load() == cullId)
        return;
    m_nLastVisitId = cullId;
    // The walk through the portals is the costly part, so it comes last and is left out once the
    // sun is known to be visible.
    if ((camera.GetCullType() & 0x7) && camera.GetSunType() != eEnvironment::kSunNone && !dc.IsSunVisible() &&
        CanSeeOutside(camera))
        dc.SetSunVisible(true);
    if (!IsEnclosed())
        dc.SetOutsideVisible(true);
    if (const eEnvironmentMap* map = m_environmentMap.Get())
        map->Cull(camera);
}

// Walks the geom tree with a stack of its own and hands each node's clip and occlusion results to
// its geoms and children, so that they repeat only the tests still open.
void eRoom::CullObjects(eDrawContext& dc, const eCamera& camera, uint32_t cullId, const eViewport& viewport,
                        const mFrustum& frustum)
{
    if (m_visibleGeomTree.IsEmpty())
        return;
    const mOCS& identity = mOCS::Identity();
    eVisibleGeomCullStack stack;
    stack.Push(eVisibleGeomCullStackElem(m_visibleGeomTree.BalancedRoot(), 0x40, 1));
    eVisibleGeomCullStackElem e;
    while (stack.Pop(&e))
    {
        mBox box;
        e.m_iterator.GetAABB(&box);
        unsigned clip = e.m_nClipFlags;
        // At 0x7F the frustum test is left out for this node, its geoms and its children; a result
        // of 0 drops the node with everything below it.
        if (clip != 0x7F)
            clip = frustum.Clip(box, clip);
        unsigned occlusion = e.m_nOcclusion;
        // A value of 1 means that occlusion is still open. A result of 0 hides the whole node, and
        // any other result spares the geoms and children the test.
        if (clip != 0 && occlusion == 1)
        {
            occlusion = static_cast<unsigned>(dc.IsOccluded(camera, identity, box));
            if (occlusion == 0)
                clip = 0;
        }
        if (clip == 0)
            continue;
        for (auto it = e.m_iterator.FirstObject(); it; ++it)
        {
            const eGeom* geom = it->m_object.m_pGeom;
            const eGeom::eGeomDrawState& ds = geom->GetGeomDrawState();
            // A geom filed in several rooms turns up in each of their trees; the id keeps it from
            // being culled again.
            if (ds.m_nLastCullId == cullId || !eWorld::PassesMasks(dc, *geom))
                continue;
            const mSphere& sphere = ds.GetWorldVisVolume();
            if (sphere.radius <= 0.0f)
                continue;
            // Starts as the value that needs no test, and is replaced only if the node was not
            // already at 0x7F.
            unsigned geomClip = 0x7F;
            if (clip != 0x7F && (geomClip = frustum.Clip(sphere, clip)) == 0)
                continue;
            unsigned geomOcclusion = occlusion;
            if (occlusion == 1 && (geomOcclusion = static_cast<unsigned>(dc.IsOccluded(camera, identity, sphere))) == 0)
                continue;
            geom->Cull(dc, camera, cullId, viewport, frustum, geomClip, geomOcclusion);
        }
        for (int c = 0; c < e.m_iterator.GetNumChildren(); ++c)
        {
            const auto child = e.m_iterator.GetChild(c);
            if (child && !stack.IsFull())
                stack.Push(eVisibleGeomCullStackElem(child, clip, occlusion));
        }
    }
}

namespace
{
// The direction toward the sun, by the camera's heading and pitch (the
// math library's sine and cosine take degrees).
mVec3 SunDirection(const eCamera& camera)
{
    const float h = camera.GetSunHeading();
    const float p = camera.GetSunPitch();
    // Heading 0 and pitch 0 give (0, 1, 0), heading 90 gives (-1, 0, 0), and pitch 90 gives (0, 0,
    // 1), straight up.
    return mVec3(-mCos(p) * mSin(h), mCos(p) * mCos(h), mSin(p));
}

// The prism over a portal along the sun direction: one side plane per
// portal edge, each through its first corner with the edge made
// perpendicular to the direction as its normal.
void SunPrism(const ePortal& portal, const mVec3& dir, const mVec3& eye, mFrustum* prism)
{
    static constexpr int kSides[ePortal::kNumCorners] = {mFrustum::kLeft, mFrustum::kRight, mFrustum::kTop,
                                                          mFrustum::kBottom};
    for (int k = 0; k < ePortal::kNumCorners; ++k)
    {
        const mVec3& a = portal.m_corners[k];
        // The index wraps, so the last edge runs from corner 3 back to corner 0.
        const mVec3& b = portal.m_corners[(k + 1) % ePortal::kNumCorners];
        mVec3 edge;
        edge.Sub(b, a);
        edge.Normalize();
        mVec3 across;
        across.Cross(dir, edge);
        across.Normalize();
        mVec3 normal;
        // The result points along the edge. For corners (0,0), (2,0), (2,3), (0,3) and a direction
        // square to them, the four planes keep x > 0, y > 0, x < 2 and y < 3, which is the opening
        // itself.
        normal.Cross(across, dir);
        normal.Normalize();
        // Neighbouring edges go to kLeft and kRight. For a rectangle facing the sun those normals
        // are at right angles, so IsOrthoFrustum says no and ePortal::Clip cuts by the planes.
        prism->planes[kSides[k]] = mPlane(normal, normal.Dot(a));
    }
    const float along = dir.Dot(eye);
    mVec3 back = dir;
    back.Negate();
    prism->planes[mFrustum::kNear] = mPlane(back, -along - 512.0f);
    prism->planes[mFrustum::kFar] = mPlane(dir, 512.0f + along);
}
} // namespace

// The search shared by both CanSeeOutside functions: a room that is not enclosed ends it with yes,
// otherwise look is asked about one portal after another until it says yes. The two callers differ
// only in what look tests before it goes on to the room beyond.
template <class Look>
bool eRoom::WalkSunPortals(const eCamera& camera, int depth, Look look)
{
    if (!IsEnclosed())
        return true;
    // Giving up at the depth limit counts as not seeing outside.
    if (depth + 1 >= kMaxPortalDepth)
        return false;
    const mVec3 dir = SunDirection(camera);
    bool seen = false;
    // Rooms on the current path are not entered again, which ends loops. The flag is cleared
    // before returning, so a different path may try the room again.
    m_bVisiting = 1;
    for (int i = 0; i < m_portals.GetSize() && !seen; ++i)
    {
        const ePortal* portal = m_portals[i].Get();
        if (!portal || !portal->IsActive())
            continue;
        const bool side = m_sides[i] == 1;
        const float along = portal->m_plane.NormalDot(dir);
        if (side ? !(along < 0.0f) : !(along >= 0.0f))
            continue;
        eRoom* beyond = (side ? portal->m_frontRoom : portal->m_backRoom).Get();
        if (beyond && !beyond->m_bVisiting)
            seen = look(*portal, side, dir, *beyond);
    }
    m_bVisiting = 0;
    return seen;
}

bool eRoom::CanSeeOutside(const eCamera& camera, int depth)
{
    const mVec3& eye = camera.GetCameraToWorld().position;
    // The first room has no prism yet, so each of its portals makes one along the sun's direction
    // and starts a search of its own with it.
    return WalkSunPortals(camera, depth, [&](const ePortal& portal, bool, const mVec3& dir, eRoom& beyond) {
        mFrustum prism;
        SunPrism(portal, dir, eye, &prism);
        return beyond.CanSeeOutside(camera, camera.GetViewport(), prism, depth + 1);
    });
}

bool eRoom::CanSeeOutside(const eCamera& camera, const eViewport& viewport, const mFrustum& prism, int depth)
{
    const mVec3& eye = camera.GetCameraToWorld().position;
    // Further portals have to overlap the prism of the first one, which is passed on as it came.
    // The null viewport leaves out the screen rectangle test.
    return WalkSunPortals(camera, depth, [&](const ePortal& portal, bool side, const mVec3&, eRoom& beyond) {
        mFrustum narrowed;
        return portal.Clip(camera, eye, viewport, prism, side, &narrowed, nullptr) &&
               beyond.CanSeeOutside(camera, viewport, prism, depth + 1);
    });
}
