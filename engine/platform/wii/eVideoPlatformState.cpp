// The render-state cache of eVideoPlatform: the cached setters, the vertex
// layouts, the local-to-world and texture matrices, the texture-stage
// builder, and saving, restoring and resetting the cached state.
#include "engine/platform/wii/eVideoPlatform.h"

#include "engine/material/eTexture.h"
#include "sdk/gx/GX.h"

#include <algorithm>
#include <cstring>

// Filters graphics-state changes against s_rstate and turns up to two textures into texture
// stages. The public setters compare and, on a change, call the Send functions, which send and
// record without comparing; the reset and RestoreState call the Send functions directly. For
// textures, SetTextures zeroes the builder's counters, the textures' Apply comes back through
// SetTevStages to append stages, and EndStages tells the pipe how many there are. SetTevStages
// therefore belongs between those two steps. SetLocalToWorld reads the cached world-to-view
// matrix, so the camera has to be in the cache before objects are placed.
eVideoPlatform::eRenderState eVideoPlatform::s_rstate{};
// There is one save slot: a second SaveState before the restore overwrites the first. Code that
// nests keeps its own copy and passes it to the RestoreState overload that takes one.
eVideoPlatform::eRenderState eVideoPlatform::s_prevState{};
// A depth count rather than a flag, so the inner of two nested SetTextures calls does not end the
// outer one's bracket. ResetPipeState reads it.
int eVideoPlatform::s_nInsideApplyTex = 0;

