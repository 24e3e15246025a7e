// The omni light and its kind template: the template's block versions, the
// kind rules every light kind shares (read, reset, copy, material variant,
// soft flag, cull frustum), the cube-face shadow set-up, and a light whose
// kind template is missing.
#include "engine/geom/eOmniLight.h"

#include "engine/geom/eLightTemplate.h"
#include "engine/geom/eOmniLightTemplate.h"
#include "engine/material/eInstanceTexture.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/geom/LightPassFixture.h"
#include "tests/engine/geom/TestLight.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

namespace
{
// Template and light blocks are written in memory and read back from this small pool; no camera or
// draw context is involved. Tests that need a frame use LightPassTest further down.
class OmniLightTemplateTest : public ObjectFileFixture
{
protected:
    cDynamicMemPool m_pool{"omni light test", 64 * 1024, 0};
};

TEST_F(OmniLightTemplateTest, TheBlockVersionsReadTheirFields)
{
    // One row per version: whether the read succeeds, then the field values expected afterwards.
    // The rows with 128 and -0.001 are the constructor's defaults.
    struct Case
    {
        uint32_t version;
        bool read;
        int32_t type;
        int32_t size;
        bool soft;
        float bias1;
    };
    // Versions up to 4 keep the defaults; 5-7 carry a dropped word and 6 a
    // dropped byte; 9 is refused.
    const Case cases[] = {{4, true, 0, 128, false, -0.001f}, {5, true, 2, 256, true, 0.5f},
                          {6, true, 2, 256, true, 0.5f},     {7, true, 2, 256, true, 0.5f},
                          {8, true, 2, 256, true, 0.5f},     {9, false, 0, 128, false, -0.001f},
                          {0, false, 0, 128, false, -0.001f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SceneFiles::OmniLightTemplate stored;
        stored.version = c.version;
        stored.base.base.name = "Bulb";
        stored.shadowType = 2;
        stored.soft = 7; // any non-zero byte
        stored.shadowSize = 256;
        // A recognisable value for a word the reader must skip. If it were taken as the next
        // field, the bias checks would fail.
        stored.droppedWord = 0xDEADBEEF;
        stored.bias1 = 0.5f;
        stored.bias2 = 0.75f;
        stored.droppedByte = 0xEE;
        ObjectFileWriter w;
        SceneFiles::OmniLightTemplateBlock(w, stored);
        w.U32(0x5AFE0000);
        auto file = Open(w);
        eOmniLightTemplate kind;
        EXPECT_EQ(kind.Read(*file, &m_pool), c.read);
        // Checked for the refused versions 9 and 0 as well, since a failed read must still leave
        // the file at the block's end.
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u) << "stopped at the block's end";
        EXPECT_EQ(kind.m_nShadowBufferType, c.type);
        EXPECT_EQ(kind.m_nShadowBufferSize, c.size);
        EXPECT_EQ(kind.m_bSoftShadow, c.soft);
        EXPECT_EQ(kind.m_fShadowBias1, c.bias1);
        // Versions 5 to 8 store the second bias, 0.75; version 4 is read but keeps the default
        // 0.4, like the refused ones.
        EXPECT_EQ(kind.m_fShadowBias2, c.version >= 5 && c.read ? 0.75f : 0.4f);
        // A refused version stops before the base block, so the kind word keeps its -1. Version 4
        // gives 0: its base is read even though its own fields stay at their defaults.
        EXPECT_EQ(kind.GetKindWord(), c.read ? 0 : -1) << "the base block is read first (version 22)";
    }

    // A block that ends early fails and keeps the fields.
    ObjectFileWriter w;
    w.BeginBlock(8);
    SceneFiles::LightTypeTemplateBlock(w, SceneFiles::LightTypeTemplate{});
    // The type and the soft byte are there, but the size and the biases are not. Both values
    // present differ from the defaults, so storing them before the whole block is read would show.
    w.S32(1).U8(1);
    w.EndBlock();
    auto file = Open(w);
    eOmniLightTemplate kind;
    EXPECT_FALSE(kind.Read(*file, &m_pool));
    EXPECT_EQ(kind.m_nShadowBufferType, 0);
    EXPECT_FALSE(kind.m_bSoftShadow);
}

TEST_F(OmniLightTemplateTest, TheTemplateAnswersForEveryBufferAndCopiesItsFields)
{
    eOmniLightTemplate kind;
    kind.m_nShadowBufferType = 2;
    kind.m_nShadowBufferSize = 64;
    kind.m_bSoftShadow = true;
    kind.m_fShadowBias2 = 0.9f;
    EXPECT_EQ(kind.GetInstanceType(), eOmniLight::Type());
    // An omni light has one shadow setting, so the buffer index makes no difference; 3, 7 and 5
    // are arbitrary.
    EXPECT_EQ(kind.GetShadowBufferType(3), 2);
    EXPECT_EQ(kind.GetShadowBufferSize(7), 64);
    EXPECT_TRUE(kind.IsShadowBufferSoft(5));
    EXPECT_TRUE(kind.UseLODs());

    eOmniLightTemplate copy;
    copy.AssignCopy(&kind);
    EXPECT_EQ(copy.m_nShadowBufferType, 2);
    EXPECT_EQ(copy.m_nShadowBufferSize, 64);
    EXPECT_TRUE(copy.m_bSoftShadow);
    EXPECT_EQ(copy.m_fShadowBias2, 0.9f);
    TestLightKind other;
    copy.AssignCopy(&other); // another kind: nothing
    EXPECT_EQ(copy.m_nShadowBufferSize, 64);
}

TEST_F(OmniLightTemplateTest, ALightReadsItsKindBlockAndResetsOnlyWhenAsked)
{
    // Version 1 is the accepted one. Version 2 wraps the same light block, so only the number can
    // cause the refusal.
    for (uint32_t version : {1u, 2u})
    {
        SCOPED_TRACE(version);
        ObjectFileWriter w;
        w.BeginBlock(version);
        SceneFiles::LightBlock(w, SceneFiles::Light{});
        w.EndBlock();
        w.U32(0x5AFE0000);
        auto file = Open(w);
        eOmniLight light;
        EXPECT_EQ(light.Read(*file, &m_pool), version == 1);
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u);
    }

