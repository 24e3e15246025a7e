#pragma once
// The per-frame draw context: the state of one frame's drawing. Made on the
// stack of whoever draws a frame (the map, the video flush, full-screen
// screens).
#include "engine/platform/wii/eColor.h"
#include "engine/render/eViewport.h"

#include <cstdint>

class eDrawContext
{
public:
    static constexpr int kNumViewports = 4;

    // Copies the drawing defaults below into the new context and sets its
    // viewport records to the full-screen viewport.
    eDrawContext();
    ~eDrawContext();
    eDrawContext(const eDrawContext&) = delete;
    eDrawContext& operator=(const eDrawContext&) = delete;

    // Frame start and end (console half): false when nothing may be drawn.
    bool BeginFrame();
    void EndFrame();
    // The frame is cleared by its next copy: only the clear colour (an
    // eColor word) is taken, and the clear depth becomes the farthest.
    void Clear(unsigned flags, unsigned colour, float depth, unsigned char stencil, const eViewport* viewport);
    // Null means the whole 640 x 480 buffer. Nothing is sent when the
    // rectangle equals the current one and force is false.
    void SetViewport(const eViewport* viewport, bool force);
    void SetScissor(const eViewport* viewport, bool force);

    const eViewport& GetCurViewport() const { return m_curViewport; }
    const eViewport& GetCurScissor() const { return m_curScissor; }
    const eViewport& GetViewport(int i) const { return m_viewports[i]; }

    unsigned GetRenderFlags() const { return m_nRenderFlags; }
    eColor GetBackgroundColor() const { return m_backgroundColor; }

    static unsigned s_nDefaultRenderFlags;
    static eColor s_nDefaultBackgroundColor;
    static bool s_bDefaultWireframeEnabled;
    static bool s_bDefaultLowLODShadows;
    static bool s_bDefaultEnableForceLOD;
    static int s_nDefaultForceLOD;

private:
    unsigned m_nRenderFlags;
    eColor m_backgroundColor;
    bool m_bWireframe;
    bool m_bLowLODShadows;
    bool m_bEnableForceLOD;
    int m_nForceLOD;
    eViewport m_viewports[kNumViewports];
    // What was last sent to the pipe. Start unlike any real rectangle, so the
    // first set always sends.
    eViewport m_curViewport{-1, -1, -1, -1};
    eViewport m_curScissor{-1, -1, -1, -1};
};
