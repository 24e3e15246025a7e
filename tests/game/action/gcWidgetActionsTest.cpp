// The widget actions on real widgets of a template instance: a text box
// (literal buffer, three string parameters, two sprite parameters), a text
// box that shows its entry, a sprite, a list box over a recording source and
// an edit box. Each action finds its widget through the running frame's own
// object (the reference's default).
#include "engine/font/eFontStyle.h"
#include "game/action/gcDoUIEditBoxOp.h"
#include "game/action/gcDoUIListBoxOp.h"
#include "game/action/gcDoUISetFont.h"
#include "game/action/gcDoUISetSprite.h"
#include "game/action/gcDoUISetText.h"
#include "game/action/gcDoUISetTextColor.h"
#include "game/action/gcDoUISetTextSprite.h"
#include "game/ref/gcStringTable.h"
#include "game/ui/gcListItem.h"
#include "game/ui/gcUIEditBox.h"
#include "game/ui/gcUIEditBoxInstance.h"
#include "game/ui/gcUIListBox.h"
#include "game/ui/gcUIListBoxInstance.h"
#include "game/ui/gcUISprite.h"
#include "game/ui/gcUISpriteInstance.h"
#include "game/ui/gcUITextBox.h"
#include "game/ui/gcUITextBoxInstance.h"
#include "tests/game/ui/UIWidgetKindsFixture.h"
#include "tests/support/TestListSource.h"
#include "tests/support/TestReferences.h"
#include "tests/support/TestStringValues.h"
#include "tools/objectfile/UIFiles.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace
{
using UITemplateBuilder::Sub;

constexpr int kText = 1;
constexpr int kSprite = 2;
constexpr int kList = 3;
constexpr int kEdit = 4;
constexpr int kEntryText = 5;
constexpr int kRows = 2;
constexpr int kEditCapacity = 5001;

// Writes a long run of one character, cut to the buffer it is given; keeps
// the length it was asked with.
class cLongString : public gcStringValue
{
public:
    explicit cLongString(cBase* owner = nullptr) : gcStringValue(owner) {}
    void Get(char16_t* buffer, int length) const override
    {
        asked = length;
        if (length <= 0)
            return;
        const int n = count < length - 1 ? count : length - 1;
        for (int i = 0; i < n; ++i)
            buffer[i] = u'w';
        buffer[n] = 0;
    }
    using gcStringValue::Get;
    void AssignCopy(const cBase*) override {}
    int count = 0;
    mutable int asked = 0;
};

std::string Bits(float value)
{
    char line[16];
    std::snprintf(line, sizeof line, "%08X", gcListItem::Bits(gcListItem::FromFloat(value)));
    return line;
}
} // namespace

