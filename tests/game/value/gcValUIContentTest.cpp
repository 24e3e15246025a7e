// The UI values of template instances (variables, dialog facts, timers,
// time-since counters) and of widget contents (text boxes, list boxes, the
// properties of embedded templates), with their stored forms.
#include "core/cEnumeration.h"
#include "game/entity/gcPlayer.h"
#include "game/ref/gcStringTable.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcGenericSubscriber.h"
#include "game/ui/gcListItem.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIListBox.h"
#include "game/ui/gcUIListBoxInstance.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/ui/gcUITextBoxInstance.h"
#include "game/value/gcValNumber.h"
#include "game/value/gcValUIListBoxInfo.h"
#include "game/value/gcValUIProperty.h"
#include "game/value/gcValUITextInfo.h"
#include "game/value/gcValUITimeSince.h"
#include "game/value/gcValUITimer.h"
#include "game/value/gcValUIVar.h"
#include "math/mOCS.h"
#include "tests/game/value/ValueFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/TestUI.h"
#include "tests/support/UIWidgetTree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace gcValUIContentTestNs
{
namespace
{
using T = UIWidgetTree;
using WI = gcUIWidgetInstance;
using TB = gcUITextBoxInstance;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class ValUIContentTest : public ValueFixture
{
protected:
    void SetUp() override
    {
        ValueFixture::SetUp();
        game = std::make_unique<TestUIGame>();
        tree = std::make_unique<UIWidgetTree>(5);
        dialog = tree->Open();
    }
    void TearDown() override
    {
        for (cBase* node : nodes)
            delete node;
        nodes.clear();
        if (ui)
            ui->CloseAllDialogs(true);
        ui.reset();
        gcUI::FreeAllDestroyed();
        tree.reset();
        game.reset();
        ValueFixture::TearDown();
    }

    template <class V>
    V* New()
    {
        V* v = static_cast<V*>(V::New(&pool, nullptr));
        nodes.push_back(v);
        return v;
    }
    // A value on the given template instance (source 7, explicit).
    template <class V>
    V* On(gcUITemplateInstance* instance)
    {
        V* v = New<V>();
        v->GetReference().GetSelector().m_source = 7;
        v->GetReference().GetSelector().m_explicit = cHandle(instance);
        return v;
    }
    // A value naming widget i of the dialog.
    template <class V>
    V* Named(int i)
    {
        V* v = New<V>();
        gcDesiredUIWidget& r = v->GetReference();
        r.GetWidgetSelector().m_source = 7;
        r.GetWidgetSelector().m_template = cHandle(tree->DialogTemplate());
        r.GetWidgetSelector().m_widget = UITemplateBuilder::Sub(i);
        r.GetInstanceSelector().m_source = 7;
        r.GetInstanceSelector().m_explicit = cHandle(dialog);
        return v;
    }
    // The name operand of v set to the explicit value.
    static void Name(gcDesiredEnumerationEntry& entry, const cEnumerationValue& value)
    {
        entry.GetSelector().m_source = gcDesiredEnumerationEntryHelper::kExplicit;
        entry.GetSelector().m_value = value;
    }
    // A literal number as an operand.
    void Literal(gcDesiredValue& operand, float value)
    {
        operand.SetValue(cPoolNew<gcValNumber>(&pool, static_cast<cBase*>(nullptr), value));
    }
    gcUIDialogInstance* OpenInUI()
    {
        if (!ui)
            ui = std::make_unique<gcUI>();
        gcUIDialogInstance* opened = ui->OpenDialog(tree->DialogTemplate());
        EXPECT_NE(opened, nullptr);
        return opened;
    }
    template <class F>
    void InFrame(cBase* first, F f)
    {
        gcEventParams params;
        gcEventStackData data;
        params.m_pObjects[0] = first;
        gcEvent event;
        gcEvent::gcStack frame(&event, params, data);
        ASSERT_TRUE(frame.IsPushed());
        f();
    }
    static void ClearMarks(WI* w)
    {
        w->SetWidgetFlag(static_cast<int>(WI::kFlagDirtyXform | WI::kFlagDirtySize | WI::kFlagDirtyState), false);
    }
    static bool SizeMarked(const WI* w) { return (w->GetFlags() & WI::kFlagDirtySize) != 0; }
    // The bytes the values' pool holds now.
    size_t Used() { return pool.GetAllocator()->GetUsedSize(); }

    std::unique_ptr<TestUIGame> game;
    std::unique_ptr<UIWidgetTree> tree;
    std::unique_ptr<gcUI> ui;
    gcUIDialogInstance* dialog = nullptr;
    std::vector<cBase*> nodes;
};

// ---- Template instances ----

// Timers count in ticks of 1/600 s: a positive time is at least one tick,
// and the instance's update counts them down.
TEST_F(ValUIContentTest, TimersAndCountersInSeconds)
{
    auto* timer = On<gcValUITimer>(dialog);
    auto* since = On<gcValUITimeSince>(dialog);
    Name(timer->GetNameEntry(), tree->Timers()->Get(1));
    Name(since->GetNameEntry(), tree->Since()->Get(1));

    timer->Set(0.001f);
    EXPECT_EQ(dialog->GetTimer(tree->Timers()->Get(1)), cTimeValue(1)) << "a positive time never lands as stopped";
    since->Set(0.001f);
    EXPECT_EQ(dialog->GetTimeSince(tree->Since()->Get(1)), cTimeValue(0));

    timer->Set(2.5f);
    EXPECT_EQ(dialog->GetTimer(tree->Timers()->Get(1)), cTimeValue(1500));
    EXPECT_EQ(timer->Evaluate(), 2.5f);
    dialog->UpdateAppearance(20, gcEventStackData());
    EXPECT_EQ(timer->Evaluate(), 2.4666667f);
    EXPECT_EQ(since->Evaluate(), cTimeValue(20).GetSeconds()) << "counters advance";

    // Zero and negative times stop the timer; the counter takes them.
    timer->Set(-1.0f);
    EXPECT_EQ(dialog->GetTimer(tree->Timers()->Get(1)), cTimeValue(-600));
    since->Set(-0.5f);
    EXPECT_EQ(since->Evaluate(), -0.5f);
    // A huge or NaN time saturates (NaN: the most negative tick count).
    timer->Set(1e30f);
    EXPECT_EQ(static_cast<int>(dialog->GetTimer(tree->Timers()->Get(1))), INT32_MAX);
    timer->Set(kNaN);
    EXPECT_EQ(static_cast<int>(dialog->GetTimer(tree->Timers()->Get(1))), INT32_MIN);

    // Entries the template does not declare read 0 and are not written:
    // another enumeration's entry, and an empty name.
    const cTimeValue since0 = dialog->GetTimeSince(tree->Since()->Get(0));
    for (const cEnumerationValue& other : {tree->Vars()->Get(0), cEnumerationValue()})
    {
        Name(timer->GetNameEntry(), other);
        Name(since->GetNameEntry(), other);
        timer->Set(3.0f);
        since->Set(3.0f);
        EXPECT_EQ(timer->Evaluate(), 0.0f);
        EXPECT_EQ(since->Evaluate(), 0.0f);
    }
    EXPECT_EQ(dialog->GetTimer(tree->Timers()->Get(0)), cTimeValue(0));
    EXPECT_EQ(dialog->GetTimeSince(tree->Since()->Get(0)), since0);

    // No instance: 0.0 and nothing.
    auto* none = New<gcValUITimer>();
    Name(none->GetNameEntry(), tree->Timers()->Get(0));
    none->Set(1.0f);
    EXPECT_EQ(none->Evaluate(), 0.0f);
    EXPECT_EQ(dialog->GetTimer(tree->Timers()->Get(0)), cTimeValue(0));
}

// The instance is found from the running frame as widget values find it: a
// widget stands for its instance, a hosted instance for itself.
TEST_F(ValUIContentTest, TheInstanceComesFromTheFrame)
{
    auto* timer = New<gcValUITimer>();
    Name(timer->GetNameEntry(), tree->Timers()->Get(0));
    tree->Inner()->SetTimer(tree->Timers()->Get(0), 60);
    dialog->SetTimer(tree->Timers()->Get(0), 120);
    InFrame(tree->InnerWidget(T::kLeaf), [&] { EXPECT_EQ(timer->Evaluate(), 0.1f); });
    InFrame(tree->Widget(T::kA), [&] { EXPECT_EQ(timer->Evaluate(), 0.2f); });
    InFrame(tree->Inner(), [&] { EXPECT_EQ(timer->Evaluate(), 0.1f); });
    // Hop 1 from the hosted instance: the instance holding its host.
    timer->GetReference().GetSelector().m_parent = 1;
    InFrame(tree->Inner(), [&] { EXPECT_EQ(timer->Evaluate(), 0.2f); });
    EXPECT_EQ(timer->Evaluate(), 0.0f) << "no frame";
}

// Mode 0 reads and stores the instance's own variables; the store happens
// only for a declared variable.
TEST_F(ValUIContentTest, VariablesOfTheInstance)
{
    auto* var = On<gcValUIVar>(dialog);
    Name(var->GetNameEntry(), tree->Vars()->Get(2));
    EXPECT_EQ(var->Evaluate(), 3.5f) << "the template's initial value";
    var->Set(-4.0f);
    EXPECT_EQ(dialog->GetVariables()[0][2], -4.0f);
    EXPECT_EQ(var->Evaluate(), -4.0f);
    // The hosted instance has its own.
    auto* inner = New<gcValUIVar>();
    Name(inner->GetNameEntry(), tree->Vars()->Get(2));
    InFrame(tree->Inner(), [&] { EXPECT_EQ(inner->Evaluate(), 3.5f); });
    // Undeclared: an entry of another enumeration, none, or one moved past
    // the end by the index operand.
    Name(var->GetNameEntry(), tree->Timers()->Get(0));
    var->Set(9.0f);
    EXPECT_EQ(var->Evaluate(), 0.0f);
    Name(var->GetNameEntry(), cEnumerationValue());
    EXPECT_EQ(var->Evaluate(), 0.0f);
    Name(var->GetNameEntry(), tree->Vars()->Get(2));
    Literal(var->GetNameEntry().GetOffset(), 1.0f);
    var->Set(9.0f);
    EXPECT_EQ(var->Evaluate(), 0.0f);
    EXPECT_EQ(dialog->GetVariables()[0][0], 1.5f);
    EXPECT_EQ(dialog->GetVariables()[0][1], 2.5f);
    EXPECT_EQ(dialog->GetVariables()[0][2], -4.0f);
}

// The dialog facts of modes 1-5 on a dialog open in an interface.
TEST_F(ValUIContentTest, DialogTimesFocusAndFirstUpdate)
{
    gcUIDialogInstance* open = OpenInUI();
    ASSERT_NE(open, nullptr);
    auto* var = On<gcValUIVar>(open);
    var->SetMode(gcValUIVar::kUpdated);
    EXPECT_EQ(var->Evaluate(), 0.0f) << "not updated yet";
    var->SetMode(gcValUIVar::kFocused);
    EXPECT_EQ(var->Evaluate(), 1.0f) << "the opened dialog has the focus";

    ui->Update(20, mOCS::Identity(), false);
    ui->Update(20, mOCS::Identity(), false);
    var->SetMode(gcValUIVar::kUpdated);
    EXPECT_EQ(var->Evaluate(), 1.0f);
    var->SetMode(gcValUIVar::kTimeOpen);
    EXPECT_EQ(var->Evaluate(), open->GetTimeOpen().GetSeconds());
    EXPECT_GT(static_cast<int>(open->GetTimeOpen()), 0);
    var->SetMode(gcValUIVar::kTimeActive);
    EXPECT_EQ(var->Evaluate(), open->GetTimeActive().GetSeconds());
    EXPECT_GT(static_cast<int>(open->GetTimeActive()), 0);
    for (int mode : {1, 2, 5, 6, -1})
    {
        SCOPED_TRACE(mode);
        var->SetMode(mode);
        const float before = var->Evaluate();
        var->Set(123.0f);
        EXPECT_EQ(var->Evaluate(), before) << "read only";
    }

    // Focus: 0 gives it up, anything else (NaN too) takes it.
    var->SetMode(gcValUIVar::kFocused);
    var->Set(0.0f);
    EXPECT_EQ(ui->GetFocusedDialog(), nullptr);
    EXPECT_EQ(var->Evaluate(), 0.0f);
    var->Set(kNaN);
    EXPECT_EQ(ui->GetFocusedDialog(), open);

    // 0 on a dialog without the focus leaves the focus where it is.
    gcUIDialogInstance* second = OpenInUI();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(ui->GetFocusedDialog(), second);
    EXPECT_EQ(var->Evaluate(), 0.0f);
    var->Set(0.0f);
    EXPECT_EQ(ui->GetFocusedDialog(), second);
    EXPECT_EQ(var->Evaluate(), 0.0f);
}

// Only -1 means any controller: every negative id is stored as -1, and ids
// of 4 and above are ignored.
TEST_F(ValUIContentTest, ControllerIdIsClampedToAnyController)
{
    auto* var = On<gcValUIVar>(dialog);
    var->SetMode(gcValUIVar::kControllerId);
    EXPECT_EQ(var->Evaluate(), -1.0f) << "a new dialog listens to any controller";
    const struct
    {
        float set;
        int stored;
    } cases[] = {
        {2.9f, 2}, {7.0f, 2}, {4.0f, 2}, {3.99f, 3}, {0.0f, 0}, {-1.0f, -1}, {-0.5f, 0},
        {-5.0f, -1}, {-2.0f, -1}, {-1e30f, -1}, {kNaN, -1}, {1e30f, -1},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.set);
        var->Set(k.set);
        EXPECT_EQ(dialog->GetStoredControllerId(), k.stored);
        EXPECT_EQ(var->Evaluate(), static_cast<float>(k.stored));
    }
    // -1 follows the default controller.
    var->Set(-1.0f);
    const int saved = gcPlayer::s_nLocalControllerId[0];
    gcPlayer::s_nLocalControllerId[0] = 2;
    EXPECT_EQ(dialog->GetControllerId(), 2);
    gcPlayer::s_nLocalControllerId[0] = saved;
}

// An instance shown inside a dialog (by the dialog's template widget) reads
// and sets the facts of the dialog that holds it, and keeps its own
// variables.
TEST_F(ValUIContentTest, AnEmbeddedInstanceHasTheFactsOfTheDialogHoldingIt)
{
    gcUIDialogInstance* open = OpenInUI();
    ASSERT_NE(open, nullptr);
    auto* host = static_cast<gcUITemplateWidgetInstance*>(open->GetWidget(UITemplateBuilder::Sub(T::kHost)));
    ASSERT_NE(host, nullptr);
    gcUITemplateInstance* embedded = host->GetEmbeddedInstance();
    ASSERT_NE(embedded, nullptr);
    ASSERT_EQ(embedded->GetDialog(), open);
    ui->Update(20, mOCS::Identity(), false);
    ui->Update(20, mOCS::Identity(), false);
    ASSERT_GT(static_cast<int>(open->GetTimeOpen()), 0);
    ASSERT_GT(static_cast<int>(open->GetTimeActive()), 0);

    // The value takes the instance from the frame, as a script of the
    // embedded instance does.
    auto* var = New<gcValUIVar>();
    Name(var->GetNameEntry(), tree->Vars()->Get(1));
    const struct
    {
        int mode;
        float read;
    } reads[] = {
        {gcValUIVar::kVariable, 2.5f},
        {gcValUIVar::kTimeOpen, open->GetTimeOpen().GetSeconds()},
        {gcValUIVar::kFocused, 1.0f},
        {gcValUIVar::kControllerId, -1.0f},
        {gcValUIVar::kTimeActive, open->GetTimeActive().GetSeconds()},
    };
    InFrame(embedded, [&] {
        for (const auto& r : reads)
        {
            SCOPED_TRACE(r.mode);
            var->SetMode(r.mode);
            EXPECT_EQ(var->Evaluate(), r.read);
        }
        var->SetMode(gcValUIVar::kControllerId);
        var->Set(2.0f);
        EXPECT_EQ(open->GetStoredControllerId(), 2);
        var->SetMode(gcValUIVar::kFocused);
        var->Set(0.0f);
        EXPECT_EQ(ui->GetFocusedDialog(), nullptr);
        var->Set(1.0f);
        EXPECT_EQ(ui->GetFocusedDialog(), open);
    });
}

// An instance outside any dialog still has its variables, but no dialog
// facts; no instance at all reads nothing.
TEST_F(ValUIContentTest, AnInstanceInNoDialogHasNoDialogFacts)
{
    gcUITemplateInstance* alone = cPoolNew<gcUITemplateInstance>(tree->Pool(), static_cast<cBase*>(nullptr));
    alone->SetTemplate(tree->InnerTemplate());
    alone->Reset(tree->Pool(), true);
    auto* var = New<gcValUIVar>();
    Name(var->GetNameEntry(), tree->Vars()->Get(1));
    InFrame(alone, [&] {
        EXPECT_EQ(var->Evaluate(), 2.5f);
        for (int mode : {1, 3, 4, 5})
        {
            SCOPED_TRACE(mode);
            var->SetMode(mode);
            EXPECT_EQ(var->Evaluate(), 0.0f);
            var->Set(1.0f);
        }
        var->SetMode(gcValUIVar::kUpdated);
        EXPECT_EQ(var->Evaluate(), 0.0f) << "mode 2 needs no dialog";
        alone->SetTemplateFlag(gcUITemplateInstance::kFlagNeedsInitialUpdate, false);
        EXPECT_EQ(var->Evaluate(), 1.0f);
    });
    delete alone;
    // Nothing in the frame.
    for (int mode = 0; mode < 6; ++mode)
    {
        var->SetMode(mode);
        EXPECT_EQ(var->Evaluate(), 0.0f);
        var->Set(1.0f);
    }
}

// ---- Text boxes ----

TEST_F(ValUIContentTest, TextLengthSizesAndPassword)
{
    TB* box = tree->Text();
    ASSERT_NE(box, nullptr);
    auto* info = Named<gcValUITextInfo>(T::kText);
    info->SetMode(gcValUITextInfo::kLength);
    EXPECT_EQ(info->Evaluate(), 11.0f) << "\"Hello world\" from the string table";
    // The table's text in another language: the entry's text now.
    tree->Strings()->Set(0, u"Hallo");
    EXPECT_EQ(info->Evaluate(), 5.0f);
    // Without a literal buffer a literal text is refused: still the entry.
    EXPECT_FALSE(box->HasLiteralText());
    box->SetText(u"no", -1);
    EXPECT_EQ(info->Evaluate(), 5.0f);

    // Sizes: a new value is stored and marks the size; the same value marks
    // nothing.
    const struct
    {
        int32_t mode;
        std::function<float()> stored;
    } sizes[] = {
        {gcValUITextInfo::kWidth, [&] { return box->GetUpdateState().m_localSize.x; }},
        {gcValUITextInfo::kHeight, [&] { return box->GetUpdateState().m_localSize.y; }},
        {gcValUITextInfo::kFitWidth, [&] { return box->GetUpdateState().m_maxSize.x; }},
        {gcValUITextInfo::kFitHeight, [&] { return box->GetUpdateState().m_maxSize.y; }},
    };
    for (const auto& k : sizes)
    {
        SCOPED_TRACE(k.mode);
        info->SetMode(k.mode);
        EXPECT_EQ(info->Evaluate(), k.stored());
        ClearMarks(box);
        info->Set(k.stored());
        EXPECT_FALSE(SizeMarked(box));
        info->Set(17.0f + static_cast<float>(k.mode));
        EXPECT_TRUE(SizeMarked(box));
        EXPECT_EQ(k.stored(), 17.0f + static_cast<float>(k.mode));
        EXPECT_EQ(info->Evaluate(), k.stored());
    }
    EXPECT_EQ(box->GetUpdateState().m_localSize, mVec2(18.0f, 19.0f));
    EXPECT_EQ(box->GetUpdateState().m_maxSize, mVec2(20.0f, 21.0f));

    // Password: set to 1 when already set marks nothing.
    info->SetMode(gcValUITextInfo::kPassword);
    EXPECT_EQ(info->Evaluate(), 0.0f);
    ClearMarks(box);
    info->Set(kNaN);
    EXPECT_TRUE(SizeMarked(box));
    EXPECT_EQ(info->Evaluate(), 1.0f);
    ClearMarks(box);
    info->Set(1.0f);
    EXPECT_FALSE(SizeMarked(box));
    EXPECT_EQ(info->Evaluate(), 1.0f);
    info->Set(-0.0f);
    EXPECT_TRUE(SizeMarked(box));
    EXPECT_EQ(info->Evaluate(), 0.0f);

    // Other modes: nothing.
    for (int mode : {7, -1})
    {
        info->SetMode(mode);
        ClearMarks(box);
        info->Set(5.0f);
        EXPECT_EQ(info->Evaluate(), 0.0f);
        EXPECT_FALSE(SizeMarked(box));
    }
}

// Number parameters: the index truncated toward zero, out of range read 0
// and ignored.
TEST_F(ValUIContentTest, TextNumberParameters)
{
    TB* box = tree->Text();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetUpdateState().m_numberParams.GetSize(), T::kTextParams);
    for (int i = 0; i < T::kTextParams; ++i)
        box->SetTextParam(i, 10.0f + static_cast<float>(i));
    auto* info = Named<gcValUITextInfo>(T::kText);
    EXPECT_EQ(info->GetMode(), gcValUITextInfo::kNumberParam) << "the default mode";
    EXPECT_EQ(info->Evaluate(), 10.0f) << "an empty index is 0";
    const struct
    {
        float index;
        int param; // -1: none
    } cases[] = {
        {2.9f, 2}, {-0.5f, 0}, {1.0f, 1}, {3.0f, 3}, {4.0f, -1}, {-1.0f, -1}, {kNaN, -1}, {1e30f, -1},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.index);
        Literal(info->GetIndex(), k.index);
        EXPECT_EQ(info->Evaluate(), k.param >= 0 ? 10.0f + static_cast<float>(k.param) : 0.0f);
        ClearMarks(box);
        info->Set(50.0f);
        if (k.param >= 0)
        {
            EXPECT_EQ(box->GetUpdateState().m_numberParams[k.param], 50.0f);
            EXPECT_TRUE(SizeMarked(box));
            box->SetTextParam(k.param, 10.0f + static_cast<float>(k.param));
        }
        else
        {
            EXPECT_FALSE(SizeMarked(box));
        }
    }
    for (int i = 0; i < T::kTextParams; ++i)
        EXPECT_EQ(box->GetUpdateState().m_numberParams[i], 10.0f + static_cast<float>(i));
}

