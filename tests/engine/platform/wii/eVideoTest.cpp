// Video start-up and frames over the graphics and video stand-ins: the two
// half passes and their replay, the stencil composite, FIFO swaps, the VRAM
// blocks, the frame-rate cap, frames too large for their FIFO, and the size
// and safe-frame answers.
#include "engine/platform/wii/eVideo.h"

#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRenderFixedFunction.h"
#include "engine/render/eRendererConfig.h"
#include "sdk/gx/GX.h"
#include "sdk/gx/GXHost.h"
#include "sdk/os/OSCache.h"
#include "sdk/os/OSTime.h"
#include "sdk/sc/SCHost.h"
#include "sdk/vi/VIHost.h"
#include "tests/engine/platform/wii/IsolatedRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>
#include <cstring>
#include <vector>

namespace
{
std::vector<GXCopyRecord> Copies()
{
    size_t n = 0;
    const GXCopyRecord* c = GXHostGetCopies(&n);
    return std::vector<GXCopyRecord>(c, c + n);
}

uint8_t* CpuWritePos()
{
    void* r = nullptr;
    void* w = nullptr;
    GXGetFifoPtrs(GXGetCurrentCPUFifo(), &r, &w);
    return static_cast<uint8_t*>(w);
}

// One triangle through the immediate path, as scene geometry would send it.
void DrawTriangle(float z)
{
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetCullMode(GX_CULL_BACK);
    GXBegin(GX_TRIANGLES, GX_VTXFMT2, 3);
    const float p[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (const auto& v : p)
    {
        GXPosition3f32(v[0], v[1], z);
        GXColor4u8(255, 0, 0, 255);
        GXTexCoord2f32(v[0], v[1]);
    }
    GXEnd();
}

// One empty frame, as every loop presents it.
void RunFrame()
{
    eDrawContext dc;
    ASSERT_TRUE(dc.BeginFrame());
    dc.EndFrame();
    eVideo::Flip();
}

class VideoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GXHostReset();
        VIHostReset();
        VIHostSetClockMode(VIClockMode::Manual);
        OSSetManualTime(true);
        SCHostSetProgressiveMode(0);
        SCHostSetAspectRatio(SC_ASPECT_RATIO_4_3);
        VIHostSetDTVStatus(0);
        ASSERT_TRUE(eVideoPlatform::Preinitialize());
        GXHostClearCopies();
    }

    void TearDown() override
    {
        eVideoPlatform::Uninitialize();
        GXHostReset();
        VIHostReset();
        VIHostSetClockMode(VIClockMode::RealTime);
        OSSetManualTime(false);
        SCHostSetProgressiveMode(0);
        SCHostSetAspectRatio(SC_ASPECT_RATIO_4_3);
        VIHostSetDTVStatus(0);
    }

    static uint8_t* CurrentBuffer() { return static_cast<uint8_t*>(eVideoPlatform::s_pBuffer[eVideoPlatform::s_nCurBuffer]); }
};

TEST_F(VideoTest, StartUpLeavesTwoSeparateFifosAndAShownScreen)
{
    EXPECT_EQ(eVideoPlatform::s_pRenderMode, &GXNtsc480IntAa);
    EXPECT_EQ(GXNtsc480IntAa.viWidth, 711);
    EXPECT_EQ(GXGetCurrentCPUFifo(), eVideoPlatform::s_pFifoObjA);
    EXPECT_EQ(GXGetCurrentGPFifo(), eVideoPlatform::s_pFifoObjB);
    EXPECT_EQ(GXGetFifoBase(eVideoPlatform::s_pFifoObjA), eVideoPlatform::s_pFifoA);
    EXPECT_EQ(GXGetFifoSize(eVideoPlatform::s_pFifoObjA), eVideoPlatform::kFifoSize);
    VIHostStepRetrace(); // the flushed settings take effect
    const VIHostDisplay display = VIHostGetDisplay();
    EXPECT_FALSE(display.black);
    EXPECT_TRUE(display.dimming);
    EXPECT_EQ(display.scanMode, VI_INTERLACE);
    // Start-up presented empty frames from both buffers.
    EXPECT_TRUE(display.frameBuffer == eVideoPlatform::s_pBuffer[0] || display.frameBuffer == eVideoPlatform::s_pBuffer[1]);
    EXPECT_EQ(eVideoPlatform::s_vramAllocator.GetUsedSize(), 0u);
    EXPECT_EQ(eVideoPlatform::s_vramAllocator.GetSize(), eVideoPlatform::kVRAMSize);
}

