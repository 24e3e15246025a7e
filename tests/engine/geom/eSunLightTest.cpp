// The sun light and its kind template: the template's block versions and
// its split list, the light's queries, the split fitting and texel
// snapping, the split values handed to the draw context and the volume it
// draws.
#include "engine/geom/eSunLight.h"

#include "engine/geom/eSunLightTemplate.h"
#include "engine/material/eInstanceTexture.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/world/eBspTree.h"
#include "engine/world/eRoom.h"
#include "engine/world/eRoomGeom.h"
#include "math/mBasis.h"
#include "math/mFrustum.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/geom/LightPassFixture.h"
#include "tests/engine/geom/TestLight.h"
#include "tests/engine/render/RegisteredObjects.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/engine/world/LevelFixture.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
class SunLightTemplateTest : public ObjectFileFixture
{
protected:
    cDynamicMemPool m_pool{"sun light test", 64 * 1024, 0};
    RegisteredObjects m_objects{&m_pool};
};

TEST_F(SunLightTemplateTest, TheBlockVersionsReadTheirFields)
{
    eInstanceTexture* texture = m_objects.New<eInstanceTexture>(cGUID(0x5E11, 7));
    struct Case
    {
        uint32_t version;
        int32_t count;
        std::vector<float> stored;
        bool read;
        std::vector<float> splits;
        bool texture;
    };
    // Up to 4 the defaults stay; 5-7 carry a dropped word; the texture from
    // 6 on; a count of 0 or less reads nothing; more than four splits, or a
    // count the block cannot hold, is refused.
    const Case cases[] = {
        {4, 2, {10.0f, 30.0f}, true, {}, false},
        {5, 2, {10.0f, 30.0f}, true, {10.0f, 30.0f}, false},
        {6, 2, {10.0f, 30.0f}, true, {10.0f, 30.0f}, true},
        {7, 1, {25.0f}, true, {25.0f}, true},
        {8, 4, {1.0f, 2.0f, 3.0f, 4.0f}, true, {1.0f, 2.0f, 3.0f, 4.0f}, true},
        {8, -3, {}, true, {}, true},
        {8, 0, {}, true, {}, true},
        {8, 5, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, false, {}, false},
        {8, 0x40000000, {1.0f}, false, {}, false},
        {9, 1, {1.0f}, false, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.count);
        SceneFiles::SunLightTemplate stored;
        stored.version = c.version;
        stored.shadowType = 1;
        stored.soft = 3;
        stored.shadowSize = 256;
        stored.droppedWord = 0xDEADBEEF;
        stored.bias1 = 0.25f;
        stored.bias2 = 0.75f;
        stored.splitCount = c.count;
        stored.splits = c.stored;
        stored.fadeDivisor = 8.0f;
        stored.pullBack = 100.0f;
        ObjectFileWriter w;
        SceneFiles::SunLightTemplateBlock(w, stored);
        w.U32(0x5AFE0000);
        auto file = Open(w);
        eSunLightTemplate kind;
        kind.m_attenuationTexture = texture; // a stored null handle clears it
        EXPECT_EQ(kind.Read(*file, &m_pool), c.read);
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u) << "stopped at the block's end";
        const bool fields = c.read && c.version >= 5;
        EXPECT_EQ(kind.m_nShadowBufferType, fields ? 1 : 0);
        EXPECT_EQ(kind.m_bSoftShadow, fields);
        EXPECT_EQ(kind.m_nShadowBufferSize, fields ? 256 : 128);
        EXPECT_EQ(kind.m_fShadowBias1, fields ? 0.25f : -0.001f);
        EXPECT_EQ(kind.m_fShadowBias2, fields ? 0.75f : 0.4f);
        EXPECT_EQ(kind.m_fSplitFadeDivisor, fields ? 8.0f : 16.0f);
        EXPECT_EQ(kind.m_fShadowPullBack, fields ? 100.0f : 512.0f);
        ASSERT_EQ(kind.m_splitDistances.GetSize(), static_cast<int>(c.splits.size()));
        for (int i = 0; i < kind.m_splitDistances.GetSize(); ++i)
            EXPECT_EQ(kind.m_splitDistances[i], c.splits[static_cast<size_t>(i)]);
        EXPECT_EQ(kind.m_attenuationTexture.Get(), c.texture ? nullptr : texture);
    }
}

