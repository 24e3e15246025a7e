#pragma once
// A script operand that produces text. Get writes the text, terminated, into
// a wide buffer of the given capacity in characters; the concrete string
// values come with the script references.
#include "core/cBase.h"

class gcStringValue : public cBase
{
    C_REFLECTED_CLASS(gcStringValue, cBase)
public:
    explicit gcStringValue(cBase* owner = nullptr) : cBase(owner) {}

    // The empty text here. Answers buffer.
    virtual char16_t* Get(char16_t* buffer, int capacity) const;
};
