// The console half of the draw context: cameras, per-draw colours and
// matrices, and material state from template, material and layer records,
// on the cache and the decoded command stream.
#include "engine/render/eDrawContext.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTexCoordGen.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderer.h"
#include "sdk/mtx/MTX.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/platform/wii/GXRecording.h"
#include "tests/engine/platform/wii/TestTextureMap.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using Cache = eVideoPlatform;

// Wires a template, a material and a layer together by hand, so that each test can change single
// fields and read the effect from the state cache or the recorded GX calls.
class DrawContextApplyTest : public GXRecordingTest
{
protected:
    void SetUp() override
    {
        GXRecordingTest::SetUp();
        m_template = new (&m_pool) eMaterialTemplate(nullptr);
        m_material = new (&m_pool) eMaterial(nullptr);
        m_material->m_template = m_template;
        // The platform data is a member of the fixture, which lets tests overwrite it in place.
        // The material only borrows it.
        m_material->m_pPlatformData = &m_data;
        m_layer = new (&m_pool) eMaterialLayer(nullptr);
        cManager::Add(m_template);
        // Neutral values for a draw: full opacity (kept in x), a white tint and a scale of 1, so
        // that a test sees only what it changes itself.
        m_dc.m_opacity.Set(1.0f, 0.0f, 0.0f, 0.0f);
        m_dc.m_packedColor = eColor(0xFFFFFFFFu);
        m_dc.m_fixedPointInvScale[0].Set(1.0f, 1.0f, 1.0f, 1.0f);
    }

    void TearDown() override
    {
        // m_data belongs to the fixture, so the pointer is taken away before the material is
        // deleted and its destructor finds no platform data to deal with.
        m_material->m_pPlatformData = nullptr;
        delete m_layer;
        delete m_material;
        delete m_template;
        GXRecordingTest::TearDown();
    }

    // Gives the material and layer their own states (or none).
    void SetStates(const StoredRenderState& templateState, const std::optional<StoredRenderState>& material,
                   const std::optional<StoredRenderState>& layer)
    {
        // The template's record is always there and is overwritten; those of the material and
        // layer are cleared first and made anew only when given, so nothing from an earlier row
        // can decide a later one.
        SetRenderState(m_template->m_renderState.Get(), templateState);
        m_material->m_renderState.Clear();
        if (material)
        {
            auto* state = new (&m_pool) eMaterialRenderState(m_material);
            SetRenderState(state, *material);
            m_material->m_renderState.Set(state);
        }
        m_layer->m_renderState.Clear();
        if (layer)
        {
            auto* state = new (&m_pool) eMaterialRenderState(m_layer);
            SetRenderState(state, *layer);
            m_layer->m_renderState.Set(state);
        }
    }

    void ApplyMaterial(const eMaterialLayer* layer)
    {
        // Calls the platform half directly, past the comparison in ApplyMaterialState that skips
        // an unchanged state. Any call missing on a repeat was therefore held back by the video
        // cache.
        m_dc.ApplyMaterialStatePlatform(m_camera, 0, 0, 0, 0, m_material, m_template, layer);
    }

    // The objects made in SetUp live in this pool. TearDown deletes them while the pool still
    // exists, as members are destroyed only after it has run.
    cDynamicMemPool m_pool{"draw state test", 64 * 1024, 0};
    eMaterialTemplate* m_template = nullptr;
    eMaterial* m_material = nullptr;
    eMaterialLayer* m_layer = nullptr;
    eMaterial::ePlatformData m_data;
    eCamera m_camera;
};

