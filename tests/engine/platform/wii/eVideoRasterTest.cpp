// The engine's frames drawn by the graphics stand-in's rasteriser: the two
// half passes reach the display buffer, the stencil composite subtracts its
// masks, texture copies sampled back keep their colour, vertex chunks under
// a material's state land on their rectangles on the side the cull mode
// keeps, the texture-stage recipes combine as described, and nothing the
// engine sends goes unsupported.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "sdk/gx/GX.h"
#include "sdk/gx/GXBytes.h"
#include "sdk/gx/GXHost.h"
#include "sdk/mtx/MTX.h"
#include "sdk/os/OSTime.h"
#include "sdk/sc/SCHost.h"
#include "sdk/vi/VIHost.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/platform/wii/GXRecording.h"
#include "tests/engine/platform/wii/TestTextureMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace
{
// Pixel coordinates (x right, y down), identity position matrix.
void PixelSpace()
{
    Mtx44 m;
    C_MTXOrtho(m, 0.0f, 480.0f, 0.0f, 640.0f, 0.0f, 1.0f);
    GXSetProjection(m, GX_ORTHOGRAPHIC);
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
}

// Untextured drawing through the cache: the vertex colour times a white
// material (stage 0 multiplies by register 0, left white here).
void PlainColour()
{
    eVideoPlatform::SetMaterialColor(eColor(0xFFFFFFFFu));
    eVideoPlatform::SetAmbientColorVC(eColor(0u));
    GXSetTevColor(GX_TEVREG0, GXColor{255, 255, 255, 255});
}

// A rectangle of the direct vertex format, colours top and bottom.
void Rect(float x0, float y0, float x1, float y1, uint32_t top, uint32_t bottom)
{
    eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatDirect);
    GXBegin(GX_QUADS, GX_VTXFMT2, 4);
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners)
    {
        GXPosition3f32(c[0], c[1], 0.0f);
        GXColor1u32(c[1] == y0 ? top : bottom);
        GXTexCoord2f32(0.0f, 0.0f);
    }
    GXEnd();
}

int Luma(double r, double g, double b)
{
    return 16 + static_cast<int>((66.0 * r + 129.0 * g + 25.0 * b) / 256.0 + 0.5);
}

class VideoRasterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GXHostReset();
        GXHostSetRasterize(true);
        VIHostReset();
        VIHostSetClockMode(VIClockMode::Manual);
        OSSetManualTime(true);
        SCHostSetProgressiveMode(0);
        VIHostSetDTVStatus(0);
        ASSERT_TRUE(eVideoPlatform::Preinitialize());
    }

    void TearDown() override
    {
        eVideoPlatform::Uninitialize();
        GXHostReset();
        VIHostReset();
        VIHostSetClockMode(VIClockMode::RealTime);
        OSSetManualTime(false);
    }

    // Y of the display buffer at (x, line).
    static int Y(const uint8_t* xfb, int x, int line) { return xfb[line * 1280 + x * 2]; }
};

TEST_F(VideoRasterTest, GradientFrameReachesBothHalvesOfTheDisplay)
{
    uint8_t* const xfb = static_cast<uint8_t*>(eVideoPlatform::s_pBuffer[eVideoPlatform::s_nCurBuffer]);
    eDrawContext dc;
    ASSERT_TRUE(dc.BeginFrame());
    PixelSpace();
    PlainColour();
    Rect(0, 0, 640, 480, 0x000000FFu, 0xF0F0F0FFu); // grey 0 at the top to 240 at the bottom
    dc.EndFrame();
    eVideo::Flip();

    for (int line : {100, 400})
    {
        // The grey of the line at the frame buffer's RGB565 precision.
        const int grey = static_cast<int>(240.0 * (line + 0.5) / 480.0 + 0.5);
        const int rb = ((grey >> 3) << 3) | (grey >> 5), g = ((grey >> 2) << 2) | (grey >> 6);
        EXPECT_NEAR(Y(xfb, 320, line), Luma(rb, g, rb), 2) << line;
    }
    EXPECT_LT(Y(xfb, 320, 100), Y(xfb, 320, 400));
    const GXHostStats& stats = GXHostGetStats();
    EXPECT_EQ(stats.unsupported, 0u);
    EXPECT_GT(stats.pixelsWritten, 640u * 480u);
}

