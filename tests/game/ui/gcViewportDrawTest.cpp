// The interfaces' frame: faders, the depth slabs of drawn dialogs, the
// viewports' pointers, update and drawing, the stack dialog and the screen
// rectangles widgets clip to.
#include "engine/config/eConfigBase.h"
#include "engine/input/eInputMouse.h"
#include "engine/platform/wii/eVideo.h"
#include "core/cManager.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/camera/gcCamera.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIStackDialog.h"
#include "game/ui/gcViewport.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "sdk/gx/GXHost.h"
#include "sdk/os/OSTime.h"
#include "sdk/sc/SCHost.h"
#include "sdk/vi/VIHost.h"
#include "tests/game/ui/UIInstanceFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TestScript.h"
#include "tests/support/UITemplateBuilder.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

namespace gcViewportDrawTestNs
{

constexpr int kStep = 20;

// A test widget whose bounds also reach along Y (the depth axis).
class DeepWidget : public cTestUIWidgetInstance
{
public:
    void OnPreUpdateSize() override
    {
        m_bounds.Extend(mVec3(-1.0f, minY, -1.0f));
        m_bounds.Extend(mVec3(1.0f, maxY, 1.0f));
    }
    void AssignCopy(const cBase*) override {}
    float minY = -2.0f;
    float maxY = 3.0f;
};

class ViewportDrawTest : public UIInstanceFixture
{
protected:
    void SetUp() override
    {
        UIInstanceFixture::SetUp();
        SCHostReset();
        m_updateTime = eConfigBase::GetUpdateTime();
        eConfigBase::s_updateTime = kStep;
        gcViewport::Initialize();
    }
    void TearDown() override
    {
        eInputMouse::s_state.present = false;
        gcCamera::s_bPauseModeEnabled = false;
        for (int i = 0; i < gcViewport::kNumViewports; ++i)
        {
            gcUI& ui = gcViewport::Get(i)->GetUI();
            for (int f = 0; f < gcUI::kNumFaders; ++f)
                ui.GetFader(f) = gcUI::gcFader();
        }
        for (int f = 0; f < gcUI::kNumFaders; ++f)
            gcUI::s_fullscreenUI.GetFader(f) = gcUI::gcFader();
        gcUI::s_fullscreenUI.CloseAllDialogs(true);
        gcUI::s_fullscreenUI.HandleDrawListCmds();
        gcViewport::Initialize();
        eConfigBase::s_updateTime = m_updateTime;
        SCHostReset();
        UIInstanceFixture::TearDown();
    }

    // An event of one record action with tag.
    gcEvent* RecordEvent(int tag)
    {
        auto* record = static_cast<cTestUIRecordAction*>(cTestUIRecordAction::New(Pool(), nullptr));
        record->tag = tag;
        return ScriptBuild::Event(Pool(), {record});
    }

