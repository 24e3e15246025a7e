#pragma once
// The spatial model of the running map: the room sets its regions added,
// the scene objects and volumes that lie in no room, the world-wide trees of
// visible geometry and of occluders, and the two rings of geoms whose state
// changed or whose transform must be recomputed. One world per map.
//
// The update side adds room sets to up to three slots; the draw side sees
// them through a snapshot of the slots that CleanGeomStateChangedList brings
// up to date at the frame hand-over. Rooms, geoms and volumes remember the
// cull id of their last visit, so each pass visits each at most once; ids
// are taken under s_cullIdLock and are never 0.
#include "core/cHandle.h"
#include "core/cLock.h"
#include "engine/world/eOcclusionAABBObject.h"
#include "engine/world/eRoom.h"
#include "engine/world/eVisibleGeomAABBObject.h"
#include "math/mSphere.h"
#include "math/mVec3.h"

#include <cstdint>

class eCamera;
class eDrawContext;
class eGeom;
class eMeshInstanceDataManager;
class eRoomSet;
class eViewport;
struct eIBLProbeSample;
struct mFrustum;
class eVolume;
class eVolumeQuery;
class cBase;

class eWorld
{
public:
    static constexpr int kNumRoomSets = 3;
    // A geom listed in this many rooms, or a volume in this many, is filed
    // in the world's own lists instead.
    static constexpr int kMaxGeomRooms = 8;
    static constexpr int kMaxVolumeRooms = 4;
    // The room-list sphere of a geom is its world sphere padded by this.
    static constexpr float kRoomListPadding = 2.0f;
    // Render flags of the draw context the cull reads.
    static constexpr unsigned kRenderCameraEffects = 0x800;
    static constexpr unsigned kRenderCullAll = 0x2000;
    static constexpr unsigned kRenderNavMeshDebug = 0x20000;

    eWorld() = default;
    // Frees the nodes and map entries of both trees; touches no geom, volume
    // or room set.
    ~eWorld() = default;
    eWorld(const eWorld&) = delete;
    eWorld& operator=(const eWorld&) = delete;

    // A fresh cull id: the next value, 1 after the largest.
    static uint32_t GetNewCullId();

    // Files a drawable geom (with a sphere of radius >= 0) in the world's
    // own ring and visible-geom tree; a geom already there is re-filed.
    void AddGeom(eGeom* geom, const mSphere& sphere);
    // Takes a geom out of the world's own ring and tree.
    void RemoveGeom(eGeom* geom);
    // Files a geom after it moved: into the rooms its padded sphere reaches
    // through portals from the room of its position, or into the world's
    // own lists.
    void UpdateGeomLocation(eGeom* geom);
    // Files a volume after it moved or changed, as geoms are filed.
    void UpdateVolumeLocation(eVolume* volume);
    // Asks every geom and volume of the world's own lists to find its room
    // again, after room sets came or went.
    void MoveIntoRooms();

    // The room that contains the point: the hint when it still does, else
    // the first room found by the room sets' trees (of the snapshot when
    // useSnapshot is set); null outside every room.
    eRoom* GetRoomFromPos(const eRoom* hint, const mVec3& point, bool useSnapshot) const;

    // The point lies in a fluid volume of its room (false outside every
    // room).
    bool IsPointInFluidVolume(const eRoom* hint, const mVec3& point) const;
    // Reports to the query every volume its segment touches: the query's
    // only volume when it names one, else the world's own volumes and those
    // filed in the rooms of every room set.
    void QueryVolumes(eVolumeQuery* query, const cBase* querier) const;

    // Lighting environments: up to three live ones; a live one already held
    // or a fourth is ignored, a stale slot is reused. The loader thread adds
    // them while it reads a region as other threads read them: the slots are
    // read and written under their own lock.
    static constexpr int kNumLightingEnvironments = 3;
    void AddLightingEnvironment(cHandleT<eMeshInstanceDataManager> environment);
    cHandleT<eMeshInstanceDataManager> GetLightingEnvironment(int slot) const
    {
        cLockRef hold(m_lightingLock, true);
        return m_lightingEnvironments[slot];
    }
    // Fills up to seven samples (eIBLProbeSample::kMaxSamples) with weights
    // summing to 1 from the probes near the position, searching farther
    // twice; failing that the nearest probe of each environment with weight
    // 1. Answers how many samples carry a weight.
    int GetIBLSamples(const mVec3& position, eIBLProbeSample* samples) const;

