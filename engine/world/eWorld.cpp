#include "engine/world/eWorld.h"

#include "core/cRing.h"
#include "core/cVector.h"
#include "engine/geom/eGeom.h"
#include "engine/world/eBspTree.h"
#include "engine/world/eRoomListNode.h"
#include "engine/world/eRoomSet.h"
#include "engine/world/eVolume.h"
#include "engine/world/eVolumeQuery.h"

namespace
{
// The world's ring of geoms outside all rooms runs through their draw state.
struct eGeomWorldLinks
{
    static eGeom*& Next(eGeom* g) { return g->GetGeomDrawState().m_pWorldNext; }
    static eGeom*& Prev(eGeom* g) { return g->GetGeomDrawState().m_pWorldPrev; }
};
using GeomRing = cRingOf<eGeom, eGeomWorldLinks>;
using VolumeRing = cRing<eVolume, &eVolume::m_pRingNext, &eVolume::m_pRingPrev>;
} // namespace

uint32_t eWorld::s_nCullId = 1;
cLock eWorld::s_cullIdLock;

uint32_t eWorld::GetNewCullId()
{
    cLockRef hold(s_cullIdLock, true);
    if (++s_nCullId == 0)
        s_nCullId = 1;
    return s_nCullId;
}

void eWorld::AddGeom(eGeom* geom, const mSphere& sphere)
{
    eGeom::eGeomDrawState& ds = geom->m_drawState;
    if (!ds.IsDrawable() || sphere.radius < 0.0f)
        return;
    if (!GeomRing::IsLinked(geom))
        GeomRing::Append(m_pGeomRing, geom);
    eAddVisibleGeom(m_visibleGeomTree, geom);
}

void eWorld::RemoveGeom(eGeom* geom)
{
    GeomRing::Unlink(m_pGeomRing, geom);
    m_visibleGeomTree.RemoveObject(eVisibleGeomAABBObject(geom), true);
}

bool eWorld::BuildGeomLists(eGeom* geom, eRoom* room)
{
    eRoom::ClearRoomGeomList(geom);
    int count = 0;
    room->BuildRoomGeomList(GetNewCullId(), geom, geom->m_drawState.m_roomListSphere, nullptr, count);
    if (count >= kMaxGeomRooms)
    {
        eRoom::ClearRoomGeomList(geom);
        return false;
    }
    return true;
}

bool eWorld::BuildVolumeLists(eVolume* volume, eRoom* room)
{
    eRoom::ClearRoomVolumeList(volume);
    int count = 0;
    room->BuildRoomVolumeList(GetNewCullId(), volume, mSphere(volume->GetPosition(), volume->m_fRadius), nullptr,
                              count);
    if (count >= kMaxVolumeRooms)
    {
        eRoom::ClearRoomVolumeList(volume);
        return false;
    }
    return true;
}

void eWorld::UpdateGeomLocation(eGeom* geom)
{
    eGeom::eGeomDrawState& ds = geom->m_drawState;
    const mSphere s = ds.m_worldVisVolume;
    if (s.radius <= 0.0f)
        return;
    eRoom* room = ds.m_pRoom;
    const bool sameRoom = room && room->ContainsPoint(ds.m_localToWorld.position) &&
                          cHandleT<eRoom>(room).Get() == room;
    mSphere& c = ds.m_roomListSphere;
    if (c.radius > 0.0f && sameRoom)
    {
        // A geom moving inside its padded sphere keeps its lists.
        const float d2 = c.GetCenter().DistanceSquared(s.GetCenter());
        const float gap = c.radius - s.radius;
        if (gap > 0.0f && d2 <= gap * gap)
            return;
    }
    c.Set(s.GetCenter(), s.radius + kRoomListPadding);
    const bool drawable = ds.IsDrawable();
    if (sameRoom)
    {
        if (drawable && !BuildGeomLists(geom, room))
        {
            ds.m_pRoom = nullptr;
            AddGeom(geom, c);
        }
        else if (drawable)
        {
            geom->OnAddedToRoom(false);
        }
        return;
    }
    if (!room)
    {
        RemoveGeom(geom);
    }
    else
    {
        eRoom::ClearRoomGeomList(geom);
        ds.m_pRoom = nullptr;
    }
    eRoom* newRoom = GetRoomFromPos(room, c.GetCenter(), false);
    if (!newRoom)
    {
        AddGeom(geom, c);
        return;
    }
    if (!drawable)
        return;
    if (BuildGeomLists(geom, newRoom))
    {
        ds.m_pRoom = newRoom;
        geom->OnAddedToRoom(room == nullptr);
    }
    else
    {
        AddGeom(geom, c);
    }
}

void eWorld::UpdateVolumeLocation(eVolume* volume)
{
    const mVec3 centre = volume->GetPosition();
    eRoom* room = volume->m_pRoom;
    const bool sameRoom = room && room->ContainsPoint(centre) && cHandleT<eRoom>(room).Get() == room;
    const bool files = volume->IsActive() && volume->m_fRadius >= 0.0f;
    if (sameRoom)
    {
        if (files && !BuildVolumeLists(volume, room))
        {
            volume->m_pRoom = nullptr;
            LinkVolume(volume);
        }
        return;
    }
    if (!room)
    {
        UnlinkVolume(volume);
    }
    else
    {
        eRoom::ClearRoomVolumeList(volume);
        volume->m_pRoom = nullptr;
    }
    if (!files)
        return;
    eRoom* newRoom = GetRoomFromPos(room, centre, false);
    if (newRoom && BuildVolumeLists(volume, newRoom))
        volume->m_pRoom = newRoom;
    else
        LinkVolume(volume);
}

