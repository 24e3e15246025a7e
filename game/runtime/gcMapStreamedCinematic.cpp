// The map's cinematics: playing and chaining ordinary cinematics, and the
// requests, loading, start, chaining, cancelling and retiring of streamed
// cinematics.
//
// A request goes: queued behind the active one (m_queuedStreamedCinematic),
// pending to load (m_pPendingStreamedCinematic with 0x200, 0x400, 0x1000),
// loading on the background loader (0x8 while driven, 0x2000 once started),
// loaded and waiting in the free slot (0x200 cleared), playing (its slot
// current, 0x400 cleared), finished (its instance marks it), then removed
// and deleted on two successive handlings.
#include "game/runtime/gcMap.h"

#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "core/cUpdateOS.h"
#include "game/camera/gcCinematic.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/camera/gcStreamedCinematicConfig.h"
#include "game/entity/gcEntity.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcGame.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/save/gcGameSettings.h"
#include "game/net/gcMsgPlayCinematic.h"
#include "game/net/gcNetGame.h"
#include "game/save/gcReplicationVisitor.h"
#include "sdk/os/OSReport.h"

#include <iterator>

namespace
{
// Moves streamed cinematics from a GUID request to playback and deletion, step by step through
// HandleStreamedCinematicLoading. Two slots let the next cinematic load while the current one
// plays: QueueStreamedCinematic makes a request pending or queues it, HandleNextStreamedCinematic
// promotes the queued one, DriveStreamedCinematicLoad works the shared background loader, and
// HandleStreamedCinematicStart makes the loaded slot current. The map's flags carry the state
// between these calls. A save holds two records, first which cinematics the slots hold, then their
// playback and the request state, and they have to be read in that order.
constexpr uint32_t kObjectStates =
    gcMap::kFlagObjectLoading | gcMap::kFlagObjectDeleting | gcMap::kFlagObjectDeletingGroup;

bool IsRestoring()
{
    const gcGame* game = gcGame::s_pGame;
    return game && (game->GetSettings().GetRequestFlags() & gcGameSettings::kRestoreRunning) != 0;
}

// The pool that holds a streamed cinematic resets: whatever refers into it
// lets go first.
void TellPoolReset(gcMap& map, const gcStreamedCinematic* cinematic)
{
    if (cMemPool* pool = cMemPool::GetPoolFromPtr(cinematic))
        map.OnMemPoolReset(pool, 0);
}
} // namespace

// Unless a new instance is asked for, the cinematic is chained to the first active ordinary
// instance with the same initiator, and that instance is returned. Otherwise one is made in the
// game's dynamic instance pool; null means there is no game or the allocation failed.
gcCinematicInstance* gcMap::PlayCinematic(gcCinematic* cinematic, cHandle initiator, float parameter,
                                          bool newInstance)
{
    if (!newInstance)
    {
        gcCinematicInstance* first = gcCinematicInstance::s_pFirstActive;
        for (gcCinematicInstance* instance = first; instance;)
        {
            const gcCinematic* playing = instance->GetCinematic();
            // Streamed instances are passed over, because their chaining goes through the queue
            // and the slots; an instance without a cinematic still qualifies.
            if (instance->GetInitiator() == initiator && !(playing && playing->IsStreamed()))
            {
                instance->SetChain(cinematic, initiator, parameter);
                return instance;
            }
            instance = instance->GetNextActive();
            if (instance == first)
                break;
        }
    }
    gcGame* game = gcGame::s_pGame;
    if (!game)
        return nullptr;
    cMemPool* pool = &game->GetDynamicInstancePool();
    gcCinematicInstance* instance = cPoolNew<gcCinematicInstance>(pool, cinematic);
    if (!instance)
        return nullptr;
    instance->Reset(pool, true);
    instance->Play(initiator, parameter);
    return instance;
}

void gcMap::DropQueuedStreamedCinematic()
{
    // GUID and flag belong together: the flag describes the queued request and would be stale
    // without it.
    m_queuedStreamedCinematic = cGUID();
    m_nFlags &= ~kFlagQueuedFullscreen;
}

