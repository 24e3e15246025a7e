// Packed colours: alpha scaled by a float or an 8-bit factor, modulation by
// another colour, and the vertex byte order.
#include "engine/platform/wii/eColor.h"

#include <gtest/gtest.h>

namespace
{
TEST(ColorTest, AlphaScalesTruncate)
{
    struct Row
    {
        uint32_t color;
        float factor;
        uint32_t expected;
    };
    // The product is cut off, not rounded: 0x80 is 128 and gives 64 (0x40), while 255 * 0.5 =
    // 127.5 gives 127 (0x7F). The lower three bytes must stay as they are.
    const Row rows[] = {
        {0x80123456u, 0.5f, 0x40123456u},
        {0xFF123456u, 0.5f, 0x7F123456u},
        {0xFF000000u, 1.0f, 0xFF000000u},
        {0x01FFFFFFu, 1.0f, 0x01FFFFFFu},
        {0xC8ABCDEFu, 0.0f, 0x00ABCDEFu},
    };
    for (const Row& r : rows)
    {
        eColor c(r.color);
        c.ModulateAlpha(r.factor);
        EXPECT_EQ(c.GetARGB(), r.expected) << std::hex << r.color << " x " << r.factor;
    }
    // Every alpha is unchanged by 1.
    for (unsigned a = 0; a < 256; ++a)
    {
        eColor c(a << 24);
        c.ModulateAlpha(1.0f);
        EXPECT_EQ(c.A(), a);
    }

    struct ByteRow
    {
        uint8_t alpha;
        uint8_t factor;
        uint8_t expected;
    };
    // The factor counts as a fraction of 255, truncated: 128 * 128 / 255 = 64.25 gives 64, and 3 *
    // 127 / 255 = 1.49 gives 1.
    const ByteRow bytes[] = {{128, 128, 64}, {255, 255, 255}, {255, 254, 254}, {100, 0, 0}, {3, 127, 1}};
    for (const ByteRow& r : bytes)
    {
        eColor c(r.alpha, 1, 2, 3);
        c.ModulateAlpha(r.factor);
        EXPECT_EQ(c.A(), r.expected) << int(r.alpha) << " x " << int(r.factor);
        EXPECT_EQ(c.GetARGB() & 0xFFFFFF, 0x010203u);
    }
}

TEST(ColorTest, ModulateMultipliesEachByteOver255)
{
    eColor c(0x80204060u);
    c.Modulate(eColor(0xFFFFFFFFu));
    EXPECT_EQ(c.GetARGB(), 0x80204060u) << "white leaves a colour unchanged";
    // The colour carries over from the step above. Alpha is 128 * 128 / 255 = 64 (0x40) and red 32
    // * 128 / 255 = 16 (0x10), both truncated.
    c.Modulate(eColor(0x80808080u));
    EXPECT_EQ(c.GetARGB(), 0x40102030u);
    c.Modulate(eColor(0u));
    EXPECT_EQ(c.GetARGB(), 0u);
}

TEST(ColorTest, VertexOrderPutsRedFirst)
{
    // Alpha moves from the top byte to the bottom and the other three shift up, which puts red
    // first in memory on the big-endian console.
    EXPECT_EQ(eColor(0x80102030u).GetABGR(), 0x10203080u);
    EXPECT_EQ(eColor(0xFF, 0x11, 0x22, 0x33).GetABGR(), 0x112233FFu);
}
// Fractions become bytes truncated and held to 0..255; the three-value form
// keeps alpha.
TEST(ColorTest, SetFromFractionsHoldsEachByteInRange)
{
    struct Case
    {
        float value;
        uint8_t byte;
    };
    // 1.004 * 255 is just over 256 and would wrap to 0 as a bare byte, so the value has to be
    // limited before it is narrowed; -0.2 tests the lower end.
    for (const Case& c : {Case{1.0f, 255}, Case{0.5f, 127}, Case{1.004f, 255}, Case{7.0f, 255}, Case{0.0f, 0},
                          Case{-0.2f, 0}})
    {
        eColor color;
        color.Set(c.value, c.value, 0.25f, c.value);
        EXPECT_EQ(color.A(), c.byte) << c.value;
        EXPECT_EQ(color.R(), c.byte) << c.value;
        EXPECT_EQ(color.G(), 63);
        EXPECT_EQ(color.B(), c.byte) << c.value;
    }
    eColor color(0x80000000u);
    color.Set(1.0f, 0.5f, 0.0f);
    EXPECT_EQ(color.GetARGB(), 0x80FF7F00u);
}
} // namespace
