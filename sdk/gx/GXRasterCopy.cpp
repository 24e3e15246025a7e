// Copies out of the rasteriser's embedded frame buffer: display copies into
// the 4:2:2 buffer (Y, Cb, Y, Cr per pixel pair, BT.601 studio range) with
// the copy clamp, y scale and the 7-tap vertical filter; texture copies into
// tiled textures, halved on request; and the clear that follows a copy.
#include "sdk/gx/GXRaster.h"

#include "sdk/gx/GXInternal.h"

#include <algorithm>
#include <vector>

namespace gx
{
namespace
{
// Copies rectangles of the shared frame buffer out to memory and then, on request, clears them.
// The entry points take source rectangle, scaling and clear values from the GP copy state; pixel
// reads go through one clamped fetch. Display copies filter vertically and convert pixel pairs to
// Y, Cb, Y, Cr, while texture copies gather a plain pixel block and hand it to the encoder. The
// clear must come last, since it overwrites the pixels being copied.
struct Rect
{
    int x, y, w, h;
};

// Coordinates outside the buffer read the nearest edge pixel, so column 640 gives column 639. The
// filter and the halving rely on this when they step past the rectangle.
uint32_t Pixel(int x, int y)
{
    const int h = static_cast<int>(EfbHeight());
    x = std::clamp(x, 0, int(kEfbWidth) - 1);
    y = std::clamp(y, 0, h - 1);
    return R().efbColor[size_t(y) * kEfbWidth + size_t(x)];
}

// Channel 0 is red and 3 is alpha: i = 1 shifts by 16 and yields green.
int Channel(uint32_t c, int i) { return int((c >> (24 - 8 * i)) & 255); }

// The source rectangle's pixels are cleared to the clear colour and depth,
// as far as the update masks allow.
void Clear(const Rect& rect)
{
    Raster& r = R();
    r.efbTouched = true;
    const GpCopyState& cs = S().copy;
    const uint8_t fmt = PixelFormat();
    const uint32_t color = QuantizeColor((uint32_t(cs.clearColor.r) << 24) | (uint32_t(cs.clearColor.g) << 16) |
                                             (uint32_t(cs.clearColor.b) << 8) | cs.clearColor.a,
                                         fmt);
    // With 16-bit depth the low byte repeats the top one: 0x123456 is stored as 0x123412.
    const uint32_t depth = QuantizeDepth(cs.clearZ & 0xFFFFFF, fmt);
    // Bits set in keep survive the clear. With colour updates off and alpha updates on it is
    // 0xFFFFFF00, so only alpha changes.
    const uint32_t keep = (r.colorUpdate ? 0u : 0xFFFFFF00u) | (r.alphaUpdate ? 0u : 0xFFu);
    // Unlike reads, writes are cut to the buffer; an index past column 639 would land in the next
    // row.
    const int x0 = std::max(rect.x, 0), x1 = std::min(rect.x + rect.w, int(kEfbWidth));
    const int y0 = std::max(rect.y, 0), y1 = std::min(rect.y + rect.h, int(EfbHeight()));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const size_t i = size_t(y) * kEfbWidth + size_t(x);
            r.efbColor[i] = QuantizeColor((color & ~keep) | (r.efbColor[i] & keep), fmt);
            if (r.zUpdate)
                r.efbDepth[i] = depth;
        }
}

// Integer weights scaled by 256, with 128 added to round; null outputs are skipped. White gives
// (56100 + 128) >> 8 = 219, plus 16 = 235 for Y.
void ToYuv(const int rgb[3], int* y, int* cb, int* cr)
{
    if (y)
        *y = std::clamp(((66 * rgb[0] + 129 * rgb[1] + 25 * rgb[2] + 128) >> 8) + 16, 16, 235);
    if (cb)
        *cb = std::clamp(((-38 * rgb[0] - 74 * rgb[1] + 112 * rgb[2] + 128) >> 8) + 128, 16, 240);
    if (cr)
        *cr = std::clamp(((112 * rgb[0] - 94 * rgb[1] - 18 * rgb[2] + 128) >> 8) + 128, 16, 240);
}
} // namespace