    cTimeValue m_updateTime;
};

// The video output the frames go to, on manual retraces; rasterise draws
// every frame with the graphics stand-in's software rasteriser, and vertex
// chunks have display lists to go to.
class VideoOutput
{
public:
    explicit VideoOutput(bool rasterise)
    {
        GXHostReset();
        GXHostSetRasterize(rasterise);
        VIHostReset();
        VIHostSetClockMode(VIClockMode::Manual);
        OSSetManualTime(true);
        SCHostSetProgressiveMode(0);
        VIHostSetDTVStatus(0);
        m_ready = eVideoPlatform::Preinitialize() && (!rasterise || eDisplayList::Initialize());
    }
    ~VideoOutput()
    {
        eDisplayList::Uninitialize();
        eVideoPlatform::Uninitialize();
        GXHostReset();
        VIHostReset();
        VIHostSetClockMode(VIClockMode::RealTime);
        OSSetManualTime(false);
    }
    VideoOutput(const VideoOutput&) = delete;
    VideoOutput& operator=(const VideoOutput&) = delete;
    bool IsReady() const { return m_ready; }

private:
    bool m_ready = false;
};

// A registered material of one colour, without texture, blended by its
// alpha, drawn without depth test or culling.
struct SolidMaterial
{
    SolidMaterial(cMemPool* pool, uint32_t argb)
    {
        materialTemplate = new (pool) eMaterialTemplate(nullptr);
        materialTemplate->Reset(pool, false);
        eMaterialRenderState* state = materialTemplate->m_renderState.Get();
        state->m_eBlendMode = eMaterialRenderState::kBlendAlpha;
        state->m_nDepthFunc = eMaterialRenderState::kDepthOff;
        state->m_nCullMode = eMaterialRenderState::kCullNone;
        material = new (pool) eMaterial(nullptr);
        material->m_pPlatformData = cPoolNew<eMaterial::ePlatformData>(pool);
        material->m_pPlatformData->m_color = eColor(argb);
        cManager::Add(materialTemplate);
        cManager::Add(material);
        material->m_template = materialTemplate;
    }
    ~SolidMaterial()
    {
        delete material;
        delete materialTemplate;
    }
    SolidMaterial(const SolidMaterial&) = delete;
    SolidMaterial& operator=(const SolidMaterial&) = delete;
    eMaterialTemplate* materialTemplate;
    eMaterial* material;
};

// Faders: the one-step wait of a fade toward clear, the ramp two steps
// short of the duration, continuing from the level reached, the completion
// event once (not with events off, a stale object as a null self), the hold
// released at the end, the drawn values only at the hand-over.
TEST_F(ViewportDrawTest, FadersRampWaitHoldAndRunTheirEventOnce)
{
    struct Case
    {
        const char* what;
        bool covered;
        bool restart;
        float start;
        cTimeValue duration;
        std::vector<float> levels; // after each step
        std::vector<bool> running;
    };
    const Case cases[] = {
        {"duration 0 toward covered", true, true, 0.0f, 0, {1.0f, 1.0f}, {false, false}},
        {"duration 0 toward clear", false, true, 0.0f, 0, {1.0f, 0.0f, 0.0f}, {true, false, false}},
        {"two steps toward covered", true, true, 0.0f, 2 * kStep, {0.0f, 1.0f}, {true, false}},
        {"toward clear from 0.3", false, false, 0.3f, 640, {0.3f, 0.3f - 1.0f / 30.0f, 0.3f - 2.0f / 30.0f},
         {true, true, true}},
        {"a ramp toward covered", true, true, 0.0f, 640, {1.0f / 30.0f, 2.0f / 30.0f}, {true, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gcUI::gcFader fader;
        if (c.start > 0.0f)
        {
            // Nine steps of 1/30 on a ramp of 600 ticks.
            fader.Fade(true, true, false, {}, 0.0f, 640, nullptr, {}, 0.0f);
            for (int i = 0; i < 9; ++i)
                fader.Update(kStep);
            ASSERT_NEAR(fader.GetLevel(), c.start, 1e-5f);
        }
        fader.Fade(c.covered, c.restart, true, {}, 0.0f, c.duration, nullptr, {}, 0.0f);
        EXPECT_EQ(static_cast<int>(fader.GetRamp()), mMax(0, static_cast<int>(c.duration) - 2 * kStep));
        for (size_t i = 0; i < c.levels.size(); ++i)
        {
            EXPECT_EQ(fader.Update(kStep), c.running[i]) << "step " << i;
            EXPECT_NEAR(fader.GetLevel(), c.levels[i], 1e-5f) << "step " << i;
            EXPECT_EQ(fader.IsHolding(), c.running[i]) << "step " << i << ": held while it runs";
        }
        if (!c.running.back())
        {
            EXPECT_EQ(fader.IsActive(), c.covered) << "a covered fader rests active";
        }
    }

    // The completion event: once, with the object and the argument; not
    // with events off, though then consumed; a stale object is a null self.
    gcEvent* done = RecordEvent(7);
    gcEvent* empty = ScriptBuild::Event(Pool(), {});
    gcUI::gcFader fader;
    fader.Fade(true, true, false, {}, 0.0f, 0, empty, {}, 0.0f);
    EXPECT_EQ(fader.GetCompletionEvent(), nullptr) << "an event without actions is not kept";
    gcUIDialog* self = Make<gcUIDialog>("Self");
    const cHandle selfHandle(self);
    ASSERT_NE(selfHandle.GetValue(), 0u);
    fader.Fade(true, true, false, {}, 0.0f, 0, done, selfHandle, 2.5f);
    fader.Update(kStep);
    fader.Update(kStep);
    ASSERT_EQ(cTestUIRecordAction::GetLogCount(), 1);
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).tag, 7);
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).receiver, self);
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).argument, 2.5f);

    fader.Fade(false, true, false, {}, 0.0f, 0, done, selfHandle, 0.0f);
    --gcEvent::s_nEnableEvents;
    fader.Update(kStep);
    fader.Update(kStep);
    ++gcEvent::s_nEnableEvents;
    EXPECT_EQ(cTestUIRecordAction::GetLogCount(), 1) << "events off";
    EXPECT_EQ(fader.GetCompletionEvent(), nullptr) << "and consumed";

    Remove(self);
    fader.Fade(true, true, false, {}, 0.0f, 0, done, selfHandle, 0.0f);
    fader.Update(kStep);
    ASSERT_EQ(cTestUIRecordAction::GetLogCount(), 2);
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(1).receiver, nullptr);

    // The drawing side sees the values only after the hand-over.
    EXPECT_FALSE(fader.IsDrawnActive());
    EXPECT_EQ(fader.GetDrawnLevel(), 1.0f);
    fader.Fade(false, true, false, {}, 0.0f, 640, nullptr, {}, 0.0f);
    fader.Update(kStep);
    fader.Update(kStep);
    EXPECT_FALSE(fader.IsDrawnActive());
    fader.CopyToDrawState();
    EXPECT_TRUE(fader.IsDrawnActive());
    EXPECT_NEAR(fader.GetDrawnLevel(), 1.0f - 1.0f / 30.0f, 1e-5f);
}

