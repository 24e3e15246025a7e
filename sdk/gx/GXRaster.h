#pragma once
// The software rasteriser of the graphics stand-in: the GP side's pipeline
// state, its embedded frame buffer, and the stages a draw goes through
// (vertex fetch and transform, lighting, coordinate generation, clipping,
// scan conversion, texture stages, pixel tests, fog, blending, copies).
// Not for callers of the graphics library.
#include "sdk/gx/GXCommand.h"
#include "sdk/gx/GXTexture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gx
{
constexpr uint32_t kEfbWidth = 640;
constexpr uint32_t kEfbHeight24 = 528; // 24-bit colour formats
constexpr uint32_t kEfbHeight16 = 264; // RGB565 with 16-bit depth
constexpr int kMaxTevStages = 16;
constexpr int kMaxTexGens = 8;
constexpr int kMaxTexMaps = 8;
constexpr int kMatrixRows = 64;    // position and texture matrices, 4 floats a row
constexpr int kNormalRows = 32;    // normal matrices, 3 floats a row
constexpr int kIdentityRow = 60;   // rows 60-62 hold the identity, read only

struct ChanCtrl
{
    bool enable;
    uint8_t ambSrc, matSrc;
    uint8_t lightMask;
    uint8_t diffFn, attnFn;
};

struct Light
{
    float color[4]; // 0-1
    float pos[3];
};

struct TexGen
{
    uint8_t type, src, mtx;
    bool normalize;
    uint8_t postMtx;
};

struct TevStage
{
    uint8_t coord, map, chan;
    uint8_t colorIn[4], alphaIn[4];
    uint8_t colorOp, colorBias, colorScale, colorDest;
    bool colorClamp;
    uint8_t alphaOp, alphaBias, alphaScale, alphaDest;
    bool alphaClamp;
    uint8_t kcsel, kasel;
    uint8_t rasSwap, texSwap;
};

// Rows of the embedded frame buffer a draw need not write, end exclusive
// (none when from >= to), and the columns the draw may write.
struct RowsLeftOut
{
    int32_t from, to;
    int32_t x0, x1;
};

struct Raster
{
    // Host settings (kept by GXInit).
    bool enabled;
    size_t arrayLimit[GX_VA_MAX_ATTR];

    // Transform.
    float viewport[6]; // x y w h near far
    float proj[6];
    bool ortho;
    uint32_t scissor[4]; // x y w h, screen coordinates
    float matrix[kMatrixRows][4];
    float normal[kNormalRows][3];
    uint8_t currentMtx;

    // Vertex arrays.
    const uint8_t* arrayBase[GX_VA_MAX_ATTR];
    uint8_t arrayStride[GX_VA_MAX_ATTR];

    // Colour channels: COLOR0, COLOR1, ALPHA0, ALPHA1.
    uint8_t numChans;
    ChanCtrl chan[4];
    GXColor matColor[2], ambColor[2];
    Light light[8];

    uint8_t numTexGens;
    TexGen texGen[kMaxTexGens];
    TexImage texMap[kMaxTexMaps];

    // Texture stages.
    uint8_t numStages;
    TevStage stage[kMaxTevStages];
    int16_t reg[4][4]; // PREV, REG0-2: signed, red green blue alpha
    GXColor konst[4];
    uint8_t swapTable[4][4];

    // Pixel pipe.
    uint8_t alphaComp0, alphaRef0, alphaOp, alphaComp1, alphaRef1;
    bool zCompare, zUpdate, zBeforeTex;
    uint8_t zFunc;
    uint8_t zTexOp;
    uint8_t blendType, blendSrc, blendDst, logicOp;
    bool colorUpdate, alphaUpdate;
    uint8_t cullMode;
    uint8_t fogType;
    float fogStart, fogEnd, fogNear, fogFar;
    GXColor fogColor;
    uint8_t zFmt;
    uint8_t copyTaps[7];
    uint8_t copyGamma;

    // Embedded frame buffer: 0xRRGGBBAA and 24-bit depth per pixel, stored
    // at the precision of the format in force.
    std::vector<uint32_t> efbColor;
    std::vector<uint32_t> efbDepth;
    // Something was drawn or cleared since the frame buffer was last reset
    // (a reset of an untouched frame buffer has nothing to clear).
    bool efbTouched;
    // The range being executed is drawn for no one (PlanRowsLeftOut): each
    // draw leaves out the rows a later clear covers, display copies write
    // no picture. drawsDone counts the range's draws executed so far.
    bool skipping;
    uint32_t drawsDone;
    std::vector<RowsLeftOut> leftOut; // one per draw of the range
    // The last display copies: where each went and whether it wrote its
    // picture (one of a frame left undrawn does not), a ring.
    struct Picture
    {
        const void* dest;
        bool written;
    };
    Picture pictures[8];
    uint32_t picturesCopied;
    // Rows the draw being executed may write, end exclusive (all by default).
    int32_t rowsFrom = 0, rowsTo = INT32_MAX;

    // What the draw being executed could not honour.
    bool inDraw;
    uint32_t drawUnsupported;
};

struct RasterHost
{
    bool enabled;
    size_t arrayLimit[GX_VA_MAX_ATTR];
};

Raster& R();

// Everything back to its state before GXInit: rasteriser off, no limits.
void RasterReset();
// The pipeline back to its start-up state (host settings stay).
void RasterResetPipe();
// Host settings, kept across GXInit.
RasterHost RasterGetHost();
void RasterSetHost(const RasterHost& host);
// Handles one executed call while the rasteriser is on.
void RasterExecute(const GXCall& call);
// Finds, for each draw of the range, the rows that a display copy later in
// the range clears (colour, alpha and depth, over every column the draw may
// write) with no texture copy in between: what the draw writes there is seen
// by nothing but display copies. Fills R().leftOut; true when some draw has
// rows to leave out. `start` is the vertex state the range begins with.
bool PlanRowsLeftOut(const uint8_t* begin, const uint8_t* end, const GXVtxState& start);

// Counts something the rasteriser could not honour: at once outside a draw,
// once per kind at the end of a draw.
void Unsupported(uint32_t what);

// Pixel format in force (from the GP's copy state) and what follows from it.
uint8_t PixelFormat();
uint32_t EfbHeight();

// Colour and depth as a pixel format stores them.
uint32_t QuantizeColor(uint32_t rgba, uint8_t pixelFmt);
inline uint32_t QuantizeDepth(uint32_t z, uint8_t pixelFmt)
{
    return pixelFmt == GX_PF_RGB565_Z16 ? (z & 0xFFFF00) | (z >> 16) : z;
}

// A vertex after transform, lighting and coordinate generation, in clip
// space, with the values that are interpolated across a primitive: clip x y
// z w, colour channels 0 and 1 (red green blue alpha, 0-255), then s t q of
// each generated coordinate.
struct ClipVertex
{
    static constexpr int kPos = 0;
    static constexpr int kColor = 4;
    static constexpr int kTex = 12;
    static constexpr int kCount = kTex + 3 * kMaxTexGens;
    float f[kCount];
};

// Scan conversion and the pixel pipeline (GXRasterPixel.cpp). Positions are
// clip coordinates; these clip, divide, cull and draw.
void DrawTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);
void DrawLine(const ClipVertex& a, const ClipVertex& b);
void DrawPoint(const ClipVertex& a);
// Checks the state a draw uses for what cannot be honoured.
void CheckDrawState();
// Triangles are shaded four pixels at a time with AVX2 instructions where
// the processor has them (the default), or with the baseline ones only when
// not allowed; the pixels are the same. Taken up by the next draw.
void RasterAllowAvx2(bool allowed);
bool RasterUsesAvx2();

// Copies out of the embedded frame buffer (GXRasterCopy.cpp).
void CopyDisplay(uint8_t* dest, bool clear);
void CopyTexture(uint8_t* dest, bool clear);
} // namespace gx
