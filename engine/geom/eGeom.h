#pragma once
// The base of everything placed in a world and drawn or collided with.
//
// Every geom holds two copies of its state. The update state is written by
// the main thread during the game update; the draw state is what culling and
// drawing read, possibly on the render thread while the next update runs.
// CopyUpdateToDrawState copies the one into the other at the frame hand-over
// and at the same moment applies every deferred change of the geom's place
// in the world, so a change made during the update never disturbs the frame
// being drawn.
//
// The world keeps two rings of geoms with one head each: the state-changed
// ring (geoms whose draw state must be refreshed at the next hand-over) and
// the needs-update ring (geoms whose transform must be recomputed before the
// world is queried). The draw state also carries the world's filing of the
// geom: its links in the world's ring of geoms outside all rooms, the room it
// was filed from, its room-membership nodes and the sphere those were built
// for.
#include "core/cBase.h"
#include "core/cHandle.h"
#include "engine/render/eDrawContext.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mBox.h"
#include "math/mOCS.h"
#include "math/mSphere.h"

#include <cstdint>

class cFile;
class cReadBlock;
class eCamera;
class eCollisionMask;
class eDrawContext;
class eGeomTemplate;
class ePortal;
class eRoom;
class eViewport;
class eWorld;
struct eCollisionInfo;
struct eRoomListNode;
struct mCollideHit;
struct mCollideInfo;
class eContactCollector;
struct mFrustum;
struct mRay;

class eGeom : public cBase
{
    C_REFLECTED_CLASS(eGeom, cBase)
public:
    static constexpr unsigned kVersion = 1;

    // Geom flags.
    static constexpr unsigned kFlagActive = 0x0001;         // takes part in the world (drawn, culled, collided)
    static constexpr unsigned kFlagTransformDirty = 0x0004; // the local-to-world frame must be recomputed
    static constexpr unsigned kFlagViewerCentred = 0x0008;
    static constexpr unsigned kFlagScaleX = 0x0020; // the scale applies on the local x, y, z axis
    static constexpr unsigned kFlagScaleY = 0x0040;
    static constexpr unsigned kFlagScaleZ = 0x0080;
    static constexpr unsigned kFlagScaleAxes = 0x00E0;
    static constexpr unsigned kFlagRefile = 0x0200;       // file anew at the next copy
    static constexpr unsigned kFlagMoveIntoWorld = 0x0400; // leave the rooms for the world's own lists
    static constexpr unsigned kFlagRemove = 0x0800;       // leave the world at the next copy
    static constexpr unsigned kFlagStatic = 0x1000;
    static constexpr unsigned kFlagDynamic = 0x2000;
    static constexpr unsigned kFlagFixedInRoom = 0x4000; // never filed, moved or removed by the copy
    static constexpr unsigned kInitialFlags = kFlagTransformDirty | kFlagScaleAxes;

    class eGeomDrawState
    {
    public:
        const mSphere& GetWorldVisVolume() const { return m_worldVisVolume; }
        bool IsDrawable() const { return (m_nGeomFlags & kFlagActive) != 0; }

        mOCS m_localToWorld = mOCS::Identity();
        mSphere m_worldVisVolume{mVec3::Zero(), 0.0f};
        // The sphere the geom's room lists (or its entry in the world's own
        // tree) were built for; radius -1 when it is filed nowhere.
        mSphere m_roomListSphere{mVec3::Zero(), -1.0f};
        float m_fScale = 1.0f;
        uint16_t m_nGeomFlags = kInitialFlags;
        uint16_t m_nCullFlags = 0;
        // The world's filing of the geom.
        eGeom* m_pWorldNext = nullptr;
        eGeom* m_pWorldPrev = nullptr;
        eRoom* m_pRoom = nullptr;
        eRoomListNode* m_pRoomNodes = nullptr;
        // The cull id of the last cull pass that took the geom.
        mutable uint32_t m_nLastCullId = 0;
    };

    explicit eGeom(cBase* owner = nullptr) : cBase(owner) {}
    // A geom still in a world leaves it at once; a dirty transform is
    // recomputed and the geom leaves the needs-update ring.
    ~eGeom() override;

    // A block of version 1 with no fields.
    bool Read(cFile& file, cMemPool* pool) override;
    // The placement and appearance fields of another geom; never its world,
    // rings or room filing.
    void AssignCopy(const cBase* source) override;

