// Focus, navigation, confirm and back of dialogs: neighbour walks on a 3 x 3
// grid, the initial-focus rule, focus that follows hidden and re-enabled
// widgets, confirm and back that bubble up to the dialog, and the
// controllers and keys a dialog listens to.
#include "engine/config/eConfigBase.h"
#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputKeyboard.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcGame.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIWidget.h"
#include "tests/game/runtime/EventProbe.h"
#include "tests/game/ui/UIInstanceFixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gcUIDialogFocusTestNs
{
using D = gcUIDialogInstance;
using N = gcUIWidget;
using UITemplateBuilder::Sub;

constexpr uint32_t kFocusable = N::kFlagEnabled | N::kFlagVisible | N::kFlagFocusable;
constexpr uint32_t kHidden = N::kFlagEnabled | N::kFlagFocusable;

class UIDialogFocusTest : public UIInstanceFixture
{
protected:
    void SetUp() override
    {
        UIInstanceFixture::SetUp();
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
            m_players[i] = gcPlayer::s_nLocalControllerId[i];
        ClearInput();
    }
    void TearDown() override
    {
        ui.CloseAllDialogs(true);
        ui.HandleDrawListCmds();
        gcUI::FreeAllDestroyed();
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
            gcPlayer::s_nLocalControllerId[i] = m_players[i];
        ClearInput();
        UIInstanceFixture::TearDown();
    }
    static void ClearInput()
    {
        for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
        {
            s.Reset();
            s.present = false;
            s.pointerEnabled = false;
        }
        eInputKeyboard::s_state.Reset();
        eInputKeyboard::s_state.present = false;
    }

    // A dialog template whose root holds group G (10) with a 3 x 3 grid of
    // focusable test widgets 1-9 (row by row), each linked to its grid
    // neighbours; no wrap-around.
    gcUIDialog* Grid(const char* name)
    {
        gcUIDialog* t = Make<gcUIDialog>(name);
        t->SetDialogFlags(0);
        gcUIWidget* group = TestNode(t, "G", Sub(10), 0.0f, 0.0f);
        t->GetRootWidget()->AddWidget(group);
        for (int i = 1; i <= 9; ++i)
        {
            const int r = (i - 1) / 3;
            const int c = (i - 1) % 3;
            gcUIWidget* n = TestNode(t, std::to_string(i).c_str(), Sub(i));
            n->SetFlags(kFocusable);
            n->SetNeighbor(N::kLeft, c > 0 ? Sub(i - 1) : 0);
            n->SetNeighbor(N::kRight, c < 2 ? Sub(i + 1) : 0);
            n->SetNeighbor(N::kUp, r > 0 ? Sub(i - 3) : 0);
            n->SetNeighbor(N::kDown, r < 2 ? Sub(i + 3) : 0);
            group->AddWidget(n);
        }
        return t;
    }
public:
    static N* Node(gcUIDialog* t, int i) { return t->FindWidget(Sub(i)); }

protected:
    D* Open(gcUIDialog* t)
    {
        t->Reset(Pool(), true);
        gcEventParams params;
        return ui.OpenDialog(t, nullptr, nullptr, params, gcEventStackData());
    }
    void Close(D* d)
    {
        gcEventParams params;
        ui.CloseDialog(d, nullptr, params, gcEventStackData());
    }
    static int Focused(const D* d)
    {
        const gcUIWidgetInstance* w = d->GetFocusedWidget();
        if (!w)
            return 0;
        for (int i = 1; i <= 10; ++i)
            if (d->GetWidget(Sub(i)) == w)
                return i;
        return -1;
    }

    gcUI ui;
    int32_t m_players[gcPlayer::kNumPlayers] = {};
};

// Walks from widget 1 down the first column: hidden widgets are passed over;
// a walk that comes back to the start, to its first neighbour or loops
// among later widgets ends with false and the focus where it was.
TEST_F(UIDialogFocusTest, NavigationPassesOverWidgetsThatCannotTakeFocusAndStopsAtLoops)
{
    struct Case
    {
        const char* name;
        std::function<void(UIDialogFocusTest&, gcUIDialog*)> edit;
        bool moved;
        int focused;
    };
    const Case cases[] = {
        {"plain", [](auto&, gcUIDialog*) {}, true, 4},
        {"hidden skipped", [](auto& f, gcUIDialog* t) { f.Node(t, 4)->SetFlags(kHidden); }, true, 7},
        {"dead end",
         [](auto& f, gcUIDialog* t) {
             f.Node(t, 4)->SetFlags(kHidden);
             f.Node(t, 7)->SetFlags(kHidden);
         },
         false, 1},
        {"back to the start",
         [](auto& f, gcUIDialog* t) {
             f.Node(t, 4)->SetFlags(kHidden);
             f.Node(t, 4)->SetNeighbor(N::kDown, Sub(1));
         },
         false, 1},
        {"back to the first",
         [](auto& f, gcUIDialog* t) {
             f.Node(t, 4)->SetFlags(kHidden);
             f.Node(t, 7)->SetFlags(kHidden);
             f.Node(t, 7)->SetNeighbor(N::kDown, Sub(4));
         },
         false, 1},
        {"loop among later widgets",
         [](auto& f, gcUIDialog* t) {
             f.Node(t, 4)->SetFlags(kHidden);
             f.Node(t, 7)->SetFlags(kHidden);
             f.Node(t, 5)->SetFlags(N::kFlagEnabled | N::kFlagVisible);
             f.Node(t, 7)->SetNeighbor(N::kDown, Sub(5));
             f.Node(t, 5)->SetNeighbor(N::kDown, Sub(7));
         },
         false, 1},
        {"a link to another index's stale serial",
         [](auto& f, gcUIDialog* t) { f.Node(t, 1)->SetNeighbor(N::kDown, 0x20004u); }, false, 1},
    };
    for (const Case& c : cases)
    {
        gcUIDialog* t = Grid(c.name);
        c.edit(*this, t);
        t->SetInitialFocus(Sub(1));
        D* d = Open(t);
        ASSERT_NE(d, nullptr) << c.name;
        ASSERT_EQ(Focused(d), 1) << c.name;
        EXPECT_EQ(d->FocusNextWidget(N::kDown, nullptr), c.moved) << c.name;
        EXPECT_EQ(Focused(d), c.focused) << c.name;
        Close(d);
    }
}

// The initial widget 5 cannot take focus: down, up, right and left are
// tried in turn, then its outermost focusable ancestor, then nothing.
TEST_F(UIDialogFocusTest, TheInitialFocusRuleTriesDownUpRightLeftThenTheAncestor)
{
    struct Case
    {
        const char* name;
        int focusable; // the only grid widget that can take focus; 0 none
        bool groupFocusable;
        int focused;
    };
    const Case cases[] = {
        {"down", 8, false, 8},   {"up", 2, false, 2},   {"right", 6, false, 6},
        {"left", 4, false, 4},   {"ancestor", 0, true, 10}, {"nothing", 0, false, 0},
        {"a corner is not a neighbour", 9, false, 0},
    };
    for (const Case& c : cases)
    {
        gcUIDialog* t = Grid(c.name);
        for (int i = 1; i <= 9; ++i)
            Node(t, i)->SetFlags(i == c.focusable ? kFocusable : N::kFlagEnabled | N::kFlagVisible);
        Node(t, 10)->SetFlags(c.groupFocusable ? kFocusable : N::kFlagEnabled | N::kFlagVisible);
        t->SetInitialFocus(Sub(5));
        D* d = Open(t);
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(Focused(d), c.focused) << c.name;
        Close(d);
        EXPECT_EQ(Focused(d), 0) << c.name << ": closing clears the focus";
    }
}

// A focused group passes the focus to each child that can take it (each
// with its own 24); focusing the same widget again sends nothing; a hidden
// widget is refused.
TEST_F(UIDialogFocusTest, FocusingAGroupFocusesItsFocusableChildren)
{
    gcUIDialog* t = Grid("Group");
    Node(t, 10)->SetFlags(kFocusable);
    Node(t, 2)->SetFlags(N::kFlagEnabled | N::kFlagVisible);
    Node(t, 3)->SetFlags(kHidden);
    for (int i = 1; i <= 10; ++i)
        Handle(Node(t, i), Message(24), i);
    Handle(t, Message(28), 28);
    D* d = Open(t);
    ASSERT_NE(d, nullptr);
    cTestUIRecordAction::ClearLog();

    EXPECT_TRUE(d->FocusWidget(d->GetWidget(Sub(10))));
    EXPECT_EQ(Logged(), "1 4 5 6 7 8 9 10 28") << "the children before the group's own 24";
    EXPECT_EQ(Focused(d), 10);
    EXPECT_FALSE(d->GetWidget(Sub(2))->HasFlags(gcUIWidgetInstance::kFlagFocused));

    cTestUIRecordAction::ClearLog();
    EXPECT_TRUE(d->FocusWidget(d->GetWidget(Sub(10))));
    EXPECT_FALSE(d->FocusWidget(d->GetWidget(Sub(3))));
    EXPECT_EQ(Logged(), "");
    EXPECT_EQ(Focused(d), 10);
}

// Hiding the focused widget clears the focus (28) and moves it down first
// (28 again); disabling with no way out leaves the ancestor or nothing; a
// widget that can take focus again takes it only while nothing is focused.
TEST_F(UIDialogFocusTest, TheFocusFollowsWidgetsThatLoseOrGainTheRightToIt)
{
    gcUIDialog* t = Grid("Follow");
    Handle(t, Message(28), 28);
    Handle(Node(t, 5), Message(25), 25);
    t->SetInitialFocus(Sub(5));
    D* d = Open(t);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(Focused(d), 5);
    cTestUIRecordAction::ClearLog();

    d->GetWidget(Sub(5))->Show(false, false);
    EXPECT_EQ(Focused(d), 8);
    EXPECT_EQ(Logged(), "25 28 28");

    // Nothing left to move to: the focus goes.
    for (int i = 1; i <= 9; ++i)
        if (i != 8)
            d->GetWidget(Sub(i))->SetFocusable(false);
    d->GetWidget(Sub(8))->Enable(false, false);
    EXPECT_EQ(Focused(d), 0);

    // Focusable again while nothing is focused: it takes the focus.
    d->GetWidget(Sub(1))->SetFocusable(true);
    EXPECT_EQ(Focused(d), 1);
    d->GetWidget(Sub(2))->SetFocusable(true);
    EXPECT_EQ(Focused(d), 1) << "another widget has it";
}

// Confirm and back from the focused widget C under parent P: C answers 0,
// P takes it only with its node flag; then message
// 20 (21) to the dialog; then the game's default ("OnUIConfirm" or
// "OnUIBack", its actions run with the dialog as self) unless the template
// turns it off. The result is true after the default, actions or not.
TEST_F(UIDialogFocusTest, ConfirmAndBackBubbleToTheParentTheDialogAndTheDefault)
{
    std::vector<std::pair<std::string, const cBase*>> ran;
    const std::pair<gcGame::gcGameEvent, std::string> events[] = {{gcGame::kOnUIConfirm, "confirm"},
                                                                  {gcGame::kOnUIBack, "back"}};
    for (const auto& [event, label] : events)
        EventProbe::Attach(game->GetGame()->GetEvent(event), label, [&ran, name = label] {
            ran.emplace_back(name, gcEvent::GetCurParams()->m_pObjects[0]);
        });
    struct Case
    {
        const char* name;
        bool back;
        uint32_t parentFlags;
        float parentAnswer;
        float dialogAnswer;
        uint32_t dialogFlags;
        const char* log;
        bool handled;
        const char* defaultRun;
    };
    constexpr uint32_t kP = N::kFlagEnabled | N::kFlagVisible;
    const Case cases[] = {
        {"parent takes", false, kP | N::kFlagTakesChildConfirm, 1.0f, 0.0f, 0, "1 2", true, ""},
        {"parent lacks the flag", false, kP, 1.0f, 1.0f, 0, "1 3", true, ""},
        {"parent declines", false, kP | N::kFlagTakesChildConfirm, 0.0f, 0.0f, 0, "1 2 3", true, "confirm"},
        {"no default", false, kP | N::kFlagTakesChildConfirm, 0.0f, 0.0f, gcUIDialog::kFlagNoDefaultConfirm,
         "1 2 3", false, ""},
        {"back flag is not confirm's", false, kP | N::kFlagTakesChildBack, 1.0f, 0.0f, 0, "1 3", true, "confirm"},
        {"back to the parent", true, kP | N::kFlagTakesChildBack, 1.0f, 0.0f, 0, "1 2", true, ""},
        {"back with no default", true, kP, 1.0f, 0.0f, gcUIDialog::kFlagNoDefaultBack, "1 3", false, ""},
        {"confirm's no-default leaves back", true, kP, 1.0f, 0.0f, gcUIDialog::kFlagNoDefaultConfirm, "1 3", true,
         "back"},
        {"back's no-default leaves confirm", false, kP, 1.0f, 0.0f, gcUIDialog::kFlagNoDefaultBack, "1 3", true,
         "confirm"},
    };
    for (const Case& c : cases)
    {
        gcUIDialog* t = Make<gcUIDialog>(c.name);
        t->SetDialogFlags(c.dialogFlags);
        gcUIWidget* p = TestNode(t, "P", Sub(1));
        gcUIWidget* child = TestNode(t, "C", Sub(2));
        p->SetFlags(c.parentFlags);
        child->SetFlags(kFocusable);
        t->GetRootWidget()->AddWidget(p);
        p->AddWidget(child);
        const int message = c.back ? 21 : 20;
        Handle(child, Message(message), 1, 0.0f);
        Handle(p, Message(message), 2, c.parentAnswer);
        Handle(t, Message(message), 3, c.dialogAnswer);
        t->SetInitialFocus(Sub(2));
        D* d = Open(t);
        ASSERT_NE(d, nullptr) << c.name;
        ASSERT_EQ(d->GetFocusedWidget(), d->GetWidget(Sub(2))) << c.name;
        cTestUIRecordAction::ClearLog();
        ran.clear();
        EXPECT_EQ(c.back ? d->HandleBack() : d->HandleConfirm(), c.handled) << c.name;
        EXPECT_EQ(Logged(), c.log) << c.name;
        std::string labels;
        for (const auto& [label, self] : ran)
        {
            labels += labels.empty() ? label : " " + label;
            EXPECT_EQ(self, d) << c.name;
        }
        EXPECT_EQ(labels, c.defaultRun) << c.name;

        Close(d);
    }
    EventProbe::Take();
}

// A focus change that the dialog leaves unhandled (message 28 answers 0)
// runs the game's "OnUIFocusedChanged" with the dialog, the widget that
// took the focus and the one that had it, unless the template's flag 0x80
// turns that off; the focus a dialog takes while it opens and the one it
// drops when it closes never run it.
TEST_F(UIDialogFocusTest, UnhandledFocusChangesRunTheGamesEventUnlessTheTemplateTurnsItOff)
{
    struct Ran
    {
        const cBase* self;
        const cBase* now;
        const cBase* previous;
    };
    std::vector<Ran> ran;
    EventProbe::Attach(game->GetGame()->GetEvent(gcGame::kOnUIFocusedChanged), "focus", [&ran] {
        const gcEventParams* p = gcEvent::GetCurParams();
        ran.push_back({p->m_pObjects[0], p->m_pObjects[1], p->m_pObjects[2]});
    });
    struct Case
    {
        const char* name;
        uint32_t flags;
        float answer;
        bool runs;
    };
    const Case cases[] = {
        {"unhandled", 0, 0.0f, true},
        {"no default focus change", gcUIDialog::kFlagNoDefaultFocusChange, 0.0f, false},
        {"handled", 0, 1.0f, false},
        {"the other defaults' flags leave it", 0x8 | 0x10 | 0x20 | 0x40, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gcUIDialog* t = Grid(c.name);
        t->SetDialogFlags(c.flags);
        t->SetInitialFocus(Sub(1));
        Handle(t, Message(28), 28, c.answer);
        ran.clear();
        D* d = Open(t);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(Focused(d), 1);
        EXPECT_TRUE(ran.empty()) << "the focus taken while it opens";
        ASSERT_TRUE(d->FocusWidget(d->GetWidget(Sub(5))));
        if (c.runs)
        {
            ASSERT_EQ(ran.size(), 1u);
            EXPECT_EQ(ran[0].self, d);
            EXPECT_EQ(ran[0].now, d->GetWidget(Sub(5)));
            EXPECT_EQ(ran[0].previous, d->GetWidget(Sub(1)));
        }
        else
        {
            EXPECT_TRUE(ran.empty());
        }
        ran.clear();
        Close(d);
        EXPECT_TRUE(ran.empty()) << "the focus dropped when it closes";
    }
    EventProbe::Take();
}

// Which controllers a dialog listens to: -1 follows the default controller
// or, with none, every controller; -2 the players' controllers; ids that
// name no controller read nothing. The keyboard always counts.
TEST_F(UIDialogFocusTest, ControllerIdsChooseTheControllersThatConfirmAndNavigate)
{
    struct Case
    {
        int id;
        int defaultController;
        int player3; // the local controller of player 3
        int pressed; // the controller whose confirm is pressed
        bool confirm;
    };
    const Case cases[] = {
        {-1, -1, -1, 2, true}, {-1, 1, -1, 2, false}, {-1, 1, -1, 1, true}, {-2, -1, 3, 3, true},
        {-2, -1, 3, 0, false}, {0, -1, -1, 0, true},  {3, -1, -1, 0, false}, {5, -1, -1, 0, false},
        {-3, -1, -1, 0, false}, {4, -1, -1, 3, false},
    };
    gcUIDialog* t = Grid("Controllers");
    D* d = Open(t);
    ASSERT_NE(d, nullptr);
    for (const Case& c : cases)
    {
        ClearInput();
        d->SetControllerId(c.id);
        for (int32_t& id : gcPlayer::s_nLocalControllerId)
            id = -1;
        gcPlayer::s_nLocalControllerId[0] = c.defaultController;
        gcPlayer::s_nLocalControllerId[3] = c.player3;
        eInputJoystick::s_state[c.pressed].buttons[eInputJoystick::kConfirm].pressed = true;
        eInputJoystick::s_state[c.pressed].buttons[eInputJoystick::kNavigateDown].pressed = true;
        eInputJoystick::s_state[c.pressed].buttons[eInputJoystick::kBack].pressed = true;
        EXPECT_EQ(d->IsConfirmPressed(), c.confirm) << c.id << " " << c.pressed;
        EXPECT_EQ(d->IsBackPressed(), c.confirm) << c.id << " " << c.pressed;
        EXPECT_EQ(d->CheckNavigation(), c.confirm ? N::kDown : -1) << c.id << " " << c.pressed;
    }
    ClearInput();
    d->SetControllerId(5);
    eInputKeyboard::s_state.keys[eInputKeyboard::kConfirm].pressed = true;
    EXPECT_TRUE(d->IsConfirmPressed()) << "the keyboard answers whatever the controller";
    EXPECT_FALSE(d->IsPointerDriven());
}

// With a live controller pointer the dialog is pointer driven: the D-pad
// no longer navigates, the arrow keys still do.
TEST_F(UIDialogFocusTest, APointerDrivenDialogIgnoresTheDPadButNotTheArrowKeys)
{
    gcUIDialog* t = Grid("Pointer driven");
    t->GetRootWidget()->SetFlags(t->GetRootWidget()->GetFlags() | N::kFlagPointerInput);
    D* d = Open(t);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->WantsMouse());
    d->SetControllerId(0);
    eInputJoystick::s_state[0].buttons[eInputJoystick::kNavigateUp].pressed = true;
    EXPECT_EQ(d->CheckNavigation(), N::kUp);
    eInputJoystick::s_state[0].present = true;
    eInputJoystick::s_state[0].pointerEnabled = true;
    EXPECT_TRUE(d->IsPointerDriven());
    EXPECT_EQ(d->CheckNavigation(), -1);
    eInputKeyboard::s_state.present = true;
    eInputKeyboard::s_state.keys[eInputKeyboard::kRight].repeated = true;
    EXPECT_EQ(d->CheckNavigation(), N::kRight);
    d->SetControllerId(1);
    EXPECT_FALSE(d->IsPointerDriven()) << "controller 1's pointer is off";
}
} // namespace gcUIDialogFocusTestNs