namespace
{
using eRenderState = eVideoPlatform::eRenderState;

// Limits of the graphics processor: 16 combining stages, but only 8 texture maps and 8 generated
// coordinates. AppendStage takes one of each per stage, so the limit of 8 is reached first.
constexpr int kMaxTevStages = 16;
constexpr int kMaxTexMaps = 8;
constexpr int kMaxTexCoords = 8;
constexpr int kNumSlots = 2;
constexpr GXColor kWhite = {255, 255, 255, 255};
constexpr GXColor kTransparentBlack = {0, 0, 0, 0};

eRenderState& Cache()
{
    return eVideoPlatform::s_rstate;
}

GXColor ToGX(eColor c)
{
    return GXColor{c.R(), c.G(), c.B(), c.A()};
}

// --- Sending: each sends its item whatever the cache holds and records it.

void SendBlend(eMaterialRenderState::eBlendMode mode, bool enabled)
{
    eRenderState& s = Cache();
    // Mode and enable are recorded separately, so a mode chosen while blending is off is still
    // known when SetAlphaBlendEnable turns blending on.
    s.m_eBlendMode = mode;
    s.m_bBlendEnabled = enabled;
    if (!enabled)
    {
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        return;
    }
    switch (mode)
    {
    case eMaterialRenderState::kBlendNone:
        GXSetBlendMode(GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
        break;
    case eMaterialRenderState::kBlendAlpha:
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
        break;
    case eMaterialRenderState::kBlendAdditive:
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_NOOP);
        break;
    case eMaterialRenderState::kBlendSubtractive:
        // The library's subtract mode computes frame buffer minus source and does not use the two
        // factors.
        GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
        break;
    default:
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        break;
    }
}

void SendZMode(bool update, bool compare, uint8_t func)
{
    eRenderState& s = Cache();
    s.m_bZUpdate = update;
    s.m_bZCompare = compare;
    s.m_zFunc = func;
    // The library takes compare first and update last, the reverse of this function's parameters.
    // With compare off the depth buffer is not written either, whatever update says.
    GXSetZMode(compare, static_cast<GXCompare>(func), update);
}

void SendAlphaRef(bool enable, uint8_t ref)
{
    eRenderState& s = Cache();
    s.m_bAlphaTest = enable;
    s.m_nAlphaRef = ref;
    if (enable)
    {
        // Only the first comparison decides, since the second always passes. With ref 128, a pixel
        // of alpha 127 is dropped and one of alpha 128 is drawn.
        GXSetAlphaCompare(GX_GEQUAL, ref, GX_AOP_AND, GX_ALWAYS, 255);
        // Depth has to wait until the alpha is known. Tested before texturing, a pixel that the
        // alpha test then drops would already have written its depth and would hide what is drawn
        // behind it later.
        GXSetZCompLoc(false);
    }
    else
    {
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
        GXSetZCompLoc(true);
    }
}

void SendColorUpdate(bool enable)
{
    Cache().m_bColorUpdate = enable;
    GXSetColorUpdate(enable);
}

void SendAlphaUpdate(bool enable)
{
    Cache().m_bAlphaUpdate = enable;
    GXSetAlphaUpdate(enable);
}

void SendLighting(bool enable)
{
    Cache().m_bLighting = enable;
    if (enable)
    {
        // Ambient and material both come from registers here, so vertex colours play no part in
        // lit drawing. Alpha has a control of its own on the next line, without a light, and is
        // the material register's alpha unchanged.
        GXSetChanCtrl(GX_COLOR0, true, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
        GXSetChanCtrl(GX_ALPHA0, false, GX_SRC_REG, GX_SRC_REG, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    }
    else
    {
        // The vertex colour is the ambient term: light 0 (no diffuse
        // function) adds its colour to it.
        GXSetChanCtrl(GX_COLOR0A0, true, GX_SRC_VTX, GX_SRC_REG, GX_LIGHT0, GX_DF_NONE, GX_AF_NONE);
    }
}

void SendAmbientColorVC(eColor color)
{
    Cache().m_ambientColorVC = color;
    // The light object is only needed for the load, which sends its values at once, so a local is
    // enough. The zero attenuation terms have no effect because SendLighting selects no
    // attenuation function in either mode.
    GXLightObj light{};
    GXInitLightColor(&light, ToGX(color));
    GXInitLightPos(&light, 0.0f, 0.0f, 0.0f);
    GXInitLightDir(&light, 0.0f, 0.0f, 0.0f);
    GXInitLightAttn(&light, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    GXLoadLightObjImm(&light, GX_LIGHT0);
}

void SendMaterialColor(eColor color)
{
    Cache().m_materialColor = color;
    GXSetChanMatColor(GX_COLOR0A0, ToGX(color));
}

void SendAmbientColor(eColor color)
{
    Cache().m_ambientColor = color;
    GXSetChanAmbColor(GX_COLOR0A0, ToGX(color));
}

void SendTevColor0(eColor color)
{
    Cache().m_tevColor0 = color;
    GXSetTevColor(GX_TEVREG0, ToGX(color));
}

void SendCullMode(uint8_t mode)
{
    Cache().m_cullMode = mode;
    // The accepted values are 0 to 2 (none, front, back). For a larger one the pipe keeps its
    // earlier mode while the cache holds the new value, so a later SetCullMode back to one of the
    // three differs from the cache and is sent.
    if (mode <= GX_CULL_BACK)
        GXSetCullMode(static_cast<GXCullMode>(mode));
}

void SendVertexFormat(eVideoPlatform::eVertexFormat format)
{
    Cache().m_eVertexFormat = format;
    // GXSetVtxDesc changes one attribute and leaves the others. Without the clear, going from the
    // rigid layout to the screen layout would keep the normal and colour indices selected, and the
    // pipe would read the vertex data that follows at the wrong offsets.
    GXClearVtxDesc();
    switch (format)
    {
    case eVideoPlatform::kVertexFormatRigid:
    case eVideoPlatform::kVertexFormatRigidFloatN:
        GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
        GXSetVtxDesc(GX_VA_NRM, format == eVideoPlatform::kVertexFormatRigid ? GX_INDEX16 : GX_INDEX8);
        GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
        GXSetVtxDesc(GX_VA_TEX0, GX_INDEX16);
        break;
    case eVideoPlatform::kVertexFormatDirect:
    case eVideoPlatform::kVertexFormatIndexed:
    {
        const GXAttrType type = format == eVideoPlatform::kVertexFormatDirect ? GX_DIRECT : GX_INDEX16;
        GXSetVtxDesc(GX_VA_POS, type);
        GXSetVtxDesc(GX_VA_CLR0, type);
        GXSetVtxDesc(GX_VA_TEX0, type);
        break;
    }
    case eVideoPlatform::kVertexFormatScreen:
    case eVideoPlatform::kVertexFormatWhole:
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        break;
    default:
        break;
    }
}

void SendProjection(const float projection[7])
{
    GXSetProjectionv(projection);
    // Reads the projection back from the library, so that the cache holds the library's own seven
    // values. RestoreState compares these bytes with those of a saved state.
    GXGetProjectionv(Cache().m_projection);
}

// Records only. The settings reach the pipe when AppendStage generates a coordinate for the slot,
// so they have to be in place before the slot's texture is applied. The matrix id fits the byte
// field: GX_IDENTITY is 60.
void SetSlotCoordinates(int slot, GXTexGenType type, uint32_t mtx, GXTexGenSrc src)
{
    eRenderState& s = Cache();
    s.m_texGenType[slot] = type;
    s.m_texGenMtx[slot] = static_cast<uint8_t>(mtx);
    s.m_texGenSrc[slot] = src;
}

// --- Texture stages.

struct Combine
{
    GXTevColorArg color[4];
    GXTevAlphaArg alpha[4];
    GXTevOp op = GX_TEV_ADD;
};

// Sends nothing. The stages on the pipe stay as they are until AppendStage overwrites them and
// EndStages sets the new counts.
void BeginStages()
{
    eRenderState& s = Cache();
    s.m_nTevStages = 0;
    s.m_nTexGens = 0;
    s.m_nNextTevStage = 0;
    s.m_nNextTexMap = 0;
    s.m_nNextTexCoord = 0;
}

// With no stage built, stage 0 passes the rasterised colour and alpha.
void EndStages()
{
    const eRenderState& s = Cache();
    if (s.m_nTevStages == 0)
    {
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
        GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
        GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0);
    }
    // The pipe needs at least one stage, hence the maximum. No texture gives 1 stage and 0
    // coordinates; two textures of one stage each give 2 and 2. The cached stage count stays 0 in
    // the first case.
    GXSetNumTevStages(static_cast<uint8_t>(std::max(1, s.m_nTevStages)));
    GXSetNumTexGens(static_cast<uint8_t>(s.m_nTexGens));
}

// Appends one stage that samples texture with the slot's next coordinate:
// the texture goes into the next map, the stage combines as given and
// writes the previous-colour register, and the coordinate is generated as
// the slot says. A stage past the pipe's limits is dropped.
void AppendStage(int slot, const GXTexObj* texture, GXChannelID channel, const Combine& combine,
                 GXTevSwapSel textureSwap)
{
    eRenderState& s = Cache();
    // Returns before anything is sent or counted, so the stages already built stay valid. Starting
    // from zeroed counters, the ninth stage is the first to be dropped. The slot is not checked
    // here, though it indexes two-element arrays; both SetTevStages forms check it first.
    if (s.m_nNextTevStage >= kMaxTevStages || s.m_nNextTexMap >= kMaxTexMaps ||
        s.m_nNextTexCoord >= kMaxTexCoords)
        return;
    const auto stage = static_cast<GXTevStageID>(s.m_nNextTevStage);
    const auto map = static_cast<GXTexMapID>(s.m_nNextTexMap);
    const auto coord = static_cast<GXTexCoordID>(s.m_nNextTexCoord);
    GXLoadTexObj(texture, map);
    GXSetTevOrder(stage, coord, map, channel);
    const GXTevColorArg* c = combine.color;
    const GXTevAlphaArg* a = combine.alpha;
    GXSetTevColorIn(stage, c[0], c[1], c[2], c[3]);
    GXSetTevAlphaIn(stage, a[0], a[1], a[2], a[3]);
    // The result goes to the previous-colour register, which is where the next stage's GX_CC_CPREV
    // and GX_CA_APREV read it. The clamp keeps it within 0 to 255, so a subtraction that goes
    // below zero gives 0.
    GXSetTevColorOp(stage, combine.op, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    GXSetTevSwapMode(stage, GX_TEV_SWAP0, textureSwap);
    // The settings belong to the slot and the coordinate to the stage: a colour and an alpha
    // texture on one slot take two coordinates generated in the same way.
    GXSetTexCoordGen(coord, static_cast<GXTexGenType>(s.m_texGenType[slot]),
                     static_cast<GXTexGenSrc>(s.m_texGenSrc[slot]), s.m_texGenMtx[slot]);
    ++s.m_nTevStages;
    ++s.m_nTexGens;
    ++s.m_nNextTevStage;
    ++s.m_nNextTexMap;
    ++s.m_nNextTexCoord;
}

// The colour stage of a slot, its own colour and alpha taken from inColor
// and inAlpha. Slot 1 combines with the previous stage by the combine mode;
// the two-texture form also knows mode 3 (multiply), and above it the
// modulate preset.
Combine ColorCombine(int slot, int mode, bool useTextureAlpha, bool twoTextureForm, GXTevColorArg inColor,
                     GXTevAlphaArg inAlpha)
{
    // With a and d zero the sum reduces to c x b, here input colour times texture. An input of 128
    // on a texel of 255 gives about 128. Without texture alpha, the input alpha passes through d
    // unchanged.
    if (slot == 0)
    {
        if (useTextureAlpha)
            return {{GX_CC_ZERO, GX_CC_TEXC, inColor, GX_CC_ZERO}, {GX_CA_ZERO, GX_CA_TEXA, inAlpha, GX_CA_ZERO}};
        return {{GX_CC_ZERO, GX_CC_TEXC, inColor, GX_CC_ZERO}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, inAlpha}};
    }
    // From here on the slot is 1, and useTextureAlpha, inColor and inAlpha are ignored: the
    // previous stage's result is read directly. Except for the modulate preset, the previous alpha
    // passes unchanged.
    if (mode == 0) // previous + register 2 x texture
        return {{GX_CC_ZERO, GX_CC_TEXC, GX_CC_C2, GX_CC_CPREV}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV}};
    // A previous value of 100 and a texel of 200 with half alpha give 150.
    if (mode == 1) // previous and texture mixed by the texture's alpha
        return {{GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV}};
    if (twoTextureForm && mode == 3) // previous x texture
        return {{GX_CC_ZERO, GX_CC_TEXC, GX_CC_CPREV, GX_CC_ZERO}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV}};
    if (twoTextureForm && mode > 3)
        return {{GX_CC_ZERO, GX_CC_TEXC, GX_CC_CPREV, GX_CC_ZERO}, {GX_CA_ZERO, GX_CA_TEXA, GX_CA_APREV, GX_CA_ZERO}};
    // previous - register 2 x texture
    return {{GX_CC_ZERO, GX_CC_TEXC, GX_CC_C2, GX_CC_CPREV},
            {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV},
            GX_TEV_SUB};
}

// What the next stage of the two-texture form reads: stage 0 the rasterised
// colour and alpha through colour channel 0, a later stage the previous
// stage's result with no channel.
struct StageInputs
{
    GXTevColorArg color;
    GXTevAlphaArg alpha;
    GXChannelID channel;
};

StageInputs NextStageInputs()
{
    // Decided by the stage counter, not by the slot, because one slot can append two stages. The
    // second has to build on the first instead of starting again from the rasterised colour.
    if (Cache().m_nNextTevStage == 0)
        return {GX_CC_RASC, GX_CA_RASA, GX_COLOR0A0};
    return {GX_CC_CPREV, GX_CA_APREV, GX_COLOR_NULL};
}
} // namespace

