/*
 * Decodes, samples and encodes textures stored as tiles of big-endian texels, with colours handled
 * as four ints from 0 to 255 in r, g, b, a order. TexImageInit must run first: it works out the
 * level offsets and tile counts that the texel reads depend on. TexSample then picks a level and
 * filter and goes through SampleLevel to the texel reader. For work that stays on level 0,
 * TexLevel0Sampler and TexLevel0Sampler4 hand out functions specialised for format, filter and
 * wrapping, which have to be picked again when those change. TexEncode goes the other way, from
 * packed pixels to tiles.
 */
#include "sdk/gx/GXTexture.h"

#include "sdk/gx/GXBytes.h"
#include "sdk/gx/GXLanes.h"

#include <algorithm>
#include <type_traits>
#include <cmath>

namespace gx
{
namespace
{
// These widen a channel to 8 bits by repeating its top bits below, so 0 stays 0 and the largest
// value becomes exactly 255. Expand3(5) is 160 + 20 + 2 = 182, and Expand5(31) is 248 + 7 = 255.
// The input must already be masked to its width.
int Expand3(unsigned v) { return static_cast<int>((v << 5) | (v << 2) | (v >> 1)); }
int Expand4(unsigned v) { return static_cast<int>((v << 4) | v); }
int Expand5(unsigned v) { return static_cast<int>((v << 3) | (v >> 2)); }
int Expand6(unsigned v) { return static_cast<int>((v << 2) | (v >> 4)); }

void Set(int rgba[4], int r, int g, int b, int a)
{
    rgba[0] = r;
    rgba[1] = g;
    rgba[2] = b;
    rgba[3] = a;
}

void Rgb565(unsigned v, int rgba[4])
{
    // Red is shifted but not masked, so v must not have bits above the low 16.
    Set(rgba, Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31), 255);
}

// Byte offset of the tile that holds (x, y), and the texel's index inside it.
struct TexelPlace
{
    size_t tile;
    uint32_t inTile;
};

TexelPlace Place(const TexFormatInfo& f, uint32_t w, uint32_t x, uint32_t y)
{
    // Rounded up, because a partly filled tile at the right edge still takes a whole one. For
    // GX_TF_RGB565 (4 x 4 tiles of 32 bytes) and w = 10 there are 3 tiles a row, so (5, 6) is in
    // tile 1 * 3 + 1 = 4, at byte 128, as texel 2 * 4 + 1 = 9.
    const uint32_t tilesPerRow = (w + f.tileW - 1) / f.tileW;
    const size_t tileBytes = static_cast<size_t>(f.tileW) * f.tileH * f.bits / 8;
    const size_t tileIndex = static_cast<size_t>(y / f.tileH) * tilesPerRow + x / f.tileW;
    return {tileIndex * tileBytes, (y % f.tileH) * f.tileW + x % f.tileW};
}

void Cmpr(const uint8_t* tile, uint32_t x, uint32_t y, int rgba[4])
{
    // Four 4 x 4 blocks of 8 bytes in reading order.
    const uint8_t* block = tile + (((y & 7) >> 2) * 2 + ((x & 7) >> 2)) * 8;
    const unsigned c0 = LoadBE16(block);
    const unsigned c1 = LoadBE16(block + 2);
    // Each row of a block is one byte with two bits a texel, the leftmost in the top bits: column
    // 1 is shifted down by 4.
    const unsigned index = (block[4 + (y & 3)] >> (6 - 2 * (x & 3))) & 3;
    int a[4], b[4];
    Rgb565(c0, a);
    Rgb565(c1, b);
    // The order of the two raw endpoint words chooses the palette. With c0 > c1, indices 2 and 3
    // are blends at one and two thirds: reds of 255 and 0 give 170 and 85. Otherwise, equal words
    // included, index 2 is the midpoint and index 3 is transparent black. The test has to use the
    // 16-bit words, not the widened colours.
    switch (index)
    {
    case 0: Set(rgba, a[0], a[1], a[2], 255); break;
    case 1: Set(rgba, b[0], b[1], b[2], 255); break;
    case 2:
        if (c0 > c1)
            Set(rgba, (2 * a[0] + b[0]) / 3, (2 * a[1] + b[1]) / 3, (2 * a[2] + b[2]) / 3, 255);
        else
            Set(rgba, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2, 255);
        break;
    default:
        if (c0 > c1)
            Set(rgba, (a[0] + 2 * b[0]) / 3, (a[1] + 2 * b[1]) / 3, (a[2] + 2 * b[2]) / 3, 255);
        else
            Set(rgba, 0, 0, 0, 0);
        break;
    }
}

// Coordinate of a texel along one axis of `size` texels under a wrap mode.
// Textures are nearly always a power of two across: those wrap with a
// mask, other sizes with a division.
inline int Wrap(int i, int size, uint8_t mode)
{
    // size must be at least 1. Zero would pass this test as a power of two and leave no valid
    // texel to return.
    const bool pow2 = (size & (size - 1)) == 0;
    switch (mode)
    {
    case GX_REPEAT:
        // The mask is also right for negative coordinates: -1 & 7 is 7.
        if (pow2)
            return i & (size - 1);
        // The remainder takes the sign of i, so a negative one is moved up by a whole size: for
        // size 6, -1 becomes 5.
        i %= size;
        return i < 0 ? i + size : i;
    case GX_MIRROR:
    {
        // The pattern runs forwards and then backwards over twice the size, with the edge texel
        // repeated. For size 4, coordinates 3, 4 and 5 read texels 3, 3 and 2, and -1 reads texel
        // 0.
        const int period = 2 * size;
        int m;
        if (pow2)
            m = i & (period - 1);
        else
        {
            m = i % period;
            if (m < 0)
                m += period;
        }
        return m < size ? m : period - 1 - m;
    }
    // Clamping also serves mode values that are not known here, so the result stays inside the
    // texture for them too.
    default: return std::clamp(i, 0, size - 1);
    }
}

// The texel at (x, y) of a level of a texture in format F (one the texture
// object knows).
// Tile shape of a format as shifts: texels across, down, bytes a tile (what
// TexImageInit puts in the texture, known here at compile time).
template <uint8_t F>
struct TileShifts
{
    // These shifts must describe the same tiles as TexFormat: 8 texels is a shift of 3, and a tile
    // has 32 bytes, or 64 for GX_TF_RGBA8. Level offsets come from TexFormat and tile offsets from
    // here, so a mismatch would read the wrong texels.
    static constexpr bool kWide = F == GX_TF_I4 || F == GX_TF_I8 || F == GX_TF_IA4 || F == GX_TF_CMPR;
    static constexpr bool kTall = F == GX_TF_I4 || F == GX_TF_CMPR;
    static constexpr uint32_t kW = kWide ? 3 : 2;
    static constexpr uint32_t kH = kTall ? 3 : 2;
    static constexpr uint32_t kBytes = F == GX_TF_RGBA8 ? 6 : 5;
};

template <uint8_t F>
inline void ReadTexel(const TexImage& t, int level, uint32_t x, uint32_t y, int rgba[4])
{
    using Shape = TileShifts<F>;
    // x and y are not checked, so they must already be wrapped into the level, and the level must
    // be below t.levels for its offset and tile count to have been filled in.
    const size_t tileIndex = size_t(y >> Shape::kH) * t.tilesPerRow[level] + (x >> Shape::kW);
    const TexelPlace p{tileIndex << Shape::kBytes,
                       ((y & ((1u << Shape::kH) - 1)) << Shape::kW) + (x & ((1u << Shape::kW) - 1))};
    const uint8_t* tile = t.image + t.levelOffset[level] + p.tile;
    if constexpr (F == GX_TF_I4)
    {
        // Two texels share a byte, the even one in the high half. The single value is used for
        // alpha as well as for the colours.
        const uint8_t b = tile[p.inTile / 2];
        const int i = Expand4((p.inTile & 1) ? b & 15u : b >> 4u);
        Set(rgba, i, i, i, i);
    }
    else if constexpr (F == GX_TF_I8)
    {
        const int i = tile[p.inTile];
        Set(rgba, i, i, i, i);
    }
    else if constexpr (F == GX_TF_IA4)
    {
        const uint8_t b = tile[p.inTile];
        // Intensity is in the low four bits and alpha in the high four.
        const int i = Expand4(b & 15u);
        Set(rgba, i, i, i, Expand4(b >> 4u));
    }
    else if constexpr (F == GX_TF_IA8)
    {
        // Alpha comes first, then intensity.
        const uint8_t* ia = tile + p.inTile * 2;
        Set(rgba, ia[1], ia[1], ia[1], ia[0]);
    }
    else if constexpr (F == GX_TF_RGB565)
        Rgb565(LoadBE16(tile + p.inTile * 2), rgba);
    else if constexpr (F == GX_TF_RGB5A3)
    {
        const unsigned v = LoadBE16(tile + p.inTile * 2);
        // The top bit chooses the layout: set means opaque with 5 bits a channel, clear means 3
        // bits of alpha and 4 a channel. So 0x8000 is opaque black, while 0x7F00 is red 255, green
        // 0, blue 0 with alpha 255.
        if (v & 0x8000)
            Set(rgba, Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31), 255);
        else
            Set(rgba, Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15), Expand3((v >> 12) & 7));
    }
    else if constexpr (F == GX_TF_RGBA8)
    {
        // A 64-byte tile is split in halves: alpha and red pairs for its sixteen texels, then
        // green and blue pairs 32 bytes further on.
        const uint8_t* ar = tile + p.inTile * 2;
        const uint8_t* gb = tile + 32 + p.inTile * 2;
        Set(rgba, ar[1], gb[0], gb[1], ar[0]);
    }
    else // CMPR: the tile offset is the 8 x 8 tile's
        Cmpr(tile, x, y, rgba);
}

