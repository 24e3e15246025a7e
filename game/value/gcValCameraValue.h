#pragma once
// An old camera value that nothing reads any more: an empty block of
// version 3, and always 0.0.
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValCameraValue : public gcValue
{
    C_REFLECTED_CLASS(gcValCameraValue, gcValue)
    GC_NODE_FRAME(gcValCameraValue)
public:
    explicit gcValCameraValue(cBase* owner = nullptr) : gcValue(owner) {}

    float Evaluate() const override { return 0.0f; }
};
