/*
 * Runs a map and the two region slots inside it: reads the map block, puts the map in and out of
 * the world, starts it, and swaps regions while it runs. A region request becomes a queue of GUIDs
 * and a list of slots to free, which the background loader then serves. One queued region is
 * streamed in small steps by HandleSingleRegionLoading; two, or one with a dialog, go through
 * HandleMultiRegionLoading, which waits until they are in. Both end by clearing the queue, firing
 * the regions' events and running the request deferred meanwhile.
 */
#include "game/runtime/gcMap.h"

#include "game/entity/gcPlayer.h"

#include "core/cReadBlock.h"
#include "core/cRandom.h"
#include "core/cStandIn.h"
#include "engine/audio/eAudio.h"
#include "engine/material/eEnvironment.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/physics/ePhysics.h"
#include "engine/render/eRendererConfig.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/world/eRoomSet.h"
#include "engine/world/eWorld.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcLoadFailure.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcRenderLoop.h"
#include "game/ui/gcViewport.h"
#include "game/save/gcGameSettings.h"
#include "game/net/gcMsgLoadedState.h"
#include "game/net/gcMsgRequestLoadedState.h"
#include "game/net/gcNetGame.h"
#include "sdk/os/OSReport.h"

#include <cstdio>

C_REFLECTED_TYPE(gcMap, "Map", 0x65, &gcMap::New, "Maps", "map", 1)

gcMap* gcMap::s_pMap = nullptr;
// What the next call of Load is to bring in besides the map: objects first, then regions named by
// GUID or by set index. Load resets the region entries once it has used them, so they do not carry
// over to a later map.
gcMap::cObjectLoad gcMap::s_objectsToLoad[kMaxObjectLoads];
int gcMap::s_nObjectsToLoad = 0;
cGUID gcMap::s_initialRegionsToLoad[2];
int gcMap::s_nInitialRegionSetGroup = -1;
int gcMap::s_nInitialRegionSetIndex = -1;

namespace
{
constexpr unsigned kOldestVersion = 16;
constexpr uint32_t kObjectStates = gcMap::kFlagObjectLoading | gcMap::kFlagObjectDeletingGroup | gcMap::kFlagObjectDeleting;

// An event of a region request, kept only when it has something to run.
const gcEvent* IfHandled(const gcEvent* event)
{
    // Only the pointer is kept, so the event has to outlive the request; OnMemPoolReset drops it
    // when the event is about to be deleted.
    return event && !event->IsEmpty() ? event : nullptr;
}

// Fires a region request's event and forgets it.
void FireAndClear(const gcEvent*& event)
{
    // The pointer is cleared before the event runs: the event may start a new region request,
    // which stores its own event in the same place, and clearing afterwards would lose that one.
    if (const gcEvent* fired = event)
    {
        event = nullptr;
        gcRegion::Fire(*fired);
    }
}

bool RestoresAtStart()
{
    const gcGameSettings* settings = gcGameSettings::Get();
    return settings && (settings->GetRequestFlags() & gcGameSettings::kRestoreAtStart) != 0;
}

// The start-up exchange goes to every connection of the game socket.
constexpr unsigned kStartUpSlots = 0xFFFFFFFFu;
} // namespace

gcMap::gcMap(cBase* owner) : gcMap(owner, gcConfig::kRegionPreset0) {}

gcMap::gcMap(cBase* owner, gcConfig::gcMapRegionPreset preset)
    : gcRegionBase(owner),
      m_events{gcEvent(this, "OnMapStarted"),     gcEvent(this, "OnMapEnded"),     gcEvent(this, "OnObjectLoaded"),
               gcEvent(this, "OnPlayerAssigned"), gcEvent(this, "onPlayerJoining"), gcEvent(this, "onPlayerJoined"),
               gcEvent(this, "OnPlayerLeft")},
      m_nRegionPreset(preset), m_regionSetGroups(this)
{
    // A map the loader builds becomes the running one only when the main
    // thread takes it from the loader (gcBackgroundLoader::TakeMap).
    if (!gcBackgroundLoader::IsLoaderThread())
        s_pMap = this;
    // A map that lies in a pool takes over the game's video and audio pools for maps: it makes
    // them reachable from its own pool and becomes their factory. The destructor gives up that
    // role.
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    gcGame* game = gcGame::Get();
    if (pool && game)
    {
        pool->SetValue(eVideo::GetVideoPoolId(), &game->GetMapVideoPool());
        pool->SetValue(eAudio::GetAudioPoolId(), &game->GetMapAudioPool());
        game->GetMapVideoPool().SetFactory(this);
        game->GetMapAudioPool().SetFactory(this);
    }
    const gcConfig* config = gcConfig::Get();
    for (int slot = 0; slot < kNumRegionSlots; ++slot)
    {
        NameRegionPool(slot);
        cMemAllocator* allocator = m_regionPools[slot].GetAllocator();
        if (preset == gcConfig::kRegionPreset1 && config)
            allocator->AllocPoolMemory(config->m_nRegionBudget, nullptr);
        else
            allocator->SetFlagsOnOff(cMemAllocator::kInactive, 0);
    }
    m_pWorld = pool ? new (pool) eWorld() : new eWorld();
    CreateGroups(true, true, false, nullptr);
}

