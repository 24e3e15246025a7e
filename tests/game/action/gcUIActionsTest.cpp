// The UI actions on real layers, dialogs and widgets: the layer a dialog
// opens in, the frames the dialogs' handlers see, closing one dialog or all
// of a layer (also from a dialog's own handler), script messages, UI
// animations, fades, the loop over child widgets, and the references the
// layers keep to the actions' handlers and events when the actions' pool is
// reset.
#include "engine/config/eConfigBase.h"
#include "engine/material/eMaterial.h"
#include "game/action/gcDoUIFade.h"
#include "game/action/gcDoUIHideDialog.h"
#include "game/action/gcDoUIPlayAnimation.h"
#include "game/action/gcDoUISendMessage.h"
#include "game/action/gcDoUIShowDialog.h"
#include "game/action/gcDoUIWidgetForEach.h"
#include "game/action/gcUIHandlerFrame.h"
#include "game/camera/gcCamera.h"
#include "game/runtime/gcGame.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUIAnimationTrack.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/ui/gcViewport.h"
#include "game/value/gcValNumber.h"
#include "tests/game/ui/UIInstanceFixture.h"
#include "tests/support/TestActionDoubles.h"
#include "tests/support/TestReferences.h"
#include "tests/support/TestScript.h"
#include "tests/support/TestStringValues.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
using D = gcUIDialogInstance;

// Runs a function when evaluated; answers its value.
class cUICallAction : public gcAction
{
public:
    explicit cUICallAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override
    {
        if (call)
            call();
        return value;
    }
    void AssignCopy(const cBase*) override {}
    std::function<void()> call;
    float value = 0.0f;
};

// What a handler's frame held when it ran.
struct Seen
{
    int count = 0;
    cBase* self = nullptr;
    cBase* object1 = nullptr;
    const mOCS* transform = nullptr;
    std::u16string text;
    float arguments[gcEventStackData::kNumArguments] = {};
};

class UIActionsTest : public UIInstanceFixture
{
protected:
    void SetUp() override
    {
        UIInstanceFixture::SetUp();
        gcViewport::Initialize();
        for (int i = 0; i < gcViewport::kNumViewports; ++i)
        {
            gcViewport::Get(i)->SetEnabled(false);
            gcViewport::Get(i)->GetCamera() = gcCamera();
        }
        m_updateTime = eConfigBase::s_updateTime;
        eConfigBase::s_updateTime = 20;
        cTestRecordAction::ClearLog();
    }
    void TearDown() override
    {
        gcViewport::CloseAllDialogs(true);
        gcUI::FreeAllDestroyed();
        // The dialogs that kept the actions' handlers are gone.
        for (gcAction* action : m_actions)
            delete action;
        m_actions.clear();
        for (gcUI* ui = gcUI::s_pFirst; ui; ui = ui->GetNext())
            for (int i = 0; i < gcUI::kNumFaders; ++i)
                ui->GetFader(i) = gcUI::gcFader();
        eConfigBase::s_updateTime = m_updateTime;
        UIInstanceFixture::TearDown();
    }

    gcUIDialog* Dialog(const char* name)
    {
        gcUIDialog* t = Make<gcUIDialog>(name);
        t->SetDialogFlags(0);
        t->Reset(Pool(), true);
        return t;
    }
    // An action the test holds until the end (the dialogs it opens may keep
    // its handlers until then).
    template <class T>
    T* Action()
    {
        T* action = Nested<T>();
        m_actions.push_back(action);
        return action;
    }
    // An action that goes into a list that owns it.
    template <class T>
    T* Nested()
    {
        return static_cast<T*>(T::New(Pool(), nullptr));
    }
    gcValNumber* Num(float value) { return cPoolNew<gcValNumber>(Pool(), nullptr, value); }
    static void Append(cBaseArrayT<gcExpression>& array, gcExpression* e) { array.InsertAt(array.GetSize(), e); }
    cUICallAction* Call(std::function<void()> f, float value = 0.0f)
    {
        auto* action = cPoolNew<cUICallAction>(Pool(), static_cast<cBase*>(nullptr));
        action->call = std::move(f);
        action->value = value;
        return action;
    }
    // A handler of message whose event runs actions.
    gcMessageHandler* Handler(cMemPool* pool, cBase* owner, const cEnumerationValue& message,
                              std::initializer_list<gcAction*> actions)
    {
        auto* handler = static_cast<gcMessageHandler*>(gcMessageHandler::New(pool, owner));
        handler->SetMessage(message);
        handler->SetKind(gcMessageHandler::kRunEvent);
        handler->SetEvent(ScriptBuild::Event(pool, actions));
        return handler;
    }
    static void AddHandler(cBaseArrayT<gcMessageHandler>& handlers, gcMessageHandler* handler)
    {
        handlers.InsertAt(handlers.GetSize(), handler);
    }
    // A handler of message that copies its frame into seen.
    gcMessageHandler* Capture(cBase* owner, int message, Seen& seen)
    {
        return Handler(Pool(), owner, Message(message), {Call([&seen] {
                           const gcEventParams* p = gcEvent::GetCurParams();
                           const gcEventStackData* s = gcEvent::GetCurStackData();
                           ++seen.count;
                           seen.self = p->m_pObjects[0];
                           seen.object1 = p->m_pObjects[1];
                           seen.transform = p->m_pTransform;
                           seen.text = p->m_pText ? std::u16string(p->m_pText) : std::u16string();
                           std::copy(std::begin(s->m_fArguments), std::end(s->m_fArguments), seen.arguments);
                       })});
    }
    static void Explicit(gcDesiredUITemplate& reference, cHandle object)
    {
        reference.GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
        reference.GetHelper().m_explicit = object;
    }
    // Runs the action in a frame of its own; its value.
    static float Run(const gcExpression* action, const gcEventParams& params, gcEventStackData& data)
    {
        const gcEvent event;
        gcEvent::gcStack frame(&event, params, data);
        return action->Evaluate();
    }
    static float Run(const gcExpression* action, cBase* self = nullptr)
    {
        gcEventStackData data;
        return Run(action, gcEventParams(self), data);
    }
    // The top-level dialogs of a layer.
    static std::vector<D*> Top(const gcUI& ui)
    {
        std::vector<D*> out;
        for (D* d = ui.GetFirstDialog(); d;)
        {
            out.push_back(d);
            d = d->GetNext() != ui.GetFirstDialog() ? d->GetNext() : nullptr;
        }
        return out;
    }
    static gcUI& Viewport(int i) { return gcViewport::Get(i)->GetUI(); }
    static gcUI& Fullscreen() { return gcUI::s_fullscreenUI; }

