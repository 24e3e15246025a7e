/*
 * Keeps the engine's frame clock and statistics and paces the hand-over of frames to the graphics
 * processor. Two FIFOs and two frame buffers alternate: while the graphics processor executes one
 * recording, the CPU fills the other, and Flip waits for the first to finish, shows its picture
 * and swaps the roles. FlipCommon then clears the per-frame counters and moves the clocks on. The
 * picture on screen therefore runs one flip behind the frame just recorded. The size functions are
 * plain arithmetic on the 640 x 480 buffer and the console's aspect setting.
 */
#include "engine/platform/wii/eVideo.h"

#include "core/cSaturate.h"
#include "core/cThread.h"
#include "engine/config/eConfigBase.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRendererConfig.h"
#include "sdk/gx/GX.h"
#include "sdk/os/OSCache.h"
#include "sdk/os/OSThread.h"
#include "sdk/os/OSTime.h"
#include "sdk/sc/SC.h"
#include "sdk/vi/VI.h"

#include <climits>
#include <cstring>
#include <utility>

int32_t eVideo::s_nCurFrame = 1;
int64_t eVideo::s_nCurTime = 0;
int64_t eVideo::s_nPrevTime = 0;
cTimeValue eVideo::s_engineTime;
cTimeValue eVideo::s_gameTime;
uintptr_t eVideo::s_nRenderThreadId = 0;
uintptr_t eVideo::s_nUpdateThreadId = 0;
bool eVideo::s_bRenderThreadRunning = false;
eVideo::eVideoMode eVideo::s_videoMode = eVideo::kVideoModeDefault;
float eVideo::s_fGamma = 0.4f;
uint32_t eVideo::s_nDrawCalls = 0;
uint32_t eVideo::s_nDrawInfos = 0;
uint32_t eVideo::s_nDynamicModels = 0;
uint32_t eVideo::s_nStaticModels = 0;
uint32_t eVideo::s_nRenderedStaticTris[kMaxRenderers] = {};
uint32_t eVideo::s_nRenderedDynamicTris[kMaxRenderers] = {};
uint32_t eVideo::s_nRenderedRuntimeTris[kMaxRenderers] = {};
uint32_t eVideo::s_nDrawnLights[kLightKinds] = {};

bool eVideo::Initialize()
{
    s_nRenderThreadId = cThread::s_nPrimaryThreadId;
    s_nUpdateThreadId = cThread::s_nPrimaryThreadId;
    if (!eRendererConfig::Initialize())
        return false;
    if (!eEngine::InitializeAll())
        return false;
    SetGamma(s_fGamma);
    return true;
}

void eVideo::Uninitialize()
{
    eEngine::UninitializeAll();
    eRendererConfig::Uninitialize();
}

// Each call takes one semaphore count, and the draw-done token that EndScene records gives it back
// once the frame has executed. A frame handed over without that token would leave the next call
// waiting for good, which is why dropped frames are signalled for by hand below.
void eVideo::Flip()
{
    // The previous frame's commands have been executed (its draw-done token
    // signalled); the first flip finds the initial count.
    OSWaitSemaphore(&eVideoPlatform::s_drawDoneSema);

    for (;;)
    {
        // The token is not enough: the FIFO being read becomes the CPU's recording target below,
        // so the reader must be idle before its pointers are reset.
        const GXGPStatus status = GXGetGPStatus();
        if (status.readIdle && status.cmdIdle)
            break;
        OSThread* self = OSGetCurrentThread();
        const int priority = OSGetThreadPriority(self);
        OSSetThreadPriority(self, OS_PRIORITY_MAX);
        OSYieldThread();
        OSSetThreadPriority(self, priority);
    }

    // At 30 updates a second a frame lasts at least two retraces: when less
    // than half a frame time has passed since the previous flip, one more
    // retrace is waited. Without a configuration the rate counts as 30.
    static OSTime s_prevFlip = OSGetTime();
    const eConfigBase* config = eConfigBase::s_pInstance;
    if (!config || config->m_eUpdateRate != eConfigBase::kUpdateRate60)
    {
        const double elapsed = static_cast<double>(OSGetTime() - s_prevFlip) / (OSGetBusClock() / 4);
        if (elapsed < eConfigBase::s_fMaxFrameTime * 0.5)
            VIWaitForRetrace();
    }

    // A frame cut short by a full FIFO is dropped: the last finished frame
    // stays on screen and the recording starts over.
    const bool cut = eVideoPlatform::IsFrameCut();
    // Recording has been aimed at s_nCurBuffer, so the other buffer holds the frame that just
    // finished. After the toggle the next recording aims at the buffer now shown, but runs only
    // after a later flip has replaced it on screen.
    void*& shown = eVideoPlatform::s_pBuffer[1 - eVideoPlatform::s_nCurBuffer];
    VISetNextFrameBuffer(shown);
    if (!cut)
        eVideoPlatform::s_nCurBuffer = 1 - eVideoPlatform::s_nCurBuffer;
    VIFlush();
    VIWaitForRetrace();
    s_prevFlip = OSGetTime();

    PPCSync();
    GXFifoObj*& a = eVideoPlatform::s_pFifoObjA;
    GXFifoObj*& b = eVideoPlatform::s_pFifoObjB;
    if (a && b)
    {
        bool dropped = cut;
        if (!cut)
        {
            // The library's current FIFO state is saved into both objects before they trade
            // places; the memory pointers are swapped along so that each stays with its object.
            GXGetCPUFifo(a);
            GXGetGPFifo(b);
            std::swap(a, b);
            std::swap(eVideoPlatform::s_pFifoA, eVideoPlatform::s_pFifoB);
            GXSetGPFifo(b);
            // A frame whose commands stopped at bytes that do not decode is
            // dropped as well: its copies are not shown and its draw-done
            // token, the last command, never ran.
            if (GXDidFifoEndEarly(b))
            {
                dropped = true;
                eVideoPlatform::s_nCurBuffer = 1 - eVideoPlatform::s_nCurBuffer;
            }
        }
        if (dropped)
        {
            ++eVideoPlatform::s_nDroppedFrames;
            // The frame's draw-done token never ran: signal for it.
            OSSignalSemaphore(&eVideoPlatform::s_drawDoneSema);
        }
        // Empties the recording FIFO: read and write pointers both go to its base. After a cut
        // this discards the partial frame, since no swap took place.
        GXInitFifoPtrs(a, GXGetFifoBase(a), GXGetFifoBase(a));
        GXSetCPUFifo(a);
    }

    FlipCommon(cTimeValue(cSaturate<int32_t>(cTimeValue::TICKS_PER_SECOND * eConfigBase::s_fMaxFrameTime)));
}