    eLightTemplate lightTemplate;
    // Differs from the light's own starting radius of 4, so the reset is visible.
    lightTemplate.m_fRadius = 6.0f;
    eOmniLight light;
    light.SetTemplatePointer(&lightTemplate);
    light.Reset(&m_pool, false);
    EXPECT_EQ(light.GetCullFlags(), 0u) << "nothing at all without the flag";
    EXPECT_EQ(light.GetRadius(), 4.0f);
    light.Reset(&m_pool, true);
    EXPECT_EQ(light.GetCullFlags(), eLight::kLightCullFlags);
    EXPECT_EQ(light.GetRadius(), 6.0f);
    EXPECT_EQ(light.GetLocalVisVolume().radius, 6.0f) << "the sphere follows the radius";

    // The same radius again leaves the sphere and the flags alone.
    light.SetGeomFlagsOnOff(0, eGeom::kFlagTransformDirty);
    eLightProperties p;
    p.m_fRadius = 6.0f;
    light.SetProperties(p);
    EXPECT_FALSE(light.GetGeomFlags() & eGeom::kFlagTransformDirty);
    p.m_fRadius = 5.0f;
    // A changed radius marks the transform dirty, which the repeated 6.0 above did not.
    light.SetProperties(p);
    EXPECT_TRUE(light.GetGeomFlags() & eGeom::kFlagTransformDirty);
}
} // namespace