    // Closes the dialog and runs the screen fader on: what a dropped action
    // left behind (named by gone) must run neither its handlers nor its
    // completion event, while the fade itself goes on.
    static void ExpectNothingLeftOf(D* dialog, const gcUI::gcFader& screen, const char* gone)
    {
        cTestUIRecordAction::ClearLog();
        cTestRecordAction::ClearLog();
        gcEventParams params;
        Fullscreen().CloseDialog(dialog, nullptr, params, gcEventStackData());
        for (int i = 0; i < 5; ++i)
            Fullscreen().Update(20, mOCS::Identity(), false);
        EXPECT_EQ(Logged(), "") << "the handlers went with the " << gone;
        EXPECT_EQ(cTestRecordAction::GetLogCount(), 0) << "so did the completion event";
        EXPECT_TRUE(screen.IsActive()) << "the fade itself goes on";
    }

    cTimeValue m_updateTime;
    std::vector<gcAction*> m_actions;
};

// The layer each selector opens in, what the object slot receives, and the
// cases that leave it alone.
TEST_F(UIActionsTest, ShowDialogOpensInTheLayerItsSelectorNames)
{
    gcUIDialog* shown = Dialog("Shown");
    D* parent = Viewport(2).OpenDialog(Dialog("Parent"));
    ASSERT_NE(parent, nullptr);
    struct Case
    {
        const char* what;
        int selector;
        gcUI* ui;
        D* parent;
    };
    const Case cases[] = {
        {"no current layer: the full-screen one", 1, &Fullscreen(), nullptr},
        {"the full-screen layer", 2, &Fullscreen(), nullptr},
        {"the layer of viewport 1's camera", 3, &Viewport(1), nullptr},
        {"under the parent, in its layer", 0, &Viewport(2), parent},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        auto* show = Action<gcDoUIShowDialog>();
        Explicit(show->GetTemplate(), shown);
        show->SetSelector(k.selector);
        show->GetCamera().SetKind(3);
        show->SetFlags(gcDoUIShowDialog::kFlagStoreDialog | 0x10);
        show->SetSlot(2);
        gcEventStackData data;
        EXPECT_EQ(Run(show, gcEventParams(parent), data), 0.0f);
        auto* opened = static_cast<D*>(data.m_pObjects[2]);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->GetTemplate().Get(), shown);
        EXPECT_EQ(opened->GetUI(), k.ui);
        EXPECT_EQ(opened->GetParentDialog(), k.parent);
    }

    // What writes null, and what writes nothing.
    gcUITemplate* notADialog = Make<gcUITemplate>("Plain");
    gcUIDialog* gone = Dialog("Gone");
    const cHandle stale(gone);
    Remove(gone);
    struct Slot
    {
        const char* what;
        cHandle dialogTemplate;
        int selector;
        uint32_t flags;
        int slot;
        bool written;
        int opened; // dialogs the full-screen layer gains
    };
    const Slot slots[] = {
        {"no template: null", cHandle(), 1, 1, 2, true, 0},
        {"stale template: null", stale, 1, 1, 2, true, 0},
        {"no template without bit 0: nothing", cHandle(), 1, 0x2, 2, false, 0},
        {"refused template: null", notADialog, 2, 1, 2, true, 0},
        {"selector 4: nothing", shown, 4, 1, 2, false, 0},
        {"selector -1: nothing", shown, -1, 1, 2, false, 0},
        {"camera finding nothing: nothing", shown, 3, 1, 2, false, 0},
        {"slot 5: opens, writes nothing", shown, 2, 1, 5, false, 1},
        {"slot -1: opens, writes nothing", shown, 2, 1, -1, false, 1},
    };
    for (const Slot& k : slots)
    {
        SCOPED_TRACE(k.what);
        auto* show = Action<gcDoUIShowDialog>();
        Explicit(show->GetTemplate(), k.dialogTemplate);
        show->SetSelector(k.selector);
        show->SetFlags(k.flags);
        show->SetSlot(k.slot);
        gcEventStackData data;
        for (cBase*& object : data.m_pObjects)
            object = notADialog;
        const size_t before = Top(Fullscreen()).size();
        // Self is a dialog, so the camera's entity reference finds no entity.
        EXPECT_EQ(Run(show, gcEventParams(parent), data), 0.0f);
        EXPECT_EQ(Top(Fullscreen()).size(), before + k.opened);
        for (int i = 0; i < gcEventStackData::kNumObjects; ++i)
            EXPECT_EQ(data.m_pObjects[i], k.written && i == k.slot ? nullptr : notADialog) << "slot " << i;
    }
}

