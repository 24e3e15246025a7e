/*
 * Sets up the console's video output and records frames, working around the half-height frame
 * buffer that anti-aliasing leaves. In an anti-aliased mode the scene's commands are recorded for
 * the top half, copied out, then appended again with a shifted scissor box for the bottom half.
 * BeginScene, BeginStencil, EndStencil and EndScene, called in that order with the stencil pair
 * optional, mark the FIFO positions that bound the replayed ranges. Preinitialize must come first,
 * since recording and flipping rely on its FIFOs, buffers and semaphore. The quad functions
 * composite copied pictures and put the render state back.
 */
#include "engine/platform/wii/eVideoPlatform.h"

#include "engine/platform/wii/eVideo.h"
#include "engine/render/eDrawContext.h"
#include "sdk/gx/GX.h"
#include "sdk/os/OSCache.h"
#include "sdk/sc/SC.h"
#include "sdk/vi/VI.h"

#include <cstring>
#include <new>

cDynamicMemPool eVideoPlatform::s_pool("Fifo/FrameBuffers", eVideoPlatform::kPoolSize, 5);
void* eVideoPlatform::s_pFifoA = nullptr;
void* eVideoPlatform::s_pFifoB = nullptr;
GXFifoObj* eVideoPlatform::s_pFifoObjA = nullptr;
GXFifoObj* eVideoPlatform::s_pFifoObjB = nullptr;
GXRenderModeObj* eVideoPlatform::s_pRenderMode = &GXNtsc480IntAa;
void* eVideoPlatform::s_pBuffer[2] = {nullptr, nullptr};
int eVideoPlatform::s_nCurBuffer = 0;
void* eVideoPlatform::s_pVRAM = nullptr;
eVideoPlatform::cVRAMAllocator eVideoPlatform::s_vramAllocator;
eVideoPlatform::cVRAMAllocator::cTag* eVideoPlatform::s_pFrameBuffer = nullptr;
eVideoPlatform::cVRAMAllocator::cTag* eVideoPlatform::s_pStencilBuffer = nullptr;
void* eVideoPlatform::s_pFifoBegin = nullptr;
void* eVideoPlatform::s_pFifo3DStart = nullptr;
void* eVideoPlatform::s_pFifo3DEnd = nullptr;
void* eVideoPlatform::s_pFifoStencilStart = nullptr;
void* eVideoPlatform::s_pFifoStencilEnd = nullptr;
bool eVideoPlatform::s_bStencilUsed = false;
bool eVideoPlatform::s_bRenderTarget = false;
OSSemaphore eVideoPlatform::s_drawDoneSema;
uint32_t eVideoPlatform::s_nDroppedFrames = 0;
bool eVideoPlatform::s_bSwitchToProgressive = false;
uint8_t eVideoPlatform::s_pixelFmt = GX_PF_RGB8_Z24;

