// The printer: tags, colours, line breaks, wrap, truncation, passwords,
// the caret, the drop shadow and inline sprites, observed in the glyph
// quads it writes and draws; and the tag reader on its own.
#include "engine/font/eFontPrinter.h"

#include "core/cStableSort.h"
#include "engine/sprite/eSpriteSimple.h"
#include "tests/engine/font/FontSeed.h"
#include "tests/engine/sprite/SpriteFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace eFontPrinterTestNs
{
// Runs short texts through eFont::ePrinter and reads the result back from the vertices it draws.
// PrinterTest builds a one-page font of 8 x 8 cells whose texture position encodes the character,
// so Glyphs can turn a quad back into a letter, a position and a colour. Print measures first and
// hands the measured info to the drawing pass, which takes its quad counts from there. The tests
// change the shared m_draw and m_font before printing, and a setting stays in force until the test
// overwrites it. The tag reader is tested without a font, and the last test writes fuzz seeds.
constexpr int kTexture = 256;
constexpr int kCell = 8;

// Both halves matter to callers: ParseNextTag returns the position just behind the tag it read,
// and HasTags must agree with it on whether a text holds a recognised tag.
TEST(eFontTag, TheTagReader)
{
    struct Row
    {
        const char16_t* text;
        int type;
        int value;
        const char16_t* tagText;
        uint32_t color;
        int consumed; // characters up to the returned position
    };
    // Type 0 means that no known tag was found, yet the position still moves past an unknown tag:
    // "{foo}bar" consumes 5. In the first row the plain 'a' counts too, so 1 + 12 characters give
    // 13. Colour components keep their low byte, so 300 becomes 300 - 256 = 44, or 0x2C. A tag cut
    // off by the end of the text still reports its type and value.
    const Row rows[] = {
        {u"a{number:2:1}b", 1, 2, u"1", 0, 13},
        {u"{ number: 3}", 1, 3, u"", 0, 12},
        {u"{NUMBER :3}", 0, 0, u"", 0, 11}, // a separator ends no name
        {u"{number}", 1, 0, u"", 0, 8},
        {u"{string:4}x", 2, 4, u"", 0, 10},
        {u"{Sprite:1}", 3, 1, u"", 0, 10},
        {u"{nbsp}", 4, 0, u"", 0, 6},
        {u"{color:rgb(255,128,0)}", 5, 1, u"", 0xFFFF8000u, 22},
        {u"{color:RGB(300, 1, 2)}", 5, 1, u"", 0xFF2C0102u, 22},
        {u"{color:rgb(255,0)}", 5, 0, u"", 0, 18},
        {u"{color}", 5, 0, u"", 0, 7},
        {u"{foo}bar", 0, 0, u"", 0, 5},
        {u"plain", 0, 0, u"", 0, 5},
        {u"{number:1", 1, 1, u"", 0, 9},
    };
    for (const Row& r : rows)
    {
        eFont::eTag tag;
        const char16_t* end = eFont::ParseNextTag(r.text, &tag);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end - r.text, r.consumed) << std::u16string(r.text).size();
        EXPECT_EQ(tag.type, r.type) << r.consumed;
        EXPECT_EQ(tag.value, r.value) << r.consumed;
        EXPECT_EQ(std::u16string(tag.text), std::u16string(r.tagText));
        // A colour of 0 in the table means that the row expects none, as for the malformed
        // "rgb(255,0)", so tag.color is not compared there.
        if (r.color)
        {
            EXPECT_EQ(tag.color.GetARGB(), r.color);
        }
        EXPECT_EQ(eFont::HasTags(r.text), r.type != 0);
    }
    // A recognised tag anywhere counts, not only behind the first '{'.
    const struct
    {
        const char16_t* text;
        bool tags;
    } texts[] = {
        {u"{foo} and {number:1}", true}, {u"a {x}{y} b {nbsp}", true}, {u"{foo}{bar} {}", false},
        {u"{{nbsp}", false},             {u"no brace", false},         {u"{", false},
    };
    for (const auto& t : texts)
        EXPECT_EQ(eFont::HasTags(t.text), t.tags) << std::u16string(t.text).size();
    eFont::eTag tag;
    // Null and empty text both return null, which lets a caller loop until the result is null.
    EXPECT_EQ(eFont::ParseNextTag(nullptr, &tag), nullptr);
    EXPECT_EQ(eFont::ParseNextTag(u"", &tag), nullptr);
}

