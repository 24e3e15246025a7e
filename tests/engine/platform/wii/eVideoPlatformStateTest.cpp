// The render-state cache on the decoded command stream: setters send only
// changes, the reset state, texture stages, matrices, and saving and
// restoring.
#include "engine/platform/wii/eVideoPlatform.h"

#include "sdk/gx/GX.h"
#include "tests/engine/platform/wii/GXRecording.h"
#include "tests/engine/platform/wii/TestTextureMap.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Cache = eVideoPlatform;

// Checks eVideoPlatform, which keeps a copy of the render state in s_rstate and sends GX commands
// when a setter changes it. The tests drive the setters and compare the recorded commands, with
// Mark starting a new stretch of the record and Since or ExpectSince reading it. Later tests cover
// how textures become TEV stages, how SaveState and RestoreState use the second copy s_prevState,
// and how matrices are laid out for GX. Since a setter's output depends on what the cache already
// holds, the order of calls within a test matters.
class VideoStateTest : public GXRecordingTest
{
protected:
    // The colour-stage inputs and operation sent for a stage.
    struct StageCombine
    {
        std::vector<uint64_t> color;
        uint64_t op;
    };
    // Picks out the last colour inputs and operation sent for one stage, later calls replacing
    // earlier ones. An empty list or the operation 0xFF means that nothing was sent for the stage.
    static StageCombine CombineOf(const std::vector<GXCall>& calls, int stage)
    {
        StageCombine out{{}, 0xFF};
        for (const GXCall& c : calls)
        {
            if (c.id == kGXCallSetTevColorIn && c.U(0) == static_cast<uint32_t>(stage))
                out.color = {c.args[1], c.args[2], c.args[3], c.args[4]};
            if (c.id == kGXCallSetTevColorOp && c.U(0) == static_cast<uint32_t>(stage))
                out.op = c.args[1];
        }
        return out;
    }
};

TEST_F(VideoStateTest, BlendModeIsRecordedWhileOffAndSentWhenBlendingTurnsOn)
{
    // With blending off the command carries the "none" equation, but the cache must remember
    // additive, because turning blending on takes the mode from there.
    Cache::SetBlendMode(eMaterialRenderState::kBlendAdditive);
    ExpectSince({{kGXCallSetBlendMode, {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP}}}, "mode while off");
    EXPECT_EQ(Cache::s_rstate.m_eBlendMode, eMaterialRenderState::kBlendAdditive);

    Mark();
    Cache::SetAlphaBlendEnable(true);
    ExpectSince({{kGXCallSetBlendMode, {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_NOOP}}}, "blending on");
    Mark();
    // Both the flag and the mode already match the cache, so neither call may send.
    Cache::SetAlphaBlendEnable(true);
    Cache::SetBlendMode(eMaterialRenderState::kBlendAdditive);
    ExpectSince({}, "unchanged");

    // The other equations while blending is on.
    struct Row
    {
        eMaterialRenderState::eBlendMode mode;
        ExpectedCall call;
    };
    // Each row differs from the mode before it, so each one sends. kBlendNone turns the blender
    // off but still names the alpha factors, while a value outside the enumeration falls back to
    // the same command as blending off.
    const Row rows[] = {
        {eMaterialRenderState::kBlendAlpha, {kGXCallSetBlendMode, {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP}}},
        {eMaterialRenderState::kBlendSubtractive, {kGXCallSetBlendMode, {GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP}}},
        {eMaterialRenderState::kBlendNone, {kGXCallSetBlendMode, {GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP}}},
        {static_cast<eMaterialRenderState::eBlendMode>(7), {kGXCallSetBlendMode, {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP}}},
    };
    for (const Row& r : rows)
    {
        Mark();
        Cache::SetBlendMode(r.mode);
        ExpectSince({r.call}, "mode while on");
    }
    Mark();
    // The last row already sent this very command. It is sent again because the cache compares the
    // enable flag and the mode, not the resulting GX arguments.
    Cache::SetAlphaBlendEnable(false);
    ExpectSince({{kGXCallSetBlendMode, {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP}}}, "blending off");
}

