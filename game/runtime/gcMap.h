#pragma once
// The running level ("Maps", "map"): exactly one runs at a time
// (gcMap::s_pMap). So far the running map, the entity that scripts name as
// the map's own, its region preset, flag word and instance id, the lists of
// what loads with the next map, and what the background loader and the game
// loop call: loading (the map's own file and its queued objects) and the
// hand-over. The world, regions, events and the frame come with the map.
#include "core/cGUID.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcRegionBase.h"
#include "game/runtime/gcRegionSetGroup.h"

#include <cstdint>

class cType;
class gcEntity;
class gcRegion;

class gcMap : public gcRegionBase
{
    C_REFLECTED_CLASS(gcMap, gcRegionBase)
public:
    // Flag bits (GetMapFlags).
    static constexpr uint32_t kFlagExiting = 0x2;
    static constexpr uint32_t kFlagRegionStreaming = 0x4;
    static constexpr uint32_t kFlagCinematicLoading = 0x8;
    static constexpr uint32_t kFlagLoading = 0x100;
    static constexpr uint32_t kFlagFastForward = 0x10000;
    static constexpr uint32_t kFlagObjectLoading = 0x20000;
    static constexpr uint32_t kFlagObjectDeleting = 0x80000;
    static constexpr uint32_t kFlagObjectDeletingGroup = 0x100000;

    // One object to load into the running map: its type and GUID, the mark
    // it and what it references get, and the object once loaded (null until
    // then, or when it failed).
    struct cObjectLoad
    {
        const cType* type = nullptr;
        cObject* object = nullptr;
        cGUID guid;
        uint32_t mark = 0;
    };
    static constexpr int kMaxObjectLoads = 100;

    // The new map is the running one, with region preset 0.
    explicit gcMap(cBase* owner = nullptr);
    // The new map is the running one; it is being loaded (flag 0x100).
    gcMap(cBase* owner, gcConfig::gcMapRegionPreset preset);
    // A map that is the running one leaves no running map behind.
    ~gcMap() override;

    // The factory part and the map entity of a map source.
    void AssignCopy(const cBase* source) override;
    // The map's own block, a factory part for now.
    bool Read(cFile& file, cMemPool* pool) override { return cFactory::Read(file, pool); }
    // The region preset.
    unsigned GetUserData() const override { return static_cast<unsigned>(m_nRegionPreset); }

    // On the loader thread: the map's own file, then the objects queued for
    // it. The initial regions load with the regions. False when the map's
    // file fails to load.
    bool Load(bool withRegions);
    // Loads the map behind its loading screen (the loader's wait loop) and
    // takes it from the loader: its instance id is set and it is no longer
    // being loaded. Null for a zero GUID or when no map came back.
    static gcMap* LoadBackground(const cGUID& map, const cGUID& loadingScreen, unsigned instanceId);
    // Runs the map's frames until it ends; returns at once until the map
    // frame exists.
    void Run() {}

    // On the loader thread: a region made in the pool of a slot (0 or 1),
    // placed in the slot when place is set; null when it could not be
    // loaded. Regions come with the region slots: until then none loads.
    gcRegion* LoadRegion(const cGUID&, int, bool) { return nullptr; }
    // The pool of a region slot; null until the region slots exist.
    cMemPool* GetRegionPool(int) const { return nullptr; }

    // The handlers that drive the map's pending loads; nothing is pending
    // before regions, streamed cinematics and objects loaded during play
    // exist.
    void HandleStreamedCinematicLoading() {}
    void HandleSingleRegionLoading() {}
    void HandleMultiRegionLoading(bool) {}
    void HandleObjectLoading() {}

    // Stores the state of a region base that leaves the world. Region
    // states are not kept yet: nothing is stored.
    void CaptureRegionState(gcRegionBase*) {}
    // Drops the stored state of a region. No region has a stored state
    // until region states are kept, so there is nothing to drop.
    void ClearRegionState(const cGUID&) {}

    // Region slots and region sets.
    static constexpr int kNumRegionSlots = 2;
    // The region in a slot (0 or 1); null when the slot is empty or out of
    // range.
    gcRegion* GetLoadedRegion(int slot) const;
    // The GUIDs of the regions in slots 0 and 1, zero for an empty slot.
    void GetLoadedRegions(cGUID* out) const;
    // A region being deleted leaves the slot that holds it.
    void ForgetRegion(const gcRegion* region);
    // The first set with the id: its group and its index in that group.
    // False when no group holds one.
    bool FindRegionSet(uint32_t id, int* group, int* set) const;
    // The first set each of whose two regions is one of the two GUIDs (in
    // either order; a zero GUID in the set matches only a zero GUID).
    bool FindRegionSet(const cGUID* regions, int* group, int* set) const;
    // The set at the indices; null when either is out of range or the entry
    // is null.
    gcRegionSet* GetRegionSet(int group, int set) const;
    cBaseArrayT<gcRegionSetGroup>& GetRegionSetGroups() { return m_regionSetGroups; }
    const cBaseArrayT<gcRegionSetGroup>& GetRegionSetGroups() const { return m_regionSetGroups; }

    gcConfig::gcMapRegionPreset GetRegionPreset() const { return m_nRegionPreset; }
    uint32_t GetMapFlags() const { return m_nFlags; }
    void SetMapFlags(uint32_t flags) { m_nFlags = flags; }
    unsigned GetInstanceId() const { return m_nInstanceId; }
    void SetInstanceId(unsigned id) { m_nInstanceId = id; }

    // The map's own entity; null when none.
    cHandleT<gcEntity> GetEntity() const { return m_entity; }
    void SetEntity(cHandleT<gcEntity> entity) { m_entity = entity; }

    // The running map; null between maps.
    static gcMap* s_pMap;
    // The objects queued to load with the next map.
    static cObjectLoad s_objectsToLoad[kMaxObjectLoads];
    static int s_nObjectsToLoad;
    // The regions the next map starts with, or else its region set (group
    // and set index, -1 for none).
    static cGUID s_initialRegionsToLoad[2];
    static int s_nInitialRegionSetGroup;
    static int s_nInitialRegionSetIndex;

private:
    cHandleT<gcEntity> m_entity;
    gcRegion* m_pRegions[kNumRegionSlots] = {};
    cBaseArrayT<gcRegionSetGroup> m_regionSetGroups;
    gcConfig::gcMapRegionPreset m_nRegionPreset = gcConfig::kRegionPreset0;
    uint32_t m_nFlags = kFlagLoading;
    unsigned m_nInstanceId = 0;
};