class PrinterTest : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        m_page = Material(kTexture, kTexture);
        // The page and the glyphs must be in place before Reset, which derives the per-page
        // texture data from them.
        m_font.m_pages.SetSize(1);
        m_font.m_pages[0] = m_page;
        // Every printable ASCII character: 8 x 8 texels, advance 8.
        m_font.m_glyphs.SetSize(95);
        // The index is the code minus 32, which the tests rely on when they patch a glyph through
        // m_glyphs[c - 32]. With 32 cells of 8 texels a row fills the 256-texel texture. 'A' is
        // 65, so i = 33 and its cell starts at texel (8, 8).
        for (int i = 0; i < 95; ++i)
        {
            eFontCharKern& g = m_font.m_glyphs[i];
            g.code = static_cast<uint16_t>(32 + i);
            g.SetTexX((i % 32) * kCell);
            g.SetTexY((i / 32) * kCell);
            g.width = g.height = kCell;
            g.advance = kCell;
        }
        m_font.Reset(&m_pool, false);
        // With the bottom-left anchor, text starts at x = 0 and its last line at height 0, so the
        // expected positions below are plain multiples of the advance and the line height.
        m_draw.rect = eRect{0, 0, 200, 100};
        m_draw.anchor = eSprite::kOriginBottomLeft;
        m_draw.color = eColor(0xFF102030u);
    }
    void TearDown() override
    {
        // m_font is a member and outlives TearDown, so it lets go of its page before the base
        // fixture is taken down.
        m_font.m_pages.RemoveAll();
        SpriteFixture::TearDown();
    }

    struct Glyph
    {
        char16_t c;
        float x, y; // bottom-left
        eColor color;
    };

    // The glyphs of one drawn chunk, by the texels they show.
    static std::vector<Glyph> Glyphs(const Chunk& chunk)
    {
        std::vector<Glyph> glyphs;
        // Four vertices make a quad: 0 is the bottom-left corner and 3 the top-left.
        for (size_t q = 0; q + 3 < chunk.size(); q += 4)
        {
            const Vertex& bl = chunk[q];
            const Vertex& tl = chunk[q + 3];
            // The column comes from the left edge and the row from the top edge, since the bottom
            // edge already touches the next row. For 'A', u and v are 8/256, giving column 1 and
            // row 1, and 32 + 1 + 32 = 65. Rounding absorbs float error in the texture
            // coordinates.
            const int column = static_cast<int>(std::lround(bl.u * kTexture / kCell));
            const int row = static_cast<int>(std::lround(tl.v * kTexture / kCell));
            glyphs.push_back({static_cast<char16_t>(32 + column + 32 * row), bl.x, bl.z,
                              eColor(bl.a, bl.r, bl.g, bl.b)});
        }
        return glyphs;
    }
    static std::u16string Text(const std::vector<Glyph>& glyphs)
    {
        std::u16string s;
        for (const Glyph& g : glyphs)
            s += g.c;
        return s;
    }

    // Measures, then draws; the chunks drawn.
    std::vector<Chunk> Print(const char16_t* text)
    {
        m_draw.text = text;
        // Measuring works on a copy, so kMeasureOnly never reaches the drawing pass; the null
        // context and camera below suffice because nothing is drawn.
        eFontDraw measure = m_draw;
        measure.flags |= eFontDraw::kMeasureOnly;
        {
            eFont::ePrinter printer;
            printer.Print(nullptr, nullptr, &m_font, &measure);
        }
        // The drawing pass reserves its quads from these counts, so skipping this copy would leave
        // it with stale ones from an earlier text.
        m_draw.info = measure.info;
        Mark();
        eFont::ePrinter printer;
        printer.Print(&m_dc, &m_camera, &m_font, &m_draw);
        return Drawn();
    }
    std::u16string Printed(const char16_t* text)
    {
        const std::vector<Chunk> chunks = Print(text);
        // Looks at the first chunk alone, where the glyphs are; carets and inline sprites follow
        // in later chunks. Nothing drawn gives an empty string.
        return chunks.empty() ? std::u16string() : Text(Glyphs(chunks[0]));
    }

    static cArray<char16_t> Wide(const std::u16string& s)
    {
        cArray<char16_t> a;
        // One element more than the text, because the loop also copies the terminating zero that
        // c_str() guarantees at index size().
        a.SetSize(static_cast<int>(s.size()) + 1);
        for (size_t i = 0; i <= s.size(); ++i)
            a[static_cast<int>(i)] = s.c_str()[i];
        return a;
    }

    eSpriteSimple* Sprite(mVec2 size)
    {
        auto* s = Make<eSpriteSimple>();
        s->m_material = Material(16, 16);
        s->m_size = size;
        return s;
    }

    eMaterial* m_page = nullptr;
    eFont m_font;
    eFontDraw m_draw;
};

