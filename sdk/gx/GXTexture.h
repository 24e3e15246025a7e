#pragma once
// Texture images as the graphics processor reads and writes them: tiled,
// big-endian, padded to whole tiles, mipmap levels one after another. Not for
// callers of the graphics library.
//
//   format   tile    bits  texel
//   I4       8 x 8   4     intensity (first texel in the high nibble)
//   I8       8 x 4   8     intensity
//   IA4      8 x 4   8     alpha in the high nibble, intensity in the low
//   IA8      4 x 4   16    alpha byte, then intensity byte
//   RGB565   4 x 4   16
//   RGB5A3   4 x 4   16    top bit set: RGB555 opaque; clear: A3 R4 G4 B4
//   RGBA8    4 x 4   32    a tile is 64 bytes: 16 AR pairs, then 16 GB pairs
//   CMPR     8 x 8   4     four BC1 blocks in reading order, colours
//                          big-endian, each row of four texels one index byte
//                          with the first texel in its top bits
//
// Intensity formats give the intensity in red, green, blue and alpha.
#include "sdk/gx/GXTypes.h"

#include <cstddef>
#include <cstdint>

namespace gx
{
constexpr int kTexMaxLevels = 11; // 1024 x 1024 down to 1 x 1

struct TexFormatInfo
{
    uint8_t tileW, tileH;
    uint8_t bits;   // per texel
    bool known;
};

TexFormatInfo TexFormat(uint8_t format);

// Bytes of one w x h level, padded to whole tiles (0 for an unknown format).
size_t TexLevelSize(uint8_t format, uint32_t w, uint32_t h);

// A texture as a sampler sees it: levels located once when it is loaded.
struct TexImage
{
    const uint8_t* image; // null: nothing bound
    uint16_t width, height;
    uint8_t format;
    uint8_t wrapS, wrapT;
    uint8_t minFilter, magFilter;
    float minLod, maxLod, lodBias;
    int levels; // levels that may be read (at least 1)
    size_t levelOffset[kTexMaxLevels];
    uint32_t tilesPerRow[kTexMaxLevels];
    bool known;
};

// Fills `out` from the parameters of a texture-object load.
void TexImageInit(TexImage* out, const uint8_t* image, uint16_t width, uint16_t height, uint8_t format, uint8_t wrapS,
                  uint8_t wrapT, bool mipmap, uint8_t minFilter, uint8_t magFilter, float minLod, float maxLod,
                  float lodBias);

// The texel at (x, y) of a level (x, y inside it), red, green, blue and
// alpha 0-255. Unknown formats read magenta.
void TexReadTexel(const TexImage& tex, int level, uint32_t x, uint32_t y, int rgba[4]);

// Samples at normalised coordinates (s, t) with `lod` the level of detail
// (log2 of level-0 texels per pixel) before the texture's bias and clamps.
// Reads stay within the texture's levels whatever the coordinates.
void TexSample(const TexImage& tex, float s, float t, float lod, int rgba[4]);

// A sampler of level 0 with one filter (true: bilinear), chosen once for a
// texture and giving what TexSample gives when that level and filter are the
// ones the level of detail picks. For a bound texture (image not null).
using TexLevelSampler = void (*)(const TexImage& tex, float s, float t, int rgba[4]);
TexLevelSampler TexLevel0Sampler(const TexImage& tex, bool linear);

// The same for four coordinates at once: lane i samples (s[i], t[i]) and
// gets channel c in rgba[c][i], what the single sampler gives for it.
// `avx2`: built with AVX2 instructions (only where TexHasAvx2()); the
// baseline one otherwise. Both give the same values.
using TexLevelSampler4 = void (*)(const TexImage& tex, const float s[4], const float t[4], int rgba[4][4]);
TexLevelSampler4 TexLevel0Sampler4(const TexImage& tex, bool linear, bool avx2);
// The processor runs AVX2 instructions.
bool TexHasAvx2();

// Texture copies: the formats a copy can write, and the encoder. `rgba`
// holds w x h pixels, 0xRRGGBBAA each; `dest` gets TexLevelSize bytes.
bool TexCopyFormatSupported(uint8_t format);
void TexEncode(uint8_t format, const uint32_t* rgba, uint32_t w, uint32_t h, uint8_t* dest);

// Floor of a float as an int, with NaN as 0 and huge values held to +-2^24
// (so that coordinate arithmetic never overflows).
inline int SafeFloor(float v)
{
    constexpr float kLimit = 16777216.0f;
    if (!(v > -kLimit))
        return v == v ? -16777216 : 0;
    if (!(v < kLimit))
        return 16777216;
    const int i = static_cast<int>(v);
    return static_cast<float>(i) > v ? i - 1 : i;
}
} // namespace gx
