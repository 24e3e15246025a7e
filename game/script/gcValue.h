#pragma once
// A script node that computes a number: booleans as 1.0 or 0.0, angles in
// degrees. Values never yield objects (references do).
#include "game/script/gcExpression.h"

class gcValue : public gcExpression
{
    C_REFLECTED_CLASS(gcValue, gcExpression)
public:
    explicit gcValue(cBase* owner = nullptr) : gcExpression(owner) {}

    // The value part: a block of version 1 holding the expression part.
    // Another version, or a rejected expression part, is skipped and the
    // read fails.
    bool Read(cFile& file, cMemPool* pool) override;
};
