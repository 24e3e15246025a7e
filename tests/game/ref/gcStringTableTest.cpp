// String tables and their strings: stored texts of every version, entries
// set, created and deleted by slot, lookups by sub-handle and offset,
// display names and copies.
#include "core/cStr.h"
#include "game/ref/gcStringTable.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/support/StringFileWriter.h"

#include <string>

namespace
{

using namespace StringWriter;
using tSub = cSubHandleT<gcString>;

// Checks how string tables store, find, name and copy their strings. MakeTable builds a table with
// chosen slots filled, Sub gives the sub-handle of a filled slot, and ReadString sends one stored
// string through a file block. The tests share the rule that a sub-handle joins a slot index in
// its low 16 bits with a serial above them, so 0x30002 is serial 3 in slot 2. A lookup must match
// both parts, which is how a reference to a deleted entry comes to find nothing.
class StringTableTest : public ReferenceFixture
{
protected:
    // A table of n slots, slot i holding "s<i>" for every i in filled.
    gcStringTable* MakeTable(int n, std::initializer_list<int> filled)
    {
        gcStringTable* table = Make<gcStringTable>("Menu");
        table->SetSize(n);
        for (int i : filled)
        {
            std::u16string text = u"s";
            // Makes a single digit, so slot numbers must stay within 0 to 9.
            text += static_cast<char16_t>(u'0' + i);
            table->Set(i, text.c_str());
        }
        return table;
    }
    // The slot must be filled, since the string is used without a null check.
    static tSub Sub(const gcStringTable* table, int i) { return tSub(table->GetSubObject(i)->GetSubHandleValue()); }