// Calls f with the texture's format as a compile-time constant; false for
// a format no texture object knows.
template <class Fn>
inline bool WithFormat(uint8_t format, Fn&& f)
{
    // The formats here must be the ones TexFormat marks as known. A new one also needs its shape
    // in TileShifts and a branch in ReadTexel, whose last branch would otherwise decode it as
    // GX_TF_CMPR.
    switch (format)
    {
    case GX_TF_I4: f(std::integral_constant<uint8_t, GX_TF_I4>()); return true;
    case GX_TF_I8: f(std::integral_constant<uint8_t, GX_TF_I8>()); return true;
    case GX_TF_IA4: f(std::integral_constant<uint8_t, GX_TF_IA4>()); return true;
    case GX_TF_IA8: f(std::integral_constant<uint8_t, GX_TF_IA8>()); return true;
    case GX_TF_RGB565: f(std::integral_constant<uint8_t, GX_TF_RGB565>()); return true;
    case GX_TF_RGB5A3: f(std::integral_constant<uint8_t, GX_TF_RGB5A3>()); return true;
    case GX_TF_RGBA8: f(std::integral_constant<uint8_t, GX_TF_RGBA8>()); return true;
    case GX_TF_CMPR: f(std::integral_constant<uint8_t, GX_TF_CMPR>()); return true;
    default: return false;
    }
}