// Selector 1 follows the current layer: from a handler of a viewport's
// dialog it opens there; hide mode 1 has no fall-back outside any layer.
TEST_F(UIActionsTest, TheCurrentLayerIsTheOneRunningTheHandler)
{
    gcUIDialog* innerTemplate = Dialog("Inner");
    auto* inner = Nested<gcDoUIShowDialog>();
    Explicit(inner->GetTemplate(), innerTemplate);
    auto* host = Action<gcDoUIShowDialog>();
    Explicit(host->GetTemplate(), Dialog("Host"));
    host->SetSelector(3);
    host->GetCamera().SetKind(3);
    AddHandler(host->GetHandlers(), Handler(Pool(), host, Message(22), {inner}));
    Run(host);
    ASSERT_EQ(Top(Viewport(1)).size(), 2u) << "the host and the dialog its opening handler opened";
    EXPECT_EQ(Top(Viewport(1))[1]->GetTemplate().Get(), innerTemplate);
    EXPECT_TRUE(Top(Fullscreen()).empty());

    auto* closeCurrent = Action<gcDoUIHideDialog>();
    closeCurrent->SetMode(1);
    Run(closeCurrent);
    EXPECT_EQ(Top(Viewport(1)).size(), 2u) << "outside any layer mode 1 closes nothing";
    Run(inner);
    EXPECT_EQ(Top(Fullscreen()).size(), 1u) << "while selector 1 there opens full-screen";
}

// The frame the handlers of an opened or closed dialog see: the arguments
// in order into six floats (later ones evaluated and dropped), the self
// object and the rest of the parameters by class, the builder's text cut to
// the action's buffer.
TEST_F(UIActionsTest, HandlersSeeAFrameBuiltFromTheArguments)
{
    gcUIDialog* t = Dialog("Framed");
    mOCS transform = mOCS::Identity();
    cBase* other = Make<gcUITemplate>("Other");
    gcEventParams running(nullptr, other, &transform);

    Seen opened;
    auto* three = Action<gcDoUIShowDialog>();
    Explicit(three->GetTemplate(), t);
    three->SetFlags(gcDoUIShowDialog::kFlagStoreDialog);
    for (float v : {1.0f, 2.0f, 3.0f})
        Append(three->GetArguments(), Num(v));
    AddHandler(three->GetHandlers(), Capture(three, 22, opened));
    gcEventStackData data;
    Run(three, running, data);
    ASSERT_EQ(opened.count, 1);
    EXPECT_EQ(opened.self, data.m_pObjects[0]) << "the new dialog";
    EXPECT_EQ(opened.object1, nullptr) << "only self and transform are taken";
    EXPECT_EQ(opened.transform, &transform);
    const float expected[] = {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < gcEventStackData::kNumArguments; ++i)
        EXPECT_EQ(opened.arguments[i], expected[i]) << i;

    // Nine arguments: each evaluated once, six kept; the builder's text is
    // fetched into the action's buffer.
    Seen nine;
    auto* show = Action<gcDoUIShowDialog>();
    Explicit(show->GetTemplate(), t);
    std::vector<cTestConstantValue*> values;
    for (int i = 0; i < 9; ++i)
    {
        values.push_back(RefBuild::Constant(Pool(), 10.0f + static_cast<float>(i)));
        Append(show->GetArguments(), values.back());
    }
    auto* builder = static_cast<gcDesiredEventParams*>(gcDesiredEventParams::New(Pool(), nullptr));
    auto* text = cPoolNew<cTestFixedString>(Pool(), static_cast<cBase*>(nullptr));
    const std::u16string xs(300, u'x');
    text->SetText(xs.c_str());
    builder->SetText(text);
    show->SetParams(builder);
    AddHandler(show->GetHandlers(), Capture(show, 22, nine));
    Run(show, running, data);
    ASSERT_EQ(nine.count, 1);
    for (const cTestConstantValue* v : values)
        EXPECT_EQ(v->evaluations, 1);
    for (int i = 0; i < gcEventStackData::kNumArguments; ++i)
        EXPECT_EQ(nine.arguments[i], 10.0f + static_cast<float>(i));
    EXPECT_EQ(text->lastLength, gcUIHandlerFrame::kTextCapacity) << "the action's buffer";
    EXPECT_EQ(nine.text, std::u16string(cTestFixedString::kCapacity - 1, u'x'));

    // Closing (mode 0) copies every field of the running parameters, and
    // its handlers run when the dialog is hidden; the dialog is the self.
    Seen closed;
    auto* hide = Action<gcDoUIHideDialog>();
    Append(hide->GetArguments(), Num(4.0f));
    AddHandler(hide->GetHandlers(), Capture(hide, 23, closed));
    D* dialog = static_cast<D*>(data.m_pObjects[0]);
    gcEventParams closing(dialog, other, &transform);
    gcEventStackData closeData;
    Run(hide, closing, closeData);
    ASSERT_EQ(closed.count, 1);
    EXPECT_EQ(closed.self, dialog);
    EXPECT_EQ(closed.object1, other);
    EXPECT_EQ(closed.transform, &transform);
    EXPECT_EQ(closed.arguments[0], 4.0f);
    EXPECT_EQ(closed.arguments[1], 0.0f);
    EXPECT_TRUE(dialog->IsClosed());
    EXPECT_EQ(opened.count, 1) << "the opening handlers do not hear the close";
}

