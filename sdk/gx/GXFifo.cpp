// FIFO objects, the write target (CPU FIFO or display list), display lists
// and immediate primitives.
#include "sdk/gx/GXBytes.h"
#include "sdk/gx/GXInternal.h"
#include "sdk/gx/GXRaster.h"

#include <cstring>

namespace gx
{
// One zero-filled state shared by the CPU side and the GP side, created on first use. Until GXInit
// or GXSetCPUFifo sets a CPU FIFO, commands outside a display list are refused.
State& S()
{
    static State s{};
    return s;
}

namespace
{
// True when the CPU writes into the FIFO the GP reads. Only then does writing also execute, and
// only then may Reserve rewind the buffer.
bool Linked()
{
    const State& s = S();
    return s.cpu && s.cpu == s.gp;
}

// Marks the current target as broken, not just the one command as lost. Reserve then turns down
// all later writes to it, so a stream never continues past a gap. A FIFO recovers through
// GXInitFifoPtrs or GXInitFifoBase, a list only by starting a new one.
void Refuse()
{
    State& s = S();
    ++s.stats.refused;
    if (s.listActive)
    {
        s.listFailed = true;
        return;
    }
    if (s.cpu)
    {
        s.cpu->overflowed = 1;
        ++s.cpu->refused;
    }
}
} // namespace

// Returns room for n contiguous bytes without moving the write position; Commit with the same
// count makes them part of the stream. On null the refusal is already recorded, so callers simply
// return.
uint8_t* Reserve(size_t n)
{
    State& s = S();
    if (s.listActive)
    {
        if (s.listFailed || n > static_cast<size_t>(s.listEnd - s.listPos))
        {
            Refuse();
            return nullptr;
        }
        return s.listPos;
    }
    GXFifoObj* f = s.cpu;
    if (!f || !f->base || f->overflowed)
    {
        Refuse();
        return nullptr;
    }
    // A command is never split across the end of the buffer. With 10 bytes left, a 14-byte command
    // needs the rewind below or is refused.
    if (n > static_cast<size_t>(f->end - f->writePtr))
    {
        // A linked FIFO has been executed up to its write position: start over.
        if (Linked() && f->readPtr == f->writePtr && n <= f->size)
        {
            f->readPtr = f->base;
            f->writePtr = f->base;
            return f->writePtr;
        }
        Refuse();
        return nullptr;
    }
    return f->writePtr;
}

// Must follow a successful Reserve. A linked FIFO executes at once, except inside a primitive,
// whose vertices are still zeros at that point; GXEnd runs it then.
void Commit(size_t n)
{
    State& s = S();
    if (s.listActive)
    {
        s.listPos += n;
        return;
    }
    s.cpu->writePtr += n;
    if (Linked() && !s.inBegin)
        RunGp();
}

bool EmitArgs(uint8_t id, const uint64_t* args, int argc)
{
    State& s = S();
    if (s.inBegin)
    {
        // A command inside a primitive would break the vertex stream.
        ++s.stats.vertexMismatch;
        return false;
    }
    const GXCallInfo* info = GXGetCallInfo(id);
    if (!info)
        return false;
    // This fails the whole list being built, so GXEndDisplayList will return 0 for it.
    if (s.listActive && info->pointer)
    {
        Refuse();
        return false;
    }
    uint8_t* p = Reserve(info->size);
    if (!p)
        return false;
    const uint32_t n = GXEncodeCall(id, args, argc, p, info->size);
    // Nothing has been committed, so whatever lies at p is overwritten by the next command.
    if (n == 0)
        return false;
    Commit(n);
    return true;
}
} // namespace gx

using gx::S;

GXFifoObj* GXInit(void* base, uint32_t size)
{
    // The execute hook, the frame filter and the rasteriser's settings are
    // host settings and survive the reset.
    const GXExecuteHook hook = S().hook;
    void* const hookContext = S().hookContext;
    const GXFrameWanted frameWanted = S().frameWanted;
    void* const frameWantedContext = S().frameWantedContext;
    const gx::RasterHost raster = gx::RasterGetHost();
    // This zeroes the whole state, including the default FIFO object inside it. The settings must
    // be saved before it, and the FIFO set up after it.
    GXHostReset();
    gx::State& s = S();
    s.hook = hook;
    s.hookContext = hookContext;
    s.frameWanted = frameWanted;
    s.frameWantedContext = frameWantedContext;
    gx::RasterSetHost(raster);
    GXInitFifoBase(&s.defaultFifo, base, size);
    s.cpu = &s.defaultFifo;
    s.gp = &s.defaultFifo;
    return &s.defaultFifo;
}

