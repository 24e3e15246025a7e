#pragma once
// The fixed pool of render targets: 1024 targets, each in the free list or
// the in-use list (circular, doubly linked, reached through their heads).
// Lists are filled lazily on the first allocation or creation and never
// torn down. Used only by the thread that draws; no lock.
#include "engine/render/eRenderTarget.h"

class eRenderTargetMgr
{
public:
    static constexpr int kNumTargets = 1024;
    // Added to the surface flags of a target with colour and depth.
    static constexpr unsigned kFlagColorAndDepth = 0x400;

    // Once per run: the surface free list, then every target joins the free
    // list in array order.
    static void InitializeFreeList();

    // A target owning new surfaces: colour surfaces for the count (1-4) of
    // colour formats, skipping formats of 0, and a depth surface unless the
    // depth format is 0. Null when the pool is exhausted or any surface
    // cannot be made; everything taken is then given back.
    static eRenderTarget* Allocate(eRenderSurface::eSurfaceType type, int width, int height, unsigned flags, int count,
                                   const eRenderSurface::eFormat* colorFormats, eRenderSurface::eFormat depthFormat);
    static eRenderTarget* Allocate(eRenderSurface::eSurfaceType type, int width, int height, unsigned flags,
                                   eRenderSurface::eFormat colorFormat, eRenderSurface::eFormat depthFormat);
    // A target over existing surfaces, which it borrows and never frees;
    // null when the pool is exhausted.
    static eRenderTarget* Create(eRenderSurface* color0, eRenderSurface* color1, eRenderSurface* color2,
                                 eRenderSurface* color3, eRenderSurface* depth);
    static eRenderTarget* Create(eRenderSurface* color, eRenderSurface* depth);

    // Frees the surfaces the target owns and returns it to the free list.
    // Null, or a target that is not in use, is ignored.
    static void Free(eRenderTarget* target);
    // Frees the depth surface, or the colour surfaces, and keeps the target.
    static void FreeDepth(eRenderTarget* target);
    static void FreeColor(eRenderTarget* target);

    // Console answers.
    static bool CanUseZDepthAsTexture();
    static bool CanUseViewportTexture();
    static bool CanUseNullColorSurface();
    static bool HasExternalFramebuffer();
    static bool CanOffsetViewport();

    static eRenderTarget s_targets[kNumTargets];
    static eRenderTarget* s_pFirstFree;
    static eRenderTarget* s_pFirstAllocated;

private:
    // Takes the head of the free list into the in-use list; null when none.
    static eRenderTarget* Take();
    // Frees (unless borrowed) and clears the slots [first, end).
    static void FreeSlots(eRenderTarget* target, int first, int end);
};
