// The UI widget values: how their reference finds a widget (frame sources,
// hops, named widgets of template instances), the state values (shown,
// enabled, checked, focus, pointer), the transform values (position, size,
// scale, rotation, opacity) with their dirty marks, and their stored forms.
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUICheckBoxInstance.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/ui/gcUIWidget.h"
#include "game/value/gcValUIChecked.h"
#include "game/value/gcValUIEnabled.h"
#include "game/value/gcValUIFocus.h"
#include "game/value/gcValUIMouseOver.h"
#include "game/value/gcValUIOpacity.h"
#include "game/value/gcValUIPosition.h"
#include "game/value/gcValUIRotation.h"
#include "game/value/gcValUIScale.h"
#include "game/value/gcValUISize.h"
#include "game/value/gcValUIVisible.h"
#include "math/mBox.h"
#include "tests/game/value/ValueFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/TestUI.h"
#include "tests/support/UIWidgetTree.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace gcValUITestNs
{
namespace
{
using T = UIWidgetTree;
using WI = gcUIWidgetInstance;
// NaN compares unequal to everything, itself included, so the tests write it to show how a value
// treats it. The switch values take it as "not 0", while opacity stores 0 for it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The three marks the tests look at after a write. Masking the flags with them keeps shown,
// enabled or focus bits out of the comparison.
constexpr uint32_t kDirtyMarks = WI::kFlagDirtyXform | WI::kFlagDirtySize | WI::kFlagDirtyState;
// What the widget's transform mark, and its transform-and-size mark, leave
// on the widget itself.
constexpr uint32_t kXformMarks = WI::kFlagDirtyXform | WI::kFlagDirtyState;
// The size mark is the one that tells this set from kXformMarks. A write that leaves it asks for a
// new layout as well as a new transform.
constexpr uint32_t kXformSizeMarks = kDirtyMarks;

// Fixture holding one running game, one opened widget tree and the values a test makes. Each
// widget gets its own x position, so a position value in its default mode tells by its number
// which widget its reference reached. Make builds a value that depends on the running frame, Named
// builds one that works without a frame, and InFrame supplies the frame.
class ValUITest : public ValueFixture
{
protected:
    // The order matters: the base fixture and the game come before the tree, and the handler goes
    // into the template's check box before Open creates the dialog from that template.
    void SetUp() override
    {
        ValueFixture::SetUp();
        game = std::make_unique<TestUIGame>();
        tree = std::make_unique<UIWidgetTree>(5);
        // The check box logs each check-changed message it handles.
        gcUIWidget* check = tree->Node(T::kCheck);
        // The recording handler sits at index 0 of the check box's handlers. It is bound to the
        // check-changed message, so the log counts changes and not plain writes.
        check->GetHandlers().InsertAt(
            0, RecordingHandler(tree->Pool(), check,
                                gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(
                                    gcUICheckBoxInstance::kMessageCheckChanged)),
                                30, 0.0f));
        dialog = tree->Open();
        // Whatever was logged while the dialog opened is dropped here, so the tests can compare
        // the log count with exact numbers.
        cTestUIRecordAction::ClearLog();
        // Each widget's position x tells which one a value found.
        for (int i = 1; i < tree->WidgetCount(); ++i)
            tree->Widget(i)->SetPositionX(100.0f + static_cast<float>(i));
        // Widgets of the hosted inner instance get numbers above 200 and the dialog's root gets
        // 99, so they can't be mistaken for the dialog's own widgets, which count up from 101.
        tree->InnerWidget(T::kInner)->SetPositionX(201.0f);
        tree->InnerWidget(T::kLeaf)->SetPositionX(202.0f);
        dialog->GetRootWidget()->SetPositionX(99.0f);
    }
    // Teardown runs against the order of setup. The values were made in the fixture's pool and
    // hold handles into the tree, so they go first, then the tree, the game, and the base fixture
    // last.
    void TearDown() override
    {
        for (cBase* node : nodes)
            delete node;
        nodes.clear();
        tree.reset();
        game.reset();
        ValueFixture::TearDown();
    }

    // Makes a value of class V whose reference takes its widget from a frame source and then
    // follows a hop. The defaults are source 1, the frame's parameter object 0, and hop 0, that
    // object itself. The node goes into the list that TearDown deletes, so a test must not delete
    // it.
    template <class V>
    V* Make(int source = 1, int hop = 0)
    {
        V* v = static_cast<V*>(V::New(&pool, nullptr));
        nodes.push_back(v);
        v->GetReference().GetWidgetSelector().m_source = static_cast<int8_t>(source);
        v->GetReference().GetWidgetSelector().m_relation = static_cast<int8_t>(hop);
        return v;
    }
    // A value naming widget i of the dialog through the named-widget form.
    template <class V>
    V* Named(int i)
    {
        // Source 7 is the named-widget form and needs two answers: which widget of which template,
        // and which instance of that template. The instance selector is set to 7 too, with the
        // dialog as its explicit instance, so the value resolves with no frame running.
        V* v = Make<V>(7, 0);
        gcDesiredUIWidget& r = v->GetReference();
        r.GetWidgetSelector().m_template = cHandle(tree->DialogTemplate());
        r.GetWidgetSelector().m_widget = UITemplateBuilder::Sub(i);
        r.GetInstanceSelector().m_source = 7;
        r.GetInstanceSelector().m_explicit = cHandle(dialog);
        return v;
    }
    // Runs f inside a frame whose parameter object 0 is first.
    template <class F>
    void InFrame(cBase* first, F f)
    {
        // The other parameter objects and the stack data stay as constructed, so source 1 is the
        // one source given an object here.
        gcEventParams params;
        gcEventStackData data;
        params.m_pObjects[0] = first;
        InFrame(params, data, f);
    }
    // Runs f while a frame built from params and data is on the event stack. The frame is a local
    // object, so it ends when this function returns, and a value evaluated after the call finds no
    // frame objects.
    template <class F>
    void InFrame(const gcEventParams& params, gcEventStackData& data, F f)
    {
        gcEvent event;
        gcEvent::gcStack frame(&event, params, data);
        // A fatal assertion in a helper returns from the helper alone. If the push fails, f
        // doesn't run, but the calling test goes on and is reported as failed.
        ASSERT_TRUE(frame.IsPushed());
        f();
    }
    // A missing widget gives 0, the same number a value reads when its reference finds nothing, so
    // expected widgets and null can go through one comparison.
    static float X(const WI* w) { return w ? w->GetPosition().x : 0.0f; }
    // Called just before a write, so that the marks found afterwards come from that write and not
    // from earlier setup.
    static void ClearMarks(WI* w) { w->SetWidgetFlag(static_cast<int>(kDirtyMarks), false); }

    std::unique_ptr<TestUIGame> game;
    std::unique_ptr<UIWidgetTree> tree;
    gcUIDialogInstance* dialog = nullptr;
    std::vector<cBase*> nodes;
};

// Every frame source, inside and outside a running frame: the value reads
// the widget of the slot the source names (position x tells which).
TEST_F(ValUITest, EachSourceTakesItsSlotOfTheRunningFrame)
{
    gcEventParams params;
    gcEventStackData data;
    // Indexed by source number, giving the widget placed in that source's slot. Entries 0 and 7
    // are fillers: source 0 names no slot and source 7 goes by name instead.
    const int slotWidget[12] = {0, T::kA, T::kB, T::kC, T::kCheck, T::kPanel, T::kScroll, 0, 8, 9, 10, 11};
    // Sources 1 to 4 are the four parameter objects, so source 1 reads m_pObjects[0].
    for (int i = 0; i < 4; ++i)
        params.m_pObjects[i] = tree->Widget(slotWidget[1 + i]);
    // Source 5 is the iterator and source 6 the first object of the stack data. The remaining four
    // stack objects follow as sources 8 to 11, because 7 is taken by the named form.
    data.m_pIterator = tree->Widget(slotWidget[5]);
    data.m_pObjects[0] = tree->Widget(slotWidget[6]);
    for (int i = 1; i < 5; ++i)
        data.m_pObjects[i] = tree->Widget(slotWidget[7 + i]);
    // The loop runs past the last slot on purpose: sources 12 and 13 must read 0, as source 0
    // does.
    for (int source = 0; source < 14; ++source)
    {
        SCOPED_TRACE(source);
        auto* v = source == 7 ? Named<gcValUIPosition>(T::kB) : Make<gcValUIPosition>(source);
        // A widget's x is 100 plus its index. Source 8, for example, holds widget 8 and must read
        // 108, while the named value finds B, widget 3, and reads 103 inside and outside the
        // frame.
        const float inFrame = source == 7 ? 103.0f : (source > 0 && source < 12 ? 100.0f + slotWidget[source] : 0.0f);
        InFrame(params, data, [&] { EXPECT_EQ(v->Evaluate(), inFrame); });
        // Outside a frame only the named widget is found.
        EXPECT_EQ(v->Evaluate(), source == 7 ? 103.0f : 0.0f);
    }
}

// The hops from the found widget, and what a frame object stands for.
TEST_F(ValUITest, HopsAndStartingObjects)
{
    // An instance made with no parent and shown in no dialog, so it has no host widget to stand
    // for. It isn't in the nodes list and is deleted at the end of the test.
    gcUITemplateInstance* alone = cPoolNew<gcUITemplateInstance>(tree->Pool(), static_cast<cBase*>(nullptr));
    alone->SetTemplate(tree->InnerTemplate());
    alone->Reset(tree->Pool(), true);
    struct Case
    {
        const char* what;
        cBase* start;
        int hop;
        const WI* expected;
    };
    WI* a = tree->Widget(T::kA);
    // Hops 1 to 6 are parent, template, container, first child, previous and next sibling. Hops 7
    // and -1 lie outside that range and act as hop 0. A is the first child of the panel and
    // kFirstExtra the last, which makes them the pair for the wrap-round cases.
    const Case cases[] = {
        {"self", a, 0, a},
        {"parent", a, 1, tree->Widget(T::kPanel)},
        {"parent of the root", dialog->GetRootWidget(), 1, nullptr},
        {"template", a, 2, nullptr},
        {"container of a dialog widget", a, 3, nullptr},
        {"container of a hosted widget", tree->InnerWidget(T::kLeaf), 3, tree->Host()},
        {"first child", tree->Widget(T::kPanel), 4, a},
        {"first child of a leaf", a, 4, nullptr},
        {"previous sibling wraps round to the last child", a, 5, tree->Widget(T::kFirstExtra)},
        {"previous sibling", tree->Widget(T::kC), 5, tree->Widget(T::kB)},
        {"next sibling wraps round", tree->Widget(T::kFirstExtra), 6, a},
        {"next sibling", a, 6, tree->Widget(T::kB)},
        {"hop 7 is self", a, 7, a},
        {"hop -1 is self", a, -1, a},
        {"hosted instance stands for its host", tree->Inner(), 0, tree->Host()},
        {"hosted instance, parent", tree->Inner(), 1, dialog->GetRootWidget()},
        {"a dialog is hosted by nothing", dialog, 0, nullptr},
        {"an instance shown nowhere", alone, 0, nullptr},
        {"a template is no widget", tree->DialogTemplate(), 0, nullptr},
        {"nothing", nullptr, 0, nullptr},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        auto* v = Make<gcValUIPosition>(1, k.hop);
        InFrame(k.start, [&] {
            // The pointer is checked as well as the number, because a result of 0 alone could not
            // tell a missing widget from one placed at x 0.
            EXPECT_EQ(v->GetReference().Get(WI::Type(), true), k.expected);
            EXPECT_EQ(v->Evaluate(), X(k.expected));
        });
    }
    delete alone;
}

// Named widgets: the instance selection, the template check, sub-handles 0
// and 0x7FFFFFFF, stale sub-handles, and source 7 with a hop.
TEST_F(ValUITest, NamedWidgetsOfTemplateInstances)
{
    // This one value is changed step by step through the whole test. Each check therefore depends
    // on the selector fields left by the steps before it.
    auto* b = Named<gcValUIPosition>(T::kB);
    EXPECT_EQ(b->Evaluate(), 103.0f);
    gcDesiredUIWidgetHelper& widget = b->GetReference().GetWidgetSelector();
    gcDesiredUITemplateInstanceHelper& instance = b->GetReference().GetInstanceSelector();

    // 0x7FFFFFFF is the sub-handle that stands for the root widget, which SetUp placed at x 99.
    // Sub-handle 0 names no widget.
    widget.m_widget = 0x7FFFFFFF;
    EXPECT_EQ(b->Evaluate(), 99.0f) << "the root widget";
    widget.m_widget = 0;
    EXPECT_EQ(b->Evaluate(), 0.0f);
    // Adding 0x10000 leaves the low 16 bits, the index, as they were and changes the serial above
    // them. The lookup must compare both, or a stale handle would find whatever widget now has
    // that index.
    widget.m_widget = UITemplateBuilder::Sub(T::kB) + 0x10000u;
    EXPECT_EQ(b->Evaluate(), 0.0f) << "same index, another serial";
    widget.m_widget = UITemplateBuilder::Sub(T::kB);
    // The sub-handle is valid again here, so the hop is the one thing that can make the result 0.
    // It goes back to 0 before the next step.
    widget.m_relation = 1;
    EXPECT_EQ(b->Evaluate(), 0.0f) << "source 7 takes no hop";
    widget.m_relation = 0;

    // A widget of another template instance: the dialog was not made from
    // the inner template.
    widget.m_template = cHandle(tree->InnerTemplate());
    widget.m_widget = UITemplateBuilder::Sub(T::kLeaf);
    EXPECT_EQ(b->Evaluate(), 0.0f);
    // Found through a widget of the hosted instance, it is.
    instance.m_source = 1;
    InFrame(tree->InnerWidget(T::kInner), [&] { EXPECT_EQ(b->Evaluate(), 202.0f); });
    EXPECT_EQ(b->Evaluate(), 0.0f) << "no frame, no instance";
    // The parent of the hosted instance is the dialog.
    instance.m_parent = 1;
    widget.m_template = cHandle(tree->DialogTemplate());
    widget.m_widget = UITemplateBuilder::Sub(T::kC);
    InFrame(tree->Inner(), [&] { EXPECT_EQ(b->Evaluate(), 104.0f); });
    // A template that no longer resolves names nothing.
    {
        // The second tree lives in this block alone. Its template is destroyed at the closing
        // brace, leaving the selector with a handle that no longer resolves.
        UIWidgetTree gone;
        widget.m_template = cHandle(gone.DialogTemplate());
    }
    InFrame(tree->Inner(), [&] { EXPECT_EQ(b->Evaluate(), 0.0f); });
}

// Writing sets the widget's own flag, while reading gives the state in effect, which also depends
// on the parents. A value can thus read 0 straight after 1 was written to it.
TEST_F(ValUITest, VisibleAndEnabledSetTheWidgetsOwnRequest)
{
    WI* panel = tree->Widget(T::kPanel);
    WI* a = tree->Widget(T::kA);
    auto* visible = Make<gcValUIVisible>();
    auto* enabled = Make<gcValUIEnabled>();
    InFrame(a, [&] {
        EXPECT_EQ(visible->Evaluate(), 1.0f);
        EXPECT_EQ(enabled->Evaluate(), 1.0f);
        visible->Set(0.0f);
        EXPECT_EQ(visible->Evaluate(), 0.0f);
        // With the panel hidden, the write of 1 must still reach A's own shown flag. Showing the
        // panel again then makes A visible with no further write.
        panel->Show(false, false);
        visible->Set(1.0f);
        EXPECT_TRUE(a->GetFlags() & WI::kFlagShown) << "the request is kept";
        EXPECT_EQ(visible->Evaluate(), 0.0f) << "the parent is hidden";
        panel->Show(true, false);
        EXPECT_EQ(visible->Evaluate(), 1.0f);
        // Negative zero compares equal to 0, so it hides the widget just as 0 does.
        visible->Set(-0.0f);
        EXPECT_EQ(visible->Evaluate(), 0.0f);
        visible->Set(kNaN);
        EXPECT_EQ(visible->Evaluate(), 1.0f) << "NaN is not 0";

        enabled->Set(0.0f);
        EXPECT_EQ(enabled->Evaluate(), 0.0f);
        // The same pattern as for visibility: 2 counts as true and is stored as A's request, but
        // the value reads 0 until the panel is enabled again.
        panel->Enable(false, false);
        enabled->Set(2.0f);
        EXPECT_TRUE(a->GetFlags() & WI::kFlagEnableRequested);
        EXPECT_EQ(enabled->Evaluate(), 0.0f);
        panel->Enable(true, false);
        EXPECT_EQ(enabled->Evaluate(), 1.0f);
    });
}

// The value acts on a check box and compares the wanted state with the present one before it
// changes anything. Writes that ask for the state the box already has send no message.
TEST_F(ValUITest, CheckedNeedsACheckBoxAndTellsOnlyOfChanges)
{
    auto* onBox = Make<gcValUIChecked>();
    auto* onGroup = Make<gcValUIChecked>();
    gcUICheckBoxInstance* box = tree->Check();
    ASSERT_NE(box, nullptr);
    InFrame(box, [&] {
        EXPECT_EQ(onBox->Evaluate(), 0.0f);
        onBox->Set(1.0f);
        // The box is already checked and 3 also means checked, so this write adds no log entry.
        onBox->Set(3.0f);
        EXPECT_EQ(onBox->Evaluate(), 1.0f);
        onBox->Set(0.0f);
        // NaN is not 0 and checks the box again. The five steps in this frame thus log three
        // changes, with the arguments 1, 0 and 1, and leave the box checked.
        onBox->Set(kNaN);
    });
    ASSERT_EQ(cTestUIRecordAction::GetLogCount(), 3) << "one message per change";
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).argument, 1.0f);
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(1).argument, 0.0f);
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(2).argument, 1.0f);
    // A is not a check box, so the value reads 0 and the write is dropped. Writing 0 is the
    // telling choice, because the box is checked at this point and would lose its check if the
    // write reached it.
    InFrame(tree->Widget(T::kA), [&] {
        EXPECT_EQ(onGroup->Evaluate(), 0.0f);
        onGroup->Set(0.0f);
    });
    EXPECT_TRUE(box->IsChecked()) << "a write through a plain widget changes no box";
    EXPECT_EQ(cTestUIRecordAction::GetLogCount(), 3);
}

