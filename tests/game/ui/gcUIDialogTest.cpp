// User interface layers and their dialogs: opening, the focus order with its
// system-modal hold, the fixed order of a dialog's update, the close that
// waits for its animation (and the parameters it keeps meanwhile), the modal
// counts, the draw-list queue applied at the hand-over, and random sequences
// against a plain model of the rings.
#include "engine/config/eConfigBase.h"
#include "game/entity/gcPlayer.h"
#include "game/script/gcAction.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/net/gcNetGame.h"
#include "game/runtime/gcGame.h"
#include "tests/game/runtime/EventProbe.h"
#include "tests/game/ui/UIInstanceFixture.h"
#include "tests/support/TestScript.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace gcUIDialogTestNs
{
using D = gcUIDialogInstance;

// Runs a function when its event runs; answers 0.
class cCallAction : public gcAction
{
public:
    explicit cCallAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override
    {
        if (call)
            call();
        return 0.0f;
    }
    void AssignCopy(const cBase*) override {}
    std::function<void()> call;
};

// What the parameters of the last message looked like to its handler.
struct Captured
{
    int count = 0;
    cBase* self = nullptr;
    bool hasTransform = false;
    mOCS transform;
    std::u16string text;
    float arguments[gcEventStackData::kNumArguments] = {};
};

class UIDialogTest : public UIInstanceFixture
{
protected:
    void SetUp() override
    {
        UIInstanceFixture::SetUp();
        m_updateTime = eConfigBase::GetUpdateTime();
        eConfigBase::s_updateTime = 20;
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
            m_players[i] = gcPlayer::s_nLocalControllerId[i];
        m_netFlags = gcNetGame::s_nFlags;
        m_maxConnections = gcNetGame::s_nMaxConnections;
    }
    void TearDown() override
    {
        ui.CloseAllDialogs(true);
        ui.HandleDrawListCmds();
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
            gcPlayer::s_nLocalControllerId[i] = m_players[i];
        gcNetGame::s_nFlags = m_netFlags;
        gcNetGame::s_nMaxConnections = m_maxConnections;
        eConfigBase::s_updateTime = m_updateTime;
        UIInstanceFixture::TearDown();
    }

    gcUIDialog* Template(const char* name, uint32_t flags)
    {
        gcUIDialog* t = Make<gcUIDialog>(name);
        t->SetDialogFlags(flags);
        t->Reset(Pool(), true);
        return t;
    }
    gcUIDialogInstance* Open(gcUIDialog* t, gcUIDialogInstance* parent = nullptr)
    {
        gcEventParams params;
        return ui.OpenDialog(t, parent, nullptr, params, gcEventStackData());
    }
    void Close(gcUIDialogInstance* d)
    {
        gcEventParams params;
        ui.CloseDialog(d, nullptr, params, gcEventStackData());
    }
    // A handler of message on t (a template or a node) running f.
    template <class Holder>
    void OnMessage(Holder* t, int message, std::function<void()> f)
    {
        auto* action = cPoolNew<cCallAction>(Pool(), static_cast<cBase*>(nullptr));
        action->call = std::move(f);
        auto* handler = static_cast<gcMessageHandler*>(gcMessageHandler::New(Pool(), t));
        handler->SetMessage(Message(message));
        handler->SetKind(gcMessageHandler::kRunEvent);
        handler->SetEvent(ScriptBuild::Event(Pool(), {action}));
        t->GetHandlers().InsertAt(t->GetHandlers().GetSize(), handler);
    }
    // Copies the running message's parameters into out.
    void Capture(gcUIDialog* t, int message, Captured& out)
    {
        OnMessage(t, message, [&out] {
            const gcEventParams* p = gcEvent::GetCurParams();
            const gcEventStackData* s = gcEvent::GetCurStackData();
            ++out.count;
            out.self = p->m_pObjects[0];
            out.hasTransform = p->m_pTransform != nullptr;
            if (p->m_pTransform)
                out.transform = *p->m_pTransform;
            out.text = p->m_pText ? std::u16string(p->m_pText) : std::u16string();
            std::copy(std::begin(s->m_fArguments), std::end(s->m_fArguments), out.arguments);
        });
    }
    // A close animation: the root's opacity from 1 to 0.
    gcUIAnimation* FadeOut() { return RootOpacity("Fade out", 1.0f, 0.0f); }
    // A dialog template with flags that closes with animation.
    gcUIDialog* Animated(const char* name, uint32_t flags, gcUIAnimation* close)
    {
        UIFiles::Dialog stored;
        stored.flags = flags;
        stored.closeAnimation = RefTo(close);
        gcUIDialog* read = New<gcUIDialog>();
        EXPECT_TRUE(ReadDialog(read, stored));
        gcUIDialog* t = Template(name, flags);
        t->AssignCopy(read);
        t->SetName(name);
        t->Reset(Pool(), true);
        delete read;
        return t;
    }

    static std::vector<D*> DialogRing(D* head, D* (D::*next)() const)
    {
        std::vector<D*> out;
        for (D* d = head; d && out.size() < 1000;)
        {
            out.push_back(d);
            d = (d->*next)() != head ? (d->*next)() : nullptr;
        }
        return out;
    }
    std::vector<D*> Draw() const
    {
        std::vector<D*> out;
        ui.ForEachDrawDialog([&](D* d) { out.push_back(d); });
        return out;
    }
    std::vector<D*> Top() const { return DialogRing(ui.GetFirstDialog(), &D::GetNext); }
    std::vector<D*> Focus() const { return DialogRing(ui.GetFocusedDialog(), &D::GetFocusNext); }
    int QueuedCmds() const
    {
        int n = 0;
        for (const gcUI::gcDrawCmd* c = ui.GetFirstDrawCmd(); c && n < 5000;)
        {
            ++n;
            c = c->m_pNext != ui.GetFirstDrawCmd() ? c->m_pNext : nullptr;
        }
        return n;
    }
    void Frame(cTimeValue step = 20, bool paused = false)
    {
        ui.Update(step, mOCS::Identity(), paused);
        gcUI::FreeAllDestroyed();
        ui.CopyUpdateToDrawState();
    }

    gcUI ui;
    cTimeValue m_updateTime;
    int32_t m_players[gcPlayer::kNumPlayers] = {};
    uint32_t m_netFlags = 0;
    int32_t m_maxConnections = 0;
};

// A modal dialog A with a child B that hides it: the focus passes 25 to A
// before 24 to B, the hand-over draws [A, B] with A hidden; B's close waits
// for its animation (B stays attached and drawn), then B is destroyed and
// freed, and A is drawn again after the next hand-over.
TEST_F(UIDialogTest, AChildThatHidesItsParentClosesAfterItsAnimationAndTheParentShowsAgain)
{
    gcUIDialog* ta = Template("A", gcUIDialog::kFlagModal);
    gcUIDialog* tb = Animated("B", gcUIDialog::kFlagHidesParent, FadeOut());
    for (int m : {24, 25})
    {
        Handle(ta, Message(m), 100 + m);
        Handle(tb, Message(m), 200 + m);
    }
    Handle(tb, Message(23), 223);
    Handle(tb, Message(14), 214);

    D* a = Open(ta);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Logged(), "124");
    EXPECT_EQ(ui.GetModalCount(), 1);
    cTestUIRecordAction::ClearLog();
    D* b = Open(tb, a);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Logged(), "125 224") << "A loses the focus before B gains it";
    EXPECT_EQ(Focus(), (std::vector<D*>{b, a}));
    EXPECT_EQ(Top(), std::vector<D*>{a});
    EXPECT_TRUE(Draw().empty()) << "the draw ring changes at the hand-over only";
    ui.CopyUpdateToDrawState();
    EXPECT_EQ(Draw(), (std::vector<D*>{a, b}));
    EXPECT_FALSE(a->IsDrawn());
    EXPECT_TRUE(b->IsDrawn());

    cTestUIRecordAction::ClearLog();
    Close(b);
    EXPECT_TRUE(b->IsClosed());
    EXPECT_TRUE(b->GetFlags() & D::kFlagClosePending);
    int frames = 0;
    while (b->IsAttached() && frames < 20)
    {
        EXPECT_EQ(Draw(), (std::vector<D*>{a, b})) << frames;
        EXPECT_TRUE(b->IsDrawn());
        EXPECT_FALSE(b->IsDestroyed());
        ui.Update(20, mOCS::Identity(), false);
        ++frames;
    }
    EXPECT_GT(frames, 1) << "the close waits for the animation";
    EXPECT_LT(frames, 20);
    EXPECT_EQ(Logged(), "214 223 225 124") << "finished, hidden, then the focus goes back to A";
    EXPECT_TRUE(b->IsDestroyed());
    EXPECT_EQ(ui.GetFirstDestroyed(), b);
    EXPECT_EQ(Focus(), std::vector<D*>{a});
    EXPECT_FALSE(a->IsDrawn()) << "until the hand-over";

    gcUI::FreeAllDestroyed();
    EXPECT_EQ(ui.GetFirstDestroyed(), nullptr);
    ui.CopyUpdateToDrawState();
    EXPECT_EQ(Draw(), std::vector<D*>{a});
    EXPECT_TRUE(a->IsDrawn());
    EXPECT_EQ(ui.GetModalCount(), 1);
}