namespace
{
constexpr GXColor kClearBlack = {0, 0, 0, 0};
constexpr uint32_t kClearDepth = 0xFFFFFF;
constexpr int kEmptyFramesAfterModeSwitch = 50; // flushes of two frames each

// The two lines of colour outside a half pass go here.
alignas(32) uint8_t s_copyScratch[eVideoPlatform::kScratchSize];

void* AllocVideo(uint32_t size)
{
    return eVideoPlatform::s_pool.GetAllocator()->Malloc(size, 32, __FILE__, __LINE__);
}

// Takes the pointer by reference and clears it, so a repeated call does nothing.
void FreeVideo(void*& p)
{
    if (p)
        cMemPool::FreePtr(p);
    p = nullptr;
}

bool IsProgressive(const GXRenderModeObj* mode)
{
    return mode->viTVmode == VI_TVMODE_NTSC_PROG;
}

// The copy filter of the mode: anti-aliasing as the mode says, vertical
// filter on except in progressive scan.
void SetModeCopyFilter(const GXRenderModeObj* mode)
{
    GXSetCopyFilter(mode->aa != 0, mode->sample_pattern, !IsProgressive(mode), mode->vfilter);
}

// The frame buffer's format, remembered for what draws into it.
void SetPixelFmt(GXPixelFmt format)
{
    GXSetPixelFmt(format, GX_ZC_LINEAR);
    eVideoPlatform::s_pixelFmt = static_cast<uint8_t>(format);
}

void SetModePixelFmt(const GXRenderModeObj* mode)
{
    // The hardware anti-aliases only in the RGB565 format with 16-bit depth.
    SetPixelFmt(mode->aa ? GX_PF_RGB565_Z16 : GX_PF_RGBA6_Z24);
}

// Meaningful as a range boundary only right after GXFlush, which pushes commands still held in the
// write-gather pipe out to memory.
uint8_t* CpuWritePos()
{
    void* r = nullptr;
    void* w = nullptr;
    GXGetFifoPtrs(GXGetCurrentCPUFifo(), &r, &w);
    return static_cast<uint8_t*>(w);
}

// Runs more than once in a frame with a stencil pass, so the pointers are cleared to keep a block
// from being freed twice.
void GiveBackFrameBlocks()
{
    eVideoPlatform::s_vramAllocator.Free(eVideoPlatform::s_pFrameBuffer);
    eVideoPlatform::s_vramAllocator.Free(eVideoPlatform::s_pStencilBuffer);
    eVideoPlatform::s_pFrameBuffer = nullptr;
    eVideoPlatform::s_pStencilBuffer = nullptr;
}

// A texture object over a full-screen VRAM block.
void InitScreenTexture(GXTexObj* obj, const eVideoPlatform::cVRAMAllocator::cTag* block)
{
    GXInitTexObj(obj, eVideoPlatform::s_vramAllocator.GetAddress(block), 640, 480, GX_TF_RGB565, GX_CLAMP, GX_CLAMP,
                 false);
    GXInitTexObjLOD(obj, GX_NEAR, GX_NEAR, 0.0f, 0.0f, 0.0f, false, false, GX_ANISO_1);
}

} // namespace

// Works in a fixed order: the library starts on FIFO A alone, the video mode's commands are
// drained, then recording and execution are split over two FIFOs. From that split on, recorded
// commands run only when Flip swaps the FIFOs, so the semaphore and the callback must be in place
// before the first Flush.
bool eVideoPlatform::Preinitialize()
{
    s_pFifoA = AllocVideo(kFifoSize);
    s_pFifoB = AllocVideo(kFifoSize);
    if (!s_pFifoA || !s_pFifoB)
        return false;
    GXInit(s_pFifoA, kFifoSize);
    VIInit();
    VIEnableDimming(true);
    GXDrawDone();

    SetVideoMode();
    GXDrawDone();

    void* objA = AllocVideo(GX_FIFO_OBJ_SIZE);
    void* objB = AllocVideo(GX_FIFO_OBJ_SIZE);
    s_pVRAM = AllocVideo(kVRAMSize);
    if (!objA || !objB || !s_pVRAM || !s_pBuffer[0] || !s_pBuffer[1])
        return false;
    // FIFO objects are plain records that the graphics library fills in.
    std::memset(objA, 0, GX_FIFO_OBJ_SIZE);
    std::memset(objB, 0, GX_FIFO_OBJ_SIZE);
    s_pFifoObjA = static_cast<GXFifoObj*>(objA);
    s_pFifoObjB = static_cast<GXFifoObj*>(objB);
    s_vramAllocator.Init("VRAM", s_pVRAM, kVRAMSize, 32);
    s_pFrameBuffer = nullptr;
    s_pStencilBuffer = nullptr;

    GXInitFifoBase(s_pFifoObjA, s_pFifoA, kFifoSize);
    GXInitFifoBase(s_pFifoObjB, s_pFifoB, kFifoSize);
    GXSetCPUFifo(s_pFifoObjA);
    GXSetGPFifo(s_pFifoObjB);

    OSInitSemaphore(&s_drawDoneSema, 1);
    GXSetDrawDoneCallback(&DrawDoneCallback);
    ConfigureVertexFormats();

    {
        eDrawContext dc;
        ResetState(dc);
        eVideo::Flush();
        eVideo::Flush();
    }
    // After a switch to progressive scan the display needs time to settle:
    // it is kept black over 100 empty frames, now that frames can be shown.
    if (s_bSwitchToProgressive)
    {
        for (int i = 0; i < kEmptyFramesAfterModeSwitch; ++i)
            eVideo::Flush();
        s_bSwitchToProgressive = false;
    }
    VISetBlack(false);
    VIFlush();
    return true;
}

