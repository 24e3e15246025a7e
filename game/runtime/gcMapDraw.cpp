// A frame of the running map, drawn from the draw state: every enabled 3-D
// viewport through the world's cull with its interface on top, the
// split-screen borders, the full-screen interface and the overlays. Runs on
// the render thread in the threaded loop: it reads only the viewports' draw
// cameras, the world's draw state and the interfaces' draw rings.
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/render/eOcclusionBufferMgr.h"
#include "engine/render/eRenderTargetMgr.h"
#include "engine/render/eRendererConfig.h"
#include "engine/world/eWorld.h"
#include "game/runtime/gcMap.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "game/ui/gcViewport.h"
#include "network/nwNetworkManager.h"

namespace
{
// Viewports 0-3 draw 3-D views; the fifth never does here.
constexpr int kNum3DViewports = 4;
constexpr uint16_t kGeomCullFlags = 1;
constexpr uint32_t kGeomMaskFlags = 0x3000;
// Depth and stencil of the view.
constexpr unsigned kClearDepthStencil = 6;

// The viewport i when it is enabled and shows 3-D; null otherwise.
gcViewport* Viewport3D(int i)
{
    gcViewport* viewport = gcViewport::Get(i);
    return viewport && viewport->IsEnabled() && viewport->IsEnabled3D() ? viewport : nullptr;
}

// References (true) or releases (false) the textures of the interface's
// dialogs that take part in the frame.
void RefDialogTextures(eDrawContext& dc, const gcUI& ui, bool ref)
{
    ui.ForEachDrawDialog([&](gcUIDialogInstance* dialog) {
        if (dialog->RefsTextures())
            if (gcUIWidgetInstance* root = dialog->GetRootWidget())
                root->OnRefTextures(dc, ref);
    });
}

// A view's user value names its viewport by index: a pointer does not fit
// the 32-bit value on every host.
void DrawView(eDrawContext& dc, eWorld* world, gcViewport& viewport, int index)
{
    dc.Reset(kGeomCullFlags, kGeomMaskFlags);
    const eCamera& camera = viewport.GetCamera().GetDrawCamera();
    const eRendererConfig* config = eRendererConfig::Get();
    eOcclusionBuffer* occlusion = nullptr;
    if (config && config->m_bOcclusionEnabled && world)
    {
        occlusion = eOcclusionBufferMgr::AllocateBuffer();
        if (occlusion)
            eOcclusionBufferMgr::RenderOcclusion(camera, occlusion, world->GetOcclusionTree());
        dc.SetOcclusionBuffer(occlusion);
    }
    const int views = dc.GetNumPrimaryCulls();
    dc.AddPrimaryCull(eDrawContext::s_hCurrentRenderer, camera, camera.GetViewport(), camera.GetWorldFrustum(),
                      camera.GetCameraToWorld().position, false, 1, 1, nullptr, 0, &gcMap::DrawUI, nullptr,
                      static_cast<unsigned>(index), 0);
    // The overlay releases what is referenced here: a view the context
    // refused (no renderer, or no room) draws no overlay, so it takes none.
    if (dc.GetNumPrimaryCulls() > views)
        RefDialogTextures(dc, viewport.GetUI(), true);
    dc.Cull(false);
    if (occlusion)
    {
        eOcclusionBufferMgr::FreeBuffer(occlusion);
        dc.SetOcclusionBuffer(nullptr);
    }
    dc.Draw();
}
} // namespace

void gcMap::Draw()
{
    eDrawContext dc;
    dc.m_pWorld = GetWorld();
    dc.SetDefaults();
    for (int i = 0; i < kNum3DViewports; ++i)
    {
        if (const gcViewport* viewport = Viewport3D(i))
        {
            dc.Reset(kGeomCullFlags, kGeomMaskFlags);
            dc.PreCull(viewport->GetCamera().GetDrawCamera());
        }
    }
    if (!dc.BeginFrame())
        return;
    int views = 0;
    for (int i = 0; i < kNum3DViewports; ++i)
    {
        if (gcViewport* viewport = Viewport3D(i))
        {
            DrawView(dc, GetWorld(), *viewport, i);
            ++views;
        }
    }
    if (views > 1 && eRenderTargetMgr::HasExternalFramebuffer())
        dc.DrawSplitScreen();

    dc.Reset(kGeomCullFlags, kGeomMaskFlags);
    RefDialogTextures(dc, gcUI::s_fullscreenUI, true);
    dc.Cull(false);
    dc.Draw();
    gcViewport::DrawFullscreen(dc);
    RefDialogTextures(dc, gcUI::s_fullscreenUI, false);

    eVideo::Draw(dc);
    nwNetworkManager::Draw(dc);
    dc.EndFrame();
}

void gcMap::DrawUI(eDrawContext& dc, eDrawContext::ePrimaryCull*, const eViewport&, unsigned user1, unsigned)
{
    gcViewport* viewport = user1 < static_cast<unsigned>(kNum3DViewports) ? gcViewport::Get(static_cast<int>(user1)) : nullptr;
    if (!viewport)
        return;
    gcUI& ui = viewport->GetUI();
    if (viewport->IsEnabled() && ui.HasDrawContent())
    {
        eCamera ortho;
        ortho.MakeOrtho(&viewport->GetCamera().GetDrawCamera());
        dc.Clear(kClearDepthStencil, 0, 1.0f, 0, &dc.GetCurViewport());
        ui.DrawContent(dc, ortho, ui.GetDrawPlacement());
    }
    RefDialogTextures(dc, ui, false);
}