TEST_F(PrinterTest, TagsInsertNumbersAndStrings)
{
    cArray<float> pi;
    pi.SetSize(1, 3.14159f);
    cArray<float> none;
    cArray<float> seven;
    seven.SetSize(1, 7.0f);
    cArray<cArray<char16_t>> nested;
    // String 0 refers to string 1, so "{string:0}" prints "s" followed by "t".
    nested.SetSize(2);
    nested[0] = Wide(u"s{string:1}");
    nested[1] = Wide(u"t");
    cArray<cArray<char16_t>> deep;
    // A chain one level longer than the printer expands: string 0 leads to string 1, whose own
    // "{string:2}" is then printed as plain text, so 'z' never appears. This bound also ends
    // strings that refer to themselves.
    deep.SetSize(3);
    deep[0] = Wide(u"{string:1}");
    deep[1] = Wide(u"{string:2}");
    deep[2] = Wide(u"z");
    cArray<cArray<char16_t>> unterminated;
    unterminated.SetSize(1);
    // Three braces and no terminating zero: the printer has to stop at the array's size, and
    // prints exactly three.
    unterminated[0].SetSize(3, u'{');

    struct Row
    {
        const char16_t* text;
        const cArray<float>* numbers;
        const cArray<cArray<char16_t>>* strings;
        const char16_t* printed;
    };
    // A number tag whose index has no value, because the array is empty or null or the index is
    // negative, is printed literally. An unknown tag such as "{foo}" vanishes, while a brace that
    // is never closed stays.
    const Row rows[] = {
        {u"a{number:0:2}b", &pi, nullptr, u"a3.14b"},
        {u"a{number:0:2}b", &none, nullptr, u"a{number:0:2}b"},
        {u"a{number:0:2}b", nullptr, nullptr, u"a{number:0:2}b"},
        {u"{number:-1}", &pi, nullptr, u"{number:-1}"},
        {u"{NUMBER:0}", &seven, nullptr, u"7"},
        {u"{number:0:999}", &seven, nullptr, nullptr}, // checked below
        {u"x{foo}y", nullptr, nullptr, u"xy"},
        {u"{string:0}", nullptr, &nested, u"st"},
        {u"{string:0}", nullptr, &deep, u"{string:2}"},
        {u"[{string:0}]", nullptr, &unterminated, u"[{{{]"},
        {u"a{b", nullptr, nullptr, u"a{b"},
        {u"a{nbsp}b", nullptr, nullptr, u"ab"},
    };
    for (const Row& r : rows)
    {
        m_draw.numbers = r.numbers;
        m_draw.strings = r.strings;
        const std::u16string printed = Printed(r.text);
        if (r.printed)
            EXPECT_EQ(printed, std::u16string(r.printed)) << std::string(printed.begin(), printed.end());
        else
            EXPECT_EQ(printed.size(), 245u) << "decimals clamped to fit any number in 255 characters";
    }
}