// Needs Preinitialize first: the Flush here records into its FIFOs and waits on its semaphore. The
// display stays black until the two empty frames have been flipped.
bool eVideoPlatform::Initialize()
{
    if (!eVideo::Initialize())
        return false;
    VISetBlack(true);
    VIFlush();
    eVideo::Flush();
    VISetBlack(false);
    VIFlush();
    return true;
}

void eVideoPlatform::Uninitialize()
{
    // The graphics library lets go of the FIFOs (the objects, or the one it
    // made over FIFO A at start-up) before their memory goes.
    auto ours = [](const GXFifoObj* f) {
        return f && (f == s_pFifoObjA || f == s_pFifoObjB || GXGetFifoBase(f) == s_pFifoA ||
                     GXGetFifoBase(f) == s_pFifoB);
    };
    if (ours(GXGetCurrentCPUFifo()))
        GXSetCPUFifo(nullptr);
    if (ours(GXGetCurrentGPFifo()))
        GXSetGPFifo(nullptr);
    FreeVideo(s_pFifoA);
    FreeVideo(s_pFifoB);
    void* objA = s_pFifoObjA;
    void* objB = s_pFifoObjB;
    FreeVideo(objA);
    FreeVideo(objB);
    s_pFifoObjA = nullptr;
    s_pFifoObjB = nullptr;
    FreeVideo(s_pBuffer[0]);
    FreeVideo(s_pBuffer[1]);
    FreeVideo(s_pVRAM);
    s_pFrameBuffer = nullptr;
    s_pStencilBuffer = nullptr;
    eVideo::Uninitialize();
}

void eVideoPlatform::SetVideoMode()
{
    GXRenderModeObj* mode = &GXNtsc480IntAa;
    // Progressive scan needs both the console's setting and a component cable.
    if (SCGetProgressiveMode() != 0 && VIGetDTVStatus() != 0)
    {
        mode = &GXNtsc480ProgAa;
        if (VIGetScanMode() != VI_PROGRESSIVE)
        {
            VISetBlack(true);
            VIFlush();
            s_bSwitchToProgressive = true;
        }
    }
    s_pRenderMode = mode;

    mode->viWidth = 711;
    VIConfigure(mode);
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();

    SetModeCopyFilter(mode);
    uint16_t lines = mode->xfbHeight;
    if (mode->aa)
    {
        GXSetDispCopyYScale(1.0f);
    }
    else
    {
        const float scale = GXGetYScaleFactor(mode->efbHeight, mode->xfbHeight);
        GXSetDispCopyYScale(scale);
        lines = GXGetNumXfbLines(mode->efbHeight, scale);
    }

    GXSetScissor(0, 0, 640, mode->efbHeight);
    GXSetDispCopySrc(0, 0, 640, mode->efbHeight);
    GXSetDispCopyDst(640, lines);
    GXSetDispCopyGamma(0); // gamma 1.0
    SetModePixelFmt(mode);
    GXSetFieldMode(mode->field_rendering != 0, mode->xfbHeight < mode->viHeight);

    // Width rounded up to a multiple of 16, two bytes a pixel: 640 stays 640, and 480 lines give
    // 614400 bytes.
    const uint32_t bufferSize = ((640u + 15u) & ~15u) * lines * 2u;
    for (void*& buffer : s_pBuffer)
        if (!buffer)
            buffer = AllocVideo(bufferSize);
    VISetNextFrameBuffer(s_pBuffer[s_nCurBuffer]);
    for (void* buffer : s_pBuffer)
    {
        if (!buffer)
            continue;
        std::memset(buffer, 0, bufferSize);
        // The video interface reads main memory, so the zeros must leave the cache. VIFlush below
        // is what makes the buffer setting take hold, after the clearing.
        DCStoreRange(buffer, bufferSize);
    }
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
}