gcMap::~gcMap()
{
    // Regions go first: DeleteRegion takes them out of the world and cleans the map's groups, so
    // it needs both still standing.
    DeleteRegion(0);
    DeleteRegion(1);
    DeleteGroups();
    if (m_pWorld)
    {
        // A map destroyed while in the world takes its rooms from audio too.
        if (eAudio::s_pWorld == m_pWorld)
            eAudio::s_pWorld = nullptr;
        m_pWorld->~eWorld();
        cMemPool::FreePtr(m_pWorld);
        m_pWorld = nullptr;
    }
    if (s_pMap == this)
        s_pMap = nullptr;
    m_regionSetGroups.RemoveAll();
    if (gcGame* game = gcGame::Get())
    {
        for (cMemPool* pool : {static_cast<cMemPool*>(&game->GetMapVideoPool()), static_cast<cMemPool*>(&game->GetMapAudioPool())})
        {
            // Another map may have become the factory since; its claim is left alone.
            if (pool->GetFactory() == this)
                pool->SetFactory(nullptr);
        }
    }
}

void gcMap::NameRegionPool(int slot)
{
    char name[cMemPool::kNameCapacity];
    std::snprintf(name, sizeof(name), "Region %i", slot + 1);
    m_regionPools[slot].SetName(name);
}

void gcMap::ResetRegionPool(int slot)
{
    m_regionPools[slot].GetAllocator()->Reset();
    NameRegionPool(slot);
}

void gcMap::AssignCopy(const cBase*) {}

// The map block, version 22 (16 to 22 are read):
//   the region-base block
//   u32 the initial region set
//   17+: the region-set groups (a base array); 16: one list of region sets,
//        which becomes the sets of a single group named "Main"
//   the events: started, ended, object loaded, player assigned, player
//        joining, player left, player joined
//   21: one nested block, passed over; 16 to 19: one nested block, passed
//        over
//   f32 x3 the gravity
//   18+: the map entity (a handle); 19+: the environment (a handle)
bool gcMap::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    if (version < kOldestVersion || version > kVersion || !gcRegionBase::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    DeleteRegion(0);
    DeleteRegion(1);
    bool ok = block.Read(m_nInitialRegionSet);
    if (ok && version >= 17)
    {
        ok = m_regionSetGroups.Read(block);
    }
    else if (ok)
    {
        m_regionSetGroups.RemoveAll();
        // Version 16 knows no groups, so its list is wrapped in one made here. The array takes the
        // group before the list is read into it; a group that could not be inserted is deleted
        // here instead.
        gcRegionSetGroup* group = pool ? new (pool) gcRegionSetGroup(this) : new gcRegionSetGroup(this);
        ok = group && m_regionSetGroups.InsertAt(0, group);
        if (!ok)
            delete group;
        if (ok)
        {
            group->SetName("Main");
            group->OnNameChanged();
            ok = group->GetSets().Read(block);
        }
    }
    // The order of the events in the block, which has the player leaving before the player joined,
    // unlike the constructor and VisitReferences. A change here would read events into the wrong
    // members.
    static constexpr eMapEvent kStoredOrder[] = {kStarted,       kEnded,      kObjectLoaded, kPlayerAssigned,
                                                 kPlayerJoining, kPlayerLeft, kPlayerJoined};
    for (eMapEvent event : kStoredOrder)
        ok = ok && m_events[event].Read(file, pool);
    // Versions 16 to 19 and version 21 give 1, versions 20 and 22 give 0. The two tests cannot
    // both hold, so at most one block is skipped.
    for (int skipped = (version == 21) + (version <= 19); ok && skipped > 0; --skipped)
    {
        cReadBlock nested(file, 0, false);
        nested.Skip();
        ok = nested.IsValid();
    }
    ok = ok && block.Read(m_gravity.x) && block.Read(m_gravity.y) && block.Read(m_gravity.z);
    if (ok && version >= 18)
        ok = m_entity.Read(block, pool);
    if (ok && version >= 19)
        ok = m_environment.Read(block, pool);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    Reset(pool, true);
    return true;
}

void gcMap::Reset(cMemPool* pool, bool full)
{
    if (full)
        gcRegionBase::Reset(pool, full);
    // The preset comes first because it may remove the region-set groups; the list built below
    // then counts what is left, with one state offset for each listed region.
    ResetPreset();
    if (const gcConfig* config = gcConfig::Get())
        m_stateBuffer.SetSize(static_cast<int>(config->m_nMapStateSize), 0);
    cGUID list[kMaxRegions];
    m_stateOffsets.SetSize(BuildRegionList(list));
    ResetRegionStates();
}

void gcMap::ResetPreset()
{
    const bool withRegions = m_nRegionPreset == gcConfig::kRegionPreset1;
    if (!withRegions)
    {
        m_regionSetGroups.RemoveAll();
        DeleteRegion(0);
        DeleteRegion(1);
    }
    const gcConfig* config = gcConfig::Get();
    for (cStaticMemPool& pool : m_regionPools)
    {
        cMemAllocator* allocator = pool.GetAllocator();
        // The inactive flag records that a pool has no memory. Only a pool whose state disagrees
        // with the preset is changed, so a repeated reset keeps the memory it has.
        const bool memoryless = (allocator->GetFlags() & cMemAllocator::kInactive) != 0;
        if (withRegions && memoryless)
        {
            allocator->FreePoolMemory();
            allocator->AllocPoolMemory(config ? config->m_nRegionBudget : 0, nullptr);
            allocator->SetFlagsOnOff(0, cMemAllocator::kInactive);
        }
        else if (!withRegions && !memoryless)
        {
            allocator->FreePoolMemory();
            allocator->SetFlagsOnOff(cMemAllocator::kInactive, 0);
        }
    }
}

