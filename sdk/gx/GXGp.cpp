// The graphics-processor side of the stand-in: executes FIFO contents call by
// call, keeps the copy state, records copies and raises the token callbacks.
#include "sdk/gx/GXInternal.h"
#include "sdk/gx/GXRaster.h"

#include "sdk/os/OSInterrupt.h"

#include <cstring>

namespace gx
{
namespace
{
// Red is the top byte: 0x11223344 gives r 0x11, g 0x22, b 0x33, a 0x44.
GXColor ColorOf(uint32_t rgba)
{
    return {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
}

// Freezes the copy state in force at this point of the stream, since later commands may change it.
// When the table is full the new copy is only counted as dropped; earlier records stay until
// GXHostClearCopies.
void RecordCopy(bool toDisplay, const GXCall& c)
{
    State& s = S();
    if (s.copyCount >= kGXMaxCopyRecords)
    {
        ++s.stats.copiesDropped;
        return;
    }
    const GpCopyState& cs = s.copy;
    GXCopyRecord& r = s.copies[s.copyCount++];
    r = {};
    r.toDisplay = toDisplay;
    r.dest = const_cast<void*>(c.P(0));
    r.clear = c.U(1) != 0;
    const uint16_t* src = toDisplay ? cs.dispSrc : cs.texSrc;
    r.srcLeft = src[0];
    r.srcTop = src[1];
    r.srcWidth = src[2];
    r.srcHeight = src[3];
    r.offsetX = cs.offsetX;
    r.offsetY = cs.offsetY;
    r.dstWidth = toDisplay ? cs.dispDstWidth : cs.texDstWidth;
    r.dstHeight = toDisplay ? cs.dispDstHeight : cs.texDstHeight;
    r.texFormat = toDisplay ? 0 : cs.texFormat;
    r.mipmap = toDisplay ? false : cs.texMipmap;
    r.clamp = cs.clamp;
    r.clearColor = cs.clearColor;
    r.clearZ = cs.clearZ;
    r.yScale = cs.yScale;
    r.pixelFmt = cs.pixelFmt;
    r.antiAlias = cs.antiAlias;
    // The number of draw-done tokens executed before this copy, so copies sharing a value lie
    // between the same two tokens.
    r.drawDone = s.stats.drawDones;
}

// Updates statistics and copy state and runs token callbacks first, then passes the call to the
// rasteriser and last to the hook, so both find the state already updated. Calls without a case
// here still reach them.
void Execute(const GXCall& c)
{
    State& s = S();
    GpCopyState& cs = s.copy;
    ++s.stats.commands;
    switch (c.id)
    {
    case kGXCallDraw:
        ++s.stats.draws;
        s.stats.vertices += c.U(2);
        break;
    case kGXCallSetScissorBoxOffset:
        // Offsets are signed, hence S; U would turn -1 into 4294967295.
        cs.offsetX = c.S(0);
        cs.offsetY = c.S(1);
        break;
    case kGXCallSetPixelFmt: cs.pixelFmt = static_cast<uint8_t>(c.U(0)); break;
    case kGXCallSetCopyClear:
        cs.clearColor = ColorOf(c.U(0));
        cs.clearZ = c.U(1);
        break;
    case kGXCallSetCopyClamp: cs.clamp = static_cast<uint8_t>(c.U(0)); break;
    case kGXCallSetCopyFilter: cs.antiAlias = c.U(0) != 0; break;
    case kGXCallSetDispCopySrc:
        for (int i = 0; i < 4; ++i)
            cs.dispSrc[i] = static_cast<uint16_t>(c.U(i));
        break;
    case kGXCallSetDispCopyDst:
        cs.dispDstWidth = static_cast<uint16_t>(c.U(0));
        cs.dispDstHeight = static_cast<uint16_t>(c.U(1));
        break;
    case kGXCallSetDispCopyYScale: cs.yScale = c.F(0); break;
    case kGXCallSetTexCopySrc:
        for (int i = 0; i < 4; ++i)
            cs.texSrc[i] = static_cast<uint16_t>(c.U(i));
        break;
    case kGXCallSetTexCopyDst:
        cs.texDstWidth = static_cast<uint16_t>(c.U(0));
        cs.texDstHeight = static_cast<uint16_t>(c.U(1));
        cs.texFormat = static_cast<uint8_t>(c.U(2));
        cs.texMipmap = c.U(3) != 0;
        break;
    case kGXCallCopyDisp: RecordCopy(true, c); break;
    case kGXCallCopyTex: RecordCopy(false, c); break;
    case kGXCallSetDrawDone:
        ++s.stats.drawDones;
        if (s.drawDoneCb)
        {
            OSHostInterruptScope interrupts; // token callbacks are interrupt-context code
            s.drawDoneCb();
        }
        break;
    case kGXCallSetDrawSync:
        // Stored before the callback, so GXReadDrawSync called from it returns the new token.
        s.drawSyncToken = static_cast<uint16_t>(c.U(0));
        if (s.drawSyncCb)
        {
            OSHostInterruptScope interrupts;
            s.drawSyncCb(s.drawSyncToken);
        }
        break;
    default: break;
    }
    if (R().enabled)
        RasterExecute(c);
    if (s.hook)
        s.hook(c, s.hookContext);
}
} // namespace

// Executes everything between the read and write positions of the GP FIFO, one range at a time. A
// nested call returns at once, and its commands wait for the outer loop.
void RunGp()
{
    State& s = S();
    GXFifoObj* f = s.gp;
    // A callback that writes commands must not re-enter the executor.
    if (s.executing || !f || !f->base || f->readPtr >= f->writePtr)
        return;
    s.executing = true;
    // Commands written by callbacks while this range runs are picked up by
    // the loop, so a linked FIFO ends up fully executed.
    while (f->readPtr < f->writePtr)
    {
        // The range is fixed here; commands added by callbacks form the next range. readPtr stays
        // put until the range is done, which also keeps Reserve from rewinding a linked FIFO over
        // bytes still being decoded.
        uint8_t* end = f->writePtr;
        Raster& raster = R();
        // The filter is asked last, only when the rasteriser is enabled and PlanRowsLeftOut
        // accepts the range, so at most once per range. Skipped ranges are still decoded, so
        // tokens, copies and vertex state advance as usual.
        raster.skipping = s.frameWanted && raster.enabled && PlanRowsLeftOut(f->readPtr, end, s.gpVtx) &&
                          !s.frameWanted(s.frameWantedContext);
        raster.drawsDone = 0;
        if (raster.skipping)
            ++s.stats.rangesUndrawn;
        GXDecoder d(f->readPtr, static_cast<size_t>(end - f->readPtr), s.gpVtx, true);
        GXCall call;
        for (;;)
        {
            const GXDecodeStatus st = d.Next(&call);
            if (st == GXDecodeStatus::Ok)
            {
                Execute(call);
                continue;
            }
            if (st == GXDecodeStatus::End)
                break;
            s.stats.lastError = st;
            if (d.ErrorWasInList())
            {
                // A list that does not decode is given up; the range goes on.
                ++s.stats.listErrors;
                continue;
            }
            // Nothing after bytes that are no command can be decoded: the
            // rest of the range, its draw-done token included, is lost.
            ++s.stats.decodeErrors;
            f->endedEarly = 1;
            break;
        }
        raster.skipping = false;
        // Vertex state carries over to the next range, even after an early end, and moving readPtr
        // to end discards whatever was not decoded.
        s.gpVtx = d.VtxState();
        f->readPtr = end;
    }
    s.executing = false;
}
} // namespace gx

using gx::S;

// The token travels in the command stream, so the callback runs when the GP reaches it. On a
// linked FIFO that is normally before this returns.
void GXSetDrawDone()
{
    gx::Emit(kGXCallSetDrawDone);
}

// Returns the previous callback so the caller can put it back; null turns the callback off.
GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback cb)
{
    GXDrawDoneCallback old = S().drawDoneCb;
    S().drawDoneCb = cb;
    return old;
}