TEST_F(VideoStateTest, CullModesOutsideTheLibrarysAreOnlyRecorded)
{
    Cache::SetCullMode(GX_CULL_ALL, false);
    ExpectSince({}, "mode 3");
    EXPECT_EQ(Cache::s_rstate.m_cullMode, GX_CULL_ALL);
    // The record has not been marked since the start, so this still covers both calls.
    Cache::SetCullMode(GX_CULL_ALL, false);
    ExpectSince({}, "mode 3 again");
    Cache::SetCullMode(GX_CULL_BACK, false);
    ExpectSince({{kGXCallSetCullMode, {GX_CULL_BACK}}}, "back");
    Mark();
    Cache::SetCullMode(GX_CULL_BACK, false);
    ExpectSince({}, "back again");
    // The second argument forces the command out even though the mode is the cached one.
    Cache::SetCullMode(GX_CULL_BACK, true);
    ExpectSince({{kGXCallSetCullMode, {GX_CULL_BACK}}}, "forced");
}

// Each setter sends its commands once; the same value again sends nothing.
TEST_F(VideoStateTest, EachCachedSetterSendsOnlyOnChange)
{
    struct Row
    {
        const char* name;
        std::function<void()> set;
        std::vector<ExpectedCall> expected;
    };
    // The rows run in this order on one cache, so each must change what the rows before it left:
    // reference 100, then 101, then the test off. With the alpha test on, the depth comparison
    // moves behind texturing (location 0), since a rejected pixel must not write depth. Colours go
    // from alpha-first to alpha-last, 0x80FF2010 becoming 0xFF201080. The unknown vertex format 9
    // only clears the descriptors.
    const Row rows[] = {
        {"depth", [] { Cache::SetZMode(true, true, GX_LEQUAL); }, {{kGXCallSetZMode, {1, GX_LEQUAL, 1}}}},
        {"alpha test", [] { Cache::SetAlphaRef(true, 100); },
         {{kGXCallSetAlphaCompare, {GX_GEQUAL, 100, GX_AOP_AND, GX_ALWAYS, 255}}, {kGXCallSetZCompLoc, {0}}}},
        {"alpha reference", [] { Cache::SetAlphaRef(true, 101); },
         {{kGXCallSetAlphaCompare, {GX_GEQUAL, 101, GX_AOP_AND, GX_ALWAYS, 255}}, {kGXCallSetZCompLoc, {0}}}},
        {"alpha test off", [] { Cache::SetAlphaRef(false, 7); },
         {{kGXCallSetAlphaCompare, {GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0}}, {kGXCallSetZCompLoc, {1}}}},
        {"colour write", [] { Cache::EnableColorWrite(false); }, {{kGXCallSetColorUpdate, {0}}}},
        {"alpha write", [] { Cache::EnableAlphaWrite(false); }, {{kGXCallSetAlphaUpdate, {0}}}},
        {"lighting", [] { Cache::EnableLighting(true); },
         {{kGXCallSetChanCtrl, {GX_COLOR0, 1, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE}},
          {kGXCallSetChanCtrl, {GX_ALPHA0, 0, GX_SRC_REG, GX_SRC_REG, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE}}}},
        {"lighting off", [] { Cache::EnableLighting(false); },
         {{kGXCallSetChanCtrl, {GX_COLOR0A0, 1, GX_SRC_VTX, GX_SRC_REG, GX_LIGHT0, GX_DF_NONE, GX_AF_NONE}}}},
        {"material colour", [] { Cache::SetMaterialColor(eColor(0x80FF2010u)); },
         {{kGXCallSetChanMatColor, {GX_COLOR0A0, 0xFF201080u}}}},
        {"light 0", [] { Cache::SetAmbientColorVC(eColor(0xFF102030u)); },
         {{kGXCallLoadLightObjImm, {0x102030FFu, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, GX_LIGHT0}}}},
        {"vertex format 2", [] { Cache::SetVertexFormat(eVideoPlatform::kVertexFormatDirect); },
         {{kGXCallClearVtxDesc, {}},
          {kGXCallSetVtxDesc, {GX_VA_POS, GX_DIRECT}},
          {kGXCallSetVtxDesc, {GX_VA_CLR0, GX_DIRECT}},
          {kGXCallSetVtxDesc, {GX_VA_TEX0, GX_DIRECT}}}},
        {"vertex format 1", [] { Cache::SetVertexFormat(eVideoPlatform::kVertexFormatRigidFloatN); },
         {{kGXCallClearVtxDesc, {}},
          {kGXCallSetVtxDesc, {GX_VA_POS, GX_INDEX16}},
          {kGXCallSetVtxDesc, {GX_VA_NRM, GX_INDEX8}},
          {kGXCallSetVtxDesc, {GX_VA_CLR0, GX_INDEX16}},
          {kGXCallSetVtxDesc, {GX_VA_TEX0, GX_INDEX16}}}},
        {"vertex format 4", [] { Cache::SetVertexFormat(eVideoPlatform::kVertexFormatScreen); },
         {{kGXCallClearVtxDesc, {}}, {kGXCallSetVtxDesc, {GX_VA_POS, GX_DIRECT}}, {kGXCallSetVtxDesc, {GX_VA_TEX0, GX_DIRECT}}}},
        {"no vertex format", [] { Cache::SetVertexFormat(static_cast<eVideoPlatform::eVertexFormat>(9)); },
         {{kGXCallClearVtxDesc, {}}}},
    };
    for (const Row& r : rows)
    {
        Mark();
        r.set();
        std::vector<ExpectedCall> expected = r.expected;
        const std::vector<GXCall> calls = Since();
        // The size has to match before the loop, which indexes both lists with the same counter.
        ASSERT_EQ(calls.size(), expected.size()) << r.name;
        for (size_t i = 0; i < calls.size(); ++i)
        {
            EXPECT_EQ(calls[i].id, expected[i].id) << r.name;
            // Only the listed arguments are compared.
            for (size_t a = 0; a < expected[i].args.size(); ++a)
                EXPECT_EQ(calls[i].args[a], expected[i].args[a]) << r.name << ": " << Describe(calls[i]);
        }
        Mark();
        // The same setter again, with the cache now holding its value.
        r.set();
        ExpectSince({}, r.name);
    }
    // With the test off the reference does not matter.
    Mark();
    // The cached reference is 7 from the row that switched the test off, so a new one of 200 would
    // show up if it were compared.
    Cache::SetAlphaRef(false, 200);
    ExpectSince({}, "reference while off");
}

