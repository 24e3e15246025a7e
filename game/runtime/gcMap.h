#pragma once
// The running level ("Maps", "map"): exactly one runs at a time
// (gcMap::s_pMap). A region base of its own (the map's content), it owns the
// world, the map's script events, the region-set groups and two region
// slots, each with the pool its region lives in, the stored states of
// unloaded regions and the flag word that the frame and the loaders share.
//
// Regions stream through the slots: a request (LoadRegionsBackground) queues
// up to two regions, and the frame's handlers bring them in one at a time
// while play goes on (HandleSingleRegionLoading) or both at once behind a
// dialog (HandleMultiRegionLoading); the reading runs on the background
// loader's thread.
#include "core/cArray.h"
#include "core/cGUID.h"
#include "core/cHandle.h"
#include "core/cMemPool.h"
#include "core/cTimeValue.h"
#include "engine/render/eDrawContext.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcRegionBase.h"
#include "game/runtime/gcRegionSetGroup.h"
#include "game/runtime/gcRenderLoop.h"
#include "game/script/gcEvent.h"
#include "math/mVec3.h"
#include "game/save/gcReplicationVisitor.h"
#include "sdk/os/OSTime.h"

#include <cstdint>

class cOutStream;
class cType;
class eEnvironment;
class gcCinematic;
class gcCinematicInstance;
class gcEntity;
class gcRegion;
class gcStreamedCinematicConfig;

class gcMap : public gcRegionBase
{
    C_REFLECTED_CLASS(gcMap, gcRegionBase)
public:
    // Flag bits (GetMapFlags).
    static constexpr uint32_t kFlagRunning = 0x1;
    static constexpr uint32_t kFlagExiting = 0x2;
    static constexpr uint32_t kFlagRegionStreaming = 0x4;
    static constexpr uint32_t kFlagCinematicLoading = 0x8;
    static constexpr uint32_t kFlagMultiRegionLoading = 0x10;
    static constexpr uint32_t kFlagDeferredDialog = 0x20;
    static constexpr uint32_t kFlagPaused = 0x40;
    static constexpr uint32_t kFlagWaitingForNetwork = 0x80;
    static constexpr uint32_t kFlagLoading = 0x100;
    static constexpr uint32_t kFlagCinematicState = 0x200 | 0x400 | 0x1000;
    // A streamed cinematic fills the screen while 0x4000 and 0x1000 are
    // both set, or 0x200000 is.
    static constexpr uint32_t kFlagCinematicPlaying = 0x1000;
    static constexpr uint32_t kFlagFullscreenCinematic = 0x4000;
    // With 0x4000: a full-screen streamed cinematic is loading or playing.
    static constexpr uint32_t kFlagCinematicInProgress = 0x2000;
    static constexpr uint32_t kFlagFullscreenMovie = 0x200000;
    // Streamed cinematics: the pending one still has to load (0x200), has
    // not started (0x400); a full-screen one has started (0x8000); the
    // queued request is full-screen (0x200000).
    static constexpr uint32_t kFlagCinematicToLoad = 0x200;
    static constexpr uint32_t kFlagCinematicNotStarted = 0x400;
    static constexpr uint32_t kFlagFullscreenStarted = 0x8000;
    static constexpr uint32_t kFlagQueuedFullscreen = 0x200000;
    // A streamed cinematic taken from the loader is held back until this
    // many frames have passed since its load began, unless hurried; a
    // full-screen one between sequences is waited for after as many busy
    // frames.
    static constexpr int kStreamedCinematicHoldFrames = 30;
    static constexpr uint32_t kFlagServerLoaded = 0x800;
    static constexpr uint32_t kFlagFastForward = 0x10000;
    static constexpr uint32_t kFlagObjectLoading = 0x20000;
    static constexpr uint32_t kFlagObjectBatch = 0x40000;
    static constexpr uint32_t kFlagObjectDeleting = 0x80000;
    static constexpr uint32_t kFlagObjectDeletingGroup = 0x100000;
    static constexpr uint32_t kFlagStarted = 0x400000;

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
    // Mark of object-load category 0; category 1 is this shifted by one.
    static constexpr uint32_t kObjectLoadMark = 0x40000;
    static constexpr uint32_t kObjectLoadMarks = kObjectLoadMark | (kObjectLoadMark << 1);

