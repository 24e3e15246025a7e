/*
 * Checks the 8-bit and 16-bit string helpers, the number conversions, the text parser and the
 * bounded string writer against exact results. Several tests walk a local table and name the
 * failing row in a trace; others run one buffer or object through a sequence, where a step starts
 * from what the previous one left. 16-bit buffers are compared through W. The decimal-point test
 * also changes process-wide state, the numeric locale and LOCPATH, using a locale built by
 * CommaLocaleFolder, and puts it back before it asserts anything.
 */
#include "core/cParserW.h"
#include "core/cStr.h"
#include "core/cStringBufferW.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Wrapping in a string makes EXPECT_EQ compare characters instead of addresses; null becomes an
// empty string.
std::u16string W(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

// A folder holding a locale "comma" whose decimal point is a comma, compiled
// for the test (hosts often have no such locale installed); empty when the
// host cannot compile one.
std::string CommaLocaleFolder()
{
    // On success the folder stays on disk and the caller must remove it; on failure it is removed
    // here and an empty path is returned.
    const std::string folder = MakeTempFolder("comma-locale");
    {
        // The inner scope closes, and so flushes, both streams before localedef reads the files.
        std::ofstream charmap(folder + "/chars");
        charmap << "<code_set_name> TESTCHARS\n<escape_char> /\n<mb_cur_max> 1\n<mb_cur_min> 1\nCHARMAP\n";
        char line[32];
        for (int c = 0; c < 128; ++c)
        {
            // Maps each ASCII code to the byte of the same value: c = 65 gives "<U0041> /x41".
            std::snprintf(line, sizeof line, "<U%04X> /x%02X\n", c, c);
            charmap << line;
        }
        charmap << "END CHARMAP\n";
        std::ofstream source(folder + "/source");
        source << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n";
    }
    // With -c localedef writes its output even after warnings. Its exit status is ignored; the
    // LC_NUMERIC file looked for below decides whether it worked.
    const std::string command = "localedef -c -f '" + folder + "/chars' -i '" + folder + "/source' '" + folder +
                                "/comma' >/dev/null 2>&1";
    (void)std::system(command.c_str());
    if (!std::filesystem::exists(folder + "/comma/LC_NUMERIC"))
    {
        std::filesystem::remove_all(folder);
        return std::string();
    }
    return folder;
}
}  // namespace

TEST(cStrCompare, SignsAndNullRules)
{
    struct Case { const char* a; const char* b; bool ignoreCase; int expected; };
    // The table fixes exact values, not just signs. A case-sensitive comparison gives -1, 0 or 1,
    // while ignoring case gives the difference of the characters folded to lower case: "z" against
    // "a" is 25. The '[' row shows the direction of the fold: 91 - 97 is -6, where folding to
    // upper case would give 91 - 65 = 26. Null equals the empty string.
    const Case cases[] = {
        {nullptr, "", false, 0},
        {"", nullptr, false, 0},
        {nullptr, nullptr, true, 0},
        {nullptr, "a", false, -1},
        {"a", nullptr, false, 1},
        {"", "a", false, -1},
        {"abc", "ABD", true, 'c' - 'd'},
        {"b", "a", true, 1},
        {"z", "a", true, 25},
        {"ABC", "abc", true, 0},
        {"Z", "a", false, -1},
        {"a", "Z", false, 1},
        {"abc", "abc", false, 0},
        {"ab", "abc", false, -1},
        {"\xE9", "a", false, 1},        // unsigned order above 0x7F
        {"\xC9", "\xE9", true, 0xC9 - 0xE9},  // only A-Z fold
        {"[", "a", true, '[' - 'a'},      // '[' sits between 'Z' and 'a'
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)"));
        EXPECT_EQ(cStrCompare(c.a, c.b, c.ignoreCase), c.expected);
    }
    EXPECT_EQ(cStrCompare(u"abc", u"ABD", true), -1);
    // The low bytes alone, 0x00 and 0xFF, would give the opposite order.
    EXPECT_EQ(cStrCompare(u"\u0100", u"\u00FF", false), 1);  // 16-bit values
    EXPECT_EQ(cStrCompare(static_cast<const char16_t*>(nullptr), u"", false), 0);
    EXPECT_EQ(stricmp("Hello", "hELLO"), 0);
    EXPECT_EQ(stricmp("z", "A"), 25);
}