// The placed sun's own block (version 1) holds the light's block; another
// version of either is refused and passed over whole. The block seeds
// fuzz_lights (selector 9).
TEST_F(SunLightTemplateTest, TheLightsBlockHoldsTheBaseLightsBlock)
{
    const std::array<float, 12> moved{4, 5, 6, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::pair<uint32_t, uint32_t> versions[] = {{1, 2}, {1, 1}, {2, 2}, {1, 3}};
    for (const std::pair<uint32_t, uint32_t>& version : versions)
    {
        const uint32_t outer = version.first;
        const uint32_t inner = version.second;
        SCOPED_TRACE(std::to_string(outer) + "/" + std::to_string(inner));
        const auto body = [&](ObjectFileWriter& w) {
            SceneFiles::Light stored;
            stored.version = inner;
            stored.frame = moved;
            w.BeginBlock(outer);
            SceneFiles::LightBlock(w, stored);
            w.EndBlock();
        };
        ObjectFileWriter w;
        body(w);
        w.U32(0x5AFE0000);
        auto file = Open(w);
        eSunLight sun;
        const bool read = outer == 1 && inner <= 2;
        EXPECT_EQ(sun.Read(*file, &m_pool), read);
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u);
        if (read && inner == 2)
        {
            const mVec3 at = sun.GetLocalToWorld().position;
            EXPECT_EQ(at.x, 4.0f);
            EXPECT_EQ(at.y, 5.0f);
            EXPECT_EQ(at.z, 6.0f);
            if (!FuzzCorpusRoot().empty())
                CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_lights" / "sun_light_v1", SelectorSeed(9, body));
        }
    }
}

TEST_F(SunLightTemplateTest, TheTemplateAnswersForEveryBufferCopiesAndVisitsItsTexture)
{
    eSunLightTemplate kind;
    kind.m_nShadowBufferType = 0;
    kind.m_nShadowBufferSize = 64;
    kind.m_bSoftShadow = true;
    kind.m_splitDistances.SetSize(3, 5.0f);
    kind.m_splitDistances[2] = 50.0f;
    kind.m_fShadowPullBack = 9.0f;
    kind.m_attenuationTexture = m_objects.New<eInstanceTexture>(cGUID(0x5E11, 8));
    EXPECT_EQ(kind.GetInstanceType(), eSunLight::Type());
    for (int stored : {0, 1})
    {
        kind.m_nShadowBufferType = stored;
        EXPECT_EQ(kind.GetShadowBufferType(2), 2) << "drawn every frame whatever is stored";
    }
    EXPECT_EQ(kind.GetShadowBufferSize(3), 64);
    EXPECT_TRUE(kind.IsShadowBufferSoft(1));

    eSunLightTemplate copy;
    copy.AssignCopy(&kind);
    ASSERT_EQ(copy.m_splitDistances.GetSize(), 3);
    EXPECT_EQ(copy.m_splitDistances[2], 50.0f);
    EXPECT_NE(copy.m_splitDistances.GetData(), kind.m_splitDistances.GetData()) << "an array of its own";
    EXPECT_EQ(copy.m_fShadowPullBack, 9.0f);
    EXPECT_EQ(copy.m_attenuationTexture.Get(), kind.m_attenuationTexture.Get());
    TestLightKind other;
    copy.AssignCopy(&other); // another kind: nothing
    EXPECT_EQ(copy.m_splitDistances.GetSize(), 3);

    // A texture the mark already covers is reported to the callback with
    // the template as the referrer.
    const unsigned mark = 0x00040000;
    auto* attenuation = static_cast<cObject*>(kind.m_attenuationTexture.Get());
    attenuation->AddFlags(mark);
    std::vector<cBase*> reported;
    kind.VisitReferences(
        mark, nullptr,
        [](cBase* from, cBase* target, void* user) {
            if (from && from->IsA(eSunLightTemplate::Type()))
                static_cast<std::vector<cBase*>*>(user)->push_back(target);
        },
        &reported, 0);
    EXPECT_EQ(reported, std::vector<cBase*>{attenuation});
}

