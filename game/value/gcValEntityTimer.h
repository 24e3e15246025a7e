#pragma once
// The settable script value of an entity's count-down timer of an entry:
// the seconds left (0.0 when the entity has no such timer). A write, only
// on an entity this peer controls, starts it at x seconds (x times 600
// ticks, truncated toward zero; a positive x runs at least one tick); the
// entity's update counts it down and, when it runs out, sends the entry as
// a message to the entity. 0 or less leaves it stopped; a NaN is never
// written.
//
// Stored form: class-block version 2 only; the entity reference, the
// entry.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcValEntityTimer : public gcLValue
{
    C_REFLECTED_CLASS(gcValEntityTimer, gcLValue)
    GC_NODE_FRAME(gcValEntityTimer)
public:
    explicit gcValEntityTimer(cBase* owner = nullptr) : gcLValue(owner), m_entity(this), m_name(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    gcDesiredEnumerationEntry& GetName() { return m_name; }

private:
    gcDesiredEntity m_entity;
    gcDesiredEnumerationEntry m_name;
};