// --- Cached setters ---------------------------------------------------------

void eVideoPlatform::SetAlphaBlendEnable(bool enable)
{
    if (enable != s_rstate.m_bBlendEnabled)
        SendBlend(s_rstate.m_eBlendMode, enable);
}

void eVideoPlatform::SetBlendMode(eMaterialRenderState::eBlendMode mode)
{
    // While blending is off, a new mode is recorded and replace is simply sent again.
    if (mode != s_rstate.m_eBlendMode)
        SendBlend(mode, s_rstate.m_bBlendEnabled);
}

void eVideoPlatform::SetZMode(bool update, bool compare, GXCompare func)
{
    const eRenderState& s = s_rstate;
    if (update != s.m_bZUpdate || compare != s.m_bZCompare || func != s.m_zFunc)
        SendZMode(update, compare, func);
}

void eVideoPlatform::SetAlphaRef(bool enable, uint8_t ref)
{
    const eRenderState& s = s_rstate;
    // With the test off the reference plays no part.
    if (enable != s.m_bAlphaTest || (enable && ref != s.m_nAlphaRef))
        SendAlphaRef(enable, ref);
    // Records the reference even when nothing was sent. With the test off, a change from 10 to 20
    // sends no command; turning the test on later differs in the enable flag and so sends the
    // reference given then.
    s_rstate.m_nAlphaRef = ref;
}

