// The demo disc's pause dialog: its timer, dialog template, close animation
// and material read back through the runtime's own readers, and the map
// running with them: plus opens the dialog, which pauses the map, the D-pad
// moves its focus and A closes it through its close animation.
#include "engine/input/eInputJoystick.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTexture.h"
#include "engine/platform/wii/eVideo.h"
#include "game/action/gcDoEvaluation.h"
#include "game/action/gcDoUIFade.h"
#include "game/action/gcDoUIHideDialog.h"
#include "game/action/gcDoUIShowDialog.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcTimer.h"
#include "game/script/gcEvent.h"
#include "game/script/gcMessageHandler.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUIAnimationTrack.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIGroup.h"
#include "game/value/gcValControllerState.h"
#include "tests/game/runtime/EventProbe.h"
#include "tests/support/DemoReadBackFixture.h"
#include "tests/support/DemoScene.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoPause.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace DemoPauseTestNs
{
// The messages the dialog handles.
constexpr uint32_t kConfirm = 20;
constexpr uint32_t kShown = 22;
constexpr uint32_t kHidden = 23;
constexpr uint32_t kFocusGained = 24;

uint32_t MessageOf(const gcMessageHandler& handler)
{
    return static_cast<uint32_t>(handler.GetMessage().GetSubHandle()) & 0xFFFFu;
}

// The handler of the message among handlers; null when none.
const gcMessageHandler* HandlerOf(const cBaseArrayT<gcMessageHandler>& handlers, uint32_t message)
{
    for (int i = 0; i < handlers.GetSize(); ++i)
        if (handlers[i] && MessageOf(*handlers[i]) == message)
            return handlers[i];
    return nullptr;
}

// The one action of a handler's event; null unless there is exactly one.
const gcAction* OnlyAction(const gcMessageHandler* handler)
{
    const gcEvent* event = handler ? handler->GetEvent() : nullptr;
    if (!event || event->GetActions().GetSize() != 1)
        return nullptr;
    return event->GetActions()[0];
}

std::vector<const gcUIWidget*> Children(const gcUIWidget* node)
{
    std::vector<const gcUIWidget*> out;
    for (const gcUIWidget* c = node->GetFirstChild(); c;)
    {
        out.push_back(c);
        c = c->GetNextSibling() != node->GetFirstChild() ? c->GetNextSibling() : nullptr;
    }
    return out;
}

// The bars fade of a handler: fader, flags, material, duration and height.
void ExpectBarsFade(const gcMessageHandler* handler, bool covered, float height)
{
    const auto* fade = static_cast<const gcDoUIFade*>(OnlyAction(handler));
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(fade->IsA(gcDoUIFade::Type()));
    auto* f = const_cast<gcDoUIFade*>(fade);
    EXPECT_EQ(f->GetFader(), gcDoUIFade::kLetterbox);
    EXPECT_EQ(f->GetFlags(), gcDoUIFade::kFlagFullscreen | (covered ? gcDoUIFade::kFlagCover : 0u))
        << "the full-screen interface, never restarted";
    const eMaterial* shade = f->GetMaterial().Get();
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->GetGUID(), kDemoShadeMaterial);
    EXPECT_FLOAT_EQ(f->GetDuration().Evaluate(), kDemoPauseFadeSeconds);
    EXPECT_FLOAT_EQ(f->GetBarHeight().Evaluate(), height);
}

class DemoPauseReadBack : public DemoReadBackFixture
{
};

