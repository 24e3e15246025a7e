// Lights through a view: whether they take part, their record and shadow
// sub-culls, the shadow type and size of a buffer, shadow maps drawn into
// cached targets, and the light pass (scissor rectangle, quads, volumes).
#include "engine/geom/eLight.h"

#include "engine/geom/eSpotOmniLight.h"
#include "engine/geom/eSpotOmniLightTemplate.h"
#include "engine/material/eInstanceTexture.h"
#include "engine/platform/wii/eVertChunk.h"
#include "tests/engine/geom/LightPassFixture.h"
#include "tests/engine/render/RenderPools.h"
#include "sdk/gx/GXHost.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <utility>

namespace light_pass
{
// The size table with a configured size of 512 (the light's radius is 2).
TEST_F(LightPassTest, TheBufferSizeHalvesForEveryDoublingOfTheDistance)
{
    m_kind->m_nShadowBufferType = 1;
    struct Case
    {
        const char* name;
        float distance; // from the light's centre
        int configured;
        float radius;
        int size;
    };
    const Case cases[] = {
        {"inside the sphere", 1.0f, 512, 2.0f, 512}, {"d = 3r", 8.0f, 512, 2.0f, 256},
        {"d = 8r", 18.0f, 512, 2.0f, 64},           {"d = 100r", 202.0f, 512, 2.0f, 32},
        {"never below 32", 18.0f, 16, 2.0f, 32},     {"radius 0", 18.0f, 512, 0.0f, 512},
        {"no configured size", 18.0f, 0, 2.0f, 32},  {"a negative one", 18.0f, -8, 2.0f, 32},
        {"far away", 1e18f, 512, 2.0f, 32},          {"d / r beyond any float", 1e18f, 512, 1e-30f, 512},
        {"a distance beyond any float", 1e38f, 512, 2.0f, 512},
    };
    BeginFrame();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_kind->m_nShadowBufferSize = c.configured;
        m_light->GetGeomDrawState().m_worldVisVolume.radius = c.radius;
        PlaceCamera(c.distance);
        EXPECT_EQ(m_light->GetShadowBufferSize(Dc(), 0, m_camera), c.size);
    }
    EXPECT_EQ(m_light->GetShadowBufferSize(Dc(), 4, m_camera), 0) << "no fifth buffer";

    // A changed size drops the cached map; outside the main views a valid
    // map keeps its size.
    m_kind->m_nShadowBufferSize = 512;
    m_light->GetGeomDrawState().m_worldVisVolume.radius = 2.0f;
    PlaceCamera(8.0f);
    ASSERT_EQ(m_light->GetShadowBufferSize(Dc(), 0, m_camera), 256);
    eRenderTargetCacheHandle& entry = m_light->GetShadowCacheEntry(0);
    ASSERT_TRUE(eRenderTargetCache::Allocate(&entry, eRenderSurface::kSurfaceTypeCube, 256, 256, 0x82,
                                             eRenderSurface::kFormatColor, eRenderSurface::kFormatDepth));
    eCamera shadowView = m_camera;
    shadowView.SetCullType(0x10);
    PlaceCamera(18.0f);
    shadowView.SetCameraToWorld(m_camera.GetCameraToWorld(), true, false);
    EXPECT_EQ(m_light->GetShadowBufferSize(Dc(), 0, shadowView), 256) << "kept";
    EXPECT_TRUE(eRenderTargetCache::IsValid(&entry));
    EXPECT_EQ(m_light->GetShadowBufferSize(Dc(), 0, m_camera), 64);
    EXPECT_FALSE(eRenderTargetCache::IsValid(&entry)) << "the new size drops the map";
    EXPECT_EQ(m_light->GetShadowBufferSizeUsed(0), 64);
}