// Shutting video down detaches the FIFOs from the graphics library before
// their memory goes: a call after it is refused instead of written into
// freed memory.
TEST_F(VideoTest, UninitializeDetachesTheFifosBeforeFreeingThem)
{
    RunFrame();
    eVideoPlatform::Uninitialize();
    EXPECT_EQ(GXGetCurrentCPUFifo(), nullptr);
    EXPECT_EQ(GXGetCurrentGPFifo(), nullptr);
    const uint32_t refused = GXHostGetStats().refused;
    GXSetCullMode(GX_CULL_NONE);
    GXFlush();
    EXPECT_EQ(GXHostGetStats().refused, refused + 1);
    ASSERT_TRUE(eVideoPlatform::Preinitialize()); // for the fixture's own shut-down
}

TEST_F(VideoTest, OneFrameGivesTwoHalfCopiesWhoseSecondReplaysTheFirstPassBytes)
{
    uint8_t* const xfb = CurrentBuffer();
    eDrawContext dc;
    ASSERT_TRUE(dc.BeginFrame());
    const GXVtxState atStart = GXHostGetCpuVtxState();
    DrawTriangle(0.5f);
    dc.EndFrame();

    const uint8_t* start = static_cast<const uint8_t*>(eVideoPlatform::s_pFifo3DStart);
    const uint8_t* end = static_cast<const uint8_t*>(eVideoPlatform::s_pFifo3DEnd);
    ASSERT_NE(start, nullptr);
    ASSERT_LT(start, end);
    const uint8_t* written = CpuWritePos();
    const uint8_t* replay = std::search(end, written, start, end);
    ASSERT_NE(replay, written) << "the first pass's bytes appear again after it";
    EXPECT_EQ(0, std::memcmp(replay, start, static_cast<size_t>(end - start)));
    // The replayed bytes were written out of the data cache for the GP.
    const OSHostCacheStats cache = OSHostGetCacheStats();
    EXPECT_EQ(cache.lastStore, replay);
    EXPECT_GE(cache.lastStoreBytes, static_cast<uint32_t>(end - start));

    // Both ranges decode to the same calls, and the range names its vertex
    // layout before it draws.
    std::vector<GXCall> first;
    std::vector<GXCall> second;
    ASSERT_EQ(GXDecodeAll(start, static_cast<size_t>(end - start), atStart, true, &first), GXDecodeStatus::End);
    ASSERT_EQ(GXDecodeAll(replay, static_cast<size_t>(end - start), atStart, true, &second), GXDecodeStatus::End);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].id, second[i].id) << i;
    const auto clear = std::find_if(first.begin(), first.end(), [](const GXCall& c) { return c.id == kGXCallClearVtxDesc; });
    const auto draw = std::find_if(first.begin(), first.end(), [](const GXCall& c) { return c.id == kGXCallDraw; });
    ASSERT_NE(draw, first.end());
    EXPECT_LT(clear, draw);

    // Nothing is executed until the flip hands the FIFO over.
    EXPECT_TRUE(Copies().empty());
    eVideo::Flip();
    // Each half's display copy is followed by a texture copy of the two
    // lines it does not copy, which clears them (colour and depth).
    const std::vector<GXCopyRecord> all = Copies();
    ASSERT_EQ(all.size(), 4u);
    const std::pair<uint16_t, uint16_t> lines[2] = {{240, 2}, {0, 2}}; // source top, height
    for (int half = 0; half < 2; ++half)
    {
        const GXCopyRecord& c = all[size_t(2 * half + 1)];
        EXPECT_FALSE(c.toDisplay) << half;
        EXPECT_EQ(std::make_pair(c.srcTop, c.srcHeight), lines[half]) << half;
        EXPECT_TRUE(c.clear) << half;
        EXPECT_EQ(c.clearZ, 0xFFFFFFu) << half;
    }
    const std::vector<GXCopyRecord> copies = {all[0], all[2]};
    EXPECT_TRUE(copies[0].toDisplay);
    EXPECT_EQ(copies[0].dest, xfb);
    EXPECT_EQ(copies[0].srcTop, 0);
    EXPECT_EQ(copies[0].srcHeight, 240);
    EXPECT_EQ(copies[0].offsetY, 0);
    EXPECT_EQ(copies[0].clamp, GX_CLAMP_TOP);
    EXPECT_TRUE(copies[1].toDisplay);
    EXPECT_EQ(copies[1].dest, xfb + eVideoPlatform::kHalfOffset);
    EXPECT_EQ(copies[1].srcTop, 2);
    EXPECT_EQ(copies[1].srcHeight, 240);
    EXPECT_EQ(copies[1].offsetY, eVideoPlatform::kBottomOffset);
    EXPECT_EQ(copies[1].clamp, GX_CLAMP_BOTTOM);
    for (const GXCopyRecord& c : copies)
    {
        EXPECT_TRUE(c.clear);
        EXPECT_EQ(c.clearZ, 0xFFFFFFu);
        EXPECT_EQ(c.pixelFmt, GX_PF_RGB565_Z16);
        EXPECT_TRUE(c.antiAlias);
    }
    EXPECT_EQ(GXHostGetStats().draws, 2u);
    EXPECT_EQ(GXHostGetStats().decodeErrors, 0u);
}

