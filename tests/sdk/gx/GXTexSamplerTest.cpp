// The level-0 readers the rasteriser picks once a draw give, texel for
// texel, what the general sampler gives: every format, both filters, wraps
// that mask and wraps that do not, sizes that are and are not powers of
// two, coordinates far outside the texture and coordinates that are not
// numbers. The readers of four coordinates at once give what the single
// one gives, lane for lane, built with the baseline instructions and with
// AVX2 (where the processor has it).
#include "sdk/gx/GXTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
// Holds the level-0 texture readers to exact equality with a reference, component by component and
// with no tolerance. The first test compares the reader that TexLevel0Sampler picks with the
// general gx::TexSample. The second takes that single reader as its own reference for the
// four-lane one, so it says something about the general sampler only while the first test passes.
// Both walk kCases under each filter, fill a texture through Image and try every pair of values
// from Coordinates.
struct SamplerCase
{
    uint8_t format;
    uint16_t width, height;
    uint8_t wrapS, wrapT;
};

// Masking wraps a coordinate properly only when the size is a power of two: in a 12-texel row 13 &
// 11 gives 9, where repeating needs 13 % 12 = 1. Sizes such as 12x20, 10x6 and 7x9 catch a reader
// that masks regardless.
const SamplerCase kCases[] = {
    {GX_TF_I4, 16, 8, GX_REPEAT, GX_REPEAT},     {GX_TF_I8, 8, 16, GX_REPEAT, GX_REPEAT},
    {GX_TF_IA4, 32, 4, GX_MIRROR, GX_REPEAT},    {GX_TF_IA8, 4, 4, GX_CLAMP, GX_CLAMP},
    {GX_TF_RGB565, 64, 64, GX_REPEAT, GX_REPEAT}, {GX_TF_RGB565, 12, 20, GX_REPEAT, GX_REPEAT},
    {GX_TF_RGB5A3, 16, 16, GX_REPEAT, GX_MIRROR}, {GX_TF_RGB5A3, 10, 6, GX_MIRROR, GX_CLAMP},
    {GX_TF_RGBA8, 8, 8, GX_REPEAT, GX_REPEAT},   {GX_TF_RGBA8, 7, 9, GX_CLAMP, GX_REPEAT},
    {GX_TF_CMPR, 16, 16, GX_REPEAT, GX_REPEAT},  {GX_TF_CMPR, 24, 8, GX_CLAMP, GX_MIRROR},
    {0x7, 8, 8, GX_REPEAT, GX_REPEAT}, // a format no texture knows
};

std::vector<float> Coordinates()
{
    std::vector<float> coords;
    // The steps run from about -2.6 to 2.6, so repeating and mirroring cross more than two whole
    // textures on either side of zero.
    for (int i = -70; i <= 70; ++i)
        coords.push_back(float(i) * 0.0371f);
    const float inf = std::numeric_limits<float>::infinity();
    // 3.0e9f does not fit an int32_t even before it is scaled by the texture size, and 0.99999994f
    // is the largest float below 1, the last value before the wrap.
    for (float v : {std::nanf(""), inf, -inf, 3.0e9f, -3.0e9f, 1.0f, 0.0f, -0.0f, 0.99999994f})
        coords.push_back(v);
    return coords;
}

// Random texels for a case's texture.
std::vector<uint8_t> Image(const SamplerCase& c, uint32_t& seed)
{
    // The floor of 64 bytes keeps the image from being empty whatever size comes back for the
    // unknown format 0x7.
    std::vector<uint8_t> image(std::max<size_t>(64, gx::TexLevelSize(c.format, c.width, c.height)));
    for (uint8_t& b : image)
    {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of a generator that wraps at 2^32 repeat after short periods, so the top
        // byte is taken. From seed 7 the first state is 1025555898 and the first texel byte 61.
        // The caller's seed moves on, so each case gets other texels.
        b = uint8_t(seed >> 24);
    }
    return image;
}