void GXSetDrawSync(uint16_t token)
{
    gx::Emit(kGXCallSetDrawSync, token);
}

uint16_t GXReadDrawSync()
{
    return S().drawSyncToken;
}

GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback cb)
{
    GXDrawSyncCallback old = S().drawSyncCb;
    S().drawSyncCb = cb;
    return old;
}

// Points into the shared state, so the records are overwritten by copies made after
// GXHostClearCopies.
const GXCopyRecord* GXHostGetCopies(size_t* count)
{
    *count = S().copyCount;
    return S().copies;
}

void GXHostClearCopies()
{
    S().copyCount = 0;
}

const GXHostStats& GXHostGetStats()
{
    return S().stats;
}

const GXVtxState& GXHostGetCpuVtxState()
{
    return S().cpuVtx;
}

// Lags behind the CPU side's state while recorded commands wait in a FIFO that has not been
// executed.
const GXVtxState& GXHostGetGpVtxState()
{
    return S().gpVtx;
}

void GXHostSetExecuteHook(GXExecuteHook hook, void* context)
{
    S().hook = hook;
    S().hookContext = context;
}

void GXHostSetFrameFilter(GXFrameWanted wanted, void* context)
{
    S().frameWanted = wanted;
    S().frameWantedContext = context;
}

// Drops FIFOs, callbacks, hook, copies and statistics alike. Members must therefore be valid as
// all-zero bytes, and any that need another default are set below.
void GXHostReset()
{
    gx::State& s = S();
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.copy.yScale = 1.0f;
    s.projection[0] = GX_PERSPECTIVE;
    gx::RasterReset();
}
