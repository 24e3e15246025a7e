#pragma once
// Render targets that owners keep from frame to frame (the lights keep their
// shadow maps this way). An owner holds a handle; the cache lists every
// valid handle in order of insertion and, when the pools run dry, frees the
// least recently used entries first. An owner tests IsValid before each use
// and calls Update on every frame it uses the target. Nothing is allocated:
// handles live inside their owners and targets come from their pool. Used
// only by the thread that draws; no lock.
#include "engine/render/eRenderSurface.h"

#include <cstdint>

class eRenderTarget;

struct eRenderTargetCacheHandle
{
    eRenderTarget* m_pTarget = nullptr;
    int32_t m_nStamp = 0; // the frame of the last allocation or Update
    eRenderTargetCacheHandle* m_pPrev = nullptr;
    eRenderTargetCacheHandle* m_pNext = nullptr;
};

class eRenderTargetCache
{
public:
    // True with a usable target in the handle. A valid handle whose target
    // matches the request (same formats, size, type and flag bit 1) keeps
    // it; otherwise a new target with one colour surface is allocated,
    // evicting other entries while the pools are exhausted: the smallest
    // stamp older than this frame, the one nearest the head among equals;
    // when every entry is from this frame, the head. False, with the handle
    // invalid, when nothing is left to evict. At least one format is not 0.
    static bool Allocate(eRenderTargetCacheHandle* handle, eRenderSurface::eSurfaceType type, int width, int height,
                         unsigned flags, eRenderSurface::eFormat colorFormat, eRenderSurface::eFormat depthFormat);
    // Marks a valid handle as used this frame.
    static void Update(eRenderTargetCacheHandle* handle);
    // Frees a valid handle's target and takes the handle out of the cache;
    // anything else is left alone.
    static void Invalidate(eRenderTargetCacheHandle* handle);
    static void InvalidateAll();
    static bool IsValid(const eRenderTargetCacheHandle* handle);

    // Engine initializer hooks: nothing to do.
    static bool Initialize() { return true; }
    static void Uninitialize() {}
    static void Flip() {}

    static eRenderTargetCacheHandle* s_pFirstEntry;

private:
    // The entry to evict next; null for an empty cache.
    static eRenderTargetCacheHandle* FindEvictee();
};
