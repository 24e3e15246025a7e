#pragma once
// A script node that does something: the elements of action lists. An
// action carries a commented-out flag; lists skip commented-out actions.
#include "game/script/gcExpression.h"

class gcAction : public gcExpression
{
    C_REFLECTED_CLASS(gcAction, gcExpression)
public:
    explicit gcAction(cBase* owner = nullptr) : gcExpression(owner) {}

    // Actions that do not override it answer 1.0.
    float Evaluate() const override { return 1.0f; }
    virtual void CommentOut(bool commentedOut) { m_bCommentedOut = commentedOut; }
    bool IsCommentedOut() const { return m_bCommentedOut; }

    // The action part: a block of version 3 holding the expression part and
    // one byte, the commented-out flag (non-zero is true). Another version,
    // or a rejected expression part, is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The flag of a source action.
    void AssignCopy(const cBase* source) override;

private:
    bool m_bCommentedOut = false;
};