const int kMagenta[4] = {255, 0, 255, 255};

struct Level
{
    int index;
    uint32_t w, h;
};

Level LevelOf(const TexImage& t, int level)
{
    // A side never drops below 1: an 8 x 2 texture is 2 x 1 at level 2.
    return {level, std::max(1u, uint32_t(t.width) >> level), std::max(1u, uint32_t(t.height) >> level)};
}

void Nearest(const TexImage& t, const Level& l, float s, float u, int rgba[4])
{
    // s runs across and u down, with 1.0 spanning the level: s = 0.3 on 8 texels is 2.4, so texel
    // 2. Flooring before wrapping keeps negative coordinates in the right texel.
    const int x = Wrap(SafeFloor(s * static_cast<float>(l.w)), static_cast<int>(l.w), t.wrapS);
    const int y = Wrap(SafeFloor(u * static_cast<float>(l.h)), static_cast<int>(l.h), t.wrapT);
    TexReadTexel(t, l.index, static_cast<uint32_t>(x), static_cast<uint32_t>(y), rgba);
}

void Bilinear(const TexImage& t, const Level& l, float s, float u, int rgba[4])
{
    // Texel centres at half-integers; weights in 1/256.
    const float fx = s * static_cast<float>(l.w) * 256.0f - 128.0f;
    const float fy = u * static_cast<float>(l.h) * 256.0f - 128.0f;
    // The position is in 1/256 texel, less half a texel. For s = 0.5 on 4 texels it is 384: texel
    // 1 with weight 128, halfway to texel 2.
    const int ix = SafeFloor(fx);
    const int iy = SafeFloor(fy);
    // The mask and the shift agree for negative positions too: -128 splits into texel -1 and
    // weight 128.
    const int wx = ix & 255;
    const int wy = iy & 255;
    const int x0 = Wrap(ix >> 8, static_cast<int>(l.w), t.wrapS);
    // The neighbour is stepped first and then wrapped by itself, so that with GX_REPEAT the last
    // texel blends with the first.
    const int x1 = Wrap((ix >> 8) + 1, static_cast<int>(l.w), t.wrapS);
    const int y0 = Wrap(iy >> 8, static_cast<int>(l.h), t.wrapT);
    const int y1 = Wrap((iy >> 8) + 1, static_cast<int>(l.h), t.wrapT);
    int c00[4], c10[4], c01[4], c11[4];
    // The format is looked up once for the four reads, not once a texel.
    const bool known = t.known && WithFormat(t.format, [&](auto format) {
        constexpr uint8_t F = decltype(format)::value;
        ReadTexel<F>(t, l.index, uint32_t(x0), uint32_t(y0), c00);
        ReadTexel<F>(t, l.index, uint32_t(x1), uint32_t(y0), c10);
        ReadTexel<F>(t, l.index, uint32_t(x0), uint32_t(y1), c01);
        ReadTexel<F>(t, l.index, uint32_t(x1), uint32_t(y1), c11);
    });
    if (!known)
    {
        std::copy(kMagenta, kMagenta + 4, rgba);
        return;
    }
    for (int i = 0; i < 4; ++i)
    {
        const int top = c00[i] * (256 - wx) + c10[i] * wx;
        const int bottom = c01[i] * (256 - wx) + c11[i] * wx;
        // The four weights add up to 65536, so adding half of that and shifting by 16 rounds to
        // nearest. The result stays within 0 to 255 without a clamp.
        rgba[i] = (top * (256 - wy) + bottom * wy + (1 << 15)) >> 16;
    }
}