// A reset leaves stage 0 as register 0 (transparent black) times the
// rasterised colour, and a caller that drew with stages of its own forgets
// the applied textures. A material without a texture drawn next must put
// the plain rasterised colour back, or it comes out black (or with the
// caller's texture); once it has, the same material sends no stages again.
// Restoring the state the reset saved (no textures) does the same.
TEST_F(DrawContextApplyTest, AnUntexturedMaterialAfterAResetDrawsTheRasterisedColour)
{
    SetStates(StoredRenderState{}, {}, {});
    // GX requires texture image data to start on a 32-byte boundary.
    alignas(32) static uint8_t image[32];
    GXTexObj own;
    GXInitTexObj(&own, image, 8, 8, GX_TF_I8, GX_CLAMP, GX_CLAMP, false);
    enum class How
    {
        kReset,
        kResetThenRestore,
        kForgotten,
    };
    // Three ways to reach the same doubtful state: a reset followed by a material, a reset
    // followed by a restore, and a caller that set its own stage and then told the cache to
    // forget.
    for (const How how : {How::kReset, How::kResetThenRestore, How::kForgotten})
    {
        const int row = static_cast<int>(how);
        if (how == How::kForgotten)
        {
            // The material is applied first so that the cache believes the plain setup is in
            // place. Without ForgetAppliedTextures it could take the same material as already
            // applied and leave the caller's stage standing.
            ApplyMaterial(nullptr);
            Cache::SetTevStages(0, &own, true); // drawn around the cache
            Cache::ForgetAppliedTextures();
        }
        else
            Cache::ResetState(m_dc);
        // The recording is marked after the preparation, so Since() holds only what the restore or
        // the material sent.
        Mark();
        if (how == How::kResetThenRestore)
            Cache::RestoreState(m_dc);
        else
            ApplyMaterial(nullptr);
        const std::vector<GXCall> calls = Since();
        const GXCall* colorIn = nullptr;
        const GXCall* alphaIn = nullptr;
        // Keeps the last matching call for stage 0, since a later one overrides an earlier one on
        // the hardware.
        for (const GXCall& c : calls)
        {
            if (c.id == kGXCallSetTevColorIn && c.U(0) == GX_TEVSTAGE0)
                colorIn = &c;
            if (c.id == kGXCallSetTevAlphaIn && c.U(0) == GX_TEVSTAGE0)
                alphaIn = &c;
        }
        ASSERT_NE(colorIn, nullptr) << "case " << row << ": stage 0 is left as it was";
        // A stage with its default operation computes d + (1 - c) * a + c * b. Arguments 1 and 2
        // are a and b, and with both zero c no longer matters and the result is d, the rasterised
        // colour in argument 4.
        EXPECT_EQ(colorIn->U(1), GX_CC_ZERO) << row;
        EXPECT_EQ(colorIn->U(2), GX_CC_ZERO) << row;
        EXPECT_EQ(colorIn->U(4), GX_CC_RASC) << row;
        ASSERT_NE(alphaIn, nullptr) << row;
        EXPECT_EQ(alphaIn->U(4), GX_CA_RASA) << row;
        EXPECT_EQ(Last(calls, kGXCallSetNumTevStages)->U(0), 1u) << row;
        EXPECT_EQ(Count(calls, kGXCallLoadTexObj), 0) << row;

        // The second application shows that the first one also updated the cache: had it sent the
        // stages without noting them, they would go out again with each draw.
        Mark();
        ApplyMaterial(nullptr);
        EXPECT_EQ(Count(Since(), kGXCallSetTevColorIn), 0) << row << ": already applied";
    }
}

