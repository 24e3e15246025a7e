// The rasteriser: coverage and the top-left rule, depth and alpha tests,
// blending, update masks, clipping, colour channels, fog, indexed arrays,
// copies, what it counts as unsupported, and that off it draws nothing.
#include "tests/sdk/gx/GXRasterFixture.h"

#include "sdk/gx/GXBytes.h"

#include <cmath>
#include <set>

namespace
{
using RasterTest = RasterFixture;

constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
constexpr uint32_t kBlue = 0x0000FFFFu;

int CountPixels(uint32_t rgb)
{
    int n = 0;
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x)
            n += RasterFixture::Rgb(x, y) == rgb;
    return n;
}

TEST_F(RasterTest, TriangleCoversThePixelCentresInsideIt)
{
    // Legs of 40 pixels from (10, 10): centres with x, y >= 10 and
    // x + y + 1 < 60 (the slanted edge is a right edge and excluded).
    Draw(GX_TRIANGLES, {{10, 10, 0, kRed, 0, 0}, {50, 10, 0, kRed, 0, 0}, {10, 50, 0, kRed, 0, 0}});
    EXPECT_EQ(GXHostGetStats().pixelsWritten, 780u);
    EXPECT_EQ(CountPixels(0xFF0000), 780);
    EXPECT_EQ(Rgb(10, 10), 0xFF0000u);
    EXPECT_EQ(Rgb(48, 10), 0xFF0000u);
    EXPECT_EQ(Rgb(10, 48), 0xFF0000u);
    EXPECT_EQ(Rgb(9, 20), 0u);
    EXPECT_EQ(Rgb(20, 9), 0u);
    EXPECT_EQ(Rgb(30, 30), 0u) << "x + y + 1 = 61 lies outside";
    EXPECT_EQ(Rgb(29, 29), 0xFF0000u);
}

TEST_F(RasterTest, TrianglesSharingEdgesWriteEachPixelOnce)
{
    // A fan of four triangles around an off-centre point, added on black:
    // every pixel of the rectangle gets exactly one contribution.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
    const uint32_t c = 0x640000FFu;
    const RasterVertex centre{37.3f, 21.7f, 0, c, 0, 0};
    const RasterVertex corners[4] = {{10, 10, 0, c, 0, 0}, {60, 10, 0, c, 0, 0}, {60, 40, 0, c, 0, 0}, {10, 40, 0, c, 0, 0}};
    for (int i = 0; i < 4; ++i)
        Draw(GX_TRIANGLES, {centre, corners[i], corners[(i + 1) % 4]});
    // And two more sharing the rectangle's diagonal, which runs through
    // pixel centres.
    Draw(GX_TRIANGLES, {{100, 10, 0, c, 0, 0}, {150, 10, 0, c, 0, 0}, {150, 40, 0, c, 0, 0}});
    Draw(GX_TRIANGLES, {{100, 10, 0, c, 0, 0}, {150, 40, 0, c, 0, 0}, {100, 40, 0, c, 0, 0}});
    for (uint32_t y = 0; y < 60; ++y)
        for (uint32_t x = 0; x < 170; ++x)
        {
            const bool inside = y >= 10 && y < 40 && ((x >= 10 && x < 60) || (x >= 100 && x < 150));
            ASSERT_EQ(Rgb(x, y), inside ? 0x640000u : 0u) << x << ", " << y;
        }
}