// Two dialogs of Y bounds -2..3 take slabs -3 and -8 (-10 in all); in a
// UI geom's layer each a further -1; a dialog hidden by its drawn byte
// takes none. The layer's faders hold its dialogs and pause.
TEST_F(ViewportDrawTest, DialogsDrawInDepthSlabsOfTheirLayer)
{
    struct Case
    {
        uint32_t flags;
        bool hideFirst;
        std::vector<float> depths;
        float total;
    };
    const Case cases[] = {
        {0, false, {-3.0f, -8.0f}, -10.0f},
        {gcUI::kFlagGeom, false, {-3.0f, -9.0f}, -12.0f},
        {0, true, {-3.0f}, -5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags * 10 + c.hideFirst);
        gcUI ui(nullptr, c.flags);
        gcUIDialogInstance first;
        gcUIDialogInstance second;
        DeepWidget a;
        DeepWidget b;
        UIBuild::AddDrawnChild(first, a);
        UIBuild::AddDrawnChild(second, b);
        UIBuild::OpenForDrawing(ui, first, gcUIWidgetInstance::kFlagVisible);
        UIBuild::OpenForDrawing(ui, second, gcUIWidgetInstance::kFlagVisible);
        ASSERT_EQ(first.GetStateBounds().min.y, -2.0f);
        ASSERT_EQ(first.GetStateBounds().max.y, 3.0f);
        if (c.hideFirst)
        {
            ui.AddDrawListCmd(gcUI::kDrawCmdHide, &first, nullptr);
            ui.HandleDrawListCmds();
        }
        eCamera camera;
        camera.SetFlags(eCamera::kFlagOutputPixels, 0);
        camera.MakeOrtho(nullptr);
        eDrawContext dc;
        cTestUIWidgetInstance::ClearDrawLog();
        ui.SetDepth(4.0f);
        ui.DrawContent(dc, camera, mOCS::Identity());
        ASSERT_EQ(cTestUIWidgetInstance::GetDrawCount(), static_cast<int>(c.depths.size()));
        for (size_t i = 0; i < c.depths.size(); ++i)
            EXPECT_EQ(cTestUIWidgetInstance::GetDrawEntry(static_cast<int>(i)).world.position.y, c.depths[i]);
        EXPECT_EQ(ui.GetDepth(), c.total);
        first.Detach();
        second.Detach();
        ui.HandleDrawListCmds();
    }
}