// Focus belongs to the dialog, which has one focused widget at a time. The value asks the dialog
// for a change, and the dialog may refuse. The three values are named ones, so no frame is needed.
TEST_F(ValUITest, FocusAsksTheDialog)
{
    WI* a = tree->Widget(T::kA);
    WI* b = tree->Widget(T::kB);
    WI* c = tree->Widget(T::kC);
    auto* focusA = Named<gcValUIFocus>(T::kA);
    auto* focusB = Named<gcValUIFocus>(T::kB);
    auto* focusC = Named<gcValUIFocus>(T::kC);
    focusA->Set(1.0f);
    EXPECT_EQ(dialog->GetFocusedWidget(), a);
    EXPECT_EQ(focusA->Evaluate(), 1.0f);
    EXPECT_EQ(focusB->Evaluate(), 0.0f);
    // Writing 0 gives up focus for the value's own widget. B doesn't have it, so A must keep it.
    focusB->Set(0.0f);
    EXPECT_EQ(dialog->GetFocusedWidget(), a) << "B had no focus to clear";
    c->Enable(false, false);
    focusC->Set(1.0f);
    EXPECT_EQ(dialog->GetFocusedWidget(), a) << "a disabled widget is refused";
    // NaN counts as a request for focus. B takes it from A, which reads 0 from then on without
    // having been written.
    focusB->Set(kNaN);
    EXPECT_EQ(dialog->GetFocusedWidget(), b);
    EXPECT_EQ(focusA->Evaluate(), 0.0f);
    focusB->Set(0.0f);
    EXPECT_EQ(dialog->GetFocusedWidget(), nullptr);
    EXPECT_FALSE(b->GetFlags() & WI::kFlagFocused);

    // Focusable: the flag itself.
    focusA->SetFocusable(true);
    EXPECT_EQ(focusA->Evaluate(), 1.0f);
    focusA->Set(0.0f);
    EXPECT_FALSE(a->GetFlags() & WI::kFlagFocusable);
    EXPECT_EQ(focusA->Evaluate(), 0.0f);
    focusA->SetFocusable(false);
    // Back in focus mode, the request fails because the write of 0 above cleared A's focusable
    // flag.
    focusA->Set(1.0f);
    EXPECT_EQ(dialog->GetFocusedWidget(), nullptr) << "no longer focusable";

    // A widget shown in no dialog is read but never focused.
    gcUITemplateInstance* alone = cPoolNew<gcUITemplateInstance>(tree->Pool(), static_cast<cBase*>(nullptr));
    alone->SetTemplate(tree->InnerTemplate());
    alone->Reset(tree->Pool(), true);
    WI* inner = alone->GetWidget(UITemplateBuilder::Sub(T::kInner));
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->GetDialog(), nullptr);
    // With no dialog to grant focus, the flags are set by hand. Reading looks at the focused flag,
    // so it gives 1, but writing goes through a dialog and leaves the flag as it is.
    inner->SetWidgetFlag(static_cast<int>(WI::kFlagFocusable | WI::kFlagFocused), true);
    auto* focus = Make<gcValUIFocus>();
    InFrame(inner, [&] {
        EXPECT_EQ(focus->Evaluate(), 1.0f);
        focus->Set(0.0f);
        EXPECT_EQ(focus->Evaluate(), 1.0f);
    });
    delete alone;
}

