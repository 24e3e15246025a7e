// String values on the user interface: a text box's text or string
// parameter, and a named string property of the instance a template widget
// shows. Texts stay inside the caller's room; without a target the getters
// give the empty text and the setters do nothing.
#include "game/ref/gcDesiredObjectHelper.h"
#include "game/ref/gcStringTableValue.h"
#include "game/ref/gcUIPropertyString.h"
#include "game/ref/gcUITextString.h"
#include "game/ui/gcUIProperty.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/ui/gcUITextBox.h"
#include "game/ui/gcUITextBoxInstance.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/support/StringFileWriter.h"
#include "tests/support/TestStringValues.h"

#include <string>
#include <vector>

namespace gcUIStringTest
{

class PlainWidget : public gcUIWidgetInstance
{
public:
    void AssignCopy(const cBase*) override {}
};

// A property with text: records what it is given.
class TextProperty : public gcUIProperty
{
public:
    void AssignCopy(const cBase*) override {}
    bool GetString(const gcUITemplateInstance* instance, char16_t* buffer, int length) const override
    {
        asked = instance;
        cStrCopy(buffer, text.c_str(), length);
        return true;
    }
    bool GetString(const gcUITemplateInstance*, gcStringTableEntry* entry) const override
    {
        *entry = bound;
        return true;
    }
    void SetString(gcUITemplateInstance*, const char16_t* value) const override { text = value; }
    void SetString(gcUITemplateInstance*, const gcStringValue* source) const override { given = source; }

    mutable std::u16string text = u"Title";
    mutable const gcUITemplateInstance* asked = nullptr;
    mutable const gcStringValue* given = nullptr;
    gcStringTableEntry bound;
};

class UIStringTest : public ReferenceFixture
{
protected:
    // The instance the holder embeds belongs to the factory.
    ~UIStringTest() override { holder.ReleaseEmbeddedInstance(); }
    // "Inner", an instance of "Menu", holds the text box "Button"
    // (0x20001) with two string parameters of 16 and 4 characters, and is
    // shown by a template widget. "Strings" is a loaded table of one
    // string.
    void SetUp() override
    {
        ReferenceFixture::SetUp();
        menu = Make<gcUITemplate>("Menu");
        button = New<gcUITextBox>(menu);
        button->SetName("Button");
        button->SetSubHandle(0x20001);
        button->m_stringParamCapacities.SetSize(2);
        button->m_stringParamCapacities[0] = 16;
        button->m_stringParamCapacities[1] = 4;
        menu->GetRootWidget()->AddWidget(button);
        inner = Make<gcUITemplateInstance>("Inner");
        inner->SetTemplate(menu);
        // The box is a widget of Inner's own tree.
        box = New<gcUITextBoxInstance>();
        box->SetSubHandle(0x20001);
        inner->GetRootWidget()->SetTemplateInstance(inner);
        inner->GetRootWidget()->AddWidget(box);
        box->SetNode(button);
        box->Reset(Pool(), false);
        box->SetText(u"P0", 0);
        box->SetText(u"P1", 1);
        holder.SetEmbeddedInstance(inner);
        strings = Make<gcStringTable>("Strings");
        strings->SetSize(2);
        strings->Set(0, u"Play");
        strings->Set(1, u"Gone");
        play = Entry(0);
        gone = Entry(1);
        strings->Set(1, u"");
    }
    // The box reset from its node with a literal buffer of capacity (0:
    // none) and the entry.
    void Configure(uint16_t capacity, const gcStringTableEntry& entry = {})
    {
        button->m_textCapacity = capacity;
        button->m_textEntry = entry;
        box->Reset(Pool(), false);
    }
    gcStringTableEntry Entry(int slot)
    {
        return gcStringTableEntry(strings, cSubHandleT<gcString>(strings->GetSubObject(slot)->GetSubHandleValue()));
    }
    // A UI text string on the text box.
    gcUITextString* OnBox(int32_t mode, int32_t index)
    {
        gcUITextString* value = New<gcUITextString>();
        gcDesiredUIWidget& widget = value->GetWidget();
        widget.GetWidgetSelector() = {7, 0, cHandle(menu), 0x20001};
        widget.GetInstanceSelector().m_source = 7;
        widget.GetInstanceSelector().m_explicit = cHandle(inner);
        value->SetMode(mode, index);
        return value;
    }

