// The viewports' split-screen layouts: the rectangles of the cameras and of
// the interfaces, which viewports take part, the single-view render flag,
// full screen and the reset, names and look-ups.
#include "engine/config/eConfigBase.h"
#include "engine/render/eDrawContext.h"
#include "game/ui/gcViewport.h"
#include "game/net/gcNetGame.h"
#include "sdk/sc/SCHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{

constexpr unsigned kSingleViewFlag = 0x8;

mOCS At(float x, float y, float z)
{
    return mOCS(mVec3(x, y, z), mOCS::Identity().basis);
}

class ViewportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SCHostReset(); // a 4:3 display: output pixels are buffer pixels
        m_savedFlags = eDrawContext::s_nDefaultRenderFlags;
        m_previousConfig = eConfigBase::s_pInstance;
        m_config = std::make_unique<eConfigBase>();
        m_config->m_vSafeFrame = mVec2(90.0f, 80.0f);
        gcViewport::Initialize();
    }
    void TearDown() override
    {
        gcNetGame::s_nFlags = 0;
        for (gcUI* ui : {&gcViewport::Get(0)->GetUI(), &gcUI::s_fullscreenUI})
            ui->SetFullFrame(false);
        m_config.reset();
        eConfigBase::s_pInstance = m_previousConfig;
        gcViewport::Initialize();
        gcViewport::SetFullscreen(false);
        eDrawContext::s_nDefaultRenderFlags = m_savedFlags;
        SCHostReset();
    }

    // The orthographic rectangle of a view w x h, and its safe part under
    // the test's safe frame of 90% x 80%.
    static eRect Ortho(int w, int h)
    {
        return eRect{-w / 2.0f, -h / 2.0f, static_cast<float>(w), static_cast<float>(h)};
    }
    static eRect Safe(int w, int h)
    {
        return eRect{-0.45f * w, -0.4f * h, 0.9f * w, 0.8f * h};
    }
    static void ExpectRect(const eRect& got, const eRect& want, const std::string& what)
    {
        EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
        EXPECT_NEAR(got.w, want.w, 1e-3f) << what;
        EXPECT_NEAR(got.h, want.h, 1e-3f) << what;
    }

    unsigned m_savedFlags = 0;
    eConfigBase* m_previousConfig = nullptr;
    std::unique_ptr<eConfigBase> m_config;
};

