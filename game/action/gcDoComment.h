#pragma once
// A comment line in an action list. It is commented out from construction
// on, so it never runs; its text lives in the pool that holds the action.
#include "game/script/gcAction.h"

class gcDoComment : public gcAction
{
    C_REFLECTED_CLASS(gcDoComment, gcAction)
public:
    explicit gcDoComment(cBase* owner = nullptr) : gcAction(owner) { gcAction::CommentOut(true); }
    ~gcDoComment() override;

    // Copies text (null: none) into the action's pool.
    void SetString(const char* text);
    // The text; null when there is none.
    const char* GetString() const { return m_pText; }
    // The text of a source comment.
    void AssignCopy(const cBase* source) override;

private:
    char* m_pText = nullptr;
};
