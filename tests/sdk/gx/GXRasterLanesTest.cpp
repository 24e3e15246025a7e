// Triangles are shaded four pixels of a row at a time, with AVX2
// instructions where the processor has them. With the baseline instructions
// forced, every state must draw the very same colour and depth everywhere
// in the buffer: runs of one to many pixels (the last group of a run only
// partly inside), the buffer's last column and row, every filter and wrap,
// levels of detail, several stages, the pixel tests, fog, the blends and
// the pixel formats.
#include "sdk/gx/GXRaster.h"
#include "tests/sdk/gx/GXRasterFixture.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace
{
using RasterLanesTest = RasterFixture;

constexpr uint32_t kWidth = 640, kRows = 528;

struct LanesTextures
{
    std::vector<uint8_t> rgba8, rgb565, unknown;
    GXTexObj mirrored{}, nearest{}, mip{}, magenta{};

    LanesTextures() : unknown(256, 0x5A)
    {
        for (int w = 32; w >= 1; w /= 2)
        {
            const auto level = TiledImage(w, w, 4, 4, 32, [w](int x, int y, uint8_t* tile, int in) {
                tile[in * 2] = uint8_t(40 + (x * 11 + y * 5) % 210);
                tile[in * 2 + 1] = uint8_t(x * 255 / w);
                tile[32 + in * 2] = uint8_t(y * 255 / w);
                tile[32 + in * 2 + 1] = uint8_t(((x ^ y) & 1) ? 240 : 10 + w);
            });
            rgba8.insert(rgba8.end(), level.begin(), level.end());
        }
        rgb565 = TiledImage(16, 16, 4, 4, 16, [](int x, int y, uint8_t* tile, int in) {
            const uint16_t v = uint16_t(((x * 2) << 11) | ((y * 4) << 5) | ((x * 3 + y) & 31));
            tile[in * 2] = uint8_t(v >> 8);
            tile[in * 2 + 1] = uint8_t(v);
        });
        GXInitTexObj(&mirrored, rgba8.data(), 32, 32, GX_TF_RGBA8, GX_MIRROR, GX_CLAMP, false);
        GXInitTexObjLOD(&mirrored, GX_LINEAR, GX_LINEAR, 0, 0, 0, false, false, GX_ANISO_1);
        GXInitTexObj(&nearest, rgb565.data(), 16, 16, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, false);
        GXInitTexObjLOD(&nearest, GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);
        GXInitTexObj(&mip, rgba8.data(), 32, 32, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, true);
        GXInitTexObjLOD(&mip, GX_LIN_MIP_LIN, GX_LINEAR, 0, 5, 0.5f, false, false, GX_ANISO_1);
        GXInitTexObj(&magenta, unknown.data(), 8, 8, GXTexFmt(0x7), GX_REPEAT, GX_REPEAT, false);
        GXInitTexObjLOD(&magenta, GX_LINEAR, GX_LINEAR, 0, 0, 0, false, false, GX_ANISO_1);
    }
};

// Triangles of many widths over the whole buffer, down to the last row and
// column, with a blended quad across them.
void LanesScene()
{
    using F = RasterFixture;
    F::Draw(GX_TRIANGLES, {{5.2f, 3.1f, 0.5f, 0xFF2040C0u, 0.0f, 0.0f},
                           {260.7f, 40.4f, 0.3f, 0x20FF6080u, 6.5f, 0.2f},
                           {60.2f, 300.9f, 0.7f, 0x4060FFFFu, 0.3f, 5.1f},
                           // slivers: runs of one to three pixels
                           {300.0f, 10.0f, 0.2f, 0xC0C0C040u, -1.0f, -1.0f},
                           {302.5f, 10.0f, 0.6f, 0x102030F0u, 1.0f, 2.0f},
                           {301.0f, 200.0f, 0.4f, 0xF0E0D010u, 0.5f, 0.25f},
                           // the last columns and rows of the buffer
                           {600.3f, 470.2f, 0.1f, 0x80FF40A0u, 0.0f, 0.0f},
                           {640.0f, 450.0f, 0.9f, 0x40A0FF60u, 3.0f, 0.5f},
                           {637.0f, 528.0f, 0.5f, 0xFFFFFFFFu, 0.7f, 4.0f},
                           // minified: many texels a pixel
                           {350.0f, 60.0f, 0.1f, 0xFFFFFFFFu, 0.0f, 0.0f},
                           {500.0f, 90.0f, 0.9f, 0x808080FFu, 40.0f, 0.0f},
                           {380.0f, 260.0f, 0.3f, 0x40C08080u, 0.0f, 30.0f}});
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    F::Rect(20.5f, 30.0f, 633.0f, 520.0f, 0.45f, 0x8040C070u, 0.1f, 0.1f, 3.9f, 2.3f);
}

std::vector<uint32_t> Buffer()
{
    std::vector<uint32_t> out;
    out.reserve(size_t(kWidth) * kRows * 2);
    for (uint32_t y = 0; y < kRows; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
        {
            GXColor c{};
            uint32_t z = 0;
            GXHostPeekEfb(x, y, &c, &z); // rows past a 16-bit format's height read as 0
            out.push_back((uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8) | c.a);
            out.push_back(z);
        }
    return out;
}

// One stage combining texture map 0 (the given texture) with the vertex
// colour in one of the standard ways.
void OneTexturedStage(const GXTexObj* obj, GXTevMode mode)
{
    GXLoadTexObj(obj, GX_TEXMAP0);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, mode);
}

struct LanesState
{
    const char* name;
    void (*set)(const LanesTextures& tex);
};

const LanesState kStates[] = {
    {"vertex colours", [](const LanesTextures&) {}},
    {"bilinear, mirror and clamp", [](const LanesTextures& tex) { OneTexturedStage(&tex.mirrored, GX_MODULATE); }},
    {"nearest, repeat", [](const LanesTextures& tex) { OneTexturedStage(&tex.nearest, GX_REPLACE); }},
    {"trilinear levels", [](const LanesTextures& tex) { OneTexturedStage(&tex.mip, GX_MODULATE); }},
    {"unknown texture format", [](const LanesTextures& tex) { OneTexturedStage(&tex.magenta, GX_DECAL); }},
    {"two stages, unclamped, scaled and halved",
     [](const LanesTextures& tex) {
         GXSetNumTevStages(2);
         GXLoadTexObj(&tex.mirrored, GX_TEXMAP0);
         GXLoadTexObj(&tex.nearest, GX_TEXMAP1);
         GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
         GXSetTevColorS10(GX_TEVREG0, GXColorS10{-300, 512, 40, 700});
         GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_C0, GX_CC_TEXC, GX_CC_RASA, GX_CC_RASC);
         GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_A0, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
         GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_SUB, GX_TB_ADDHALF, GX_CS_SCALE_4, false, GX_TEVREG1);
         GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_SUBHALF, GX_CS_DIVIDE_2, false, GX_TEVREG1);
         GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR0A0);
         GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_C1, GX_CC_TEXC, GX_CC_HALF, GX_CC_A1);
         GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_A1, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
         GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_DIVIDE_2, true, GX_TEVPREV);
         GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_SUB, GX_TB_ADDHALF, GX_CS_SCALE_2, true, GX_TEVPREV);
     }},
    {"alpha compare after texturing, depth less",
     [](const LanesTextures& tex) {
         OneTexturedStage(&tex.mirrored, GX_MODULATE);
         GXSetZMode(true, GX_LESS, true);
         GXSetZCompLoc(false);
         GXSetAlphaCompare(GX_GEQUAL, 60, GX_AOP_XOR, GX_LESS, 200);
     }},
    {"depth not equal without update",
     [](const LanesTextures&) {
         GXSetZMode(true, GX_NEQUAL, false);
         GXSetAlphaCompare(GX_GREATER, 100, GX_AOP_OR, GX_EQUAL, 16);
     }},
    {"linear fog",
     [](const LanesTextures& tex) {
         OneTexturedStage(&tex.nearest, GX_MODULATE);
         GXSetFog(GX_FOG_LIN, 0.2f, 0.8f, 0.1f, 1.0f, GXColor{90, 180, 30, 255});
     }},
    {"destination alpha and colour factors, 6-bit format",
     [](const LanesTextures& tex) {
         GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
         OneTexturedStage(&tex.mirrored, GX_MODULATE);
         GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTALPHA, GX_BL_SRCCLR, GX_LO_NOOP);
     }},
    {"subtract blend, 565 with 16-bit depth, colour masked",
     [](const LanesTextures&) {
         GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR);
         GXSetZMode(true, GX_LESS, true);
         GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
         GXSetColorUpdate(false);
     }},
};

