// References to UI template instances, dialogs, templates and widgets: the
// instance selection and its parent rule, relationships, widget relations,
// named widgets, script text and stored forms.
#include "game/ref/gcDesiredUITemplate.h"
#include "game/ref/gcDesiredUITemplateInstance.h"
#include "game/ref/gcDesiredUIWidget.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIGroup.h"
#include "game/ui/gcUIProperty.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/ui/gcUIWidget.h"
#include "tests/game/ref/ReferenceFixture.h"

#include <cstring>
#include <utility>

namespace
{

// A plain widget and a property kind without text.
class UIRefWidget : public gcUIWidgetInstance
{
public:
    // Takes nothing from the source, so assigning from another widget leaves this one as it is.
    void AssignCopy(const cBase*) override {}
};
// Leaves the text methods of gcUIProperty as they are, so PropertyWithoutText exercises the base
// behaviour.
class UIRefProperty : public gcUIProperty
{
public:
    void AssignCopy(const cBase*) override {}
};

// Holds one graph of templates, instances and widgets that the tests share as a starting point.
// GoogleTest builds a new fixture for each test, so a test may change the graph, as Relationships
// does with the menu and Inner. holder, dialogWidget and plainWidget are members that die with the
// fixture; the other objects are made through Make, New or the pool and reached by pointer.
class DesiredUIReferenceTest : public ReferenceFixture
{
protected:
    // The instance the holder embeds belongs to the factory.
    ~DesiredUIReferenceTest() override { holder.ReleaseEmbeddedInstance(); }
    // A dialog holding a template widget that shows "Inner", an instance of
    // the template "Menu" whose root widget holds the children a, b and c
    // (a is the named widget "Button", sub-handle 0x20001); only is the only
    // child of c. "Plain" is an instance of Menu shown nowhere.
    void SetUp() override
    {
        ReferenceFixture::SetUp();
        menu = Make<gcUITemplate>("Menu");
        menu->GetRootWidget()->SetName("Root");
        // The lower half of a sub-handle is the slot and the upper half tells apart the widgets
        // that use it: 0x20001 is slot 1, and 0x10002 is slot 2. The second node has no name,
        // which the Text test needs.
        for (const auto& [name, subHandle] : {std::pair{"Button", 0x20001u}, std::pair{"", 0x10002u}})
        {
            gcUIGroup* node = New<gcUIGroup>(menu);
            node->SetName(name);
            node->SetSubHandle(subHandle);
            menu->GetRootWidget()->AddWidget(node);
        }
        dialog = Make<gcUIDialogInstance>("Dialog");
        parentDialog = Make<gcUIDialogInstance>("Parent");
        // Gives the parent rule something to find when it starts from a dialog, which no template
        // widget shows.
        dialog->AttachTo(parentDialog);
        // This is the instance the widget belongs to, while SetEmbeddedInstance below names the
        // one it shows. The parent rule goes from Inner through holder to dialog by these two
        // links.
        holder.SetTemplateInstance(dialog);
        inner = Make<gcUITemplateInstance>("Inner");
        inner->SetTemplate(menu);
        holder.SetEmbeddedInstance(inner);
        plain = Make<gcUITemplateInstance>("Plain");
        plain->SetTemplate(menu);
        // Inner's own root holds the widgets, which its tree owns.
        root = inner->GetRootWidget();
        // Only the root is told its instance here; a, b, c and only get theirs through the tree
        // they are added to.
        root->SetTemplateInstance(inner);
        a = cPoolNew<UIRefWidget>(Pool());
        b = cPoolNew<UIRefWidget>(Pool());
        c = cPoolNew<UIRefWidget>(Pool());
        only = cPoolNew<UIRefWidget>(Pool());
        // Same sub-handle as the menu's Button node, which is what lets a lookup by template
        // widget find a in Inner.
        a->SetSubHandle(0x20001);
        // The order of these calls is the sibling order that the previous and next relations
        // follow.
        root->AddWidget(a);
        root->AddWidget(b);
        root->AddWidget(c);
        c->AddWidget(only);
        dialogWidget.SetTemplateInstance(dialog);
        // dialogWidget gets both an instance and a dialog. plainWidget below gets only an
        // instance, so GetDialog has nothing to give for it.
        dialogWidget.SetDialog(dialog);
        holder.SetDialog(dialog);
        plainWidget.SetTemplateInstance(plain);
    }

