// Any bits as the checkpoint records of cinematics: the first byte picks the
// record (bits 0-1: 0 the running playbacks' section, 1 a streamed
// cinematic's playback record, 2 the map's streamed-cinematic load record,
// 3 its state record) and whether the stream carries check bytes (bit 7);
// the rest is the stream. A playback of the test cinematic (two events,
// chained to itself) runs before each input, so the section stops it. The
// map knows no configurations, so a load record loads nothing; it runs with
// the test streamed cinematic out of its slot (the record deletes what the
// slots hold), the state record with it in its slot. Whatever the stream
// holds, every playback left has its next event inside its events and the
// rings close; everything is stopped and freed and the map's state put back
// after each input.
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/audio/eAudio.h"
#include "engine/platform/wii/eVideo.h"
#include "game/camera/gcCinematic.h"
#include "game/camera/gcCinematicEvent.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/runtime/gcMap.h"
#include "game/script/gcEvent.h"
#include "game/save/gcReplicationVisitor.h"

#include <cstdint>
#include <cstdlib>

namespace
{
struct cWorld
{
    gcCinematic* cinematic = nullptr;
    gcStreamedCinematic* streamed = nullptr;
    gcMap* map = nullptr;
};

void AddEvents(gcCinematic& cinematic, cMemPool* pool)
{
    for (int t : {0, 10})
    {
        auto* event = new (pool) gcCinematicEvent(&cinematic);
        event->SetTime(t);
        cinematic.GetEvents().InsertAt(cinematic.GetNumEvents(), event);
    }
}

cWorld& World()
{
    static cWorld s_world = [] {
        cWorld world;
        static cDynamicMemPool pool("fuzz cinematic stream", 1024 * 1024, 0);
        // The game's dynamic instances come from its configured budget.
        static gcConfig config;
        config.m_nGamePoolBudget = 0;
        config.m_nGameVideoBudget = 0;
        config.m_nGameAudioBudget = 0;
        config.m_nLoadingBudget = 0;
        config.m_nLoadingVideoBudget = 0;
        config.m_nLoadingAudioBudget = 0;
        config.m_nDynamicInstanceBudget = 0x40000;
        new (&pool) gcGame(new (&pool) gcGameGlobals());
        world.cinematic = new (&pool) gcCinematic();
        world.cinematic->SetGUID(cGUID(0xC1AE, 1));
        world.cinematic->AddFlags(cObject::kFlagLoaded);
        cManager::Add(world.cinematic);
        AddEvents(*world.cinematic, &pool);
        static cDynamicMemPool video("fuzz streamed video", 16 * 1024, 0);
        static cDynamicMemPool audio("fuzz streamed audio", 16 * 1024, 0);
        static cDynamicMemPool streamedPool("fuzz streamed", 256 * 1024, 0);
        streamedPool.SetValue(eVideo::GetVideoPoolId(), &video);
        streamedPool.SetValue(eAudio::GetAudioPoolId(), &audio);
        world.streamed = static_cast<gcStreamedCinematic*>(gcStreamedCinematic::New(&streamedPool, nullptr));
        AddEvents(world.streamed->GetCinematic(), &streamedPool);
        static cDynamicMemPool mapPool("fuzz map", 2 * 1024 * 1024, 0);
        world.map = new (&mapPool) gcMap(gcGame::s_pGame, gcConfig::kRegionPreset1);
        world.map->SetMapFlags(0);
        return world;
    }();
    return s_world;
}

void CheckAndClear()
{
    int n = 0;
    gcCinematicInstance* first = gcCinematicInstance::s_pFirstActive;
    for (gcCinematicInstance* i = first; i; i = i->GetNextActive())
    {
        const gcCinematic* cinematic = i->GetCinematic();
        const int count = cinematic ? cinematic->GetNumEvents() : 0;
        if (i->GetNextEvent() < 0 || i->GetNextEvent() > count || ++n > 1000)
            std::abort();
        if (i->GetNextActive() == first)
            break;
    }
    while (gcCinematicInstance* instance = gcCinematicInstance::s_pFirstActive)
    {
        instance->SetChain(nullptr, cHandle(), 0.0f);
        instance->Stop(true);
    }
    while (gcCinematicInstance* dead = gcCinematicInstance::s_pFirstDestroy)
        delete dead;
    if (gcEvent::s_nEnableEvents != 1)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    cWorld& world = World();
    gcGame* game = gcGame::s_pGame;
    auto* running = new (&game->GetDynamicInstancePool()) gcCinematicInstance(world.cinematic);
    if (running)
    {
        running->Play(cHandle(), 0.0f);
        running->SetChain(world.cinematic, cHandle(), 0.0f);
    }
    cInStream stream(data + 1, static_cast<int>(size - 1));
    stream.checkBytes = (data[0] & 0x80) != 0;
    gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardRead, &stream);
    const int own = world.streamed->GetSlot();
    switch (data[0] & 3)
    {
    case 0:
        gcCinematicInstance::MemCardReplicate(visitor);
        break;
    case 1:
        world.streamed->Replicate(&visitor);
        break;
    case 2:
        gcStreamedCinematic::s_pStreamedCinematics[own] = nullptr;
        world.map->MemCardReplicateStreamedCinematicLoad(visitor);
        if (gcStreamedCinematic::GetInSlot(0) || gcStreamedCinematic::GetInSlot(1))
            std::abort();
        gcStreamedCinematic::s_pStreamedCinematics[own] = world.streamed;
        break;
    default:
        world.map->MemCardReplicateStreamedCinematic(visitor);
        if (world.map->GetPendingStreamedCinematic() || world.map->GetFlag(gcMap::kFlagCinematicLoading))
            std::abort();
        break;
    }
    const int current = gcStreamedCinematic::GetCurrentSlot();
    if (current != 0 && current != 1)
        std::abort();
    CheckAndClear();
    world.streamed->SetFinished(false);
    world.streamed->SetRemovePending(false);
    gcStreamedCinematic::SetCurrentSlot(0);
    world.map->SetMapFlags(0);
    return 0;
}