    static constexpr unsigned kVersion = 22;
    static constexpr int kNumRegionSlots = 2;
    // The map's region list holds at most this many regions.
    static constexpr int kMaxRegions = 400;
    // Clean mark of the regions: a region in slot s has kRegionMark << (s + 2).
    static constexpr unsigned kRegionMark = 0x100000;
    // A region that failed to stream is posted again after this long.
    static constexpr OSTime kRegionRetryTicks = OSSecondsToTicks(1);

    // The new map is the running one, with region preset 0.
    explicit gcMap(cBase* owner = nullptr);
    // The new map is the running one; it is being loaded (flag 0x100). It
    // names its region pools (memory only under preset 1), makes its world
    // in its own pool and the groups of world content, and, when there is a
    // game, takes the game's map video and audio pools.
    gcMap(cBase* owner, gcConfig::gcMapRegionPreset preset);
    // Empties both slots, deletes the groups and the world; a map that is
    // the running one leaves no running map behind.
    ~gcMap() override;

    // Tests the source's type; copies nothing.
    void AssignCopy(const cBase* source) override;
    // A block of versions 16 to 22 (see the .cpp), then Reset. Another
    // version, or a region-base part that fails, is skipped; false then.
    bool Read(cFile& file, cMemPool* pool) override;
    // With full the region base's reset; then the preset, the state buffer
    // (the configuration's size, its bytes kept) and one state offset per
    // region of the region list, each -1.
    void Reset(cMemPool* pool, bool full) override;
    // Brings the region pools and the region-set groups in line with the
    // preset: only preset 1 keeps groups and gives the pools memory.
    void ResetPreset();
    // The region preset.
    unsigned GetUserData() const override { return static_cast<unsigned>(m_nRegionPreset); }
    // The baked-lighting manager, the map's loaded streamed cinematics, then
    // both region slots (null or not).
    void GetChildFactories(cFactory** out, int& count) override;
    // The factory part, the streamed-cinematic groups, the room set, the
    // baked-lighting manager, the events, the region-set groups, the map
    // entity and the environment.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // What the pool reset deletes of the streamed cinematics and region
    // requests goes; the slots, the entities and the game are told.
    void OnMemPoolReset(const cMemPool* pool, unsigned mark) override;

    // The map's content, then the regions in the slots, into the world
    // (viewports and audio get it). False when the map is in the world
    // already.
    bool AddToWorld() override;
    // Dynamic entities go, the regions and then the map's content leave the
    // world. False when the map is not in the world.
    bool RemoveFromWorld() override;
    // The start of the map's play: gravity, the world, the cameras'
    // environment, the start events, the forgetting of stored region states.
    void OnMapStarted();
    // The region base's state, the stored states of regions (not in network
    // operations), then the map's variables.
    void Replicate(gcReplicationVisitor* visitor) override;

    // On the loader thread: the map's own file, the objects queued for it,
    // and with regions its initial regions. False when the map's file fails
    // to load.
    bool Load(bool withRegions);
    // Loads the map behind its loading screen (the loader's wait loop) and
    // takes it from the loader: its instance id is set and it is no longer
    // being loaded. Null for a zero GUID or when no map came back.
    static gcMap* LoadBackground(const cGUID& map, const cGUID& loadingScreen, unsigned instanceId);
    // Whether the loader reads a map (with the argument: the game's next
    // one), and whether that map has loaded.
    static bool IsMapLoading(bool onlyNextMap);
    static bool IsMapLoaded(bool onlyNextMap);
    // Whether objects are queued or the loader is busy.
    static bool IsObjectLoading();
    // Whether requested regions are still on their way.
    bool AreRegionsLoading() const;
    // Runs the map: its start, its frames (threaded when the configuration
    // says so) until the update answers false or the program is asked to
    // quit or restart, then the ordered end of the map.
    void Run();
    // One world update with the fixed step. Unpaused the world advances by
    // the scaled step; paused only the network does. The viewports, audio
    // and users update either way. False once the map is exiting and not
    // paused.
    bool Update(cTimeValue step);
    // Enters the pause when a pausing user interface is up, leaves it when
    // none is.
    void HandlePaused();
    // Fast-forwards a full-screen streamed cinematic that the player skips:
    // update-only frames, sound and rumble off, behind the skip dialog.
    void HandleCinematicSkip();
    // Drives the pending region, cinematic and object loads to their end.
    void WaitForBackgroundLoad();
    // The frame's state handlers in their order, then a pending checkpoint
    // capture or restore unless the frame counts as paused.
    void HandleStates();
    // The frame counts as paused: the paused flag, or the debug camera's
    // frame-step hold.
    bool IsPausedFrame() const;
    // The camera of viewport 0 holds the frame in its pause look: with the
    // camera pause mode on, holding button 12 or pressing 13 runs frames.
    static bool IsCameraHoldingFrame();
    bool IsFastForwarding() const { return GetFlag(kFlagFastForward); }
    // The world's changed scene objects copy their state for drawing.
    void CleanGeomStateChangedList();
    // The position of the map's GUID in the game's map list; -1 for a zero
    // GUID, no game or a GUID the list does not hold.
    int GetMapListIndex() const;
    // The threaded loop's render thread, made on first use.
    static gcThreadedRenderLoopT<gcMap>& GetRenderLoop();

