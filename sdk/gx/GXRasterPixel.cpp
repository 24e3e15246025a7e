// Clipping, scan conversion and the pixel pipeline of the rasteriser:
// texture stages, alpha compare, depth before or after texturing, fog,
// blending and the update masks.
#include "sdk/gx/GXRaster.h"

#include "sdk/gx/GXInternal.h"
#include "sdk/gx/GXLanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gx
{
namespace
{
constexpr int kSubpixel = 16; // vertex positions snap to 1/16 pixel
constexpr float kMaxScreen = 1048576.0f;
constexpr float kDepthMax = 16777215.0f;

// A vertex after the divide: EFB position, depth (0-2^24-1), 1/w, and each
// interpolated value times 1/w.
struct ScreenVertex
{
    float x, y, z, invW;
    float vary[ClipVertex::kCount - ClipVertex::kColor];
};
constexpr int kVary = ClipVertex::kCount - ClipVertex::kColor;

struct TrianglePlanes;
void ShadeRow(size_t rowStart, int64_t from, int64_t to, float fy, const TrianglePlanes& tp);
#if defined(__x86_64__)
void ShadeRowAvx2(size_t rowStart, int64_t from, int64_t to, float fy, const TrianglePlanes& tp);
#endif

// What one draw needs, worked out once.
struct DrawSetup
{
    int colorVary; // interpolated colour values (4 per channel)
    int varyCount; // colour values, then 3 per generated coordinate
    int clipX0, clipY0, clipX1, clipY1; // pixels that may be written, EFB coordinates, end exclusive
    float offX, offY;
    uint32_t efbHeight;
    uint8_t pixelFmt;
    bool alphaTest;
    bool fog;
    bool readStored; // the colour written depends on the colour stored
    bool alphaBlend; // blended by source alpha and its inverse, nothing masked
    bool lod[kMaxTevStages]; // the stage's texture needs its level of detail
    bool avx2;               // the four-pixel steps use AVX2
    void (*shadeRow)(size_t rowStart, int64_t from, int64_t to, float fy, const TrianglePlanes& tp);
    GXHostStats* stats;
    Raster* raster;
};

DrawSetup g_setup;
bool g_allowAvx2 = true;

void BuildTevProgram(const Raster& r, const DrawSetup& d);

// --- Setup ---------------------------------------------------------------

void BeginSetup()
{
    const Raster& r = R();
    DrawSetup& d = g_setup;
    d.colorVary = 4 * std::min<int>(r.numChans, 2);
    d.varyCount = 8 + 3 * std::min<int>(r.numTexGens, kMaxTexGens);
    const GpCopyState& cs = S().copy;
    d.offX = static_cast<float>(cs.offsetX);
    d.offY = static_cast<float>(cs.offsetY);
    d.efbHeight = EfbHeight();
    const int64_t x0 = int64_t(r.scissor[0]) - cs.offsetX;
    const int64_t y0 = int64_t(r.scissor[1]) - cs.offsetY;
    const int64_t x1 = x0 + r.scissor[2];
    const int64_t y1 = y0 + r.scissor[3];
    d.clipX0 = static_cast<int>(std::clamp<int64_t>(x0, 0, kEfbWidth));
    d.clipY0 = static_cast<int>(std::clamp<int64_t>(y0, 0, d.efbHeight));
    d.clipX1 = static_cast<int>(std::clamp<int64_t>(x1, 0, kEfbWidth));
    d.clipY1 = static_cast<int>(std::clamp<int64_t>(y1, 0, d.efbHeight));
    d.clipY0 = std::max(d.clipY0, r.rowsFrom);
    d.clipY1 = std::max(d.clipY0, std::min(d.clipY1, r.rowsTo));
    d.alphaTest = !(r.alphaComp0 == GX_ALWAYS && r.alphaComp1 == GX_ALWAYS && r.alphaOp == GX_AOP_AND);
    d.fog = r.fogType == GX_FOG_LIN || r.fogType == GX_FOG_ORTHO_LIN;
    d.readStored = r.blendType == GX_BM_BLEND || r.blendType == GX_BM_SUBTRACT || !r.colorUpdate || !r.alphaUpdate;
    d.alphaBlend = r.blendType == GX_BM_BLEND && r.blendSrc == GX_BL_SRCALPHA && r.blendDst == GX_BL_INVSRCALPHA &&
                   r.colorUpdate && r.alphaUpdate;
    d.pixelFmt = PixelFormat();
    d.stats = &S().stats;
    d.raster = &R();
    d.avx2 = RasterUsesAvx2();
    d.shadeRow = ShadeRow;
#if defined(__x86_64__)
    if (d.avx2)
        d.shadeRow = ShadeRowAvx2;
#endif
    // Without levels and with one filter for both ways, the level of detail
    // changes nothing.
    for (int n = 0; n < kMaxTevStages; ++n)
    {
        const uint8_t map = r.stage[n].map;
        const TexImage* t = map < kMaxTexMaps ? &r.texMap[map] : nullptr;
        const bool minLinear = t && (t->minFilter == GX_LINEAR || t->minFilter == GX_LIN_MIP_NEAR ||
                                     t->minFilter == GX_LIN_MIP_LIN);
        d.lod[n] = t && t->image && (t->levels > 1 || minLinear != (t->magFilter != GX_NEAR));
    }
    BuildTevProgram(r, d);
}

// Perspective divide and viewport; false when the position is not usable.
bool ToScreen(const ClipVertex& v, ScreenVertex* out)
{
    const Raster& r = (*g_setup.raster);
    const float w = v.f[3];
    if (!(w > 0.0f))
        return false;
    const float invW = 1.0f / w;
    const float* vp = r.viewport;
    const float x = vp[0] + vp[2] * 0.5f + v.f[0] * invW * vp[2] * 0.5f - g_setup.offX;
    const float y = vp[1] + vp[3] * 0.5f - v.f[1] * invW * vp[3] * 0.5f - g_setup.offY;
    const float z = vp[5] + v.f[2] * invW * (vp[5] - vp[4]);
    if (!(std::fabs(x) < kMaxScreen && std::fabs(y) < kMaxScreen) || !(z == z))
        return false;
    out->x = x;
    out->y = y;
    out->z = std::clamp(z, 0.0f, 1.0f) * kDepthMax;
    out->invW = invW;
    for (int i = 0; i < g_setup.varyCount; ++i)
        out->vary[i] = v.f[ClipVertex::kColor + i] * invW;
    return true;
}

// --- Clipping ----------------------------------------------------------------

// Signed distance of a clip position from plane p (inside when >= 0):
// -w <= x <= w, -w <= y <= w, -w <= z <= 0.
float PlaneDistance(const float* c, int p)
{
    switch (p)
    {
    case 0: return c[3] + c[0];
    case 1: return c[3] - c[0];
    case 2: return c[3] + c[1];
    case 3: return c[3] - c[1];
    case 4: return c[2] + c[3];
    default: return -c[2];
    }
}

uint32_t Outcode(const ClipVertex& v)
{
    uint32_t code = 0;
    for (int p = 0; p < 6; ++p)
        if (!(PlaneDistance(v.f, p) >= 0.0f))
            code |= 1u << p;
    return code;
}

void Lerp(const ClipVertex& a, const ClipVertex& b, float t, ClipVertex* out)
{
    for (int i = 0; i < ClipVertex::kCount; ++i)
        out->f[i] = a.f[i] + (b.f[i] - a.f[i]) * t;
}

// Clips a polygon against the planes in `planes`; returns its vertex count.
constexpr int kMaxPolygon = 9;
int ClipPolygon(ClipVertex* poly, int n, uint32_t planes)
{
    ClipVertex tmp[kMaxPolygon];
    for (int p = 0; p < 6 && n > 0; ++p)
    {
        if (!(planes & (1u << p)))
            continue;
        int m = 0;
        for (int i = 0; i < n; ++i)
        {
            const ClipVertex& a = poly[i];
            const ClipVertex& b = poly[(i + 1) % n];
            const float da = PlaneDistance(a.f, p);
            const float db = PlaneDistance(b.f, p);
            const bool ina = da >= 0.0f;
            const bool inb = db >= 0.0f;
            if (ina && m < kMaxPolygon)
                tmp[m++] = a;
            if (ina != inb && m < kMaxPolygon)
                Lerp(a, b, da / (da - db), &tmp[m++]);
        }
        n = m;
        std::copy(tmp, tmp + n, poly);
    }
    return n;
}

// --- Pixels ----------------------------------------------------------------

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// Depth held to its range; NaN is 0.
float ClampDepth(float z) { return z > 0.0f ? (z < kDepthMax ? z : kDepthMax) : 0.0f; }

// Constant selections: 0-7 are 8/8 .. 1/8, 12-15 a constant's colour, 16-31
// one channel of a constant (red of 0-3, green, blue, alpha).
int KonstFraction(uint8_t sel) { return sel == 0 ? 255 : (8 - sel) * 32; }

void KonstColor(uint8_t sel, int out[3])
{
    const Raster& r = (*g_setup.raster);
    if (sel < 8)
    {
        out[0] = out[1] = out[2] = KonstFraction(sel);
        return;
    }
    if (sel >= 12 && sel < 16)
    {
        const GXColor& k = r.konst[sel - 12];
        out[0] = k.r;
        out[1] = k.g;
        out[2] = k.b;
        return;
    }
    if (sel >= 16 && sel < 32)
    {
        const GXColor& k = r.konst[(sel - 16) & 3];
        out[0] = out[1] = out[2] = (&k.r)[(sel - 16) >> 2];
        return;
    }
    out[0] = out[1] = out[2] = 0;
}

int KonstAlpha(uint8_t sel)
{
    if (sel < 8)
        return KonstFraction(sel);
    if (sel >= 16 && sel < 32)
        return (&(*g_setup.raster).konst[(sel - 16) & 3].r)[(sel - 16) >> 2];
    return 0;
}

// One stage's operation: d +- lerp(a, b, c), bias, scale, clamp, with its
// settings worked out once a draw. a, b, c are 0-255; d is signed.
struct TevOperation
{
    int negate;   // -1: subtract the lerp, 0: add it
    int bias;     // in 1/256
    int shift;    // scale 1, 2 or 4 as a shift, unless halving
    bool halve;
    int lo, hi;   // the clamp
};

TevOperation MakeTevOperation(uint8_t op, uint8_t bias, uint8_t scale, bool clamp)
{
    TevOperation o;
    o.negate = op == GX_TEV_SUB ? -1 : 0;
    o.bias = bias == GX_TB_ADDHALF ? 128 << 8 : bias == GX_TB_SUBHALF ? -(128 << 8) : 0;
    o.shift = scale == GX_CS_SCALE_2 ? 1 : scale == GX_CS_SCALE_4 ? 2 : 0;
    o.halve = scale == GX_CS_DIVIDE_2;
    o.lo = clamp ? 0 : -1024;
    o.hi = clamp ? 255 : 1023;
    return o;
}

// d +- lerp(a, b, c) with bias, scale and clamp, for four pixels.
[[gnu::always_inline]] inline Lanes4i TevCombineLanes(Lanes4i a, Lanes4i b, Lanes4i c, Lanes4i d, const TevOperation& o)
{
    const Lanes4i c1 = c + (c >> 7);
    const Lanes4i lerp = MulSmallLanes(a, 256 - c1) + MulSmallLanes(b, c1); // a, b, c are 0-255
    Lanes4i v = (d << 8) + ((lerp ^ o.negate) - o.negate) + o.bias;
    v = o.halve ? HalveLanes(v) : v << o.shift;
    v = (v + 128) >> 8;
    return ClampLanes(v, o.lo, o.hi);
}

struct PixelVary
{
    const float* at; // values times 1/w at the pixel
    const float* dx; // their change per pixel along x and y
    const float* dy;
};

// Level of detail for a texture of w x h texels at coordinate `coord`.
float TextureLod(const PixelVary& p, int coord, float w, float h)
{
    const int i = 8 + 3 * coord;
    const float S = p.at[i], T = p.at[i + 1], Q = p.at[i + 2];
    if (Q == 0.0f)
        return 0.0f;
    const float q2 = 1.0f / (Q * Q);
    const float dsdx = (p.dx[i] * Q - S * p.dx[i + 2]) * q2 * w;
    const float dtdx = (p.dx[i + 1] * Q - T * p.dx[i + 2]) * q2 * h;
    const float dsdy = (p.dy[i] * Q - S * p.dy[i + 2]) * q2 * w;
    const float dtdy = (p.dy[i + 1] * Q - T * p.dy[i + 2]) * q2 * h;
    const float rho2 = std::max(dsdx * dsdx + dtdx * dtdx, dsdy * dsdy + dtdy * dtdy);
    if (!(rho2 > 0.0f))
        return -16.0f;
    return 0.5f * std::log2(rho2);
}

// The texture stages of a draw, worked out once. A pixel fills a small
// table of values (registers, the stage's texel, the rasterised colours,
// constants) and every input of every stage is a place in that table, with
// its swap and selection already applied.
constexpr int kSlotReg = 0;   // PREV, REG0-2: red green blue alpha each
constexpr int kSlotTex = 16;  // the stage's texel as read, before its swap
constexpr int kSlotRas = 20;  // colour channel 0, then channel 1
constexpr int kSlotZero = 28; // 0, 255 and 128, never written
constexpr int kSlotOne = 29;
constexpr int kSlotHalf = 30;
constexpr int kSlotKonst = 32; // per stage: constant colour, constant alpha
constexpr int kSlots = kSlotKonst + 4 * kMaxTevStages;

struct TevStep
{
    uint8_t colorIn[4][3];
    uint8_t alphaIn[4];
    TevOperation colorOp, alphaOp;
    uint8_t colorDest, alphaDest;
    bool readsTex;
    uint8_t coord;
    const TexImage* tex;    // null: the texel is 0
    TexLevelSampler4 sample4; // null: sampled at each pixel's level of detail
};

struct TevProgram
{
    int stages;
    int values[kSlots];
    int regStart[16];
    uint8_t outColor, outAlpha; // the places the last stage wrote
    TevStep step[kMaxTevStages];
};

TevProgram g_tev;

// The value table of the program for four pixels at once: every place
// holds four values, one a pixel.
struct TevLanes
{
    Lanes4i values[kSlots];
    Lanes4i regStart[16];
};

TevLanes g_tevLanes;

void BuildTevProgram(const Raster& r, const DrawSetup& d)
{
    TevProgram& prog = g_tev;
    prog.stages = r.numStages;
    for (int i = 0; i < 16; ++i)
        prog.regStart[i] = r.reg[i >> 2][i & 3];
    prog.values[kSlotZero] = 0;
    prog.values[kSlotOne] = 255;
    prog.values[kSlotHalf] = 128;
    for (int i = 0; i < 8; ++i)
        prog.values[kSlotRas + i] = 0;
    for (int n = 0; n < r.numStages; ++n)
    {
        const TevStage& s = r.stage[n];
        TevStep& t = prog.step[n];
        const uint8_t* texSwap = r.swapTable[s.texSwap];
        const uint8_t* rasSwap = r.swapTable[s.rasSwap];
        int rasBase = -1;
        switch (s.chan)
        {
        case GX_COLOR0:
        case GX_ALPHA0:
        case GX_COLOR0A0: rasBase = kSlotRas; break;
        case GX_COLOR1:
        case GX_ALPHA1:
        case GX_COLOR1A1: rasBase = kSlotRas + 4; break;
        default: break;
        }
        auto ras = [&](int ch) { return uint8_t(rasBase < 0 ? kSlotZero : rasBase + rasSwap[ch]); };
        const int konst = kSlotKonst + 4 * n;
        int konstColor[3];
        KonstColor(s.kcsel, konstColor);
        for (int ch = 0; ch < 3; ++ch)
            prog.values[konst + ch] = konstColor[ch];
        prog.values[konst + 3] = KonstAlpha(s.kasel);

        t.readsTex = false;
        for (int i = 0; i < 4; ++i)
            for (int ch = 0; ch < 3; ++ch)
            {
                int place = kSlotZero;
                const uint8_t arg = s.colorIn[i];
                switch (arg)
                {
                case GX_CC_CPREV:
                case GX_CC_C0:
                case GX_CC_C1:
                case GX_CC_C2: place = kSlotReg + 4 * (arg / 2) + ch; break;
                case GX_CC_APREV:
                case GX_CC_A0:
                case GX_CC_A1:
                case GX_CC_A2: place = kSlotReg + 4 * (arg / 2) + 3; break;
                case GX_CC_TEXC: place = kSlotTex + texSwap[ch]; break;
                case GX_CC_TEXA: place = kSlotTex + texSwap[3]; break;
                case GX_CC_RASC: place = ras(ch); break;
                case GX_CC_RASA: place = ras(3); break;
                case GX_CC_ONE: place = kSlotOne; break;
                case GX_CC_HALF: place = kSlotHalf; break;
                case GX_CC_KONST: place = konst + ch; break;
                default: break;
                }
                t.readsTex |= arg == GX_CC_TEXC || arg == GX_CC_TEXA;
                t.colorIn[i][ch] = uint8_t(place);
            }
        for (int i = 0; i < 4; ++i)
        {
            int place = kSlotZero;
            const uint8_t arg = s.alphaIn[i];
            switch (arg)
            {
            case GX_CA_APREV:
            case GX_CA_A0:
            case GX_CA_A1:
            case GX_CA_A2: place = kSlotReg + 4 * arg + 3; break;
            case GX_CA_TEXA: place = kSlotTex + texSwap[3]; break;
            case GX_CA_RASA: place = ras(3); break;
            case GX_CA_KONST: place = konst + 3; break;
            default: break;
            }
            t.readsTex |= arg == GX_CA_TEXA;
            t.alphaIn[i] = uint8_t(place);
        }
        t.colorOp = MakeTevOperation(s.colorOp, s.colorBias, s.colorScale, s.colorClamp);
        t.alphaOp = MakeTevOperation(s.alphaOp, s.alphaBias, s.alphaScale, s.alphaClamp);
        t.colorDest = s.colorDest;
        t.alphaDest = s.alphaDest;
        t.coord = s.coord;
        t.tex = s.map < kMaxTexMaps && r.texMap[s.map].image ? &r.texMap[s.map] : nullptr;
        t.sample4 = t.tex && !d.lod[n] ? TexLevel0Sampler4(*t.tex, t.tex->magFilter != GX_NEAR, d.avx2) : nullptr;
    }
    const TevStage& last = r.stage[r.numStages > 0 ? r.numStages - 1 : 0];
    prog.outColor = uint8_t(kSlotReg + 4 * last.colorDest);
    prog.outAlpha = uint8_t(kSlotReg + 4 * last.alphaDest + 3);
    for (int i = 0; i < kSlots; ++i)
        g_tevLanes.values[i] = LanesOf(int32_t(prog.values[i]));
    for (int i = 0; i < 16; ++i)
        g_tevLanes.regStart[i] = LanesOf(int32_t(prog.regStart[i]));
}

int BlendFactor(uint8_t f, bool forSource, const int src[4], const int dst[4], int ch)
{
    switch (f)
    {
    case GX_BL_ZERO: return 0;
    case GX_BL_ONE: return 255;
    case GX_BL_SRCCLR: return forSource ? dst[ch] : src[ch]; // source factor 2 is the destination colour
    case GX_BL_INVSRCCLR: return 255 - (forSource ? dst[ch] : src[ch]);
    case GX_BL_SRCALPHA: return src[3];
    case GX_BL_INVSRCALPHA: return 255 - src[3];
    case GX_BL_DSTALPHA: return dst[3];
    default: return 255 - dst[3];
    }
}

void Blend(const int src[4], uint32_t stored, int out[4])
{
    const Raster& r = (*g_setup.raster);
    const int dst[4] = {int(stored >> 24), int((stored >> 16) & 255), int((stored >> 8) & 255), int(stored & 255)};
    switch (r.blendType)
    {
    case GX_BM_BLEND:
        for (int ch = 0; ch < 4; ++ch)
        {
            const int v = src[ch] * BlendFactor(r.blendSrc, true, src, dst, ch) +
                          dst[ch] * BlendFactor(r.blendDst, false, src, dst, ch);
            out[ch] = Clamp255((v + 127) / 255);
        }
        break;
    case GX_BM_SUBTRACT:
        for (int ch = 0; ch < 4; ++ch)
            out[ch] = Clamp255(dst[ch] - src[ch]);
        break;
    default: std::copy(src, src + 4, out); break;
    }
}

void Fog(float depth, int color[4])
{
    const Raster& r = (*g_setup.raster);
    const float d = depth * (1.0f / kDepthMax);
    float eye;
    if (r.fogType == GX_FOG_ORTHO_LIN)
        eye = r.fogNear + d * (r.fogFar - r.fogNear);
    else
    {
        const float den = r.fogFar - d * (r.fogFar - r.fogNear);
        eye = den != 0.0f ? r.fogNear * r.fogFar / den : r.fogFar;
    }
    const float range = r.fogEnd - r.fogStart;
    float f = range != 0.0f ? (eye - r.fogStart) / range : (eye >= r.fogEnd ? 1.0f : 0.0f);
    f = f == f ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
    const int w = static_cast<int>(f * 256.0f + 0.5f);
    const uint8_t fog[3] = {r.fogColor.r, r.fogColor.g, r.fogColor.b};
    for (int ch = 0; ch < 3; ++ch)
        color[ch] = (color[ch] * (256 - w) + fog[ch] * w + 128) >> 8;
}

uint32_t Pack(const int c[4])
{
    return (uint32_t(c[0]) << 24) | (uint32_t(c[1]) << 16) | (uint32_t(c[2]) << 8) | uint32_t(c[3]);
}

// --- Scan conversion -------------------------------------------------------------

// A value that varies linearly over the screen: v = base + dx * x + dy * y.
struct Plane
{
    float dx, dy, base;
};

Plane MakePlane(const ScreenVertex* v[3], float a, float b, float c, double det)
{
    const double x0 = v[0]->x, y0 = v[0]->y;
    const double x1 = v[1]->x - x0, y1 = v[1]->y - y0;
    const double x2 = v[2]->x - x0, y2 = v[2]->y - y0;
    const double fa = a, fb = double(b) - a, fc = double(c) - a;
    const double dx = (fb * y2 - fc * y1) / det;
    const double dy = (fc * x1 - fb * x2) / det;
    return {static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(fa - dx * x0 - dy * y0)};
}

// --- Pixels, four at once -----------------------------------------------------
// The pixels of a row are shaded four at a time, each lane on its own
// (lanes past the row's run are only computed, never read from or written
// to the frame buffer); lines and points use one lane.

// The interpolation planes of a triangle.
struct TrianglePlanes
{
    Plane z, w;
    const Plane* vary;
    int colors, count; // colour values in use; values (coordinates from 8)
    const float* ddx;
    const float* ddy;
};

[[gnu::always_inline]] inline Lanes4i CompareLanes(uint8_t func, Lanes4i a, Lanes4i b)
{
    a = Unsigned(a);
    b = Unsigned(b);
    switch (func)
    {
    case GX_NEVER: return LanesOf(0);
    case GX_LESS: return a < b;
    case GX_EQUAL: return a == b;
    case GX_LEQUAL: return a <= b;
    case GX_GREATER: return a > b;
    case GX_NEQUAL: return a != b;
    case GX_GEQUAL: return a >= b;
    default: return LanesOf(-1);
    }
}

[[gnu::always_inline]] inline Lanes4i AlphaTestLanes(Lanes4i alpha)
{
    const Raster& r = (*g_setup.raster);
    const Lanes4i a = CompareLanes(r.alphaComp0, alpha, LanesOf(int32_t(r.alphaRef0)));
    const Lanes4i b = CompareLanes(r.alphaComp1, alpha, LanesOf(int32_t(r.alphaRef1)));
    switch (r.alphaOp)
    {
    case GX_AOP_AND: return a & b;
    case GX_AOP_OR: return a | b;
    case GX_AOP_XOR: return a ^ b;
    default: return ~(a ^ b);
    }
}

// SampleStep for four pixels; `at` holds the values at each.
[[gnu::always_inline]] inline void SampleStepLanes(const TevStep& s, const Lanes4f* at, const TrianglePlanes& tp,
                                                  Lanes4i tex[4])
{
    if (!s.tex)
    {
        tex[0] = tex[1] = tex[2] = tex[3] = LanesOf(0);
        return;
    }
    const Raster& r = (*g_setup.raster);
    const bool hasCoord = s.coord < r.numTexGens;
    const int i = 8 + 3 * s.coord;
    Lanes4f u = LanesOf(0.0f), v = LanesOf(0.0f);
    if (hasCoord)
    {
        const Lanes4f Q = at[i + 2];
        const Lanes4i usable = Q != LanesOf(0.0f);
        u = usable ? at[i] / Q : LanesOf(0.0f);
        v = usable ? at[i + 1] / Q : LanesOf(0.0f);
    }
    float us[kLanes], vs[kLanes];
    StoreLanes(us, u);
    StoreLanes(vs, v);
    int rgba[4][kLanes];
    if (s.sample4)
        s.sample4(*s.tex, us, vs, rgba);
    else
        for (int lane = 0; lane < kLanes; ++lane)
        {
            float lod = 0.0f;
            if (hasCoord)
            {
                float values[kVary];
                for (int k = i; k < i + 3; ++k)
                    values[k] = at[k][lane];
                const PixelVary p{values, tp.ddx, tp.ddy};
                lod = TextureLod(p, s.coord, s.tex->width, s.tex->height);
            }
            int c[4];
            TexSample(*s.tex, us[lane], vs[lane], lod, c);
            for (int ch = 0; ch < 4; ++ch)
                rgba[ch][lane] = c[ch];
        }
    for (int ch = 0; ch < 4; ++ch)
        tex[ch] = LoadLanes(rgba[ch]);
}

// RunTev for four pixels, their rasterised colours already in the table.
[[gnu::always_inline]] inline void RunTevLanes(const Lanes4f* at, const TrianglePlanes& tp, Lanes4i out[4])
{
    const TevProgram& prog = g_tev;
    Lanes4i* const v = g_tevLanes.values;
    for (int i = 0; i < 16; ++i)
        v[kSlotReg + i] = g_tevLanes.regStart[i];
    for (int n = 0; n < prog.stages; ++n)
    {
        const TevStep& s = prog.step[n];
        if (s.readsTex)
            SampleStepLanes(s, at, tp, v + kSlotTex);
        Lanes4i color[3];
        for (int ch = 0; ch < 3; ++ch)
            color[ch] = TevCombineLanes(ClampLanes(v[s.colorIn[0][ch]], 0, 255),
                                        ClampLanes(v[s.colorIn[1][ch]], 0, 255),
                                        ClampLanes(v[s.colorIn[2][ch]], 0, 255), v[s.colorIn[3][ch]], s.colorOp);
        const Lanes4i alpha =
            TevCombineLanes(ClampLanes(v[s.alphaIn[0]], 0, 255), ClampLanes(v[s.alphaIn[1]], 0, 255),
                            ClampLanes(v[s.alphaIn[2]], 0, 255), v[s.alphaIn[3]], s.alphaOp);
        for (int ch = 0; ch < 3; ++ch)
            v[kSlotReg + 4 * s.colorDest + ch] = color[ch];
        v[kSlotReg + 4 * s.alphaDest + 3] = alpha;
    }
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = ClampLanes(v[prog.outColor + ch], 0, 255);
    out[3] = ClampLanes(v[prog.outAlpha], 0, 255);
}

// The pixels at `index` onwards (`count` of them, 1-4, on one row, inside
// the clip rectangle): everything after scan conversion. fx0 and fy are the
// first pixel's centre.
[[gnu::always_inline]] inline void ShadeLanes(size_t index, float fx0, float fy, int count, const TrianglePlanes& tp)
{
    Raster& r = (*g_setup.raster);
    const uint8_t fmt = g_setup.pixelFmt;
    const Lanes4f fx = LanesOf(fx0) + Lanes4f{0.0f, 1.0f, 2.0f, 3.0f};
    auto at = [&fx, fy](const Plane& p) { return LanesOf(p.base) + LanesOf(p.dx) * fx + LanesOf(p.dy) * fy; };

    const Lanes4f zPlane = at(tp.z);
    const Lanes4f depth = zPlane > LanesOf(0.0f) ? (zPlane < LanesOf(kDepthMax) ? zPlane : LanesOf(kDepthMax))
                                                  : LanesOf(0.0f);
    Lanes4i z = TruncLanes(depth);
    if (fmt == GX_PF_RGB565_Z16)
        z = (z & 0xFFFF00) | (z >> 16);
    uint32_t* const depthAt = r.efbDepth.data() + index;
    Lanes4i storedZ = LoadFirstLanes(depthAt, count);
    Lanes4i live = Lanes4i{0, 1, 2, 3} < count;
    auto depthTest = [&] {
        if (r.zCompare)
            live &= CompareLanes(r.zFunc, z, storedZ);
        if (!AnyLane(live))
            return false;
        if (r.zUpdate)
        {
            storedZ = live ? z : storedZ;
            StoreFirstLanes(depthAt, storedZ, count);
        }
        return true;
    };
    const bool early = r.zBeforeTex;
    if (early && !depthTest())
        return;

    const Lanes4f invW = at(tp.w);
    const Lanes4f w = invW != LanesOf(0.0f) ? LanesOf(1.0f) / invW : LanesOf(0.0f);
    Lanes4f values[kVary];
    Lanes4i* const ras = g_tevLanes.values + kSlotRas; // channels not in use stay 0
    for (int i = 0; i < tp.colors; ++i)
    {
        values[i] = at(tp.vary[i]);
        ras[i] = FloorToByteLanes(values[i] * w + LanesOf(0.5f));
    }
    for (int i = 8; i < tp.count; ++i)
        values[i] = at(tp.vary[i]);
    Lanes4i color[4];
    RunTevLanes(values, tp, color);
    if (g_setup.alphaTest)
    {
        live &= AlphaTestLanes(color[3]);
        if (!AnyLane(live))
            return;
    }
    if (!early && !depthTest())
        return;
    if (g_setup.fog)
        for (int lane = 0; lane < count; ++lane)
        {
            int c[4] = {color[0][lane], color[1][lane], color[2][lane], color[3][lane]};
            Fog(depth[lane], c);
            for (int ch = 0; ch < 3; ++ch)
                color[ch][lane] = c[ch];
        }

    uint32_t* const colorAt = r.efbColor.data() + index;
    Lanes4i out = LanesOf(0);
    if (g_setup.alphaBlend)
    {
        // The usual blend, every channel written: source alpha over the rest.
        const Lanes4i stored = LoadFirstLanes(colorAt, count);
        const Lanes4i sa = color[3], da = 255 - sa;
        auto mix = [&](Lanes4i src, int shift) {
            return MinLanes(Div255Lanes(MulSmallLanes(src, sa) + MulSmallLanes((stored >> shift) & 255, da) + 127),
                            LanesOf(255));
        };
        out = (mix(color[0], 24) << 24) | (mix(color[1], 16) << 16) | (mix(color[2], 8) << 8) | mix(color[3], 0);
    }
    else if (g_setup.readStored)
    {
        const uint32_t keep = (r.colorUpdate ? 0u : 0xFFFFFF00u) | (r.alphaUpdate ? 0u : 0xFFu);
        for (int lane = 0; lane < count; ++lane)
        {
            const int src[4] = {color[0][lane], color[1][lane], color[2][lane], color[3][lane]};
            int blended[4];
            Blend(src, colorAt[lane], blended);
            out[lane] = int32_t((Pack(blended) & ~keep) | (colorAt[lane] & keep));
        }
    }
    else
        out = (color[0] << 24) | (color[1] << 16) | (color[2] << 8) | color[3];
    if (fmt == GX_PF_RGB565_Z16 || fmt == GX_PF_RGBA6_Z24)
        for (int lane = 0; lane < count; ++lane)
            out[lane] = int32_t(QuantizeColor(uint32_t(out[lane]), fmt));
    else
        out |= 0xFF;
    const int written = CountLanes(live);
    if (written == kLanes)
        StoreFirstLanes(colorAt, out, kLanes);
    else
        for (int lane = 0; lane < count; ++lane)
            if (live[lane])
                colorAt[lane] = uint32_t(out[lane]);
    g_setup.stats->pixelsWritten += uint32_t(written);
}

// The pixels from..to of a row, four at a time. Built twice: with the
// baseline instructions and with AVX2 (chosen a draw, RasterAllowAvx2).
[[gnu::always_inline]] inline void ShadeRowOf(size_t rowStart, int64_t from, int64_t to, float fy,
                                             const TrianglePlanes& tp)
{
    for (int64_t x = from; x <= to; x += kLanes)
        ShadeLanes(rowStart + size_t(x), static_cast<float>(x) + 0.5f, fy,
                   static_cast<int>(std::min<int64_t>(kLanes, to - x + 1)), tp);
}

void ShadeRow(size_t rowStart, int64_t from, int64_t to, float fy, const TrianglePlanes& tp)
{
    ShadeRowOf(rowStart, from, to, fy, tp);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void ShadeRowAvx2(size_t rowStart, int64_t from, int64_t to, float fy,
                                                  const TrianglePlanes& tp)
{
    ShadeRowOf(rowStart, from, to, fy, tp);
}
#endif

void FillTriangle(const ScreenVertex& va, const ScreenVertex& vb, const ScreenVertex& vc)
{
    const Raster& r = (*g_setup.raster);
    int64_t X[3] = {std::llround(va.x * kSubpixel), std::llround(vb.x * kSubpixel), std::llround(vc.x * kSubpixel)};
    int64_t Y[3] = {std::llround(va.y * kSubpixel), std::llround(vb.y * kSubpixel), std::llround(vc.y * kSubpixel)};
    const ScreenVertex* v[3] = {&va, &vb, &vc};
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0)
        return;
    // Clockwise on screen (positive here, y down) faces the viewer.
    const bool front = area > 0;
    if (r.cullMode == GX_CULL_ALL || (r.cullMode == GX_CULL_FRONT && front) || (r.cullMode == GX_CULL_BACK && !front))
        return;
    if (!front)
    {
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        std::swap(v[1], v[2]);
        area = -area;
    }

    const DrawSetup& d = g_setup;
    const int64_t minX = std::max<int64_t>(d.clipX0, std::min({X[0], X[1], X[2]}) / kSubpixel - 1);
    const int64_t maxX = std::min<int64_t>(d.clipX1 - 1, std::max({X[0], X[1], X[2]}) / kSubpixel + 1);
    const int64_t minY = std::max<int64_t>(d.clipY0, std::min({Y[0], Y[1], Y[2]}) / kSubpixel - 1);
    const int64_t maxY = std::min<int64_t>(d.clipY1 - 1, std::max({Y[0], Y[1], Y[2]}) / kSubpixel + 1);
    if (minX > maxX || minY > maxY)
        return;

    // Edge i runs from vertex i to i + 1; inside is where every edge
    // function is positive, or zero on a top or left edge.
    int64_t stepX[3], stepY[3], row[3];
    const int64_t px0 = minX * kSubpixel + kSubpixel / 2;
    const int64_t py0 = minY * kSubpixel + kSubpixel / 2;
    for (int e = 0; e < 3; ++e)
    {
        const int n = (e + 1) % 3;
        const int64_t dx = X[n] - X[e], dy = Y[n] - Y[e];
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        stepX[e] = -dy * kSubpixel;
        stepY[e] = dx * kSubpixel;
        row[e] = dx * (py0 - Y[e]) - dy * (px0 - X[e]) - (topLeft ? 0 : 1);
    }

    // Interpolation planes in pixel units at pixel centres.
    const double det = (double(v[1]->x) - v[0]->x) * (double(v[2]->y) - v[0]->y) -
                       (double(v[2]->x) - v[0]->x) * (double(v[1]->y) - v[0]->y);
    if (det == 0.0)
        return;
    const Plane zPlane = MakePlane(v, v[0]->z, v[1]->z, v[2]->z, det);
    const Plane wPlane = MakePlane(v, v[0]->invW, v[1]->invW, v[2]->invW, det);
    // The colours of the channels in use, then the coordinates (the second
    // channel's values are neither interpolated nor read without it).
    Plane planes[kVary];
    float ddx[kVary] = {}, ddy[kVary] = {};
    const int colors = d.colorVary;
    const int n = d.varyCount;
    for (int i = colors > 0 ? 0 : 8; i < n; i = i + 1 == colors ? 8 : i + 1)
    {
        planes[i] = MakePlane(v, v[0]->vary[i], v[1]->vary[i], v[2]->vary[i], det);
        ddx[i] = planes[i].dx;
        ddy[i] = planes[i].dy;
    }

    const TrianglePlanes shading{zPlane, wPlane, planes, colors, n, ddx, ddy};

    // The frame buffer is far larger than the caches and a triangle's rows
    // lie a whole buffer row apart, so each row's depth and colour are
    // fetched ahead while the row before is shaded.
    uint32_t* const depthRows = d.raster->efbDepth.data();
    uint32_t* const colorRows = d.raster->efbColor.data();
    auto fetchRow = [&](int64_t y) {
        constexpr int64_t kLine = 64 / sizeof(uint32_t);
        const size_t start = size_t(y) * kEfbWidth;
        for (int64_t x = minX & ~(kLine - 1); x <= maxX; x += kLine)
        {
            __builtin_prefetch(depthRows + start + size_t(x), 1);
            __builtin_prefetch(colorRows + start + size_t(x), 1);
        }
    };
    fetchRow(minY);
    for (int64_t y = minY; y <= maxY; ++y)
    {
        if (y < maxY)
            fetchRow(y + 1);
        // The pixels of the row inside every edge: each edge function grows
        // by a whole step a pixel, so its non-negative part is one run.
        int64_t from = minX, to = maxX;
        for (int e = 0; e < 3; ++e)
        {
            const int64_t at0 = row[e], step = stepX[e];
            if (step > 0)
                from = std::max(from, at0 >= 0 ? minX : minX + (-at0 + step - 1) / step);
            else if (at0 < 0)
                to = minX - 1;
            else if (step < 0)
                to = std::min(to, minX + at0 / -step);
        }
        const float fy = static_cast<float>(y) + 0.5f;
        if (from <= to)
            d.shadeRow(size_t(y) * kEfbWidth, from, to, fy, shading);
        row[0] += stepY[0];
        row[1] += stepY[1];
        row[2] += stepY[2];
    }
}

bool Inside(int x, int y)
{
    const DrawSetup& d = g_setup;
    return x >= d.clipX0 && x < d.clipX1 && y >= d.clipY0 && y < d.clipY1;
}

// A pixel of a line or point: values interpolated between a and b at t,
// with no change across the pixel (planes that do not slope).
void ShadeAlong(int x, int y, const ScreenVertex& a, const ScreenVertex& b, float t)
{
    if (!Inside(x, y))
        return;
    static const float kZero[kVary] = {};
    Plane values[kVary];
    for (int i = 0; i < g_setup.varyCount; ++i)
        values[i] = {0.0f, 0.0f, a.vary[i] + (b.vary[i] - a.vary[i]) * t};
    const Plane z{0.0f, 0.0f, ClampDepth(a.z + (b.z - a.z) * t)};
    const Plane w{0.0f, 0.0f, a.invW + (b.invW - a.invW) * t};
    const TrianglePlanes flat{z, w, values, g_setup.colorVary, g_setup.varyCount, kZero, kZero};
    g_setup.shadeRow(size_t(y) * kEfbWidth, x, x, static_cast<float>(y) + 0.5f, flat);
}

// Clips a segment to the six planes; false when nothing is left.
bool ClipSegment(ClipVertex* a, ClipVertex* b)
{
    float t0 = 0.0f, t1 = 1.0f;
    for (int p = 0; p < 6; ++p)
    {
        const float da = PlaneDistance(a->f, p), db = PlaneDistance(b->f, p);
        if (da < 0.0f && db < 0.0f)
            return false;
        if (!(da >= 0.0f && db >= 0.0f))
        {
            if (!(da == da) || !(db == db))
                return false;
            const float t = da / (da - db);
            if (da < 0.0f)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
    }
    if (t0 > t1)
        return false;
    const ClipVertex a0 = *a, b0 = *b;
    Lerp(a0, b0, t0, a);
    Lerp(a0, b0, t1, b);
    return true;
}
} // namespace

void RasterAllowAvx2(bool allowed)
{
    g_allowAvx2 = allowed;
}

bool RasterUsesAvx2()
{
    return g_allowAvx2 && TexHasAvx2();
}

void CheckDrawState()
{
    BeginSetup();
    const Raster& r = *g_setup.raster;
    const uint8_t fmt = PixelFormat();
    if (fmt != GX_PF_RGB8_Z24 && fmt != GX_PF_RGBA6_Z24 && fmt != GX_PF_RGB565_Z16)
        Unsupported(kGXUnsupportedPixelFmt);
    if (fmt == GX_PF_RGB565_Z16 && r.zFmt != GX_ZC_LINEAR)
        Unsupported(kGXUnsupportedPixelFmt);
    if (r.blendType == GX_BM_LOGIC)
        Unsupported(kGXUnsupportedBlend);
    if (r.fogType != GX_FOG_NONE && !g_setup.fog)
        Unsupported(kGXUnsupportedFog);
    if (r.zTexOp != GX_ZT_DISABLE)
        Unsupported(kGXUnsupportedZTexture);
    for (int i = 0; i < r.numTexGens; ++i)
    {
        const TexGen& g = r.texGen[i];
        const bool source = g.src == GX_TG_POS || g.src == GX_TG_NRM || (g.src >= GX_TG_TEX0 && g.src <= GX_TG_TEX7);
        if ((g.type != GX_TG_MTX2x4 && g.type != GX_TG_MTX3x4) || !source || g.normalize ||
            g.postMtx != GX_PTIDENTITY)
            Unsupported(kGXUnsupportedTexGen);
    }
    for (int n = 0; n < r.numStages; ++n)
    {
        const TevStage& s = r.stage[n];
        if (s.colorOp > GX_TEV_SUB || s.alphaOp > GX_TEV_SUB || (s.kcsel >= 8 && s.kcsel < 12) ||
            (s.kasel >= 8 && s.kasel < 16) || s.kcsel >= 32 || s.kasel >= 32)
            Unsupported(kGXUnsupportedTev);
        if (s.chan > GX_COLOR_ZERO && s.chan != GX_COLOR_NULL)
            Unsupported(kGXUnsupportedChannel);
        if (s.map < kMaxTexMaps && r.texMap[s.map].image && !TexFormat(r.texMap[s.map].format).known)
            Unsupported(kGXUnsupportedTexFormat);
    }
}

void DrawTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c)
{
    const uint32_t ca = Outcode(a), cb = Outcode(b), cc = Outcode(c);
    if (ca & cb & cc)
        return; // wholly outside one plane
    ClipVertex poly[kMaxPolygon] = {a, b, c};
    int n = 3;
    if (ca | cb | cc)
        n = ClipPolygon(poly, n, ca | cb | cc);
    if (n < 3)
        return;
    ScreenVertex s[kMaxPolygon];
    for (int i = 0; i < n; ++i)
        if (!ToScreen(poly[i], &s[i]))
            return;
    for (int i = 1; i + 1 < n; ++i)
        FillTriangle(s[0], s[i], s[i + 1]);
}

void DrawLine(const ClipVertex& a, const ClipVertex& b)
{
    ClipVertex ca = a, cb = b;
    ScreenVertex sa, sb;
    if (!ClipSegment(&ca, &cb) || !ToScreen(ca, &sa) || !ToScreen(cb, &sb))
        return;
    // One pixel a step along the longer axis, the end pixel left to the
    // next segment.
    const float dx = sb.x - sa.x, dy = sb.y - sa.y;
    const int steps = static_cast<int>(std::max(std::fabs(dx), std::fabs(dy)) + 0.5f);
    if (steps == 0)
    {
        ShadeAlong(SafeFloor(sa.x), SafeFloor(sa.y), sa, sb, 0.0f);
        return;
    }
    for (int i = 0; i < steps; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        ShadeAlong(SafeFloor(sa.x + dx * t), SafeFloor(sa.y + dy * t), sa, sb, t);
    }
}

void DrawPoint(const ClipVertex& a)
{
    ScreenVertex s;
    if (Outcode(a) || !ToScreen(a, &s))
        return;
    ShadeAlong(SafeFloor(s.x), SafeFloor(s.y), s, s, 0.0f);
}
} // namespace gx