// A holding fader keeps its layer's dialogs still and pauses; the layer's
// update advances both faders and the hand-over copies them.
TEST_F(ViewportDrawTest, AHoldingFaderPausesItsLayerUntilItEnds)
{
    gcUI ui;
    EXPECT_FALSE(ui.IsPausing());
    ui.GetFader(gcUI::kScreenFader).Fade(true, true, true, {}, 0.0f, 3 * kStep, nullptr, {}, 0.0f);
    ui.GetFader(gcUI::kBarsFader).Fade(true, true, false, {}, 0.0f, 5 * kStep, nullptr, {}, 0.0f);
    EXPECT_TRUE(ui.IsPausing());
    EXPECT_FALSE(ui.HasDrawContent()) << "drawn only after the hand-over";
    ui.Update(kStep, mOCS::Identity(), false);
    EXPECT_EQ(static_cast<int>(ui.GetFader(gcUI::kBarsFader).GetRemaining()), 4 * kStep);
    ui.CopyUpdateToDrawState();
    EXPECT_TRUE(ui.HasDrawContent());
    ui.Update(kStep, mOCS::Identity(), false);
    ui.Update(kStep, mOCS::Identity(), false);
    EXPECT_FALSE(ui.IsPausing()) << "the hold ends with the fade";
    EXPECT_TRUE(ui.GetFader(gcUI::kScreenFader).IsActive());
}

// Configuration 4: buffer x 427 lies in viewport 1; its world point comes
// from viewport 1's camera, relative to that viewport's centre. A point on
// the right edge of viewport 0 belongs to the next one.
TEST_F(ViewportDrawTest, PointersMapToTheViewportThatHoldsThem)
{
    gcViewport::SetConfiguration(gcViewport::kConfigOneAndThree);
    struct Case
    {
        mVec2 point; // centred, y up, in buffer pixels
        int viewport;
    };
    // Buffer column 427 is centred x 107; rows 0-159 are y 240..81.
    const Case cases[] = {
        {{107.0f, 200.0f}, 1}, {{106.5f, 200.0f}, 0}, {{107.0f, 80.0f}, 1}, {{107.0f, 79.5f}, 2},
        {{-320.0f, -240.0f}, 0}, {{319.5f, -239.5f}, 3}, {{320.0f, 0.0f}, -1},
    };
    for (const Case& c : cases)
    {
        gcViewport* got = gcViewport::Get(c.point);
        EXPECT_EQ(got, c.viewport < 0 ? nullptr : gcViewport::Get(c.viewport)) << c.point.x << ", " << c.point.y;
    }
    // Viewport 1 spans x 107..320 and y 80..240: its centre is (213.5, 160).
    const mVec2 relative = gcViewport::Get(1)->ToViewport(mVec2(107.0f, 200.0f));
    EXPECT_EQ(relative.x, -106.5f);
    EXPECT_EQ(relative.y, 40.0f);

    gcCamera& camera = gcViewport::Get(1)->GetCamera();
    camera.GetCamera().SetCameraToWorld(mOCS(mVec3(5.0f, -7.0f, 2.0f), mOCS::Identity().basis), true, false);
    mVec3 want;
    camera.GetCamera().XformScreenToWorld(relative, &want);
    eInputMouse::s_state.present = true;
    eInputMouse::s_state.x = 107;
    eInputMouse::s_state.y = 200;
    gcViewport::UpdateMouse();
    EXPECT_TRUE(gcViewport::IsMouseAvailable());
    EXPECT_EQ(gcViewport::s_pMouseViewport, gcViewport::Get(1));
    EXPECT_EQ(gcViewport::s_mousePosWorld, want);

    // Outside every viewport: no viewport, the world point kept.
    gcViewport::SetConfiguration(gcViewport::kConfigTwoStacked);
    eInputMouse::s_state.x = 400;
    gcViewport::UpdateMouse();
    EXPECT_EQ(gcViewport::s_pMouseViewport, nullptr);
    EXPECT_EQ(gcViewport::s_mousePosWorld, want);
    // Gone, with its last viewport disabled since: forgotten.
    eInputMouse::s_state.x = 107;
    gcViewport::SetConfiguration(gcViewport::kConfigOneAndThree);
    gcViewport::UpdateMouse();
    gcViewport::SetConfiguration(gcViewport::kConfigSingle);
    eInputMouse::s_state.present = false;
    gcViewport::UpdateMouse();
    EXPECT_FALSE(gcViewport::IsMouseAvailable());
    EXPECT_EQ(gcViewport::s_pMouseViewport, nullptr);
    EXPECT_EQ(gcViewport::s_mousePosWorld, mVec3(0.0f, 0.0f, 0.0f));
}

