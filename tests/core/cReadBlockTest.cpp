// Object files and block reading: the header check, nested blocks, the
// version rule, primitive reads at the end of the file, strings, polymorphic
// sub-objects, broken headers and counts, and the block writer's positions.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "core/cFile.h"
#include "core/cName.h"
#include "core/cFilename.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "core/cTimeValue.h"
#include "core/cWriteBlock.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tests/support/TempDisc.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace
{

class ObjectFileTest : public ::testing::Test
{
protected:
    // Writes the bytes as a disc file and opens it.
    bool Open(const std::vector<uint8_t>& bytes, const char* name = "obj.bin")
    {
        m_disc.Write(name, bytes);
        return m_file.Open(name);
    }

    uint32_t NextWord()
    {
        uint8_t b[4] = {};
        m_file.ReadBytes(b, 4);
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    }

    TempDisc m_disc;
    cFile m_file;
    cDynamicMemPool m_pool{"read block test", 64 * 1024, 0};
};

TEST_F(ObjectFileTest, HeaderDecidesWhetherTheFileOpens)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool opens;
        bool packed;
    };
    const Case cases[] = {
        {"plain", ObjectFileWriter(false).Finish(), true, false},
        {"packed", ObjectFileWriter(true).Finish(), true, true},
        {"version 2", ObjectFileWriter(false, 2).Finish(), false, false},
        {"version 4", ObjectFileWriter(true, 4).Finish(), false, false},
        {"other magic", ObjectFileWriter::Raw().U32(0x12345678).U32(3).Finish(), false, false},
        {"empty", {}, false, false},
        {"six bytes", {0xFB, 0xBF, 0xFB, 0xBF, 0, 0}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Open(c.bytes), c.opens);
        EXPECT_EQ(m_file.IsOpen(), c.opens);
        EXPECT_EQ(m_file.IsPacked(), c.packed);
        if (c.opens)
        {
            EXPECT_EQ(m_file.GetCurrentPos(), 8u);
        }
        m_file.Close();
        EXPECT_FALSE(m_file.IsOpen());
    }
    EXPECT_FALSE(m_file.Open("no such file"));
}

TEST_F(ObjectFileTest, NestedBlocksReadBackWithPaddingAndTrailers)
{
    ObjectFileWriter w;
    w.BeginBlock(1).U8(7);             // outer: contents end at an odd offset
    w.BeginBlock(5).S16(-3).EndBlock(); // inner
    w.U32(0xCAFEF00D).EndBlock();
    w.U32(0x600DF00D); // after the outer trailer
    ASSERT_TRUE(Open(w.Finish()));
    {
        cReadBlock outer(m_file, 1, false);
        EXPECT_EQ(outer.GetVersion(), 1u);
        unsigned char small = 0;
        EXPECT_TRUE(outer.Read(small));
        EXPECT_EQ(small, 7);
        {
            cReadBlock inner(m_file, 5, false);
            EXPECT_EQ(inner.GetStart(), 24u); // 21 rounded up to 4
            EXPECT_EQ(inner.GetVersion(), 5u);
            short s = 0;
            EXPECT_TRUE(inner.Read(s));
            EXPECT_EQ(s, -3);
        }
        unsigned word = 0;
        EXPECT_TRUE(outer.Read(word));
        EXPECT_EQ(word, 0xCAFEF00Du);
        EXPECT_EQ(m_file.GetCurrentPos(), outer.GetEndOffset());
    }
    EXPECT_EQ(NextWord(), 0x600DF00Du);
}

TEST_F(ObjectFileTest, SkipLandsAfterTheTrailerWhateverWasRead)
{
    ObjectFileWriter w;
    w.BeginBlock(1).S32(1);
    w.BeginBlock(1).S32(2).S32(3).EndBlock();
    w.S32(4).EndBlock();
    w.S32(99);
    ASSERT_TRUE(Open(w.Finish()));
    cReadBlock* outer = new cReadBlock(m_file, 1, false);
    int value = 0;
    outer->Read(value);
    EXPECT_EQ(value, 1);
    outer->Skip();
    EXPECT_EQ(m_file.GetCurrentPos(), outer->GetEndOffset());
    delete outer;
    // The destructor read the trailer word: the word after it comes next.
    EXPECT_EQ(m_file.GetCurrentPos(), w.Size() - 4);
    EXPECT_EQ(m_file.GetCurrentBlock(), nullptr);
    EXPECT_EQ(NextWord(), 99u);
}