// ---- List boxes ----

TEST_F(ValUIContentTest, ListBoxItemsAreFloatWords)
{
    gcUIListBoxInstance* list = tree->List();
    ASSERT_NE(list, nullptr);
    cListSubscriber* source = list->GetSource();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->IsA(gcGenericSubscriber::Type()));
    source->Attach();
    for (float item : {0.5f, 2.0f, 2.0f})
        source->OnAdded(gcListItem::FromFloat(item));
    source->Select(2);
    auto* info = Named<gcValUIListBoxInfo>(T::kList);
    EXPECT_EQ(info->GetMode(), gcValUIListBoxInfo::kSelected) << "the default mode";
    const struct
    {
        int32_t mode;
        float operand;
        float expected;
    } cases[] = {
        {0, 0.0f, 3.0f},
        {1, 0.0f, 2.0f},
        {2, 0.0f, static_cast<float>(source->GetFirstVisible())},
        {3, 0.0f, 4.0f},
        {4, 1.0f, 2.0f},
        {4, 0.9f, 0.5f},
        {4, -1.0f, 0.0f},
        {4, 3.0f, 0.0f},
        {4, kNaN, 0.0f},
        {5, 2.0f, 1.0f},
        {5, 0.5f, 0.0f},
        {5, 7.0f, -1.0f},
        {5, -0.0f, -1.0f},
        {5, kNaN, -1.0f},
        {6, 0.0f, 0.0f},
        {-1, 0.0f, 0.0f},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " operand " << k.operand);
        info->SetMode(k.mode);
        Literal(info->GetOperand(), k.operand);
        EXPECT_EQ(info->Evaluate(), k.expected);
    }
    // Nothing selected reads -1; a list box without a source reads 0 in
    // every mode, also mode 1.
    source->Detach();
    info->SetMode(gcValUIListBoxInfo::kSelected);
    EXPECT_EQ(info->Evaluate(), -1.0f);
    // The item word: a float's 32 bits in the low half, both ways.
    EXPECT_EQ(gcListItem::Bits(gcListItem::FromFloat(2.0f)), 0x40000000u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gcListItem::FromFloat(-2.0f)), uintptr_t{0xC0000000u});
}