// Render state group by group from layer, material and template, sent
// through the cache.
TEST_F(DrawContextApplyTest, MaterialStateComesFromTheDecidingRecord)
{
    using S = StoredRenderState;
    // One row holds the records of up to three levels and the cache contents they must lead to. An
    // empty optional means that the level has no record at all.
    struct Row
    {
        const char* name;
        S templateState;
        std::optional<S> material;
        std::optional<S> layer;
        bool mirrored;
        GXCullMode cull;
        bool zCompare;
        GXCompare zFunc;
        bool zUpdate;
        bool alphaTest;
        uint8_t alphaRef;
        bool colorWrite;
        bool alphaWrite;
        int blend;
    };
    // As the rows show, a record lists blend, cull and depth first, then a mask of the groups it
    // overrides: 0x01 alpha test, 0x02 depth, 0x20 blend, 0x40 cull. The template needs no mask.
    // In its flags 0x001 turns the alpha test on, 0x002 stops depth writes, 0x040 stops colour
    // writes, and 0x0C0 stops both colour and alpha. Layer goes over material and material over
    // template, except that a double-sided cull of 2 below wins over the layer.
    const Row rows[] = {
        {"defaults: cull 0 culls front", S{}, {}, {}, false, GX_CULL_FRONT, true, GX_LEQUAL, true, false, 64, true, true, 0},
        {"cull 0 mirrored", S{}, {}, {}, true, GX_CULL_BACK, true, GX_LEQUAL, true, false, 64, true, true, 0},
        {"cull 1", S{0, 1}, {}, {}, false, GX_CULL_BACK, true, GX_LEQUAL, true, false, 64, true, true, 0},
        {"cull 1 mirrored", S{0, 1}, {}, {}, true, GX_CULL_FRONT, true, GX_LEQUAL, true, false, 64, true, true, 0},
        {"cull 2", S{0, 2}, {}, {}, true, GX_CULL_NONE, true, GX_LEQUAL, true, false, 64, true, true, 0},
        {"depth 0: no test", S{0, 0, 0}, {}, {}, false, GX_CULL_FRONT, false, GX_ALWAYS, true, false, 64, true, true, 0},
        {"depth 1", S{0, 0, 1}, {}, {}, false, GX_CULL_FRONT, true, GX_LESS, true, false, 64, true, true, 0},
        {"depth 3", S{0, 0, 3}, {}, {}, false, GX_CULL_FRONT, true, GX_GREATER, true, false, 64, true, true, 0},
        {"depth 4", S{0, 0, 4}, {}, {}, false, GX_CULL_FRONT, true, GX_GEQUAL, true, false, 64, true, true, 0},
        {"depth 5", S{0, 0, 5}, {}, {}, false, GX_CULL_FRONT, true, GX_EQUAL, true, false, 64, true, true, 0},
        {"no depth writes", S{0, 0, 2, 0, 1, 0x002}, {}, {}, false, GX_CULL_FRONT, true, GX_LEQUAL, false, false, 64, true, true, 0},
        {"alpha test", S{0, 0, 2, 0, 1, 0x001, 77}, {}, {}, false, GX_CULL_FRONT, true, GX_LEQUAL, true, true, 77, true, true, 0},
        {"write masks", S{0, 0, 2, 0, 1, 0x0C0}, {}, {}, false, GX_CULL_FRONT, true, GX_LEQUAL, true, false, 64, false, false, 0},
        {"colour writes off only", S{0, 0, 2, 0, 1, 0x040}, {}, {}, false, GX_CULL_FRONT, true, GX_LEQUAL, true, false, 64, false, true, 0},
        {"the material's blend and depth over the template's", S{1, 0, 2}, S{2, 0, 5, 0x22}, {}, false, GX_CULL_FRONT, true, GX_EQUAL, true, false, 64, true, true, 2},
        {"the layer's blend over the material's", S{1}, S{2, 0, 2, 0x20}, S{3, 0, 2, 0x20}, false, GX_CULL_FRONT, true, GX_LEQUAL, true, false, 64, true, true, 3},
        {"a layer's cull over the template's", S{0, 0}, {}, S{0, 1, 2, 0x40}, false, GX_CULL_BACK, true, GX_LEQUAL, true, false, 64, true, true, 0},
        {"a double-sided template wins over the layer", S{0, 2}, {}, S{0, 1, 2, 0x40}, false, GX_CULL_NONE, true, GX_LEQUAL, true, false, 64, true, true, 0},
        {"a double-sided material wins over the layer", S{0, 0}, S{0, 2, 2, 0x40}, S{0, 1, 2, 0x40}, false, GX_CULL_NONE, true, GX_LEQUAL, true, false, 64, true, true, 0},
        {"a layer's alpha test", S{}, {}, S{0, 0, 2, 0x01, 1, 0x001, 9}, false, GX_CULL_FRONT, true, GX_LEQUAL, true, true, 9, true, true, 0},
    };
    for (const Row& r : rows)
    {
        SetStates(r.templateState, r.material, r.layer);
        // A mirrored transform reverses the winding of triangles, so front and back culling must
        // swap; culling nothing stays as it is.
        m_dc.m_bFlipBFC = r.mirrored;
        // Lighting is switched on beforehand so that the check for it being off at the end of the
        // row proves that applying the material turned it off.
        Cache::EnableLighting(true);
        ApplyMaterial(m_layer);
        const eVideoPlatform::eRenderState& s = Cache::s_rstate;
        EXPECT_EQ(s.m_cullMode, r.cull) << r.name;
        EXPECT_EQ(s.m_bZCompare, r.zCompare) << r.name;
        EXPECT_EQ(s.m_zFunc, r.zFunc) << r.name;
        EXPECT_EQ(s.m_bZUpdate, r.zUpdate) << r.name;
        EXPECT_EQ(s.m_bAlphaTest, r.alphaTest) << r.name;
        // The reference value counts only while the test is on. In the other rows the 64 is a
        // filler and is not compared.
        if (r.alphaTest)
        {
            EXPECT_EQ(s.m_nAlphaRef, r.alphaRef) << r.name;
        }
        EXPECT_EQ(s.m_bColorUpdate, r.colorWrite) << r.name;
        EXPECT_EQ(s.m_bAlphaUpdate, r.alphaWrite) << r.name;
        EXPECT_EQ(s.m_eBlendMode, r.blend) << r.name;
        EXPECT_FALSE(s.m_bLighting) << r.name << ": vertex colours";
    }
    m_dc.m_bFlipBFC = false;

    // What the cache sends for one of them.
    SetStates(S{0, 1, 4, 0, 1, 0x001, 33}, {}, {});
    Cache::ResetState(m_dc);
    Mark();
    ApplyMaterial(nullptr);
    const std::vector<GXCall> calls = Since();
    EXPECT_EQ(Last(calls, kGXCallSetCullMode)->U(0), GX_CULL_BACK);
    const GXCall* z = Last(calls, kGXCallSetZMode);
    ASSERT_NE(z, nullptr);
    // The three arguments of GXSetZMode are compare enable, comparison function and write enable.
    EXPECT_EQ(z->U(0), 1u);
    EXPECT_EQ(z->U(1), GX_GEQUAL);
    EXPECT_EQ(z->U(2), 1u);
    EXPECT_EQ(Last(calls, kGXCallSetAlphaCompare)->U(1), 33u);
}