// The version rule: a reader meeting a block version it does not know skips
// the block whole and answers false; the next read gets what follows.
TEST_F(ObjectFileTest, UnknownVersionsAreSkippedWhole)
{
    for (uint32_t version : {0u, 3u, 0xFFFFFFFFu, 1u, 2u})
    {
        SCOPED_TRACE(version);
        ObjectFileWriter w;
        w.BeginBlock(version).S32(11).F32(2.5f).S32(77).Zeros(5).EndBlock();
        w.BeginBlock(1).S32(42).EndBlock();
        ASSERT_TRUE(Open(w.Finish()));
        cTestLeaf leaf;
        const bool known = version == 1 || version == 2;
        EXPECT_EQ(leaf.Read(m_file, &m_pool), known);
        EXPECT_EQ(leaf.a, known ? 11 : 0);
        EXPECT_EQ(leaf.b, version == 2 ? 2.5f : 0.0f);
        if (!known)
        {
            cTestLeaf next;
            EXPECT_TRUE(next.Read(m_file, &m_pool));
            EXPECT_EQ(next.a, 42);
        }
        m_file.Close();
    }
}

// Primitive reads cut off by the end of the file. The file holds a block
// header whose trailer lies past the end, then only the bytes 0x12 0x34.
// Reads of values cut off after the two bytes 0x12 0x34: what each read
// answers and what the value keeps.
struct CutOffCase
{
    const char* what;
    std::function<bool(cReadBlock&)> check;
};

std::vector<CutOffCase> CutOffCases()
{
    enum eTest
    {
        kFive = 5
    };
    return {
        {"int keeps its unread bytes",
         [](cReadBlock& b) {
             int v = static_cast<int>(0xAABBCCDD);
             return !b.Read(v) && static_cast<unsigned>(v) == 0x1234CCDDu;
         }},
        {"unsigned keeps its unread bytes",
         [](cReadBlock& b) {
             unsigned v = 0xAABBCCDD;
             return !b.Read(v) && v == 0x1234CCDDu;
         }},
        {"float keeps its unread bytes",
         [](cReadBlock& b) {
             float v = 0;
             unsigned bits = 0;
             const bool ok = b.Read(v);
             std::memcpy(&bits, &v, 4);
             return !ok && bits == 0x12340000u;
         }},
        {"short reads whole, the next one nothing",
         [](cReadBlock& b) {
             short v = 0;
             short w = 9;
             return b.Read(v) && v == 0x1234 && !b.Read(w) && w == 9;
         }},
        {"byte reads whole",
         [](cReadBlock& b) {
             unsigned char v = 0;
             return b.Read(v) && v == 0x12;
         }},
        {"bool stored as 0x12 is true, after the end false",
         [](cReadBlock& b) {
             bool v = false;
             bool w = true;
             const bool first = b.Read(v) && v;
             unsigned char skip;
             b.Read(skip);
             return first && !b.Read(w) && !w;
         }},
        {"bools repeat the last one read",
         [](cReadBlock& b) {
             bool v[4] = {false, false, false, false};
             return !b.Read(4, v) && v[0] && v[1] && v[2] && v[3];
         }},
        {"enum after the end is 0",
         [](cReadBlock& b) {
             short skip;
             b.Read(skip);
             eTest v = kFive;
             return !b.ReadEnum(v) && v == 0;
         }},
        {"enums repeat the last one read",
         [](cReadBlock& b) {
             eTest v[2] = {kFive, kFive};
             return !b.ReadEnums(2, v) && v[0] == 0 && v[1] == 0;
         }},
        {"int array keeps unread bytes",
         [](cReadBlock& b) {
             int v[2] = {-1, 7};
             return !b.Read(2, v) && static_cast<unsigned>(v[0]) == 0x1234FFFFu && v[1] == 7;
         }},
        {"GUID keeps unread bytes",
         [](cReadBlock& b) {
             cGUID g(0x11111111, 0x22222222);
             return !b.Read(g) && g.m_high == 0x12341111u && g.m_low == 0x22222222u;
         }},
        {"no count reads nothing",
         [](cReadBlock& b) {
             int v = 3;
             short s = 0;
             return b.Read(0, &v) && b.Read(-2, &v) && v == 3 && b.Read(s) && s == 0x1234;
         }},
        {"byte array reads what there is",
         [](cReadBlock& b) {
             unsigned char v[3] = {9, 9, 9};
             return !b.Read(3, v) && v[0] == 0x12 && v[1] == 0x34 && v[2] == 9;
         }},
        {"unsigned short array keeps unread values",
         [](cReadBlock& b) {
             unsigned short v[2] = {7, 7};
             return !b.Read(2, v) && v[0] == 0x1234 && v[1] == 7;
         }},
    };
}

