// The spot-omni light and its kind template: the template's block versions
// and per-buffer queries, the two parts' volumes, the material of the two
// buffers' variants, the per-buffer cull frusta and shadow set-ups, and the
// clipping against frusta and portals.
#include "engine/geom/eSpotOmniLight.h"

#include "engine/geom/eSpotOmniLightTemplate.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/geom/LightPassFixture.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class SpotOmniLightTemplateTest : public ObjectFileFixture
{
protected:
    // The pool is handed to Read and belongs to the fixture, so it outlives the templates that the
    // test bodies keep on the stack.
    cDynamicMemPool m_pool{"spot-omni light test", 64 * 1024, 0};
};

TEST_F(SpotOmniLightTemplateTest, TheBlockVersionsReadTheirFields)
{
    // Version 1 carries a dropped word after the sizes; 3 and 0 are refused.
    for (uint32_t version : {1u, 2u, 3u, 0u})
    {
        SCOPED_TRACE(version);
        const bool read = version == 1 || version == 2;
        SceneFiles::SpotOmniLightTemplate stored;
        stored.version = version;
        stored.base.base.name = "Lantern";
        stored.shadowTypes = {2, 1};
        // A zero byte must read as hard and any other value as soft, so 9 stands in for true
        // instead of 1.
        stored.soft = {0, 9};
        stored.shadowSizes = {256, 64};
        // If the version 1 reader failed to skip this word, the biases after it would be read from
        // the wrong place and the 0.5 and 0.75 checks would fail.
        stored.droppedWord = 0xDEADBEEF;
        stored.bias1 = 0.5f;
        stored.bias2 = 0.75f;
        ObjectFileWriter w;
        SceneFiles::SpotOmniLightTemplateBlock(w, stored);
        w.U32(0x5AFE0000);
        auto file = Open(w);
        // A new template for each version keeps the refused ones honest: types 0, sizes 128 and
        // biases -0.001 and 0.4 can then only be the defaults, not values left by an earlier read.
        eSpotOmniLightTemplate kind;
        EXPECT_EQ(kind.Read(*file, &m_pool), read);
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u) << "stopped at the block's end";
        EXPECT_EQ(kind.GetShadowBufferType(0), read ? 2 : 0);
        EXPECT_EQ(kind.GetShadowBufferType(1), read ? 1 : 0);
        EXPECT_FALSE(kind.IsShadowBufferSoft(0));
        EXPECT_EQ(kind.IsShadowBufferSoft(1), read);
        EXPECT_EQ(kind.GetShadowBufferSize(0), read ? 256 : 128);
        EXPECT_EQ(kind.GetShadowBufferSize(1), read ? 64 : 128);
        EXPECT_EQ(kind.m_fShadowBias1, read ? 0.5f : -0.001f);
        EXPECT_EQ(kind.m_fShadowBias2, read ? 0.75f : 0.4f);
    }

    // A block that ends inside the biases fails and keeps the fields.
    ObjectFileWriter w;
    w.BeginBlock(2);
    SceneFiles::LightTypeTemplateBlock(w, SceneFiles::LightTypeTemplate{});
    // Both types, flags and sizes are present but just one of the two biases. The type must still
    // be 0 and the size 128 afterwards, not the stored 1 and 32, so the reader may not store
    // fields as it goes.
    w.S32(1).S32(1).U8(1).U8(1).S32(32).S32(32).F32(0.5f);
    w.EndBlock();
    auto file = Open(w);
    eSpotOmniLightTemplate kind;
    EXPECT_FALSE(kind.Read(*file, &m_pool));
    EXPECT_EQ(kind.GetShadowBufferType(0), 0);
    EXPECT_EQ(kind.GetShadowBufferSize(1), 128);
}