TEST_F(ValUIContentTest, NoListSourceOrNoListBoxReadsZero)
{
    gcUIListBoxInstance* list = tree->List();
    ASSERT_NE(list, nullptr);
    // The template's list box without a source prototype gives its instance
    // none.
    static_cast<gcUIListBox*>(tree->Node(T::kList))->m_source.Set(nullptr);
    list->Reset(tree->Pool(), true);
    auto* info = Named<gcValUIListBoxInfo>(T::kList);
    Literal(info->GetOperand(), 0.0f);
    auto* plain = Named<gcValUIListBoxInfo>(T::kPanel);
    for (int mode = -1; mode < 7; ++mode)
    {
        SCOPED_TRACE(mode);
        info->SetMode(mode);
        plain->SetMode(mode);
        EXPECT_EQ(info->Evaluate(), 0.0f);
        EXPECT_EQ(plain->Evaluate(), 0.0f);
    }
}

// ---- Properties ----

TEST_F(ValUIContentTest, PropertiesOfTheHostedTemplate)
{
    auto* property = Named<gcValUIProperty>(T::kHost);
    Name(property->GetNameEntry(), tree->Props()->Get(0));
    EXPECT_EQ(property->Evaluate(), 2.5f) << "the hosted instance's variable 1";
    property->Set(6.0f);
    EXPECT_EQ(tree->Inner()->GetVariables()[0][1], 6.0f);
    EXPECT_EQ(property->Evaluate(), 6.0f);
    EXPECT_EQ(dialog->GetVariables()[0][1], 2.5f) << "the dialog's own variable stays";

    // A name without a property, a plain widget, no widget, a host without
    // an instance: 0.0 and nothing.
    auto* missing = Named<gcValUIProperty>(T::kHost);
    Name(missing->GetNameEntry(), tree->Props()->Get(1));
    auto* plain = Named<gcValUIProperty>(T::kPanel);
    Name(plain->GetNameEntry(), tree->Props()->Get(0));
    auto* none = New<gcValUIProperty>();
    Name(none->GetNameEntry(), tree->Props()->Get(0));
    for (gcValUIProperty* v : {missing, plain, none})
    {
        EXPECT_EQ(v->Evaluate(), 0.0f);
        v->Set(9.0f);
    }
    EXPECT_EQ(tree->Inner()->GetVariables()[0][1], 6.0f);
    delete tree->Host()->ReleaseEmbeddedInstance();
    EXPECT_EQ(property->Evaluate(), 0.0f);
    property->Set(9.0f);
}

