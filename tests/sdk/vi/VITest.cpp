// The video interface: settings latched at retraces, the manual retrace clock
// and its callbacks, and the cable and scan-mode answers.
#include "sdk/gx/GX.h"
#include "sdk/os/OSInterrupt.h"
#include "sdk/os/OSTime.h"
#include "sdk/vi/VI.h"
#include "sdk/vi/VIHost.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
class VITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VIHostSetClockMode(VIClockMode::Manual);
        VIHostReset();
        VIInit();
    }
    void TearDown() override
    {
        VIHostReset();
        VIHostSetDTVStatus(0);
        VIHostSetRetraceHook(nullptr, nullptr);
        VIHostSetClockMode(VIClockMode::RealTime);
    }
};

struct Seen
{
    uint32_t count;
    void* shown;
    bool pre;
};
std::vector<Seen> g_seen;
// Retrace callbacks are interrupt-context code: they hold the interrupt lock.
void Pre(uint32_t n)
{
    EXPECT_TRUE(OSHostInterruptsDisabled());
    g_seen.push_back({n, VIGetCurrentFrameBuffer(), true});
}
void Post(uint32_t n)
{
    EXPECT_TRUE(OSHostInterruptsDisabled());
    g_seen.push_back({n, VIGetCurrentFrameBuffer(), false});
}

TEST_F(VITest, SettingsTakeEffectAtTheRetraceAfterTheFlush)
{
    int a = 0;
    int b = 0;
    VISetNextFrameBuffer(&a);
    VISetBlack(false);
    VIWaitForRetrace();
    EXPECT_EQ(VIGetCurrentFrameBuffer(), nullptr) << "not flushed";
    EXPECT_TRUE(VIHostGetDisplay().black);
    EXPECT_EQ(VIGetNextFrameBuffer(), &a);

    VIFlush();
    EXPECT_EQ(VIGetCurrentFrameBuffer(), nullptr) << "flushed, but no retrace yet";
    VIWaitForRetrace();
    EXPECT_EQ(VIGetCurrentFrameBuffer(), &a);
    EXPECT_FALSE(VIHostGetDisplay().black);

    VISetNextFrameBuffer(&b);
    VIFlush();
    VISetNextFrameBuffer(&a); // not flushed: the flushed value is shown
    VIHostStepRetrace();
    EXPECT_EQ(VIGetCurrentFrameBuffer(), &b);
    const VIHostDisplay d = VIHostGetDisplay();
    EXPECT_EQ(d.framesShown, 2u);
    EXPECT_EQ(d.flushes, 2u);
    EXPECT_EQ(d.retraceCount, 3u);
}

TEST_F(VITest, ManualClockStepsRetracesAndRunsCallbacksInOrder)
{
    g_seen.clear();
    EXPECT_EQ(VISetPreRetraceCallback(Pre), nullptr);
    EXPECT_EQ(VISetPostRetraceCallback(Post), nullptr);
    int fb = 0;
    VISetNextFrameBuffer(&fb);
    VIFlush();
    const uint32_t before = VIGetRetraceCount();
    VIHostStepRetrace(2);
    EXPECT_EQ(VIGetRetraceCount(), before + 2);
    ASSERT_EQ(g_seen.size(), 4u);
    // The pre-retrace callback still sees the old frame buffer, the post one the new.
    EXPECT_TRUE(g_seen[0].pre);
    EXPECT_EQ(g_seen[0].count, before + 1);
    EXPECT_EQ(g_seen[0].shown, nullptr);
    EXPECT_FALSE(g_seen[1].pre);
    EXPECT_EQ(g_seen[1].shown, &fb);
    EXPECT_EQ(g_seen[3].count, before + 2);
    EXPECT_EQ(VISetPreRetraceCallback(nullptr), &Pre);
    EXPECT_EQ(VISetPostRetraceCallback(nullptr), &Post);
    // Nothing happens on its own in manual mode.
    EXPECT_EQ(VIGetRetraceCount(), before + 2);
}

