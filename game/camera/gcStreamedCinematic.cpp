#include "game/camera/gcStreamedCinematic.h"

#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/audio/eAudio.h"
#include "engine/platform/wii/eVideo.h"
#include "game/runtime/gcMap.h"

C_REFLECTED_TYPE(gcStreamedCinematic, "StreamedCinematic", 0x16B, &gcStreamedCinematic::New, "Cinematics", "cin", 1)

gcStreamedCinematic* gcStreamedCinematic::s_pStreamedCinematics[kSlots] = {};
int gcStreamedCinematic::s_nStreamedCinematic = 0;

namespace
{
void SetCompanionFactory(cMemPool& pool, const cGUID& key, cFactory* factory)
{
    void* companion = nullptr;
    if (pool.GetValue(key, &companion) && companion)
        static_cast<cMemPool*>(companion)->SetFactory(factory);
}
} // namespace

gcStreamedCinematic::gcStreamedCinematic(cBase* owner, bool halfPool)
    : cFactory(owner), m_cinematic(this), m_bHalfPool(halfPool), m_nSlot(GetFreeSlot())
{
    s_pStreamedCinematics[m_nSlot] = this;
    if (cMemPool* pool = cMemPool::GetPoolFromPtr(this))
    {
        pool->SetFactory(this);
        SetCompanionFactory(*pool, eVideo::GetVideoPoolId(), this);
        SetCompanionFactory(*pool, eAudio::GetAudioPoolId(), this);
    }
    CreateGroups(true, true, false, nullptr);
}

gcStreamedCinematic::~gcStreamedCinematic()
{
    DeleteGroups();
    if (s_pStreamedCinematics[m_nSlot] == this)
        s_pStreamedCinematics[m_nSlot] = nullptr;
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
    return (flags & kBoth) == kBoth || (flags & gcMap::kFlagFullscreenMovie) != 0;
}

bool gcStreamedCinematic::IsFullscreenInProgress()
{
    const gcMap* map = gcMap::s_pMap;
    constexpr uint32_t kBoth = gcMap::kFlagFullscreenCinematic | gcMap::kFlagCinematicInProgress;
    return map && (map->GetMapFlags() & kBoth) == kBoth;
}

gcStreamedCinematic* gcStreamedCinematic::Get()
{
    const int slot = s_nStreamedCinematic;
    return slot >= 0 && slot < kSlots ? s_pStreamedCinematics[slot] : nullptr;
}