// The waiting close keeps everything its parameters and stack data held (a
// transform, the arguments, a 200-character text) and hands it to the
// hidden message when the animation ends. With events disabled the close
// is at once.
TEST_F(UIDialogTest, AWaitingCloseHandsOverExactlyTheParametersItWasGiven)
{
    gcUIAnimation* fade = FadeOut();
    gcUIDialog* t = Animated("Waits", 0, fade);
    Captured hidden;
    Capture(t, 23, hidden);

    D* d = Open(t);
    ASSERT_NE(d, nullptr);
    mOCS transform;
    transform.basis.SetHPR(33.3f, -12.125f, 7.77f);
    transform.position.Set(1234.5678f, -0.000123f, 98765.4f);
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text.push_back(static_cast<char16_t>(u'A' + i % 26 + (i % 7 == 0 ? 0x400 : 0)));
    gcEventParams params(nullptr, nullptr, &transform);
    params.m_pText = text.data();
    gcEventStackData stack;
    stack.m_fArguments[0] = 0.123456789f;
    stack.m_fArguments[1] = -3.0e-7f;
    ui.CloseDialog(d, nullptr, params, stack);
    ASSERT_TRUE(d->GetFlags() & D::kFlagClosePending);
    EXPECT_EQ(hidden.count, 0);
    // What the caller handed over may go meanwhile.
    transform = mOCS::Identity();
    std::fill(text.begin(), text.end(), u'x');
    for (int i = 0; i < 10 && hidden.count == 0; ++i)
        ui.Update(20, mOCS::Identity(), false);

    ASSERT_EQ(hidden.count, 1);
    EXPECT_EQ(hidden.self, d);
    ASSERT_TRUE(hidden.hasTransform);
    EXPECT_EQ(hidden.transform.position.x, 1234.5678f);
    EXPECT_EQ(hidden.transform.position.y, -0.000123f);
    EXPECT_EQ(hidden.transform.position.z, 98765.4f);
    mOCS expected;
    expected.basis.SetHPR(33.3f, -12.125f, 7.77f);
    float h = 0, p = 0, r = 0, eh = 0, ep = 0, er = 0;
    hidden.transform.basis.GetHPR(&h, &p, &r);
    expected.basis.GetHPR(&eh, &ep, &er);
    EXPECT_NEAR(h, eh, 1e-3f);
    EXPECT_NEAR(p, ep, 1e-3f);
    EXPECT_NEAR(r, er, 1e-3f);
    ASSERT_EQ(hidden.text.size(), 200u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(hidden.text[i], static_cast<char16_t>(u'A' + i % 26 + (i % 7 == 0 ? 0x400 : 0))) << i;
    EXPECT_EQ(hidden.arguments[0], 0.123456789f);
    EXPECT_EQ(hidden.arguments[1], -3.0e-7f);

    // Events disabled: no waiting, whatever animation the template has.
    D* quick = Open(t);
    --gcEvent::s_nEnableEvents;
    Close(quick);
    ++gcEvent::s_nEnableEvents;
    EXPECT_TRUE(quick->IsDestroyed());
    EXPECT_FALSE(quick->IsAttached());
    EXPECT_FALSE(quick->GetFlags() & D::kFlagClosePending);
}

// While a system-modal dialog has the focus, focusing an ordinary one sends
// nothing, queues it right behind and draws it below; unfocusing the
// system-modal one then gives it message 24.
TEST_F(UIDialogTest, ASystemModalDialogHoldsTheFocusAndQueuesTheOthersBehindIt)
{
    gcUIDialog* ts = Template("S", gcUIDialog::kFlagSystemModal);
    gcUIDialog* td = Template("D", 0);
    for (int m : {24, 25})
    {
        Handle(ts, Message(m), 100 + m);
        Handle(td, Message(m), 200 + m);
    }
    D* other = Open(td);
    D* s = Open(ts);
    ASSERT_EQ(gcUI::s_nSystemModalDialogs, 1);
    ui.CopyUpdateToDrawState();
    EXPECT_EQ(Draw(), (std::vector<D*>{other, s}));
    D* d = Open(td);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(ui.GetFocusedDialog(), s);
    cTestUIRecordAction::ClearLog();
    ui.FocusDialog(d);
    EXPECT_EQ(Logged(), "") << "no message";
    EXPECT_EQ(Focus(), (std::vector<D*>{s, d, other}));
    ASSERT_NE(ui.GetFirstDrawCmd(), nullptr);
    const gcUI::gcDrawCmd* last = ui.GetFirstDrawCmd()->m_pPrev;
    EXPECT_EQ(last->m_type, gcUI::kDrawCmdInsertBefore);
    EXPECT_EQ(last->m_pDialog, d);
    EXPECT_EQ(last->m_pRelative, s);
    ui.CopyUpdateToDrawState();
    EXPECT_EQ(Draw(), (std::vector<D*>{other, d, s}));
    EXPECT_FALSE(d->CanUpdate());
    EXPECT_FALSE(other->CanUpdate());

    ui.UnfocusDialog(s);
    EXPECT_EQ(Logged(), "125 224");
    EXPECT_EQ(Focus(), (std::vector<D*>{d, other}));
    // While S is open, only system-modal dialogs take input.
    EXPECT_FALSE(d->CanUpdate());
    Close(s);
    EXPECT_EQ(gcUI::s_nSystemModalDialogs, 0);
    EXPECT_TRUE(d->CanUpdate());
}

// The update's order: a dialog opened by a handler during the update is not
// updated in that pass (nor a child opened in its parent's update); one
// opened outside the update skips input and scripts once but still gets
// message 12, its appearance, animations, times and size; a paused update
// skips only the dialogs that run unpaused.
TEST_F(UIDialogTest, EachDialogIsUpdatedOnceAFrameInItsOrder)
{
    gcUIDialog* tc = Template("C", 0);
    gcUIDialog* tchild = Template("Child", gcUIDialog::kFlagNeverFocused);
    gcUIDialog* ta = Template("A", 0);
    D* c = nullptr;
    D* child = nullptr;
    D* a = nullptr;
    OnMessage(ta, 12, [&] {
        c = Open(tc);
        child = Open(tchild, a);
    });
    Handle(ta, Message(12), 12);
    Handle(ta, Message(27), 27);
    a = Open(ta);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsDeferredUpdate());

    Frame();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(Logged(), "") << "the first handler of 12 takes it";
    EXPECT_EQ(a->GetTimeOpen(), 20);
    EXPECT_EQ(a->GetTimeActive(), 0) << "input and scripts wait one frame";
    EXPECT_FALSE(a->IsDeferredUpdate());
    EXPECT_EQ(c->GetTimeOpen(), 0) << "opened during the pass";
    EXPECT_EQ(child->GetTimeOpen(), 0) << "opened during its parent's update";
    EXPECT_FALSE(c->IsDeferredUpdate()) << "opened inside the layer's update";

    Frame();
    EXPECT_EQ(c->GetTimeOpen(), 20);
    EXPECT_EQ(c->GetTimeActive(), 20) << "a full first update";
    EXPECT_EQ(child->GetTimeOpen(), 20);
    EXPECT_EQ(a->GetTimeOpen(), 40);

    // Paused: only the dialogs that run unpaused wait.
    gcUIDialog* tu = Template("Unpaused only", gcUIDialog::kFlagRunsOnlyUnpaused);
    D* u = Open(tu);
    Frame(20, true);
    EXPECT_EQ(u->GetTimeOpen(), 0);
    EXPECT_EQ(a->GetTimeOpen(), 60);
    EXPECT_EQ(c->GetTimeOpen(), 40);
    Frame(20, false);
    EXPECT_EQ(u->GetTimeOpen(), 20);

    // A dialog with a live child takes no focus; once the child has gone,
    // the focused dialog runs its full update with message 27.
    ui.FocusDialog(a);
    EXPECT_NE(ui.GetFocusedDialog(), a);
    Close(child);
    ui.FocusDialog(a);
    ASSERT_EQ(ui.GetFocusedDialog(), a);
    cTestUIRecordAction::ClearLog();
    const cTimeValue active = a->GetTimeActive();
    Frame();
    EXPECT_EQ(Logged(), "27");
    EXPECT_EQ(a->GetTimeActive(), active + 20);
}