// Every layout on the 640 x 480 buffer: each camera's rectangle (set on the
// disabled ones too), which viewports are enabled, the rectangles of their
// interfaces and of the full-screen one, and the single-view render flag.
TEST_F(ViewportTest, EachConfigurationSetsItsRectanglesEnabledViewportsAndRenderFlag)
{
    struct Case
    {
        int config;
        int views;
        eViewport rects[4];
    };
    const Case cases[] = {
        {0, 1, {{0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}}},
        {1, 2, {{0, 0, 640, 240}, {0, 240, 640, 240}, {0, 0, 640, 240}, {0, 240, 640, 240}}},
        {2, 2, {{0, 0, 320, 480}, {320, 0, 320, 480}, {0, 0, 320, 480}, {320, 0, 320, 480}}},
        {3, 4, {{0, 0, 320, 240}, {320, 0, 320, 240}, {0, 240, 320, 240}, {320, 240, 320, 240}}},
        {4, 4, {{0, 0, 427, 480}, {427, 0, 213, 160}, {427, 160, 213, 160}, {427, 320, 213, 160}}},
    };
    for (const Case& c : cases)
    {
        const std::string what = "configuration " + std::to_string(c.config);
        // The flag starts the other way, so the configuration must set it.
        if (c.views > 1)
            eDrawContext::s_nDefaultRenderFlags |= kSingleViewFlag;
        else
            eDrawContext::s_nDefaultRenderFlags &= ~kSingleViewFlag;
        gcViewport::Get(3)->GetUI().SetFullFrame(c.config == 3);

        gcViewport::SetConfiguration(static_cast<gcViewport::gcConfig>(c.config));
        EXPECT_EQ(gcViewport::GetConfiguration(), c.config) << what;
        EXPECT_EQ((eDrawContext::s_nDefaultRenderFlags & kSingleViewFlag) != 0, c.views == 1) << what;
        for (int i = 0; i < 4; ++i)
        {
            const std::string where = what + ", viewport " + std::to_string(i);
            const gcViewport* viewport = gcViewport::Get(i);
            EXPECT_EQ(viewport->IsEnabled(), i < c.views) << where;
            const eCamera& camera = viewport->GetCamera().GetCamera();
            const eViewport& rect = camera.GetViewport();
            EXPECT_TRUE(rect == c.rects[i]) << where << ": " << rect.m_x << ", " << rect.m_y << ", " << rect.m_w
                                            << ", " << rect.m_h;
            EXPECT_NE(camera.GetFlags() & eCamera::kFlagOutputPixels, 0u) << where;
            // Rebuilt for the new shape: the view's angles follow its sides.
            float horizontal = 0.0f;
            float vertical = 0.0f;
            camera.GetFrustum().GetFOV(&horizontal, &vertical);
            const float halfTurn = 3.14159265f / 360.0f;
            const float aspect = std::tan(horizontal * halfTurn) / std::tan(vertical * halfTurn);
            const float sides = static_cast<float>(c.rects[i].m_w) / static_cast<float>(c.rects[i].m_h);
            EXPECT_NEAR(aspect, sides, 1e-3f) << where;
            const gcUI& ui = viewport->GetUI();
            ExpectRect(ui.GetRect(), Ortho(c.rects[i].m_w, c.rects[i].m_h), where + " interface");
            // An interface that uses its whole frame keeps it as its safe part.
            const eRect safe = ui.IsFullFrame() ? Ortho(c.rects[i].m_w, c.rects[i].m_h)
                                                : Safe(c.rects[i].m_w, c.rects[i].m_h);
            ExpectRect(ui.GetSafeRect(), safe, where + " safe part");
        }
        ExpectRect(gcUI::s_fullscreenUI.GetRect(), Ortho(640, 480), what + " full screen");
        ExpectRect(gcUI::s_fullscreenUI.GetSafeRect(), Safe(640, 480), what + " full screen safe part");
    }

    // A running network game clears the flag with a single view as well.
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame;
    gcViewport::SetConfiguration(gcViewport::kConfigSingle);
    EXPECT_EQ(eDrawContext::s_nDefaultRenderFlags & kSingleViewFlag, 0u);
    gcNetGame::s_nFlags = 0;
    gcUI::s_fullscreenUI.SetFullFrame(true);
    gcViewport::SetConfiguration(gcViewport::kConfigSingle);
    EXPECT_NE(eDrawContext::s_nDefaultRenderFlags & kSingleViewFlag, 0u);
    ExpectRect(gcUI::s_fullscreenUI.GetSafeRect(), Ortho(640, 480), "full-frame full screen");
}

// Scripts pass the number from data: one outside the layouts changes
// nothing at all.
TEST_F(ViewportTest, AConfigurationOutsideTheLayoutsChangesNothing)
{
    gcViewport::SetConfiguration(gcViewport::kConfigFourQuarters);
    const unsigned flags = eDrawContext::s_nDefaultRenderFlags;
    for (int config : {5, 7, -1, 0x7FFFFFFF})
    {
        SCOPED_TRACE(config);
        gcViewport::SetConfiguration(static_cast<gcViewport::gcConfig>(config));
        EXPECT_EQ(gcViewport::GetConfiguration(), gcViewport::kConfigFourQuarters);
        EXPECT_EQ(eDrawContext::s_nDefaultRenderFlags, flags);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(gcViewport::Get(i)->IsEnabled());
            EXPECT_EQ(gcViewport::Get(i)->GetCamera().GetCamera().GetViewport().m_w, 320);
        }
        ExpectRect(gcViewport::Get(2)->GetUI().GetRect(), Ortho(320, 240), "interface");
    }
}