// ---- Stored forms ----

using Body = std::function<void(ObjectFileWriter&)>;

Body Instance(uint8_t source, uint8_t parent)
{
    return [=](ObjectFileWriter& w) {
        RefWriter::UIInstance i;
        i.source = source;
        i.parent = parent;
        RefWriter::UIInstanceBlock(w, i);
    };
}
Body Widget(uint8_t source, uint8_t hop)
{
    return [=](ObjectFileWriter& w) {
        RefWriter::UIWidget u;
        u.source = source;
        u.relation = hop;
        RefWriter::UIWidgetBlock(w, u);
    };
}
Body OldWidget(uint8_t source, uint8_t hop)
{
    return [=](ObjectFileWriter& w) {
        ActionWriter::UIWidgetSelection s;
        s.version = 2;
        s.source = source;
        s.relation = hop;
        ActionWriter::UIWidgetSelectionBlock(w, s);
    };
}
// An enumeration entry naming entry index of the enumeration by position
// (source 2: the stack data's enumeration parameter, position first).
Body Entry(uint8_t source, uint8_t position)
{
    return [=](ObjectFileWriter& w) {
        RefWriter::Entry e;
        e.source = source;
        e.position = position;
        RefWriter::EntryBlock(w, e);
    };
}
Body Number(float v)
{
    return [v](ObjectFileWriter& w) { ValueWriter::NumberNode(w, v); };
}

