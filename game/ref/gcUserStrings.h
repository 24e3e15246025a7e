#pragma once
// A string value on a console user's text: selector 0 gives the name of the
// user the operand numbers (the empty text for a user who is not present);
// other selectors write nothing.
//
// Stored form: a block of version 2 holding the string-value block, the
// user operand's block and the selector (signed 32 bits).
#include "game/ref/gcDesiredValue.h"
#include "game/ref/gcStringValue.h"

class gcUserStrings : public gcStringValue
{
    C_REFLECTED_CLASS(gcUserStrings, gcStringValue)
public:
    static constexpr int32_t kUserName = 0;

    explicit gcUserStrings(cBase* owner = nullptr) : gcStringValue(owner), m_user(this) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the operand.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // Appends "User[operand].???".
    void GetName(char* out) const override;

    void Get(char16_t* buffer, int length) const override;
    using gcStringValue::Get;

    gcDesiredValue& GetUser() { return m_user; }
    int32_t m_selector = kUserName;

private:
    gcDesiredValue m_user;
};
