// A display list as it comes from data, called from a FIFO and executed by
// the graphics stand-in, then the frame's draw-done token. The first byte
// picks the vertex set-up: 0 the indexed static-mesh format 1, otherwise the
// direct format 2 of the immediate vertex chunks. Whatever the list holds,
// the token must still run and the CPU and GP sides must agree on the vertex
// state afterwards.
#include "sdk/gx/GX.h"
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
    return 0;
}