void eVideoPlatform::BeginScene(eDrawContext& dc)
{
    // A frame holds two blocks until its end; blocks of a frame that never
    // ended go back first.
    GiveBackFrameBlocks();
    s_pFrameBuffer = s_vramAllocator.Malloc(kFrameBlockSize);
    s_pStencilBuffer = s_vramAllocator.Malloc(kFrameBlockSize);
    s_bStencilUsed = false;

    if (s_pRenderMode->aa)
    {
        SetPixelFmt(GX_PF_RGB565_Z16);
        SetModeCopyFilter(s_pRenderMode);
        GXSetScissorBoxOffset(0, 0);
        GXSetDither(true);
        // The flush moves the write pointer past the set-up above, so the replayed range starts
        // after the zero scissor offset and the replay keeps the bottom offset set before it.
        // ResetState falls inside the range, so both halves start from the same state.
        GXFlush();
        void* r = nullptr;
        void* w = nullptr;
        GXGetFifoPtrs(GXGetCurrentCPUFifo(), &r, &w);
        s_pFifoBegin = r;
        s_pFifo3DStart = w;
        s_pFifo3DEnd = nullptr;
        s_pFifoStencilStart = nullptr;
        s_pFifoStencilEnd = nullptr;
    }
    ResetState(dc);
}

// Ends the frame in one of three ways: a single copy of the whole buffer without anti-aliasing, a
// second pass for the bottom half with it, or a single copy again when EndStencil has already
// joined the halves.
void eVideoPlatform::EndScene(eDrawContext&)
{
    if (!s_pRenderMode->aa)
    {
        SetCopyState(true, GX_LEQUAL);
        GXSetCopyClear(kClearBlack, kClearDepth);
        GXCopyDisp(s_pBuffer[s_nCurBuffer], true);
    }
    else if (!s_bStencilUsed)
    {
        GXFlush();
        s_pFifo3DEnd = CpuWritePos();
        CopyEFB(true, true, true, s_pFrameBuffer);
        GXSetScissorBoxOffset(0, kBottomOffset);
        AppendCmdBuffer(s_pFifo3DStart, s_pFifo3DEnd);
        CopyEFB(false, true, true, s_pFrameBuffer);
    }
    else
    {
        // The stencil composite left a full-height image.
        SetCopyState(true, GX_LEQUAL);
        GXSetCopyClear(kClearBlack, kClearDepth);
        GXSetCopyClamp(GX_CLAMP_TOP);
        GXSetDispCopySrc(0, 0, 640, 480);
        GXCopyDisp(s_pBuffer[s_nCurBuffer], true);
    }
    // The commands recorded above have not run yet. The next frame may be given the same blocks
    // all the same, because Flip starts its commands only after this frame's token.
    GiveBackFrameBlocks();
    // Must be the last command: Flip takes the token to mean that the frame's copies are done.
    GXSetDrawDone();
    GXFlush();
}

// Separates the scene from the stencil pass: the colour is saved to the frame block and cleared,
// while the depth stays, so that what follows is tested against the scene.
void eVideoPlatform::BeginStencil()
{
    s_bStencilUsed = true;
    if (s_pRenderMode->aa)
    {
        GXFlush();
        s_pFifo3DEnd = CpuWritePos();
        CopyEFB(true, false, false, s_pFrameBuffer);
        // The copy above must lie outside both ranges, or the replay would overwrite the saved top
        // half; hence the second flush before the start is taken.
        GXFlush();
        s_pFifoStencilStart = CpuWritePos();
        return;
    }
    SetCopyState(false, GX_ALWAYS);
    GXSetTexCopySrc(0, 0, 640, 480);
    GXSetTexCopyDst(640, 480, GX_TF_RGB565, false);
    if (s_pFrameBuffer)
        GXCopyTex(s_vramAllocator.GetAddress(s_pFrameBuffer), true);
}

