#pragma once
// A string value that yields one localized string, named by a string
// reference: its text (empty without a string) and, always answering true,
// its entry (the string's table when its owner is one, and its
// sub-handle; the null entry without a string), so a consumer can follow the
// language.
//
// Stored form: a block of version 2 or 3 holding the string-value block and
// the reference (version 2: a bare entry, stored handle and u32 sub-handle,
// made the explicit entry with the index operand emptied; version 3: the
// reference's own form).
#include "game/ref/gcDesiredString.h"
#include "game/ref/gcStringValue.h"

class gcStringTableValue : public gcStringValue
{
    C_REFLECTED_CLASS(gcStringTableValue, gcStringValue)
public:
    explicit gcStringTableValue(cBase* owner = nullptr) : gcStringValue(owner), m_string(this) {}

    bool Read(cFile& file, cMemPool* pool) override;
    // Copies the reference as the reference itself copies.
    void AssignCopy(const cBase* source) override;
    // The reference's own display text.
    void GetName(char* out) const override;

    void Get(char16_t* buffer, int length) const override;
    bool Get(gcStringTableEntry* entry) const override;

    gcDesiredString& GetString() { return m_string; }

private:
    gcDesiredString m_string;
};
