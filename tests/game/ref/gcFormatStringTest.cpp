// Format strings and the string-value base: placeholders filled from number
// and text operands inside the caller's buffer, display names, stored forms
// and copies; the l-value's value setter and the base entry getter.
#include "game/ref/gcFormatString.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/support/StringFileWriter.h"
#include "tests/support/TestStringValues.h"

#include <limits>
#include <string>
#include <vector>

namespace
{

using namespace StringWriter;
using tSub = cSubHandleT<gcString>;

// Checks what format strings and the string-value base leave in a caller's buffer. SetUp gives the
// tests one small table; MakeFormat writes a pattern into its slot 0 and returns a new format
// string pointing at that slot, and Format runs it into a guarded buffer. The pattern stays in the
// table, so refilling slot 0 also changes what an earlier format string shows. Tests delete the
// format strings they make, while the table is left to the fixture.
class FormatStringTest : public ReferenceFixture
{
protected:
    void SetUp() override
    {
        ReferenceFixture::SetUp();
        table = Make<gcStringTable>("Menu");
        table->SetSize(2);
    }
    // A format string over slot 0 holding pattern, with number operands
    // answering numbers and text operands writing texts (null: a null
    // element; an empty text: a value that writes nothing).
    gcFormatString* MakeFormat(const std::u16string& pattern, std::vector<float> numbers,
                               std::vector<const char16_t*> texts)
    {
        // The slot is filled first because the next lines read its sub-handle, and an empty slot
        // has no string to ask. Filling it again keeps the sub-handle.
        table->Set(0, pattern.c_str());
        gcFormatString* format = New<gcFormatString>();
        format->GetEntry() = gcStringTableEntry(table, tSub(table->GetSubObject(0)->GetSubHandleValue()));
        format->GetNumbers().SetSize(static_cast<int>(numbers.size()));
        for (size_t i = 0; i < numbers.size(); ++i)
            format->GetNumbers().Set(static_cast<int>(i), RefBuild::Constant(Pool(), numbers[i]));
        format->GetTexts().SetSize(static_cast<int>(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i])
                format->GetTexts().Set(static_cast<int>(i), RefBuild::FixedString(Pool(), texts[i][0] ? texts[i] : nullptr));
        return format;
    }
    // The formatted text in a buffer of length characters preset to "#...".
    static std::u16string Format(const gcStringValue& value, int length = 64)
    {
        // The four extra characters are a guard behind the length passed to Get, and the '#'
        // preset shows whether anything was written.
        std::u16string buffer(static_cast<size_t>(length) + 4, u'#');
        value.Get(buffer.data(), length);
        EXPECT_EQ(buffer.substr(static_cast<size_t>(length)), u"####") << "nothing past the buffer";
        buffer.resize(static_cast<size_t>(length));
        // The copy ends at the first terminator. If Get wrote nothing there is none inside, so the
        // result is length '#' characters.
        return std::u16string(buffer.c_str());
    }