TEST_F(ValUITest, MouseOverReadsThePointerFlag)
{
    auto* over = Named<gcValUIMouseOver>(T::kB);
    EXPECT_EQ(over->Evaluate(), 0.0f);
    tree->Widget(T::kB)->SetWidgetFlag(static_cast<int>(WI::kFlagPointerOver), true);
    EXPECT_EQ(over->Evaluate(), 1.0f);
    tree->Widget(T::kB)->SetWidgetFlag(static_cast<int>(WI::kFlagPointerOver), false);
    // These two flags have to do with focus and are set while the pointer flag is clear, so a
    // value testing the wrong bit would read 1 here.
    tree->Widget(T::kB)->SetWidgetFlag(static_cast<int>(WI::kFlagFocusable | WI::kFlagCapturesFocus), true);
    EXPECT_EQ(over->Evaluate(), 0.0f) << "only the pointer flag counts";
}

// Without a widget every value reads 0 and writes nothing.
TEST_F(ValUITest, NoWidgetReadsZeroAndWritesNothing)
{
    // The values come from Make with its defaults, so they look for the frame's first object. No
    // frame is running when they are first evaluated and written.
    std::vector<gcValue*> values = {Make<gcValUIVisible>(),  Make<gcValUIEnabled>(),  Make<gcValUIChecked>(),
                                    Make<gcValUIFocus>(),    Make<gcValUIMouseOver>(), Make<gcValUIPosition>(),
                                    Make<gcValUISize>(),     Make<gcValUIScale>(),    Make<gcValUIRotation>(),
                                    Make<gcValUIOpacity>()};
    for (gcValue* v : values)
    {
        SCOPED_TRACE(v->GetType()->GetClassName());
        EXPECT_EQ(v->Evaluate(), 0.0f);
        // The cast to gcLValue holds only for values that can be written, so the type is checked
        // first.
        if (v->IsA(gcLValue::Type()))
            static_cast<gcLValue*>(v)->Set(1.0f);
        // Here a frame is running and its slot is filled, but with a template. An object that is
        // no widget must read as 0 just as an empty slot does.
        InFrame(tree->DialogTemplate(), [&] { EXPECT_EQ(v->Evaluate(), 0.0f); });
    }
}

