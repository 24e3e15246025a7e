// A display list as it comes from data, called from the FIFO and decoded the
// way the graphics stand-in executes it, then executed by the stand-in with
// its rasteriser on, vertex arrays and a texture bound, and the arrays'
// limits set to their sizes. The first byte picks the vertex set-up: 0 the
// indexed static-mesh format 1, otherwise the direct format 2 of the
// immediate vertex chunks; its top bit picks the RGB565 frame buffer.
#include "sdk/gx/GX.h"
#include "sdk/gx/GXBytes.h"
#include "sdk/gx/GXCommand.h"
#include "sdk/gx/GXHost.h"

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

    // The same list through the rasteriser. Arrays and the texture are
    // blocks of exactly their size, filled from the input.
    alignas(32) static uint8_t gpFifo[64 * 1024];
    GXHostReset();
    GXHostSetRasterize(true);
    GXInit(gpFifo, sizeof gpFifo);
    GXSetPixelFmt((data[0] & 0x80) ? GX_PF_RGB565_Z16 : GX_PF_RGB8_Z24, GX_ZC_LINEAR);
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