    gcStringTable* table = nullptr;
};

TEST_F(FormatStringTest, Placeholders)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::u16string pattern;
        std::vector<float> numbers;
        std::vector<const char16_t*> texts;
        // Capacity with the terminator counted: 8 keeps seven characters of "abcdefghij".
        int length;
        std::u16string expected;
    };
    // Numbers lose their fraction toward zero (-3.9 gives -3) and clamp at the int limits, with
    // NaN giving the lowest int. Unknown kinds and indexes outside the operands give nothing,
    // while a placeholder without a colon swallows the rest of the pattern. Only the first letter
    // of the kind matters in "int", a blank after the digits selects operand 0, and "00000012"
    // selects operand 1, not 12.
    const Case cases[] = {
        {u"a{0:i}b", {12.7f}, {}, 64, u"a12b"},
        {u"a{0:i}b", {-3.9f}, {}, 64, u"a-3b"},
        {u"{0:i},{1:i},{2:i}", {kNaN, 1e10f, -1e10f}, {}, 64, u"-2147483648,2147483647,-2147483648"},
        {u"[{0:s}|{0:s}]", {}, {u"Ann"}, 64, u"[Ann|Ann]"},
        {u"x{5:i}y", {1.0f, 2.0f}, {}, 64, u"xy"},
        {u"x{0}y}z", {1.0f, 2.0f}, {}, 64, u"x"},
        {u"x{0:x}y", {1.0f}, {}, 64, u"xy"},
        {u"x{-1:i}y", {1.0f}, {}, 64, u"xy"},
        {u"x{0:int}y", {4.0f}, {}, 64, u"x4y"},
        {u"x{ 1: s }y", {}, {u"A", u"B"}, 64, u"xBy"},
        {u"x{1 :i}y", {5.0f, 6.0f}, {}, 64, u"x5y"},
        {u"x{00000012:i}y", {0.0f, 1.0f, 2.0f}, {}, 64, u"x1y"},
        {u"x{1:s}y", {}, {u"A", nullptr}, 64, u"xy"},
        {u"ab{", {}, {}, 64, u"ab"},
        {u"a}b:c", {}, {}, 64, u"a}b:c"},
        {u"abcdefghij", {}, {}, 8, u"abcdefg"},
        {u"ab{0:s}cd", {}, {u"WXYZ"}, 6, u"abWXY"},
        {u"abcdefg{0:s}", {}, {u"Z"}, 8, u"abcdefg"},
        {u"ab{0:i}", {123.0f}, {}, 4, u"ab1"},
        {u"abc", {}, {}, 1, u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pattern " << std::string(c.pattern.begin(), c.pattern.end()) << " length "
                                        << c.length);
        gcFormatString* format = MakeFormat(c.pattern, c.numbers, c.texts);
        EXPECT_EQ(Format(*format, c.length), c.expected);
        delete format;
    }
}

// A full output keeps scanning: number operands are still evaluated, text
// operands get one place; a text operand that writes nothing appends
// nothing, whatever the buffer held there.
TEST_F(FormatStringTest, FullOutputAndSilentOperands)
{
    // With length 4, "abc" and the terminator fill the buffer before the first placeholder. The
    // number is still evaluated for both of its placeholders, and "Q" is asked once with length 1,
    // room for a terminator alone.
    gcFormatString* format = MakeFormat(u"abcdef{0:i}{1:s}{0:i}", {7.0f}, {u"", u"Q"});
    static_cast<cTestFixedString*>(format->GetTexts()[1])->writes = true;
    EXPECT_EQ(Format(*format, 4), u"abc");
    auto* number = static_cast<cTestConstantValue*>(format->GetNumbers()[0]);
    auto* text = static_cast<cTestFixedString*>(format->GetTexts()[1]);
    EXPECT_EQ(number->evaluations, 2);
    EXPECT_EQ(text->gets, 1);
    EXPECT_EQ(text->lastLength, 1);
    delete format;

    format = MakeFormat(u"{0:s}x", {}, {u""});
    // The old characters must not count as operand output: x has to land at index 0. The size plus
    // one takes in the string's own terminator.
    std::u16string buffer = u"stale text";
    format->Get(buffer.data(), static_cast<int>(buffer.size()) + 1);
    EXPECT_EQ(std::u16string(buffer.c_str()), u"x");
    delete format;

    // Nothing resolves, or the text is empty: the buffer is untouched.
    format = MakeFormat(u"x", {}, {});
    // SetText empties the string in place. Setting the empty text through the table would delete
    // the entry and test a failed lookup instead.
    table->GetSubObject(0)->SetText(u"", 0);
    EXPECT_EQ(Format(*format), std::u16string(64, u'#'));
    format->GetEntry().Empty();
    EXPECT_EQ(Format(*format), std::u16string(64, u'#'));
    table->Set(0, u"again");
    // The slot index 0 is right and the slot is filled, so just the serial in the upper half can
    // make this lookup fail.
    format->GetEntry() = gcStringTableEntry(table, tSub(0x10000));
    EXPECT_EQ(Format(*format), std::u16string(64, u'#')) << "a sub-handle that does not match";
    delete format;
}