class WidgetActionsTest : public UIWidgetKindsFixture
{
protected:
    void SetUp() override
    {
        UIWidgetKindsFixture::SetUp();
        table = Make<gcStringTable>("Strings");
        table->SetSize(3);
        table->Set(0, u"Zero");
        table->Set(1, u"One");
        table->Set(2, u"Two");

        gcUITextBox* text = Add<gcUITextBox>(kText);
        text->m_textCapacity = 64;
        text->m_stringParamCapacities.SetSize(3);
        for (int i = 0; i < 3; ++i)
            text->m_stringParamCapacities[i] = 32;
        text->m_textSprites.SetSize(2);
        Add<gcUISprite>(kSprite);
        gcUIListBox* list = Add<gcUIListBox>(kList);
        auto* source = static_cast<cTestListSource*>(cTestListSource::New(Pool(), list));
        // Value slots for every item one set count may add.
        UIFiles::ListSource slots;
        slots.slots = gcDoUIListBoxOp::kMaxSetCount;
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::ListSourceBlock(w, slots); });
        ASSERT_TRUE(source->gcGenericSubscriber::Read(*file, Pool()));
        source->SetNumVisible(kRows);
        list->m_source.Set(source);
        for (int r = 0; r < kRows; ++r)
            list->AddWidget(TestNode(t, "Row", Sub(kList * 10 + r)));
        Add<gcUIEditBox>(kEdit)->m_textCapacity = kEditCapacity;
        gcUITextBox* entryText = Add<gcUITextBox>(kEntryText);
        entryText->m_textEntry = Entry(2);

        instance = Instance(t);
        textBox = As<gcUITextBoxInstance>(W(instance, kText));
        sprite = As<gcUISpriteInstance>(W(instance, kSprite));
        listBox = As<gcUIListBoxInstance>(W(instance, kList));
        editBox = As<gcUIEditBoxInstance>(W(instance, kEdit));
        entryBox = As<gcUITextBoxInstance>(W(instance, kEntryText));
        ASSERT_TRUE(textBox && sprite && listBox && editBox && entryBox);
        ASSERT_FALSE(entryBox->HasLiteralText());
        listSource = dynamic_cast<cTestListSource*>(listBox->GetSource());
        ASSERT_NE(listSource, nullptr);
    }
    void TearDown() override
    {
        for (gcAction* action : m_actions)
            delete action;
        m_actions.clear();
        delete instance;
        UIWidgetKindsFixture::TearDown();
    }

    template <class T>
    T* Action()
    {
        T* action = static_cast<T*>(T::New(Pool(), nullptr));
        m_actions.push_back(action);
        return action;
    }
    gcExpression* Num(float value) { return RefBuild::Constant(Pool(), value); }
    gcStringTableEntry Entry(int slot) const
    {
        return gcStringTableEntry(table, cSubHandleT<gcString>(table->GetSubObject(slot)->GetSubHandleValue()));
    }
    // Runs the action with the widget as the frame's own object.
    static float Run(const gcAction* action, cBase* widget)
    {
        const gcEvent event;
        const gcEventParams params(widget);
        gcEventStackData data;
        gcEvent::gcStack frame(&event, params, data);
        return action->Evaluate();
    }
    static std::u16string Param(const gcUITextBoxInstance* box, int i)
    {
        const char16_t* text = box->GetStringParam(i);
        return text ? std::u16string(text) : u"<none>";
    }
    // The recording source holding items 10.0, 20.0, ... (count of them),
    // its log cleared.
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            listSource->gcGenericSubscriber::OnAdded(gcListItem::FromFloat(10.0f * static_cast<float>(i + 1)));
        listSource->log.clear();
    }
    eFontStyle* Style(const char* name, uint32_t first)
    {
        eFontStyle* style = Make<eFontStyle>(name);
        for (int i = 0; i < eFontStyle::kNumColors; ++i)
            style->m_colors[i] = eColor(first + static_cast<uint32_t>(i));
        return style;
    }
    static std::vector<uint32_t> Colors(const gcUITextBoxInstance* box)
    {
        std::vector<uint32_t> out;
        for (const eColor& c : box->GetUpdateState().m_colors)
            out.push_back(c.GetARGB());
        return out;
    }

    gcStringTable* table = nullptr;
    gcUITemplateInstance* instance = nullptr;
    gcUITextBoxInstance* textBox = nullptr;
    gcUISpriteInstance* sprite = nullptr;
    gcUIListBoxInstance* listBox = nullptr;
    gcUIEditBoxInstance* editBox = nullptr;
    gcUITextBoxInstance* entryBox = nullptr;
    cTestListSource* listSource = nullptr;

private:
    std::vector<gcAction*> m_actions;
};