TEST_F(ObjectFileTest, PrimitiveReadsAtTheEndOfTheFile)
{
    const std::vector<uint8_t> bytes = ObjectFileWriter().U32(0).U32(0x40).U32(1).U8(0x12).U8(0x34).Bytes();
    for (const CutOffCase& c : CutOffCases())
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open(bytes));
        {
            cReadBlock block(m_file, 1, false);
            EXPECT_FALSE(block.IsValid()); // its trailer lies past the end
            EXPECT_EQ(block.GetVersion(), 0xFFFFFFFFu);
            EXPECT_TRUE(c.check(block));
        }
        m_file.Close();
    }
}

TEST_F(ObjectFileTest, StringsInBothStoredForms)
{
    const std::string longText(300, 'x');
    struct Case
    {
        const char* what;
        std::function<void(ObjectFileWriter&)> write;
        const char* expected;
        bool ok;
    };
    const Case cases[] = {
        {"string block", [](ObjectFileWriter& w) { w.StrBlock("hello"); }, "hello", true},
        {"empty string block", [](ObjectFileWriter& w) { w.StrBlock(""); }, "", true},
        {"string block after an odd field", [](ObjectFileWriter& w) { w.U8(1).StrBlock("odd"); }, "odd", true},
        {"fixed form", [](ObjectFileWriter& w) { w.StrFixed("fixed text"); }, "fixed text", true},
        {"fixed form after an odd field", [](ObjectFileWriter& w) { w.U8(1).StrFixed("unaligned"); }, "unaligned",
         true},
        // A length of 256 or more keeps 255 characters and skips the rest.
        {"long string block", [&](ObjectFileWriter& w) { w.StrBlock(longText); }, nullptr, true},
        // A fixed form without a terminator is cut at 255 characters.
        {"fixed form without terminator",
         [&](ObjectFileWriter& w) {
             const std::string full(256, 'y');
             w.Bytes(full.data(), full.size());
         },
         nullptr, true},
        // A length beyond its block reads only what the block holds.
        {"length past the block",
         [](ObjectFileWriter& w) {
             w.BeginBlock(1, ObjectFileWriter::kStringBlockHead).U32(200).Bytes("abc", 3).EndBlock();
         },
         "abc", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectFileWriter w;
        w.BeginBlock(1);
        c.write(w);
        w.S32(0x1234567).EndBlock();
        w.U32(0xABCD);
        ASSERT_TRUE(Open(w.Finish()));
        {
            cReadBlock block(m_file, 1, false);
            if (std::string(c.what).find("odd field") != std::string::npos)
            {
                unsigned char skip;
                block.Read(skip);
            }
            cStr text;
            std::strcpy(text.Get(), "previous");
            EXPECT_EQ(block.Read<cStr>(text), c.ok);
            if (c.expected)
            {
                EXPECT_STREQ(text.Get(), c.expected);
            }
            else
            {
                EXPECT_EQ(std::strlen(text.Get()), 255u);
            }
            int after = 0;
            if (c.ok)
            {
                EXPECT_TRUE(block.Read(after));
                EXPECT_EQ(after, 0x1234567);
            }
            else
            {
                block.Skip();
            }
        }
        EXPECT_EQ(NextWord(), 0xABCDu);
        m_file.Close();
    }
}

// Polymorphic sub-objects inside a node: none, a known type, an unknown
// type id, a type without a factory, the slot's own type.
TEST_F(ObjectFileTest, PolymorphicSubObjects)
{
    struct Case
    {
        const char* what;
        uint32_t id;
        bool slotHoldsLeaf; // before the read
        bool expectLeaf;    // after the read
        bool sameObject;
    };
    const Case cases[] = {
        {"none deletes the slot's object", 0xFFFFFFFF, true, false, false},
        {"known type creates", kTestLeafId, false, true, false},
        {"same type reads into the object", kTestLeafId, true, true, true},
        {"unknown id skips one block", 0x7E5BFFFF, true, false, false},
        {"type without factory skips one block", kTestNoFactoryId, false, false, false},
        {"another type replaces the object", kTestNodeId, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectFileWriter w;
        w.BeginBlock(1).S32(5).TypeId(c.id);
        if (c.id == kTestNodeId)
            w.BeginBlock(1).S32(8).TypeId(0xFFFFFFFF).S32(9).EndBlock();
        else if (c.id != 0xFFFFFFFF)
            w.BeginBlock(2).S32(31).F32(0.5f).EndBlock();
        w.S32(6).EndBlock();
        w.U32(0xABCD);
        ASSERT_TRUE(Open(w.Finish()));

        cTestNode* node = new (&m_pool) cTestNode(nullptr);
        cTestLeaf* before = c.slotHoldsLeaf ? new (&m_pool) cTestLeaf(node) : nullptr;
        node->child = before;
        EXPECT_TRUE(node->Read(m_file, &m_pool));
        EXPECT_EQ(node->first, 5);
        EXPECT_EQ(node->last, 6);
        cTestLeaf* leaf = dynamic_cast<cTestLeaf*>(node->child);
        EXPECT_EQ(leaf != nullptr, c.expectLeaf);
        if (leaf)
        {
            EXPECT_EQ(leaf->a, 31);
            EXPECT_EQ(leaf->b, 0.5f);
            EXPECT_EQ(leaf->GetOwner(), node);
            EXPECT_EQ(leaf == before, c.sameObject);
        }
        if (c.id == kTestNodeId)
        {
            ASSERT_NE(dynamic_cast<cTestNode*>(node->child), nullptr);
            EXPECT_EQ(static_cast<cTestNode*>(node->child)->first, 8);
        }
        EXPECT_EQ(NextWord(), 0xABCDu);
        delete node;
        m_file.Close();
    }
}

TEST_F(ObjectFileTest, SkipBaseAndTypedSlots)
{
    ObjectFileWriter w;
    w.BeginBlock(1);
    w.TypeId(kTestLeafId).BeginBlock(1).S32(1).EndBlock(); // skipped
    w.TypeId(0xFFFFFFFF);                                  // skipped
    w.TypeId(kTestNodeId).BeginBlock(1).S32(2).TypeId(0xFFFFFFFF).S32(3).EndBlock(); // not a leaf
    w.TypeId(kTestLeafId).BeginBlock(1).S32(4).EndBlock();                           // a leaf
    w.S32(77).EndBlock();
    ASSERT_TRUE(Open(w.Finish()));
    cReadBlock block(m_file, 1, false);
    EXPECT_TRUE(block.SkipBase());
    EXPECT_TRUE(block.SkipBase());
    cTestLeaf* typed = nullptr;
    EXPECT_TRUE(block.ReadBase(&m_pool, nullptr, typed));
    EXPECT_EQ(typed, nullptr);
    EXPECT_TRUE(block.ReadBase(&m_pool, nullptr, typed));
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->a, 4);
    int tail = 0;
    EXPECT_TRUE(block.Read(tail));
    EXPECT_EQ(tail, 77);
    delete typed;
}

// Broken block headers and cut-off files fail cleanly: the reader answers
// false, nothing is read past the end, and what was read stays.
TEST_F(ObjectFileTest, BrokenBlocksAndTruncatedFilesFailCleanly)
{
    ObjectFileWriter good;
    good.BeginBlock(1).S32(5).TypeId(kTestLeafId).BeginBlock(2).S32(31).F32(0.5f).EndBlock().S32(6).EndBlock();
    const std::vector<uint8_t> full = good.Finish();

    auto patched = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> bytes = full;
        bytes[offset] = uint8_t(value >> 24);
        bytes[offset + 1] = uint8_t(value >> 16);
        bytes[offset + 2] = uint8_t(value >> 8);
        bytes[offset + 3] = uint8_t(value);
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool nodeReads;
    };
    std::vector<Case> cases = {
        {"outer end before its start", patched(12, 4), false},
        {"outer end inside its header", patched(12, 16), false},
        {"outer end past the file", patched(12, 0x10000), false},
        {"outer end not on 4", patched(12, 41), false},
        {"inner end past the outer trailer", patched(32, 60), true},
        {"inner end before its start", patched(32, 0), true},
    };
    for (size_t cut = 0; cut < full.size(); cut += 3)
        cases.push_back({"truncated", std::vector<uint8_t>(full.begin(), full.begin() + cut), false});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(c.bytes.size());
        if (!Open(c.bytes))
            continue;
        cTestNode node;
        node.first = -1;
        const bool read = node.Read(m_file, &m_pool);
        if (c.nodeReads)
        {
            EXPECT_TRUE(read);
            EXPECT_EQ(node.first, 5);
            ASSERT_NE(node.child, nullptr);
            EXPECT_EQ(static_cast<cTestLeaf*>(node.child)->reads, 1);
            EXPECT_EQ(static_cast<cTestLeaf*>(node.child)->a, 0); // the broken block was rejected
        }
        else if (!read)
        {
            EXPECT_EQ(node.first, -1);
            EXPECT_EQ(node.child, nullptr);
        }
        EXPECT_LE(m_file.GetCurrentPos(), m_file.GetSize());
        m_file.Close();
    }
}

