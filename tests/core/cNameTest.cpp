#include "core/cName.h"

#include "core/cEndian.h"
#include "core/cFileHandle.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "tests/support/TempDisc.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

TEST(cName, ChecksumValues)
{
    struct Case
    {
        const char* text;
        unsigned checksum;
    };
    const Case cases[] = {
        {"", 0},
        {"a", 97 * 7},
        {"ab", 973},
        {"ba", 977},
        {"abc", 0x0682},
        {"\xE9", static_cast<uint16_t>(-23 * 7)},      // characters count as signed bytes
        {"\xFF\x01", static_cast<uint16_t>(-1 * 7 + 1 * 3)},
        // 35 'z' (122): 18 even positions and 17 odd ones.
        {"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", (18 * 7 + 17 * 3) * 122},
    };
    for (const Case& c : cases)
    {
        const cName name(c.text);
        EXPECT_EQ(name.GetChecksum(), c.checksum) << c.text;
        EXPECT_EQ(name.GetLength(), static_cast<int>(std::strlen(c.text)));
    }
    EXPECT_NE(cName("ab"), cName("ba"));
    EXPECT_EQ(cName("abc"), cName("abc"));
    EXPECT_NE(cName("abc"), cName("abd"));
}

TEST(cName, LongTextsAreCutAndTextIsStoredAsItStands)
{
    const std::string text36(36, 'x');
    const cName cut(text36.c_str());
    EXPECT_EQ(cut.GetLength(), 35);
    EXPECT_EQ(std::string(cut.Get()), std::string(35, 'x'));
    EXPECT_EQ(cut, cName(std::string(35, 'x').c_str()));

    EXPECT_STREQ(cName("100%s done").Get(), "100%s done");
    cName formatted;
    formatted.Set("%s_%03d", "Crate", 7);
    EXPECT_STREQ(formatted.Get(), "Crate_007");
    formatted.Set("%s", std::string(100, 'q').c_str()); // past the 71-character buffer too
    EXPECT_EQ(formatted.GetLength(), 35);
    formatted.Set(nullptr);
    EXPECT_TRUE(formatted.IsEmpty());
    EXPECT_EQ(formatted.GetChecksum(), 0);
}

TEST(cName, EmptyNamesAreEqualWhateverTheirField)
{
    cName a("something");
    a.SetText("");
    EXPECT_EQ(a, cName());
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.Get()[0], 0);
}

TEST(cName, StreamFormKeepsTheFirst35Characters)
{
    uint8_t buffer[256] = {};
    cOutStream out(buffer, sizeof buffer);
    // A 50-character name as another peer may send it.
    const std::string fifty(50, 'n');
    out.Write(50u, 16, true);
    for (char c : fifty)
        out.Write(static_cast<int>(c), 8, false);
    const int after = out.GetCurrentOffset();
    cName("abc").Write(out);
    out.Write(0x5Au, 8, false);

    cInStream in(buffer, out.NumBytesWritten());
    cName a, b;
    a.Read(in);
    EXPECT_EQ(a.GetLength(), 35);
    EXPECT_EQ(std::string(a.Get()), std::string(35, 'n'));
    EXPECT_EQ(in.GetCurrentOffset(), after);
    b.Read(in);
    EXPECT_EQ(b, cName("abc"));
    unsigned marker = 0;
    in.Read(marker, 8, false);
    EXPECT_EQ(marker, 0x5Au);
    EXPECT_FALSE(in.HasOverrun());

    // A stream that ends inside the name stops there.
    cInStream cut(buffer, 4);
    cName c;
    c.Read(cut);
    EXPECT_TRUE(cut.HasOverrun());
    EXPECT_LE(c.GetLength(), 35);
    EXPECT_EQ(static_cast<int>(std::strlen(c.Get())), c.GetLength());
}

std::vector<uint8_t> Fields(int32_t count, const std::string& text, int16_t length, uint16_t checksum)
{
    std::vector<uint8_t> bytes(4);
    cStoreBE32(bytes.data(), static_cast<uint32_t>(count));
    bytes.insert(bytes.end(), text.begin(), text.end());
    uint8_t tail[4];
    cStoreBE16(tail, static_cast<uint16_t>(length));
    cStoreBE16(tail + 2, checksum);
    bytes.insert(bytes.end(), tail, tail + 4);
    bytes.push_back(0x77); // what follows the name
    return bytes;
}

TEST(cName, FileFieldsAreCheckedAndNeverOverrun)
{
    TempDisc disc;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool complete;
        std::string name;
    };
    const std::string forty(40, 'f');
    const Case cases[] = {
        {"wrong stored checksum", Fields(4, std::string("abc\0", 4), 3, 0xFFFF), true, "abc"},
        {"36 bytes, length 35", Fields(36, std::string(35, 'k') + '\0', 35, 0), true, std::string(35, 'k')},
        {"count above 36", Fields(40, forty, 40, 0), true, std::string(35, 'f')},
        {"length above the text", Fields(2, "ab", 20, 0), true, "ab"},
        {"negative count", Fields(-5, "", 0, 0), true, ""},
        {"negative length", Fields(3, "abc", -2, 0), true, ""},
    };
    for (const Case& c : cases)
    {
        disc.Write("name.bin", c.bytes);
        cFileHandle file;
        ASSERT_TRUE(file.Open("name.bin", cFileHandle::kFlagDoubleBuffered));
        cName name("previous");
        EXPECT_EQ(name.ReadFields(file), c.complete) << c.what;
        EXPECT_EQ(name, cName(c.name.c_str())) << c.what;
        EXPECT_EQ(name.GetChecksum(), cName(c.name.c_str()).GetChecksum()) << c.what;
        uint8_t next = 0;
        EXPECT_EQ(file.Read(&next, 1), 1u) << c.what;
        EXPECT_EQ(next, 0x77) << c.what; // the reader stands right after the fields
    }

    // A file that ends inside the fields.
    std::vector<uint8_t> cut = Fields(30, std::string(30, 'c'), 30, 0);
    cut.resize(20);
    disc.Write("cut.bin", cut);
    cFileHandle file;
    ASSERT_TRUE(file.Open("cut.bin", 0));
    cName name;
    EXPECT_FALSE(name.ReadFields(file));
    EXPECT_LE(name.GetLength(), 35);
    EXPECT_EQ(static_cast<int>(std::strlen(name.Get())), name.GetLength());
}

} // namespace