TEST_F(VideoStateTest, ResetSendsTheDefaultsAndLeavesStageZeroAsRegisterZeroTimesTheRasterisedColour)
{
    // Moves blending, culling and the vertex format away from their defaults first, so the reset
    // has something to undo.
    Cache::SetBlendMode(eMaterialRenderState::kBlendAlpha);
    Cache::SetCullMode(GX_CULL_FRONT, false);
    Cache::SetVertexFormat(eVideoPlatform::kVertexFormatRigid);
    Mark();
    Cache::ResetState(m_dc);
    const std::vector<GXCall> calls = Since();

    const GXCall* colorIn = Last(calls, kGXCallSetTevColorIn);
    ASSERT_NE(colorIn, nullptr);
    // A TEV stage computes d + (1 - c) x a + c x b. With a and d zero, b as register 0 and c as
    // the rasterised colour, the result is their product.
    EXPECT_EQ(colorIn->U(0), GX_TEVSTAGE0);
    EXPECT_EQ(colorIn->U(1), GX_CC_ZERO);
    EXPECT_EQ(colorIn->U(2), GX_CC_C0);
    EXPECT_EQ(colorIn->U(3), GX_CC_RASC);
    EXPECT_EQ(colorIn->U(4), GX_CC_ZERO);
    const GXCall* alphaIn = Last(calls, kGXCallSetTevAlphaIn);
    ASSERT_NE(alphaIn, nullptr);
    // Input d alone carries the alpha, so register 0's alpha is what the stage passes on.
    EXPECT_EQ(alphaIn->U(4), GX_CA_A0);
    EXPECT_EQ(Last(calls, kGXCallSetTevOrder)->U(3), GX_COLOR0A0);
    EXPECT_EQ(Last(calls, kGXCallSetNumTevStages)->U(0), 1u);
    EXPECT_EQ(Last(calls, kGXCallSetNumTexGens)->U(0), 0u);
    EXPECT_EQ(Last(calls, kGXCallSetBlendMode)->U(0), GX_BM_NONE);
    EXPECT_EQ(Last(calls, kGXCallSetCullMode)->U(0), GX_CULL_NONE);
    const GXCall* zmode = Last(calls, kGXCallSetZMode);
    // Argument 0 is the enable: the depth test is off, so the comparison GX_NEVER rejects nothing.
    EXPECT_EQ(zmode->U(0), 0u);
    EXPECT_EQ(zmode->U(1), GX_NEVER);
    const GXCall* fog = Last(calls, kGXCallSetFog);
    EXPECT_EQ(fog->U(0), GX_FOG_LIN);
    EXPECT_EQ(fog->F(2), 1000.0f);
    EXPECT_EQ(fog->U(5), 0xFFFFFFFFu);

    const eVideoPlatform::eRenderState& s = Cache::s_rstate;
    EXPECT_EQ(s.m_eBlendMode, eMaterialRenderState::kBlendNone);
    EXPECT_FALSE(s.m_bBlendEnabled);
    EXPECT_TRUE(s.m_bColorUpdate);
    EXPECT_TRUE(s.m_bAlphaUpdate);
    // Two separate flags: the fog command has been sent, so it is recorded as on, while no one has
    // asked for fog yet.
    EXPECT_TRUE(s.m_bFogOn);
    EXPECT_FALSE(s.m_bFogWanted);
    EXPECT_EQ(s.m_texGenMtx[1], GX_IDENTITY);
    EXPECT_EQ(s.m_texGenSrc[1], GX_TG_TEX0);

    // The reset names a layout of its own, so the first format after it is
    // always sent, format 0 included.
    Mark();
    Cache::SetVertexFormat(eVideoPlatform::kVertexFormatRigid);
    EXPECT_EQ(Count(Since(), kGXCallSetVtxDesc), 4);
}

