/*
 * Stores strings and string tables. TableOf turns texts into deferred writers, and TableBlock
 * hands them in order to ReferenceFiles::Object; each writes a type id and then a string block.
 */
#include "tools/objectfile/StringFiles.h"

namespace StringFiles
{
namespace
{
void StoredText(ObjectFileWriter& w, const std::u16string& text, int64_t count, bool bytes)
{
    // A count of 0 or more is written as given, yet the whole text still follows: three characters
    // with count 5 store 5 and then three characters.
    w.U32(static_cast<uint32_t>(count < 0 ? static_cast<int64_t>(text.size()) : count));
    for (char16_t c : text)
    {
        if (bytes)
            w.U8(static_cast<uint8_t>(c));
        else
            w.U16(c);
    }
}
} // namespace

void StringBlock(ObjectFileWriter& w, const String& s)
{
    w.BeginBlock(s.version);
    StoredText(w, s.text, s.count, s.version == 3);
    w.U32(s.sub);
    if (s.version == 5)
    {
        ReferenceFiles::Handle(w, s.linked);
        w.U32(s.linkedSub);
        ReferenceFiles::Handle(w, s.second);
        w.U32(s.secondValue);
        StoredText(w, s.secondText, -1, false);
    }
    w.EndBlock();
}

void StringObject(ObjectFileWriter& w, const String& s)
{
    w.TypeId(kStringTypeId);
    StringBlock(w, s);
}

void TableBlock(ObjectFileWriter& w, const Table& t)
{
    w.BeginBlock(t.version);
    w.ObjectPart("Table");
    w.U32(static_cast<uint32_t>(t.entries.size()));
    for (const Body& entry : t.entries)
        ReferenceFiles::Object(w, entry);
    if (t.version == 2)
        w.U8(t.flag);
    w.EndBlock();
}

Table TableOf(const std::vector<std::u16string>& texts)
{
    Table table;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        String s;
        // The terminator counts towards the stored length, so "ab" is stored with length 3.
        s.text = texts[i] + u'\0';
        s.sub = EntrySubHandle(static_cast<uint32_t>(i));
        // Captured by copy, since s is gone before TableBlock uses the entry.
        table.entries.push_back([s](ObjectFileWriter& w) { StringObject(w, s); });
    }
    return table;
}
} // namespace StringFiles