TEST_F(DrawContextApplyTest, FogIsSwitchedPerMaterialWhileTheCameraWantsIt)
{
    m_camera.SetFogInfo(10.0f, 100.0f, eColor(0xFF112233u));
    for (const bool wanted : {true, false})
    {
        // The first argument names flags to set and the second flags to clear, so each round
        // states the fog flag outright whatever the previous round left.
        m_camera.SetFlags(wanted ? eCamera::kFlagFog : 0, wanted ? 0 : eCamera::kFlagFog);
        // The camera's wish reaches the cache here. Materials applied afterwards only switch fog
        // off and on within it.
        m_dc.ApplyCamera(m_camera);
        SetStates(StoredRenderState{0, 0, 2, 0, 1, eMaterialRenderState::kFlagNoFog}, {}, {});
        Mark();
        ApplyMaterial(nullptr);
        std::vector<GXCall> calls = Since();
        // With no fog wanted by the camera, a material that forbids it has nothing to change, and
        // the rest of the round, which expects fog to return, does not apply.
        if (!wanted)
        {
            EXPECT_EQ(Count(calls, kGXCallSetFog), 0) << "no fog to switch";
            continue;
        }
        ASSERT_EQ(Count(calls, kGXCallSetFog), 1);
        EXPECT_EQ(Last(calls, kGXCallSetFog)->U(0), GX_FOG_NONE);
        Mark();
        ApplyMaterial(nullptr);
        EXPECT_EQ(Count(Since(), kGXCallSetFog), 0) << "off already";

        // A material without the no-fog flag must bring back the camera's range and colour,
        // although the camera is not applied again. This works only if the cache remembers them
        // while fog is off.
        SetStates(StoredRenderState{}, {}, {});
        Mark();
        ApplyMaterial(nullptr);
        calls = Since();
        ASSERT_EQ(Count(calls, kGXCallSetFog), 1);
        const GXCall* fog = Last(calls, kGXCallSetFog);
        EXPECT_EQ(fog->U(0), GX_FOG_LIN);
        EXPECT_EQ(fog->F(1), 10.0f);
        EXPECT_EQ(fog->F(2), 100.0f);
        // The colour goes out with red in the top byte: 0xFF112233 in ARGB order becomes
        // 0x112233FF.
        EXPECT_EQ(fog->U(5), 0x112233FFu);
    }
}