    gcUITemplate* menu = nullptr;
    gcUIDialogInstance* dialog = nullptr;
    gcUIDialogInstance* parentDialog = nullptr;
    gcUITemplateInstance* inner = nullptr;
    gcUITemplateInstance* plain = nullptr;
    // Never added to a parent widget, so the parent of holder is null.
    gcUITemplateWidgetInstance holder;
    gcUIWidgetInstance* root = nullptr;
    UIRefWidget *a = nullptr, *b = nullptr, *c = nullptr, *only = nullptr;
    // These two stand outside any widget tree and know only what SetUp sets on them.
    UIRefWidget dialogWidget, plainWidget;
};

// The instance and the dialog every kind of starting object gives, with and
// without the parent rule.
TEST_F(DesiredUIReferenceTest, InstanceSelection)
{
    gcDesiredUIWidget* widgetRef = New<gcDesiredUIWidget>();
    gcEntity* entity = Make<gcEntity>();
    // A dialog attached to nothing, for the case where the parent rule finds no parent.
    gcUIDialogInstance* alone = Make<gcUIDialogInstance>();
    struct Case
    {
        const char* what;
        int source;
        int parent;
        cBase* start;
        gcUITemplateInstance* instance;
        gcUIDialogInstance* dialog;
    };
    // With parent 1, Inner leads to dialog through holder. An instance shown nowhere keeps itself,
    // but a dialog without a parent gives null. The dialog is not always the instance found: b,
    // for which SetDialog is never called, gives dialog as its instance and null from GetDialog.
    const Case cases[] = {
        {"widget of a dialog", 2, 0, &dialogWidget, dialog, dialog},
        {"widget of an instance", 2, 0, &plainWidget, plain, nullptr},
        {"shown instance", 1, 0, inner, inner, nullptr},
        {"shown instance, parent", 1, 1, inner, dialog, dialog},
        {"instance shown nowhere, parent", 1, 1, plain, plain, nullptr},
        {"attached dialog, parent", 1, 1, dialog, parentDialog, parentDialog},
        {"unattached dialog, parent", 1, 1, alone, nullptr, nullptr},
        {"parent value 2 acts as 0", 1, 2, dialog, dialog, dialog},
        {"widget, parent", 2, 1, b, dialog, nullptr},
        {"entity", 1, 0, entity, nullptr, nullptr},
        {"explicit instance", 7, 0, nullptr, plain, nullptr},
        {"source 0", 0, 0, plain, nullptr, nullptr},
        {"source 12", 12, 0, plain, nullptr, nullptr},
        {"source -1", -1, 0, plain, nullptr, nullptr},
        {"template widget in object slot 4", 11, 0, &holder, dialog, dialog},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        gcDesiredUITemplateInstanceHelper selection;
        selection.m_source = static_cast<int8_t>(k.source);
        selection.m_parent = static_cast<int8_t>(k.parent);
        // Set in every case, so the rows with sources 0, 12 and -1 also prove that an unknown
        // source does not fall back to the explicit handle.
        selection.m_explicit = cHandle(plain);
        gcEventParams params;
        gcEventStackData data;
        // The same object goes into the slots behind sources 1, 2 and 11, so a row chooses its
        // path by source alone.
        params.m_pObjects[0] = params.m_pObjects[1] = k.start;
        data.m_pObjects[4] = k.start;
        InFrame(params, data, [&] {
            EXPECT_EQ(selection.Get(false), k.instance);
            EXPECT_EQ(selection.GetDialog(false), k.dialog);
        });
    }
    // A new helper starts with source 1, a frame slot, so it has nothing to resolve without a
    // frame.
    gcDesiredUITemplateInstanceHelper outside;
    EXPECT_EQ(outside.Get(false), nullptr);
    delete widgetRef;
}

// Relationship entries of an instance reference, the owned relationship,
// HasRelationship both ways and GetRelationships.
TEST_F(DesiredUIReferenceTest, Relationships)
{
    cEnumeration* links = MakeEnumeration("Links", {"Next", "Back", "Icon"});
    cEnumeration* other = MakeEnumeration("Other", {"X"});
    gcEntity* entity = Make<gcEntity>();
    // Makes Links set 0 of the template. The 0 passed to SetRelationship and the row
    // GetDefaultRelationships()[0] both refer to this set.
    menu->GetRelationshipSets().SetSize(1, cHandleT<cEnumeration>(links));
    const cEnumerationValue next = Value(links, 0), back = Value(links, 1), icon = Value(links, 2);
    menu->GetDefaultRelationships().SetSize(1);
    menu->GetDefaultRelationships()[0].SetSize(8);
    // A column is the slot index of the value's sub-handle, not its place in the list of names;
    // the row is sized to 8 beforehand so that the index fits. Back is set only here and not on
    // Inner, so the lookup has to reach the template's default.
    menu->GetDefaultRelationships()[0][back.GetSubHandle().GetIndex()] = cHandle(plain);
    inner->SetRelationship(0, next.GetSubHandle().GetIndex(), dialog);
    inner->SetRelationship(0, icon.GetSubHandle().GetIndex(), entity);

    gcDesiredUITemplateInstance* reference = New<gcDesiredUITemplateInstance>();
    reference->GetSelector().m_source = 7;
    reference->GetSelector().m_explicit = cHandle(inner);
    // A reference into the object, so that each case below changes the entry the next Get will
    // follow.
    gcDesiredEnumerationEntryHelper& entry = reference->GetRelationshipEntry().GetSelector();
    EXPECT_EQ(reference->Get(false), inner) << "entry source 0 follows nothing";
    entry.m_source = gcDesiredEnumerationEntryHelper::kExplicit;
    struct Case
    {
        const char* what;
        cEnumerationValue value;
        gcUITemplateInstance* instance;
        gcUIDialogInstance* dialog;
    };
    cEnumerationValue stale;
    // Names an enumeration that no longer resolves. This counts as no entry at all and keeps the
    // instance, unlike a value from a live set the template lacks, which gives null.
    stale.GetOwnerHandle() = cHandleT<cEnumeration>(Stale<cEnumeration>());
    // Next is found on Inner itself and Back in the template's default row. Icon leads to an
    // entity, which exists but is no template instance, so the result is null.
    const Case cases[] = {
        {"own object", next, dialog, nullptr},
        {"template default", back, plain, nullptr},
        {"not an instance", icon, nullptr, nullptr},
        {"set the template lacks", Value(other, 0), nullptr, nullptr},
        {"unresolved enumeration keeps the instance", stale, inner, nullptr},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        entry.m_value = k.value;
        EXPECT_EQ(reference->Get(false), k.instance);
        EXPECT_EQ(reference->GetObject(false), k.instance);
    }
    // GetDialog follows from the dialog the selection finds: only a dialog.
    reference->GetSelector().m_explicit = cHandle(dialog);
    entry.m_source = gcDesiredEnumerationEntryHelper::kNone;
    EXPECT_EQ(reference->GetDialog(false), dialog);

    // HasRelationship on Inner itself.
    reference->GetSelector().m_explicit = cHandle(inner);
    EXPECT_TRUE(reference->HasRelationship(icon, true)) << "any object counts";
    EXPECT_TRUE(reference->HasRelationship(back, true));
    const cEnumerationValue unset = links->Get(2);
    // Together with the next line this leaves nothing related through Icon. With flag true
    // HasRelationship then fails, as it wants an object; with false it is enough that the template
    // has the set, and so the value of Other fails even then.
    menu->GetDefaultRelationships()[0].RemoveAll();
    // Setting null clears the object but keeps the slot, which is why Inner's row still counts
    // three entries below.
    inner->SetRelationship(0, icon.GetSubHandle().GetIndex(), nullptr);
    EXPECT_FALSE(reference->HasRelationship(unset, true));
    EXPECT_TRUE(reference->HasRelationship(unset, false));
    EXPECT_FALSE(reference->HasRelationship(Value(other, 0), false));
    // One slot for each entry of Inner's row (Next to Icon), null where
    // nothing is related.
    cObject* found[4] = {};
    EXPECT_EQ(reference->GetRelationships(cHandleT<cEnumeration>(links), 4, found), 3);
    EXPECT_EQ(found[0], dialog);
    EXPECT_EQ(found[1], nullptr);
    EXPECT_EQ(found[2], nullptr);
    EXPECT_EQ(reference->GetRelationships(cHandleT<cEnumeration>(other), 4, found), 0);
    // Source 0 finds no instance, so the same questions that succeeded above give false and 0.
    reference->GetSelector().m_source = 0;
    EXPECT_FALSE(reference->HasRelationship(next, false));
    EXPECT_EQ(reference->GetRelationships(cHandleT<cEnumeration>(links), 4, found), 0);
    delete reference;
}

// Every relation from frame widgets, and frame objects that are not widgets.
TEST_F(DesiredUIReferenceTest, WidgetRelations)
{
    struct Case
    {
        const char* what;
        cBase* start;
        int relation;
        gcUIWidgetInstance* widget;
    };
    // The children of root are a, b and c in that order, so previous of a wraps to c and next of c
    // to a. The container of b is holder, because holder shows the instance b lives in; a dialog
    // has no such widget. An instance as start is first turned into its template widget and the
    // relation then applies to that: Inner with relation 1 asks for the parent of holder, which is
    // null.
    const Case cases[] = {
        {"self", b, 0, b},
        {"parent", b, 1, root},
        {"parent of an embedded root is its template widget", root, 1, &holder},
        {"parent of a dialog's root", dialog->GetRootWidget(), 1, nullptr},
        {"template", b, 2, nullptr},
        {"container", b, 3, &holder},
        {"container of a dialog's widget", &dialogWidget, 3, nullptr},
        {"first child", root, 4, a},
        {"first child of a leaf", b, 4, nullptr},
        {"previous of the first wraps", a, 5, c},
        {"next of the last wraps", c, 6, a},
        {"only child is its own previous", only, 5, only},
        {"only child is its own next", only, 6, only},
        {"relation 7 keeps the widget", b, 7, b},
        {"shown instance gives its template widget", inner, 0, &holder},
        {"dialog shown by no template widget", dialog, 0, nullptr},
        {"template widget's parent", inner, 1, nullptr},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        gcDesiredUIWidget* reference = New<gcDesiredUIWidget>();
        // The source keeps its starting value 1, which is why the start object goes into slot 0.
        reference->GetWidgetSelector().m_relation = static_cast<int8_t>(k.relation);
        gcEventParams params;
        gcEventStackData data;
        params.m_pObjects[0] = k.start;
        InFrame(params, data, [&] {
            EXPECT_EQ(reference->Get(gcUIWidgetInstance::Type(), false), k.widget);
            EXPECT_EQ(reference->GetObject(false), k.widget);
        });
        delete reference;
    }
    // The class filter: a template widget is a widget, a plain widget is no
    // template widget.
    gcDesiredUIWidgetHelper selection;
    gcEventParams params;
    gcEventStackData data;
    params.m_pObjects[0] = &holder;
    InFrame(params, data, [&] {
        EXPECT_EQ(selection.Get(nullptr, gcUIWidgetInstance::Type(), false), &holder);
        // Changed after the check and before the next InFrame, so the second frame sees b.
        params.m_pObjects[0] = b;
    });
    InFrame(params, data,
            [&] { EXPECT_EQ(selection.Get(nullptr, gcUITemplateWidgetInstance::Type(), false), nullptr); });
}

// Named widgets: looked up in an instance of exactly the named template.
TEST_F(DesiredUIReferenceTest, NamedWidgets)
{
    // A second template with no link to Menu; the reference below names Menu and must not accept
    // an instance of this one.
    gcUITemplate* derived = Make<gcUITemplate>("Derived");
    gcUITemplateInstance* ofDerived = Make<gcUITemplateInstance>();
    ofDerived->SetTemplate(derived);
    struct Case
    {
        const char* what;
        uint32_t widget;
        int relation;
        gcUITemplateInstance* instance;
        gcUIWidgetInstance* expected;
    };
    // 0x30001 has the slot of Button but another upper half, so it names a widget that is gone.
    // 0x20005 names slot 5, which the menu does not have. A widget found by name cannot be
    // combined with relation 1: the same 0x20001 that gives a in the second row gives null in the
    // last.
    const Case cases[] = {
        {"root", 0x7FFFFFFF, 0, inner, root},
        {"named", 0x20001, 0, inner, a},
        {"stale sub-handle", 0x30001, 0, inner, nullptr},
        {"slot past the table", 0x20005, 0, inner, nullptr},
        {"widget 0", 0, 0, inner, nullptr},
        {"another template's instance", 0x7FFFFFFF, 0, ofDerived, nullptr},
        {"no instance", 0x7FFFFFFF, 0, nullptr, nullptr},
        {"with a relation", 0x20001, 1, inner, nullptr},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        gcDesiredUIWidget* reference = New<gcDesiredUIWidget>();
        gcDesiredUIWidgetHelper& w = reference->GetWidgetSelector();
        w.m_source = 7;
        w.m_relation = static_cast<int8_t>(k.relation);
        w.m_template = cHandle(menu);
        w.m_widget = k.widget;
        // A row without an instance uses source 0, so nothing is selected instead of an empty
        // explicit handle being followed.
        reference->GetInstanceSelector().m_source = k.instance ? 7 : 0;
        reference->GetInstanceSelector().m_explicit = cHandle(k.instance);
        EXPECT_EQ(reference->GetObject(false), k.expected);
        // GetTemplate returns the selected instance even where the widget lookup fails, so the two
        // results do not depend on each other.
        EXPECT_EQ(reference->GetTemplate(false), k.instance);
        delete reference;
    }
    // Without an instance selection, GetTemplate takes the frame widget's.
    gcDesiredUIWidget* reference = New<gcDesiredUIWidget>();
    // Source 0 leaves only the widget side to give an answer: its own source is still 1 and reads
    // plainWidget from slot 0.
    reference->GetInstanceSelector().m_source = 0;
    gcEventParams params;
    gcEventStackData data;
    params.m_pObjects[0] = &plainWidget;
    InFrame(params, data, [&] { EXPECT_EQ(reference->GetTemplate(false), plain); });
    delete reference;
}

// Script text of widget references, and a buffer too small for it.
TEST_F(DesiredUIReferenceTest, Text)
{
    struct Case
    {
        int instanceSource;
        int parent;
        const cObject* named;
        uint32_t widget;
        int widgetSource;
        int relation;
        const char* text;
    };
    const Case cases[] = {
        {7, 0, menu, 0x20001, 7, 0, "Inner.Menu.Button"},
        {7, 1, menu, 0x7FFFFFFF, 7, 0, "Inner.Parent.Menu.Root"},
        {7, 3, menu, 0x10002, 7, 0, "Inner.???.Menu.<2>"},
        {7, 0, menu, 0, 7, 0, "Inner.Menu.<none>"},
        {7, 0, menu, 0x30001, 7, 0, "Inner.Menu.???"},
        {7, 0, nullptr, 0x20001, 7, 0, "Inner.<none>"},
        // A template handle naming an object of another kind: its name, no
        // widget part.
        {7, 0, plain, 0x20001, 7, 0, "Inner.Plain"},
        {7, 0, menu, 0x20001, 7, 6, "Inner.Menu.<NextSibling>"},
        {0, 0, menu, 0x20001, 7, 0, "<none>.Menu.Button"},
        {1, 0, menu, 0x20001, 7, 0, "???.Menu.Button"},
        {7, 0, menu, 0, 5, 3, "<Iterator>.<Container>"},
        {7, 0, menu, 0, 0, 9, "<none>.???"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.text);
        gcDesiredUIWidget reference;
        reference.GetInstanceSelector().m_source = static_cast<int8_t>(k.instanceSource);
        reference.GetInstanceSelector().m_parent = static_cast<int8_t>(k.parent);
        reference.GetInstanceSelector().m_explicit = cHandle(inner);
        reference.GetWidgetSelector().m_source = static_cast<int8_t>(k.widgetSource);
        reference.GetWidgetSelector().m_relation = static_cast<int8_t>(k.relation);
        reference.GetWidgetSelector().m_template = cHandle(k.named);
        reference.GetWidgetSelector().m_widget = k.widget;
        char text[128] = "";
        reference.GetText(text, sizeof text);
        EXPECT_STREQ(text, k.text);
        // GetText appends to what the buffer holds, and the size counts the whole buffer. Of eight
        // characters one is the terminator and two are taken, so Inner.Menu.Button is cut and
        // leaves abInner.
        char small[8] = "ab";
        reference.GetText(small, sizeof small);
        EXPECT_EQ(std::strncmp(small, (std::string("ab") + k.text).c_str(), 7), 0);
        EXPECT_LE(std::strlen(small), 7u);
    }
}

// Stored forms: outer versions, the old selection forms, and the widget
// reference of version 1 without an instance selection.
TEST_F(DesiredUIReferenceTest, StoredForms)
{
    const RefWriter::Explicit stored = Stored(plain);
    const RefWriter::Explicit named = Stored(menu);
    // Shared by both tables below; for widget references the parent field holds the expected
    // relation.
    struct Case
    {
        const char* what;
        uint32_t version;
        uint32_t selectorVersion;
        bool reads;
        int source;
        int parent;
    };
    // The old selector is stored as 0x1205 and must give source 5, its low byte, while the parent
    // stays at the 2 set before the read. The rejected outer version leaves the starting source 1
    // and the same parent.
    const Case instanceCases[] = {
        {"current", 1, 4, true, 9, 1},
        {"old selector keeps the parent", 1, 3, true, 5, 2},
        {"outer version 2", 2, 4, false, 1, 2},
    };
    for (const Case& k : instanceCases)
    {
        SCOPED_TRACE(k.what);
        ObjectFileWriter w;
        w.BeginBlock(k.version);
        RefWriter::Base(w);
        w.BeginBlock(k.selectorVersion);
        // Selector version 4 stores source and parent as two separate bytes, the older form as one
        // 32-bit value.
        if (k.selectorVersion >= 4)
            w.U8(9).U8(1);
        else
            w.U32(0x1205);
        RefWriter::Handle(w, stored);
        w.EndBlock();
        RefWriter::EntryBlock(w, {});
        w.EndBlock();
        // A marker right behind the block. Reading it back proves that the position is correct
        // afterwards, also when the version was rejected and the content was not used.
        w.U32(0x600DF00D);
        gcDesiredUITemplateInstance* reference = New<gcDesiredUITemplateInstance>();
        // Differs from the stored parent 1, so a value that was read can be told from one that was
        // left alone.
        reference->GetSelector().m_parent = 2;
        auto file = Open(w);
        EXPECT_EQ(reference->Read(*file, Pool()), k.reads);
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        EXPECT_EQ(reference->GetSelector().m_source, k.source);
        EXPECT_EQ(reference->GetSelector().m_parent, k.parent);
        EXPECT_EQ(reference->GetSelector().m_explicit.Get(), k.reads ? plain : nullptr);
        delete reference;
    }
    // Version 1 with the old selector takes source 5 from the low byte of 0x305 and ends with
    // relation 0. Version 3 is rejected and leaves source 1 and relation 0.
    const Case widgetCases[] = {
        {"version 2", 2, 2, true, 9, 1},
        {"version 1, old widget selector", 1, 1, true, 5, 0},
        {"version 3", 3, 2, false, 1, 0},
    };
    for (const Case& k : widgetCases)
    {
        SCOPED_TRACE(k.what);
        ObjectFileWriter w;
        w.BeginBlock(k.version);
        RefWriter::Base(w);
        w.BeginBlock(k.selectorVersion);
        if (k.selectorVersion >= 2)
            w.U8(9).U8(1);
        else
            w.U32(0x305);
        RefWriter::Handle(w, named);
        w.U32(0x20001);
        w.EndBlock();
        // Version 2 is the one form tested that carries an instance selection after the widget
        // selection.
        if (k.version == 2)
        {
            w.BeginBlock(4).U8(11).U8(1);
            RefWriter::Handle(w, stored);
            w.EndBlock();
        }
        w.EndBlock();
        w.U32(0x600DF00D);
        gcDesiredUIWidget* reference = New<gcDesiredUIWidget>();
        auto file = Open(w);
        EXPECT_EQ(reference->Read(*file, Pool()), k.reads);
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        const gcDesiredUIWidgetHelper& s = reference->GetWidgetSelector();
        EXPECT_EQ(s.m_source, k.source);
        EXPECT_EQ(s.m_relation, k.parent);
        EXPECT_EQ(s.m_template.Get(), k.reads ? menu : nullptr);
        EXPECT_EQ(s.m_widget, k.reads ? 0x20001u : 0u);
        // Without a stored instance selection, whether the form is old or rejected, the selector
        // must keep its starting source 1 and an empty handle.
        const bool withInstance = k.reads && k.version == 2;
        EXPECT_EQ(reference->GetInstanceSelector().m_source, withInstance ? 11 : 1);
        EXPECT_EQ(reference->GetInstanceSelector().m_explicit.Get(), withInstance ? plain : nullptr);
        delete reference;
    }
    // The template reference: the common form of version 1, default source 1.
    gcDesiredUITemplate* reference = New<gcDesiredUITemplate>();
    EXPECT_EQ(reference->GetHelper().m_primary, gcDesiredObjectHelper::kParam0);
    ObjectFileWriter w;
    // Source 7 is the explicit one, so the object can be checked below without a frame.
    RefWriter::CommonBlock(w, {.version = 1, .baseVersion = 1, .primary = 7, .object = named, .relationship = nullptr});
    auto file = Open(w);
    EXPECT_TRUE(reference->Read(*file, Pool()));
    EXPECT_EQ(reference->GetObject(false), menu);
    EXPECT_EQ(reference->GetDesiredType(), gcUITemplate::Type());
    delete reference;
}

// Copies take both selections and the relationship entry.
TEST_F(DesiredUIReferenceTest, Copies)
{
    gcDesiredUIWidget* widget = New<gcDesiredUIWidget>();
    widget->GetWidgetSelector() = {7, 0, cHandle(menu), 0x20001};
    widget->GetInstanceSelector().m_source = 7;
    widget->GetInstanceSelector().m_explicit = cHandle(inner);
    gcDesiredUIWidget* widgetCopy = New<gcDesiredUIWidget>();
    widgetCopy->AssignCopy(widget);
    // Finding a needs the named widget from one selection and Inner from the other, so this fails
    // if either was not copied.
    EXPECT_EQ(widgetCopy->GetObject(false), a);
    gcDesiredUITemplateInstance* instance = New<gcDesiredUITemplateInstance>();
    instance->GetSelector().m_source = 7;
    instance->GetSelector().m_parent = 1;
    instance->GetSelector().m_explicit = cHandle(inner);
    gcDesiredUITemplateInstance* instanceCopy = New<gcDesiredUITemplateInstance>();
    instanceCopy->AssignCopy(instance);
    // The source is of another class and must be ignored. The result below still comes from the
    // earlier copy: Inner with the parent rule gives dialog.
    instanceCopy->AssignCopy(widget);
    EXPECT_EQ(instanceCopy->GetObject(false), dialog);
    // The casts give the list one element type, and each object is then deleted through cBase.
    for (cBase* b2 : {static_cast<cBase*>(widget), static_cast<cBase*>(widgetCopy), static_cast<cBase*>(instance),
                      static_cast<cBase*>(instanceCopy)})
        delete b2;
}

// A property kind without text: empty text (nothing written for a length of
// 0), the null entry, and setting ignored.
TEST_F(DesiredUIReferenceTest, PropertyWithoutText)
{
    UIRefProperty property;
    // Filled beforehand so that the two calls can be told apart: length 0 must leave the a in
    // place, and length 4 must put a terminator there.
    char16_t text[4] = u"abc";
    EXPECT_FALSE(property.GetString(inner, text, 0));
    EXPECT_EQ(text[0], u'a');
    EXPECT_FALSE(property.GetString(inner, text, 4));
    EXPECT_EQ(text[0], 0);
    // Starts out different from a default entry, so the comparison below shows that GetString
    // reset it.
    gcStringTableEntry entry(nullptr, 5);
    EXPECT_FALSE(property.GetString(inner, &entry));
    EXPECT_EQ(entry, gcStringTableEntry());
    // Nothing is checked after these two calls; they only have to return. The cast in the second
    // one selects the overload that takes a gcStringValue, here with a null pointer.
    property.SetString(inner, u"new");
    property.SetString(inner, static_cast<const gcStringValue*>(nullptr));
}

} // namespace
