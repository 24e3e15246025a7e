#pragma once
// A two-way branch: runs the then-list when the condition is not 0.0 (a NaN
// counts as true, -0.0 as false) and the else-list otherwise, in the running
// frame. An empty condition counts as 0.0.
#include "core/cBasePtr.h"
#include "game/script/gcAction.h"
#include "game/script/gcExpressionList.h"
#include "game/script/gcNodeFrame.h"

class gcDoEvaluation : public gcAction
{
    C_REFLECTED_CLASS(gcDoEvaluation, gcAction)
    GC_NODE_FRAME(gcDoEvaluation)
public:
    explicit gcDoEvaluation(cBase* owner = nullptr)
        : gcAction(owner), m_condition(this), m_then(this), m_else(this)
    {
    }

    // The frame's result after the chosen list ran.
    float Evaluate() const override;

    // Takes the condition (null: none), owned by this action.
    void SetCondition(gcExpression* condition) { gcNodeFrame::Take(m_condition, condition, this); }
    gcExpression* GetCondition() const { return m_condition.Get(); }
    gcExpressionList& GetThen() { return m_then; }
    gcExpressionList& GetElse() { return m_else; }

private:
    cBasePtrT<gcExpression> m_condition;
    gcExpressionList m_then;
    gcExpressionList m_else;
};