    // A region made in a slot's pool (0 or 1) and read; placed in the slot
    // at once with place. A region that either slot holds already is the
    // answer. Null for a zero GUID, a slot out of range, no memory or a
    // failed read.
    gcRegion* LoadRegion(const cGUID& guid, int slot, bool place);
    // Empties a slot: its region leaves the world and is deleted, the slot's
    // pool is reset, and what only the region held is cleaned.
    void DeleteRegion(int slot);
    // The pool of a region slot; null out of range.
    cMemPool* GetRegionPool(int slot);

    // Requests the regions of a set: deferred while regions are queued.
    // False for a set that does not exist.
    bool LoadRegionsBackground(int group, int set, const gcEvent* first, const gcEvent* second, bool dialog,
                               bool force);
    // Requests a pair of regions (zero for a slot to leave empty). True when
    // something was queued.
    bool LoadRegionsBackground(const cGUID* regions, const gcEvent* first, const gcEvent* second, bool dialog,
                               bool force);
    // Once a frame: one queued region in steps while play goes on.
    void HandleSingleRegionLoading();
    // Two queued regions (or any with the dialog, or force) at once behind
    // the region-loading dialog.
    void HandleMultiRegionLoading(bool force);

    // Streamed cinematics and cinematics (gcMapStreamedCinematic.cpp).
    //
    // Plays a cinematic for an initiator: without newInstance, chained onto
    // the first active instance of that initiator that plays an ordinary
    // cinematic (that instance is the answer); otherwise, or when none
    // matches, a new instance in the game's dynamic-instances pool. Null
    // when the pool is full or there is no game.
    static gcCinematicInstance* PlayCinematic(gcCinematic* cinematic, cHandle initiator, float parameter,
                                              bool newInstance);
    // Asks for a streamed cinematic by GUID: found only through the game's,
    // the map's and the loaded regions' configurations, asked about
    // ("OnStreamedCinematicCanPlay"), then made pending or queued behind
    // the active one.
    void QueueStreamedCinematic(const cGUID& cinematic);
    // Deletes a cancellable streamed cinematic waiting in the free slot and
    // stops a cancellable one playing.
    void CancelCurrentCinematic();
    // Makes the queued request pending when it may load now.
    void HandleNextStreamedCinematic();
    // The playing streamed cinematic hands over to the next without a break.
    bool IsStreamedCinematicChained() const;
    // Once a frame (and from the waits): retires a finished streamed
    // cinematic over two calls, drives the pending load on the background
    // loader and starts what it loaded.
    void HandleStreamedCinematicLoading();
    // Starts the streamed cinematic of the free slot: its entities into the
    // world, an instance playing (not while a checkpoint restores), its slot
    // current.
    void HandleStreamedCinematicStart();
    // The streamed cinematic to load and start next; null when none.
    gcStreamedCinematicConfig* GetPendingStreamedCinematic() const { return m_pPendingStreamedCinematic; }
    void SetPendingStreamedCinematic(gcStreamedCinematicConfig* config) { m_pPendingStreamedCinematic = config; }

