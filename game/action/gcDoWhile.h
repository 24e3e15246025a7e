#pragma once
// A loop: runs the body while the condition is not 0.0 (a NaN counts as
// true), at most kMaxPasses times per evaluation; after the last allowed
// pass the condition is not evaluated again. The loop object is null during
// the loop and put back after it; break and continue end with the loop, a
// return goes on up. Nested loops multiply: each level may run kMaxPasses
// passes per pass of the level above.
#include "core/cBasePtr.h"
#include "game/script/gcAction.h"
#include "game/script/gcExpressionList.h"
#include "game/script/gcNodeFrame.h"

class gcDoWhile : public gcAction
{
    C_REFLECTED_CLASS(gcDoWhile, gcAction)
    GC_NODE_FRAME(gcDoWhile)
public:
    static constexpr int kMaxPasses = 10000;

    explicit gcDoWhile(cBase* owner = nullptr) : gcAction(owner), m_condition(this), m_body(this) {}

    // The frame's result after the last body run; 0.0 when the body never
    // ran or the condition is empty.
    float Evaluate() const override;

    // Takes the condition (null: none), owned by this action.
    void SetCondition(gcExpression* condition) { gcNodeFrame::Take(m_condition, condition, this); }
    gcExpression* GetCondition() const { return m_condition.Get(); }
    gcExpressionList& GetBody() { return m_body; }

private:
    cBasePtrT<gcExpression> m_condition;
    gcExpressionList m_body;
};
