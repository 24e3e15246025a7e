// The rasteriser's pixels under many pipeline states, pinned as digests of
// the whole frame buffer (colour and depth): a change to the scan
// conversion, the texture stages, sampling, the pixel tests, fog or blending
// that moves any pixel of any of these frames shows here. Each state draws
// the same scene: overlapping triangles of several colours, depths and
// texture coordinates (some minified), then a half-transparent quad over
// them.
#include "tests/sdk/gx/GXRasterFixture.h"

#include <cstdio>
#include <functional>
#include <string>

namespace
{
using RasterDigestTest = RasterFixture;

// A 32 x 32 RGBA8 texture with every channel varying (mipmapped: levels
// down to 1 x 1 follow the first), and a 16 x 16 RGB565 one.
struct Textures
{
    // Holds all six levels back to back, largest first. A level narrower than a tile still takes a
    // whole 64-byte tile, so 2 x 2 and 1 x 1 are padded.
    std::vector<uint8_t> rgba8;
    std::vector<uint8_t> rgb565;
    GXTexObj rgba8Obj{}, rgb565Obj{}, mipObj{};

    Textures()
    {
        for (int w = 32; w >= 1; w /= 2)
        {
            // A 4 x 4 tile of this format is 64 bytes: sixteen alpha/red pairs, then sixteen
            // green/blue pairs. Texel (5, 2) is number 9 of its tile, so it fills bytes 18, 19, 50
            // and 51.
            const auto level = TiledImage(w, w, 4, 4, 32, [w](int x, int y, uint8_t* tile, int in) {
                tile[in * 2] = uint8_t(64 + (x * 7 + y * 3) % 192);      // alpha
                tile[in * 2 + 1] = uint8_t(x * 255 / w);                 // red
                tile[32 + in * 2] = uint8_t(y * 255 / w);                // green
                // The even texels depend on the level's width (52 at 32 x 32, 21 at 1 x 1), so
                // sampling a different level changes the blue too.
                tile[32 + in * 2 + 1] = uint8_t(((x ^ y) & 1) ? 230 : 20 + w); // blue
            });
            rgba8.insert(rgba8.end(), level.begin(), level.end());
        }
        rgb565 = TiledImage(16, 16, 4, 4, 16, [](int x, int y, uint8_t* tile, int in) {
            // Red and green are scaled to nearly fill their 5 and 6 bits without spilling over: x
            // = 15 gives 30, y = 15 gives 60. Texel (3, 2) becomes 0x3105.
            const uint16_t v = uint16_t(((x * 2) << 11) | ((y * 4) << 5) | ((x + y) & 31));
            // High byte first, whatever the byte order of the host.
            tile[in * 2] = uint8_t(v >> 8);
            tile[in * 2 + 1] = uint8_t(v);
        });
        // The objects are given data() only now that both vectors are complete; a later insert
        // could move the storage.
        GXInitTexObj(&rgba8Obj, rgba8.data(), 32, 32, GX_TF_RGBA8, GX_REPEAT, GX_MIRROR, false);
        GXInitTexObjLOD(&rgba8Obj, GX_LINEAR, GX_LINEAR, 0, 0, 0, false, false, GX_ANISO_1);
        GXInitTexObj(&rgb565Obj, rgb565.data(), 16, 16, GX_TF_RGB565, GX_CLAMP, GX_REPEAT, false);
        GXInitTexObjLOD(&rgb565Obj, GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);
        // Same bytes as rgba8Obj, but with the smaller levels in use: the range 0 to 5 spans all
        // six.
        GXInitTexObj(&mipObj, rgba8.data(), 32, 32, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, true);
        GXInitTexObjLOD(&mipObj, GX_LIN_MIP_LIN, GX_LINEAR, 0, 5, 0.25f, false, false, GX_ANISO_1);
    }
};

// Every vertex lies within the area that FrameDigest reads. Texture coordinates run from -1 to 12,
// so the wrap modes matter as well as the filters.
void Scene()
{
    using F = RasterFixture;
    F::Draw(GX_TRIANGLES, {{10.3f, 8.1f, 0.5f, 0xFF2040C0u, 0.0f, 0.0f},
                           {150.7f, 30.4f, 0.3f, 0x20FF6080u, 2.5f, 0.2f},
                           {40.2f, 120.9f, 0.7f, 0x4060FFFFu, 0.3f, 3.1f},
                           {60.0f, 20.0f, 0.2f, 0xC0C0C040u, -1.0f, -1.0f},
                           {120.5f, 110.25f, 0.6f, 0x102030F0u, 1.0f, 2.0f},
                           {20.0f, 100.0f, 0.4f, 0xF0E0D010u, 0.5f, 0.25f}});
    // Minified: many texels a pixel.
    F::Draw(GX_TRIANGLESTRIP, {{90.0f, 60.0f, 0.1f, 0xFFFFFFFFu, 0.0f, 0.0f},
                               {140.0f, 60.0f, 0.9f, 0x808080FFu, 12.0f, 0.0f},
                               {90.0f, 100.0f, 0.1f, 0x40C08080u, 0.0f, 9.0f},
                               {140.0f, 100.0f, 0.9f, 0xFF00FF20u, 12.0f, 9.0f}});
    // Replaces the blend mode a state has set, so that mode acts on the triangles alone and the
    // quad is always blended by its alpha.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    F::Rect(30.0f, 40.0f, 110.0f, 90.0f, 0.45f, 0x8040C070u, 0.1f, 0.1f, 1.9f, 1.3f);
}

// The digest depends on the start value, the scan order and the byte order within each word;
// changing one of them invalidates every recorded digest.
uint64_t FrameDigest()
{
    uint64_t h = 1469598103934665603ull;
    // Takes the low byte first by shifting, so the result does not depend on the host's byte
    // order.
    auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i)
        {
            h ^= (v >> (8 * i)) & 255;
            h *= 1099511628211ull;
        }
    };
    // The scene reaches x 150.7 and y 120.9. Geometry moved beyond 192 x 160 would need larger
    // bounds here to count.
    for (uint32_t y = 0; y < 160; ++y)
        for (uint32_t x = 0; x < 192; ++x)
        {
            GXColor c{};
            uint32_t z = 0;
            GXHostPeekEfb(x, y, &c, &z);
            mix((uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8) | c.a);
            // Depth is mixed in separately, so states that mask colour writes still show their
            // effect.
            mix(z);
        }
    return h;
}