void SampleLevel(const TexImage& t, int level, bool linear, float s, float u, int rgba[4])
{
    const Level l = LevelOf(t, level);
    if (linear)
        Bilinear(t, l, s, u, rgba);
    else
        Nearest(t, l, s, u, rgba);
}

struct TexelValue
{
    int r, g, b, a;
};

template <uint8_t F>
inline TexelValue TexelAt(const TexImage& t, uint32_t x, uint32_t y)
{
    int c[4];
    ReadTexel<F>(t, 0, x, y, c);
    return {c[0], c[1], c[2], c[3]};
}

// Level 0 with one filter, for a format known at compile time; kMaskWrap:
// both ways repeat over a power-of-two size, so a coordinate wraps with a
// mask. The same texels and weights as SampleLevel.
template <uint8_t F, bool kLinear, bool kMaskWrap>
void SampleLevel0(const TexImage& t, float s, float u, int rgba[4])
{
    // There is no check for a null image or a zero size here, unlike in TexSample, so the caller
    // has to rule these out first.
    const int w = t.width, h = t.height;
    // With kMaskWrap the wrap modes are not looked at. That holds just under the conditions
    // TexLevel0Sampler tests before picking such a version.
    auto wrapS = [&](int i) { return kMaskWrap ? i & (w - 1) : Wrap(i, w, t.wrapS); };
    auto wrapT = [&](int i) { return kMaskWrap ? i & (h - 1) : Wrap(i, h, t.wrapT); };
    if constexpr (!kLinear)
    {
        const int x = wrapS(SafeFloor(s * static_cast<float>(w)));
        const int y = wrapT(SafeFloor(u * static_cast<float>(h)));
        ReadTexel<F>(t, 0, uint32_t(x), uint32_t(y), rgba);
    }
    else
    {
        const int ix = SafeFloor(s * static_cast<float>(w) * 256.0f - 128.0f);
        const int iy = SafeFloor(u * static_cast<float>(h) * 256.0f - 128.0f);
        const int wx = ix & 255;
        const int wy = iy & 255;
        const uint32_t x0 = uint32_t(wrapS(ix >> 8)), x1 = uint32_t(wrapS((ix >> 8) + 1));
        const uint32_t y0 = uint32_t(wrapT(iy >> 8)), y1 = uint32_t(wrapT((iy >> 8) + 1));
        // The texels stay in registers: a vector read of four values just
        // stored one by one would wait for the stores to retire.
        const TexelValue c00 = TexelAt<F>(t, x0, y0), c10 = TexelAt<F>(t, x1, y0);
        const TexelValue c01 = TexelAt<F>(t, x0, y1), c11 = TexelAt<F>(t, x1, y1);
        // Must stay the same sum as in Bilinear, rounding included, or level 0 would look
        // different depending on which path drew it.
        auto mix = [wx, wy](int a00, int a10, int a01, int a11) {
            const int top = a00 * (256 - wx) + a10 * wx;
            const int bottom = a01 * (256 - wx) + a11 * wx;
            return (top * (256 - wy) + bottom * wy + (1 << 15)) >> 16;
        };
        rgba[0] = mix(c00.r, c10.r, c01.r, c11.r);
        rgba[1] = mix(c00.g, c10.g, c01.g, c11.g);
        rgba[2] = mix(c00.b, c10.b, c01.b, c11.b);
        rgba[3] = mix(c00.a, c10.a, c01.a, c11.a);
    }
}

template <bool kLinear>
void SampleLevel0Any(const TexImage& t, float s, float u, int rgba[4])
{
    // Gives the general path the signature of the specialised samplers, so it can stand in for
    // them when the format is unknown.
    SampleLevel(t, 0, kLinear, s, u, rgba);
}

// Texels of four lanes in channel-major order: c[channel][lane].
struct TexelLanes
{
    Lanes4i c[4];
};