// The fields every stored case checks after a read.
struct Fields
{
    int source = 0; // the reference's source (instance or widget selection)
    int hop = 0;    // its parent value or widget hop
    int mode = -100;
    int nameSource = -1;
    float operand = -100.0f; // the value holder's value (0 when empty)
    bool hasOperand = false;
};

Fields FieldsOf(cBase* v)
{
    Fields f;
    auto instance = [&](const gcDesiredUITemplateInstance& r) {
        f.source = r.GetSelector().m_source;
        f.hop = r.GetSelector().m_parent;
    };
    auto widget = [&](const gcDesiredUIWidget& r) {
        f.source = r.GetWidgetSelector().m_source;
        f.hop = r.GetWidgetSelector().m_relation;
    };
    auto operand = [&](const gcDesiredValue& d) {
        f.hasOperand = d.GetValue() != nullptr;
        f.operand = d.Evaluate();
    };
    if (auto* x = dynamic_cast<gcValUIVar*>(v))
    {
        instance(x->GetReference());
        f.mode = x->GetMode();
        f.nameSource = x->GetNameEntry().GetSelector().m_source;
    }
    else if (auto* x = dynamic_cast<gcValUITimer*>(v))
    {
        instance(x->GetReference());
        f.nameSource = x->GetNameEntry().GetSelector().m_source;
    }
    else if (auto* x = dynamic_cast<gcValUITimeSince*>(v))
    {
        instance(x->GetReference());
        f.nameSource = x->GetNameEntry().GetSelector().m_source;
    }
    else if (auto* x = dynamic_cast<gcValUITextInfo*>(v))
    {
        widget(x->GetReference());
        f.mode = x->GetMode();
        operand(x->GetIndex());
    }
    else if (auto* x = dynamic_cast<gcValUIListBoxInfo*>(v))
    {
        widget(x->GetReference());
        f.mode = x->GetMode();
        operand(x->GetOperand());
    }
    else if (auto* x = dynamic_cast<gcValUIProperty*>(v))
    {
        widget(x->GetReference());
        f.nameSource = x->GetNameEntry().GetSelector().m_source;
    }
    return f;
}

