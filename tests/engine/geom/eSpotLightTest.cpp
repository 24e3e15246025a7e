// The spot light and its kind template: the template's block versions, the
// perspective and parallel frusta (against a GLM reference), frusta of
// degenerate angles and sizes, the material, the values handed to the draw
// context with the apex camera's projections, the shadow set-up and the
// clipping against frusta and portals.
#include "engine/geom/eSpotLight.h"

#include "engine/geom/eSpotLightTemplate.h"
#include "engine/material/eInstanceTexture.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/geom/LightPassFixture.h"
#include "tests/engine/geom/SpotReference.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class SpotLightTemplateTest : public ObjectFileFixture
{
protected:
    cDynamicMemPool m_pool{"spot light test", 64 * 1024, 0};
};

TEST_F(SpotLightTemplateTest, TheBlockVersionsReadTheirFields)
{
    struct Case
    {
        uint32_t version;
        bool read;
        bool fields; // the stored fields were taken
    };
    // Versions up to 8 keep the defaults; 9-11 carry a dropped word after
    // the size and 10 two more after the flag; 13 and 0 are refused.
    const Case cases[] = {{1, true, false},  {8, true, false},  {9, true, true},  {10, true, true},
                          {11, true, true},  {12, true, true},  {13, false, false}, {0, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SceneFiles::SpotLightTemplate stored;
        stored.version = c.version;
        stored.base.base.name = "Beam";
        stored.shadow = {2, 5, 256, 0xDEADBEEF, 0.5f, 0.75f};
        stored.ortho = 3; // any non-zero byte
        stored.droppedWords = {0xAAAAAAAA, 0xBBBBBBBB};
        ObjectFileWriter w;
        SceneFiles::SpotLightTemplateBlock(w, stored);
        w.U32(0x5AFE0000);
        auto file = Open(w);
        eSpotLightTemplate kind;
        EXPECT_EQ(kind.Read(*file, &m_pool), c.read);
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u) << "stopped at the block's end";
        EXPECT_EQ(kind.m_nShadowBufferType, c.fields ? 2 : 0);
        EXPECT_EQ(kind.m_nShadowBufferSize, c.fields ? 256 : 128);
        EXPECT_EQ(kind.m_bSoftShadow, c.fields);
        EXPECT_EQ(kind.m_fShadowBias1, c.fields ? 0.5f : -0.001f);
        EXPECT_EQ(kind.m_fShadowBias2, c.fields ? 0.75f : 0.4f);
        EXPECT_EQ(kind.m_bOrthographic, c.fields);
        EXPECT_EQ(kind.m_defaultAttenuationTexture.Get(), nullptr);
    }

    // A block that ends inside the texture fails and keeps the fields.
    ObjectFileWriter w;
    w.BeginBlock(12);
    SceneFiles::LightTypeTemplateBlock(w, SceneFiles::LightTypeTemplate{});
    w.S32(1).U8(1).S32(64).F32(0.5f).F32(0.5f);
    w.EndBlock();
    auto file = Open(w);
    eSpotLightTemplate kind;
    EXPECT_FALSE(kind.Read(*file, &m_pool));
    EXPECT_EQ(kind.m_nShadowBufferType, 0);
    EXPECT_EQ(kind.m_nShadowBufferSize, 128);
}

TEST_F(SpotLightTemplateTest, TheTemplateAnswersForEveryBufferAndCopiesItsFields)
{
    eSpotLightTemplate kind;
    kind.m_nShadowBufferType = 1;
    kind.m_nShadowBufferSize = 64;
    kind.m_bSoftShadow = true;
    kind.m_bOrthographic = true;
    kind.m_fShadowBias1 = 0.25f;
    EXPECT_EQ(kind.GetInstanceType(), eSpotLight::Type());
    EXPECT_EQ(kind.GetShadowBufferType(3), 1);
    EXPECT_EQ(kind.GetShadowBufferSize(2), 64);
    EXPECT_TRUE(kind.IsShadowBufferSoft(9));

    eSpotLightTemplate copy;
    copy.AssignCopy(&kind);
    EXPECT_EQ(copy.m_nShadowBufferType, 1);
    EXPECT_EQ(copy.m_nShadowBufferSize, 64);
    EXPECT_TRUE(copy.m_bSoftShadow);
    EXPECT_TRUE(copy.m_bOrthographic);
    EXPECT_EQ(copy.m_fShadowBias1, 0.25f);
}
} // namespace