// Returns the script's result, or -1 when there is no game or events are off. The script receives
// 1 for a full-screen cinematic and 0 for any other.
float gcMap::FireStreamedCinematicEvent(int event, const gcStreamedCinematicConfig& config) const
{
    const gcGame* game = gcGame::s_pGame;
    if (!game || gcEvent::s_nEnableEvents != 1)
        return -1.0f;
    return game->GetEvent(event).Apply(gcEventParams(config.GetInitiator().Get()),
                                       gcEventStackData(config.IsFullscreen() ? 1.0f : 0.0f));
}

// Asks for a streamed cinematic by GUID. It ends up pending when none is active, queued when one
// is, or dropped: as a repeat, for lack of a configuration, by the script's veto, or behind a
// queued full-screen one.
void gcMap::QueueStreamedCinematic(const cGUID& cinematic)
{
    const gcStreamedCinematic* current = gcStreamedCinematic::Get();
    if (cinematic == m_queuedStreamedCinematic ||
        (m_pPendingStreamedCinematic && cinematic == m_pPendingStreamedCinematic->GetCinematic()) ||
        (current && cinematic == current->GetGUID()))
        return;
    // This may clear the pending and queued requests, and the stop's events may queue another, so
    // their state is looked at afresh below.
    CancelCurrentCinematic();
    // The one way from a GUID to a load: the configurations of the game, the
    // map and its loaded regions.
    gcStreamedCinematicConfig* config = gcGame::FindStreamedCinematicAll(cinematic);
    if (!config)
        return;
    if (const gcGame* game = gcGame::s_pGame; game && !game->GetEvent(gcGame::kOnStreamedCinematicCanPlay).IsEmpty())
    {
        // With a script present, a result of 0 refuses the request, and so does having events off.
        if (gcEvent::s_nEnableEvents != 1 || FireStreamedCinematicEvent(gcGame::kOnStreamedCinematicCanPlay, *config) == 0.0f)
            return;
    }
    if (m_queuedStreamedCinematic.IsValid())
    {
        const gcStreamedCinematicConfig* queued = gcGame::FindStreamedCinematicAll(m_queuedStreamedCinematic);
        if (queued && queued->IsFullscreen())
            return;
        DropQueuedStreamedCinematic();
    }
    if (GetFlag(kFlagCinematicPlaying))
    {
        m_queuedStreamedCinematic = cinematic;
        if (config->IsFullscreen())
            m_nFlags |= kFlagQueuedFullscreen;
        // A request in the mode already shown is not announced here; a change of mode is, while
        // the old one is still active.
        if (config->IsFullscreen() != GetFlag(kFlagFullscreenCinematic))
            FireStreamedCinematicEvent(gcGame::kOnStreamedCinematicPlayed, *config);
        return;
    }
    m_pPendingStreamedCinematic = config;
    // kFlagCinematicPlaying is set before anything plays, so a further request during the load is
    // queued instead of replacing the pending configuration.
    m_nFlags |= kFlagCinematicToLoad | kFlagCinematicNotStarted | kFlagCinematicPlaying;
    SetFlag(kFlagFullscreenCinematic, config->IsFullscreen());
    FireStreamedCinematicEvent(gcGame::kOnStreamedCinematicPlayed, *config);
}

// Cancels two things independently: a loaded cinematic waiting in the free slot, and the one now
// playing. Those not marked cancellable are left alone.
void gcMap::CancelCurrentCinematic()
{
    // While a load is driven, the free slot is its destination and must not be emptied here.
    if (!GetFlag(kFlagCinematicLoading))
    {
        gcStreamedCinematic* waiting = gcStreamedCinematic::GetInSlot(gcStreamedCinematic::GetFreeSlot());
        if (waiting && waiting->GetCinematic().IsCancellable())
        {
            TellPoolReset(*this, waiting);
            delete waiting;
            DropQueuedStreamedCinematic();
            m_pPendingStreamedCinematic = nullptr;
        }
    }
    gcStreamedCinematic* current = gcStreamedCinematic::Get();
    gcCinematicInstance* instance = current ? current->GetInstance() : nullptr;
    if (instance && current->GetCinematic().IsCancellable() && !instance->IsStopping())
    {
        // A request that the stop's own events queue survives.
        const cGUID remembered = m_queuedStreamedCinematic;
        instance->Stop(false);
        if (m_queuedStreamedCinematic == remembered)
            DropQueuedStreamedCinematic();
    }
}