TEST_F(FormatStringTest, NamesReadsAndCopies)
{
    gcFormatString* format = MakeFormat(u"Hello {0:s}", {2.0f}, {u"Bo"});
    struct Case
    {
        gcStringTableEntry entry;
        const char* name;
    };
    const gcStringTableEntry entry = format->GetEntry();
    Case cases[] = {
        {entry, "++Menu.Hello {0:s}"},
        {gcStringTableEntry(table, tSub()), "++Menu.<none>"},
        {gcStringTableEntry(table, tSub(0x30001)), "++Menu.???"},
        {gcStringTableEntry(), "++<none>"},
        {gcStringTableEntry(), "++[???]"},
    };
    cases[4].entry.GetOwnerHandle() = Stale<gcStringTable>();
    for (const Case& c : cases)
    {
        format->GetEntry() = c.entry;
        // GetName appends to the text already in the buffer, so the "++" has to survive in front
        // of the name.
        char name[gcStringValue::kNameCapacity] = "++";
        format->GetName(name);
        EXPECT_STREQ(name, c.name);
    }
    // The copy below formats through this entry, so it must resolve again.
    format->GetEntry() = entry;

    // Operands are duplicated and owned by the copy, while its entry still leads to the same table
    // text.
    gcFormatString* copy = static_cast<gcFormatString*>(format->Copy(Pool(), nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetTexts()[0], format->GetTexts()[0]);
    EXPECT_EQ(copy->GetTexts()[0]->GetOwner(), copy);
    EXPECT_EQ(Format(*copy), u"Hello Bo");
    delete copy;

    // The stored form, read into the table's entry; another version fails.
    StringWriter::Format stored;
    stored.table = Stored(table);
    stored.sub = static_cast<uint32_t>(entry.GetSubHandle());
    // The null element keeps its place, so {1:i} finds 3.5 and prints 3.
    stored.numbers = {nullptr, [](ObjectFileWriter& w) { RefWriter::Constant(w, 3.5f); }};
    stored.texts = {[](ObjectFileWriter& w) { FixedObject(w, true, "Al"); }};
    // Setting a filled slot keeps its sub-handle, so stored.sub taken above still finds the new
    // pattern.
    table->Set(0, u"{1:i} {0:s}");
    for (uint32_t version : {1u, 2u})
    {
        stored.version = version;
        ObjectFileWriter w;
        FormatObject(w, stored);
        auto file = Open(w);
        file->SetCurrentPos(file->GetCurrentPos() + 4); // past the type id
        cBase* read = gcFormatString::New(Pool(), nullptr);
        EXPECT_EQ(read->Read(*file, Pool()), version == 1);
        // Holds for the refused version 2 as well: a failed read still ends behind the block.
        EXPECT_EQ(file->GetCurrentPos() + 4, file->GetSize());
        if (version == 1)
        {
                EXPECT_EQ(Format(*static_cast<gcFormatString*>(read)), u"3 Al");
        }
        delete read;
    }
    delete format;
}

// The l-value's value setter presets its buffer; the base entry getter
// answers false with the null entry.
TEST_F(FormatStringTest, StringValueBase)
{
    auto* target = static_cast<cTestRecordString*>(cTestRecordString::New(Pool(), nullptr));
    cTestFixedString* silent = RefBuild::FixedString(Pool(), nullptr);
    cTestFixedString* named = RefBuild::FixedString(Pool(), u"Zed");
    target->Set(named);
    EXPECT_EQ(target->last, u"Zed");
    EXPECT_EQ(named->lastLength, gcStringValue::kBufferLength);
    // Runs after "Zed" so that a leftover from the first source would show up here.
    target->Set(silent);
    EXPECT_EQ(target->last, u"") << "a source that writes nothing assigns the empty text";
    EXPECT_EQ(target->sets, 2);

    // Starts out non-null, so the comparison below proves that the getter cleared it.
    gcStringTableEntry entry(table, tSub(0x10001));
    EXPECT_FALSE(named->Get(&entry));
    EXPECT_EQ(entry, gcStringTableEntry());
    gcFormatString* format = MakeFormat(u"x", {}, {});
    entry = format->GetEntry();
    EXPECT_FALSE(format->Get(&entry)) << "a format string always gives its text";
    EXPECT_EQ(entry, gcStringTableEntry());
    delete format;
    // Set asks its source for text without taking it over, so the sources are deleted here.
    delete named;
    delete silent;
    delete target;
}

} // namespace
