#pragma once
// A string value that fills a string-table entry's text with its operands:
// "{n:i}" takes number operand n (evaluated, truncated toward zero, in
// decimal), "{n:s}" text operand n. Every "{" opens a placeholder; a
// placeholder whose index is out of range or names no operand yields
// nothing, as does one of another type; "{n}" without a colon swallows the
// rest of the text. Formatting works in place in the caller's buffer and
// never passes it: a full output keeps scanning (number operands are still
// evaluated) and text operands then get one place, for the terminator.
//
// Stored form: the format string's block (version 1) holding the
// string-value block, the entry (stored handle, u32 sub-handle), the number
// operands and the text operands (each an owning array: u32 count, then
// each element's type id, 0xFFFFFFFF for none, and its blocks).
#include "core/cBaseArray.h"
#include "game/ref/gcStringValue.h"
#include "game/script/gcExpression.h"

class gcFormatString : public gcStringValue
{
    C_REFLECTED_CLASS(gcFormatString, gcStringValue)
public:
    explicit gcFormatString(cBase* owner = nullptr) : gcStringValue(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    // The entry and deep copies of both operand arrays.
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the entry's table, every number operand
    // and every text operand.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // Appends the entry's display text (the table's name, "." and the
    // string's, "<none>" or "???") to out, which holds kNameCapacity
    // characters; the operands do not appear.
    void GetName(char* out) const override;

    // The formatted text. Writes nothing when the entry does not resolve or
    // its text is empty.
    void Get(char16_t* buffer, int length) const override;
    using gcStringValue::Get;

    gcStringTableEntry& GetEntry() { return m_entry; }
    cBaseArrayT<gcExpression>& GetNumbers() { return m_numbers; }
    cBaseArrayT<gcStringValue>& GetTexts() { return m_texts; }

private:
    gcStringTableEntry m_entry;
    cBaseArrayT<gcExpression> m_numbers{this};
    cBaseArrayT<gcStringValue> m_texts{this};
};