// A block's contents end where its trailer is: a value cut off by the end of
// its block reads as one cut off by the end of the file, and never takes the
// padding, the trailer or what follows the block. The fixed string form
// (256 bytes) is bounded the same way.
TEST_F(ObjectFileTest, ReadsStopAtTheEndOfTheirBlock)
{
    // Two leading bytes make the contents end on a multiple of 4, so the
    // trailer word follows 0x12 0x34 directly.
    ObjectFileWriter w;
    w.BeginBlock(1).U8(0xEE).U8(0xEE).U8(0x12).U8(0x34).EndBlock();
    for (int i = 0; i < 80; ++i)
        w.U32(0x7A7A7A7A);
    const std::vector<uint8_t> bytes = w.Finish();
    auto readBlock = [&](const std::function<void(cReadBlock&)>& check) {
        ASSERT_TRUE(Open(bytes));
        {
            cReadBlock block(m_file, 1, false);
            EXPECT_TRUE(block.IsValid());
            check(block);
            EXPECT_EQ(block.GetRemaining(), 0u);
            block.Skip();
        }
        EXPECT_EQ(NextWord(), 0x7A7A7A7Au) << "what follows the block";
        m_file.Close();
    };
    for (const CutOffCase& c : CutOffCases())
    {
        SCOPED_TRACE(c.what);
        readBlock([&](cReadBlock& block) {
            unsigned char lead[2];
            ASSERT_TRUE(block.Read(2, lead));
            EXPECT_TRUE(c.check(block));
            // Whatever was left of the block is not read by the later reads.
            unsigned char rest[2];
            block.Read(2, rest);
        });
    }

    SCOPED_TRACE("fixed string form");
    ObjectFileWriter text;
    text.BeginBlock(1).Bytes("short", 6).EndBlock();
    for (int i = 0; i < 80; ++i)
        text.U32(0x7A7A7A7A);
    m_disc.Write("text.bin", text.Finish());
    ASSERT_TRUE(m_file.Open("text.bin"));
    {
        cReadBlock block(m_file, 1, false);
        cStr read;
        EXPECT_FALSE(block.Read<cStr>(read)) << "256 bytes are more than the block holds";
        EXPECT_STREQ(read.Get(), "short");
        EXPECT_EQ(block.GetRemaining(), 0u);
    }
    EXPECT_EQ(NextWord(), 0x7A7A7A7Au);
    m_file.Close();
}

