/*
 * Keeps render targets alive between frames for the owners of handles. Allocate reuses a handle's
 * target if it still fits, or else asks eRenderTargetMgr for a new one, evicting entries until
 * that succeeds or the cache is empty. Handles are linked into one ring and stamped with the video
 * frame counter, which decides who is evicted. Eviction changes the owner's handle directly, which
 * is why owners must test it before use.
 */
#include "engine/render/eRenderTargetCache.h"

#include "core/cRing.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eRenderTargetMgr.h"

namespace
{
using EntryRing =
    cRing<eRenderTargetCacheHandle, &eRenderTargetCacheHandle::m_pNext, &eRenderTargetCacheHandle::m_pPrev>;

// The surface a cached target is compared through: colour 0, else depth.
const eRenderSurface* ReferenceSurface(const eRenderTarget* t)
{
    return t->GetColorSurface(0) ? t->GetColorSurface(0) : t->GetDepthSurface();
}

// A format of 0 asks for no surface; any other for a surface of that format.
bool SurfaceMatches(const eRenderSurface* s, eRenderSurface::eFormat format)
{
    return format == eRenderSurface::kFormatNone ? s == nullptr : s && s->m_format == format;
}

constexpr unsigned kFlagCompared = 0x2;
} // namespace

eRenderTargetCacheHandle* eRenderTargetCache::s_pFirstEntry = nullptr;

bool eRenderTargetCache::IsValid(const eRenderTargetCacheHandle* handle)
{
    // The ring is circular, so even a lone entry has non-null links; null links mean the handle is
    // not listed.
    return handle && handle->m_pTarget && handle->m_pPrev && handle->m_pNext;
}

void eRenderTargetCache::Update(eRenderTargetCacheHandle* handle)
{
    if (IsValid(handle))
        handle->m_nStamp = eVideo::s_nCurFrame;
}

void eRenderTargetCache::Invalidate(eRenderTargetCacheHandle* handle)
{
    if (!IsValid(handle))
        return;
    eRenderTargetMgr::Free(handle->m_pTarget);
    handle->m_pTarget = nullptr;
    EntryRing::Unlink(s_pFirstEntry, handle);
}

void eRenderTargetCache::InvalidateAll()
{
    // Ends because Invalidate unlinks the head each time, which requires every listed handle to
    // have a target.
    while (s_pFirstEntry)
        Invalidate(s_pFirstEntry);
}

eRenderTargetCacheHandle* eRenderTargetCache::FindEvictee()
{
    eRenderTargetCacheHandle* const head = s_pFirstEntry;
    if (!head)
        return nullptr;
    const int32_t frame = eVideo::s_nCurFrame;
    eRenderTargetCacheHandle* oldest = nullptr;
    eRenderTargetCacheHandle* e = head;
    do
    {
        // The strict comparison keeps the earlier of equal stamps: at frame 7, stamps 5, 3, 3
        // select the second entry.
        if (e->m_nStamp < frame && (!oldest || e->m_nStamp < oldest->m_nStamp))
            oldest = e;
        e = e->m_pNext;
    } while (e != head);
    // Every entry was stamped this frame, so even a target in current use may be given up.
    return oldest ? oldest : head;
}

bool eRenderTargetCache::Allocate(eRenderTargetCacheHandle* handle, eRenderSurface::eSurfaceType type, int width,
                                  int height, unsigned flags, eRenderSurface::eFormat colorFormat,
                                  eRenderSurface::eFormat depthFormat)
{
    if (!handle)
        return false;
    if (IsValid(handle))
    {
        const eRenderTarget* t = handle->m_pTarget;
        const eRenderSurface* ref = ReferenceSurface(t);
        // Only one flag bit is compared, since the surface's flags can also hold one the target
        // manager added to the caller's.
        if (ref && SurfaceMatches(t->GetColorSurface(0), colorFormat) &&
            SurfaceMatches(t->GetDepthSurface(), depthFormat) && ref->m_nWidth == width && ref->m_nHeight == height &&
            ref->m_type == type && (ref->m_nFlags & kFlagCompared) == (flags & kFlagCompared))
            return true;
        // Returns the old target to the pools before the new request, and takes this handle out of
        // the ring so that it cannot be picked as a victim below.
        Invalidate(handle);
    }
    eRenderTarget* target = eRenderTargetMgr::Allocate(type, width, height, flags, colorFormat, depthFormat);
    // Each round removes one entry, so the loop ends. Any null result counts as exhaustion, so a
    // request that keeps failing empties the cache before false is returned.
    while (!target)
    {
        eRenderTargetCacheHandle* victim = FindEvictee();
        if (!victim)
            return false;
        Invalidate(victim);
        target = eRenderTargetMgr::Allocate(type, width, height, flags, colorFormat, depthFormat);
    }
    handle->m_nStamp = eVideo::s_nCurFrame;
    handle->m_pTarget = target;
    EntryRing::Append(s_pFirstEntry, handle);
    return true;
}
