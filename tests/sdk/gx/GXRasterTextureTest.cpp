// Texturing in the rasteriser: every format at chosen texels, compressed
// blocks against libsquish, wrap modes past 1, the level a minified quad
// samples, and perspective-correct coordinates on a receding floor.
#include "tests/sdk/gx/GXRasterFixture.h"

#include "sdk/gx/GXBytes.h"

#include <squish.h>

#include <cmath>
#include <functional>

namespace
{
using TextureTest = RasterFixture;

// Widens a 3-bit value to 8 bits by repeating its bits, so 0 gives 0 and 7 gives 255. For 5
// (binary 101) the parts are 160, 20 and 2, together 182. E4, E5 and E6 do the same for wider
// fields, and the tests compare with no tolerance, so plain scaling with other rounding would not
// do here.
int E3(int v) { return (v << 5) | (v << 2) | (v >> 1); }
// Multiplying by 17 repeats the nibble: 0xA becomes 0xAA.
int E4(int v) { return v * 17; }
int E5(int v) { return (v << 3) | (v >> 2); }
int E6(int v) { return (v << 2) | (v >> 4); }

// An expected texel in 0-255 per channel.
struct Rgba
{
    int r, g, b, a;
};

// Binds image as map 0 (nearest, clamped) and draws it one texel a pixel at
// (x0, 0); then again at (x0, h + 2) with the texture's alpha as colour.
void DrawTexture(const void* image, int w, int h, GXTexFmt format, int x0)
{
    // The object refers to the caller's image, which must stay alive until both rectangles are
    // drawn.
    GXTexObj obj;
    GXInitTexObj(&obj, image, uint16_t(w), uint16_t(h), format, GX_CLAMP, GX_CLAMP, false);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    RasterFixture::TextureStage();
    RasterFixture::Rect(float(x0), 0, float(x0 + w), float(h), 0, 0xFFFFFFFFu);
    // With the other three inputs zero, the stage's colour is the texture's alpha alone. This
    // input stays set on return, which is why the stage is set up afresh before the first
    // rectangle of the next call.
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXA);
    RasterFixture::Rect(float(x0), float(h + 2), float(x0 + w), float(2 * h + 2), 0, 0xFFFFFFFFu);
}

// Checks a texel in both rectangles left by DrawTexture. Here px and py are frame buffer pixels,
// which equal texel coordinates because the callers draw at x0 = 0, and h must be the height that
// was drawn.
void ExpectTexel(int px, int py, int h, const Rgba& e, int tolerance, const char* what)
{
    const GXColor c = RasterFixture::Pixel(uint32_t(px), uint32_t(py));
    // The alpha copy is grey, so its red channel is enough. With h = 10, the alpha of texel (3, 4)
    // is read at (3, 16).
    const GXColor a = RasterFixture::Pixel(uint32_t(px), uint32_t(py + h + 2));
    EXPECT_NEAR(c.r, e.r, tolerance) << what << " at " << px << ", " << py;
    EXPECT_NEAR(c.g, e.g, tolerance) << what << " at " << px << ", " << py;
    EXPECT_NEAR(c.b, e.b, tolerance) << what << " at " << px << ", " << py;
    EXPECT_NEAR(a.r, e.a, tolerance) << what << " alpha at " << px << ", " << py;
}

