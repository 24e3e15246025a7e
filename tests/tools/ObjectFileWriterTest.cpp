// The writer every reader test leans on: its layout must be the one the
// readers expect, so it is checked here against hand-computed bytes.
#include "tools/objectfile/ObjectFileWriter.h"

#include "core/cEndian.h"

#include <gtest/gtest.h>

TEST(ObjectFileWriter, NestedBlocksPadAndPointAtTheirTrailers)
{
    ObjectFileWriter w;
    w.BeginBlock(2);           // outer: 8..20 header
    w.U8(0x7F);                // contents end at 21: 3 bytes of padding
    w.BeginBlock(1, 0x1234);   // inner at 24
    w.U16(0xBEEF);             // inner contents 36..38, padding to 40
    w.EndBlock();              // inner trailer at 40
    w.EndBlock();              // outer trailer at 44
    const std::vector<uint8_t> f = w.Finish(0xFFFFFFFF);

    ASSERT_EQ(f.size(), 52u);
    EXPECT_EQ(cLoadBE32(&f[0]), ObjectFileWriter::kPlainMagic);
    EXPECT_EQ(cLoadBE32(&f[4]), 3u);
    EXPECT_EQ(cLoadBE32(&f[12]), 44u);  // outer end offset
    EXPECT_EQ(cLoadBE32(&f[16]), 2u);   // outer version
    EXPECT_EQ(f[20], 0x7F);
    EXPECT_EQ(f[21] | f[22] | f[23], 0);
    EXPECT_EQ(cLoadBE32(&f[24]), 0x1234u);
    EXPECT_EQ(cLoadBE32(&f[28]), 40u);  // inner end offset
    EXPECT_EQ(cLoadBE16(&f[36]), 0xBEEF);
    EXPECT_EQ(cLoadBE32(&f[48]), 0xFFFFFFFFu);
    EXPECT_EQ(w.OpenBlocks(), 0u);
}

TEST(ObjectFileWriter, StringAndNameForms)
{
    ObjectFileWriter w = ObjectFileWriter::Raw();
    w.U8(1).StrBlock("abc");
    // Block starts at 4: head, end, version, length, "abc", pad, trailer.
    const auto& b = w.Bytes();
    ASSERT_EQ(b.size(), 4u + 16u + 4u + 4u);
    EXPECT_EQ(cLoadBE32(&b[4]), ObjectFileWriter::kStringBlockHead);
    EXPECT_EQ(cLoadBE32(&b[8]), 24u);
    EXPECT_EQ(cLoadBE32(&b[16]), 3u);

    ObjectFileWriter n = ObjectFileWriter::Raw();
    n.Name("ab", 0x1122).StrFixed("x");
    ASSERT_EQ(n.Size(), 4u + 2u + 2u + 2u + 256u);
    EXPECT_EQ(cLoadBE32(&n.Bytes()[0]), 2u);
    EXPECT_EQ(cLoadBE16(&n.Bytes()[6]), 2u);
    EXPECT_EQ(cLoadBE16(&n.Bytes()[8]), 0x1122u);
    EXPECT_EQ(n.Bytes()[10], 'x');
    EXPECT_EQ(n.Bytes()[11], 0);
}
