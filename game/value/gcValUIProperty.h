#pragma once
// The settable script value of a named property of a template embedded in
// a dialog: the widget must be a template widget; its hosted instance's
// template looks the property up by the name (an enumeration entry), and
// the property reads or writes its value for the hosted instance (what it
// stands for, and how it converts the float, is the property's own). No
// template widget, hosted instance, template or property: 0.0, and a write
// does nothing.
//
// Stored form: class-block version 2: the widget reference, the name.
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcUIProperty;
class gcUITemplateInstance;

class gcValUIProperty : public gcLValue
{
    C_REFLECTED_CLASS(gcValUIProperty, gcLValue)
    GC_NODE_FRAME(gcValUIProperty)
public:
    explicit gcValUIProperty(cBase* owner = nullptr) : gcLValue(owner), m_widget(this), m_name(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredUIWidget& GetReference() { return m_widget; }
    const gcDesiredUIWidget& GetReference() const { return m_widget; }
    gcDesiredEnumerationEntry& GetNameEntry() { return m_name; }
    const gcDesiredEnumerationEntry& GetNameEntry() const { return m_name; }

private:
    // The property and the hosted instance it works on; null when a link
    // is missing.
    const gcUIProperty* Find(gcUITemplateInstance*& instance) const;

    gcDesiredUIWidget m_widget;
    gcDesiredEnumerationEntry m_name;
};