TEST_F(RasterTest, NearerQuadWinsInEitherOrderAndUpdateOffLetsALaterQuadPass)
{
    struct Row
    {
        bool nearFirst;
        bool update;
        uint32_t expected;
    };
    const Row rows[] = {
        {true, true, 0xFF0000},  // near red, then far green: red stays
        {false, true, 0xFF0000}, // far green, then near red
        {true, false, 0x00FF00}, // no depth kept: the far quad drawn later passes
    };
    for (const Row& row : rows)
    {
        ClearEfb(0x000000FFu);
        GXSetZMode(true, GX_LEQUAL, row.update);
        if (row.nearFirst)
        {
            Rect(10, 10, 50, 50, 0.25f, kRed);
            Rect(30, 30, 70, 70, 0.75f, kGreen);
        }
        else
        {
            Rect(30, 30, 70, 70, 0.75f, kGreen);
            Rect(10, 10, 50, 50, 0.25f, kRed);
        }
        EXPECT_EQ(Rgb(40, 40), row.expected) << row.nearFirst << row.update;
        EXPECT_EQ(Rgb(20, 20), 0xFF0000u);
        EXPECT_EQ(Rgb(60, 60), 0x00FF00u);
    }
    // Depth as the viewport maps it: 0.25 of the 24-bit range.
    ClearEfb(0x000000FFu);
    GXSetZMode(true, GX_LEQUAL, true);
    Rect(0, 0, 4, 4, 0.25f, kRed);
    EXPECT_NEAR(double(Depth(1, 1)), 0.25 * 0xFFFFFF, 2.0);
}

TEST_F(RasterTest, AlphaTestKeepsDepthWhenComparedAfterTexturingAndWritesItBefore)
{
    // Left texel transparent, right texel opaque.
    alignas(32) uint8_t image[64] = {};
    const auto tex = TiledImage(2, 1, 4, 4, 32, [](int x, int, uint8_t* tile, int in) {
        tile[in * 2] = x == 0 ? 0 : 255; // alpha
        tile[in * 2 + 1] = 255;          // red
        tile[32 + in * 2] = 255;         // green
        tile[32 + in * 2 + 1] = 255;     // blue
    });
    std::memcpy(image, tex.data(), tex.size());
    GXTexObj obj;
    GXInitTexObj(&obj, image, 2, 1, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);

    for (bool before : {false, true})
    {
        ClearEfb(0x000000FFu);
        GXSetZMode(true, GX_LEQUAL, true);
        GXSetAlphaCompare(GX_GEQUAL, 128, GX_AOP_AND, GX_ALWAYS, 0);
        GXSetZCompLoc(before);
        GXLoadTexObj(&obj, GX_TEXMAP0);
        TextureStage();
        Rect(0, 0, 40, 20, 0.25f, kRed); // textured: white on the right half
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
        Rect(0, 0, 40, 20, 0.75f, kBlue); // behind it
        EXPECT_EQ(Rgb(30, 10), 0xFFFFFFu);
        if (before)
            EXPECT_EQ(Rgb(10, 10), 0u) << "the killed pixel's depth was written before the alpha test";
        else
            EXPECT_EQ(Rgb(10, 10), 0x0000FFu) << "the killed pixel kept the far depth";
    }
}

TEST_F(RasterTest, BlendEquationsAtAPixel)
{
    struct Row
    {
        GXBlendMode type;
        GXBlendFactor src, dst;
        uint32_t source, dest; // 0xRRGGBBAA (the frame buffer keeps no alpha: 255)
        uint32_t expected;     // 0xRRGGBB
    };
    const Row rows[] = {
        {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 0x40806080u, 0x102030FFu, 0x408060},
        {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0xFF000080u, 0x0000FFFFu, 0x80007F},
        {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, 0x80808080u, 0x102030FFu, 0x506070},
        {GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, 0xC0C0C0FFu, 0x808080FFu, 0xFFFFFF},
        {GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_ZERO, 0x808080FFu, 0x4080FFFFu, 0x204080},
        {GX_BM_BLEND, GX_BL_ZERO, GX_BL_SRCCLR, 0x808080FFu, 0x4080FFFFu, 0x204080},
        {GX_BM_BLEND, GX_BL_INVDSTALPHA, GX_BL_DSTALPHA, 0x808080FFu, 0x102030FFu, 0x102030},
        {GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, 0x30405060u, 0x2080FFFFu, 0x0040AF},
    };
    for (const Row& row : rows)
    {
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        Rect(0, 0, 4, 4, 0, row.dest);
        GXSetBlendMode(row.type, row.src, row.dst, GX_LO_NOOP);
        Rect(0, 0, 4, 4, 0, row.source);
        const uint32_t got = Rgb(1, 1);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((got >> shift) & 255), int((row.expected >> shift) & 255), 1)
                << std::hex << row.source << " onto " << row.dest << " gave " << got;
    }
}

