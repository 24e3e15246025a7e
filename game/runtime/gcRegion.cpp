/*
 * Ties a streamed region's lifetime to the maps that refer to it and adds two script events to the
 * base's world handling. Construction joins the region's pool to the game's map memory;
 * destruction detaches the region from its maps before its groups are deleted. The unloading event
 * fires on the way out of the world.
 */
#include "game/runtime/gcRegion.h"

#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/audio/eAudio.h"
#include "engine/platform/wii/eVideo.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"

C_REFLECTED_TYPE(gcRegion, "Region", 0x66, &gcRegion::New, "Regions", "rgn", 1)

gcRegion::gcRegion(cBase* owner)
    : gcRegionBase(owner), m_loaded(this, "OnRegionLoaded"), m_unloading(this, "OnRegionUnloading")
{
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    if (pool && gcGame::Get())
    {
        pool->SetValue(eVideo::GetVideoPoolId(), &gcGame::Get()->GetMapVideoPool());
        pool->SetValue(eAudio::GetAudioPoolId(), &gcGame::Get()->GetMapAudioPool());
    }
    CreateGroups(true, false, false, nullptr);
}

gcRegion::~gcRegion()
{
    // The map that owns the region (one the loader thread is still building
    // is not the running map yet), and the running map.
    cBase* owner = GetOwner();
    // Both maps are asked because the owner may still be loading; the comparison below keeps one
    // map from being asked twice.
    if (owner && owner->IsA(gcMap::Type()))
        static_cast<gcMap*>(owner)->ForgetRegion(this);
    if (gcMap::s_pMap && gcMap::s_pMap != owner)
        gcMap::s_pMap->ForgetRegion(this);
    DeleteGroups();
}

void gcRegion::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const auto* region = static_cast<const gcRegion*>(source);
    m_loaded = region->m_loaded;
    m_unloading = region->m_unloading;
}

bool gcRegion::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4, true);
    const unsigned version = block.GetVersion();
    bool ok = version >= 3 && version <= 4 && gcRegionBase::Read(file, pool) && m_loaded.Read(file, pool);
    if (ok && version >= 4)
        ok = m_unloading.Read(file, pool);
    // Moves past what is left of the block, wherever the failing part stopped.
    if (!ok)
        block.Skip();
    return ok;
}

void gcRegion::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcRegionBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(&m_loaded, mark, this, callback, user, pass);
    cObject::VisitReference(&m_unloading, mark, this, callback, user, pass);
}

bool gcRegion::RemoveFromWorld()
{
    if (!IsInWorld())
        return false;
    // Fired while the content is still in the world, so the actions can reach it and their changes
    // precede the base's state capture.
    Fire(m_unloading);
    return gcRegionBase::RemoveFromWorld();
}

void gcRegion::Fire(const gcEvent& event)
{
    // An enable value other than exactly 1 silences the event.
    if (!event.IsEmpty() && gcEvent::s_nEnableEvents == 1)
        event.Apply(gcEventParams(), gcEventStackData());
}
