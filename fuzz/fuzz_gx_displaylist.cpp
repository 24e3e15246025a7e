// A display list as it comes from data, called from the FIFO and decoded the
// way the graphics stand-in executes it. The first byte picks the vertex set-up:
// 0 the indexed static-mesh format 1, otherwise the direct format 2 of the
// immediate vertex chunks.
#include "sdk/gx/GXBytes.h"
#include "sdk/gx/GXCommand.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    GXVtxState vtx{};
    vtx.Reset();
    if (data[0] == 0)
    {
        vtx.SetFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_S16, 0);
        vtx.SetFmt(GX_VTXFMT1, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
        vtx.SetFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGB, GX_RGB565, 0);
        vtx.SetFmt(GX_VTXFMT1, GX_VA_TEX0, GX_TEX_ST, GX_S16, 11);
        vtx.SetDesc(GX_VA_POS, GX_INDEX16);
        vtx.SetDesc(GX_VA_NRM, GX_INDEX8);
        vtx.SetDesc(GX_VA_CLR0, GX_INDEX16);
        vtx.SetDesc(GX_VA_TEX0, GX_INDEX16);
    }
    else
    {
        vtx.SetFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        vtx.SetFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        vtx.SetFmt(GX_VTXFMT2, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        vtx.SetDesc(GX_VA_POS, GX_DIRECT);
        vtx.SetDesc(GX_VA_CLR0, GX_DIRECT);
        vtx.SetDesc(GX_VA_TEX0, GX_DIRECT);
    }
    // The list in a block of its own size, so that any overread shows.
    std::vector<uint8_t> list(data + 1, data + size);
    uint8_t fifo[32] = {};
    const uint64_t args[] = {gx::PtrBits(list.data()), static_cast<uint64_t>(list.size())};
    const uint32_t n = GXEncodeCall(kGXCallCallDisplayList, args, 2, fifo, sizeof fifo);

    GXDecoder decoder(fifo, n, vtx, true);
    GXCall call;
    GXVertex v;
    while (decoder.Next(&call) == GXDecodeStatus::Ok)
        if (call.id == kGXCallDraw)
            for (uint32_t i = 0; i < call.U(2); ++i)
                call.ReadVertex(static_cast<int>(i), &v);
    return 0;
}
