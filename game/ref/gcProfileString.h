#pragma once
// A string l-value on a profile's string variable: the profile the operand
// numbers among the game settings' profiles, the variable the enumeration
// entry names. Without the profile the getter gives the empty text and
// setting does nothing; a key that names no string variable of the profile
// leaves the buffer alone and takes nothing. A variable keeps at most 255
// characters: a longer text is cut.
//
// Stored form: a block of version 2 holding the string-l-value block, the
// profile operand's block and the enumeration entry in its own form.
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredValue.h"
#include "game/ref/gcStringLValue.h"

class gcProfile;

class gcProfileString : public gcStringLValue
{
    C_REFLECTED_CLASS(gcProfileString, gcStringLValue)
public:
    explicit gcProfileString(cBase* owner = nullptr) : gcStringLValue(owner), m_profile(this), m_variable(this) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the operand and the entry.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // "Profile[operand].String[entry]" from the start of out.
    void GetName(char* out) const override;

    void Get(char16_t* buffer, int length) const override;
    void Set(const char16_t* text) const override;
    using gcStringLValue::Get;
    using gcStringLValue::Set;

    gcDesiredValue& GetProfile() { return m_profile; }
    gcDesiredEnumerationEntry& GetVariable() { return m_variable; }

private:
    // The numbered profile, or null; key then holds the variable's key.
    gcProfile* Find(cEnumerationValue* key) const;

    gcDesiredValue m_profile;
    gcDesiredEnumerationEntry m_variable;
};
