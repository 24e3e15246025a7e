#pragma once
// Up to four colour surfaces and one depth surface drawn into together.
// Targets come from the fixed pool of eRenderTargetMgr. Drawing into one is
// bracketed by Select and Unselect with the same surface index and
// viewport; selections nest, since each target saves what was current
// before it and puts it back.
#include "engine/render/eRenderSurface.h"
#include "engine/render/eViewport.h"

#include <cstdint>

class eDrawContext;

class eRenderTarget
{
public:
    static constexpr int kNumColorSurfaces = 4;
    static constexpr int kNumSurfaces = kNumColorSurfaces + 1; // the colour surfaces, then depth
    static constexpr int kDepthSlot = kNumColorSurfaces;

    static constexpr uint32_t kFlagSelected = 0x1; // between Select and Unselect
    static constexpr uint32_t kFlagBorrowed = 0x2; // the surfaces are someone else's: never freed here

    // Clear flag bits: colour, depth, stencil.
    static constexpr unsigned kClearColor = 0x1;
    static constexpr unsigned kClearDepthStencil = 0x6;
    static constexpr unsigned kClearAll = 0x7;

    constexpr eRenderTarget() = default;

    // Makes the target's surfaces current, saving those that were, the draw
    // context's applied viewport, scissor and target viewport, and the
    // surface index of the current view's renderer. The viewport (null: the
    // whole target) becomes the context's viewport, scissor and target
    // viewport, and the clear flags that apply (GetClearFlags) are cleared
    // within it.
    void Select(eDrawContext& dc, int surfaceIndex, unsigned clearFlags, unsigned clearColour, float clearDepth,
                int clearStencil, const eViewport* viewport);
    // Resolves the target's surfaces and puts back what Select saved.
    void Unselect(eDrawContext& dc, int surfaceIndex, const eViewport* viewport);

    // The clear flags Select clears with: without colour surface 0 no
    // colour, without a depth surface no depth or stencil; a target with
    // neither keeps them all.
    unsigned GetClearFlags(unsigned clearFlags) const;
    bool IsSelected() const { return (m_nFlags & kFlagSelected) != 0; }
    eRenderSurface* GetColorSurface(int i) const { return m_pSurfaces[i]; }
    eRenderSurface* GetDepthSurface() const { return m_pSurfaces[kDepthSlot]; }
    // Width, height and type from the first surface present (colour 0-3,
    // then depth); zero without any.
    void TakeSizeFromSurfaces();

    // Console half: binding and resolving surfaces do nothing on this
    // console, which draws everything into its one frame buffer.
    // surfaces: kNumSurfaces entries, colour 0-3 then depth.
    static void SetRenderSurfaces(eDrawContext& dc, bool restoring, eRenderSurface** surfaces, int surfaceIndex,
                                  const eViewport* viewport);
    static void ResolveRenderSurfaces(eDrawContext& dc, eRenderSurface** surfaces, int surfaceIndex,
                                      const eViewport* viewport);

    // The surfaces currently bound: colour 0-3, then depth.
    static eRenderSurface* s_curSurfaces[kNumSurfaces];

    eRenderSurface* m_pSurfaces[kNumSurfaces] = {}; // colour 0-3, then depth
    uint32_t m_nFlags = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    eRenderSurface::eSurfaceType m_type = eRenderSurface::kSurfaceType2D;
    // Links of the pool list the target is in (both null when in none).
    eRenderTarget* m_pPrev = nullptr;
    eRenderTarget* m_pNext = nullptr;
    // What Select found current.
    int32_t m_nSavedSurfaceIndex = 0;
    eRenderSurface* m_pSavedSurfaces[kNumSurfaces] = {};
    eViewport m_savedViewport{0, 0, 0, 0};
    eViewport m_savedScissor{0, 0, 0, 0};
    eViewport m_savedTargetViewport{0, 0, 0, 0};
    // In the pool's in-use list: a second free of the target changes nothing.
    bool m_bInUse = false;

private:
    // The given viewport, or the whole target.
    eViewport Region(const eViewport* viewport) const;
};