namespace light_pass
{
// A copy keeps the source's settings but none of its shadow maps: two
// lights never share one cached target.
TEST_F(LightPassTest, ACopyStartsWithoutShadowMaps)
{
    // The light needs a shadow type other than 0 before the frame is drawn, or no map would be
    // cached.
    m_kind->m_nShadowBufferType = 1;
    Frame(*m_light);
    // The source must really hold a map, otherwise the copy's empty entry would prove nothing.
    ASSERT_TRUE(eRenderTargetCache::IsValid(&m_light->GetShadowCacheEntry(0)));
    m_light->SetColor(eColor(0xFF102030u), {}, 1.0f, false, cTimeValue());
    eOmniLight copy;
    copy.AssignCopy(m_light.get());
    EXPECT_EQ(copy.GetColorSetting(0).m_color.GetARGB(), 0xFF102030u);
    EXPECT_EQ(copy.GetRadius(), 2.0f);
    EXPECT_FALSE(eRenderTargetCache::IsValid(&copy.GetShadowCacheEntry(0)));
    EXPECT_EQ(copy.GetShadowBufferSizeUsed(0), 0);
    // The copy must not take the map away from the source either.
    EXPECT_TRUE(eRenderTargetCache::IsValid(&m_light->GetShadowCacheEntry(0)));
    TestLight other;
    copy.AssignCopy(&other); // another kind: nothing
    EXPECT_EQ(copy.GetRadius(), 2.0f);
}

TEST_F(LightPassTest, TheMaterialVariantFollowsTheShadowTypeAndSoftness)
{
    // The slot is the material variant expected. A hard type 2 light at distance 18 is demoted to
    // type 1 and so gives variant 1.
    struct Case
    {
        int type;
        bool soft;
        float distance;
        int slot;
    };
    // Type 2 soft gives variant 2 whether it is demoted (18: 64 of 512) or
    // not; type 0 gives 0 whatever the soft flag.
    const Case cases[] = {{2, true, 10.0f, 2}, {2, true, 18.0f, 2}, {2, false, 18.0f, 1},
                          {1, false, 10.0f, 1}, {0, true, 10.0f, 0}, {0, false, 10.0f, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << c.soft << c.distance);
        m_kind->m_nShadowBufferType = c.type;
        m_kind->m_bSoftShadow = c.soft;
        PlaceCamera(c.distance);
        // A new frame is begun after the kind and the camera have changed, so the light's choice
        // is made from this row's values.
        BeginFrame();
        EXPECT_EQ(m_light->GetMaterial(Dc(), m_camera), SlotMaterial(c.slot));
        EXPECT_EQ(m_light->IsSoftShadow(5), m_light->IsSoftShadow(0));
        // Starts as true so that the false checked below must have been written by the call.
        bool flag = true;
        // The soft flag alone picks the renderer: even type 0, which casts no shadow, gets the
        // soft one when the flag is set.
        EXPECT_EQ(m_light->GetSubCullInfo(Dc(), m_camera, 3, &flag).Get(),
                  c.soft ? m_softRenderer : m_shadowRenderer);
        EXPECT_FALSE(flag);
    }
    // A live attenuation texture picks the attenuated material.
    eLightProperties p;
    p.m_fRadius = 2.0f;
    p.m_attenuationTexture = m_lights->New<eInstanceTexture>();
    m_light->SetProperties(p);
    BeginFrame();
    // The last row left type 0 without softness, which would give slot 0, so slot 3 can only come
    // from the texture.
    EXPECT_EQ(m_light->GetMaterial(Dc(), m_camera), SlotMaterial(3));
}

TEST_F(LightPassTest, TheOmniVolumesAreACubeAroundTheLight)
{
    BeginFrame();
    mFrustum local;
    m_light->GetLocalFrustum(Dc(), &local, m_camera);
    mVec3 corners[8];
    local.GetCorners(corners);
    // Every corner lies at plus or minus 2 on each axis: a cube in the light's own space whose
    // half side is the radius.
    for (const mVec3& c : corners)
    {
        EXPECT_FLOAT_EQ(std::fabs(c.x), 2.0f);
        EXPECT_FLOAT_EQ(std::fabs(c.y), 2.0f);
        EXPECT_FLOAT_EQ(std::fabs(c.z), 2.0f);
    }
    mFrustum cull;
    mOCS frame;
    m_light->GetCullFrustum(Dc(), m_camera, 3, &cull, &frame);
    EXPECT_EQ(frame.position, m_light->GetGeomDrawState().m_localToWorld.position);
    // The cull volume stays in local space, and the position goes into the frame instead. Index 3
    // must give the same left plane as the local frustum.
    EXPECT_EQ(cull.planes[mFrustum::kLeft].offset, local.planes[mFrustum::kLeft].offset) << "any index";
}

TEST_F(LightPassTest, TheFaceSetUpFillsTheShadowCameraOnlyWhenBeginning)
{
    BeginFrame();
    eRenderTarget* target = eRenderTargetMgr::Allocate(eRenderSurface::kSurfaceTypeCube, 64, 64, 0x80,
                                                       eRenderSurface::kFormatColor, eRenderSurface::kFormatDepth);
    ASSERT_NE(target, nullptr);
    eCamera shadow;
    // Without a target the set-up fails even when beginning.
    EXPECT_FALSE(m_light->ShadowSetup(Dc(), m_camera, true, 1, 0, 2, 64, &shadow, nullptr)) << "no target";
    ASSERT_TRUE(m_light->ShadowSetup(Dc(), m_camera, true, 1, 0, 2, 64, &shadow, target));
    EXPECT_EQ(shadow.GetViewport(), eViewport(0, 0, 64, 64));
    // The light's radius becomes the far plane, since nothing beyond it is lit.
    EXPECT_FLOAT_EQ(shadow.GetFar(), 2.0f);
    EXPECT_FLOAT_EQ(shadow.GetNear(), 0.01f);
    const mOCS before = shadow.GetCameraToWorld();
    // Not beginning, the call still succeeds but leaves the camera alone; the saved matrix and the
    // viewport show that.
    EXPECT_TRUE(m_light->ShadowSetup(Dc(), m_camera, false, 1, 0, 2, 64, &shadow, target));
    EXPECT_EQ(shadow.GetCameraToWorld(), before);
    EXPECT_EQ(shadow.GetViewport(), eViewport(0, 0, 64, 64));
    eRenderTargetMgr::Free(target);
}

// Without a kind template a light takes no part, draws nothing and sets
// nothing, even when it is asked directly.
TEST_F(LightPassTest, ALightWithoutItsKindTemplateDoesNothing)
{
    m_kind->m_nShadowBufferType = 1;
    BeginFrame();
    Cull(*m_light, ++m_cullId);
    // The light was culled while it still had its kind, so a record is waiting and the draw below
    // really reaches the light.
    ASSERT_EQ(Records(), 1);
    m_light->SetTemplatePointer(nullptr); // gone between the cull and the draw
    Mark();
    DrawView();
    EXPECT_TRUE(m_light->faces.empty());
    EXPECT_EQ(Quads(), 0);
    EXPECT_EQ(m_light->GetMaterial(Dc(), m_camera), nullptr);
    EXPECT_EQ(m_light->GetShadowType(Dc(), 0, m_camera), 0);
    EXPECT_EQ(m_light->GetShadowBufferSize(Dc(), 0, m_camera), 0);
    // Values that can be recognised afterwards: if DrawSetup wrote anything, the 7.0 or the
    // texture pointer would change.
    Dc().SetShadowBiases(7.0f, 7.0f);
    Dc().SetShadowTexture(0, eRenderTargetMgr::s_targets);
    m_light->DrawSetup(Dc(), m_camera);
    EXPECT_EQ(Dc().m_fShadowBiases[0], 7.0f);
    EXPECT_EQ(Dc().GetShadowTexture(0), eRenderTargetMgr::s_targets);
    eCamera shadow;
    // A real target is passed, so the failure comes from the missing kind and not from a null
    // target.
    EXPECT_FALSE(m_light->ShadowSetup(Dc(), m_camera, true, 1, 0, 0, 64, &shadow, eRenderTargetMgr::s_targets));
}

// The buffer count is used up to four; a shadow group naming a buffer of
// four or more draws nothing.
TEST_F(LightPassTest, BufferIndicesStayBelowFour)
{
    TestLightKind kind;
    // More buffers than a light can hold, so the count must come back as 4.
    kind.buffers = 9;
    TestLight light;
    light.SetTemplatePointer(&kind);
    BeginFrame();
    EXPECT_EQ(light.GetNumShadowBuffers(Dc()), 4);

    m_kind->m_nShadowBufferType = 1;
    eDrawContext::eInfoGroup group;
    group.m_pGeom = m_light.get();
    group.m_pCamera = &m_view.m_camera;
    // The low bits name the buffer, here 4, the first one outside 0 to 3. The bit at 8 is the same
    // in both groups, so only the index differs.
    group.m_nExclusionMask = 4 | (1 << 8);
    eLight::DrawShadowMap(Dc(), &group);
    EXPECT_TRUE(m_light->faces.empty());
    group.m_nExclusionMask = 0 | (1 << 8);
    eLight::DrawShadowMap(Dc(), &group);
    // The same group with buffer 0 draws the six faces of the cube, which shows that the index
    // alone stopped the first call.
    EXPECT_EQ(m_light->faces.size(), 6u);
}
} // namespace light_pass
