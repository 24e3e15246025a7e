/*
 * Keeps placed maps in a circular list and matches each to the room around it, with one live map
 * per room. SetWorld links a map and then runs SetPosition, which looks the room up again and
 * drops the cached cube map. When the room changes, SetPosition also calls UpdateAll, so that
 * waiting maps can claim the room just left.
 */
#include "engine/material/eEnvironmentMap.h"

#include "core/cReadBlock.h"
#include "engine/material/eEnvironmentMapCache.h"
#include "engine/world/eRoom.h"
#include "engine/world/eWorld.h"

C_REFLECTED_TYPE(eEnvironmentMap, "Environment Map", 0x4A, &eEnvironmentMap::New, "EnvironmentMaps", "env", 0)

eEnvironmentMap* eEnvironmentMap::s_pFirstEnvMap = nullptr;

eEnvironmentMap::~eEnvironmentMap()
{
    Unlink();
    ReleaseCacheEntry();
}

bool eEnvironmentMap::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    if (version < kMinVersion || version > kVersion || !cObject::Read(file, pool) || !block.Read(m_position.x) ||
        !block.Read(m_position.y) || !block.Read(m_position.z))
    {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return true;
}

void eEnvironmentMap::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    m_position = static_cast<const eEnvironmentMap*>(source)->m_position;
    // The index must still be the old one here, since the release looks the entry up by it; only
    // afterwards is it set back to 0.
    ReleaseCacheEntry();
    Unlink();
    m_pWorld = nullptr;
    m_nCacheEntry = 0;
}

void eEnvironmentMap::Unlink()
{
    // A null next pointer means the map is not in the ring, because a lone map links to itself; a
    // second call therefore does nothing.
    if (!m_pNext)
        return;
    if (m_pNext == this)
        s_pFirstEnvMap = nullptr;
    else
    {
        m_pPrev->m_pNext = m_pNext;
        m_pNext->m_pPrev = m_pPrev;
        if (s_pFirstEnvMap == this)
            s_pFirstEnvMap = m_pNext;
    }
    m_pNext = m_pPrev = nullptr;
}

void eEnvironmentMap::SetWorld(const eWorld* world)
{
    m_pWorld = world;
    if (!m_pNext)
    {
        if (!s_pFirstEnvMap)
        {
            s_pFirstEnvMap = this;
            m_pNext = m_pPrev = this;
        }
        else
        {
            // The head's previous link is the tail, so appending needs no walk: with A and B
            // linked, C goes between B and A.
            eEnvironmentMap* last = s_pFirstEnvMap->m_pPrev;
            m_pPrev = last;
            m_pNext = s_pFirstEnvMap;
            last->m_pNext = this;
            s_pFirstEnvMap->m_pPrev = this;
        }
    }
    SetPosition(m_position);
}

void eEnvironmentMap::TakeRoomAt(const eRoom* hint)
{
    eRoom* room = m_pWorld ? m_pWorld->GetRoomFromPos(hint, m_position, false) : nullptr;
    if (room && !room->m_environmentMap.Get())
    {
        room->AddEnvironmentMap(this);
        m_room = room;
    }
}

void eEnvironmentMap::SetPosition(const mVec3& position)
{
    m_position = position;
    if (!m_pWorld)
        return;
    eRoom* current = m_room.Get();
    const cHandleT<eRoom> found(m_pWorld->GetRoomFromPos(current, m_position, false));
    if (found == m_room)
    {
        // Even inside the same room the cube map may show the view from an old position, so it is
        // dropped.
        ReleaseCacheEntry();
        return;
    }
    if (current)
        current->RemoveEnvironmentMap(this);
    m_room.Empty();
    // If another live map holds the room, m_room stays empty and UpdateAll tries again on later
    // calls.
    if (eRoom* room = found.Get(); room && !room->m_environmentMap.Get())
    {
        room->AddEnvironmentMap(this);
        m_room = found;
    }
    ReleaseCacheEntry();
    UpdateAll();
}

void eEnvironmentMap::UpdateAll()
{
    eEnvironmentMap* map = s_pFirstEnvMap;
    if (!map)
        return;
    do
    {
        if (!map->m_room.Get())
            map->TakeRoomAt(nullptr);
        map = map->m_pNext;
    } while (map != s_pFirstEnvMap);
}

void eEnvironmentMap::ReleaseCacheEntry()
{
    if (cHandleT<eEnvironmentMap>(this).Get() == this)
        eEnvironmentMapCache::ReleaseEntryOf(*this);
}
