#pragma once
// The game phase on a temporary disc: video up with manual retraces and
// time, a game configuration with small budgets, the viewports, and no
// request pending. Writers of game and loading-screen files.
#include "core/cBuildInfo.h"
#include "core/cCommandLine.h"
#include "core/cFileSystem.h"
#include "core/cMemPool.h"
#include "core/cUpdateOS.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcLoadingScreen.h"
#include "game/runtime/gcMap.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcViewport.h"
#include "sdk/dvd/DVD.h"
#include "sdk/gx/GXHost.h"
#include "sdk/os/OSTime.h"
#include "sdk/vi/VIHost.h"
#include "tools/objectfile/GameFiles.h"
#include "tools/objectfile/MapFiles.h"
#include "tests/support/ScriptFileWriter.h"
#include "tests/support/TempDisc.h"
#include "tests/support/TestScript.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace GameFile
{
// What a game file holds; the events carry a record action tagged with
// their index when tagged is set.
struct Game : GameFiles::Game
{
    bool taggedEvents = true;
    // When set, "OnGameStarted" holds one action of this type whose class
    // block (version 1) holds only the action part.
    uint32_t startedActionId = 0;
};

// An event holding one record action tagged with tag.
inline ScriptWriter::Event RecordEvent(int tag)
{
    ScriptWriter::Event event;
    event.count = 1;
    event.actions = [tag](ObjectFileWriter& out) { ScriptWriter::Record(out, tag); };
    return event;
}

// The game block (inside a file or on its own).
inline void GameBlock(ObjectFileWriter& w, const Game& g)
{
    GameFiles::Game stored = g;
    stored.event = [&g](int index) {
        ScriptWriter::Event event;
        if (index == 0 && g.startedActionId)
        {
            event.count = 1;
            const uint32_t id = g.startedActionId;
            event.actions = [id](ObjectFileWriter& out) {
                out.TypeId(id);
                out.BeginBlock(1);
                ScriptWriter::ActionPart(out);
                out.EndBlock();
            };
        }
        else if (g.taggedEvents)
        {
            event = RecordEvent(index);
        }
        return event;
    };
    GameFiles::GameBlock(w, stored);
}

inline std::vector<uint8_t> GameFileBytes(const Game& g)
{
    return StoredWriter::File(cGUID(1, 1), gcGame::Type()->GetTypeId(), [&](ObjectFileWriter& w) { GameBlock(w, g); });
}

// A loading screen's block of a version from 1 to 3; its started event
// carries a record action with tag.
inline void LoadingScreenBlock(ObjectFileWriter& w, uint32_t version, int tag)
{
    GameFiles::LoadingScreenBlock(w, version, RecordEvent(tag));
}

inline std::vector<uint8_t> LoadingScreenFile(const cGUID& guid, uint32_t version, int tag)
{
    return GameFiles::LoadingScreenFile(guid, version, RecordEvent(tag));
}

// A map file with no region sets, the preset in the header.
inline std::vector<uint8_t> MapFile(const cGUID& guid, uint32_t preset)
{
    return MapFiles::MapFile(guid, preset);
}
} // namespace GameFile

class GamePhaseFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GXHostReset();
        VIHostReset();
        VIHostSetClockMode(VIClockMode::Manual);
        OSSetManualTime(true);
        ASSERT_TRUE(eVideoPlatform::Preinitialize());
        ClearRequests();
        m_config = std::make_unique<gcConfig>();
        m_config->m_nLoadingBudget = 0x8000;
        m_config->m_nLoadingVideoBudget = 0x4000;
        m_config->m_nLoadingAudioBudget = 0x2000;
        m_config->m_nGameVideoBudget = 0x1000;
        m_config->m_nGameAudioBudget = 0x1000;
        m_config->m_nDynamicInstanceBudget = 0x1000;
        m_config->m_nGamePoolBudget = 0x40000;
        for (int i = 0; i < gcConfig::kNumRegionPresets; ++i)
        {
            m_config->m_nMapPoolBudget[i] = 0x20000;
            m_config->m_nMapVideoBudget[i] = 0x8000;
            m_config->m_nMapAudioBudget[i] = 0x1000;
        }
        gcViewport::Initialize();
        cSetCommandLine("");
        cFileSystem::SetFileErrorNotify(nullptr);
        // The loader is one for the process: a test starts without the
        // failure or the step an earlier test left in it.
        gcBackgroundLoader::Get().ClearFailed();
        gcBackgroundLoader::Get().SetStep(0);
    }

    void TearDown() override
    {
        gcBackgroundLoader::Get().OnExit();
        gcBackgroundLoader::Get().PreLoad();
        // The dialogs a test left (on the full-screen interface and the
        // viewports', where the demo map's start opens one) live in the
        // game's pool.
        gcViewport::CloseAllDialogs(true);
        delete gcGame::s_pGame;
        delete gcMap::s_pMap;
        gcGame::s_gamePool.GetAllocator()->FreePoolMemory();
        gcMap::s_initialRegionsToLoad[0] = gcMap::s_initialRegionsToLoad[1] = cGUID();
        gcMap::s_nInitialRegionSetGroup = gcMap::s_nInitialRegionSetIndex = -1;
        gcMap::s_nObjectsToLoad = 0;
        DVDHostSetDriveStatus(DVD_STATE_END);
        DVDHostLogOpens(false);
        m_config.reset();
        cSetCommandLine(nullptr);
        ClearRequests();
        eVideoPlatform::Uninitialize();
        GXHostReset();
        VIHostReset();
        VIHostSetClockMode(VIClockMode::RealTime);
        OSSetManualTime(false);
    }

    static void ClearRequests()
    {
        s_bQuit = false;
        s_bSysMenu = false;
        s_bDataMenu = false;
        cRestartApp(false);
    }

    // A game made in code in the test's pool.
    gcGame* MakeGame() { return new (&m_pool) gcGame(); }

    TempDisc m_disc;
    std::unique_ptr<gcConfig> m_config;
    cDynamicMemPool m_pool{"test game", 4 * 1024 * 1024, 0};
};
