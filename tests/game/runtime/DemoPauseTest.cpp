// The demo disc's pause dialog: its timer, dialog template, close animation
// and material read back through the runtime's own readers, and the map
// running with them: plus opens the dialog, which pauses the map, the D-pad
// moves its focus and A closes it through its close animation.
#include "core/dcast.h"
#include "engine/input/eInputJoystick.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTexture.h"
#include "engine/platform/wii/eVideo.h"
#include "game/action/gcDoEvaluation.h"
#include "game/action/gcDoUIFade.h"
#include "game/action/gcDoUIHideDialog.h"
#include "game/action/gcDoUIPlayAnimation.h"
#include "game/action/gcDoUIShowDialog.h"
#include "game/entity/gcPlayer.h"
#include "engine/graph/eDataGraph.h"
#include "game/ref/gcString.h"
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
#include "game/ui/gcUITextBox.h"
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
constexpr uint32_t kFocusGained = 24;
constexpr uint32_t kFocusLost = 25;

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

// The text a text box template shows from its table entry ("" when none).
std::u16string TextOf(const gcUIWidget* widget)
{
    if (!widget || !widget->IsA(gcUITextBox::Type()))
        return u"";
    const gcString* string = static_cast<const gcUITextBox*>(widget)->m_textEntry.GetSubObject(0);
    return string && string->Get() ? std::u16string(string->Get()) : u"";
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

// The animation a handler plays on its widget's own dialog, at once.
void ExpectPlays(const gcMessageHandler* handler, const cGUID& animation)
{
    const auto* action = dcast<const gcDoUIPlayAnimation*>(OnlyAction(handler));
    ASSERT_NE(action, nullptr);
    auto* play = const_cast<gcDoUIPlayAnimation*>(action);
    const gcUIAnimation* played = play->GetAnimation().Get();
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->GetGUID(), animation);
    EXPECT_FALSE(play->GetBlend()) << "the slide starts from its first key";
}

// The height a track of key type 2 (the position's z) holds at each of its
// two keys: the slide's start and end.
void ExpectSlide(const gcUIAnimationNode* node, float from, float to, int ms)
{
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->GetTracks().GetSize(), 1);
    gcUIAnimationTrack* z = node->GetTracks()[0];
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->GetKeyType(), 2) << "the height";
    ASSERT_EQ(z->GetNumKeys(), 2);
    const eDataGraph* graph = z->GetGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(z->FindKey(0), 0);
    EXPECT_EQ(z->FindKey(ms * 600 / 1000), 1);
    ASSERT_EQ(graph->GetValues().GetSize(), 2);
    EXPECT_FLOAT_EQ(graph->GetValues()[0], from);
    EXPECT_FLOAT_EQ(graph->GetValues()[1], to);
}

// The bars' slide from rows to rows shown: the top bar's centre stands
// half the bar (and its frame) above the last row it covers; the bottom
// bar mirrors it.
void ExpectBarSlides(const gcUIAnimation* a, int first, float fromRows, float toRows, int ms)
{
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetNodes().GetSize(), first + 2);
    const float half = kDemoPauseBarHeights[1] / 2 + kDemoShadePieceSize;
    const gcUIAnimationNode* top = a->GetNodes()[first];
    const gcUIAnimationNode* bottom = a->GetNodes()[first + 1];
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(top->GetWidget(), kDemoTopBarWidget);
    EXPECT_EQ(bottom->GetWidget(), kDemoBottomBarWidget);
    ExpectSlide(top, 240.0f + half - fromRows, 240.0f + half - toRows, ms);
    ExpectSlide(bottom, -(240.0f + half - fromRows), -(240.0f + half - toRows), ms);
}

class DemoPauseReadBack : public DemoReadBackFixture
{
};

