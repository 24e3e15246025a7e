#pragma once
// A named property of a UI template, keyed by an enumeration value. So far
// the key and the string operations; kinds without text (variables,
// relationships) keep these, which give the empty text and the null entry
// and ignore setting. The kinds and their other operations come with the
// templates.
#include "core/cBase.h"
#include "core/cEnumeration.h"
#include "game/ref/gcStringTable.h"

class gcStringValue;
class gcUITemplateInstance;

class gcUIProperty : public cBase
{
    C_REFLECTED_CLASS(gcUIProperty, cBase)
public:
    explicit gcUIProperty(cBase* owner = nullptr) : cBase(owner) {}

    const cEnumerationValue& GetKey() const { return m_key; }
    void SetKey(const cEnumerationValue& key) { m_key = key; }

    // The property's text for instance: here the empty text (for a positive
    // length); false.
    virtual bool GetString(const gcUITemplateInstance* instance, char16_t* buffer, int length) const;
    // The property's string-table entry for instance: here the null entry;
    // false.
    virtual bool GetString(const gcUITemplateInstance* instance, gcStringTableEntry* entry) const;
    // Assign the property's text for instance: here nothing.
    virtual void SetString(gcUITemplateInstance* instance, const char16_t* text) const;
    virtual void SetString(gcUITemplateInstance* instance, const gcStringValue* source) const;

private:
    cEnumerationValue m_key;
};
