#pragma once
// The initializers of a template widget: each names a property of the
// embedded template and carries a value for it (a float, an object handle
// or a string-table entry). The template widget instance applies them in
// list order on every reset of its embedded instance; an initializer writes
// through the property's binding and sends no change message.
//
// Stored form (a polymorphic element of the template widget's initializer
// list): a block of version 1 holding the base block (version 1: the
// property's name) and then the value. A block of another version is
// skipped whole and the read fails with the initializer unchanged.
#include "core/cBase.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "game/ref/gcString.h"

class gcUIProperty;
class gcUITemplateInstance;

class gcUIPropertyInitializer : public cBase
{
    C_REFLECTED_CLASS(gcUIPropertyInitializer, cBase)
public:
    // The room GetName writes into.
    static constexpr int kNameCapacity = 256;

    explicit gcUIPropertyInitializer(cBase* owner = nullptr) : cBase(owner) {}

    // The name of the property the initializer gives a value.
    const cEnumerationValue& GetKey() const { return m_key; }
    void SetKey(const cEnumerationValue& key) { m_key = key; }
    void AssignCopy(const cBase* source) override;

    // Copies the value in from value (4, 4 or 8 bytes by kind).
    virtual void Set(const void* value) = 0;
    // Copies the value out into value.
    virtual void Get(void* value) const = 0;
    // Gives the named property of instance's template the value, without a
    // change message; nothing when the template has no such property or
    // the property's binding does not take this kind of value.
    virtual void Set(gcUITemplateInstance* instance) const = 0;

protected:
    // The property of instance's template named by the key; null when none.
    const gcUIProperty* FindProperty(const gcUITemplateInstance* instance) const;
    // Reports the edge from from, then visits the name's enumeration.
    void VisitName(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass);
    cEnumerationValue& Key() { return m_key; }

private:
    cEnumerationValue m_key;
};

class gcUIPropertyInitializerFloat : public gcUIPropertyInitializer
{
    C_REFLECTED_CLASS(gcUIPropertyInitializerFloat, gcUIPropertyInitializer)
public:
    explicit gcUIPropertyInitializerFloat(cBase* owner = nullptr) : gcUIPropertyInitializer(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // The value as "%.3f", cut to kNameCapacity bytes.
    void GetName(char* out) const override;

    void Set(const void* value) override;
    void Get(void* value) const override;
    // A variable property stores a value that differs; a widget property
    // sets its attribute as the animations do.
    void Set(gcUITemplateInstance* instance) const override;

    float GetValue() const { return m_fValue; }
    void SetValue(float value) { m_fValue = value; }

private:
    float m_fValue = 0.0f;
};

class gcUIPropertyInitializerHandle : public gcUIPropertyInitializer
{
    C_REFLECTED_CLASS(gcUIPropertyInitializerHandle, gcUIPropertyInitializer)
public:
    explicit gcUIPropertyInitializerHandle(cBase* owner = nullptr) : gcUIPropertyInitializer(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // The referenced object's name ("<none>", "[???]", "( Unnamed )").
    void GetName(char* out) const override;

    void Set(const void* value) override;
    void Get(void* value) const override;
    // A relationship property stores the handle when it differs; a widget
    // property of a font style, sprite or sound sets it as its SetHandle
    // does.
    void Set(gcUITemplateInstance* instance) const override;

    const cHandle& GetValue() const { return m_value; }
    void SetValue(const cHandle& value) { m_value = value; }

private:
    cHandle m_value;
};

class gcUIPropertyInitializerString : public gcUIPropertyInitializer
{
    C_REFLECTED_CLASS(gcUIPropertyInitializerString, gcUIPropertyInitializer)
public:
    explicit gcUIPropertyInitializerString(cBase* owner = nullptr) : gcUIPropertyInitializer(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // The table's name, then for a live table "." and the string's name
    // ("<none>" for no string, "???" for one the table lacks).
    void GetName(char* out) const override;

    void Set(const void* value) override;
    void Get(void* value) const override;
    // A text property of a text box takes the entry as its own text.
    void Set(gcUITemplateInstance* instance) const override;

    const gcStringTableEntry& GetValue() const { return m_value; }
    void SetValue(const gcStringTableEntry& value) { m_value = value; }

private:
    gcStringTableEntry m_value;
};