// Every action asks for its own widget class: aimed at a sprite (or at the
// root group) the text, list and edit actions find nothing, answer 0.0 and
// change nothing; the sprite action takes any widget.
TEST_F(WidgetActionsTest, ActionsFindOnlyTheWidgetClassTheyAskFor)
{
    cRecordingSprite* arrow = Sprite(8.0f, 8.0f);
    auto* text = Action<gcDoUISetText>();
    text->SetEntry(Entry(0));
    auto* textSprite = Action<gcDoUISetTextSprite>();
    textSprite->GetSprite().GetHelper().m_explicit = arrow;
    auto* color = Action<gcDoUISetTextColor>();
    color->SetColor(0xFF000000u);
    auto* font = Action<gcDoUISetFont>();
    font->SetFontStyle(Style("Other", 0x11000000u));
    auto* list = Action<gcDoUIListBoxOp>();
    list->SetOp(gcDoUIListBoxOp::kClear);
    auto* edit = Action<gcDoUIEditBoxOp>();
    for (gcUIWidgetInstance* target : {static_cast<gcUIWidgetInstance*>(sprite), static_cast<gcUIWidgetInstance*>(instance->GetRootWidget())})
    {
        SCOPED_TRACE(target == sprite ? "sprite" : "root group");
        const uint32_t flags = target->GetFlags();
        for (const gcAction* action : std::initializer_list<const gcAction*>{text, textSprite, color, font, list, edit})
            EXPECT_EQ(Run(action, target), 0.0f) << action->GetType()->GetClassName();
        EXPECT_EQ(target->GetFlags(), flags);
    }
    EXPECT_EQ(sprite->GetSprite().Get(), nullptr);
    EXPECT_EQ(Run(text, nullptr), 0.0f) << "no object in the frame";

    auto* setSprite = Action<gcDoUISetSprite>();
    setSprite->GetSprite().GetHelper().m_explicit = arrow;
    EXPECT_EQ(Run(setSprite, sprite), 1.0f);
    EXPECT_EQ(sprite->GetSprite().Get(), arrow);
    // A reference that resolves to nothing clears the sprite.
    setSprite->GetSprite().GetHelper().m_explicit.Empty();
    EXPECT_EQ(Run(setSprite, sprite), 1.0f);
    EXPECT_EQ(sprite->GetSprite().Get(), nullptr);
}

TEST_F(WidgetActionsTest, SetTextFromTheEntryTheValueOrATableIndex)
{
    auto* set = Action<gcDoUISetText>();
    set->SetEntry(Entry(0));
    // Source 0 with an empty offset: the named string itself.
    EXPECT_EQ(Run(set, textBox), 1.0f);
    EXPECT_EQ(std::u16string(textBox->GetText()), u"Zero");
    // With an offset: the string that many places after it.
    set->GetIndex().SetValue(Num(2.7f));
    EXPECT_EQ(Run(set, textBox), 1.0f);
    EXPECT_EQ(std::u16string(textBox->GetText()), u"Two");
    // A box without a literal buffer keeps the moved entry.
    set->GetIndex().SetValue(Num(1.0f));
    EXPECT_EQ(Run(set, entryBox), 1.0f);
    EXPECT_EQ(entryBox->GetEntry(), Entry(1));
    EXPECT_EQ(std::u16string(entryBox->GetText()), u"One");

    // The switch at exactly 1 sends the text to string parameter N and
    // leaves the main text alone; any other switch ignores N.
    set->GetIndex().SetValue(nullptr);
    set->SetParamIndex(2);
    set->SetParamSwitch(1);
    EXPECT_EQ(Run(set, textBox), 1.0f);
    EXPECT_EQ(Param(textBox, 2), u"Zero");
    EXPECT_EQ(Param(textBox, 0), u"");
    EXPECT_EQ(std::u16string(textBox->GetText()), u"Two");
    set->SetParamSwitch(0);
    set->SetEntry(Entry(1));
    EXPECT_EQ(Run(set, textBox), 1.0f);
    EXPECT_EQ(std::u16string(textBox->GetText()), u"One");
    EXPECT_EQ(Param(textBox, 2), u"Zero");
    set->SetParamSwitch(2);
    set->SetEntry(Entry(0));
    EXPECT_EQ(Run(set, textBox), 1.0f);
    EXPECT_EQ(std::u16string(textBox->GetText()), u"Zero");

    // Source 1: the value's text; without a value the empty text.
    set->SetTextSource(gcDoUISetText::kFromValue);
    set->SetStringValue(RefBuild::FixedString(Pool(), u"Typed"));
    EXPECT_EQ(Run(set, textBox), 1.0f);
    EXPECT_EQ(std::u16string(textBox->GetText()), u"Typed");
    set->SetStringValue(nullptr);
    EXPECT_EQ(Run(set, textBox), 1.0f);
    EXPECT_EQ(std::u16string(textBox->GetText()), u"");

    // Another source sets nothing and still answers 1.0.
    textBox->SetText(u"Kept", -1);
    for (int source : {3, 7, -1})
    {
        set->SetTextSource(source);
        EXPECT_EQ(Run(set, textBox), 1.0f);
        EXPECT_EQ(std::u16string(textBox->GetText()), u"Kept");
    }
}