void CountHook(uint32_t, void* ctx) { ++*static_cast<int*>(ctx); }

TEST_F(VITest, RetraceHookFollowsEveryRetrace)
{
    int hooks = 0;
    VIHostSetRetraceHook(CountHook, &hooks);
    VIWaitForRetrace();
    VIHostStepRetrace(3);
    EXPECT_EQ(hooks, 4);
}

TEST_F(VITest, ManualRetracesMoveAManualTimeBase)
{
    OSSetManualTime(true);
    OSSetTime(1000);
    VIWaitForRetrace();
    // One retrace is 1001/60000 s; it is shorter than half a 29.97 Hz frame,
    // which is what makes a capped flip wait for a second one.
    const OSTime one = OSGetTime() - 1000;
    EXPECT_TRUE(one == 1013512 || one == 1013513) << one;
    EXPECT_LT(static_cast<double>(one) / OS_TIMER_CLOCK, 0.033366700033366704 / 2);
    VIHostStepRetrace(59);
    // Sixty retraces: 1.001 s exactly, with no drift from the rounding.
    EXPECT_EQ(OSGetTime() - 1000, OS_TIMER_CLOCK + OS_TIMER_CLOCK / 1000);
    OSSetManualTime(false);
}

TEST_F(VITest, ScanModeAndCable)
{
    EXPECT_EQ(VIGetDTVStatus(), 0u);
    VIHostSetDTVStatus(1);
    EXPECT_EQ(VIGetDTVStatus(), 1u);

    VIConfigure(&GXNtsc480ProgAa);
    EXPECT_EQ(VIGetScanMode(), uint32_t(VI_INTERLACE));
    VIFlush();
    VIWaitForRetrace();
    EXPECT_EQ(VIGetScanMode(), uint32_t(VI_PROGRESSIVE));
    EXPECT_EQ(VIHostGetDisplay().mode, &GXNtsc480ProgAa);
    VIConfigure(&GXNtsc480IntAa);
    VIFlush();
    VIWaitForRetrace();
    EXPECT_EQ(VIGetScanMode(), uint32_t(VI_INTERLACE));
    VIEnableDimming(true);
    EXPECT_TRUE(VIHostGetDisplay().dimming);
}

TEST_F(VITest, RealTimeClockIgnoresStepsAndWaitsForTheNextRetrace)
{
    VIHostSetClockMode(VIClockMode::RealTime);
    const uint32_t before = VIGetRetraceCount();
    VIHostStepRetrace(100);
    EXPECT_LT(VIGetRetraceCount(), before + 100);
    const uint32_t atWait = VIGetRetraceCount();
    VIWaitForRetrace();
    EXPECT_GE(VIGetRetraceCount(), atWait + 1);
}
} // namespace

// The render thread flips and waits for retraces while the main thread waits
// and asks too: no retrace is lost and every setting shown is one that was
// flushed.
TEST_F(VITest, ARenderThreadAndTheMainThreadShareTheDisplay)
{
    static int buffers[2];
    constexpr int kEach = 100000;
    const uint32_t before = VIGetRetraceCount();
    std::thread render([] {
        for (int i = 0; i < kEach; ++i)
        {
            VISetNextFrameBuffer(&buffers[i & 1]);
            VIFlush();
            VIWaitForRetrace();
        }
    });
    for (int i = 0; i < kEach; ++i)
    {
        VIHostStepRetrace();
        void* shown = VIGetCurrentFrameBuffer();
        ASSERT_TRUE(shown == nullptr || shown == &buffers[0] || shown == &buffers[1]);
    }
    render.join();
    EXPECT_EQ(VIGetRetraceCount(), before + 2 * kEach);
    EXPECT_EQ(VIHostGetDisplay().flushes, uint32_t(kEach));
}
