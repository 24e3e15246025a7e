/*
 * Builds two linked UI templates node by node in one pool and makes live dialog instances from
 * them on request. The constructor makes and registers the shared enumerations and strings first,
 * then the inner template, then the dialog template whose Host node refers to it. Open turns the
 * dialog template into an instance and replaces the one before. The widget lookups go through that
 * instance by sub-handle and give null until Open has run, while Node searches the template and
 * works as soon as the tree is constructed.
 */
#include "tests/support/UIWidgetTree.h"

#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cManager.h"
#include "game/ref/gcStringTable.h"
#include "game/ui/gcGenericSubscriber.h"
#include "game/ui/gcUICheckBox.h"
#include "game/ui/gcUICheckBoxInstance.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIGroup.h"
#include "game/ui/gcUIListBox.h"
#include "game/ui/gcUIListBoxInstance.h"
#include "game/ui/gcUIProperty.h"
#include "game/ui/gcUIScrollBox.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateWidget.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/ui/gcUITextBox.h"
#include "game/ui/gcUITextBoxInstance.h"
#include "game/save/gcFloatSet.h"
#include "math/mVec2.h"

namespace
{
using UITemplateBuilder::Sub;

// One counter serves every kind of object and every tree in the process, and it is not reset. Two
// trees alive together, or two dialogs opened in turn, therefore register under different GUIDs.
uint32_t NextSerial()
{
    static uint32_t s_serial = 0;
    return ++s_serial;
}

// The node is not yet part of the tree: the caller still has to pass it to AddWidget on its
// parent. T must be the class that T::New really makes, since the cast is unchecked.
template <class T>
T* MakeNode(cMemPool* pool, gcUITemplate* owner, const char* name, int index, uint32_t flags)
{
    T* node = static_cast<T*>(T::New(pool, owner));
    node->SetName(name);
    node->SetSubHandle(Sub(index));
    node->SetFlags(flags);
    return node;
}

gcUIGroup* Group(cMemPool* pool, gcUITemplate* owner, const char* name, int index, uint32_t flags, float w,
                 float h)
{
    gcUIGroup* group = MakeNode<gcUIGroup>(pool, owner, name, index, flags);
    group->SetSize(mVec2(w, h));
    return group;
}

// A registered enumeration of count entries with sequential ids.
cEnumeration* Enumeration(cMemPool* pool, const char* name, int count)
{
    auto* e = static_cast<cEnumeration*>(cEnumeration::New(pool, nullptr));
    e->SetGUID(cGUID(0x7E57A1B3, NextSerial()));
    e->SetName(name);
    // The flag is set before the loop, so it already applies when the entries are created from
    // their default values.
    e->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
    for (int i = 0; i < count; ++i)
    {
        cEnumerationValue value;
        e->CreateSubObject(cEnumerationEntry::Type(), &value);
    }
    cManager::Add(e);
    return e;
}

// A text box showing entry of the strings, with kTextParams number
// parameters.
gcUITextBox* TextBox(cMemPool* pool, gcUITemplate* owner, const char* name, int index, uint32_t flags,
                     const gcStringTableEntry& entry)
{
    gcUITextBox* box = MakeNode<gcUITextBox>(pool, owner, name, index, flags);
    box->m_textEntry = entry;
    box->m_numberParamCount = UIWidgetTree::kTextParams;
    box->m_localSize = mVec2(30.0f, 10.0f);
    return box;
}

// A list box over a generic source of kListSlots slots, four rows visible.
gcUIListBox* ListBox(cMemPool* pool, gcUITemplate* owner, const char* name, int index, uint32_t flags)
{
    gcUIListBox* list = MakeNode<gcUIListBox>(pool, owner, name, index, flags);
    auto* source = static_cast<gcGenericSubscriber*>(gcGenericSubscriber::New(pool, list));
    // With 8 slots and 4 visible rows, half of the slots lie outside the window, which leaves room
    // to scroll.
    source->SetNumSlots(UIWidgetTree::kListSlots);
    source->SetNumVisible(4);
    list->m_source.Set(source);
    return list;
}

// The variable, timer and time-since sets of the tree's templates.
void Declare(cMemPool* pool, gcUITemplate* t, cEnumeration* vars, cEnumeration* timers, cEnumeration* since)
{
    // The float set is a new object for each template, while the enumerations are shared by both.
    // The size of 3 has to match the entry count given to vars; the loop starts the values at 1.5,
    // 2.5 and 3.5.
    auto* set = static_cast<gcFloatSet*>(gcFloatSet::New(pool, t));
    set->SetEnumeration(vars);
    set->SetSize(3);
    for (int i = 0; i < 3; ++i)
        set->Set(i, 1.5f + static_cast<float>(i));
    t->GetVariableSets().InsertAt(0, set);
    t->GetTimerSets().SetSize(1);
    t->GetTimerSets()[0] = cHandleT<cEnumeration>(timers);
    t->GetTimeSinceSets().SetSize(1);
    t->GetTimeSinceSets()[0] = cHandleT<cEnumeration>(since);
}
} // namespace