// The material time runs on the clock the template chooses; the generator
// or the environment flag decides slot 0's coordinates; the material's own
// texture is the only one bound.
TEST_F(DrawContextApplyTest, TimeTextureAndCoordinatesComeFromTheMaterial)
{
    // The clocks are static and shared with other tests, so their values are saved here and put
    // back at the end.
    const cTimeValue engineTime = eVideo::s_engineTime;
    const cTimeValue gameTime = eVideo::s_gameTime;
    // 600 units make one second: the engine clock stands at 1.0 s and the game clock at 2.5 s, two
    // different times that show which clock was read.
    eVideo::s_engineTime = cTimeValue(600);
    eVideo::s_gameTime = cTimeValue(1500);
    TestTextureMap texture(0);
    m_data.m_texture = &texture.map;
    eTexCoordGen generator;
    generator.m_eMode = eTexCoordGen::kModeFlipBook;
    generator.m_nColumns = 4;
    generator.m_nRows = 2;
    generator.m_nLastFrame = 7;
    generator.m_nFrameRate = 2; // frame 5 at 2.5 s

    struct Row
    {
        const char* name;
        bool engineTime;
        bool hasGenerator;
        uint32_t flags;
        float time;
        uint64_t source;
        uint64_t matrix;
    };
    // The third row sets both a generator and the environment flag: the generator wins and the
    // source stays GX_TG_TEX0. Only the last row, without a generator, takes its coordinates from
    // the normals.
    const Row rows[] = {
        {"game time, no generator", false, false, 0, 2.5f, GX_TG_TEX0, GX_IDENTITY},
        {"engine time, generator", true, true, 0, 1.0f, GX_TG_TEX0, GX_TEXMTX0},
        {"game time, generator", false, true, eMaterial::ePlatformData::kFlagEnvironmentMap, 2.5f, GX_TG_TEX0, GX_TEXMTX0},
        {"environment map", false, false, eMaterial::ePlatformData::kFlagEnvironmentMap, 2.5f, GX_TG_NRM, GX_TEXMTX0},
    };
    for (const Row& r : rows)
    {
        // The reset makes the cache drop the texture of the previous row. Otherwise the same
        // texture would count as bound and the load expected below would be missing.
        Cache::ResetState(m_dc);
        m_template->m_bEngineTime = r.engineTime;
        m_data.m_pTexCoordGen = r.hasGenerator ? &generator : nullptr;
        m_data.m_nFlags = r.flags;
        Mark();
        ApplyMaterial(m_layer);
        EXPECT_EQ(m_dc.m_materialConstant.x, r.time) << r.name;
        EXPECT_EQ(m_dc.m_materialConstant.y, 0.0f) << r.name;
        const std::vector<GXCall> calls = Since();
        ASSERT_EQ(Count(calls, kGXCallLoadTexObj), 1) << r.name << ": the layer adds no texture";
        EXPECT_EQ(Last(calls, kGXCallLoadTexObj)->args[0], texture.ImageBits(0)) << r.name;
        const GXCall* gen = Last(calls, kGXCallSetTexCoordGen);
        ASSERT_NE(gen, nullptr) << r.name;
        // Arguments 2 and 3 of GXSetTexCoordGen are the source of the coordinates and the matrix
        // applied to them.
        EXPECT_EQ(gen->args[2], r.source) << r.name;
        EXPECT_EQ(gen->args[3], r.matrix) << r.name;
        const GXCall* matrix = Last(calls, kGXCallLoadTexMtxImm);
        // The environment row selects GX_TEXMTX0 as well, but its matrix depends on the object's
        // rotation and is loaded with the draw, not with the material;
        // EnvironmentMatrixMapsCameraSpaceNormals checks it there.
        EXPECT_EQ(matrix != nullptr, r.hasGenerator) << r.name;
        if (!matrix)
            continue;
        // The generator's matrix at the material time, transposed: frame
        // 5 of 4 x 2 at 2.5 s, cell (1, 1); frame 2 at 1 s, cell (2, 0).
        mMatrix4 expected;
        generator.GetTextureMatrix(r.time, &expected);
        // GX keeps the translation in the last column of each row, at positions 3 and 7 of a 2 x 4
        // matrix, while ours has it in row 3. The 0.25 at position 0 is the width of one of four
        // columns.
        EXPECT_EQ(matrix->F(3), expected[3][0]) << r.name;
        EXPECT_EQ(matrix->F(7), expected[3][1]) << r.name;
        EXPECT_EQ(matrix->F(0), 0.25f) << r.name;
        EXPECT_EQ(matrix->U(12), GX_TEXMTX0) << r.name;
        EXPECT_EQ(matrix->U(13), GX_MTX2x4) << r.name;
    }
    m_data.m_pTexCoordGen = nullptr;
    eVideo::s_engineTime = engineTime;
    eVideo::s_gameTime = gameTime;
}

// The colour of a draw: unlit materials keep theirs over a white ambient;
// lit ones are scaled by the opacity and tint, and halved in pass 0 for a
// texture map other than an alpha mask.
TEST_F(DrawContextApplyTest, DrawColourFromMaterialOpacityAndTint)
{
    TestTextureMap rgba(3);
    TestTextureMap mask(5);
    struct Row
    {
        const char* name;
        uint32_t flags;
        eTextureMap* texture;
        int pass;
        uint32_t color;
        float opacity;
        uint32_t tint;
        uint32_t expected;
        uint32_t ambient;
    };
    // Halving takes white to 0x80 and leaves alpha alone. In the opacity row alpha is 255 * 0.5 =
    // 127 (0x7F), and each colour byte is scaled by 0x80 / 255: 0x20 to 0x10, 0x40 to 0x20, 0x80
    // to 0x40. The unlit row ignores opacity, tint and halving alike.
    const Row rows[] = {
        {"kind 3 in pass 0 is halved", 0, &rgba.map, 0, 0xFFFFFFFF, 1.0f, 0xFFFFFFFF, 0xFF808080, 0xFF000010},
        {"kind 5 in pass 0 is not", 0, &mask.map, 0, 0xFFFFFFFF, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000010},
        {"kind 3 in pass 1 is not", 0, &rgba.map, 1, 0xFFFFFFFF, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000010},
        {"no texture", 0, nullptr, 0, 0xFFFFFFFF, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000010},
        {"opacity and tint", 0, nullptr, 1, 0xFF204080, 0.5f, 0xFF808080, 0x7F102040, 0xFF000010},
        {"unlit", 0x20, &rgba.map, 0, 0x80123456, 0.5f, 0xFF808080, 0x80123456, 0xFFFFFFFF},
    };
    for (const Row& r : rows)
    {
        // Starting from default data clears the flags and texture of the previous row, so each row
        // depends only on its own columns.
        m_data = eMaterial::ePlatformData();
        m_data.m_nFlags = r.flags;
        m_data.m_texture = r.texture;
        m_data.m_color = eColor(r.color);
        m_data.m_ambientColor = eColor(0xFF000010u);
        m_dc.m_opacity.x = r.opacity;
        m_dc.m_packedColor = eColor(r.tint);
        Mark();
        m_dc.ApplyStatePlatform(m_camera, m_material, m_template, 3, r.pass, 0, 0, 0);
        EXPECT_EQ(Cache::s_rstate.m_materialColor, eColor(r.expected)) << r.name;
        EXPECT_EQ(Cache::s_rstate.m_ambientColorVC, eColor(r.ambient)) << r.name;
        const std::vector<GXCall> calls = Since();
        // Several rows in a run expect the same colour, and the cache may then send nothing. The
        // call is checked only if it was made, while the cached colour above is checked for every
        // row.
        if (const GXCall* c = Last(calls, kGXCallSetChanMatColor))
        {
            EXPECT_EQ(c->U(1), eColor(r.expected).GetABGR()) << r.name;
        }
        // Unlike the colour, the position matrix belongs to the single draw and goes out once per
        // call even when it has not changed.
        EXPECT_EQ(Count(calls, kGXCallLoadPosMtxImm), 1) << r.name;
    }
    m_data = eMaterial::ePlatformData();
}

