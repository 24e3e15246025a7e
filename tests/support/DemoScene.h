#pragma once
// The demo disc loaded headless, for the tests and the benchmark that cull
// and draw its world: the disc written to a temporary folder that is the
// disc while the scene lives, the renderer configuration read (its renderer
// current, not brought up on the console), the game and the map read
// through the loader, and the map's regions in its world. The caller brings
// up the video and the game configuration first, as the runtime's start-up
// does.
#include "core/cMemPool.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"

#include <map>
#include <string>

class gcGame;
class gcMap;
class eGeom;

class DemoScene
{
public:
    // With inWorld false the map is loaded but not put into its world: the
    // caller starts it as the runtime does (gcMap::OnMapStarted).
    explicit DemoScene(bool inWorld = true);
    ~DemoScene();
    DemoScene(const DemoScene&) = delete;
    DemoScene& operator=(const DemoScene&) = delete;

    // Empty when the scene is up; else what failed.
    const std::string& GetError() const { return m_error; }
    gcMap* GetMap() const { return m_map; }
    gcGame* GetGame() const { return m_game; }

    // One view of the camera through the current renderer: the context is
    // reset, culled into and, when draw is set, drawn in a frame of its own.
    // The number of records filed into the view's bins, counted before they
    // are drawn; byGeom, when given, gets them counted by geom.
    int View(eDrawContext& dc, const eCamera& camera, bool draw, std::map<const eGeom*, int>* byGeom = nullptr);

private:
    bool Up(bool inWorld);

    eConfigWii m_engineConfig;
    cDynamicMemPool m_pool{"demo scene", 4 * 1024 * 1024, 0};
    std::string m_root;
    std::string m_previousRoot;
    std::string m_error;
    gcGame* m_game = nullptr;
    gcMap* m_map = nullptr;
    bool m_rendererConfig = false;
    bool m_drawContext = false;
    void (*m_savedRendererChanged)(cHandleT<eRenderer>, cHandleT<eRenderer>) = nullptr;
};