TEST_F(LightPassTest, TakingPartIsDecidedInOrder)
{
    const auto mode = [](LightPassTest& t, int lightMode) {
        eLightProperties p;
        p.m_fRadius = 2.0f;
        p.m_nLightMode = lightMode;
        t.m_light->SetProperties(p);
    };
    const auto activate = [](LightPassTest& t, bool on) {
        t.m_light->Activate(on, cTimeValue());
        t.m_light->Update(cTimeValue(), cTimeValue());
        t.m_light->CopyUpdateToDrawState();
    };
    eMaterial* const omni = SlotMaterial(0);
    struct Case
    {
        const char* name;
        std::function<void(LightPassTest&)> change;
        std::function<void(LightPassTest&)> undo;
        bool valid;
    };
    const Case cases[] = {
        {"as set up", [](LightPassTest&) {}, [](LightPassTest&) {}, true},
        {"dynamic lights off",
         [](LightPassTest& t) { eDrawContext::s_nDefaultRenderFlags = t.m_savedFlags & ~eLight::kRenderDynamicLights; },
         [](LightPassTest& t) { eDrawContext::s_nDefaultRenderFlags = t.m_savedFlags; }, false},
        {"a dynamic shadow view", [](LightPassTest& t) { t.m_view.m_camera.SetCullType(0x8); },
         [](LightPassTest&) {}, false},
        {"a cached shadow view", [](LightPassTest& t) { t.m_view.m_camera.SetCullType(0x11); },
         [](LightPassTest&) {}, false},
        {"preview-only without preview", [&](LightPassTest& t) { mode(t, eLight::kModePreviewOnly); },
         [&](LightPassTest& t) { mode(t, 0); }, false},
        {"preview-only with preview",
         [&](LightPassTest& t) {
             mode(t, eLight::kModePreviewOnly);
             t.Dc().SetPreviewBakedLighting(true);
         },
         [&](LightPassTest& t) {
             mode(t, 0);
             t.Dc().SetPreviewBakedLighting(false);
         },
         true},
        {"no kind template", [](LightPassTest& t) { t.m_light->SetTemplatePointer(nullptr); },
         [](LightPassTest& t) { t.m_light->SetTemplatePointer(t.m_kind); }, false},
        {"a material without a live template", [omni](LightPassTest&) { omni->m_template.Empty(); },
         [omni](LightPassTest& t) { omni->m_template = t.m_template; }, false},
        {"no omni material", [](LightPassTest& t) { t.m_renderer->m_lightSet = t.m_maskOnlySet; },
         [](LightPassTest& t) { t.m_renderer->m_lightSet = t.m_lightSet; }, false},
        {"intensity 0", [&](LightPassTest& t) { activate(t, false); }, [&](LightPassTest& t) { activate(t, true); },
         false},
        {"no mask material", [](LightPassTest& t) { t.m_renderer->m_lightSet = t.m_noMaskSet; },
         [](LightPassTest& t) { t.m_renderer->m_lightSet = t.m_lightSet; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BeginFrame();
        c.change(*this);
        Dc().SetDefaults();
        EXPECT_EQ(m_light->IsValid(Dc(), m_view.m_camera), c.valid);
        Cull(*m_light, ++m_cullId);
        EXPECT_EQ(Records(), c.valid ? 1 : 0);
        c.undo(*this);
    }
}

TEST_F(LightPassTest, ALightFilesOneRecordPerCullAndItsShadowSubCulls)
{
    m_kind->m_nShadowBufferType = 1;
    BeginFrame();
    Cull(*m_light, 7);
    Cull(*m_light, 7);
    ASSERT_EQ(Records(), 1) << "culled twice with one id";
    const eDrawContext::eInfo& record = *m_group->m_pInfos;
    EXPECT_EQ(record.m_pMaterial, SlotMaterial(eRendererLightSet::kMask));
    EXPECT_EQ(record.m_nSubCulls[0], 0);
    EXPECT_EQ(record.m_nSubCulls[1], -1);
    ASSERT_EQ(Dc().GetNumSubCulls(), 1);
    EXPECT_EQ(Dc().GetSubCull(0).m_nCullType, eLight::kCullCachedShadow);
    EXPECT_EQ(Dc().GetSubCull(0).m_nSubCullFlags, 0x40);
    EXPECT_FLOAT_EQ(record.m_fDepth, 10.0f) << "sorted by distance";

    // A view without dynamic shadows: a missing cached map still gets its
    // pass, a dynamic one none.
    struct Case
    {
        int type;
        bool soft;
        int subCulls;
        uint32_t cullType;
    };
    const Case cases[] = {{1, false, 1, 0x10}, {2, false, 0, 0}, {2, true, 0, 0}, {0, false, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        m_kind->m_nShadowBufferType = c.type;
        m_kind->m_bSoftShadow = c.soft;
        BeginFrame();
        m_view.m_camera.SetCullType(eLight::kCullNoDynamicShadows);
        Cull(*m_light, ++m_cullId);
        EXPECT_EQ(Records(), 1);
        ASSERT_EQ(Dc().GetNumSubCulls(), c.subCulls);
        if (c.subCulls)
        {
            EXPECT_EQ(Dc().GetSubCull(0).m_nCullType, c.cullType);
        }
    }
    m_kind->m_nShadowBufferType = 2;
    m_kind->m_bSoftShadow = true;
    BeginFrame();
    Cull(*m_light, ++m_cullId);
    ASSERT_EQ(Dc().GetNumSubCulls(), 1);
    EXPECT_EQ(Dc().GetSubCull(0).m_nCullType, eLight::kCullDynamicShadow | eLight::kCullSoftShadow);
}

// Type 1: the six faces are drawn in the first frame and not again until
// the light moves.
TEST_F(LightPassTest, ACachedCubeMapIsDrawnOnceUntilTheLightMoves)
{
    m_kind->m_nShadowBufferType = 1;
    Mark();
    Frame(*m_light);
    EXPECT_EQ(m_light->faces, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(eRenderTargetCache::IsValid(&m_light->GetShadowCacheEntry(0)));
    const int drawn = LightDraws();
    EXPECT_GT(drawn, 0) << "drawn in the same frame";
    EXPECT_EQ(Dc().GetShadowTexture(0), m_light->GetShadowCacheEntry(0).m_pTarget);

    m_light->faces.clear();
    Mark();
    Frame(*m_light);
    EXPECT_TRUE(m_light->faces.empty());
    EXPECT_EQ(LightDraws(), drawn);

    mOCS moved = mOCS::Identity();
    moved.position = mVec3(0.5f, 0.0f, 0.0f);
    m_light->SetLocalToWorld(moved);
    m_light->UpdateLocalToWorld();
    m_light->CopyUpdateToDrawState();
    EXPECT_FALSE(eRenderTargetCache::IsValid(&m_light->GetShadowCacheEntry(0)));
    Frame(*m_light);
    EXPECT_EQ(m_light->faces.size(), 6u);
}

// A dynamic map is drawn every frame and dropped after it; shrunk to an
// eighth or less of its configured size it is kept as a cached one.
TEST_F(LightPassTest, ADynamicMapShrunkFarEnoughIsKeptAsACachedOne)
{
    m_kind->m_nShadowBufferType = 2;
    Frame(*m_light);
    Frame(*m_light);
    EXPECT_EQ(m_light->faces.size(), 12u) << "every frame";
    EXPECT_FALSE(eRenderTargetCache::IsValid(&m_light->GetShadowCacheEntry(0))) << "one frame only";

    PlaceCamera(18.0f); // 64 of 512
    m_light->faces.clear();
    BeginFrame();
    EXPECT_EQ(m_light->GetShadowType(Dc(), 0, m_camera), 1);
    Frame(*m_light);
    Frame(*m_light);
    EXPECT_EQ(m_light->faces.size(), 6u) << "drawn once, then reused";
    EXPECT_TRUE(eRenderTargetCache::IsValid(&m_light->GetShadowCacheEntry(0)));
}

TEST_F(LightPassTest, ALightWhoseMapCannotBeMadeIsSkippedForTheFrame)
{
    m_kind->m_nShadowBufferType = 1;
    eRenderSurface::s_bHostSurfaces = false; // nothing can be allocated
    Mark();
    Frame(*m_light);
    EXPECT_TRUE(m_light->faces.empty());
    EXPECT_EQ(Quads(), 0);

    // A full sub-cull table: no pass, no light.
    eRenderSurface::s_bHostSurfaces = true;
    BeginFrame();
    while (Dc().AddSubCull(nullptr, 0, 0, 0) >= 0)
    {
    }
    Cull(*m_light, ++m_cullId);
    ASSERT_EQ(Records(), 1);
    EXPECT_EQ(m_group->m_pInfos->m_nSubCulls[0], -1);
    Mark();
    DrawView();
    EXPECT_EQ(Quads(), 0);

    Frame(*m_light);
    EXPECT_EQ(m_light->faces.size(), 6u) << "the next frame with room draws it";
}

TEST_F(LightPassTest, ASoftMapWithoutItsBlurTargetEmptiesTheEntry)
{
    m_kind->m_nShadowBufferType = 1;
    m_kind->m_bSoftShadow = true;
    eTexture* blur = m_lights->New<eInstanceTexture>();
    eRendererConfig::Get()->m_shadowTextures[0] = blur;
    // Leave room for the cached map only.
    std::vector<eRenderTarget*> fillers;
    while (FreeTargets() > 1)
        fillers.push_back(eRenderTargetMgr::Allocate(eRenderSurface::kSurfaceType2D, 0, 0, 0,
                                                     eRenderSurface::kFormatNone, eRenderSurface::kFormatNone));
    BeginFrame();
    ASSERT_EQ(m_light->GetShadowBufferSize(Dc(), 0, m_view.m_camera), 128);
    eDrawContext::eInfoGroup group;
    group.m_pGeom = m_light.get();
    group.m_pCamera = &m_view.m_camera;
    group.m_nExclusionMask = 0 | (1 << 8);
    eLight::DrawShadowMap(Dc(), &group);
    EXPECT_TRUE(m_light->faces.empty());
    EXPECT_FALSE(eRenderTargetCache::IsValid(&m_light->GetShadowCacheEntry(0)));
    EXPECT_EQ(m_light->GetShadowBufferSizeUsed(0), 0) << "chosen again";
    Mark();
    Frame(*m_light);
    EXPECT_EQ(Quads(), 0) << "no map, no light";
    for (eRenderTarget* t : fillers)
        eRenderTargetMgr::Free(t);
    eRendererConfig::Get()->m_shadowTextures[0].Empty();
}

// The scissor rectangle against glm's projection of the same corners.
TEST_F(LightPassTest, TheScissorIsTheProjectedFrustumClippedToTheCurrentScissor)
{
    BeginFrame();
    const eViewport full(0, 0, 640, 480);
    Dc().SetScissor(&full, true);
    mFrustum local;
    local.SetOrtho(-1.0f, 1.0f, -1.5f, 0.5f, 2.0f, -0.5f);
    mOCS at = mOCS::Identity();
    at.position = mVec3(0.5f, 0.0f, 0.25f);
    mFrustum world;
    world.Xform(local, at);

    glm::mat4 proj(1.0f);
    const mMatrix4& m = m_camera.GetWorldToProjection();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            proj[r][c] = m[r][c]; // glm's columns are our rows
    mVec3 corners[8];
    world.GetCorners(corners);
    float x0 = FLT_MAX, x1 = -FLT_MAX, y0 = FLT_MAX, y1 = -FLT_MAX;
    for (const mVec3& c : corners)
    {
        const glm::vec3 w = glm::project(glm::vec3(c.x, c.y, c.z), glm::mat4(1.0f), proj, glm::vec4(0, 0, 640, 480));
        x0 = std::min(x0, w.x);
        x1 = std::max(x1, w.x);
        y0 = std::min(y0, 480.0f - w.y);
        y1 = std::max(y1, 480.0f - w.y);
    }
    eViewport rect;
    eLight::ComputeScissor(Dc(), m_camera, world, &rect);
    EXPECT_EQ(rect.m_x, static_cast<int>(x0));
    EXPECT_EQ(rect.m_y, static_cast<int>(y0));
    EXPECT_EQ(rect.m_x + rect.m_w, static_cast<int>(x1));
    EXPECT_EQ(rect.m_y + rect.m_h, static_cast<int>(y1));
    EXPECT_GT(rect.m_w, 10);
    EXPECT_GT(rect.m_h, 10);

    const eViewport narrow(300, 200, 20, 30);
    Dc().SetScissor(&narrow, true);
    eLight::ComputeScissor(Dc(), m_camera, world, &rect);
    EXPECT_EQ(rect, narrow) << "clipped to the current scissor";

    // A corner behind the camera, or a huge frustum: the current scissor.
    local.SetOrtho(-20.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f);
    world.Xform(local, mOCS::Identity());
    eLight::ComputeScissor(Dc(), m_camera, world, &rect);
    EXPECT_EQ(rect, narrow);
    Dc().SetScissor(&full, true);
    local.SetOrtho(-1e30f, 1e30f, -1e30f, 1e30f, 1e30f, -1e30f);
    world.Xform(local, mOCS::Identity());
    eLight::ComputeScissor(Dc(), m_camera, world, &rect);
    EXPECT_EQ(rect, full);
    // Coordinates beyond any integer saturate instead of wrapping.
    local.SetOrtho(9.0f, 10.0f, -1e30f, 1e30f, 1.0f, -1.0f);
    at.position = mVec3(0.0f, -9.9999f, 0.0f);
    world.Xform(local, at);
    eLight::ComputeScissor(Dc(), m_camera, world, &rect);
    EXPECT_EQ(rect.m_x, 0);
    EXPECT_EQ(rect.m_w, 640);
}

// The material's own quad is cut to the volumes (this console draws it as
// them); every extra material that resolves draws one quad.
TEST_F(LightPassTest, EveryExtraLayerOfTheMaterialDrawsOneQuad)
{
    eMaterial* material = SlotMaterial(0);
    eMaterial* extra = ConfigMaterial(cGUID(0x11A7F004, 1));
    material->m_layerMaterials.SetSize(3, cHandleT<eMaterial>());
    material->m_layerMaterials[0] = extra;
    material->m_layerMaterials[1] = cHandleT<eMaterial>(); // unresolved: skipped
    material->m_layerMaterials[2] = extra;
    Mark();
    Frame(*m_light);
    EXPECT_EQ(Quads(), 2);

    // Full-screen lights cover the view; without them the quad is the
    // light's rectangle.
    material->m_layerMaterials.SetSize(1, cHandleT<eMaterial>());
    material->m_layerMaterials[0] = extra;
    Mark();
    Frame(*m_light);
    const auto quadCorners = [this] {
        std::pair<float, float> lo{FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX};
        for (const GXCall& c : Since(true))
            if (c.id == kGXCallDraw && c.U(0) == GX_QUADS)
                for (int i = 0; i < 4; ++i)
                {
                    GXVertex v{};
                    if (!c.ReadVertex(i, &v))
                        continue;
                    lo = {std::min(lo.first, v.pos[0]), std::min(lo.second, v.pos[2])};
                    hi = {std::max(hi.first, v.pos[0]), std::max(hi.second, v.pos[2])};
                }
        return std::make_pair(lo, hi);
    };
    auto [lo, hi] = quadCorners();
    EXPECT_GT(lo.first, 0.0f);
    EXPECT_LT(hi.first, 640.0f);
    PlaceCamera(1.0f); // inside the volume: a corner behind the camera
    const eViewport full(0, 0, 640, 480);
    BeginFrame();
    Dc().SetScissor(&full, true);
    Cull(*m_light, ++m_cullId);
    Mark();
    DrawView();
    std::tie(lo, hi) = quadCorners();
    EXPECT_EQ(lo.first, 0.0f);
    EXPECT_EQ(lo.second, 0.0f);
    EXPECT_EQ(hi.first, 640.0f);
    EXPECT_EQ(hi.second, 480.0f);
}

// The volume's positions are not held by this console's chunks: the mask
// pass draws nothing (every triangle has no area). The quad drawn as the
// volume is its triangles, each shell's twice (far faces, then near ones).
TEST_F(LightPassTest, AVolumeAddsNoTriangleWithArea)
{
    Mark();
    Frame(*m_light);
    int flat = 0, shells = 0;
    for (const GXCall& c : Since(true))
    {
        if (c.id != kGXCallDraw || c.U(0) != GX_TRIANGLES)
            continue;
        ASSERT_EQ(c.U(2), static_cast<uint32_t>(eLight::kSphereIndices));
        int zero = 0;
        for (uint32_t i = 0; i < c.U(2); ++i)
        {
            GXVertex v{};
            ASSERT_TRUE(c.ReadVertex(static_cast<int>(i), &v));
            zero += v.pos[0] == 0.0f && v.pos[1] == 0.0f && v.pos[2] == 0.0f;
        }
        if (zero == static_cast<int>(c.U(2)))
            ++flat;
        else
        {
            EXPECT_EQ(zero, 0);
            ++shells;
        }
    }
    EXPECT_EQ(flat, 1) << "one volume";
    EXPECT_GT(shells, 0);
    EXPECT_EQ(shells % 2, 0);
}

// The shared unit volumes are closed surfaces turned outwards: every edge
// is walked once each way, and each triangle faces away from the inside.
TEST(LightVolumes, TheUnitVolumesAreClosedAndFaceOutwards)
{
    struct Volume
    {
        const char* name;
        const mVec3* verts;
        int numVerts;
        const uint16_t* indices;
        int numIndices;
        mVec3 inside;
        float radius;
    };
    mFrustum frustum;
    frustum.SetFOV(60.0f, 40.0f, 1.0f, 5.0f);
    mVec3 corners[8];
    frustum.GetCorners(corners);
    const Volume volumes[] = {
        {"sphere", eLight::s_sphereStencilVerts, 92, eLight::s_sphereStencilIndices, 540, mVec3(0, 0, 0), 1.0f},
        {"hemisphere", eLight::s_hemiSphereStencilVerts, 61, eLight::s_hemiSphereStencilIndices, 354,
         mVec3(0, 0.25f, 0), 1.0f},
        {"frustum", corners, 8, eLight::s_frustumStencilIndices, 36, mVec3(0, 3.0f, 0), 0.0f},
    };
    for (const Volume& v : volumes)
    {
        SCOPED_TRACE(v.name);
        std::map<std::pair<int, int>, int> edges;
        for (int k = 0; k < v.numIndices; k += 3)
        {
            const uint16_t* t = &v.indices[k];
            for (int e = 0; e < 3; ++e)
            {
                ASSERT_LT(t[e], v.numVerts);
                ++edges[{t[e], t[(e + 1) % 3]}];
            }
            mVec3 ab, ac, n, centroid;
            ab.Sub(v.verts[t[1]], v.verts[t[0]]);
            ac.Sub(v.verts[t[2]], v.verts[t[0]]);
            n.Cross(ab, ac);
            centroid.AddScaled(v.verts[t[0]], 1.0f / 3, v.verts[t[1]], 1.0f / 3, v.verts[t[2]], 1.0f / 3);
            centroid.Sub(v.inside);
            EXPECT_GT(n.Dot(centroid), 0.0f) << "triangle " << k / 3;
        }
        for (const auto& [edge, count] : edges)
        {
            EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
            EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
        }
        if (v.radius > 0.0f)
            for (int i = 0; i < v.numVerts; ++i)
            {
                EXPECT_NEAR(v.verts[i].Length(), v.radius, 1e-5f) << i;
                EXPECT_GE(v.verts[i].y, v.inside.y == 0.0f ? -1.0f : 0.0f) << i;
            }
    }
}

// The light pass rasterised: each quad lands on the light's rectangle on
// screen, whatever the view's camera and wherever the light stands (the
// quad's corners are screen pixels, drawn through the screen camera's
// projection with the identity frame); the material's own quad, cut to the
// volume, lands on what lies inside the light's reach.
class LightQuadRasterTest : public LightPassTest
{
protected:
    void SetUp() override
    {
        GXHostReset();
        GXHostSetRasterize(true);
        LightPassTest::SetUp();
        GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
        m_savedPixelFmt = eVideoPlatform::s_pixelFmt;
        eVideoPlatform::s_pixelFmt = GX_PF_RGB8_Z24;
        GXSetViewport(0, 0, 640, 480, 0, 1);
        GXSetScissor(0, 0, 640, 480);
    }
    void TearDown() override
    {
        eVideoPlatform::s_pixelFmt = m_savedPixelFmt;
        LightPassTest::TearDown();
    }

    // A wall across the view at this y, black or in this colour, written
    // with its depth.
    void DrawWall(float y, eColor colour = eColor(0xFF000000u))
    {
        Dc().ApplyCamera(m_view.m_camera);
        eVideoPlatform::SetLocalToWorld(mOCS::Identity(), mVec3(1.0f, 1.0f, 1.0f));
        eVideoPlatform::ForgetAppliedTextures();
        eVideoPlatform::SetTextures(Dc(), nullptr, nullptr);
        eVideoPlatform::EnableLighting(false);
        eVideoPlatform::SetMaterialColor(colour);
        eVideoPlatform::SetAmbientColorVC(eColor(0u));
        eVideoPlatform::SetZMode(true, true, GX_ALWAYS);
        eVideoPlatform::SetAlphaBlendEnable(false);
        eVideoPlatform::SetCullMode(GX_CULL_NONE, true);
        eVertChunk wall;
        ASSERT_TRUE(wall.Begin(eVertChunk::kQuads, 1, 4, eVertChunk::kPosition, 0));
        for (const auto& [x, z] : {std::pair{-50.0f, -50.0f}, {50.0f, -50.0f}, {50.0f, 50.0f}, {-50.0f, 50.0f}})
            wall.AddPosition(mVec3(x, y, z));
        wall.End();
        wall.Draw(Dc());
    }

    uint8_t m_savedPixelFmt = 0;

    // Pixels of the rectangle (end exclusive) that are not black.
    static int Lit(int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                GXColor c{};
                GXHostPeekEfb(uint32_t(x), uint32_t(y), &c, nullptr);
                n += (c.r | c.g | c.b) != 0;
            }
        return n;
    }
};

TEST_F(LightQuadRasterTest, AnExtraLayersQuadCoversTheLightsRectangleAndNothingElse)
{
    // Nothing is drawn before the light: its own quad, cut to its volume,
    // finds nothing in its reach.
    eMaterial* material = SlotMaterial(0);
    material->m_layerMaterials.SetSize(1, cHandleT<eMaterial>());
    material->m_layerMaterials[0] = ConfigMaterial(cGUID(0x11A7F004, 1));
    // Off the view's axis, so that the light's own frame is not the
    // identity.
    mOCS at = mOCS::Identity();
    at.position = mVec3(0.75f, 2.0f, 0.5f);
    m_light->ApplyLocalToWorld(at);
    m_light->UpdateLocalToWorld();
    m_light->CopyUpdateToDrawState();
    ASSERT_EQ(m_light->GetGeomDrawState().m_localToWorld.position.x, 0.75f);
    PlaceCamera(10.0f);
    const eViewport full(0, 0, 640, 480);
    BeginFrame();
    Dc().SetScissor(&full, true);
    mFrustum local;
    m_light->GetLocalFrustum(Dc(), &local, m_view.m_camera);
    mFrustum world;
    world.Xform(local, m_light->GetGeomDrawState().m_localToWorld);
    eViewport rect;
    eLight::ComputeScissor(Dc(), m_view.m_camera, world, &rect);
    ASSERT_GT(rect.m_w, 20);
    ASSERT_LT(rect.m_w, 600);
    ASSERT_GT(rect.m_x + rect.m_w / 2, 330) << "right of the middle";
    Cull(*m_light, ++m_cullId);
    DrawView();
    Execute();
    // Inside, two pixels off its edges: all lit; beyond two pixels around
    // it: nothing.
    const int x0 = rect.m_x, y0 = rect.m_y, x1 = rect.m_x + rect.m_w, y1 = rect.m_y + rect.m_h;
    EXPECT_EQ(Lit(x0 + 2, y0 + 2, x1 - 2, y1 - 2), (rect.m_w - 4) * (rect.m_h - 4));
    EXPECT_EQ(Lit(0, 0, 640, std::max(0, y0 - 2)), 0);
    EXPECT_EQ(Lit(0, std::min(480, y1 + 2), 640, 480), 0);
    EXPECT_EQ(Lit(0, 0, std::max(0, x0 - 2), 480), 0);
    EXPECT_EQ(Lit(std::min(640, x1 + 2), 0, 640, 480), 0);
    EXPECT_EQ(GXHostGetStats().unsupported, 0u);
}
// A black wall across the view: through the light's middle, the light adds
// most where the wall meets the view's axis and less out to its reach,
// evenly both ways, and nothing beyond; a wall in front of its reach or
// behind it gets nothing. Across the middle row the light's colour steps
// down, never up.
TEST_F(LightQuadRasterTest, TheQuadAddsToWhatLiesInTheLightsReachFallingOff)
{
    struct Case
    {
        const char* what;
        float wallY; // the light stands at the origin, radius 2
        bool lit;
    };
    const Case cases[] = {
        {"through the middle", 0.0f, true},
        {"in front of the reach", -2.5f, false},
        {"behind the reach", 2.5f, false},
    };
    const auto red = [](int x, int y) {
        GXColor c{};
        GXHostPeekEfb(uint32_t(x), uint32_t(y), &c, nullptr);
        return int(c.r);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlaceCamera(10.0f);
        const eViewport full(0, 0, 640, 480);
        BeginFrame();
        Dc().SetScissor(&full, true);
        DrawWall(c.wallY);
        Cull(*m_light, ++m_cullId);
        DrawView();
        Execute();
        int lit = 0;
        for (int y = 0; y < 480; y += 4)
            for (int x = 0; x < 640; x += 4)
                lit += red(x, y) != 0;
        if (!c.lit)
        {
            EXPECT_EQ(lit, 0);
            continue;
        }
        EXPECT_GT(red(320, 240), 128) << "the middle";
        int reach = 0;
        for (int x = 320; x < 639; ++x)
        {
            EXPECT_LE(red(x + 1, 240), red(x, 240)) << "at " << x;
            EXPECT_LE(red(639 - x - 1, 240), red(639 - x, 240)) << "at " << 639 - x;
            reach = red(x, 240) != 0 ? x - 320 : reach;
        }
        EXPECT_GT(reach, 20);
        EXPECT_LT(reach, 120) << "2 m at 10 m";
        EXPECT_NE(red(320 - reach / 2, 240), 0) << "the other way";
        EXPECT_EQ(red(320 - reach - reach / 4, 240), 0) << "the other way";
        EXPECT_NE(red(320 + reach / 2, 240 + reach / 2), 0) << "inside the reach off the row";
        EXPECT_EQ(GXHostGetStats().unsupported, 0u);
    }
}

// A spot-omni light is one light of two parts, drawn once over both its
// volumes: the spot part lights the frustum with the light's colour and
// falloff, the omni part the sphere with the colour times the second
// colour scale and the second falloff. Where the volumes overlap a surface
// gets each part once. The light stands at the origin facing +X, its
// parts' reaches 4 and 1.5, on a grey wall through its middle: left of it
// only the sphere reaches, far right only the frustum, between them both.
// The light set's material has no console record of its own: white. So the
// spot part adds the light's colour (128, 64, 32) times its falloff and the
// omni part half of it times its own; each is full out to its falloff's
// share of its reach and falls evenly to nothing there, the surface within
// a shell's share of that where the light falls off (eight shells).
TEST_F(LightQuadRasterTest, WhereASpotOmniLightsVolumesOverlapEachPartAddsItsLightOnce)
{
    constexpr int kGrey = 40;
    constexpr float kSpot[3] = {128.0f, 64.0f, 32.0f};
    constexpr float kSecondRadius = 1.5f;
    struct Point
    {
        const char* what;
        float x, z; // on the wall
        bool inSpot;
    };
    const Point points[] = {
        {"both parts", 0.5f, 0.0f, true},        {"the omni part only", -0.75f, 0.0f, false},
        {"the spot part only", 3.0f, 0.0f, true}, {"behind the light", -3.0f, 0.0f, false},
        {"beside the spot", 3.0f, 4.6f, false},   {"beyond the spot", 5.0f, 0.0f, false},
    };
    struct Case
    {
        const char* what;
        float secondFalloff;
    };
    const Case cases[] = {{"full to the edge", 1.0f}, {"falling off from the middle", 0.0f}};
    auto* kind = m_lights->New<eSpotOmniLightTemplate>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        eSpotOmniLight light;
        light.SetTemplatePointer(kind);
        eLightProperties p;
        p.m_color = eColor(0xFF804020u);
        p.m_fSpotWidth = 2.0f;
        p.m_fSpotHeight = 2.0f;
        p.m_fSpotAngle = 90.0f;
        p.m_fRadius = 4.0f;
        p.m_fFalloff = 1.0f;
        p.m_fSecondRadius = kSecondRadius;
        p.m_fSecondFalloff = c.secondFalloff;
        p.m_fSecondColorScale = 0.5f;
        light.SetProperties(p);
        light.ApplyLocalToWorld(mOCS(mVec3(0.0f, 0.0f, 0.0f),
                                     mBasis(mVec3(0.0f, -1.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, 1.0f))));
        light.UpdateLocalToWorld();
        light.CopyUpdateToDrawState();

        PlaceCamera(10.0f);
        const eViewport full(0, 0, 640, 480);
        BeginFrame();
        Dc().SetScissor(&full, true);
        DrawWall(0.0f, eColor(0xFF000000u | kGrey << 16 | kGrey << 8 | kGrey));
        Cull(light, ++m_cullId);
        DrawView();
        Execute();
        EXPECT_EQ(GXHostGetStats().unsupported, 0u);

        // The omni part's share of its light at a distance d: full out to
        // the falloff's share of the radius r, nothing at r.
        const float m = std::min(kSecondRadius * c.secondFalloff - kSecondRadius, -1e-5f);
        for (const Point& at : points)
        {
            SCOPED_TRACE(at.what);
            const float d = std::hypot(at.x, at.z);
            const float omni = std::clamp((d - kSecondRadius) / m, 0.0f, 1.0f);
            mVec3 screen;
            ASSERT_TRUE(m_view.m_camera.XformWorldToScreen(mVec3(at.x, 0.0f, at.z), &screen, 640, 480));
            const int px = static_cast<int>(screen.x + 320.0f);
            const int py = static_cast<int>(480.0f - (screen.y + 240.0f));
            ASSERT_TRUE(px >= 0 && px < 640 && py >= 0 && py < 480) << px << ", " << py;
            GXColor got{};
            GXHostPeekEfb(uint32_t(px), uint32_t(py), &got, nullptr);
            const int channels[3] = {got.r, got.g, got.b};
            for (int ch = 0; ch < 3; ++ch)
            {
                const float want = kGrey + (at.inSpot ? kSpot[ch] : 0.0f) + 0.5f * kSpot[ch] * omni;
                const float slack = c.secondFalloff < 1.0f ? 0.5f * kSpot[ch] / 8.0f + 2.0f : 0.5f;
                EXPECT_NEAR(channels[ch], want, slack) << "channel " << ch << " at pixel " << px << ", " << py;
            }
        }
    }
}
} // namespace light_pass
