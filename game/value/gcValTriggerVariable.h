#pragma once
// The script value of a trigger's on/off state (property 0): 1.0 while the
// trigger is switched on; setting a non-zero number (NaN included) switches
// it on, zero off. The trigger is resolved on every use; a reference that
// yields no trigger, or another property, reads 0.0 and writes nothing.
#include "game/ref/gcDesiredTrigger.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcValTriggerVariable : public gcLValue
{
    C_REFLECTED_CLASS(gcValTriggerVariable, gcLValue)
    GC_NODE_FRAME(gcValTriggerVariable)
public:
    static constexpr int32_t kSwitchedOn = 0;

    explicit gcValTriggerVariable(cBase* owner = nullptr) : gcLValue(owner), m_trigger(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredTrigger& GetTrigger() { return m_trigger; }
    int32_t GetProperty() const { return m_nProperty; }

private:
    gcDesiredTrigger m_trigger;
    int32_t m_nProperty = kSwitchedOn;
};