// Environment mapping: object normals turned into camera space give
// s = 0.5 + 0.5 x and t = 0.5 - 0.5 z.
TEST_F(DrawContextApplyTest, EnvironmentMatrixMapsCameraSpaceNormals)
{
    m_data.m_nFlags = eMaterial::ePlatformData::kFlagEnvironmentMap;
    struct Row
    {
        const char* name;
        float objectHeading;
        mVec3 normal;
        float s, t;
    };
    // Up, (0, 0, 1), gives t = 0.5 - 0.5 = 0, the top of the texture. In the last row a heading of
    // 90 degrees swings the x axis into the view direction, so neither camera x nor z is left and
    // the result is the centre.
    const Row rows[] = {
        {"right", 0.0f, mVec3(1, 0, 0), 1.0f, 0.5f},
        {"up", 0.0f, mVec3(0, 0, 1), 0.5f, 0.0f},
        {"down", 0.0f, mVec3(0, 0, -1), 0.5f, 1.0f},
        {"the object's right turned to face forward", 90.0f, mVec3(1, 0, 0), 0.5f, 0.5f},
    };
    for (const Row& r : rows)
    {
        m_dc.m_localToWorldFrame.MakeIdentity();
        m_dc.m_localToWorldFrame.basis.SetH(r.objectHeading);
        Mark();
        m_dc.ApplyStatePlatform(m_camera, m_material, m_template, 3, 1, 0, 0, 0);
        const std::vector<GXCall> calls = Since();
        const GXCall* m = Last(calls, kGXCallLoadTexMtxImm);
        ASSERT_NE(m, nullptr) << r.name;
        EXPECT_EQ(m->U(12), GX_TEXMTX0);
        EXPECT_EQ(m->U(13), GX_MTX2x4);
        const mVec3& n = r.normal;
        // Applies the recorded 2 x 4 matrix by hand: elements 0 to 3 give s and 4 to 7 give t, the
        // fourth of each being the constant 0.5.
        const float s = m->F(0) * n.x + m->F(1) * n.y + m->F(2) * n.z + m->F(3);
        const float t = m->F(4) * n.x + m->F(5) * n.y + m->F(6) * n.z + m->F(7);
        EXPECT_NEAR(s, r.s, 1e-6f) << r.name;
        EXPECT_NEAR(t, r.t, 1e-6f) << r.name;
    }
    m_data = eMaterial::ePlatformData();
}