TEST_F(WidgetActionsTest, SetTextFromATableIndexChecksTheTableAndTheIndex)
{
    gcStringTable* single = Make<gcStringTable>("Single");
    single->SetSize(1);
    single->Set(0, u"Only");
    auto* set = Action<gcDoUISetText>();
    set->SetTextSource(gcDoUISetText::kFromTableIndex);
    textBox->SetText(u"Kept", -1);
    EXPECT_EQ(Run(set, textBox), 0.0f) << "no table reference";
    auto* reference = static_cast<gcDesiredStringTable*>(gcDesiredStringTable::New(Pool(), nullptr));
    reference->GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
    set->SetTableRef(reference);
    EXPECT_EQ(Run(set, textBox), 0.0f) << "no table";
    reference->GetHelper().m_explicit = single;
    struct Case
    {
        float index;
        float answer;
        const char16_t* text;
    };
    const Case cases[] = {
        {-1.0f, 0.0f, u"Kept"},
        {1.0f, 0.0f, u"Kept"}, // the table's count
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, u"Kept"},
        {1e10f, 0.0f, u"Kept"},
        {0.9f, 1.0f, u"Only"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.index);
        set->GetIndex().SetValue(Num(k.index));
        EXPECT_EQ(Run(set, textBox), k.answer);
        EXPECT_EQ(std::u16string(textBox->GetText()), k.text);
    }
    // Into a string parameter, and a box that shows the entry.
    set->SetParamSwitch(1);
    set->SetParamIndex(1);
    EXPECT_EQ(Run(set, textBox), 1.0f);
    EXPECT_EQ(Param(textBox, 1), u"Only");
    set->SetParamSwitch(0);
    EXPECT_EQ(Run(set, entryBox), 1.0f);
    EXPECT_EQ(std::u16string(entryBox->GetText()), u"Only");
}

TEST_F(WidgetActionsTest, TextSpriteSetsAndClearsASpriteParameter)
{
    cRecordingSprite* arrow = Sprite(8.0f, 8.0f);
    auto* set = Action<gcDoUISetTextSprite>();
    set->GetSprite().GetHelper().m_explicit = arrow;
    set->GetSpriteIndex().SetValue(Num(1.5f));
    EXPECT_EQ(Run(set, textBox), 1.0f);
    const auto& params = textBox->GetUpdateState().m_spriteParams;
    EXPECT_EQ(params[1].Get(), arrow);
    EXPECT_EQ(params[0].Get(), nullptr);
    // An index outside the parameters changes nothing.
    set->GetSpriteIndex().SetValue(Num(2.0f));
    EXPECT_EQ(Run(set, textBox), 1.0f);
    EXPECT_EQ(params[1].Get(), arrow);
    // A sprite reference that resolves to nothing clears the parameter.
    set->GetSpriteIndex().SetValue(Num(1.0f));
    set->GetSprite().GetHelper().m_explicit.Empty();
    EXPECT_EQ(Run(set, textBox), 1.0f);
    EXPECT_EQ(params[1].Get(), nullptr);
}