    // Culls one view: through the portals from the room of the eye (or the
    // room trees when there is none or portals are ignored), the world's own
    // geoms when outside is seen, then the sun, sky, camera effects, decals
    // and environment-map faces the camera's cull type asks for.
    void Cull(eDrawContext& dc, const eCamera& camera, const eViewport& viewport, const mFrustum& frustum,
              const mVec3& eye, bool ignorePortals) const;
    // Culls a ring of the world's own geoms from its head.
    static void CullObjects(const eGeom* head, eDrawContext& dc, const eCamera& camera, uint32_t cullId,
                            const eViewport& viewport, const mFrustum& frustum);
    // Culls the hulls of the enclosed rooms (sun shadow views).
    void CullRoomGeometry(eDrawContext& dc, const eCamera& camera, const eViewport& viewport,
                          const mFrustum& frustum) const;
    // The geom's cull groups share a bit with the context's cull flags and
    // its draw flags with the mask flags, or the context culls everything.
    static bool PassesMasks(const eDrawContext& dc, const eGeom& geom);

    // The test of one volume for a query: once per cull id (the volume's
    // stamp), when the type masks share a bit, the volume has no query
    // object or the querier as one, a radius above 0 and a sphere that meets
    // the query's segment sphere; then the volume classifies itself.
    static void TestVolume(uint32_t cullId, eVolumeQuery* query, const cBase* querier, eVolume* volume);

    // The frame hand-over: the snapshot follows the slots, then every geom
    // whose state changed copies it to its draw state.
    void CleanGeomStateChangedList();
    // Brings every transform in the needs-update ring up to date.
    void CleanGeomNeedsUpdateList();
    void RemoveFromGeomNeedsUpdateList(eGeom* geom);

    eOcclusionAABBTree& GetOcclusionTree() { return m_occluderTree; }
    eVisibleGeomAABBTree& GetVisibleGeomTree() { return m_visibleGeomTree; }

    // Room-set slots: a set takes the first free one (false when all three
    // are taken) and gives back the first that holds it.
    bool TakeRoomSetSlot(eRoomSet* set);
    void LeaveRoomSetSlot(const eRoomSet* set);
    eRoomSet* GetRoomSet(int slot) const { return m_roomSets[slot]; }
    eRoomSet* GetRoomSetSnapshot(int slot) const { return m_roomSetSnapshot[slot]; }

    // The ring of active volumes outside all rooms (at the tail; a volume
    // already linked is left alone).
    void LinkVolume(eVolume* volume);
    void UnlinkVolume(eVolume* volume);

    eGeom* GetGeomRing() const { return m_pGeomRing; }
    eVolume* GetVolumeRing() const { return m_pVolumeRing; }
    eGeom* GetStateChangedList() const { return m_pStateChangedList; }
    eGeom* GetNeedsUpdateList() const { return m_pNeedsUpdateList; }

    static uint32_t s_nCullId;
    static cLock s_cullIdLock;

private:
    friend class eGeom;

    // Lists a geom in the rooms its room-list sphere reaches from room;
    // false (lists cleared) when it reaches too many or a node cannot be
    // had.
    bool BuildGeomLists(eGeom* geom, eRoom* room);
    bool BuildVolumeLists(eVolume* volume, eRoom* room);

    eGeom* m_pGeomRing = nullptr;
    eVolume* m_pVolumeRing = nullptr;
    eVisibleGeomAABBTree m_visibleGeomTree;
    eGeom* m_pStateChangedList = nullptr;
    eGeom* m_pNeedsUpdateList = nullptr;
    eRoomSet* m_roomSets[kNumRoomSets] = {};
    eRoomSet* m_roomSetSnapshot[kNumRoomSets] = {};
    cHandleT<eMeshInstanceDataManager> m_lightingEnvironments[kNumLightingEnvironments];
    cLock m_lightingLock;
    eOcclusionAABBTree m_occluderTree;
};