void GXInitFifoBase(GXFifoObj* fifo, void* base, uint32_t size)
{
    std::memset(fifo, 0, sizeof *fifo);
    fifo->base = static_cast<uint8_t*>(base);
    // A null base gets size 0, so all pointers are null and Reserve refuses every write.
    fifo->size = base ? size : 0;
    fifo->end = fifo->base + fifo->size;
    fifo->readPtr = fifo->base;
    fifo->writePtr = fifo->base;
}

void GXInitFifoPtrs(GXFifoObj* fifo, void* readPtr, void* writePtr)
{
    // A pointer outside the buffer falls back to the base; one exactly at the end is valid and
    // means a full buffer.
    auto inside = [fifo](void* p) {
        uint8_t* b = static_cast<uint8_t*>(p);
        return b >= fifo->base && b <= fifo->end ? b : fifo->base;
    };
    fifo->readPtr = inside(readPtr);
    fifo->writePtr = inside(writePtr);
    // Keeps readPtr at or before writePtr, which the unsigned count in GXGetFifoCount and the loop
    // in RunGp rely on.
    if (fifo->readPtr > fifo->writePtr)
        fifo->readPtr = fifo->writePtr;
    fifo->overflowed = 0;
    fifo->endedEarly = 0;
    fifo->refused = 0;
}

void GXGetFifoPtrs(const GXFifoObj* fifo, void** readPtr, void** writePtr)
{
    if (readPtr)
        *readPtr = fifo->readPtr;
    if (writePtr)
        *writePtr = fifo->writePtr;
}

void* GXGetFifoBase(const GXFifoObj* fifo) { return fifo->base; }
uint32_t GXGetFifoSize(const GXFifoObj* fifo) { return fifo->size; }
uint32_t GXGetFifoCount(const GXFifoObj* fifo)
{
    return static_cast<uint32_t>(fifo->writePtr - fifo->readPtr);
}
bool GXIsFifoOverflowed(const GXFifoObj* fifo) { return fifo->overflowed != 0; }
bool GXDidFifoEndEarly(const GXFifoObj* fifo) { return fifo->endedEarly != 0; }

void GXSetCPUFifo(GXFifoObj* fifo)
{
    S().cpu = fifo;
}

// Anything already waiting between the FIFO's read and write positions is executed before this
// returns. This is how a separately recorded FIFO is replayed.
void GXSetGPFifo(GXFifoObj* fifo)
{
    S().gp = fifo;
    gx::RunGp();
}

void GXGetCPUFifo(GXFifoObj* fifo)
{
    const gx::State& s = S();
    // Without a CPU FIFO the caller's object is left untouched. The identity test avoids a memcpy
    // onto itself, which is undefined for overlapping memory.
    if (s.cpu && fifo != s.cpu)
        std::memcpy(fifo, s.cpu, sizeof *fifo);
}

void GXGetGPFifo(GXFifoObj* fifo)
{
    const gx::State& s = S();
    if (s.gp && fifo != s.gp)
        std::memcpy(fifo, s.gp, sizeof *fifo);
}

GXFifoObj* GXGetCurrentCPUFifo() { return S().cpu; }
GXFifoObj* GXGetCurrentGPFifo() { return S().gp; }

// Does nothing when the FIFOs are not linked or a primitive is open, since its vertices may be
// incomplete.
void GXFlush()
{
    const gx::State& s = S();
    if (s.cpu && s.cpu == s.gp && !s.inBegin)
        gx::RunGp();
}

GXGPStatus GXGetGPStatus()
{
    // The GP side executes synchronously: it is always idle when asked.
    return {false, true, true, true, false};
}

void GXDrawDone()
{
    GXSetDrawDone();
    GXFlush();
}

void GXWaitDrawDone()
{
    GXFlush();
}