TEST_F(VideoTest, StencilFrameEndsWithOneFullHeightCopyAfterTheComposite)
{
    uint8_t* const xfb = CurrentBuffer();
    eDrawContext dc;
    ASSERT_TRUE(dc.BeginFrame());
    DrawTriangle(0.5f);
    eVideoPlatform::BeginStencil();
    DrawTriangle(0.25f); // the mask
    eVideoPlatform::EndStencil(dc);
    EXPECT_EQ(eVideoPlatform::s_vramAllocator.GetUsedSize(), 0u) << "the composite gives both blocks back";
    dc.EndFrame();
    eVideo::Flip();

    const std::vector<GXCopyRecord> copies = Copies();
    std::vector<GXCopyRecord> display;
    std::vector<GXCopyRecord> texture;
    for (const GXCopyRecord& c : copies)
        (c.toDisplay ? display : texture).push_back(c);
    ASSERT_EQ(display.size(), 1u);
    EXPECT_EQ(display[0].dest, xfb);
    EXPECT_EQ(display[0].srcTop, 0);
    EXPECT_EQ(display[0].srcHeight, 480);
    EXPECT_EQ(display[0].offsetY, 0);
    EXPECT_EQ(display[0].pixelFmt, GX_PF_RGBA6_Z24);
    EXPECT_FALSE(display[0].antiAlias);
    EXPECT_EQ(&display[0], &display.back());
    EXPECT_TRUE(copies.back().toDisplay) << "the display copy is the frame's last";

    // Halves into the frame and stencil blocks, each with the two-line
    // clear of the lines it does not copy: top frame (keeping depth), top
    // mask, bottom frame (keeping depth), bottom mask.
    std::vector<std::pair<uint16_t, uint16_t>> halves; // source top, height
    for (const GXCopyRecord& c : texture)
        halves.emplace_back(c.srcTop, c.srcHeight);
    const std::vector<std::pair<uint16_t, uint16_t>> expected = {{0, 240}, {240, 2}, {0, 240}, {240, 2},
                                                                 {2, 240}, {0, 2},   {2, 240}, {0, 2}};
    EXPECT_EQ(halves, expected);
    // Scene and mask each drawn twice, then the restored scene and the
    // subtracted mask.
    EXPECT_EQ(GXHostGetStats().draws, 6u);
    EXPECT_EQ(GXHostGetStats().decodeErrors, 0u);
}

TEST_F(VideoTest, FifosSwapAtEveryFlipAndTheGpRunsTheFrameJustRecorded)
{
    for (int frame = 0; frame < 4; ++frame)
    {
        void* const recording = eVideoPlatform::s_pFifoA;
        void* const executing = eVideoPlatform::s_pFifoB;
        GXFifoObj* const objA = eVideoPlatform::s_pFifoObjA;
        const uint32_t drawDones = GXHostGetStats().drawDones;
        eDrawContext dc;
        ASSERT_TRUE(dc.BeginFrame());
        dc.EndFrame();
        EXPECT_EQ(GXHostGetStats().drawDones, drawDones) << "recorded only";
        eVideo::Flip();
        EXPECT_EQ(GXHostGetStats().drawDones, drawDones + 1);
        EXPECT_EQ(eVideoPlatform::s_pFifoA, executing);
        EXPECT_EQ(eVideoPlatform::s_pFifoB, recording);
        EXPECT_EQ(eVideoPlatform::s_pFifoObjB, objA);
        EXPECT_EQ(GXGetCurrentCPUFifo(), eVideoPlatform::s_pFifoObjA);
        EXPECT_EQ(GXGetCurrentGPFifo(), eVideoPlatform::s_pFifoObjB);
        EXPECT_EQ(GXGetFifoCount(eVideoPlatform::s_pFifoObjA), 0u) << "the new recording FIFO starts empty";
        EXPECT_EQ(OSGetSemaphoreCount(&eVideoPlatform::s_drawDoneSema), 1);
    }
}

