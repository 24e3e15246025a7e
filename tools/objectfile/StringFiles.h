#pragma once
// Writers of the stored forms of strings and string tables, into an
// ObjectFileWriter.
#include "tools/objectfile/ObjectFileWriter.h"
#include "tools/objectfile/ReferenceFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace StringFiles
{
using ReferenceFiles::Body;
using ReferenceFiles::Explicit;

constexpr uint32_t kStringTypeId = 0x87;
constexpr uint32_t kStringTableTypeId = 0x11C;

// A string's block. Version 3 stores each character's low byte; count < 0
// stores the text's own length.
struct String
{
    uint32_t version = 4;
    std::u16string text; // written as given: add the terminator yourself
    int64_t count = -1;
    uint32_t sub = 0;
    Explicit linked;
    uint32_t linkedSub = 0;
    Explicit second;
    uint32_t secondValue = 0;
    std::u16string secondText;
};
void StringBlock(ObjectFileWriter& w, const String& s);
// A polymorphic string (type id, then its block).
void StringObject(ObjectFileWriter& w, const String& s);

// A table's block: the cObject part, the entries (none for an empty
// optional slot), the flag in version 2.
struct Table
{
    uint32_t version = 2;
    std::vector<Body> entries;
    uint8_t flag = 0;
};
void TableBlock(ObjectFileWriter& w, const Table& t);

// The sub-handle a table's string at index carries (the index in its low
// 16 bits), and a table of the texts in order, each with that sub-handle.
constexpr uint32_t EntrySubHandle(uint32_t index)
{
    return 0x10000u | index;
}
Table TableOf(const std::vector<std::u16string>& texts);
} // namespace StringFiles
