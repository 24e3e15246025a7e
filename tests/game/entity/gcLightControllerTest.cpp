// The light controller on an omni light: switching with fades, constant and
// curve colours and intensities blended in by the light, what it does
// without a light or with a curve that is gone, and the light group.
#include "engine/geom/eOmniLight.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "game/entity/gcLightConfig.h"
#include "game/entity/gcLightController.h"
#include "tests/game/entity/SubGeomKindFixture.h"
#include "tests/support/RecordingGeom.h"

#include <gtest/gtest.h>

namespace
{
// Binds a gcLightController to a light made in the test body and judges it by the light's own
// state: stored settings, activation level, pending update flags and the values currently shown. A
// setter changes the stored settings at once, while the shown values follow in the controller's
// Update. Where a test checks the flags for new work, it first runs Settle, so that flags seen
// later come from the step being tested. The last test writes one controller's state and reads it
// into a second controller on another light.
constexpr eColor kRed{0xFFFF0000u};
constexpr eColor kWhite{0xFFFFFFFFu};
// A fade of this length is half done after one Update of 300 and complete after two.
const cTimeValue kSecond(600);

class LightControllerTest : public SubGeomKindFixture
{
protected:
    // A null geom is allowed and gives a controller without a light.
    gcLightController* For(eDynamicGeom* geom) { return ControllerFor<gcLightController>(nullptr, &m_config, geom); }
    // Nothing pending on the light.
    static void Settle(gcLightController& controller, eLight& light)
    {
        // The updates pass no time, so they flush pending work without moving a blend along. The
        // limit of three turns a light that keeps raising flags into a failed check instead of an
        // endless loop.
        for (int i = 0; i < 3 && light.GetUpdateFlags() != 0; ++i)
            controller.Update(cTimeValue(0));
        // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
        // runs on.
        ASSERT_EQ(light.GetUpdateFlags(), 0u);
    }

