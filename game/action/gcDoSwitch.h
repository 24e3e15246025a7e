#pragma once
// A multi-way branch: the selector's value picks the first case (in list
// order, commented-out cases passed over) with a matching value, whose body
// runs; without one the default list runs. There is no falling through. A
// break ends the switch; a continue and a return go on up. An empty selector
// counts as 0.0; entries of the case list that are not cases are passed
// over.
#include "core/cBasePtr.h"
#include "game/script/gcAction.h"
#include "game/script/gcExpressionList.h"
#include "game/script/gcNodeFrame.h"

class gcDoSwitch : public gcAction
{
    C_REFLECTED_CLASS(gcDoSwitch, gcAction)
    GC_NODE_FRAME(gcDoSwitch)
public:
    explicit gcDoSwitch(cBase* owner = nullptr) : gcAction(owner), m_selector(this), m_cases(this), m_default(this) {}

    // 0.0; the frame keeps the result of the body that ran. Each case is the
    // frame's running action while it is examined; the running action is
    // put back and the break flag cleared at the end.
    float Evaluate() const override;

    // Takes the selector (null: none), owned by this action.
    void SetSelector(gcExpression* selector) { gcNodeFrame::Take(m_selector, selector, this); }
    gcExpression* GetSelector() const { return m_selector.Get(); }
    gcExpressionList& GetCases() { return m_cases; }
    gcExpressionList& GetDefault() { return m_default; }

private:
    cBasePtrT<gcExpression> m_selector;
    gcExpressionList m_cases;
    gcExpressionList m_default;
};