int gcMap::BuildRegionList(cGUID* list) const
{
    int count = 0;
    // The caller's list must have room for kMaxRegions GUIDs; the walk ends when it is full.
    for (int g = 0; g < m_regionSetGroups.GetSize() && count < kMaxRegions; ++g)
    {
        if (const gcRegionSetGroup* group = m_regionSetGroups[g])
            group->FillRegionList(list, count, kMaxRegions);
    }
    return count;
}

uint16_t gcMap::GetLoadedRegionBit(int regionIndex)
{
    // Index 0 gives 0x0002 and index 14 gives 0x8000, the top bit of the 16. Bit 0 is not handed
    // out, and any other index gives 0, which DeleteRegion takes as no bit.
    return regionIndex >= 0 && regionIndex <= 14 ? static_cast<uint16_t>(2u << regionIndex) : 0;
}

void gcMap::GetChildFactories(cFactory** out, int& count)
{
    count = 0;
    // Entries may be null: an instance data handle without an object or an empty region slot still
    // takes its place in the list. The array needs room for these and for the streamed cinematics.
    out[count++] = m_instanceData.Get();
    AddLoadedStreamedCinematics(out, count);
    for (gcRegion* region : m_pRegions)
        out[count++] = region;
}

void gcMap::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcRegionBase::VisitReferences(mark, from, callback, user, pass);
    static constexpr eMapEvent kVisitOrder[] = {kStarted,       kEnded,        kObjectLoaded, kPlayerAssigned,
                                                kPlayerJoining, kPlayerJoined, kPlayerLeft};
    for (eMapEvent event : kVisitOrder)
        cObject::VisitReference(&m_events[event], mark, this, callback, user, pass);
    for (int i = 0; i < m_regionSetGroups.GetSize(); ++i)
    {
        if (gcRegionSetGroup* group = m_regionSetGroups[i])
            cObject::VisitReference(group, mark, this, callback, user, pass);
    }
    if (gcEntity* entity = m_entity.Get())
        cObject::VisitReference(entity, mark, this, callback, user, pass);
    if (eEnvironment* environment = m_environment.Get())
        cObject::VisitReference(environment, mark, this, callback, user, pass);
}

void gcMap::OnMemPoolReset(const cMemPool* pool, unsigned mark)
{
    // ReleaseSlotsToFree calls this just before it deletes a region, so pointers to objects that
    // are about to go are cleared while those objects still exist.
    if (m_pPendingStreamedCinematic && cObject::WillBeDeleted(m_pPendingStreamedCinematic, pool, mark))
    {
        m_pPendingStreamedCinematic = nullptr;
        m_nFlags &= ~kFlagCinematicState;
    }
    // A streamed cinematic whose configuration goes is deleted first.
    for (int slot = 0; slot < gcStreamedCinematic::kSlots; ++slot)
    {
        const gcStreamedCinematic* cinematic = gcStreamedCinematic::GetInSlot(slot);
        cBase* config = cinematic ? cinematic->GetOwner() : nullptr;
        if (config && cObject::WillBeDeleted(config, pool, mark))
            gcStreamedCinematic::Delete(config);
    }
    for (const gcEvent** event : {&m_pFirstEvent, &m_pSecondEvent, &m_pDeferredEvents[0], &m_pDeferredEvents[1]})
    {
        if (*event && cObject::WillBeDeleted(*event, pool, mark))
            *event = nullptr;
    }
    for (gcRegion* region : m_pRegions)
    {
        if (region)
            region->OnMemPoolReset(pool, mark);
    }
    gcEntity::OnMemPoolResetAll(pool, mark);
    if (gcGame* game = gcGame::Get())
        game->OnMemPoolReset(pool, mark);
}

bool gcMap::AddToWorld()
{
    cWakeBoxSuppression suppress;
    gcViewport::SetWorlds(GetWorld());
    eAudio::s_pWorld = GetWorld(); // listeners and occlusion follow the map's rooms
    if (!gcRegionBase::AddToWorld())
        return false;
    for (gcRegion* region : m_pRegions)
    {
        if (region)
            region->AddToWorld();
    }
    return true;
}

bool gcMap::RemoveFromWorld()
{
    cWakeBoxSuppression suppress;
    gcEntity::DestroyAllDynamic();
    for (gcRegion* region : m_pRegions)
    {
        if (region)
            region->RemoveFromWorld();
    }
    gcViewport::SetWorlds(nullptr);
    eAudio::s_pWorld = nullptr;
    return gcRegionBase::RemoveFromWorld();
}

void gcMap::GiveCamerasEnvironment() const
{
    // The map's environment, else the renderer configuration's, as a cut.
    cHandleT<eEnvironment> environment = m_environment;
    if (!environment.Get())
    {
        const eRendererConfig* config = eRendererConfig::Get();
        environment = config ? config->m_defaultEnvironment : cHandleT<eEnvironment>();
    }
    if (!environment.Get())
        return;
    for (int i = 0; i < gcViewport::kNumViewports; ++i)
    {
        gcViewport* viewport = gcViewport::Get(i);
        if (viewport && viewport->IsEnabled() && viewport->IsEnabled3D())
            viewport->GetCamera().SetEnvironment(environment, 0);
    }
}

