// The state calls: each encodes one command (GXCommand.h) at the write target.
#include "sdk/gx/GXBytes.h"
#include "sdk/gx/GXInternal.h"
#include "sdk/gx/GXTexture.h"

#include <cstring>

using gx::Emit;
using gx::FloatBits;
using gx::Rgba;

// --- Vertices ------------------------------------------------------------------
void GXClearVtxDesc()
{
    // The vertex descriptor and formats are kept twice: the cpuVtx copy changes at once and the
    // command carries the same change. The calls that clear the descriptor, set it or set a format
    // must make both updates, or the copy would describe a different vertex layout from the one
    // the commands set up.
    gx::S().cpuVtx.ClearDesc();
    Emit(kGXCallClearVtxDesc);
}

void GXSetVtxDesc(GXAttr attr, GXAttrType type)
{
    gx::S().cpuVtx.SetDesc(attr, type);
    Emit(kGXCallSetVtxDesc, attr, type);
}

void GXSetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt cnt, GXCompType comp, uint8_t frac)
{
    gx::S().cpuVtx.SetFmt(fmt, attr, cnt, comp, frac);
    Emit(kGXCallSetVtxAttrFmt, fmt, attr, cnt, comp, frac);
}

void GXSetArray(GXAttr attr, const void* base, uint8_t stride)
{
    // Just the address and the stride go into the command. Nothing is read from the array here,
    // and cpuVtx is not touched, unlike in the layout calls above.
    Emit(kGXCallSetArray, attr, gx::PtrBits(base), stride);
}

void GXInvalidateVtxCache() { Emit(kGXCallInvalidateVtxCache); }

// --- Transforms --------------------------------------------------------------------
void GXSetProjection(const float m[4][4], GXProjectionType type)
{
    // Packs the matrix into seven floats: the type, then two terms for x, two for y and two for z.
    // The other elements are dropped, so a matrix with further meaningful terms cannot be
    // expressed this way.
    float v[7];
    v[0] = static_cast<float>(type);
    v[1] = m[0][0];
    v[3] = m[1][1];
    v[5] = m[2][2];
    v[6] = m[2][3];
    // The second x and y terms depend on the type. An orthographic matrix holds its offsets in
    // column 3, while a perspective one holds them in column 2, where they are multiplied by z.
    if (type == GX_ORTHOGRAPHIC)
    {
        v[2] = m[0][3];
        v[4] = m[1][3];
    }
    else
    {
        v[2] = m[0][2];
        v[4] = m[1][2];
    }
    // Going through the packed form keeps the saved projection and the command in step, whichever
    // of the two calls was used.
    GXSetProjectionv(v);
}

void GXSetProjectionv(const float v[7])
{
    float* p = gx::S().projection;
    std::memcpy(p, v, sizeof(float) * 7);
    // Zero means perspective and everything else, NaN included, means orthographic. The type is
    // written back over the raw v[0] that memcpy brought in, so the saved copy holds a proper type
    // value and can be passed to GXSetProjectionv again with the same result.
    const uint8_t type = v[0] == 0.0f ? GX_PERSPECTIVE : GX_ORTHOGRAPHIC;
    p[0] = static_cast<float>(type);
    Emit(kGXCallSetProjection, FloatBits(v[1]), FloatBits(v[2]), FloatBits(v[3]), FloatBits(v[4]),
         FloatBits(v[5]), FloatBits(v[6]), type);
}

void GXGetProjectionv(float v[7])
{
    // Answers from the saved copy, in the seven-float layout that GXSetProjectionv takes, so a
    // caller can save a projection and restore it later.
    std::memcpy(v, gx::S().projection, sizeof(float) * 7);
}

void GXLoadPosMtxImm(const float m[3][4], uint32_t id)
{
    // Twelve floats row by row, then the matrix id: m[1][2] lands in a[6] and the id in a[12].
    // Whatever decodes the command has to use the same order.
    uint64_t a[13];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            a[r * 4 + c] = FloatBits(m[r][c]);
    a[12] = id;
    gx::EmitArgs(kGXCallLoadPosMtxImm, a, 13);
}