// The two lines of the embedded frame buffer that a half pass draws but
// does not copy hold nothing the next pass tests against: a frame of one
// far colour drawn after a frame of a nearer one shows its own colour on
// every line, the first two and the last two included.
TEST_F(VideoRasterTest, AFrameAfterANearerOneShowsItsOwnColourToTheEdges)
{
    const auto frame = [](float z, uint32_t colour) {
        uint8_t* const xfb = static_cast<uint8_t*>(eVideoPlatform::s_pBuffer[eVideoPlatform::s_nCurBuffer]);
        eDrawContext dc;
        EXPECT_TRUE(dc.BeginFrame());
        PixelSpace();
        PlainColour();
        eVideoPlatform::SetZMode(true, true, GX_LEQUAL);
        eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatDirect);
        GXBegin(GX_QUADS, GX_VTXFMT2, 4);
        const float corners[4][2] = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
        for (const auto& c : corners)
        {
            GXPosition3f32(c[0], c[1], z);
            GXColor1u32(colour);
            GXTexCoord2f32(0.0f, 0.0f);
        }
        GXEnd();
        dc.EndFrame();
        eVideo::Flip();
        return xfb;
    };
    frame(-0.25f, 0xFF0000FFu); // red, near
    const uint8_t* xfb = frame(-0.75f, 0x0000FFFFu); // blue, farther
    // Y, Cb, Y, Cr of the pixel pair at the middle of a line.
    const auto pair = [&](int line) {
        const uint8_t* p = xfb + line * 1280 + 320 * 2;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    const std::vector<int> middle = pair(240);
    EXPECT_LT(middle[0], 60) << "blue";
    EXPECT_GT(middle[1], 200) << "blue";
    for (int line : {0, 1, 2, 237, 238, 239, 240, 241, 242, 477, 478, 479})
        EXPECT_EQ(pair(line), middle) << "line " << line;
}

TEST_F(VideoRasterTest, StencilCompositeSubtractsTheMasksFromTheCopiedScene)
{
    uint8_t* const xfb = static_cast<uint8_t*>(eVideoPlatform::s_pBuffer[eVideoPlatform::s_nCurBuffer]);
    eDrawContext dc;
    ASSERT_TRUE(dc.BeginFrame());
    PixelSpace();
    PlainColour();
    Rect(0, 0, 640, 480, 0xC8C8C8FFu, 0xC8C8C8FFu); // the scene: grey 200
    eVideoPlatform::BeginStencil();
    PixelSpace();
    PlainColour();
    Rect(100, 100, 300, 400, 0x646464FFu, 0x646464FFu); // the mask: grey 100, across both halves
    eVideoPlatform::EndStencil(dc);
    dc.EndFrame();
    eVideo::Flip();

    // The scene went through an RGB565 texture copy and came back: 200
    // keeps its colour at that precision (206, 203, 206).
    const int scene = Luma(206, 203, 206);
    // The mask (99, 101, 99) is subtracted where it was drawn.
    const int masked = Luma(206 - 99, 203 - 101, 206 - 99);
    for (int line : {150, 350})
    {
        EXPECT_NEAR(Y(xfb, 500, line), scene, 3) << line;
        EXPECT_NEAR(Y(xfb, 200, line), masked, 3) << line;
    }
    EXPECT_EQ(GXHostGetStats().unsupported, 0u);
}

// Vertex chunks and texture stages over the recording stand-in, executed
// by handing the recorded FIFO to the GP.
class ChunkRasterTest : public GXRecordingTest
{
protected:
    void SetUp() override
    {
        GXHostReset();
        GXHostSetRasterize(true);
        GXRecordingTest::SetUp();
        m_config.m_nDisplayListSize = 1024;
        ASSERT_TRUE(eDisplayList::Initialize());
        GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
        GXSetViewport(0, 0, 640, 480, 0, 1);
        GXSetScissor(0, 0, 640, 480);
        PixelSpace();
        PlainColour();
        m_template = new (&m_pool) eMaterialTemplate(nullptr);
        m_material = new (&m_pool) eMaterial(nullptr);
        m_material->m_template = m_template;
        cManager::Add(m_template);
    }

    void TearDown() override
    {
        delete m_material;
        delete m_template;
        eDisplayList::Uninitialize();
        GXRecordingTest::TearDown();
    }

    static int Count(uint32_t rgb, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                GXColor c{};
                GXHostPeekEfb(uint32_t(x), uint32_t(y), &c, nullptr);
                n += ((uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b) == rgb;
            }
        return n;
    }

    eConfigWii m_config;
    cDynamicMemPool m_pool{"raster test", 64 * 1024, 0};
    eMaterialTemplate* m_template = nullptr;
    eMaterial* m_material = nullptr;
    eCamera m_camera;
};

// A quad chunk; clockwise as the viewer sees it unless turned.
void ChunkQuad(eDrawContext& dc, float x0, float y0, float x1, float y1, bool clockwise)
{
    eVertChunk chunk;
    ASSERT_TRUE(chunk.Begin(eVertChunk::kQuads, 1, 0, 7, 0));
    const float cw[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i)
    {
        const auto& c = cw[clockwise ? i : (4 - i) % 4];
        chunk.AddPosition(mVec3(c[0], c[1], 0.0f));
        chunk.AddColor(0xFF0000FFu);
        chunk.AddTexCoord(mVec2(0.0f, 0.0f));
    }
    chunk.End(nullptr);
    chunk.Draw(dc);
}

