#pragma once
// A script operand that yields text, as a value yields a number. Owners
// (actions, values, widgets, profile saves) hold string values as owned,
// polymorphic members and ask them for their text when they run.
//
// Text is 16-bit and zero-terminated; a length counts characters, the
// terminator included. A text getter writes at most length - 1 characters
// and a terminator (nothing at all for a length of 0 or less); a kind with
// nothing to give writes nothing, so callers preset their buffer to the
// empty text. Consumers ask with kBufferLength characters on their stack;
// no kind allocates while it answers.
//
// Stored form of every kind: the kind's own block (the versions it
// accepts), holding first the base part - for a value the string-value
// block (version 1, no fields), for an l-value the string-l-value block
// (version 1) around it - and then the kind's fields. A block of another
// version is skipped whole and the read fails; a rejected base block skips
// the kind's block too.
#include "core/cBase.h"
#include "core/cReadBlock.h"
#include "game/ref/gcStringTable.h"

#include <cstdint>

class gcStringValue : public cBase
{
    C_REFLECTED_CLASS(gcStringValue, cBase)
public:
    // The buffer consumers ask with, in characters.
    static constexpr int kBufferLength = 4096;
    // Room GetName writes to, terminator included.
    static constexpr int kNameCapacity = 256;

    explicit gcStringValue(cBase* owner = nullptr) : cBase(owner) {}

    // The string-value block: version 1, no fields.
    bool Read(cFile& file, cMemPool* pool) override;

    // Writes the text into buffer (length characters, terminator included).
    virtual void Get(char16_t* buffer, int length) const = 0;
    // Whether the value stands for a string-table entry, which is then
    // written to entry (a consumer binds to it, so the text follows the
    // language); false: ask for the text. This one writes the null entry and
    // answers false.
    virtual bool Get(gcStringTableEntry* entry) const;

protected:
    // The common block form: the kind's block of a version in [lowest,
    // newest], the base part of the kind's class, then fields(block,
    // version). Anything rejected skips the block and answers false.
    template <class Fields>
    bool ReadKind(cFile& file, cMemPool* pool, uint32_t lowest, uint32_t newest, Fields fields)
    {
        cReadBlock block(file, newest, true);
        const uint32_t version = block.GetVersion();
        if (version < lowest || version > newest || !ReadBasePart(file, pool) || !fields(block, version))
        {
            block.Skip();
            return false;
        }
        return true;
    }

private:
    // The base part: the string-l-value block for l-values, else the
    // string-value block.
    bool ReadBasePart(cFile& file, cMemPool* pool);
};