TEST_F(DemoPauseReadBack, TheDialogTemplateHoldsItsWidgetsHandlersAndCloseAnimation)
{
    const gcUIDialog* pause = Load<gcUIDialog>(kDemoPauseDialog);
    ASSERT_NE(pause, nullptr);
    EXPECT_STREQ(pause->GetName(), "Pause");
    EXPECT_EQ(pause->GetDialogFlags(), gcUIDialog::kFlagModal);
    EXPECT_EQ(pause->GetInitialFocus(), kDemoResumeWidget);
    EXPECT_EQ(pause->GetOpenAnimation().Get(), nullptr);
    const gcUIAnimation* close = pause->GetCloseAnimation().Get();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetGUID(), kDemoPauseCloseAnimation);

    // Shown and hidden move the bars in and out.
    ASSERT_EQ(pause->GetHandlers().GetSize(), 2);
    ExpectBarsFade(HandlerOf(pause->GetHandlers(), kShown), true, kDemoPauseBarHeights[0]);
    ExpectBarsFade(HandlerOf(pause->GetHandlers(), kHidden), false, kDemoPauseBarHeights[0]);

    const gcUIGroup* root = pause->GetRootWidget();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "Main");
    const std::vector<const gcUIWidget*> widgets = Children(root);
    ASSERT_EQ(widgets.size(), 2u);
    struct Expected
    {
        const char* name;
        uint32_t subHandle;
        uint32_t up, down;
        float barHeight;
        bool confirms;
    };
    const Expected expected[] = {
        {"Resume", kDemoResumeWidget, 0, kDemoOptionsWidget, kDemoPauseBarHeights[0], true},
        {"Options", kDemoOptionsWidget, kDemoResumeWidget, 0, kDemoPauseBarHeights[1], false},
    };
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        const gcUIWidget* w = widgets[i];
        EXPECT_TRUE(w->IsA(gcUIGroup::Type()));
        EXPECT_STREQ(w->GetName(), expected[i].name);
        EXPECT_EQ(w->GetSubHandle(), expected[i].subHandle);
        EXPECT_EQ(w->GetFlags() & 0x7u, 0x7u) << "enabled, shown, focusable";
        EXPECT_EQ(w->GetNeighbor(gcUIWidget::kUp), expected[i].up);
        EXPECT_EQ(w->GetNeighbor(gcUIWidget::kDown), expected[i].down);
        ExpectBarsFade(HandlerOf(w->GetHandlers(), kFocusGained), true, expected[i].barHeight);
        const auto* hide = static_cast<const gcDoUIHideDialog*>(OnlyAction(HandlerOf(w->GetHandlers(), kConfirm)));
        if (!expected[i].confirms)
        {
            EXPECT_EQ(hide, nullptr);
            continue;
        }
        ASSERT_NE(hide, nullptr);
        ASSERT_TRUE(hide->IsA(gcDoUIHideDialog::Type()));
        EXPECT_EQ(hide->GetMode(), 0) << "its own dialog";
    }
}

TEST_F(DemoPauseReadBack, TheCloseAnimationFadesTheRootOutAndTheShadeIsBlack)
{
    const gcUIAnimation* close = Load<gcUIAnimation>(kDemoPauseCloseAnimation);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetFlags(), 0u) << "plays once";
    ASSERT_EQ(close->GetNodes().GetSize(), 1);
    const gcUIAnimationNode* node = close->GetNodes()[0];
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetWidget(), 0x7FFFFFFFu) << "the root";
    ASSERT_EQ(node->GetTracks().GetSize(), 1);
    gcUIAnimationTrack* opacity = node->GetTracks()[0];
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->GetKeyType(), 14) << "opacity";
    ASSERT_EQ(opacity->GetNumKeys(), 2);
    const eDataGraph* graph = opacity->GetGraph();
    ASSERT_NE(graph, nullptr);
    const int closeTicks = kDemoPauseCloseMs * 600 / 1000;
    EXPECT_EQ(opacity->FindKey(0), 0);
    EXPECT_EQ(opacity->FindKey(closeTicks), 1);
    EXPECT_GE(static_cast<int>(node->GetLength()), closeTicks);

    const eMaterial* shade = Load<eMaterial>(kDemoShadeMaterial);
    ASSERT_NE(shade, nullptr);
    EXPECT_STREQ(shade->GetName(), "Shade");
    EXPECT_NE(shade->m_template.Get(), nullptr);
    ASSERT_NE(shade->m_pPlatformData, nullptr);
    EXPECT_EQ(shade->m_pPlatformData->m_color.GetARGB(), 0xFF000000u) << "black";
    EXPECT_EQ(shade->m_pPlatformData->m_texture.Get(), nullptr) << "untextured";
}