struct StoredCase
{
    const char* what;
    uint32_t id;
    std::vector<uint32_t> rejected;
    Body write;
    Fields expected;
};

std::vector<StoredCase> StoredCases()
{
    return {
        {"var", 0x98, {2, 4}, [](ObjectFileWriter& w) { ValueWriter::UIVarNode(w, Instance(4, 1), 5, Entry(2, 1)); },
         {4, 1, 5, 2}},
        {"timer", 0xE9C06558, {1, 3}, [](ObjectFileWriter& w) { ValueWriter::UITimerNode(w, Instance(5, 1), Entry(3, 1)); },
         {5, 1, -100, 3}},
        {"time since", 0x46AA2537, {0, 2},
         [](ObjectFileWriter& w) { ValueWriter::UITimeSinceNode(w, Instance(6, 1), Entry(2, 2)); }, {6, 1, -100, 2}},
        {"text info v4", 0x97, {1, 5},
         [](ObjectFileWriter& w) { ValueWriter::UITextInfoNode(w, Widget(4, 5), 3, Number(2.0f), 4); },
         {4, 5, 3, -1, 2.0f, true}},
        {"text info v3", 0x97, {5},
         [](ObjectFileWriter& w) { ValueWriter::UITextInfoNode(w, OldWidget(3, 2), 3, Number(1.0f), 3); },
         {3, 2, 6, -1, 1.0f, true}},
        {"text info v2", 0x97, {1},
         [](ObjectFileWriter& w) { ValueWriter::UITextInfoParameterNode(w, OldWidget(2, 6), 3); },
         {2, 6, 6, -1, 3.0f, true}},
        {"text info v2, index 0", 0x97, {},
         [](ObjectFileWriter& w) { ValueWriter::UITextInfoParameterNode(w, OldWidget(2, 6), 0); },
         {2, 6, 6, -1, 0.0f, false}},
        {"list box info v3", 0x1F1, {4},
         [](ObjectFileWriter& w) { ValueWriter::UIListBoxInfoNode(w, Widget(4, 5), 4, Number(7.0f), 3); },
         {4, 5, 4, -1, 7.0f, true}},
        {"list box info v2", 0x1F1, {1},
         [](ObjectFileWriter& w) { ValueWriter::UIListBoxInfoNode(w, OldWidget(3, 1), 5, nullptr, 2); },
         {3, 1, 5, -1, 0.0f, false}},
        {"property", 0x2DF, {1, 3}, [](ObjectFileWriter& w) { ValueWriter::UIPropertyNode(w, Widget(6, 4), Entry(3, 2)); },
         {6, 4, -100, 3}},
    };
}

