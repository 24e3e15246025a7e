#pragma once
// A string value on the build's texts: selector 0 the build date and time,
// 1 the build information; other selectors write nothing.
//
// Stored form: a block of version 1 holding the string-value block and the
// selector (signed 32 bits).
#include "game/ref/gcStringValue.h"

class gcGameStrings : public gcStringValue
{
    C_REFLECTED_CLASS(gcGameStrings, gcStringValue)
public:
    static constexpr int32_t kBuildDateTime = 0;
    static constexpr int32_t kBuildInfo = 1;

    explicit gcGameStrings(cBase* owner = nullptr) : gcStringValue(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // Appends "Game.???".
    void GetName(char* out) const override;

    void Get(char16_t* buffer, int length) const override;
    using gcStringValue::Get;

    int32_t m_selector = kBuildDateTime;
};
