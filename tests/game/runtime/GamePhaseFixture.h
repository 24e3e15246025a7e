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
#include "tests/game/runtime/MapFiles.h"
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
struct Game
{
    uint32_t version = gcGame::kVersion;
    std::vector<cGUID> maps;
    cGUID start;
    cGUID spare;
    cGUID defaultScreen;
    std::vector<cGUID> mapScreens;
    bool taggedEvents = true;
    // When set, "OnGameStarted" holds one action of this type whose class
    // block (version 1) holds only the action part.
    uint32_t startedActionId = 0;
    uint32_t settingsVersion = gcGameSettings::kVersion;
};

inline void NoReference(ObjectFileWriter& w)
{
    w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}

inline void Guids(ObjectFileWriter& w, const std::vector<cGUID>& guids)
{
    w.U32(static_cast<uint32_t>(guids.size()));
    for (const cGUID& g : guids)
        w.Guid(g.m_high, g.m_low);
}

inline void SettingsBlock(ObjectFileWriter& w, uint32_t version)
{
    w.BeginBlock(version);
    w.S32(2).S32(3);
    if (version >= 8)
        w.S32(1);
    w.U32(0).U32(0); // profile float and string sets
    if (version >= 7)
        w.U32(0);
    if (version >= 5)
        w.U32(0).U32(0);
    if (version >= 7)
        w.U32(0);
    w.S32(0);
    if (version >= 9)
        w.S32(0);
    if (version >= 6)
    {
        NoReference(w);
        w.U32(0);
        NoReference(w);
        w.U32(0);
    }
    w.EndBlock();
}

// The game block (inside a file or on its own).
inline void GameBlock(ObjectFileWriter& w, const Game& g)
{
    const uint32_t v = g.version;
    w.BeginBlock(v);
    w.BeginBlock(1);
    w.ObjectPart("Game");
    w.EndBlock();
    w.S32(0); // stored groups
    Guids(w, g.maps);
    w.Guid(g.start.m_high, g.start.m_low);
    if (v >= 31)
        w.Guid(g.spare.m_high, g.spare.m_low);
    w.Guid(g.defaultScreen.m_high, g.defaultScreen.m_low);
    Guids(w, g.mapScreens);
    if (v <= 33)
    {
        NoReference(w);
        NoReference(w);
    }
    NoReference(w);
    w.U32(7);
    NoReference(w);
    w.U32(8);
    if (v >= 44)
        w.U32(0);
    for (int i = 0; i < 5; ++i)
        NoReference(w);
    SettingsBlock(w, g.settingsVersion);
    static const struct
    {
        int event;
        uint32_t since;
    } kOrder[] = {{0, 30},  {1, 30},  {2, 30},  {3, 39},  {4, 39},  {5, 30},  {6, 30},  {7, 30},  {8, 42},
                  {9, 42},  {10, 30}, {11, 36}, {12, 30}, {13, 30}, {14, 30}, {15, 30}, {16, 30}, {17, 45},
                  {18, 33}, {19, 33}, {20, 30}, {21, 30}, {22, 30}, {23, 30}, {24, 30}, {26, 30}, {27, 30},
                  {28, 30}, {25, 30}, {29, 30}, {30, 30}, {31, 30}, {36, 30}, {37, 30}, {38, 30}, {39, 30},
                  {40, 35}, {41, 46}, {42, 30}, {44, 30}, {43, 30}, {32, 41}, {33, 41}, {34, 41}, {35, 41}};
    for (const auto& e : kOrder)
    {
        if (v < e.since)
            continue;
        ScriptWriter::Event event;
        if (e.event == 0 && g.startedActionId)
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
            event.count = 1;
            const int tag = e.event;
            event.actions = [tag](ObjectFileWriter& out) { ScriptWriter::Record(out, tag); };
        }
        ScriptWriter::EventBlock(w, event);
    }
    if (v <= 37)
    {
        w.U32(1);
        NoReference(w);
    }
    if (v <= 36)
        w.BeginBlock(5).U32(0xDEADBEEF).EndBlock();
    else if (v <= 42)
        NoReference(w);
    if (v >= 40)
        NoReference(w);
    w.EndBlock();
}

inline std::vector<uint8_t> GameFileBytes(const Game& g)
{
    return StoredWriter::File(cGUID(1, 1), gcGame::Type()->GetTypeId(), [&](ObjectFileWriter& w) { GameBlock(w, g); });
}

// A loading screen's block of a version from 1 to 3; its started event
// carries a record action with tag.
inline void LoadingScreenBlock(ObjectFileWriter& w, uint32_t version, int tag)
{
    w.BeginBlock(version);
    w.BeginBlock(1);
    w.ObjectPart("Screen");
    w.EndBlock();
    if (version >= 2)
        w.S32(0);
    if (version >= 3)
    {
        ScriptWriter::Event event;
        event.count = 1;
        event.actions = [tag](ObjectFileWriter& out) { ScriptWriter::Record(out, tag); };
        ScriptWriter::EventBlock(w, event);
    }
    else
    {
        NoReference(w);
    }
    w.EndBlock();
}

inline std::vector<uint8_t> LoadingScreenFile(const cGUID& guid, uint32_t version, int tag)
{
    return StoredWriter::File(guid, gcLoadingScreen::Type()->GetTypeId(),
                              [&](ObjectFileWriter& w) { LoadingScreenBlock(w, version, tag); });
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
            m_config->m_nMapVideoBudget[i] = 0x1000;
            m_config->m_nMapAudioBudget[i] = 0x1000;
        }
        gcViewport::Initialize();
        cSetCommandLine("");
        cFileSystem::SetFileErrorNotify(nullptr);
    }

    void TearDown() override
    {
        gcBackgroundLoader::Get().OnExit();
        delete gcGame::s_pGame;
        delete gcMap::s_pMap;
        gcGame::s_gamePool.GetAllocator()->FreePoolMemory();
        gcMap::s_initialRegionsToLoad[0] = gcMap::s_initialRegionsToLoad[1] = cGUID();
        gcMap::s_nInitialRegionSetGroup = gcMap::s_nInitialRegionSetIndex = -1;
        gcMap::s_nObjectsToLoad = 0;
        gcUI::s_fullscreenUI.SetFocusedDialog(nullptr);
        gcUI::s_fullscreenUI.SetPausingDialogCount(0);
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