TEST_F(VideoStateTest, TexturesAlreadyAppliedSendNothing)
{
    TestTextureMap a(0);
    TestTextureMap b(0);
    // Each plain map takes one stage and one texture coordinate, so two maps give two of each,
    // with slot 0 loaded first.
    Cache::SetTextures(m_dc, &a.map, &b.map);
    std::vector<GXCall> calls = Since();
    ASSERT_EQ(Count(calls, kGXCallLoadTexObj), 2);
    EXPECT_EQ(calls[0].id, kGXCallLoadTexObj);
    EXPECT_EQ(calls[0].args[0], a.ImageBits(0));
    EXPECT_EQ(Last(calls, kGXCallLoadTexObj)->args[0], b.ImageBits(0));
    EXPECT_EQ(Last(calls, kGXCallSetNumTevStages)->U(0), 2u);
    EXPECT_EQ(Last(calls, kGXCallSetNumTexGens)->U(0), 2u);

    Mark();
    Cache::SetTextures(m_dc, &a.map, &b.map);
    ExpectSince({}, "the same two");
    // Slot 0 keeps its map, yet it is loaded again: a change in either slot rebuilds the stages of
    // both.
    Cache::SetTextures(m_dc, &a.map, nullptr);
    calls = Since();
    EXPECT_EQ(Count(calls, kGXCallLoadTexObj), 1);
    EXPECT_EQ(Last(calls, kGXCallSetNumTevStages)->U(0), 1u);

    // No texture at all: stage 0 passes the rasterised colour.
    Mark();
    Cache::SetTextures(m_dc, nullptr, nullptr);
    calls = Since();
    EXPECT_EQ(Count(calls, kGXCallLoadTexObj), 0);
    // The rasterised colour sits in input d, which passes through without a texture or a register.
    EXPECT_EQ(Last(calls, kGXCallSetTevColorIn)->U(4), GX_CC_RASC);
    EXPECT_EQ(Last(calls, kGXCallSetNumTevStages)->U(0), 1u);
    EXPECT_EQ(Last(calls, kGXCallSetNumTexGens)->U(0), 0u);

    // A raw texture object is applied every time: the caller may have put
    // another image in the same object.
    for (int i = 0; i < 2; ++i)
    {
        Mark();
        // The second pass hands over the very same object and must still load it.
        Cache::SetTextures(&a.data.m_texObj[0], true);
        EXPECT_EQ(Count(Since(), kGXCallLoadTexObj), 1) << i;
    }
    Mark();
    // The same empty pair was applied before the raw object, so this only sends because the raw
    // object made the cached pair invalid.
    Cache::SetTextures(m_dc, nullptr, nullptr);
    EXPECT_EQ(Count(Since(), kGXCallSetNumTevStages), 1) << "after a raw object the textures are applied again";
    // The counter has to be back at zero after all these applies, or a later one would look
    // nested.
    EXPECT_EQ(eVideoPlatform::s_nInsideApplyTex, 0);
}