void eVideoPlatform::EnableColorWrite(bool enable)
{
    if (enable != s_rstate.m_bColorUpdate)
        SendColorUpdate(enable);
}

void eVideoPlatform::EnableAlphaWrite(bool enable)
{
    if (enable != s_rstate.m_bAlphaUpdate)
        SendAlphaUpdate(enable);
}

void eVideoPlatform::EnableLighting(bool enable)
{
    if (enable != s_rstate.m_bLighting)
        SendLighting(enable);
}

void eVideoPlatform::SetAmbientColorVC(eColor color)
{
    if (color != s_rstate.m_ambientColorVC)
        SendAmbientColorVC(color);
}

void eVideoPlatform::SetMaterialColor(eColor color)
{
    if (color != s_rstate.m_materialColor)
        SendMaterialColor(color);
}

void eVideoPlatform::SetCullMode(GXCullMode mode, bool force)
{
    // With force the mode is sent even when the cache already holds it.
    if (force || mode != s_rstate.m_cullMode)
        SendCullMode(mode);
}

void eVideoPlatform::SetFog(bool on)
{
    eRenderState& s = s_rstate;
    // There is no comparison here, because the range or colour in the cache may have changed while
    // the on flag stayed the same. m_bFogWanted is left alone.
    s.m_bFogOn = on;
    if (on)
        GXSetFog(GX_FOG_LIN, s.m_fFogStart, s.m_fFogEnd, s.m_fFogNear, s.m_fFogFar, s.m_fogColor);
    else
        GXSetFog(GX_FOG_NONE, 0.0f, 0.0f, 0.0f, 0.0f, kTransparentBlack);
}