void GXLoadNrmMtxImm(const float m[3][4], uint32_t id)
{
    // Takes just the 3 x 3 part. Column 3 of the input is skipped, so rows are three slots apart
    // here: m[2][0] lands in a[6] and the id in a[9].
    uint64_t a[10];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r * 3 + c] = FloatBits(m[r][c]);
    a[9] = id;
    gx::EmitArgs(kGXCallLoadNrmMtxImm, a, 10);
}

void GXLoadTexMtxImm(const float m[][4], uint32_t id, GXTexMtxType type)
{
    uint64_t a[14] = {};
    // A GX_MTX2x4 caller may pass an array of two rows, so the third row must not be read. It is
    // sent as zeros, which keeps the id and the type in the same slots for both matrix sizes.
    const int rows = type == GX_MTX2x4 ? 2 : 3;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            a[r * 4 + c] = r < rows ? FloatBits(m[r][c]) : FloatBits(0.0f);
    a[12] = id;
    a[13] = type;
    gx::EmitArgs(kGXCallLoadTexMtxImm, a, 14);
}

void GXSetCurrentMtx(uint32_t id) { Emit(kGXCallSetCurrentMtx, id); }

void GXSetViewport(float x, float y, float w, float h, float nearZ, float farZ)
{
    Emit(kGXCallSetViewport, FloatBits(x), FloatBits(y), FloatBits(w), FloatBits(h), FloatBits(nearZ),
         FloatBits(farZ));
}

void GXSetViewportJitter(float x, float y, float w, float h, float nearZ, float farZ, uint32_t field)
{
    Emit(kGXCallSetViewportJitter, FloatBits(x), FloatBits(y), FloatBits(w), FloatBits(h),
         FloatBits(nearZ), FloatBits(farZ), field);
}

void GXSetScissor(uint32_t x, uint32_t y, uint32_t w, uint32_t h) { Emit(kGXCallSetScissor, x, y, w, h); }