// A texture map's storage kind decides its stages: a second image is an
// alpha mask read through swap table 1, kind 5 is an alpha mask read
// through table 2, kind 3 brings its own alpha.
TEST_F(VideoStateTest, TextureMapsBuildTheirStagesByStorageKind)
{
    struct Row
    {
        const char* name;
        uint32_t kind;
        bool twoImages;
        int stages;
        uint64_t lastSwap;   // texture swap table of the last stage
        uint64_t stage0Alpha; // stage 0's alpha inputs b, c
        uint64_t stage0Channel;
    };
    // Only the kind with a second image needs two stages. Kinds 3 and 5 take alpha from the
    // texture in stage 0, and swap table 2 is used for the mask alone.
    const Row rows[] = {
        {"colour", 0, false, 1, GX_TEV_SWAP0, GX_CA_ZERO, GX_COLOR0A0},
        {"colour with 32-bit alpha", 3, false, 1, GX_TEV_SWAP0, GX_CA_TEXA, GX_COLOR0A0},
        {"colour and an alpha image", 1, true, 2, GX_TEV_SWAP1, GX_CA_ZERO, GX_COLOR0A0},
        {"alpha mask", 5, false, 1, GX_TEV_SWAP2, GX_CA_TEXA, GX_COLOR0A0},
    };
    for (const Row& r : rows)
    {
        // Starts each row from the same stage and texture settings, so nothing from the map before
        // it can carry over.
        Cache::ResetState(m_dc);
        TestTextureMap t(r.kind, r.twoImages);
        Mark();
        Cache::SetTextures(m_dc, &t.map, nullptr);
        const std::vector<GXCall> calls = Since();
        // Every image is loaded into a map of its own and read by one stage, so loads and stages
        // must agree.
        EXPECT_EQ(Count(calls, kGXCallLoadTexObj), r.stages) << r.name;
        EXPECT_EQ(Last(calls, kGXCallSetNumTevStages)->U(0), static_cast<uint32_t>(r.stages)) << r.name;
        EXPECT_EQ(Last(calls, kGXCallSetTevSwapMode)->args[2], r.lastSwap) << r.name;
        for (const GXCall& c : calls)
        {
            // Argument 0 is the stage and the inputs a to d follow, so index 2 is input b.
            if (c.id == kGXCallSetTevAlphaIn && c.U(0) == GX_TEVSTAGE0)
            {
                EXPECT_EQ(c.args[2], r.stage0Alpha) << r.name;
            }
            if (c.id == kGXCallSetTevOrder && c.U(0) == GX_TEVSTAGE0)
            {
                EXPECT_EQ(c.args[3], r.stage0Channel) << r.name;
            }
            // A later stage reads the previous one, with no colour channel.
            if (c.id == kGXCallSetTevOrder && c.U(0) == GX_TEVSTAGE1)
            {
                EXPECT_EQ(c.args[3], GX_COLOR_NULL) << r.name;
            }
        }
        // Stage coordinates come from the slot's settings: the identity on
        // the first texture coordinate after a reset.
        const GXCall* gen = Last(calls, kGXCallSetTexCoordGen);
        // Two rows are enough for a plain s, t coordinate, hence the 2x4 form.
        EXPECT_EQ(gen->U(1), GX_TG_MTX2x4) << r.name;
        EXPECT_EQ(gen->U(2), GX_TG_TEX0) << r.name;
        EXPECT_EQ(gen->U(3), GX_IDENTITY) << r.name;
    }
}