void eVideoPlatform::GetColorStep(int step[3])
{
    // A channel of 5 bits has 32 levels, so its step is 256 / 32 = 8; 6 bits give 256 / 64 = 4,
    // and 8 bits give 1.
    static constexpr int kRgb565[3] = {8, 4, 8};
    for (int ch = 0; ch < 3; ++ch)
        step[ch] = s_pixelFmt == GX_PF_RGB565_Z16 ? kRgb565[ch] : (s_pixelFmt == GX_PF_RGBA6_Z24 ? 4 : 1);
}

void eVideoPlatform::SetVertexFormat(eVertexFormat format)
{
    if (format != s_rstate.m_eVertexFormat)
        SendVertexFormat(format);
}

// --- Matrices -------------------------------------------------------------------

void eVideoPlatform::OCSTo34Matrix(const mMatrix4& m, float out[3][4])
{
    for (int i = 0; i < 3; ++i)
    {
        out[i][0] = m[0][i];
        out[i][1] = m[1][i];
        out[i][2] = m[2][i];
        // The translation moves from the fourth row to the fourth column: (5, 6, 7) in m[3]
        // becomes the last elements of rows 0, 1 and 2.
        out[i][3] = m[3][i];
    }
}

void eVideoPlatform::SetLocalToWorld(const mOCS& localToWorld, const mVec3& scale)
{
    const mMatrix4 local(localToWorld);
    mMatrix4 toView;
    // Object to world first, then world to view. The product is not kept, so after a change of
    // camera each object's matrix has to be loaded again.
    toView.Xform(local, s_rstate.m_worldToView);
    float normal[3][4];
    OCSTo34Matrix(toView, normal);
    // An exact comparison is enough: a scale that is merely close to 1 takes the longer path below
    // and is still drawn correctly.
    if (scale.x == 1.0f && scale.y == 1.0f && scale.z == 1.0f)
    {
        GXLoadPosMtxImm(normal, GX_PNMTX0);
        GXLoadNrmMtxImm(normal, GX_PNMTX0);
        return;
    }
    mMatrix4 scaled;
    scaled.ScaleXform(scale.x, scale.y, scale.z, local, s_rstate.m_worldToView);
    float position[3][4];
    OCSTo34Matrix(scaled, position);
    GXLoadPosMtxImm(position, GX_PNMTX0);
    // Normals use the matrix without the scale, so that their length, and with it the brightness
    // of lit surfaces, does not change with the object's size.
    GXLoadNrmMtxImm(normal, GX_PNMTX0);
}

void eVideoPlatform::SetTextureMatrix(int slot, const mMatrix4& matrix, uint32_t id, GXTexMtxType type)
{
    float transposed[3][4];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            transposed[r][c] = matrix[c][r];
    GXLoadTexMtxImm(transposed, id, type);
    // For any other slot the matrix is still loaded under its id, but the cache keeps no record of
    // it.
    if (slot >= 0 && slot < kNumSlots)
    {
        s_rstate.m_texMatrix[slot] = matrix;
        s_rstate.m_texMatrixId[slot] = id;
    }
}