// The stencil picture is first completed in its own block. With anti-aliasing that takes a second
// pass: clear, replay the scene for the bottom half, save its colour with the depth kept, replay
// the stencil commands, save their result. Then the frame is drawn back opaque over the full
// screen and the stencil picture subtracted from it.
void eVideoPlatform::EndStencil(eDrawContext& dc)
{
    if (s_pRenderMode->aa)
    {
        GXFlush();
        s_pFifoStencilEnd = CpuWritePos();
        CopyEFB(true, true, false, s_pStencilBuffer);
        GXSetScissorBoxOffset(0, kBottomOffset);
        AppendCmdBuffer(s_pFifo3DStart, s_pFifo3DEnd);
        CopyEFB(false, false, false, s_pFrameBuffer);
        AppendCmdBuffer(s_pFifoStencilStart, s_pFifoStencilEnd);
        CopyEFB(false, true, false, s_pStencilBuffer);
        GXSetScissorBoxOffset(0, 0);
        GXSetDither(false);
        // Both halves are in memory now, so the buffer changes to a format without anti-aliasing
        // that holds all 480 lines at once.
        SetPixelFmt(GX_PF_RGBA6_Z24);
        GXSetCopyFilter(false, s_pRenderMode->sample_pattern, false, s_pRenderMode->vfilter);
        GXSetCopyClamp(GX_CLAMP_TOP | GX_CLAMP_BOTTOM);
    }
    else
    {
        GXSetTexCopySrc(0, 0, 640, 480);
        GXSetTexCopyDst(640, 480, GX_TF_RGB565, false);
        if (s_pStencilBuffer)
            GXCopyTex(s_vramAllocator.GetAddress(s_pStencilBuffer), true);
    }

    s_bRenderTarget = true;
    const eViewport full = eVideo::GetFullscreenViewport();
    dc.SetViewport(&full, false);
    GXTexObj frameTexture;
    InitScreenTexture(&frameTexture, s_pFrameBuffer);
    RestoreCopyBuffer(dc, &frameTexture, nullptr);
    GXTexObj stencilTexture;
    InitScreenTexture(&stencilTexture, s_pStencilBuffer);
    DrawQuad(dc, &stencilTexture, 0, 0, 640, 480, eMaterialRenderState::kBlendSubtractive);
    s_bRenderTarget = false;
    GiveBackFrameBlocks();
}

// Copies one half-height pass to the display buffer or to a texture block, then clears the buffer
// for the next pass. Depth is cleared only on request, because a stencil pass still needs the
// scene's.
void eVideoPlatform::CopyEFB(bool top, bool clearDepth, bool toDisplay, cVRAMAllocator::cTag* block)
{
    SetCopyState(clearDepth, GX_LEQUAL);
    GXSetCopyClear(kClearBlack, kClearDepth);

    // Only the picture's outer edge is clamped; at the seam the copy filter reads the extra lines
    // this pass has drawn.
    GXSetCopyClamp(top ? GX_CLAMP_TOP : GX_CLAMP_BOTTOM);
    const uint32_t offset = top ? 0 : kHalfOffset;
    const uint16_t srcTop = top ? 0 : 2;

    if (toDisplay)
    {
        GXSetDispCopySrc(0, srcTop, 640, kHalfHeight);
        if (s_pBuffer[s_nCurBuffer])
            GXCopyDisp(static_cast<uint8_t*>(s_pBuffer[s_nCurBuffer]) + offset, true);
    }
    else
    {
        GXSetTexCopySrc(0, srcTop, 640, kHalfHeight);
        GXSetTexCopyDst(640, kHalfHeight, GX_TF_RGB565, false);
        // Without a block (the video memory ran out) the half is cleared
        // without being kept.
        if (block)
            GXCopyTex(static_cast<uint8_t*>(s_vramAllocator.GetAddress(block)) + offset, true);
        GXPixModeSync();
    }

    // The two lines outside the copied rectangle (240-241 after the top
    // half, 0-1 after the bottom) are drawn by this pass but not copied:
    // they are cleared too, their depth with the rest's, or the next pass
    // tests against what this one left there and keeps its colour (a band
    // along the picture's edge).
    GXSetCopyClamp(GX_CLAMP_TOP | GX_CLAMP_BOTTOM);
    GXSetTexCopySrc(0, top ? kHalfHeight : 0, 640, 2);
    GXSetTexCopyDst(640, 2, GX_TF_RGB565, false);
    // Only the clear that comes with the copy matters. Copies write whole 4 x 4 tiles, so two
    // lines take the room of four, 640 * 4 * 2 = 5120 bytes.
    GXCopyTex(s_copyScratch, true);
}

