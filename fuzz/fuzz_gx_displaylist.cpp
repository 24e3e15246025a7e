// A display list as it comes from data, called from a FIFO and executed by
// the graphics stand-in, then the frame's draw-done token: whatever the list
// holds, the token must still run and the CPU and GP sides must agree on the
// vertex state afterwards. Then the same list is executed with the
// rasteriser on, vertex arrays and a texture bound, the arrays' limits set
// to their sizes and the scissor on the 64 x 64 corner that is copied. The
// first byte picks the vertex set-up: 0 the indexed static-mesh format 1,
// otherwise the direct format 2 of the immediate vertex chunks; its top bit
// picks the RGB565 frame buffer.
#include "sdk/gx/GX.h"
#include "sdk/gx/GXBytes.h"
#include "sdk/gx/GXCommand.h"
#include "sdk/gx/GXHost.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{
// The last call the GP executed, and where.
uint8_t s_lastCall = 0;
uint8_t s_lastDepth = 0;

// Reads every vertex of every draw the GP executes.
void ReadVertices(const GXCall& call, void*)
{
    GXVertex v;
    if (call.id == kGXCallDraw)
        for (uint32_t i = 0; i < call.U(2); ++i)
            call.ReadVertex(static_cast<int>(i), &v);
    s_lastCall = call.id;
    s_lastDepth = call.depth;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static std::vector<uint8_t> fifo(4096);
    GXHostSetExecuteHook(&ReadVertices, nullptr);
    GXInit(fifo.data(), static_cast<uint32_t>(fifo.size()));
    struct Attr
    {
        GXAttr attr;
        GXAttrType type;
        GXCompCnt cnt;
        GXCompType comp;
        uint8_t frac;
    };
    static const Attr kMesh[] = {{GX_VA_POS, GX_INDEX16, GX_POS_XYZ, GX_S16, 0},
                                 {GX_VA_NRM, GX_INDEX8, GX_NRM_XYZ, GX_F32, 0},
                                 {GX_VA_CLR0, GX_INDEX16, GX_CLR_RGB, GX_RGB565, 0},
                                 {GX_VA_TEX0, GX_INDEX16, GX_TEX_ST, GX_S16, 11}};
    static const Attr kChunk[] = {{GX_VA_POS, GX_DIRECT, GX_POS_XYZ, GX_F32, 0},
                                  {GX_VA_CLR0, GX_DIRECT, GX_CLR_RGBA, GX_RGBA8, 0},
                                  {GX_VA_TEX0, GX_DIRECT, GX_TEX_ST, GX_F32, 0}};
    const bool mesh = data[0] == 0;
    const GXVtxFmt fmt = mesh ? GX_VTXFMT1 : GX_VTXFMT2;
    for (const Attr* a = mesh ? kMesh : kChunk; a != (mesh ? std::end(kMesh) : std::end(kChunk)); ++a)
    {
        GXSetVtxAttrFmt(fmt, a->attr, a->cnt, a->comp, a->frac);
        GXSetVtxDesc(a->attr, a->type);
    }
    const GXVtxState vtx = GXHostGetCpuVtxState();
    // The list in a block of its own size, so that any overread shows.
    std::vector<uint8_t> list(data + 1, data + size);
    GXCallDisplayList(list.data(), static_cast<uint32_t>(list.size()));
    s_lastCall = 0;
    GXSetDrawDone();
    GXFlush();
    // The frame's own token ran after the list (a token inside the list does
    // not count): nothing the list holds stops the FIFO.
    if (s_lastCall != kGXCallSetDrawDone || s_lastDepth != 0 || GXHostGetStats().decodeErrors != 0)
        std::abort();
    const GXVtxState& cpu = GXHostGetCpuVtxState();
    const GXVtxState& gp = GXHostGetGpVtxState();
    if (std::memcmp(cpu.desc, gp.desc, sizeof cpu.desc) != 0 || std::memcmp(cpu.fmt, gp.fmt, sizeof cpu.fmt) != 0)
        std::abort(); // a primitive after the list would be sized differently on the two sides
    GXHostSetExecuteHook(nullptr, nullptr);

    // The same list through the rasteriser. Arrays and the texture are
    // blocks of exactly their size, filled from the input.
    alignas(32) static uint8_t gpFifo[64 * 1024];
    GXHostReset();
    GXHostSetRasterize(true);
    GXInit(gpFifo, sizeof gpFifo);
    GXSetPixelFmt((data[0] & 0x80) ? GX_PF_RGB565_Z16 : GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    // Pixels are drawn only in the 64 x 64 corner the copy below reads: a
    // primitive over the whole screen costs no more than one over the
    // corner, so the fuzzer tries many lists a second (a list may still set
    // its own scissor).
    GXSetScissor(0, 0, 64, 64);
    for (uint8_t fmt = 0; fmt < GX_MAX_VTXFMT; ++fmt)
        for (uint8_t attr = 0; attr < GX_VA_MAX_ATTR; ++attr)
        {
            const GXVtxAttrFmtEntry& f = vtx.fmt[fmt][attr];
            GXSetVtxAttrFmt(GXVtxFmt(fmt), GXAttr(attr), GXCompCnt(f.cnt), GXCompType(f.comp), f.frac);
        }
    GXClearVtxDesc();
    for (uint8_t attr = 0; attr < GX_VA_MAX_ATTR; ++attr)
        if (vtx.desc[attr])
            GXSetVtxDesc(GXAttr(attr), GXAttrType(vtx.desc[attr]));
    auto fill = [&](size_t bytes) {
        std::vector<uint8_t> block(bytes);
        for (size_t i = 0; i < bytes; ++i)
            block[i] = data[(i * 7 + 1) % size];
        return block;
    };
    const std::vector<uint8_t> positions = fill(6 * 16), normals = fill(12 * 8), colors = fill(2 * 16),
                               coords = fill(4 * 16), image = fill(8 * 8 * 2);
    const struct
    {
        GXAttr attr;
        const std::vector<uint8_t>* block;
        uint8_t stride;
    } arrays[] = {{GX_VA_POS, &positions, 6}, {GX_VA_NRM, &normals, 12}, {GX_VA_CLR0, &colors, 2}, {GX_VA_TEX0, &coords, 4}};
    for (const auto& a : arrays)
    {
        GXSetArray(a.attr, a.block->data(), a.stride);
        GXHostSetArrayLimit(a.attr, a.block->size());
    }
    GXTexObj tex;
    GXInitTexObj(&tex, image.data(), 8, 8, GX_TF_RGB565, GX_REPEAT, GX_MIRROR, false);
    GXLoadTexObj(&tex, GX_TEXMAP0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXCallDisplayList(list.data(), static_cast<uint32_t>(list.size()));
    GXSetTexCopySrc(0, 0, 64, 64);
    GXSetTexCopyDst(32, 32, GX_TF_RGB565, true);
    alignas(32) static uint8_t copy[32 * 32 * 2];
    GXCopyTex(copy, true);
    GXDrawDone();
    GXHostReset();
    return 0;
}