TEST_F(PrinterTest, ColourTagsChangeTheGlyphColour)
{
    const std::vector<Chunk> chunks = Print(u"{color:rgb(255,0,0)}red{color}bk{color:rgb(1,2)}x");
    ASSERT_EQ(chunks.size(), 1u);
    const std::vector<Glyph> glyphs = Glyphs(chunks[0]);
    ASSERT_EQ(Text(glyphs), u"redbkx");
    // The first three glyphs are red. The bare "{color}" returns to the description's colour, and
    // the malformed "rgb(1,2)" gives that colour too.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(glyphs[i].color, i < 3 ? eColor(0xFFFF0000u) : m_draw.color) << i;
}

TEST_F(PrinterTest, LinesBreakAtLineFeedsSpacesAndMisfits)
{
    struct Row
    {
        const char16_t* text;
        float wrapWidth;
        std::vector<std::vector<char16_t>> lines;
    };
    // At 8 per glyph, a width of 30 holds three glyphs (24) but not four (32). A width of 4 holds
    // none, yet a line still takes one glyph, or wrapping would never advance. The space at a
    // break and the carriage return leave no quad.
    const Row rows[] = {
        {u"ab cd", 30, {{u'a', u'b'}, {u'c', u'd'}}},
        {u"abcdefg", 30, {{u'a', u'b', u'c'}, {u'd', u'e', u'f'}, {u'g'}}},
        {u"ab", 4, {{u'a'}, {u'b'}}},
        {u"ab\r\ncd", 2048, {{u'a', u'b'}, {u'c', u'd'}}},
    };
    for (const Row& r : rows)
    {
        m_draw.flags = eFontDraw::kWrap;
        m_draw.wrapWidth = r.wrapWidth;
        const std::vector<Chunk> chunks = Print(r.text);
        ASSERT_EQ(chunks.size(), 1u);
        const std::vector<Glyph> glyphs = Glyphs(chunks[0]);
        EXPECT_EQ(m_draw.info.lineCount, static_cast<int>(r.lines.size()));
        // Lines are 16 high and heights count upwards, so of three lines the first lies at 32 and
        // the last at 0.
        EXPECT_EQ(m_draw.info.height, 16.0f * r.lines.size());
        size_t g = 0;
        for (size_t line = 0; line < r.lines.size(); ++line)
            for (size_t i = 0; i < r.lines[line].size(); ++i, ++g)
            {
                ASSERT_LT(g, glyphs.size());
                EXPECT_EQ(glyphs[g].c, r.lines[line][i]);
                EXPECT_EQ(glyphs[g].x, 8.0f * i) << "each line starts at the left";
                EXPECT_EQ(glyphs[g].y, 16.0f * (r.lines.size() - 1 - line)) << "the first line at the top";
            }
        EXPECT_EQ(g, glyphs.size());
    }
}

TEST_F(PrinterTest, TruncationEndsWithThreeDots)
{
    m_draw.flags = eFontDraw::kTruncate;
    m_draw.wrapWidth = 40;
    // The three dots take 24 of the 40, which leaves 16 for two letters.
    EXPECT_EQ(Printed(u"abcdefgh"), u"ab...");
    EXPECT_EQ(m_draw.info.width, 40.0f) << "measured with the dots";
    EXPECT_EQ(m_draw.info.pageGlyphCounts[0], 5);
    // "abc" needs 24 and the dots another 24, so 48 is the narrowest width at which it stays
    // whole.
    m_draw.wrapWidth = 48;
    EXPECT_EQ(Printed(u"abc"), u"abc") << "fits with room for the dots";
    m_draw.wrapWidth = 40;

    // Without '.' and without a replacement there are no dots to print.
    m_font.m_glyphs[u'.' - 32].code = 0x7F;
    m_font.m_replacementChar = 0;
    // Code 0x7F in the slot of '.' would break the table's code order, so the glyphs are sorted
    // again before the next lookup. Without dots the whole width goes to letters: 40 / 8 = 5.
    cStableSort(m_font.m_glyphs.GetData(), 0, m_font.m_glyphs.GetSize(),
                [](const eFontCharKern& a, const eFontCharKern& b) { return a.code < b.code; });
    EXPECT_EQ(Printed(u"abcdefgh"), u"abcde");
}

