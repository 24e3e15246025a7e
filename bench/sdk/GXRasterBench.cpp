// A 640 x 480 frame of 2,000 textured, depth-tested triangles and four
// full-screen quads, drawn by the graphics stand-in's rasteriser and, for
// comparison, by OSMesa's software renderer.
#include "sdk/gx/GX.h"
#include "sdk/gx/GXBytes.h"
#include "sdk/gx/GXHost.h"
#include "sdk/mtx/MTX.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

// OSMesa keeps a few allocations of its own until the process ends; the
// leak checker of sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\n";
}

namespace
{
constexpr int kTriangles = 2000;
constexpr int kQuads = 4;
constexpr int kTexSize = 64;

struct Vert
{
    float x, y, z;
    uint32_t rgba;
    float s, t;
};

// The frame's vertices: triangles of about 40 pixels across at random
// places and depths, then the quads (half transparent, at the front).
const std::vector<Vert>& Scene()
{
    static const std::vector<Vert> scene = [] {
        std::vector<Vert> v;
        uint32_t seed = 1;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1 << 24);
        };
        for (int i = 0; i < kTriangles; ++i)
        {
            const float x = next() * 600.0f, y = next() * 440.0f, z = -next();
            for (int k = 0; k < 3; ++k)
                v.push_back({x + next() * 40.0f, y + next() * 40.0f, z, 0xFFFFFFFFu - (seed & 0x00FF00FFu), next(),
                             next()});
        }
        for (int q = 0; q < kQuads; ++q)
        {
            const float z = -0.01f * float(q);
            const Vert corners[4] = {{0, 0, z, 0xFFFFFF40u, 0, 0},
                                     {640, 0, z, 0xFFFFFF40u, 4, 0},
                                     {640, 480, z, 0xFFFFFF40u, 4, 3},
                                     {0, 480, z, 0xFFFFFF40u, 0, 3}};
            v.insert(v.end(), corners, corners + 4);
        }
        return v;
    }();
    return scene;
}

// A 64 x 64 texture of stripes, as RGBA bytes.
std::vector<uint8_t> TexturePixels()
{
    std::vector<uint8_t> rgba(kTexSize * kTexSize * 4);
    for (int y = 0; y < kTexSize; ++y)
        for (int x = 0; x < kTexSize; ++x)
        {
            uint8_t* p = &rgba[size_t(y * kTexSize + x) * 4];
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 4);
            p[2] = ((x / 8 + y / 8) & 1) ? 255 : 64;
            p[3] = 255;
        }
    return rgba;
}

void RasteriserFrame(benchmark::State& state)
{
    constexpr uint32_t kFifoSize = 1 << 20;
    uint8_t* fifo = static_cast<uint8_t*>(std::aligned_alloc(32, kFifoSize));
    GXHostReset();
    GXHostSetRasterize(true);
    GXInit(fifo, kFifoSize);

    // The texture in RGB565 tiles.
    const std::vector<uint8_t> rgba = TexturePixels();
    std::vector<uint8_t> image(kTexSize * kTexSize * 2);
    for (int y = 0; y < kTexSize; ++y)
        for (int x = 0; x < kTexSize; ++x)
        {
            const uint8_t* p = &rgba[size_t(y * kTexSize + x) * 4];
            const int tile = (y / 4) * (kTexSize / 4) + x / 4;
            gx::StoreBE16(&image[size_t(tile * 32 + ((y % 4) * 4 + x % 4) * 2)],
                          uint16_t(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3)));
        }
    GXTexObj tex;
    GXInitTexObj(&tex, image.data(), kTexSize, kTexSize, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, false);
    GXInitTexObjLOD(&tex, GX_LINEAR, GX_LINEAR, 0, 0, 0, false, false, GX_ANISO_1);

    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    Mtx44 m;
    C_MTXOrtho(m, 0.0f, 480.0f, 0.0f, 640.0f, 0.0f, 1.0f);
    GXSetProjection(m, GX_ORTHOGRAPHIC);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, false, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXLoadTexObj(&tex, GX_TEXMAP0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXSetCullMode(GX_CULL_NONE);
    GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    GXSetTexCopySrc(0, 0, 640, 480);
    GXSetTexCopyDst(640, 480, GX_TF_RGB565, false);

    const std::vector<Vert>& scene = Scene();
    auto put = [](const Vert& v) {
        GXPosition3f32(v.x, v.y, v.z);
        GXColor1u32(v.rgba);
        GXTexCoord2f32(v.s, v.t);
    };
    for (auto _ : state)
    {
        GXSetZMode(true, GX_LEQUAL, true);
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        GXBegin(GX_TRIANGLES, GX_VTXFMT2, kTriangles * 3);
        for (int i = 0; i < kTriangles * 3; ++i)
            put(scene[size_t(i)]);
        GXEnd();
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
        GXBegin(GX_QUADS, GX_VTXFMT2, kQuads * 4);
        for (size_t i = kTriangles * 3; i < scene.size(); ++i)
            put(scene[i]);
        GXEnd();
        GXCopyTex(nullptr, true); // clears colour and depth for the next frame
        GXFlush();
    }
    state.counters["pixels/frame"] = double(GXHostGetStats().pixelsWritten) / double(state.iterations());
    GXHostReset();
    std::free(fifo);
}
BENCHMARK(RasteriserFrame)->Unit(benchmark::kMillisecond);

void OSMesaFrame(benchmark::State& state)
{
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    std::vector<uint8_t> buffer(640 * 480 * 4);
    if (!ctx || !OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, 640, 480))
    {
        state.SkipWithError("no OSMesa context");
        return;
    }
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const std::vector<uint8_t> rgba = TexturePixels();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, kTexSize, kTexSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glDepthFunc(GL_LEQUAL);
    glClearColor(0, 0, 0, 1);

    const std::vector<Vert>& scene = Scene();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Vertex colours as bytes in memory order (red first on this host).
    std::vector<uint8_t> colors(scene.size() * 4);
    for (size_t i = 0; i < scene.size(); ++i)
        for (int k = 0; k < 4; ++k)
            colors[i * 4 + size_t(k)] = uint8_t(scene[i].rgba >> (24 - 8 * k));
    glVertexPointer(3, GL_FLOAT, sizeof(Vert), &scene[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.data());
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vert), &scene[0].s);
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDrawArrays(GL_TRIANGLES, 0, kTriangles * 3);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (int q = 0; q < kQuads; ++q)
            glDrawArrays(GL_TRIANGLE_FAN, kTriangles * 3 + q * 4, 4);
        glFinish();
    }
    glDeleteTextures(1, &tex);
    OSMesaDestroyContext(ctx);
}
BENCHMARK(OSMesaFrame)->Unit(benchmark::kMillisecond);
} // namespace