void Stage(GXTevStageID s, GXTexMapID map, GXChannelID chan)
{
    GXSetTevOrder(s, GX_TEXCOORD0, map, chan);
}

// The state of one stage that combines texture map 0 (the given texture)
// with the vertex colour in one of the standard ways.
std::function<void()> Textured(const GXTexObj* obj, GXTevMode mode)
{
    // Nothing is loaded until the function is called. Only the pointer is captured, so the texture
    // object must outlive it.
    return [obj, mode] {
        GXLoadTexObj(obj, GX_TEXMAP0);
        Stage(GX_TEVSTAGE0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, mode);
    };
}

TEST_F(RasterDigestTest, PixelsOfEveryStateStayAsTheyWere)
{
    // Declared before the cases, whose functions point into it, and untouched by the fixture's
    // resets between them.
    Textures tex;
    struct Case
    {
        const char* name;
        std::function<void()> set;
        uint64_t digest;
    };
    const Case cases[] = {
        {"vertex colours", [] {}, 0xDDD3B80FC3A8665Aull},
        {"modulate bilinear", Textured(&tex.rgba8Obj, GX_MODULATE), 0x1D6BBB294AD76A93ull},
        {"replace nearest", Textured(&tex.rgb565Obj, GX_REPLACE), 0x3CC02184FC5C2D98ull},
        {"decal", Textured(&tex.rgba8Obj, GX_DECAL), 0xD23AF407BF5DA585ull},
        {"blend mode", Textured(&tex.rgba8Obj, GX_BLEND), 0xEAC33A6BB05B15B4ull},
        {"mipmapped trilinear", Textured(&tex.mipObj, GX_MODULATE), 0x37C717420FE5AF28ull},
        {"subtract, bias, scale, unclamped, constants, swaps",
         [&] {
             GXLoadTexObj(&tex.rgba8Obj, GX_TEXMAP0);
             Stage(GX_TEVSTAGE0, GX_TEXMAP0, GX_COLOR0A0);
             GXSetTevColor(GX_TEVREG0, GXColor{200, 30, 90, 160});
             GXSetTevKColor(GX_KCOLOR1, GXColor{17, 99, 250, 77});
             GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K1);
             GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K1_A);
             GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_C0, GX_CC_TEXC, GX_CC_RASA, GX_CC_KONST);
             GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_KONST, GX_CA_TEXA, GX_CA_RASA, GX_CA_A0);
             // Subtracts the blend of inputs A and B from D, then adds the bias and scales. Where
             // the vertex alpha is 0, red is (17 - 200 + 128) * 2 = -110, which stays negative
             // because clamping is off.
             GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_SUB, GX_TB_ADDHALF, GX_CS_SCALE_2, false, GX_TEVPREV);
             GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_SUBHALF, GX_CS_DIVIDE_2, true, GX_TEVPREV);
             GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_BLUE, GX_CH_RED, GX_CH_ALPHA, GX_CH_GREEN);
             // Only the texture goes through table 1: its red reads blue, green reads red, blue
             // reads alpha and alpha reads green.
             GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP0, GX_TEV_SWAP1);
         },
         0x057FAE930E6A6308ull},
        {"three stages through registers",
         [&] {
             GXSetNumTevStages(3);
             GXLoadTexObj(&tex.rgba8Obj, GX_TEXMAP0);
             GXLoadTexObj(&tex.rgb565Obj, GX_TEXMAP1);
             Stage(GX_TEVSTAGE0, GX_TEXMAP0, GX_COLOR0A0);
             GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
             // Must follow GXSetTevOp, which directs the result to GX_TEVPREV. Colour now goes to
             // register 1 and alpha to register 2, where the next stage picks them up as C1 and
             // A2.
             GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVREG1);
             GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_4, false, GX_TEVREG2);
             Stage(GX_TEVSTAGE1, GX_TEXMAP1, GX_COLOR_NULL);
             GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_C1, GX_CC_TEXC, GX_CC_HALF, GX_CC_A2);
             GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_TEXA, GX_CA_A2, GX_CA_ZERO);
             GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
             GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_SUB, GX_TB_ADDHALF, GX_CS_SCALE_1, true, GX_TEVPREV);
             Stage(GX_TEVSTAGE2, GX_TEXMAP_NULL, GX_COLOR0A0);
             // These values exceed 8 bits on purpose of the sum below: (previous + register) / 2,
             // clamped. Red is at most -45 / 2 and ends at 0, green is at least 256 and ends at
             // 255, and blue ranges from 20 to 147.
             GXSetTevColorS10(GX_TEVREG0, GXColorS10{-300, 512, 40, 700});
             GXSetTevColorIn(GX_TEVSTAGE2, GX_CC_ZERO, GX_CC_CPREV, GX_CC_ONE, GX_CC_C0);
             GXSetTevAlphaIn(GX_TEVSTAGE2, GX_CA_APREV, GX_CA_RASA, GX_CA_A0, GX_CA_ZERO);
             GXSetTevColorOp(GX_TEVSTAGE2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_DIVIDE_2, true, GX_TEVPREV);
             GXSetTevAlphaOp(GX_TEVSTAGE2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
         },
         0x3C145F7F8864AF9Full},
        {"alpha compare after texturing, depth greater",
         [&] {
             Textured(&tex.rgba8Obj, GX_MODULATE)();
             GXSetZMode(true, GX_GREATER, true);
             GXSetZCompLoc(false);
             // Exclusive or passes alphas that meet exactly one condition: below 60, or 200 and
             // above. From 60 to 199 both hold and the pixel is dropped.
             GXSetAlphaCompare(GX_GEQUAL, 60, GX_AOP_XOR, GX_LESS, 200);
         },
         0x00C5BEBD1A329383ull},
        {"depth less-equal, no update, alpha compare or",
         [] {
             // Without depth writes, each primitive is compared with the cleared far depth, so
             // drawing order alone decides what lies on top.
             GXSetZMode(true, GX_LEQUAL, false);
             GXSetAlphaCompare(GX_GREATER, 100, GX_AOP_OR, GX_EQUAL, 16);
         },
         0x195078AAADF696D9ull},
        {"destination alpha and colour factors",
         [&] {
             // The fixture's RGB8 format stores no alpha; this one does, which the destination
             // alpha factor needs.
             GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
             Textured(&tex.rgba8Obj, GX_MODULATE)();
             GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTALPHA, GX_BL_SRCCLR, GX_LO_NOOP);
         },
         0x08063517E8B7ADEBull},
        {"subtract blend, 565 with 16-bit depth, colour masked",
         [] {
             GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR);
             GXSetZMode(true, GX_LESS, true);
             GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
             GXSetColorUpdate(false);
         },
         0xDA1245278CCD7352ull},
        {"alpha only update, inverse factors",
         [] {
             GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
             GXSetBlendMode(GX_BM_BLEND, GX_BL_INVDSTALPHA, GX_BL_INVSRCCLR, GX_LO_NOOP);
             GXSetColorUpdate(false);
             GXSetAlphaUpdate(true);
         },
         0x2C009D6B2B71594Eull},
        {"linear fog",
         [&] {
             Textured(&tex.rgb565Obj, GX_MODULATE)();
             GXSetZMode(true, GX_LEQUAL, true);
             GXSetFog(GX_FOG_LIN, 0.2f, 0.8f, 0.1f, 1.0f, GXColor{90, 180, 30, 255});
         },
         0x4576AC2DA8D6D00Aull},
        {"lit channel",
         [] {
             GXLightObj light;
             GXInitLightPos(&light, 60.0f, 50.0f, 300.0f);
             GXInitLightColor(&light, GXColor{200, 150, 100, 255});
             GXLoadLightObjImm(&light, GX_LIGHT0);
             GXSetChanAmbColor(GX_COLOR0, GXColor{40, 40, 60, 255});
             // Controls colour only. Alpha keeps the fixture's pass-through, so the vertex alpha
             // still drives the quad's blend.
             GXSetChanCtrl(GX_COLOR0, true, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
         },
         0x55C3BEF8712EC289ull},
    };
    // GX_RECORD_DIGESTS=1 prints the digests instead (after a deliberate change of the pixels).
    const bool record = std::getenv("GX_RECORD_DIGESTS") != nullptr;
    for (const Case& c : cases)
    {
        // The framework has already run SetUp for the first case and runs TearDown after the last,
        // so the calls stay paired and each FIFO is freed once.
        if (&c != cases)
        {
            // Each state starts from the fixture's.
            TearDown();
            SetUp();
        }
        // The fixture leaves the depth test off. This default comes before the state so that the
        // state can override it.
        GXSetZMode(true, GX_LEQUAL, true);
        c.set();
        Scene();
        // Pushes out commands still buffered, so that the digest reads a finished frame.
        GXFlush();
        const uint64_t digest = FrameDigest();
        // Recording compares nothing and prints values in the form the table uses. Otherwise a
        // mismatch names its state and the remaining ones still run.
        if (record)
            std::printf("%s: 0x%016llXull\n", c.name, static_cast<unsigned long long>(digest));
        else
            EXPECT_EQ(digest, c.digest) << c.name;
    }
}
} // namespace