    // Save data of the streamed cinematics. The load record (first in a
    // save): the current index, the current slot's GUID, the other-slot bit
    // and, when set, the other slot's GUID; reading finishes the loads in
    // progress, deletes what the slots hold and reloads the saved ones at
    // once. The state record: the current index, each slot's playback
    // record, the map's streamed-cinematic flags, the pending and the
    // queued GUIDs. The other-slot bit (the loader is not loading a
    // streamed cinematic) is sampled once per save, by the load record.
    // A slot index other than 0 or 1, a cut record, or a playback record
    // for a slot left empty marks the stream failed (overrun); false then.
    bool MemCardReplicateStreamedCinematicLoad(gcReplicationVisitor& visitor);
    bool MemCardReplicateStreamedCinematic(gcReplicationVisitor& visitor);
    // One slot record: the GUID of the streamed cinematic in that slot.
    bool MemCardReplicateStreamedCinematicLoad(gcReplicationVisitor& visitor, int slot);
    // One playback record: the occupied bit, then the slot's Replicate.
    bool MemCardReplicateStreamedCinematic(gcReplicationVisitor& visitor, int slot);

    // Objects loaded during play (gcMapObjectLoad.cpp). A script opens a
    // batch for an entity, adds records and closes it; the frame hands the
    // records to the background loader and, once it is done, sends the
    // entity message 44 per loaded object (its record index the first
    // argument) and once more without an object.
    //
    // Opens a batch for the entity and empties the list; ignored while one
    // is open.
    void LoadObjectBackgroundBegin(cHandleT<gcEntity> entity);
    // Queues one object of category 0 or 1 (mark kObjectLoadMark <<
    // category). A zero GUID, a full list or another category queue
    // nothing.
    void LoadObjectBackgroundAdd(int category, const cType* type, const cGUID& guid);
    // Closes an open batch at once when nothing was queued; with records
    // queued it closes when their loading has finished.
    void LoadObjectBackgroundEnd();
    // Deletes the objects of a category (0 or 1; -1 both) over the next two
    // frames, then sends the entity message 7. Ignored while a deletion is
    // pending, and refused for any other category.
    void ScheduleDynamicallyLoadedObjectsDeletion(int category, cHandleT<gcEntity> entity);
    // Once a frame (and from the waits): a pending deletion first, then the
    // open batch: hand it to an idle loader, or finish it.
    void HandleObjectLoading();
    // One phase of a scheduled deletion; true when the first ran now.
    bool HandleObjectDelete();
    // Runs the map's "OnObjectLoaded" event for each object loaded with the
    // map (its record index the first argument) and once more without one,
    // then empties the list.
    void OnObjectsLoaded();
    // The checkpoint record of the loaded entity templates present: the
    // count (32 bits), then per template its type id, GUID and category
    // bits; at most kMaxObjectLoads.
    void WriteDynamicallyLoadedObjects(cOutStream& out) const;
    // The entity that asked for the open object-load batch (told when it
    // has loaded); checkpoints keep it.
    cHandleT<gcEntity>& GetObjectLoadRequester() { return m_objectLoadEntity; }

    // Draws a frame from the draw state (gcMapDraw.cpp): every enabled 3-D
    // viewport through the world's cull with its interface on top, the
    // split-screen borders, the full-screen interface and the overlays.
    void Draw();
    // The overlay of a viewport's view: its dialogs and faders over a
    // cleared depth; user1 is the index of the gcViewport.
    static void DrawUI(eDrawContext& dc, eDrawContext::ePrimaryCull* view, const eViewport& viewport,
                       unsigned user1, unsigned user2);

    // The position of a region in the map's region list; -1 for a zero GUID
    // or one the list does not hold.
    int GetRegionIndex(const cGUID& guid) const;
    // The bit of a region in a peer's 16-bit loaded-regions mask (bit 0 is
    // the map): 2 << index for indices 0 to 14, none for the others.
    static uint16_t GetLoadedRegionBit(int regionIndex);
    // Stores the state of a region that leaves the world (gcMapRegionState.cpp).
    // Nothing is stored, and the answer is true, for a region not in the
    // world, on a network client, while the map does not run or during a
    // checkpoint restore. False for a region not in the region list and for
    // a state that does not fit (the scratch stream or the buffer, which is
    // never filled to its last byte): the region's old state then stays.
    bool CaptureRegionState(gcRegionBase* region);
    // Drops the stored state of a region; later states move down.
    void ClearRegionState(const cGUID& guid);
    // Forgets every stored region state.
    void ResetRegionStates();
    // The byte length of a region's stored state; -1 for a negative index
    // or a region without one.
    int GetRegionStateSize(int regionIndex) const;
    // Reads a region's stored state back into it; false when it has none.
    // The state stays stored until the next capture replaces it.
    bool RestoreRegionState(gcRegionBase* region);
    int GetStateOffset(int regionIndex) const
    {
        return regionIndex >= 0 && regionIndex < m_stateOffsets.GetSize() ? m_stateOffsets[regionIndex] : -1;
    }
    int GetNumStateOffsets() const { return m_stateOffsets.GetSize(); }
    int GetStateUsed() const { return m_nUsed; }
    int GetStateBufferSize() const { return m_stateBuffer.GetSize(); }