// Slot 1 combines with slot 0 by the combine mode: add, mix, subtract, and
// in the two-texture form multiply for mode 3.
TEST_F(VideoStateTest, SecondSlotCombinesByMode)
{
    alignas(32) static uint8_t image[32];
    GXTexObj texture;
    GXInitTexObj(&texture, image, 8, 8, GX_TF_I8, GX_CLAMP, GX_CLAMP, false);
    const uint64_t add = GX_TEV_ADD;
    const uint64_t sub = GX_TEV_SUB;
    struct Row
    {
        int mode;
        bool twoTextureForm;
        std::vector<uint64_t> color;
        uint64_t op;
    };
    // With the TEV formula, mode 0 gives previous + texture x register 2, mode 1 mixes from
    // previous to texture by the texture's alpha, and mode 2 subtracts the scaled texture from
    // previous. Mode 3 subtracts too in the one-texture form, but multiplies texture by previous
    // in the two-texture form.
    const Row rows[] = {
        {0, false, {GX_CC_ZERO, GX_CC_TEXC, GX_CC_C2, GX_CC_CPREV}, add},
        {1, false, {GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO}, add},
        {2, false, {GX_CC_ZERO, GX_CC_TEXC, GX_CC_C2, GX_CC_CPREV}, sub},
        {3, false, {GX_CC_ZERO, GX_CC_TEXC, GX_CC_C2, GX_CC_CPREV}, sub},
        {0, true, {GX_CC_ZERO, GX_CC_TEXC, GX_CC_C2, GX_CC_CPREV}, add},
        {1, true, {GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO}, add},
        {2, true, {GX_CC_ZERO, GX_CC_TEXC, GX_CC_C2, GX_CC_CPREV}, sub},
        {3, true, {GX_CC_ZERO, GX_CC_TEXC, GX_CC_CPREV, GX_CC_ZERO}, add},
    };
    for (const Row& r : rows)
    {
        // As if slot 0 had built stage 0.
        eVideoPlatform::eRenderState& s = Cache::s_rstate;
        // The counters say that stage 0, map 0 and coordinate 0 are taken, so slot 1 has to build
        // stage 1, the one CombineOf looks for. They are set anew for each row because
        // SetTevStages advances them.
        s.m_nTevStages = s.m_nTexGens = s.m_nNextTevStage = s.m_nNextTexMap = s.m_nNextTexCoord = 1;
        s.m_nCombineMode = r.mode;
        Mark();
        // The two overloads build the stage separately, so every mode is tried through both.
        if (r.twoTextureForm)
            Cache::SetTevStages(1, &texture, nullptr, false, false);
        else
            Cache::SetTevStages(1, &texture, false);
        const StageCombine combine = CombineOf(Since(), 1);
        EXPECT_EQ(combine.color, r.color) << "mode " << r.mode << " two-texture form " << r.twoTextureForm;
        EXPECT_EQ(combine.op, r.op) << "mode " << r.mode << " two-texture form " << r.twoTextureForm;
        // One more stage and coordinate are taken, so a following slot would go on from 2.
        EXPECT_EQ(s.m_nNextTevStage, 2);
        EXPECT_EQ(s.m_nTexGens, 2);
    }
}

