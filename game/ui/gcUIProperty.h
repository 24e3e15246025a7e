#pragma once
// The named properties of a UI template. A property is the outside face of
// one piece of a template instance's state: a float variable of the
// instance (gcUIPropertyVariable), one of its relationship slots
// (gcUIPropertyRelationship) or one attribute of one of its widgets
// (gcUIPropertyWidget). Scripts reach the piece by the property's name
// alone (an enumeration value); a write that changes the value sends that
// name to the instance as a message.
//
// Every operation finds its target afresh in the instance it is given: a
// name, variable, slot or widget that does not resolve, or that the
// instance's template does not declare, reads as the default (0.0, the null
// handle, the empty text or entry with false) and ignores writes.
//
// Stored form (a polymorphic element of the template's property list): a
// block of version 1 holding the base block (version 1: the name) and then
// the kind's fields. A block of another version is skipped whole and the
// read fails with the property unchanged.
#include "core/cBase.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cSubHandleT.h"
#include "game/ref/gcStringTable.h"
#include "game/script/gcReadBlockOf.h"
#include "game/ui/gcUIAnimationTrack.h"

class gcStringValue;
class gcUITemplate;
class gcUITemplateInstance;
class gcUIWidget;
class gcUIWidgetInstance;

class gcUIProperty : public cBase
{
    C_REFLECTED_CLASS(gcUIProperty, cBase)
public:
    // The room GetName writes into.
    static constexpr int kNameCapacity = 256;

    explicit gcUIProperty(cBase* owner = nullptr) : cBase(owner) {}

    // The property's name, which is also the message a change sends.
    const cEnumerationValue& GetKey() const { return m_key; }
    void SetKey(const cEnumerationValue& key) { m_key = key; }

    // The name as text: the enumeration's name ("<none>", "[???]" or
    // "( Unnamed )" when it has none), then for a live enumeration "." and
    // the entry's name ("<none>" for no entry, "???" for one it lacks).
    // Writes at most kNameCapacity bytes.
    void GetName(char* out) const override;
    // The name.
    void AssignCopy(const cBase* source) override;

    // The initializer class that gives this property a value.
    virtual const cType* GetInitializerType() const { return nullptr; }
    // Writes the default value (a float, a handle or an entry) into out.
    virtual void GetDefaultValue(void* out) const;
    virtual int GetPropertyTypeId() const { return -1; }
    virtual int GetPropertyParams() const { return 0; }
    // The value in instance: here 0.0.
    virtual float GetFloat(const gcUITemplateInstance* instance) const;
    // Here nothing.
    virtual void SetFloat(gcUITemplateInstance* instance, float value) const;
    // Here the null handle.
    virtual cHandle GetHandle(const gcUITemplateInstance* instance) const;
    // Here nothing.
    virtual void SetHandle(gcUITemplateInstance* instance, cHandle handle) const;
    // The property's text for instance into buffer of length characters:
    // here the empty text (nothing written for a length of 0 or less);
    // false.
    virtual bool GetString(const gcUITemplateInstance* instance, char16_t* buffer, int length) const;
    // The property's string-table entry for instance: here the null entry;
    // false.
    virtual bool GetString(const gcUITemplateInstance* instance, gcStringTableEntry* entry) const;
    // Assign the property's text for instance: here nothing.
    virtual void SetString(gcUITemplateInstance* instance, const char16_t* text) const;
    virtual void SetString(gcUITemplateInstance* instance, const gcStringValue* source) const;

    // Tells instance that the property's value changed: its name as a
    // message, cleared stack data, and the receiver as self object. An
    // instance embedded in a template widget is reached through that
    // widget's Send; any other directly.
    void SendChanged(gcUITemplateInstance* instance) const;

    // The stored form properties and initializers share: a block of version
    // 1 holding the base block (version 1: the name) and then what
    // readFields(block) reads. name receives the name only when everything
    // read; readFields reads into the caller's scratch values, which the
    // caller keeps on success. A refused block (or base block) is skipped
    // whole.
    template <class ReadFields>
    static bool ReadNamedBlock(cFile& file, cMemPool* pool, cEnumerationValue& name, ReadFields readFields)
    {
        cEnumerationValue read;
        const bool ok = gcReadBlockOf(file, 1, [&](cReadBlock& block) {
            return gcReadBlockOf(file, 1, [&](cReadBlock& base) { return read.Read(base, pool); }) &&
                   readFields(block);
        });
        if (ok)
            name = read;
        return ok;
    }

protected:
    // Reports the edge from from, then visits the name's enumeration.
    void VisitName(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass);
    cEnumerationValue& Key() { return m_key; }

private:
    cEnumerationValue m_key;
};

