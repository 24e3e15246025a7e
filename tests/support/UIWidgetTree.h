#pragma once
// A dialog built over the real UI instance classes, for the tests and
// benchmarks of what scripts read and change on widgets. Two templates are
// made in the tree's own pool and registered in the instance manager under
// GUIDs of their own:
//
//   "Tree Dialog" (a dialog template)          "Tree Inner" (a template)
//     root                                        root
//       Panel   group Sub(1), 40 x 20               Inner  group Sub(1)
//         A     group Sub(2), 10 x 10                 Leaf group Sub(2)
//         B     group Sub(3), 10 x 10
//         C     group Sub(4), 10 x 10
//       Check   check box Sub(5)
//       Host    template widget Sub(6) showing "Tree Inner"
//       Scroll  scroll box Sub(7)
//       Text    text box Sub(8), 30 x 10, showing entry 0 of "Tree
//               Strings" ("Hello world"), four number parameters
//       List    list box Sub(9) over a generic source of kListSlots
//               slots, four rows visible (no row widgets)
//       extra groups Sub(10) on, under Panel in chains of five (the
//       first of each chain a child of Panel, each other one the only child
//       of the one before); with mixed extras every third one from the
//       second is a text box and every third from the third a list box
//
// Both templates declare the same sets: float variables "Tree Vars" (three
// entries starting at 1.5, 2.5, 3.5), timers "Tree Timers" and time-since
// counters "Tree Since" (two entries each). "Tree Inner" also names
// a property by "Tree Props": entry 0 is its variable "Tree Vars" entry 1;
// entry 1 names no property.
//
// Every node is shown and enabled; A, B, C and Check are focusable. Open
// makes the dialog instance from its template (registered, so a stored
// handle names it) with the hosted instance inside Host. Nodes may be
// changed (handlers added) between the constructor and Open.
#include "core/cMemPool.h"
#include "tests/support/UITemplateBuilder.h"

#include <cstdint>

class cEnumeration;
class gcStringTable;
class gcUICheckBoxInstance;
class gcUIListBoxInstance;
class gcUITextBoxInstance;
class gcUIDialog;
class gcUIDialogInstance;
class gcUITemplate;
class gcUITemplateInstance;
class gcUITemplateWidgetInstance;
class gcUIWidget;
class gcUIWidgetInstance;

class UIWidgetTree
{
public:
    static constexpr int kPanel = 1;
    static constexpr int kA = 2;
    static constexpr int kB = 3;
    static constexpr int kC = 4;
    static constexpr int kCheck = 5;
    static constexpr int kHost = 6;
    static constexpr int kScroll = 7;
    static constexpr int kText = 8;
    static constexpr int kList = 9;
    static constexpr int kFirstExtra = 10;
    static constexpr int kListSlots = 8;
    static constexpr int kTextParams = 4;
    static constexpr int kChain = 5;
    // Widgets of the hosted template.
    static constexpr int kInner = 1;
    static constexpr int kLeaf = 2;

    explicit UIWidgetTree(int extra = 0, bool mixedExtras = false);
    ~UIWidgetTree();
    UIWidgetTree(const UIWidgetTree&) = delete;
    UIWidgetTree& operator=(const UIWidgetTree&) = delete;

    // Makes (again) the dialog instance from the dialog template.
    gcUIDialogInstance* Open();

    cMemPool* Pool() { return &m_pool; }
    gcUIDialog* DialogTemplate() const { return m_dialogTemplate; }
    gcUITemplate* InnerTemplate() const { return m_innerTemplate; }
    // The dialog template's node of index i.
    gcUIWidget* Node(int i) const;

    gcUIDialogInstance* Dialog() const { return m_dialog; }
    // The dialog's widget of index i (null before Open).
    gcUIWidgetInstance* Widget(int i) const;
    gcUICheckBoxInstance* Check() const;
    gcUITemplateWidgetInstance* Host() const;
    // The instance Host shows, and its widget of index i.
    gcUITemplateInstance* Inner() const;
    gcUIWidgetInstance* InnerWidget(int i) const;
    int WidgetCount() const { return kFirstExtra + m_extra; }
    // The text box and the list box of the dialog (Sub(kText), Sub(kList)).
    gcUITextBoxInstance* Text() const;
    gcUIListBoxInstance* List() const;

    // The sets both templates declare, the property names and the strings.
    cEnumeration* Vars() const { return m_vars; }
    cEnumeration* Timers() const { return m_timers; }
    cEnumeration* Since() const { return m_since; }
    cEnumeration* Props() const { return m_props; }
    gcStringTable* Strings() const { return m_strings; }

private:
    cDynamicMemPool m_pool{"ui widget tree", 16u << 20, 0};
    int m_extra = 0;
    gcUIDialog* m_dialogTemplate = nullptr;
    gcUITemplate* m_innerTemplate = nullptr;
    gcUIDialogInstance* m_dialog = nullptr;
    cEnumeration* m_vars = nullptr;
    cEnumeration* m_timers = nullptr;
    cEnumeration* m_since = nullptr;
    cEnumeration* m_props = nullptr;
    gcStringTable* m_strings = nullptr;
};