// Each class reads each accepted version with its fields; passes over a
// version it does not read with the value unchanged; and fails on every
// cut of its block, leaving nothing made and nothing read.
TEST_F(ValUIContentTest, StoredFormsAtEachVersionAndCut)
{
    for (const StoredCase& k : StoredCases())
    {
        SCOPED_TRACE(k.what);
        const cType* type = cType::GetTypeFromId(k.id);
        ASSERT_NE(type, nullptr);
        auto* v = Read<gcValue>(k.write);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->GetType(), type);
        Fields f = FieldsOf(v);
        EXPECT_EQ(f.source, k.expected.source);
        EXPECT_EQ(f.hop, k.expected.hop);
        EXPECT_EQ(f.mode, k.expected.mode);
        EXPECT_EQ(f.nameSource, k.expected.nameSource);
        if (k.expected.operand != -100.0f)
        {
            EXPECT_EQ(f.hasOperand, k.expected.hasOperand);
            EXPECT_EQ(f.operand, k.expected.operand);
        }

        // Versions around the accepted ones are passed over.
        for (uint32_t rejected : k.rejected)
        {
            SCOPED_TRACE(rejected);
            EXPECT_FALSE(ReadAgain(*v, [&](ObjectFileWriter& w) {
                ValueWriter::Node(w, k.id, rejected, v->IsA(gcLValue::Type()),
                                  [](ObjectFileWriter& out) { out.U32(0x01020304).U32(0x05060708); });
            }));
            f = FieldsOf(v);
            EXPECT_EQ(f.source, k.expected.source);
            EXPECT_EQ(f.hop, k.expected.hop);
            EXPECT_EQ(f.mode, k.expected.mode);
        }

        // Cut anywhere in its class block: false, nothing read, nothing
        // left behind.
        ObjectFileWriter whole;
        const size_t start = whole.Size() + 4;
        k.write(whole);
        const std::vector<uint8_t> bytes = whole.Bytes();
        const size_t empty = Used();
        for (size_t cut = start; cut < bytes.size(); ++cut)
        {
            SCOPED_TRACE(cut);
            auto file = Open(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
            ReadMarker(*file);
            cBase* node = type->New(&pool, nullptr);
            const Fields before = FieldsOf(node);
            EXPECT_FALSE(node->Read(*file, &pool));
            const Fields after = FieldsOf(node);
            EXPECT_EQ(after.source, before.source);
            EXPECT_EQ(after.hop, before.hop);
            EXPECT_EQ(after.hasOperand, false) << "no number left behind";
            delete node;
            ASSERT_EQ(Used(), empty);
        }
    }
}