void GXSetScissorBoxOffset(int32_t x, int32_t y)
{
    // The casts keep a negative offset within 32 bits: -2 goes out as 0xFFFFFFFE. The value has to
    // be turned back into a signed one where the command is decoded.
    Emit(kGXCallSetScissorBoxOffset, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

// --- Lighting and channels ------------------------------------------------------------
void GXSetNumChans(uint8_t n) { Emit(kGXCallSetNumChans, n); }

void GXSetChanCtrl(GXChannelID chan, bool enable, GXColorSrc ambSrc, GXColorSrc matSrc, uint32_t lightMask,
                   GXDiffuseFn diffFn, GXAttnFn attnFn)
{
    // The low eight bits of the light mask are kept, so 0x1FF is sent as 0xFF.
    Emit(kGXCallSetChanCtrl, chan, enable, ambSrc, matSrc, lightMask & 0xFF, diffFn, attnFn);
}

void GXSetChanMatColor(GXChannelID chan, GXColor color) { Emit(kGXCallSetChanMatColor, chan, Rgba(color)); }
void GXSetChanAmbColor(GXChannelID chan, GXColor color) { Emit(kGXCallSetChanAmbColor, chan, Rgba(color)); }

// The light setters just fill in the caller's object, and nothing is sent until GXLoadLightObjImm.
// None of them clears the object, so colour, position, direction and both sets of attenuation
// terms have to be set before it is loaded.
void GXInitLightColor(GXLightObj* light, GXColor color) { light->color = color; }

void GXInitLightPos(GXLightObj* light, float x, float y, float z)
{
    light->pos[0] = x;
    light->pos[1] = y;
    light->pos[2] = z;
}

void GXInitLightDir(GXLightObj* light, float x, float y, float z)
{
    light->dir[0] = x;
    light->dir[1] = y;
    light->dir[2] = z;
}

void GXInitLightAttn(GXLightObj* light, float a0, float a1, float a2, float k0, float k1, float k2)
{
    GXInitLightAttnA(light, a0, a1, a2);
    GXInitLightAttnK(light, k0, k1, k2);
}

void GXInitLightAttnA(GXLightObj* light, float a0, float a1, float a2)
{
    light->a[0] = a0;
    light->a[1] = a1;
    light->a[2] = a2;
}

void GXInitLightAttnK(GXLightObj* light, float k0, float k1, float k2)
{
    light->k[0] = k0;
    light->k[1] = k1;
    light->k[2] = k2;
}

void GXLoadLightObjImm(const GXLightObj* l, GXLightID id)
{
    // The slots are colour, position (1 to 3), direction (4 to 6), a (7 to 9), k (10 to 12) and
    // the light id. The values are taken at the time of the call, so a later change to the object
    // has no effect until it is loaded again.
    const uint64_t a[14] = {Rgba(l->color),     FloatBits(l->pos[0]), FloatBits(l->pos[1]),
                            FloatBits(l->pos[2]), FloatBits(l->dir[0]), FloatBits(l->dir[1]),
                            FloatBits(l->dir[2]), FloatBits(l->a[0]),   FloatBits(l->a[1]),
                            FloatBits(l->a[2]),   FloatBits(l->k[0]),   FloatBits(l->k[1]),
                            FloatBits(l->k[2]),   id};
    gx::EmitArgs(kGXCallLoadLightObjImm, a, 14);
}

// --- Textures ---------------------------------------------------------------------------
void GXInitTexObj(GXTexObj* obj, const void* image, uint16_t width, uint16_t height, GXTexFmt format,
                  GXTexWrapMode wrapS, GXTexWrapMode wrapT, bool mipmap)
{
    // Clearing first gives zero to the fields not assigned below, such as minLod and lodBias. It
    // also wipes earlier settings, so GXInitTexObjLOD has to come after this call, not before it.
    std::memset(obj, 0, sizeof *obj);
    obj->image = image;
    obj->width = width;
    obj->height = height;
    obj->format = format;
    obj->wrapS = wrapS;
    obj->wrapT = wrapT;
    obj->mipmap = mipmap;
    // With mipmaps the default filter blends between two levels, and maxLod must be above zero for
    // smaller levels to be reached. Without them maxLod stays 0, which holds sampling to the base
    // level.
    obj->minFilter = mipmap ? GX_LIN_MIP_LIN : GX_LINEAR;
    obj->magFilter = GX_LINEAR;
    obj->maxLod = mipmap ? 10.0f : 0.0f;
    obj->edgeLod = 0;
    obj->biasClamp = 0;
    obj->maxAniso = GX_ANISO_1;
}

uint32_t GXGetTexBufferSize(uint16_t width, uint16_t height, uint32_t format, bool mipmap, uint8_t maxLod)
{
    // A wider format value is turned away before the cast to uint8_t below, which would otherwise
    // cut it down to some other format: 0x104 would be sized as format 4.
    if (format > 0xFF)
        return 0;
    uint64_t total = 0;
    uint32_t w = width;
    uint32_t h = height;
    // maxLod is the last level and is itself included, so maxLod 2 means three levels. For an 8 x
    // 8 GX_TF_RGB565 texture these take 128, 32 and 32 bytes, 192 in total. Without mipmaps maxLod
    // is ignored.
    const int levels = mipmap ? (maxLod < gx::kTexMaxLevels ? maxLod + 1 : gx::kTexMaxLevels) : 1;
    for (int level = 0; level < levels; ++level)
    {
        total += gx::TexLevelSize(static_cast<uint8_t>(format), w, h);
        // The sides halve separately and stop at 1. The loop does not end at 1 x 1: further levels
        // asked for still add a whole tile each.
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    }
    // The sum is kept in 64 bits and held at the largest 32-bit value, so a huge size cannot wrap
    // round to a small one.
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}

void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilter, GXTexFilter magFilter, float minLod, float maxLod,
                     float lodBias, bool biasClamp, bool edgeLod, GXAnisotropy maxAniso)
{
    // Overwrites the filters and the level-of-detail settings together, so a caller who wants to
    // change one of them has to pass the others again. Image, size, format and wrap modes stay as
    // they were.
    obj->minFilter = minFilter;
    obj->magFilter = magFilter;
    obj->minLod = minLod;
    obj->maxLod = maxLod;
    obj->lodBias = lodBias;
    obj->biasClamp = biasClamp;
    obj->edgeLod = edgeLod;
    obj->maxAniso = maxAniso;
}

void GXLoadTexObj(const GXTexObj* t, GXTexMapID map)
{
    // The texture is sent by value apart from its texels, which go as an address. The floats
    // travel as their bit patterns and the map comes last, in slot 15.
    const uint64_t a[16] = {gx::PtrBits(t->image), t->width,     t->height,   t->format,
                            t->wrapS,              t->wrapT,     t->mipmap,   t->minFilter,
                            t->magFilter,          t->biasClamp, t->edgeLod,  t->maxAniso,
                            FloatBits(t->minLod),  FloatBits(t->maxLod),      FloatBits(t->lodBias),
                            map};
    gx::EmitArgs(kGXCallLoadTexObj, a, 16);
}

void GXInvalidateTexAll() { Emit(kGXCallInvalidateTexAll); }
void GXSetNumTexGens(uint8_t n) { Emit(kGXCallSetNumTexGens, n); }

void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType type, GXTexGenSrc src, uint32_t mtx, bool normalize,
                       uint32_t postMtx)
{
    // Both matrix numbers are cut to their low byte.
    Emit(kGXCallSetTexCoordGen, dst, type, src, mtx & 0xFF, normalize, postMtx & 0xFF);
}

