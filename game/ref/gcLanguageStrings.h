#pragma once
// A string value on a language's own name: the language the operand
// numbers, "???" for a number that names none.
//
// Stored form: a block of version 1 holding the string-value block and the
// language operand's block.
#include "game/ref/gcDesiredValue.h"
#include "game/ref/gcStringValue.h"

class gcLanguageStrings : public gcStringValue
{
    C_REFLECTED_CLASS(gcLanguageStrings, gcStringValue)
public:
    explicit gcLanguageStrings(cBase* owner = nullptr) : gcStringValue(owner), m_language(this) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the operand.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // "LanguageName( operand )" from the start of out.
    void GetName(char* out) const override;

    void Get(char16_t* buffer, int length) const override;
    using gcStringValue::Get;

    gcDesiredValue& GetLanguage() { return m_language; }

private:
    gcDesiredValue m_language;
};