    // A string read from its block; null when the read fails.
    gcString* ReadString(const String& s, bool* whole = nullptr)
    {
        ObjectFileWriter w;
        StringBlock(w, s);
        auto file = Open(w);
        gcString* string = New<gcString>();
        const bool ok = string->Read(*file, Pool());
        // Measured before the result is looked at, so callers can also learn whether a failed read
        // passed over the whole block. Four bytes follow the block.
        if (whole)
            *whole = file->GetCurrentPos() + 4 == file->GetSize();
        // On success the caller owns the string and deletes it; a failed one is deleted here.
        if (ok)
            return string;
        delete string;
        return nullptr;
    }
};

// Texts of every version: bytes widen as Latin-1, a text without its
// terminator gets one, counts the block cannot hold fail the read.
TEST_F(StringTableTest, StoredTexts)
{
    struct Case
    {
        uint32_t version;
        std::u16string stored;
        std::u16string read; // with its terminator
    };
    // The unterminated "Go" is stored as two characters and reads as three, while the terminated
    // one does not gain a second terminator. Version 3 turns the byte E9 into U+00E9.
    const Case cases[] = {
        {3, std::u16string(u"A\u00E9\0", 3), std::u16string(u"A\u00E9\0", 3)},
        {4, u"Go", std::u16string(u"Go\0", 3)},
        {4, std::u16string(u"Go\0", 3), std::u16string(u"Go\0", 3)},
        {5, std::u16string(u"\u20AC1\0", 3), std::u16string(u"\u20AC1\0", 3)},
        {4, u"", u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " length " << c.stored.size());
        String s;
        s.version = c.version;
        s.text = c.stored;
        s.sub = 0x30002;
        bool whole = false;
        gcString* string = ReadString(s, &whole);
        ASSERT_NE(string, nullptr);
        EXPECT_TRUE(whole);
        EXPECT_EQ(string->GetSubHandleValue(), 0x30002u);
        const char16_t* text = string->Get();
        ASSERT_NE(text, nullptr);
        // An empty stored text must still give a pointer to one terminator, so one character is
        // compared in that case.
        EXPECT_EQ(std::u16string(text, c.read.empty() ? 1 : c.read.size()),
                  c.read.empty() ? std::u16string(1, u'\0') : c.read);
        delete string;
    }

    // Counts the block cannot hold, and unknown versions.
    for (uint32_t version : {3u, 4u, 5u})
    {
        String s;
        s.version = version;
        s.text = u"abc";
        // Claims far more characters than the three in the block, so the read has to fail instead
        // of running past its end.
        s.count = 0x40000000;
        EXPECT_EQ(ReadString(s), nullptr) << "version " << version;
    }
    String linked;
    linked.version = 5;
    linked.text = u"x";
    // A version 5 string can carry a second text, kept apart from the first.
    linked.secondText = u"yy";
    gcString* withSecond = ReadString(linked);
    ASSERT_NE(withSecond, nullptr);
    EXPECT_EQ(std::u16string(withSecond->GetSecondText()), u"yy");
    delete withSecond;
    for (uint32_t version : {2u, 6u})
    {
        String s;
        s.version = version;
        bool whole = false;
        EXPECT_EQ(ReadString(s, &whole), nullptr);
        EXPECT_TRUE(whole) << "an unknown version is skipped whole";
    }
}

// A new string answers the empty text; names narrow and keep 79 characters.
TEST_F(StringTableTest, TextAndName)
{
    gcString* string = New<gcString>();
    ASSERT_NE(string->Get(), nullptr);
    EXPECT_EQ(string->Get()[0], 0);

    const std::u16string hundred(100, u'x');
    string->SetText(hundred.c_str(), 100);
    // The eight extra bytes hold '#' so that a write past the capacity shows. Index 79 takes the
    // terminator and index 80 is the first byte beyond.
    char name[gcString::kNameCapacity + 8];
    std::memset(name, '#', sizeof name);
    string->GetName(name);
    EXPECT_EQ(std::string(name), std::string(79, 'x'));
    EXPECT_EQ(name[80], '#') << "nothing past the name's capacity";

    // Narrowing keeps each low byte and stops at one that is 0.
    string->SetText(u"A\u00E9\u0142\u0100B", 5);
    string->GetName(name);
    EXPECT_EQ(std::string(name), "A\xE9\x42");
    delete string;
}

// Set creates entries with odd serials and the slot index, keeps the
// sub-handle of a filled slot, deletes with the empty text and ignores
// slots outside the table.
TEST_F(StringTableTest, SetCreatesKeepsAndDeletes)
{
    gcStringTable* table = MakeTable(6, {});
    for (int i = 0; i < 6; ++i)
    {
        table->Set(i, u"first");
        const uint32_t sub = table->GetSubObject(i)->GetSubHandleValue();
        EXPECT_EQ(sub & 0xFFFF, static_cast<uint32_t>(i));
        // Sub-handle 0 means no entry, so slot 0 needs a serial other than 0 to be told apart from
        // it.
        EXPECT_EQ((sub >> 16) & 1, 1u) << "an odd serial, never 0";
        EXPECT_EQ(sub >> 31, 0u);
        // References hold the sub-handle, so they survive a change of text.
        table->Set(i, u"second");
        EXPECT_EQ(table->GetSubObject(i)->GetSubHandleValue(), sub) << "setting again keeps the sub-handle";
        EXPECT_EQ(std::u16string(table->GetSubObject(i)->Get()), u"second");
    }

    // Taken before the deletion. It holds handles and looks the string up on each call, so it may
    // be asked afterwards.
    const gcStringTableEntry old(table, Sub(table, 2));
    ASSERT_NE(old.GetSubObject(0), nullptr);
    table->Set(2, u"");
    EXPECT_EQ(table->GetSubObject(2), nullptr);
    EXPECT_EQ(old.GetSubObject(0), nullptr) << "an old reference to a deleted entry finds nothing";
    table->Set(2, nullptr);
    EXPECT_EQ(table->GetSubObject(2), nullptr) << "the empty text into an empty slot changes nothing";

    // One below the first slot, the first index past the end, and one far outside.
    for (int i : {-1, 6, 100})
        table->Set(i, u"outside");
    EXPECT_EQ(table->GetNumSubObjects(), 6);
}

// Lookups by sub-handle and offset, and GetSubObjectHandle.
TEST_F(StringTableTest, LookupBySubHandleAndOffset)
{
    gcStringTable* table = MakeTable(5, {0, 1, 2, 3, 4});
    const tSub one = Sub(table, 1);
    const gcStringTableEntry entry(table, one);
    // The offset counts from the entry's own slot: 1 + 3 reaches slot 4, and 1 + 4 is past the
    // end. Offset -1 is refused even though slot 0 is filled.
    EXPECT_EQ(entry.GetSubObject(3), table->GetSubObject(4));
    EXPECT_EQ(entry.GetSubObject(4), nullptr);
    EXPECT_EQ(entry.GetSubObject(-1), nullptr);
    // Flips one serial bit, leaving the slot index right and the serial odd, so the serial
    // comparison alone must reject it.
    const tSub wrongSerial((static_cast<uint32_t>(one) ^ 0x20000u));
    EXPECT_EQ(gcStringTableEntry(table, wrongSerial).GetSubObject(0), nullptr);
    EXPECT_EQ(gcStringTableEntry(table, tSub()).GetSubObject(0), nullptr);
    EXPECT_EQ(gcStringTableEntry(nullptr, one).GetSubObject(0), nullptr);

    struct Case
    {
        tSub sub;
        int offset;
        int slot; // -1: sub-handle 0
    };
    const Case cases[] = {{one, 3, 4}, {one, 0, 1}, {one, 4, -1}, {one, -1, -1}, {wrongSerial, 0, -1}, {tSub(), 0, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset);
        const gcStringTableEntry found = table->GetSubObjectHandle(c.sub, c.offset);
        // The table stays in the result even when no entry is found; a failed lookup shows as
        // sub-handle 0.
        EXPECT_EQ(found.Get(), table);
        EXPECT_EQ(static_cast<uint32_t>(found.GetSubHandle()), c.slot < 0 ? 0u : static_cast<uint32_t>(Sub(table, c.slot)));
    }
    // Slot 4 is still in range, so this covers an empty slot rather than an offset past the end.
    table->Set(4, u"");
    EXPECT_EQ(static_cast<uint32_t>(table->GetSubObjectHandle(one, 3).GetSubHandle()), 0u) << "an empty slot";
}

// Tables read in both versions, carry the localized mark and copy deeply.
TEST_F(StringTableTest, TablesReadAndCopy)
{
    EXPECT_NE(Make<gcStringTable>()->GetFlags() & cObject::kFlagLocalized, 0u);
    for (uint32_t version : {1u, 2u})
    {
        SCOPED_TRACE(testing::Message() << "version " << version);
        String a;
        a.text = std::u16string(u"Yes\0", 4);
        a.sub = 0x10000;
        String b;
        b.version = 3;
        b.text = std::u16string(u"No\0", 3);
        // The low half is 2 because a null element stored before this string keeps slot 1 for
        // itself.
        b.sub = 0x30002;
        Table t;
        t.version = version;
        t.entries = {[a](ObjectFileWriter& w) { StringObject(w, a); }, nullptr,
                     [b](ObjectFileWriter& w) { StringObject(w, b); }};
        ObjectFileWriter w;
        TableBlock(w, t);
        auto file = Open(w);
        gcStringTable* table = Make<gcStringTable>();
        // 7 is neither expected result, so the read itself must set the flag: 1 for version 1 and
        // 0 for this version 2 table.
        table->SetTableFlag(7);
        ASSERT_TRUE(table->Read(*file, Pool()));
        EXPECT_EQ(file->GetCurrentPos() + 4, file->GetSize());
        EXPECT_EQ(table->GetTableFlag(), version == 1 ? 1 : 0);
        ASSERT_EQ(table->GetNumSubObjects(), 3);
        EXPECT_EQ(table->GetSubObject(1), nullptr);
        EXPECT_EQ(table->GetSubObject(0)->GetOwner(), table);
        EXPECT_EQ(std::u16string(table->GetSubObject(2)->Get()), u"No");
        // The stored serial is kept on reading, so references saved elsewhere with 0x30002 still
        // match.
        EXPECT_EQ(gcStringTableEntry(table, tSub(0x30002)).GetSubObject(0), table->GetSubObject(2));

        gcStringTable* copy = Make<gcStringTable>();
        copy->AssignCopy(table);
        ASSERT_EQ(copy->GetNumSubObjects(), 3);
        // The copy has strings of its own under the same sub-handles, so an entry needs just
        // another table to refer to the copied text.
        ASSERT_NE(copy->GetSubObject(2), table->GetSubObject(2));
        EXPECT_EQ(copy->GetSubObject(2)->GetOwner(), copy);
        EXPECT_EQ(copy->GetSubObject(2)->GetSubHandleValue(), 0x30002u);
        EXPECT_EQ(std::u16string(copy->GetSubObject(0)->Get()), u"Yes");
        EXPECT_EQ(copy->GetTableFlag(), table->GetTableFlag());
    }
    ObjectFileWriter w;
    TableBlock(w, Table{3, {}, 0});
    auto file = Open(w);
    EXPECT_FALSE(Make<gcStringTable>()->Read(*file, Pool()));
    // The unknown version fails, yet the file stands behind the block for whatever is read next.
    EXPECT_EQ(file->GetCurrentPos() + 4, file->GetSize());
}

} // namespace