    // The region in a slot (0 or 1); null when the slot is empty or out of
    // range.
    gcRegion* GetLoadedRegion(int slot) const;
    // The GUIDs of the regions in slots 0 and 1, zero for an empty slot.
    void GetLoadedRegions(cGUID* out) const;
    // The GUIDs the slots will hold once the queued regions are in: each
    // slot to free gets its queued GUID when that is not zero, every other
    // zero entry the slot's region. out must be zeroed by the caller.
    void GetLoadingRegions(cGUID* out) const;
    int GetNumQueuedRegions() const { return m_nQueued; }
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
    uint32_t GetInitialRegionSet() const { return m_nInitialRegionSet; }
    void SetInitialRegionSet(uint32_t id) { m_nInitialRegionSet = id; }

    gcConfig::gcMapRegionPreset GetRegionPreset() const { return m_nRegionPreset; }
    uint32_t GetMapFlags() const { return m_nFlags; }
    void SetMapFlags(uint32_t flags) { m_nFlags = flags; }
    bool GetFlag(uint32_t mask) const { return (m_nFlags & mask) != 0; }
    void SetFlag(uint32_t mask, bool on) { m_nFlags = on ? (m_nFlags | mask) : (m_nFlags & ~mask); }
    bool IsExiting() const { return GetFlag(kFlagExiting); }
    unsigned GetInstanceId() const { return m_nInstanceId; }
    void SetInstanceId(unsigned id) { m_nInstanceId = id; }
    mVec3* GetGravity() { return &m_gravity; }

    // The map's own entity; null when none.
    cHandleT<gcEntity> GetEntity() const { return m_entity; }
    void SetEntity(cHandleT<gcEntity> entity) { m_entity = entity; }
    cHandleT<eEnvironment> GetEnvironment() const { return m_environment; }

    // The map's events: started, ended, object loaded, player assigned,
    // joining, joined and left.
    enum eMapEvent : int
    {
        kStarted,
        kEnded,
        kObjectLoaded,
        kPlayerAssigned,
        kPlayerJoining,
        kPlayerJoined,
        kPlayerLeft,
        kNumMapEvents
    };
    const gcEvent& GetEvent(eMapEvent event) const { return m_events[event]; }
    gcEvent& GetEvent(eMapEvent event) { return m_events[event]; }

    // The running map; null between maps.
    static gcMap* s_pMap;
    // The objects queued to load with the next map.
    static cObjectLoad s_objectsToLoad[kMaxObjectLoads];
    static int s_nObjectsToLoad;
    // The category a scheduled deletion removes; negative means both.
    static int32_t s_nObjectDeleteGroup;
    // The regions the next map starts with, or else its region set (group
    // and set index, -1 for none).
    static cGUID s_initialRegionsToLoad[2];
    static int s_nInitialRegionSetGroup;
    static int s_nInitialRegionSetIndex;

private:
    // The start of a network game's map: the loaded-state exchange with the
    // host, the lobby event and the wait for the host (see OnMapStarted).
    void RunNetworkStart();
    // A client tells its host which regions it holds now (the host has no
    // server connection, so nothing goes).
    void SendLoadedStateToServer() const;
    // Each enabled 3-D viewport's camera jumps to the map's environment,
    // else to the renderer configuration's.
    void GiveCamerasEnvironment() const;
    // The distinct regions of the groups in order, at most kMaxRegions.
    int BuildRegionList(cGUID* list) const;
    // Empties both slots and loads a pair of regions into them, placed at
    // once.
    void LoadInitialRegions(const cGUID& first, const cGUID& second);
    // The end of a single-region load: the region (null for none) into the
    // first slot to free.
    void FinishSingleRegionLoad(gcRegion* region);
    // Runs the deferred set request, if any, and forgets it.
    void RunDeferredRequest();
    // The regions in the slots to free leave the world; with deleting their
    // slots are emptied as well.
    void ReleaseSlotsToFree(bool deleting);
    void ClearRequests();
    // Whether any set of the map names the region.
    bool IsNamedBySet(const cGUID& guid) const;
    void ReadRegionStates(cInStream& in);
    void NameRegionPool(int slot);
    // All of a slot's pool free at once, and named again.
    void ResetRegionPool(int slot);

