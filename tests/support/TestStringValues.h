#pragma once
// Test doubles for string values: a value that writes a fixed text (or
// nothing at all), and an l-value that records what it is given. Stored
// forms (the kind's block, version 1, around the base part):
//   fixed     (kTestFixedStringId)   u8 writes, u8 count n (at most 31),
//                                    n bytes of text
//   recorder  (kTestRecordStringId)  nothing further
#include "game/ref/gcStringLValue.h"
#include "game/ref/gcStringValue.h"

#include <string>

constexpr unsigned kTestFixedStringId = 0x7E5F0010;
constexpr unsigned kTestRecordStringId = 0x7E5F0011;

// Writes its text, cut to the buffer, when writes is set; otherwise leaves
// the buffer alone. Counts the questions.
class cTestFixedString : public gcStringValue
{
    C_REFLECTED_CLASS(cTestFixedString, gcStringValue)
public:
    static constexpr int kCapacity = 32;

    explicit cTestFixedString(cBase* owner = nullptr) : gcStringValue(owner) {}
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void Get(char16_t* buffer, int length) const override;
    using gcStringValue::Get;

    // Keeps the first kCapacity - 1 characters.
    void SetText(const char16_t* text);

    char16_t text[kCapacity] = {};
    bool writes = true;
    mutable int gets = 0;
    mutable int lastLength = 0;
};

// Records each text it is assigned; answers the last one.
class cTestRecordString : public gcStringLValue
{
    C_REFLECTED_CLASS(cTestRecordString, gcStringLValue)
public:
    explicit cTestRecordString(cBase* owner = nullptr) : gcStringLValue(owner) {}
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void Get(char16_t* buffer, int length) const override;
    void Set(const char16_t* text) const override;
    using gcStringLValue::Get;
    using gcStringLValue::Set;

    mutable std::u16string last;
    mutable int sets = 0;
};

namespace RefBuild
{
// Made in the pool, owned by nobody; writes nothing when text is null.
cTestFixedString* FixedString(cMemPool* pool, const char16_t* text);
} // namespace RefBuild