// Goes through the position modes in turn. Local position and draw offset can be read and written,
// the world position can only be read, and unknown modes read 0 and write nothing.
TEST_F(ValUITest, PositionModes)
{
    WI* panel = tree->Widget(T::kPanel);
    WI* a = tree->Widget(T::kA);
    auto* p = Named<gcValUIPosition>(T::kA);
    // Both helpers leave the mode they set on the shared value p. A later call has to name its own
    // mode rather than rely on the one before.
    auto at = [&](int mode) {
        p->SetMode(mode);
        return p->Evaluate();
    };
    auto set = [&](int mode, float v) {
        p->SetMode(mode);
        p->Set(v);
    };
    set(gcValUIPosition::kPositionX, 1.0f);
    set(gcValUIPosition::kPositionY, 3.0f);
    set(gcValUIPosition::kPositionZ, 4.0f);
    EXPECT_EQ(a->GetPosition(), mVec3(1.0f, 3.0f, 4.0f));
    EXPECT_EQ(at(gcValUIPosition::kPositionX), 1.0f);
    EXPECT_EQ(at(gcValUIPosition::kPositionY), 3.0f);
    EXPECT_EQ(at(gcValUIPosition::kPositionZ), 4.0f);
    // Moving the parent changes A's world position but not its own. A's y of 3 plus the panel's 5
    // gives the world y of 8 checked below. The value is read before the widget is asked directly,
    // so it can't lean on that call having updated the transform.
    panel->SetPositionY(5.0f);
    const float worldX = at(gcValUIPosition::kWorldX);
    const float worldZ = at(gcValUIPosition::kWorldZ);
    const float worldY = at(gcValUIPosition::kWorldY);
    const mVec3 world = a->GetLocalToWorld().position;
    EXPECT_EQ(worldX, world.x);
    EXPECT_EQ(worldZ, world.z);
    EXPECT_EQ(worldY, world.y);
    EXPECT_FLOAT_EQ(worldY, 8.0f) << "mode 12 is the world y";
    // The list mixes enumerators with plain numbers, and a braced list in a range-for needs a
    // single element type, hence the int{} around each enumerator.
    for (int mode : {int{gcValUIPosition::kWorldX}, int{gcValUIPosition::kWorldZ}, int{gcValUIPosition::kWorldY},
                     int{gcValUIPosition::kUnused}, 13, -1, 1000})
    {
        SCOPED_TRACE(mode);
        // Marks are cleared for each mode, because a dropped write must not even ask for a new
        // transform.
        ClearMarks(a);
        set(mode, 50.0f);
        EXPECT_EQ(a->GetPosition(), mVec3(1.0f, 3.0f, 4.0f));
        EXPECT_EQ(a->GetDrawOffset(), mVec3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(a->GetFlags() & kDirtyMarks, 0u);
        // The world modes are left out of this check because they read real coordinates, such as
        // the world y of 8.
        if (mode == gcValUIPosition::kUnused || mode == 13 || mode == -1 || mode == 1000)
        {
            EXPECT_EQ(at(mode), 0.0f);
        }
    }
    // Draw offsets.
    set(gcValUIPosition::kDrawOffsetX, 6.0f);
    set(gcValUIPosition::kDrawOffsetY, 7.0f);
    set(gcValUIPosition::kDrawOffsetZ, 8.0f);
    EXPECT_EQ(a->GetDrawOffset(), mVec3(6.0f, 7.0f, 8.0f));
    EXPECT_EQ(at(gcValUIPosition::kDrawOffsetY), 7.0f);
    EXPECT_EQ(at(gcValUIPosition::kDrawOffsetZ), 8.0f);
    // Stores when changed: an equal value marks nothing, a new one the
    // transform.
    for (int mode : {gcValUIPosition::kPositionX, gcValUIPosition::kPositionY, gcValUIPosition::kPositionZ,
                     gcValUIPosition::kDrawOffsetX, gcValUIPosition::kDrawOffsetY, gcValUIPosition::kDrawOffsetZ})
    {
        SCOPED_TRACE(mode);
        // The current number is read first and written back unchanged, then written with 1 added.
        // The first write must leave the marks clear and the second must set the transform and
        // state marks but not the size mark.
        const float current = at(mode);
        ClearMarks(a);
        set(mode, current);
        EXPECT_EQ(a->GetFlags() & kDirtyMarks, 0u);
        set(mode, current + 1.0f);
        EXPECT_EQ(a->GetFlags() & kDirtyMarks, kXformMarks);
        EXPECT_EQ(at(mode), current + 1.0f);
    }
}

// Draw order is the widget's index among its parent's children, so writing it moves the widget in
// the child list. Scroll position is kept by the scroll widget alone.
TEST_F(ValUITest, DrawOrderAndScrollPosition)
{
    WI* a = tree->Widget(T::kA);
    auto* order = Named<gcValUIPosition>(T::kA);
    order->SetMode(gcValUIPosition::kDrawOrder);
    EXPECT_EQ(order->Evaluate(), 0.0f);
    // 2.7 is cut to 2. A leaves index 0 and lands behind B and C, which makes B the panel's first
    // child.
    order->Set(2.7f);
    EXPECT_EQ(a->GetDrawOrder(), 2);
    EXPECT_EQ(order->Evaluate(), 2.0f);
    EXPECT_EQ(tree->Widget(T::kPanel)->GetFirstChild(), tree->Widget(T::kB));
    // Cutting toward zero turns -0.9 into 0. Rounding down would give -1, which is what the value
    // reads for a widget with no parent.
    order->Set(-0.9f);
    EXPECT_EQ(order->Evaluate(), 0.0f) << "truncated toward zero";
    // 1e30 is far beyond the range of an int, so it must be limited before it becomes an index.
    // The panel has four children, and the last index is 3.
    order->Set(1e30f);
    EXPECT_EQ(order->Evaluate(), 3.0f) << "past the others: last";
    // The root has no parent.
    order->GetReference().GetWidgetSelector().m_widget = 0x7FFFFFFF;
    // -1 means that there is no order to report, and a write doesn't change that.
    EXPECT_EQ(order->Evaluate(), -1.0f);
    order->Set(1.0f);
    EXPECT_EQ(order->Evaluate(), -1.0f);

    auto* scroll = Named<gcValUIPosition>(T::kScroll);
    scroll->SetMode(gcValUIPosition::kScrollX);
    // Each scroll mode writes one component and keeps the other, so after both writes the position
    // is (3, -2).
    scroll->Set(3.0f);
    scroll->SetMode(gcValUIPosition::kScrollY);
    scroll->Set(-2.0f);
    EXPECT_EQ(tree->Widget(T::kScroll)->GetScrollPos(), mVec2(3.0f, -2.0f));
    EXPECT_EQ(scroll->Evaluate(), -2.0f);
    scroll->SetMode(gcValUIPosition::kScrollX);
    EXPECT_EQ(scroll->Evaluate(), 3.0f);
    // A plain group keeps no scroll position.
    auto* plain = Named<gcValUIPosition>(T::kB);
    plain->SetMode(gcValUIPosition::kScrollX);
    plain->Set(3.0f);
    EXPECT_EQ(plain->Evaluate(), 0.0f);
}

// Width and height can be read and written, the bounds modes can only be read. The reads need an
// up-to-date layout, so the value has it brought up before it looks at the widget.
TEST_F(ValUITest, SizeModesBringTheLayoutUpFirst)
{
    WI* panel = tree->Widget(T::kPanel);
    auto* size = Named<gcValUISize>(T::kPanel);
    auto at = [&](int mode) {
        size->SetMode(mode);
        return size->Evaluate();
    };
    EXPECT_EQ(at(gcValUISize::kWidth), 40.0f);
    EXPECT_EQ(at(gcValUISize::kHeight), 20.0f);
    // The layout has run: the bounds enclose the panel's rectangle.
    EXPECT_EQ(panel->GetFlags() & WI::kFlagDirtySize, 0u);
    const mBox bounds = panel->GetBounds();
    ASSERT_FALSE(bounds.IsEmpty());
    EXPECT_EQ(at(gcValUISize::kBoundsWidth), bounds.max.x - bounds.min.x);
    // The height of the bounds is measured along z, not y, since widgets lie in the x-z plane for
    // layout.
    EXPECT_EQ(at(gcValUISize::kBoundsHeight), bounds.max.z - bounds.min.z);
    EXPECT_GE(at(gcValUISize::kBoundsWidth), 40.0f);

    size->SetMode(gcValUISize::kWidth);
    // Setting one dimension must keep the other: the width goes from 40 to 25 while the height
    // stays at 20.
    size->Set(25.0f);
    EXPECT_EQ(panel->GetLocalSize(), mVec2(25.0f, 20.0f));
    size->SetMode(gcValUISize::kHeight);
    size->Set(5.0f);
    EXPECT_EQ(panel->GetLocalSize(), mVec2(25.0f, 5.0f));
    EXPECT_EQ(at(gcValUISize::kWidth), 25.0f);
    EXPECT_EQ(at(gcValUISize::kBoundsWidth), panel->GetBounds().max.x - panel->GetBounds().min.x)
        << "the new size was laid out before reading";
    // The bounds result from the layout, so writing them has no effect, and neither does writing
    // through the unknown modes 4 and -1.
    for (int mode : {int{gcValUISize::kBoundsWidth}, int{gcValUISize::kBoundsHeight}, 4, -1})
    {
        size->SetMode(mode);
        size->Set(77.0f);
        EXPECT_EQ(panel->GetLocalSize(), mVec2(25.0f, 5.0f));
    }
    EXPECT_EQ(at(4), 0.0f);

    // Bounds that hold nothing read 0 (the layout is up to date, so they
    // stay as set).
    WI* a = tree->Widget(T::kA);
    // An empty box has to be caught before the subtraction, or its inverted limits would come out
    // as a meaningless size.
    mBox box;
    box.SetEmpty();
    a->SetBounds(box);
    auto* empty = Named<gcValUISize>(T::kA);
    for (int mode : {gcValUISize::kBoundsWidth, gcValUISize::kBoundsHeight})
    {
        empty->SetMode(mode);
        EXPECT_EQ(empty->Evaluate(), 0.0f);
    }
    // Inverted on one axis only, the box is not empty: the difference is
    // read as it is.
    a->SetBounds(mBox(mVec3(3.0f, 0.0f, 0.0f), mVec3(1.0f, 2.0f, 5.0f)));
    empty->SetMode(gcValUISize::kBoundsWidth);
    EXPECT_EQ(empty->Evaluate(), -2.0f);
    empty->SetMode(gcValUISize::kBoundsHeight);
    EXPECT_EQ(empty->Evaluate(), 5.0f);
}

// Scale and rotation share one layout of modes: 0 to 2 are the components of the widget's own
// vector, 3 to 5 those of its draw vector. Writing the widget's own vector also marks the size,
// while the draw vector leaves it alone.
TEST_F(ValUITest, ScaleAndRotationComponents)
{
    WI* a = tree->Widget(T::kA);
    auto* scale = Named<gcValUIScale>(T::kA);
    auto* rotation = Named<gcValUIRotation>(T::kA);
    EXPECT_EQ(rotation->GetMode(), 2) << "a new rotation reads the roll";
    a->SetRotationR(30.0f);
    EXPECT_EQ(rotation->Evaluate(), 30.0f);
    struct Case
    {
        gcLValue* value;
        int mode;
        // A pointer to the getter, so that each row can compare the value with the widget's own
        // vector and show that the mode reaches the right component.
        const mVec3& (WI::*read)() const;
        int component;
        uint32_t marks;
    };
    const Case cases[] = {
        {scale, 0, &WI::GetScale, 0, kXformSizeMarks},
        {scale, 1, &WI::GetScale, 1, kXformSizeMarks},
        {scale, 2, &WI::GetScale, 2, kXformSizeMarks},
        {scale, 3, &WI::GetDrawScale, 0, kXformMarks},
        {scale, 4, &WI::GetDrawScale, 1, kXformMarks},
        {scale, 5, &WI::GetDrawScale, 2, kXformMarks},
        {rotation, 0, &WI::GetRotation, 0, kXformSizeMarks},
        {rotation, 1, &WI::GetRotation, 1, kXformSizeMarks},
        {rotation, 2, &WI::GetRotation, 2, kXformSizeMarks},
        {rotation, 3, &WI::GetDrawRotation, 0, kXformMarks},
        {rotation, 4, &WI::GetDrawRotation, 1, kXformMarks},
        {rotation, 5, &WI::GetDrawRotation, 2, kXformMarks},
    };
    // The written number grows by 1 with each row, from 2 up to 13, so a write that lands on
    // another row's component shows up as a wrong number.
    float next = 2.0f;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << (k.value == scale ? "scale " : "rotation ") << k.mode);
        // The mode can't be set through the gcLValue pointer in the row, so the row's pointer is
        // compared to find the typed value to set it on.
        if (k.value == scale)
            scale->SetMode(k.mode);
        else
            rotation->SetMode(k.mode);
        const float before = k.value->Evaluate();
        EXPECT_EQ(before, (a->*k.read)()[k.component]);
        ClearMarks(a);
        k.value->Set(before);
        EXPECT_EQ(a->GetFlags() & kDirtyMarks, 0u) << "the same value marks nothing";
        k.value->Set(next);
        EXPECT_EQ((a->*k.read)()[k.component], next);
        EXPECT_EQ(a->GetFlags() & kDirtyMarks, k.marks);
        EXPECT_EQ(k.value->Evaluate(), next);
        next += 1.0f;
    }
    // One mode just past the last and one below the first. Both values must read 0, and writing
    // must leave no mark.
    for (int mode : {6, -1})
    {
        scale->SetMode(mode);
        rotation->SetMode(mode);
        ClearMarks(a);
        scale->Set(9.0f);
        rotation->Set(9.0f);
        EXPECT_EQ(scale->Evaluate(), 0.0f);
        EXPECT_EQ(rotation->Evaluate(), 0.0f);
        EXPECT_EQ(a->GetFlags() & kDirtyMarks, 0u);
    }
}

