#pragma once
// Templates that publish properties and templates that embed them: "Inner"
// read from its stored form with a variable set "Vars" (values 1, 2, 3), a
// relationship set "Links" (slot 0 defaults to the object "Default"), the
// widgets A (group, hidden, Sub 1), Label (text box naming a string its
// table lacks, Sub 2) and Field (text box with a literal buffer, Sub 3), and
// the properties of Props entries 0 to 7:
//   0 variable Vars.1      1 relationship Links.0   2 A visible (19)
//   3 Label text (16)      4 root position x (0)    5 Label font style (17)
//   6 A text (16)          7 Field text (16)
// Recording handlers answer each property message on Inner (tag 100 + i).
#include "game/ref/gcStringTable.h"
#include "game/ui/gcUIProperty.h"
#include "game/ui/gcUIPropertyInitializer.h"
#include "game/ui/gcUITemplateWidget.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/ui/gcUITextBoxInstance.h"
#include "tests/game/ui/UIInstanceFixture.h"

class UIEmbedFixture : public UIInstanceFixture
{
protected:
    void SetUp() override
    {
        UIInstanceFixture::SetUp();
        vars = MakeEnumeration("Vars", 3);
        links = MakeEnumeration("Links", 2);
        props = MakeEnumeration("Props", 8);
        fallback = MakeEnumeration("Default", 1);
        other = MakeEnumeration("Other", 1);
        strings = Make<gcStringTable>("Strings");
        inner = Make<gcUITemplate>("Inner");
        UIFiles::Template t = InnerFile();
        ASSERT_TRUE(ReadTemplate(inner, t));
        for (int i = 0; i < 8; ++i)
            Handle(inner, P(i), 100 + i);
    }

    cEnumerationValue P(int i) const { return props->Get(i); }
    UIFiles::EnumValue StoredP(int i) const
    {
        return {RefTo(props), static_cast<uint32_t>(props->Get(i).GetSubHandle())};
    }
    static UIFiles::EnumValue Stored(const cEnumeration* e, int i)
    {
        return {RefTo(e), static_cast<uint32_t>(e->Get(i).GetSubHandle())};
    }

    UIFiles::Template InnerFile()
    {
        UIFiles::Template t;
        t.name = "Inner";
        t.flags = 0x1;
        t.variableSets = {UIFiles::FloatSet{1, 1, RefTo(vars), {1.0f, 2.0f, 3.0f}, std::nullopt}};
        t.relationshipSets.refs = {RefTo(links)};
        t.defaultRelationships = {UIFiles::Refs{{RefTo(fallback)}, std::nullopt}};
        std::vector<UIFiles::Property> p(8);
        p[0] = {UIFiles::kPropertyVariableTypeId, 1, 1, StoredP(0), Stored(vars, 1)};
        p[1] = {UIFiles::kPropertyRelationshipTypeId, 1, 1, StoredP(1), Stored(links, 0)};
        const struct
        {
            int index;
            uint32_t key;
            uint32_t widget;
        } widgets[] = {{2, 19, UITemplateBuilder::Sub(1)}, {3, 16, UITemplateBuilder::Sub(2)},
                       {4, 0, UIFiles::kRootSubHandle},    {5, 17, UITemplateBuilder::Sub(2)},
                       {6, 16, UITemplateBuilder::Sub(1)}, {7, 16, UITemplateBuilder::Sub(3)}};
        for (const auto& w : widgets)
        {
            p[w.index].typeId = UIFiles::kPropertyWidgetTypeId;
            p[w.index].name = StoredP(w.index);
            p[w.index].keyType = w.key;
            p[w.index].widgetTemplate = RefTo(inner);
            p[w.index].widget = w.widget;
        }
        t.properties.written = 8;
        t.properties.elements = [p](ObjectFileWriter& w) {
            for (const UIFiles::Property& property : p)
                UIFiles::PropertyObject(w, property);
        };
        UIFiles::Node a;
        a.name = "A";
        a.subHandle = UITemplateBuilder::Sub(1);
        a.flags = 1; // enabled, hidden
        UIFiles::Node label;
        label.typeId = UIFiles::kTextBoxTypeId;
        label.name = "Label";
        label.subHandle = UITemplateBuilder::Sub(2);
        label.textBox = UIFiles::TextBox{};
        label.textBox->table = RefTo(strings);
        label.textBox->subHandle = 0x10005;
        UIFiles::Node field = label;
        field.name = "Field";
        field.subHandle = UITemplateBuilder::Sub(3);
        field.textBox->subHandle = 0;
        field.textBox->capacity = 16;
        t.root.children = {a, label, field};
        t.widgetCount = 4;
        return t;
    }

    // A template widget node of host embedding t, sub-handle Sub(1), with
    // the given initializers (owned by the node).
    gcUITemplateWidget* EmbedNode(gcUITemplate* host, gcUITemplate* t,
                                  std::initializer_list<gcUIPropertyInitializer*> initializers = {})
    {
        gcUITemplateWidget* node = New<gcUITemplateWidget>(host);
        node->SetName("Embed");
        node->SetSubHandle(UITemplateBuilder::Sub(1));
        node->SetTemplateHandle(cHandleT<gcUITemplate>(t));
        for (gcUIPropertyInitializer* i : initializers)
        {
            i->SetOwner(node);
            node->GetInitializers().InsertAt(node->GetInitializers().GetSize(), i);
        }
        host->GetRootWidget()->AddWidget(node);
        return node;
    }
    gcUIPropertyInitializerFloat* FloatInit(int property, float value)
    {
        auto* i = New<gcUIPropertyInitializerFloat>();
        i->SetKey(P(property));
        i->SetValue(value);
        return i;
    }
    gcUIPropertyInitializerHandle* HandleInit(int property, const cObject* value)
    {
        auto* i = New<gcUIPropertyInitializerHandle>();
        i->SetKey(P(property));
        i->SetValue(cHandle(value));
        return i;
    }
    gcUIPropertyInitializerString* StringInit(int property, const gcStringTableEntry& value)
    {
        auto* i = New<gcUIPropertyInitializerString>();
        i->SetKey(P(property));
        i->SetValue(value);
        return i;
    }
    static gcUITemplateWidgetInstance* Holder(const gcUITemplateInstance* instance)
    {
        gcUIWidgetInstance* w = W(instance, 1);
        return w && w->IsA(gcUITemplateWidgetInstance::Type()) ? static_cast<gcUITemplateWidgetInstance*>(w)
                                                                : nullptr;
    }
    const gcUIProperty* Prop(int i) const { return inner->FindProperty(P(i)); }

    cEnumeration* vars = nullptr;
    cEnumeration* links = nullptr;
    cEnumeration* props = nullptr;
    cEnumeration* fallback = nullptr;
    cEnumeration* other = nullptr;
    gcStringTable* strings = nullptr;
    gcUITemplate* inner = nullptr;
};