    // Virtual operations, in slot order.
    virtual void SetGeomFlagsOnOff(unsigned on, unsigned off);
    // The box of one of the geom's occluder volumes; the base has none and
    // writes the empty box.
    virtual void GetOccluderVolume(int index, mBox* box) const;
    // The ray (in the frame of the info's shape) against the geom's piece of
    // collision the info names; on a hit fills the point, normal and
    // distance. Only models answer; the base geom never hits.
    virtual bool CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const;
    // The same for a sphere of the radius moving along the ray: the hit
    // holds the sphere's centre at contact, the normal and the distance
    // travelled. Only models answer; the base geom never hits.
    virtual bool CastSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit) const;
    // Files the contacts of the moving spheres (their moves given in the
    // frame of the info's shape) with the piece of collision the info names.
    // Only models have collision; the base geom files nothing.
    virtual bool GetSweptContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                                  const mCollideInfo* moves, eContactCollector* collector) const;
    // Adds the geom's draw records for one cull pass (cull id, viewport,
    // frustum, frustum clip flags, occlusion state).
    virtual void Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport& viewport,
                      const mFrustum& frustum, unsigned clipFlags, unsigned occlusion) const = 0;
    // A cull the geom asked for while it was culled (eDrawContext::AddSubCull),
    // run when its record is drawn: the value and flags it gave, a fresh cull
    // id, and the view's viewport and frustum. The base does nothing.
    virtual void SubCull(eDrawContext& dc, const eCamera& camera, unsigned cullId, int value,
                         const eViewport& viewport, const mFrustum& frustum, unsigned flags) const;
    // Runs before a record of the geom is drawn. The base does nothing.
    virtual void PreDraw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info) const;
    // Draws one record of the geom with the state applied. The base draws
    // nothing (kinds that never draw need not answer).
    virtual void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
                      const eDrawContext::eState& state) const;
    // The surface property of a surface index (of a shape on this geom); the
    // base geom has none (an empty reference).
    virtual eSurfacePropertyRef GetSurfaceProperty(int surface) const;
    // The collision mask of a surface index; the base geom has none.
    virtual cHandleT<eCollisionMask> GetCollisionMask(int surface) const;
    // Whether the geom is carried through the portal by room floods.
    virtual bool ClipPortal(const ePortal*) const { return true; }
    // The frame hand-over: the update state becomes the draw state, and the
    // deferred changes of the geom's place in the world are applied.
    virtual void CopyUpdateToDrawState();
    // Takes a new world frame: the base stores it and marks the transform
    // dirty.
    virtual void ApplyLocalToWorld(const mOCS& frame);
    // Recomputes the world frame (the base only clears the dirty mark), the
    // primary room when the geom is filed, and queues the copy.
    virtual void UpdateLocalToWorld();
    virtual void OnAddedToWorld() {}
    virtual void OnRemovedFromWorld() {}
    virtual void OnAddedToRoom(bool /*wasGlobal*/) {}

    const eGeomDrawState& GetGeomDrawState() const { return m_drawState; }
    eGeomDrawState& GetGeomDrawState() { return m_drawState; }
    // Recomputes a dirty transform first.
    const mOCS& GetLocalToWorld();
    // The update state's frame as it stands.
    const mOCS& GetUpdateLocalToWorld() const { return m_localToWorld; }
    eRoom* GetPrimaryRoom();
    void SetPrimaryRoom(eRoom* room);
    eGeomTemplate* GetTemplate() const { return m_pTemplate; }
    void SetTemplatePointer(eGeomTemplate* t) { m_pTemplate = t; }
    eWorld* GetWorld() const { return m_pWorld; }
    // The owner stores the world when it adds the geom (see AddToWorld).
    void SetWorld(eWorld* world) { m_pWorld = world; }
    unsigned GetGeomFlags() const { return m_nGeomFlags; }
    bool IsActive() const { return (m_nGeomFlags & kFlagActive) != 0; }
    float GetScale() const { return m_fScale; }
    float GetVisRadius() const { return m_localVisVolume.radius * m_fScale; }
    const mSphere& GetLocalVisVolume() const { return m_localVisVolume; }
    unsigned GetCullFlags() const { return m_nCullFlags; }
    void SetCullFlags(unsigned flags) { m_nCullFlags = static_cast<uint16_t>(flags); }
    float GetCollisionRadius() const { return m_fCollisionRadius; }
    void SetCollisionVolume(float radius) { m_fCollisionRadius = radius; }
    void SetVisVolume(const mVec3& centre, float radius);
    void SetVisVolume(const mSphere& sphere) { SetVisVolume(sphere.GetCenter(), sphere.radius); }
    // The scale becomes at least 0.00001; the per-axis bits are replaced.
    void SetScale(float scale, unsigned axisBits);
    // Applies a frame that differs from the update frame.
    void SetLocalToWorld(const mOCS& frame);
    // The update state's world visibility sphere (dirty transform first).
    mSphere GetWorldVisVolume();
    // Takes the template the handle names (null when it does not resolve),
    // leaving and re-entering the world around the change when active; with
    // reset, Reset runs with the pool that holds the geom.
    void SetTemplate(cHandleT<eGeomTemplate> geomTemplate, bool reset);

    // Puts the geom into a world as owners do: stores the world, marks the
    // transform dirty, joins both rings and calls OnAddedToWorld.
    void AddToWorld(eWorld* world);
    // What owners of placed geoms run when they enter a world: AddToWorld
    // when the geom is not in that world yet, then the active flag on. A
    // second run with the same world only turns the flag on.
    void PlaceInWorld(eWorld* world);
    // And when they leave it: the active flag off; a geom in a world is
    // marked to leave it, told so and listed as changed (the world takes
    // it out when it applies the changes).
    void TakeOutOfWorld();

    // The owned geom of a stored slot (type id, 0xFFFFFFFF for none, then
    // its blocks): made or kept as CreateBase does; with a template the
    // geom takes it and reads its blocks, without one its blocks are passed
    // over by their end offset. A stored object that is not of the required
    // class (a geom by default) is passed over and leaves the slot empty.
    static void ReadOwned(cReadBlock& block, cMemPool* pool, cBase* owner, eGeom*& slot,
                          eGeomTemplate* geomTemplate, const cType* required = nullptr);

    void AddToNeedsUpdateList();
    void RemoveFromNeedsUpdateList();
    void AddToStateChangedList();
    void RemoveFromStateChangedList();
    bool IsInStateChangedList() const { return m_pStateChangedNext && m_pStateChangedPrev; }
    bool IsInNeedsUpdateList() const { return m_pNeedsUpdateNext && m_pNeedsUpdatePrev; }
    eGeom* GetStateChangedNext() const { return m_pStateChangedNext; }
    eGeom* GetNeedsUpdateNext() const { return m_pNeedsUpdateNext; }

    // The geom management pool: tree nodes and map entries of the world's
    // visible-geom and occluder trees, and the room-membership nodes. Tree
    // balancing on the render thread and room floods on the main thread
    // allocate from it at once, so its allocator locks.
    static cDynamicMemPool s_geomMgrPool;
    // Gives the pool the configured amount of memory when it has none.
    static bool Initialize();
    static void Uninitialize() {}