// Modes 1-3 close every dialog of their layers with scripts suspended;
// mode 3 passes over a disabled viewport; a dialog in no layer is left.
TEST_F(UIActionsTest, HideClosesOneDialogOrEveryDialogOfTheLayersItsModeNames)
{
    gcUIDialog* t = Dialog("Closed");
    std::vector<Seen> seen(3);
    // Each dialog keeps the handlers of an action, as if it had opened it.
    auto open = [&](gcUI& ui, Seen& s) {
        auto* holder = Action<gcDoUIShowDialog>();
        AddHandler(holder->GetHandlers(), Capture(holder, 23, s));
        gcEventParams params;
        return ui.OpenDialog(t, nullptr, &holder->GetHandlers(), params, gcEventStackData());
    };
    gcViewport::Get(0)->SetEnabled(true);
    D* enabled = open(Viewport(0), seen[0]);
    D* disabled = open(Viewport(1), seen[1]);
    D* fullscreen = open(Fullscreen(), seen[2]);
    ASSERT_TRUE(enabled && disabled && fullscreen);

    auto* all = Action<gcDoUIHideDialog>();
    all->SetMode(3);
    Run(all);
    EXPECT_TRUE(enabled->IsClosed());
    EXPECT_TRUE(fullscreen->IsClosed());
    EXPECT_FALSE(disabled->IsClosed()) << "viewport 1 is disabled";
    EXPECT_EQ(seen[0].count + seen[2].count, 0) << "no close handler runs";

    auto* byCamera = Action<gcDoUIHideDialog>();
    byCamera->SetMode(2);
    byCamera->GetCamera().SetKind(3);
    auto* other = Action<gcDoUIHideDialog>();
    other->SetMode(4);
    Run(other);
    EXPECT_FALSE(disabled->IsClosed()) << "mode 4 closes nothing";
    Run(byCamera);
    EXPECT_TRUE(disabled->IsClosed());
    EXPECT_EQ(seen[1].count, 0);

    // Mode 0 on a dialog that lies in no layer, and on nothing.
    D* alone = Make<D>("Alone");
    auto* one = Action<gcDoUIHideDialog>();
    Run(one, alone);
    EXPECT_FALSE(alone->IsClosed());
    Run(one, nullptr);
    gcUI::FreeAllDestroyed();
    EXPECT_TRUE(Top(Viewport(0)).empty());
}

// A dialog's own handler closes it, or closes every dialog of its layer:
// the dialogs wait in the destroyed ring until the layer frees them between
// frames, and nothing freed is touched meanwhile (ASan).
TEST_F(UIActionsTest, AHandlerMayCloseItsOwnDialogOrItsWholeLayer)
{
    for (int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        gcUIDialog* t = Dialog(mode == 0 ? "Self" : "All");
        auto* hide = Nested<gcDoUIHideDialog>();
        hide->SetMode(mode);
        // The first update tells each dialog its initial update.
        AddHandler(t->GetHandlers(), Handler(Pool(), t, Message(12), {hide, ScriptBuild::Record(Pool(), 1)}));
        D* first = Fullscreen().OpenDialog(t);
        D* second = Fullscreen().OpenDialog(Dialog("Bystander"));
        ASSERT_TRUE(first && second);
        for (int i = 0; i < 2; ++i)
            Fullscreen().Update(20, mOCS::Identity(), false);
        EXPECT_TRUE(first->IsDestroyed());
        EXPECT_EQ(second->IsDestroyed(), mode == 1);
        EXPECT_EQ(cTestRecordAction::LogTags(), "1") << "the handler ran on after the close";
        gcUI::FreeAllDestroyed();
        EXPECT_EQ(Fullscreen().GetFirstDestroyed(), nullptr);
        EXPECT_EQ(Top(Fullscreen()).size(), mode == 0 ? 1u : 0u);
        Fullscreen().CloseAllDialogs(true);
        cTestRecordAction::ClearLog();
    }
}

