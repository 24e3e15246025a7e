/*
 * Builds a region with content in the constructor and takes it apart in the destructor. The region
 * comes from the caller's pool and joins the caller's world; triggers and timers are then created
 * through its groups, and a room set with its portals is built beside it and attached last.
 * Teardown goes out of the world first, then stops the timers, detaches the room set and only then
 * frees the memory. Pool and world are borrowed, so both must outlive the scene.
 */
#pragma once
// A region in a pool with triggers, timers and a room set of portals, in a
// world: the region of the content fuzz target and of its seeds.
// Leaving, it stops every listed timer, so no timer of the pool stays
// listed when the memory goes.
#include "core/cGroup.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/world/ePortal.h"
#include "engine/world/eRoomSet.h"
#include "engine/world/eWorld.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcTimer.h"
#include "game/runtime/gcTrigger.h"

#include <cstdint>
#include <vector>

class ContentScene
{
public:
    ContentScene(cMemPool* pool, eWorld* world, int triggers, int timers, int portals)
    {
        region = static_cast<gcRegion*>(gcRegion::New(pool, nullptr));
        if (!region)
            return;
        region->SetWorld(world);
        for (int i = 0; i < triggers; ++i)
            Add<gcTrigger>(pool, 0x71, i);
        for (int i = 0; i < timers; ++i)
            Add<gcTimer>(pool, 0x72, i);
        roomSet = new (pool) eRoomSet(region);
        // Stopping here leaves a region with its triggers and timers but no room set; the
        // destructor copes, as deleting a null roomSet does nothing.
        if (!roomSet)
            return;
        roomSet->SetGUID(cGUID(0x73, 1));
        cManager::Add(roomSet);
        for (int i = 0; i < portals; ++i)
        {
            ePortal* portal = cPoolNew<ePortal>(pool, roomSet);
            // A portal that fails to allocate is skipped, so GetPortal counts the created ones: if
            // i = 0 fails, GetPortal(0) is the portal with GUID 0x74:2.
            if (!portal)
                continue;
            portal->SetGUID(cGUID(0x74, static_cast<uint32_t>(i) + 1));
            cManager::Add(portal);
            const int at = roomSet->m_portals.GetSize();
            roomSet->m_portals.SetSize(at + 1);
            roomSet->m_portals[at] = cHandleT<ePortal>(portal);
            m_portals.push_back(portal);
        }
        region->SetRoomSet(cHandleT<eRoomSet>(roomSet));
    }
    ~ContentScene()
    {
        if (region)
            region->RemoveFromWorld();
        // The timer list is static, so this stops the listed timers of other scenes too.
        for (int i = 0; i < gcTimer::s_nActiveTimers; ++i)
            gcTimer::s_pActiveTimers[i]->SetTimerFlags(gcTimer::s_pActiveTimers[i]->GetTimerFlags() &
                                                       ~gcTimer::kRunning);
        gcTimer::CleanActiveTimers();
        if (region)
            region->SetRoomSet(cHandleT<eRoomSet>());
        for (ePortal* portal : m_portals)
            delete portal;
        delete roomSet;
        delete region;
    }
    ContentScene(const ContentScene&) = delete;
    ContentScene& operator=(const ContentScene&) = delete;

    template <class T>
    T* Add(cMemPool* pool, uint32_t tag, int i)
    {
        cGroup* group = region->FindGroup(T::Type());
        return group ? static_cast<T*>(group->CreateObject(T::Type(), cGUID(tag, static_cast<uint32_t>(i) + 1), pool,
                                                            false, false))
                     : nullptr;
    }
    ePortal* GetPortal(int i) const { return m_portals[static_cast<size_t>(i)]; }

    gcRegion* region = nullptr;
    eRoomSet* roomSet = nullptr;

private:
    std::vector<ePortal*> m_portals;
};