TEST_F(RasterTest, UpdateMasksAndClearsHonourThem)
{
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    ClearEfb(0x00000000u);
    GXSetColorUpdate(false);
    Rect(0, 0, 4, 4, 0, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(1, 1).r, 0);
    EXPECT_EQ(Pixel(1, 1).a, 255) << "alpha is written";
    GXSetColorUpdate(true);
    GXSetAlphaUpdate(false);
    Rect(0, 0, 4, 4, 0, 0x80808000u);
    EXPECT_NEAR(Pixel(1, 1).r, 0x80, 3);
    EXPECT_EQ(Pixel(1, 1).a, 255) << "alpha is kept";

    // A clear with colour updates off and depth updates off keeps both.
    GXSetZMode(true, GX_ALWAYS, true);
    Rect(0, 0, 4, 4, 0.5f, 0xFFFFFFFFu);
    const uint32_t depth = Depth(1, 1);
    GXSetColorUpdate(false);
    GXSetAlphaUpdate(true);
    GXSetZMode(false, GX_ALWAYS, false);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    GXSetTexCopySrc(0, 0, 8, 8);
    GXSetTexCopyDst(8, 8, GX_TF_RGBA8, false);
    GXCopyTex(nullptr, true);
    EXPECT_EQ(Pixel(1, 1).r, 255);
    EXPECT_EQ(Pixel(1, 1).a, 0);
    EXPECT_EQ(Depth(1, 1), depth);
}

TEST_F(RasterTest, ScissorAndItsBoxOffsetPlaceTheWrites)
{
    GXSetScissor(20, 20, 10, 10);
    Rect(0, 0, 100, 100, 0, kRed);
    EXPECT_EQ(CountPixels(0xFF0000), 100);
    EXPECT_EQ(Rgb(20, 20), 0xFF0000u);
    EXPECT_EQ(Rgb(19, 25), 0u);
    EXPECT_EQ(Rgb(30, 25), 0u);
    // With the box shifted down 238 lines, screen line 250 lands on line 12.
    ClearEfb(0x000000FFu);
    GXSetScissor(0, 0, 640, 480);
    GXSetScissorBoxOffset(0, 238);
    Rect(0, 250, 10, 251, 0, kGreen);
    EXPECT_EQ(Rgb(5, 12), 0x00FF00u);
    EXPECT_EQ(CountPixels(0x00FF00), 10);
}

TEST_F(RasterTest, CullModesByWindingAsTheViewerSeesIt)
{
    struct Row
    {
        GXCullMode mode;
        bool clockwiseDrawn, counterClockwiseDrawn;
    };
    const Row rows[] = {
        {GX_CULL_NONE, true, true},
        {GX_CULL_FRONT, false, true}, // clockwise faces are the front
        {GX_CULL_BACK, true, false},
        {GX_CULL_ALL, false, false},
    };
    for (const Row& row : rows)
    {
        ClearEfb(0x000000FFu);
        GXSetCullMode(row.mode);
        // On screen (y down): top-left, top-right, bottom-left is clockwise.
        Draw(GX_TRIANGLES, {{0, 0, 0, kRed, 0, 0}, {20, 0, 0, kRed, 0, 0}, {0, 20, 0, kRed, 0, 0}});
        Draw(GX_TRIANGLES, {{40, 0, 0, kRed, 0, 0}, {40, 20, 0, kRed, 0, 0}, {60, 0, 0, kRed, 0, 0}});
        EXPECT_EQ(Rgb(2, 2) != 0, row.clockwiseDrawn) << int(row.mode);
        EXPECT_EQ(Rgb(42, 2) != 0, row.counterClockwiseDrawn) << int(row.mode);
    }
}

