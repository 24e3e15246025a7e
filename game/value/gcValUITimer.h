#pragma once
// The settable script value of one count-down timer of a template instance,
// in seconds: the timer the name (an enumeration entry) names among the
// timer sets of the instance's template. A write stores v x 600 ticks,
// truncated toward zero; a positive v that gives 0 ticks stores 1 tick, so
// that a positive time never lands as a stopped timer. A timer set above 0
// counts down from the next update; 0 or less is stopped. No instance, or a
// timer the template does not declare: 0.0, and a write does nothing.
//
// Stored form: class-block version 2: the instance reference, the name.
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredUITemplateInstance.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcValUITimer : public gcLValue
{
    C_REFLECTED_CLASS(gcValUITimer, gcLValue)
    GC_NODE_FRAME(gcValUITimer)
public:
    explicit gcValUITimer(cBase* owner = nullptr) : gcLValue(owner), m_instance(this), m_name(this) {}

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