// The texels at (x[i], y[i]) of level 0, each inside the level.
template <uint8_t F>
[[gnu::always_inline]] inline TexelLanes TexelsAt(const TexImage& t, Lanes4i x, Lanes4i y)
{
    TexelLanes out;
    if constexpr (F == GX_TF_RGB565)
    {
        // Offsets worked out together, words read one by one, then decoded
        // together.
        using Shape = TileShifts<F>;
        const Lanes4i tile = ((y >> Shape::kH) * int32_t(t.tilesPerRow[0]) + (x >> Shape::kW)) << Shape::kBytes;
        const Lanes4i inTile = ((y & ((1 << Shape::kH) - 1)) << Shape::kW) + (x & ((1 << Shape::kW) - 1));
        // Two bytes a texel, hence the shift by 1.
        const Lanes4i offset = tile + (inTile << 1);
        const uint8_t* image = t.image + t.levelOffset[0];
        Lanes4i v;
        for (int i = 0; i < kLanes; ++i)
            v[i] = int32_t(LoadBE16(image + offset[i]));
        const Lanes4i r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        // The same bit repetition as Expand5 and Expand6, written for lanes, so the four-lane path
        // gives the same colours as the scalar one.
        out.c[0] = (r << 3) | (r >> 2);
        out.c[1] = (g << 2) | (g >> 4);
        out.c[2] = (b << 3) | (b >> 2);
        out.c[3] = LanesOf(255);
    }
    else
    {
        for (int i = 0; i < kLanes; ++i)
        {
            // Other formats are decoded a lane at a time, then turned from texel order into
            // channel order.
            int c[4];
            ReadTexel<F>(t, 0, uint32_t(x[i]), uint32_t(y[i]), c);
            for (int ch = 0; ch < 4; ++ch)
                out.c[ch][i] = c[ch];
        }
    }
    return out;
}

// Wraps each lane as Wrap does.
template <bool kMaskWrap>
inline Lanes4i WrapLanes(Lanes4i i, int size, uint8_t mode)
{
    if constexpr (kMaskWrap)
        return i & (size - 1);
    else
    {
        for (int k = 0; k < kLanes; ++k)
            i[k] = Wrap(i[k], size, mode);
        return i;
    }
}

// SampleLevel0 for four coordinates at once.
template <uint8_t F, bool kLinear, bool kMaskWrap>
[[gnu::always_inline]] inline void SampleLevel0LanesOf(const TexImage& t, const float s[4], const float u[4],
                                                      int rgba[4][4])
{
    const int w = t.width, h = t.height;
    // The output is rgba[channel][lane], not one colour after another. The texture needs a
    // non-null image and sizes above zero, as for SampleLevel0.
    const Lanes4f S = LoadLanes(s), U = LoadLanes(u);
    if constexpr (!kLinear)
    {
        const Lanes4i x = WrapLanes<kMaskWrap>(SafeFloorLanes(S * static_cast<float>(w)), w, t.wrapS);
        const Lanes4i y = WrapLanes<kMaskWrap>(SafeFloorLanes(U * static_cast<float>(h)), h, t.wrapT);
        const TexelLanes c = TexelsAt<F>(t, x, y);
        for (int ch = 0; ch < 4; ++ch)
            StoreLanes(rgba[ch], c.c[ch]);
    }
    else
    {
        const Lanes4i ix = SafeFloorLanes(S * static_cast<float>(w) * 256.0f - 128.0f);
        const Lanes4i iy = SafeFloorLanes(U * static_cast<float>(h) * 256.0f - 128.0f);
        const Lanes4i wx = ix & 255, wy = iy & 255;
        const Lanes4i x0 = WrapLanes<kMaskWrap>(ix >> 8, w, t.wrapS);
        const Lanes4i x1 = WrapLanes<kMaskWrap>((ix >> 8) + 1, w, t.wrapS);
        const Lanes4i y0 = WrapLanes<kMaskWrap>(iy >> 8, h, t.wrapT);
        const Lanes4i y1 = WrapLanes<kMaskWrap>((iy >> 8) + 1, h, t.wrapT);
        const TexelLanes c00 = TexelsAt<F>(t, x0, y0), c10 = TexelsAt<F>(t, x1, y0);
        const TexelLanes c01 = TexelsAt<F>(t, x0, y1), c11 = TexelsAt<F>(t, x1, y1);
        // Texels and weights are at most 256, so the rows' mixes fit 16
        // bits, and every sum and product of the columns' mix is a whole
        // number below 2^24, which floats hold exactly.
        const Lanes4i wx0 = 256 - wx;
        const Lanes4f wyf = FloatLanes(wy), wy0f = FloatLanes(256 - wy);
        for (int ch = 0; ch < 4; ++ch)
        {
            const Lanes4f top = FloatLanes(MulSmallLanes(c00.c[ch], wx0) + MulSmallLanes(c10.c[ch], wx));
            const Lanes4f bottom = FloatLanes(MulSmallLanes(c01.c[ch], wx0) + MulSmallLanes(c11.c[ch], wx));
            // Adding 32768 and scaling by 1/65536 matches the integer rounding and shift by 16 in
            // SampleLevel0. The sum is never negative, so truncating it is the same as shifting,
            // and the scale is a power of two, so it loses nothing.
            const Lanes4f sum = top * wy0f + bottom * wyf + LanesOf(32768.0f);
            StoreLanes(rgba[ch], TruncLanes(sum * LanesOf(1.0f / 65536.0f)));
        }
    }
}