// The fitted centre lies on the view axis, as far from the near face's
// first corner as from the far face's, and the radius covers every corner
// with one on it.
TEST(SunLightFit, TheCentreIsOnTheAxisAndTheRadiusCoversTheSlice)
{
    std::mt19937 random(82);
    std::uniform_real_distribution<float> fov(20.0f, 120.0f);
    std::uniform_real_distribution<float> depth(0.1f, 400.0f);
    for (int trial = 0; trial < 200; ++trial)
    {
        mFrustum view;
        view.SetFOV(fov(random), fov(random), 0.1f, 1000.0f);
        float n = depth(random);
        float f = depth(random);
        if (f < n)
            std::swap(n, f);
        f += 0.5f;
        SCOPED_TRACE(testing::Message() << n << " " << f);
        mVec3 centre;
        float r = -1.0f;
        eSunLight::FitSplit(view, n, f, &centre, &r);
        EXPECT_EQ(centre.x, 0.0f);
        EXPECT_EQ(centre.z, 0.0f);
        mFrustum slice = view;
        slice.planes[mFrustum::kNear].offset = n;
        slice.planes[mFrustum::kFar].offset = -f;
        mVec3 corners[8];
        slice.GetCorners(corners);
        float largest = 0.0f;
        for (const mVec3& corner : corners)
        {
            mVec3 d;
            d.Sub(corner, centre);
            EXPECT_LE(d.Length(), r * (1.0f + 1e-4f));
            largest = std::max(largest, d.Length());
        }
        EXPECT_NEAR(largest, r, r * 1e-4f) << "one corner lies on the sphere";
        mVec3 d0, d4;
        d0.Sub(corners[0], centre);
        d4.Sub(corners[4], centre);
        EXPECT_NEAR(d0.Length(), d4.Length(), r * 1e-4f);
    }

    // A split whose far distance does not exceed its near one: the
    // mid-point, and finite values that still cover the corners.
    mFrustum view;
    view.SetFOV(90.0f, 60.0f, 0.1f, 1000.0f);
    for (float f : {5.0f, 3.0f})
    {
        mVec3 centre;
        float r = -1.0f;
        eSunLight::FitSplit(view, 5.0f, f, &centre, &r);
        EXPECT_TRUE(std::isfinite(centre.y) && std::isfinite(r));
        EXPECT_FLOAT_EQ(centre.y, (5.0f + f) * 0.5f);
        EXPECT_GT(r, 0.0f);
    }
}

TEST(SunLightFit, EyesSnapTowardZeroToWholeTexels)
{
    const mBasis basis = mBasis::Identity();
    struct Case
    {
        float texel;
        mVec3 eye;
        mVec3 snapped;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1.0f, {-2.5f, 2.5f, 0.75f}, {-2.0f, 2.0f, 0.0f}},
        {0.5f, {1.2f, -1.2f, 3.0f}, {1.0f, -1.0f, 3.0f}},
        {inf, {12.0f, -7.0f, 3.0f}, {0.0f, 0.0f, 0.0f}},     // size 0: the eye at the origin
        {0.0f, {1.25f, -7.5f, 3.0f}, {1.25f, -7.5f, 3.0f}},  // radius 0: not snapped
        {NAN, {1.25f, -7.5f, 3.0f}, {1.25f, -7.5f, 3.0f}},   // both 0: not snapped
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.texel);
        const mVec3 snapped = eSunLight::SnapToTexels(basis, c.eye, c.texel);
        EXPECT_FLOAT_EQ(snapped.x, c.snapped.x);
        EXPECT_FLOAT_EQ(snapped.y, c.snapped.y);
        EXPECT_FLOAT_EQ(snapped.z, c.snapped.z);
    }
    // Two eyes in one texel interval on one side of zero snap together;
    // along a turned basis the snapped eye moves less than a texel per row.
    mBasis turned;
    turned.SetDir(mVec3(0.6f, 0.0f, -0.8f));
    const mVec3 a = eSunLight::SnapToTexels(turned, mVec3(3.1f, 4.0f, -2.0f), 0.25f);
    const mVec3 b = eSunLight::SnapToTexels(turned, mVec3(3.11f, 4.01f, -2.0f), 0.25f);
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
}
} // namespace