TEST_F(VideoStateTest, RestoreStateSendsOnlyWhatDiffers)
{
    TestTextureMap t(0);
    Cache::SetTextures(m_dc, &t.map, nullptr);
    Cache::SetMaterialColor(eColor(0xFF336699u));
    Cache::SetCullMode(GX_CULL_BACK, false);
    // Copies the current state into s_prevState; the restore compares against that copy.
    Cache::SaveState();
    Mark();
    Cache::RestoreState(m_dc);
    ExpectSince({}, "nothing changed");

    // Mode and enable flag are two changes in the cache, but coming back takes one blend command
    // for both.
    Cache::SetBlendMode(eMaterialRenderState::kBlendAlpha);
    Cache::SetAlphaBlendEnable(true);
    Cache::SetMaterialColor(eColor(0xFF000000u));
    Cache::SetCullMode(GX_CULL_FRONT, false);
    Cache::EnableAlphaWrite(false);
    Mark();
    Cache::RestoreState(m_dc);
    // The order is part of the check. The colour 0xFF336699 goes out with alpha last, as
    // 0x336699FF.
    ExpectSince({{kGXCallSetBlendMode, {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP}},
                 {kGXCallSetChanMatColor, {GX_COLOR0A0, 0x336699FFu}},
                 {kGXCallSetAlphaUpdate, {1}},
                 {kGXCallSetCullMode, {GX_CULL_BACK}}},
                "four items back");
    EXPECT_EQ(Cache::s_rstate.m_materialColor, eColor(0xFF336699u));
    EXPECT_FALSE(Cache::s_rstate.m_bBlendEnabled);

    // Textures and the projection come back too.
    const float ortho[7] = {1.0f, 2.0f, 0.0f, 2.0f, 0.0f, -1.0f, 0.0f};
    GXSetProjectionv(ortho);
    // GXSetProjectionv goes past the cache, so the values are read back into it; otherwise
    // RestoreState would see no difference.
    GXGetProjectionv(Cache::s_rstate.m_projection);
    Cache::SetTextures(m_dc, nullptr, nullptr);
    Mark();
    // The second restore from the one SaveState above, so restoring must not use up or change the
    // saved copy.
    Cache::RestoreState(m_dc);
    const std::vector<GXCall> calls = Since();
    EXPECT_EQ(Count(calls, kGXCallLoadTexObj), 1);
    // The current pair is empty, so the saved map has to be loaded again and not only named in the
    // cache.
    EXPECT_EQ(Last(calls, kGXCallLoadTexObj)->args[0], t.ImageBits(0));
    EXPECT_EQ(Count(calls, kGXCallSetProjection), 1);
    EXPECT_EQ(Cache::s_rstate.m_pTextures[0], &t.map);
}

// The full-screen quads of the stencil composite program the pipe for
// themselves and put the cached state back after them.
TEST_F(VideoStateTest, TexturedQuadPutsTheStateBack)
{
    TestTextureMap t(0);
    // None of these settings is the reset default, so a DrawQuad that went back to the defaults
    // would fail below.
    Cache::SetTextures(m_dc, &t.map, nullptr);
    Cache::SetBlendMode(eMaterialRenderState::kBlendAlpha);
    Cache::SetCullMode(GX_CULL_BACK, false);
    Cache::SetAlphaRef(true, 90);
    Cache::SetZMode(true, true, GX_LEQUAL);
    Cache::SetMaterialColor(eColor(0xFF102030u));
    // A copy by value, as s_rstate itself changes during the draw.
    const eVideoPlatform::eRenderState before = Cache::s_rstate;
    Cache::SaveState();

    alignas(32) static uint8_t image[32];
    GXTexObj quad;
    GXInitTexObj(&quad, image, 8, 8, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, false);
    Mark();
    // The subtractive blend, the raw texture and the full-screen projection all differ from the
    // cached state, so each has to be undone.
    Cache::DrawQuad(m_dc, &quad, 0, 0, 640, 480, eMaterialRenderState::kBlendSubtractive);
    const std::vector<GXCall> calls = Since();
    ASSERT_EQ(Count(calls, kGXCallDraw), 1);
    // Alpha blending was recorded but never enabled, so the mode comes back to the cache while the
    // command stays at none.
    EXPECT_EQ(Last(calls, kGXCallSetBlendMode)->U(0), GX_BM_NONE) << "blending back off";
    EXPECT_EQ(Last(calls, kGXCallSetCullMode)->U(0), GX_CULL_BACK);
    EXPECT_EQ(Last(calls, kGXCallSetAlphaCompare)->U(1), 90u);
    EXPECT_EQ(Last(calls, kGXCallLoadTexObj)->args[0], t.ImageBits(0)) << "the material's texture again";
    const eVideoPlatform::eRenderState& after = Cache::s_rstate;
    EXPECT_EQ(after.m_eBlendMode, before.m_eBlendMode);
    EXPECT_EQ(after.m_cullMode, before.m_cullMode);
    EXPECT_EQ(after.m_zFunc, before.m_zFunc);
    EXPECT_EQ(after.m_materialColor, before.m_materialColor);
    EXPECT_EQ(after.m_pTextures[0], before.m_pTextures[0]);
    // The quad's texture is a raw object, and a leftover pointer to it would outlive the local
    // GXTexObj.
    EXPECT_EQ(after.m_pRawTexture, nullptr);
    EXPECT_EQ(0, std::memcmp(after.m_projection, before.m_projection, sizeof after.m_projection));
    // The caller's own saved state is untouched.
    EXPECT_EQ(Cache::s_prevState.m_materialColor, before.m_materialColor);
}