// Built twice: with the baseline instructions, and with AVX2 for
// processors that have it.
template <uint8_t F, bool kLinear, bool kMaskWrap>
void SampleLevel0Lanes(const TexImage& t, const float s[4], const float u[4], int rgba[4][4])
{
    // The body is always inlined, so it is compiled anew with the instruction set of the function
    // around it. That is how one source serves both this version and the AVX2 one.
    SampleLevel0LanesOf<F, kLinear, kMaskWrap>(t, s, u, rgba);
}

#if defined(__x86_64__)
template <uint8_t F, bool kLinear, bool kMaskWrap>
__attribute__((target("avx2"))) void SampleLevel0LanesAvx2(const TexImage& t, const float s[4], const float u[4],
                                                            int rgba[4][4])
{
    // May be called only on a processor with AVX2, since nothing here tests for it.
    SampleLevel0LanesOf<F, kLinear, kMaskWrap>(t, s, u, rgba);
}
#endif

// Any texture (an unknown format reads magenta): one lane after another.
template <bool kLinear>
void SampleLevel0AnyLanes(const TexImage& t, const float s[4], const float u[4], int rgba[4][4])
{
    for (int i = 0; i < kLanes; ++i)
    {
        int c[4];
        SampleLevel(t, 0, kLinear, s[i], u[i], c);
        for (int ch = 0; ch < 4; ++ch)
            rgba[ch][i] = c[ch];
    }
}

uint8_t Luma(uint32_t rgba)
{
    // The pixel has red in its top byte and alpha, which is ignored, in its lowest. The weights
    // 77, 150 and 29 add up to 256, so white stays 255, and the 128 rounds to nearest.
    const uint32_t r = rgba >> 24, g = (rgba >> 16) & 255, b = (rgba >> 8) & 255;
    return static_cast<uint8_t>((77 * r + 150 * g + 29 * b + 128) >> 8);
}
} // namespace

TexFormatInfo TexFormat(uint8_t format)
{
    switch (format)
    {
    case GX_TF_I4: return {8, 8, 4, true};
    case GX_TF_I8:
    case GX_TF_IA4: return {8, 4, 8, true};
    case GX_TF_IA8:
    case GX_TF_RGB565:
    case GX_TF_RGB5A3: return {4, 4, 16, true};
    case GX_TF_RGBA8: return {4, 4, 32, true};
    // Four bits a texel over 8 x 8 makes 32 bytes, the four 8-byte blocks that Cmpr reads.
    case GX_TF_CMPR: return {8, 8, 4, true};
    // An unknown format still gets a non-zero tile size, because TexImageInit divides by it
    // without looking at known first.
    default: return {4, 4, 16, false};
    }
}

size_t TexLevelSize(uint8_t format, uint32_t w, uint32_t h)
{
    const TexFormatInfo f = TexFormat(format);
    if (!f.known)
        return 0;
    // Part tiles count as whole ones: 10 x 6 in GX_TF_RGB565 takes 3 x 2 tiles of 32 bytes, 192 in
    // all.
    const size_t tilesX = (w + f.tileW - 1) / f.tileW;
    const size_t tilesY = (h + f.tileH - 1) / f.tileH;
    return tilesX * tilesY * f.tileW * f.tileH * f.bits / 8;
}