// The value is limited to the range 0 to 1 before it is compared with the stored opacity. The
// cases run in order on one widget, so whether a write counts as a change depends on the row
// before it.
TEST_F(ValUITest, OpacityIsClampedAndMarksOnlyAChange)
{
    WI* a = tree->Widget(T::kA);
    auto* opacity = Named<gcValUIOpacity>(T::kA);
    EXPECT_EQ(opacity->Evaluate(), 1.0f);
    const struct
    {
        float set;
        float stored;
    } cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {0.5f, 0.5f}, {kNaN, 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f}, {-0.0f, 0.0f}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.set);
        // Worked out before the write, from the opacity left by the previous row. The first row
        // goes from 1 to 0.25 and is a change. Comparing with the stored number and not the
        // written one is what makes 1.5 count as 1.
        const bool changes = a->GetOpacity() != k.stored;
        ClearMarks(a);
        opacity->Set(k.set);
        EXPECT_EQ(opacity->Evaluate(), k.stored);
        EXPECT_EQ((a->GetFlags() & WI::kFlagDirtyState) != 0, changes);
        ClearMarks(a);
        // For 1.5 the stored opacity is already 1, so comparing before limiting would mark the
        // widget each time. NaN would do the same, as it never equals what is stored.
        opacity->Set(k.set);
        EXPECT_EQ(a->GetFlags() & kDirtyMarks, 0u) << "the same value again marks nothing";
    }
}