// The frame's update: a frame held by viewport 0's camera updates no
// interface, not even the full-screen one; otherwise each enabled
// viewport's and then the full-screen one below the deepest.
TEST_F(ViewportDrawTest, UpdateAllSkipsEveryInterfaceWhileTheCameraHoldsTheFrame)
{
    gcViewport::SetConfiguration(gcViewport::kConfigTwoStacked);
    gcUI& viewportUI = gcViewport::Get(1)->GetUI();
    for (gcUI* ui : {&viewportUI, &gcUI::s_fullscreenUI})
        ui->GetFader(gcUI::kScreenFader).Fade(true, true, false, {}, 0.0f, 100 * kStep, nullptr, {}, 0.0f);
    gcCamera::s_bPauseModeEnabled = true;
    gcViewport::Get(0)->GetCamera().SetDebugPaused(true);
    gcViewport::UpdateAll(kStep, true, false);
    for (gcUI* ui : {&viewportUI, &gcUI::s_fullscreenUI})
        EXPECT_EQ(static_cast<int>(ui->GetFader(gcUI::kScreenFader).GetRemaining()), 100 * kStep);

    gcViewport::Get(0)->GetCamera().SetDebugPaused(false);
    // A dialog whose widget sits 4 below the layer's plane.
    gcUIDialog* t = Make<gcUIDialog>("Deep");
    t->SetDialogFlags(0);
    cTestUIWidget* node = TestNode(t, "W", UITemplateBuilder::Sub(0));
    t->GetRootWidget()->AddWidget(node);
    t->Reset(Pool(), true);
    gcUIDialogInstance* dialog = viewportUI.OpenDialog(t);
    ASSERT_NE(dialog, nullptr);
    dialog->GetWidget(UITemplateBuilder::Sub(0))->SetPositionY(-4.0f);
    gcViewport::UpdateAll(kStep, true, false);
    for (gcUI* ui : {&viewportUI, &gcUI::s_fullscreenUI})
        EXPECT_EQ(static_cast<int>(ui->GetFader(gcUI::kScreenFader).GetRemaining()), 99 * kStep);
    EXPECT_EQ(viewportUI.GetUpdateDepth(), -4.0f);
    EXPECT_EQ(gcUI::s_fullscreenUI.GetPlacement().position.y, -4.0f) << "below the deepest viewport dialog";
    viewportUI.CloseAllDialogs(true);
    viewportUI.HandleDrawListCmds();
}

// With nothing to draw and no pointer the full-screen draw does not touch
// the context; with a dialog it draws below every viewport interface.
TEST_F(ViewportDrawTest, TheFullScreenDrawTouchesNothingWithoutContent)
{
    eDrawContext dc;
    const eViewport before = dc.GetCurViewport();
    gcViewport::DrawFullscreen(dc);
    EXPECT_TRUE(dc.GetCurViewport() == before);

    gcViewport::Get(0)->GetUI().SetDepth(-6.0f);
    gcUI::s_fullscreenUI.Update(0, mOCS::Identity(), false);
    gcUIDialogInstance dialog;
    DeepWidget widget;
    UIBuild::AddDrawnChild(dialog, widget);
    UIBuild::OpenForDrawing(gcUI::s_fullscreenUI, dialog, gcUIWidgetInstance::kFlagVisible);
    cTestUIWidgetInstance::ClearDrawLog();
    gcViewport::DrawFullscreen(dc);
    ASSERT_EQ(cTestUIWidgetInstance::GetDrawCount(), 1);
    EXPECT_EQ(cTestUIWidgetInstance::GetDrawEntry(0).world.position.y, -9.0f) << "its slab below depth -6";
    EXPECT_FALSE(dc.GetCurViewport() == before);
    dialog.Detach();
    gcUI::s_fullscreenUI.HandleDrawListCmds();
}

