#pragma once
// The settable script value of an entity's time-since stamp of an entry:
// the seconds since the stamp (0.0 when the entity has no such stamp). A
// write, only on an entity this peer controls, makes it read x seconds now
// (x times 600 ticks, truncated toward zero); it then grows with the
// entity clock. A NaN is never written.
//
// Stored form: class-block version 2 only; the entity reference, the
// entry.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcValEntityTimeSince : public gcLValue
{
    C_REFLECTED_CLASS(gcValEntityTimeSince, gcLValue)
    GC_NODE_FRAME(gcValEntityTimeSince)
public:
    explicit gcValEntityTimeSince(cBase* owner = nullptr) : gcLValue(owner), m_entity(this), m_name(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    gcDesiredEnumerationEntry& GetName() { return m_name; }

private:
    gcDesiredEntity m_entity;
    gcDesiredEnumerationEntry m_name;
};
