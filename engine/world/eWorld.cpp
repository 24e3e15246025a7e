/*
 * Files geoms and volumes under the rooms they reach or, when no room takes them, in the world's
 * own rings and geom tree, and serves culling, volume queries, point lookups and light-probe
 * sampling. Objects are filed again as they move, and changed geoms are handed to their draw state
 * in CleanGeomStateChangedList, which also updates the snapshot of the room sets. Culling reads
 * that snapshot, while filing and volume queries read the live sets. Ids from one shared counter
 * mark each walk, so that a volume met in several rooms is tested once.
 */
#include "engine/world/eWorld.h"

#include "core/cRing.h"
#include "core/cVector.h"
#include "engine/geom/eGeom.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/material/eEnvironmentMap.h"
#include "engine/material/eEnvironmentMapCache.h"
#include "engine/material/eIBLProbeTree.h"
#include "engine/nav/eNavMesh.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/render/eRendererConfig.h"
#include "engine/world/eBspTree.h"
#include "engine/world/ePortal.h"
#include "engine/world/eRoomListNode.h"
#include "engine/world/eRoomSet.h"
#include "engine/world/eSky.h"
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
    // The lock keeps two callers from getting the same id. On wrap-around 0 is skipped, since a
    // volume that was never queried carries stamp 0 and would look already tested.
    cLockRef hold(s_cullIdLock, true);
    if (++s_nCullId == 0)
        s_nCullId = 1;
    return s_nCullId;
}

void eWorld::AddGeom(eGeom* geom, const mSphere& sphere)
{
    eGeom::eGeomDrawState& ds = geom->m_drawState;
    // The sphere passed in serves only for this test. The tree takes its box from
    // m_roomListSphere, so callers must set that before adding the geom.
    if (!ds.IsDrawable() || sphere.radius < 0.0f)
        return;
    // A geom already in the ring is not appended again, but the tree still files it anew for its
    // current box.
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
    // The lists are rebuilt from nothing, so nodes from the last place must go first.
    eRoom::ClearRoomGeomList(geom);
    int count = 0;
    room->BuildRoomGeomList(GetNewCullId(), geom, geom->m_drawState.m_roomListSphere, nullptr, count);
    // Reaching the limit already counts as failure. The partial lists are dropped so that the
    // caller can file the geom in the world instead, never in both.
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
    // Unlike a geom's sphere, this one has no padding, so a volume's lists are rebuilt on each
    // update that finds it in the same room.
    room->BuildRoomVolumeList(GetNewCullId(), volume, mSphere(volume->GetPosition(), volume->m_fRadius), nullptr,
                              count);
    if (count >= kMaxVolumeRooms)
    {
        eRoom::ClearRoomVolumeList(volume);
        return false;
    }
    return true;
}

