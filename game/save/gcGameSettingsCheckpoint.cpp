// Checkpoints: the running game captured into a capture buffer and restored
// from one, on the same map or across maps, and the forgetting of stored
// region states.
//
// A capture buffer may come from a save file, so a restore first walks the
// checkpoint without storing anything and refuses one that does not fit
// this game before it changes the game.
#include "game/save/gcGameSettings.h"

#include "core/cGroup.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cType.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/ePhysics.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eRendererConfig.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPlayer.h"
#include "game/net/gcMsgLoadRegions.h"
#include "game/net/gcNetGame.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/save/gcBackgroundSave.h"
#include "game/save/gcReplicationVisitor.h"
#include "game/save/gcSaveGameHeader.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIStackDialog.h"
#include "game/ui/gcViewport.h"
#include "sdk/os/OSReport.h"

#include <cstring>

namespace
{
constexpr int kHeaderBytes = static_cast<int>(gcSaveGameHeader::kStoredSize);
constexpr nwConnectionHandle kToEveryone = 0;
constexpr unsigned kAllPeers = 0xFFFFFFFFu;
// Bits an object-load entry takes at least: type id, GUID, load flags
// (compact integers take 2 bits at least).
constexpr int kObjectLoadPlainBits = 32 + 64 + 32;
constexpr int kObjectLoadCompactBits = 2 + 64 + 2;

// The bytes of buffer a checkpoint may use: the checkpoint size, bounded by
// the buffer.
int CheckpointBytesOf(const cArray<uint8_t>& buffer, uint32_t checkpointSize)
{
    const uint32_t held = static_cast<uint32_t>(buffer.GetSize());
    const uint32_t bytes = held < checkpointSize ? held : checkpointSize;
    return static_cast<int>(bytes & cArrayStorage::kCountMask);
}

// A list of objects to load: count, then per entry its type id, GUID and
// load flags (32-bit integers, compact or plain).
void WriteObjectLoads(cOutStream& out, const gcMap::cObjectLoad* loads, int count, bool compact)
{
    out.Write(count, 32, compact);
    for (int i = 0; i < count; ++i)
    {
        out.Write(loads[i].type ? loads[i].type->GetTypeId() : 0u, 32, compact);
        loads[i].guid.Write(out);
        out.Write(loads[i].mark, 32, compact);
    }
}

// Reads such a list into the map's pending object loads when store is set,
// else only passes over it. False (the stream marked overrun) for more
// entries than a map loads or than the bits left hold, a type this program
// does not know, or a list cut short; the pending list is then empty.
bool ReadObjectLoads(cInStream& in, bool compact, bool store)
{
    if (store)
        gcMap::s_nObjectsToLoad = 0;
    unsigned count = 0;
    in.Read(count, 32, compact);
    const int64_t left = static_cast<int64_t>(in.size) * 8 - in.GetCurrentOffset();
    const int minBits = compact ? kObjectLoadCompactBits : kObjectLoadPlainBits;
    if (in.HasOverrun() || count > static_cast<unsigned>(gcMap::kMaxObjectLoads) ||
        static_cast<int64_t>(count) * minBits > left)
    {
        in.overrun = true;
        return false;
    }
    for (unsigned i = 0; i < count; ++i)
    {
        unsigned id = 0;
        gcMap::cObjectLoad entry;
        in.Read(id, 32, compact);
        entry.guid.Read(in);
        in.Read(entry.mark, 32, compact);
        entry.type = cType::GetTypeFromId(id, true);
        if (in.HasOverrun() || !entry.type)
        {
            in.overrun = true;
            if (store)
                gcMap::s_nObjectsToLoad = 0;
            return false;
        }
        if (store)
            gcMap::s_objectsToLoad[gcMap::s_nObjectsToLoad++] = entry;
    }
    return true;
}

// Whether the map's loaded entity templates (those a checkpoint lists)
// differ from the pending object loads just read.
bool LoadedObjectsDiffer(const gcMap& map)
{
    int found = 0;
    const cGroup* group = map.GetOwnGroup(gcEntityTemplate::Type());
    const cObject* const head = group ? group->GetHead() : nullptr;
    for (const cObject* object = head; object;)
    {
        const unsigned flags = object->GetFlags();
        if ((flags & gcMap::kObjectLoadMarks) != 0 && (flags & cObject::kFlagAssigned) != 0)
        {
            ++found;
            bool listed = false;
            for (int i = 0; i < gcMap::s_nObjectsToLoad && !listed; ++i)
                listed = gcMap::s_objectsToLoad[i].guid == object->GetGUID();
            if (!listed)
                return true;
        }
        object = object->GetGroupNext();
        if (object == head)
            break;
    }
    return found != gcMap::s_nObjectsToLoad;
}

// Deletes every dynamically loaded object now (both phases of a scheduled
// deletion).
void DeleteLoadedObjects(gcMap& map)
{
    map.ScheduleDynamicallyLoadedObjectsDeletion(-1, cHandleT<gcEntity>());
    map.HandleObjectDelete();
    map.HandleObjectDelete();
}

void SendLoadRegions(const cGUID* regions, bool loadAll)
{
    if (gcNetGame::IsServer())
        gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgLoadRegions(regions, loadAll), 1, kToEveryone,
                             kAllPeers);
}