// Arrays: counts, one read for numbers, nested arrays, and counts that the
// block cannot hold, which leave the array as it was. Counts are unsigned: a
// count of 2^31 or more is never taken for an empty array.
TEST_F(ObjectFileTest, ArraysReadTheirCountAndElements)
{
    struct Case
    {
        const char* what;
        std::function<void(ObjectFileWriter&)> write;
        bool ok;
        std::vector<int> ints;
    };
    const Case cases[] = {
        {"count 0 empties", [](ObjectFileWriter& w) { w.S32(0); }, true, {}},
        {"count of 2^32 - 4 fails", [](ObjectFileWriter& w) { w.S32(-4); }, false, {7, 8}},
        {"count of 2^31 fails", [](ObjectFileWriter& w) { w.U32(0x80000000u).S32(1); }, false, {7, 8}},
        {"count beyond what an array counts", [](ObjectFileWriter& w) { w.U32(0x40000000u); }, false, {7, 8}},
        {"three values", [](ObjectFileWriter& w) { w.S32(3).S32(-1).S32(2).S32(3); }, true, {-1, 2, 3}},
        {"count past the block", [](ObjectFileWriter& w) { w.S32(4).S32(1).S32(2).S32(3); }, false, {7, 8}},
        {"huge count", [](ObjectFileWriter& w) { w.U32(0x7FFFFFFF).S32(1); }, false, {7, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectFileWriter w;
        w.BeginBlock(1);
        c.write(w);
        w.EndBlock().U32(0xABCD);
        ASSERT_TRUE(Open(w.Finish()));
        cArray<int>* array = new (&m_pool) cArray<int>;
        array->SetSize(2);
        (*array)[0] = 7;
        (*array)[1] = 8;
        {
            cReadBlock block(m_file, 1, false);
            EXPECT_EQ(block.Read(*array), c.ok);
            block.Skip();
        }
        ASSERT_EQ(array->GetSize(), static_cast<int>(c.ints.size()));
        for (int i = 0; i < array->GetSize(); ++i)
            EXPECT_EQ((*array)[i], c.ints[static_cast<size_t>(i)]);
        EXPECT_EQ(NextWord(), 0xABCDu);
        delete array;
        m_file.Close();
    }

    // Other element types, nested arrays and a name, read in sequence.
    ObjectFileWriter w;
    w.BeginBlock(1);
    w.S32(2).F32(0.5f).F32(-2.0f);
    w.S32(3).U16(1).U16(0xFFFF).U16(3);
    w.S32(2).S32(3).U8(1).U8(2).U8(3).S32(0);
    w.Name("Lamp Post", 0x1234);
    w.S32(600);
    w.EndBlock();
    ASSERT_TRUE(Open(w.Finish()));
    cArray<float>* floats = new (&m_pool) cArray<float>;
    cArray<unsigned short>* shorts = new (&m_pool) cArray<unsigned short>;
    cArray<cArray<unsigned char>>* nested = new (&m_pool) cArray<cArray<unsigned char>>;
    cName name;
    cTimeValue time;
    {
        cReadBlock block(m_file, 1, false);
        EXPECT_TRUE(block.Read(*floats));
        EXPECT_TRUE(block.Read(*shorts));
        EXPECT_TRUE(block.Read(*nested));
        EXPECT_TRUE(block.Read(name));
        EXPECT_TRUE(block.Read(time));
    }
    ASSERT_EQ(floats->GetSize(), 2);
    EXPECT_EQ((*floats)[1], -2.0f);
    ASSERT_EQ(shorts->GetSize(), 3);
    EXPECT_EQ((*shorts)[1], 0xFFFF);
    ASSERT_EQ(nested->GetSize(), 2);
    ASSERT_EQ((*nested)[0].GetSize(), 3);
    EXPECT_EQ((*nested)[0][2], 3);
    EXPECT_EQ((*nested)[1].GetSize(), 0);
    EXPECT_STREQ(name.Get(), "Lamp Post");
    EXPECT_EQ(static_cast<int>(time), 600);
    delete floats;
    delete shorts;
    delete nested;
}

// Owning pointers and arrays of polymorphic objects: objects come from the
// pool that holds the holder, with the holder's owner; an object of the same
// type is read in place; other types leave the slot empty.
TEST_F(ObjectFileTest, OwningPointersAndArraysReadSubObjects)
{
    ObjectFileWriter w;
    w.BeginBlock(1);
    w.TypeId(kTestLeafId).BeginBlock(1).S32(10).EndBlock(); // pointer
    w.S32(4);                                                // array
    w.TypeId(kTestLeafId).BeginBlock(1).S32(11).EndBlock();
    w.TypeId(0xFFFFFFFF);
    w.TypeId(kTestNodeId).BeginBlock(1).S32(1).TypeId(0xFFFFFFFF).S32(2).EndBlock(); // not a leaf
    w.TypeId(kTestLeafId).BeginBlock(2).S32(12).F32(1.0f).EndBlock();
    w.S32(0xAB).EndBlock();
    w.BeginBlock(1).S32(0x7FFFFFFF).EndBlock(); // an array count that nothing can hold
    const std::vector<uint8_t> bytes = w.Finish();

    cTestNode owner;
    void* ptrMemory = ::operator new(sizeof(cBasePtrT<cTestLeaf>), &m_pool);
    ASSERT_NE(ptrMemory, nullptr);
    auto* ptr = new (ptrMemory) cBasePtrT<cTestLeaf>(&owner);
    auto* array = new (&m_pool) cBaseArrayT<cTestLeaf>(&owner);
    const cTestLeaf* firstLeaf = nullptr;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Open(bytes));
        {
            cReadBlock block(m_file, 1, false);
            EXPECT_TRUE(block.Read(*ptr));
            EXPECT_TRUE(block.Read(*array));
            int tail = 0;
            EXPECT_TRUE(block.Read(tail));
            EXPECT_EQ(tail, 0xAB);
        }
        ASSERT_NE(ptr->Get(), nullptr);
        EXPECT_EQ(ptr->Get()->a, 10);
        EXPECT_EQ(ptr->Get()->GetOwner(), &owner);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(ptr->Get()), &m_pool);
        ASSERT_EQ(array->GetSize(), 4);
        ASSERT_NE((*array)[0], nullptr);
        EXPECT_EQ((*array)[0]->a, 11);
        EXPECT_EQ((*array)[0]->GetOwner(), &owner);
        EXPECT_EQ((*array)[1], nullptr);
        EXPECT_EQ((*array)[2], nullptr);
        ASSERT_NE((*array)[3], nullptr);
        EXPECT_EQ((*array)[3]->b, 1.0f);
        if (round == 0)
            firstLeaf = (*array)[0];
        else
            EXPECT_EQ((*array)[0], firstLeaf); // same type: read in place
        // A count past the block fails and leaves the array as it is.
        {
            cReadBlock huge(m_file, 1, false);
            EXPECT_FALSE(huge.Read(*array));
        }
        EXPECT_EQ(array->GetSize(), 4);
        m_file.Close();
    }
    delete array;
    ptr->~cBasePtrT<cTestLeaf>();
    cMemPool::FreePtr(ptrMemory);
}