// A message to a widget answers its node's handler; to the template
// instance, the template's handler; a template widget passes it to the
// instance it shows. The message is the entry's value: none for source 0,
// moved by the offset only from a set entry.
TEST_F(UIActionsTest, SendMessageAnswersTheHandlersFloat)
{
    cEnumeration* messages = MakeEnumeration("Messages", 3);
    const cEnumerationValue first = messages->Get(0), second = messages->Get(1);
    gcUIDialog* t = Dialog("Receiver");
    cTestUIWidget* node = TestNode(t, "A", UITemplateBuilder::Sub(1));
    t->GetRootWidget()->AddWidget(node);
    t->Reset(Pool(), true);
    Handle(node, cEnumerationValue(), 1, 7.5f);
    Handle(node, second, 2, 2.0f);
    Handle(t, first, 3, 3.0f);
    D* dialog = Fullscreen().OpenDialog(t);
    ASSERT_NE(dialog, nullptr);
    gcUIWidgetInstance* widget = W(dialog, 1);
    ASSERT_NE(widget, nullptr);
    // A template widget showing another instance of the template.
    gcUITemplateWidgetInstance holder;
    gcUITemplateInstance* shown = Instance(t);
    holder.SetEmbeddedInstance(shown);

    struct Case
    {
        const char* what;
        cBase* self;
        bool toInstance;
        int source;
        cEnumerationValue value;
        float offset; // NaN: none
        float answer;
        const cBase* receiver;
    };
    const float none = std::numeric_limits<float>::quiet_NaN();
    cEnumerationValue enumerationOnly;
    enumerationOnly.GetOwnerHandle() = cHandleT<cEnumeration>(messages);
    const Case cases[] = {
        {"source 0: the null message", widget, false, 0, second, none, 7.5f, widget},
        {"an entry", widget, false, 1, second, none, 2.0f, widget},
        {"moved by the offset", widget, false, 1, first, 1.0f, 2.0f, widget},
        {"offset from no entry: the null message", widget, false, 1, enumerationOnly, 1.0f, 7.5f, widget},
        {"offset past the end: the null message", widget, false, 1, second, 5.0f, 7.5f, widget},
        {"no handler", widget, false, 1, messages->Get(2), none, 0.0f, nullptr},
        {"the template instance", widget, true, 1, first, none, 3.0f, dialog},
        {"a template widget forwards", &holder, false, 1, first, none, 3.0f, shown},
        {"no widget", t, false, 1, first, none, 0.0f, nullptr},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        cTestUIRecordAction::ClearLog();
        auto* send = Action<gcDoUISendMessage>();
        send->SetToTemplateInstance(k.toInstance);
        gcDesiredEnumerationEntryHelper& selector = send->GetMessage().GetSelector();
        selector.m_source = static_cast<int8_t>(k.source);
        selector.m_value = k.value;
        if (!std::isnan(k.offset))
            send->GetMessage().GetOffset().SetValue(Num(k.offset));
        Append(send->GetArguments(), Num(6.0f));
        EXPECT_EQ(Run(send, k.self), k.answer);
        ASSERT_EQ(cTestUIRecordAction::GetLogCount(), k.receiver ? 1 : 0);
        if (k.receiver)
        {
            EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).receiver, k.receiver) << "the recipient is the self";
            EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).argument, 6.0f);
        }
    }
    holder.ReleaseEmbeddedInstance();
    delete shown;
}

// Blend steps by the rule, the blend time evaluated before the priority,
// and the animation started in the dialog that holds the instance.
TEST_F(UIActionsTest, PlayAnimationPassesBlendStepsAndPriority)
{
    const float none = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        bool blend;
        float seconds; // NaN: no blend time
        int step;
        int steps;
    };
    const Case cases[] = {
        {"blend off", false, 0.5f, 20, 0},
        {"no blend time", true, none, 20, 6},
        {"0.5 s at 20 ticks", true, 0.5f, 20, 15},
        {"0.04 s: 24 ticks make one step", true, 0.04f, 20, 1},
        {"0.5 s at 10 ticks", true, 0.5f, 10, 30},
        {"an update step of 0 counts as one tick", true, 0.5f, 0, 300},
        {"a negative one too", true, 0.5f, -20, 300},
        {"a negative time", true, -0.5f, 20, -15},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        eConfigBase::s_updateTime = k.step;
        auto* play = Action<gcDoUIPlayAnimation>();
        play->SetBlend(k.blend);
        cTestConstantValue* time = nullptr;
        if (!std::isnan(k.seconds))
        {
            time = RefBuild::Constant(Pool(), k.seconds);
            play->GetBlendTime().SetValue(time);
        }
        EXPECT_EQ(play->GetBlendSteps(), k.steps);
        if (time)
        {
            EXPECT_EQ(time->evaluations, k.blend ? 1 : 0);
        }
    }
    eConfigBase::s_updateTime = 20;

    gcUIDialog* t = Dialog("Animated");
    D* dialog = Fullscreen().OpenDialog(t);
    ASSERT_NE(dialog, nullptr);
    gcUIAnimation* animation = RootOpacity("Pulse", 1.0f, 0.5f);

    std::string order;
    auto* play = Action<gcDoUIPlayAnimation>();
    play->SetAnimation(cHandleT<gcUIAnimation>(animation));
    play->GetBlendTime().SetValue(Call([&order] { order += 'b'; }, 0.5f));
    play->GetPriority().SetValue(Call([&order] { order += 'p'; }, 3.7f));
    EXPECT_EQ(Run(play, dialog), 0.0f);
    EXPECT_EQ(order, "bp");
    const gcUIAnimationState* state = dialog->GetAnimationHandler().GetFirstState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->m_animation.Get(), animation);
    EXPECT_EQ(state->m_pInstance, dialog);
    EXPECT_EQ(state->m_nLayer, 3) << "the priority truncated";

    // An instance in no dialog plays nothing and evaluates nothing.
    gcUITemplateInstance* loose = Instance(t);
    order.clear();
    EXPECT_EQ(Run(play, loose), 0.0f);
    EXPECT_EQ(order, "");
    delete loose;
}