void gcMap::OnMapStarted()
{
    // A checkpoint of another map is finished here: noted before the
    // players are reset, restored from buffer 0 at the end.
    const bool restore = RestoresAtStart();
    // Lock-step peers each run the game themselves, so they must draw the same random numbers: all
    // start from seed 1, before anything below can draw one.
    if (gcNetGame::IsLockStep())
        cSetRandomSeed(1, 0);
    gcPlayer::Reset();
    if (ePhysics* physics = ePhysics::Get())
        physics->SetGravity(m_gravity.Length());
    AddToWorld();
    GiveCamerasEnvironment();
    if (gcNetGame::IsNetworkGame())
        RunNetworkStart();
    // The wait for the network can end because the map is being left; nothing more is started
    // then.
    if (IsExiting())
        return;
    OnObjectsLoaded();
    // Handlers get 1 for a restored checkpoint and 0 for a fresh start.
    const gcEventStackData stackData(restore ? 1.0f : 0.0f);
    gcGame* game = gcGame::Get();
    if (game)
        game->RunEvent(gcGame::kOnMapStarted, gcEventStackData(stackData));
    // On a fresh start the initial cinematic gets its chance to play right here, inside the test;
    // when it does, the started and loaded events are not applied. They are also left out after a
    // restore, where the cinematic is not asked at all, and for a map with the server-loaded flag.
    if (!restore && !(game && game->PlayInitialCinematic()) && !GetFlag(kFlagServerLoaded))
    {
        m_events[kStarted].Apply(gcEventParams(), gcEventStackData(stackData));
        for (gcRegion* region : m_pRegions)
        {
            if (region)
                region->GetLoadedEvent().Apply(gcEventParams(), gcEventStackData(stackData));
        }
    }
    if (!restore)
        ResetRegionStates();
    else if (gcGameSettings* settings = gcGameSettings::Get())
        settings->Restore(0);
    // The players announce themselves; a restored checkpoint has them
    // already.
    gcPlayer::HandlePlayerAssignments(!restore);
}

void gcMap::RunNetworkStart()
{
    // The host asks every peer for its state; a client reports its own and
    // waits, behind the lobby, until the host's answer marks the host
    // ready (or the map exits, or the game ends). The host then tells the
    // peers of this map instance its state.
    char text[17];
    GetGUID().GetText(text);
    OSReport("network: map %s instance %u", text, m_nInstanceId);
    SetFlag(kFlagWaitingForNetwork, true);
    if (gcNetGame::IsClient())
        gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgLoadedState::CurrentState(true), 0, 0, kStartUpSlots);
    else
        gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgRequestLoadedState(), 0, 0, kStartUpSlots);
    if (const gcGame* game = gcGame::Get())
        game->RunEvent(gcGame::kOnInGameLobbyStarted);
    {
        gcMapServerReadyExitCheck check;
        // This loop does not return until the check lets it, so the rest of OnMapStarted is held
        // up here.
        gcUIFullscreenRenderLoopT<gcMapServerReadyExitCheck> loop(&check, nullptr);
        gcRenderLoopT(&loop);
    }
    SetFlag(kFlagWaitingForNetwork, false);
    if (gcNetGame::IsServer())
        gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgLoadedState::CurrentState(false), 1, 0, kStartUpSlots);
}

bool gcMap::Load(bool withRegions)
{
    // The map's own file has to be in first, since the set lookups below work on the sets it
    // holds.
    if (!cFactory::Load())
        return false;
    if (s_nObjectsToLoad > 0)
        gcBackgroundLoader::Get().LoadObjects(this, s_nObjectsToLoad, s_objectsToLoad);
    if (!withRegions)
        return true;
    // Three sources in falling rank: GUIDs given outright, a group and set index, and last the id
    // of the map's own initial set, where 0 means none. An id that no set carries leaves the map
    // without regions, and the load still succeeds.
    if (s_initialRegionsToLoad[0].IsValid() || s_initialRegionsToLoad[1].IsValid())
    {
        LoadInitialRegions(s_initialRegionsToLoad[0], s_initialRegionsToLoad[1]);
        s_initialRegionsToLoad[0] = s_initialRegionsToLoad[1] = cGUID();
    }
    else if (s_nInitialRegionSetGroup >= 0 && s_nInitialRegionSetIndex >= 0)
    {
        if (const gcRegionSet* set = GetRegionSet(s_nInitialRegionSetGroup, s_nInitialRegionSetIndex))
            LoadInitialRegions(set->GetRegion(0), set->GetRegion(1));
        s_nInitialRegionSetGroup = s_nInitialRegionSetIndex = -1;
    }
    else if (m_nInitialRegionSet != 0)
    {
        int group = -1, set = -1;
        if (FindRegionSet(m_nInitialRegionSet, &group, &set))
        {
            const gcRegionSet* found = GetRegionSet(group, set);
            LoadInitialRegions(found->GetRegion(0), found->GetRegion(1));
        }
    }
    return true;
}

