// The render-mode records the video code chooses between, and the display-copy
// scale helpers.
#include "sdk/gx/GX.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST(GXRenderModeTest, AntiAliasedNtscModes)
{
    for (const GXRenderModeObj* m : {&GXNtsc480IntAa, &GXNtsc480ProgAa})
    {
        EXPECT_EQ(m->fbWidth, 640);
        EXPECT_EQ(m->efbHeight, 242);
        EXPECT_EQ(m->xfbHeight, 480);
        EXPECT_EQ(m->viXOrigin, 40);
        EXPECT_EQ(m->viHeight, 480);
        EXPECT_EQ(m->aa, 1);
        EXPECT_EQ(m->field_rendering, 0);
        int taps = 0;
        for (uint8_t t : m->vfilter)
            taps += t;
        EXPECT_EQ(taps, 64);
    }
    EXPECT_EQ(GXNtsc480IntAa.viTVmode, VI_TVMODE_NTSC_INT);
    EXPECT_EQ(GXNtsc480ProgAa.viTVmode, VI_TVMODE_NTSC_PROG);
}

TEST(GXRenderModeTest, CopyScaleAndLines)
{
    EXPECT_EQ(GXGetYScaleFactor(240, 480), 2.0f);
    EXPECT_EQ(GXGetYScaleFactor(0, 480), 1.0f);
    EXPECT_EQ(GXGetNumXfbLines(240, 2.0f), 480);
    EXPECT_EQ(GXGetNumXfbLines(480, 1.0f), 480);
    // Scales out of range give a bounded count, never a wrapped one.
    EXPECT_EQ(GXGetNumXfbLines(480, 1e9f), 1024);
    EXPECT_EQ(GXGetNumXfbLines(480, -1.0f), 0);
    EXPECT_EQ(GXGetNumXfbLines(480, std::numeric_limits<float>::quiet_NaN()), 0);
}
} // namespace
