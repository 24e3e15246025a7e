#pragma once
// A log line: a level, a text in the action's pool and arguments for it.
// This console has no log output, so running it prints nothing.
#include "core/cBaseArray.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcNodeText.h"

#include <cstdint>

class gcDoLog : public gcAction
{
    C_REFLECTED_CLASS(gcDoLog, gcAction)
    GC_NODE_FRAME(gcDoLog)
public:
    explicit gcDoLog(cBase* owner = nullptr) : gcAction(owner), m_arguments(this) {}

    // Prints nothing; 0.0.
    float Evaluate() const override { return 0.0f; }

    int32_t GetLevel() const { return m_nLevel; }
    // The text; null when there is none.
    const char* GetString() const { return m_text.Get(); }
    cBaseArrayT<gcExpression>& GetArguments() { return m_arguments; }

private:
    // Stored before the level.
    gcNodeText m_text;
    int32_t m_nLevel = 0;
    cBaseArrayT<gcExpression> m_arguments;
};
