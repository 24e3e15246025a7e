#pragma once
// A string value that can also be assigned text: the widget, table cell,
// profile string or user name it designates takes the text. The setters are
// const: the value itself does not change. A target that cannot be found
// takes nothing.
//
// Stored form: the string-l-value block (version 1) holding the
// string-value block (version 1), then the kind's fields (see
// gcStringValue).
#include "game/ref/gcStringValue.h"

class gcStringLValue : public gcStringValue
{
    C_REFLECTED_CLASS(gcStringLValue, gcStringValue)
public:
    explicit gcStringLValue(cBase* owner = nullptr) : gcStringValue(owner) {}

    // The string-l-value block around the string-value block.
    bool Read(cFile& file, cMemPool* pool) override;

    // Assigns text to the target.
    virtual void Set(const char16_t* text) const = 0;
    // Assigns source's text: asked into a buffer of kBufferLength characters
    // on the stack, preset to the empty text (so a source that writes
    // nothing assigns the empty text). No source assigns the empty text.
    virtual void Set(const gcStringValue* source) const;
};