// Decides whether a geom can keep its room lists, needs new ones in the same room, or has to move
// to another room or to the world. The order matters: the padded sphere is renewed before any
// filing reads it, and the old filing is removed before a new room is looked for.
void eWorld::UpdateGeomLocation(eGeom* geom)
{
    eGeom::eGeomDrawState& ds = geom->m_drawState;
    const mSphere s = ds.m_worldVisVolume;
    if (s.radius <= 0.0f)
        return;
    eRoom* room = ds.m_pRoom;
    // The handle must lead back to the same pointer, so a room that can no longer be reached
    // through its handle is not kept.
    const bool sameRoom = room && room->ContainsPoint(ds.m_localToWorld.position) &&
                          cHandleT<eRoom>(room).Get() == room;
    mSphere& c = ds.m_roomListSphere;
    if (c.radius > 0.0f && sameRoom)
    {
        // A geom moving inside its padded sphere keeps its lists.
        const float d2 = c.GetCenter().DistanceSquared(s.GetCenter());
        // The lists stay valid while the visible sphere lies wholly inside the padded one. With
        // radii 5 and 3 the gap is 2, so a centre moved by 1.5 passes (2.25 <= 4) and one moved by
        // 2.5 does not.
        const float gap = c.radius - s.radius;
        if (gap > 0.0f && d2 <= gap * gap)
            return;
    }
    c.Set(s.GetCenter(), s.radius + kRoomListPadding);
    const bool drawable = ds.IsDrawable();
    if (sameRoom)
    {
        // A failed build has already cleared the room lists, so the geom only has to forget its
        // room and go to the world.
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
    // A geom without a room can be in the world's ring and tree; one with a room has room nodes
    // instead.
    if (!room)
    {
        RemoveGeom(geom);
    }
    else
    {
        eRoom::ClearRoomGeomList(geom);
        ds.m_pRoom = nullptr;
    }
    // The old room still serves as the hint although the geom has let go of it.
    eRoom* newRoom = GetRoomFromPos(room, c.GetCenter(), false);
    if (!newRoom)
    {
        AddGeom(geom, c);
        return;
    }
    // A geom that is not drawable is now filed nowhere; AddGeom makes the same check for the
    // world.
    if (!drawable)
        return;
    if (BuildGeomLists(geom, newRoom))
    {
        ds.m_pRoom = newRoom;
        // The argument is true when the geom had no room before this move.
        geom->OnAddedToRoom(room == nullptr);
    }
    else
    {
        AddGeom(geom, c);
    }
}

// Works like UpdateGeomLocation but without a padded sphere to save work. A volume that has a room
// is filed under rooms, any other in the ring, and an inactive one or one with a negative radius
// is not filed anew.
void eWorld::UpdateVolumeLocation(eVolume* volume)
{
    const mVec3 centre = volume->GetPosition();
    eRoom* room = volume->m_pRoom;
    const bool sameRoom = room && room->ContainsPoint(centre) && cHandleT<eRoom>(room).Get() == room;
    const bool files = volume->IsActive() && volume->m_fRadius >= 0.0f;
    if (sameRoom)
    {
        // Too many rooms: the build has cleared its nodes, so the volume moves to the ring.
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

// Gives objects outside all rooms another chance to find one, for instance after rooms were added.
// Volumes are filed at once; geoms are only flagged and queued, and their new state is handed over
// when CleanGeomStateChangedList runs.
void eWorld::MoveIntoRooms()
{
    if (eGeom* head = m_pGeomRing)
    {
        eGeom* g = head;
        do
        {
            // The transform is brought up to date before the geom is queued.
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
    // The hint saves the search when the point has not left that room, but it is used only if its
    // handle still leads to it.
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
        // Sets are asked in slot order and the first live room wins. A handle that no longer
        // resolves lets the search go on to the next set.
        if (eRoom* room = cHandleT<eRoom>(cHandle::FromValue(sets[i]->m_roomTree.Contains(point))).Get())
            return room;
    }
    return nullptr;
}

void eWorld::TestVolume(uint32_t cullId, eVolumeQuery* query, const cBase* querier, eVolume* volume)
{
    if (volume->m_nQueryStamp == cullId)
        return;
    // Stamped before the filters below, so a volume turned down once is not looked at again when
    // another room offers it in the same query.
    volume->m_nQueryStamp = cullId;
    if (!(query->m_nTypeMask & volume->m_nTypeMask))
        return;
    // A volume tied to an object answers only queries made by that object.
    if (volume->m_pQueryObject && volume->m_pQueryObject != querier)
        return;
    if (volume->m_fRadius <= 0.0f)
        return;
    // This rejection uses m_fRadius for all shapes, so a box or rectangle needs a radius that
    // reaches its corners: a 1 by 1 rectangle needs about 0.7071. A segment of length 4 and a
    // volume of radius 1 are tested further only when their centres are at most 3 apart.
    const mSphere& s = query->m_segmentSphere;
    const float r = s.radius + volume->m_fRadius;
    if (volume->GetPosition().DistanceSquared(s.GetCenter()) > r * r)
        return;
    volume->QueryVolumeType(query);
}

// Brings the draw side up to date: first the room-set snapshot, then each queued geom. Until this
// has run, Cull and CullRoomGeometry do not see a newly added room set, although GetRoomFromPos
// can already find its rooms among the live sets.
void eWorld::CleanGeomStateChangedList()
{
    bool setAdded = false;
    for (int i = 0; i < kNumRoomSets; ++i)
    {
        if (m_roomSets[i] && !m_roomSetSnapshot[i])
        {
            m_roomSetSnapshot[i] = m_roomSets[i];
            setAdded = true;
        }
        else if (!m_roomSets[i] && m_roomSetSnapshot[i])
            m_roomSetSnapshot[i] = nullptr;
    }
    while (eGeom* g = m_pStateChangedList)
    {
        // The transform has to be current before the state is copied, or the draw side would get
        // the old place.
        if (g->m_nGeomFlags & eGeom::kFlagTransformDirty)
            g->UpdateLocalToWorld();
        g->CopyUpdateToDrawState();
        g->RemoveFromStateChangedList();
        // A geom that no longer names this world cannot leave its ring by
        // itself; take it out here so the hand-over always ends.
        if (m_pStateChangedList == g && g->IsInStateChangedList())
            cRing<eGeom, &eGeom::m_pStateChangedNext, &eGeom::m_pStateChangedPrev>::Unlink(m_pStateChangedList, g);
    }
    // Done last, when the new sets are in the snapshot and the queued geoms have been handed over.
    if (setAdded)
        eEnvironmentMap::UpdateAll();
}

void eWorld::CleanGeomNeedsUpdateList()
{
    while (eGeom* g = m_pNeedsUpdateList)
    {
        if (g->m_nGeomFlags & eGeom::kFlagTransformDirty)
            g->UpdateLocalToWorld();
        else
            g->RemoveFromNeedsUpdateList();
        // If the geom is still at the head after the step above, it is unlinked here; otherwise
        // the loop would meet the same geom forever.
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
    // The first free slot is taken; false means that all slots are in use and the set was not
    // added.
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
            // The other slots are not moved up, because CleanGeomStateChangedList compares them
            // with the snapshot index by index.
            slot = nullptr;
            return;
        }
    }
}

void eWorld::LinkVolume(eVolume* volume)
{
    // Appending a volume that is already linked would damage the ring, so a repeated call does
    // nothing.
    if (!VolumeRing::IsLinked(volume))
        VolumeRing::Append(m_pVolumeRing, volume);
}

void eWorld::UnlinkVolume(eVolume* volume)
{
    VolumeRing::Unlink(m_pVolumeRing, volume);
}

bool eWorld::IsPointInFluidVolume(const eRoom* hint, const mVec3& point) const
{
    const eRoom* room = GetRoomFromPos(hint, point, false);
    // A point outside all rooms is never in fluid.
    return room && room->IsPointInFluidVolume(point);
}

void eWorld::QueryVolumes(eVolumeQuery* query, const cBase* querier) const
{
    // One id covers the ring and all room sets, so a volume filed in several rooms is reported
    // once.
    const uint32_t cullId = GetNewCullId();
    if (query->m_pOnlyVolume)
    {
        // The single volume still has to pass the type, owner and distance filters.
        TestVolume(cullId, query, querier, query->m_pOnlyVolume);
        return;
    }
    if (eVolume* head = m_pVolumeRing)
    {
        eVolume* v = head;
        do
        {
            // Read the next link first: a volume's test never unlinks it,
            // but the ring is walked exactly once round.
            eVolume* next = v->m_pRingNext;
            TestVolume(cullId, query, querier, v);
            v = next;
        } while (v && v != head);
    }
    for (const eRoomSet* set : m_roomSets)
    {
        if (set)
            set->m_roomTree.QueryVolumes(cullId, query, querier);
    }
}

void eWorld::AddLightingEnvironment(cHandleT<eMeshInstanceDataManager> environment)
{
    if (!environment.cHandle::Get())
        return;
    cLockRef hold(m_lightingLock, true);
    for (cHandleT<eMeshInstanceDataManager>& slot : m_lightingEnvironments)
    {
        // An environment met before a free slot is not added again. Slots whose handle no longer
        // resolves count as free, and with no free slot the call changes nothing.
        if (slot == environment)
            return;
        if (!slot.cHandle::Get())
        {
            slot = environment;
            return;
        }
    }
}

// Fills samples, which must have room for kMaxSamples, with nearby probes and blend weights, and
// returns how many are in use. The search widens from 1 to 2 to 4 times the trees' reach and stops
// at the first scale that finds a probe; after that a single nearest probe is taken.
int eWorld::GetIBLSamples(const mVec3& position, eIBLProbeSample* samples) const
{
    const eIBLProbeTree* trees[kNumLightingEnvironments];
    bool anyTree = false;
    for (int i = 0; i < kNumLightingEnvironments; ++i)
    {
        const eMeshInstanceDataManager* env = GetLightingEnvironment(i).Get();
        trees[i] = env ? env->GetIBLProbeTree() : nullptr;
        anyTree |= trees[i] != nullptr;
    }
    for (int i = 0; i < eIBLProbeSample::kMaxSamples; ++i)
        samples[i] = eIBLProbeSample();
    if (!anyTree)
        return 0;
    for (float scale = 1.0f; scale <= 4.0f; scale *= 2.0f)
    {
        float reach = 1.0f;
        for (int i = 0; i < kNumLightingEnvironments; ++i)
        {
            if (trees[i])
            {
                trees[i]->GetClosestIBLProbes(position, i, samples, scale);
                reach = scale * trees[i]->GetMaxDistance();
            }
        }
        int count = 0;
        float sum = 0.0f;
        for (int i = 0; i < eIBLProbeSample::kMaxSamples; ++i)
        {
            if (samples[i].IsEmpty())
                continue;
            // The field holds a squared distance until here and a weight from here on, larger for
            // nearer probes. With reach 10, squared distances 4 and 36 become weights 8 and 4,
            // which the division by their sum 12 turns into 0.667 and 0.333.
            samples[i].m_fDistance = reach - mSqrt(samples[i].m_fDistance);
            sum += samples[i].m_fDistance;
            ++count;
        }
        if (sum > 0.0f)
        {
            // Relies on the filled samples standing together at the front of the array.
            for (int i = 0; i < count; ++i)
                samples[i].m_fDistance /= sum;
        }
        if (count != 0)
            return count;
    }
    int answered = 0;
    for (int i = 0; i < kNumLightingEnvironments; ++i)
    {
        if (!trees[i] || trees[i]->m_probes.GetSize() == 0)
            continue;
        trees[i]->GetClosestIBLProbe(position, i, samples);
        // A lone probe takes the full weight, whatever its distance.
        samples[0].m_fDistance = 1.0f;
        answered = 1;
    }
    return answered;
}

bool eWorld::PassesMasks(const eDrawContext& dc, const eGeom& geom)
{
    const eGeom::eGeomDrawState& ds = geom.GetGeomDrawState();
    // Both masks must share a bit with the geom's flags, unless kRenderCullAll lets everything
    // through.
    return ((ds.m_nCullFlags & dc.GetGeomCullFlags()) && (ds.m_nGeomFlags & dc.GetGeomMaskFlags())) ||
           (dc.GetRenderFlags() & kRenderCullAll);
}

void eWorld::CullObjects(const eGeom* head, eDrawContext& dc, const eCamera& camera, uint32_t cullId,
                         const eViewport& viewport, const mFrustum& frustum)
{
    if (!head)
        return;
    const eGeom* g = head;
    do
    {
        const eGeom::eGeomDrawState& ds = g->GetGeomDrawState();
        const mSphere& sphere = ds.GetWorldVisVolume();
        unsigned clip = 0;
        // The tests run from cheap to costly, and clip is set on the way: 0 means outside the
        // frustum, and any other value is handed on to the geom's own cull.
        if (PassesMasks(dc, *g) && sphere.radius > 0.0f && (clip = frustum.Clip(sphere, 0x40)) != 0 &&
            dc.IsOccluded(camera, mOCS::Identity(), sphere) != 0)
            g->Cull(dc, camera, cullId, viewport, frustum, clip, 1);
        g = ds.m_pWorldNext;
    } while (g && g != head);
}

namespace
{
// The geoms the renderer configuration culls itself: the sun of a type and
// the decal system.
void CullConfigGeom(const eGeom* geom, eDrawContext& dc, const eCamera& camera, uint32_t cullId,
                    const eViewport& viewport, const mFrustum& frustum)
{
    // These geoms skip the mask, frustum and occlusion tests that CullObjects makes and start with
    // clip flags 0x40 and occlusion state 1.
    if (geom)
        geom->Cull(dc, camera, cullId, viewport, frustum, 0x40, 1);
}
} // namespace

// Collects what the camera sees: rooms first, then geoms outside all rooms, then the sun, sky,
// effects and decals. The room walk starts at the room holding the eye and goes through portals;
// without such a room, or when portals are ignored, the room trees are culled directly.
void eWorld::Cull(eDrawContext& dc, const eCamera& camera, const eViewport& viewport, const mFrustum& frustum,
                  const mVec3& eye, bool ignorePortals) const
{
    const uint32_t cullId = GetNewCullId();
    eRoom* start = camera.GetRoom();
    // The camera's own room is used only if it has a hull, holds the eye and still resolves.
    // Otherwise the search goes through the snapshot, the same sets that are culled below.
    if (!(start && start->m_pHull && start->ContainsPoint(eye) && cHandleT<eRoom>(start).Get() == start))
        start = GetRoomFromPos(nullptr, eye, true);

    if (start && !ignorePortals)
    {
        start->CullPortals(dc, camera, cullId, frustum, eye, viewport, cHandleT<ePortal>(), cHandleT<eRoom>());
    }
    else
    {
        for (const eRoomSet* set : m_roomSetSnapshot)
        {
            if (set)
                set->m_roomTree.Cull(dc, camera, cullId, viewport, frustum, eye, ignorePortals);
        }
    }
    // From inside a room the outside geoms matter only when the outside is visible, so this check
    // comes after the room walk.
    if (!start || dc.IsOutsideVisible() || ignorePortals)
        CullObjects(m_pGeomRing, dc, camera, cullId, viewport, frustum);

    const uint32_t cullType = camera.GetCullType();
    if ((cullType & 0x1) && (dc.GetRenderFlags() & kRenderNavMeshDebug) && !(cullType & 0x18))
        eNavMesh::DrawDebugView(dc, camera, frustum);

    const eRendererConfig* config = eRendererConfig::Get();
    if (cullType & 0x7)
    {
        // The sun of the camera's own type, when the configuration has one.
        const int sunType = camera.GetSunType();
        // Sun types 1 to 3 map to array slots 0 to 2; any other type has no sun. With the eye in
        // no room, the sun needs no visibility mark.
        if (config && sunType >= 1 && sunType <= 3 && camera.GetSunIntensity() > 0.0f &&
            (dc.IsSunVisible() || !start))
            CullConfigGeom(config->m_pSunLights[sunType - 1], dc, camera, cullId, viewport, frustum);
        const cObject* skyObject = camera.GetSky().Get();
        if (skyObject && skyObject->IsA(eSky::Type()) && dc.IsOutsideVisible())
        {
            if (const eGeom* skyGeom = static_cast<const eSky*>(skyObject)->GetSkyGeom())
                skyGeom->Cull(dc, camera, cullId, viewport, frustum, 0x40, 1);
        }
        if ((dc.GetRenderFlags() & kRenderCameraEffects) && (cullType & 0x1))
            camera.GetEffects().AddDrawInfos(dc, camera);
    }
    if ((cullType & 0x5) && config)
        CullConfigGeom(config->GetDecalSystem(), dc, camera, cullId, viewport, frustum);
    if (cullType & 0x1)
        eEnvironmentMapCache::Cull(dc, camera);
    // Both marks are cleared at the end so that they do not carry over into the next cull with
    // this context.
    dc.SetOutsideVisible(false);
    dc.SetSunVisible(false);
}

// Culls room geometry in all snapshot sets with no portal walk and no starting room, and leaves
// out the world's ring, sun and sky.
void eWorld::CullRoomGeometry(eDrawContext& dc, const eCamera& camera, const eViewport& viewport,
                              const mFrustum& frustum) const
{
    const uint32_t cullId = GetNewCullId();
    for (const eRoomSet* set : m_roomSetSnapshot)
    {
        if (set)
            set->m_roomTree.CullRoomGeometry(dc, camera, cullId, viewport, frustum);
    }
}