TEST_F(VideoTest, FlushPresentsTwoEmptyFramesIntoAlternateBuffers)
{
    const int32_t frame = eVideo::s_nCurFrame;
    uint8_t* const first = CurrentBuffer();
    eVideo::Flush();
    EXPECT_EQ(eVideo::s_nCurFrame, frame + 2);
    // The display copies of the two frames' halves (each followed by the
    // clear of its two uncopied lines).
    std::vector<GXCopyRecord> copies;
    for (const GXCopyRecord& c : Copies())
        if (c.toDisplay)
            copies.push_back(c);
    EXPECT_EQ(Copies().size(), 8u);
    ASSERT_EQ(copies.size(), 4u);
    uint8_t* const second = static_cast<uint8_t*>(eVideoPlatform::s_pBuffer[0]) == first
                                ? static_cast<uint8_t*>(eVideoPlatform::s_pBuffer[1])
                                : static_cast<uint8_t*>(eVideoPlatform::s_pBuffer[0]);
    const uint8_t* const expected[] = {first, first + eVideoPlatform::kHalfOffset, second,
                                       second + eVideoPlatform::kHalfOffset};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(copies[i].dest, expected[i]) << i;
        EXPECT_TRUE(copies[i].clear);
        EXPECT_EQ(copies[i].clearColor.a, 0);
    }
    EXPECT_EQ(GXHostGetStats().draws, 0u);
}

TEST_F(VideoTest, FrameTakesTwoVramBlocksAndGivesThemBack)
{
    eDrawContext dc;
    for (int frame = 0; frame < 3; ++frame)
    {
        ASSERT_TRUE(dc.BeginFrame());
        EXPECT_EQ(eVideoPlatform::s_vramAllocator.GetUsedSize(), 2 * eVideoPlatform::kFrameBlockSize);
        ASSERT_NE(eVideoPlatform::s_pFrameBuffer, nullptr);
        ASSERT_NE(eVideoPlatform::s_pStencilBuffer, nullptr);
        EXPECT_NE(eVideoPlatform::s_vramAllocator.GetAddress(eVideoPlatform::s_pFrameBuffer),
                  eVideoPlatform::s_vramAllocator.GetAddress(eVideoPlatform::s_pStencilBuffer));
        dc.EndFrame();
        EXPECT_EQ(eVideoPlatform::s_pFrameBuffer, nullptr);
        EXPECT_EQ(eVideoPlatform::s_pStencilBuffer, nullptr);
        EXPECT_EQ(eVideoPlatform::s_vramAllocator.GetUsedSize(), 0u);
        EXPECT_EQ(eVideoPlatform::s_vramAllocator.GetBlockCount(), 1) << "merged back into one free block";
        eVideo::Flip();
    }
}

TEST_F(VideoTest, FrameCounterAdvancesAndWrapsToOne)
{
    struct Case
    {
        int32_t before;
        int32_t after;
    };
    const Case cases[] = {{1, 2}, {INT_MAX - 1, INT_MAX}, {INT_MAX, 1}};
    for (const Case& c : cases)
    {
        eVideo::s_nCurFrame = c.before;
        const cTimeValue engineTime = eVideo::s_engineTime;
        eVideo::s_nDrawCalls = 7;
        eVideo::s_nRenderedStaticTris[31] = 9;
        eVideo::FlipCommon(cTimeValue(20));
        EXPECT_EQ(eVideo::s_nCurFrame, c.after) << c.before;
        EXPECT_EQ(static_cast<int>(eVideo::s_engineTime), static_cast<int>(engineTime) + 20);
        EXPECT_EQ(eVideo::s_nDrawCalls, 0u);
        EXPECT_EQ(eVideo::s_nRenderedStaticTris[31], 0u);
        EXPECT_EQ(eVideo::s_nCurTime, OSGetTime());
    }
}

// Retraces between two flips in quick succession, and the engine step, for
// each configuration.
TEST_F(VideoTest, FrameRateCapByUpdateRate)
{
    struct Case
    {
        bool config;
        int rate;
        uint32_t retraces;
        int step;
    };
    const Case cases[] = {{false, 0, 2, 20}, {true, 0, 2, 20}, {true, 1, 1, 10}, {true, 2, 2, 20}};
    for (const Case& c : cases)
    {
        std::optional<eConfigWii> config;
        if (c.config)
        {
            config.emplace();
            config->m_eUpdateRate = static_cast<eConfigBase::eUpdateRate>(c.rate);
            config->Reset(nullptr, false);
        }
        RunFrame();
        const uint32_t before = VIGetRetraceCount();
        const cTimeValue engineTime = eVideo::s_engineTime;
        RunFrame();
        EXPECT_EQ(VIGetRetraceCount() - before, c.retraces) << "config " << c.config << " rate " << c.rate;
        EXPECT_EQ(static_cast<int>(eVideo::s_engineTime) - static_cast<int>(engineTime), c.step);

        // With most of a frame gone since the previous flip, one retrace is
        // enough.
        OSAdvanceTime(OSMillisecondsToTicks(20));
        const uint32_t later = VIGetRetraceCount();
        RunFrame();
        EXPECT_EQ(VIGetRetraceCount() - later, 1u);
        config.reset();
        eConfigBase::s_updateTime = cTimeValue(20);
        eConfigBase::s_fMaxFrameTime = 0.033366700033366704;
    }
}