void TexImageInit(TexImage* out, const uint8_t* image, uint16_t width, uint16_t height, uint8_t format, uint8_t wrapS,
                  uint8_t wrapT, bool mipmap, uint8_t minFilter, uint8_t magFilter, float minLod, float maxLod,
                  float lodBias)
{
    *out = {};
    // A texture with a zero side is given no image, and TexSample tests for that alone before it
    // works with the sizes.
    out->image = width && height ? image : nullptr;
    out->width = width;
    out->height = height;
    out->format = format;
    out->wrapS = wrapS;
    out->wrapT = wrapT;
    out->minFilter = minFilter;
    out->magFilter = magFilter;
    // NaN is the one value that differs from itself, so these tests replace it with 0. Left in, it
    // would get past the comparisons and clamps that depend on these fields.
    out->minLod = minLod == minLod ? minLod : 0.0f;
    out->maxLod = maxLod == maxLod ? maxLod : 0.0f;
    out->lodBias = lodBias == lodBias ? std::clamp(lodBias, -16.0f, 16.0f) : 0.0f;
    // Levels down to 1 x 1, no further than the largest level of detail.
    int levels = 1;
    if (mipmap)
    {
        const uint32_t largest = std::max(width, height);
        // Counts until the longer side has shrunk to 1: 32 x 8 gives six levels, with longer sides
        // 32, 16, 8, 4, 2 and 1.
        while (levels < kTexMaxLevels && (largest >> levels) > 0)
            ++levels;
        // A fractional limit needs the level above it for blending: maxLod 2.5 allows levels 0 to
        // 3, so four. The limit of 16 comes before the cast because a huge or infinite float does
        // not fit an int.
        const int byLod = out->maxLod <= 0.0f ? 1 : static_cast<int>(std::min(std::ceil(out->maxLod), 16.0f)) + 1;
        levels = std::min(levels, byLod);
    }
    out->levels = levels;
    const TexFormatInfo f = TexFormat(format);
    out->known = f.known;
    size_t offset = 0;
    for (int l = 0; l < levels; ++l)
    {
        const uint32_t w = std::max(1u, uint32_t(width) >> l);
        // Levels lie one after another from the start of the image, each padded to whole tiles.
        // For an unknown format the level size is 0, so the offsets stay 0.
        out->levelOffset[l] = offset;
        out->tilesPerRow[l] = (w + f.tileW - 1) / f.tileW;
        offset += TexLevelSize(format, w, std::max(1u, uint32_t(height) >> l));
    }
}

void TexReadTexel(const TexImage& t, int level, uint32_t x, uint32_t y, int rgba[4])
{
    if (!t.known || !WithFormat(t.format, [&](auto format) { ReadTexel<decltype(format)::value>(t, level, x, y, rgba); }))
        std::copy(kMagenta, kMagenta + 4, rgba);
}

void TexSample(const TexImage& t, float s, float u, float lod, int rgba[4])
{
    if (!t.image)
    {
        Set(rgba, 0, 0, 0, 0);
        return;
    }
    // std::clamp would let NaN through, and it would then reach the level arithmetic.
    if (!(lod == lod))
        lod = 0.0f;
    // std::clamp needs its lower bound not to exceed the upper one. Raising the upper bound to
    // minLod ensures that, and makes minLod win if the two are the wrong way round.
    lod = std::clamp(lod + t.lodBias, t.minLod, std::max(t.minLod, t.maxLod));
    // At or below zero the texture is being enlarged, so magFilter applies. A filter other than
    // GX_NEAR counts as linear.
    if (lod <= 0.0f)
    {
        SampleLevel(t, 0, t.magFilter != GX_NEAR, s, u, rgba);
        return;
    }
    const int last = t.levels - 1;
    switch (t.minFilter)
    {
    // These two filters do not use mipmaps and stay on level 0 however large lod is.
    case GX_NEAR:
    case GX_LINEAR: SampleLevel(t, 0, t.minFilter == GX_LINEAR, s, u, rgba); return;
    case GX_NEAR_MIP_NEAR:
    case GX_LIN_MIP_NEAR:
    {
        // Rounds to the nearest level, halves upwards: 1.5 reads level 2, if the texture has that
        // many.
        const int level = std::min(last, SafeFloor(lod + 0.5f));
        SampleLevel(t, level, t.minFilter == GX_LIN_MIP_NEAR, s, u, rgba);
        return;
    }
    default:
    {
        const bool linear = t.minFilter == GX_LIN_MIP_LIN;
        // The whole part of lod gives the first level and the fraction the weight of the next:
        // 1.25 is level 1 with weight 192 and level 2 with weight 64, out of 256.
        const int l0 = std::min(last, SafeFloor(lod));
        const int l1 = std::min(last, l0 + 1);
        // Past the last level l0 is held back, so the difference can exceed 1. The clamp keeps the
        // weight in range.
        const int w = std::clamp(SafeFloor((lod - static_cast<float>(l0)) * 256.0f), 0, 256);
        int a[4], b[4];
        SampleLevel(t, l0, linear, s, u, a);
        // Saves the second sample when it would not change the result, as on the last level.
        if (l1 == l0 || w == 0)
        {
            std::copy(a, a + 4, rgba);
            return;
        }
        SampleLevel(t, l1, linear, s, u, b);
        for (int i = 0; i < 4; ++i)
            rgba[i] = (a[i] * (256 - w) + b[i] * w + 128) >> 8;
        return;
    }
    }
}

