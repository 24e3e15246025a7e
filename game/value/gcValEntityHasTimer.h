#pragma once
// The script test of whether an entity's template declares a timer set
// of the enumeration its name reference names. Only the enumeration counts:
// every entry of it answers the same; an empty name names none.
//
// Stored form: class-block version 2 only; the entity reference, the name
// reference.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValEntityHasTimer : public gcValue
{
    C_REFLECTED_CLASS(gcValEntityHasTimer, gcValue)
    GC_NODE_FRAME(gcValEntityHasTimer)
public:
    explicit gcValEntityHasTimer(cBase* owner = nullptr) : gcValue(owner), m_entity(this), m_name(this) {}

    float Evaluate() const override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    gcDesiredEnumerationEntry& GetName() { return m_name; }

private:
    gcDesiredEntity m_entity;
    gcDesiredEnumerationEntry m_name;
};
