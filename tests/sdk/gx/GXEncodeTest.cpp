// Every call kind goes into the FIFO as bytes and decodes back to the same
// call and arguments.
#include "tests/sdk/gx/GXFixture.h"

#include "sdk/gx/GXBytes.h"

#include <functional>
#include <set>
#include <string>

namespace
{
// Expected float arguments are compared as raw bits in a 64-bit slot, so the match is exact: F(1)
// is 0x3F800000, and a zero with the wrong sign would not pass.
uint64_t F(float f) { return gx::FloatBits(f); }
uint64_t P(const void* p) { return gx::PtrBits(p); }

// The three buffers lend their addresses to the calls under test. Static storage starts as zeros,
// so g_list is a list of nothing but the zero filler that other tests put after list commands.
alignas(32) uint8_t g_image[64];
alignas(32) uint8_t g_list[64];
alignas(32) uint8_t g_copy[64];

// One row of the round-trip table. The row is complete when running call leaves exactly one
// command in the FIFO and that command decodes to id and args.
struct EncodeCase
{
    const char* what;
    // May run several functions, as the light and texture object rows do, provided just one of
    // them writes a command.
    std::function<void()> call;
    uint8_t id;
    // One 64-bit slot per argument in recorded order, whatever its width in the FIFO. Negative
    // integers are written as their unsigned pattern at that width: -4 in 32 bits is 0xFFFFFFFC,
    // -90 in 16 bits is uint16_t(-90).
    std::vector<uint64_t> args;
};

// Builds the table afresh on each call. The input arrays have to be static because the lambdas
// capture nothing and run after this function has returned.
std::vector<EncodeCase> Cases()
{
    // All twelve elements differ, so a transposed or skipped one shows. The position matrix
    // records them row by row; the normal matrix drops the fourth column and so leaves out 4, 8
    // and 12.
    static const float pos[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    // A 2x4 matrix is still recorded with twelve floats: its eight elements, then four zeros for
    // the third row.
    static const float tex2[2][4] = {{0.5f, 0, 0, 0.25f}, {0, 0.5f, 0, 0.75f}};
    // An orthographic projection is recorded as six elements, [0][0], [0][3], [1][1], [1][3],
    // [2][2] and [2][3], here 2, -1, 3, 1, -1 and -0.5, followed by the type.
    static const float proj[4][4] = {{2, 0, 0, -1}, {0, 3, 0, 1}, {0, 0, -1, -0.5f}, {0, 0, 0, 1}};
    // The vector form has the type first, and 0 here comes out as GX_PERSPECTIVE. The command puts
    // the type last, so both projection functions share one call id and one argument layout.
    static const float projv[7] = {0, 1.5f, 0.25f, 2.5f, 0.125f, -1.0f, -2.0f};
    static const uint8_t pattern[12][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 0},
                                           {1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 0}};
    static const uint8_t vfilter[7] = {1, 2, 3, 52, 3, 2, 1};

    // The copy filter is too long to spell out in its row: a flag, 12 pattern pairs, a second flag
    // and 7 filter weights make 1 + 24 + 1 + 7 = 33 arguments.
    std::vector<uint64_t> filterArgs{1};
    for (int i = 0; i < 12; ++i)
    {
        filterArgs.push_back(pattern[i][0]);
        filterArgs.push_back(pattern[i][1]);
    }
    // The second flag sits between the pattern and the weights, as in the parameter order of
    // GXSetCopyFilter.
    filterArgs.push_back(1);
    for (uint8_t v : vfilter)
        filterArgs.push_back(v);

    // Several rows show how arguments change on the way in. Bools become 0 or 1, and a colour is
    // packed with red in the top byte, so {0x11, 0x22, 0x33, 0x44} is 0x11223344. GXSetTexCoordGen
    // takes four arguments but records six, adding 0 and GX_PTIDENTITY.
    return {
        {"viewport", [] { GXSetViewport(1, 2, 640, 480, 0, 1); }, kGXCallSetViewport,
         {F(1), F(2), F(640), F(480), F(0), F(1)}},
        {"viewport jitter", [] { GXSetViewportJitter(0, 0, 640, 480, 0, 1, 1); }, kGXCallSetViewportJitter,
         {F(0), F(0), F(640), F(480), F(0), F(1), 1}},
        {"scissor", [] { GXSetScissor(0, 2, 640, 242); }, kGXCallSetScissor, {0, 2, 640, 242}},
        {"scissor offset", [] { GXSetScissorBoxOffset(-4, 238); }, kGXCallSetScissorBoxOffset,
         {0xFFFFFFFCu, 238}},
        {"projection ortho", [] { GXSetProjection(proj, GX_ORTHOGRAPHIC); }, kGXCallSetProjection,
         {F(2), F(-1), F(3), F(1), F(-1), F(-0.5f), GX_ORTHOGRAPHIC}},
        {"projection vector", [] { GXSetProjectionv(projv); }, kGXCallSetProjection,
         {F(1.5f), F(0.25f), F(2.5f), F(0.125f), F(-1), F(-2), GX_PERSPECTIVE}},
        {"position matrix", [] { GXLoadPosMtxImm(pos, GX_PNMTX0); }, kGXCallLoadPosMtxImm,
         {F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10), F(11), F(12), GX_PNMTX0}},
        {"normal matrix", [] { GXLoadNrmMtxImm(pos, GX_PNMTX1); }, kGXCallLoadNrmMtxImm,
         {F(1), F(2), F(3), F(5), F(6), F(7), F(9), F(10), F(11), GX_PNMTX1}},
        {"texture matrix 2x4", [] { GXLoadTexMtxImm(tex2, GX_TEXMTX0, GX_MTX2x4); }, kGXCallLoadTexMtxImm,
         {F(0.5f), F(0), F(0), F(0.25f), F(0), F(0.5f), F(0), F(0.75f), F(0), F(0), F(0), F(0), GX_TEXMTX0,
          GX_MTX2x4}},
        {"current matrix", [] { GXSetCurrentMtx(GX_PNMTX2); }, kGXCallSetCurrentMtx, {GX_PNMTX2}},
        {"clear descriptors", [] { GXClearVtxDesc(); }, kGXCallClearVtxDesc, {}},
        {"descriptor", [] { GXSetVtxDesc(GX_VA_TEX0, GX_INDEX16); }, kGXCallSetVtxDesc, {GX_VA_TEX0, GX_INDEX16}},
        {"attribute format", [] { GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_S16, 4); },
         kGXCallSetVtxAttrFmt, {GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_S16, 4}},
        {"array", [] { GXSetArray(GX_VA_POS, g_image, 6); }, kGXCallSetArray, {GX_VA_POS, P(g_image), 6}},
        {"invalidate vertex cache", [] { GXInvalidateVtxCache(); }, kGXCallInvalidateVtxCache, {}},
        {"call display list", [] { GXCallDisplayList(g_list, 64); }, kGXCallCallDisplayList, {P(g_list), 64}},
        {"channels", [] { GXSetNumChans(1); }, kGXCallSetNumChans, {1}},
        {"channel control",
         [] { GXSetChanCtrl(GX_COLOR0A0, true, GX_SRC_VTX, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE); },
         kGXCallSetChanCtrl, {GX_COLOR0A0, 1, GX_SRC_VTX, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE}},
        {"material colour", [] { GXSetChanMatColor(GX_COLOR0A0, {0x11, 0x22, 0x33, 0x44}); },
         kGXCallSetChanMatColor, {GX_COLOR0A0, 0x11223344}},
        {"ambient colour", [] { GXSetChanAmbColor(GX_COLOR0, {1, 2, 3, 4}); }, kGXCallSetChanAmbColor,
         {GX_COLOR0, 0x01020304}},
        {"light",
         [] {
             // The setters only fill the object; the load then records its whole content as 14
             // arguments: colour, 3 for position, 3 for direction, 6 for attenuation and the light
             // id.
             GXLightObj l{};
             GXInitLightColor(&l, {255, 128, 0, 255});
             GXInitLightPos(&l, 1, 2, 3);
             // The direction is expected back unchanged, including the plain zeros, since a
             // negated zero has other bits.
             GXInitLightDir(&l, 0, -1, 0);
             GXInitLightAttn(&l, 1, 0, 0, 1, 0.5f, 0.25f);
             GXLoadLightObjImm(&l, GX_LIGHT0);
         },
         kGXCallLoadLightObjImm,
         {0xFF8000FF, F(1), F(2), F(3), F(0), F(-1), F(0), F(1), F(0), F(0), F(1), F(0.5f), F(0.25f), GX_LIGHT0}},
        {"texture generators", [] { GXSetNumTexGens(2); }, kGXCallSetNumTexGens, {2}},
        {"texture coordinate generator",
         [] { GXSetTexCoordGen(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_NRM, GX_TEXMTX0); }, kGXCallSetTexCoordGen,
         {GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_NRM, GX_TEXMTX0, 0, GX_PTIDENTITY}},
        {"texture object",
         [] {
             // The load records what the object holds at that moment, so both init calls must come
             // before it.
             GXTexObj t;
             GXInitTexObj(&t, g_image, 640, 480, GX_TF_RGB565, GX_CLAMP, GX_REPEAT, false);
             // The recorded order differs from the parameter order here: the two flags and the
             // anisotropy come before the three floats 0, 3 and 0.5, which are followed only by
             // the map id.
             GXInitTexObjLOD(&t, GX_NEAR, GX_LINEAR, 0, 3, 0.5f, false, true, GX_ANISO_2);
             GXLoadTexObj(&t, GX_TEXMAP1);
         },
         kGXCallLoadTexObj,
         {P(g_image), 640, 480, GX_TF_RGB565, GX_CLAMP, GX_REPEAT, 0, GX_NEAR, GX_LINEAR, 0, 1, GX_ANISO_2, F(0),
          F(3), F(0.5f), GX_TEXMAP1}},
        {"invalidate textures", [] { GXInvalidateTexAll(); }, kGXCallInvalidateTexAll, {}},
        {"stages", [] { GXSetNumTevStages(3); }, kGXCallSetNumTevStages, {3}},
        {"stage order", [] { GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP_NULL, GX_COLOR_NULL); },
         kGXCallSetTevOrder, {GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP_NULL, GX_COLOR_NULL}},
        {"colour inputs", [] { GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO); },
         kGXCallSetTevColorIn, {GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO}},
        {"alpha inputs", [] { GXSetTevAlphaIn(GX_TEVSTAGE2, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO); },
         kGXCallSetTevAlphaIn, {GX_TEVSTAGE2, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO}},
        {"colour operation",
         [] { GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_SUB, GX_TB_ADDHALF, GX_CS_SCALE_2, true, GX_TEVREG1); },
         kGXCallSetTevColorOp, {GX_TEVSTAGE1, GX_TEV_SUB, GX_TB_ADDHALF, GX_CS_SCALE_2, 1, GX_TEVREG1}},
        {"alpha operation",
         [] { GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, false, GX_TEVPREV); },
         kGXCallSetTevAlphaOp, {GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 0, GX_TEVPREV}},
        {"register colour", [] { GXSetTevColor(GX_TEVREG0, {0, 0, 0, 0}); }, kGXCallSetTevColor, {GX_TEVREG0, 0}},
        {"signed register colour", [] { GXSetTevColorS10(GX_TEVREG0, {-90, 0, -114, 135}); },
         kGXCallSetTevColorS10, {GX_TEVREG0, uint16_t(-90), 0, uint16_t(-114), 135}},
        {"constant colour", [] { GXSetTevKColor(GX_KCOLOR2, {255, 0, 255, 128}); }, kGXCallSetTevKColor,
         {GX_KCOLOR2, 0xFF00FF80}},
        {"constant colour select", [] { GXSetTevKColorSel(GX_TEVSTAGE3, GX_TEV_KCSEL_K1); }, kGXCallSetTevKColorSel,
         {GX_TEVSTAGE3, GX_TEV_KCSEL_K1}},
        {"constant alpha select", [] { GXSetTevKAlphaSel(GX_TEVSTAGE3, GX_TEV_KASEL_K2_A); },
         kGXCallSetTevKAlphaSel, {GX_TEVSTAGE3, GX_TEV_KASEL_K2_A}},
        {"swap mode", [] { GXSetTevSwapMode(GX_TEVSTAGE1, GX_TEV_SWAP0, GX_TEV_SWAP2); }, kGXCallSetTevSwapMode,
         {GX_TEVSTAGE1, GX_TEV_SWAP0, GX_TEV_SWAP2}},
        {"swap table",
         [] { GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_GREEN); },
         kGXCallSetTevSwapModeTable, {GX_TEV_SWAP2, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_GREEN}},
        {"direct stage", [] { GXSetTevDirect(GX_TEVSTAGE0); }, kGXCallSetTevDirect, {GX_TEVSTAGE0}},
        {"alpha compare", [] { GXSetAlphaCompare(GX_GEQUAL, 128, GX_AOP_AND, GX_ALWAYS, 255); },
         kGXCallSetAlphaCompare, {GX_GEQUAL, 128, GX_AOP_AND, GX_ALWAYS, 255}},
        {"depth mode", [] { GXSetZMode(true, GX_LEQUAL, false); }, kGXCallSetZMode, {1, GX_LEQUAL, 0}},
        {"depth location", [] { GXSetZCompLoc(false); }, kGXCallSetZCompLoc, {0}},
        {"depth texture", [] { GXSetZTexture(GX_ZT_REPLACE, GX_TF_Z24X8, 7); }, kGXCallSetZTexture,
         {GX_ZT_REPLACE, GX_TF_Z24X8, 7}},
        {"blend", [] { GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP); }, kGXCallSetBlendMode,
         {GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP}},
        {"colour update", [] { GXSetColorUpdate(true); }, kGXCallSetColorUpdate, {1}},
        {"alpha update", [] { GXSetAlphaUpdate(false); }, kGXCallSetAlphaUpdate, {0}},
        {"dither", [] { GXSetDither(true); }, kGXCallSetDither, {1}},
        {"cull", [] { GXSetCullMode(GX_CULL_BACK); }, kGXCallSetCullMode, {GX_CULL_BACK}},
        {"fog", [] { GXSetFog(GX_FOG_LIN, 10, 1000, 0.1f, 5000, {255, 255, 255, 0}); }, kGXCallSetFog,
         {GX_FOG_LIN, F(10), F(1000), F(0.1f), F(5000), 0xFFFFFF00}},
        {"pixel format", [] { GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR); }, kGXCallSetPixelFmt,
         {GX_PF_RGB565_Z16, GX_ZC_LINEAR}},
        {"field mode", [] { GXSetFieldMode(false, true); }, kGXCallSetFieldMode, {0, 1}},
        {"copy clear", [] { GXSetCopyClear({0, 0, 0, 0}, 0xFFFFFF); }, kGXCallSetCopyClear, {0, 0xFFFFFF}},
        {"copy clamp", [] { GXSetCopyClamp(GX_CLAMP_TOP | GX_CLAMP_BOTTOM); }, kGXCallSetCopyClamp, {3}},
        {"copy filter", [] { GXSetCopyFilter(true, pattern, true, vfilter); }, kGXCallSetCopyFilter, filterArgs},
        {"display copy source", [] { GXSetDispCopySrc(0, 2, 640, 240); }, kGXCallSetDispCopySrc, {0, 2, 640, 240}},
        {"display copy destination", [] { GXSetDispCopyDst(640, 480); }, kGXCallSetDispCopyDst, {640, 480}},
        {"display copy scale", [] { GXSetDispCopyYScale(1.0f); }, kGXCallSetDispCopyYScale, {F(1.0f)}},
        {"display copy gamma", [] { GXSetDispCopyGamma(0); }, kGXCallSetDispCopyGamma, {0}},
        {"display copy", [] { GXCopyDisp(g_copy, true); }, kGXCallCopyDisp, {P(g_copy), 1}},
        {"texture copy source", [] { GXSetTexCopySrc(0, 0, 640, 2); }, kGXCallSetTexCopySrc, {0, 0, 640, 2}},
        {"texture copy destination", [] { GXSetTexCopyDst(640, 240, GX_TF_RGB565, false); },
         kGXCallSetTexCopyDst, {640, 240, GX_TF_RGB565, 0}},
        {"texture copy", [] { GXCopyTex(g_copy, false); }, kGXCallCopyTex, {P(g_copy), 0}},
        {"pixel sync", [] { GXPixModeSync(); }, kGXCallPixModeSync, {}},
        {"draw done", [] { GXSetDrawDone(); }, kGXCallSetDrawDone, {}},
        {"draw sync", [] { GXSetDrawSync(0xBEEF); }, kGXCallSetDrawSync, {0xBEEF}},
    };
}