// A version-2 text-info block with parameter index 3 evaluates as a
// version-4 block with mode 6 and a literal 3 (the last parameter); reading a version-2 block
// with index 0 empties an operand the value held.
TEST_F(ValUIContentTest, AnOldParameterIndexIsALiteralNumber)
{
    TB* box = tree->Text();
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < T::kTextParams; ++i)
        box->SetTextParam(i, 10.0f + static_cast<float>(i));
    auto* v2 = Read<gcValUITextInfo>(
        [](ObjectFileWriter& w) { ValueWriter::UITextInfoParameterNode(w, OldWidget(1, 0), 3); });
    auto* v4 = Read<gcValUITextInfo>(
        [](ObjectFileWriter& w) { ValueWriter::UITextInfoNode(w, Widget(1, 0), 6, Number(3.0f), 4); });
    ASSERT_TRUE(v2 && v4);
    ASSERT_NE(v2->GetIndex().GetValue(), nullptr);
    EXPECT_TRUE(v2->GetIndex().GetValue()->IsA(gcValNumber::Type()));
    EXPECT_EQ(v2->GetIndex().GetValue()->GetOwner(), v2);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(v2->GetIndex().GetValue()), cMemPool::GetPoolFromPtr(v2));
    InFrame(box, [&] {
        EXPECT_EQ(v2->Evaluate(), 13.0f);
        EXPECT_EQ(v4->Evaluate(), 13.0f);
        v2->Set(40.0f);
        EXPECT_EQ(v4->Evaluate(), 40.0f);
    });
    // Read again: a new index replaces the number, 0 empties the operand.
    EXPECT_TRUE(ReadAgain(*v2, [](ObjectFileWriter& w) { ValueWriter::UITextInfoParameterNode(w, OldWidget(1, 0), 1); }));
    EXPECT_EQ(v2->GetIndex().Evaluate(), 1.0f);
    v2->SetMode(gcValUITextInfo::kWidth);
    const size_t withNumber = Used();
    EXPECT_TRUE(ReadAgain(*v2, [](ObjectFileWriter& w) { ValueWriter::UITextInfoParameterNode(w, OldWidget(1, 0), 0); }));
    EXPECT_EQ(v2->GetIndex().GetValue(), nullptr);
    EXPECT_LT(Used(), withNumber);
    EXPECT_EQ(v2->GetMode(), gcValUITextInfo::kNumberParam);
}

// Copies carry the reference, the mode and their own copy of the operand;
// the walk reaches the reference and the operand.
TEST_F(ValUIContentTest, CopiesAndWalk)
{
    auto* info = Named<gcValUITextInfo>(T::kText);
    info->SetMode(gcValUITextInfo::kFitHeight);
    Literal(info->GetIndex(), 2.0f);
    auto* copy = static_cast<gcValUITextInfo*>(info->Copy(&pool, nullptr));
    nodes.push_back(copy);
    EXPECT_EQ(copy->GetMode(), gcValUITextInfo::kFitHeight);
    EXPECT_EQ(copy->GetReference().GetWidgetSelector().m_widget, UITemplateBuilder::Sub(T::kText));
    ASSERT_NE(copy->GetIndex().GetValue(), nullptr);
    EXPECT_NE(copy->GetIndex().GetValue(), info->GetIndex().GetValue());
    EXPECT_EQ(copy->GetIndex().Evaluate(), 2.0f);

    auto* var = On<gcValUIVar>(dialog);
    var->SetMode(gcValUIVar::kTimeActive);
    Name(var->GetNameEntry(), tree->Vars()->Get(1));
    auto* varCopy = static_cast<gcValUIVar*>(var->Copy(&pool, nullptr));
    nodes.push_back(varCopy);
    EXPECT_EQ(varCopy->GetMode(), gcValUIVar::kTimeActive);
    EXPECT_EQ(varCopy->GetReference().GetSelector().m_explicit.Get(), dialog);
    EXPECT_EQ(varCopy->GetNameEntry().GetSelector().m_value, tree->Vars()->Get(1));

    std::vector<cBase*> visited;
    copy->VisitReferences(0, nullptr,
                          [](cBase*, cBase* seen, void* user) {
                              static_cast<std::vector<cBase*>*>(user)->push_back(seen);
                          },
                          &visited, 0);
    ASSERT_FALSE(visited.empty());
    EXPECT_EQ(visited[0], copy);
    EXPECT_NE(std::find(visited.begin(), visited.end(), &copy->GetReference()), visited.end());
    EXPECT_NE(std::find(visited.begin(), visited.end(), copy->GetIndex().GetValue()), visited.end());
}
} // namespace

} // namespace gcValUIContentTestNs