// Until GXEndDisplayList, Reserve and Commit work on this buffer instead of the CPU FIFO, and
// nothing is executed. A null list counts as failed from the start.
void GXBeginDisplayList(void* list, uint32_t size)
{
    gx::State& s = S();
    s.listActive = true;
    s.listFailed = list == nullptr;
    // The list's vertex-state commands change nothing until it is called.
    s.vtxBeforeList = s.cpuVtx;
    s.listBase = static_cast<uint8_t*>(list);
    s.listPos = s.listBase;
    s.listEnd = s.listBase ? s.listBase + size : nullptr;
}

uint32_t GXEndDisplayList()
{
    gx::State& s = S();
    if (!s.listActive)
        return 0;
    s.listActive = false;
    // Restored before the failure test, so a failed list leaves no trace in the vertex state
    // either.
    s.cpuVtx = s.vtxBeforeList;
    if (s.listFailed)
        return 0;
    size_t n = static_cast<size_t>(s.listPos - s.listBase);
    // Rounds up to a multiple of 32: 40 bytes become 64, while 64 stay 64. The zero padding
    // decodes as no-operations. The padded size must fit the buffer too, or the list is given up.
    const size_t padded = (n + 31) & ~size_t(31);
    if (padded > static_cast<size_t>(s.listEnd - s.listBase))
        return 0;
    std::memset(s.listPos, 0, padded - n);
    return static_cast<uint32_t>(padded);
}

void GXCallDisplayList(const void* list, uint32_t size)
{
    const uint64_t args[] = {gx::PtrBits(list), size};
    if (!gx::EmitArgs(kGXCallCallDisplayList, args, 2))
        return;
    // The list's vertex-state commands change the GP's state when it runs
    // the list; the CPU side follows them now, decoding the call exactly as
    // the GP will, so that both sides size the vertices that follow alike.
    uint8_t call[32];
    const uint32_t n = GXEncodeCall(kGXCallCallDisplayList, args, 2, call, sizeof call);
    GXDecoder d(call, n, S().cpuVtx, true);
    GXCall c;
    for (;;)
    {
        const GXDecodeStatus st = d.Next(&c);
        // An error inside the list is passed over, as RunGp does, and the walk goes on to End. Any
        // other error stops it.
        if (st == GXDecodeStatus::End || (st != GXDecodeStatus::Ok && !d.ErrorWasInList()))
            break;
    }
    S().cpuVtx = d.VtxState();
}

// Reserves and commits the whole primitive up front, zero-filled, and the vertex calls then fill
// it in place. An invalid layout or a refused reservation leaves primPos null but inBegin set, so
// the following vertex calls are dropped quietly and GXEnd still pairs up.
void GXBegin(GXPrimitive prim, GXVtxFmt fmt, uint16_t count)
{
    gx::State& s = S();
    if (s.inBegin)
    {
        ++s.stats.vertexMismatch;
        GXEnd();
    }
    const GXVtxLayout layout = s.cpuVtx.Layout(fmt);
    s.inBegin = true;
    s.primPos = nullptr;
    s.primEnd = nullptr;
    if (!layout.valid)
    {
        ++s.stats.vertexMismatch;
        return;
    }
    // Three header bytes, then the vertices: 3 vertices of 12 bytes take 3 + 36 = 39 bytes.
    const size_t bytes = 3 + static_cast<size_t>(count) * layout.size;
    uint8_t* p = gx::Reserve(bytes);
    if (!p)
        return;
    // The low three bits carry the format, so primitive 0x90 with format 2 gives 0x92.
    p[0] = static_cast<uint8_t>((prim & 0xF8) | (fmt & 7));
    gx::StoreBE16(p + 1, count);
    std::memset(p + 3, 0, bytes - 3);
    s.primPos = p + 3;
    s.primEnd = p + bytes;
    gx::Commit(bytes);
}

void GXEnd()
{
    gx::State& s = S();
    if (!s.inBegin)
    {
        ++s.stats.vertexMismatch;
        return;
    }
    // Too few vertex bytes are counted as a mismatch, but the primitive still runs with the rest
    // left at zero. A refused primitive has both pointers null and is not counted here.
    if (s.primPos != s.primEnd)
        ++s.stats.vertexMismatch;
    s.inBegin = false;
    s.primPos = nullptr;
    s.primEnd = nullptr;
    GXFlush();
}