TEST_F(RasterTest, PrimitivesOfEveryKind)
{
    const uint32_t c = kRed;
    struct Row
    {
        GXPrimitive prim;
        std::vector<RasterVertex> v;
        int pixels;
    };
    const std::vector<Row> rows = {
        {GX_QUADS, {{0, 0, 0, c, 0, 0}, {10, 0, 0, c, 0, 0}, {10, 10, 0, c, 0, 0}, {0, 10, 0, c, 0, 0}}, 100},
        {GX_TRIANGLESTRIP, {{0, 0, 0, c, 0, 0}, {10, 0, 0, c, 0, 0}, {0, 10, 0, c, 0, 0}, {10, 10, 0, c, 0, 0}}, 100},
        {GX_TRIANGLEFAN,
         {{0, 0, 0, c, 0, 0}, {10, 0, 0, c, 0, 0}, {10, 10, 0, c, 0, 0}, {0, 10, 0, c, 0, 0}},
         100},
        {GX_LINES, {{0.5f, 0.5f, 0, c, 0, 0}, {10.5f, 0.5f, 0, c, 0, 0}}, 10},
        {GX_LINESTRIP, {{0.5f, 0.5f, 0, c, 0, 0}, {10.5f, 0.5f, 0, c, 0, 0}, {10.5f, 5.5f, 0, c, 0, 0}}, 15},
        {GX_POINTS, {{0.5f, 0.5f, 0, c, 0, 0}, {5.5f, 5.5f, 0, c, 0, 0}, {5.5f, 5.5f, 0, c, 0, 0}}, 2},
    };
    for (const Row& row : rows)
    {
        ClearEfb(0x000000FFu);
        // Cull back: the strip's second triangle turns and must not be culled.
        GXSetCullMode(GX_CULL_BACK);
        GXBegin(row.prim, GX_VTXFMT0, static_cast<uint16_t>(row.v.size()));
        for (const RasterVertex& v : row.v)
            Vertex(v);
        GXEnd();
        EXPECT_EQ(CountPixels(0xFF0000), row.pixels) << int(row.prim);
    }
}

TEST_F(RasterTest, ATriangleThroughTheNearPlaneIsClipped)
{
    // A perspective camera at the origin looking down -z; a floor triangle
    // that reaches behind the camera.
    Mtx44 m;
    C_MTXFrustum(m, 0.75f, -0.75f, -1.0f, 1.0f, 1.0f, 100.0f);
    GXSetProjection(m, GX_PERSPECTIVE);
    GXSetZMode(true, GX_LEQUAL, true);
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    const float floor[3][3] = {{-5, -1, 5}, {5, -1, 5}, {0, -1, -50}};
    for (const auto& p : floor)
    {
        GXPosition3f32(p[0], p[1], p[2]);
        GXColor1u32(kRed);
        GXTexCoord2f32(0, 0);
    }
    GXEnd();
    // The bottom rows show the floor just in front of the camera; the top
    // half (above the horizon) shows nothing.
    EXPECT_EQ(Rgb(320, 479), 0xFF0000u);
    EXPECT_EQ(Rgb(320, 200), 0u);
    EXPECT_LT(Depth(320, 479), Depth(320, 300));
    // Wholly behind the camera: nothing.
    const uint32_t written = GXHostGetStats().pixelsWritten;
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    for (float x : {-1.0f, 1.0f, 0.0f})
    {
        GXPosition3f32(x, x == 0.0f ? 1.0f : -1.0f, 5.0f);
        GXColor1u32(kGreen);
        GXTexCoord2f32(0, 0);
    }
    GXEnd();
    EXPECT_EQ(GXHostGetStats().pixelsWritten, written);
}

