#pragma once
// A string l-value on a network session's text: choice 0 a session the
// lobby lists (the operand's number, evaluated only with a lobby), choice 1
// the current session; selector 0 gives its name. Session names cannot be
// assigned: setting does nothing (by value, the source is still asked).
//
// Stored form: a block of version 1 holding the string-l-value block, the
// choice (signed 32 bits), the session operand's block and the selector
// (signed 32 bits).
#include "game/ref/gcDesiredValue.h"
#include "game/ref/gcStringLValue.h"

class gcSessionStrings : public gcStringLValue
{
    C_REFLECTED_CLASS(gcSessionStrings, gcStringLValue)
public:
    static constexpr int32_t kListedSession = 0;
    static constexpr int32_t kCurrentSession = 1;
    static constexpr int32_t kSessionName = 0;

    explicit gcSessionStrings(cBase* owner = nullptr) : gcStringLValue(owner), m_session(this) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the operand.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // Appends "Session[Current].???" or "Session[operand].???".
    void GetName(char* out) const override;

    void Get(char16_t* buffer, int length) const override;
    void Set(const char16_t*) const override {}
    using gcStringLValue::Get;
    using gcStringLValue::Set;

    gcDesiredValue& GetSession() { return m_session; }
    int32_t m_choice = kListedSession;
    int32_t m_selector = kSessionName;

private:
    gcDesiredValue m_session;
};
