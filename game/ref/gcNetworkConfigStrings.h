#pragma once
// A string value on the network layer's texts: selector 0 the last error's
// text; other selectors the empty text.
//
// Stored form: a block of version 10 or 11 holding the string-value block
// and the selector (signed 32 bits); the rest of a version-10 block is
// passed over.
#include "game/ref/gcStringValue.h"

class gcNetworkConfigStrings : public gcStringValue
{
    C_REFLECTED_CLASS(gcNetworkConfigStrings, gcStringValue)
public:
    static constexpr int32_t kLastError = 0;

    explicit gcNetworkConfigStrings(cBase* owner = nullptr) : gcStringValue(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // Appends "???".
    void GetName(char* out) const override;

    void Get(char16_t* buffer, int length) const override;
    using gcStringValue::Get;

    int32_t m_selector = kLastError;
};