// Colours and font styles: a new loaded style brings its five colours, a
// colour set afterwards stays, the same style again leaves the colours
// alone, and a slot outside 0-4 touches nothing (the colours sit beside
// other state of the box).
TEST_F(WidgetActionsTest, ColoursAndFontStyles)
{
    eFontStyle* first = Style("First", 0x10000000u);
    eFontStyle* second = Style("Second", 0x20000000u);
    auto* color = Action<gcDoUISetTextColor>();
    auto* font = Action<gcDoUISetFont>();
    const std::vector<uint32_t> secondColors = {0x20000000u, 0x20000001u, 0x20000002u, 0x20000003u, 0x20000004u};

    font->SetFontStyle(first);
    EXPECT_EQ(Run(font, textBox), 0.0f) << "set font answers 0.0 even when it set the style";
    EXPECT_EQ(textBox->GetFontStyle().Get(), first);
    // Colour, then another style: the style's colours in all five slots.
    color->SetColorSlot(eFontStyle::kCyan);
    color->SetColor(0xFF00FF00u);
    EXPECT_EQ(Run(color, textBox), 1.0f);
    EXPECT_EQ(Colors(textBox)[eFontStyle::kCyan], 0xFF00FF00u);
    font->SetFontStyle(second);
    EXPECT_EQ(Run(font, textBox), 0.0f);
    EXPECT_EQ(Colors(textBox), secondColors);
    // Font, then colour: the colour stays; the same style again leaves it.
    color->SetColorSlot(eFontStyle::kBlack);
    EXPECT_EQ(Run(color, textBox), 1.0f);
    EXPECT_EQ(Run(font, textBox), 0.0f);
    std::vector<uint32_t> expected = secondColors;
    expected[eFontStyle::kBlack] = 0xFF00FF00u;
    EXPECT_EQ(Colors(textBox), expected);

    // Slots outside the five: nothing changes, still 1.0 for the box found.
    const mVec2 localSize = textBox->GetUpdateState().m_localSize;
    const mVec2 maxSize = textBox->GetUpdateState().m_maxSize;
    for (int slot : {5, -1, 1000000, std::numeric_limits<int32_t>::min()})
    {
        SCOPED_TRACE(slot);
        color->SetColorSlot(slot);
        color->SetColor(0x12345678u);
        EXPECT_EQ(Run(color, textBox), 1.0f);
        EXPECT_EQ(Colors(textBox), expected);
        EXPECT_EQ(textBox->GetUpdateState().m_localSize, localSize);
        EXPECT_EQ(textBox->GetUpdateState().m_maxSize, maxSize);
    }
    // The null style is a style too: it is set and keeps the colours.
    font->SetFontStyle(cHandleT<eFontStyle>());
    EXPECT_EQ(Run(font, textBox), 0.0f);
    EXPECT_EQ(textBox->GetFontStyle().Get(), nullptr);
    EXPECT_EQ(Colors(textBox), expected);
}