using GXEncodeTest = GXFixture;

// Runs each row alone in a rewound FIFO, decodes what it wrote and compares id, arguments, size
// and position. Ids met on the way are collected so that the last loop can name any call kind
// without a row.
TEST_F(GXEncodeTest, EveryCallKindRoundTrips)
{
    std::set<uint8_t> covered;
    for (const EncodeCase& c : Cases())
    {
        SCOPED_TRACE(c.what);
        // Rewinding both positions to the base discards the previous row's command. Without it the
        // single-call check and the check of got.bytes would fail from the second row on.
        GXInitFifoPtrs(&m_cpu, m_cpuMem, m_cpuMem);
        c.call();
        const std::vector<GXCall> calls = Recorded();
        // This has to stop the test, because calls[0] does not exist when nothing was recorded.
        ASSERT_EQ(calls.size(), 1u);
        const GXCall& got = calls[0];
        EXPECT_EQ(got.id, c.id) << GXGetCallInfo(got.id)->name;
        // Comparing whole vectors also checks the argument count, so a missing or extra trailing
        // argument fails too.
        EXPECT_EQ(std::vector<uint64_t>(got.args, got.args + got.argc), c.args);
        // The size is looked up by the expected id: each kind in this table has one fixed length.
        EXPECT_EQ(got.size, GXGetCallInfo(c.id)->size);
        // The decoded call points at its command inside the FIFO memory, which after the rewind is
        // the very first byte.
        EXPECT_EQ(got.bytes, m_cpuMem);
        covered.insert(c.id);
    }
    // A call kind added to the encoding must be added to the table above.
    for (uint8_t id = kGXCallSetViewport; id < kGXCallCount; ++id)
        EXPECT_TRUE(covered.count(id)) << "no case for " << GXGetCallInfo(id)->name;
}