void gcMap::HandleNextStreamedCinematic()
{
    if (m_pPendingStreamedCinematic || !m_queuedStreamedCinematic.IsValid())
        return;
    gcStreamedCinematicConfig* config = gcGame::FindStreamedCinematicAll(m_queuedStreamedCinematic);
    if (!config)
    {
        DropQueuedStreamedCinematic();
        return;
    }
    if (const gcStreamedCinematic* current = gcStreamedCinematic::Get())
    {
        // Both can be in memory at once when each takes half the pool; without that, or across a
        // change of full-screen mode, the request waits until the current one is deleted.
        if (!current->IsHalfPool() || !config->IsHalfPool() ||
            config->IsFullscreen() != GetFlag(kFlagFullscreenCinematic))
            return;
    }
    else if (!GetFlag(kFlagCinematicPlaying))
    {
        // Nothing active any more: asked afresh.
        const cGUID request = m_queuedStreamedCinematic;
        // Dropped first, because QueueStreamedCinematic ignores a GUID that is already queued.
        DropQueuedStreamedCinematic();
        QueueStreamedCinematic(request);
        return;
    }
    m_pPendingStreamedCinematic = config;
    // kFlagCinematicNotStarted is not set here, unlike for a fresh request;
    // IsStreamedCinematicChained relies on that to tell a follow-on from a first start.
    m_nFlags |= kFlagCinematicToLoad;
    DropQueuedStreamedCinematic();
}

// Tells whether another cinematic follows on directly. The pending one is looked at before the
// queued one; it has to share the current full-screen mode, and a cancellable cinematic in the
// current slot rules it out.
bool gcMap::IsStreamedCinematicChained() const
{
    if (GetFlag(kFlagCinematicNotStarted))
        return false;
    const gcStreamedCinematicConfig* config = m_pPendingStreamedCinematic;
    if (!config && m_queuedStreamedCinematic.IsValid())
        config = gcGame::FindStreamedCinematicAll(m_queuedStreamedCinematic);
    if (!config)
        return false;
    const gcStreamedCinematic* current = gcStreamedCinematic::Get();
    if (current && current->GetCinematic().IsCancellable())
        return false;
    return config->IsFullscreen() == GetFlag(kFlagFullscreenCinematic);
}

void gcMap::HandleStreamedCinematicLoading()
{
    // Regions and objects use the same loader, so nothing is retired or loaded here while they are
    // at work.
    if (GetFlag(kFlagRegionStreaming | kObjectStates))
        return;
    if (gcStreamedCinematic* current = gcStreamedCinematic::Get())
    {
        if (current->IsRemovePending())
        {
            // Removal and deletion sit in separate branches, so deletion waits at least until the
            // next call, while the next request can already move on in this one.
            current->SetRemovePending(false);
            current->RemoveFromWorld();
        }
        else if (current->IsFinished())
        {
            TellPoolReset(*this, current);
            gcStreamedCinematic::Delete(nullptr);
            StartPendingAfterDeletion();
            return;
        }
    }
    HandleNextStreamedCinematic();
    if (m_pPendingStreamedCinematic && GetFlag(kFlagCinematicToLoad))
        DriveStreamedCinematicLoad();
}

void gcMap::StartPendingAfterDeletion()
{
    if (!m_pPendingStreamedCinematic)
        return;
    if (!GetFlag(kFlagCinematicToLoad))
    {
        // Already loaded, so it takes over in the same call that deleted its predecessor.
        HandleStreamedCinematicStart();
        return;
    }
    // The next one still loads: the frame waits for it, keeping the loading
    // handlers going. A load that fails ends the wait (it stops being
    // driven); the frame's handler tries it again on later frames.
    FinishLoadsInProgress();
}

