#pragma once
// A string value on the running event's text: the text of the innermost
// frame's parameters; "???" outside any event or in a frame without
// parameters, the empty text when the parameters carry no text.
//
// Stored form: a block of version 1 holding the string-value block.
#include "game/ref/gcStringValue.h"

class gcEventString : public gcStringValue
{
    C_REFLECTED_CLASS(gcEventString, gcStringValue)
public:
    explicit gcEventString(cBase* owner = nullptr) : gcStringValue(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase*) override {}
    // Appends "EventString".
    void GetName(char* out) const override;

    void Get(char16_t* buffer, int length) const override;
    using gcStringValue::Get;
};
