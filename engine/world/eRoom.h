#pragma once
// A room: one cell of level space in a room set. It has a frame, a box and a
// hull for point location (the hull's empty region is the room's inside),
// the portals on its boundary with, for each, the side of the portal's plane
// the room lies on and which other portals can be seen through it, its room
// geometry (made from its geom template), lists of materials, collision
// masks and surface properties stored with it, fluid volumes, audio data,
// an environment map, and the geoms and volumes the world filed in it.
//
// Stored rooms are checked when read: the visibility rows, the side bytes
// and the old portal masks must match the portal count, and the hull and
// fluid trees pass their own checks. A room whose block fails is left empty
// (no portals, hull or geometry) rather than half read.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "core/cHandle.h"
#include "core/cHandlePairT.h"
#include "core/cObject.h"
#include "core/cRelaxed.h"
#include "core/cSubHandleT.h"
#include "engine/world/eVisibleGeomAABBObject.h"
#include "math/mBox.h"
#include "math/mOCS.h"
#include "math/mSphere.h"

#include <cstdint>

class eBspTree;
class eCamera;
class eDrawContext;
class eViewport;
struct mFrustum;
class eCollisionMask;
class eEnvironmentMap;
class eFluidVolume;
class eGeom;
class eGeomTemplate;
class eMaterial;
class ePortal;
class eRoomData;
class eRoomGeom;
class eRoomSet;
class eSurfaceProperty;
class eSurfacePropertyTable;
class eVolume;
class eWorld;
struct eRoomListNode;

class alignas(16) eRoom : public cObject
{
    C_REFLECTED_CLASS(eRoom, cObject)
public:
    static constexpr unsigned kVersion = 10;
    static constexpr uint32_t kFlagEnclosed = 0x1;
    // Old portal masks give visibility for the first 15 portals; bit 15 is
    // the side.
    static constexpr int kOldMaskPortals = 15;

    explicit eRoom(cBase* owner = nullptr);
    // A room in a world leaves it; then its geometry, tree, data and arrays
    // go.
    ~eRoom() override;

    // One block of version 1 to 10. A room in a world leaves it, is read
    // and put back with its portals connected again.
    bool Read(cFile& file, cMemPool* pool) override;
    // Makes or refreshes the room geometry from the template, places it by
    // the frame, and makes the hull geometry and the room data when
    // missing.
    void Reset(cMemPool* pool, bool dirty) override;
    // Deletes the room geometry (taking it out of its world first), the
    // hull and the hull geometry.
    void Free();
    // The stored fields of another room. The copy owns copies of the hull,
    // fluid volumes and room data; its room geometry and hull geometry are
    // made by its own Reset; it is in no world and has no geoms or volumes
    // filed in it (its visible-geom tree is empty).
    void AssignCopy(const cBase* source) override;
    // The cObject references, then portals, materials, collision masks,
    // surface-property tables, the geom template and the room data.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Connects the portals, stores world and set, and registers the room
    // geometry with the world and with physics.
    void AddToWorld(eWorld* world, const eRoomSet* set);
    // Hands the room's geoms and volumes back to the world, takes the room
    // geometry out of physics, runs the world's hand-over, and disconnects
    // the portals.
    void RemoveFromWorld(eWorld* world);
    // Every geom filed here is moved to the world's own lists at its next
    // copy; every volume is taken out of its rooms and, when it files,
    // linked into the world's ring.
    void MoveIntoWorld();
    // A portal of this room was connected to a room on its other side: the
    // geoms and volumes filed here that reach the portal are filed again.
    void UpdateRoomGeoms(cHandleT<ePortal> portal);

    // The room lists. A flood lists the object in this room and, through
    // every portal its sphere reaches, in the rooms beyond, once per cull
    // id; count grows by one per room and the flood stops once it passes
    // the limit (8 rooms for geoms, 4 for volumes) or a node cannot be had
    // (count is then set to the limit).
    void BuildRoomGeomList(uint32_t cullId, eGeom* geom, const mSphere& sphere, const eRoom* source, int& count);
    void BuildRoomVolumeList(uint32_t cullId, eVolume* volume, const mSphere& sphere, const eRoom* source,
                             int& count);
    // Takes the object out of every room it is listed in.
    static void ClearRoomGeomList(eGeom* geom);
    static void ClearRoomVolumeList(eVolume* volume);
    static void RemoveGeom(eGeom* geom) { ClearRoomGeomList(geom); }

    // The point lies in the box (bounds included) and in the hull's empty
    // region; a room without a hull contains no point.
    bool ContainsPoint(const mVec3& p) const;
    // The point lies in one of the room's fluid volumes, or in a dynamic
    // fluid filed in the room.
    bool IsPointInFluidVolume(const mVec3& p) const;