// Blocks until no region, cinematic or object load is flagged, calling the loading handlers
// itself. Those handlers clear the flags, so a new way out of a load has to clear its flag too, or
// this loop does not end.
void gcMap::FinishLoadsInProgress()
{
    while (GetFlag(kFlagRegionStreaming | kFlagCinematicLoading | kFlagObjectLoading))
    {
        if (GetFlag(kFlagCinematicLoading))
            HandleStreamedCinematicLoading();
        if (GetFlag(kFlagRegionStreaming))
        {
            HandleSingleRegionLoading();
            HandleMultiRegionLoading(false);
        }
        if (GetFlag(kObjectStates))
            HandleObjectLoading();
        cUpdateOS();
        gcBackgroundLoader::YieldAtLowPriority();
    }
}

// Advances the pending load by one step per call: count while the loader is busy, start the load
// when there is no result yet, hold a finished one, then take it. The loader's step counter spans
// these calls and goes back to 0 once the result is taken.
void gcMap::DriveStreamedCinematicLoad()
{
    m_nFlags |= kFlagCinematicLoading;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    if (loader.IsBusy())
    {
        loader.SetStep(loader.GetStep() + 1);
        // A full-screen one between sequences is not waited for frame after
        // frame: the frame blocks until it is in.
        if (loader.GetStep() >= kStreamedCinematicHoldFrames && GetFlag(kFlagFullscreenCinematic) &&
            !GetFlag(kFlagCinematicPlaying))
            loader.WaitForFinish();
        return;
    }
    gcStreamedCinematic* loaded = loader.GetStreamedCinematic();
    if (!loaded)
    {
        if (loader.HasFailed())
        {
            // Tried again on a later frame; meanwhile the load is not
            // driven, so the waits that drive this handler end.
            loader.ClearFailed();
            m_nFlags &= ~kFlagCinematicLoading;
            return;
        }
        if (loader.GetStep() == 0)
        {
            loader.SetStep(1);
            return;
        }
        if (!gcNetGame::AreClientsInSync())
            return;
        const gcStreamedCinematicConfig& config = *m_pPendingStreamedCinematic;
        loader.PreLoad();
        loader.RequestStreamedCinematic(config.GetCinematic());
        loader.Start();
        // Clients are told as soon as the server's own load starts, with initiator and mode, not
        // when it ends.
        if (gcNetGame::IsServer())
        {
            constexpr nwConnectionHandle kNoConnection = 0;
            constexpr unsigned kAllPeers = 0xFFFFFFFFu;
            gcMsgPlayCinematic starting;
            starting.m_nStage = gcMsgPlayCinematic::kStageFullscreenStarting;
            gcNetGame::SendToAll(nwConnection::kSendReliable, starting, 0, kNoConnection, kAllPeers);
            gcMsgPlayCinematic play;
            play.m_nStage = gcMsgPlayCinematic::kStagePlay;
            play.m_streamedCinematic = config.GetCinematic();
            play.m_hInitiator = config.GetInitiator();
            play.m_bFullscreen = config.IsFullscreen();
            play.m_bStreamed = true;
            gcNetGame::SendToAll(nwConnection::kSendReliable, play, 0, kNoConnection, kAllPeers);
        }
        m_nFlags |= kFlagCinematicInProgress;
        return;
    }
    // Taken no sooner than 30 frames after its load began, unless hurried.
    if (!loader.IsHurried())
    {
        // Busy calls have counted as well. With a limit of 30, a load started at step 1 and busy
        // for 20 calls stands at 21, and the ninth call here reaches 30 and goes on.
        loader.SetStep(loader.GetStep() + 1);
        if (loader.GetStep() < kStreamedCinematicHoldFrames)
            return;
    }
    m_nFlags &= ~kFlagCinematicToLoad;
    if (m_queuedStreamedCinematic.IsValid() && loaded->GetCinematic().IsCancellable())
    {
        // Replaced: the request is asked again, which cancels this one.
        const cGUID request = m_queuedStreamedCinematic;
        DropQueuedStreamedCinematic();
        // kFlagCinematicPlaying has to be clear so that the request becomes pending rather than
        // queued again, and kFlagCinematicLoading so that CancelCurrentCinematic may delete the
        // cinematic just loaded.
        m_nFlags &= ~(kFlagFullscreenStarted | kFlagCinematicInProgress | kFlagCinematicPlaying | kFlagCinematicLoading |
                      kFlagQueuedFullscreen);
        m_pPendingStreamedCinematic = nullptr;
        QueueStreamedCinematic(request);
    }
    else if (!gcStreamedCinematic::Get())
    {
        // With a current cinematic still there, this is skipped and the loaded one stays in the
        // free slot until StartPendingAfterDeletion starts it.
        HandleStreamedCinematicStart();
    }
    // The loader must forget its result, or the next pending load would find this one and take it
    // for its own.
    loader.ClearStreamedCinematic();
    loader.SetStep(0);
    m_nFlags &= ~kFlagCinematicLoading;
}

