#pragma once
// A UI template instance: the run-time copy of a UI template, with a widget
// instance per widget of the template and its own relationship objects. An
// instance shown by a template widget is owned by that widget. So far the
// template, the widget table and the relationships; state, handlers and
// drawing come with the instances.
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cObject.h"

#include <cstdint>
#include <vector>

class gcUITemplate;
class gcUIWidgetInstance;

class gcUITemplateInstance : public cObject
{
    C_REFLECTED_CLASS(gcUITemplateInstance, cObject)
public:
    explicit gcUITemplateInstance(cBase* owner = nullptr) : cObject(owner) {}

    cHandleT<gcUITemplate> GetTemplate() const { return m_template; }
    void SetTemplate(const gcUITemplate* source);

    // The widget instance of a widget sub-handle: the root widget instance
    // for 0x7FFFFFFF, else the table entry at the low 16 bits whose stored
    // sub-handle is the whole value; null otherwise.
    gcUIWidgetInstance* GetWidget(uint32_t subHandle) const;
    gcUIWidgetInstance* GetRootWidget() const { return m_root; }
    void SetRootWidget(gcUIWidgetInstance* widget) { m_root = widget; }
    std::vector<gcUIWidgetInstance*>& GetWidgets() { return m_widgets; }

    // The object related through value: set = the position of value's
    // enumeration among the template's sets, slot = the index of value's
    // entry (which must exist); this instance's object there when live, else
    // the template's default. Null when the template does not resolve, the
    // enumeration is not one of its sets, or nothing is stored. No class
    // check; the flag changes nothing.
    cObject* GetRelationship(const cEnumerationValue& value, bool flag) const;
    // Up to max objects related through the enumeration's set, in slot
    // order; answers how many were written.
    int GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const;
    // Stores object for (set, slot), growing this instance's tables.
    void SetRelationship(int set, int slot, const cObject* object);

private:
    cObject* GetRelated(int set, int slot) const;

    cHandleT<gcUITemplate> m_template;
    gcUIWidgetInstance* m_root = nullptr;
    std::vector<gcUIWidgetInstance*> m_widgets;
    std::vector<std::vector<cHandle>> m_relationships;
};
