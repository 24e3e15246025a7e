// The render-mode records and the display-copy scale helpers.
#include "sdk/gx/GX.h"

namespace
{
// Three samples per pixel, spread over the pixel (in twelfths).
#define GX_AA_PATTERN {{3, 2}, {9, 6}, {3, 10}, {3, 2}, {9, 6}, {3, 10}, \
                       {3, 2}, {9, 6}, {3, 10}, {3, 2}, {9, 6}, {3, 10}}
// A mild vertical filter; the taps add up to 64.
#define GX_AA_VFILTER {4, 8, 12, 16, 12, 8, 4}
} // namespace

GXRenderModeObj GXNtsc480IntAa = {
    VI_TVMODE_NTSC_INT, 640, 242, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 1, GX_AA_PATTERN, GX_AA_VFILTER};

GXRenderModeObj GXNtsc480ProgAa = {
    VI_TVMODE_NTSC_PROG, 640, 242, 480, 40, 0, 640, 480, VI_XFBMODE_SF, 0, 1, GX_AA_PATTERN, GX_AA_VFILTER};

float GXGetYScaleFactor(uint16_t efbHeight, uint16_t xfbHeight)
{
    if (efbHeight == 0)
        return 1.0f;
    return static_cast<float>(xfbHeight) / static_cast<float>(efbHeight);
}

uint16_t GXGetNumXfbLines(uint16_t efbHeight, float yScale)
{
    const float lines = static_cast<float>(efbHeight) * yScale;
    // Out-of-range and NaN scales give no lines rather than a wrapped count.
    if (!(lines >= 0.0f))
        return 0;
    if (lines >= 1024.0f)
        return 1024;
    return static_cast<uint16_t>(lines);
}
