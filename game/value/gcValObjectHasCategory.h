#pragma once
// The script test of an object's category: whether the object a reference
// finds belongs to the category the entry names (found as for Object Has
// Relation; the reference is asked even with a null entry). 0.0 with an
// empty slot.
//
// Stored form: class-block version 3 only; the reference (polymorphic, as
// for Object Is Valid), then the category entry's blocks.
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredObject.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValObjectHasCategory : public gcValue
{
    C_REFLECTED_CLASS(gcValObjectHasCategory, gcValue)
    GC_NODE_FRAME(gcValObjectHasCategory)
public:
    explicit gcValObjectHasCategory(cBase* owner = nullptr) : gcValue(owner), m_object(this), m_category(this) {}

    float Evaluate() const override;

    void SetObject(gcDesiredObject* object) { gcNodeFrame::Take(m_object, object, this); }
    gcDesiredObject* GetObject() const { return m_object.Get(); }
    gcDesiredEnumerationEntry& GetCategory() { return m_category; }
    const gcDesiredEnumerationEntry& GetCategory() const { return m_category; }

private:
    cBasePtrT<gcDesiredObject> m_object;
    gcDesiredEnumerationEntry m_category;
};