// Nesting beyond the block depth limit is rejected instead of recursing on.
TEST_F(ObjectFileTest, DeepNestingStopsAtTheDepthLimit)
{
    const int levels = cReadBlock::kMaxDepth + 40;
    ObjectFileWriter w;
    for (int i = 0; i < levels; ++i)
        w.BeginBlock(1).S32(i + 1).TypeId(i + 1 < levels ? kTestNodeId : 0xFFFFFFFF);
    for (int i = 0; i < levels; ++i)
        w.S32(-1).EndBlock();
    ASSERT_TRUE(Open(w.Finish()));
    cTestNode root;
    EXPECT_TRUE(root.Read(m_file, &m_pool));
    int depth = 1;
    for (const cTestNode* node = &root; node->child; node = static_cast<const cTestNode*>(node->child))
    {
        if (static_cast<const cTestNode*>(node->child)->first == 0)
            break; // rejected
        ++depth;
    }
    EXPECT_EQ(depth, cReadBlock::kMaxDepth);
    EXPECT_LE(m_file.GetCurrentPos(), m_file.GetSize());
}

// The block writer only moves the position, as writing the layout would.
TEST(cWriteBlock, MovesThePositionAsTheLayoutDoes)
{
    cFile file;
    EXPECT_FALSE(file.Create("out.bin"));
    EXPECT_FALSE(file.IsOpen());
    file.SetCurrentPos(5);
    {
        cWriteBlock block(file, 1);
        EXPECT_EQ(file.GetCurrentPos(), 8u + 12u);
        block.Write(1);
        block.Write(2u);
        block.Write(cGUID(1, 2));
        EXPECT_EQ(file.GetCurrentPos(), 20u + 16u);
        cStr text;
        text.Set("abcde");
        block.Write(text); // 12 header + 4 length + 5 characters, padding, trailer
        EXPECT_EQ(file.GetCurrentPos(), 36u + 12u + 4u + 5u + 3u + 4u);
        block.Write(cFilename(nullptr)); // empty: header, length, trailer
        EXPECT_EQ(file.GetCurrentPos(), 64u + 12u + 4u + 4u);
    }
    EXPECT_EQ(file.GetCurrentPos(), 84u + 4u);
}

} // namespace
