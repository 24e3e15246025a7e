// Voices decoding DSP-ADPCM from arena memory as the DSP does: hand-computed
// frames, the end of a voice that does not loop, loops of normal and stream
// voices, the rate ratio, addresses outside the arenas, and the remote
// speakers' rings.
#include "core/cPlatformMalloc.h"
#include "sdk/ai/AI.h"
#include "sdk/ai/AIHost.h"
#include "sdk/ax/AX.h"
#include "sdk/ax/AXHost.h"
#include "sdk/os/OSArena.h"
#include "sdk/os/OSTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Predictor 0 is (1, 0), predictor 1 is (2, -1), in 4.11 fixed point.
AXPBADPCM Header(uint16_t predScale)
{
    AXPBADPCM h{};
    h.a[0][0] = 2048;
    h.a[1][0] = 4096;
    h.a[1][1] = static_cast<uint16_t>(-2048);
    h.pred_scale = predScale;
    return h;
}

// Frame A (predictor 0, scale 0): nibbles 1 x 7, -1 x 7.
constexpr uint8_t kFrameA[8] = {0x00, 0x11, 0x11, 0x11, 0x1F, 0xFF, 0xFF, 0xFF};
const std::vector<int16_t> kSamplesA = {1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 0};
// Frame B (predictor 1, scale 2): nibbles 1, 0 x 6, -8, 0 x 5, 7; after A.
constexpr uint8_t kFrameB[8] = {0x12, 0x10, 0x00, 0x00, 0x08, 0x00, 0x00, 0x07};
const std::vector<int16_t> kSamplesB = {3, 6, 9, 12, 15, 18, 21, -8, -37, -66, -95, -124, -153, -154};
// Frame C (predictor 0, scale 15): 7 then -8 saturate.
constexpr uint8_t kFrameC[8] = {0x0F, 0x78, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

class AXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OSSetManualTime(true);
        OSSetTime(0);
        AIHostReset();
        AXInit();
    }
    void TearDown() override
    {
        AXQuit();
        AIHostReset();
        for (void* p : m_blocks)
            cPlatformFree(p, false);
        OSSetManualTime(false);
    }

    // Arena memory holding the frames; its nibble address.
    uint32_t Place(std::initializer_list<const uint8_t*> frames)
    {
        auto* p = static_cast<uint8_t*>(cPlatformMalloc(8 * frames.size() + 256, 32, false));
        std::memset(p, 0, 8 * frames.size() + 256);
        size_t at = 0;
        for (const uint8_t* f : frames)
            std::memcpy(p + 8 * at++, f, 8);
        m_blocks.push_back(p);
        return 2 * OSCachedToPhysical(p);
    }

    // A running voice at ratio 1 heard on the left only.
    static AXVPB* Voice(const AXPBADPCM& header, uint32_t start, uint32_t end, uint32_t loop, bool looping,
                        uint16_t type = AX_PB_TYPE_NORMAL)
    {
        AXVPB* v = AXAcquireVoice(1, nullptr, 0);
        EXPECT_NE(v, nullptr);
        AXPBSRC src{};
        src.ratioHi = 1;
        AXSetVoiceAdpcm(v, &header);
        AXSetVoiceSrc(v, &src);
        AXSetVoiceType(v, type);
        AXSetVoiceEndAddr(v, end);
        AXSetVoiceLoopAddr(v, loop);
        AXSetVoiceLoop(v, looping ? 1 : 0);
        AXPBMIX mix{};
        mix.vL = AX_MIX_UNITY;
        AXSetVoiceMix(v, &mix);
        AXSetVoiceCurrentAddr(v, start);
        AXSetVoiceState(v, AX_PB_STATE_RUN);
        return v;
    }

    // The left channel of the next audio frames.
    static std::vector<int16_t> Left(int frames)
    {
        std::vector<int16_t> out;
        for (int f = 0; f < frames; ++f)
        {
            OSAdvanceTime(kAIFrameTicks);
            const auto* pcm = static_cast<const int16_t*>(AIGetDMAStartAddr());
            for (uint32_t i = 0; i < AX_FRAME_SAMPLES; ++i)
                out.push_back(pcm[2 * i]);
        }
        return out;
    }

    std::vector<void*> m_blocks;
};