namespace light_pass
{
// The point p (w = 1) times the matrix.
inline mVec4 RowTimes(const mVec3& p, const mMatrix4& m)
{
    mVec4 out;
    out.x = p.x * m.row[0].x + p.y * m.row[1].x + p.z * m.row[2].x + m.row[3].x;
    out.y = p.x * m.row[0].y + p.y * m.row[1].y + p.z * m.row[2].y + m.row[3].y;
    out.z = p.x * m.row[0].z + p.y * m.row[1].z + p.z * m.row[2].z + m.row[3].z;
    out.w = p.x * m.row[0].w + p.y * m.row[1].w + p.z * m.row[2].w + m.row[3].w;
    return out;
}

// A view with a sun: the camera's sun (kind 2, heading 30, pitch -60) and a
// sun light of a template with the splits (10, 30).
class SunLightTest : public LightPassTest
{
public:
    void SetUp() override
    {
        LightPassTest::SetUp();
        m_sunKind = m_lights->New<eSunLightTemplate>();
        m_sunKind->m_splitDistances.SetSize(2, 0.0f);
        m_sunKind->m_splitDistances[0] = 10.0f;
        m_sunKind->m_splitDistances[1] = 30.0f;
        m_sunKind->m_nShadowBufferSize = 256;
        m_sun = std::make_unique<eSunLight>();
        m_sun->SetTemplatePointer(m_sunKind);
        m_sun->Reset(&m_pool, true);
        m_camera.SetSun(eEnvironment::eSunType(2), 1.5f, 30.0f, -60.0f, eColor(0xFF804020u));
        BeginFrame();
    }
    void TearDown() override
    {
        m_sun.reset();
        LightPassTest::TearDown();
    }