// Full screen remembers the layout and gives it back; the reset remembers
// the layout it replaces, and resets cameras and flags.
TEST_F(ViewportTest, FullScreenAndTheResetRememberTheLayoutTheyReplace)
{
    gcViewport::SetConfiguration(gcViewport::kConfigFourQuarters);
    gcViewport::SetFullscreen(true);
    EXPECT_TRUE(gcViewport::IsFullscreen());
    EXPECT_EQ(gcViewport::s_curConfig, gcViewport::kConfigSingle);
    EXPECT_EQ(gcViewport::s_prevConfig, gcViewport::kConfigFourQuarters);
    EXPECT_TRUE(gcViewport::Get(0)->IsEnabled());
    EXPECT_FALSE(gcViewport::Get(3)->IsEnabled());
    gcViewport::SetFullscreen(false);
    EXPECT_FALSE(gcViewport::IsFullscreen());
    EXPECT_EQ(gcViewport::s_curConfig, gcViewport::kConfigFourQuarters);
    EXPECT_TRUE(gcViewport::Get(3)->IsEnabled());
    EXPECT_TRUE(gcViewport::Get(3)->GetCamera().GetCamera().GetViewport() == eViewport(320, 240, 320, 240));

    gcViewport::SetConfiguration(gcViewport::kConfigTwoSideBySide);
    for (int i = 0; i < gcViewport::kNumViewports; ++i)
    {
        gcViewport::Get(i)->SetEnabled3D(false);
        gcCamera& camera = gcViewport::Get(i)->GetCamera();
        camera.GetCamera().SetCameraToWorld(At(1.0f, 2.0f, 3.0f), true, false);
        camera.GetDrawCamera().SetCameraToWorld(At(4.0f, 5.0f, 6.0f), true, false);
    }
    gcViewport::Get(4)->SetEnabled(true);
    gcViewport::ResetAll();
    EXPECT_EQ(gcViewport::s_prevConfig, gcViewport::kConfigTwoSideBySide);
    EXPECT_EQ(gcViewport::s_curConfig, gcViewport::kConfigSingle);
    for (int i = 0; i < gcViewport::kNumViewports; ++i)
    {
        SCOPED_TRACE(i);
        const gcViewport* viewport = gcViewport::Get(i);
        EXPECT_EQ(viewport->IsEnabled(), i == 0);
        EXPECT_TRUE(viewport->IsEnabled3D());
        const gcCamera& camera = viewport->GetCamera();
        EXPECT_EQ(camera.GetCamera().GetCameraToWorld().position, mVec3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(camera.GetDrawCamera().GetCameraToWorld().position, mVec3(0.0f, 0.0f, 0.0f))
            << "the draw camera is the reset update camera";
    }
    // The reset draw camera is the whole buffer; the layout's rectangle
    // reaches it with the hand-over.
    gcViewport::Get(0)->GetCamera().GetCamera().SetCameraToWorld(At(0.0f, 7.0f, 0.0f), true,
                                                                   false);
    gcViewport::CopyCamerasToDrawState();
    const eCamera& drawn = gcViewport::Get(0)->GetCamera().GetDrawCamera();
    EXPECT_TRUE(drawn.GetViewport() == eViewport(0, 0, 640, 480));
    EXPECT_EQ(drawn.GetCameraToWorld().position, mVec3(0.0f, 7.0f, 0.0f));
    EXPECT_NE(drawn.GetFlags() & eCamera::kFlagOutputPixels, 0u);
}

TEST_F(ViewportTest, TheViewportsAreBuiltOnceNamedAndLookedUpByIndex)
{
    gcViewport* first = gcViewport::Get(0);
    gcViewport::SetConfiguration(gcViewport::kConfigTwoStacked);
    gcViewport::Initialize();
    EXPECT_EQ(gcViewport::Get(0), first) << "built once";
    EXPECT_EQ(gcViewport::s_curConfig, gcViewport::kConfigSingle) << "and reset again";
    EXPECT_EQ(gcViewport::s_prevConfig, gcViewport::kConfigTwoStacked);
    for (int i = 0; i < gcViewport::kNumViewports; ++i)
    {
        EXPECT_EQ(gcViewport::Get(i), first + i);
        char name[36] = "";
        gcViewport::Get(i)->GetName(name);
        EXPECT_EQ(std::string(name), "Viewport" + std::to_string(i + 1));
    }
    EXPECT_EQ(gcViewport::Get(5), nullptr);
    EXPECT_EQ(gcViewport::Get(-1), nullptr);

    // Before the viewports exist nothing is found and nothing is set.
    gcViewport* const built = gcViewport::s_viewports;
    gcViewport::s_viewports = nullptr;
    EXPECT_EQ(gcViewport::Get(0), nullptr);
    gcViewport::SetConfiguration(gcViewport::kConfigFourQuarters);
    gcViewport::ResetAll();
    EXPECT_EQ(gcViewport::s_curConfig, gcViewport::kConfigSingle);
    gcViewport::s_viewports = built;
}

} // namespace