// The whole buffer as the viewport (scenes reach its last row and column),
// depth compared less-equal, then the state.
void BeginState(const LanesState& state, const LanesTextures& tex)
{
    GXSetViewport(0, 0, float(kWidth), float(kRows), 0, 1);
    GXSetScissor(0, 0, kWidth, kRows);
    Mtx44 m;
    C_MTXOrtho(m, 0.0f, float(kRows), 0.0f, float(kWidth), 0.0f, 1.0f);
    GXSetProjection(m, GX_ORTHOGRAPHIC);
    GXSetZMode(true, GX_LEQUAL, true);
    state.set(tex);
}

// Puts the default back whatever a test does.
struct DefaultInstructions
{
    ~DefaultInstructions() { gx::RasterAllowAvx2(true); }
};

TEST_F(RasterLanesTest, BaselineInstructionsDrawWhatAvx2Draws)
{
    const DefaultInstructions restore;
    const LanesTextures tex;
    for (const LanesState& state : kStates)
    {
        std::vector<uint32_t> frames[2];
        for (bool avx2 : {false, true})
        {
            TearDown();
            SetUp();
            gx::RasterAllowAvx2(avx2);
            BeginState(state, tex);
            LanesScene();
            GXFlush();
            EXPECT_EQ(gx::RasterUsesAvx2(), avx2 && gx::TexHasAvx2()) << state.name;
            frames[avx2] = Buffer();
        }
        size_t differing = 0, first = 0, drawn = 0;
        for (size_t i = frames[0].size(); i-- > 0;)
        {
            drawn += frames[0][i] != frames[0][i % 2] ? 1 : 0; // pixel 0, 0 keeps the clear
            if (frames[0][i] != frames[1][i])
            {
                ++differing;
                first = i;
            }
        }
        EXPECT_GT(drawn, 50000u) << state.name;
        EXPECT_EQ(differing, 0u) << state.name << ": first at x " << first / 2 % kWidth << ", y "
                                 << first / 2 / kWidth;
    }
}

