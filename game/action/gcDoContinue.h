#pragma once
// Sets the running frame's continue flag: it ends the lists up to the innermost loop, which starts its next pass.
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoContinue : public gcAction
{
    C_REFLECTED_CLASS(gcDoContinue, gcAction)
    GC_NODE_FRAME(gcDoContinue)
public:
    explicit gcDoContinue(cBase* owner = nullptr) : gcAction(owner) {}

    // Answers 1.0 (with no frame it sets nothing).
    float Evaluate() const override;
};
