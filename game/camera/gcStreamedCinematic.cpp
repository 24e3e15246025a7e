/*
 * Builds, publishes, saves and tears down a cinematic together with the groups of content it plays
 * over. Construction makes the object the factory of its pools, creates its groups and only then
 * enters a slot, which is where the static functions look it up. Teardown runs the other way: the
 * playing instance stops, the object leaves its slot, and its groups are deleted last. Replicate
 * writes and reads one fixed sequence of fields, so its two branches must be changed together.
 */
#include "game/camera/gcStreamedCinematic.h"

#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "core/cReadBlock.h"
#include "engine/audio/eAudio.h"
#include "engine/platform/wii/eVideo.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/entity/gcEntity.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/script/gcEventDisable.h"
#include "game/save/gcReplicationVisitor.h"
#include "game/ui/gcUI.h"

C_REFLECTED_TYPE(gcStreamedCinematic, "StreamedCinematic", 0x16B, &gcStreamedCinematic::New, "Cinematics", "cin", 1)

std::atomic<gcStreamedCinematic*> gcStreamedCinematic::s_pStreamedCinematics[kSlots] = {};
std::atomic<int> gcStreamedCinematic::s_nStreamedCinematic{0};

namespace
{
// A companion pool is stored as a value of the main pool under the given key. A main pool without
// that value, or with a null one, is left alone.
void SetCompanionFactory(cMemPool& pool, const cGUID& key, cFactory* factory)
{
    void* companion = nullptr;
    if (pool.GetValue(key, &companion) && companion)
        static_cast<cMemPool*>(companion)->SetFactory(factory);
}
} // namespace

gcStreamedCinematic::gcStreamedCinematic(cBase* owner, bool backgroundLoad)
    : cFactory(owner), m_cinematic(this), m_bBackgroundLoad(backgroundLoad), m_nSlot(GetFreeSlot())
{
    if (cMemPool* pool = cMemPool::GetPoolFromPtr(this))
    {
        pool->SetFactory(this);
        SetCompanionFactory(*pool, eVideo::GetVideoPoolId(), this);
        SetCompanionFactory(*pool, eAudio::GetAudioPoolId(), this);
    }
    CreateGroups(true, true, false, nullptr);
    // Built: the main thread may see it now.
    s_pStreamedCinematics[m_nSlot].store(this, std::memory_order_release);
}

gcStreamedCinematic::~gcStreamedCinematic()
{
    // The exchange overwrites its first argument when it fails, so it gets a local copy of this.
    // The slot is emptied only while it still holds this object; if another has been published
    // there, that one stays visible. Leaving the slot comes before DeleteGroups so that a lookup
    // cannot return an object whose groups are gone.
    gcStreamedCinematic* self = this;
    s_pStreamedCinematics[m_nSlot].compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    DeleteGroups();
}

bool gcStreamedCinematic::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const bool ok = block.IsVersionKnown(kVersion) && cFactory::Read(file, pool) &&
                    (block.GetVersion() < 2 || ReadGroups(block, pool)) && m_cinematic.Read(file, pool);
    if (!ok)
        block.Skip();
    return ok;
}

bool gcStreamedCinematic::IsFullscreenPlaying()
{
    const gcMap* map = gcMap::s_pMap;
    if (!map)
        return false;
    const uint32_t flags = map->GetMapFlags();
    constexpr uint32_t kBoth = gcMap::kFlagFullscreenCinematic | gcMap::kFlagCinematicPlaying;
    // Comparing with the whole mask demands both flags: with 0x4000 alone the result is 0x4000,
    // not 0x5000, and the test fails. The movie flag is enough by itself.
    return (flags & kBoth) == kBoth || (flags & gcMap::kFlagFullscreenMovie) != 0;
}

bool gcStreamedCinematic::IsFullscreenInProgress()
{
    const gcMap* map = gcMap::s_pMap;
    constexpr uint32_t kBoth = gcMap::kFlagFullscreenCinematic | gcMap::kFlagCinematicInProgress;
    return map && (map->GetMapFlags() & kBoth) == kBoth;
}

bool gcStreamedCinematic::HasFullscreenStarted()
{
    const gcMap* map = gcMap::s_pMap;
    constexpr uint32_t kBoth = gcMap::kFlagFullscreenCinematic | gcMap::kFlagFullscreenStarted;
    return map && (map->GetMapFlags() & kBoth) == kBoth;
}

gcStreamedCinematic* gcStreamedCinematic::Get()
{
    return GetInSlot(GetCurrentSlot());
}

gcStreamedCinematic* gcStreamedCinematic::GetInSlot(int slot)
{
    return slot >= 0 && slot < kSlots ? s_pStreamedCinematics[slot].load(std::memory_order_acquire) : nullptr;
}

void gcStreamedCinematic::Delete(cBase* owner)
{
    DeleteOwned(owner, true);
}