    gcUITemplate* menu = nullptr;
    gcUITextBox* button = nullptr;
    gcUITemplateInstance* inner = nullptr;
    gcUITextBoxInstance* box = nullptr;
    gcUITemplateWidgetInstance holder;
    gcStringTable* strings = nullptr;
    gcStringTableEntry play, gone;
};

// The text and the entry a UI text string gives, for every form of text box.
TEST_F(UIStringTest, TextBoxTexts)
{
    gcStringTableEntry unloaded;
    unloaded.GetOwnerHandle() = cHandleT<gcStringTable>(Stale<gcStringTable>());
    unloaded.SetSubHandle(play.GetSubHandle());
    struct Case
    {
        const char* what;
        int capacity;
        gcStringTableEntry entry;
        int32_t mode;
        int32_t index;
        std::u16string text;
        bool entryAnswer;
        gcStringTableEntry entryGiven;
    };
    const Case cases[] = {
        {"literal text", 16, play, 0, 0, u"Lit", false, {}},
        {"entry", 0, play, 0, 0, u"Play", true, play},
        {"mode 2 is the text", 0, play, 2, 9, u"Play", true, play},
        {"table loaded, string gone", 0, gone, 0, 0, u"???", true, {}},
        {"table not loaded", 0, unloaded, 0, 0, u"", true, {}},
        {"null entry", 0, {}, 0, 0, u"", true, {}},
        {"parameter 1", 0, play, 1, 1, u"P1", false, {}},
        {"parameter 2 of 2", 0, play, 1, 2, u"", false, {}},
        {"parameter -1", 16, play, 1, -1, u"", false, {}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        Configure(static_cast<uint16_t>(k.capacity), k.entry);
        box->SetText(u"Lit", -1);
        gcUITextString* value = OnBox(k.mode, k.index);
        EXPECT_EQ(ValueText(*value), k.text);
        EXPECT_EQ(ValueText(*value, 2), k.text.substr(0, 1));
        gcStringTableEntry entry = play;
        EXPECT_EQ(value->Get(&entry), k.entryAnswer);
        EXPECT_EQ(entry, k.entryGiven);
        delete value;
    }

    // Without a text box: the empty text, the null entry and true.
    PlainWidget* plain = cPoolNew<PlainWidget>(Pool());
    plain->SetSubHandle(0x20001);
    inner->GetRootWidget()->AddWidget(plain);
    gcUITextString* value = OnBox(0, 0);
    EXPECT_EQ(ValueText(*value), u"");
    gcStringTableEntry entry = play;
    EXPECT_TRUE(value->Get(&entry));
    EXPECT_EQ(entry, gcStringTableEntry());
    value->Set(u"x");
    delete value;
}

// Setting the text or a parameter, by text and by value.
TEST_F(UIStringTest, SettingTextBoxes)
{
    Configure(8);
    gcUITextString* text = OnBox(0, 0);
    text->Set(u"Start game");
    EXPECT_EQ(std::u16string(box->GetText()), u"Start g") << "cut to the text buffer";
    gcUITextString* param = OnBox(1, 1);
    param->Set(u"Two");
    EXPECT_EQ(std::u16string(box->GetStringParam(1)), u"Two");
    EXPECT_EQ(std::u16string(box->GetStringParam(0)), u"P0");
    gcUITextString* past = OnBox(1, 5);
    past->Set(u"Five");
    EXPECT_EQ(std::u16string(box->GetText()), u"Start g");

    // By value: a source's entry, else its text.
    gcStringTableValue* entrySource = New<gcStringTableValue>();
    entrySource->GetString().GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
    entrySource->GetString().GetHelper().m_explicit = play;
    cTestFixedString* textSource = RefBuild::FixedString(Pool(), u"Typed");
    text->Set(entrySource);
    EXPECT_EQ(std::u16string(box->GetText()), u"Play") << "a literal buffer takes the entry's text";
    param->Set(textSource);
    EXPECT_EQ(std::u16string(box->GetStringParam(1)), u"Typ") << "cut to the parameter's buffer";
    Configure(0);
    text->Set(entrySource);
    EXPECT_EQ(box->GetEntry(), play) << "without a literal buffer the box binds to the entry";
    EXPECT_EQ(ValueText(*text), u"Play");
    text->Set(static_cast<const gcStringValue*>(nullptr));
    EXPECT_EQ(box->GetEntry(), play);

    // A copy addresses the same text; the display text names the parameter.
    gcUITextString* copy = New<gcUITextString>();
    copy->AssignCopy(param);
    EXPECT_EQ(ValueText(*copy), u"Typ");
    char name[gcStringValue::kNameCapacity] = "stale";
    gcUITextString* third = OnBox(1, 3);
    third->GetName(name);
    EXPECT_STREQ(name, "Inner.Menu.Button.Text[3]");
    text->GetName(name);
    EXPECT_STREQ(name, "Inner.Menu.Button.Text");
    for (cBase* b : {static_cast<cBase*>(text), static_cast<cBase*>(param), static_cast<cBase*>(past),
                     static_cast<cBase*>(entrySource), static_cast<cBase*>(textSource), static_cast<cBase*>(copy),
                     static_cast<cBase*>(third)})
        delete b;
}

// Stored forms: version 2 reads the bare widget selection and resets the
// instance selection; version 3 the whole reference; others are skipped.
TEST_F(UIStringTest, StoredForms)
{
    struct Case
    {
        uint32_t version;
        bool reads;
    };
    for (const Case& k : {Case{2, true}, Case{3, true}, Case{4, false}, Case{1, false}})
    {
        SCOPED_TRACE(k.version);
        ObjectFileWriter w;
        w.BeginBlock(k.version);
        StringWriter::BasePart(w, true);
        if (k.version == 3)
        {
            w.BeginBlock(2);
            RefWriter::Base(w);
        }
        w.BeginBlock(1).U32(0x107);
        RefWriter::Handle(w, Stored(menu));
        w.U32(0x20001);
        w.EndBlock();
        if (k.version == 3)
        {
            w.BeginBlock(4).U8(7).U8(0);
            RefWriter::Handle(w, Stored(inner));
            w.EndBlock();
            w.EndBlock();
        }
        w.U32(1).U32(0xFFFFFFFE);
        w.EndBlock();
        w.U32(0x600DF00D);
        gcUITextString* value = New<gcUITextString>();
        value->GetWidget().GetInstanceSelector().m_source = 9;
        auto file = Open(w);
        EXPECT_EQ(value->Read(*file, Pool()), k.reads);
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        if (k.reads)
        {
            EXPECT_EQ(value->GetWidget().GetWidgetSelector().m_source, 7);
            EXPECT_EQ(value->GetWidget().GetWidgetSelector().m_template.Get(), menu);
            EXPECT_EQ(value->GetMode(), 1);
            EXPECT_EQ(value->GetIndex(), -2);
            EXPECT_EQ(value->GetWidget().GetInstanceSelector().m_source, k.version == 3 ? 7 : 1);
        }
        delete value;
    }
}

// UI property strings: the property of the key in the shown instance's
// template reads and takes the text; no template widget, no shown instance
// or no property of the key gives the empty text and takes nothing.
TEST_F(UIStringTest, PropertyStrings)
{
    cEnumeration* keys = MakeEnumeration("Props", {"Title", "Other"});
    // The template owns its properties.
    TextProperty& title = *new (Pool()) TextProperty();
    title.SetKey(Value(keys, 0));
    title.bound = play;
    menu->GetNamedProperties().SetSize(1);
    menu->GetNamedProperties().Set(0, &title);
    gcUIPropertyString* value = New<gcUIPropertyString>();
    gcDesiredEnumerationEntryHelper& key = value->GetProperty().GetSelector();
    key.m_source = gcDesiredEnumerationEntryHelper::kExplicit;
    key.m_value = Value(keys, 0);
    cTestFixedString* source = RefBuild::FixedString(Pool(), u"Src");
    PlainWidget plain;
    gcUITemplateWidgetInstance empty;
    gcEventParams params;
    gcEventStackData data;

    params.m_pObjects[0] = &holder;
    InFrame(params, data, [&] {
        EXPECT_EQ(ValueText(*value), u"Title");
        EXPECT_EQ(title.asked, inner);
        gcStringTableEntry entry;
        EXPECT_TRUE(value->Get(&entry));
        EXPECT_EQ(entry, play);
        value->Set(u"New");
        EXPECT_EQ(title.text, u"New");
        value->Set(source);
        EXPECT_EQ(title.given, source);
    });
    struct Case
    {
        const char* what;
        cBase* widget;
        cEnumerationValue key;
    };
    const Case cases[] = {
        {"key names no property", &holder, Value(keys, 1)},
        {"not a template widget", &plain, Value(keys, 0)},
        {"template widget showing nothing", &empty, Value(keys, 0)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        params.m_pObjects[0] = k.widget;
        key.m_value = k.key;
        title.given = nullptr;
        InFrame(params, data, [&] {
            EXPECT_EQ(ValueText(*value), u"");
            gcStringTableEntry entry = play;
            EXPECT_TRUE(value->Get(&entry));
            EXPECT_EQ(entry, gcStringTableEntry());
            value->Set(u"Lost");
            value->Set(source);
        });
        EXPECT_EQ(title.text, u"New");
        EXPECT_EQ(title.given, nullptr);
    }

    // The display text: the widget's, then the property's name.
    key.m_value = Value(keys, 0);
    char name[gcStringValue::kNameCapacity] = "stale";
    value->GetName(name);
    char expected[gcStringValue::kNameCapacity] = "";
    value->GetWidget().GetText(expected, sizeof expected);
    char property[gcStringValue::kNameCapacity];
    value->GetProperty().GetName(property, sizeof property, false);
    EXPECT_EQ(std::string(name), std::string(expected) + "." + property);
    EXPECT_NE(std::string(property).find("Title"), std::string::npos) << property;

    // A copy finds the same property.
    gcUIPropertyString* copy = New<gcUIPropertyString>();
    copy->AssignCopy(value);
    params.m_pObjects[0] = &holder;
    InFrame(params, data, [&] { EXPECT_EQ(ValueText(*copy), u"New"); });
    delete copy;
    delete source;
    delete value;
}

} // namespace gcUIStringTest