// The demo's map in its world, run frame by frame as the map loop does
// (the pause, the update, the freeing between frames), with the remotes'
// records written by the test: the presses of the pause script land on the
// frames it gives them.
class DemoPauseRun : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
        {
            s.present = false;
            s.presenceChanged = false;
        }
        gcPlayer::s_nLocalControllerId[0] = -1;
        gcConfig::SetUpdateTimeScale(1.0f);
        eVideo::s_gameTime = 0;
        // The system messages the dialog's handlers name, as start-up
        // builds them.
        m_globals = new (&m_globalsPool) gcGameGlobals();
    }
    void TearDown() override
    {
        for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
            for (eInput::eButtonState& b : s.buttons)
                b = eInput::eButtonState();
        gcPlayer::s_nLocalControllerId[0] = m_savedLocalController;
        gcUI::s_fullscreenUI.CloseAllDialogs(true);
        gcUI::FreeAllDestroyed();
        for (int i = 0; i < gcTimer::s_nActiveTimers; ++i)
            gcTimer::s_pActiveTimers[i]->SetTimerFlags(gcTimer::s_pActiveTimers[i]->GetTimerFlags() &
                                                       ~gcTimer::kRunning);
        gcTimer::CleanActiveTimers();
        gcUI::s_fullscreenUI.GetFader(gcUI::kBarsFader).SetActive(false);
        delete m_globals;
        GamePhaseFixture::TearDown();
    }
    static void Press(eInputJoystick::eButton button, bool pressed)
    {
        eInput::eButtonState& b = eInputJoystick::s_state[0].buttons[button];
        b.pressed = pressed;
        b.raw = pressed ? 255 : 0;
        b.value = pressed ? 1.0f : 0.0f;
    }
    int32_t m_savedLocalController = gcPlayer::s_nLocalControllerId[0];
    cDynamicMemPool m_globalsPool{"test globals", 64 * 1024, 0};
    gcGameGlobals* m_globals = nullptr;
};