TEST_F(VideoStateTest, LocalToWorldIsTheObjectFrameTimesTheView)
{
    mOCS view;
    view.MakeIdentity();
    view.position.Set(0.0f, 0.0f, -10.0f);
    // Written straight into the cache, as SetLocalToWorld reads the view from there.
    Cache::s_rstate.m_worldToView.Set(view);
    mOCS object;
    object.MakeIdentity();
    object.basis.SetH(90.0f);
    object.position.Set(1.0f, 2.0f, 3.0f);
    for (const float scale : {1.0f, 2.0f})
    {
        Mark();
        // Sends the position matrix first and the normal matrix second, with no other command
        // between them.
        Cache::SetLocalToWorld(object, mVec3(scale, scale, scale));
        const std::vector<GXCall> calls = Since();
        ASSERT_EQ(calls.size(), 2u);
        const GXCall& pos = calls[0];
        const GXCall& nrm = calls[1];
        ASSERT_EQ(pos.id, kGXCallLoadPosMtxImm);
        ASSERT_EQ(nrm.id, kGXCallLoadNrmMtxImm);
        // Row i of the 3 x 4 form is column i: the translation ends each row.
        EXPECT_FLOAT_EQ(pos.F(3), 1.0f);
        // Argument 11 ends the third row: the object's z of 3 plus the view's -10 gives -7.
        // Scaling leaves all three translations as they are.
        EXPECT_FLOAT_EQ(pos.F(7), 2.0f);
        EXPECT_FLOAT_EQ(pos.F(11), -7.0f);
        // Heading 90: the object's x axis points along world y.
        EXPECT_NEAR(pos.F(4), scale, 1e-6f) << scale;
        // Index 3 in the 3 x 3 form is the start of row 1, the same element as index 4 in the 3 x
        // 4 form. It stays 1 even at scale 2.
        EXPECT_NEAR(nrm.F(3), 1.0f, 1e-6f) << "the normal matrix is never scaled";
        if (scale != 1.0f)
            continue;
        // Without scaling the rotations must agree exactly; rows are four values apart in one
        // matrix and three in the other.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                EXPECT_EQ(pos.args[i * 4 + j], nrm.args[i * 3 + j]) << "the same matrix for both";
            }
    }
}

TEST_F(VideoStateTest, TextureMatricesAreLoadedTransposed)
{
    mMatrix4 m;
    // Element (r, c) holds 4r + c, so each value tells where it came from.
    for (int r = 0; r < 4; ++r)
        m[r].Set(float(r * 4 + 0), float(r * 4 + 1), float(r * 4 + 2), float(r * 4 + 3));
    Cache::SetTextureMatrix(1, m, GX_TEXMTX1, GX_MTX2x4);
    const std::vector<GXCall> calls = Since();
    ASSERT_EQ(calls.size(), 1u);
    // Two rows: columns 0 and 1 of the matrix.
    const float expected[8] = {0, 4, 8, 12, 1, 5, 9, 13};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(calls[0].F(i), expected[i]) << i;
    // The matrix arguments take twelve places in the record even for two rows, so the id and the
    // type follow at 12 and 13.
    EXPECT_EQ(calls[0].U(12), GX_TEXMTX1);
    EXPECT_EQ(calls[0].U(13), GX_MTX2x4);
    EXPECT_EQ(Cache::s_rstate.m_texMatrixId[1], GX_TEXMTX1);
    // The cache keeps the matrix as it was given, not transposed: row 3, y is 3 x 4 + 1 = 13.
    EXPECT_EQ(Cache::s_rstate.m_texMatrix[1][3].y, 13.0f);
}
} // namespace
