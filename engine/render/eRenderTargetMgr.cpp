/*
 * Hands out render targets from a fixed array, using a free ring and an in-use ring. Allocate
 * takes a target and fills its slots with surfaces from eRenderSurfaceMgr, while Create wraps
 * surfaces the caller already has. The borrowed flag records that difference, and FreeSlots
 * consults it to decide whether surfaces go back to their pool. All releases pass through
 * FreeSlots.
 */
#include "engine/render/eRenderTargetMgr.h"

#include "core/cRing.h"
#include "engine/render/eRenderSurfaceMgr.h"

namespace
{
using TargetRing = cRing<eRenderTarget, &eRenderTarget::m_pNext, &eRenderTarget::m_pPrev>;
}

// Constant-initialised: the pool exists before any static initialiser runs.
eRenderTarget eRenderTargetMgr::s_targets[kNumTargets];
eRenderTarget* eRenderTargetMgr::s_pFirstFree = nullptr;
eRenderTarget* eRenderTargetMgr::s_pFirstAllocated = nullptr;

void eRenderTargetMgr::InitializeFreeList()
{
    // A second run would append targets that are already linked, so the guard protects the rings.
    static bool s_bInitialized = false;
    if (s_bInitialized)
        return;
    s_bInitialized = true;
    eRenderSurfaceMgr::InitializeFreeList();
    for (eRenderTarget& t : s_targets)
        TargetRing::Append(s_pFirstFree, &t);
}

// The target comes back marked in use but with the flags and surfaces of its last use; both
// callers must set them.
eRenderTarget* eRenderTargetMgr::Take()
{
    InitializeFreeList();
    eRenderTarget* t = s_pFirstFree;
    if (!t)
        return nullptr;
    TargetRing::Unlink(s_pFirstFree, t);
    TargetRing::Append(s_pFirstAllocated, t);
    t->m_bInUse = true;
    return t;
}

eRenderTarget* eRenderTargetMgr::Allocate(eRenderSurface::eSurfaceType type, int width, int height, unsigned flags,
                                          int count, const eRenderSurface::eFormat* colorFormats,
                                          eRenderSurface::eFormat depthFormat)
{
    eRenderTarget* t = Take();
    if (!t)
        return nullptr;
    // Drops a borrowed mark left by an earlier Create; otherwise the surfaces allocated below
    // would never be returned to their pool.
    t->m_nFlags = 0;
    // Only colour format 0 is looked at. The flag is added before the loop, so the colour and
    // depth surfaces all receive it.
    if (count > 0 && colorFormats[0] != eRenderSurface::kFormatNone && depthFormat != eRenderSurface::kFormatNone)
        flags |= kFlagColorAndDepth;
    // All slots are emptied first, so that the failure path below cannot free surfaces left from
    // an earlier use.
    for (int i = 0; i < eRenderTarget::kNumSurfaces; ++i)
        t->m_pSurfaces[i] = nullptr;
    bool ok = true;
    // Formats beyond the fourth are ignored, and the first failed surface ends the loop. A format
    // of 0 leaves its slot null without moving later ones: colours 1, 0, 1 fill slots 0 and 2.
    for (int i = 0; i < count && i < eRenderTarget::kNumColorSurfaces && ok; ++i)
    {
        if (colorFormats[i] == eRenderSurface::kFormatNone)
            continue;
        t->m_pSurfaces[i] = eRenderSurfaceMgr::Allocate(type, colorFormats[i], width, height, flags);
        ok = t->m_pSurfaces[i] != nullptr;
    }
    if (ok && depthFormat != eRenderSurface::kFormatNone)
    {
        t->m_pSurfaces[eRenderTarget::kDepthSlot] = eRenderSurfaceMgr::Allocate(type, depthFormat, width, height, flags);
        ok = t->m_pSurfaces[eRenderTarget::kDepthSlot] != nullptr;
    }
    if (!ok)
    {
        // Releases a partly built target: surfaces obtained so far go back to their pool, and the
        // null slots are ignored there.
        Free(t);
        return nullptr;
    }
    t->TakeSizeFromSurfaces();
    return t;
}

eRenderTarget* eRenderTargetMgr::Allocate(eRenderSurface::eSurfaceType type, int width, int height, unsigned flags,
                                          eRenderSurface::eFormat colorFormat, eRenderSurface::eFormat depthFormat)
{
    return Allocate(type, width, height, flags, 1, &colorFormat, depthFormat);
}

eRenderTarget* eRenderTargetMgr::Create(eRenderSurface* color0, eRenderSurface* color1, eRenderSurface* color2,
                                        eRenderSurface* color3, eRenderSurface* depth)
{
    eRenderTarget* t = Take();
    if (!t)
        return nullptr;
    // Replaces all flags, so the caller stays the owner and must keep the surfaces alive while the
    // target uses them.
    t->m_nFlags = eRenderTarget::kFlagBorrowed;
    eRenderSurface* const surfaces[eRenderTarget::kNumSurfaces] = {color0, color1, color2, color3, depth};
    for (int i = 0; i < eRenderTarget::kNumSurfaces; ++i)
        t->m_pSurfaces[i] = surfaces[i];
    t->TakeSizeFromSurfaces();
    return t;
}

eRenderTarget* eRenderTargetMgr::Create(eRenderSurface* color, eRenderSurface* depth)
{
    return Create(color, nullptr, nullptr, nullptr, depth);
}

void eRenderTargetMgr::FreeSlots(eRenderTarget* target, int first, int end)
{
    const bool owned = !(target->m_nFlags & eRenderTarget::kFlagBorrowed);
    for (int i = first; i < end; ++i)
    {
        // The surface pool ignores null and surfaces not in use, so empty slots need no test here.
        if (owned)
            eRenderSurfaceMgr::Free(target->m_pSurfaces[i]);
        target->m_pSurfaces[i] = nullptr;
    }
}

void eRenderTargetMgr::Free(eRenderTarget* target)
{
    // The mark stops a second free from unlinking a target that is already in the free ring.
    if (!target || !target->m_bInUse)
        return;
    FreeSlots(target, 0, eRenderTarget::kNumSurfaces);
    target->m_bInUse = false;
    TargetRing::Unlink(s_pFirstAllocated, target);
    TargetRing::Append(s_pFirstFree, target);
}

// The target stays in use and keeps its colour surfaces. Its stored size is not recomputed, here
// or in FreeColor.
void eRenderTargetMgr::FreeDepth(eRenderTarget* target)
{
    if (target && target->m_bInUse)
        FreeSlots(target, eRenderTarget::kDepthSlot, eRenderTarget::kNumSurfaces);
}

void eRenderTargetMgr::FreeColor(eRenderTarget* target)
{
    if (target && target->m_bInUse)
        FreeSlots(target, 0, eRenderTarget::kNumColorSurfaces);
}
