// Audio frames every 5 ms of the time base: the voice library's frame, the
// DMA callback chain (one registered in front hands over its own buffer),
// and the capture of what the speakers play to a WAV file whose header stays
// valid as it grows.
#include "sdk/ai/AI.h"
#include "sdk/ai/AIHost.h"
#include "sdk/ax/AX.h"
#include "sdk/os/OSTime.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace
{
std::vector<std::string> g_order;
AIDCallback g_behind = nullptr;
alignas(32) int16_t g_movie[AX_FRAME_SAMPLES * 2];

void UserFrame()
{
    g_order.push_back("frame");
}

// A callback in front of the voice library's: it lets that one hand over
// its buffer, then hands over its own.
void InFront()
{
    g_order.push_back("dma");
    g_behind();
    EXPECT_NE(AIGetDMAStartAddr(), g_movie) << "the voice library handed over its mix first";
    AIInitDMA(g_movie, sizeof(g_movie));
}

uint32_t LE32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(AI, FramesRunEvery5msAndTheSpeakersPlayTheBufferLastHandedOver)
{
    OSSetManualTime(true);
    OSSetTime(0);
    AIHostReset();
    AXInit();
    const std::string path = MakeTempFolder("ai") + "/capture.wav";
    ASSERT_TRUE(AIHostSetCaptureFile(path.c_str()));
    std::vector<uint8_t> wav = ReadHostFile(path);
    ASSERT_EQ(wav.size(), 44u) << "a valid empty file at once";
    EXPECT_EQ(LE32(wav, 40), 0u);

    g_order.clear();
    AXRegisterCallback(UserFrame);
    g_behind = AIRegisterDMACallback(InFront);
    ASSERT_NE(g_behind, nullptr);
    for (uint32_t i = 0; i < AX_FRAME_SAMPLES * 2; ++i)
        g_movie[i] = static_cast<int16_t>(i % 2 ? -int(i) : 0x1234);

    OSAdvanceTime(kAIFrameTicks - 1);
    EXPECT_TRUE(g_order.empty());
    OSAdvanceTime(1);
    EXPECT_EQ(g_order, (std::vector<std::string>{"frame", "dma"}));
    wav = ReadHostFile(path);
    ASSERT_EQ(wav.size(), 44u + 640u);
    EXPECT_EQ(LE32(wav, 4), 36u + 640u);
    EXPECT_EQ(LE32(wav, 40), 640u);
    EXPECT_EQ(LE32(wav, 24), 32000u);
    EXPECT_EQ(wav[22], 2) << "stereo";
    EXPECT_EQ(wav[44], 0x34) << "little-endian samples";
    EXPECT_EQ(wav[45], 0x12);
    EXPECT_EQ(static_cast<int16_t>(wav[46] | wav[47] << 8), -1);

    OSAdvanceTime(OSSecondsToTicks(1) - kAIFrameTicks);
    const AIHostStats stats = AIHostGetStats();
    EXPECT_EQ(stats.frames, 200u);
    EXPECT_EQ(stats.playedFrames, 200u);
    EXPECT_EQ(stats.capturedSamples, 32000u);
    wav = ReadHostFile(path);
    EXPECT_EQ(wav.size(), 44u + 128000u);
    EXPECT_EQ(LE32(wav, 40), 128000u);

    // Stopped DMA plays nothing; a buffer it cannot take is refused.
    AIStopDMA();
    OSAdvanceTime(kAIFrameTicks);
    EXPECT_EQ(AIHostGetStats().playedFrames, 200u);
    AIInitDMA(g_movie + 1, 640);
    AIInitDMA(g_movie, 100);
    EXPECT_EQ(AIHostGetStats().refusedDMA, 2u);

    EXPECT_FALSE(AIHostSetCaptureFile("/nonexistent-folder/x.wav"));
    AXQuit();
    AIHostReset();
    OSSetManualTime(false);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
// The peak is the largest magnitude played on either side since it was
// cleared: -32768 counts as 32768, and a quieter frame leaves it as it was.
TEST(AI, ThePeakIsTheLargestMagnitudePlayedSinceItWasCleared)
{
    OSSetManualTime(true);
    OSSetTime(0);
    AIHostReset();
    AXInit();
    g_behind = AIRegisterDMACallback(InFront);
    const struct
    {
        const char* name;
        int at;          // the one loud sample's place in the frame
        int16_t loud;    // its value; every other sample is 0x0123 or -0x0123
        bool clearFirst; // clear the peak before the frame
        uint32_t peak;
    } cases[] = {
        {"quiet frame", -1, 0, true, 0x0123},
        {"positive, right side, last", AX_FRAME_SAMPLES * 2 - 1, 20000, true, 20000},
        {"most negative, left side, first", 0, -32768, true, 32768},
        {"a quieter frame keeps the peak", 5, -1000, false, 32768},
        {"cleared, then negative in the middle", 161, -32767, true, 32767},
    };
    for (const auto& c : cases)
    {
        for (uint32_t i = 0; i < AX_FRAME_SAMPLES * 2; ++i)
            g_movie[i] = static_cast<int16_t>(i % 3 ? 0x0123 : -0x0123);
        if (c.at >= 0)
            g_movie[c.at] = c.loud;
        if (c.clearFirst)
            AIHostClearPeak();
        OSAdvanceTime(kAIFrameTicks);
        EXPECT_EQ(AIHostGetStats().peakSample, c.peak) << c.name;
    }
    AXQuit();
    AIHostReset();
    OSSetManualTime(false);
}

// A write that fails stops the capture and says why; the file keeps a
// header that counts what it holds.
TEST(AI, ACaptureWhoseWriteFailsStopsAndKeepsTheReason)
{
    OSSetManualTime(true);
    OSSetTime(0);
    AIHostReset();
    AXInit();
    const std::string folder = MakeTempFolder("ai");
    const std::string path = folder + "/capture.wav";
    ASSERT_TRUE(AIHostSetCaptureFile(path.c_str()));
    EXPECT_EQ(AIHostGetCaptureError(), "");
    // Room for the header and two frames: the third cannot be written.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{44 + 2 * 640, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    OSAdvanceTime(5 * kAIFrameTicks);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);

    EXPECT_EQ(AIHostGetCaptureError(), std::strerror(EFBIG));
    EXPECT_EQ(AIHostGetStats().capturedSamples, 2u * 160u);
    const std::vector<uint8_t> wav = ReadHostFile(path);
    EXPECT_EQ(wav.size(), 44u + 2 * 640u);
    EXPECT_EQ(LE32(wav, 40), 2u * 640u);
    // Nothing more is written once it stopped; a new file starts afresh.
    OSAdvanceTime(kAIFrameTicks);
    EXPECT_EQ(AIHostGetStats().capturedSamples, 2u * 160u);
    ASSERT_TRUE(AIHostSetCaptureFile(path.c_str()));
    EXPECT_EQ(AIHostGetCaptureError(), "");

    AXQuit();
    AIHostReset();
    OSSetManualTime(false);
    std::filesystem::remove_all(folder);
}
} // namespace