TEST_F(ChunkRasterTest, ChunkQuadsUnderAMaterialStateLandOnTheirRectanglesOnTheSideTheCullModeKeeps)
{
    struct Row
    {
        int32_t cull;
        bool clockwiseDrawn, counterClockwiseDrawn;
    };
    // Mode 0 culls the graphics library's front (clockwise) faces and keeps
    // the counter-clockwise ones the camera projections wind.
    const Row rows[] = {{0, false, true}, {1, true, false}, {2, true, true}};
    int y = 0;
    for (const Row& row : rows)
    {
        StoredRenderState state;
        state.cull = row.cull;
        state.depth = 0;
        SetRenderState(m_template->m_renderState.Get(), state);
        m_dc.ApplyMaterialStatePlatform(m_camera, 0, 0, 0, 0, m_material, m_template, nullptr);
        PlainColour();
        ChunkQuad(m_dc, 100, float(y + 10), 200, float(y + 60), true);
        ChunkQuad(m_dc, 300, float(y + 10), 400, float(y + 60), false);
        Execute();
        EXPECT_EQ(Count(0xFF0000, 100, y + 10, 200, y + 60), row.clockwiseDrawn ? 5000 : 0) << row.cull;
        EXPECT_EQ(Count(0xFF0000, 300, y + 10, 400, y + 60), row.counterClockwiseDrawn ? 5000 : 0) << row.cull;
        // Nothing outside the rectangles.
        EXPECT_EQ(Count(0xFF0000, 0, y, 640, y + 70), (row.clockwiseDrawn + row.counterClockwiseDrawn) * 5000)
            << row.cull;
        y += 100;
    }
    EXPECT_EQ(GXHostGetStats().unsupported, 0u);
    EXPECT_EQ(GXHostGetStats().decodeErrors, 0u);
}

// A solid CMPR colour: one 8 x 8 tile of four blocks whose two colours are
// the same (every index 0).
void SolidImage(uint8_t* image, uint16_t rgb565)
{
    for (int b = 0; b < 4; ++b)
    {
        gx::StoreBE16(image + b * 8, rgb565);
        gx::StoreBE16(image + b * 8 + 2, rgb565);
        std::memset(image + b * 8 + 4, 0, 4);
    }
}

double E5(int v) { return (v << 3) | (v >> 2); }
double E6(int v) { return (v << 2) | (v >> 4); }

TEST_F(ChunkRasterTest, TextureStageRecipesCombineAsDescribed)
{
    // Rasterised colour R (vertex colour, lighting off, white material);
    // textures A (slot 0) and B (slot 1); register 2 holds K.
    const double R[3] = {200, 150, 100};
    const double A[3] = {E5(28), E6(40), E5(20)};
    const double B[3] = {E5(8), E6(50), E5(31)};
    const double K[3] = {128, 64, 255};
    TestTextureMap t0(0), t1(0);
    SolidImage(t0.image[0], uint16_t((28 << 11) | (40 << 5) | 20));
    SolidImage(t1.image[0], uint16_t((8 << 11) | (50 << 5) | 31));
    for (int i = 0; i < 2; ++i)
    {
        TestTextureMap& t = i ? t1 : t0;
        GXInitTexObjLOD(&t.data.m_texObj[0], GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);
    }
    struct Row
    {
        const char* name;
        bool second;
        int mode;
        double (*expected)(double r, double a, double b, double k);
    };
    const Row rows[] = {
        {"slot 0: rasterised x texture", false, 0, [](double r, double a, double, double) { return r * a / 255; }},
        {"mode 0: previous + register 2 x texture", true, 0,
         [](double r, double a, double b, double k) { return std::min(255.0, r * a / 255 + k * b / 255); }},
        {"mode 1: mixed by the texture's alpha (opaque)", true, 1, [](double, double, double b, double) { return b; }},
        {"mode 2: previous - register 2 x texture", true, 2,
         [](double r, double a, double b, double k) { return std::max(0.0, r * a / 255 - k * b / 255); }},
        {"mode 3: previous x texture", true, 3,
         [](double r, double a, double b, double) { return r * a / 255 * b / 255; }},
    };
    int x = 0;
    for (const Row& row : rows)
    {
        eVideoPlatform::s_rstate.m_nCombineMode = row.mode;
        eVideoPlatform::SetTextures(m_dc, nullptr, nullptr);
        eVideoPlatform::SetTextures(m_dc, &t0.map, row.second ? &t1.map : nullptr);
        GXSetTevColor(GX_TEVREG2, GXColor{uint8_t(K[0]), uint8_t(K[1]), uint8_t(K[2]), 255});
        eVideoPlatform::SetMaterialColor(eColor(0xFFFFFFFFu));
        eVideoPlatform::SetCullMode(GX_CULL_NONE, false);
        Rect(float(x), 0, float(x + 10), 10, 0xC89664FFu, 0xC89664FFu);
        Execute();
        GXColor c{};
        ASSERT_TRUE(GXHostPeekEfb(uint32_t(x + 5), 5, &c, nullptr));
        const uint8_t got[3] = {c.r, c.g, c.b};
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(got[ch], row.expected(R[ch], A[ch], B[ch], K[ch]), 1) << row.name << " channel " << ch;
        x += 20;
    }
    EXPECT_EQ(GXHostGetStats().unsupported, 0u);
}
} // namespace