// Stored forms.

using Body = std::function<void(ObjectFileWriter&)>;
using W = ObjectFileWriter;

// Builds a writer for the full reference, the form with both selections that version-3 nodes hold.
// The lambda copies its arguments because it runs after this function has returned.
Body WholeReference(uint8_t source, uint8_t hop)
{
    return [=](ObjectFileWriter& w) {
        RefWriter::UIWidget u;
        u.source = source;
        u.relation = hop;
        RefWriter::UIWidgetBlock(w, u);
    };
}
// Writes the widget selection without an instance selection, as version-2 nodes hold it. The
// version given here is that of the selection block, which is separate from the version of the
// node around it.
Body WidgetBlockAlone(uint8_t source, uint8_t hop, uint32_t version = 2)
{
    return [=](ObjectFileWriter& w) {
        ActionWriter::UIWidgetSelection s;
        s.version = version;
        s.source = source;
        s.relation = hop;
        ActionWriter::UIWidgetSelectionBlock(w, s);
    };
}

// A version-2 block holds the widget selection alone: it names its widget
// as a version-3 block whose instance selection holds the defaults does.
TEST_F(ValUITest, OldBlocksNameTheWidgetAsWholeReferencesDo)
{
    // Source 2 with hop 6 means the next sibling of the frame's second object. The third value is
    // given the same hop, but its selection block has version 1, so the hop must not come through.
    auto* v2 = Read<gcValUIVisible>([](W& w) { ValueWriter::UIVisibleNode(w, WidgetBlockAlone(2, 6), 2); });
    auto* v3 = Read<gcValUIVisible>([](W& w) { ValueWriter::UIVisibleNode(w, WholeReference(2, 6), 3); });
    auto* old = Read<gcValUIOpacity>([](W& w) { ValueWriter::UIOpacityNode(w, WidgetBlockAlone(2, 6, 1), 2); });
    ASSERT_TRUE(v2 && v3 && old);
    const gcDesiredUITemplateInstanceHelper defaults;
    for (const gcDesiredUIWidget* r : {&v2->GetReference(), &v3->GetReference()})
    {
        EXPECT_EQ(r->GetInstanceSelector().m_source, defaults.m_source);
        EXPECT_EQ(r->GetInstanceSelector().m_parent, defaults.m_parent);
        EXPECT_EQ(r->GetInstanceSelector().m_explicit.Get(), nullptr);
    }
    EXPECT_EQ(old->GetReference().GetWidgetSelector().m_relation, 0) << "a version-1 selection has no hop";
    gcEventParams params;
    gcEventStackData data;
    // The second object is the start for source 2: A's next sibling is B, and with no hop it is A
    // itself. The first object serves the named form further down, whose default instance source
    // is 1.
    params.m_pObjects[0] = tree->Inner();
    params.m_pObjects[1] = tree->Widget(T::kA);
    InFrame(params, data, [&] {
        EXPECT_EQ(v2->GetReference().Get(WI::Type(), true), tree->Widget(T::kB));
        EXPECT_EQ(v3->GetReference().Get(WI::Type(), true), tree->Widget(T::kB));
        EXPECT_EQ(old->GetReference().Get(WI::Type(), true), tree->Widget(T::kA));
    });
    // Named widgets: the default instance source is the frame's first
    // object, in both forms.
    for (gcValUIVisible* v : {v2, v3})
    {
        gcDesiredUIWidgetHelper& s = v->GetReference().GetWidgetSelector();
        s.m_source = 7;
        s.m_relation = 0;
        s.m_template = cHandle(tree->InnerTemplate());
        s.m_widget = UITemplateBuilder::Sub(T::kLeaf);
    }
    InFrame(params, data, [&] {
        EXPECT_EQ(v2->GetReference().Get(WI::Type(), true), tree->InnerWidget(T::kLeaf));
        EXPECT_EQ(v3->GetReference().Get(WI::Type(), true), tree->InnerWidget(T::kLeaf));
    });
    // Read again as version 2, a value forgets the instance selection a
    // whole reference gave it.
    v3->GetReference().GetInstanceSelector().m_source = 7;
    EXPECT_TRUE(ReadAgain(*v3, [](W& w) { ValueWriter::UIVisibleNode(w, WidgetBlockAlone(3, 0), 2); }));
    EXPECT_EQ(v3->GetReference().GetInstanceSelector().m_source, 1);
    EXPECT_EQ(v3->GetReference().GetWidgetSelector().m_source, 3);
}

