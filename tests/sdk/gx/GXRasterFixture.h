#pragma once
// The graphics stand-in with its rasteriser on, over one FIFO that the GP
// executes after every command. Draws use vertex format 0 (float position,
// RGBA8 colour, float texture coordinate, all direct) under an orthographic
// projection of pixel coordinates: x right, y down, z = -depth (0 near, 1 far).
#include "sdk/gx/GX.h"
#include "sdk/gx/GXHost.h"
#include "sdk/mtx/MTX.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

struct RasterVertex
{
    float x, y, depth;
    uint32_t rgba;
    float s, t;
};

class RasterFixture : public ::testing::Test
{
public:
    static constexpr uint32_t kFifoSize = 256 * 1024;

    void SetUp() override
    {
        GXHostReset();
        GXHostSetRasterize(true);
        m_fifo = static_cast<uint8_t*>(std::aligned_alloc(32, kFifoSize));
        GXInit(m_fifo, kFifoSize);
        GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
        GXSetViewport(0, 0, 640, 480, 0, 1);
        GXSetScissor(0, 0, 640, 480);
        PixelProjection();
        const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        GXLoadPosMtxImm(identity, GX_PNMTX0);
        GXLoadNrmMtxImm(identity, GX_PNMTX0);
        GXSetCurrentMtx(GX_PNMTX0);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        // Vertex colours as they are; one stage passing them on.
        GXSetNumChans(1);
        GXSetChanCtrl(GX_COLOR0A0, false, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
        GXSetNumTexGens(1);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        GXSetNumTevStages(1);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        GXSetCullMode(GX_CULL_NONE);
        ClearEfb(0x000000FFu);
        GXSetZMode(false, GX_ALWAYS, false);
    }

    void TearDown() override
    {
        GXHostReset();
        std::free(m_fifo);
    }

    static void PixelProjection()
    {
        Mtx44 m;
        C_MTXOrtho(m, 0.0f, 480.0f, 0.0f, 640.0f, 0.0f, 1.0f);
        GXSetProjection(m, GX_ORTHOGRAPHIC);
    }

    // Fills the whole buffer with a colour (0xRRGGBBAA) and the far depth
    // through a copy that clears (depth writes are left on).
    static void ClearEfb(uint32_t rgba)
    {
        GXSetZMode(true, GX_ALWAYS, true);
        GXSetCopyClear(GXColor{uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)}, 0xFFFFFF);
        GXSetTexCopySrc(0, 0, 640, 528);
        GXSetTexCopyDst(640, 528, GX_TF_RGBA8, false);
        GXCopyTex(nullptr, true);
    }

    static void Vertex(const RasterVertex& v)
    {
        GXPosition3f32(v.x, v.y, -v.depth);
        GXColor1u32(v.rgba);
        GXTexCoord2f32(v.s, v.t);
    }

    static void Draw(GXPrimitive prim, std::initializer_list<RasterVertex> vertices)
    {
        GXBegin(prim, GX_VTXFMT0, static_cast<uint16_t>(vertices.size()));
        for (const RasterVertex& v : vertices)
            Vertex(v);
        GXEnd();
    }

    // An axis-aligned rectangle, texture coordinates 0-1 (or the given
    // range) across it.
    static void Rect(float x0, float y0, float x1, float y1, float depth, uint32_t rgba, float s0 = 0.0f,
                     float t0 = 0.0f, float s1 = 1.0f, float t1 = 1.0f)
    {
        Draw(GX_QUADS, {{x0, y0, depth, rgba, s0, t0},
                        {x1, y0, depth, rgba, s1, t0},
                        {x1, y1, depth, rgba, s1, t1},
                        {x0, y1, depth, rgba, s0, t1}});
    }

    // One stage: colour and alpha of texture map 0 (times nothing).
    static void TextureStage()
    {
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    }

    static GXColor Pixel(uint32_t x, uint32_t y)
    {
        GXColor c{};
        EXPECT_TRUE(GXHostPeekEfb(x, y, &c, nullptr));
        return c;
    }

    static uint32_t Rgb(uint32_t x, uint32_t y)
    {
        const GXColor c = Pixel(x, y);
        return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
    }

    static uint32_t Depth(uint32_t x, uint32_t y)
    {
        uint32_t z = 0;
        EXPECT_TRUE(GXHostPeekEfb(x, y, nullptr, &z));
        return z;
    }

    uint8_t* m_fifo = nullptr;
};

// Texels of one w x h image in the tile layout of the format: `texel`
// gives the bytes of texel (x, y) (bits / 8 bytes, or a nibble for 4-bit
// formats) and is called for every texel.
template <typename F>
std::vector<uint8_t> TiledImage(int w, int h, int tileW, int tileH, int bits, F texel)
{
    const int tilesX = (w + tileW - 1) / tileW, tilesY = (h + tileH - 1) / tileH;
    const int tileBytes = tileW * tileH * bits / 8;
    std::vector<uint8_t> out(size_t(tilesX * tilesY * tileBytes), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int tile = (y / tileH) * tilesX + x / tileW;
            const int in = (y % tileH) * tileW + x % tileW;
            uint8_t* p = out.data() + tile * tileBytes;
            texel(x, y, p, in);
        }
    return out;
}