void gcMap::LoadInitialRegions(const cGUID& first, const cGUID& second)
{
    // Copies: the GUIDs may live in a set of this map.
    const cGUID regions[kNumRegionSlots] = {first, second};
    DeleteRegion(0);
    DeleteRegion(1);
    for (int slot = 0; slot < kNumRegionSlots; ++slot)
    {
        // A region that fails costs its slot, not the map: the failure is reported and the other
        // slot is still tried.
        if (regions[slot].IsValid() && !LoadRegion(regions[slot], slot, true))
            gcReportLoadFailure("region", gcRegion::Type(), regions[slot], "the map starts without it");
    }
}

gcMap* gcMap::LoadBackground(const cGUID& map, const cGUID& loadingScreen, unsigned instanceId)
{
    if (!map.IsValid())
        return nullptr;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.Load(map, loadingScreen);
    gcMap* result = loader.TakeMap();
    if (result)
    {
        result->m_nInstanceId = instanceId;
        result->m_nFlags &= ~kFlagLoading;
    }
    return result;
}

bool gcMap::IsMapLoading(bool onlyNextMap)
{
    const gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    if (!loader.IsBusy() || !loader.GetMapRequest().IsValid())
        return false;
    const gcGame* game = gcGame::Get();
    return !onlyNextMap || (game && loader.GetMapRequest() == game->GetNextMap());
}

bool gcMap::IsMapLoaded(bool onlyNextMap)
{
    const gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    // While a map is on its way the answer is no, even though the old map may still be running.
    if (loader.IsBusy() && loader.GetMapRequest().IsValid())
        return false;
    const gcMap* map = s_pMap;
    if (!map || !map->IsLoaded())
        return false;
    const gcGame* game = gcGame::Get();
    return !onlyNextMap || (game && map->GetGUID() == game->GetNextMap());
}

bool gcMap::IsObjectLoading()
{
    return s_nObjectsToLoad > 0 || gcBackgroundLoader::Get().IsBusy();
}

bool gcMap::AreRegionsLoading() const
{
    // A streamed region counts as loading as long as it is queued, including the wait between
    // retries. For a multi-region load the loader itself is asked, as the queue stays filled until
    // after the loader is done.
    if (!GetFlag(kFlagMultiRegionLoading))
        return m_nQueued > 0;
    const gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    return loader.IsBusy() && (loader.GetRegionRequest(0).IsValid() || loader.GetRegionRequest(1).IsValid());
}

cMemPool* gcMap::GetRegionPool(int slot)
{
    return slot >= 0 && slot < kNumRegionSlots ? &m_regionPools[slot] : nullptr;
}

gcRegion* gcMap::LoadRegion(const cGUID& guid, int slot, bool place)
{
    if (!guid.IsValid() || slot < 0 || slot >= kNumRegionSlots)
        return nullptr;
    // A region already held is returned wherever it is, so asking for it in the other slot neither
    // moves nor reloads it.
    for (gcRegion* loaded : m_pRegions)
    {
        if (loaded && loaded->GetGUID() == guid)
            return loaded;
    }
    DeleteRegion(slot);
    gcRegion* region = cPoolNew<gcRegion>(&m_regionPools[slot], this);
    if (!region)
        return nullptr;
    region->SetGUID(guid);
    // Slot 0 gets kRegionMark shifted by 2, slot 1 by 3, so DeleteRegion can clean up by the mark
    // of the one region that goes.
    region->SetCleanMark(kRegionMark << (slot + 2));
    region->SetWorld(m_pWorld);
    // Without place the region stays out of its slot, and the caller has to put it there, as the
    // two loading handlers do with the loader's results.
    if (place)
        m_pRegions[slot] = region;
    if (!region->Load())
    {
        delete region;
        // The slot is empty and its pool held nothing but the failed region:
        // the pool is emptied, or every retry would leave its bytes behind
        // until no region fits any more.
        if (!m_pRegions[slot])
            ResetRegionPool(slot);
        return nullptr;
    }
    char text[17];
    guid.GetText(text);
    OSReport("loaded region %s into slot %d", text, slot);
    return region;
}

void gcMap::DeleteRegion(int slot)
{
    if (slot < 0 || slot >= kNumRegionSlots || !m_pRegions[slot])
        return;
    gcRegion* region = m_pRegions[slot];
    // No peer is told any more that this peer holds the region.
    if (const unsigned bit = GetLoadedRegionBit(GetRegionIndex(region->GetGUID())))
        gcNetGame::SetAllSendMaskOnOff(0, bit);
    region->RemoveFromWorld();
    // Read while the region exists; the cleaning below needs it after the region and its pool
    // content are gone.
    const unsigned mark = region->GetCleanMark();
    delete region;
    m_pRegions[slot] = nullptr;
    ResetRegionPool(slot);
    // A running map limits the pass to the mark of this region; one still loading runs the general
    // Clean.
    if (m_nFlags & kFlagLoading)
        Clean(false);
    else
        CleanGroups(mark, false, true);
    gcEntity::CleanDynamic(0);
}

gcRegion* gcMap::GetLoadedRegion(int slot) const
{
    return slot >= 0 && slot < kNumRegionSlots ? m_pRegions[slot] : nullptr;
}