TEST_F(DrawContextApplyTest, DrawTransformTakesTheFrameAndTheUniformScale)
{
    m_dc.ApplyCamera(m_camera);
    m_dc.m_localToWorldFrame.MakeIdentity();
    m_dc.m_localToWorldFrame.position.Set(3.0f, 4.0f, 5.0f);
    // The 7s are there to be noticed: if y or z of the scale were used for an axis, a 7 would turn
    // up in one of the elements checked below.
    m_dc.m_fixedPointInvScale[0].Set(2.0f, 7.0f, 7.0f, 1.0f);
    Mark();
    m_dc.ApplyStatePlatform(m_camera, m_material, m_template, 3, 1, 0, 0, 0);
    const std::vector<GXCall> calls = Since();
    const GXCall* pos = Last(calls, kGXCallLoadPosMtxImm);
    const GXCall* nrm = Last(calls, kGXCallLoadNrmMtxImm);
    ASSERT_NE(pos, nullptr);
    ASSERT_NE(nrm, nullptr);
    // Camera at the origin looking along +Y: world (x, y, z) is view
    // (x, z, -y).
    EXPECT_FLOAT_EQ(pos->F(3), 3.0f);
    // The translation sits at positions 3, 7 and 11 of the 3 x 4 matrix, so the object at (3, 4,
    // 5) must appear at (3, 5, -4).
    EXPECT_FLOAT_EQ(pos->F(7), 5.0f);
    EXPECT_FLOAT_EQ(pos->F(11), -4.0f);
    EXPECT_FLOAT_EQ(pos->F(0), 2.0f) << "x of the first inverse scale scales all three axes";
    // The axis change moves the scale off the diagonal: position 6 takes view y from world z, and
    // position 9 takes view z from minus world y.
    EXPECT_FLOAT_EQ(pos->F(6), 2.0f);
    EXPECT_FLOAT_EQ(pos->F(9), -2.0f);
    // The normal matrix must stay free of the scale, or normals would grow with the object and
    // upset lighting.
    EXPECT_FLOAT_EQ(nrm->F(0), 1.0f);
}

TEST_F(DrawContextApplyTest, CameraProjectionViewAndFog)
{
    m_camera.SetFogInfo(20.0f, 300.0f, eColor(0xFF405060u));
    m_camera.SetFlags(eCamera::kFlagFog, 0);
    // The test needs a camera whose matrices are still out of date, so that their refresh by
    // ApplyCamera can be seen below.
    ASSERT_TRUE(m_camera.GetFlags() & eCamera::kFlagStale);
    m_dc.ApplyCamera(m_camera);
    std::vector<GXCall> calls = Since();
    const GXCall* projection = Last(calls, kGXCallSetProjection);
    ASSERT_NE(projection, nullptr);
    float n, f, l, r, t, b;
    m_camera.GetFrustum().GetPerspective(&n, &f, &l, &r, &t, &b);
    Mtx44 expected;
    // The SDK's own function serves as reference, with top and bottom before left and right. GX
    // takes just six elements of the matrix along with the projection type, and those are compared
    // exactly.
    C_MTXFrustum(expected, t, b, l, r, n, f);
    EXPECT_EQ(projection->F(0), expected[0][0]);
    EXPECT_EQ(projection->F(1), expected[0][2]);
    EXPECT_EQ(projection->F(2), expected[1][1]);
    EXPECT_EQ(projection->F(3), expected[1][2]);
    EXPECT_EQ(projection->F(4), expected[2][2]);
    EXPECT_EQ(projection->F(5), expected[2][3]);
    EXPECT_EQ(projection->U(6), GX_PERSPECTIVE);
    // The cached copy is shifted by one: its index 1 holds the first of the six values.
    EXPECT_EQ(Cache::s_rstate.m_projection[1], expected[0][0]);
    EXPECT_FALSE(m_camera.GetFlags() & eCamera::kFlagStale) << "the matrices were refreshed";
    const mMatrix4& view = m_camera.GetWorldToCamera();
    EXPECT_EQ(0, std::memcmp(&Cache::s_rstate.m_worldToView, &view, sizeof view));
    const GXCall* fog = Last(calls, kGXCallSetFog);
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->U(0), GX_FOG_LIN);
    EXPECT_EQ(fog->F(1), 20.0f);
    EXPECT_EQ(fog->F(2), 300.0f);
    EXPECT_EQ(fog->F(3), m_camera.GetNear());
    EXPECT_EQ(fog->F(4), m_camera.GetFar());
    // The fog colour is turned from ARGB into the order with red first, as for vertex colours.
    EXPECT_EQ(fog->U(5), 0x405060FFu);
    EXPECT_TRUE(Cache::s_rstate.m_bFogWanted);
    EXPECT_TRUE(Cache::s_rstate.m_bFogOn);

    // An orthographic camera without fog.
    m_camera.SetFlags(0, eCamera::kFlagFog);
    m_camera.SetOrtho(100.0f);
    Mark();
    // Applying the same camera again must replace both the projection type and the fog, so fog
    // left over from the perspective pass does not linger.
    m_dc.ApplyCamera(m_camera);
    calls = Since();
    EXPECT_EQ(Last(calls, kGXCallSetProjection)->U(6), GX_ORTHOGRAPHIC);
    EXPECT_EQ(Last(calls, kGXCallSetFog)->U(0), GX_FOG_NONE);
    EXPECT_FALSE(Cache::s_rstate.m_bFogWanted);
}