// Repeats an earlier stretch of the current recording by copying its bytes to the end. Library
// calls first advance the write pointer over enough room, so the library's own position and count
// stay right, and the bytes are then overwritten in place.
void eVideoPlatform::AppendCmdBuffer(void* start, void* end)
{
    GXFlush();
    GXFifoObj* fifo = GXGetCurrentCPUFifo();
    if (!fifo || !start || !end || end < start)
        return;
    uint8_t* const from = static_cast<uint8_t*>(start);
    const size_t size = static_cast<size_t>(static_cast<uint8_t*>(end) - from);
    void* r = nullptr;
    void* w = nullptr;
    GXGetFifoPtrs(fifo, &r, &w);
    uint8_t* const w0 = static_cast<uint8_t*>(w);
    // The range is an earlier part of this FIFO's recording.
    uint8_t* const base = static_cast<uint8_t*>(GXGetFifoBase(fifo));
    // The source must end at or before the write position, which also keeps the memcpy from
    // overlapping itself.
    if (from < base || from + size > w0)
        return;

    // Reserve room with harmless commands; the graphics library never
    // writes past the FIFO, and once it refuses a command the frame is cut.
    float dummy[3][4] = {};
    while (static_cast<size_t>(static_cast<uint8_t*>(w) - w0) < size && !GXIsFifoOverflowed(fifo))
    {
        dummy[0][0] += 1.0f;
        GXLoadPosMtxImm(dummy, GX_PNMTX0);
        GXFlush();
        GXGetFifoPtrs(fifo, &r, &w);
    }
    uint8_t* const reservedEnd = static_cast<uint8_t*>(w);
    const size_t reserved = static_cast<size_t>(reservedEnd - w0);
    // Too little room means the FIFO is full; the dummy commands stay, and IsFrameCut makes Flip
    // drop the frame.
    if (reserved < size)
        return;

    DCStoreRange(from, GXGetFifoCount(fifo));
    std::memcpy(w0, from, size);
    // A size of 100 with 128 bytes reserved leaves 28 bytes of matrix load, which are blanked so
    // that no half command is decoded.
    std::memset(w0 + size, 0, reserved - size); // no-operation bytes
    // The memcpy went through the cache, while the graphics processor fetches from main memory.
    DCStoreRange(w0, static_cast<uint32_t>(reserved));
}

void eVideoPlatform::RestoreCopyBuffer(eDrawContext& dc, GXTexObj* colour, GXTexObj* depth)
{
    if (!colour)
        return;
    DrawTexturedQuad(dc, colour, depth, eMaterialRenderState::kBlendNone);
}

void eVideoPlatform::DrawQuad(eDrawContext& dc, GXTexObj* texture, int x, int y, int w, int h,
                              eMaterialRenderState::eBlendMode blendMode)
{
    if (!texture)
        return;
    const eViewport viewport(x, y, w, h);
    dc.SetViewport(&viewport, false);
    DrawTexturedQuad(dc, texture, nullptr, blendMode);
}