TEST_F(RasterTest, LitVertexFacingLightZero)
{
    // Colour channel 0 lit by light 0 from the register material (white)
    // over a black ambient; normals given with the vertices.
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetChanCtrl(GX_COLOR0, true, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
    GXSetChanCtrl(GX_ALPHA0, false, GX_SRC_REG, GX_SRC_REG, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, 255});
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{0, 0, 0, 255});
    GXLightObj light{};
    GXInitLightColor(&light, GXColor{200, 100, 50, 255});
    GXInitLightPos(&light, 20, 20, 10000); // far along +z, in front of the quads
    GXLoadLightObjImm(&light, GX_LIGHT0);
    struct Row
    {
        float nz;
        uint32_t expected;
    };
    const Row rows[] = {{1.0f, 0xC86432}, {-1.0f, 0x000000}};
    float x = 0;
    for (const Row& row : rows)
    {
        GXBegin(GX_QUADS, GX_VTXFMT1, 4);
        const float corners[4][2] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
        for (const auto& p : corners)
        {
            GXPosition3f32(x + p[0], p[1], 0.0f);
            GXNormal3f32(0.0f, 0.0f, row.nz);
        }
        GXEnd();
        const uint32_t got = Rgb(uint32_t(x) + 20, 20);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((got >> shift) & 255), int((row.expected >> shift) & 255), 1) << row.nz;
        x += 100;
    }
    EXPECT_EQ(GXHostGetStats().unsupported, 0u);
}

TEST_F(RasterTest, LinearFogAtAKnownDepth)
{
    // Perspective, near 1 and far 100; a quad at eye depth 30 with fog from
    // 10 (none) to 50 (all): half fogged.
    Mtx44 m;
    C_MTXFrustum(m, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 100.0f);
    GXSetProjection(m, GX_PERSPECTIVE);
    GXSetFog(GX_FOG_LIN, 10.0f, 50.0f, 1.0f, 100.0f, GXColor{0, 0, 255, 255});
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    const float corners[4][2] = {{-30, 30}, {30, 30}, {30, -30}, {-30, -30}};
    for (const auto& p : corners)
    {
        GXPosition3f32(p[0], p[1], -30.0f);
        GXColor1u32(0xFF0000FFu);
        GXTexCoord2f32(0, 0);
    }
    GXEnd();
    const GXColor c = Pixel(320, 240);
    EXPECT_NEAR(c.r, 128, 2);
    EXPECT_NEAR(c.b, 128, 2);
    EXPECT_EQ(GXHostGetStats().unsupported, 0u);
}

TEST_F(RasterTest, IndexedAttributesReadBigEndianStridedArraysWithinTheirLimits)
{
    // Positions as 16-bit integers with 2 fraction bits, stride 8 (two
    // bytes of padding); colours RGBA8 at stride 4.
    alignas(32) uint8_t positions[4 * 8] = {};
    const int16_t corners[4][2] = {{40, 40}, {120, 40}, {120, 120}, {40, 120}}; // (10, 10) .. (30, 30) in pixels
    for (int i = 0; i < 4; ++i)
    {
        gx::StoreBE16(positions + i * 8, uint16_t(corners[i][0]));
        gx::StoreBE16(positions + i * 8 + 2, uint16_t(corners[i][1]));
        gx::StoreBE16(positions + i * 8 + 4, 0);
    }
    alignas(32) uint8_t colors[4 * 4];
    for (int i = 0; i < 4; ++i)
        gx::StoreBE32(colors + i * 4, 0x00FF00FFu);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, GX_S16, 2);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetArray(GX_VA_POS, positions, 8);
    GXSetArray(GX_VA_CLR0, colors, 4);
    auto quad = [](uint16_t lastColor) {
        GXBegin(GX_QUADS, GX_VTXFMT3, 4);
        for (uint8_t i = 0; i < 4; ++i)
        {
            GXPosition1x8(i);
            GXColor1x16(i == 3 ? lastColor : i);
        }
        GXEnd();
    };
    quad(3);
    EXPECT_EQ(Rgb(20, 20), 0x00FF00u);
    EXPECT_EQ(Rgb(9, 20), 0u);
    EXPECT_EQ(Rgb(30, 20), 0u);
    EXPECT_EQ(GXHostGetStats().unsupported, 0u);

    // A colour index past the limit reads zero, and is counted.
    ClearEfb(0x000000FFu);
    GXHostSetArrayLimit(GX_VA_CLR0, sizeof colors);
    quad(4);
    // (11.5, 28.5) weighs the zero corner (10, 30) 0.85.
    EXPECT_NEAR(Pixel(11, 28).g, 38, 2);
    EXPECT_EQ(GXHostGetStats().unsupportedMask, uint32_t(kGXUnsupportedIndex));
    // Without an array everything reads zero: the quad collapses to a point.
    ClearEfb(0x000000FFu);
    GXSetArray(GX_VA_POS, nullptr, 0);
    quad(3);
    EXPECT_EQ(CountPixels(0x00FF00), 0);
}

