#pragma once
// The console back end of video: start-up of the graphics processor and the
// display, the two command FIFOs (A records the frame, B is executed), the two
// display frame buffers, a block of video memory for screen copies, the two
// half-height anti-aliased passes per frame (the second replays the first's
// recorded commands) and the emulated stencil pass.
//
// A frame whose commands do not fit in its FIFO is cut by the graphics
// library (nothing is written past the buffer), and one whose commands the
// graphics processor stops at (bytes that do not decode) loses the rest;
// such a frame is dropped at the flip, the last finished frame stays on
// screen, the flip signals the frame's draw done itself, and the next frame
// records from the start of the FIFO again.
#include "core/cMemPool.h"
#include "core/cRemoteAllocatorT.h"
#include "engine/material/eMaterialRenderState.h"
#include "sdk/gx/GXTypes.h"
#include "sdk/os/OSSemaphore.h"

#include <cstdint>

class eDrawContext;

class eVideoPlatform
{
public:
    using cVRAMAllocator = cRemoteAllocatorT<64>;

    static constexpr uint32_t kPoolSize = 0x584400;
    static constexpr uint32_t kFifoSize = 0x100000;
    static constexpr uint32_t kVRAMSize = 0x258000;
    static constexpr uint32_t kFrameBlockSize = 640 * 480 * 2;
    static constexpr uint32_t kHalfOffset = kFrameBlockSize / 2;
    static constexpr int kHalfHeight = 240;
    static constexpr int kBottomOffset = 238; // scissor shift of the bottom pass
    static constexpr uint32_t kScratchSize = 640 * 2 * 4;

    // First video step at start-up: FIFOs, display mode, frame buffers, VRAM,
    // draw-done signalling, vertex formats, two empty frames. Always true.
    static bool Preinitialize();
    // eVideo::Initialize, then one empty frame shown after a black screen.
    static bool Initialize();
    // Detaches the FIFOs from the graphics library, then frees them, their
    // objects, the frame buffers and the VRAM block.
    static void Uninitialize();
    // Chooses progressive or interlaced anti-aliased NTSC and configures the
    // display and the copy path.
    static void SetVideoMode();

    static void BeginScene(eDrawContext& dc);
    static void EndScene(eDrawContext& dc);
    static void BeginStencil();
    static void EndStencil(eDrawContext& dc);
    // Copies one half of the embedded frame buffer to the display buffer or
    // into the VRAM block.
    static void CopyEFB(bool top, bool clearDepth, bool toDisplay, cVRAMAllocator::cTag* block);
    // Replays [start, end) of the CPU FIFO at its write position. Nothing is
    // replayed when the FIFO cannot take the whole range.
    static void AppendCmdBuffer(void* start, void* end);
    static void RestoreCopyBuffer(eDrawContext& dc, GXTexObj* colour, GXTexObj* depth);
    static void DrawQuad(eDrawContext& dc, GXTexObj* texture, int x, int y, int w, int h,
                         eMaterialRenderState::eBlendMode blendMode);
    static void DrawDoneCallback();

    // The default graphics state of a frame start (vertex descriptors, copy
    // path, pixel pipe).
    static void ResetState(eDrawContext& dc);
    // Defines vertex formats 0-5.
    static void ConfigureVertexFormats();

    // True when the frame being recorded no longer fits in its FIFO.
    static bool IsFrameCut();

    static cDynamicMemPool s_pool;
    static void* s_pFifoA;
    static void* s_pFifoB;
    static GXFifoObj* s_pFifoObjA;
    static GXFifoObj* s_pFifoObjB;
    static GXRenderModeObj* s_pRenderMode;
    static void* s_pBuffer[2];
    static int s_nCurBuffer;
    static void* s_pVRAM;
    static cVRAMAllocator s_vramAllocator;
    static cVRAMAllocator::cTag* s_pFrameBuffer;
    static cVRAMAllocator::cTag* s_pStencilBuffer;
    static void* s_pFifoBegin;
    static void* s_pFifo3DStart;
    static void* s_pFifo3DEnd;
    static void* s_pFifoStencilStart;
    static void* s_pFifoStencilEnd;
    static bool s_bStencilUsed;
    static bool s_bRenderTarget;
    static OSSemaphore s_drawDoneSema;
    // Frames dropped because their commands did not fit.
    static uint32_t s_nDroppedFrames;

private:
    friend class eVideo;
    static bool s_bSwitchToProgressive;
};