protected:
    friend class eWorld;

    eGeom(const eGeom&) = delete;
    // The placement and appearance of another geom: both frames, the
    // visibility sphere, scale, geom and cull flags, the drawn sphere, the
    // template and the collision radius. The world, both rings, the primary
    // room and the world's filing stay this geom's own, so neither geom's
    // rings can be broken by the other leaving them.
    eGeom& operator=(const eGeom& other);

    // The casts and swept contacts of models: handed to the info's shape.
    static bool CastShapeSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit);
    static bool GetShapeSweptContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                                      const mCollideInfo* moves, eContactCollector* collector);

    // Update-state world sphere from a frame (see the .cpp).
    mSphere ComputeWorldVisVolume(const mOCS& frame, bool normalizeRows) const;

    eGeomDrawState m_drawState;

    // Update state.
    mOCS m_localToWorld = mOCS::Identity();
    mSphere m_localVisVolume{mVec3::Zero(), -1.0f};
    float m_fScale = 1.0f;
    uint16_t m_nGeomFlags = kInitialFlags;
    uint16_t m_nCullFlags = 0;
    eRoom* m_pPrimaryRoom = nullptr;
    eGeom* m_pStateChangedNext = nullptr;
    eGeom* m_pStateChangedPrev = nullptr;
    eGeom* m_pNeedsUpdateNext = nullptr;
    eGeom* m_pNeedsUpdatePrev = nullptr;
    eGeomTemplate* m_pTemplate = nullptr;
    eWorld* m_pWorld = nullptr;
    float m_fCollisionRadius = -1.0f;
};
