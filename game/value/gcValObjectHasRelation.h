#pragma once
// The script test of an object's relationship: whether the object a
// reference finds has the relationship the entry names (with set only:
// whether that relationship now leads to an object). The entry is null
// without a selector, else the selected one moved by the index expression
// truncated toward zero (null when the move leaves the enumeration); the
// reference is asked even with a null entry. 0.0 with an empty slot.
//
// Stored form: class-block version 3 only; the reference (polymorphic, as
// for Object Is Valid), the relationship entry's blocks, the set-only byte.
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredObject.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValObjectHasRelation : public gcValue
{
    C_REFLECTED_CLASS(gcValObjectHasRelation, gcValue)
    GC_NODE_FRAME(gcValObjectHasRelation)
public:
    explicit gcValObjectHasRelation(cBase* owner = nullptr) : gcValue(owner), m_object(this), m_relationship(this) {}

    float Evaluate() const override;

    void SetObject(gcDesiredObject* object) { gcNodeFrame::Take(m_object, object, this); }
    gcDesiredObject* GetObject() const { return m_object.Get(); }
    gcDesiredEnumerationEntry& GetRelationship() { return m_relationship; }
    const gcDesiredEnumerationEntry& GetRelationship() const { return m_relationship; }
    bool IsSetOnly() const { return m_bSetOnly; }
    void SetSetOnly(bool on) { m_bSetOnly = on; }

private:
    cBasePtrT<gcDesiredObject> m_object;
    gcDesiredEnumerationEntry m_relationship;
    bool m_bSetOnly = false;
};
