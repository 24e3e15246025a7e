#pragma once
// A comment line in an action list. It is commented out from construction
// and from every read on, so it never runs; its text lives in the pool that
// holds the action.
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcNodeText.h"

#include <cstdint>

class gcDoComment : public gcAction
{
    C_REFLECTED_CLASS(gcDoComment, gcAction)
    GC_NODE_FRAME(gcDoComment)
public:
    explicit gcDoComment(cBase* owner = nullptr) : gcAction(owner) { gcAction::CommentOut(true); }

    // Does nothing: 0.0.
    float Evaluate() const override { return 0.0f; }
    // A comment never runs: the flag stays set.
    void CommentOut(bool) override {}

    // Copies text into the action's pool; null or "" frees the text.
    void SetString(const char* text) { m_text.Set(text); }
    // The text; null when there is none.
    const char* GetString() const { return m_text.Get(); }

private:
    // After a read: commented out whatever the block held; a version-1
    // block's old log level marks the text.
    static void Convert(cBase& node, uint32_t version);
    // A version-1 block ends after its old log level.
    static bool EndsAfterMembers(uint32_t version) { return version == 1; }

    gcNodeText m_text;
    // Read from version-1 blocks only.
    int32_t m_nOldLevel = 0;
};