// The widget reference of any of the ten values.
const gcDesiredUIWidget* RefOf(cBase* v)
{
    if (auto* x = dynamic_cast<gcValUIVisible*>(v))
        return &x->GetReference();
    if (auto* x = dynamic_cast<gcValUIEnabled*>(v))
        return &x->GetReference();
    if (auto* x = dynamic_cast<gcValUIChecked*>(v))
        return &x->GetReference();
    if (auto* x = dynamic_cast<gcValUIOpacity*>(v))
        return &x->GetReference();
    if (auto* x = dynamic_cast<gcValUIFocus*>(v))
        return &x->GetReference();
    if (auto* x = dynamic_cast<gcValUIMouseOver*>(v))
        return &x->GetReference();
    if (auto* x = dynamic_cast<gcValUIPosition*>(v))
        return &x->GetReference();
    if (auto* x = dynamic_cast<gcValUISize*>(v))
        return &x->GetReference();
    if (auto* x = dynamic_cast<gcValUIScale*>(v))
        return &x->GetReference();
    if (auto* x = dynamic_cast<gcValUIRotation*>(v))
        return &x->GetReference();
    return nullptr;
}
// The mode of the four values that have one (-100 for the others).
int ModeOf(cBase* v)
{
    if (auto* x = dynamic_cast<gcValUIPosition*>(v))
        return x->GetMode();
    if (auto* x = dynamic_cast<gcValUISize*>(v))
        return x->GetMode();
    if (auto* x = dynamic_cast<gcValUIScale*>(v))
        return x->GetMode();
    if (auto* x = dynamic_cast<gcValUIRotation*>(v))
        return x->GetMode();
    return -100;
}

// One row per value class: its type id, a writer that takes the node version, and the versions the
// class reads. The accepted versions must be in ascending order, because the test takes the last
// one plus 1 as a version to be refused.
struct StoredCase
{
    const char* what;
    uint32_t id;
    std::function<void(ObjectFileWriter&, uint32_t version)> write;
    std::vector<uint32_t> accepted;
    int mode = -100;
};