TEST_F(TextureTest, EveryFormatReadsItsTexelsFromTheTileLayout)
{
    using Writer = std::function<void(int, int, uint8_t*, int)>;
    // The writer stores texel (x, y) into its tile, given the tile's first byte and the texel's
    // index within the tile; the other function gives the same texel as it should be sampled. The
    // two must be changed together.
    struct Row
    {
        const char* name;
        GXTexFmt format;
        int tileW, tileH, bits;
        Writer write;
        std::function<Rgba(int, int)> expected;
    };
    const int w = 12, h = 10; // not whole tiles: the image is padded
    // The patterns fit their fields at this size: in RGB565, x * 2 reaches 22 of 31, y * 6 reaches
    // 54 of 63 and x + y reaches 20 of 31. A larger image can overflow them, as x * 20 does from x
    // = 13. I8 wraps at 256 on purpose, so its expected value is masked.
    const Row rows[] = {
        {"I4", GX_TF_I4, 8, 8, 4,
         [](int x, int y, uint8_t* t, int in) { t[in / 2] |= uint8_t(((x + 3 * y) & 15) << (in & 1 ? 0 : 4)); },
         [](int x, int y) { const int i = E4((x + 3 * y) & 15); return Rgba{i, i, i, i}; }},
        {"I8", GX_TF_I8, 8, 4, 8, [](int x, int y, uint8_t* t, int in) { t[in] = uint8_t(x * 29 + y * 7); },
         [](int x, int y) { const int i = (x * 29 + y * 7) & 255; return Rgba{i, i, i, i}; }},
        {"IA4", GX_TF_IA4, 8, 4, 8,
         [](int x, int y, uint8_t* t, int in) { t[in] = uint8_t((((3 * x + y) & 15) << 4) | ((x + y) & 15)); },
         [](int x, int y) { const int i = E4((x + y) & 15); return Rgba{i, i, i, E4((3 * x + y) & 15)}; }},
        {"IA8", GX_TF_IA8, 4, 4, 16,
         [](int x, int y, uint8_t* t, int in) {
             t[in * 2] = uint8_t(x * 20);
             t[in * 2 + 1] = uint8_t(y * 25 + 7);
         },
         [](int x, int y) { return Rgba{y * 25 + 7, y * 25 + 7, y * 25 + 7, x * 20}; }},
        {"RGB565", GX_TF_RGB565, 4, 4, 16,
         [](int x, int y, uint8_t* t, int in) { gx::StoreBE16(t + in * 2, uint16_t((x * 2 << 11) | (y * 6 << 5) | (x + y))); },
         [](int x, int y) { return Rgba{E5(x * 2), E6(y * 6), E5(x + y), 255}; }},
        {"RGB5A3", GX_TF_RGB5A3, 4, 4, 16,
         [](int x, int y, uint8_t* t, int in) {
             // Even columns set the top bit, giving opaque 5-bit colours; odd columns leave it
             // clear, giving 3 bits of alpha and 4-bit colours. Texel (3, 2) is stored as 0x232C
             // and should read as 51, 34, 204 with alpha 73.
             const int v = x % 2 == 0 ? 0x8000 | (x * 2 << 10) | (y * 3 << 5) | (x + y)
                                      : ((y & 7) << 12) | (x << 8) | (y << 4) | (15 - x);
             gx::StoreBE16(t + in * 2, uint16_t(v));
         },
         [](int x, int y) {
             return x % 2 == 0 ? Rgba{E5(x * 2), E5(y * 3), E5(x + y), 255} : Rgba{E4(x), E4(y), E4(15 - x), E3(y & 7)};
         }},
        {"RGBA8", GX_TF_RGBA8, 4, 4, 32,
         [](int x, int y, uint8_t* t, int in) {
             // A tile holds 32 bytes of alpha and red pairs, then 32 bytes of green and blue
             // pairs. Texel 5 of a tile uses bytes 10, 11, 42 and 43.
             t[in * 2] = uint8_t(x * 20);
             t[in * 2 + 1] = uint8_t(y * 25);
             t[32 + in * 2] = uint8_t(x * 16 + y);
             t[32 + in * 2 + 1] = uint8_t(255 - x * y);
         },
         [](int x, int y) { return Rgba{y * 25, x * 16 + y, 255 - x * y, x * 20}; }},
    };
    for (const Row& row : rows)
    {
        // Without the clear, pixels left by the previous format could hide a draw that wrote
        // nothing.
        ClearEfb(0x000000FFu);
        const std::vector<uint8_t> image = TiledImage(w, h, row.tileW, row.tileH, row.bits, row.write);
        DrawTexture(image.data(), w, h, row.format, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ExpectTexel(x, y, h, row.expected(x, y), 0, row.name);
    }
    EXPECT_EQ(GXHostGetStats().unsupported, 0u);
}

TEST_F(TextureTest, CompressedBlocksDecodeAsLibsquishDoes)
{
    // A noisy 16 x 16 image compressed by libsquish (its blocks hold colours
    // little-endian and the first texel in each index byte's low bits),
    // rearranged into 8 x 8 tiles of four blocks with big-endian colours
    // and the first texel in the top bits.
    const int w = 16, h = 16;
    std::vector<uint8_t> rgba(size_t(w * h * 4));
    // A fixed seed gives the same image on each run; the unsigned arithmetic wraps harmlessly.
    uint32_t seed = 12345;
    for (size_t i = 0; i < rgba.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        // Half-range noise plus a ramp across the columns: at most 127 + 15 * 8 = 247, so the byte
        // does not overflow. Alpha stays opaque.
        rgba[i] = (i % 4 == 3) ? 255 : uint8_t((seed >> 24) / 2 + (i / 4 % w) * 8);
    }
    std::vector<uint8_t> blocks(size_t(squish::GetStorageRequirements(w, h, squish::kDxt1)));
    squish::CompressImage(rgba.data(), w, h, blocks.data(), squish::kDxt1);
    std::vector<uint8_t> reference(rgba.size());
    // The compression loses detail, so the expected pixels are libsquish's own decoding of the
    // blocks and not the source image.
    squish::DecompressImage(reference.data(), w, h, blocks.data(), squish::kDxt1);

    std::vector<uint8_t> cmpr(blocks.size());
    const int blocksX = w / 4;
    for (int by = 0; by < h / 4; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* in = blocks.data() + (by * blocksX + bx) * 8;
            // Block (3, 2) shows the mapping: it is read from byte 88, belongs to tile 3 and is
            // written at 3 * 32 + 8 = 104. This needs a width and height that are multiples of 8.
            const int tile = (by / 2) * (w / 8) + bx / 2;
            uint8_t* out = cmpr.data() + tile * 32 + ((by % 2) * 2 + bx % 2) * 8;
            // Only the bytes within each colour are swapped. The two colours keep their order,
            // because which is greater selects between the four-colour and three-colour forms of
            // the block.
            out[0] = in[1];
            out[1] = in[0];
            out[2] = in[3];
            out[3] = in[2];
            for (int r = 0; r < 4; ++r)
            {
                uint8_t b = 0;
                // Moves the 2-bit index of texel t from bit 2t to bit 6 - 2t, reversing the row:
                // 0xE4 becomes 0x1B.
                for (int t = 0; t < 4; ++t)
                    b = uint8_t(b | (((in[4 + r] >> (2 * t)) & 3) << (6 - 2 * t)));
                out[4 + r] = b;
            }
        }
    DrawTexture(cmpr.data(), w, h, GX_TF_CMPR, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint8_t* e = reference.data() + (y * w + x) * 4;
            // One step of tolerance leaves room for different rounding of the interpolated
            // colours.
            ExpectTexel(x, y, h, Rgba{e[0], e[1], e[2], e[3]}, 1, "CMPR");
        }
}

// A 2 x 2 RGB565 image: red, green / blue, white.
const std::vector<uint8_t>& Checker2x2()
{
    // Being static, the image outlives the texture objects that point to it.
    static const std::vector<uint8_t> image = TiledImage(2, 2, 4, 4, 16, [](int x, int y, uint8_t* t, int in) {
        static const uint16_t texels[2][2] = {{0xF800, 0x07E0}, {0x001F, 0xFFFF}};
        gx::StoreBE16(t + in * 2, texels[y][x]);
    });
    return image;
}

TEST_F(TextureTest, WrapModesPastOne)
{
    // Coordinates 0-2 over 8 pixels: texel index floor((x + 0.5) / 2).
    struct Row
    {
        GXTexWrapMode mode;
        uint32_t at4, at6; // texel indices 2 and 3 along s
    };
    // Index 2 repeats to 0 (red) but mirrors or clamps to 1 (green); index 3 repeats to 1, mirrors
    // to 0 and clamps to 1.
    const Row rows[] = {
        {GX_REPEAT, 0xFF0000, 0x00FF00},
        {GX_MIRROR, 0x00FF00, 0xFF0000},
        {GX_CLAMP, 0x00FF00, 0x00FF00},
    };
    for (const Row& row : rows)
    {
        GXTexObj obj;
        GXInitTexObj(&obj, Checker2x2().data(), 2, 2, GX_TF_RGB565, row.mode, row.mode, false);
        GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);
        GXLoadTexObj(&obj, GX_TEXMAP0);
        TextureStage();
        Rect(0, 0, 8, 8, 0, 0xFFFFFFFFu, 0, 0, 2, 2);
        EXPECT_EQ(Rgb(0, 0), 0xFF0000u) << int(row.mode);
        EXPECT_EQ(Rgb(2, 0), 0x00FF00u) << int(row.mode);
        EXPECT_EQ(Rgb(4, 0), row.at4) << int(row.mode);
        EXPECT_EQ(Rgb(6, 0), row.at6) << int(row.mode);
        EXPECT_EQ(Rgb(0, 2), 0x0000FFu) << int(row.mode);
    }
}