// The modal rule, counted at attach and undone exactly at detach: players
// joining or leaving while a single-player modal dialog is open never leave
// the count wrong.
TEST_F(UIDialogTest, TheModalCountFollowsTheRuleAndADetachUndoesExactlyWhatTheAttachCounted)
{
    using T = gcUIDialog;
    const struct
    {
        const char* name;
        uint32_t flags;
        int players;
        bool network;
        int counted;
    } cases[] = {
        {"modal, one player", T::kFlagModal, 1, false, 1},
        {"modal, two players", T::kFlagModal, 2, false, 1},
        {"modal, network", T::kFlagModal, 1, true, 1},
        {"single-player modal, one player", T::kFlagModal | T::kFlagSinglePlayerModal, 1, false, 1},
        {"single-player modal, no player", T::kFlagModal | T::kFlagSinglePlayerModal, 0, false, 1},
        {"single-player modal, two players", T::kFlagModal | T::kFlagSinglePlayerModal, 2, false, 0},
        {"single-player modal, network", T::kFlagModal | T::kFlagSinglePlayerModal, 1, true, 0},
        {"not modal", T::kFlagSinglePlayerModal, 1, false, 0},
    };
    auto setPlayers = [](int n) {
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
            gcPlayer::s_nLocalControllerId[i] = i < n ? i : -1;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        setPlayers(c.players);
        gcNetGame::s_nFlags = c.network ? gcNetGame::kFlagNetworkGame : 0;
        gcNetGame::s_nMaxConnections = c.network ? 4 : 0;
        D* d = Open(Template(c.name, c.flags));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(ui.GetModalCount(), c.counted);
        // The other way round before the close: the count still goes back
        // to 0.
        setPlayers(c.players >= 2 ? 1 : 2);
        gcNetGame::s_nFlags = c.network ? 0 : gcNetGame::kFlagNetworkGame;
        gcNetGame::s_nMaxConnections = c.network ? 0 : 4;
        Close(d);
        EXPECT_EQ(ui.GetModalCount(), 0);
        EXPECT_EQ(ui.IsPausing(), false);
    }
}