TEST_F(DemoPauseRun, PlusOpensTheDialogThatPausesTheMapAndTheScriptNavigatesAndClosesIt)
{
    DemoScene scene; // its game is owned by the globals made above
    ASSERT_EQ(scene.GetError(), "");
    gcMap* map = scene.GetMap();
    // The timer of region 0 runs from the region's start.
    const gcRegion* region = map->GetRegionInSlot(kDemoPauseRegion);
    ASSERT_NE(region, nullptr);
    auto* watch = static_cast<gcTimer*>(region->FindObject(gcTimer::Type(), kDemoPauseTimer, false));
    ASSERT_NE(watch, nullptr);
    EXPECT_STREQ(watch->GetName(), "PauseWatch");
    EXPECT_EQ(watch->GetTimerFlags() & ~gcTimer::kRunTimeFlags, gcTimer::kRepeat | gcTimer::kStartWithRegion);
    EXPECT_EQ(static_cast<int>(watch->GetDuration()), 600);
    EXPECT_TRUE(watch->IsRunning());
    // Its per-update event, and the event of the update in which it starts
    // again: when plus was pressed on any controller, the dialog opens in
    // the full-screen interface.
    const gcEvent& updated = watch->GetEvent(gcTimer::kUpdated);
    ASSERT_EQ(updated.GetActions().GetSize(), 1);
    auto* check = static_cast<gcDoEvaluation*>(updated.GetActions()[0]);
    ASSERT_TRUE(check && check->IsA(gcDoEvaluation::Type()));
    const gcEvent& completed = watch->GetEvent(gcTimer::kCompleted);
    ASSERT_EQ(completed.GetActions().GetSize(), 1);
    EXPECT_TRUE(completed.GetActions()[0]->IsA(gcDoEvaluation::Type()));
    ASSERT_NE(check->GetCondition(), nullptr);
    EXPECT_TRUE(check->GetCondition()->IsA(gcValControllerState::Type()));
    ASSERT_EQ(check->GetThen().GetSize(), 1);
    auto* show = static_cast<gcDoUIShowDialog*>(check->GetThen()[0]);
    ASSERT_TRUE(show && show->IsA(gcDoUIShowDialog::Type()));
    EXPECT_EQ(show->GetSelector(), 2) << "the full-screen interface";
    gcUITemplate* pause = show->GetTemplate().Get(true);
    ASSERT_NE(pause, nullptr);
    ASSERT_EQ(pause->GetGUID(), kDemoPauseDialog);

    // Each handler of the dialog logs what it heard after its own action.
    EventProbe::Take();
    const auto probe = [](const cBaseArrayT<gcMessageHandler>& handlers, uint32_t message, const std::string& label) {
        const gcMessageHandler* handler = HandlerOf(handlers, message);
        ASSERT_NE(handler, nullptr) << label;
        EventProbe::Attach(*handler->GetEvent(), label);
    };
    probe(pause->GetHandlers(), kShown, "shown");
    probe(pause->GetHandlers(), kHidden, "hidden");
    const std::vector<const gcUIWidget*> widgets = Children(pause->GetRootWidget());
    ASSERT_EQ(widgets.size(), 2u);
    probe(widgets[0]->GetHandlers(), kFocusGained, "focus-Resume");
    probe(widgets[0]->GetHandlers(), kConfirm, "confirm-Resume");
    probe(widgets[1]->GetHandlers(), kFocusGained, "focus-Options");

    // The script's presses, a second apart from the first, in map frames of
    // 30 a second.
    const int plus = 30 * kDemoPauseFirstMs / 1000;
    const int step = 30 * kDemoPauseStepMs / 1000;
    struct Scripted
    {
        int frame;
        eInputJoystick::eButton button;
    };
    const Scripted presses[] = {{plus, eInputJoystick::kPause},
                             {plus + step, eInputJoystick::kNavigateDown},
                             {plus + 2 * step, eInputJoystick::kNavigateUp},
                             {plus + 3 * step, eInputJoystick::kConfirm}};
    const int frames = static_cast<int>(DemoPauseFrames());
    const uint32_t opened = gcUI::s_nDialogsOpened;
    const uint32_t closed = gcUI::s_nDialogsClosed;
    const uint32_t focusChanges = gcUI::s_nFocusChanges;
    std::vector<std::string> events;
    int openedAt = -1, hiddenAt = -1, confirmedAt = -1;
    bool pausedThroughout = true, pausedOutside = false;
    cTimeValue gameTimeAtOpen = 0, timerAtOpen = 0;
    for (int frame = 0; frame < frames; ++frame)
    {
        for (const Scripted& p : presses)
            Press(p.button, p.frame == frame);
        map->HandlePaused();
        map->Update(20);
        gcUI::FreeAllDestroyed();
        std::istringstream log(EventProbe::Take());
        for (std::string line; std::getline(log, line, '|');)
        {
            std::istringstream words(line);
            std::string label;
            words >> label;
            events.push_back(label);
            if (label == "shown")
            {
                openedAt = frame;
                gameTimeAtOpen = eVideo::s_gameTime;
                timerAtOpen = watch->GetElapsed();
            }
            if (label == "confirm-Resume")
                confirmedAt = frame;
            if (label == "hidden")
                hiddenAt = frame;
        }
        // The pause follows at the next frame's start.
        const bool open = openedAt >= 0 && frame > openedAt && (hiddenAt < 0 || frame <= hiddenAt);
        if (open)
            pausedThroughout = pausedThroughout && map->GetFlag(gcMap::kFlagPaused);
        else
            pausedOutside = pausedOutside || map->GetFlag(gcMap::kFlagPaused);
        if (open && frame == hiddenAt)
        {
            EXPECT_EQ(static_cast<int>(eVideo::s_gameTime), static_cast<int>(gameTimeAtOpen))
                << "the world's time stood still while the dialog was open";
            EXPECT_EQ(static_cast<int>(watch->GetElapsed()), static_cast<int>(timerAtOpen))
                << "and so did the region's timer";
        }
    }

    EXPECT_EQ(events, (std::vector<std::string>{"shown", "focus-Resume", "focus-Options", "focus-Resume",
                                                 "confirm-Resume", "hidden"}));
    EXPECT_EQ(openedAt, plus) << "the timer's update of that frame saw plus, though the timer started again then";
    EXPECT_EQ(plus % 31, 30) << "the press falls on the update in which the one-second timer completes";
    EXPECT_TRUE(pausedThroughout) << "the map is paused while the dialog is open";
    EXPECT_FALSE(pausedOutside) << "and only then";
    EXPECT_FALSE(map->GetFlag(gcMap::kFlagPaused));
    EXPECT_GE(hiddenAt - confirmedAt, 30 * kDemoPauseCloseMs / 1000 - 1) << "the close waits for its animation";
    EXPECT_GT(static_cast<int>(eVideo::s_gameTime), static_cast<int>(gameTimeAtOpen)) << "the map runs on";
    EXPECT_EQ(gcUI::s_nDialogsOpened - opened, 1u);
    EXPECT_EQ(gcUI::s_nDialogsClosed - closed, 1u);
    EXPECT_GE(gcUI::s_nFocusChanges - focusChanges, 3u);
    // Freed between frames: nothing is left of it.
    EXPECT_EQ(gcUI::s_fullscreenUI.GetFirstDialog(), nullptr);
    EXPECT_EQ(gcUI::s_fullscreenUI.GetFirstDestroyed(), nullptr);
    EXPECT_EQ(gcUI::s_fullscreenUI.GetModalCount(), 0);
    EXPECT_FALSE(gcUI::s_fullscreenUI.GetFader(gcUI::kBarsFader).IsActive()) << "the bars are gone";
}
} // namespace DemoPauseTestNs
