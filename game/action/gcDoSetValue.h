#pragma once
// Assigns a number to a settable value: plainly, or the target's current
// value plus, minus, times or divided by the source. The target is read
// before the source, and not at all for a plain assignment. Division by zero
// (either sign) and an unknown operation set nothing.
#include "core/cBasePtr.h"
#include "game/script/gcAction.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoSetValue : public gcAction
{
    C_REFLECTED_CLASS(gcDoSetValue, gcAction)
    GC_NODE_FRAME(gcDoSetValue)
public:
    enum eOperation : int32_t
    {
        kAssign = 0,
        kAdd = 1,
        kSubtract = 2,
        kMultiply = 3,
        kDivide = 4,
    };

    explicit gcDoSetValue(cBase* owner = nullptr) : gcAction(owner), m_target(this), m_source(this) {}

    // The source's value, whatever the operation did; 0.0, with nothing
    // evaluated, when the target or the source is missing.
    float Evaluate() const override;

    void SetOperation(int32_t operation) { m_nOperation = operation; }
    int32_t GetOperation() const { return m_nOperation; }
    gcLValue* GetTarget() const { return m_target.Get(); }
    gcExpression* GetSource() const { return m_source.Get(); }
    // Take the node (null: none), owned by this action.
    void SetTarget(gcLValue* target) { gcNodeFrame::Take(m_target, target, this); }
    void SetSource(gcExpression* source) { gcNodeFrame::Take(m_source, source, this); }

private:
    int32_t m_nOperation = kAssign;
    cBasePtrT<gcLValue> m_target;
    cBasePtrT<gcExpression> m_source;
};