// The queue: repeats merge, commands apply in order, an insert before the
// first makes the dialog first, a dialog freed with queued commands leaves
// them harmless, and commands lost to an empty pool are made good by the
// hand-over.
TEST_F(UIDialogTest, DrawCommandsApplyInOrderAtTheHandOverAndSurviveAnEmptyPool)
{
    gcUIDialog* t = Template("Plain", gcUIDialog::kFlagNeverFocused);
    D* a = Open(t);
    D* b = Open(t);
    ui.CopyUpdateToDrawState();
    ASSERT_EQ(Draw(), (std::vector<D*>{a, b}));

    ui.AddDrawListCmd(gcUI::kDrawCmdInsertAfter, a, b);
    ui.AddDrawListCmd(gcUI::kDrawCmdInsertAfter, a, b);
    EXPECT_EQ(QueuedCmds(), 1) << "A, A queues one";
    ui.AddDrawListCmd(gcUI::kDrawCmdHide, b, nullptr);
    ui.AddDrawListCmd(gcUI::kDrawCmdInsertAfter, a, b);
    EXPECT_EQ(QueuedCmds(), 3) << "A, B, A queues three";
    ui.CopyUpdateToDrawState();
    EXPECT_EQ(Draw(), (std::vector<D*>{b, a}));
    EXPECT_FALSE(b->IsDrawn());
    EXPECT_EQ(QueuedCmds(), 0);

    D* c = Open(t);
    ui.AddDrawListCmd(gcUI::kDrawCmdInsertBefore, c, b);
    ui.AddDrawListCmd(gcUI::kDrawCmdShow, b, nullptr);
    ui.CopyUpdateToDrawState();
    EXPECT_EQ(Draw(), (std::vector<D*>{c, b, a})) << "before the first: the first";
    EXPECT_TRUE(b->IsDrawn());

    // A relative that is in no draw ring puts the dialog at the end.
    D* d = Open(t);
    D* loose = Instance<D>(ThreeLevels());
    ui.AddDrawListCmd(gcUI::kDrawCmdInsertBefore, c, loose);
    ui.CopyUpdateToDrawState();
    EXPECT_EQ(Draw(), (std::vector<D*>{b, a, d, c}));
    delete loose;

    // Freed with commands naming it as dialog and as relative (ASan checks
    // that none is applied to it).
    D* e = Open(t);
    ui.AddDrawListCmd(gcUI::kDrawCmdInsertBefore, a, e);
    ui.AddDrawListCmd(gcUI::kDrawCmdHide, e, nullptr);
    Close(e);
    gcUI::FreeAllDestroyed();
    ui.CopyUpdateToDrawState();
    EXPECT_EQ(Draw(), (std::vector<D*>{b, a, d, c}));

    // More commands than the pool holds: the ring is made again from the
    // dialogs, each parent hidden by a live child that hides it.
    gcUIDialog* hides = Template("Hides", gcUIDialog::kFlagHidesParent | gcUIDialog::kFlagNeverFocused);
    D* child = Open(hides, a);
    for (int i = 0; i < gcUI::kNumDrawCmds + 1; ++i)
        ui.AddDrawListCmd(i % 2 ? gcUI::kDrawCmdInsertBefore : gcUI::kDrawCmdInsertAfter, i % 3 ? b : c, a);
    EXPECT_LE(QueuedCmds(), gcUI::kNumDrawCmds);
    ui.CopyUpdateToDrawState();
    std::vector<D*> expected;
    for (D* top : Top())
    {
        expected.push_back(top);
        if (top == a)
            expected.push_back(child);
    }
    EXPECT_EQ(Draw(), expected);
    EXPECT_FALSE(a->IsDrawn());
    EXPECT_TRUE(child->IsDrawn());
    EXPECT_TRUE(b->IsDrawn());
    EXPECT_EQ(QueuedCmds(), 0);
    // The pool is whole again.
    ui.AddDrawListCmd(gcUI::kDrawCmdShow, a, nullptr);
    EXPECT_EQ(QueuedCmds(), 1);
    ui.CopyUpdateToDrawState();
}