TEST_F(SpotOmniLightTemplateTest, TheQueriesTakeTheBufferIndex)
{
    eSpotOmniLightTemplate kind;
    // One entry of each array is set and its neighbour keeps the default, so a query that mixed up
    // the two indices would return the wrong one of the pair.
    kind.m_nShadowBufferTypes[1] = 2;
    kind.m_nShadowBufferSizes[0] = 32;
    kind.m_bSoftShadows[1] = true;
    EXPECT_EQ(kind.GetInstanceType(), eSpotOmniLight::Type());
    EXPECT_EQ(kind.GetShadowBufferType(0), 0);
    EXPECT_EQ(kind.GetShadowBufferType(1), 2);
    EXPECT_EQ(kind.GetShadowBufferSize(0), 32);
    EXPECT_FALSE(kind.IsShadowBufferSoft(0));
    EXPECT_TRUE(kind.IsShadowBufferSoft(1));
    // No buffer beyond the two.
    EXPECT_EQ(kind.GetShadowBufferType(2), 0);
    EXPECT_FALSE(kind.IsShadowBufferSoft(-1));

    eSpotOmniLightTemplate copy;
    copy.AssignCopy(&kind);
    EXPECT_EQ(copy.GetShadowBufferType(1), 2);
    EXPECT_EQ(copy.GetShadowBufferSize(0), 32);
    EXPECT_TRUE(copy.IsShadowBufferSoft(1));
}
} // namespace

namespace light_pass
{
// The shape is chosen for easy numbers: half of 90 degrees has a tangent of 1, so a half width of
// 1 puts the apex 1 behind the light. The frustum then runs from 1 to 11 as seen from the apex, or
// y = 0 to 10 in the light's frame.
class SpotOmniLightTest : public LightPassTest
{
public:
    void SetUp() override
    {
        LightPassTest::SetUp();
        m_spotOmniKind = m_lights->New<eSpotOmniLightTemplate>();
    }

    // Angle 90, width = height = 2, radius 10 at the origin looking along +Y
    // (drawn), with the second radius.
    std::unique_ptr<eSpotOmniLight> MakeLight(float secondRadius, eLightTypeTemplate* kind)
    {
        auto light = std::make_unique<eSpotOmniLight>();
        // The kind goes in before the properties because the volumes depend on it: with a null
        // kind the visibility radius ends up as -1.
        light->SetTemplatePointer(kind);
        eLightProperties p;
        p.m_fSpotWidth = 2.0f;
        p.m_fSpotHeight = 2.0f;
        p.m_fSpotAngle = 90.0f;
        p.m_fRadius = 10.0f;
        p.m_fSecondRadius = secondRadius;
        p.m_fSecondFalloff = 0.25f;
        p.m_fSecondColorScale = 0.5f;
        light->SetProperties(p);
        // Frusta and view clipping are read from the draw state, so the update state has to be
        // copied over before a test queries the light.
        light->CopyUpdateToDrawState();
        return light;
    }

    // Compares an orthographic frustum with a box in the light's axes. Depth runs along Y, so near
    // and far match lo.y and hi.y, while left and right are X and bottom and top are Z.
    static void ExpectBox(const mFrustum& f, const mVec3& lo, const mVec3& hi)
    {
        float nearDist, farDist, left, right, top, bottom;
        f.GetOrtho(&nearDist, &farDist, &left, &right, &top, &bottom);
        EXPECT_NEAR(left, lo.x, 1e-4f);
        EXPECT_NEAR(right, hi.x, 1e-4f);
        EXPECT_NEAR(nearDist, lo.y, 1e-4f);
        EXPECT_NEAR(farDist, hi.y, 1e-4f);
        EXPECT_NEAR(bottom, lo.z, 1e-4f);
        EXPECT_NEAR(top, hi.z, 1e-4f);
    }

