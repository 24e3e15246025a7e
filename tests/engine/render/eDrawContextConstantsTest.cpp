// The draw context's shader constants with their conversions, and the light
// materials it finds in the current view's renderer.
#include "engine/render/eDrawContext.h"

#include "engine/material/eMaterial.h"
#include "engine/render/eRenderer.h"
#include "engine/render/eRendererConfig.h"
#include "engine/render/eRendererLightSet.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tools/objectfile/RendererFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace draw_context_constants_test
{
// The context is held by pointer so that the derived fixture can destroy it before it shuts the
// renderer configuration down.
class DrawContextConstantsTest : public ObjectFileFixture
{
protected:
    void SetUp() override { dc = std::make_unique<eDrawContext>(); }

    std::unique_ptr<eDrawContext> dc;
};

TEST_F(DrawContextConstantsTest, LocalToWorldScalesTheRowsAndKeepsTheLargestScale)
{
    mOCS frame = mOCS::Identity();
    frame.position.Set(4.0f, 5.0f, 6.0f);
    // Each basis row of the identity frame is multiplied by its own factor, so forward gets 2 and
    // up gets 3, and the largest of 1, 2 and 3 is stored beside them. The fourth matrix row
    // carries the position with w = 1.
    dc->SetLocalToWorld(frame, mVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(dc->m_fLargestLocalScale, 3.0f);
    EXPECT_EQ(dc->m_localToWorldFrame.basis.forward.y, 2.0f);
    EXPECT_EQ(dc->m_localToWorldFrame.basis.up.z, 3.0f);
    EXPECT_EQ(dc->m_localToWorldFrame.position.x, 4.0f) << "position unscaled";
    EXPECT_EQ(dc->m_localToWorld.row[2].z, 3.0f);
    EXPECT_EQ(dc->m_localToWorld.row[3].w, 1.0f);
    EXPECT_EQ(dc->m_localToWorld.row[3].y, 5.0f);
}

TEST_F(DrawContextConstantsTest, SettersStoreTheirConversions)
{
    dc->SetLightAngle(90.0f);
    // The stored value belongs to half the angle: the sine and the cosine of 45 degrees are both
    // 0.7071.
    EXPECT_NEAR(dc->m_lightAngle.x, 0.7071f, 1e-4f);
    EXPECT_EQ(dc->m_lightAngle.y, 0.0f);

    dc->SetLightRadius(10.0f, 2.0f, 1.0f);
    // The radius is stored as its reciprocal, 1 / 10.
    EXPECT_FLOAT_EQ(dc->m_lightRadius.x, 0.1f);
    EXPECT_EQ(dc->m_lightRadius.y, 2.0f);
    // z is 1 / (a * b - a) with a the second and b the third argument. Here 2 * 1 - 2 is 0, and
    // the limit of -1e-5 turns a division by zero into -100000.
    EXPECT_FLOAT_EQ(dc->m_lightRadius.z, -100000.0f) << "a * b - a = 0 is raised to -1e-5";
    EXPECT_EQ(dc->m_lightRadius.w, 0.0f);
    dc->SetLightRadius2(4.0f, 2.0f, 0.5f);
    // The same formula away from the limit: 2 * 0.5 - 2 is -1, whose reciprocal is -1.
    EXPECT_FLOAT_EQ(dc->m_lightRadius2.z, -1.0f);

    dc->SetFixedPointInvScale(2.0f, 3.0f, 4.0f, 5.0f);
    EXPECT_EQ(dc->m_fixedPointInvScale[1].y, 3.0f);
    EXPECT_EQ(dc->m_fixedPointInvScale[1].z, 1.0f) << "the second scales two components";
    EXPECT_EQ(dc->m_fixedPointInvScale3.z, 5.0f);

    dc->SetColor(eColor(0x80FF0033u));
    EXPECT_EQ(dc->m_packedColor.GetARGB(), 0x80FF0033u);
    // Red, blue and alpha land in x, z and w as fractions of 255, so alpha 0x80 is about 0.502.
    EXPECT_FLOAT_EQ(dc->m_color.x, 1.0f);
    EXPECT_FLOAT_EQ(dc->m_color.z, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(dc->m_color.w, 0x80 / 255.0f);

    dc->SetLightNearPlane(mPlane(mVec3(0.0f, 1.0f, 0.0f), 7.0f));
    EXPECT_EQ(dc->m_lightNearPlane.offset, 7.0f);
}

TEST_F(DrawContextConstantsTest, CascadesStayWithinTheirFourSlots)
{
    dc->SetLightCSMFade(50.0f, 10.0f, 3);
    // Two cascades share one vector: index 3 goes to vector 1, components z and w. The first value
    // is the distance less half the fade range, 50 - 10 / 2 = 45, and the second is 1 / 10.
    EXPECT_EQ(dc->m_csmFades[1].z, 45.0f);
    EXPECT_FLOAT_EQ(dc->m_csmFades[1].w, 0.1f);
    EXPECT_EQ(dc->m_csmFades[0].x, 0.0f);
    dc->SetLightCSMFade(20.0f, 4.0f, 0);
    // Cascade 0 takes x and y of vector 0: 20 - 4 / 2 = 18 and 1 / 4.
    EXPECT_EQ(dc->m_csmFades[0].x, 18.0f);
    EXPECT_EQ(dc->m_csmFades[0].y, 0.25f);
    dc->SetLightCSMFade(1.0f, 1.0f, 4); // no such cascade: nothing changes
    dc->SetLightCSMFade(1.0f, 1.0f, -1);
    EXPECT_EQ(dc->m_csmFades[1].z, 45.0f);

    const float five[5] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    dc->SetLightCSMDistance(five, 5); // copies four
    EXPECT_EQ(dc->m_fCSMDistances[3], 4.0f);
    // A shorter list clears the rest; without that the 3 and 4 of the call before would stay
    // behind it.
    dc->SetLightCSMDistance(five, 2);
    EXPECT_EQ(dc->m_fCSMDistances[1], 2.0f);
    EXPECT_EQ(dc->m_fCSMDistances[2], 0.0f);
    EXPECT_EQ(dc->m_fCSMDistances[3], 0.0f);

    mMatrix4 m = mMatrix4::Identity();
    m.row[3].x = 9.0f;
    dc->SetLightShadowProjection(m, 3);
    EXPECT_EQ(dc->m_lightShadowProjections[3].row[3].x, 9.0f);
    m.row[3].x = 7.0f;
    dc->SetLightShadowProjection(m, 4); // outside: nothing changes
    dc->SetLightShadowProjection(m, -1);
    // Slot 3 still has 9 and slot 0 still has 0, so an index outside the range is refused and not
    // clamped to the nearest slot.
    EXPECT_EQ(dc->m_lightShadowProjections[3].row[3].x, 9.0f);
    EXPECT_EQ(dc->m_lightShadowProjections[0].row[3].x, 0.0f);
}

// Sets up the path the queries follow, from the context's current view to its renderer, then to
// the light set and a slot. Each slot holds a material of its own, so a result can be traced back
// to its slot.
class LightMaterialTest : public DrawContextConstantsTest
{
protected:
    void SetUp() override
    {
        DrawContextConstantsTest::SetUp();
        ASSERT_TRUE(eRendererConfig::Initialize());
        config = eRendererConfig::Get();
        std::vector<cGUID> slots;
        for (uint32_t i = 0; i < eRendererLightSet::kNumSlots; ++i)
        {
            // The low half of the GUID is the slot plus one, which SlotOf undoes. The materials
            // are created before the light set is read, so the GUIDs in its file already have
            // objects.
            slots.push_back(cGUID(0x31, i + 1));
            ASSERT_NE(config->CreateObject(eMaterial::Type(), slots.back(), false, 0, false), nullptr);
        }
        lightSet = static_cast<eRendererLightSet*>(
            config->CreateObject(eRendererLightSet::Type(), cGUID(0x32, 1), false, 0, false));
        renderer = static_cast<eRenderer*>(config->CreateObject(eRenderer::Type(), cGUID(0x33, 1), false, 0, false));
        ASSERT_NE(lightSet, nullptr);
        ASSERT_NE(renderer, nullptr);
        ObjectFileWriter w;
        renderer_files::LightSetBlock(w, 3, slots);
        auto file = Open(w);
        ASSERT_TRUE(lightSet->Read(*file, &eRendererConfig::s_memPool));
        renderer->m_lightSet = lightSet;
        view.m_pRenderer = renderer;
        dc->SetCurPrimaryCull(&view);
    }
    void TearDown() override
    {
        // Goes first, because the context points to the view, and the view to a renderer created
        // through the configuration.
        dc.reset();
        eRendererConfig::Uninitialize();
    }
    // The slot a material was read into; -1 for the null handle.
    static int SlotOf(const cHandleT<eMaterial>& h)
    {
        return h.Get() ? static_cast<int>(h.Get()->GetGUID().m_low) - 1 : -1;
    }

    eRendererConfig* config = nullptr;
    eRendererLightSet* lightSet = nullptr;
    eRenderer* renderer = nullptr;
    eDrawContext::ePrimaryCull view;
};

TEST_F(LightMaterialTest, QueriesPickTheirSlots)
{
    struct Case
    {
        const char* name;
        cHandleT<eMaterial> got;
        int slot;
    };
    const eDrawContext& d = *dc;
    // In the omni and surface rows the variant lies three slots further on: omni 1 is 1 + 3 = 4,
    // and surface 2 is 7 + 2 + 3 = 12. Spot-omni pairs do not run evenly, and some have no slot.
    // An index outside its range gives the null handle and not a neighbour's material.
    const Case cases[] = {
        {"omni 2", d.GetOmniLightMtl(2, false), 2},
        {"omni 1 variant", d.GetOmniLightMtl(1, true), 4},
        {"omni 3", d.GetOmniLightMtl(3, false), -1},
        {"surface 0", d.GetSurfaceLightMtl(0, false), 7},
        {"surface 2 variant", d.GetSurfaceLightMtl(2, true), 12},
        {"spot-omni 0 0", d.GetSpotOmniLightMtl(0, 0), 13},
        {"spot-omni 1 1", d.GetSpotOmniLightMtl(1, 1), -1},
        {"spot-omni 1 2", d.GetSpotOmniLightMtl(1, 2), 15},
        {"spot-omni 0 2", d.GetSpotOmniLightMtl(0, 2), 16},
        {"spot-omni 2 0", d.GetSpotOmniLightMtl(2, 0), 17},
        {"spot-omni 3 0", d.GetSpotOmniLightMtl(3, 0), -1},
        {"spot 1", d.GetSpotLightMtl(1), 20},
        {"spot -1", d.GetSpotLightMtl(-1), -1},
        {"dir 2", d.GetDirLightMtl(2), 24},
        {"dir 3", d.GetDirLightMtl(3), -1},
        {"sun 1", d.GetSunLightMtl(static_cast<eEnvironment::eSunType>(1)), 25},
        {"sun 3", d.GetSunLightMtl(static_cast<eEnvironment::eSunType>(3)), 27},
        {"sun 0", d.GetSunLightMtl(eEnvironment::kSunNone), -1},
        {"sun 4", d.GetSunLightMtl(static_cast<eEnvironment::eSunType>(4)), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlotOf(c.got), c.slot) << c.name;

    dc->SetPreviewBakedLighting(true);
    // With the preview on, types 0 and 4, which had no material above, get slot 28 like the rest.
    for (int t = 0; t <= 4; ++t)
        EXPECT_EQ(SlotOf(dc->GetSunLightMtl(static_cast<eEnvironment::eSunType>(t))), 28) << t;
}

TEST_F(LightMaterialTest, WithoutAViewRendererOrLightSetEveryQueryIsNull)
{
    // One link of the path is broken at a time and mended before the next.
    renderer->m_lightSet.Empty();
    EXPECT_EQ(SlotOf(dc->GetDirLightMtl(0)), -1) << "no light set";
    renderer->m_lightSet = lightSet;
    view.m_pRenderer = nullptr;
    EXPECT_EQ(SlotOf(dc->GetDirLightMtl(0)), -1) << "no renderer";
    view.m_pRenderer = renderer;
    dc->SetCurPrimaryCull(nullptr);
    EXPECT_EQ(SlotOf(dc->GetDirLightMtl(0)), -1) << "no view";
    dc->SetCurPrimaryCull(&view);
    // With everything mended the query finds its slot again, so the nulls above came from the
    // broken links.
    EXPECT_EQ(SlotOf(dc->GetDirLightMtl(0)), 22);
    // TearDown calls this a second time, so Uninitialize has to accept a repeated call.
    eRendererConfig::Uninitialize();
    EXPECT_EQ(SlotOf(dc->GetDirLightMtl(1)), -1) << "no configuration";
}
} // namespace draw_context_constants_test