    // Takes the map unless the room's own map is still loaded.
    void AddEnvironmentMap(cHandleT<eEnvironmentMap> map);
    // Drops the map when it is the room's.
    void RemoveEnvironmentMap(cHandleT<eEnvironmentMap> map);

    // Culling. A walk enters rooms through portals, narrowing the frustum
    // and the screen rectangle at each; a room on the walk's path is never
    // entered again, and a path holds at most kMaxPortalDepth rooms.
    static constexpr int kMaxPortalDepth = 64;
    void CullPortals(eDrawContext& dc, const eCamera& camera, uint32_t cullId, const mFrustum& frustum,
                     const mVec3& eye, const eViewport& viewport, cHandleT<ePortal> entryPortal,
                     cHandleT<eRoom> sourceRoom, int depth = 0);
    // The room's geoms, its room geometry, and once per cull the sun and
    // outside tests and its environment map.
    void Cull(eDrawContext& dc, const eCamera& camera, uint32_t cullId, const eViewport& viewport,
              const mFrustum& frustum, bool unused);
    // The geoms filed in the room, each once per cull id.
    void CullObjects(eDrawContext& dc, const eCamera& camera, uint32_t cullId, const eViewport& viewport,
                     const mFrustum& frustum);
    // Whether the sun shines into the room: at once for a room that is not
    // enclosed; else through the portals the sun direction passes, into
    // rooms beyond along the prism over each portal.
    bool CanSeeOutside(const eCamera& camera, int depth = 0);
    bool CanSeeOutside(const eCamera& camera, const eViewport& viewport, const mFrustum& prism, int depth = 0);

    bool IsEnclosed() const { return (m_nFlags & kFlagEnclosed) != 0; }
    int GetNumPortals() const { return m_portals.GetSize(); }
    // The side byte of portal i: 1 when the room is the portal's back room.
    bool IsBackOf(int portal) const { return m_sides[portal] == 1; }
    eRoomListNode* GetGeomNodes() const { return m_pGeomNodes; }
    eRoomListNode* GetVolumeNodes() const { return m_pVolumeNodes; }
    eWorld* GetWorld() const { return m_pWorld; }
    eRoomSet* GetRoomSet() const { return m_pRoomSet; }

    mOCS m_frame = mOCS::Identity();
    uint32_t m_nFlags = 0;
    mBox m_bounds;
    eRoomGeom* m_pHullGeom = nullptr;
    eBspTree* m_pHull = nullptr;
    cArray<cHandleT<ePortal>> m_portals;
    cArray<cArray<uint8_t>> m_visibility;
    cArray<uint8_t> m_sides;
    cBaseArrayT<eFluidVolume> m_fluidVolumes;
    cArray<cHandleT<eMaterial>> m_materials;
    cArray<cHandleT<eCollisionMask>> m_collisionMasks;
    cArray<cHandlePairT<eSurfacePropertyTable, cSubHandleT<eSurfaceProperty>>> m_surfaceProperties;
    cBasePtrT<eRoomData> m_roomData;
    cHandleT<eEnvironmentMap> m_environmentMap;
    cHandleT<eGeomTemplate> m_geomTemplate;
    eGeom* m_pRoomGeom = nullptr;
    // Cull and flood state. The last visit id is written by room floods on
    // the main thread and by culls on the render thread.
    cRelaxed<uint32_t> m_nLastVisitId = 0;
    // Written by culls only (one at a time).
    uint8_t m_bOnStack = 0;
    uint8_t m_bVisiting = 0;
    int32_t m_nRectIndex = -1;
    eRoomSet* m_pRoomSet = nullptr;
    eWorld* m_pWorld = nullptr;
    eRoomListNode* m_pGeomNodes = nullptr;
    eRoomListNode* m_pVolumeNodes = nullptr;
    eVisibleGeomAABBTree m_visibleGeomTree;

private:
    // Reads the fields after the cObject part; false when the data ends or
    // a check fails.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // Empties every stored field (after a failed read).
    void ClearFields();
    // The sun's walk from an enclosed room: look(portal, side, sun
    // direction, room beyond) for each active portal the sun shines
    // through into a room not being visited, until one answers true.
    template <class Look>
    bool WalkSunPortals(const eCamera& camera, int depth, Look look);
    void RegisterRoomGeometry(eWorld* world);
    // The start of a flood in this room: false when the room was visited
    // with this id or the count has reached the limit; otherwise a node
    // links the object into both rings (false, count at the limit, when
    // none can be had) and the count grows.
    bool JoinRoomList(uint32_t cullId, void* object, eRoomListNode*& roomRing, eRoomListNode*& objectRing, int& count,
                      int limit);
};