// The fader each value and flag names, the fade time in ticks less two
// steps, the refusals, and the completion event with its self object and
// its one argument.
TEST_F(UIActionsTest, FadeStartsTheFaderItsFlagsName)
{
    eMaterial* material = Make<eMaterial>("Black");
    eMaterial* gone = Make<eMaterial>("Gone");
    const cHandleT<eMaterial> stale(gone);
    Remove(gone);

    auto* fade = Action<gcDoUIFade>();
    fade->SetMaterial(material);
    fade->GetDuration().SetValue(Num(1.0f));
    EXPECT_EQ(Run(fade), 1.0f);
    const gcUI::gcFader& screen = Fullscreen().GetFader(gcUI::kScreenFader);
    EXPECT_TRUE(screen.IsActive()) << "default flags: the full-screen layer's screen";
    EXPECT_TRUE(screen.IsRising()) << "toward covered";
    EXPECT_FALSE(screen.IsHolding());
    EXPECT_EQ(static_cast<int>(screen.GetRamp()), 560) << "600 ticks less two steps of 20";
    EXPECT_FALSE(Fullscreen().GetFader(gcUI::kBarsFader).IsActive());

    struct Refused
    {
        const char* what;
        cHandleT<eMaterial> material;
        int fader;
        uint32_t flags;
    };
    const Refused refused[] = {
        {"stale material", stale, 0, 3},
        {"no material", cHandleT<eMaterial>(), 0, 3},
        {"fader 2", material, 2, 3},
        {"fader -1", material, -1, 3},
        {"a camera that finds nothing", material, 0, 2},
    };
    for (const Refused& k : refused)
    {
        SCOPED_TRACE(k.what);
        auto* other = Action<gcDoUIFade>();
        other->SetMaterial(k.material);
        other->SetFader(k.fader);
        other->SetFlags(k.flags);
        cTestConstantValue* duration = RefBuild::Constant(Pool(), 2.0f);
        other->GetDuration().SetValue(duration);
        EXPECT_EQ(Run(other, material), 0.0f);
        EXPECT_EQ(duration->evaluations, 0);
        EXPECT_EQ(static_cast<int>(screen.GetRamp()), 560) << "the running fade is left";
    }

    // The letterbox of viewport 1's layer, restarted from clear and holding.
    auto* bars = Action<gcDoUIFade>();
    bars->SetMaterial(material);
    bars->SetFader(1);
    bars->SetFlags(gcDoUIFade::kFlagCover | gcDoUIFade::kFlagRestart | gcDoUIFade::kFlagHold);
    bars->GetCamera().SetKind(3);
    bars->GetBarHeight().SetValue(Num(12.0f));
    EXPECT_EQ(Run(bars), 1.0f);
    const gcUI::gcFader& letterbox = Viewport(1).GetFader(gcUI::kBarsFader);
    EXPECT_TRUE(letterbox.IsActive());
    EXPECT_TRUE(letterbox.IsHolding());
    EXPECT_EQ(letterbox.GetLevel(), 0.0f);
    EXPECT_FALSE(Viewport(1).GetFader(gcUI::kScreenFader).IsActive());

    // Toward clear over 0.1 s; the completion event runs once with the
    // object as self and the first argument; the second is never evaluated.
    struct Ran
    {
        int count = 0;
        cBase* self = nullptr;
        float argument = 0.0f;
    };
    for (bool storedObject : {true, false})
    {
        SCOPED_TRACE(storedObject ? "a stored object" : "an object that is not stored");
        Ran ran;
        gcUITemplateInstance* loose = Instance(Make<gcUITemplate>("Loose"));
        auto* clear = Action<gcDoUIFade>();
        clear->SetMaterial(material);
        clear->SetFlags(gcDoUIFade::kFlagFullscreen);
        clear->GetDuration().SetValue(Num(0.1f));
        clear->SetObject(RefBuild::FixedObject(Pool(), storedObject ? static_cast<cBase*>(material)
                                                                    : loose->GetRootWidget()));
        cTestConstantValue* first = RefBuild::Constant(Pool(), 8.5f);
        cTestConstantValue* second = RefBuild::Constant(Pool(), 9.5f);
        Append(clear->GetArguments(), first);
        Append(clear->GetArguments(), second);
        ScriptBuild::Append(clear->GetCompletionEvent().GetActions(), {Call([&ran] {
                                ++ran.count;
                                ran.self = gcEvent::GetCurParams()->m_pObjects[0];
                                ran.argument = gcEvent::GetCurStackData()->m_fArguments[0];
                            })});
        EXPECT_EQ(Run(clear), 1.0f);
        EXPECT_EQ(first->evaluations, 1);
        EXPECT_EQ(second->evaluations, 0);
        EXPECT_FALSE(screen.IsRising());
        for (int i = 0; i < 10; ++i)
            Fullscreen().Update(20, mOCS::Identity(), false);
        EXPECT_EQ(ran.count, 1);
        EXPECT_EQ(ran.self, storedObject ? static_cast<cBase*>(material) : nullptr);
        EXPECT_EQ(ran.argument, 8.5f);
        EXPECT_FALSE(screen.IsActive());
        delete loose;
    }
}

