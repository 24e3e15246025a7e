#pragma once
// Sets the running frame's break flag: it ends the lists up to the innermost loop or switch, and that loop or switch.
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoBreak : public gcAction
{
    C_REFLECTED_CLASS(gcDoBreak, gcAction)
    GC_NODE_FRAME(gcDoBreak)
public:
    explicit gcDoBreak(cBase* owner = nullptr) : gcAction(owner) {}

    // Answers 1.0 (with no frame it sets nothing).
    float Evaluate() const override;
};