    eSunLightTemplate* m_sunKind = nullptr;
    std::unique_ptr<eSunLight> m_sun;
};

TEST_F(SunLightTest, ASunLightStartsOnItsLayerAndResetsItsSphereWithOrWithoutProperties)
{
    eSunLight fresh;
    EXPECT_EQ(fresh.GetMaterialLayer(), eSunLight::kSunMaterialLayer);
    fresh.Reset(&m_pool, false);
    EXPECT_EQ(fresh.GetLocalVisVolume().radius, -1.0f) << "no kind template: no volume";
    fresh.SetTemplatePointer(m_sunKind);
    fresh.Reset(&m_pool, false);
    EXPECT_EQ(fresh.GetLocalVisVolume().radius, eSunLight::kVisRadius);
    EXPECT_EQ(fresh.GetCullFlags(), 0u) << "no properties without the flag";
    EXPECT_FALSE(fresh.ClipPortal(nullptr));
    EXPECT_TRUE(fresh.AddRoomGeom(0));
    EXPECT_FALSE(fresh.UseCubeMapShadowBuffer(0));
}

TEST_F(SunLightTest, TheSplitListFollowsTheTemplateOrThePreview)
{
    EXPECT_EQ(m_sun->GetSplitDistanceCount(Dc()), 2);
    EXPECT_EQ(m_sun->GetNumShadowBuffers(Dc()), 2);
    EXPECT_EQ(m_sun->GetShadowBufferSize(Dc(), 1, m_camera), 256);
    mFrustum local;
    m_sun->GetLocalFrustum(Dc(), &local, m_camera);
    EXPECT_EQ(local.planes[mFrustum::kFar].offset, -30.0f);
    EXPECT_EQ(local.planes[mFrustum::kNear].offset, m_camera.GetNear());

    m_sunKind->m_nShadowBufferSize = 2048;
    m_sunKind->m_splitDistances.SetSize(3, 50.0f);
    EXPECT_EQ(m_sunKind->GetNumShadowBuffers(Dc()), 3);
    Dc().SetPreviewBakedLighting(true);
    EXPECT_EQ(m_sunKind->GetNumShadowBuffers(Dc()), 4);
    EXPECT_EQ(m_sun->GetSplitDistanceCount(Dc()), 4);
    EXPECT_EQ(m_sun->GetSplitDistance(Dc(), 1), 48.0f);
    EXPECT_EQ(m_sun->GetSplitDistance(Dc(), 2), 112.0f);
    EXPECT_EQ(m_sun->GetShadowBufferSize(Dc(), 0, m_camera), 512);
    m_sun->GetLocalFrustum(Dc(), &local, m_camera);
    EXPECT_EQ(local.planes[mFrustum::kFar].offset, -240.0f);
}

TEST_F(SunLightTest, NeedsCullingAsksForASunAndSplits)
{
    struct Case
    {
        int kind;
        float intensity;
        int splits;
        bool needs;
    };
    const Case cases[] = {{2, 0.0f, 1, false}, {2, 0.001f, 1, true}, {0, 1.0f, 1, false}, {1, 1.0f, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.intensity << " " << c.splits);
        m_sunKind->m_splitDistances.SetSize(c.splits, 20.0f);
        m_camera.SetSun(eEnvironment::eSunType(c.kind), c.intensity, 0.0f, -45.0f, eColor(0xFFFFFFFFu));
        EXPECT_EQ(m_sun->NeedsCulling(Dc(), m_camera), c.needs);
    }
}

// Split 0 runs from the camera's near distance to 10, split 1 from 10 to
// 30; each shadow camera looks along the sun, pulled back from the slice's
// centre, with its eye on whole texels.
TEST_F(SunLightTest, EachSplitGetsAShadowCameraFittedAroundItsSlice)
{
    mVec3 sun;
    sun.SetHP(30.0f, -60.0f);
    const float nears[] = {m_camera.GetNear(), 10.0f};
    const float fars[] = {10.0f, 30.0f};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        mVec3 centre;
        float r = 0.0f;
        eSunLight::FitSplit(m_camera.GetFrustum(), nears[i], fars[i], &centre, &r);
        mFrustum fitted;
        mOCS frame = mOCS::Identity();
        m_sun->GetCullFrustum(Dc(), m_camera, i, &fitted, &frame);
        float n, f, left, right, top, bottom;
        fitted.GetOrtho(&n, &f, &left, &right, &top, &bottom);
        EXPECT_NEAR(n, eSunLight::kShadowNear, 1e-6f);
        EXPECT_NEAR(f, r + 512.0f, 1e-3f);
        EXPECT_NEAR(right, r, 1e-4f);
        EXPECT_NEAR(left, -r, 1e-4f);
        EXPECT_NEAR(frame.basis.forward.Dot(sun), 1.0f, 1e-5f);
        mVec3 world;
        world.Xform(centre, m_camera.GetCameraToWorld());
        mVec3 eye;
        eye.AddScaled(world, sun, -512.0f);
        const float texel = 2.0f * r / 256.0f;
        for (const mVec3* row : {&frame.basis.right, &frame.basis.forward, &frame.basis.up})
        {
            const float e = row->Dot(frame.position);
            EXPECT_NEAR(e / texel, std::round(e / texel), 1e-2f) << "on a whole texel";
            EXPECT_LT(std::fabs(row->Dot(eye) - e), texel * 1.01f) << "less than a texel from the pulled-back eye";
        }
    }