namespace light_pass
{
class SpotLightTest : public LightPassTest
{
public:
    void SetUp() override
    {
        LightPassTest::SetUp();
        m_spotKind = m_lights->New<eSpotLightTemplate>();
    }

    // A spot light of the kind at the origin looking along +Y (drawn).
    std::unique_ptr<eSpotLight> MakeSpot(float width, float height, float angle, float radius,
                                         eLightTypeTemplate* kind)
    {
        auto light = std::make_unique<eSpotLight>();
        light->SetTemplatePointer(kind);
        eLightProperties p;
        p.m_fSpotWidth = width;
        p.m_fSpotHeight = height;
        p.m_fSpotAngle = angle;
        p.m_fRadius = radius;
        light->SetProperties(p);
        light->CopyUpdateToDrawState();
        return light;
    }

    eSpotLightTemplate* m_spotKind = nullptr;
};

TEST_F(SpotLightTest, TheFrustaOpenFromTheSpotToTheRadius)
{
    struct Case
    {
        bool ortho;
        float width, height, angle;
        float nearDist, farDist, bounding, hfov, vfov;
        int material; // light-set slot of the hard-shadow variant
    };
    const float near60 = 2.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    const float far60 = near60 + 10.0f;
    const float t60 = std::tan(30.0f * 3.14159265f / 180.0f);
    const Case cases[] = {
        // Perspective: t = 1, near 1, far 11, sqrt(11^2 * 2 + 100).
        {false, 2.0f, 2.0f, 90.0f, 1.0f, 11.0f, std::sqrt(342.0f), 90.0f, 90.0f, 20},
        // A box: apex at the light, sqrt(1 + 1 + 100), the directional material.
        {true, 2.0f, 2.0f, 90.0f, 0.0f, 10.0f, std::sqrt(102.0f), 0.0f, 0.0f, 23},
        // Wider than high: the vertical field is the narrower.
        {false, 4.0f, 1.0f, 60.0f, near60, far60, std::sqrt(2.0f * (far60 * t60) * (far60 * t60) + 100.0f), 60.0f,
         2.0f * std::atan(0.5f / near60) * 180.0f / 3.14159265f, 20},
    };
    m_kind->m_nShadowBufferType = 1;
    m_spotKind->m_nShadowBufferType = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ortho << " " << c.width << "x" << c.height << " " << c.angle);
        m_spotKind->m_bOrthographic = c.ortho;
        auto light = MakeSpot(c.width, c.height, c.angle, 10.0f, m_spotKind);
        const eSpotProjection& p = light->GetProjection();
        EXPECT_NEAR(p.m_apex.y, -c.nearDist, 1e-4f);
        EXPECT_EQ(p.m_apex.x, 0.0f);
        EXPECT_NEAR(p.m_fBoundingRadius, c.bounding, 1e-3f);
        EXPECT_NEAR(light->GetLocalVisVolume().radius, c.bounding, 1e-3f);
        if (!c.ortho)
        {
            float h = 0.0f;
            float v = 0.0f;
            p.m_projection.GetFOV(&h, &v);
            EXPECT_NEAR(h, c.hfov, 1e-3f);
            EXPECT_NEAR(v, c.vfov, 1e-3f);
        }
        const spot_reference::Frustum ref =
            spot_reference::Make(c.ortho, 0.5f * c.width, 0.5f * c.height, c.nearDist, c.farDist);
        spot_reference::ExpectFrustum(p.m_projection, ref, glm::vec3(0.0f));
        // In the light's frame: from y = 0 (width x height) to y = 10.
        spot_reference::ExpectFrustum(p.m_local, ref, glm::vec3(0.0f, -c.nearDist, 0.0f));
        mVec3 corners[8];
        p.m_local.GetCorners(corners);
        EXPECT_NEAR(corners[0].y, 0.0f, 1e-4f);
        EXPECT_NEAR(corners[3].x, 0.5f * c.width, 1e-4f);
        EXPECT_NEAR(corners[3].z, 0.5f * c.height, 1e-4f);
        EXPECT_NEAR(corners[7].y, 10.0f, 1e-4f);