TEST(cStrNCompare, StopsAfterNCharactersAndReturnsDifferences)
{
    struct Case { const char* a; const char* b; int n; bool ignoreCase; int expected; };
    // Unlike cStrCompare, this returns a character difference in case-sensitive mode too. Zero or
    // a negative n removes the limit. A string that ends first takes part with its terminator:
    // "ab" against "abc" gives 0 - 'c' = -99. Null against text still gives plain -1 or 1.
    const Case cases[] = {
        {"abcX", "abcY", 3, false, 0},
        {"abcX", "abcY", 4, false, 'X' - 'Y'},
        {"abcX", "abcY", 0, false, 'X' - 'Y'},  // no limit
        {"abcX", "abcY", -1, false, 'X' - 'Y'},
        {"ab", "abc", 5, false, -'c'},
        {"Zz", "a", 1, false, 'Z' - 'a'},  // a difference, not -1
        {"ABCx", "abcY", 3, true, 0},
        {"ABCx", "abcY", 4, true, 'x' - 'y'},
        {nullptr, "", 3, false, 0},
        {nullptr, "a", 3, false, -1},
        {"a", nullptr, 3, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)") << " n=" << c.n);
        EXPECT_EQ(cStrNCompare(c.a, c.b, c.n, c.ignoreCase), c.expected);
    }
    EXPECT_EQ(cStrNCompare(u"abcX", u"abcY", 3, false), 0);
    EXPECT_EQ(cStrNCompare(u"abcX", u"ABCY", 4, true), 'x' - 'y');
}

TEST(cStrCopy, BoundedAndUnboundedAcrossWidths)
{
    char buf[8];
    // The filler makes any write past the terminator visible. The capacity counts the terminator,
    // so 4 leaves room for "abc".
    std::memset(buf, 'Q', sizeof buf);
    cStrCopy(buf, "abcdef", 4);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(buf[4], 'Q');  // nothing written after the terminator
    cStrCopy(buf, "abcdef", 1);
    EXPECT_STREQ(buf, "");
    std::memset(buf, 'Q', sizeof buf);
    cStrCopy(buf, "abcdef", 0);  // no room at all: nothing written
    EXPECT_EQ(buf[0], 'Q');
    cStrCopy(buf, static_cast<const char*>(nullptr), 8);
    EXPECT_STREQ(buf, "");
    cStrCopy(buf, "xy");
    EXPECT_STREQ(buf, "xy");
    cStrCopy(buf, static_cast<const char*>(nullptr));
    EXPECT_STREQ(buf, "");

    // 8-bit text is Latin-1: widening zero-extends, narrowing keeps low bytes.
    char16_t wide[8];
    // 0xE9 must become U+00E9; sign extension would make it U+FFE9.
    cStrCopy(wide, "a\xE9");
    EXPECT_EQ(W(wide), u"a\u00E9");
    // U+0142 narrows to its low byte 0x42, which is 'B'.
    cStrCopy(buf, u"A\u0142\u0100z");  // U+0100 has low byte 0: copy stops there
    EXPECT_STREQ(buf, "A\x42");
    cStrCopy(buf, u"\u00E9xyz", 3);
    EXPECT_STREQ(buf, "\xE9x");
    cStrCopy(wide, u"abcdef", 4);
    EXPECT_EQ(W(wide), u"abc");
    cStrCopy(wide, "abcdef", 3);
    EXPECT_EQ(W(wide), u"ab");
}

TEST(cStrCat, NeverWritesPastTheCapacity)
{
    char buf[8] = "abc";
    buf[7] = 'Q';
    // The capacity is that of the whole buffer, not the room left: 3 characters present, 3 added
    // and the terminator make 7. buf[7] lies outside it and serves as a guard.
    cStrCat(buf, "defghijk", 7);
    EXPECT_STREQ(buf, "abcdef");
    EXPECT_EQ(buf[7], 'Q');
    cStrCat(buf, nullptr, 7);
    EXPECT_STREQ(buf, "abcdef");

    char arr[6] = "ab";
    cStrCat(arr, "cdefgh");  // capacity from the array
    EXPECT_STREQ(arr, "abcde");

    char16_t w[5] = u"ab";
    cStrCat(w, u"cdef");
    EXPECT_EQ(W(w), u"abcd");
}