// A frame whose commands, or whose commands and replay, do not fit in the
// FIFO is cut by the graphics library and dropped at the flip; the screen
// keeps the last finished frame and the next frame is whole again.
TEST_F(VideoTest, FrameThatDoesNotFitItsFifoIsDropped)
{
    struct Case
    {
        const char* name;
        uint32_t bytes; // recorded in the first pass
    };
    const Case cases[] = {{"commands", eVideoPlatform::kFifoSize + 100}, {"replay", eVideoPlatform::kFifoSize / 2 + 4096}};
    for (const Case& c : cases)
    {
        // One finished frame first: the next flip shows it.
        RunFrame();
        eDrawContext dc;
        void* const shown = eVideoPlatform::s_pBuffer[1 - eVideoPlatform::s_nCurBuffer];
        const int buffer = eVideoPlatform::s_nCurBuffer;
        const uint32_t dropped = eVideoPlatform::s_nDroppedFrames;
        GXHostClearCopies();

        ASSERT_TRUE(dc.BeginFrame());
        uint8_t* const base = static_cast<uint8_t*>(eVideoPlatform::s_pFifoA);
        while (static_cast<uint32_t>(CpuWritePos() - base) < c.bytes && !eVideoPlatform::IsFrameCut())
            GXSetScissor(0, 0, 640, 480);
        dc.EndFrame();
        EXPECT_TRUE(eVideoPlatform::IsFrameCut()) << c.name;
        EXPECT_LE(CpuWritePos(), base + eVideoPlatform::kFifoSize) << c.name;
        EXPECT_EQ(eVideoPlatform::s_vramAllocator.GetUsedSize(), 0u) << c.name;

        eVideo::Flip();
        EXPECT_EQ(eVideoPlatform::s_nDroppedFrames, dropped + 1) << c.name;
        EXPECT_TRUE(Copies().empty()) << c.name << ": nothing of the cut frame was executed";
        EXPECT_EQ(eVideoPlatform::s_nCurBuffer, buffer) << c.name;
        EXPECT_EQ(VIHostGetDisplay().frameBuffer, shown) << c.name;
        EXPECT_FALSE(eVideoPlatform::IsFrameCut()) << c.name;
        ASSERT_EQ(OSGetSemaphoreCount(&eVideoPlatform::s_drawDoneSema), 1) << c.name << ": the next flip does not wait forever";

        // The next frame is whole: two half copies, each with its two-line
        // clear.
        ASSERT_TRUE(dc.BeginFrame());
        DrawTriangle(0.0f);
        dc.EndFrame();
        eVideo::Flip();
        EXPECT_EQ(Copies().size(), 4u) << c.name;
        EXPECT_EQ(GXHostGetStats().decodeErrors, 0u) << c.name;
    }
}