        mFrustum local;
        light->GetLocalFrustum(Dc(), &local, m_camera);
        spot_reference::ExpectFrustum(local, ref, glm::vec3(0.0f, -c.nearDist, 0.0f));
        BeginFrame();
        ASSERT_NE(SlotMaterial(c.material), nullptr);
        EXPECT_EQ(light->GetMaterial(Dc(), m_camera), SlotMaterial(c.material));
    }
}

// A cone of 0, 180 degrees or more (or no number) and a spot of no size
// still give finite frusta and a finite visibility sphere.
TEST_F(SpotLightTest, DegenerateAnglesAndSizesGiveFiniteFrusta)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float width, height, angle;
    };
    const Case cases[] = {{2.0f, 2.0f, 0.0f},  {2.0f, 2.0f, -30.0f}, {2.0f, 2.0f, 180.0f}, {2.0f, 2.0f, 360.0f},
                          {2.0f, 2.0f, inf},   {2.0f, 2.0f, nan},    {0.0f, 0.0f, 90.0f},  {0.0f, 0.0f, 180.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.angle);
        for (eLightTypeTemplate* kind : {static_cast<eLightTypeTemplate*>(m_spotKind),
                                         static_cast<eLightTypeTemplate*>(nullptr)})
        {
            auto light = MakeSpot(c.width, c.height, c.angle, 10.0f, kind);
            const eSpotProjection& p = light->GetProjection();
            EXPECT_TRUE(std::isfinite(p.m_fBoundingRadius));
            EXPECT_TRUE(std::isfinite(light->GetGeomDrawState().m_worldVisVolume.radius));
            EXPECT_TRUE(std::isfinite(p.m_apex.y));
            for (const mFrustum* f : {&p.m_projection, &p.m_local})
            {
                for (const mPlane& plane : f->planes)
                {
                    EXPECT_TRUE(std::isfinite(plane.nx) && std::isfinite(plane.ny) && std::isfinite(plane.nz) &&
                                std::isfinite(plane.offset));
                }
                mVec3 corners[8];
                f->GetCorners(corners);
                for (const mVec3& corner : corners)
                    EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y) && std::isfinite(corner.z));
            }
        }
    }
}