TEST(cStr, FormatsAppendsAndTruncatesAt255)
{
    cStr s("%s-%d", "map", 7);
    EXPECT_STREQ(s.Get(), "map-7");
    s.Append("/%02d", 3);
    EXPECT_STREQ(s, "map-7/03");
    s.Append(nullptr);
    EXPECT_STREQ(s, "map-7/03");
    EXPECT_STREQ(s.Set(nullptr), "");

    const std::string long300(300, 'x');
    s.Set("%s", long300.c_str());
    EXPECT_EQ(cStrLength(s), 255);
    // 250 characters plus 9 would make 259, so only the first 5 of the appended text fit below the
    // limit of 255.
    s.Set("%s", std::string(250, 'a').c_str());
    s.Append("%s", "bcdefghij");
    EXPECT_EQ(cStrLength(s), 255);
    EXPECT_STREQ(s.Get() + 250, "bcdef");

    cStr copy = s;
    EXPECT_STREQ(copy, s);
}

TEST(cStrFormat, BoundedNarrowAndWideFormatting)
{
    char small[6];
    // The result is the number of characters stored, not the length the full text would have had
    // as with snprintf: 5 of the 7 digits fit beside the terminator.
    EXPECT_EQ(cStrFormat(small, "%d", 1234567), 5);
    EXPECT_STREQ(small, "12345");
    cStrAppend(small, "%s", "zz");  // already full
    EXPECT_STREQ(small, "12345");
    char buf[16] = "x=";
    cStrAppend(buf, "%d;", 42);
    EXPECT_STREQ(buf, "x=42;");

    char16_t w[32];
    // In a 16-bit format %s takes 8-bit text and %ls takes char16_t text. %5.2f rounds 3.14159 to
    // "3.14" and pads it to five characters.
    cStrFormat(w, u"%d|%5.2f|%-3s|%ls|%c|%x|%%", -7, 3.14159, "ab", u"\u00E9\u4E2D", 'Q', 255u);
    EXPECT_EQ(W(w), u"-7| 3.14|ab |\u00E9\u4E2D|Q|ff|%");
    cStrFormat(w, u"%s", "\xE9");  // 8-bit text widened as Latin-1
    EXPECT_EQ(W(w), u"\u00E9");
    // The precision cuts "wide" to "wi", then the star takes 4 as the width for the number 9.
    cStrFormat(w, u"%.2ls%*d", u"wide", 4, 9);
    EXPECT_EQ(W(w), u"wi   9");

    char16_t tiny[4];
    EXPECT_EQ(cStrFormat(tiny, u"%ls", u"abcdef"), 3);
    EXPECT_EQ(W(tiny), u"abc");

    // A width taken from the arguments: negative aligns left, and the most
    // negative one pads as far as the buffer goes.
    cStrFormat(w, u"%*s|", -4, "ab");
    EXPECT_EQ(W(w), u"ab  |");
    // INT_MIN has no positive counterpart in an int, so the width cannot simply be negated. The 32
    // slots hold 31 characters: "ab" and 29 spaces, with no room left for the bar.
    cStrFormat(w, u"%*s|", INT_MIN, "ab");
    EXPECT_EQ(W(w), u"ab" + std::u16string(29, u' '));
    cStrFormat(w, u"%*c|", INT_MIN, 'a');
    EXPECT_EQ(W(w), u"a" + std::u16string(30, u' '));
}

TEST(cStrChr, FindsSixteenBitValuesAndTheTerminator)
{
    const char16_t* s = u"a\u4E2Db";
    EXPECT_EQ(cStrChr(s, 0x4E2D), s + 1);
    EXPECT_EQ(cStrChr(s, 0x2D), nullptr);  // low byte alone does not match
    EXPECT_EQ(cStrChr(s, 0), s + 3);
    EXPECT_EQ(cStrChr(static_cast<const char16_t*>(nullptr), 'a'), nullptr);
    EXPECT_EQ(cStrLength(s), 3);
    EXPECT_EQ(cStrLength(static_cast<const char16_t*>(nullptr)), 0);
}