TEST_F(DemoPauseReadBack, TheDialogTemplateHoldsItsWordsBarsHandlersAndAnimations)
{
    const gcUIDialog* pause = Load<gcUIDialog>(kDemoPauseDialog);
    ASSERT_NE(pause, nullptr);
    EXPECT_STREQ(pause->GetName(), "Pause");
    EXPECT_EQ(pause->GetDialogFlags(), gcUIDialog::kFlagModal);
    EXPECT_EQ(pause->GetInitialFocus(), kDemoResumeWidget);
    EXPECT_EQ(pause->GetHandlers().GetSize(), 0);
    // The open animation slides the bars in to Resume's rows.
    const gcUIAnimation* open = pause->GetOpenAnimation().Get();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetGUID(), kDemoPauseOpenAnimation);
    ExpectBarSlides(open, 0, 0.0f, kDemoPauseBarHeights[0], kDemoPauseSlideMs);
    const gcUIAnimation* close = pause->GetCloseAnimation().Get();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetGUID(), kDemoPauseCloseAnimation);

    const gcUIGroup* root = pause->GetRootWidget();
    ASSERT_NE(root, nullptr);
    const std::vector<const gcUIWidget*> widgets = Children(root);
    ASSERT_EQ(widgets.size(), 3u);
    // The bars stand off the screen until the open animation moves them.
    const float off = 240.0f + kDemoPauseBarHeights[1] / 2 + kDemoShadePieceSize;
    const struct
    {
        const char* name;
        uint32_t subHandle;
        float z;
    } bars[] = {{"TopBar", kDemoTopBarWidget, off}, {"BottomBar", kDemoBottomBarWidget, -off}};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(bars[i].name);
        const gcUIWidget* bar = widgets[size_t(1 + i)];
        EXPECT_STREQ(bar->GetName(), bars[i].name);
        EXPECT_EQ(bar->GetSubHandle(), bars[i].subHandle);
        EXPECT_FLOAT_EQ(bar->GetPosition().z, bars[i].z);
    }
    // The panel holds the title and the two choices, each a text box
    // showing its words from the demo's string table.
    const gcUIWidget* panel = widgets[0];
    EXPECT_EQ(panel->GetSubHandle(), kDemoPausePanelWidget);
    const std::vector<const gcUIWidget*> texts = Children(panel);
    ASSERT_EQ(texts.size(), 3u);
    struct Expected
    {
        const char* name;
        uint32_t subHandle;
        const char16_t* words;
        uint32_t up, down;
    };
    const Expected expected[] = {
        {"Title", kDemoPauseTitleWidget, u"Pause", 0, 0},
        {"Resume", kDemoResumeWidget, u"Resume", 0, kDemoOptionsWidget},
        {"Options", kDemoOptionsWidget, u"Options", kDemoResumeWidget, 0},
    };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        const gcUIWidget* w = texts[size_t(i)];
        ASSERT_TRUE(w->IsA(gcUITextBox::Type()));
        EXPECT_STREQ(w->GetName(), expected[i].name);
        EXPECT_EQ(w->GetSubHandle(), expected[i].subHandle);
        EXPECT_EQ(TextOf(w), std::u16string(expected[i].words));
        EXPECT_EQ(w->GetFlags() & 0x4u, i == 0 ? 0u : 0x4u) << "only the choices take the focus";
        EXPECT_EQ(w->GetNeighbor(gcUIWidget::kUp), expected[i].up);
        EXPECT_EQ(w->GetNeighbor(gcUIWidget::kDown), expected[i].down);
    }
    // Confirming Resume hides the dialog; Options gaining the focus slides
    // the bars on to its rows, losing it slides them back.
    const auto* hide = dcast<const gcDoUIHideDialog*>(OnlyAction(HandlerOf(texts[1]->GetHandlers(), kConfirm)));
    ASSERT_NE(hide, nullptr);
    EXPECT_EQ(hide->GetMode(), 0) << "its own dialog";
    EXPECT_EQ(HandlerOf(texts[1]->GetHandlers(), kFocusGained), nullptr);
    ExpectPlays(HandlerOf(texts[2]->GetHandlers(), kFocusGained), kDemoPauseGrowAnimation);
    ExpectPlays(HandlerOf(texts[2]->GetHandlers(), kFocusLost), kDemoPauseShrinkAnimation);
    ExpectBarSlides(Load<gcUIAnimation>(kDemoPauseGrowAnimation), 0, kDemoPauseBarHeights[0],
                    kDemoPauseBarHeights[1], kDemoPauseSlideMs);
    ExpectBarSlides(Load<gcUIAnimation>(kDemoPauseShrinkAnimation), 0, kDemoPauseBarHeights[1],
                    kDemoPauseBarHeights[0], kDemoPauseSlideMs);
}

TEST_F(DemoPauseReadBack, TheCloseAnimationFadesThePanelAndSlidesTheBarsOutAndTheShadeIsBlack)
{
    const gcUIAnimation* close = Load<gcUIAnimation>(kDemoPauseCloseAnimation);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetFlags(), 0u) << "plays once";
    ASSERT_EQ(close->GetNodes().GetSize(), 3);
    const gcUIAnimationNode* node = close->GetNodes()[0];
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetWidget(), kDemoPausePanelWidget);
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
    ExpectBarSlides(close, 1, kDemoPauseBarHeights[0], 0.0f, kDemoPauseCloseMs);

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
    auto* check = dcast<gcDoEvaluation*>(updated.GetActions()[0]);
    ASSERT_NE(check, nullptr);
    const gcEvent& completed = watch->GetEvent(gcTimer::kCompleted);
    ASSERT_EQ(completed.GetActions().GetSize(), 1);
    EXPECT_TRUE(completed.GetActions()[0]->IsA(gcDoEvaluation::Type()));
    ASSERT_NE(check->GetCondition(), nullptr);
    EXPECT_TRUE(check->GetCondition()->IsA(gcValControllerState::Type()));
    ASSERT_EQ(check->GetThen().GetSize(), 1);
    auto* show = dcast<gcDoUIShowDialog*>(check->GetThen()[0]);
    ASSERT_NE(show, nullptr);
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
    const std::vector<const gcUIWidget*> widgets = Children(Children(pause->GetRootWidget()).at(0));
    ASSERT_EQ(widgets.size(), 3u);
    probe(widgets[1]->GetHandlers(), kConfirm, "confirm-Resume");
    probe(widgets[2]->GetHandlers(), kFocusGained, "focus-Options");
    probe(widgets[2]->GetHandlers(), kFocusLost, "unfocus-Options");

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
        // Shown from the frame that opens it; gone (freed) in the frame its
        // close ends.
        const bool shown = gcUI::s_fullscreenUI.GetFirstDialog() != nullptr;
        if (shown && openedAt < 0)
        {
            openedAt = frame;
            gameTimeAtOpen = eVideo::s_gameTime;
            timerAtOpen = watch->GetElapsed();
        }
        if (!shown && openedAt >= 0 && hiddenAt < 0)
            hiddenAt = frame;
        std::istringstream log(EventProbe::Take());
        for (std::string line; std::getline(log, line, '|');)
        {
            std::istringstream words(line);
            std::string label;
            words >> label;
            events.push_back(label);
            if (label == "confirm-Resume")
                confirmedAt = frame;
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

    EXPECT_EQ(events, (std::vector<std::string>{"focus-Options", "unfocus-Options", "confirm-Resume"}));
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
    EXPECT_FALSE(gcUI::s_fullscreenUI.GetFader(gcUI::kBarsFader).IsActive()) << "no letterbox is left";
}
} // namespace DemoPauseTestNs