void gcMap::GetLoadedRegions(cGUID* out) const
{
    for (int slot = 0; slot < kNumRegionSlots; ++slot)
        out[slot] = m_pRegions[slot] ? m_pRegions[slot]->GetGUID() : cGUID();
}

void gcMap::GetLoadingRegions(cGUID* out) const
{
    // A queued region is reported for the slot it is going to, hiding the one still there; slots
    // with no valid queued GUID report what they hold. With A and B loaded and C queued for slot 1
    // the result is A, C. An entry that is already valid is not replaced by a loaded region, so
    // the caller should pass in empty GUIDs.
    for (int i = 0; i < m_nFree; ++i)
    {
        if (m_queued[i].IsValid())
            out[m_slotsToFree[i]] = m_queued[i];
    }
    for (int slot = 0; slot < kNumRegionSlots; ++slot)
    {
        if (!out[slot].IsValid() && m_pRegions[slot])
            out[slot] = m_pRegions[slot]->GetGUID();
    }
}

void gcMap::ForgetRegion(const gcRegion* region)
{
    // The region is compared by address alone and not touched, so it may already be in its
    // destructor.
    for (gcRegion*& slot : m_pRegions)
    {
        if (slot == region)
            slot = nullptr;
    }
}

gcRegionSet* gcMap::GetRegionSet(int group, int set) const
{
    if (group < 0 || group >= m_regionSetGroups.GetSize() || !m_regionSetGroups[group])
        return nullptr;
    return m_regionSetGroups[group]->GetSet(set);
}

namespace
{
// The first set, over the groups in order, that matches: its group and set
// indices (set -1 for a group without a match).
template <class Match>
bool FindSet(const cBaseArrayT<gcRegionSetGroup>& groups, int* groupOut, int* setOut, Match match)
{
    for (int g = 0; g < groups.GetSize(); ++g)
    {
        const gcRegionSetGroup* group = groups[g];
        if (!group)
            continue;
        int found = -1;
        for (int s = 0; s < group->GetNumSets() && found < 0; ++s)
        {
            const gcRegionSet* set = group->GetSet(s);
            if (set && match(*set))
                found = s;
        }
        // Written for each group tried, also with -1; the group index is written on a match alone.
        if (setOut)
            *setOut = found;
        if (found >= 0)
        {
            if (groupOut)
                *groupOut = g;
            return true;
        }
    }
    return false;
}
} // namespace

bool gcMap::FindRegionSet(uint32_t id, int* group, int* set) const
{
    return FindSet(m_regionSetGroups, group, set, [id](const gcRegionSet& s) { return s.GetId() == id; });
}

bool gcMap::FindRegionSet(const cGUID* regions, int* group, int* set) const
{
    return FindSet(m_regionSetGroups, group, set, [regions](const gcRegionSet& s) {
        // A set matches when each of its regions is one of the two asked for, in either order.
        // Asked for A and B, the set B, A matches and the set A, C does not.
        for (int r = 0; r < gcRegionSet::kMaxRegions; ++r)
        {
            if (!(s.GetRegion(r) == regions[0]) && !(s.GetRegion(r) == regions[1]))
                return false;
        }
        return true;
    });
}

bool gcMap::LoadRegionsBackground(int group, int set, const gcEvent* first, const gcEvent* second, bool dialog,
                                  bool force)
{
    const gcRegionSet* regionSet = GetRegionSet(group, set);
    if (!regionSet)
        return false;
    // Another request is still under way, so this one is parked by its indices and run by
    // RunDeferredRequest. There is room for one: a later call replaces it. True is returned
    // although nothing has started.
    if (m_nQueued > 0)
    {
        m_nDeferredGroup = group;
        m_nDeferredSet = set;
        m_pDeferredEvents[0] = IfHandled(first);
        m_pDeferredEvents[1] = IfHandled(second);
        SetFlag(kFlagDeferredDialog, dialog);
        return true;
    }
    const cGUID regions[kNumRegionSlots] = {regionSet->GetRegion(0), regionSet->GetRegion(1)};
    return LoadRegionsBackground(regions, first, second, dialog, force);
}

bool gcMap::LoadRegionsBackground(const cGUID* regions, const gcEvent* first, const gcEvent* second, bool dialog,
                                  bool force)
{
    // Copies: the GUIDs may live in a set that the wait below deletes.
    const cGUID wanted[kNumRegionSlots] = {regions[0], regions[1]};
    // A request made by GUID does not wait its turn: it lets the loader finish and then replaces
    // the queue.
    if (m_nQueued > 0)
        gcBackgroundLoader::Get().WaitForFinish();
    ClearRequests();
    auto held = [&](const cGUID& guid) { return guid == wanted[0] || guid == wanted[1]; };
    cGUID loaded[kNumRegionSlots];
    GetLoadedRegions(loaded);
    const bool differs = !held(loaded[0]) || !held(loaded[1]);
    if (force || differs)
    {
        // The two lists are built side by side. With A and B loaded and A and C wanted, pass 0
        // finds A in place and adds nothing; pass 1 frees slot 1, since B is not wanted, and
        // queues C if a set names it. Entry i of the queue goes into the slot at entry i of the
        // other list.
        for (int k = 0; k < kNumRegionSlots; ++k)
        {
            if (force || !m_pRegions[k] || !held(loaded[k]))
                m_slotsToFree[m_nFree++] = k;
            const cGUID& guid = wanted[k];
            // A zero GUID stands for a slot left empty; another must be
            // named by a set and (without force) not be loaded already. A
            // region named twice is loaded once.
            const bool twice = guid.IsValid() && m_nQueued > 0 && m_queued[0] == guid;
            const bool queue = !guid.IsValid() || (!twice && IsNamedBySet(guid) &&
                                                   (force || !(loaded[0] == guid || loaded[1] == guid)));
            if (queue)
                m_queued[m_nQueued++] = guid;
        }
    }
    // With nothing to load neither event is kept, and false tells the caller that they will not
    // run.
    if (m_nQueued == 0)
    {
        // The regions are in place: the host hears so at once.
        SendLoadedStateToServer();
        return false;
    }
    m_pFirstEvent = IfHandled(first);
    m_pSecondEvent = IfHandled(second);
    // Two regions, or one with a dialog, take the blocking way through HandleMultiRegionLoading; a
    // single one without it is streamed while the game runs on.
    if (m_nQueued == 2 || dialog)
        m_nFlags |= kFlagMultiRegionLoading;
    // A streamed cinematic held back to its 30th frame is taken at once.
    gcBackgroundLoader::Get().SetHurry(true);
    return true;
}

