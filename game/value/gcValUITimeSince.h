#pragma once
// The settable script value of one time-since counter of a template
// instance, in seconds: the counter the name (an enumeration entry) names
// among the time-since sets of the instance's template. A write stores
// v x 600 ticks, truncated toward zero. No instance, or a counter the
// template does not declare: 0.0, and a write does nothing.
//
// Stored form: class-block version 1: the instance reference, the name.
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredUITemplateInstance.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcValUITimeSince : public gcLValue
{
    C_REFLECTED_CLASS(gcValUITimeSince, gcLValue)
    GC_NODE_FRAME(gcValUITimeSince)
public:
    explicit gcValUITimeSince(cBase* owner = nullptr) : gcLValue(owner), m_instance(this), m_name(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredUITemplateInstance& GetReference() { return m_instance; }
    const gcDesiredUITemplateInstance& GetReference() const { return m_instance; }
    gcDesiredEnumerationEntry& GetNameEntry() { return m_name; }
    const gcDesiredEnumerationEntry& GetNameEntry() const { return m_name; }

private:
    gcDesiredUITemplateInstance m_instance;
    gcDesiredEnumerationEntry m_name;
};