TEST_F(AXTest, DecodesHandComputedFramesAndStopsAtTheEndWithoutLooping)
{
    const uint32_t zero = Place({});
    const uint32_t start = Place({kFrameA, kFrameB, kFrameC});
    AXVPB* v = Voice(Header(0), start, start + 3 * 16 - 1, zero, false);
    const std::vector<int16_t> out = Left(1);

    std::vector<int16_t> expected = kSamplesA;
    expected.insert(expected.end(), kSamplesB.begin(), kSamplesB.end());
    // Clamped to 16 bits by the decoder (32767, -32768), then nibbles 0 hold
    // the history; the speakers' mix saturates at +-32767, so the decoded
    // -32768 plays as -32767.
    expected.insert(expected.end(), {32767, -32767});
    expected.insert(expected.end(), 12, -32767);
    ASSERT_GE(out.size(), expected.size());
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 42), expected);
    for (size_t i = 42; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << "silent once the end has played, at " << i;
    EXPECT_EQ(AXGetVoiceState(v), AX_PB_STATE_STOP);
    EXPECT_EQ(AXGetVoiceCurrentAddr(v), zero) << "it stops at its loop address";
    EXPECT_EQ(AXHostGetStats().addressFaults, 0u);
}

TEST_F(AXTest, LoopsRestartHistoryForNormalVoicesAndKeepItForStreamVoices)
{
    struct Case
    {
        uint16_t type;
        int16_t firstAfterLoop;
    };
    // Frame B alone from a zero history gives 4, 8, ...; after itself the
    // history is (-140, -140), which a stream voice keeps: 4 - 140.
    const Case cases[] = {{AX_PB_TYPE_NORMAL, 4}, {AX_PB_TYPE_STREAM, -136}};
    for (const Case& c : cases)
    {
        const uint32_t start = Place({kFrameB});
        AXVPB* v = Voice(Header(0x12), start, start + 15, start, true, c.type);
        const std::vector<int16_t> out = Left(1);
        EXPECT_EQ(out[0], 4) << c.type;
        EXPECT_EQ(out[1], 8) << c.type;
        EXPECT_EQ(out[14], c.firstAfterLoop) << c.type;
        EXPECT_EQ(AXGetVoiceState(v), AX_PB_STATE_RUN);
        AXFreeVoice(v);
    }
}

TEST_F(AXTest, RatioStepsThroughTheSamplesWithLinearInterpolation)
{
    const uint32_t start = Place({kFrameA, kFrameB});
    AXVPB* fast = Voice(Header(0), start, start + 31, start, true);
    AXSetVoiceSrcRatio(fast, 2.0f);
    std::vector<int16_t> out = Left(1);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out[i], (i < 7 ? kSamplesA[2 * i] : 0)) << i;
    EXPECT_EQ(out[7], kSamplesB[0]);
    AXFreeVoice(fast);

    AXVPB* slow = Voice(Header(0), start, start + 31, start, true);
    AXSetVoiceSrcRatio(slow, 0.5f);
    out = Left(1);
    for (int i = 0; i < 13; ++i)
    {
        const int16_t a = i < 14 ? kSamplesA[i] : 0;
        const int16_t b = i + 1 < 14 ? kSamplesA[i + 1] : kSamplesB[0];
        EXPECT_EQ(out[2 * i], a) << i;
        EXPECT_GE(out[2 * i + 1], std::min(a, b)) << i;
        EXPECT_LE(out[2 * i + 1], std::max(a, b)) << i;
    }
}

TEST_F(AXTest, AVoiceWhoseAddressLeavesTheArenasStopsAndIsCounted)
{
    // Physical 0x3FFFFFF0 lies in neither arena.
    AXVPB* v = Voice(Header(0), 0x7FFFFFE0u, 0x7FFFFFFFu, 0x7FFFFFE0u, true);
    const std::vector<int16_t> out = Left(1);
    EXPECT_EQ(AXGetVoiceState(v), AX_PB_STATE_STOP);
    EXPECT_EQ(AXHostGetStats().addressFaults, 1u);
    for (int16_t s : out)
        ASSERT_EQ(s, 0);

    // A voice that walks off the end of an arena stops at its edge.
    const uint32_t lastFrame = 2 * uint32_t(OS_MEM1_ARENA_SIZE - 8);
    AXVPB* w = Voice(Header(0), lastFrame, 0xFFFFFFFFu, lastFrame, false);
    Left(1);
    EXPECT_EQ(AXGetVoiceState(w), AX_PB_STATE_STOP);
    EXPECT_EQ(AXHostGetStats().addressFaults, 2u);
}