bool gcMap::IsNamedBySet(const cGUID& guid) const
{
    for (int g = 0; g < m_regionSetGroups.GetSize(); ++g)
    {
        const gcRegionSetGroup* group = m_regionSetGroups[g];
        for (int s = 0; group && s < group->GetNumSets(); ++s)
        {
            const gcRegionSet* set = group->GetSet(s);
            if (set && (set->GetRegion(0) == guid || set->GetRegion(1) == guid))
                return true;
        }
    }
    return false;
}

void gcMap::ClearRequests()
{
    m_nQueued = 0;
    m_nFree = 0;
    m_queued[0] = m_queued[1] = cGUID();
    m_slotsToFree[0] = m_slotsToFree[1] = 0;
    m_nRetryAt = 0;
    m_bFailureReported = false;
}

void gcMap::ReleaseSlotsToFree(bool deleting)
{
    for (int i = 0; i < m_nFree; ++i)
    {
        const int slot = m_slotsToFree[i];
        gcRegion* region = m_pRegions[slot];
        if (!region)
            continue;
        // Leaving the world and being deleted are separate calls, so that the streaming handler
        // can spread them over two of its steps.
        if (!deleting)
        {
            region->RemoveFromWorld();
            continue;
        }
        cWakeBoxSuppression suppress;
        // References into the pool are dropped first; after DeleteRegion the objects they lead to
        // are gone.
        OnMemPoolReset(&m_regionPools[slot], region->GetCleanMark());
        DeleteRegion(slot);
    }
}

void gcMap::HandleSingleRegionLoading()
{
    // Has to be called again and again: each call does at most one step and returns. It handles
    // exactly one queued region, and holds back while a cinematic, a multi-region load or object
    // work is in progress.
    if (GetFlag(kFlagCinematicLoading | kFlagMultiRegionLoading | kObjectStates) || m_nQueued != 1)
        return;
    // A region that failed waits a second of OS time before it is posted
    // again; meanwhile nothing is pending, so waits for the loader end.
    if (m_nRetryAt != 0 && OSGetTime() < m_nRetryAt)
        return;
    m_nFlags |= kFlagRegionStreaming;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    if (loader.IsBusy())
    {
        loader.SetStep(loader.GetStep() + 1);
        return;
    }
    if (loader.GetRegion(0))
    {
        FinishSingleRegionLoad(loader.GetRegion(0));
        return;
    }
    // Only a failure of the region this handler posted counts: another
    // request's failure left in the loader is not this one's.
    if (loader.HasFailed() && m_queued[0].IsValid() && loader.GetRegionRequest(0) == m_queued[0])
    {
        loader.ClearFailed();
        // Said once per request: the retries that fail after it are quiet.
        if (!m_bFailureReported)
            gcReportLoadFailure("region", gcRegion::Type(), m_queued[0],
                                "tried again every second until it loads or another request replaces it");
        m_bFailureReported = true;
        // The queue and the slot stay as they are, so once the time has passed the same region is
        // requested again.
        m_nRetryAt = OSGetTime() + kRegionRetryTicks;
        m_nFlags &= ~kFlagRegionStreaming;
        return;
    }
    const int step = loader.GetStep();
    // Letting go of the old region is spread over calls: step 0 takes it out of the world, step 1
    // fires the first event and deletes it, and from step 2 on the new one is requested.
    if (step == 0)
    {
        ReleaseSlotsToFree(false);
        loader.SetStep(1);
        return;
    }
    if (step == 1)
    {
        FireAndClear(m_pFirstEvent);
        ReleaseSlotsToFree(true);
        loader.SetStep(2);
        return;
    }
    // An empty GUID asks for an empty slot, which the steps above have already made.
    if (!m_queued[0].IsValid())
    {
        FinishSingleRegionLoad(nullptr);
        return;
    }
    loader.PreLoad();
    loader.RequestRegion(0, m_queued[0], m_slotsToFree[0]);
    loader.Start();
}