TEST_F(PrinterTest, PasswordsShowOnlyThePasswordCharacter)
{
    m_draw.flags = eFontDraw::kPassword;
    EXPECT_EQ(Printed(u"hello"), u"*****");
    // The braces and letters count as six ordinary characters, so six stars appear.
    EXPECT_EQ(Printed(u"{nbsp}"), u"******") << "no tags in a password";
    m_font.m_passwordChar = u'#';
    m_draw.flags |= eFontDraw::kTruncate;
    m_draw.wrapWidth = 40;
    EXPECT_EQ(Printed(u"secret"), u"##...") << "nothing after the dots";
}

TEST_F(PrinterTest, TheCaretSitsAfterTheLastCharacterWithoutMovingIt)
{
    m_draw.caretSprite = Sprite({2, 16});
    // An index equal to the text's length is valid and puts the caret behind 'b', at 2 x 8 = 16.
    m_draw.caretIndex = 2;
    const std::vector<Chunk> chunks = Print(u"ab");
    ASSERT_EQ(chunks.size(), 2u) << "the glyphs, then the caret";
    EXPECT_EQ(m_draw.info.width, 16.0f) << "the caret takes no room";
    const Chunk& caret = chunks[1];
    ASSERT_EQ(caret.size(), 4u);
    EXPECT_FLOAT_EQ(caret[0].x, 16.0f);
    EXPECT_FLOAT_EQ(caret[1].x, 18.0f);
    EXPECT_FLOAT_EQ(caret[0].z, 0.0f);
    EXPECT_FLOAT_EQ(caret[2].z, 16.0f);

    // In front of the first character the caret shares x = 0 with 'a', which is not pushed aside.
    m_draw.caretIndex = 0;
    const std::vector<Chunk> first = Print(u"ab");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_FLOAT_EQ(first[1][0].x, 0.0f);
    EXPECT_EQ(Glyphs(first[0])[0].x, 0.0f);
}

TEST_F(PrinterTest, TheShadowIsDrawnFirstAndGrowsTheBlock)
{
    m_draw.flags = eFontDraw::kDropShadow;
    m_draw.shadowOffset = 2;
    m_draw.scale = mVec2(2, 3);
    const std::vector<Chunk> chunks = Print(u"ab");
    // The offset of 2 is scaled along with the text: 32 + 2 x 2 = 36 wide and 48 + 3 x 2 = 54
    // high.
    EXPECT_EQ(m_draw.info.width, 2 * 16.0f + 4);
    EXPECT_EQ(m_draw.info.height, 3 * 16.0f + 6);
    ASSERT_EQ(chunks.size(), 2u) << "the glyph chunk twice";
    ASSERT_EQ(chunks[0].size(), chunks[1].size());
    for (size_t i = 0; i < chunks[0].size(); ++i)
        EXPECT_EQ(chunks[0][i].x, chunks[1][i].x) << "displaced by the frame, not the vertices";
}