// The children gathered before the first run, in ring order; break,
// return and the loop object; bodies that detach or add children.
TEST_F(UIActionsTest, ForEachVisitsTheChildrenGatheredBeforeTheFirstRun)
{
    gcUITemplate* t = Make<gcUITemplate>("Kids");
    const char* const names[] = {"K1", "K2", "K3"};
    for (int i = 1; i <= 3; ++i)
        t->GetRootWidget()->AddWidget(TestNode(t, names[i - 1], UITemplateBuilder::Sub(i)));
    gcUITemplateInstance* instance = Instance(t);
    gcUIWidgetInstance* root = instance->GetRootWidget();
    const std::vector<gcUIWidgetInstance*> kids = Kids(root);
    ASSERT_EQ(kids.size(), 3u);
    // The children in ring order now.
    auto ring = [&] {
        const std::vector<gcUIWidgetInstance*> now = Kids(root);
        return std::vector<const cBase*>(now.begin(), now.end());
    };
    auto visited = [] {
        std::vector<const cBase*> out;
        for (int i = 0; i < cTestRecordAction::GetLogCount() && i < cTestRecordAction::kLogCapacity; ++i)
            out.push_back(cTestRecordAction::GetLogEntry(i).iterator);
        return out;
    };
    // The body records the child, its result is the child's position plus
    // 10, then it does what the case asks.
    auto loopWith = [&](std::function<void(const cBase*)> then) {
        auto* loop = Action<gcDoUIWidgetForEach>();
        ScriptBuild::Append(loop->GetBody(), {ScriptBuild::Record(Pool(), 1), Call([&kids, then] {
                                                  gcEventStackData* data = gcEvent::GetCurStackData();
                                                  const cBase* child = data->m_pIterator;
                                                  for (size_t i = 0; i < kids.size(); ++i)
                                                      if (kids[i] == child)
                                                          data->m_fResult = 10.0f + static_cast<float>(i);
                                                  if (then)
                                                      then(child);
                                              })});
        return loop;
    };
    cBase* outer = t;
    auto run = [&](gcAction* loop, gcEventStackData& data) {
        cTestRecordAction::ClearLog();
        data.m_pIterator = outer;
        return Run(loop, gcEventParams(root), data);
    };

    {
        SCOPED_TRACE("break on the second");
        gcEventStackData data;
        const float value = run(loopWith([&](const cBase* child) {
                                    if (child == kids[1])
                                        gcEvent::GetCurStackData()->m_flags |= gcEventStackData::kFlagBreak;
                                }),
                                data);
        EXPECT_EQ(visited(), (std::vector<const cBase*>{kids[0], kids[1]}));
        EXPECT_EQ(value, 11.0f);
        EXPECT_EQ(data.m_pIterator, outer) << "the loop object is put back";
        EXPECT_EQ(data.m_flags, 0u) << "break cleared";
    }
    {
        SCOPED_TRACE("return on the first");
        gcEventStackData data;
        run(loopWith([](const cBase*) { gcEvent::GetCurStackData()->m_flags |= gcEventStackData::kFlagReturn; }),
            data);
        EXPECT_EQ(visited().size(), 1u);
        EXPECT_EQ(data.m_flags, gcEventStackData::kFlagReturn) << "the enclosing lists stop too";
    }
    {
        SCOPED_TRACE("the first run detaches the next child");
        gcEventStackData data;
        run(loopWith([&](const cBase* child) {
                if (child == kids[0])
                    kids[1]->Detach();
            }),
            data);
        EXPECT_EQ(visited(), (std::vector<const cBase*>{kids[0], kids[2]}));
        root->AddWidget(kids[1]);
    }
    {
        SCOPED_TRACE("each run detaches the child it visits");
        const std::vector<const cBase*> all = ring();
        gcEventStackData data;
        run(loopWith([&](const cBase* child) {
                for (gcUIWidgetInstance* kid : kids)
                    if (kid == child)
                        kid->Detach();
            }),
            data);
        EXPECT_EQ(visited(), all);
        EXPECT_EQ(root->GetFirstChild(), nullptr);
        for (gcUIWidgetInstance* kid : kids)
            root->AddWidget(kid);
    }
    {
        SCOPED_TRACE("each run adds a child");
        const std::vector<const cBase*> all = ring();
        std::vector<cTestUIWidgetInstance*> added;
        gcEventStackData data;
        run(loopWith([&](const cBase*) {
                added.push_back(cPoolNew<cTestUIWidgetInstance>(Pool(), static_cast<cBase*>(nullptr)));
                root->AddWidget(added.back());
            }),
            data);
        EXPECT_EQ(visited(), all) << "the new children wait for the next evaluation";
        EXPECT_EQ(Kids(root).size(), 6u);
        for (cTestUIWidgetInstance* w : added)
        {
            w->Detach();
            delete w;
        }
    }
    {
        SCOPED_TRACE("no children, no widget");
        gcEventStackData data;
        cTestRecordAction::ClearLog();
        EXPECT_EQ(Run(loopWith(nullptr), gcEventParams(kids[0]), data), 0.0f);
        EXPECT_EQ(Run(loopWith(nullptr), gcEventParams(t), data), 0.0f);
        EXPECT_EQ(cTestRecordAction::GetLogCount(), 0);
    }
    {
        SCOPED_TRACE("at most 256 children an evaluation");
        std::vector<cTestUIWidgetInstance*> more;
        for (int i = 0; i < 300; ++i)
        {
            more.push_back(cPoolNew<cTestUIWidgetInstance>(Pool(), static_cast<cBase*>(nullptr)));
            root->AddWidget(more.back());
        }
        gcEventStackData data;
        run(loopWith(nullptr), data);
        EXPECT_EQ(cTestRecordAction::GetLogCount(), gcDoUIWidgetForEach::kMaxChildren);
        EXPECT_EQ(visited()[0], kids[0]);
        for (cTestUIWidgetInstance* w : more)
        {
            w->Detach();
            delete w;
        }
    }
    delete instance;
}

