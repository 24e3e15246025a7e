#pragma once
// What the graphics stand-in lets the host and tests see: the copies the GP
// executed, counters, a hook that receives every executed call, and the
// software rasteriser that draws what the GP executes.
#include "sdk/gx/GXCommand.h"
#include "sdk/gx/GXTypes.h"

// One executed copy out of the embedded frame buffer.
struct GXCopyRecord
{
    bool toDisplay; // GXCopyDisp (true) or GXCopyTex
    void* dest;
    uint16_t srcLeft, srcTop, srcWidth, srcHeight; // source rectangle in force
    int32_t offsetX, offsetY;                      // scissor box offset in force
    uint16_t dstWidth, dstHeight;                  // display: width and lines; texture: size
    uint8_t texFormat;                             // texture copies only
    bool mipmap;                                   // texture copies only
    bool clear;
    uint8_t clamp;    // GXFBClamp bits in force
    GXColor clearColor;
    uint32_t clearZ;
    float yScale;     // display copies
    uint8_t pixelFmt; // embedded frame-buffer format in force
    bool antiAlias;   // copy filter's anti-alias flag in force
    uint32_t drawDone; // number of draw-done tokens executed before this copy
};

struct GXHostStats
{
    uint32_t commands;        // calls executed by the GP (display-list contents included)
    uint32_t draws;           // draw commands executed
    uint32_t vertices;        // vertices in them
    uint32_t drawDones;       // draw-done tokens executed
    uint32_t refused;         // commands refused by a full FIFO or display list
    uint32_t vertexMismatch;  // immediate primitives not filled with exactly their vertices
    uint32_t decodeErrors;    // ranges the GP stopped executing early
    uint32_t listErrors;      // called display lists the GP gave up part-way (the range went on)
    GXDecodeStatus lastError; // status of the last of those errors
    uint32_t copiesDropped;   // copies executed while the record list was full
    // Rasteriser (GXHostSetRasterize).
    uint32_t pixelsWritten;   // pixels that passed every test and were written
    uint32_t unsupported;     // things it could not honour (one a draw or call each)
    uint32_t unsupportedMask; // GXUnsupported bits of those
    uint32_t rangesUndrawn;   // ranges executed without drawing (GXHostSetFrameFilter)
};

// What the rasteriser could not honour. It draws the nearest supported case
// and counts the event.
enum GXUnsupported : uint32_t
{
    kGXUnsupportedTexGen = 1u << 0,      // generation type or source, normalising, post matrices
    kGXUnsupportedTexFormat = 1u << 1,   // texture format it cannot read (samples magenta)
    kGXUnsupportedTev = 1u << 2,         // compare operations, constant selections without meaning
    kGXUnsupportedLighting = 1u << 3,    // attenuation functions (lit without attenuation)
    kGXUnsupportedBlend = 1u << 4,       // logic operations (written as replace)
    kGXUnsupportedPixelFmt = 1u << 5,    // frame-buffer formats and depth compression (drawn as RGB8/Z24)
    kGXUnsupportedFog = 1u << 6,         // fog other than linear (no fog)
    kGXUnsupportedZTexture = 1u << 7,    // depth from a texture (ignored)
    kGXUnsupportedCopy = 1u << 8,        // texture-copy formats other than RGB565, RGBA8, I8 (nothing written),
                                         // display-copy gamma other than 1.0
    kGXUnsupportedMatrix = 1u << 9,      // matrix loads or indices outside matrix memory
    kGXUnsupportedIndex = 1u << 10,      // indexed reads without an array or past its limit (read as zero)
    kGXUnsupportedChannel = 1u << 11,    // TEV orders that name no colour channel (read as zero)
    kGXUnsupportedPrimitive = 1u << 12,  // primitive codes that name no primitive (drawn as quads)
};

constexpr size_t kGXMaxCopyRecords = 64;

// Copies executed since the last GXHostClearCopies (at most kGXMaxCopyRecords).
const GXCopyRecord* GXHostGetCopies(size_t* count);
void GXHostClearCopies();

const GXHostStats& GXHostGetStats();

// Vertex state of the CPU side now: the starting state a test passes to the
// decoder for a range that begins here.
const GXVtxState& GXHostGetCpuVtxState();
// Vertex state of the GP side (after the last executed command).
const GXVtxState& GXHostGetGpVtxState();

// Every call the GP executes is handed to the hook, in order.
using GXExecuteHook = void (*)(const GXCall& call, void* context);
void GXHostSetExecuteHook(GXExecuteHook hook, void* context);

// The software rasteriser (off by default): while on, the GP side draws every
// executed call into its embedded frame buffer and copies write memory
// (display copies the 4:2:2 buffer, texture copies tiled textures). Off, the
// GP only records, as above. GXInit keeps this setting and the limits below.
void GXHostSetRasterize(bool on);
bool GXHostGetRasterize();

// Frames no one will look at. When a filter is set and the rasteriser is on,
// the GP asks it before executing a range of commands (a whole frame where
// the host hands the GP one FIFO a frame) whose drawing nothing after it can
// see: every pixel its draws may write is cleared (colour, alpha and depth)
// by a display copy later in the range, and the range has no texture copy.
// When the filter returns false the range runs without drawing and its
// display copies write no picture (their clears still run), so the frame
// buffer ends as it would have; commands, callbacks, copy records and the
// hook are as usual, the rasteriser's pixel and unsupported counters miss
// the draws left out. Any other range is drawn. Null (the default) draws
// everything. GXInit keeps the filter.
using GXFrameWanted = bool (*)(void* context);
void GXHostSetFrameFilter(GXFrameWanted wanted, void* context);

// Whether the last display copy that started at this address (a frame
// buffer's first line) wrote its picture: false when the frame filter left
// that frame undrawn, or when no recent display copy went there. With the
// rasteriser off no copy writes a picture.
bool GXHostPictureDrawn(const void* frameBuffer);

// Bytes of an attribute's array that indexed reads may touch (tests and
// fuzzing; the hardware has no such bound: mesh loaders check their indices).
// A read past it gives zero. SIZE_MAX (the default) is no bound.
void GXHostSetArrayLimit(GXAttr attr, size_t bytes);

// One pixel of the embedded frame buffer as stored (at the format's
// precision; depth 24-bit). False outside the buffer of the current format.
bool GXHostPeekEfb(uint32_t x, uint32_t y, GXColor* color, uint32_t* depth);

// Puts the whole library back to its state before GXInit (tests).
void GXHostReset();