void eVideo::FlipCommon(cTimeValue step)
{
    // Runs first, while the counters and the frame number still describe the frame that ended.
    eEngine::FlipAll();
    s_nDrawCalls = 0;
    s_nDrawInfos = 0;
    s_nDynamicModels = 0;
    s_nStaticModels = 0;
    eParticleSystem::s_nParticlesDrawn = 0;
    std::memset(s_nRenderedStaticTris, 0, sizeof s_nRenderedStaticTris);
    std::memset(s_nRenderedDynamicTris, 0, sizeof s_nRenderedDynamicTris);
    std::memset(s_nRenderedRuntimeTris, 0, sizeof s_nRenderedRuntimeTris);
    std::memset(s_nDrawnLights, 0, sizeof s_nDrawnLights);
    s_nPrevTime = s_nCurTime;
    s_nCurTime = OSGetTime();
    s_engineTime += step;
    // Goes from INT_MAX back to 1, so the count does not overflow and 0 is not used.
    s_nCurFrame = s_nCurFrame >= INT_MAX ? 1 : s_nCurFrame + 1;
}

void eVideo::Flush()
{
    // The first flip still shows an earlier frame; the second shows the first empty one.
    for (int i = 0; i < 2; ++i)
    {
        eDrawContext dc;
        if (dc.BeginFrame())
        {
            dc.Clear(1, 0, 1.0f, 0, nullptr);
            dc.EndFrame();
            Flip();
        }
    }
}

void eVideo::GetBufferWidthHeight(int* width, int* height)
{
    *width = kBufferWidth;
    *height = kBufferHeight;
}

bool eVideo::IsWidescreen()
{
    return SCGetAspectRatio() == SC_ASPECT_RATIO_16_9;
}

void eVideo::GetOutputWidthHeight(int* width, int* height)
{
    *width = IsWidescreen() ? 854 : 640;
    *height = 480;
}

void eVideo::GetOutputWidthHeight(int w, int h, int* outWidth, int* outHeight)
{
    int ow = 0;
    int oh = 0;
    GetOutputWidthHeight(&ow, &oh);
    *outWidth = w * ow / kBufferWidth;
    *outHeight = h * oh / kBufferHeight;
}

void eVideo::GetAspectWidthHeight(int w, int h, int* aw, int* ah)
{
    const int ax = *aw;
    const int ay = *ah;
    // Without a usable aspect or size there is nothing to fit.
    if (ax <= 0 || ay <= 0 || w <= 0 || h <= 0)
        return;
    // For 640 x 480 and an aspect of 16:9, 1.33 is below 1.78, so the height is kept and the width
    // becomes 480 * 16 / 9 = 853. The 64-bit product keeps large sizes from overflowing.
    if (static_cast<float>(w) / static_cast<float>(h) > static_cast<float>(ax) / static_cast<float>(ay))
    {
        *aw = w;
        *ah = static_cast<int>(static_cast<int64_t>(w) * ay / ax);
    }
    else
    {
        *aw = static_cast<int>(static_cast<int64_t>(h) * ax / ay);
        *ah = h;
    }
}

void eVideo::GetSafeFrame(const eRect& in, eRect* out)
{
    *out = in;
    const eConfigBase* config = eConfigBase::s_pInstance;
    if (!config)
        return;
    // The configuration holds percentages: 90 of a width of 640 gives 576, with 32 left on either
    // side.
    const float safeW = in.w * config->m_vSafeFrame.x * 0.01f;
    const float safeH = in.h * config->m_vSafeFrame.y * 0.01f;
    float x0 = in.x + (in.w - safeW) * 0.5f;
    float y0 = in.y + (in.h - safeH) * 0.5f;
    float x1 = x0 + safeW;
    float y1 = y0 + safeH;
    // Clipped to the input.
    if (x0 < in.x)
        x0 = in.x;
    if (y0 < in.y)
        y0 = in.y;
    if (x1 > in.x + in.w)
        x1 = in.x + in.w;
    if (y1 > in.y + in.h)
        y1 = in.y + in.h;
    out->x = x0;
    out->y = y0;
    out->w = x1 - x0;
    out->h = y1 - y0;
}

void eVideo::InvalidateTextureCache()
{
    GXInvalidateTexAll();
}
