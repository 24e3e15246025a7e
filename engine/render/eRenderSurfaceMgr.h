#pragma once
// The fixed pool of render surfaces: 4096 surfaces, each in the free list or
// the in-use list (circular, doubly linked, reached through their heads).
// Lists are filled lazily on the first allocation and never torn down.
// Used only by the thread that draws; no lock.
#include "engine/render/eRenderSurface.h"

class eRenderSurfaceMgr
{
public:
    static constexpr int kNumSurfaces = 4096;

    // Once per run: every surface joins the free list in array order.
    static void InitializeFreeList();
    // A free surface with that description whose buffer the console half
    // created; null when the pool is exhausted or the console refuses (the
    // surface then goes back to the free list, at its end).
    static eRenderSurface* Allocate(eRenderSurface::eSurfaceType type, eRenderSurface::eFormat format, int width,
                                    int height, unsigned flags);
    // Releases the buffer and returns the surface to the free list. Null, or
    // a surface that is not in use, is ignored.
    static void Free(eRenderSurface* surface);
    // Console half: nothing on this console.
    static void PlatformInitialize();

    static eRenderSurface s_surfaces[kNumSurfaces];
    static eRenderSurface* s_pFirstFree;
    static eRenderSurface* s_pFirstAllocated;
};