    gcLightConfig m_config;
};

// A colour or intensity set on a settled light reaches it through the
// controller's own updates, blended over the time.
TEST_F(LightControllerTest, ColourAndIntensityBlendInOverTheTime)
{
    eOmniLight light;
    gcLightController* controller = For(&light);
    Settle(*controller, light);
    // Both starting values must differ from the values set below, or no blend could be seen.
    ASSERT_EQ(light.GetCurrentColor(), kWhite);
    ASSERT_EQ(light.GetCurrentIntensity(), 1.0f);

    controller->SetColor(kRed, kSecond);
    controller->SetIntensity(0.5f, kSecond);
    EXPECT_NE(light.GetUpdateFlags(), 0u) << "the light has work for the next update";
    bool between = false;
    // Five steps of 300 make 1500, well past the 600 of the blend, so the end values are compared
    // exactly.
    for (int i = 0; i < 5; ++i)
    {
        controller->Update(cTimeValue(300));
        const float intensity = light.GetCurrentIntensity();
        // Colour and intensity must both be part way in the same update; one such update is
        // enough.
        between = between || (intensity > 0.5f && intensity < 1.0f && light.GetCurrentColor() != kRed &&
                              light.GetCurrentColor() != kWhite);
    }
    EXPECT_TRUE(between) << "a blend was seen on the way";
    EXPECT_EQ(light.GetCurrentColor(), kRed);
    EXPECT_EQ(light.GetCurrentIntensity(), 0.5f);
}

TEST_F(LightControllerTest, CurvesApplyOnlyWhileTheyResolve)
{
    eOmniLight light;
    gcLightController* controller = For(&light);
    Settle(*controller, light);
    auto* colors = Make<eColorGraphObject>("Colours");
    auto* intensities = Make<eDataGraphObject>("Intensities");
    // The handles are made while the curves are live and used again after their removal.
    const cHandleT<eColorGraphObject> colorHandle(colors);
    const cHandleT<eDataGraphObject> intensityHandle(intensities);

    controller->SetColor(colorHandle, 2.0f, false, 0);
    controller->SetIntensity(intensityHandle, 3.0f, 0.25f, false, 0);
    EXPECT_EQ(light.GetColorSetting(0).m_graph.Get(), colors);
    // The curve is stored beside the constant colour and does not replace it.
    EXPECT_EQ(light.GetColorSetting(0).m_color, kWhite);
    EXPECT_EQ(light.GetColorSetting(0).m_fGraphSpeed, 2.0f);
    EXPECT_EQ(light.GetIntensitySetting(0).m_graph.Get(), intensities);
    // The 0.25 goes to the graph scale; the constant intensity keeps its 1.
    EXPECT_EQ(light.GetIntensitySetting(0).m_fIntensity, 1.0f);
    EXPECT_EQ(light.GetIntensitySetting(0).m_fGraphScale, 0.25f);

    // Curves that are gone (or never were) change nothing.
    Settle(*controller, light);
    // Taken after settling, so an unchanged counter and clear flags show that the three calls
    // below were dropped.
    const uint8_t counter = light.GetSettingsCounter();
    Remove(colors);
    Remove(intensities);
    controller->SetColor(colorHandle, 1.0f, false, 0);
    controller->SetIntensity(intensityHandle, 1.0f, 1.0f, false, 0);
    controller->SetColor(cHandleT<eColorGraphObject>(), 1.0f, false, 0);
    EXPECT_EQ(light.GetSettingsCounter(), counter);
    EXPECT_EQ(light.GetUpdateFlags(), 0u);
}

TEST_F(LightControllerTest, ActivationFadesOutAndIn)
{
    eOmniLight light;
    gcLightController* controller = For(&light);
    Settle(*controller, light);
    ASSERT_EQ(light.GetActivationLevel(), 1.0f);
    controller->Activate(false, kSecond);
    controller->Update(cTimeValue(300));
    // 300 of 600 ticks take the level from 1 to 0.5, and the next 300 take it to 0.
    EXPECT_EQ(light.GetActivationLevel(), 0.5f);
    controller->Update(cTimeValue(300));
    EXPECT_EQ(light.GetActivationLevel(), 0.0f);
    // With no fade time, one short update brings the level from 0 straight to 1.
    controller->Activate(true, 0);
    controller->Update(cTimeValue(20));
    EXPECT_EQ(light.GetActivationLevel(), 1.0f);
}

// Another geometry than a light: the operations and the light group do
// nothing.
TEST_F(LightControllerTest, WithoutALightNothingHappens)
{
    RecordingGeom geom;
    gcLightController* controller = For(&geom);
    EXPECT_EQ(controller->GetLight(), nullptr);
    // The geometry is updated once first, so that the flag check below speaks for the setters
    // alone.
    geom.Update(0, 0);
    controller->SetColor(kRed, 0);
    controller->SetIntensity(0.5f, 0);
    controller->Activate(false, 0);
    EXPECT_EQ(geom.GetUpdateFlags(), 0u);
    gcLightController* bare = For(nullptr);
    bare->SetColor(kRed, 0);
    // A geometry that is no light must add nothing to the saved bytes compared with no geometry at
    // all.
    EXPECT_EQ(Saved(*controller), Saved(*bare)) << "only the fade group";
}

TEST_F(LightControllerTest, TheLightGroupRoundTripsTheLightsState)
{
    eOmniLight source;
    gcLightController* writer = For(&source);
    writer->SetColor(kRed, 0);
    writer->SetIntensity(0.25f, 0);
    writer->Activate(false, kSecond);
    // The source is saved in the middle of its fade, so the group has to carry the level reached,
    // 0.5, and not just the on or off state.
    writer->Update(cTimeValue(300));

    eOmniLight target;
    gcLightController* reader = For(&target);
    // The target starts settled, so the flags seen after the restore come from the restore.
    Settle(*reader, target);
    ASSERT_TRUE(Restore(*reader, Saved(*writer)));
    EXPECT_EQ(target.GetSettingsCounter(), source.GetSettingsCounter());
    EXPECT_EQ(target.GetColorSetting(0).m_color, kRed);
    EXPECT_EQ(target.GetIntensitySetting(0).m_fIntensity, 0.25f);
    EXPECT_EQ(target.GetActivationLevel(), 0.5f);
    // The restored settings are shown from the reader's next update.
    EXPECT_NE(target.GetUpdateFlags(), 0u);
    reader->Update(cTimeValue(0));
    EXPECT_EQ(target.GetCurrentColor(), kRed);
    EXPECT_EQ(target.GetCurrentIntensity(), 0.25f);
}
} // namespace
