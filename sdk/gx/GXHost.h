#pragma once
// What the graphics stand-in lets the host and tests see: the copies the GP
// executed, counters, and a hook that receives every executed call (where a
// software rasteriser will attach).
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

// Puts the whole library back to its state before GXInit (tests).
void GXHostReset();