// A negative extra counts as 0, which keeps WidgetCount at kFirstExtra or above.
UIWidgetTree::UIWidgetTree(int extra, bool mixedExtras) : m_extra(extra > 0 ? extra : 0)
{
    constexpr uint32_t kShown = gcUIWidget::kFlagEnabled | gcUIWidget::kFlagVisible;
    constexpr uint32_t kFocusable = kShown | gcUIWidget::kFlagFocusable;
    cMemPool* pool = &m_pool;

    m_vars = Enumeration(pool, "Tree Vars", 3);
    m_timers = Enumeration(pool, "Tree Timers", 2);
    m_since = Enumeration(pool, "Tree Since", 2);
    m_props = Enumeration(pool, "Tree Props", 2);
    m_strings = static_cast<gcStringTable*>(gcStringTable::New(pool, nullptr));
    m_strings->SetGUID(cGUID(0x7E57A1B4, NextSerial()));
    m_strings->SetName("Tree Strings");
    m_strings->SetSize(2);
    m_strings->Set(0, u"Hello world");
    m_strings->Set(1, u"Bye");
    cManager::Add(m_strings);
    // The entry names its string by the sub-handle of the table's first sub-object, so the strings
    // have to be set before this point.
    const gcStringTableEntry hello(m_strings,
                                   cSubHandleT<gcString>(m_strings->GetSubObject(0)->GetSubHandleValue()));

    m_innerTemplate = static_cast<gcUITemplate*>(gcUITemplate::New(pool, nullptr));
    m_innerTemplate->SetGUID(cGUID(0x7E57A1B0, NextSerial()));
    m_innerTemplate->SetName("Tree Inner");
    cManager::Add(m_innerTemplate);
    gcUIGroup* inner = Group(pool, m_innerTemplate, "Inner", kInner, kShown, 8.0f, 8.0f);
    m_innerTemplate->GetRootWidget()->AddWidget(inner);
    inner->AddWidget(Group(pool, m_innerTemplate, "Leaf", kLeaf, kShown, 4.0f, 4.0f));
    Declare(pool, m_innerTemplate, m_vars, m_timers, m_since);
    auto* property = static_cast<gcUIPropertyVariable*>(gcUIPropertyVariable::New(pool, m_innerTemplate));
    // Property entry 0 leads to variable entry 1, so the two indexes differ on purpose of the
    // lookup; the variable starts at 2.5.
    property->SetKey(m_props->Get(0));
    property->SetVariable(m_vars->Get(1));
    m_innerTemplate->GetNamedProperties().InsertAt(0, property);
    m_innerTemplate->Reset(pool, true);

    m_dialogTemplate = static_cast<gcUIDialog*>(gcUIDialog::New(pool, nullptr));
    m_dialogTemplate->SetGUID(cGUID(0x7E57A1B1, NextSerial()));
    m_dialogTemplate->SetName("Tree Dialog");
    m_dialogTemplate->SetDialogFlags(0);
    cManager::Add(m_dialogTemplate);
    gcUIWidget* root = m_dialogTemplate->GetRootWidget();
    gcUIGroup* panel = Group(pool, m_dialogTemplate, "Panel", kPanel, kShown, 40.0f, 20.0f);
    root->AddWidget(panel);
    panel->AddWidget(Group(pool, m_dialogTemplate, "A", kA, kFocusable, 10.0f, 10.0f));
    panel->AddWidget(Group(pool, m_dialogTemplate, "B", kB, kFocusable, 10.0f, 10.0f));
    panel->AddWidget(Group(pool, m_dialogTemplate, "C", kC, kFocusable, 10.0f, 10.0f));
    root->AddWidget(MakeNode<gcUICheckBox>(pool, m_dialogTemplate, "Check", kCheck, kFocusable));
    gcUITemplateWidget* host = MakeNode<gcUITemplateWidget>(pool, m_dialogTemplate, "Host", kHost, kShown);
    // Host refers to the inner template by handle, which is why that template is built and
    // registered first.
    host->SetTemplateHandle(cHandleT<gcUITemplate>(m_innerTemplate));
    root->AddWidget(host);
    root->AddWidget(MakeNode<gcUIScrollBox>(pool, m_dialogTemplate, "Scroll", kScroll, kShown));
    root->AddWidget(TextBox(pool, m_dialogTemplate, "Text", kText, kShown, hello));
    root->AddWidget(ListBox(pool, m_dialogTemplate, "List", kList, kShown));
    gcUIWidget* previous = nullptr;
    // Extras nest in chains of kChain. With 7 extras, indexes 10 to 14 hang one inside the other
    // from Panel, then 15 starts again at Panel and holds 16. At k = 0 the parent is Panel, so
    // previous is not used while it is still null.
    for (int k = 0; k < m_extra; ++k)
    {
        const int index = kFirstExtra + k;
        gcUIWidget* node = nullptr;
        // The kind repeats every 3 nodes and the chain every 5, independently of each other.
        // Indexes 10, 11 and 12 are a group, a text box and a list box, each inside the one
        // before.
        if (mixedExtras && k % 3 == 1)
            node = TextBox(pool, m_dialogTemplate, "Extra Text", index, kShown, hello);
        else if (mixedExtras && k % 3 == 2)
            node = ListBox(pool, m_dialogTemplate, "Extra List", index, kShown);
        else
            node = Group(pool, m_dialogTemplate, "Extra", index, kShown, 2.0f, 2.0f);
        (k % kChain == 0 ? static_cast<gcUIWidget*>(panel) : previous)->AddWidget(node);
        previous = node;
    }
    Declare(pool, m_dialogTemplate, m_vars, m_timers, m_since);
    m_dialogTemplate->Reset(pool, true);
}