void GXSetTexCoordGen(GXTexCoordID dst, GXTexGenType type, GXTexGenSrc src, uint32_t mtx)
{
    // The shorter form is the full one with no normalising and an identity post matrix, so it also
    // resets those two settings if they were changed earlier for this coordinate.
    GXSetTexCoordGen2(dst, type, src, mtx, false, GX_PTIDENTITY);
}

// --- Texture environment ---------------------------------------------------------------
void GXSetNumTevStages(uint8_t n) { Emit(kGXCallSetNumTevStages, n); }

void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, uint32_t map, GXChannelID chan)
{
    // Bits of the map above the low byte are dropped, so 0x103 is sent as map 3.
    Emit(kGXCallSetTevOrder, stage, coord, map & 0xFF, chan);
}

// Sets up a whole stage from a preset. A stage works out d + (1 - c) * a + c * b from its four
// inputs, and each mode is a choice of those inputs for colour and for alpha.
void GXSetTevOp(GXTevStageID stage, GXTevMode mode)
{
    // Stage 0 starts from the rasterised colour; later stages pass on the
    // previous stage's result.
    const GXTevColorArg c = stage == GX_TEVSTAGE0 ? GX_CC_RASC : GX_CC_CPREV;
    const GXTevAlphaArg a = stage == GX_TEVSTAGE0 ? GX_CA_RASA : GX_CA_APREV;
    switch (mode)
    {
    // With a and d zero this leaves b * c, the texture times the incoming colour, and the same for
    // alpha.
    case GX_MODULATE:
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_TEXC, c, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, a, GX_CA_ZERO);
        break;
    // The texture's alpha mixes from the incoming colour to the texture's colour. Incoming alpha
    // goes through d unchanged.
    case GX_DECAL:
        GXSetTevColorIn(stage, c, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, a);
        break;
    // The texture's colour is the weight from the incoming colour towards one: incoming 0.5 and
    // texture 0.5 give 0.5 * 0.5 + 0.5 = 0.75. Alpha is multiplied as in GX_MODULATE.
    case GX_BLEND:
        GXSetTevColorIn(stage, c, GX_CC_ONE, GX_CC_TEXC, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, a, GX_CA_ZERO);
        break;
    // Just d is used, so the incoming colour and alpha have no effect.
    case GX_REPLACE:
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
        break;
    // A mode outside the list also ends up here and passes the incoming colour and alpha on.
    default: // GX_PASSCLR
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, c);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, a);
        break;
    }
    // Plain add, no bias, scale 1, clamped. The result must go to GX_TEVPREV, because that is
    // where the next stage's GX_CC_CPREV and GX_CA_APREV inputs read it.
    GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
}