void gcStreamedCinematic::DeleteOwned(cBase* owner, bool clean)
{
    // The targets are collected before anything is stopped or deleted, because both change the
    // slots this search reads.
    gcStreamedCinematic* candidates[kSlots] = {};
    int count = 0;
    if (!owner)
    {
        if (gcStreamedCinematic* current = Get())
            candidates[count++] = current;
    }
    else
    {
        for (int slot = 0; slot < kSlots; ++slot)
        {
            gcStreamedCinematic* cinematic = GetInSlot(slot);
            // The walk starts at the owner, so passing the streamed cinematic itself as owner does
            // not select it. An empty slot starts with null and skips the loop.
            for (const cBase* at = cinematic ? cinematic->GetOwner() : nullptr; at; at = at->GetOwner())
            {
                if (at == owner)
                {
                    candidates[count++] = cinematic;
                    break;
                }
            }
        }
    }
    for (int i = 0; i < count; ++i)
    {
        gcStreamedCinematic* cinematic = candidates[i];
        // The ended events of an earlier stop may have deleted it already.
        if (GetInSlot(cinematic->m_nSlot) != cinematic)
            continue;
        if (gcCinematicInstance* instance = cinematic->m_pInstance)
        {
            instance->Stop(true);
            if (GetInSlot(cinematic->m_nSlot) != cinematic)
                continue;
        }
        // The nearest factory up the owner chain and the clean mark are both reached through the
        // streamed cinematic, so they must be fetched before the delete below.
        cFactory* factory = nullptr;
        for (cBase* at = cinematic->GetOwner(); at && !factory; at = at->GetOwner())
        {
            if (at->IsA(cFactory::Type()))
                factory = static_cast<cFactory*>(at);
        }
        const unsigned mark = cinematic->GetCleanMark();
        delete cinematic;
        const gcMap* map = gcMap::s_pMap;
        // Cleaning needs a running map whose loading flag is clear, and a factory found above;
        // otherwise the deletion stands without it.
        if (clean && factory && map && !map->GetFlag(gcMap::kFlagLoading))
            factory->CleanGroups(mark, false, true);
    }
}

void gcStreamedCinematic::RemoveFromWorld()
{
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    if (!pool)
        return;
    gcEntity::DestroyAll(pool);
    for (gcUI* ui = gcUI::s_pFirst; ui; ui = ui->GetNext())
    {
        // Dialogs are destroyed first and then freed, one user interface at a time, since
        // FreeDestroyed only releases those already destroyed.
        ui->DestroyDialogsFromPool(pool);
        ui->FreeDestroyed();
    }
    eAudio::StopAllSounds(pool);
}

bool gcStreamedCinematic::Replicate(gcReplicationVisitor* visitor)
{
    if (!visitor)
        return false;
    if (visitor->IsWriteOp())
    {
        cOutStream* out = visitor->GetOutStream();
        if (!out)
            return false;
        // An instance waiting on the destroy ring has already stopped, so it is written as not
        // playing and no record follows.
        const bool playing = m_pInstance && !m_pInstance->IsDestroyQueued();
        out->Write(playing);
        out->Write(m_bFinished);
        if (playing)
            m_pInstance->WriteRecord(*out);
    }
    else if (visitor->IsReadOp())
    {
        cInStream* in = visitor->GetInStream();
        if (!in)
            return false;
        // Keeps script events off while playback is rebuilt or deleted, so that restoring a state
        // does not report a start or an end again. It lasts to the end of this branch and no
        // longer covers the entity records below.
        const gcEventDisable noEvents;
        bool playing = false;
        bool finished = false;
        in->Read(playing);
        in->Read(finished);
        // Both flags are checked before either is used, so a stream that ends here leaves the
        // instance and the flags unchanged.
        if (in->HasOverrun())
            return false;
        if (playing)
        {
            gcCinematicInstance* instance = m_pInstance;
            gcGame* game = gcGame::s_pGame;
            if (!instance && game)
            {
                cMemPool* pool = &game->GetDynamicInstancePool();
                // The constructor makes it this streamed cinematic's instance.
                instance = new (pool) gcCinematicInstance(&m_cinematic);
                if (instance)
                {
                    instance->Reset(pool, true);
                    // Play puts the instance on its rings with placeholder values; ReadRecord
                    // below then replaces the initiator, parameter and clock with the saved ones.
                    // An instance that already exists skips this and only takes the record.
                    instance->Play(cHandle(), 0.0f);
                }
            }
            if (!instance)
            {
                // Read to its end so the stream stays in step.
                gcCinematicInstance scratch;
                scratch.SetUI(nullptr);
                scratch.ReadRecord(*in);
                return false;
            }
            if (!instance->ReadRecord(*in))
                return false;
            // The voice-over to resume belongs to the event before the next one: a next event of 3
            // gives index 2, while 0 or -1 gives index 0.
            const int next = instance->GetNextEvent();
            instance->PlayVoiceOver(next > 0 ? next - 1 : 0);
        }
        else if (m_pInstance)
        {
            // Only the record decides the flags, not the instance leaving.
            const bool wasFinished = m_bFinished;
            const bool wasPending = m_bRemovePending;
            delete m_pInstance;
            m_pInstance = nullptr;
            m_bFinished = wasFinished;
            m_bRemovePending = wasPending;
        }
        // The stream carries one flag for two states: a finished cinematic is also due for
        // removal, so both are set.
        if (finished)
        {
            m_bFinished = true;
            m_bRemovePending = true;
        }
    }
    else
    {
        return false;
    }
    if ((visitor->GetMode() & gcReplicationVisitor::kNetworkMask) == 0)
    {
        // No count or identity is written here, so the reading side must hold the same entities in
        // the same group order as the writing side. Without an entity group nothing is written or
        // read.
        if (const cGroup* group = GetOwnGroup(gcEntity::Type()))
            group->ForEach<gcEntity>([visitor](gcEntity* entity) { entity->Replicate(visitor); });
    }
    const cInStream* in = visitor->IsReadOp() ? visitor->GetInStream() : nullptr;
    return !(in && in->HasOverrun());
}