void eWorld::MoveIntoRooms()
{
    if (eGeom* head = m_pGeomRing)
    {
        eGeom* g = head;
        do
        {
            if (g->m_nGeomFlags & eGeom::kFlagTransformDirty)
                g->UpdateLocalToWorld();
            if (!g->m_pPrimaryRoom)
            {
                g->SetGeomFlagsOnOff(eGeom::kFlagRefile, 0);
                g->AddToStateChangedList();
            }
            g = g->m_drawState.m_pWorldNext;
        } while (g && g != head);
    }
    // Filing unlinks volumes from the ring, so walk a copy of it.
    cVector<eVolume*> volumes;
    if (eVolume* head = m_pVolumeRing)
    {
        eVolume* v = head;
        do
        {
            volumes.Append(v);
            v = v->m_pRingNext;
        } while (v && v != head);
    }
    for (int i = 0; i < volumes.GetSize(); ++i)
        UpdateVolumeLocation(*volumes[i]);
}

eRoom* eWorld::GetRoomFromPos(const eRoom* hint, const mVec3& point, bool useSnapshot) const
{
    if (hint && hint->ContainsPoint(point))
    {
        eRoom* live = cHandleT<eRoom>(hint).Get();
        if (live == hint)
            return live;
    }
    const eRoomSet* const* sets = useSnapshot ? m_roomSetSnapshot : m_roomSets;
    for (int i = 0; i < kNumRoomSets; ++i)
    {
        if (!sets[i])
            continue;
        if (eRoom* room = cHandleT<eRoom>(cHandle::FromValue(sets[i]->m_roomTree.Contains(point))).Get())
            return room;
    }
    return nullptr;
}

void eWorld::TestVolume(uint32_t cullId, eVolumeQuery* query, const cBase* querier, eVolume* volume)
{
    if (volume->m_nQueryStamp == cullId)
        return;
    volume->m_nQueryStamp = cullId;
    if (!(query->m_nTypeMask & volume->m_nTypeMask))
        return;
    if (volume->m_pQueryObject && volume->m_pQueryObject != querier)
        return;
    if (volume->m_fRadius <= 0.0f)
        return;
    const mSphere& s = query->m_segmentSphere;
    const float r = s.radius + volume->m_fRadius;
    if (volume->GetPosition().DistanceSquared(s.GetCenter()) > r * r)
        return;
    volume->QueryVolumeType(query);
}

void eWorld::CleanGeomStateChangedList()
{
    for (int i = 0; i < kNumRoomSets; ++i)
    {
        if (m_roomSets[i] && !m_roomSetSnapshot[i])
            m_roomSetSnapshot[i] = m_roomSets[i];
        else if (!m_roomSets[i] && m_roomSetSnapshot[i])
            m_roomSetSnapshot[i] = nullptr;
    }
    while (eGeom* g = m_pStateChangedList)
    {
        if (g->m_nGeomFlags & eGeom::kFlagTransformDirty)
            g->UpdateLocalToWorld();
        g->CopyUpdateToDrawState();
        g->RemoveFromStateChangedList();
        // A geom that no longer names this world cannot leave its ring by
        // itself; take it out here so the hand-over always ends.
        if (m_pStateChangedList == g && g->IsInStateChangedList())
            cRing<eGeom, &eGeom::m_pStateChangedNext, &eGeom::m_pStateChangedPrev>::Unlink(m_pStateChangedList, g);
    }
}

void eWorld::CleanGeomNeedsUpdateList()
{
    while (eGeom* g = m_pNeedsUpdateList)
    {
        if (g->m_nGeomFlags & eGeom::kFlagTransformDirty)
            g->UpdateLocalToWorld();
        else
            g->RemoveFromNeedsUpdateList();
        if (m_pNeedsUpdateList == g && g->IsInNeedsUpdateList())
            RemoveFromGeomNeedsUpdateList(g);
    }
}

void eWorld::RemoveFromGeomNeedsUpdateList(eGeom* geom)
{
    cRing<eGeom, &eGeom::m_pNeedsUpdateNext, &eGeom::m_pNeedsUpdatePrev>::Unlink(m_pNeedsUpdateList, geom);
}

bool eWorld::TakeRoomSetSlot(eRoomSet* set)
{
    for (eRoomSet*& slot : m_roomSets)
    {
        if (!slot)
        {
            slot = set;
            return true;
        }
    }
    return false;
}

void eWorld::LeaveRoomSetSlot(const eRoomSet* set)
{
    for (eRoomSet*& slot : m_roomSets)
    {
        if (slot == set)
        {
            slot = nullptr;
            return;
        }
    }
}

void eWorld::LinkVolume(eVolume* volume)
{
    if (!VolumeRing::IsLinked(volume))
        VolumeRing::Append(m_pVolumeRing, volume);
}

void eWorld::UnlinkVolume(eVolume* volume)
{
    VolumeRing::Unlink(m_pVolumeRing, volume);
}