    // Moving the camera within the split changes neither the radius nor the
    // texel size.
    mFrustum before, after;
    mOCS frame = mOCS::Identity();
    m_sun->GetCullFrustum(Dc(), m_camera, 1, &before, &frame);
    PlaceCamera(10.37f);
    m_sun->GetCullFrustum(Dc(), m_camera, 1, &after, &frame);
    for (int p = 0; p < mFrustum::kPlaneCount; ++p)
        EXPECT_EQ(before.planes[p].offset, after.planes[p].offset);
}

TEST_F(SunLightTest, DrawSetupHandsOverTheSunAndEverySplit)
{
    m_sun->DrawSetup(Dc(), m_camera);
    mVec3 sun;
    sun.SetHP(30.0f, -60.0f);
    EXPECT_EQ(Dc().m_lightDir.x, sun.x);
    EXPECT_EQ(Dc().m_lightDir.y, sun.y);
    EXPECT_EQ(Dc().m_lightDir.z, sun.z);
    const float scale = 1.5f * m_sun->GetDrawIntensity();
    EXPECT_FLOAT_EQ(Dc().m_lightColor.w, scale);
    EXPECT_FLOAT_EQ(Dc().m_lightColor.x, scale * (128.0f / 255.0f));
    EXPECT_EQ(Dc().m_fCSMDistances[0], 10.0f);
    EXPECT_EQ(Dc().m_fCSMDistances[1], 30.0f);
    EXPECT_EQ(Dc().m_fCSMDistances[2], 0.0f);
    EXPECT_EQ(Dc().m_texelSize.x, 1.0f / 256.0f);

    // Each split's projection carries a point of the view into its shadow
    // camera's projection: the view's own eye (origin of view space) lands
    // where the shadow camera's world-to-projection puts the camera's
    // position.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        mFrustum fitted;
        mOCS frame = mOCS::Identity();
        m_sun->GetCullFrustum(Dc(), m_camera, i, &fitted, &frame);
        eCamera shadow;
        shadow.SetCameraToWorld(frame, true, false);
        shadow.SetFrustum(fitted);
        const mVec3& p = m_camera.GetCameraToWorld().position;
        const mVec4 expected = RowTimes(p, shadow.GetWorldToProjection());
        const mVec4 got = RowTimes(mVec3(0.0f, 0.0f, 0.0f), Dc().m_lightShadowProjections[i]);
        EXPECT_NEAR(got.x, expected.x, 1e-3f);
        EXPECT_NEAR(got.y, expected.y, 1e-3f);
        EXPECT_NEAR(got.z, expected.z, 1e-3f);
        EXPECT_NEAR(got.w, expected.w, 1e-3f);
    }
}

} // namespace light_pass

namespace light_pass
{
// A room's hull geom draws the hull's triangles, positions in index order,
// in white, placed by the geom's frame; a room without a hull draws nothing.
TEST_F(SunLightTest, ARoomHullGeomDrawsItsHullTriangles)
{
    const mVec3 vertices[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    const unsigned short indices[] = {0, 1, 2, 3, 2, 1, 2}; // a trailing index makes no triangle
    eBspTree hull;
    hull.SetHullData(4, vertices, 7, indices, 0);
    eRoom room;
    eRoomGeom geom;
    geom.m_pRoom = &room;
    eDrawContext::eInfo info{};
    const eDrawContext::eState state(Dc(), &m_camera, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);

    Mark();
    geom.Draw(Dc(), m_camera, info, state);
    EXPECT_EQ(Count(Since(true), kGXCallDraw), 0) << "no hull";

    room.m_pHull = &hull;
    Mark();
    geom.Draw(Dc(), m_camera, info, state);
    room.m_pHull = nullptr;
    const std::vector<GXCall> calls = Since(true);
    ASSERT_EQ(Count(calls, kGXCallDraw), 1);
    const GXCall* draw = Last(calls, kGXCallDraw);
    EXPECT_EQ(draw->U(0), GX_TRIANGLES);
    ASSERT_EQ(draw->U(2), 6u);
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        GXVertex v{};
        ASSERT_TRUE(draw->ReadVertex(i, &v));
        const mVec3& expected = vertices[indices[i]];
        EXPECT_EQ(v.pos[0], expected.x);
        EXPECT_EQ(v.pos[1], expected.y);
        EXPECT_EQ(v.pos[2], expected.z);
        EXPECT_EQ(v.color[0].r, 255);
        EXPECT_EQ(v.color[0].a, 255);
    }
}
} // namespace light_pass