TEST(GXTexSampler, LevelZeroReadersGiveWhatTheGeneralSamplerGives)
{
    const std::vector<float> coords = Coordinates();
    uint32_t seed = 7;
    for (const SamplerCase& c : kCases)
    {
        const std::vector<uint8_t> image = Image(c, seed);
        for (bool linear : {false, true})
        {
            const uint8_t filter = linear ? GX_LINEAR : GX_NEAR;
            gx::TexImage t;
            gx::TexImageInit(&t, image.data(), c.width, c.height, c.format, c.wrapS, c.wrapT, false, filter, filter,
                             0.0f, 0.0f, 0.0f);
            // TexSample is given no filter of its own and has only t to go by, so the flag passed
            // here must agree with the filter stored in t.
            const gx::TexLevelSampler read = gx::TexLevel0Sampler(t, linear);
            int mismatches = 0;
            for (float s : coords)
                for (float u : coords)
                {
                    int want[4], got[4];
                    gx::TexSample(t, s, u, 0.0f, want);
                    read(t, s, u, got);
                    const bool same = want[0] == got[0] && want[1] == got[1] && want[2] == got[2] &&
                                      want[3] == got[3];
                    // The count goes up on every mismatch, but only the first three are printed,
                    // as one broken reader could fail on thousands of pairs.
                    if (!same && mismatches++ < 3)
                        ADD_FAILURE() << "format " << int(c.format) << " " << c.width << "x" << c.height
                                      << (linear ? " bilinear" : " nearest") << " at (" << s << ", " << u
                                      << "): " << got[0] << " " << got[1] << " " << got[2] << " " << got[3]
                                      << ", want " << want[0] << " " << want[1] << " " << want[2] << " "
                                      << want[3];
                }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST(GXTexSampler, FourAtOnceReadersGiveWhatTheSingleReaderGives)
{
    const std::vector<float> coords = Coordinates();
    // 141 steps and 9 special values make 150 coordinates, so the loops below make 22500 calls for
    // each reader.
    const size_t n = coords.size();
    uint32_t seed = 11;
    for (const SamplerCase& c : kCases)
    {
        const std::vector<uint8_t> image = Image(c, seed);
        for (bool linear : {false, true})
            for (bool avx2 : {false, true})
            {
                // Running AVX2 instructions on a processor without them would end the whole test
                // program; there only the baseline reader is compared.
                if (avx2 && !gx::TexHasAvx2())
                    continue;
                const uint8_t filter = linear ? GX_LINEAR : GX_NEAR;
                gx::TexImage t;
                gx::TexImageInit(&t, image.data(), c.width, c.height, c.format, c.wrapS, c.wrapT, false, filter,
                                 filter, 0.0f, 0.0f, 0.0f);
                const gx::TexLevelSampler one = gx::TexLevel0Sampler(t, linear);
                const gx::TexLevelSampler4 four = gx::TexLevel0Sampler4(t, linear, avx2);
                int mismatches = 0;
                for (size_t i = 0; i < n; ++i)
                    for (size_t j = 0; j < n; ++j)
                    {
                        // Four unlike coordinates a call, each pair in lane 0 once.
                        const float s[4] = {coords[i], coords[j], coords[(i + 7) % n], coords[(i * 3 + j) % n]};
                        // Lane 1 holds lane 0's pair swapped, and the modulo keeps the shifted
                        // indices of lanes 2 and 3 inside the list.
                        const float u[4] = {coords[j], coords[i], coords[(j + 13) % n], coords[(j * 5 + i) % n]};
                        // The four-lane reader stores by component first and lane second, so one
                        // lane's texel is a column of this array, not a row.
                        int got[4][4];
                        four(t, s, u, got);
                        for (int lane = 0; lane < 4; ++lane)
                        {
                            int want[4];
                            one(t, s[lane], u[lane], want);
                            const bool same = want[0] == got[0][lane] && want[1] == got[1][lane] &&
                                              want[2] == got[2][lane] && want[3] == got[3][lane];
                            if (!same && mismatches++ < 3)
                                ADD_FAILURE() << "format " << int(c.format) << " " << c.width << "x" << c.height
                                              << (linear ? " bilinear" : " nearest") << (avx2 ? " avx2" : "")
                                              << " lane " << lane << " at (" << s[lane] << ", " << u[lane]
                                              << "): " << got[0][lane] << " " << got[1][lane] << " "
                                              << got[2][lane] << " " << got[3][lane] << ", want " << want[0] << " "
                                              << want[1] << " " << want[2] << " " << want[3];
                        }
                    }
                EXPECT_EQ(mismatches, 0);
            }
    }
}
} // namespace
