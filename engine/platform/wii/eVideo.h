#pragma once
// The engine-wide video service: buffer and output sizes, the safe frame,
// gamma, the frame counter and clocks, flip and flush, and the render
// thread's id. All static. The console back end is eVideoPlatform.
#include "core/cGUID.h"
#include "core/cTimeValue.h"
#include "engine/render/eRect.h"
#include "engine/render/eViewport.h"

#include <cstdint>

class eDrawContext;

class eVideo
{
public:
    enum eVideoMode : int32_t
    {
        kVideoModeDefault = 0,
    };

    static constexpr int kMaxRenderers = 32;
    static constexpr int kLightKinds = 3;
    static constexpr int kBufferWidth = 640;
    static constexpr int kBufferHeight = 480;

    // Sets both thread ids to the primary thread's, builds the renderer
    // configuration and runs every engine initializer; false when any of
    // that fails.
    static bool Initialize();
    static void Uninitialize();
    // Presents the frame: waits for the previous one, caps the frame rate,
    // shows the last finished frame and hands the one just recorded to the
    // graphics processor.
    static void Flip();
    // Per-flip bookkeeping: initializers' flips, statistics, clocks, frame
    // counter.
    static void FlipCommon(cTimeValue step);
    // Presents two empty frames.
    static void Flush();

    static void Draw(eDrawContext&) {}
    static void SetAsRenderThread(bool) {}
    static void SetGamma(float) {}
    static void SetDefaultVideoMode() {}
    static void SetVideoMode(eVideoMode) {}
    static void SetRenderThreadId(uintptr_t id) { s_nRenderThreadId = id; }
    static bool CanSetGamma() { return false; }
    static float GetGamma() { return 1.0f; }
    static bool CanDisplayVideoMode(eVideoMode) { return true; }

    static void GetBufferWidthHeight(int* width, int* height);
    // 854 x 480 on a 16:9 console, else 640 x 480.
    static void GetOutputWidthHeight(int* width, int* height);
    // A buffer-sized rectangle scaled to the output size.
    static void GetOutputWidthHeight(int w, int h, int* outWidth, int* outHeight);
    // On entry *aw:*ah is an aspect; on return the rectangle of that aspect
    // that matches w x h in one dimension and covers it.
    static void GetAspectWidthHeight(int w, int h, int* aw, int* ah);
    // The title-safe part of a rectangle (the rectangle itself without an
    // engine configuration).
    static void GetSafeFrame(const eRect& in, eRect* out);
    static eViewport GetFullscreenViewport() { return eViewport(0, 0, kBufferWidth, kBufferHeight); }
    static float GetCenterTexelOffset() { return 0.0f; }
    static bool IsWidescreen();
    static void InvalidateTextureCache();
    // Key of a pool's companion video pool.
    static constexpr cGUID GetVideoPoolId() { return cGUID(0x812D2B72u, 0xB1E8A1F9u); }

    static int32_t s_nCurFrame;
    static int64_t s_nCurTime;
    static int64_t s_nPrevTime;
    static cTimeValue s_engineTime;
    static cTimeValue s_gameTime;
    static uintptr_t s_nRenderThreadId;
    static uintptr_t s_nUpdateThreadId;
    static bool s_bRenderThreadRunning;
    static eVideoMode s_videoMode;
    static float s_fGamma;

    static uint32_t s_nDrawCalls;
    static uint32_t s_nDrawInfos;
    static uint32_t s_nDynamicModels;
    static uint32_t s_nStaticModels;
    static uint32_t s_nRenderedStaticTris[kMaxRenderers];
    static uint32_t s_nRenderedDynamicTris[kMaxRenderers];
    static uint32_t s_nRenderedRuntimeTris[kMaxRenderers];
    static uint32_t s_nDrawnLights[kLightKinds];
};