    eSpotOmniLightTemplate* m_spotOmniKind = nullptr;
};

// The visibility sphere holds both parts, the bounding frustum boxes them:
// the spot's corners, widened by the sphere's box.
TEST_F(SpotOmniLightTest, TheVolumesHoldBothParts)
{
    // At the far end, 11 from the apex, the spot is 11 to each side in X and Z and 10 ahead of the
    // light: sqrt(121 + 121 + 100), about 18.49.
    const float spot = std::sqrt(342.0f);
    struct Case
    {
        float secondRadius;
        float visibility;
        mVec3 lo, hi;
    };
    // The spot alone spans -11 to 11 in X and Z and 0 to 10 in Y. A sphere of 5 merely pulls the
    // low Y to -5, while one of 30 outgrows the spot on each side and also replaces 18.49 as the
    // visibility radius.
    const Case cases[] = {{5.0f, spot, {-11.0f, -5.0f, -11.0f}, {11.0f, 10.0f, 11.0f}},
                          {30.0f, 30.0f, {-30.0f, -30.0f, -30.0f}, {30.0f, 30.0f, 30.0f}},
                          {1.0f, spot, {-11.0f, -1.0f, -11.0f}, {11.0f, 10.0f, 11.0f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.secondRadius);
        auto light = MakeLight(c.secondRadius, m_spotOmniKind);
        EXPECT_NEAR(light->GetProjection().m_apex.y, -1.0f, 1e-5f);
        EXPECT_NEAR(light->GetProjection().m_fBoundingRadius, spot, 1e-3f);
        EXPECT_NEAR(light->GetLocalVisVolume().radius, c.visibility, 1e-3f);
        BeginFrame();
        mFrustum local;
        light->GetLocalFrustum(Dc(), &local, m_camera);
        ExpectBox(local, c.lo, c.hi);
    }
    auto orphan = MakeLight(5.0f, nullptr);
    EXPECT_EQ(orphan->GetLocalVisVolume().radius, -1.0f) << "no kind template";
}

TEST_F(SpotOmniLightTest, EachBufferHasItsOwnFrustumAndShadowCamera)
{
    auto light = MakeLight(5.0f, m_spotOmniKind);
    EXPECT_FALSE(light->UseCubeMapShadowBuffer(0));
    EXPECT_TRUE(light->UseCubeMapShadowBuffer(1));
    EXPECT_FALSE(light->UseCubeMapShadowBuffer(2));

    BeginFrame();
    mFrustum cull;
    mOCS frame;
    light->GetCullFrustum(Dc(), m_camera, 0, &cull, &frame);
    // Buffer 0 culls with the light's own spot frustum, unchanged and in local space, hence the
    // exact comparison. The drawn local-to-world comes back separately in frame.
    for (int i = 0; i < mFrustum::kPlaneCount; ++i)
        EXPECT_EQ(cull.planes[i].offset, light->GetProjection().m_local.planes[i].offset);
    EXPECT_EQ(frame, light->GetGeomDrawState().m_localToWorld);
    light->GetCullFrustum(Dc(), m_camera, 1, &cull, &frame);
    ExpectBox(cull, mVec3(-5.0f, -5.0f, -5.0f), mVec3(5.0f, 5.0f, 5.0f));

    // One cube target serves both parts here. Each ShadowSetup call with true is paired with one
    // with false for the same buffer and face before the next part starts and before the target is
    // freed.
    eRenderTarget* target = eRenderTargetMgr::Allocate(eRenderSurface::kSurfaceTypeCube, 64, 64, 0x80,
                                                       eRenderSurface::kFormatColor, eRenderSurface::kFormatDepth);
    ASSERT_NE(target, nullptr);
    eCamera shadow;
    EXPECT_FALSE(light->ShadowSetup(Dc(), m_camera, true, 1, 1, 0, 64, &shadow, nullptr)) << "no target";
    // The spot's apex camera, with the spot's radii for its pass.
    ASSERT_TRUE(light->ShadowSetup(Dc(), m_camera, true, 1, 0, 0, 64, &shadow, target));
    EXPECT_FLOAT_EQ(shadow.GetNear(), 1.0f);
    EXPECT_FLOAT_EQ(shadow.GetFar(), 11.0f);
    // The two components use different radii in the spot's pass: x is one over the bounding
    // radius, about 0.054, while y is the plain radius property. In the omni pass below both come
    // from the second radius, 0.2 and 5.
    EXPECT_NEAR(Dc().m_lightRadius.x, 1.0f / std::sqrt(342.0f), 1e-6f);
    EXPECT_FLOAT_EQ(Dc().m_lightRadius.y, 10.0f);
    EXPECT_TRUE(light->ShadowSetup(Dc(), m_camera, false, 1, 0, 0, 64, &shadow, target));
    // The omni part's cube face, with the second radius for its pass.
    ASSERT_TRUE(light->ShadowSetup(Dc(), m_camera, true, 1, 1, 3, 64, &shadow, target));
    EXPECT_FLOAT_EQ(shadow.GetNear(), 0.01f);
    EXPECT_FLOAT_EQ(shadow.GetFar(), 5.0f);
    EXPECT_FLOAT_EQ(Dc().m_lightRadius.x, 1.0f / 5.0f);
    EXPECT_FLOAT_EQ(Dc().m_lightRadius.y, 5.0f);
    EXPECT_TRUE(light->ShadowSetup(Dc(), m_camera, false, 1, 1, 3, 64, &shadow, target));
    eRenderTargetMgr::Free(target);

    // Buffer sizes: half the spot's bounding radius, and the second radius.
    m_spotOmniKind->m_nShadowBufferTypes[0] = m_spotOmniKind->m_nShadowBufferTypes[1] = 1;
    m_spotOmniKind->m_nShadowBufferSizes[0] = m_spotOmniKind->m_nShadowBufferSizes[1] = 512;
    PlaceCamera(40.0f);
    BeginFrame();
    // The qualified call goes straight to the base class with an explicit centre and radius, so
    // the expected size does not pass through the override under test. Half of 18.49 is about
    // 9.25.
    EXPECT_EQ(light->GetShadowBufferSize(Dc(), 0, m_camera),
              light->eLight::GetShadowBufferSize(Dc(), 0, m_camera, mVec3(0.0f, 0.0f, 0.0f),
                                                 0.5f * std::sqrt(342.0f)));
    EXPECT_EQ(light->GetShadowBufferSize(Dc(), 1, m_camera),
              light->eLight::GetShadowBufferSize(Dc(), 1, m_camera, mVec3(0.0f, 0.0f, 0.0f), 5.0f));
}

// The material pairs the two buffers' variants; a hard-shadowed omni part
// has none, which keeps the light out of the view.
TEST_F(SpotOmniLightTest, TheMaterialPairsBothBuffersVariants)
{
    struct Case
    {
        int types[2];
        bool soft[2];
        int slot; // -1: no material
    };
    // A soft flag counts towards the material only when that buffer has a type: the last row has
    // both flags set but no types and gets the unshadowed slot 13. The first row fails on its omni
    // part, type 1 without the flag, although its spot part is soft.
    const Case cases[] = {{{2, 1}, {true, false}, -1},
                          {{1, 0}, {false, true}, 14},
                          {{1, 0}, {true, false}, 17},
                          {{0, 2}, {false, true}, 16},
                          {{0, 0}, {true, true}, 13}};
    // One light serves all rows while the kind is edited beneath it, so the light has to ask its
    // template at each query and not keep the types and flags from when it was made.
    auto light = MakeLight(5.0f, m_spotOmniKind);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.types[0] << c.types[1] << c.soft[0] << c.soft[1]);
        for (int b = 0; b < 2; ++b)
        {
            m_spotOmniKind->m_nShadowBufferTypes[b] = c.types[b];
            m_spotOmniKind->m_bSoftShadows[b] = c.soft[b];
        }
        BeginFrame();
        // Without this check an empty slot would compare equal to a null material and the row
        // would pass for the wrong reason.
        ASSERT_TRUE(c.slot < 0 || SlotMaterial(c.slot));
        EXPECT_EQ(light->GetMaterial(Dc(), m_camera), c.slot < 0 ? nullptr : SlotMaterial(c.slot));
        EXPECT_EQ(light->IsValid(Dc(), m_camera), c.slot >= 0);
        for (int b = 0; b < 2; ++b)
        {
            EXPECT_EQ(light->IsSoftShadow(b), c.soft[b]);
            // Starts as true so that the check below proves the call writes false. The renderer
            // follows the soft flag alone, even for a buffer of type 0.
            bool flag = true;
            EXPECT_EQ(light->GetSubCullInfo(Dc(), m_camera, b, &flag).Get(),
                      c.soft[b] ? m_softRenderer : m_shadowRenderer);
            EXPECT_FALSE(flag);
        }
    }
}

