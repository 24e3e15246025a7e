/*
 * Implements two string values for tests: one answers with a set text, the other keeps the last
 * text assigned to it. Both count their use in mutable members, because Get and Set are const.
 */
#include "tests/support/TestStringValues.h"

#include "core/cReadBlock.h"
#include "core/cStr.h"

C_REFLECTED_TYPE(cTestFixedString, "Test Fixed String", kTestFixedStringId, &cTestFixedString::New, nullptr, nullptr,
                 0)
C_REFLECTED_TYPE(cTestRecordString, "Test Record String", kTestRecordStringId, &cTestRecordString::New, nullptr,
                 nullptr, 0)

bool cTestFixedString::Read(cFile& file, cMemPool* pool)
{
    // Text and flag are changed only after every byte was read, so a failed read leaves both
    // alone. A count of 32 or more is refused; at most 31 characters are filled in, so the zeroed
    // array stays terminated.
    return ReadKind(file, pool, 1, 1, [&](cReadBlock& block, uint32_t) {
        uint8_t flag = 0;
        uint8_t count = 0;
        if (!block.Read(flag) || !block.Read(count) || count >= kCapacity)
            return false;
        char16_t read[kCapacity] = {};
        for (int i = 0; i < count; ++i)
        {
            uint8_t c = 0;
            if (!block.Read(c))
                return false;
            read[i] = c;
        }
        writes = flag != 0;
        SetText(read);
        return true;
    });
}

// The counters are not copied, and a null source or one of another kind changes nothing.
void cTestFixedString::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const cTestFixedString* other = static_cast<const cTestFixedString*>(source);
    SetText(other->text);
    writes = other->writes;
}

void cTestFixedString::Get(char16_t* buffer, int length) const
{
    // Counted even when nothing is written, so a test can tell an unasked value from a silent one.
    ++gets;
    lastLength = length;
    if (writes)
        cStrCopy(buffer, text, length);
}

void cTestFixedString::SetText(const char16_t* source)
{
    cStrCopy(text, source, kCapacity);
}

bool cTestRecordString::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 1, [](cReadBlock&, uint32_t) { return true; });
}

void cTestRecordString::AssignCopy(const cBase* source)
{
    if (source && source->IsA(Type()))
        last = static_cast<const cTestRecordString*>(source)->last;
}

void cTestRecordString::Get(char16_t* buffer, int length) const
{
    cStrCopy(buffer, last.c_str(), length);
}

void cTestRecordString::Set(const char16_t* text) const
{
    ++sets;
    // A null text is kept as an empty string and still counts as a set.
    last = text ? text : u"";
}

namespace RefBuild
{
cTestFixedString* FixedString(cMemPool* pool, const char16_t* text)
{
    auto* value = static_cast<cTestFixedString*>(cTestFixedString::New(pool, nullptr));
    if (value)
    {
        value->writes = text != nullptr;
        value->SetText(text);
    }
    return value;
}
} // namespace RefBuild