// Bad bytes never leave the next flip waiting for a draw done that cannot
// come. A called list that does not decode is given up and the frame goes on
// (the list's vertex state reaching both sides alike); bytes in the frame
// itself that do not decode lose the rest of it, so it is dropped like a cut
// frame, and the flip signals for it.
TEST_F(VideoTest, BadDisplayListsAndBadBytesDoNotStopTheNextFlip)
{
    alignas(32) static uint8_t list[64];
    struct Case
    {
        const char* name;
        void (*draw)();
        bool dropped;
        uint32_t listErrors; // lists given up (both passes run the list)
    };
    const Case cases[] = {
        {"a list with a byte that is no command",
         [] {
             std::memset(list, 0, sizeof list);
             const uint8_t bytes[] = {0xFF, kGXCallSetCullMode, GX_CULL_NONE, 0x61};
             std::memcpy(list, bytes, sizeof bytes);
             GXCallDisplayList(list, sizeof list);
             DrawTriangle(0.0f);
         },
         false, 2},
        {"a list with a cut draw",
         [] {
             std::memset(list, 0, sizeof list);
             const uint8_t bytes[] = {0x90 | GX_VTXFMT2, 0, 200};
             std::memcpy(list + sizeof list - sizeof bytes, bytes, sizeof bytes);
             GXCallDisplayList(list, sizeof list);
             DrawTriangle(0.0f);
         },
         false, 2},
        {"a list that names the vertices, then vertices sent by its rules",
         [] {
             // Made as a mesh would make it; the frame's own vertex layout
             // stays in force until the list runs.
             GXBeginDisplayList(list, sizeof list);
             GXClearVtxDesc();
             GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
             const uint32_t size = GXEndDisplayList();
             GXClearVtxDesc();
             GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
             GXCallDisplayList(list, size);
             GXBegin(GX_TRIANGLES, GX_VTXFMT2, 3);
             for (int i = 0; i < 3; ++i)
                 GXPosition3f32(float(i), 0.0f, 0.0f);
             GXEnd();
         },
         false, 0},
        {"bytes in the frame that are no command",
         [] {
             DrawTriangle(0.0f);
             void* r = nullptr;
             void* w = nullptr;
             GXGetFifoPtrs(GXGetCurrentCPUFifo(), &r, &w);
             static_cast<uint8_t*>(w)[0] = 0x61;
             GXInitFifoPtrs(GXGetCurrentCPUFifo(), r, static_cast<uint8_t*>(w) + 1);
         },
         true, 0},
    };
    for (const Case& c : cases)
    {
        RunFrame();
        void* const shown = eVideoPlatform::s_pBuffer[1 - eVideoPlatform::s_nCurBuffer];
        const int buffer = eVideoPlatform::s_nCurBuffer;
        const uint32_t dropped = eVideoPlatform::s_nDroppedFrames;
        const GXHostStats before = GXHostGetStats();
        GXHostClearCopies();

        eDrawContext dc;
        ASSERT_TRUE(dc.BeginFrame()) << c.name;
        c.draw();
        dc.EndFrame();
        eVideo::Flip();
        EXPECT_EQ(GXHostGetStats().listErrors, before.listErrors + c.listErrors) << c.name;
        EXPECT_EQ(eVideoPlatform::s_nDroppedFrames, dropped + (c.dropped ? 1 : 0)) << c.name;
        EXPECT_EQ(GXHostGetStats().decodeErrors, before.decodeErrors + (c.dropped ? 1 : 0)) << c.name;
        EXPECT_EQ(eVideoPlatform::s_nCurBuffer, c.dropped ? buffer : 1 - buffer) << c.name;
        EXPECT_EQ(VIHostGetDisplay().frameBuffer, shown) << c.name;
        if (!c.dropped)
        {
            EXPECT_EQ(Copies().size(), 4u) << c.name << ": two half copies, each with its two-line clear";
            EXPECT_EQ(GXHostGetStats().draws, before.draws + 2) << c.name << ": the draw in both passes";
        }
        ASSERT_EQ(OSGetSemaphoreCount(&eVideoPlatform::s_drawDoneSema), 1) << c.name << ": the next flip does not wait forever";
        const GXVtxState& cpu = GXHostGetCpuVtxState();
        const GXVtxState& gp = GXHostGetGpVtxState();
        EXPECT_EQ(std::memcmp(cpu.desc, gp.desc, sizeof cpu.desc), 0) << c.name;

        // The frame after it is whole.
        RunFrame();
        GXHostClearCopies();
        RunFrame();
        EXPECT_EQ(Copies().size(), 4u) << c.name;
    }
}

TEST_F(VideoTest, ProgressiveConsoleSwitchesWithTheScreenHeldBlack)
{
    eVideoPlatform::Uninitialize();
    GXHostReset();
    VIHostReset();
    SCHostSetProgressiveMode(1);
    VIHostSetDTVStatus(1);
    const int32_t frame = eVideo::s_nCurFrame;
    ASSERT_TRUE(eVideoPlatform::Preinitialize());
    EXPECT_EQ(eVideoPlatform::s_pRenderMode, &GXNtsc480ProgAa);
    EXPECT_EQ(VIHostGetDisplay().scanMode, VI_PROGRESSIVE);
    EXPECT_TRUE(VIHostGetDisplay().black) << "still black until the next retrace";
    VIHostStepRetrace();
    EXPECT_FALSE(VIHostGetDisplay().black);
    EXPECT_EQ(eVideo::s_nCurFrame - frame, 104) << "two start-up flushes and fifty while settling";

    // A progressive setting without a progressive cable stays interlaced.
    eVideoPlatform::Uninitialize();
    GXHostReset();
    VIHostReset();
    VIHostSetDTVStatus(0);
    ASSERT_TRUE(eVideoPlatform::Preinitialize());
    EXPECT_EQ(eVideoPlatform::s_pRenderMode, &GXNtsc480IntAa);
}