TEST_F(AXTest, VoicesStartedCountsEachStartFromStoppedOnly)
{
    EXPECT_EQ(AXHostGetStats().voicesStarted, 0u);
    const uint32_t zero = Place({});
    const uint32_t start = Place({kFrameB});
    AXVPB* v = Voice(Header(0), start, start + 15, zero, false);
    EXPECT_EQ(AXHostGetStats().voicesStarted, 1u);
    struct Step
    {
        const char* what;
        uint16_t state;
        uint32_t started;
    };
    // Running again while it runs is no new start; neither is a stop. A voice
    // that ended on its own starts anew when it is set running.
    const Step steps[] = {
        {"run while running", AX_PB_STATE_RUN, 1},
        {"stop", AX_PB_STATE_STOP, 1},
        {"stop again", AX_PB_STATE_STOP, 1},
        {"run after a stop", AX_PB_STATE_RUN, 2},
    };
    for (const Step& step : steps)
    {
        AXSetVoiceState(v, step.state);
        EXPECT_EQ(AXHostGetStats().voicesStarted, step.started) << step.what;
    }
    Left(1);
    ASSERT_EQ(AXGetVoiceState(v), AX_PB_STATE_STOP) << "the voice played to its end";
    AXSetVoiceCurrentAddr(v, start);
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    EXPECT_EQ(AXHostGetStats().voicesStarted, 3u);
    // A call on no voice counts nothing; a new life of the library starts at 0.
    AXSetVoiceState(nullptr, AX_PB_STATE_RUN);
    EXPECT_EQ(AXHostGetStats().voicesStarted, 3u);
    AXFreeVoice(v);
    AXQuit();
    AXInit();
    EXPECT_EQ(AXHostGetStats().voicesStarted, 0u);
}

TEST_F(AXTest, RemoteVoicesFillTheirRemotesRingAt6kHz)
{
    // Predictor 0, nibble 7 then 0s: a constant 7; looping from a zero history.
    constexpr uint8_t kConstant[8] = {0x00, 0x70, 0, 0, 0, 0, 0, 0};
    const uint32_t start = Place({kConstant});
    AXVPB* v = Voice(Header(0), start, start + 15, start, true);
    const AXPBMIX silent{};
    AXSetVoiceMix(v, &silent);
    AXPBRMTMIX rmt{};
    rmt.vMain1 = AX_MIX_UNITY;
    AXSetVoiceRmtMix(v, &rmt);
    AXSetVoiceRmtOn(v, 1);

    Left(2);
    int16_t samples[64];
    EXPECT_EQ(AXRmtGetSamples(1, samples, 64), int32_t(2 * AX_RMT_FRAME_SAMPLES));
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(samples[i], 7) << i;
    EXPECT_EQ(AXRmtGetSamples(0, samples, 64), 60);
    EXPECT_EQ(samples[0], 0) << "remote 0 hears nothing";
    EXPECT_EQ(AXRmtAdvancePtr(40), 40);
    EXPECT_EQ(AXRmtGetSamples(1, samples, 40), 20);
    EXPECT_EQ(AXRmtAdvancePtr(40), 20) << "never past what the ring holds";

    // A ring nobody takes from fills up and keeps what it holds.
    Left(40);
    EXPECT_EQ(AXRmtGetSamples(1, samples, 64), 64);
    std::vector<int16_t> all(AX_RMT_RING_SAMPLES);
    const int32_t held = AXRmtGetSamples(1, all.data(), int32_t(all.size()));
    EXPECT_EQ(held, int32_t(AX_RMT_RING_SAMPLES / AX_RMT_FRAME_SAMPLES * AX_RMT_FRAME_SAMPLES));
}
} // namespace