void CopyDisplay(uint8_t* dest, bool clear)
{
    const Raster& r = R();
    const GpCopyState& cs = S().copy;
    const Rect src{cs.dispSrc[0], cs.dispSrc[1], cs.dispSrc[2], cs.dispSrc[3]};
    if (r.copyGamma != 0)
        Unsupported(kGXUnsupportedCopy);
    if (dest && src.w > 0 && src.h > 0)
    {
        const int lines = GXGetNumXfbLines(static_cast<uint16_t>(src.h), cs.yScale);
        // Lines are padded to a multiple of 16 pixels, two bytes each: a width of 630 gives a
        // stride of 640. A destination width of 0 falls back to the source width.
        const int stride = ((cs.dispDstWidth ? cs.dispDstWidth : src.w) + 15) / 16 * 16;
        const int width = std::min(src.w, stride);
        const int above = r.copyTaps[0] + r.copyTaps[1];
        const int on = r.copyTaps[2] + r.copyTaps[3] + r.copyTaps[4];
        const int below = r.copyTaps[5] + r.copyTaps[6];
        const int bottom = src.y + src.h - 1;
        for (int j = 0; j < lines; ++j)
        {
            const int row = src.y + static_cast<int>(int64_t(j) * src.h / lines);
            // Without the clamp bits the filter may read rows just outside the source rectangle.
            int rowAbove = row - 1, rowBelow = row + 1;
            if ((cs.clamp & GX_CLAMP_TOP) && rowAbove < src.y)
                rowAbove = src.y;
            if ((cs.clamp & GX_CLAMP_BOTTOM) && rowBelow > bottom)
                rowBelow = bottom;
            uint8_t* line = dest + size_t(j) * size_t(stride) * 2;
            for (int x = 0; x < width; x += 2)
            {
                int rgb[2][3];
                for (int k = 0; k < 2; ++k)
                {
                    // With an odd width the last pair uses its final column twice, so the chroma
                    // mean is that pixel's own.
                    const int px = src.x + std::min(x + k, width - 1);
                    const uint32_t a = Pixel(px, rowAbove), o = Pixel(px, row), b = Pixel(px, rowBelow);
                    // Tap weights are in 1/64: a sum of 64 keeps brightness, and a larger one can
                    // exceed 255, hence the limit.
                    for (int ch = 0; ch < 3; ++ch)
                        rgb[k][ch] = std::min(
                            255, (Channel(a, ch) * above + Channel(o, ch) * on + Channel(b, ch) * below + 32) >> 6);
                }
                const int mean[3] = {(rgb[0][0] + rgb[1][0] + 1) / 2, (rgb[0][1] + rgb[1][1] + 1) / 2,
                                     (rgb[0][2] + rgb[1][2] + 1) / 2};
                int y0, y1, cb, cr;
                ToYuv(rgb[0], &y0, nullptr, nullptr);
                ToYuv(rgb[1], &y1, nullptr, nullptr);
                ToYuv(mean, nullptr, &cb, &cr);
                uint8_t* p = line + size_t(x) * 2;
                p[0] = static_cast<uint8_t>(y0);
                p[1] = static_cast<uint8_t>(cb);
                if (x + 1 < width)
                {
                    p[2] = static_cast<uint8_t>(y1);
                    p[3] = static_cast<uint8_t>(cr);
                }
            }
        }
    }
    // Runs even when dest is null or nothing was written.
    if (clear)
        Clear(src);
}

void CopyTexture(uint8_t* dest, bool clear)
{
    const GpCopyState& cs = S().copy;
    const Rect src{cs.texSrc[0], cs.texSrc[1], cs.texSrc[2], cs.texSrc[3]};
    const int shift = cs.texMipmap ? 1 : 0;
    // Halving drops an odd last column or row.
    const int w = src.w >> shift, h = src.h >> shift;
    if (!TexCopyFormatSupported(cs.texFormat))
        Unsupported(kGXUnsupportedCopy);
    else if (dest && w > 0 && h > 0)
    {
        // Keeps its storage between copies; the loops overwrite every entry before encoding.
        static std::vector<uint32_t> pixels;
        pixels.resize(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                uint32_t out = 0;
                if (shift == 0)
                    out = Pixel(src.x + x, src.y + y);
                else
                    for (int ch = 0; ch < 4; ++ch)
                    {
                        const int sx = src.x + 2 * x, sy = src.y + 2 * y;
                        // Averages a 2x2 block per channel, rounding to nearest: 10, 10, 11, 11
                        // sum to 42 and give 11.
                        const int sum = Channel(Pixel(sx, sy), ch) + Channel(Pixel(sx + 1, sy), ch) +
                                        Channel(Pixel(sx, sy + 1), ch) + Channel(Pixel(sx + 1, sy + 1), ch);
                        out |= uint32_t((sum + 2) / 4) << (24 - 8 * ch);
                    }
                pixels[size_t(y) * size_t(w) + size_t(x)] = out;
            }
        TexEncode(cs.texFormat, pixels.data(), uint32_t(w), uint32_t(h), dest);
    }
    if (clear)
        Clear(src);
}
} // namespace gx