// The dialog keeps the opening action's handlers and the fader its
// completion event; a reset of the pool that holds the actions makes the
// layers drop both, so the close and the fade's end touch neither (ASan).
TEST_F(UIActionsTest, AResetOfTheActionsPoolDropsWhatTheLayersKeepOfThem)
{
    cDynamicMemPool pool("ui actions", 1u << 20, 0);
    gcUIDialog* t = Dialog("Kept");
    eMaterial* material = Make<eMaterial>("Black");
    auto* show = static_cast<gcDoUIShowDialog*>(gcDoUIShowDialog::New(&pool, nullptr));
    Explicit(show->GetTemplate(), t);
    show->SetFlags(gcDoUIShowDialog::kFlagStoreDialog);
    AddHandler(show->GetHandlers(), RecordingHandler(&pool, show, Message(23), 23, 0.0f));
    auto* fade = static_cast<gcDoUIFade*>(gcDoUIFade::New(&pool, nullptr));
    fade->SetMaterial(material);
    ScriptBuild::Append(fade->GetCompletionEvent().GetActions(), {ScriptBuild::Record(&pool, 5)});
    gcEventStackData data;
    Run(show, gcEventParams(), data);
    auto* dialog = static_cast<D*>(data.m_pObjects[0]);
    ASSERT_NE(dialog, nullptr);
    Run(fade);
    const gcUI::gcFader& screen = Fullscreen().GetFader(gcUI::kScreenFader);
    ASSERT_EQ(screen.GetCompletionEvent(), &fade->GetCompletionEvent());

    game->GetGame()->OnMemPoolReset(&pool, 0);
    EXPECT_EQ(screen.GetCompletionEvent(), nullptr);
    delete show;
    delete fade;

    ExpectNothingLeftOf(dialog, screen, "pool");
}

// An action deleted on its own (here by a handler of the dialog it opened,
// while the dialog is open and the fade runs) takes its handlers and its
// completion event along: the dialog's close and the fade's end run
// neither (ASan).
TEST_F(UIActionsTest, AnActionDeletedOnItsOwnLeavesTheLayersNothingOfIt)
{
    gcUIDialog* t = Dialog("Kept");
    eMaterial* material = Make<eMaterial>("Black");
    auto* show = Nested<gcDoUIShowDialog>();
    Explicit(show->GetTemplate(), t);
    show->SetFlags(gcDoUIShowDialog::kFlagStoreDialog);
    AddHandler(show->GetHandlers(), RecordingHandler(Pool(), show, Message(23), 23, 0.0f));
    auto* fade = Nested<gcDoUIFade>();
    fade->SetMaterial(material);
    ScriptBuild::Append(fade->GetCompletionEvent().GetActions(), {ScriptBuild::Record(Pool(), 5)});
    const cEnumerationValue drop = MakeEnumeration("Drop", 1)->Get(0);
    AddHandler(t->GetHandlers(), Handler(Pool(), t, drop, {Call([&] {
                                                   delete show;
                                                   delete fade;
                                               })}));
    gcEventStackData data;
    Run(show, gcEventParams(), data);
    auto* dialog = static_cast<D*>(data.m_pObjects[0]);
    ASSERT_NE(dialog, nullptr);
    Run(fade);
    const gcUI::gcFader& screen = Fullscreen().GetFader(gcUI::kScreenFader);
    ASSERT_EQ(screen.GetCompletionEvent(), &fade->GetCompletionEvent());

    dialog->Send(drop, gcEventParams(dialog), gcEventStackData());
    EXPECT_EQ(screen.GetCompletionEvent(), nullptr);

    ExpectNothingLeftOf(dialog, screen, "action");
}
} // namespace