// --- Texture stages -------------------------------------------------------------

void eVideoPlatform::SetTextures(eDrawContext& dc, const eTexture* t0, const eTexture* t1)
{
    eRenderState& s = s_rstate;
    // Textures are compared by address only. A new combine mode or new slot coordinates with the
    // same two textures sends nothing by itself; they take effect the next time stages are built.
    if (!s.m_pRawTexture && !s.m_bStagesStale && t0 == s.m_pTextures[0] && t1 == s.m_pTextures[1])
        return;
    ++s_nInsideApplyTex;
    BeginStages();
    if (t0)
        t0->Apply(dc, 0);
    if (t1)
        t1->Apply(dc, 1);
    EndStages();
    // Recorded only after the stages are built. Clearing the raw texture and the stale flag lets
    // the next call with the same pair return early.
    s.m_pTextures[0] = t0;
    s.m_pTextures[1] = t1;
    s.m_pRawTexture = nullptr;
    s.m_bStagesStale = false;
    --s_nInsideApplyTex;
}

void eVideoPlatform::SetTextures(const GXTexObj* texture, bool useTextureAlpha)
{
    eRenderState& s = s_rstate;
    ++s_nInsideApplyTex;
    BeginStages();
    SetTevStages(0, texture, useTextureAlpha);
    EndStages();
    s.m_pTextures[0] = nullptr;
    s.m_pTextures[1] = nullptr;
    // The object stays the caller's. The pointer is kept for comparison and is not read through
    // later. A null texture appends no stage, so EndStages passes the rasterised colour.
    s.m_pRawTexture = texture;
    s.m_bStagesStale = false;
    --s_nInsideApplyTex;
}

void eVideoPlatform::SetTevStages(int slot, const GXTexObj* texture, bool useTextureAlpha)
{
    if (!texture || slot < 0 || slot >= kNumSlots)
        return;
    const Combine combine =
        ColorCombine(slot, s_rstate.m_nCombineMode, useTextureAlpha, false, GX_CC_RASC, GX_CA_RASA);
    AppendStage(slot, texture, GX_COLOR0A0, combine, GX_TEV_SWAP0);
}

void eVideoPlatform::SetTevStages(int slot, const GXTexObj* colour, const GXTexObj* alpha, bool alphaFromSwap2,
                                  bool useTextureAlpha)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    if (colour)
    {
        // Asked for again before the alpha stage below, since AppendStage has moved the counter
        // on. With both textures as the first stages, the colour stage reads the rasterised colour
        // and the alpha stage the colour stage's result. With only an alpha texture, that stage
        // reads the rasterised colour itself.
        const StageInputs in = NextStageInputs();
        const Combine combine = ColorCombine(slot, s_rstate.m_nCombineMode, useTextureAlpha, true, in.color, in.alpha);
        AppendStage(slot, colour, in.channel, combine, GX_TEV_SWAP0);
    }
    if (alpha)
    {
        // The colour passes; the alpha is multiplied by the alpha texture.
        const StageInputs in = NextStageInputs();
        const Combine combine{{GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, in.color},
                              {GX_CA_ZERO, GX_CA_TEXA, in.alpha, GX_CA_ZERO}};
        // The swap table decides which channel of the alpha texture arrives as GX_CA_TEXA, so one
        // combination serves both kinds of alpha texture.
        AppendStage(slot, alpha, in.channel, combine, alphaFromSwap2 ? GX_TEV_SWAP2 : GX_TEV_SWAP1);
    }
}

// --- Saving, restoring and resetting --------------------------------------------

void eVideoPlatform::SaveState()
{
    s_prevState = s_rstate;
}

void eVideoPlatform::LoadDirectTexture(GXTexObj* obj, const void* image, uint16_t width, uint16_t height,
                                       GXTexFmt format)
{
    GXInitTexObj(obj, image, width, height, format, GX_CLAMP, GX_CLAMP, false);
    GXInitTexObjLOD(obj, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, false, false, GX_ANISO_1);
    // Takes map 0 without the cache knowing, so the texture pointers in s_rstate no longer
    // describe the pipe. ForgetAppliedTextures makes the next SetTextures build its stages again.
    GXLoadTexObj(obj, GX_TEXMAP0);
}