void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d)
{
    Emit(kGXCallSetTevColorIn, stage, a, b, c, d);
}

void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d)
{
    Emit(kGXCallSetTevAlphaIn, stage, a, b, c, d);
}

void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, bool clamp, GXTevRegID out)
{
    Emit(kGXCallSetTevColorOp, stage, op, bias, scale, clamp, out);
}

void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, bool clamp, GXTevRegID out)
{
    Emit(kGXCallSetTevAlphaOp, stage, op, bias, scale, clamp, out);
}

void GXSetTevColor(GXTevRegID reg, GXColor color) { Emit(kGXCallSetTevColor, reg, Rgba(color)); }

void GXSetTevColorS10(GXTevRegID reg, GXColorS10 c)
{
    // The components may be negative. Going through uint16_t keeps their 16-bit pattern, so -1 is
    // sent as 0xFFFF and has to be sign-extended again on decoding.
    Emit(kGXCallSetTevColorS10, reg, uint16_t(c.r), uint16_t(c.g), uint16_t(c.b), uint16_t(c.a));
}

void GXSetTevKColor(GXTevKColorID id, GXColor color) { Emit(kGXCallSetTevKColor, id, Rgba(color)); }
void GXSetTevKColorSel(GXTevStageID stage, uint8_t sel) { Emit(kGXCallSetTevKColorSel, stage, sel); }
void GXSetTevKAlphaSel(GXTevStageID stage, uint8_t sel) { Emit(kGXCallSetTevKAlphaSel, stage, sel); }

void GXSetTevSwapMode(GXTevStageID stage, GXTevSwapSel ras, GXTevSwapSel tex)
{
    Emit(kGXCallSetTevSwapMode, stage, ras, tex);
}

void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan r, GXTevColorChan g, GXTevColorChan b,
                           GXTevColorChan a)
{
    Emit(kGXCallSetTevSwapModeTable, table, r, g, b, a);
}

void GXSetTevDirect(GXTevStageID stage) { Emit(kGXCallSetTevDirect, stage); }

// --- Pixel pipe ------------------------------------------------------------------------
void GXSetAlphaCompare(GXCompare comp0, uint8_t ref0, GXAlphaOp op, GXCompare comp1, uint8_t ref1)
{
    Emit(kGXCallSetAlphaCompare, comp0, ref0, op, comp1, ref1);
}

void GXSetZMode(bool compare, GXCompare func, bool update) { Emit(kGXCallSetZMode, compare, func, update); }
void GXSetZCompLoc(bool beforeTexture) { Emit(kGXCallSetZCompLoc, beforeTexture); }
void GXSetZTexture(GXZTexOp op, GXTexFmt fmt, uint32_t bias) { Emit(kGXCallSetZTexture, op, fmt, bias); }

void GXSetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst, GXLogicOp op)
{
    Emit(kGXCallSetBlendMode, type, src, dst, op);
}

void GXSetColorUpdate(bool enable) { Emit(kGXCallSetColorUpdate, enable); }
void GXSetAlphaUpdate(bool enable) { Emit(kGXCallSetAlphaUpdate, enable); }
void GXSetDither(bool enable) { Emit(kGXCallSetDither, enable); }
void GXSetCullMode(GXCullMode mode) { Emit(kGXCallSetCullMode, mode); }