TEST(cNumberText, IntegerParsingAndPrinting)
{
    struct Case { const char* text; int value; };
    // Parsing is all or nothing: a plus sign, a space or a trailing letter makes the whole result
    // 0, not the value of the leading digits. 4294967297 is 2^32 + 1, hence 1.
    const Case parse[] = {
        {"-42", -42}, {"+42", 0}, {" 42", 0}, {"4 2", 0}, {"", 0}, {"-", 0},
        {"0", 0}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"4294967297", 1},  // wraps at 32 bits
        {"12a", 0},
    };
    for (const Case& c : parse)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cAtoI(c.text), c.value);
        char16_t w[32];
        cStrCopy(w, c.text);
        EXPECT_EQ(cAtoI(w), c.value);
    }
    EXPECT_EQ(cAtoI(static_cast<const char*>(nullptr)), 0);

    struct Out { int value; const char16_t* text; };
    // INT32_MIN is included because its magnitude does not fit in an int.
    const Out print[] = {{0, u"0"}, {-305, u"-305"}, {7, u"7"}, {INT32_MIN, u"-2147483648"}, {INT32_MAX, u"2147483647"}};
    for (const Out& c : print)
    {
        char16_t w[16];
        EXPECT_EQ(cItoA(c.value, w), cStrLength(c.text));
        EXPECT_EQ(W(w), W(c.text));
    }
}

TEST(cNumberText, FloatPrintingTruncatesDigits)
{
    struct Case { float value; int decimals; const char16_t* text; };
    // Digits are cut, not rounded: -3.75 with one decimal is -3.7. -0.5 must keep its sign
    // although its integer part is 0. Zero or negative decimals drop the point as well.
    const Case cases[] = {
        {3.75f, 2, u"3.75"},
        {-3.75f, 1, u"-3.7"},
        {-0.5f, 1, u"-0.5"},
        {2.0f, 0, u"2"},
        {2.0f, -1, u"2"},
        {0.999f, 2, u"0.99"},
        {123.0f, 3, u"123.000"},
        {1e20f, 1, u"4294967295.9"},  // integer part saturates; no wild digits
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        char16_t w[32];
        EXPECT_EQ(cFtoA(c.value, w, c.decimals), cStrLength(c.text));
        EXPECT_EQ(W(w), W(c.text));
    }
    EXPECT_FLOAT_EQ(cAtoF(u"2.5e1"), 25.0f);
    // Leading spaces are accepted here, while cAtoI gives 0 for them.
    EXPECT_FLOAT_EQ(cAtoF(u"  -1.25"), -1.25f);
    EXPECT_EQ(cAtoF(nullptr), 0.0f);
}