TEST_F(DrawContextApplyTest, ANewRendererIsInitialisedForTheBuffer)
{
    auto* a = new (&m_pool) eRenderer(nullptr);
    auto* b = new (&m_pool) eRenderer(nullptr);
    cManager::Add(a);
    cManager::Add(b);
    // Old and new are the same renderer, so nothing has changed and it is not initialised; its
    // width stays 0.
    eDrawContext::OnRendererChanged(a, a);
    EXPECT_EQ(a->GetWidth(), 0) << "the same renderer";
    // An empty old handle stands for the first renderer ever set, which must work without one to
    // leave.
    eDrawContext::OnRendererChanged(cHandleT<eRenderer>(), a);
    EXPECT_EQ(a->GetWidth(), 640);
    EXPECT_EQ(a->GetHeight(), 480);
    eDrawContext::OnRendererChanged(a, b);
    EXPECT_EQ(b->GetWidth(), 640);
    // Changing to no renderer has to be accepted too, and is done before both renderers are
    // deleted.
    eDrawContext::OnRendererChanged(b, cHandleT<eRenderer>());
    delete a;
    delete b;

    m_dc.EnableAlphaBlend(true);
    EXPECT_TRUE(Cache::s_rstate.m_bBlendEnabled);
}
// The cache skips a state equal to the last applied one; a new layout
// clears the layout words; Reset empties it.
TEST_F(DrawContextApplyTest, AnUnchangedMaterialStateIsNotSentAgain)
{
    SetStates(StoredRenderState{0, 1}, {}, {});
    eDrawContext::eState state(m_dc, &m_camera, m_material, m_template, 0, 0, 0, 0, m_layer, 0);
    // 5 and 6 are markers in the layout words: zeros afterwards mean that the layout was taken as
    // new, unchanged values that it was kept.
    m_dc.m_nLayoutWords[0] = 5;
    m_dc.m_nLayoutWords[1] = 6;
    m_dc.ApplyMaterialState(state);
    // All three low bits are set when a state is applied; a skipped state leaves the field as it
    // was.
    EXPECT_EQ(state.m_nChangeFlags, 7u);
    EXPECT_EQ(m_dc.m_nLayoutWords[0], 0u) << "first layout";

    m_dc.m_nLayoutWords[0] = 5;
    m_dc.m_nLayoutWords[1] = 6;
    // The flags are cleared by hand, since the state object still holds the 7 from its first use
    // and a skipped call would not reset it.
    state.m_nChangeFlags = 0;
    Mark();
    m_dc.ApplyMaterialState(state);
    EXPECT_TRUE(Since().empty()) << "nothing changed";
    EXPECT_EQ(state.m_nChangeFlags, 0u);

    // Dropping the layer makes the state differ and be applied again, but the layout is the same,
    // so the markers must survive.
    eDrawContext::eState layerless(m_dc, &m_camera, m_material, m_template, 0, 0, 0, 0, nullptr, 0);
    m_dc.ApplyMaterialState(layerless);
    EXPECT_EQ(layerless.m_nChangeFlags, 7u);
    EXPECT_EQ(m_dc.m_nLayoutWords[0], 5u) << "same layout";
    EXPECT_EQ(m_dc.m_nLayoutWords[1], 6u);

    eDrawContext::eState rigid(m_dc, &m_camera, m_material, m_template, 0, 1, 0, 0, nullptr, 0);
    m_dc.ApplyMaterialState(rigid);
    EXPECT_EQ(rigid.m_nChangeFlags, 7u);
    EXPECT_EQ(m_dc.m_nLayoutWords[0], 0u) << "a new vertex format";
    EXPECT_EQ(m_dc.m_nLayoutWords[1], 0u);

    rigid.m_nChangeFlags = 0;
    // The state is identical to the last one applied, so only an emptied cache can explain why it
    // is applied again.
    m_dc.Reset(0, 0);
    m_dc.ApplyMaterialState(rigid);
    EXPECT_EQ(rigid.m_nChangeFlags, 7u) << "Reset empties the cache";

    // The 2 differs from the vertex formats used so far, so this state cannot be skipped for being
    // equal to the cached one. It is the missing template that stops both Apply and
    // ApplyMaterialState from touching the flags.
    eDrawContext::eState bare(m_dc, &m_camera, m_material, nullptr, 0, 2, 0, 0, nullptr, 0);
    Mark();
    m_dc.Apply(bare);
    m_dc.ApplyMaterialState(bare);
    EXPECT_EQ(bare.m_nChangeFlags, 0u) << "no template: nothing";
}
} // namespace