int g_calls[3];
std::vector<int> g_order;

bool InitOk() { g_order.push_back(1); ++g_calls[0]; return true; }
bool InitFails() { g_order.push_back(2); ++g_calls[0]; return false; }
void Uninit() { g_order.push_back(-1); ++g_calls[1]; }
void FlipHook() { ++g_calls[2]; }

TEST_F(VideoTest, InitializeBuildsTheRendererConfigAndRunsTheInitializerRing)
{
    IsolatedRing ring;
    g_order.clear();
    std::fill(std::begin(g_calls), std::end(g_calls), 0);
    {
        eEngine::eInitializer a(&InitOk, &Uninit, &FlipHook);
        eEngine::eInitializer empty(nullptr, nullptr, nullptr);
        eEngine::eInitializer b(&InitOk, nullptr, &FlipHook);
        EXPECT_EQ(eEngine::s_pFirst, &a);
        ASSERT_TRUE(eVideoPlatform::Initialize());
        EXPECT_NE(eRendererConfig::s_pRendererConfig, nullptr);
        EXPECT_EQ(eVideo::s_nRenderThreadId, eVideo::s_nUpdateThreadId);
        EXPECT_EQ(g_calls[0], 2);
        EXPECT_EQ(g_calls[2], 4) << "start-up showed two empty frames";
        RunFrame();
        EXPECT_EQ(g_calls[2], 6);
        eVideo::Uninitialize();
        EXPECT_EQ(g_calls[1], 1);
        EXPECT_EQ(eRendererConfig::s_pRendererConfig, nullptr);

        // A refusing initializer stops the start-up; later ones do not run.
        eEngine::eInitializer refuses(&InitFails, nullptr, nullptr);
        eEngine::eInitializer after(&InitOk, nullptr, nullptr);
        g_order.clear();
        EXPECT_FALSE(eVideo::Initialize());
        EXPECT_EQ(g_order, (std::vector<int>{1, 1, 2}));
        eVideo::Uninitialize();
    }
    EXPECT_EQ(eEngine::s_pFirst, nullptr);
}

TEST(EngineInitializerTest, RingKeepsRegistrationOrderAndUnlinksInAnyOrder)
{
    // New records join at the end of the ring the units registered.
    eEngine::eInitializer* const first = eEngine::s_pFirst;
    ASSERT_NE(first, nullptr);
    eEngine::eInitializer* const last = first->m_prev;
    auto* a = new eEngine::eInitializer(nullptr, nullptr, nullptr);
    auto* b = new eEngine::eInitializer(nullptr, nullptr, nullptr);
    auto* c = new eEngine::eInitializer(nullptr, nullptr, nullptr);
    EXPECT_EQ(eEngine::s_pFirst, first);
    EXPECT_EQ(last->m_next, a);
    EXPECT_EQ(a->m_next, b);
    EXPECT_EQ(b->m_next, c);
    EXPECT_EQ(c->m_next, first);
    EXPECT_EQ(a->m_prev, last);
    EXPECT_EQ(first->m_prev, c);
    delete b; // one in the middle
    EXPECT_EQ(a->m_next, c);
    EXPECT_EQ(c->m_prev, a);
    delete a;
    delete c; // the last: the ring closes on the units' records again
    EXPECT_EQ(last->m_next, first);
    EXPECT_EQ(first->m_prev, last);

    // Unlinking the first moves the ring's start on; the only one empties it.
    eEngine::eInitializer* const saved = eEngine::s_pFirst;
    eEngine::s_pFirst = nullptr;
    auto* only = new eEngine::eInitializer(nullptr, nullptr, nullptr);
    auto* next = new eEngine::eInitializer(nullptr, nullptr, nullptr);
    EXPECT_EQ(eEngine::s_pFirst, only);
    delete only;
    EXPECT_EQ(eEngine::s_pFirst, next);
    EXPECT_EQ(next->m_next, next);
    EXPECT_EQ(next->m_prev, next);
    delete next;
    EXPECT_EQ(eEngine::s_pFirst, nullptr);
    eEngine::s_pFirst = saved;
}