// Opening refuses what it cannot hold: a non-dialog template, an exclusive
// child under a parent with a live child, a 201st top-level dialog.
TEST_F(UIDialogTest, OpeningRefusesWhatTheLayerCannotHoldAndChangesNothing)
{
    EXPECT_EQ(ui.OpenDialog(nullptr), nullptr);
    gcUITemplate* plain = Make<gcUITemplate>("Not a dialog");
    EXPECT_EQ(ui.OpenDialog(plain), nullptr);

    gcUIDialog* t = Template("Many", gcUIDialog::kFlagNeverFocused);
    gcUIDialog* exclusive = Template("Exclusive", gcUIDialog::kFlagExclusiveChild | gcUIDialog::kFlagNeverFocused);
    D* parent = Open(t);
    D* first = Open(exclusive, parent);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Open(exclusive, parent), nullptr);
    Close(first);
    EXPECT_NE(Open(exclusive, parent), nullptr) << "the first child waits destroyed";

    for (int i = 1; i < gcUI::kMaxDialogs; ++i)
        ASSERT_NE(Open(t), nullptr) << i;
    ASSERT_EQ(Top().size(), static_cast<size_t>(gcUI::kMaxDialogs));
    EXPECT_EQ(Open(t), nullptr);
    EXPECT_EQ(Top().size(), static_cast<size_t>(gcUI::kMaxDialogs));
    EXPECT_NE(Open(t, parent), nullptr) << "children are not limited";
    EXPECT_EQ(ui.FindDialog(exclusive), nullptr) << "children are not found";
    EXPECT_EQ(ui.FindDialog(t), parent);

    ui.CloseAllDialogs(true);
    EXPECT_TRUE(Top().empty());
    EXPECT_TRUE(Focus().empty());
    EXPECT_EQ(ui.GetFirstDestroyed(), nullptr);
}

