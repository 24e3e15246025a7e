#pragma once
// A value that scripts can also set.
#include "game/script/gcValue.h"

class gcLValue : public gcValue
{
    C_REFLECTED_CLASS(gcLValue, gcValue)
public:
    explicit gcLValue(cBase* owner = nullptr) : gcValue(owner) {}

    virtual void Set(float value) = 0;

    // The settable-value part: a block of version 1 holding the value part.
    // Another version, or a rejected value part, is skipped and the read
    // fails.
    bool Read(cFile& file, cMemPool* pool) override;
};