// Items are floats' bit patterns; every op answers 0.0.
TEST_F(WidgetActionsTest, ListBoxOpsHandTheSourceFloatBits)
{
    auto* op = Action<gcDoUIListBoxOp>();
    Fill(5);
    struct Case
    {
        const char* what;
        int32_t op;
        float a;
        float b;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"add", gcDoUIListBoxOp::kAdd, 1.0f, 0.0f, {"attach", "add " + Bits(1.0f)}},
        {"add -0.0", gcDoUIListBoxOp::kAdd, -0.0f, 0.0f, {"attach", "add 80000000"}},
        {"remove at 1", gcDoUIListBoxOp::kRemoveAt, 1.9f, 0.0f, {"attach", "remove " + Bits(20.0f)}},
        {"remove item", gcDoUIListBoxOp::kRemoveItem, 30.0f, 0.0f, {"attach", "remove " + Bits(30.0f)}},
        {"set item", gcDoUIListBoxOp::kSetItem, 2.0f, 0.5f, {"attach", "set 2 " + Bits(0.5f)}},
        {"clear", gcDoUIListBoxOp::kClear, 0.0f, 0.0f, {"attach", "clear"}},
        {"another op", 7, 0.0f, 0.0f, {"attach"}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        listSource->log.clear();
        op->SetOp(k.op);
        op->GetOperandA().SetValue(Num(k.a));
        op->GetOperandB().SetValue(Num(k.b));
        EXPECT_EQ(Run(op, listBox), 0.0f);
        EXPECT_EQ(listSource->log, k.log);
    }
    // Set item evaluates B before A.
    auto* a = RefBuild::Constant(Pool(), 1.0f);
    auto* b = RefBuild::Constant(Pool(), 4.0f);
    op->SetOp(gcDoUIListBoxOp::kSetItem);
    op->GetOperandA().SetValue(a);
    op->GetOperandB().SetValue(b);
    listSource->log.clear();
    EXPECT_EQ(Run(op, listBox), 0.0f);
    EXPECT_EQ(a->evaluations, 1);
    EXPECT_EQ(b->evaluations, 1);
    // An empty B (as in a version-3 block) stores 0.0.
    op->GetOperandB().SetValue(nullptr);
    listSource->log.clear();
    EXPECT_EQ(Run(op, listBox), 0.0f);
    EXPECT_EQ(listSource->log, (std::vector<std::string>{"attach", "set 1 00000000"}));
}

