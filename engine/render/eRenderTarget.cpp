/*
 * Switches drawing to a target's surfaces and back. Select saves the current surfaces, viewports
 * and scissor inside the target, binds its own surfaces and clears them; Unselect resolves them
 * and restores the saved state. Nested selections must end in reverse order, because each target
 * restores what it found. A target has room for one saved state, so it must not be selected again
 * before its Unselect.
 */
#include "engine/render/eRenderTarget.h"

#include "engine/render/eDrawContext.h"
#include "engine/render/eRenderTargetMgr.h"
#include "engine/render/eRenderer.h"

#include <algorithm>

eRenderSurface* eRenderTarget::s_curSurfaces[kNumSurfaces] = {};

namespace
{
// A context that has not applied a viewport yet keeps a mark that no real
// rectangle has; putting that back means the whole buffer.
const eViewport* Applied(const eViewport& v)
{
    return v.m_w < 0 ? nullptr : &v;
}
} // namespace

eViewport eRenderTarget::Region(const eViewport* viewport) const
{
    return viewport ? *viewport : eViewport(0, 0, m_nWidth, m_nHeight);
}

// Surfaces after the first one present are not compared with it, so the size is right for the
// whole target only if they all share it.
void eRenderTarget::TakeSizeFromSurfaces()
{
    m_nWidth = 0;
    m_nHeight = 0;
    m_type = eRenderSurface::kSurfaceType2D;
    for (const eRenderSurface* s : m_pSurfaces)
    {
        if (!s)
            continue;
        m_nWidth = s->m_nWidth;
        m_nHeight = s->m_nHeight;
        m_type = s->m_type;
        return;
    }
}

unsigned eRenderTarget::GetClearFlags(unsigned clearFlags) const
{
    const bool colour = m_pSurfaces[0] != nullptr;
    const bool depth = m_pSurfaces[kDepthSlot] != nullptr;
    if (!colour && !depth)
        return clearFlags;
    // With colour surface 0 but no depth, for example, a request of 0x7 becomes 0x1. Colour
    // surfaces 1 to 3 do not count here.
    if (!colour)
        clearFlags &= ~kClearColor;
    if (!depth)
        clearFlags &= ~kClearDepthStencil;
    return clearFlags;
}

void eRenderTarget::Select(eDrawContext& dc, int surfaceIndex, unsigned clearFlags, unsigned clearColour,
                           float clearDepth, int clearStencil, const eViewport* viewport)
{
    // The save must precede the next copy, which overwrites s_curSurfaces.
    std::copy(std::begin(s_curSurfaces), std::end(s_curSurfaces), m_pSavedSurfaces);
    std::copy(std::begin(m_pSurfaces), std::end(m_pSurfaces), s_curSurfaces);

    m_savedViewport = dc.GetCurViewport();
    m_savedScissor = dc.GetCurScissor();
    m_savedTargetViewport = dc.GetTargetViewport();
    const eDrawContext::ePrimaryCull* view = dc.GetCurPrimaryCull();
    // Without a current view or renderer, index 0 is what Unselect will bind with.
    m_nSavedSurfaceIndex = view && view->m_pRenderer ? view->m_pRenderer->GetSurfaceIndex() : 0;

    m_nFlags |= kFlagSelected;
    clearFlags = GetClearFlags(clearFlags);

    const eViewport region = Region(viewport);
    SetRenderSurfaces(dc, false, m_pSurfaces, surfaceIndex, &region);

    // Where the console can offset the viewport, drawing coordinates start at zero: a viewport of
    // 64, 32, 128, 96 is applied as 0, 0, 128, 96. The binding above and the target viewport below
    // keep the 64, 32 offset.
    const eViewport applied = eRenderTargetMgr::CanOffsetViewport() && viewport
                                  ? eViewport(0, 0, viewport->m_w, viewport->m_h)
                                  : region;
    dc.SetViewport(&applied, true);
    dc.SetScissor(&applied, true);
    dc.SetTargetViewport(region);

    if (clearFlags & kClearAll)
        dc.Clear(clearFlags, clearColour, clearDepth, static_cast<unsigned char>(clearStencil), &applied);
}

void eRenderTarget::Unselect(eDrawContext& dc, int surfaceIndex, const eViewport* viewport)
{
    m_nFlags &= ~kFlagSelected;
    const eViewport region = Region(viewport);
    // Resolving comes before the old surfaces are bound again, while this target's are still the
    // current ones.
    ResolveRenderSurfaces(dc, m_pSurfaces, surfaceIndex, &region);

    SetRenderSurfaces(dc, true, m_pSavedSurfaces, m_nSavedSurfaceIndex, &m_savedTargetViewport);
    std::copy(std::begin(m_pSavedSurfaces), std::end(m_pSavedSurfaces), s_curSurfaces);

    dc.SetViewport(Applied(m_savedViewport), true);
    dc.SetScissor(Applied(m_savedScissor), true);
    dc.SetTargetViewport(m_savedTargetViewport);
}