TEST_F(PrinterTest, ATallInlineSpriteRaisesItsLine)
{
    cArray<cHandleT<eSprite>> sprites;
    sprites.SetSize(1);
    sprites[0] = Sprite({8, 32});
    // The description keeps a pointer to the local array, so replacing the element below changes
    // what the next Print sees.
    m_draw.sprites = &sprites;
    const std::vector<Chunk> chunks = Print(u"a{sprite:0}b");
    EXPECT_EQ(m_draw.info.height, 32.0f);
    EXPECT_EQ(m_draw.info.width, 24.0f);
    ASSERT_EQ(chunks.size(), 2u);
    const std::vector<Glyph> glyphs = Glyphs(chunks[0]);
    ASSERT_EQ(Text(glyphs), u"ab");
    // Half of the spare height lies below the text: (32 - 16) / 2 = 8.
    EXPECT_EQ(glyphs[0].y, 8.0f) << "centred in the raised line";
    EXPECT_EQ(glyphs[1].x, 16.0f) << "after the sprite";
    EXPECT_FLOAT_EQ(chunks[1][0].x, 8.0f);
    EXPECT_FLOAT_EQ(chunks[1][0].z, 0.0f);
    EXPECT_FLOAT_EQ(chunks[1][2].z, 32.0f);

    sprites[0] = cHandleT<eSprite>();
    EXPECT_EQ(Printed(u"a{sprite:0}b"), u"ab") << "a dead sprite places nothing";
}

TEST_F(PrinterTest, ChunksNeverTakeMoreQuadsThanTheyReserved)
{
    // A glyph of a page past the font's and one past the fourth: they
    // advance but draw nothing.
    m_font.m_glyphs[u'x' - 32].page = 1;
    m_font.m_glyphs[u'y' - 32].page = 9;
    const std::vector<Chunk> chunks = Print(u"axyb");
    ASSERT_EQ(chunks.size(), 1u);
    const std::vector<Glyph> glyphs = Glyphs(chunks[0]);
    ASSERT_EQ(Text(glyphs), u"ab");
    // Both undrawn glyphs still advance by 8, so 'b' lands at 3 x 8 = 24.
    EXPECT_EQ(glyphs[1].x, 24.0f);

    // A caller's count below what the text needs.
    m_draw.text = u"abc";
    // Calls the printer directly, since Print would measure and replace this count. One glyph is
    // claimed for page 0 while the text needs three, so a single quad of four vertices may be
    // written.
    m_draw.info = eFontTextInfo{24, 16, 1, {1, 0, 0, 0}};
    Mark();
    eFont::ePrinter printer;
    printer.Print(&m_dc, &m_camera, &m_font, &m_draw);
    const std::vector<Chunk> few = Drawn();
    ASSERT_EQ(few.size(), 1u);
    EXPECT_EQ(few[0].size(), 4u);
}

TEST_F(PrinterTest, AFontWithoutPagesLeavesTheDescriptionAlone)
{
    m_font.m_pages.RemoveAll();
    // A marker value that a measurement of "ab" would overwrite; finding it intact shows that the
    // printer returned before touching the info.
    m_draw.info.lineCount = 77;
    m_draw.flags = eFontDraw::kMeasureOnly;
    m_draw.text = u"ab";
    eFont::ePrinter printer;
    printer.Print(nullptr, nullptr, &m_font, &m_draw);
    EXPECT_EQ(m_draw.info.lineCount, 77);
}

// Seeds of the text reader: print flags, wrap width, then the characters.
TEST(eFontTextSeeds, Written)
{
    const char16_t* texts[] = {u"a{number:0:2}b {string:0}\n{sprite:0}{nbsp}{color:rgb(1,2,3)}x{color}",
                               u"{string:0}{string:1}{foo}{NUMBER:1:300}"};
    int n = 0;
    for (const char16_t* t : texts)
    {
        std::vector<uint8_t> bytes{eFontDraw::kWrap | eFontDraw::kTruncate, 40};
        for (const char16_t* p = t; *p; ++p)
        {
            // High byte first, so 'a' (0x0061) is stored as 0x00, 0x61.
            bytes.push_back(static_cast<uint8_t>(*p >> 8));
            bytes.push_back(static_cast<uint8_t>(*p));
        }
        const std::string name = "text_" + std::to_string(n++);
        FontSeed::Write(name.c_str(), FontSeed::kText, bytes);
    }
}
} // namespace eFontPrinterTestNs