TEST_F(WidgetActionsTest, ListBoxSetCount)
{
    auto* op = Action<gcDoUIListBoxOp>();
    op->SetOp(gcDoUIListBoxOp::kSetCount);
    // Five items held: a count of 5 leaves them, however they differ.
    Fill(5);
    op->GetOperandA().SetValue(Num(5.0f));
    EXPECT_EQ(Run(op, listBox), 0.0f);
    EXPECT_EQ(listSource->log, (std::vector<std::string>{"attach"}));
    EXPECT_EQ(listSource->GetCount(), 5);
    // Three: cleared, then 0.0, 1.0, 2.0 as bit patterns, in order.
    listSource->log.clear();
    op->GetOperandA().SetValue(Num(3.9f));
    EXPECT_EQ(Run(op, listBox), 0.0f);
    EXPECT_EQ(listSource->log, (std::vector<std::string>{"attach", "clear", "add 00000000", "add " + Bits(1.0f),
                                                         "add " + Bits(2.0f)}));
    EXPECT_EQ(listSource->GetCount(), 3);
    // Zero or less: cleared only.
    listSource->log.clear();
    op->GetOperandA().SetValue(Num(-4.0f));
    EXPECT_EQ(Run(op, listBox), 0.0f);
    EXPECT_EQ(listSource->log, (std::vector<std::string>{"attach", "clear"}));
    // A huge count stops at the bound: one frame never adds more.
    for (float n : {1e9f, std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(n);
        listSource->log.clear();
        op->GetOperandA().SetValue(Num(n));
        EXPECT_EQ(Run(op, listBox), 0.0f);
        EXPECT_EQ(listSource->GetCount(), gcDoUIListBoxOp::kMaxSetCount);
    }
    EXPECT_EQ(listSource->log, (std::vector<std::string>{"attach"})) << "the bound already held";
    op->GetOperandA().SetValue(Num(1e9f));
    listSource->OnCleared();
    listSource->log.clear();
    EXPECT_EQ(Run(op, listBox), 0.0f);
    ASSERT_EQ(listSource->log.size(), 2u + gcDoUIListBoxOp::kMaxSetCount);
    EXPECT_EQ(listSource->log.back(), "add " + Bits(static_cast<float>(gcDoUIListBoxOp::kMaxSetCount - 1)));
}

// Select needs no modifiable source; every other op answers 0.0 on one
// without attaching it.
TEST_F(WidgetActionsTest, ListBoxOnAnUnmodifiableSource)
{
    listSource->modifiable = false;
    Fill(4);
    auto* op = Action<gcDoUIListBoxOp>();
    op->GetOperandA().SetValue(Num(2.0f));
    EXPECT_EQ(Run(op, listBox), 0.0f);
    EXPECT_EQ(listSource->GetSelected(), 2);
    for (int32_t code = gcDoUIListBoxOp::kAdd; code <= gcDoUIListBoxOp::kSetItem; ++code)
    {
        SCOPED_TRACE(code);
        op->SetOp(code);
        EXPECT_EQ(Run(op, listBox), 0.0f);
    }
    EXPECT_TRUE(listSource->log.empty());
    EXPECT_FALSE(listSource->IsAttached());
    EXPECT_EQ(listSource->GetCount(), 4);
}

TEST_F(WidgetActionsTest, EditBoxOps)
{
    auto* op = Action<gcDoUIEditBoxOp>();
    editBox->SetText(u"abc", -1);
    ASSERT_EQ(editBox->GetCursorPos(), 3);
    // The default op, without a string: backspace.
    EXPECT_EQ(Run(op, editBox), 1.0f);
    EXPECT_EQ(std::u16string(editBox->GetText()), u"ab");
    // Append and insert need the string.
    for (int32_t code : {gcDoUIEditBoxOp::kAppend, gcDoUIEditBoxOp::kInsert})
    {
        op->SetOp(code);
        EXPECT_EQ(Run(op, editBox), 0.0f);
        EXPECT_EQ(std::u16string(editBox->GetText()), u"ab");
    }
    struct Case
    {
        int32_t op;
        float operand;
        const char16_t* text;
        int cursor;
    };
    op->SetString(RefBuild::FixedString(Pool(), u"XY"));
    const Case cases[] = {
        {gcDoUIEditBoxOp::kSetCursor, 1.9f, u"ab", 1},
        {gcDoUIEditBoxOp::kInsert, 0.0f, u"aXYb", 3},
        {gcDoUIEditBoxOp::kMoveCursor, -2.5f, u"aXYb", 1},
        {gcDoUIEditBoxOp::kDelete, 0.0f, u"aYb", 1},
        {gcDoUIEditBoxOp::kAppend, 0.0f, u"aYbXY", 1},
        {gcDoUIEditBoxOp::kSetCursor, 1e20f, u"aYbXY", 5},
        {gcDoUIEditBoxOp::kMoveCursor, -1e20f, u"aYbXY", 0},
        {gcDoUIEditBoxOp::kMoveCursor, 1e20f, u"aYbXY", 5},
        {9, 0.0f, u"aYbXY", 5},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.op);
        op->SetOp(k.op);
        op->GetOperand().SetValue(Num(k.operand));
        EXPECT_EQ(Run(op, editBox), 1.0f);
        EXPECT_EQ(std::u16string(editBox->GetText()), k.text);
        EXPECT_EQ(editBox->GetCursorPos(), k.cursor);
    }
}

// A string longer than the action's buffer is handed on as its first
// 4,095 characters and a terminator.
TEST_F(WidgetActionsTest, EditBoxAppendCutsALongStringToTheBuffer)
{
    auto* op = Action<gcDoUIEditBoxOp>();
    auto* text = cPoolNew<cLongString>(Pool(), static_cast<cBase*>(nullptr));
    text->count = 5000;
    op->SetString(text);
    op->SetOp(gcDoUIEditBoxOp::kAppend);
    EXPECT_EQ(Run(op, editBox), 1.0f);
    EXPECT_EQ(text->asked, gcDoUIEditBoxOp::kTextLength);
    EXPECT_EQ(editBox->GetTextLength(), gcDoUIEditBoxOp::kTextLength - 1);
    EXPECT_EQ(std::u16string(editBox->GetText()), std::u16string(gcDoUIEditBoxOp::kTextLength - 1, u'w'));
}