TEST_F(VideoTest, ViewportAndScissorAreSentOnlyWhenTheyChange)
{
    eDrawContext dc;
    ASSERT_TRUE(dc.BeginFrame());
    uint8_t* before = CpuWritePos();
    dc.SetViewport(nullptr, false);
    dc.SetViewport(nullptr, false);
    dc.SetScissor(nullptr, false);
    EXPECT_EQ(CpuWritePos(), before) << "the frame start applied the full screen already";
    const eViewport half(0, 0, 320, 240);
    dc.SetViewport(&half, false);
    uint8_t* afterOne = CpuWritePos();
    EXPECT_GT(afterOne, before);
    dc.SetViewport(&half, false);
    EXPECT_EQ(CpuWritePos(), afterOne);
    dc.SetViewport(&half, true);
    EXPECT_GT(CpuWritePos(), afterOne);
    EXPECT_EQ(dc.GetCurViewport(), half);
    dc.EndFrame();
}

TEST(VideoSizesTest, OutputAspectAndSafeFrame)
{
    struct Case
    {
        uint8_t aspect;
        int outW;
        int aspectW;
        int aspectH;
        int aspectOutW;
        int aspectOutH;
    };
    const Case cases[] = {{SC_ASPECT_RATIO_16_9, 854, 16, 9, 853, 480}, {SC_ASPECT_RATIO_4_3, 640, 4, 3, 640, 480}};
    for (const Case& c : cases)
    {
        SCHostSetAspectRatio(c.aspect);
        EXPECT_EQ(eVideo::IsWidescreen(), c.aspect == SC_ASPECT_RATIO_16_9);
        int w = 0;
        int h = 0;
        eVideo::GetOutputWidthHeight(&w, &h);
        EXPECT_EQ(w, c.outW);
        EXPECT_EQ(h, 480);
        eVideo::GetOutputWidthHeight(320, 240, &w, &h);
        EXPECT_EQ(w, c.outW / 2);
        EXPECT_EQ(h, 240);
        int aw = c.aspectW;
        int ah = c.aspectH;
        eVideo::GetAspectWidthHeight(640, 480, &aw, &ah);
        EXPECT_EQ(aw, c.aspectOutW);
        EXPECT_EQ(ah, c.aspectOutH);
    }
    SCHostSetAspectRatio(SC_ASPECT_RATIO_4_3);
    // A wide rectangle in a 4:3 aspect keeps its width.
    int aw = 4;
    int ah = 3;
    eVideo::GetAspectWidthHeight(1280, 480, &aw, &ah);
    EXPECT_EQ(aw, 1280);
    EXPECT_EQ(ah, 960);

    const eRect screen{0, 0, 640, 480};
    eRect safe;
    eVideo::GetSafeFrame(screen, &safe);
    EXPECT_EQ(safe, screen) << "no configuration: the whole rectangle";
    {
        eConfigWii config;
        eVideo::GetSafeFrame(screen, &safe);
        EXPECT_EQ(safe, (eRect{48, 36, 544, 408}));
        config.m_vSafeFrame = mVec2(110.0f, 50.0f);
        eVideo::GetSafeFrame(eRect{10, 20, 100, 200}, &safe);
        EXPECT_EQ(safe, (eRect{10, 70, 100, 100})) << "clipped to the input";
    }
}
// The renderer's fixed-function steps bracket the stencil pass, and only in
// a view of the whole screen: a split-screen view draws its masks straight
// into the scene.
TEST_F(VideoTest, FixedFunctionStepsBracketTheStencilOnlyInAFullScreenView)
{
    eDrawContext dc;
    ASSERT_TRUE(dc.BeginFrame());
    eRenderFixedFunction step;
    const eCamera camera;
    const eViewport full(0, 0, 640, 480);
    const eViewport split(0, 0, 320, 480);
    auto run = [&](uint32_t operation, const eViewport& current) {
        dc.SetViewport(&current, true);
        step.m_nOperation = operation;
        EXPECT_EQ(step.Draw(dc, false, camera, full, nullptr, 3), 3);
        EXPECT_EQ(dc.GetCurViewport(), current);
    };
    eVideoPlatform::s_bStencilUsed = false;
    run(0, split);
    EXPECT_FALSE(eVideoPlatform::s_bStencilUsed) << "no stencil pass begun";
    run(0, full);
    EXPECT_TRUE(eVideoPlatform::s_bStencilUsed);
    DrawTriangle(0.25f); // the mask
    const auto held = eVideoPlatform::s_vramAllocator.GetUsedSize();
    EXPECT_GT(held, 0u);
    run(1, split);
    run(2, full);
    EXPECT_EQ(eVideoPlatform::s_vramAllocator.GetUsedSize(), held) << "no composite yet";
    run(1, full);
    EXPECT_EQ(eVideoPlatform::s_vramAllocator.GetUsedSize(), 0u) << "the composite gives both blocks back";
    dc.EndFrame();
    eVideo::Flip();
}
} // namespace
