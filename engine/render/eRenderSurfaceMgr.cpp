/*
 * Hands out surfaces from a fixed array by moving them between two rings, free and in use.
 * Allocate takes the head of the free ring and Free appends at its end, so a released surface is
 * reused after those already waiting. The m_bInUse mark follows membership of the in-use ring.
 */
#include "engine/render/eRenderSurfaceMgr.h"

#include "core/cRing.h"

namespace
{
using SurfaceRing = cRing<eRenderSurface, &eRenderSurface::m_pNext, &eRenderSurface::m_pPrev>;

// Back to a free surface's description (the console's word stays).
void ClearDescription(eRenderSurface* s)
{
    s->m_format = eRenderSurface::kFormatNone;
    s->m_type = eRenderSurface::kSurfaceType2D;
    s->m_nFlags = 0;
    s->m_nWidth = 0;
    s->m_nHeight = 0;
}
} // namespace

// Constant-initialised: the pool exists before any static initialiser runs.
eRenderSurface eRenderSurfaceMgr::s_surfaces[kNumSurfaces];
eRenderSurface* eRenderSurfaceMgr::s_pFirstFree = nullptr;
eRenderSurface* eRenderSurfaceMgr::s_pFirstAllocated = nullptr;

void eRenderSurfaceMgr::InitializeFreeList()
{
    static bool s_bInitialized = false;
    if (s_bInitialized)
        return;
    s_bInitialized = true;
    for (eRenderSurface& s : s_surfaces)
        SurfaceRing::Append(s_pFirstFree, &s);
}

eRenderSurface* eRenderSurfaceMgr::Allocate(eRenderSurface::eSurfaceType type, eRenderSurface::eFormat format,
                                            int width, int height, unsigned flags)
{
    InitializeFreeList();
    eRenderSurface* s = s_pFirstFree;
    if (!s)
        return nullptr;
    // From here until one of the Appends below the surface is in neither ring, so both outcomes
    // have to put it back into one.
    SurfaceRing::Unlink(s_pFirstFree, s);
    s->m_format = format;
    s->m_type = type;
    s->m_nFlags = flags;
    s->m_nWidth = width;
    s->m_nHeight = height;
    if (!s->Allocate())
    {
        ClearDescription(s);
        SurfaceRing::Append(s_pFirstFree, s);
        return nullptr;
    }
    s->m_bInUse = true;
    SurfaceRing::Append(s_pFirstAllocated, s);
    return s;
}

void eRenderSurfaceMgr::Free(eRenderSurface* surface)
{
    if (!surface || !surface->m_bInUse)
        return;
    SurfaceRing::Unlink(s_pFirstAllocated, surface);
    // Must come before ClearDescription, so that the console half still sees the format and size
    // the buffer was created with.
    surface->Free();
    ClearDescription(surface);
    surface->m_bInUse = false;
    SurfaceRing::Append(s_pFirstFree, surface);
}
