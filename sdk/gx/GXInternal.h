#pragma once
// State shared by the units of the graphics stand-in. Not for callers.
#include "sdk/gx/GX.h"
#include "sdk/gx/GXHost.h"

namespace gx
{
struct GpCopyState
{
    uint16_t dispSrc[4];
    uint16_t dispDstWidth, dispDstHeight;
    float yScale;
    uint16_t texSrc[4];
    uint16_t texDstWidth, texDstHeight;
    uint8_t texFormat;
    bool texMipmap;
    GXColor clearColor;
    uint32_t clearZ;
    uint8_t clamp;
    int32_t offsetX, offsetY;
    uint8_t pixelFmt;
    bool antiAlias;
};

struct State
{
    GXFifoObj defaultFifo;
    GXFifoObj* cpu;
    GXFifoObj* gp;

    // Display list being built.
    bool listActive;
    bool listFailed;
    uint8_t* listBase;
    uint8_t* listPos;
    uint8_t* listEnd;

    // Immediate primitive being written.
    bool inBegin;
    uint8_t* primPos; // null when the primitive was refused
    uint8_t* primEnd;

    GXVtxState cpuVtx;
    GXVtxState vtxBeforeList; // the CPU side's state when the list being built began
    float projection[7];
    uint16_t cpuDispSrcHeight; // display-copy source height last sent

    // GP side.
    bool executing;
    GXVtxState gpVtx;
    GpCopyState copy;
    GXDrawDoneCallback drawDoneCb;
    GXDrawSyncCallback drawSyncCb;
    uint16_t drawSyncToken;
    GXCopyRecord copies[kGXMaxCopyRecords];
    size_t copyCount;
    GXHostStats stats;
    GXExecuteHook hook;
    void* hookContext;
    GXFrameWanted frameWanted;
    void* frameWantedContext;
};

State& S();

// Encodes one stand-in command at the current write target; refused commands
// are counted and dropped (false).
bool EmitArgs(uint8_t id, const uint64_t* args, int argc);
template <typename... A>
inline void Emit(uint8_t id, A... args)
{
    const uint64_t a[] = {0, static_cast<uint64_t>(args)...};
    EmitArgs(id, a + 1, static_cast<int>(sizeof...(A)));
}
inline uint64_t Rgba(GXColor c)
{
    return (uint64_t(c.r) << 24) | (uint64_t(c.g) << 16) | (uint64_t(c.b) << 8) | c.a;
}

// Room for n bytes at the current write target, or null (refused, counted).
uint8_t* Reserve(size_t n);
// Advances the write position past n reserved bytes; runs a linked FIFO.
void Commit(size_t n);

// Executes the GP FIFO's pending commands.
void RunGp();
} // namespace gx