// Makes the cinematic in the free slot the current one: its entities enter the world, its instance
// plays, and then the slots change over. An empty free slot changes nothing, and the request stays
// pending.
void gcMap::HandleStreamedCinematicStart()
{
    const int slot = gcStreamedCinematic::GetFreeSlot();
    gcStreamedCinematic* next = gcStreamedCinematic::GetInSlot(slot);
    if (!next)
        return;
    if (const cGroup* entities = next->GetOwnGroup(gcEntity::Type()))
    {
        eWorld* world = GetWorld();
        entities->ForEach<gcEntity>([world](gcEntity* entity) { entity->AddToWorld(world); });
        // A second pass, so that the entities are in the world together before the first OnCreated
        // runs.
        entities->ForEach<gcEntity>([](gcEntity* entity) { entity->OnCreated(); });
    }
    // During a restore the playback comes from the state record, so no instance is started here.
    if (!IsRestoring())
    {
        if (gcGame* game = gcGame::s_pGame)
        {
            const gcStreamedCinematicConfig* config = m_pPendingStreamedCinematic;
            cMemPool* pool = &game->GetDynamicInstancePool();
            if (gcCinematicInstance* instance = cPoolNew<gcCinematicInstance>(pool, &next->GetCinematic()))
            {
                instance->Reset(pool, true);
                instance->Play(config ? config->GetInitiator() : cHandle(),
                               config && config->IsFullscreen() ? 1.0f : 0.0f);
            }
        }
    }
    char text[17];
    next->GetGUID().GetText(text);
    OSReport("started streamed cinematic %s", text);
    m_nFlags &= ~kFlagCinematicNotStarted;
    // The slot changes late: up to here the free slot meant the new cinematic, and afterwards it
    // means the other one.
    gcStreamedCinematic::SetCurrentSlot(slot);
    m_pPendingStreamedCinematic = nullptr;
}

namespace
{
constexpr int kIndexBits = 32;
// The map's streamed-cinematic flags in a save, in stream order.
constexpr uint32_t kSavedFlags[] = {gcMap::kFlagCinematicPlaying,   gcMap::kFlagCinematicInProgress,
                                    gcMap::kFlagFullscreenStarted,  gcMap::kFlagFullscreenCinematic,
                                    gcMap::kFlagQueuedFullscreen,   gcMap::kFlagCinematicToLoad,
                                    gcMap::kFlagCinematicNotStarted};

// The other slot is saved unless the loader is busy with a streamed
// cinematic, which the restored pending state loads again.
bool OtherSlotSaved()
{
    const gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    return !loader.IsBusy() || !loader.GetStreamedCinematicRequest().IsValid();
}

// The stream refuses the rest: the reader sees it as run out.
bool Fail(cInStream& in)
{
    in.overrun = true;
    return false;
}

// The slot index of a record; only 0 and 1 are slots.
bool ReadSlotIndex(cInStream& in, int& slot)
{
    slot = 0;
    in.Read(slot, kIndexBits, false);
    if (in.HasOverrun())
        return false;
    if (slot != 0 && slot != 1)
        return Fail(in);
    return true;
}
} // namespace