namespace
{
// Copies one attribute whole or not at all. Attributes must arrive in the order of the vertex
// descriptor, as only the total number of bytes is checked.
void PutVertexBytes(const uint8_t* bytes, size_t n)
{
    gx::State& s = S();
    if (!s.inBegin)
    {
        ++s.stats.vertexMismatch;
        return;
    }
    if (!s.primPos)
        return; // the primitive was refused; its vertices go with it
    if (n > static_cast<size_t>(s.primEnd - s.primPos))
    {
        ++s.stats.vertexMismatch;
        return;
    }
    std::memcpy(s.primPos, bytes, n);
    s.primPos += n;
}

void Put8(uint8_t v) { PutVertexBytes(&v, 1); }
void Put16(uint16_t v)
{
    uint8_t b[2];
    gx::StoreBE16(b, v);
    PutVertexBytes(b, 2);
}
void Put16x2(uint16_t a, uint16_t b)
{
    uint8_t v[4];
    gx::StoreBE16(v, a);
    gx::StoreBE16(v + 2, b);
    PutVertexBytes(v, 4);
}
void Put16x3(uint16_t a, uint16_t b, uint16_t c)
{
    uint8_t v[6];
    gx::StoreBE16(v, a);
    gx::StoreBE16(v + 2, b);
    gx::StoreBE16(v + 4, c);
    PutVertexBytes(v, 6);
}
// Floats travel as their IEEE bits, most significant byte first, as the decoder expects.
void PutF(float a, float b)
{
    uint8_t v[8];
    gx::StoreBE32(v, static_cast<uint32_t>(gx::FloatBits(a)));
    gx::StoreBE32(v + 4, static_cast<uint32_t>(gx::FloatBits(b)));
    PutVertexBytes(v, 8);
}
void PutF(float a, float b, float c)
{
    uint8_t v[12];
    gx::StoreBE32(v, static_cast<uint32_t>(gx::FloatBits(a)));
    gx::StoreBE32(v + 4, static_cast<uint32_t>(gx::FloatBits(b)));
    gx::StoreBE32(v + 8, static_cast<uint32_t>(gx::FloatBits(c)));
    PutVertexBytes(v, 12);
}
} // namespace

void GXMatrixIndex1x8(uint8_t index) { Put8(index); }
void GXPosition3f32(float x, float y, float z) { PutF(x, y, z); }
void GXPosition2f32(float x, float y) { PutF(x, y); }
// The casts keep the two's complement bits: -1 is stored as 0xFFFF.
void GXPosition3s16(int16_t x, int16_t y, int16_t z) { Put16x3(uint16_t(x), uint16_t(y), uint16_t(z)); }
void GXPosition2s16(int16_t x, int16_t y) { Put16x2(uint16_t(x), uint16_t(y)); }
void GXPosition1x16(uint16_t index) { Put16(index); }
void GXPosition1x8(uint8_t index) { Put8(index); }
void GXNormal3f32(float x, float y, float z) { PutF(x, y, z); }
void GXNormal3s16(int16_t x, int16_t y, int16_t z) { Put16x3(uint16_t(x), uint16_t(y), uint16_t(z)); }
void GXNormal1x16(uint16_t index) { Put16(index); }
void GXNormal1x8(uint8_t index) { Put8(index); }
void GXColor4u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const uint8_t v[4] = {r, g, b, a};
    PutVertexBytes(v, 4);
}
void GXColor3u8(uint8_t r, uint8_t g, uint8_t b)
{
    const uint8_t v[3] = {r, g, b};
    PutVertexBytes(v, 3);
}
// Most significant byte first, so 0x11223344 gives the same bytes as GXColor4u8(0x11, 0x22, 0x33,
// 0x44).
void GXColor1u32(uint32_t rgba)
{
    uint8_t v[4];
    gx::StoreBE32(v, rgba);
    PutVertexBytes(v, 4);
}
void GXColor1u16(uint16_t packed) { Put16(packed); }
void GXColor1x16(uint16_t index) { Put16(index); }
void GXColor1x8(uint8_t index) { Put8(index); }
void GXTexCoord2f32(float s, float t) { PutF(s, t); }
void GXTexCoord2s16(int16_t s, int16_t t) { Put16x2(uint16_t(s), uint16_t(t)); }
void GXTexCoord1x16(uint16_t index) { Put16(index); }
void GXTexCoord1x8(uint8_t index) { Put8(index); }