// Lines and points go through the same four-pixel steps, one pixel a step:
// their pixels are pinned as digests recorded before they did.
void LinesAndPoints()
{
    using F = RasterFixture;
    F::Draw(GX_LINES, {{3.2f, 5.7f, 0.5f, 0xFF2040C0u, 0.0f, 0.0f},
                       {630.6f, 470.1f, 0.2f, 0x20FF6080u, 7.5f, 3.2f},
                       {-40.0f, 300.0f, 0.3f, 0x4060FFFFu, -2.0f, 1.0f},
                       {700.0f, 250.0f, 0.6f, 0xC0C0C040u, 9.0f, 0.5f},
                       {100.0f, 10.0f, 0.1f, 0x80808080u, 0.25f, 0.25f},
                       {100.0f, 10.0f, 0.9f, 0x80808080u, 0.25f, 0.25f}});
    F::Draw(GX_LINESTRIP, {{20.0f, 400.0f, 0.4f, 0xF0E0D010u, 0.0f, 0.0f},
                           {320.0f, 20.0f, 0.8f, 0x102030F0u, 5.0f, 1.0f},
                           {639.5f, 527.5f, 0.0f, 0xFFFFFFFFu, 1.0f, 6.0f}});
    F::Draw(GX_POINTS, {{5.5f, 5.5f, 0.3f, 0xFF0000FFu, 0.3f, 0.7f},
                        {639.2f, 527.9f, 0.6f, 0x00FF00FFu, 0.9f, 0.1f},
                        {320.0f, 240.0f, 1.0f, 0x0000FF80u, 2.5f, 2.5f},
                        {-3.0f, 20.0f, 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f}});
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    F::Draw(GX_LINES, {{0.0f, 240.5f, 0.05f, 0x8040C070u, 0.0f, 0.0f},
                       {640.0f, 240.5f, 0.05f, 0x40C08090u, 4.0f, 0.0f}});
}

uint64_t BufferDigest()
{
    uint64_t h = 1469598103934665603ull;
    for (uint32_t v : Buffer())
        for (int i = 0; i < 4; ++i)
        {
            h ^= (v >> (8 * i)) & 255;
            h *= 1099511628211ull;
        }
    return h;
}

TEST_F(RasterLanesTest, LinesAndPointsStayAsTheyWere)
{
    const LanesTextures tex;
    // One a state of kStates, in its order.
    const uint64_t digests[] = {
        0xCFD4D26CC3352D56ull, 0x55B660F9F6447077ull, 0x9458D2559E0D4D3Aull, 0x497DF927AC268E4Aull,
        0x4ED9FFB4357F84C5ull, 0xF13E3933C3DDA1A6ull, 0xA364D5138C667D6Eull, 0xFC47D35660A92FC6ull,
        0xA982D6E38252C67Eull, 0x0FFA56FFBF795878ull, 0x5768734714CDF1B5ull,
    };
    static_assert(std::size(digests) == std::size(kStates));
    // GX_RECORD_DIGESTS=1 prints the digests instead (after a deliberate change of the pixels).
    const bool record = std::getenv("GX_RECORD_DIGESTS") != nullptr;
    for (size_t i = 0; i < std::size(kStates); ++i)
    {
        TearDown();
        SetUp();
        BeginState(kStates[i], tex);
        LinesAndPoints();
        GXFlush();
        const uint64_t digest = BufferDigest();
        if (record)
            std::printf("%s: 0x%016llXull\n", kStates[i].name, static_cast<unsigned long long>(digest));
        else
            EXPECT_EQ(digest, digests[i]) << kStates[i].name;
    }
}
} // namespace
