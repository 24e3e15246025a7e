#pragma once
// The relationship that reaches a handle-valued property of the template
// instance embedded in a template widget: the widget is chosen by a widget
// reference, the property by its name. Get and Set go through the
// property's handle operations (a relationship property, or a widget
// property of a font style, sprite or sound); through any other property
// Get gives null and Set does nothing. The relationship entry it inherits is
// read, copied and visited but not used.
//
// Stored form: a block of version 1 holding the relationship's block
// (version 2), the widget reference's blocks and the property name's
// blocks. A refused block, or a refused relationship block, is skipped
// whole and the read fails with the object unchanged.
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredUIWidget.h"
#include "game/ref/gcObjectRelationship.h"

class gcUIProperty;
class gcUITemplateInstance;

class gcUIPropertyObjectRelationship : public gcObjectRelationship
{
    C_REFLECTED_CLASS(gcUIPropertyObjectRelationship, gcObjectRelationship)
public:
    explicit gcUIPropertyObjectRelationship(cBase* owner = nullptr)
        : gcObjectRelationship(owner), m_widget(this), m_property(this)
    {
    }

    bool Read(cFile& file, cMemPool* pool) override;
    // The relationship entry, the widget reference and the property name,
    // with deep copies of what they own.
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The embedded instance of the referenced template widget when its
    // template has a property of the name, which goes to *property; else
    // null, with *property null.
    gcUITemplateInstance* GetTemplateInstanceAndProperty(const gcUIProperty** property) const;
    // The object the property's GetHandle names, when it is of class type;
    // null otherwise. The flag changes nothing.
    cObject* Get(bool flag, const cType* type) const override;
    // The property's SetHandle with object's handle (null for none).
    void Set(cObject* object) const override;

    gcDesiredUIWidget& GetWidget() { return m_widget; }
    const gcDesiredUIWidget& GetWidget() const { return m_widget; }
    gcDesiredEnumerationEntry& GetPropertyName() { return m_property; }
    const gcDesiredEnumerationEntry& GetPropertyName() const { return m_property; }

private:
    gcDesiredUIWidget m_widget;
    gcDesiredEnumerationEntry m_property;
};