void RunGameEvent(const gcGame& game, gcGame::gcGameEvent event)
{
    if (!game.GetEvent(event).IsEmpty())
        game.RunEvent(event);
}
} // namespace

void gcGameSettings::Capture(int i)
{
    if (!gcGame::Get() || !gcMap::s_pMap || i < 0 || i >= GetNumCaptureBuffers())
        return;
    m_nSelectedCapture = i;
    m_nFlags |= kRequestCapture;
}

void gcGameSettings::Restore(int i)
{
    if (!HasCapture(i))
        return;
    m_nSelectedCapture = i;
    m_nFlags |= kRequestRestore;
}

void gcGameSettings::Capture()
{
    gcGame* game = gcGame::Get();
    gcMap* map = gcMap::s_pMap;
    if (!game || !map)
        return;
    // A region swap in its first steps, or a save using the buffers: later.
    if (map->GetFlag(gcMap::kFlagRegionStreaming) && gcBackgroundLoader::Get().GetStep() <= 1)
        return;
    if (gcBackgroundSave::Get()->IsInUse())
        return;
    const int index = m_nSelectedCapture;
    cArray<uint8_t>* buffer = GetCaptureBuffer(index);
    if (!buffer)
        return;
    m_nFlags &= ~kRequestCapture;

    const gcEvent& canSave = game->GetEvent(gcGame::kOnGameCanSave);
    if (!canSave.IsEmpty() && canSave.Apply(gcEventParams(), gcEventStackData()) == 0.0f)
    {
        OSReport("checkpoint: buffer %i refused: the game cannot save now\n", index);
        return;
    }
    gcProfile* first = GetProfile(0);
    const int bytes = CheckpointBytesOf(*buffer, m_nCheckpointSize);
    const int room = CheckpointBytesOf(m_workBuffer, static_cast<uint32_t>(bytes));
    if (!first || room < kHeaderBytes)
    {
        OSReport("checkpoint: buffer %i refused: no profile or no room for a header\n", index);
        return;
    }

    uint8_t* work = m_workBuffer.GetData();
    gcSaveGameHeader header;
    first->GetSaveGameHeader(header, 0, true);
    header.Store(work);
    cOutStream out(work + kHeaderBytes, room - kHeaderBytes);
    out.checkBytes = false;
    out.fullFloats = true;
    for (int p = 0; p < GetNumProfiles(); ++p)
        if (const gcProfile* profile = GetProfile(p))
            profile->WriteSaveGameVariables(out);
    map->WriteDynamicallyLoadedObjects(out);
    gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
    game->MemCardReplicate(visitor);
    map->GetObjectLoadRequester().Write(out);
    WriteObjectLoads(out, gcMap::s_objectsToLoad, gcMap::s_nObjectsToLoad, true);

    const int used = kHeaderBytes + out.NumBytesWritten();
    if (out.HasBufferOverflowed())
    {
        // The buffer keeps its previous checkpoint and flag.
        OSReport("checkpoint: buffer %i refused: the state takes %i bytes of %i\n", index, used, room);
        return;
    }
    std::memcpy(buffer->GetData(), work, static_cast<size_t>(room));
    SetCapture(index, true);
    OSReport("checkpoint: captured buffer %i (%i bytes)\n", index, used);
    RunGameEvent(*game, gcGame::kOnGameSaved);
}

const char* gcGameSettings::CheckCheckpoint(const cArray<uint8_t>& buffer, gcSaveGameHeader& header) const
{
    const int bytes = CheckpointBytesOf(buffer, m_nCheckpointSize);
    if (!header.Load(buffer.GetData(), static_cast<size_t>(bytes)))
        return "shorter than its header";
    cInStream in(buffer.GetData() + kHeaderBytes, bytes - kHeaderBytes);
    in.fullFloats = true;
    for (int p = 0; p < GetNumProfiles(); ++p)
        if (GetProfile(p) && !gcProfile::SkipSaveGameVariables(in, m_saveGameTables))
            return "its save-game variables or tables do not match this game";
    if (!ReadObjectLoads(in, false, false))
        return "its loaded objects do not fit a map";
    return nullptr;
}