TEST_F(RasterTest, CopiesWriteTheirDestinationsAndNoFurther)
{
    Rect(0, 0, 8, 4, 0, 0xFF0000FFu);
    Rect(8, 0, 16, 4, 0, 0x0000FFFFu);
    // RGB565 texture copy of 16 x 4, halved: 8 x 2 texels in two 4 x 4 tiles.
    std::vector<uint8_t> dest(256, 0xCD);
    GXSetTexCopySrc(0, 0, 16, 4);
    GXSetTexCopyDst(8, 2, GX_TF_RGB565, true);
    GXCopyTex(dest.data(), false);
    EXPECT_EQ(gx::LoadBE16(dest.data()), 0xF800) << "red";
    EXPECT_EQ(gx::LoadBE16(dest.data() + 32), 0x001F) << "blue, first texel of the second tile";
    for (size_t i = 64; i < dest.size(); ++i)
        ASSERT_EQ(dest[i], 0xCD) << i;

    // I8 of 8 x 4 (one tile of 32 bytes); RGBA8 of 4 x 4 (one 64-byte tile).
    std::fill(dest.begin(), dest.end(), 0xCD);
    GXSetTexCopySrc(0, 0, 8, 4);
    GXSetTexCopyDst(8, 4, GX_TF_I8, false);
    GXCopyTex(dest.data(), false);
    EXPECT_EQ(dest[0], (77 * 255 + 128) >> 8);
    EXPECT_EQ(dest[32], 0xCD);
    GXSetTexCopySrc(8, 0, 4, 4);
    GXSetTexCopyDst(4, 4, GX_TF_RGBA8, false);
    GXCopyTex(dest.data(), false);
    EXPECT_EQ(dest[0], 255);      // alpha (none kept: opaque)
    EXPECT_EQ(dest[1], 0);        // red
    EXPECT_EQ(dest[32 + 1], 255); // blue
    EXPECT_EQ(dest[64], 0xCD);
    EXPECT_EQ(GXHostGetStats().unsupported, 0u);

    // A format it does not write is counted and leaves the memory alone.
    GXSetTexCopyDst(4, 4, GX_TF_IA8, false);
    GXCopyTex(dest.data() + 128, false);
    EXPECT_EQ(dest[128], 0xCD);
    EXPECT_EQ(GXHostGetStats().unsupportedMask, uint32_t(kGXUnsupportedCopy));
}

TEST_F(RasterTest, DisplayCopyConvertsToStudioRangeYCbCrPairs)
{
    struct Row
    {
        uint32_t rgba;
        uint8_t y, cb, cr;
    };
    const Row rows[] = {{0xFFFFFFFFu, 235, 128, 128}, {0x000000FFu, 16, 128, 128}, {0xFF0000FFu, 82, 90, 240}};
    std::vector<uint8_t> xfb(16 * 2 * 2, 0xCD);
    for (const Row& row : rows)
    {
        Rect(0, 0, 16, 4, 0, row.rgba);
        GXSetDispCopySrc(0, 1, 16, 2);
        GXSetDispCopyDst(16, 2);
        GXSetCopyFilter(false, nullptr, false, nullptr);
        GXCopyDisp(xfb.data(), false);
        EXPECT_NEAR(xfb[0], row.y, 1) << std::hex << row.rgba;
        EXPECT_NEAR(xfb[1], row.cb, 1) << std::hex << row.rgba;
        EXPECT_NEAR(xfb[2], row.y, 1) << std::hex << row.rgba;
        EXPECT_NEAR(xfb[3], row.cr, 1) << std::hex << row.rgba;
    }

    // The vertical filter mixes the lines above and below (taps 0-1 and
    // 5-6) unless the copy clamp holds them at the rectangle's edge.
    Rect(0, 0, 16, 1, 0, 0xFFFFFFFFu); // line 0 white, lines 1-3 red
    const uint8_t taps[7] = {0, 32, 0, 32, 0, 0, 0};
    GXSetCopyFilter(false, nullptr, true, taps);
    GXSetCopyClamp(GX_CLAMP_NONE);
    GXCopyDisp(xfb.data(), false);
    const int mixedY = ((66 * 255 + 129 * 128 + 25 * 128 + 128) >> 8) + 16; // (255, 128, 128)
    EXPECT_NEAR(xfb[0], mixedY, 1) << "half line 0, half line 1";
    EXPECT_NEAR(xfb[32], 82, 1) << "line 2 and line 1 are both red";
    GXSetCopyClamp(GX_CLAMP_TOP);
    GXCopyDisp(xfb.data(), false);
    EXPECT_NEAR(xfb[0], 82, 1) << "the line above is held at the top";
}