// Saves or reloads what one slot holds; the record is a GUID, invalid for an empty slot. Reading
// blocks until the load is over. A GUID without a configuration or a failed load still returns
// true, so false means a bad slot or stream.
bool gcMap::MemCardReplicateStreamedCinematicLoad(gcReplicationVisitor& visitor, int slot)
{
    if (slot < 0 || slot >= gcStreamedCinematic::kSlots)
        return false;
    if (visitor.IsWriteOp())
    {
        cOutStream* out = visitor.GetOutStream();
        if (!out)
            return false;
        const gcStreamedCinematic* held = gcStreamedCinematic::GetInSlot(slot);
        out->Write(held ? held->GetGUID() : cGUID());
        return true;
    }
    cInStream* in = visitor.IsReadOp() ? visitor.GetInStream() : nullptr;
    if (!in)
        return false;
    cGUID guid;
    in->Read(guid);
    if (in->HasOverrun())
        return false;
    if (!guid.IsValid())
        return true;
    const gcStreamedCinematic* held = gcStreamedCinematic::GetInSlot(slot);
    if (held && held->GetGUID() == guid)
        return true;
    // Only the configurations' streamed cinematics load.
    if (!gcGame::FindStreamedCinematicAll(guid))
        return true;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.WaitForFinish();
    // A new one takes the slot that is not current.
    gcStreamedCinematic::SetCurrentSlot(1 - slot);
    // To fill slot 1, slot 0 has just been made current, which leaves 1 as the free slot.
    loader.PreLoad();
    loader.RequestStreamedCinematic(guid);
    loader.Start();
    loader.WaitForIdle();
    // It stays in its slot; a failed load leaves the slot empty.
    loader.ClearStreamedCinematic();
    loader.ClearFailed();
    loader.SetStep(0);
    loader.SetHurry(false);
    return true;
}

// Writes or reads the first of the two records: the current slot's index, its GUID, a flag for the
// other slot, and that slot's GUID when the flag is set. Reading first brings running loads to an
// end and drops the current cinematic.
bool gcMap::MemCardReplicateStreamedCinematicLoad(gcReplicationVisitor& visitor)
{
    if (visitor.IsWriteOp())
    {
        cOutStream* out = visitor.GetOutStream();
        if (!out)
            return false;
        const int current = gcStreamedCinematic::GetCurrentSlot();
        const bool other = OtherSlotSaved();
        // The state record of this save uses the same answer: a load ending
        // in between must not save a playback for a slot left empty here.
        m_nSavedOtherSlot = other ? 1 : 0;
        out->Write(current, kIndexBits, false);
        MemCardReplicateStreamedCinematicLoad(visitor, current);
        out->Write(other);
        if (other)
            MemCardReplicateStreamedCinematicLoad(visitor, 1 - current);
        return !out->HasBufferOverflowed();
    }
    cInStream* in = visitor.IsReadOp() ? visitor.GetInStream() : nullptr;
    if (!in)
        return false;
    FinishLoadsInProgress();
    if (gcStreamedCinematic* current = gcStreamedCinematic::Get())
    {
        current->RemoveFromWorld();
        TellPoolReset(*this, current);
        gcStreamedCinematic::Delete(nullptr);
    }
    if (gcGame* game = gcGame::s_pGame)
        game->ResetLoadingCinematicPools();
    int saved = 0;
    if (!ReadSlotIndex(*in, saved))
        return false;
    gcStreamedCinematic::SetCurrentSlot(saved);
    if (!MemCardReplicateStreamedCinematicLoad(visitor, saved))
        return false;
    bool other = false;
    in->Read(other);
    if (in->HasOverrun())
        return false;
    if (other && !MemCardReplicateStreamedCinematicLoad(visitor, 1 - saved))
        return false;
    // The reloads moved the current index about: the saved one holds.
    gcStreamedCinematic::SetCurrentSlot(saved);
    return true;
}