void gcMap::FinishSingleRegionLoad(gcRegion* region)
{
    // The slot is read first, because ClearRequests below sets the entry back to 0 and the loaded
    // event still needs it.
    const int slot = m_slotsToFree[0];
    // What the loader read takes the places of the stand-ins it found.
    cStandIn::CompleteHandOvers();
    if (region)
    {
        m_pRegions[slot] = region;
        region->AddToWorld();
    }
    SendLoadedStateToServer();
    ClearRequests();
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.ClearRegions();
    loader.SetStep(0);
    m_nFlags &= ~kFlagRegionStreaming;
    // Fired with the queue already empty, so a region request made by this event starts at once
    // instead of being deferred.
    if (m_pRegions[slot])
        gcRegion::Fire(m_pRegions[slot]->GetLoadedEvent());
    RunDeferredRequest();
}

void gcMap::RunDeferredRequest()
{
    // Taken out and cleared before the request is made, or a request already carried out would run
    // again at the end of the next load.
    const int group = m_nDeferredGroup, set = m_nDeferredSet;
    const gcEvent* events[2] = {m_pDeferredEvents[0], m_pDeferredEvents[1]};
    const bool dialog = GetFlag(kFlagDeferredDialog);
    m_nDeferredGroup = m_nDeferredSet = -1;
    m_pDeferredEvents[0] = m_pDeferredEvents[1] = nullptr;
    m_nFlags &= ~kFlagDeferredDialog;
    if (group < 0 || set < 0)
        return;
    if (const gcRegionSet* regionSet = GetRegionSet(group, set))
    {
        const cGUID regions[kNumRegionSlots] = {regionSet->GetRegion(0), regionSet->GetRegion(1)};
        LoadRegionsBackground(regions, events[0], events[1], dialog, false);
    }
}

void gcMap::HandleMultiRegionLoading(bool force)
{
    if (m_nQueued == 0)
        return;
    // Besides force, two things let the work start: the multi-region flag, or two queued regions
    // with no cinematic or object work in progress. One region without the flag is left to the
    // streaming handler.
    if (!force && !GetFlag(kFlagMultiRegionLoading) &&
        (m_nQueued != 2 || GetFlag(kFlagCinematicLoading | kObjectStates)))
        return;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.WaitForFinish();
    FireAndClear(m_pFirstEvent);
    eVideo::Flush();
    ReleaseSlotsToFree(false);
    ReleaseSlotsToFree(true);
    // Waiting objects are loaded to the end before any region is requested, because the one loader
    // serves both. HandleObjectLoading has to be called until the count and the flag are both
    // clear.
    if (s_nObjectsToLoad > 0)
    {
        loader.WaitForFinish();
        m_nFlags |= kFlagObjectBatch;
        HandleObjectLoading();
        while (s_nObjectsToLoad > 0 || GetFlag(kFlagObjectLoading))
        {
            gcBackgroundLoader::YieldAtLowPriority();
            HandleObjectLoading();
        }
    }
    loader.PreLoad();
    for (int i = 0; i < kNumRegionSlots; ++i)
        loader.RequestRegion(i, m_queued[i], m_slotsToFree[i]);
    // A request that only empties slots has nothing to read: the loader is
    // not started, so it neither fails nor leaves a failure for the next
    // request to find.
    if (m_queued[0].IsValid() || m_queued[1].IsValid())
    {
        loader.Start();
        // Set to 1 for the loop, whatever it was, and put back to the old value afterwards, so a
        // caller that had changed the counter finds it as it left it.
        const int enabled = gcEvent::s_nEnableEvents;
        gcEvent::s_nEnableEvents = 1;
        const gcGame* game = gcGame::Get();
        gcRegionLoaderExitCheck check;
        {
            gcUIFullscreenRenderLoopT<gcRegionLoaderExitCheck> loop(
                &check, game ? game->GetRegionLoadingDialog().Get() : nullptr);
            gcRenderLoopT(&loop);
        }
        gcEvent::s_nEnableEvents = enabled;
    }
    loader.WaitForIdle();
    cStandIn::CompleteHandOvers();
    // Kept by queue index so that the loaded events fire only after both regions are in the world
    // and the queue is cleared; an event may then make a new request.
    gcRegion* added[kNumRegionSlots] = {};
    for (int i = 0; i < m_nQueued && i < m_nFree; ++i)
    {
        gcRegion* region = loader.GetRegion(i);
        if (m_queued[i].IsValid() && !region)
            gcReportLoadFailure("region", gcRegion::Type(), m_queued[i], "its slot stays empty");
        if (!m_queued[i].IsValid() || !region)
            continue;
        m_pRegions[m_slotsToFree[i]] = region;
        region->AddToWorld();
        added[i] = region;
    }
    ClearRequests();
    loader.ClearRegions();
    // A failure here was reported above; it is not the next request's.
    loader.ClearFailed();
    loader.SetStep(0);
    m_nFlags &= ~kFlagMultiRegionLoading;
    for (gcRegion* region : added)
    {
        if (region)
            gcRegion::Fire(region->GetLoadedEvent());
    }
    // The second event follows the regions' own loaded events, and a deferred request comes last
    // since it fills the queue anew.
    FireAndClear(m_pSecondEvent);
    SendLoadedStateToServer();
    RunDeferredRequest();
}

void gcMap::SendLoadedStateToServer() const
{
    gcNetGame::SendToServer(nwConnection::kSendReliable, gcMsgLoadedState::CurrentState(false), 1);
}