TEST_F(RasterTest, UnsupportedStateDrawsTheNearestCaseAndIsCounted)
{
    // A texture format it cannot read samples magenta.
    alignas(32) uint8_t image[32] = {};
    GXTexObj obj;
    GXInitTexObj(&obj, image, 4, 4, static_cast<GXTexFmt>(9), GX_CLAMP, GX_CLAMP, false);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    TextureStage();
    Rect(0, 0, 4, 4, 0, kRed);
    EXPECT_EQ(Rgb(1, 1), 0xFF00FFu);
    EXPECT_EQ(GXHostGetStats().unsupported, 1u);
    EXPECT_EQ(GXHostGetStats().unsupportedMask, uint32_t(kGXUnsupportedTexFormat));

    // A logic operation writes as replace; once per draw, not per pixel.
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_XOR);
    Rect(0, 0, 4, 4, 0, kGreen);
    EXPECT_EQ(Rgb(1, 1), 0x00FF00u);
    EXPECT_EQ(GXHostGetStats().unsupported, 2u);
    EXPECT_EQ(GXHostGetStats().unsupportedMask, uint32_t(kGXUnsupportedTexFormat | kGXUnsupportedBlend));
}

TEST_F(RasterTest, OffItDrawsAndCopiesNothing)
{
    GXHostSetRasterize(false);
    GXHostClearCopies();
    std::vector<uint8_t> dest(64, 0xCD);
    Rect(0, 0, 4, 4, 0, kRed);
    GXSetTexCopySrc(0, 0, 4, 4);
    GXSetTexCopyDst(4, 4, GX_TF_RGBA8, false);
    GXCopyTex(dest.data(), true);
    EXPECT_EQ(GXHostGetStats().pixelsWritten, 0u);
    EXPECT_EQ(GXHostGetStats().draws, 1u);
    EXPECT_EQ(std::set<uint8_t>(dest.begin(), dest.end()), std::set<uint8_t>{0xCD});
    size_t copies = 0;
    GXHostGetCopies(&copies);
    EXPECT_EQ(copies, 1u) << "recorded as before";
}

TEST_F(RasterTest, SameCommandsGiveTheSamePixels)
{
    auto scene = [] {
        GXSetZMode(true, GX_LEQUAL, true);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
        for (int i = 0; i < 50; ++i)
        {
            const float x = float((i * 37) % 600), y = float((i * 91) % 440);
            Draw(GX_TRIANGLES, {{x, y, 0.01f * float(i % 90), 0xFF8040A0u + uint32_t(i), 0, 0},
                                {x + 41.3f, y + 3.7f, 0.5f, 0x20C0FF80u, 1, 0},
                                {x + 7.1f, y + 39.9f, 0.9f, 0x808080FFu, 0, 1}});
        }
    };
    auto capture = [] {
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < 480; ++y)
            for (uint32_t x = 0; x < 640; ++x)
                pixels.push_back(Rgb(x, y) ^ (Depth(x, y) << 8));
        return pixels;
    };
    scene();
    const std::vector<uint32_t> first = capture();
    ClearEfb(0x000000FFu);
    scene();
    EXPECT_EQ(capture(), first);
}
} // namespace