// Passes one slot's playback through the cinematic's own Replicate, behind a flag that says
// whether the slot was occupied. The load record must have filled the slot before this reads.
bool gcMap::MemCardReplicateStreamedCinematic(gcReplicationVisitor& visitor, int slot)
{
    if (slot < 0 || slot >= gcStreamedCinematic::kSlots)
        return false;
    gcStreamedCinematic* held = gcStreamedCinematic::GetInSlot(slot);
    if (visitor.IsWriteOp())
    {
        cOutStream* out = visitor.GetOutStream();
        if (!out)
            return false;
        out->Write(held != nullptr);
        return !held || held->Replicate(&visitor);
    }
    cInStream* in = visitor.IsReadOp() ? visitor.GetInStream() : nullptr;
    if (!in)
        return false;
    bool occupied = false;
    in->Read(occupied);
    if (in->HasOverrun())
        return false;
    if (!occupied)
        return true;
    // The record has no length and entity records follow: with nothing to
    // read it into, the rest of the stream cannot be found.
    if (!held)
        return Fail(*in);
    return held->Replicate(&visitor);
}

// Handles the second record: the slots' playback, then the flags, the pending GUID if there is
// one, and the queued GUID. The pending configuration is saved by GUID, since its pointer means
// nothing in another run.
bool gcMap::MemCardReplicateStreamedCinematic(gcReplicationVisitor& visitor)
{
    if (visitor.IsWriteOp())
    {
        cOutStream* out = visitor.GetOutStream();
        if (!out)
            return false;
        const int current = gcStreamedCinematic::GetCurrentSlot();
        // The answer of the load record is used once and reset to -1, so a save without one asks
        // the loader itself.
        const bool other = m_nSavedOtherSlot >= 0 ? m_nSavedOtherSlot != 0 : OtherSlotSaved();
        m_nSavedOtherSlot = -1;
        out->Write(current, kIndexBits, false);
        MemCardReplicateStreamedCinematic(visitor, current);
        out->Write(other);
        if (other)
            MemCardReplicateStreamedCinematic(visitor, 1 - current);
        for (const uint32_t flag : kSavedFlags)
            out->Write(GetFlag(flag));
        out->Write(m_pPendingStreamedCinematic != nullptr);
        if (m_pPendingStreamedCinematic)
            out->Write(m_pPendingStreamedCinematic->GetCinematic());
        out->Write(m_queuedStreamedCinematic);
        return !out->HasBufferOverflowed();
    }
    cInStream* in = visitor.IsReadOp() ? visitor.GetInStream() : nullptr;
    if (!in)
        return false;
    int saved = 0;
    if (!ReadSlotIndex(*in, saved))
        return false;
    gcStreamedCinematic::SetCurrentSlot(saved);
    if (!MemCardReplicateStreamedCinematic(visitor, saved))
        return false;
    bool other = false;
    in->Read(other);
    if (in->HasOverrun())
        return false;
    if (other && !MemCardReplicateStreamedCinematic(visitor, 1 - saved))
        return false;
    bool flags[std::size(kSavedFlags)] = {};
    for (bool& flag : flags)
        in->Read(flag);
    bool pending = false;
    in->Read(pending);
    cGUID pendingGuid;
    if (pending)
        in->Read(pendingGuid);
    cGUID queued;
    in->Read(queued);
    // A cut record applies none of its tail.
    if (in->HasOverrun())
        return false;
    for (size_t i = 0; i < std::size(kSavedFlags); ++i)
        SetFlag(kSavedFlags[i], flags[i]);
    // This flag is not in the record: a load under way does not carry over, and a restored
    // kFlagCinematicToLoad makes a later handling drive a fresh one.
    m_nFlags &= ~kFlagCinematicLoading;
    m_pPendingStreamedCinematic = pending ? gcGame::FindStreamedCinematicAll(pendingGuid) : nullptr;
    m_queuedStreamedCinematic = queued;
    return true;
}
