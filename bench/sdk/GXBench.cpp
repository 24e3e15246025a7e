// Cost of recording a frame's commands and of executing them on the GP side.
#include "sdk/gx/GX.h"
#include "sdk/gx/GXHost.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
// A megabyte for each buffer. A vertex takes 12 + 4 + 8 = 24 bytes, so 1,000 quads are 96,000
// bytes of vertices plus their state commands.
constexpr uint32_t kFifoSize = 1 << 20;

struct Fifos
{
    // GXInit gets one buffer and the CPU is then moved to the other, so that recording goes to a
    // FIFO apart from the one given to GXInit. The size is a multiple of 32, as aligned_alloc
    // expects.
    Fifos()
    {
        gp = static_cast<uint8_t*>(std::aligned_alloc(32, kFifoSize));
        cpu = static_cast<uint8_t*>(std::aligned_alloc(32, kFifoSize));
        GXInit(gp, kFifoSize);
        GXInitFifoBase(&fifo, cpu, kFifoSize);
        GXSetCPUFifo(&fifo);
    }
    ~Fifos()
    {
        // The reset comes before the buffers handed to the library are freed.
        GXHostReset();
        std::free(gp);
        std::free(cpu);
    }
    // Back to the FIFO's base, with the vertex set-up as the frame's first commands.
    void Rewind()
    {
        // Read and write pointers both return to the base, so each recording overwrites the last
        // instead of growing behind it.
        GXInitFifoPtrs(&fifo, cpu, cpu);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    }
    uint8_t* gp;
    uint8_t* cpu;
    GXFifoObj fifo{};
};

// One textured, blended sprite: a handful of state calls and a quad.
void Sprite(float x)
{
    static const float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(m, GX_PNMTX0);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    GXSetZMode(false, GX_ALWAYS, false);
    GXBegin(GX_QUADS, GX_VTXFMT2, 4);
    // The loop must supply exactly the 4 vertices announced, each as position, colour, then
    // texture coordinate, matching the descriptors set in Rewind.
    for (int i = 0; i < 4; ++i)
    {
        GXPosition3f32(x + float(i & 1), float(i >> 1), 0);
        GXColor1u32(0xFFFFFFFF);
        GXTexCoord2f32(float(i & 1), float(i >> 1));
    }
    GXEnd();
}

void BM_RecordSprites(benchmark::State& state)
{
    Fifos f;
    for (auto _ : state)
    {
        f.Rewind();
        for (int i = 0; i < 1000; ++i)
            Sprite(float(i));
        // Makes the compiler treat the recorded bytes as read, so the writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RecordSprites);

void BM_ExecuteSprites(benchmark::State& state)
{
    Fifos f;
    f.Rewind();
    for (int i = 0; i < 1000; ++i)
        Sprite(float(i));
    void* r;
    void* w;
    // The write pointer marks the end of the frame, which is recorded once, before timing.
    GXGetFifoPtrs(&f.fifo, &r, &w);
    for (auto _ : state)
    {
        // Read pointer at the start and write pointer at the recorded end make the whole frame
        // pending again, so each iteration executes the same 1,000 sprites without recording them.
        GXInitFifoPtrs(&f.fifo, f.cpu, w);
        GXSetGPFifo(&f.fifo);
    }
    if (GXHostGetStats().decodeErrors != 0)
        state.SkipWithError("the recorded frame did not decode");
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ExecuteSprites);
} // namespace
