// The surface light and its kind template: the template's block versions,
// the half cube in front of the light that views and portals are clipped
// against, its material, values and cube-face shadow set-up.
#include "engine/geom/eSurfaceLight.h"

#include "engine/geom/eSurfaceLightTemplate.h"
#include "engine/material/eInstanceTexture.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/geom/LightPassFixture.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

namespace
{
class SurfaceLightTemplateTest : public ObjectFileFixture
{
protected:
    // Passed to every Read in the version table, so the templates of all six cases share this one
    // pool.
    cDynamicMemPool m_pool{"surface light test", 64 * 1024, 0};
};

TEST_F(SurfaceLightTemplateTest, TheBlockVersionsReadTheirFields)
{
    struct Case
    {
        // The expected result of Read is kept apart from whether the shadow fields come from the
        // file, because versions 1 and 2 load successfully yet leave those fields at their
        // defaults.
        uint32_t version;
        bool read;
        bool fields;
    };
    // Versions 1 and 2 keep the defaults; 3 carries a dropped word; 5 and 0
    // are refused.
    const Case cases[] = {{1, true, false}, {2, true, false}, {3, true, true},
                          {4, true, true},  {5, false, false}, {0, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SceneFiles::SurfaceLightTemplate stored;
        stored.version = c.version;
        stored.base.base.name = "Panel";
        // Each value checked below differs from its default, for example size 256 against 128, so
        // a skipped field shows. The fourth word is the dropped one: if the reader took it for a
        // bias, the 0.5 check would fail.
        stored.shadow = {2, 1, 256, 0xDEADBEEF, 0.5f, 0.75f};
        ObjectFileWriter w;
        SceneFiles::SurfaceLightTemplateBlock(w, stored);
        // The marker follows the block directly, so reading it back proves that Read ends at the
        // block's end even when it refuses the version.
        w.U32(0x5AFE0000);
        auto file = Open(w);
        eSurfaceLightTemplate kind;
        EXPECT_EQ(kind.Read(*file, &m_pool), c.read);
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u) << "stopped at the block's end";
        EXPECT_EQ(kind.m_nShadowBufferType, c.fields ? 2 : 0);
        EXPECT_EQ(kind.m_nShadowBufferSize, c.fields ? 256 : 128);
        EXPECT_EQ(kind.m_bSoftShadow, c.fields);
        EXPECT_EQ(kind.m_fShadowBias1, c.fields ? 0.5f : -0.001f);
        EXPECT_EQ(kind.m_fShadowBias2, c.fields ? 0.75f : 0.4f);
    }

    // The copy starts from defaults, so 32 and the soft flag can only have come through
    // AssignCopy.
    eSurfaceLightTemplate kind;
    kind.m_nShadowBufferSize = 32;
    kind.m_bSoftShadow = true;
    eSurfaceLightTemplate copy;
    copy.AssignCopy(&kind);
    EXPECT_EQ(copy.GetShadowBufferSize(4), 32);
    EXPECT_TRUE(copy.IsShadowBufferSoft(1));
    EXPECT_EQ(copy.GetInstanceType(), eSurfaceLight::Type());
}
} // namespace

namespace light_pass
{
// Adds a surface light of radius 3 beside the base fixture's omni light, with its update and draw
// states in step when a test starts.
class SurfaceLightTest : public LightPassTest
{
public:
    void SetUp() override
    {
        LightPassTest::SetUp();
        m_surfaceKind = m_lights->New<eSurfaceLightTemplate>();
        m_surface = std::make_unique<eSurfaceLight>();
        m_surface->SetTemplatePointer(m_surfaceKind);
        eLightProperties p;
        p.m_fRadius = 3.0f;
        m_surface->SetProperties(p);
        // Must come last: the kind and radius are set on the light first, and this carries the
        // radius over to the draw state.
        m_surface->CopyUpdateToDrawState();
    }

    void TearDown() override
    {
        // The light points at a kind made through m_lights, so it goes before the base fixture is
        // torn down.
        m_surface.reset();
        LightPassTest::TearDown();
    }

    eSurfaceLightTemplate* m_surfaceKind = nullptr;
    std::unique_ptr<eSurfaceLight> m_surface;
};

// Only the half space in front of the light is lit: a view that lies wholly
// behind it clips the light away, where an omni light passes.
TEST_F(SurfaceLightTest, TheHalfCubeInFrontClipsViews)
{
    BeginFrame();
    mFrustum local;
    m_surface->GetLocalFrustum(Dc(), &local, m_camera);
    mVec3 corners[8];
    local.GetCorners(corners);
    // Bit 0 of the index picks the side in x, bit 1 in z and bit 2 in y. Corner 5 is therefore (3,
    // 3, -3). Only y starts at 0, which makes it the forward axis.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ(corners[i].x, (i & 1) ? 3.0f : -3.0f);
        EXPECT_FLOAT_EQ(corners[i].y, (i & 4) ? 3.0f : 0.0f);
        EXPECT_FLOAT_EQ(corners[i].z, (i & 2) ? 3.0f : -3.0f);
    }

