#pragma once
// The common base of the map and its regions: a factory that owns, in its
// groups, the world content of its part of the world, and holds a few
// world-level objects of its own: a room set, a baked-lighting manager, a
// navigation mesh and the streamed-cinematic configurations of its part of
// the game. Only its subclasses can be copied.
#include "core/cBaseArray.h"
#include "core/cFactory.h"
#include "core/cHandle.h"
#include "game/camera/gcStreamedCinematicConfigGroup.h"
#include "game/save/gcReplicationVisitor.h"

#include <cstdint>

class eMeshInstanceDataManager;
class eNavMesh;
class ePhysics;
class eRoomSet;
class eWorld;

class gcRegionBase : public cFactory
{
    C_REFLECTED_CLASS(gcRegionBase, cFactory)
public:
    // World flag: the content is in the world.
    static constexpr uint32_t kInWorld = 0x1;

    // Geometry that enters or leaves the world with a region wakes no
    // sleeping body: the physics' wake-box suppression count is raised for
    // the guard's scope (nothing without physics).
    class cWakeBoxSuppression
    {
    public:
        cWakeBoxSuppression();
        ~cWakeBoxSuppression();
        cWakeBoxSuppression(const cWakeBoxSuppression&) = delete;
        cWakeBoxSuppression& operator=(const cWakeBoxSuppression&) = delete;

    private:
        ePhysics* m_pPhysics;
    };

    // Becomes the factory of its own pool and makes its navigation mesh
    // there.
    explicit gcRegionBase(cBase* owner = nullptr);
    // Deletes the navigation mesh and the streamed-cinematic groups.
    ~gcRegionBase() override;

    void AssignCopy(const cBase* source) override = 0;
    // A block of versions 3 to 11 (see the .cpp). Another version is skipped;
    // false then and when the factory part, the groups or the data fail.
    bool Read(cFile& file, cMemPool* pool) override;
    // Binds the baked lighting of the room set's room geometry: each room
    // whose geometry is a static model of a mesh baked per instance takes
    // the manager's record of the room and mesh (the empty reference
    // without a manager), and the record is marked used. Then the manager
    // drops what nothing claimed, and the navigation mesh is reset.
    void Reset(cMemPool* pool, bool) override;
    // The factory part, the streamed-cinematic groups, the room set and the
    // baked-lighting manager.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // The baked-lighting manager when it resolves.
    // The baked-lighting manager, then the loaded streamed cinematics whose
    // configuration this owns.
    void GetChildFactories(cFactory** out, int& count) override;
    // Appends each loaded streamed cinematic of the two slots whose nearest
    // factory owner is this.
    void AddLoadedStreamedCinematics(cFactory** out, int& count) const;

    // Puts the content into its world, in this order: the room set, static
    // instances, light instances, static prefab instances, environment maps,
    // the navigation mesh, entities, the other prefab instances, trigger
    // volumes. Then either the stored state is read back or everything is
    // created: entities, prefab instances, triggers switched to their start
    // state, timers that start with their region. False when it is in the
    // world already.
    virtual bool AddToWorld();
    // Takes the content out of its world, its state captured first while
    // all is in: entities destroyed, the timers of its pool stopped and
    // unlisted, triggers off, the navigation mesh, prefab instances, light
    // and static instances, the room set; the world's pending geometry
    // changes are applied before the memory can go. False when it is not in
    // the world.
    virtual bool RemoveFromWorld();

    // Writes or reads the replicated state, in this order: the entities
    // (not in network operations), the light instances under script
    // control, then three groups: each trigger's active bit; the room set's
    // portal count (8 bits, at most kMaxReplicatedPortals) and each
    // portal's active bit; each timer's running bit, duration and elapsed
    // time (the elapsed time outside the group's change checksum). A
    // stream that names more portals than the room set has is read to its
    // end, the extra bits dropped.
    virtual void Replicate(gcReplicationVisitor* visitor);
    // The state kept while the object is out of the world: its Replicate.
    virtual void MemCardReplicate(gcReplicationVisitor& visitor) { Replicate(&visitor); }

    static constexpr int kMaxReplicatedPortals = 255;
    // Update interval of the region's replication groups.
    static constexpr int kReplicationInterval = 30;
    enum eReplicationGroup : int
    {
        kTriggerGroup,
        kPortalGroup,
        kTimerGroup,
        kNumReplicationGroups
    };
    gcReplicationGroup& GetReplicationGroup(eReplicationGroup group) { return m_replicationGroups[group]; }

    cHandleT<eMeshInstanceDataManager> GetInstanceData() const { return m_instanceData; }
    cHandleT<eRoomSet> GetRoomSet() const { return m_roomSet; }
    void SetRoomSet(cHandleT<eRoomSet> roomSet) { m_roomSet = roomSet; }
    eNavMesh* GetNavMesh() const { return m_pNavMesh; }
    eWorld* GetWorld() const { return m_pWorld; }
    void SetWorld(eWorld* world) { m_pWorld = world; }
    uint32_t GetWorldFlags() const { return m_nWorldFlags; }
    bool IsInWorld() const { return (m_nWorldFlags & kInWorld) != 0; }
    const cBaseArrayT<gcStreamedCinematicConfigGroup>& GetStreamedCinematicGroups() const
    {
        return m_streamedCinematicGroups;
    }
    cBaseArrayT<gcStreamedCinematicConfigGroup>& GetStreamedCinematicGroups() { return m_streamedCinematicGroups; }

protected:
    uint32_t m_nWorldFlags = 0;
    eWorld* m_pWorld = nullptr;
    cHandleT<eRoomSet> m_roomSet;
    eNavMesh* m_pNavMesh = nullptr;
    cHandleT<eMeshInstanceDataManager> m_instanceData;
    cBaseArrayT<gcStreamedCinematicConfigGroup> m_streamedCinematicGroups;
    gcReplicationGroup m_replicationGroups[kNumReplicationGroups];

private:
    // Reads back the running map's stored state of this object; false when
    // there is none.
    bool RestoreStoredState();
    void ReplicateTriggers(gcReplicationVisitor& visitor);
    void ReplicatePortals(gcReplicationVisitor& visitor);
    void ReplicateTimers(gcReplicationVisitor& visitor);
    bool ReadStreamedCinematics(cReadBlock& block, unsigned version);
};