void eVideoPlatform::SetDirectTextureStage(GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d,
                                           bool clamp)
{
    // Coordinate generation is not set here and is left to the caller. With clamp off, results
    // outside 0 to 255 stay in the register for a later stage to use.
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
    GXSetTevAlphaIn(GX_TEVSTAGE0, a, b, c, d);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, clamp, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, clamp, GX_TEVPREV);
}

void eVideoPlatform::SetDirectVertexFormat(GXVtxFmt format, GXAttr attr, GXCompCnt count, GXCompType type)
{
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(attr, GX_DIRECT);
    // This replaces the position layout stored for the format until it is defined again. The
    // cached vertex format is not updated, so SetVertexFormat with the recorded value would send
    // nothing.
    GXSetVtxAttrFmt(format, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(format, attr, count, type, 0);
}

void eVideoPlatform::ForgetAppliedTextures()
{
    // Null pointers alone would not be enough: SetTextures with two nulls would match them and
    // return, leaving the foreign stages in use. The stale flag set below prevents that.
    s_rstate.m_pTextures[0] = nullptr;
    s_rstate.m_pTextures[1] = nullptr;
    s_rstate.m_pRawTexture = nullptr;
    // Whoever drew set stages of its own.
    s_rstate.m_bStagesStale = true;
}

void eVideoPlatform::RestoreState(eDrawContext& dc)
{
    RestoreState(dc, s_prevState);
}

void eVideoPlatform::RestoreState(eDrawContext& dc, const eRenderState& saved)
{
    // A live reference: the Send functions update the cache as the comparisons go on. Fog and the
    // texture matrices are not compared here, so code that changes those between saving and
    // restoring sets them again itself.
    const eRenderState& s = s_rstate;
    if (saved.m_eBlendMode != s.m_eBlendMode || saved.m_bBlendEnabled != s.m_bBlendEnabled)
        SendBlend(saved.m_eBlendMode, saved.m_bBlendEnabled);
    if (saved.m_eVertexFormat != s.m_eVertexFormat)
        SendVertexFormat(saved.m_eVertexFormat);
    if (saved.m_bZUpdate != s.m_bZUpdate || saved.m_bZCompare != s.m_bZCompare || saved.m_zFunc != s.m_zFunc)
        SendZMode(saved.m_bZUpdate, saved.m_bZCompare, saved.m_zFunc);
    if (saved.m_materialColor != s.m_materialColor)
        SendMaterialColor(saved.m_materialColor);
    if (saved.m_tevColor0 != s.m_tevColor0)
        SendTevColor0(saved.m_tevColor0);
    if (saved.m_ambientColorVC != s.m_ambientColorVC)
        SendAmbientColorVC(saved.m_ambientColorVC);
    if (saved.m_ambientColor != s.m_ambientColor)
        SendAmbientColor(saved.m_ambientColor);
    if (saved.m_bAlphaTest != s.m_bAlphaTest || (saved.m_bAlphaTest && saved.m_nAlphaRef != s.m_nAlphaRef))
        SendAlphaRef(saved.m_bAlphaTest, saved.m_nAlphaRef);
    if (saved.m_bLighting != s.m_bLighting)
        SendLighting(saved.m_bLighting);
    if (saved.m_bColorUpdate != s.m_bColorUpdate)
        SendColorUpdate(saved.m_bColorUpdate);
    if (saved.m_bAlphaUpdate != s.m_bAlphaUpdate)
        SendAlphaUpdate(saved.m_bAlphaUpdate);
    if (saved.m_cullMode != s.m_cullMode)
        SendCullMode(saved.m_cullMode);
    // A raw texture object belongs to its caller and may be gone: it is
    // restored as no texture.
    const eTexture* t0 = saved.m_pRawTexture ? nullptr : saved.m_pTextures[0];
    const eTexture* t1 = saved.m_pRawTexture ? nullptr : saved.m_pTextures[1];
    if (s.m_bStagesStale || saved.m_pRawTexture != s.m_pRawTexture || t0 != s.m_pTextures[0] ||
        t1 != s.m_pTextures[1])
    {
        // The coordinate settings the textures were applied with.
        for (int slot = 0; slot < kNumSlots; ++slot)
            SetSlotCoordinates(slot, static_cast<GXTexGenType>(saved.m_texGenType[slot]), saved.m_texGenMtx[slot],
                               static_cast<GXTexGenSrc>(saved.m_texGenSrc[slot]));
        // Has to come before SetTextures, because ColorCombine reads the combine mode from the
        // cache while the stages of slot 1 are built.
        s_rstate.m_nCombineMode = saved.m_nCombineMode;
        SetTextures(dc, t0, t1);
    }
    if (std::memcmp(saved.m_projection, s.m_projection, sizeof saved.m_projection) != 0)
    {
        const float projection[7] = {saved.m_projection[0], saved.m_projection[1], saved.m_projection[2],
                                     saved.m_projection[3], saved.m_projection[4], saved.m_projection[5],
                                     saved.m_projection[6]};
        SendProjection(projection);
    }
}

void eVideoPlatform::ResetPipeState(eDrawContext& dc)
{
    // Clearing the cache does not change the pipe, so the defaults below go through the Send
    // functions. A cached setter would find a default such as blending off already in the zeroed
    // cache and send nothing, leaving the pipe's old value in force.
    s_rstate = eRenderState{};
    s_prevState = eRenderState{};
    // The reset's own descriptors are none of the formats: the first
    // SetVertexFormat always sends.
    s_rstate.m_eVertexFormat = kVertexFormatNone;
    s_prevState.m_eVertexFormat = kVertexFormatNone;
    if (s_nInsideApplyTex == 0)
    {
        // Both slots start with texture coordinate 0 passed through the identity matrix.
        for (int slot = 0; slot < kNumSlots; ++slot)
            SetSlotCoordinates(slot, GX_TG_MTX2x4, GX_IDENTITY, GX_TG_TEX0);
        SetTextures(dc, nullptr, nullptr);
    }

    // Every recorded range starts by naming its vertex layout, so a replay
    // decodes the same way.
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_NRM, GX_INDEX16);
    GXSetVtxDesc(GX_VA_TEX0, GX_INDEX16);

    eRenderState& s = s_rstate;
    s.m_fFogStart = 0.0f;
    s.m_fFogEnd = 1000.0f;
    s.m_fFogNear = 0.0f;
    s.m_fFogFar = 1000.0f;
    s.m_fogColor = kWhite;
    s.m_bFogWanted = false;
    s.m_bFogOn = true;
    GXSetFog(GX_FOG_LIN, s.m_fFogStart, s.m_fFogEnd, s.m_fFogNear, s.m_fFogFar, s.m_fogColor);
    SendBlend(eMaterialRenderState::kBlendNone, false);
    // With the comparison off, GX_NEVER rejects nothing: pixels are drawn whatever their depth,
    // and no depth is written.
    SendZMode(false, false, GX_NEVER);
    SendAlphaRef(false, 0);
    SendCullMode(GX_CULL_NONE);
    SendMaterialColor(eColor());
    SendTevColor0(eColor());
    // Register 1 has no field in the cache, so it is set directly and RestoreState does not bring
    // it back.
    GXSetTevColor(GX_TEVREG1, kTransparentBlack);
    SendAmbientColor(eColor());
    SendLighting(false);
    SendAmbientColorVC(eColor());
    SendColorUpdate(true);
    SendAlphaUpdate(true);

    // Clears the first four stages, although only stage 0 is in use afterwards. Later stages need
    // no clearing, as AppendStage sets a stage's order, inputs, operations and swap tables before
    // EndStages counts it.
    for (int i = GX_TEVSTAGE0; i <= GX_TEVSTAGE3; ++i)
    {
        const auto stage = static_cast<GXTevStageID>(i);
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
        GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
        GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
        GXSetTevOrder(stage, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    }
    // One channel is needed for the rasterised colour that stage 0 and the texture stages read.
    GXSetNumChans(1);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    // Stage 0: register 0 times the rasterised colour, register 0's alpha.
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_C0, GX_CC_RASC, GX_CC_ZERO);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0);
    // With register 0 black this stage draws black: the first textures
    // applied after the reset, none included, build their own stages.
    s.m_bStagesStale = true;
}

void eVideoPlatform::SetCopyState(bool depth, GXCompare func)
{
    // The cache keeps these values after the copy, so the cached setters that follow compare
    // against what the pipe really holds. With depth false, func has no effect.
    SendZMode(depth, depth, func);
    SendColorUpdate(true);
    SendAlphaUpdate(true);
}
