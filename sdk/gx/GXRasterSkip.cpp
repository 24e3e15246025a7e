// Rows a draw of a frame no one will look at need not write: those a
// clearing display copy later in the range wipes before anything but a
// display copy reads them.
#include "sdk/gx/GXRaster.h"

#include "sdk/gx/GXInternal.h"

#include <algorithm>
#include <cstdint>

namespace gx
{
namespace
{
int32_t ClampRows(int64_t v, uint8_t pixelFmt)
{
    const int64_t h = pixelFmt == GX_PF_RGB565_Z16 ? kEfbHeight16 : kEfbHeight24;
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, h));
}

int32_t ClampColumns(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kEfbWidth));
}
} // namespace

bool PlanRowsLeftOut(const uint8_t* begin, const uint8_t* end, const GXVtxState& start)
{
    // The state that decides where draws write and what a clear covers,
    // followed through the range as the GP will execute it.
    Raster& r = R();
    const GpCopyState& cs = S().copy;
    uint32_t scissor[4] = {r.scissor[0], r.scissor[1], r.scissor[2], r.scissor[3]};
    int64_t offsetX = cs.offsetX;
    uint8_t pixelFmt = cs.pixelFmt;
    uint16_t dispSrc[4] = {cs.dispSrc[0], cs.dispSrc[1], cs.dispSrc[2], cs.dispSrc[3]};
    bool colorUpdate = r.colorUpdate, alphaUpdate = r.alphaUpdate, zUpdate = r.zUpdate;

    r.leftOut.clear();
    size_t waiting = 0; // first draw with no clear or texture copy after it yet
    bool any = false;
    GXDecoder d(begin, static_cast<size_t>(end - begin), start, true);
    GXCall c;
    for (;;)
    {
        const GXDecodeStatus st = d.Next(&c);
        if (st == GXDecodeStatus::End)
            break;
        if (st != GXDecodeStatus::Ok)
        {
            // The GP stops or gives part of the range up: it is drawn whole.
            r.leftOut.clear();
            return false;
        }
        switch (c.id)
        {
        case kGXCallDraw:
            r.leftOut.push_back({0, 0, ClampColumns(int64_t(scissor[0]) - offsetX),
                                 ClampColumns(int64_t(scissor[0]) - offsetX + scissor[2])});
            break;
        case kGXCallSetScissor:
            for (int i = 0; i < 4; ++i)
                scissor[i] = c.U(i);
            break;
        case kGXCallSetScissorBoxOffset:
            offsetX = c.S(0); // rows need not be followed: a draw's are not looked at
            break;
        case kGXCallSetPixelFmt: pixelFmt = static_cast<uint8_t>(c.U(0)); break;
        case kGXCallSetDispCopySrc:
            for (int i = 0; i < 4; ++i)
                dispSrc[i] = static_cast<uint16_t>(c.U(i));
            break;
        case kGXCallSetColorUpdate: colorUpdate = c.U(0) != 0; break;
        case kGXCallSetAlphaUpdate: alphaUpdate = c.U(0) != 0; break;
        case kGXCallSetZMode: zUpdate = c.U(2) != 0; break;
        case kGXCallCopyTex:
            // A later command may read the texture: the draws before it are
            // made whole.
            waiting = r.leftOut.size();
            break;
        case kGXCallCopyDisp:
        {
            // Only a clear that writes colour, alpha and depth makes what
            // was drawn before it unseen.
            if (c.U(1) == 0 || !colorUpdate || !alphaUpdate || !zUpdate)
                break;
            const int32_t x0 = ClampColumns(dispSrc[0]), x1 = ClampColumns(int64_t(dispSrc[0]) + dispSrc[2]);
            const int32_t y0 = ClampRows(dispSrc[1], pixelFmt), y1 = ClampRows(int64_t(dispSrc[1]) + dispSrc[3], pixelFmt);
            for (size_t i = waiting; i < r.leftOut.size(); ++i)
            {
                RowsLeftOut& out = r.leftOut[i];
                if (x0 <= out.x0 && x1 >= out.x1 && y0 < y1)
                {
                    out.from = y0;
                    out.to = y1;
                    any = true;
                }
            }
            waiting = r.leftOut.size();
            break;
        }
        default: break;
        }
    }
    return any;
}
} // namespace gx