TexLevelSampler TexLevel0Sampler(const TexImage& t, bool linear)
{
    const bool pow2 = (t.width & (t.width - 1)) == 0 && (t.height & (t.height - 1)) == 0;
    // Wrapping with a mask is right just when both directions repeat and both sizes are powers of
    // two. Otherwise the version that calls Wrap is picked.
    const bool maskWrap = pow2 && t.wrapS == GX_REPEAT && t.wrapT == GX_REPEAT;
    // Starts with the general sampler, which stays in place if the format is unknown and then
    // yields magenta.
    TexLevelSampler fn = linear ? SampleLevel0Any<true> : SampleLevel0Any<false>;
    if (t.known)
        WithFormat(t.format, [&](auto format) {
            constexpr uint8_t F = decltype(format)::value;
            if (linear)
                fn = maskWrap ? SampleLevel0<F, true, true> : SampleLevel0<F, true, false>;
            else
                fn = maskWrap ? SampleLevel0<F, false, true> : SampleLevel0<F, false, false>;
        });
    return fn;
}

TexLevelSampler4 TexLevel0Sampler4(const TexImage& t, bool linear, bool avx2)
{
    const bool pow2 = (t.width & (t.width - 1)) == 0 && (t.height & (t.height - 1)) == 0;
    const bool maskWrap = pow2 && t.wrapS == GX_REPEAT && t.wrapT == GX_REPEAT;
    TexLevelSampler4 fn = linear ? SampleLevel0AnyLanes<true> : SampleLevel0AnyLanes<false>;
#if !defined(__x86_64__)
    // The AVX2 versions exist just for x86-64, so the request is dropped on other processors.
    avx2 = false;
#endif
    if (t.known)
        WithFormat(t.format, [&](auto format) {
            constexpr uint8_t F = decltype(format)::value;
#if defined(__x86_64__)
            // The caller should pass avx2 as true only where TexHasAvx2 says so, as the function
            // picked here uses those instructions without checking.
            if (avx2)
            {
                if (linear)
                    fn = maskWrap ? SampleLevel0LanesAvx2<F, true, true> : SampleLevel0LanesAvx2<F, true, false>;
                else
                    fn = maskWrap ? SampleLevel0LanesAvx2<F, false, true> : SampleLevel0LanesAvx2<F, false, false>;
                // Leaves the lambda, not the outer function, so the baseline choice below does not
                // overwrite this one.
                return;
            }
#endif
            if (linear)
                fn = maskWrap ? SampleLevel0Lanes<F, true, true> : SampleLevel0Lanes<F, true, false>;
            else
                fn = maskWrap ? SampleLevel0Lanes<F, false, true> : SampleLevel0Lanes<F, false, false>;
        });
    return fn;
}

bool TexHasAvx2()
{
#if defined(__x86_64__)
    // The processor is asked on the first call and the answer kept for later ones.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

bool TexCopyFormatSupported(uint8_t format)
{
    // Must match the cases in TexEncode, which writes a format it does not name in the RGBA8
    // layout.
    return format == GX_TF_RGB565 || format == GX_TF_RGBA8 || format == GX_TF_I8;
}

void TexEncode(uint8_t format, const uint32_t* rgba, uint32_t w, uint32_t h, uint8_t* dest)
{
    const TexFormatInfo f = TexFormat(format);
    // Whole tiles are written, so dest needs TexLevelSize(format, w, h) bytes: 10 x 6 in
    // GX_TF_RGB565 is filled as 12 x 8. With a zero width or height the loops do not run.
    const uint32_t paddedW = (w + f.tileW - 1) / f.tileW * f.tileW;
    const uint32_t paddedH = (h + f.tileH - 1) / f.tileH * f.tileH;
    for (uint32_t y = 0; y < paddedH; ++y)
        for (uint32_t x = 0; x < paddedW; ++x)
        {
            // The padding repeats the last row and column.
            const uint32_t c = rgba[std::min(y, h - 1) * w + std::min(x, w - 1)];
            const TexelPlace p = Place(f, w, x, y);
            uint8_t* tile = dest + p.tile;
            switch (format)
            {
            case GX_TF_I8: tile[p.inTile] = Luma(c); break;
            case GX_TF_RGB565:
            {
                // Keeps the top 5, 6 and 5 bits of red, green and blue and drops the rest without
                // rounding: 0x80FF40FF gives 16, 63 and 8, which pack to 0x87E8.
                const uint32_t v = ((c >> 27) << 11) | (((c >> 18) & 63) << 5) | ((c >> 11) & 31);
                StoreBE16(tile + p.inTile * 2, static_cast<uint16_t>(v));
                break;
            }
            default: // RGBA8
                // Alpha and red go into the first half of the tile and green and blue into the
                // second, the layout ReadTexel expects.
                tile[p.inTile * 2] = static_cast<uint8_t>(c);
                tile[p.inTile * 2 + 1] = static_cast<uint8_t>(c >> 24);
                tile[32 + p.inTile * 2] = static_cast<uint8_t>(c >> 16);
                tile[32 + p.inTile * 2 + 1] = static_cast<uint8_t>(c >> 8);
                break;
            }
        }
}
} // namespace gx