// Pins the byte layout itself, which a round trip cannot do: an encoder and decoder that shared
// the same wrong byte order would still agree with each other.
TEST_F(GXEncodeTest, ArgumentsAreBigEndianAfterEscapeAndId)
{
    // The values give each significant byte its own number, 1 to 10, so any swap is visible.
    // 0x0203 fills four bytes as 0, 0, 2, 3.
    GXSetScissor(1, 0x0203, 0x040506, 0x0708090A);
    // 1.0f has the bits 0x3F800000 and goes out as 3F 80 00 00.
    GXSetDispCopyYScale(1.0f);
    const uint8_t expected[] = {0xFF, kGXCallSetScissor, 0, 0, 0, 1, 0, 0, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10,
                                0xFF, kGXCallSetDispCopyYScale, 0x3F, 0x80, 0, 0};
    // 2 + 16 bytes for the scissor and 2 + 4 for the scale make 24, so nothing is put between two
    // commands. The length is checked first so that a short recording is not compared with
    // leftover memory.
    ASSERT_EQ(WritePos() - m_cpuMem, static_cast<ptrdiff_t>(sizeof expected));
    EXPECT_EQ(0, std::memcmp(m_cpuMem, expected, sizeof expected));
}

// Arguments are kept as unsigned slots, so S() has to extend the sign from the width the argument
// has in the FIFO.
TEST_F(GXEncodeTest, SignedArgumentsReadBackSigned)
{
    GXSetScissorBoxOffset(-3, 238);
    GXSetTevColorS10(GX_TEVREG0, {-90, 0, -114, 135});
    const std::vector<GXCall> calls = Recorded();
    ASSERT_EQ(calls.size(), 2u);
    // The offset is a 32-bit argument: 0xFFFFFFFD reads back as -3.
    EXPECT_EQ(calls[0].S(0), -3);
    EXPECT_EQ(calls[0].S(1), 238);
    // Argument 0 is the register, so the four components are arguments 1 to 4. They are 16 bits
    // wide, and 0xFFA6 reads back as -90.
    EXPECT_EQ(calls[1].S(1), -90);
    EXPECT_EQ(calls[1].S(3), -114);
    // 135 is 0x87 and has to stay positive; a sign taken from its low byte would turn it into
    // -121.
    EXPECT_EQ(calls[1].S(4), 135);
}

