#pragma once
// A string l-value on a network user's text, the user named by two index
// operands (the second evaluated first): selector 0 the user's name. Other
// selectors give and take nothing.
//
// Stored form: a block of version 1 holding the string-l-value block, the
// first and the second operand's blocks and the selector (signed 32 bits).
#include "game/ref/gcDesiredValue.h"
#include "game/ref/gcStringLValue.h"

class gcNetworkUserStrings : public gcStringLValue
{
    C_REFLECTED_CLASS(gcNetworkUserStrings, gcStringLValue)
public:
    static constexpr int32_t kUserName = 0;

    explicit gcNetworkUserStrings(cBase* owner = nullptr) : gcStringLValue(owner), m_first(this), m_second(this) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits both operands.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // Appends "NetworkUser[first][second].???".
    void GetName(char* out) const override;

    void Get(char16_t* buffer, int length) const override;
    void Set(const char16_t* text) const override;
    using gcStringLValue::Get;
    using gcStringLValue::Set;

    gcDesiredValue& GetFirst() { return m_first; }
    gcDesiredValue& GetSecond() { return m_second; }
    int32_t m_selector = kUserName;

private:
    gcDesiredValue m_first;
    gcDesiredValue m_second;
};