void gcGameSettings::Restore()
{
    const int index = m_nSelectedCapture;
    cArray<uint8_t>* buffer = GetCaptureBuffer(index);
    if (!buffer || !HasCapture(index) || gcBackgroundSave::Get()->IsInUse() || !gcGame::Get() || !gcMap::s_pMap)
        return;
    gcBackgroundLoader::Get().WaitForFinish();
    gcGame* game = gcGame::Get();
    gcMap* map = gcMap::s_pMap;
    if (!game || !map)
        return;
    m_nFlags &= ~kRequestRestore;

    gcSaveGameHeader header;
    if (const char* reason = CheckCheckpoint(*buffer, header))
    {
        OSReport("checkpoint: buffer %i refused: %s\n", index, reason);
        return;
    }
    m_nFlags |= kRestoreRunning;
    const int bytes = CheckpointBytesOf(*buffer, m_nCheckpointSize);
    cInStream in(buffer->GetData() + kHeaderBytes, bytes - kHeaderBytes);
    in.fullFloats = true;
    if (gcPlayer* player = gcPlayer::Get(0))
        player->SetPlayTime(header.m_timePlayed);
    for (int p = 0; p < GetNumProfiles(); ++p)
        if (gcProfile* profile = GetProfile(p))
            profile->ReadSaveGameVariables(in);
    ReadObjectLoads(in, false, true);

    if (header.m_map != map->GetGUID())
    {
        // Another map's checkpoint: that map loads, and its start asks for
        // buffer 0, which then restores on it.
        game->SetNextMapToLoad(header.m_map, header.m_loadingScreen, header.m_regions, 0);
        map->SetFlag(gcMap::kFlagExiting, true);
        m_nFlags |= kRestoreAtStart;
    }
    else
    {
        RestoreOnRunningMap(*game, *map, in, header);
        OSReport("checkpoint: restored buffer %i\n", index);
    }
    m_nFlags &= ~kRestoreRunning;
}

void gcGameSettings::RestoreOnRunningMap(gcGame& game, gcMap& map, cInStream& in, const gcSaveGameHeader& header)
{
    {
        // The full-screen interface is drawn twice with the restore dialog,
        // which stays on screen while the game is rebuilt; a game without
        // one shows two cleared (black) pictures. The dialog is closed here:
        // the rebuild closes every dialog.
        gcUIStackDialog dialog(game.GetRestoreDialog().Get(), false);
        dialog.Draw();
        dialog.Draw();
    }
    SendLoadRegions(header.m_regions, true);

    --gcEvent::s_nEnableEvents;
    ePhysics* physics = ePhysics::Get();
    if (physics)
    {
        if (eBroadphase* broadphase = physics->GetBroadphase())
            broadphase->RemoveAllPairs();
        ++physics->m_nWakeBoxSuppression;
    }
    gcEntity::DestroyAllDynamic();
    for (int i = 0; i < gcViewport::kNumViewports; ++i)
        if (gcViewport* viewport = gcViewport::Get(i))
            viewport->GetUI().CloseAllDialogs(true);
    gcUI::s_fullscreenUI.CloseAllDialogs(true);
    gcEntity::FreeAllDestroyed();
    gcUI::FreeAllDestroyed();

    const bool reload = LoadedObjectsDiffer(map);
    if (map.GetRegionPreset() == gcConfig::kRegionPreset1)
    {
        if (map.LoadRegionsBackground(header.m_regions, nullptr, nullptr, true, reload))
        {
            if (reload)
                DeleteLoadedObjects(map);
            map.HandleMultiRegionLoading(true);
        }
    }
    else if (reload)
    {
        DeleteLoadedObjects(map);
        if (gcMap::s_nObjectsToLoad > 0)
        {
            gcBackgroundLoader& loader = gcBackgroundLoader::Get();
            loader.WaitForFinish();
            map.SetFlag(gcMap::kFlagObjectBatch, true);
            map.HandleObjectLoading();
            while (gcMap::s_nObjectsToLoad > 0 || map.GetFlag(gcMap::kFlagObjectLoading))
            {
                gcBackgroundLoader::YieldAtLowPriority();
                map.HandleObjectLoading();
            }
        }
    }

    gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardRead, &in);
    game.MemCardReplicate(visitor);
    if (const eRendererConfig* config = eRendererConfig::Get())
        if (eDecalSystem* decals = config->GetDecalSystem())
            decals->DestroyAllDecals();
    if (physics)
        --physics->m_nWakeBoxSuppression;

    // What was still to load at capture time loads again.
    map.GetObjectLoadRequester().Read(in);
    if (ReadObjectLoads(in, true, true) && gcMap::s_nObjectsToLoad > 0)
        map.SetFlag(gcMap::kFlagObjectBatch, true);

    m_nFlags &= ~kRestoreAtStart;
    ++gcEvent::s_nEnableEvents;
    RunGameEvent(game, gcGame::kOnGameRestored);
    SendLoadRegions(header.m_loadingRegions, false);
    map.LoadRegionsBackground(header.m_loadingRegions, nullptr, nullptr, false, false);
    eVideo::Flush();
}

void gcGameSettings::CaptureClear(int group, int set)
{
    gcMap* map = gcMap::s_pMap;
    if (!map)
        return;
    if (group < 0)
    {
        map->ResetRegionStates();
        return;
    }
    const cBaseArrayT<gcRegionSetGroup>& groups = map->GetRegionSetGroups();
    if (group < groups.GetSize())
        if (const gcRegionSetGroup* found = groups[group])
            found->ClearRegionSetState(set);
}
