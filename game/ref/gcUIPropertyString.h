#pragma once
// A string value on a named property of the UI template instance that a
// template widget shows: the widget reference finds the template widget,
// the enumeration entry names the property (the first of the shown
// instance's template with that key). The property reads and takes the
// text; without a property the getters give the empty text and the null
// entry (true) and the setters do nothing.
//
// Stored form: a block of version 1 holding the string-l-value block, the
// widget reference and the enumeration entry, each in its own form.
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredUIWidget.h"
#include "game/ref/gcStringLValue.h"

class gcUIProperty;
class gcUITemplateInstance;

class gcUIPropertyString : public gcStringLValue
{
    C_REFLECTED_CLASS(gcUIPropertyString, gcStringLValue)
public:
    explicit gcUIPropertyString(cBase* owner = nullptr) : gcStringLValue(owner), m_widget(this), m_property(this) {}

    bool Read(cFile& file, cMemPool* pool) override;
    // Both references.
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the enumeration entry.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // The widget reference's script text, then "." and the entry's name,
    // from the start of out (kNameCapacity characters).
    void GetName(char* out) const override;

    void Get(char16_t* buffer, int length) const override;
    bool Get(gcStringTableEntry* entry) const override;
    void Set(const char16_t* text) const override;
    void Set(const gcStringValue* source) const override;

    gcDesiredUIWidget& GetWidget() { return m_widget; }
    gcDesiredEnumerationEntry& GetProperty() { return m_property; }

private:
    // The property and the instance it is asked for; null when the widget
    // is no template widget, shows no instance, or the instance's template
    // has no property of the key.
    const gcUIProperty* Find(gcUITemplateInstance** instance) const;

    gcDesiredUIWidget m_widget;
    gcDesiredEnumerationEntry m_property;
};