// The stack dialog: a missing template draws empty frames and closes
// nothing; otherwise it opens unfocused and unsaved in the full-screen
// interface, each Draw flips a frame, and the end closes it.
TEST_F(ViewportDrawTest, AStackDialogShowsOneDialogInFramesOfItsOwn)
{
    const VideoOutput video(false);
    ASSERT_TRUE(video.IsReady());
    const int start = eVideo::s_nCurFrame;
    {
        gcUIStackDialog none(nullptr, false);
        EXPECT_EQ(none.GetDialog(), nullptr);
        none.Draw();
    }
    EXPECT_EQ(eVideo::s_nCurFrame - start, 1);

    gcUIDialog* t = Make<gcUIDialog>("Stack");
    t->SetDialogFlags(0);
    t->Reset(Pool(), true);
    gcUIDialogInstance* shown = nullptr;
    {
        gcUIStackDialog stack(t, false);
        shown = stack.GetDialog();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetUI(), &gcUI::s_fullscreenUI);
        EXPECT_NE(gcUI::s_fullscreenUI.GetFocusedDialog(), shown);
        EXPECT_NE(shown->GetFlags() & gcUIDialogInstance::kFlagNotSaved, 0u);
        stack.Draw();
        stack.Draw();
    }
    EXPECT_EQ(eVideo::s_nCurFrame - start, 3);
    EXPECT_TRUE(shown->IsClosed());
    gcUI::s_fullscreenUI.CloseAllDialogs(true);
    gcUI::FreeAllDestroyed();
    EXPECT_EQ(gcUI::s_fullscreenUI.GetFirstDialog(), nullptr);
}

// Captured 640 x 480 frames of the full-screen interface over a white
// picture, drawn by the software rasteriser: black bars at level 1 with no
// height given cover rows 0-47 and 432-479 and nothing between; a black
// screen fader at level 0.5 turns the whole picture half grey.
TEST_F(ViewportDrawTest, FadersLetterboxAndHalfCoverACapturedFrame)
{
    const VideoOutput video(true);
    ASSERT_TRUE(video.IsReady());
    gcViewport::Initialize(); // the full-screen rectangle of this output
    const SolidMaterial white(Pool(), 0xFFFFFFFFu);
    const SolidMaterial black(Pool(), 0xFF000000u);
    gcUI& ui = gcUI::s_fullscreenUI;
    ASSERT_EQ(ui.GetRect().w, 640.0f);
    ASSERT_EQ(ui.GetRect().h, 480.0f);

    // Draws one frame and answers the luma of column 320, row by row.
    const auto frame = [&]() {
        ui.CopyUpdateToDrawState();
        uint8_t* const xfb = static_cast<uint8_t*>(eVideoPlatform::s_pBuffer[eVideoPlatform::s_nCurBuffer]);
        eDrawContext dc;
        EXPECT_TRUE(dc.BeginFrame());
        eCamera screen;
        screen.SetFlags(eCamera::kFlagOutputPixels, 0);
        screen.MakeOrtho(nullptr);
        eSpriteSimple picture;
        picture.m_material = white.material;
        picture.m_size = mVec2(640.0f, 480.0f);
        picture.DrawHelper(dc, screen, mOCS::Identity(), nullptr, nullptr, 1.0f);
        gcViewport::DrawFullscreen(dc);
        dc.EndFrame();
        eVideo::Flip();
        std::vector<int> luma(480);
        for (int line = 0; line < 480; ++line)
            luma[line] = xfb[line * 1280 + 320 * 2];
        return luma;
    };
    constexpr int kBlack = 16;
    constexpr int kWhite = 235;
    constexpr int kHalf = 16 + (219 * 128 + 127) / 255;

    ui.GetFader(gcUI::kBarsFader).Fade(true, true, false, black.material, 0.0f, 0, nullptr, {}, 0.0f);
    ui.Update(kStep, mOCS::Identity(), false);
    ASSERT_EQ(ui.GetFader(gcUI::kBarsFader).GetLevel(), 1.0f);
    const std::vector<int> bars = frame();
    // The display copy's flicker filter softens the line on either side of
    // an edge: each line shows mostly its own colour.
    for (int line = 0; line < 480; ++line)
    {
        const bool covered = line < 48 || line >= 432;
        EXPECT_EQ(bars[line] < (kBlack + kWhite) / 2, covered) << "line " << line << ": " << bars[line];
        if (line != 47 && line != 48 && line != 431 && line != 432)
        {
            EXPECT_NEAR(bars[line], covered ? kBlack : kWhite, 3) << "line " << line;
        }
    }

    ui.GetFader(gcUI::kBarsFader) = gcUI::gcFader();
    // A ramp of two steps: one step reaches half.
    ui.GetFader(gcUI::kScreenFader).Fade(true, true, false, black.material, 0.0f, 4 * kStep, nullptr, {}, 0.0f);
    ui.Update(kStep, mOCS::Identity(), false);
    ASSERT_EQ(ui.GetFader(gcUI::kScreenFader).GetLevel(), 0.5f);
    const std::vector<int> half = frame();
    for (int line : {0, 47, 48, 240, 431, 432, 479})
        EXPECT_NEAR(half[line], kHalf, 3) << "line " << line;
    EXPECT_EQ(GXHostGetStats().unsupported, 0u);
}