void GXSetFog(GXFogType type, float startZ, float endZ, float nearZ, float farZ, GXColor color)
{
    Emit(kGXCallSetFog, type, FloatBits(startZ), FloatBits(endZ), FloatBits(nearZ), FloatBits(farZ),
         Rgba(color));
}

void GXSetPixelFmt(GXPixelFmt pixelFmt, GXZFmt16 zFmt) { Emit(kGXCallSetPixelFmt, pixelFmt, zFmt); }
void GXSetFieldMode(bool fieldMode, bool halfAspect) { Emit(kGXCallSetFieldMode, fieldMode, halfAspect); }

// --- Copies ------------------------------------------------------------------------------
void GXSetCopyClear(GXColor color, uint32_t clearZ) { Emit(kGXCallSetCopyClear, Rgba(color), clearZ & 0xFFFFFF); }
void GXSetCopyClamp(uint8_t clamp) { Emit(kGXCallSetCopyClamp, clamp); }

void GXSetCopyFilter(bool antiAlias, const uint8_t pattern[12][2], bool verticalFilter, const uint8_t vfilter[7])
{
    // Slot 0 holds the antialias flag, 1 to 24 the pattern as x, y pairs, 25 the vertical filter
    // flag and 26 to 32 the seven taps.
    uint64_t a[33] = {};
    a[0] = antiAlias;
    for (int i = 0; i < 12; ++i)
    {
        // Without a pattern all twelve samples sit at 6, the middle of a pixel counted in
        // twelfths.
        a[1 + 2 * i] = pattern ? pattern[i][0] : 6;
        a[2 + 2 * i] = pattern ? pattern[i][1] : 6;
    }
    a[25] = verticalFilter;
    // With the filter off or no taps given, the middle tap takes the full weight of 64 and the
    // rest are 0, so a line passes through unblended at normal brightness.
    for (int i = 0; i < 7; ++i)
        a[26 + i] = verticalFilter && vfilter ? vfilter[i] : (i == 3 ? 64 : 0);
    gx::EmitArgs(kGXCallSetCopyFilter, a, 33);
}

void GXSetDispCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height)
{
    // Remembered on this side because GXSetDispCopyYScale has to return a line count at once. The
    // source must therefore be set before the scale, or the count is worked out from an older
    // height.
    gx::S().cpuDispSrcHeight = height;
    Emit(kGXCallSetDispCopySrc, left, top, width, height);
}

void GXSetDispCopyDst(uint16_t width, uint16_t height) { Emit(kGXCallSetDispCopyDst, width, height); }

uint32_t GXSetDispCopyYScale(float yScale)
{
    // The command carries the scale just as given, while the limits in GXGetNumXfbLines apply to
    // the returned count. A source 240 lines high with a scale of 2 returns 480.
    Emit(kGXCallSetDispCopyYScale, FloatBits(yScale));
    return GXGetNumXfbLines(gx::S().cpuDispSrcHeight, yScale);
}

void GXSetDispCopyGamma(uint8_t gamma) { Emit(kGXCallSetDispCopyGamma, gamma); }
void GXCopyDisp(void* dest, bool clear) { Emit(kGXCallCopyDisp, gx::PtrBits(dest), clear); }

void GXSetTexCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height)
{
    Emit(kGXCallSetTexCopySrc, left, top, width, height);
}

void GXSetTexCopyDst(uint16_t width, uint16_t height, GXTexFmt format, bool mipmap)
{
    Emit(kGXCallSetTexCopyDst, width, height, format, mipmap);
}

void GXCopyTex(void* dest, bool clear) { Emit(kGXCallCopyTex, gx::PtrBits(dest), clear); }
void GXPixModeSync() { Emit(kGXCallPixModeSync); }
