#pragma once
// A UI template: the stored description UI template instances are made from.
// So far its widget table, its root widget, its relationship sets (one
// enumeration each, with a default object per entry) and its named
// properties; the widgets' contents, handlers and reading come with the
// templates.
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cObject.h"

#include <cstdint>
#include <vector>

class gcUIProperty;
class gcUIWidget;

class gcUITemplate : public cObject
{
    C_REFLECTED_CLASS(gcUITemplate, cObject)
public:
    // The sub-handle that names a template's root widget.
    static constexpr uint32_t kRootWidget = 0x7FFFFFFF;

    explicit gcUITemplate(cBase* owner = nullptr) : cObject(owner) {}

    // The widget of a sub-handle: the root widget for kRootWidget, else the
    // table entry at the low 16 bits whose sub-handle is the whole value;
    // null for 0 and for anything else.
    gcUIWidget* FindWidget(uint32_t subHandle) const;
    gcUIWidget* GetRootWidget() const { return m_root; }
    void SetRootWidget(gcUIWidget* widget) { m_root = widget; }
    // The widget table; slot i holds the widget whose sub-handle's low 16
    // bits are i (null for an empty slot).
    std::vector<gcUIWidget*>& GetWidgets() { return m_widgets; }

    struct gcRelationshipSet
    {
        cHandleT<cEnumeration> m_enumeration;
        std::vector<cHandle> m_defaults; // one per entry slot
    };
    // The position of enumeration among the relationship sets, -1 when absent.
    int FindRelationshipSetIndex(cHandleT<cEnumeration> enumeration) const;
    const std::vector<gcRelationshipSet>& GetRelationshipSets() const { return m_sets; }
    std::vector<gcRelationshipSet>& GetRelationshipSets() { return m_sets; }

    // The first named property whose key equals key; null when none.
    gcUIProperty* FindProperty(const cEnumerationValue& key) const;
    std::vector<gcUIProperty*>& GetNamedProperties() { return m_properties; }

private:
    gcUIWidget* m_root = nullptr;
    std::vector<gcUIWidget*> m_widgets;
    std::vector<gcRelationshipSet> m_sets;
    std::vector<gcUIProperty*> m_properties;
};
