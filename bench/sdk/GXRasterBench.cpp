// A 640 x 480 frame of 2,000 lit, textured, depth-tested triangles and four
// full-screen quads, drawn by the graphics stand-in's rasteriser and, for
// comparison, by OSMesa's software renderer on the same thread. Both light
// each vertex with one point light (no attenuation) over a quarter of
// ambient, so the light's three quarters never push the sum past one and the
// two clamp rules agree. Before timing, one frame of each is drawn and the
// two images compared. OSMesa draws on the calling thread only; run the
// benchmark pinned to one core (taskset) so that neither side is moved.
#include "bench/BenchRatio.h"
#include "sdk/gx/GX.h"
#include "sdk/gx/GXBytes.h"
#include "sdk/gx/GXHost.h"
#include "sdk/gx/GXRaster.h"
#include "sdk/mtx/MTX.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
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
constexpr int kWidth = 640, kHeight = 480;
// The light: above the middle of the screen, towards the viewer; every
// normal faces the viewer.
constexpr float kLightPos[3] = {320.0f, 240.0f, 400.0f};
constexpr float kAmbient = 0.25f, kLight = 0.75f;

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

// The stand-in with its rasteriser on and the frame's state set.
class OurRenderer
{
public:
    OurRenderer() : fifo(static_cast<uint8_t*>(std::aligned_alloc(32, kFifoSize)))
    {
        GXHostReset();
        GXHostSetRasterize(true);
        GXInit(fifo, kFifoSize);

        // The texture in RGB565 tiles.
        const std::vector<uint8_t> rgba = TexturePixels();
        image.resize(kTexSize * kTexSize * 2);
        for (int y = 0; y < kTexSize; ++y)
            for (int x = 0; x < kTexSize; ++x)
            {
                const uint8_t* p = &rgba[size_t(y * kTexSize + x) * 4];
                const int tile = (y / 4) * (kTexSize / 4) + x / 4;
                gx::StoreBE16(&image[size_t(tile * 32 + ((y % 4) * 4 + x % 4) * 2)],
                              uint16_t(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3)));
            }
        GXInitTexObj(&tex, image.data(), kTexSize, kTexSize, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, false);
        GXInitTexObjLOD(&tex, GX_LINEAR, GX_LINEAR, 0, 0, 0, false, false, GX_ANISO_1);

        GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
        GXSetViewport(0, 0, kWidth, kHeight, 0, 1);
        GXSetScissor(0, 0, kWidth, kHeight);
        Mtx44 m;
        C_MTXOrtho(m, 0.0f, float(kHeight), 0.0f, float(kWidth), 0.0f, 1.0f);
        GXSetProjection(m, GX_ORTHOGRAPHIC);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXLightObj light;
        GXInitLightPos(&light, kLightPos[0], kLightPos[1], kLightPos[2]);
        GXInitLightColor(&light, GXColor{Byte(kLight), Byte(kLight), Byte(kLight), 255});
        GXLoadLightObjImm(&light, GX_LIGHT0);
        GXSetNumChans(1);
        // Colour lit (the vertex colour is the material), alpha as given.
        GXSetChanAmbColor(GX_COLOR0, GXColor{Byte(kAmbient), Byte(kAmbient), Byte(kAmbient), 255});
        GXSetChanCtrl(GX_COLOR0, true, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
        GXSetChanCtrl(GX_ALPHA0, false, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
        GXSetNumTexGens(1);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        GXLoadTexObj(&tex, GX_TEXMAP0);
        GXSetNumTevStages(1);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
        GXSetCullMode(GX_CULL_NONE);
        GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        GXSetTexCopySrc(0, 0, kWidth, kHeight);
        GXSetTexCopyDst(kWidth, kHeight, GX_TF_RGB565, false);
        // Start from a cleared buffer.
        GXCopyTex(nullptr, true);
        GXFlush();
    }
    ~OurRenderer()
    {
        GXHostReset();
        std::free(fifo);
    }
    OurRenderer(const OurRenderer&) = delete;
    OurRenderer& operator=(const OurRenderer&) = delete;

    // One frame; `clear` clears colour and depth after it for the next.
    void Frame(bool clear)
    {
        const std::vector<Vert>& scene = Scene();
        auto put = [](const Vert& v) {
            GXPosition3f32(v.x, v.y, v.z);
            GXNormal3f32(0.0f, 0.0f, 1.0f);
            GXColor1u32(v.rgba);
            GXTexCoord2f32(v.s, v.t);
        };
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
        if (clear)
            GXCopyTex(nullptr, true);
        GXFlush();
    }

    // Red, green, blue of the pixel x, y (top row 0).
    void Pixel(int x, int y, int rgb[3]) const
    {
        GXColor c{};
        uint32_t depth = 0;
        GXHostPeekEfb(uint32_t(x), uint32_t(y), &c, &depth);
        rgb[0] = c.r;
        rgb[1] = c.g;
        rgb[2] = c.b;
    }

private:
    static constexpr uint32_t kFifoSize = 1 << 20;
    static uint8_t Byte(float unit) { return uint8_t(unit * 255.0f + 0.5f); }
    uint8_t* fifo;
    std::vector<uint8_t> image;
    GXTexObj tex;
};

// OSMesa with the same frame's state.
class PeerRenderer
{
public:
    PeerRenderer() : buffer(kWidth * kHeight * 4)
    {
        // OSMesa's rasteriser would otherwise spread each frame over worker
        // threads (one a core), whose time the per-thread clock of the ratio
        // does not see: it draws on the calling thread alone, as ours does.
        setenv("LP_NUM_THREADS", "0", 1);
        ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        if (!ctx || !OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight))
            return;
        ready = true;
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, kHeight, 0, 0, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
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