    mFrustum behind;
    behind.SetOrtho(-2.0f, -0.5f, -1.0f, 1.0f, 1.0f, -1.0f);
    mFrustum ahead;
    ahead.SetOrtho(0.5f, 2.0f, -1.0f, 1.0f, 1.0f, -1.0f);
    EXPECT_FALSE(m_surface->ClipFrustum(behind, 0x40));
    EXPECT_TRUE(m_surface->ClipFrustum(ahead, 0x40));
    EXPECT_TRUE(m_light->ClipFrustum(behind, 0x40)) << "the omni light at the same place";
}

// Portals are clipped with the update state's size and frame, whatever the
// draw state holds; without a kind template a portal sees nothing.
TEST_F(SurfaceLightTest, PortalsSeeTheUpdateStatesHalfCube)
{
    const SquarePortalAt near(2.0f);
    const SquarePortalAt between(5.0f);
    const SquarePortalAt beyond(7.0f);
    // The half cube reaches 3 units, so the portal at 2 is inside and the one at 5 is not.
    EXPECT_TRUE(m_surface->ClipPortal(&near));
    EXPECT_FALSE(m_surface->ClipPortal(&between));

    m_surface->SetScale(2.0f, eGeom::kFlagScaleAxes); // size 6; the draw state keeps 3
    EXPECT_TRUE(m_surface->ClipPortal(&between));
    EXPECT_FALSE(m_surface->ClipPortal(&beyond));
    EXPECT_FLOAT_EQ(m_surface->GetGeomDrawState().m_worldVisVolume.radius, 3.0f);

    // This portal passed at the smaller size, so only the missing kind can account for the
    // refusal.
    m_surface->SetTemplatePointer(nullptr);
    EXPECT_FALSE(m_surface->ClipPortal(&near));
}

TEST_F(SurfaceLightTest, ItLightsAsTheOmniLightAlongItsForwardAxis)
{
    m_surfaceKind->m_nShadowBufferType = 1;
    m_surfaceKind->m_bSoftShadow = true;
    m_surfaceKind->m_fShadowBias2 = 0.875f;
    mBasis basis;
    basis.SetHPR(90.0f, 0.0f, 0.0f);
    m_surface->SetLocalToWorld(mOCS(mVec3(1.0f, 2.0f, 3.0f), basis));
    m_surface->UpdateLocalToWorld();
    // DrawSetup is checked against the draw state, so the new frame has to be resolved and then
    // copied before drawing.
    m_surface->CopyUpdateToDrawState();
    BeginFrame();
    // Rules out a match between two null materials in the next check.
    ASSERT_NE(SlotMaterial(7 + 2), nullptr);
    EXPECT_EQ(m_surface->GetMaterial(Dc(), m_camera), SlotMaterial(7 + 2));
    m_surface->DrawSetup(Dc(), m_camera);
    EXPECT_EQ(Dc().m_lightDir, m_surface->GetGeomDrawState().m_localToWorld.basis.forward);
    EXPECT_EQ(Dc().m_lightPosition, mVec3(1.0f, 2.0f, 3.0f));
    // The context holds the reciprocal of the radius, here 1/3.
    EXPECT_FLOAT_EQ(Dc().m_lightRadius.x, 1.0f / 3.0f);
    EXPECT_EQ(Dc().m_fShadowBiases[1], 0.875f);

    EXPECT_TRUE(m_surface->UseCubeMapShadowBuffer(0));
    eRenderTarget* target = eRenderTargetMgr::Allocate(eRenderSurface::kSurfaceTypeCube, 64, 64, 0x80,
                                                       eRenderSurface::kFormatColor, eRenderSurface::kFormatDepth);
    ASSERT_NE(target, nullptr);
    eCamera shadow;
    ASSERT_TRUE(m_surface->ShadowSetup(Dc(), m_camera, true, 1, 0, 4, 64, &shadow, target));
    // The shadow camera sits at the light and sees no further than its radius.
    EXPECT_FLOAT_EQ(shadow.GetFar(), 3.0f);
    EXPECT_EQ(shadow.GetCameraToWorld().position, mVec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(m_surface->ShadowSetup(Dc(), m_camera, false, 1, 0, 4, 64, &shadow, target));
    eRenderTargetMgr::Free(target);

    // A live attenuation texture picks the attenuated material.
    eLightProperties p;
    // These properties start from defaults, so the radius is given again. No copy to the draw
    // state follows, yet the new texture already moves the material from slot 9 to slot 12.
    p.m_fRadius = 3.0f;
    p.m_attenuationTexture = m_lights->New<eInstanceTexture>();
    m_surface->SetProperties(p);
    EXPECT_EQ(m_surface->GetMaterial(Dc(), m_camera), SlotMaterial(10 + 2));
}
} // namespace light_pass
