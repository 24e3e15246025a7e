/*
 * Turns what a camera sees into a texture by adding an extra view to the draw context. Ref does
 * the main work: it takes a target from eRenderTargetMgr and queues a primary cull that draws into
 * it. Apply later binds that target, and FreeTexture gives it back.
 */
#include "engine/material/eOffscreenTexture.h"

#include "core/cReadBlock.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderTarget.h"
#include "engine/render/eRenderTargetMgr.h"
#include "engine/render/eRenderer.h"

#include <algorithm>

C_REFLECTED_TYPE(eOffscreenTexture, "Offscreen Texture", 0x85D09245, &eOffscreenTexture::New, nullptr, nullptr, 0)

namespace
{
// Cull types of environment-map captures, which draw no offscreen views.
constexpr uint32_t kCullTypeCapture = 2;
constexpr uint32_t kCullTypeCaptureAlt = 0x40;
} // namespace

eOffscreenTexture::eOffscreenTexture(cBase* owner) : eTexture2D(owner, kFlagProcedural)
{
    m_nWidth = 256;
    m_nHeight = 256;
}

eOffscreenTexture::~eOffscreenTexture() = default;

bool eOffscreenTexture::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    if (block.GetVersion() != 1 || !eTexture2D::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eOffscreenTexture::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    const auto* from = static_cast<const eOffscreenTexture*>(source);
    CopyTextureFields(*from);
    // Only the pointer is copied, so both textures look through the same camera; neither of them
    // deletes it.
    m_pViewCamera = from->m_pViewCamera;
}

void eOffscreenTexture::GetSizeFormat(eDrawContext&, int* width, int* height, eRenderSurface::eFormat* colour,
                                      eRenderSurface::eFormat* depth) const
{
    int bw = 0;
    int bh = 0;
    eVideo::GetBufferWidthHeight(&bw, &bh);
    // Each side is limited on its own, so the shape can change: with a 640 by 480 buffer, 256 by
    // 256 stays as it is, while 1024 by 1024 becomes 640 by 480.
    PutSizeFormat(std::min<int>(m_nWidth, bw), std::min<int>(m_nHeight, bh), eRenderSurface::kFormatColor,
                  eRenderSurface::kFormatDepth, width, height, colour, depth);
}

void eOffscreenTexture::Apply(eDrawContext& dc, int stage) const
{
    SetTextureState(stage, kWrapClamp, kFilterLinear, eFilterType{}, false, false);
    if (!m_pRenderTarget || m_pRenderTarget->IsSelected() || m_pRenderTarget == dc.GetCurRenderTarget())
        ApplyDefaultTexture(stage, false, true);
    else
        ApplyRenderTarget(dc, stage, m_pRenderTarget, nullptr);
}

void eOffscreenTexture::FreeTexture()
{
    eRenderTargetMgr::Free(m_pRenderTarget);
    m_pRenderTarget = nullptr;
}

bool eOffscreenTexture::Ref(eDrawContext& dc)
{
    // Leaving here on false keeps further references from taking another target and queueing the
    // view again.
    if (!eTexture::Ref(dc))
        return false;
    // From this point the reference counts even if no view is added, so the exits below return
    // true. Apply uses the default texture while there is no target.
    if (!m_pViewCamera)
        return true;
    const eDrawContext::ePrimaryCull* current = dc.GetCurPrimaryCull();
    if (current)
    {
        const uint32_t cullType = current->m_camera.GetCullType();
        if (cullType == kCullTypeCapture || cullType == kCullTypeCaptureAlt)
            return true;
    }
    // The viewport is set on a copy, so the camera that the game supplied keeps its own.
    eCamera camera(*m_pViewCamera);
    int w = 0;
    int h = 0;
    GetSizeFormat(dc, &w, &h, nullptr, nullptr);
    const eViewport viewport(0, 0, w, h);
    camera.SetViewport(&viewport, true);
    m_pRenderTarget = eRenderTargetMgr::Allocate(eRenderSurface::kSurfaceType2D, w, h, 0, eRenderSurface::kFormatColor,
                                                 eRenderSurface::kFormatDepth);
    if (!m_pRenderTarget)
        return true;
    // Outside a primary cull there is no renderer to pass on, and the handle is made from null.
    const cHandleT<eRenderer> renderer(current ? current->m_pRenderer : nullptr);
    dc.AddPrimaryCull(renderer, camera, viewport, camera.GetWorldFrustum(), camera.GetCameraToWorld().position, false,
                      1, 1, m_pRenderTarget, 0, nullptr, nullptr, 0, 0);
    // Set only once the view is really queued; the early exits above do not touch the flag.
    m_nTextureFlags |= kFlagViewRequested;
    return true;
}