// The values a spot hands the draw context. The console's scale/offset hook
// writes nothing, and the matrix starts as the identity: the shadow
// projection is the viewer's camera-to-world times the apex camera's
// world-to-projection, as a camera at the apex has it.
TEST_F(SpotLightTest, DrawSetupHandsOverTheApexCamerasProjections)
{
    m_spotKind->m_fShadowBias1 = 0.125f;
    eInstanceTexture* fallback = m_lights->New<eInstanceTexture>();
    m_spotKind->m_defaultAttenuationTexture = fallback;
    auto light = std::make_unique<eSpotLight>();
    light->SetTemplatePointer(m_spotKind);
    eLightProperties p;
    p.m_fSpotWidth = 2.0f;
    p.m_fSpotHeight = 2.0f;
    p.m_fSpotAngle = 90.0f;
    p.m_fRadius = 10.0f;
    p.m_fFalloff = 0.5f;
    p.m_fProjectionX = 3.0f;
    p.m_fProjectionY = 5.0f;
    p.m_color = eColor(0xFF336699u);
    p.m_fIntensity = 2.0f;
    light->SetProperties(p);
    mBasis basis;
    basis.SetHPR(30.0f, -20.0f, 0.0f);
    light->SetLocalToWorld(mOCS(mVec3(4.0f, 2.0f, 3.0f), basis));
    light->UpdateLocalToWorld();
    light->CopyUpdateToDrawState();
    const mOCS& frame = light->GetGeomDrawState().m_localToWorld;

    BeginFrame();
    light->DrawSetup(Dc(), m_camera);
    EXPECT_EQ(Dc().m_lightPosition, frame.position);
    EXPECT_EQ(Dc().m_lightDir, frame.basis.forward);
    EXPECT_FLOAT_EQ(Dc().m_lightAngle.x, std::cos(45.0f * 3.14159265f / 180.0f));
    EXPECT_FLOAT_EQ(Dc().m_lightRadius.x, 0.1f) << "the radius property, not the visibility radius";
    EXPECT_FLOAT_EQ(Dc().m_lightColor.x, 2.0f * 0x33 / 255.0f);
    EXPECT_EQ(Dc().m_lightAttenuationTexture0.Get(), fallback) << "no live texture of its own";
    EXPECT_EQ(Dc().m_fShadowBiases[0], 0.125f);

    // The reference: a camera at the apex with the projection frustum.
    mOCS apex;
    apex.Xform(mOCS(mVec3(0.0f, -1.0f, 0.0f), mBasis::Identity()), frame);
    eCamera shadow;
    shadow.SetCameraToWorld(apex, true, false);
    shadow.SetFrustum(light->GetProjection().m_projection);
    mOCS viewerToWorld;
    mOCS worldToViewer;
    m_camera.GetWorldToCamera().Get(&worldToViewer);
    viewerToWorld.Inverse(worldToViewer);
    mMatrix4 expected;
    expected.Xform(mMatrix4(viewerToWorld), shadow.GetWorldToProjection());
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(Dc().m_lightShadowProjections[0][r][k], expected[r][k], 1e-4f) << r << k;

    // A point of the light's frame in front of it lands inside the apex
    // camera's clip volume, through the viewer's view space.
    mVec3 lit;
    lit.AddScaled(frame.position, frame.basis.forward, 5.0f);
    mVec3 view;
    view.XformInv(lit, viewerToWorld);
    const mMatrix4& m = Dc().m_lightShadowProjections[0];
    float clip[4];
    for (int j = 0; j < 4; ++j)
        clip[j] = view.x * m[0][j] + view.y * m[1][j] + view.z * m[2][j] + m[3][j];
    EXPECT_NEAR(clip[0] / clip[3], 0.0f, 1e-4f);
    EXPECT_NEAR(clip[1] / clip[3], 0.0f, 1e-4f);

    // The near plane passes through the light's position, facing forward.
    EXPECT_NEAR(Dc().m_lightNearPlane.Distance(frame.position), 0.0f, 1e-4f);
    EXPECT_NEAR(Dc().m_lightNearPlane.GetNormal().Dot(frame.basis.forward), 1.0f, 1e-5f);

    // The texture projection is the camera's own, with (0.5 x - 0.5) as both
    // the scale and the offset.
    mMatrix4 texture;
    mMatrix4 projector;
    eCamera::MakeTextureProjectionMatrix(&texture, &projector, m_camera.GetCameraToWorld(), apex,
                                         light->GetProjection().m_projection, false, mVec2(1.0f, 2.0f),
                                         mVec2(1.0f, 2.0f));
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(Dc().m_textureProjection[r][k], texture[r][k]);

    // A live texture of its own wins.
    eInstanceTexture* own = m_lights->New<eInstanceTexture>();
    p.m_attenuationTexture = own;
    light->SetProperties(p);
    light->DrawSetup(Dc(), m_camera);
    EXPECT_EQ(Dc().m_lightAttenuationTexture0.Get(), own);
}