// Users go before what they use: the instance before its template, the dialog template before the
// inner one that Host names, and the strings and enumerations last. The pool is a member, so it
// outlives this body and the memory is still there for each delete. Without a call to Open the
// dialog is null and its delete does nothing.
UIWidgetTree::~UIWidgetTree()
{
    delete m_dialog;
    delete m_dialogTemplate;
    delete m_innerTemplate;
    delete m_strings;
    delete m_props;
    delete m_since;
    delete m_timers;
    delete m_vars;
}

// The previous dialog is deleted first, so pointers to it or to its widgets, kept from an earlier
// Open, are dead after this call. The new one gets a fresh GUID, so a caller has to fetch its
// widgets again.
gcUIDialogInstance* UIWidgetTree::Open()
{
    delete m_dialog;
    m_dialog = cPoolNew<gcUIDialogInstance>(&m_pool, static_cast<cBase*>(nullptr));
    m_dialog->SetGUID(cGUID(0x7E57A1B2, NextSerial()));
    m_dialog->SetName("Tree");
    cManager::Add(m_dialog);
    m_dialog->SetTemplate(m_dialogTemplate);
    m_dialog->Reset(&m_pool, true);
    return m_dialog;
}

// This gives the template's node, not the live widget; Widget gives the instance's counterpart for
// the same index.
gcUIWidget* UIWidgetTree::Node(int i) const
{
    return m_dialogTemplate->FindWidget(Sub(i));
}

gcUIWidgetInstance* UIWidgetTree::Widget(int i) const
{
    return m_dialog ? m_dialog->GetWidget(Sub(i)) : nullptr;
}

// The type is checked before the cast, so the result is null both before Open and when the widget
// found is of another class. Host, Text and List follow the same pattern.
gcUICheckBoxInstance* UIWidgetTree::Check() const
{
    gcUIWidgetInstance* w = Widget(kCheck);
    return w && w->IsA(gcUICheckBoxInstance::Type()) ? static_cast<gcUICheckBoxInstance*>(w) : nullptr;
}

gcUITemplateWidgetInstance* UIWidgetTree::Host() const
{
    gcUIWidgetInstance* w = Widget(kHost);
    return w && w->IsA(gcUITemplateWidgetInstance::Type()) ? static_cast<gcUITemplateWidgetInstance*>(w) : nullptr;
}

gcUITemplateInstance* UIWidgetTree::Inner() const
{
    gcUITemplateWidgetInstance* host = Host();
    return host ? host->GetEmbeddedInstance() : nullptr;
}

// Indexes here count within the hosted template and overlap the dialog's own: InnerWidget(2) is
// Leaf, whereas Widget(2) is A. A null from Host or from its embedded instance is passed on as
// null.
gcUIWidgetInstance* UIWidgetTree::InnerWidget(int i) const
{
    gcUITemplateInstance* inner = Inner();
    return inner ? inner->GetWidget(Sub(i)) : nullptr;
}

gcUITextBoxInstance* UIWidgetTree::Text() const
{
    gcUIWidgetInstance* w = Widget(kText);
    return w && w->IsA(gcUITextBoxInstance::Type()) ? static_cast<gcUITextBoxInstance*>(w) : nullptr;
}

gcUIListBoxInstance* UIWidgetTree::List() const
{
    gcUIWidgetInstance* w = Widget(kList);
    return w && w->IsA(gcUIListBoxInstance::Type()) ? static_cast<gcUIListBoxInstance*>(w) : nullptr;
}