// GXSetTevOp has no command of its own. It is recorded as four others per stage, so the second
// preset starts at index 4.
TEST_F(GXEncodeTest, TevPresetExpandsToInputsAndOperations)
{
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXSetTevOp(GX_TEVSTAGE1, GX_PASSCLR);
    const std::vector<GXCall> calls = Recorded();
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].id, kGXCallSetTevColorIn);
    // Argument 0 is the stage and 1 to 4 are the inputs. Modulate puts texture and raster colour
    // in the two middle ones and zero in the outer ones.
    EXPECT_EQ(std::vector<uint64_t>(calls[0].args, calls[0].args + 5),
              (std::vector<uint64_t>{GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO}));
    EXPECT_EQ(calls[2].id, kGXCallSetTevColorOp);
    // A later stage passes on the previous stage's colour.
    EXPECT_EQ(calls[4].U(4), GX_CC_CPREV);
    // Index 5 is the second command of the second preset, its alpha inputs; argument 4 is the last
    // input.
    EXPECT_EQ(calls[5].U(4), GX_CA_APREV);
}

// The projection can be read back while its command is still waiting in the FIFO, as the test
// never executes anything.
TEST_F(GXEncodeTest, ProjectionIsKeptForReadBack)
{
    // For a perspective matrix the x and y offsets are taken from the third column, 0.5 and 0.25,
    // where the orthographic case takes the fourth.
    const float proj[4][4] = {{2, 0, 0.5f, 0}, {0, 3, 0.25f, 0}, {0, 0, -1, -0.5f}, {0, 0, -1, 0}};
    GXSetProjection(proj, GX_PERSPECTIVE);
    float v[7];
    GXGetProjectionv(v);
    // The type comes first and the six elements follow, the same layout that GXSetProjectionv
    // accepts.
    const float expected[7] = {GX_PERSPECTIVE, 2, 0.5f, 3, 0.25f, -1, -0.5f};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;
}
} // namespace