TEST_F(SpotLightTest, TheShadowPassLooksFromTheApex)
{
    m_spotKind->m_nShadowBufferType = 1;
    auto light = MakeSpot(2.0f, 2.0f, 90.0f, 10.0f, m_spotKind);
    EXPECT_FALSE(light->UseCubeMapShadowBuffer(0));
    BeginFrame();
    eRenderTarget* target = eRenderTargetMgr::Allocate(eRenderSurface::kSurfaceType2D, 64, 64, 0x80,
                                                       eRenderSurface::kFormatColor, eRenderSurface::kFormatDepth);
    ASSERT_NE(target, nullptr);
    eCamera shadow;
    EXPECT_FALSE(light->ShadowSetup(Dc(), m_camera, true, 1, 0, 0, 64, &shadow, nullptr)) << "no target";
    ASSERT_TRUE(light->ShadowSetup(Dc(), m_camera, true, 1, 0, 0, 64, &shadow, target));
    EXPECT_EQ(shadow.GetViewport(), eViewport(0, 0, 64, 64));
    EXPECT_FLOAT_EQ(shadow.GetNear(), 1.0f);
    EXPECT_FLOAT_EQ(shadow.GetFar(), 11.0f);
    EXPECT_EQ(shadow.GetCameraToWorld().position, mVec3(0.0f, -1.0f, 0.0f));
    EXPECT_TRUE(light->ShadowSetup(Dc(), m_camera, false, 1, 0, 0, 64, &shadow, target));
    eRenderTargetMgr::Free(target);

    // The size follows the drawn position and half the bounding radius: at
    // 18 from the light the distance beyond 9.25 is under one such radius.
    PlaceCamera(18.0f);
    BeginFrame();
    EXPECT_EQ(light->GetShadowBufferSize(Dc(), 0, m_camera),
              light->eLight::GetShadowBufferSize(Dc(), 0, m_camera, mVec3(0.0f, 0.0f, 0.0f),
                                                 0.5f * light->GetProjection().m_fBoundingRadius));
}

// The frustum clips against view frusta by the drawn frame and against
// portals by the update frame; without a kind template a portal sees
// nothing.
TEST_F(SpotLightTest, TheFrustumClipsViewsAndPortals)
{
    auto light = MakeSpot(2.0f, 2.0f, 90.0f, 10.0f, m_spotKind);
    mFrustum ahead;
    ahead.SetOrtho(2.0f, 3.0f, -1.0f, 1.0f, 1.0f, -1.0f); // y 2-3, inside the cone
    mFrustum behind;
    behind.SetOrtho(-5.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f);
    mFrustum aside;
    aside.SetOrtho(2.0f, 3.0f, 6.0f, 7.0f, 1.0f, -1.0f); // outside the cone at y 2-3
    EXPECT_TRUE(light->ClipFrustum(ahead, 0x40));
    EXPECT_FALSE(light->ClipFrustum(behind, 0x40));
    EXPECT_FALSE(light->ClipFrustum(aside, 0x40));

    const SquarePortalAt portal(5.0f);
    EXPECT_TRUE(light->ClipPortal(&portal));
    // Turned away in the update state only: the portal is behind it now.
    mBasis back;
    back.SetHPR(180.0f, 0.0f, 0.0f);
    light->SetLocalToWorld(mOCS(mVec3(0.0f, 0.0f, 0.0f), back));
    EXPECT_FALSE(light->ClipPortal(&portal));
    EXPECT_TRUE(light->ClipFrustum(ahead, 0x40)) << "views clip by the drawn frame";
    light->SetTemplatePointer(nullptr);
    light->SetLocalToWorld(mOCS::Identity());
    EXPECT_FALSE(light->ClipPortal(&portal));
}
} // namespace light_pass