        // The vertex colour is the ambient and diffuse material; the scene's
        // ambient is the only ambient light.
        const GLfloat ambient[4] = {kAmbient, kAmbient, kAmbient, 1.0f};
        const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const GLfloat diffuse[4] = {kLight, kLight, kLight, 1.0f};
        const GLfloat position[4] = {kLightPos[0], kLightPos[1], kLightPos[2], 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_SPECULAR, none);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glNormal3f(0.0f, 0.0f, 1.0f);

        const std::vector<Vert>& scene = Scene();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Vertex colours as bytes in memory order (red first on this host).
        colors.resize(scene.size() * 4);
        for (size_t i = 0; i < scene.size(); ++i)
            for (int k = 0; k < 4; ++k)
                colors[i * 4 + size_t(k)] = uint8_t(scene[i].rgba >> (24 - 8 * k));
        glVertexPointer(3, GL_FLOAT, sizeof(Vert), &scene[0].x);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.data());
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vert), &scene[0].s);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    ~PeerRenderer()
    {
        if (ready)
            glDeleteTextures(1, &tex);
        if (ctx)
            OSMesaDestroyContext(ctx);
    }
    PeerRenderer(const PeerRenderer&) = delete;
    PeerRenderer& operator=(const PeerRenderer&) = delete;

    bool Ready() const { return ready; }

    // One frame; `clear` clears colour and depth after it for the next.
    void Frame(bool clear)
    {
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDrawArrays(GL_TRIANGLES, 0, kTriangles * 3);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (int q = 0; q < kQuads; ++q)
            glDrawArrays(GL_TRIANGLE_FAN, kTriangles * 3 + q * 4, 4);
        if (clear)
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
    }

    // Red, green, blue of the pixel x, y (top row 0; the buffer's first row
    // is the bottom one).
    void Pixel(int x, int y, int rgb[3]) const
    {
        const uint8_t* p = &buffer[(size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4];
        rgb[0] = p[0];
        rgb[1] = p[1];
        rgb[2] = p[2];
    }

private:
    OSMesaContext ctx = nullptr;
    bool ready = false;
    std::vector<uint8_t> buffer;
    std::vector<uint8_t> colors;
    GLuint tex = 0;
};

// One frame of each, compared: the two must agree to within 12 levels per
// channel on 99 % of the pixels (filtering and rounding differ a little;
// a wrong light, texture, depth test or blend differs everywhere). Empty when
// they agree, else why not; `differing` counts the pixels that do not.
std::string CompareFrames(OurRenderer& ours, PeerRenderer& peer, int* differingOut)
{
    ours.Frame(false);
    peer.Frame(false);
    int differing = 0, lit = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            int a[3], b[3];
            ours.Pixel(x, y, a);
            peer.Pixel(x, y, b);
            bool same = true;
            for (int ch = 0; ch < 3; ++ch)
                same = same && std::abs(a[ch] - b[ch]) <= 12;
            differing += same ? 0 : 1;
            lit += (a[0] | a[1] | a[2]) != 0 ? 1 : 0;
        }
    *differingOut = differing;
    // Both buffers are cleared again for the timed frames.
    ours.Frame(true);
    peer.Frame(true);
    char why[128] = "";
    if (lit < kWidth * kHeight / 2)
        std::snprintf(why, sizeof why, "our frame is mostly black (%d lit pixels)", lit);
    else if (differing > kWidth * kHeight / 100)
        std::snprintf(why, sizeof why, "the frames differ in %d pixels", differing);
    return why;
}

void RasteriserFrame(benchmark::State& state)
{
    OurRenderer ours;
    for (auto _ : state)
        ours.Frame(true);
    state.counters["pixels/frame"] = double(GXHostGetStats().pixelsWritten) / double(state.iterations());
}
BENCHMARK(RasteriserFrame)->Unit(benchmark::kMillisecond);

// The same frame shaded with the baseline instructions only, as on a
// processor without AVX2.
void RasteriserFrameBaseline(benchmark::State& state)
{
    gx::RasterAllowAvx2(false);
    RasteriserFrame(state);
    gx::RasterAllowAvx2(true);
}
BENCHMARK(RasteriserFrameBaseline)->Unit(benchmark::kMillisecond);


void OSMesaFrame(benchmark::State& state)
{
    PeerRenderer peer;
    if (!peer.Ready())
    {
        state.SkipWithError("no OSMesa context");
        return;
    }
    for (auto _ : state)
        peer.Frame(true);
}
BENCHMARK(OSMesaFrame)->Unit(benchmark::kMillisecond);

// Both frames in every iteration, after the answer check; "ours/peer" is
// the ratio of their times.
void RasteriserFrameRatio(benchmark::State& state)
{
    OurRenderer ours;
    PeerRenderer peer;
    if (!peer.Ready())
    {
        state.SkipWithError("no OSMesa context");
        return;
    }
    int differing = 0;
    if (const std::string why = CompareFrames(ours, peer, &differing); !why.empty())
    {
        state.SkipWithError(why.c_str());
        return;
    }
    state.counters["differing pixels"] = differing;
    TimeBesidePeer(
        state, [] {}, [&] { ours.Frame(true); }, [&] { peer.Frame(true); });
}
BENCHMARK(RasteriserFrameRatio)->Unit(benchmark::kMillisecond);

void RasteriserFrameRatioBaseline(benchmark::State& state)
{
    gx::RasterAllowAvx2(false);
    RasteriserFrameRatio(state);
    gx::RasterAllowAvx2(true);
}
BENCHMARK(RasteriserFrameRatioBaseline)->Unit(benchmark::kMillisecond);
} // namespace
