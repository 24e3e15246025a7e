#include "core/cName.h"

#include "core/cEndian.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "core/cFile.h"
#include "core/cFileHandle.h"
#include "core/cInStream.h"
#include "core/cNamed.h"
#include "core/cOutStream.h"
#include "core/cReadBlock.h"
#include "tools/objectfile/ObjectFileWriter.h"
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
    AppendBytes(bytes, text.data(), text.size());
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

// A name inside a block of version 1, then a word that tells where the
// reader stands after the block.
constexpr uint32_t kAfterBlock = 0x5EC0DE77;

TEST(cName, ReadFromABlockStaysInsideIt)
{
    TempDisc disc;
    struct Case
    {
        const char* what;
        ObjectFileWriter contents; // what the block holds
        bool ok;
        std::string name;
    };
    auto block = [](auto fill) {
        ObjectFileWriter w = ObjectFileWriter::Raw();
        fill(w);
        return w;
    };
    const std::string forty(40, 'q');
    const Case cases[] = {
        {"stored checksum is replaced", block([](ObjectFileWriter& w) { w.Name("crate", 0xBEEF); }), true,
         "crate"},
        {"empty", block([](ObjectFileWriter& w) { w.Name("", 0); }), true, ""},
        {"count above 36 keeps 35", block([&](ObjectFileWriter& w) { w.Name(forty, 0); }), true,
         std::string(35, 'q')},
        {"length cuts the text", block([](ObjectFileWriter& w) { w.Name(std::string("abcdef", 6), 0, 2); }), true,
         "ab"},
        {"count reaching past the block", block([](ObjectFileWriter& w) { w.S32(200).Bytes("abcdefgh", 8); }),
         false, ""},
        {"block ends before the length", block([](ObjectFileWriter& w) { w.S32(3).Bytes("xyz", 3); }), false,
         ""},
        {"block ends inside the count", block([](ObjectFileWriter& w) { w.U16(0); }), false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectFileWriter w;
        w.BeginBlock(1);
        const auto& inner = c.contents.Bytes();
        w.Bytes(inner.data(), inner.size());
        w.EndBlock().U32(kAfterBlock);
        disc.Write("name.bin", w.Finish());
        cFile file;
        ASSERT_TRUE(file.Open("name.bin"));
        cName name("previous");
        {
            cReadBlock b(file, 1, true);
            EXPECT_EQ(b.Read(name), c.ok);
            EXPECT_LE(file.GetCurrentPos(), b.GetEndOffset());
            b.Skip();
        }
        if (c.ok)
        {
            EXPECT_EQ(name, cName(c.name.c_str()));
        }
        EXPECT_EQ(name.GetChecksum(), cName(name.Get()).GetChecksum());
        EXPECT_EQ(static_cast<int>(std::strlen(name.Get())), name.GetLength());
        uint8_t next[4] = {};
        ASSERT_EQ(file.ReadBytes(next, 4), 4u);
        EXPECT_EQ(cLoadBE32(next), kAfterBlock);
    }
}

int s_namedChanges = 0;

class cWatchedNamed : public cNamed
{
public:
    void OnNameChanged() override { ++s_namedChanges; }
};

TEST(cNamed, ReadsItsNameFromABlockOfVersionOne)
{
    TempDisc disc;
    struct Case
    {
        const char* what;
        uint32_t version;
        bool cut; // the name breaks off at the end of the block
        bool ok;
        const char* name;
    };
    const Case cases[] = {
        {"version 1", 1, false, true, "Lantern"},
        {"version 0 is skipped", 0, false, false, "previous"},
        {"version 2 is skipped", 2, false, false, "previous"},
        {"a cut-off name leaves the name", 1, true, false, "previous"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectFileWriter w;
        w.BeginBlock(c.version);
        if (c.cut)
            w.S32(7).Bytes("Lan", 3);
        else
            w.Name("Lantern", 0);
        w.EndBlock().U32(kAfterBlock);
        disc.Write("named.bin", w.Finish());
        cFile file;
        ASSERT_TRUE(file.Open("named.bin"));
        cWatchedNamed named;
        named.SetName("previous");
        s_namedChanges = 0;
        EXPECT_EQ(named.Read(file, nullptr), c.ok);
        EXPECT_STREQ(named.GetName(), c.name);
        EXPECT_EQ(s_namedChanges, c.ok ? 1 : 0);
        uint8_t next[4] = {};
        ASSERT_EQ(file.ReadBytes(next, 4), 4u);
        EXPECT_EQ(cLoadBE32(next), kAfterBlock);
    }
}

} // namespace