// A shown (22) or hidden (23) message that the dialog leaves unhandled runs
// the game's "OnUIShown" or "OnUIHidden" with the dialog as self, unless
// the template's flag 0x8 or 0x10 turns that default off; a message the
// dialog handles runs neither.
TEST_F(UIDialogTest, UnhandledShownAndHiddenRunTheGamesEventsUnlessTheTemplateTurnsThemOff)
{
    std::vector<std::pair<std::string, const cBase*>> ran;
    const std::pair<gcGame::gcGameEvent, std::string> events[] = {{gcGame::kOnUIShown, "shown"},
                                                                  {gcGame::kOnUIHidden, "hidden"}};
    for (const auto& [event, label] : events)
        EventProbe::Attach(game->GetGame()->GetEvent(event), label, [&ran, name = label] {
            ran.emplace_back(name, gcEvent::GetCurParams()->m_pObjects[0]);
        });
    struct Case
    {
        const char* name;
        uint32_t flags;
        bool shownHandled;
        bool hiddenHandled;
        const char* defaults;
    };
    const uint32_t kNoShown = gcUIDialog::kFlagNoDefaultShown;
    const uint32_t kNoHidden = gcUIDialog::kFlagNoDefaultHidden;
    const Case cases[] = {
        {"both unhandled", 0, false, false, "shown hidden"},
        {"no default shown", kNoShown, false, false, "hidden"},
        {"no default hidden", kNoHidden, false, false, "shown"},
        {"neither default", kNoShown | kNoHidden, false, false, ""},
        {"the other defaults' flags leave them", 0x20 | 0x40 | 0x80, false, false, "shown hidden"},
        {"shown handled", 0, true, false, "hidden"},
        {"both handled", 0, true, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gcUIDialog* t = Template(c.name, c.flags);
        if (c.shownHandled)
            Handle(t, Message(22), 22, 1.0f);
        if (c.hiddenHandled)
            Handle(t, Message(23), 23, 1.0f);
        ran.clear();
        D* d = Open(t);
        ASSERT_NE(d, nullptr);
        Close(d);
        std::string labels;
        for (const auto& [label, self] : ran)
        {
            labels += labels.empty() ? label : " " + label;
            EXPECT_EQ(self, d) << label;
        }
        EXPECT_EQ(labels, c.defaults);
        Frame();
    }
    EventProbe::Take();
}

// A dialog closed from its own handler while the message runs is only
// destroyed: freeing waits until the delivery has returned.
TEST_F(UIDialogTest, ADialogClosedByItsOwnHandlerIsFreedOnlyAfterTheDelivery)
{
    gcUIDialog* t = Template("Self closing", 0);
    D* d = nullptr;
    bool freedDuring = true;
    OnMessage(t, 27, [&] {
        Close(d);
        gcUI::FreeAllDestroyed();
        freedDuring = ui.GetFirstDestroyed() != d;
        ui.CloseAllDialogs(true);
        freedDuring = freedDuring || ui.GetFirstDestroyed() != d;
    });
    d = Open(t);
    Frame(); // the deferred update
    ui.Update(20, mOCS::Identity(), false);
    EXPECT_FALSE(freedDuring);
    EXPECT_EQ(ui.GetFirstDestroyed(), d);
    gcUI::FreeAllDestroyed();
    EXPECT_EQ(ui.GetFirstDestroyed(), nullptr);
}

// A widget that leaves the dialog's tree is forgotten by the pointer
// records, and the animations of the template instance it shows go with
// it (ASan checks that no later update touches them).
TEST_F(UIDialogTest, AWidgetThatLeavesTheTreeIsForgottenWithItsAnimations)
{
    gcUIAnimation* fade = FadeOut();
    D* d = Open(Template("Holder", 0));
    ASSERT_NE(d, nullptr);
    gcUIWidgetInstance* root = d->GetRootWidget();
    auto* holder = cPoolNew<gcUITemplateWidgetInstance>(Pool(), static_cast<cBase*>(nullptr));
    auto* inner = cPoolNew<cTestUIWidgetInstance>(Pool(), static_cast<cBase*>(nullptr));
    root->AddWidget(holder);
    holder->AddWidget(inner);
    gcUITemplateInstance* shown = Instance(ThreeLevels());
    holder->SetEmbeddedInstance(shown);
    d->GetMouseOver().m_pOver = inner;
    d->GetMouseOver(2).m_pPressed = holder;
    d->GetMouseOver(1).m_pNextOver = root;
    d->PlayAnimation(fade, shown, 1, 0);
    d->PlayAnimation(fade, d, 2, 0);
    ASSERT_NE(d->GetAnimationHandler().GetFirstState(), nullptr);

    root->DestroyChild(holder);
    EXPECT_EQ(d->GetMouseOver().m_pOver, nullptr) << "inside the widget that left";
    EXPECT_EQ(d->GetMouseOver(2).m_pPressed, nullptr);
    EXPECT_EQ(d->GetMouseOver(1).m_pNextOver, root) << "outside it";
    const gcUIAnimationState* first = d->GetAnimationHandler().GetFirstState();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_pInstance, d);
    EXPECT_EQ(first->m_pNext, first) << "only the dialog's own animation is left";
    // The holder owns the instance it embeds: both go here.
    gcUI::FreeAllDestroyed();
    Frame();
    Frame();
}