// A float variable of the instance, named by its variable set's
// enumeration and the entry.
class gcUIPropertyVariable : public gcUIProperty
{
    C_REFLECTED_CLASS(gcUIPropertyVariable, gcUIProperty)
public:
    explicit gcUIPropertyVariable(cBase* owner = nullptr) : gcUIProperty(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    const cType* GetInitializerType() const override;
    void GetDefaultValue(void* out) const override;
    int GetPropertyTypeId() const override { return -1; }
    // The instance's value of the variable; 0.0 when not found.
    float GetFloat(const gcUITemplateInstance* instance) const override;
    // Stores a value that differs from the stored one and sends the change.
    void SetFloat(gcUITemplateInstance* instance, float value) const override;

    // The variable's value stored without a change message; false when the
    // variable is not found or already holds it.
    bool Store(gcUITemplateInstance* instance, float value) const;

    const cEnumerationValue& GetVariable() const { return m_variable; }
    void SetVariable(const cEnumerationValue& variable) { m_variable = variable; }

private:
    // The instance's storage of the variable; null when not found.
    float* Find(const gcUITemplateInstance* instance) const;

    cEnumerationValue m_variable;
};

// A relationship slot of the instance, named by its relationship set's
// enumeration and the entry.
class gcUIPropertyRelationship : public gcUIProperty
{
    C_REFLECTED_CLASS(gcUIPropertyRelationship, gcUIProperty)
public:
    explicit gcUIPropertyRelationship(cBase* owner = nullptr) : gcUIProperty(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    const cType* GetInitializerType() const override;
    void GetDefaultValue(void* out) const override;
    int GetPropertyTypeId() const override { return 0; }
    // The slot's object (the instance's own, else the template's default)
    // as a handle; null when there is none.
    cHandle GetHandle(const gcUITemplateInstance* instance) const override;
    // Stores handle unchanged when it differs from the slot's stored one,
    // and sends the change.
    void SetHandle(gcUITemplateInstance* instance, cHandle handle) const override;

    // The handle stored without a change message; false when the slot is
    // not found or already holds it.
    bool Store(gcUITemplateInstance* instance, cHandle handle) const;

    const cEnumerationValue& GetRelationship() const { return m_relationship; }
    void SetRelationship(const cEnumerationValue& relationship) { m_relationship = relationship; }

private:
    cEnumerationValue m_relationship;
};

// One attribute (a key type of the UI animations) of one widget of the
// instance, named by its sub-handle (0x7FFFFFFF: the root).
class gcUIPropertyWidget : public gcUIProperty
{
    C_REFLECTED_CLASS(gcUIPropertyWidget, gcUIProperty)
public:
    using gcKeyType = gcUIAnimationTrack::gcKeyType;
    using tWidgetPair = cHandlePairT<gcUITemplate, cSubHandleT<gcUIWidget>>;

    explicit gcUIPropertyWidget(cBase* owner = nullptr) : gcUIProperty(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // By the key type's track class: floats, handles (font style, sprite,
    // sound) or a string-table entry (text); null past the key types.
    const cType* GetInitializerType() const override;
    void GetDefaultValue(void* out) const override;
    int GetPropertyTypeId() const override { return -1; }
    // 0.0 without the widget, else the attribute as the animations read it.
    float GetFloat(const gcUITemplateInstance* instance) const override;
    // Sets the attribute as the animations do; a change sends the change.
    void SetFloat(gcUITemplateInstance* instance, float value) const override;
    // The text box's font style (17), the widget's sprite (18), the effect
    // of the widget's sound while it plays (29); null otherwise.
    cHandle GetHandle(const gcUITemplateInstance* instance) const override;
    // See ApplyHandle; a change sends the change.
    void SetHandle(gcUITemplateInstance* instance, cHandle handle) const override;
    // Text (16) only: the literal text, or the entry's text ("???" for an
    // entry its loaded table lacks, empty without a table); true.
    bool GetString(const gcUITemplateInstance* instance, char16_t* buffer, int length) const override;
    // Text (16) only: false for literal text; else true with the text box's
    // entry when its table holds it, the empty entry otherwise.
    bool GetString(const gcUITemplateInstance* instance, gcStringTableEntry* entry) const override;
    // Text (16) only: the text box's own text; a change sends the change.
    void SetString(gcUITemplateInstance* instance, const char16_t* text) const override;
    void SetString(gcUITemplateInstance* instance, const gcStringValue* source) const override;

    // The widget the sub-handle names in instance: a text box for key types
    // 16 and 17, any widget otherwise; null when the template does not
    // resolve, the sub-handle names no node of it, the instance has no
    // widget there or the widget is of another class. The flag changes
    // nothing.
    gcUIWidgetInstance* GetWidget(const gcUITemplateInstance* instance, gcKeyType type, bool flag) const;
    // Sets a handle attribute of widget: the handle is taken as the object
    // it names (null when none, or of another class). Font style: changed
    // when it differs. Sprite: as the widget's SetSprite reports. Sound (the
    // effect acts as sound key 0): nothing while key 0 started the widget's
    // sound and the effect is missing or the sound still plays; else key 0
    // is remembered, a playing sound stops and the effect starts, changed
    // when a sound now plays. Other key types: nothing. True when changed.
    static bool ApplyHandle(gcKeyType type, gcUIWidgetInstance* widget, cHandle handle);

    gcKeyType GetKeyType() const { return m_keyType; }
    void SetKeyType(gcKeyType type) { m_keyType = type; }
    const tWidgetPair& GetWidgetPair() const { return m_widget; }
    void SetWidgetPair(const tWidgetPair& widget) { m_widget = widget; }

private:
    gcKeyType m_keyType = gcUIAnimationTrack::kText;
    tWidgetPair m_widget;
};
