#pragma once
// Returns a number: stores the value (0.0 when empty) as the running frame's
// result and sets its return flag, which ends every list up to the run of
// the event or function.
#include "core/cBasePtr.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoReturn : public gcAction
{
    C_REFLECTED_CLASS(gcDoReturn, gcAction)
    GC_NODE_FRAME(gcDoReturn)
public:
    explicit gcDoReturn(cBase* owner = nullptr) : gcAction(owner), m_value(this) {}

    // The value.
    float Evaluate() const override;

    // Takes the value (null: none), owned by this action.
    void SetValue(gcExpression* value) { gcNodeFrame::Take(m_value, value, this); }

private:
    cBasePtrT<gcExpression> m_value;
};