// A template widget that lets its embedded instance go (replaced or
// deleted) first takes the instance's animations and the pointer records
// inside its tree out of the dialog (ASan checks that nothing touches them
// later).
TEST_F(UIDialogTest, AnEmbeddedInstanceThatGoesTakesItsAnimationsAndPointersWithIt)
{
    gcUIAnimation* fade = FadeOut();
    D* d = Open(Template("Embedding", 0));
    ASSERT_NE(d, nullptr);
    gcUIWidgetInstance* root = d->GetRootWidget();
    auto* holder = cPoolNew<gcUITemplateWidgetInstance>(Pool(), static_cast<cBase*>(nullptr));
    root->AddWidget(holder);
    gcUITemplateInstance* shown = Instance(ThreeLevels());
    holder->SetEmbeddedInstance(shown);
    ASSERT_EQ(shown->GetRootWidget()->GetParent(), holder);
    d->GetMouseOver().m_pOver = shown->GetWidget(UITemplateBuilder::Sub(5));
    d->GetMouseOver(2).m_pPressed = shown->GetRootWidget();
    d->GetMouseOver(1).m_pNextOver = holder;
    d->PlayAnimation(fade, shown, 1, 0);
    d->PlayAnimation(fade, d, 2, 0);

    holder->SetEmbeddedInstance(nullptr);
    EXPECT_EQ(d->GetMouseOver().m_pOver, nullptr);
    EXPECT_EQ(d->GetMouseOver(2).m_pPressed, nullptr);
    EXPECT_EQ(d->GetMouseOver(1).m_pNextOver, holder) << "the widget itself stays";
    const gcUIAnimationState* first = d->GetAnimationHandler().GetFirstState();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_pInstance, d);
    EXPECT_EQ(first->m_pNext, first) << "only the dialog's own animation is left";
    Frame();
    Frame();
}

// A handler of the lost focus that focuses another widget wins: the field
// is empty while it runs, and the outer call neither stores its widget nor
// sends a second 28.
TEST_F(UIDialogTest, AFocusTakenByTheLostFocusHandlerWins)
{
    gcUIDialog* t = Template("Reentry", 0);
    gcUIWidget* nodes[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        nodes[i] = TestNode(t, i == 0 ? "A" : i == 1 ? "B" : "C", UITemplateBuilder::Sub(i + 1));
        nodes[i]->SetFlags(gcUIWidget::kFlagEnabled | gcUIWidget::kFlagVisible | gcUIWidget::kFlagFocusable);
        t->GetRootWidget()->AddWidget(nodes[i]);
    }
    t->SetInitialFocus(UITemplateBuilder::Sub(1));
    D* d = nullptr;
    const gcUIWidgetInstance* seen = nullptr;
    std::vector<cBase*> changes;
    OnMessage(nodes[0], 25, [&] {
        seen = d->GetFocusedWidget();
        d->FocusWidget(d->GetWidget(UITemplateBuilder::Sub(2)));
    });
    OnMessage(t, 28, [&] { changes.push_back(gcEvent::GetCurParams()->m_pObjects[1]); });
    t->Reset(Pool(), true);
    d = Open(t);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->GetFocusedWidget(), d->GetWidget(UITemplateBuilder::Sub(1)));
    changes.clear();

    EXPECT_TRUE(d->FocusWidget(d->GetWidget(UITemplateBuilder::Sub(3))));
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(d->GetFocusedWidget(), d->GetWidget(UITemplateBuilder::Sub(2)));
    EXPECT_FALSE(d->GetWidget(UITemplateBuilder::Sub(3))->HasFlags(gcUIWidgetInstance::kFlagFocused));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], d->GetWidget(UITemplateBuilder::Sub(2)));
}