TEST_F(TextureTest, MinifiedQuadSamplesItsSmallerLevel)
{
    // Levels 8 x 8 red, 4 x 4 green, 2 x 2 blue, 1 x 1 white, each padded to
    // whole 4 x 4 tiles and stored one after another.
    const uint16_t colors[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::vector<uint8_t> image;
    for (int level = 0; level < 4; ++level)
    {
        // The padded levels take 128, 32, 32 and 32 bytes, so they start at 0, 128, 160 and 192.
        const int size = 8 >> level;
        const std::vector<uint8_t> l = TiledImage(size, size, 4, 4, 16, [&](int, int, uint8_t* t, int in) {
            gx::StoreBE16(t + in * 2, colors[level]);
        });
        image.insert(image.end(), l.begin(), l.end());
    }
    struct Row
    {
        float size; // pixels the quad covers
        GXTexFilter filter;
        int r, g, b;
    };
    // The level is log2(8 / size), held to 0-3: size 2 gives level 2, and size 16 gives -1, held
    // at 0. Each level has a single colour, so linear filtering within one changes nothing. In the
    // last row, 255 * 0.585 = 149 red and 255 * 0.415 = 106 green.
    const Row rows[] = {
        {16, GX_NEAR_MIP_NEAR, 255, 0, 0}, // magnified: level 0
        {8, GX_NEAR_MIP_NEAR, 255, 0, 0},
        {4, GX_NEAR_MIP_NEAR, 0, 255, 0},
        {2, GX_LIN_MIP_NEAR, 0, 0, 255},
        {1, GX_NEAR_MIP_NEAR, 255, 255, 255},
        // log2(8 / 6) = 0.415 of the way from level 0 to level 1.
        {6, GX_NEAR_MIP_LIN, 149, 106, 0},
    };
    float x = 0;
    for (const Row& row : rows)
    {
        GXTexObj obj;
        GXInitTexObj(&obj, image.data(), 8, 8, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, true);
        GXInitTexObjLOD(&obj, row.filter, GX_NEAR, 0, 3, 0, false, false, GX_ANISO_1);
        GXLoadTexObj(&obj, GX_TEXMAP0);
        TextureStage();
        Rect(x, 0, x + row.size, row.size, 0, 0xFFFFFFFFu);
        const GXColor c = Pixel(uint32_t(x), 0);
        EXPECT_NEAR(c.r, row.r, 3) << row.size;
        EXPECT_NEAR(c.g, row.g, 3) << row.size;
        EXPECT_NEAR(c.b, row.b, 3) << row.size;
        // The step exceeds the widest quad, 16 pixels, so no quad covers another's sample.
        x += 20;
    }
}

TEST_F(TextureTest, RecedingCheckeredFloorIsPerspectiveCorrect)
{
    // Camera at the origin looking down -z; a floor at y = -1 from z = -1 to
    // -41 with a 2 x 2 checker repeated every 4 units.
    Mtx44 m;
    C_MTXFrustum(m, 0.75f, -0.75f, -1.0f, 1.0f, 1.0f, 100.0f);
    GXSetProjection(m, GX_PERSPECTIVE);
    alignas(32) static uint8_t image[32];
    const std::vector<uint8_t> checker =
        TiledImage(2, 2, 8, 4, 8, [](int x, int y, uint8_t* t, int in) { t[in] = (x + y) % 2 ? 255 : 0; });
    std::memcpy(image, checker.data(), checker.size());
    GXTexObj obj;
    GXInitTexObj(&obj, image, 2, 2, GX_TF_I8, GX_REPEAT, GX_REPEAT, false);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    TextureStage();
    // Position, then s and t. Ten repeats over 40 units make a texel 2 units wide in both
    // directions.
    const float corners[4][5] = {
        {-20, -1, -1, 0, 0}, {20, -1, -1, 10, 0}, {20, -1, -41, 10, 10}, {-20, -1, -41, 0, 10}};
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    for (const auto& c : corners)
    {
        GXPosition3f32(c[0], c[1], c[2]);
        GXColor1u32(0xFFFFFFFFu);
        GXTexCoord2f32(c[3], c[4]);
    }
    GXEnd();

    int checked = 0;
    for (int py = 250; py < 480; py += 3)
        for (int px = 0; px < 640; px += 7)
        {
            const double nx = (px + 0.5) / 320.0 - 1.0;
            const double ny = 1.0 - (py + 0.5) / 240.0;
            // At pixel (420, 400), ny is -0.669 and the depth 1.994; nx is 0.314, so ex is 0.626.
            // That gives s = 10.31 and t = 0.50, texel (10, 0), whose even sum means black.
            const double depth = 1.0 / (-ny * 0.75); // -z where the ray meets y = -1
            const double ex = nx * depth;
            // Keeps the samples away from the edges of the floor.
            if (depth < 1.5 || depth > 40.0 || std::fabs(ex) > 19.0)
                continue;
            const double s = (ex + 20.0) / 4.0 * 2.0, t = (depth - 1.0) / 4.0 * 2.0; // in texels
            const double fs = s - std::floor(s), ft = t - std::floor(t);
            // Close to a texel border, a small rounding difference could pick the neighbour, so
            // those samples are skipped.
            if (fs < 0.1 || fs > 0.9 || ft < 0.1 || ft > 0.9)
                continue;
            const bool white = (int(std::floor(s)) + int(std::floor(t))) % 2 != 0;
            ASSERT_EQ(Rgb(uint32_t(px), uint32_t(py)), white ? 0xFFFFFFu : 0u) << px << ", " << py;
            ++checked;
        }
    // Makes sure the skips above have not left the comparison with too few samples to mean
    // anything.
    EXPECT_GT(checked, 1000);
}
} // namespace