TEST_F(SpotOmniLightTest, DrawSetupHandsOverBothParts)
{
    auto light = MakeLight(5.0f, m_spotOmniKind);
    BeginFrame();
    light->DrawSetup(Dc(), m_camera);
    // Here x is one over the radius property, 1 / 10, and not one over the bounding radius as in
    // the spot's shadow pass.
    EXPECT_FLOAT_EQ(Dc().m_lightRadius.x, 0.1f);
    EXPECT_FLOAT_EQ(Dc().m_lightRadius2.x, 0.2f);
    // The second colour is the first times the second colour scale of 0.5, and w is scaled along
    // with the rest.
    EXPECT_FLOAT_EQ(Dc().m_lightColor2.x, 0.5f * Dc().m_lightColor.x);
    EXPECT_FLOAT_EQ(Dc().m_lightColor2.w, 0.5f * Dc().m_lightColor.w);
    EXPECT_FLOAT_EQ(Dc().m_lightAngle.x, std::cos(45.0f * 3.14159265f / 180.0f));
    EXPECT_NEAR(Dc().m_lightNearPlane.Distance(mVec3(0.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
}

// The sphere is tried first against view frusta, the frustum first against
// portals; either is enough.
TEST_F(SpotOmniLightTest, EitherPartClipsViewsAndPortals)
{
    auto light = MakeLight(5.0f, m_spotOmniKind);
    mFrustum sphereOnly;
    // The first two SetOrtho arguments are the Y range. Y from -3 to -2 lies behind the spot's
    // start at 0 but within 5 of the light; 8 to 9 below is the reverse, past the sphere but short
    // of the spot's end at 10.
    sphereOnly.SetOrtho(-3.0f, -2.0f, -1.0f, 1.0f, 1.0f, -1.0f); // behind the spot, within the sphere
    mFrustum spotOnly;
    spotOnly.SetOrtho(8.0f, 9.0f, -1.0f, 1.0f, 1.0f, -1.0f); // ahead, beyond the sphere
    mFrustum neither;
    neither.SetOrtho(-9.0f, -8.0f, -1.0f, 1.0f, 1.0f, -1.0f);
    EXPECT_TRUE(light->ClipFrustum(sphereOnly, 0x40));
    EXPECT_TRUE(light->ClipFrustum(spotOnly, 0x40));
    EXPECT_FALSE(light->ClipFrustum(neither, 0x40));

    const SquarePortalAt ahead(8.0f);
    const SquarePortalAt behind(-3.0f);
    const SquarePortalAt far(-8.0f);
    EXPECT_TRUE(light->ClipPortal(&ahead));
    EXPECT_TRUE(light->ClipPortal(&behind));
    EXPECT_FALSE(light->ClipPortal(&far));
    // The portal at 8 passed a moment ago, so the refusal comes from the lost kind alone and not
    // from the geometry.
    light->SetTemplatePointer(nullptr);
    EXPECT_FALSE(light->ClipPortal(&ahead));
}
} // namespace light_pass
