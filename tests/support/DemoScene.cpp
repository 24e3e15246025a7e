#include "tests/support/DemoScene.h"

#include "engine/render/eRenderer.h"
#include "engine/render/eRendererConfig.h"
#include "engine/world/eWorld.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcTimer.h"
#include "game/save/gcBackgroundSave.h"
#include "game/ui/gcViewport.h"
#include "sdk/dvd/DVD.h"
#include "sdk/os/OSTime.h"
#include "tools/demodisc/DemoDisc.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

namespace
{
// The cull flags and mask of a map view, as the map's drawing gives them.
constexpr uint16_t kViewCullFlags = 1;
constexpr uint32_t kViewMaskFlags = 0x3000;
} // namespace

DemoScene::DemoScene(bool inWorld)
{
    m_savedRendererChanged = eDrawContext::s_pOnRendererChanged;
    char name[] = "/tmp/demoscene-XXXXXX";
    m_root = mkdtemp(name) ? name : "";
    m_previousRoot = DVDHostGetRoot();
    if (m_root.empty())
        m_error = "no temporary folder";
    else if (!Up(inWorld) && m_error.empty())
        m_error = "the scene did not come up";
}

bool DemoScene::Up(bool inWorld)
{
    std::string error;
    if (!WriteDemoDisc(m_root, &error))
    {
        m_error = error;
        return false;
    }
    DVDHostSetRoot(m_root.c_str());
    m_drawContext = eDrawContext::Initialize();
    // The renderer becomes current without being brought up on the console.
    eDrawContext::s_pOnRendererChanged = nullptr;
    eDrawContext::s_hCurrentRenderer.Empty();
    m_rendererConfig = eRendererConfig::Initialize();
    if (!m_drawContext || !m_rendererConfig || !eDrawContext::s_hCurrentRenderer.Get())
    {
        m_error = "no renderer configuration";
        return false;
    }
    // Owned by the game's globals when a test made them, as the runtime
    // makes the game: the built-in enumerations the machines answer are
    // found through its owner.
    m_game = new (&m_pool) gcGame(gcGameGlobals::s_pInstance);
    if (!m_game || !m_game->Load())
    {
        m_error = "the game did not load";
        return false;
    }
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.Load(kDemoMap, cGUID());
    m_map = loader.TakeMap();
    if (loader.HasFailed() || !m_map)
    {
        m_error = "the map did not load";
        return false;
    }
    m_map->SetMapFlags(m_map->GetMapFlags() & ~gcMap::kFlagLoading);
    if (!inWorld)
        return true;
    m_map->AddToWorld();
    // What the frame hands to drawing: the draw state of what entered the
    // world.
    m_map->CleanGeomStateChangedList();
    return true;
}

DemoScene::~DemoScene()
{
    // The dialogs the map's start opened (the list dialog on viewport 0)
    // live in the scene's pools.
    gcViewport::CloseAllDialogs(true);
    // The map's running timers (those that start with it) leave the active
    // list, as the map's removal from the world makes them when a map ends.
    if (m_map)
        gcTimer::DeactivateAll(cMemPool::GetPoolFromPtr(m_map));
    // A flash operation the map's script started (its saves, DemoSave.h)
    // ends before the game goes: its padding is waited out on the OS time
    // base, moved by hand when the test holds it, and its completion runs.
    gcBackgroundSave* save = gcBackgroundSave::Get();
    for (int turn = 0; save->IsBusy() && turn < 20000; ++turn)
    {
        if (OSIsManualTime())
            OSAdvanceTime(OSMillisecondsToTicks(100));
        save->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    save->Update();
    delete m_map;
    delete m_game;
    if (m_rendererConfig)
        eRendererConfig::Uninitialize();
    eDrawContext::s_hCurrentRenderer.Empty();
    eDrawContext::s_pOnRendererChanged = m_savedRendererChanged;
    if (m_drawContext)
        eDrawContext::Uninitialize();
    DVDHostSetRoot(m_previousRoot.c_str());
    std::error_code ignored;
    if (!m_root.empty())
        std::filesystem::remove_all(m_root, ignored);
}

int DemoScene::View(eDrawContext& dc, const eCamera& camera, bool draw, std::map<const eGeom*, int>* byGeom)
{
    int records = 0;
    dc.m_pWorld = m_map ? m_map->GetWorld() : nullptr;
    dc.Reset(kViewCullFlags, kViewMaskFlags);
    dc.AddPrimaryCull(eDrawContext::s_hCurrentRenderer, camera, camera.GetViewport(), camera.GetFrustum(),
                      camera.GetCameraToWorld().position, false, kViewCullFlags, 1, nullptr, 0, nullptr, nullptr, 0,
                      0);
    if (dc.GetNumPrimaryCulls() == 0)
        return records;
    dc.Cull(false);
    for (const eDrawContext::eInfoGroup* list : dc.GetPrimaryCull(0)->m_groupLists)
        for (const eDrawContext::eInfo* info = list ? list->m_pInfos : nullptr; info; info = info->m_pNext)
        {
            ++records;
            if (byGeom)
                ++(*byGeom)[info->m_pGeom];
        }
    if (draw && dc.BeginFrame())
    {
        dc.Draw();
        dc.EndFrame();
    }
    return records;
}
