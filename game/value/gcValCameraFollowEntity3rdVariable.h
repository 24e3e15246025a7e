#pragma once
// An old settable camera value that nothing reads any more: an empty block
// of version 2; always 0.0, and a write does nothing.
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcValCameraFollowEntity3rdVariable : public gcLValue
{
    C_REFLECTED_CLASS(gcValCameraFollowEntity3rdVariable, gcLValue)
    GC_NODE_FRAME(gcValCameraFollowEntity3rdVariable)
public:
    explicit gcValCameraFollowEntity3rdVariable(cBase* owner = nullptr) : gcLValue(owner) {}

    float Evaluate() const override { return 0.0f; }
    void Set(float) override {}
};
