// Any bytes as a checkpoint in capture buffer 1 (the rest of the buffer
// zero), restored on a running map: a game whose settings hold the profile
// scene's sets with its two tables as save-game tables, two external
// variables, and a map. A header naming the running map rebuilds the game
// in place; one naming another map ends the map (which is then started
// afresh here). Either way game events are enabled again afterwards, no
// restore is left running or requested, and the profiles keep their shape.
#include "core/cGroup.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"
#include "game/script/gcEvent.h"
#include "game/script/gcExternalVariable.h"
#include "game/ui/gcViewport.h"
#include "tests/support/ProfileFileScene.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// The running map's GUID; the tests' checkpoints are taken on it.
const cGUID kCheckpointMap(0xC4EC, 1);

struct cCheckpointWorld
{
    gcGame* game = nullptr;
    ProfileFileScene* scene = nullptr;
};

cCheckpointWorld& World()
{
    static cCheckpointWorld s_world = [] {
        cCheckpointWorld world;
        eVideoPlatform::Preinitialize();
        static gcConfig config;
        config.m_nGamePoolBudget = 0;
        config.m_nGameVideoBudget = 0;
        config.m_nGameAudioBudget = 0;
        config.m_nLoadingBudget = 0;
        config.m_nLoadingVideoBudget = 0;
        config.m_nLoadingAudioBudget = 0;
        config.m_nDynamicInstanceBudget = 0x1000;
        gcViewport::Initialize();
        static cDynamicMemPool pool("fuzz checkpoint", 4 * 1024 * 1024, 0);
        world.game = new (&pool) gcGame();
        gcGameSettings& settings = world.game->GetSettings();
        settings.SetNumCaptureBuffers(2);
        world.scene = new ProfileFileScene(&settings);
        const_cast<cArray<cHandleT<gcTableTemplate>>&>(settings.GetSaveGameTables()) = settings.GetProfileTables();
        if (cGroup* variables = world.game->FindGroup(gcExternalVariable::Type()))
            for (uint32_t i = 1; i <= 2; ++i)
                variables->CreateObject(gcExternalVariable::Type(), cGUID(0xE7, i), &pool, false, false);
        return world;
    }();
    return s_world;
}

// A running map with the checkpoint map's GUID, in place of any other.
void StartMap()
{
    static cDynamicMemPool mapPool("fuzz checkpoint map", 2 * 1024 * 1024, 0);
    delete gcMap::s_pMap;
    gcMap* map = new (&mapPool) gcMap(gcGame::s_pGame, gcConfig::kRegionPreset0);
    map->SetGUID(kCheckpointMap);
    map->Reset(&mapPool, false);
    map->SetMapFlags(gcMap::kFlagRunning);
}

void CheckShape(const ProfileFileScene& scene)
{
    const gcGameSettings& settings = *scene.settings;
    for (int p = 0; p < settings.GetNumProfiles(); ++p)
    {
        const gcProfile* profile = settings.GetProfile(p);
        const auto& floats = profile->GetSaveGameFloatVariables();
        if (floats.GetSize() != settings.GetSaveGameFloatSets().GetSize())
            std::abort();
        for (int i = 0; i < floats.GetSize(); ++i)
            if (floats[i].GetSize() != settings.GetSaveGameFloatSets()[i]->GetSize())
                std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cCheckpointWorld& world = World();
    gcGameSettings& settings = world.game->GetSettings();
    if (!gcMap::s_pMap || gcMap::s_pMap->IsExiting())
        StartMap();
    world.scene->Restore();

    cArray<uint8_t>& buffer = *settings.GetCaptureBuffer(1);
    const size_t room = static_cast<size_t>(buffer.GetSize());
    const size_t used = std::min(size, room);
    if (used > 0)
        std::memcpy(buffer.GetData(), data, used);
    std::memset(buffer.GetData() + used, 0, room - used);
    settings.SetCapture(1, true);
    settings.Restore(1);
    settings.Restore();

    if (gcEvent::s_nEnableEvents != 1)
        std::abort();
    if (settings.GetRequestFlags() & (gcGameSettings::kRequestRestore | gcGameSettings::kRestoreRunning))
        std::abort();
    CheckShape(*world.scene);
    // A checkpoint of another map waits for that map's start: forget it.
    settings.ClearRequestFlags(gcGameSettings::kRestoreAtStart);
    gcBackgroundLoader::Get().WaitForFinish();
    return 0;
}