// A reset of the pool that holds the handler arrays given to a dialog makes
// it forget them; one whose template goes is destroyed and freed.
TEST_F(UIDialogTest, APoolResetForgetsWhatThePoolTakesAndDestroysDialogsWhoseTemplateGoes)
{
    gcUIDialog* stays = Template("Stays", 0);
    gcUIDialog* goes = Template("Goes", gcUIDialog::kFlagNeverFocused);
    // The array itself lies in the pool.
    auto* handlers = cPoolNew<cBaseArrayT<gcMessageHandler>>(game->GetDynamicPool());
    handlers->InsertAt(0, RecordingHandler(game->GetDynamicPool(), nullptr, Message(23), 23, 0.0f));
    gcEventParams params;
    D* kept = ui.OpenDialog(stays, nullptr, handlers, params, gcEventStackData());
    D* child = Open(goes, kept);
    D* top = Open(goes);
    ASSERT_TRUE(kept && child && top);
    Remove(goes);
    ui.OnMemPoolReset(game->GetDynamicPool(), 0);
    EXPECT_EQ(Top(), std::vector<D*>{kept}) << "freed at once";
    EXPECT_EQ(kept->GetFirstChild(), nullptr);
    EXPECT_EQ(ui.GetFirstDestroyed(), nullptr);
    // The handlers given at the open lay in the pool: the close runs none.
    cTestUIRecordAction::ClearLog();
    Close(kept);
    EXPECT_EQ(Logged(), "");
    handlers->~cBaseArrayT();
    cMemPool::FreePtr(handlers);
}

// Random opens, closes, focus changes and hand-overs against a plain model:
// the focus order, the update order, the modal count and, after each
// hand-over, the draw ring's members.
TEST_F(UIDialogTest, RandomSequencesKeepTheRingsAsAPlainModelDoes)
{
    gcUIDialog* modal = Template("Modal", gcUIDialog::kFlagModal);
    gcUIDialog* plain = Template("Plain", 0);
    gcUIDialog* never = Template("Never", gcUIDialog::kFlagNeverFocused);
    for (unsigned seed : {1u, 2u, 3u, 4u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::vector<D*> open;   // update order
        std::vector<D*> focus;  // focus order
        for (int step = 0; step < 300; ++step)
        {
            const unsigned op = random() % 6;
            if (op <= 1 || open.empty())
            {
                gcUIDialog* t = op == 0 ? modal : random() % 2 ? plain : never;
                D* d = Open(t);
                ASSERT_NE(d, nullptr);
                open.push_back(d);
                if (t != never)
                {
                    focus.insert(focus.begin(), d);
                    open.erase(std::find(open.begin(), open.end(), d));
                    open.push_back(d);
                }
            }
            else
            {
                D* d = open[random() % open.size()];
                if (op == 2)
                {
                    Close(d);
                    open.erase(std::find(open.begin(), open.end(), d));
                    std::erase(focus, d);
                }
                else if (op == 3)
                {
                    ui.FocusDialog(d);
                    if (d->GetTemplate().Get() != never && (focus.empty() || focus.front() != d))
                    {
                        std::erase(focus, d);
                        focus.insert(focus.begin(), d);
                        open.erase(std::find(open.begin(), open.end(), d));
                        open.push_back(d);
                    }
                }
                else if (op == 4)
                {
                    ui.UnfocusDialog(d);
                    std::erase(focus, d);
                }
                else
                {
                    // A command whose relative was freed before the
                    // hand-over is cancelled, so the drawing order may lag
                    // the update order: the members must match.
                    Frame();
                    std::vector<D*> drawn = Draw();
                    std::vector<D*> live = open;
                    std::sort(drawn.begin(), drawn.end());
                    std::sort(live.begin(), live.end());
                    ASSERT_EQ(drawn, live);
                }
            }
            ASSERT_EQ(Top(), open) << step;
            ASSERT_EQ(Focus(), focus) << step;
            const auto modals = std::count_if(open.begin(), open.end(),
                                              [&](D* d) { return d->GetTemplate().Get() == modal; });
            ASSERT_EQ(ui.GetModalCount(), modals) << step;
        }
        ui.CloseAllDialogs(true);
        ui.CopyUpdateToDrawState();
        EXPECT_TRUE(Draw().empty());
        EXPECT_EQ(ui.GetModalCount(), 0);
    }
}
} // namespace gcUIDialogTestNs