namespace light_pass
{
// A sun light that notes the splits its shadow set-up begins and where it
// put the shadow camera.
class CountingSunLight : public eSunLight
{
public:
    bool ShadowSetup(eDrawContext& dc, const eCamera& camera, bool begin, int pass, int buffer, int face, int size,
                     eCamera* shadowCamera, eRenderTarget* target) const override
    {
        const bool ok = eSunLight::ShadowSetup(dc, camera, begin, pass, buffer, face, size, shadowCamera, target);
        if (begin && ok && shadowCamera)
        {
            splits.push_back(buffer);
            eyes.push_back(shadowCamera->GetCameraToWorld().position);
        }
        return ok;
    }
    mutable std::vector<int> splits;
    mutable std::vector<mVec3> eyes;
};

// A frame of the sun: culled into the view, one shadow map per split drawn
// from the split's shadow camera, then its light drawn over the view.
TEST_F(SunLightTest, AFrameDrawsAShadowMapPerSplitAndLightsTheView)
{
    m_sun->CopyUpdateToDrawState();
    BeginFrame();
    ASSERT_NE(m_sun->GetMaterial(Dc(), m_camera), nullptr);
    ASSERT_NE(m_sun->GetMaskMaterial(Dc()), nullptr);
    EXPECT_TRUE(m_sun->IsValid(Dc(), m_camera));

    CountingSunLight sun;
    sun.SetTemplatePointer(m_sunKind);
    sun.Reset(&m_pool, true);
    Mark();
    Frame(sun);
    ASSERT_EQ(sun.splits, (std::vector<int>{0, 1}));
    for (int i = 0; i < 2; ++i)
    {
        mFrustum fitted;
        mOCS frame = mOCS::Identity();
        sun.GetCullFrustum(Dc(), m_camera, i, &fitted, &frame);
        EXPECT_EQ(sun.eyes[static_cast<size_t>(i)].x, frame.position.x) << "the split's fitted shadow camera";
        EXPECT_EQ(sun.eyes[static_cast<size_t>(i)].y, frame.position.y);
        EXPECT_EQ(sun.eyes[static_cast<size_t>(i)].z, frame.position.z);
    }
    EXPECT_GE(LightDraws(), 1) << "the light drawn over the view";
    EXPECT_EQ(Dc().m_fCSMDistances[1], 30.0f);

    // Without a target the set-up is refused and no shadow camera is set.
    eCamera shadow;
    EXPECT_FALSE(m_sun->ShadowSetup(Dc(), m_camera, true, 0, 1, 0, 256, &shadow, nullptr));
}
} // namespace light_pass

