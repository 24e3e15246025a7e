// The console font stand-in: square cells, proportional advances, printable
// ASCII on two I8 sheets with a box for the rest, and the encoding of the
// console's language.
#include "sdk/os/OSFont.h"

#include "sdk/gx/GXTypes.h"
#include "sdk/sc/SC.h"
#include "sdk/sc/SCHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace
{
class OSFontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SCHostReset();
        m_buffer = static_cast<OSFontHeader*>(std::aligned_alloc(32, OS_FONT_SIZE_SJIS));
    }
    void TearDown() override
    {
        // The font is reset while its buffer is still allocated, and the settings are reset so a
        // language chosen by one test does not reach the next.
        OSHostResetFont();
        SCHostReset();
        std::free(m_buffer);
    }
    OSFontHeader* m_buffer = nullptr;
};

TEST_F(OSFontTest, GlyphsHaveSquareCellsOnTwoSheetsWithABoxForTheRest)
{
    ASSERT_TRUE(OSInitFont(m_buffer));
    const OSFontHeader& h = *m_buffer;
    EXPECT_EQ(h.encode, OS_FONT_ENCODE_ANSI);
    EXPECT_EQ(h.cellWidth, h.cellHeight);
    EXPECT_EQ(h.ascent + h.descent, h.cellHeight);
    EXPECT_EQ(h.sheetFormat, GX_TF_I8);

    std::set<void*> sheets;
    for (int c = 0x20; c < 0x7F; ++c)
    {
        const char text[2] = {static_cast<char>(c), 0};
        void* sheet = nullptr;
        int32_t s = -1, t = -1, w = -1, w2 = -1;
        EXPECT_EQ(OSGetFontTexture(text, &sheet, &s, &t, &w), text + 1);
        OSGetFontWidth(text, &w2);
        sheets.insert(sheet);
        EXPECT_EQ(w, w2);
        EXPECT_GT(w, 0);
        EXPECT_LE(w, h.cellWidth);
        EXPECT_EQ(s % h.cellWidth, 0);
        EXPECT_LE(s + h.cellWidth, h.sheetWidth);
        EXPECT_LE(t + h.cellHeight, h.sheetHeight);
        // Every printable character but the space has ink in its cell.
        const uint8_t* texels = static_cast<const uint8_t*>(sheet);
        int ink = 0;
        // I8 texels lie in 32-byte tiles, 8 wide and 4 high, so the index picks the tile first and
        // then the texel in it. With a sheet 128 wide, x = 10 and y = 5 give tile 1 * 16 + 1 = 17
        // and byte 17 * 32 + 1 * 8 + 2 = 554. Each nonzero texel adds one to ink.
        for (int y = t; y < t + h.cellHeight; ++y)
            for (int x = s; x < s + h.cellWidth; ++x)
                ink += texels[((y / 4) * (h.sheetWidth / 8) + x / 8) * 32 + (y % 4) * 8 + x % 8] != 0;
        EXPECT_EQ(ink == 0, c == ' ') << char(c);
    }
    EXPECT_EQ(sheets.size(), 2u);

    void* box = nullptr;
    void* other = nullptr;
    int32_t s0, t0, s1, t1, w;
    // A control code and a byte above ASCII must both land on the same cell of the same sheet.
    OSGetFontTexture("\x01", &box, &s0, &t0, &w);
    OSGetFontTexture("\xE9", &other, &s1, &t1, &w);
    EXPECT_EQ(box, other);
    EXPECT_EQ(s0, s1);
    EXPECT_EQ(t0, t1);
}

TEST_F(OSFontTest, AJapaneseConsoleReadsShiftJISWithDoubleByteCharactersAsOneBox)
{
    SCHostSetLanguage(SC_LANGUAGE_JAPANESE);
    EXPECT_EQ(OSGetFontEncode(), OS_FONT_ENCODE_SJIS);
    ASSERT_TRUE(OSInitFont(m_buffer));
    // The literal is split because a hex escape would otherwise take in the A as another digit.
    // The first two bytes form one character, so the width call steps by 2, then by 1 for the A.
    const char* text = "\x82\xA0" "A";
    int32_t w = 0;
    EXPECT_EQ(OSGetFontWidth(text, &w), text + 2);
    EXPECT_EQ(OSGetFontWidth(text + 2, &w), text + 3);
    const char* lone = "\x82";
    EXPECT_EQ(OSGetFontWidth(lone, &w), lone + 1) << "a lead byte at the end stands alone";

    SCHostSetLanguage(SC_LANGUAGE_ENGLISH);
    // The font is initialised again after the language change, and the same bytes then count
    // singly.
    ASSERT_TRUE(OSInitFont(m_buffer));
    EXPECT_EQ(OSGetFontWidth(text, &w), text + 1) << "ANSI: a byte a character";
}
} // namespace