// One white quad with texture coordinates 0 to 1 that fills the viewport,
// textured by `texture` (colour and alpha multiplied), optionally replacing
// each pixel's depth from `depth`.
void eVideoPlatform::DrawTexturedQuad(eDrawContext& dc, const GXTexObj* texture, const GXTexObj* depth,
                                      eMaterialRenderState::eBlendMode blend)
{
    // A full copy: the setters below overwrite s_rstate, and RestoreState takes this copy at the
    // end.
    const eRenderState saved = s_rstate;

    // Orthographic projection of the square -1..1, near 0, far 1.
    const float projection[4][4] = {
        {1.0f, 0.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.0f, 0.0f},
        {0.0f, 0.0f, -1.0f, -1.0f},
        {0.0f, 0.0f, 0.0f, 1.0f},
    };
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
    GXGetProjectionv(s_rstate.m_projection);
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);

    SetBlendMode(blend);
    SetAlphaBlendEnable(true);
    SetZMode(false, false, GX_ALWAYS);
    SetAlphaRef(false, 0);
    SetCullMode(GX_CULL_NONE, false);
    // White vertices, nothing added, a white material.
    EnableLighting(false);
    SetAmbientColorVC(eColor());
    SetMaterialColor(eColor(0xFFFFFFFFu));
    EnableColorWrite(true);
    EnableAlphaWrite(true);

    s_rstate.m_texGenType[0] = GX_TG_MTX2x4;
    s_rstate.m_texGenMtx[0] = GX_IDENTITY;
    s_rstate.m_texGenSrc[0] = GX_TG_TEX0;
    SetTextures(texture, true);
    if (depth)
    {
        GXLoadTexObj(depth, GX_TEXMAP1);
        // The depth texture is read from the last stage, so it gets a second one that passes the
        // first stage's colour through unchanged.
        GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR_NULL);
        GXSetTevOp(GX_TEVSTAGE1, GX_PASSCLR);
        GXSetTevSwapMode(GX_TEVSTAGE1, GX_TEV_SWAP0, GX_TEV_SWAP0);
        GXSetNumTevStages(2);
        GXSetZTexture(GX_ZT_REPLACE, GX_TF_Z24X8, 0);
        // Depth now comes from a texture, so the comparison has to wait until after texturing.
        GXSetZCompLoc(false);
    }

    SetVertexFormat(kVertexFormatDirect);
    GXBegin(GX_QUADS, GX_VTXFMT2, 4);
    // Each row is x, y, then texture s, t: the top left corner (-1, 1) takes (0, 0), as t grows
    // downwards.
    const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}};
    for (const auto& c : corners)
    {
        GXPosition3f32(c[0], c[1], 0.0f);
        GXColor4u8(255, 255, 255, 255);
        GXTexCoord2f32(c[2], c[3]);
    }
    GXEnd();

    if (depth)
    {
        GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z24X8, 0);
        GXSetZCompLoc(true);
    }
    // Back to the state before the quad; the texture stages are built again
    // (the quad's texture belongs to the caller).
    RestoreState(dc, saved);
}

void eVideoPlatform::DrawDoneCallback()
{
    OSSignalSemaphore(&s_drawDoneSema);
}

void eVideoPlatform::ResetState(eDrawContext& dc)
{
    const GXRenderModeObj* mode = s_pRenderMode;
    GXSetDispCopySrc(0, 0, 640, mode->efbHeight);
    GXSetDispCopyGamma(0);
    SetModeCopyFilter(mode);
    SetModePixelFmt(mode);
    GXSetFieldMode(mode->field_rendering != 0, mode->xfbHeight < mode->viHeight);

    // Table 0 leaves the channels alone, table 1 reads alpha from green, and table 2 spreads alpha
    // over the colours and reads alpha from green.
    GXSetTevSwapModeTable(GX_TEV_SWAP0, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA);
    GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_GREEN);
    GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_GREEN);
    ResetPipeState(dc);
}

void eVideoPlatform::ConfigureVertexFormats()
{
    // 0: compressed rigid geometry, everything by 16-bit index.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_S16, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 6);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGB, GX_RGB565, 0);
    // Eleven fraction bits make 2048 stand for 1.0, which limits coordinates to -16 up to just
    // under 16.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_S16, 11);
    // 1: as 0 with float normals (by 8-bit index).
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_S16, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGB, GX_RGB565, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_TEX0, GX_TEX_ST, GX_S16, 11);
    // 2 and 3: floats with a full colour (direct / indexed).
    for (GXVtxFmt fmt : {GX_VTXFMT2, GX_VTXFMT3})
    {
        // Read directly this is 12 + 4 + 8 = 24 bytes, the vertex that eVertChunk writes.
        GXSetVtxAttrFmt(fmt, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(fmt, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetVtxAttrFmt(fmt, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    }
    // 4: screen positions with 4 fraction bits and whole texel coordinates.
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_S16, 4);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_TEX0, GX_TEX_ST, GX_S16, 0);
    // 5: whole positions with float texture coordinates.
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_POS, GX_POS_XYZ, GX_S16, 0);
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
}

// Asks about the FIFO being recorded, so Flip has to call it before it resets or swaps the FIFOs.
bool eVideoPlatform::IsFrameCut()
{
    GXFifoObj* fifo = GXGetCurrentCPUFifo();
    return fifo && GXIsFifoOverflowed(fifo);
}