namespace light_pass
{
// The sun's volume is wound the other way round while the context flips
// back-face culling: the same four triangles, each one reversed.
TEST_F(SunLightTest, AFlippedContextDrawsTheVolumeWoundTheOtherWay)
{
    ASSERT_EQ(eSunLight::GetStencilIndices(Dc()), eSunLight::s_sunStencilIndices);
    {
        const eDrawContext::eFlipBFCMode flipped(Dc(), true);
        ASSERT_EQ(eSunLight::GetStencilIndices(Dc()), eSunLight::s_sunStencilIndicesBF);
    }
    EXPECT_EQ(eSunLight::GetStencilIndices(Dc()), eSunLight::s_sunStencilIndices) << "the flag put back";

    for (int t = 0; t < eSunLight::kStencilIndices; t += 3)
    {
        SCOPED_TRACE(t / 3);
        const uint16_t* front = &eSunLight::s_sunStencilIndices[t];
        const uint16_t* back = &eSunLight::s_sunStencilIndicesBF[t];
        // Some rotation of the back triangle walks the front one backwards.
        bool reversed = false;
        for (int r = 0; r < 3; ++r)
            reversed |= back[r] == front[0] && back[(r + 2) % 3] == front[1] && back[(r + 1) % 3] == front[2];
        EXPECT_TRUE(reversed) << front[0] << front[1] << front[2] << " / " << back[0] << back[1] << back[2];
    }

    // The flipped volume still reaches the draw: a frame drawn mirrored
    // lights the view as the plain one does.
    m_sun->CopyUpdateToDrawState();
    Mark();
    Frame(*m_sun);
    const int plain = LightDraws();
    Mark();
    {
        const eDrawContext::eFlipBFCMode flipped(Dc(), true);
        Frame(*m_sun);
    }
    EXPECT_GE(plain, 1);
    EXPECT_EQ(LightDraws(), plain);
}

// A sun shadow pass over the rooms in its split draws the hulls of the
// enclosed rooms with the configuration's room material; an open room's
// hull is never drawn.
TEST_F(SunLightTest, ShadowPassesDrawTheHullsOfEnclosedRoomsOnly)
{
    LevelFixture level;
    eRoom* open = level.MakeRoom({-6.0f, -8.0f, -3.0f}, {-0.5f, 0.0f, 3.0f});
    eRoom* enclosed = level.MakeRoom({0.5f, -8.0f, -3.0f}, {6.0f, 0.0f, 3.0f});
    enclosed->m_nFlags |= eRoom::kFlagEnclosed;
    // One triangle inside each room, in world space.
    const mVec3 openHull[] = {{-4.0f, -4.0f, 0.0f}, {-2.0f, -4.0f, 0.0f}, {-3.0f, -4.0f, 1.0f}};
    const mVec3 enclosedHull[] = {{2.0f, -4.0f, 0.0f}, {4.0f, -4.0f, 0.0f}, {3.0f, -4.0f, 1.0f}};
    const unsigned short triangle[] = {0, 1, 2};
    open->m_pHull->SetHullData(3, openHull, 3, triangle, 0);
    enclosed->m_pHull->SetHullData(3, enclosedHull, 3, triangle, 0);
    eRoomSet* set = level.MakeRoomSet({open, enclosed});
    set->AddToWorld(&level.world);
    level.world.CleanGeomStateChangedList();
    // The room material is drawn in every pass, shadow passes included.
    eMaterial* roomMaterial = ConfigMaterial(cGUID(0x11A7F0A0, 1));
    ASSERT_NE(roomMaterial, nullptr);
    auto* everyPass = new (&m_pool) eMaterialRenderState(roomMaterial);
    everyPass->m_nCullFlags = 0xFFFF;
    roomMaterial->m_renderState.Set(everyPass);
    eRendererConfig::Get()->m_roomMaterial = roomMaterial;

    // How many triangle draws began at this hull's first corner.
    auto hullDraws = [](const std::vector<GXCall>& calls, const mVec3* hull) {
        int n = 0;
        for (const GXCall& c : calls)
        {
            GXVertex v{};
            if (c.id != kGXCallDraw || c.U(0) != GX_TRIANGLES || c.U(2) != 3u || !c.ReadVertex(0, &v))
                continue;
            n += v.pos[0] == hull[0].x && v.pos[1] == hull[0].y && v.pos[2] == hull[0].z;
        }
        return n;
    };

    m_sun->CopyUpdateToDrawState();
    Dc().m_pWorld = &level.world;
    Mark();
    Frame(*m_sun);
    Dc().m_pWorld = nullptr;
    const std::vector<GXCall> calls = Since(true);
    eRendererConfig::Get()->m_roomMaterial = cHandleT<eMaterial>();

    EXPECT_GE(hullDraws(calls, enclosedHull), 1) << "the enclosed room's hull in a shadow map";
    EXPECT_EQ(hullDraws(calls, openHull), 0) << "an open room casts no hull";
}
} // namespace light_pass