// The screen rectangle of a widget: placed from the viewport's corner,
// ordered whatever the widget's turn, clamped to the viewport, empty for a
// corner behind the camera.
TEST_F(ViewportDrawTest, CalcViewportGivesTheWidgetsPixelsInsideTheViewport)
{
    struct Case
    {
        const char* what;
        eViewport view;
        mVec3 low;
        mVec3 high;
        eViewport want;
    };
    const Case cases[] = {
        {"200 x 100 at the origin", {0, 0, 640, 480}, {-100, 0, -50}, {100, 0, 50}, {220, 190, 200, 100}},
        {"turned half a circle", {0, 0, 640, 480}, {100, 0, 50}, {-100, 0, -50}, {220, 190, 200, 100}},
        {"wholly left of the view", {0, 0, 640, 480}, {-900, 0, -50}, {-700, 0, 50}, {0, 190, 0, 100}},
        {"in viewport 1 of configuration 4", {427, 0, 213, 160}, {-20, 0, -10}, {20, 0, 10}, {513, 70, 40, 20}},
        {"spilling over viewport 1", {427, 0, 213, 160}, {-200, 0, -10}, {20, 0, 10}, {427, 70, 126, 20}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        eCamera camera;
        camera.SetFlags(eCamera::kFlagOutputPixels, 0);
        camera.SetViewport(&c.view, false);
        camera.MakeOrtho(nullptr);
        eDrawContext dc;
        dc.SetViewport(&c.view, true);
        eViewport got;
        gcUIWidgetInstance::CalcViewport(dc, camera, c.low, c.high, &got);
        EXPECT_TRUE(got == c.want) << got.m_x << ", " << got.m_y << ", " << got.m_w << ", " << got.m_h;
    }

    // A perspective camera at the origin looking along +Y: a corner behind
    // it gives an empty rectangle.
    eCamera eye;
    eDrawContext dc;
    const eViewport whole(0, 0, 640, 480);
    dc.SetViewport(&whole, true);
    eViewport got;
    gcUIWidgetInstance::CalcViewport(dc, eye, mVec3(-1, -5, -1), mVec3(1, 5, 1), &got);
    EXPECT_EQ(got.m_w, 0);
    EXPECT_EQ(got.m_h, 0);
}

// The rectangle of a turned perspective view against GLM's glm::project of
// the same two corners (its window rows counted from the bottom), in the
// whole buffer and in viewport 1 of configuration 4: the same corners,
// ordered and truncated to whole pixels.
TEST_F(ViewportDrawTest, CalcViewportMatchesGlmProjectedCorners)
{
    constexpr int kBufferHeight = 480;
    eCamera camera;
    camera.SetFOV(60.0f, 1.0f, 500.0f);
    mBasis basis;
    basis.SetHPR(25.0f, -10.0f, 180.0f);
    camera.SetCameraToWorld(mOCS(mVec3(3.0f, -4.0f, 2.0f), basis), false, false);
    glm::mat4 projection;
    const mMatrix4& m = camera.GetWorldToProjection();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            projection[r][c] = m[r][c]; // GLM's columns are our rows
    mVec3 ahead;
    ahead.Xform(mVec3(0.0f, 40.0f, 0.0f), camera.GetCameraToWorld());
    for (const eViewport& view : {eViewport(0, 0, 640, 480), eViewport(427, 0, 213, 160)})
    {
        SCOPED_TRACE(std::to_string(view.m_x) + ", " + std::to_string(view.m_w));
        const mVec3 low(ahead.x - 4.0f, ahead.y - 1.0f, ahead.z - 3.0f);
        const mVec3 high(ahead.x + 5.0f, ahead.y + 2.0f, ahead.z + 2.0f);
        const glm::vec4 window(static_cast<float>(view.m_x),
                               static_cast<float>(kBufferHeight - view.m_y - view.m_h),
                               static_cast<float>(view.m_w), static_cast<float>(view.m_h));
        float x0 = FLT_MAX, x1 = -FLT_MAX, y0 = FLT_MAX, y1 = -FLT_MAX;
        for (const mVec3& p : {low, high})
        {
            const glm::vec3 w = glm::project(glm::vec3(p.x, p.y, p.z), glm::mat4(1.0f), projection, window);
            x0 = std::min(x0, w.x);
            x1 = std::max(x1, w.x);
            y0 = std::min(y0, kBufferHeight - w.y);
            y1 = std::max(y1, kBufferHeight - w.y);
        }
        ASSERT_GT(x0, static_cast<float>(view.m_x)) << "the corners lie inside the view (nothing clamped)";
        ASSERT_LT(x1, static_cast<float>(view.m_x + view.m_w));
        ASSERT_GT(y0, static_cast<float>(view.m_y));
        ASSERT_LT(y1, static_cast<float>(view.m_y + view.m_h));
        ASSERT_GT(x1 - x0, 4.0f);
        ASSERT_GT(y1 - y0, 4.0f);
        eDrawContext dc;
        dc.SetViewport(&view, true);
        eViewport got;
        gcUIWidgetInstance::CalcViewport(dc, camera, low, high, &got);
        // GLM centres the view at its exact middle, the rectangle at the
        // middle pixel (half a pixel to the left for an odd width).
        const float shift = 0.5f * static_cast<float>(view.m_w % 2);
        EXPECT_EQ(got.m_x, static_cast<int>(x0 - shift));
        EXPECT_EQ(got.m_y, static_cast<int>(y0));
        EXPECT_EQ(got.m_w, static_cast<int>(x1 - x0));
        EXPECT_EQ(got.m_h, static_cast<int>(y1 - y0));
    }
}

// The mask: the saved scissor is the one in force; the screen-space branch
// clips to the rectangle centred on the widget's origin.
TEST_F(ViewportDrawTest, BeginDrawMaskSavesTheScissorAndClipsToTheWidget)
{
    eCamera camera;
    camera.SetFlags(eCamera::kFlagOutputPixels, 0);
    camera.MakeOrtho(nullptr);
    eDrawContext dc;
    const eViewport whole(0, 0, 640, 480);
    const eViewport earlier(10, 20, 300, 200);
    dc.SetViewport(&whole, true);
    dc.SetScissor(&earlier, true);
    cTestUIWidgetInstance widget;
    eViewport saved;
    widget.BeginDrawMask(dc, camera, mOCS(mVec3(50, 0, 0), mOCS::Identity().basis), mVec2(200, 100), &saved);
    EXPECT_TRUE(saved == earlier);
    EXPECT_TRUE(dc.GetScissor() == eViewport(270, 190, 200, 100));
}

// A viewport's stored block holds no field: version 1 reads, another is
// skipped whole and fails. Versions 1 and 2 are the UI template fuzz
// target's viewport seeds (selector 2).
TEST_F(ViewportDrawTest, AViewportReadsItsEmptyBlockAndSkipsAnotherVersion)
{
    for (uint32_t version : {1u, 0u, 2u})
    {
        SCOPED_TRACE(version);
        const auto block = [&](ObjectFileWriter& w) {
            w.BeginBlock(version);
            if (version != 1)
                w.U32(0xABCD1234u);
            w.EndBlock();
        };
        if (version != 0)
            CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_ui_templates" / ("viewport_v" + std::to_string(version)),
                             SelectorSeed(2, block));
        auto file = Written(block);
        gcViewport viewport;
        EXPECT_EQ(viewport.Read(*file, Pool()), version == 1);
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader ends after the block";
    }
}

} // namespace gcViewportDrawTestNs