    gcEvent m_events[kNumMapEvents];
    gcConfig::gcMapRegionPreset m_nRegionPreset = gcConfig::kRegionPreset0;
    uint32_t m_nFlags = kFlagLoading;
    unsigned m_nInstanceId = 0;
    cHandleT<gcEntity> m_entity;
    cHandleT<eEnvironment> m_environment;
    cArray<int32_t> m_stateOffsets;
    cArray<uint8_t> m_stateBuffer;
    int32_t m_nUsed = 0;
    uint32_t m_nInitialRegionSet = 0;
    gcRegion* m_pRegions[kNumRegionSlots] = {};
    cStaticMemPool m_regionPools[kNumRegionSlots];
    cBaseArrayT<gcRegionSetGroup> m_regionSetGroups;
    // Region requests: the queued GUIDs, the slots they go to, the events.
    int32_t m_nQueued = 0;
    cGUID m_queued[kNumRegionSlots];
    int32_t m_nFree = 0;
    int32_t m_slotsToFree[kNumRegionSlots] = {};
    const gcEvent* m_pFirstEvent = nullptr;
    const gcEvent* m_pSecondEvent = nullptr;
    int32_t m_nDeferredGroup = -1;
    int32_t m_nDeferredSet = -1;
    const gcEvent* m_pDeferredEvents[2] = {};
    // A failed single-region load is posted again from this time on.
    OSTime m_nRetryAt = 0;
    // The failure of the queued region has been reported (once a request).
    bool m_bFailureReported = false;
    // The streamed-cinematic configuration to load and start next.
    gcStreamedCinematicConfig* m_pPendingStreamedCinematic = nullptr;
    cHandleT<gcEntity> m_objectLoadEntity;
    cHandleT<gcEntity> m_deletionEntity;
    gcReplicationGroup m_variableGroup;
    gcReplicationGroup m_secondGroup;
    mVec3 m_gravity{0.0f, 0.0f, -9.8f};

public:
    // A region's state is written into this scratch stream before it is
    // stored: made on the first capture and kept.
    static constexpr int kCaptureScratchBytes = 128 * 1024;

private:
    // Puts a captured state of size bytes in the region's place in the
    // buffer; false, with nothing changed, when it does not fit.
    bool StoreRegionState(int regionIndex, const uint8_t* state, int size);
    cArray<uint8_t> m_captureScratch;

public:
    // The request waiting behind the pending or playing streamed cinematic;
    // zero when none.
    const cGUID& GetQueuedStreamedCinematic() const { return m_queuedStreamedCinematic; }

private:
    // Forgets the queued request and its full-screen flag.
    void DropQueuedStreamedCinematic();
    // Runs a game event about a streamed-cinematic request: self the
    // configuration's initiator, first argument 1 for full screen. The
    // event's result; -1 when it did not run.
    float FireStreamedCinematicEvent(int event, const gcStreamedCinematicConfig& config) const;
    // Drives the pending load: starts the loader, takes what it loaded.
    void DriveStreamedCinematicLoad();
    // After a deletion: the pending one starts, awaited when still loading.
    void StartPendingAfterDeletion();

    // Waits out region, streamed-cinematic and object loads, driving them.
    void FinishLoadsInProgress();
    // Whether the other slot goes into a save: -1 when not sampled yet.
    int8_t m_nSavedOtherSlot = -1;

    cGUID m_queuedStreamedCinematic;
public:
    // The region in a slot (0 or 1); null when the slot is empty or out of
    // range.
    gcRegion* GetRegionInSlot(int slot) const
    {
        return slot >= 0 && slot < kNumRegionSlots ? m_pRegions[slot] : nullptr;
    }
};