// Stored numbers are written with a decimal point: a host whose locale
// reads a comma (a library of the host may set one) changes nothing.
TEST(cAtoF, ReadsThePointWhateverTheHostLocale)
{
    const std::string folder = CommaLocaleFolder();
    if (folder.empty())
        GTEST_SKIP() << "localedef cannot compile a locale here";
    const char* oldPath = std::getenv("LOCPATH");
    // Both old values are copied because the pointers from getenv and setlocale may not survive
    // the later setenv and setlocale calls. After that oldPath is only tested for null.
    const std::string savedPath = oldPath ? oldPath : "";
    const std::string savedLocale = std::setlocale(LC_NUMERIC, nullptr);
    // LOCPATH has to be set first, since setlocale looks there for the compiled "comma" locale.
    setenv("LOCPATH", folder.c_str(), 1);
    const bool set = std::setlocale(LC_NUMERIC, "comma") != nullptr;
    const double hostReads = std::atof("1.5");
    struct Case
    {
        const char16_t* text;
        float value;
    };
    // 0x1.8p1 is 1.5 * 2 = 3. "1,5" must stop at the comma and give 1, although the active locale
    // would read it as 1.5.
    const Case cases[] = {{u"1.5", 1.5f}, {u"-2.25e1", -22.5f}, {u"  .75", 0.75f}, {u"0x1.8p1", 3.0f},
                          {u"1,5", 1.0f}};
    float read[std::size(cases)];
    // Results are only collected here. A failing ASSERT returns from the test at once and would
    // leave the comma locale, LOCPATH and the folder behind.
    for (size_t i = 0; i < std::size(cases); ++i)
        read[i] = cAtoF(cases[i].text);
    std::setlocale(LC_NUMERIC, savedLocale.c_str());
    if (oldPath)
        setenv("LOCPATH", savedPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
    std::filesystem::remove_all(folder);

    ASSERT_TRUE(set);
    ASSERT_EQ(hostReads, 1.0) << "the host's own reading stops at the point";
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(read[i], cases[i].value) << i;
}

TEST(cGetFilename, StripsDirectoryAndLastExtension)
{
    struct Case { const char* path; const char* name; };
    // Slash, backslash and colon all end the directory part, and only the last dot after it starts
    // the extension. ".hidden" is therefore all extension and gives an empty name.
    const Case cases[] = {
        {"Data/Maps/level.1.map", "level.1"},
        {"C:file", "file"},
        {"dir/", ""},
        {"a\\b/c.tar.gz", "c.tar"},
        {"plain", "plain"},
        {".hidden", ""},
        {"dir.x/name", "name"},  // a dot in the directory does not count
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        // The initial text shows that an empty or null path clears the output instead of leaving
        // it as it was.
        cStr out("junk");
        EXPECT_EQ(cGetFilename(c.path, &out), &out);
        EXPECT_STREQ(out, c.name);
    }
    const std::string longName = "d/" + std::string(400, 'n') + ".ext";
    cStr out;
    cGetFilename(longName.c_str(), &out);
    EXPECT_EQ(cStrLength(out), 255);
}

TEST(cSwapEndianess, ReversesTheFourBytes)
{
    EXPECT_EQ(cSwapEndianess(0x11223344u), 0x44332211u);
    // The bytes 80 00 00 01 become 01 00 00 80; the cast selects a signed argument.
    EXPECT_EQ(cSwapEndianess(static_cast<int>(0x80000001u)), 0x01000080);
}

TEST(cParserW, NextAnyAndValueAny)
{
    cParserW p(u"  <color=red>rest");
    // NextAny skips the separators and moves past the delimiter it finds, whereas ValueAny stops
    // on its delimiter. That is why a NextAny call has to consume '=' before the value can be
    // read.
    EXPECT_EQ(p.NextAny(u"<", u" "), u'<');
    char16_t name[8];
    EXPECT_EQ(p.ValueAny(name, 8, u"=>", u" "), u'=');
    EXPECT_EQ(W(name), u"color");
    EXPECT_EQ(*p.GetPosition(), u'=');  // stays on the delimiter
    EXPECT_EQ(p.NextAny(u"=", nullptr), u'=');
    char16_t value[3];
    EXPECT_EQ(p.ValueAny(value, 3, u">", nullptr), u'>');
    EXPECT_EQ(W(value), u"re");  // truncated, rest read past
    EXPECT_EQ(p.NextAny(u">", nullptr), u'>');
    // "rest" holds no '>', so the result is 0 and the position ends on the terminator.
    EXPECT_EQ(p.ValueAny(value, 3, u">", nullptr), 0);
    EXPECT_EQ(*p.GetPosition(), 0);

    cParserW q(u"  abc");
    EXPECT_EQ(q.NextAny(u";", u" "), 0);
    EXPECT_EQ(W(q.GetPosition()), u"abc");  // left after the separators
    EXPECT_EQ(q.NextAny(nullptr, nullptr), 0);
}

TEST(cStringBufferW, KeepsTheTerminatorSlot)
{
    // No terminator at the start: the writer has to put one in the last of the 4 slots, which
    // leaves 3 for text.
    char16_t buf[4] = {u'x', u'x', u'x', u'x'};
    cStringBufferW out(buf, 4);
    out << u"abcdef";
    EXPECT_EQ(W(buf), u"abc");
    out << u'z';
    EXPECT_EQ(W(buf), u"abc");

    char16_t buf2[8] = u"ab";
    cStringBufferW more(buf2, 8);
    // Moves to the end of the existing "ab", so that the writes append to it; the null string adds
    // nothing.
    more.SkipToEnd();
    more << u'c' << u"de" << static_cast<const char16_t*>(nullptr);
    EXPECT_EQ(W(buf2), u"abcde");

    char16_t full[3] = {u'a', u'b', u'c'};  // not terminated
    cStringBufferW skip(full, 3);
    // With no terminator within the capacity, the last slot is given up for one and 'c' is lost.
    skip.SkipToEnd();
    EXPECT_EQ(W(full), u"ab");

    char16_t none[1] = {u'q'};
    // With capacity 0 there is not even room for a terminator, so neither writing nor skipping may
    // touch the memory.
    cStringBufferW empty(none, 0);
    empty << u"abc" << u'd';
    empty.SkipToEnd();
    EXPECT_EQ(none[0], u'q');
}