std::vector<StoredCase> StoredCases()
{
    // Version 2 gets the selection alone and other versions the whole reference. Rows whose
    // classes don't have that older form pass a fixed 3, because their own version numbers, such
    // as 1 for scale, say nothing about the form of the reference.
    auto widget = [](uint32_t version) { return version == 2 ? WidgetBlockAlone(4, 5) : WholeReference(4, 5); };
    return {
        {"visible", 0x94, [=](W& w, uint32_t v) { ValueWriter::UIVisibleNode(w, widget(v), v); }, {2, 3}},
        {"enabled", 0x93, [=](W& w, uint32_t v) { ValueWriter::UIEnabledNode(w, widget(v), v); }, {2, 3}},
        {"checked", 0x90, [=](W& w, uint32_t v) { ValueWriter::UICheckedNode(w, widget(v), v); }, {2, 3}},
        {"opacity", 0x95, [=](W& w, uint32_t v) { ValueWriter::UIOpacityNode(w, widget(v), v); }, {2, 3}},
        {"focus", 0x22AFBA7E, [=](W& w, uint32_t v) { ValueWriter::UIFocusNode(w, widget(3), true, v); }, {1}},
        {"mouse over", 0x50C2D799, [=](W& w, uint32_t v) { ValueWriter::UIMouseOverNode(w, widget(3), v); }, {1}},
        {"position", 0x91, [=](W& w, uint32_t v) { ValueWriter::UIPositionNode(w, widget(3), 12, v); }, {3}, 12},
        {"size", 0x92, [=](W& w, uint32_t v) { ValueWriter::UISizeNode(w, widget(3), 3, v); }, {3}, 3},
        {"scale", 0x64CAFE43, [=](W& w, uint32_t v) { ValueWriter::UIScaleNode(w, widget(3), 4, v); }, {1}, 4},
        {"rotation", 0xE180F55C, [=](W& w, uint32_t v) { ValueWriter::UIRotationNode(w, widget(3), 5, v); }, {1}, 5},
    };
}

// Each class reads its accepted versions whole (source 4, hop 5 and its own
// fields), passes over one it does not read with the value unchanged, and
// fails on every cut of its block, leaving nothing behind.
TEST_F(ValUITest, StoredFormsAtEachVersionAndCut)
{
    // Each row is checked in three steps for each accepted version: a full read, a refused version
    // read over the same value, and a read from each shortened copy of the file.
    for (const StoredCase& k : StoredCases())
    {
        SCOPED_TRACE(k.what);
        const cType* type = cType::GetTypeFromId(k.id);
        ASSERT_NE(type, nullptr);
        for (uint32_t version : k.accepted)
        {
            SCOPED_TRACE(version);
            auto* v = Read<gcValue>([&](W& w) { k.write(w, version); });
            ASSERT_NE(v, nullptr);
            ASSERT_EQ(v->GetType(), type);
            const gcDesiredUIWidget* r = RefOf(v);
            EXPECT_EQ(ModeOf(v), k.mode);
            if (auto* f = dynamic_cast<gcValUIFocus*>(v))
            {
                EXPECT_TRUE(f->IsFocusable());
            }
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->GetWidgetSelector().m_source, 4);
            EXPECT_EQ(r->GetWidgetSelector().m_relation, 5);

            // Another version is passed over, the value as it was.
            const uint32_t rejected = k.accepted.back() + 1;
            // The refused node carries eight bytes of filler. If the value read them as its own
            // fields, source 4 and hop 5 would no longer stand.
            EXPECT_FALSE(ReadAgain(*v, [&](W& w) {
                ValueWriter::Node(w, k.id, rejected, v->IsA(gcLValue::Type()),
                                  [](W& out) { out.U32(0x01020304).U32(0x05060708); });
            }));
            EXPECT_EQ(r->GetWidgetSelector().m_source, 4);
            EXPECT_EQ(r->GetWidgetSelector().m_relation, 5);

            // Cut anywhere in its class block: false, nothing read, nothing
            // kept.
            W whole;
            // The size is taken before the node is written, so the cuts begin four bytes past
            // whatever a new writer already holds and go up to one byte short of the whole.
            const size_t start = whole.Size() + 4;
            k.write(whole, version);
            const std::vector<uint8_t> bytes = whole.Bytes();
            // The count is taken while v is alive, so it is the level that memory must return to
            // after each shortened read.
            const size_t empty = Allocated();
            for (size_t cut = start; cut < bytes.size(); ++cut)
            {
                SCOPED_TRACE(cut);
                auto file = Open(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
                ReadMarker(*file);
                // A new object for each cut, so its selectors start at the defaults of source 1
                // and hop 0. The file holds 4 and 5, so a read that stored part of its data before
                // failing would show.
                cBase* fresh = type->New(&pool, nullptr);
                EXPECT_FALSE(fresh->Read(*file, &pool));
                ASSERT_NE(RefOf(fresh), nullptr);
                EXPECT_EQ(RefOf(fresh)->GetWidgetSelector().m_source, 1) << "nothing was read";
                EXPECT_EQ(RefOf(fresh)->GetWidgetSelector().m_relation, 0);
                // Deleted at once instead of being added to the nodes list, because the allocation
                // count is compared after each cut.
                delete fresh;
                ASSERT_EQ(Allocated(), empty);
            }
        }
    }
}

// Copies carry the reference part by part and the value's own fields.
TEST_F(ValUITest, CopiesCarryTheReferenceAndFields)
{
    auto* focus = Named<gcValUIFocus>(T::kA);
    focus->SetFocusable(true);
    // Set away from its default, so the check on the copy can tell a copied field from a freshly
    // constructed one.
    focus->GetReference().GetInstanceSelector().m_parent = 1;
    auto* copy = static_cast<gcValUIFocus*>(focus->Copy(&pool, nullptr));
    nodes.push_back(copy);
    EXPECT_TRUE(copy->IsFocusable());
    EXPECT_EQ(copy->GetReference().GetWidgetSelector().m_source, 7);
    EXPECT_EQ(copy->GetReference().GetWidgetSelector().m_widget, UITemplateBuilder::Sub(T::kA));
    // The handle is copied, not the instance behind it: both values refer to the same dialog.
    EXPECT_EQ(copy->GetReference().GetInstanceSelector().m_explicit.Get(), dialog);
    EXPECT_EQ(copy->GetReference().GetInstanceSelector().m_parent, 1);
    auto* position = Named<gcValUIPosition>(T::kB);
    position->SetMode(gcValUIPosition::kWorldY);
    auto* positionCopy = static_cast<gcValUIPosition*>(position->Copy(&pool, nullptr));
    nodes.push_back(positionCopy);
    EXPECT_EQ(positionCopy->GetMode(), gcValUIPosition::kWorldY);
    // The walk reports the value, then its reference (and the named
    // template).
    std::vector<cBase*> visited;
    // The callback captures nothing, so the list it fills is passed through the user pointer and
    // cast back inside.
    positionCopy->VisitReferences(0, nullptr,
                                  [](cBase*, cBase* seen, void* user) {
                                      static_cast<std::vector<cBase*>*>(user)->push_back(seen);
                                  },
                                  &visited, 0);
    ASSERT_FALSE(visited.empty());
    EXPECT_EQ(visited[0], positionCopy);
    // The place of the reference in the walk is left open, only its presence is required. The
    // value itself must come first.
    EXPECT_NE(std::find(visited.begin(), visited.end(), &positionCopy->GetReference()), visited.end());
}
} // namespace

} // namespace gcValUITestNs
