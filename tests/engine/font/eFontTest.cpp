// Fonts and font styles: their stored blocks of every version, the glyph
// table in code order, glyph lookup with its substitutes, the page records
// and the style's scales and colours.
#include "engine/font/eFont.h"
#include "engine/font/eFontStyle.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/material/eMaterialPropertyTexture.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTextureMap.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/font/FontSeed.h"
#include "tools/objectfile/FontFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace eFontTestNs
{
// Writes font and style blocks in memory, reads them back through eFont and eFontStyle and checks
// the fields, and also tests glyph lookup and page records on fonts built by hand. FontBlock and
// StyleBlock fill the FontFiles structures and leave the other fields at their defaults, which the
// tests then expect from the reader. A marker word behind a block shows whether the reader stopped
// exactly at its end, even after refusing the version. FontTest makes its objects in one pool and
// deletes them in TearDown. Some of the blocks also serve as fuzz seeds.
struct Glyph
{
    uint16_t code;
    uint16_t texX = 0, texY = 0;
    uint8_t page = 0;
    uint8_t advance = 8;
};

// A font block of any version with the page count (as many null pages) and
// glyphs; version 10 stores '#' and '?' as its special characters.
ObjectFileWriter& FontBlock(ObjectFileWriter& w, uint32_t version, int pages, const std::vector<Glyph>& glyphs)
{
    FontFiles::Font f;
    f.version = version;
    // The new entries are left as they are, which makes them null pages.
    f.pages.resize(static_cast<size_t>(pages));
    for (const Glyph& g : glyphs)
    {
        FontFiles::Glyph stored;
        stored.code = g.code;
        stored.texX = g.texX;
        stored.texY = g.texY;
        stored.page = g.page;
        stored.advance = g.advance;
        f.glyphs.push_back(stored);
    }
    return FontFiles::FontBlock(w, f);
}

class FontTest : public ObjectFileFixture
{
protected:
    void TearDown() override
    {
        // Deletes the newest object first, while m_pool still exists: the pool is a member and
        // goes away only after TearDown.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            delete *it;
    }
    template <class T>
    T* Make()
    {
        T* object = new (&m_pool) T(nullptr);
        // TearDown deletes what is recorded here, so a test must not delete an object from Make
        // itself.
        m_objects.push_back(object);
        cManager::Add(object);
        return object;
    }
    eMaterial* Page(int width, int height, eTexture::eFilterMode filter)
    {
        auto* m = Make<eMaterial>();
        m->m_template = Make<eMaterialTemplate>();
        auto* texture = Make<eTextureMap>();
        texture->m_nWidth = static_cast<uint16_t>(width);
        texture->m_nHeight = static_cast<uint16_t>(height);
        texture->m_eFilterMode = filter;
        m->m_properties.SetSize(1);
        // Created without Make and so not in m_objects; it is handed to the material instead, and
        // TearDown does not delete it directly.
        auto* p = new (&m_pool) eMaterialPropertyTexture(m);
        p->m_texture = texture;
        m->m_properties.Set(0, p);
        return m;
    }

    cDynamicMemPool m_pool{"fonts", 256 * 1024, 0};
    std::vector<cBase*> m_objects;
};

TEST_F(FontTest, FontsOfEveryVersionRead)
{
    struct Row
    {
        uint32_t version;
        int pages;
        bool ok;
        int pagesRead;
        int glyphsRead;
        char16_t special;
    };
    const std::vector<Glyph> glyphs = {{'b'}, {'a'}};
    // Versions 5 to 10 are accepted, 4 and 11 refused. Versions 5 and 7 end up with one page and
    // no glyphs, although the block was given none and two. Before version 10 the replacement
    // character stays at its default '*'.
    const Row rows[] = {{5, 0, true, 1, 0, u'*'},  {7, 0, true, 1, 0, u'*'}, {8, 2, true, 2, 2, u'*'},
                        {9, 1, true, 1, 2, u'*'},  {10, 3, true, 3, 2, u'#'}, {4, 1, false, 0, 0, u'*'},
                        {11, 1, false, 0, 0, u'*'}};
    for (const Row& r : rows)
    {
        ObjectFileWriter w;
        // The marker lies directly behind the block, so a reader that consumes too little or too
        // much makes ReadMarker return something else.
        FontBlock(w, r.version, r.pages, glyphs).U32(0x600DF00D);
        auto file = Open(w);
        auto* font = Make<eFont>();
        EXPECT_EQ(font->Read(*file, &m_pool), r.ok) << r.version;
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du) << r.version;
        EXPECT_EQ(font->m_pages.GetSize(), r.pagesRead) << r.version;
        // Page records match the pages one to one, and a refused font has neither.
        EXPECT_EQ(font->m_pageInfo.GetSize(), r.pagesRead) << "reset after the read";
        EXPECT_EQ(font->m_glyphs.GetSize(), r.glyphsRead) << r.version;
        EXPECT_EQ(font->m_replacementChar, r.special) << r.version;
        if (r.ok)
        {
            EXPECT_EQ(font->m_fReservedSize, 12.0f);
            EXPECT_EQ(font->m_fLineHeight, 20.0f) << r.version;
            EXPECT_EQ(font->m_nReservedValue, 0xABCDu);
            EXPECT_EQ(font->m_fBaselineOffset, -3.0f);
        }
        if (r.version == 10)
        {
            EXPECT_EQ(font->m_passwordChar, u'?');
            FontSeed::Write("font_v10", FontSeed::kFont, w);
        }
    }

    // A glyph count that claims more records than the block holds.
    ObjectFileWriter big;
    // The last word claims 0x1000000, or 16,777,216, glyphs and no record follows, so Read has to
    // fail rather than trust the count.
    big.BeginBlock(8).ObjectPart("font").U32(0).F32(0).F32(1).F32(2).U32(3).F32(4).U32(0x1000000).EndBlock();
    auto file = Open(big);
    EXPECT_FALSE(Make<eFont>()->Read(*file, &m_pool));
}

TEST_F(FontTest, GlyphRecordsAreReadFieldByFieldAndSortedStably)
{
    ObjectFileWriter w;
    // Stored as z, a, m, a and expected as a, a, m, z. The two 'a' records differ in their
    // advance, 3 and 4, which makes their relative order visible.
    FontBlock(w, 9, 1, {{'z', 4095, 17, 1}, {'a', 5, 6, 0, 3}, {'m'}, {'a', 7, 8, 2, 4}});
    auto file = Open(w);
    auto* font = Make<eFont>();
    ASSERT_TRUE(font->Read(*file, &m_pool));
    FontSeed::Write("font_v9_unsorted", FontSeed::kFont, w);
    ASSERT_EQ(font->m_glyphs.GetSize(), 4);
    EXPECT_EQ(font->m_glyphs[0].code, 'a');
    EXPECT_EQ(font->m_glyphs[0].advance, 3) << "equal codes keep their order";
    EXPECT_EQ(font->m_glyphs[1].advance, 4);
    // Last after sorting, hence index 3. The texture position 4095, 17 must come back without one
    // coordinate spilling into the other, and the negative offsets must keep their sign.
    const eFontCharKern& z = font->m_glyphs[3];
    EXPECT_EQ(z.code, 'z');
    EXPECT_EQ(z.GetTexX(), 4095);
    EXPECT_EQ(z.GetTexY(), 17);
    EXPECT_EQ(z.width, 7);
    EXPECT_EQ(z.height, 9);
    EXPECT_EQ(z.yOffset, -2);
    EXPECT_EQ(z.leftKern, 1);
    EXPECT_EQ(z.rightKern, -1);
    EXPECT_EQ(z.page, 1);
    EXPECT_EQ(font->FindGlyph('z'), &z) << "found although stored first";
}

TEST_F(FontTest, LookupFallsBackToTheReplacementCharacter)
{
    eFont font;
    font.m_glyphs.SetSize(3);
    // Listed in ascending order, as the lookup expects; no Read sorts this hand-made table.
    const char16_t codes[] = {u' ', u'*', u'A'};
    for (int i = 0; i < 3; ++i)
        font.m_glyphs[i].code = codes[i];
    struct Row
    {
        char16_t c;
        char16_t replacement;
        int found; // index, -1 for none
    };
    // The no-break space 0xA0 is served by the space at index 0, ahead of the replacement. An
    // unknown 'q' gets '*' at index 1, and the result is null when the replacement is 0 or is
    // itself not in the table.
    const Row rows[] = {{u'A', u'*', 2}, {0xA0, u'*', 0}, {u'q', u'*', 1}, {u'q', 0, -1}, {u'q', u'!', -1}};
    for (const Row& r : rows)
    {
        font.m_replacementChar = r.replacement;
        const eFontCharKern* g = font.FindGlyph(r.c);
        EXPECT_EQ(g, r.found < 0 ? nullptr : &font.m_glyphs[r.found]) << int(r.c) << " " << int(r.replacement);
    }
}

TEST_F(FontTest, PagesOfLinearTexturesGetHalfTexelMargins)
{
    auto* font = Make<eFont>();
    // The third page is left null; its record must hold zeros instead of a size taken from a
    // texture that is not there.
    font->m_pages.SetSize(3);
    font->m_pages[0] = Page(256, 128, eTexture::kFilterLinear);
    font->m_pages[1] = Page(64, 32, eTexture::kFilterNearest);
    font->Reset(&m_pool, false);
    ASSERT_EQ(font->m_pageInfo.GetSize(), 3);
    // The sizes are powers of two, so their inverses are exact floats and can be compared for
    // equality.
    EXPECT_EQ(font->m_pageInfo[0].invWidth, 1.0f / 256);
    EXPECT_EQ(font->m_pageInfo[0].invHeight, 1.0f / 128);
    EXPECT_EQ(font->m_pageInfo[0].marginX, 0.5f);
    EXPECT_EQ(font->m_pageInfo[0].marginY, 0.5f);
    EXPECT_EQ(font->m_pageInfo[1].invWidth, 1.0f / 64);
    EXPECT_EQ(font->m_pageInfo[1].marginX, 0.0f);
    EXPECT_EQ(font->m_pageInfo[2].invWidth, 0.0f) << "a null page";
    EXPECT_EQ(font->m_pageInfo[2].marginX, 0.0f);

    auto* copy = Make<eFont>();
    // The copy shares the page materials and has its page records at once, with no Reset call on
    // it here.
    copy->AssignCopy(font);
    EXPECT_EQ(copy->m_pages.GetSize(), 3);
    EXPECT_EQ(copy->m_pages[0].Get(), font->m_pages[0].Get());
    EXPECT_EQ(copy->m_pageInfo[0].marginX, 0.5f);
}

// A style block with n null fonts, the scales and the colours.
ObjectFileWriter& StyleBlock(ObjectFileWriter& w, uint32_t version, int fonts, const std::vector<float>& scales,
                             const std::vector<uint32_t>& colors)
{
    FontFiles::FontStyle style;
    style.version = version;
    style.fonts.resize(static_cast<size_t>(fonts));
    style.scales = scales;
    style.colors = colors;
    return FontFiles::FontStyleBlock(w, style);
}

TEST_F(FontTest, StylesKeepOneScaleForEachFontAndFiveColours)
{
    struct Row
    {
        uint32_t version;
        int fonts;
        std::vector<float> scales;
        std::vector<uint32_t> colors;
        bool ok;
        std::vector<float> scalesAfter;
    };
    // The number of fonts decides the number of scales: missing ones become 1, surplus ones are
    // dropped, so three scales for one font leave {2}. Zero and negative scales also turn into 1.
    // Version 2 is refused and leaves no scales.
    const Row rows[] = {
        {1, 3, {0.5f}, {0xFF112233u}, true, {0.5f, 1, 1}},
        {1, 2, {-2, 0}, {}, true, {1, 1}},
        {1, 1, {2, 3, 4}, {1, 2, 3, 4, 5, 6, 7}, true, {2}},
        {2, 1, {2}, {}, false, {}},
    };
    for (const Row& r : rows)
    {
        ObjectFileWriter w;
        StyleBlock(w, r.version, r.fonts, r.scales, r.colors).U32(0x600DF00D);
        auto file = Open(w);
        auto* style = Make<eFontStyle>();
        EXPECT_EQ(style->Read(*file, &m_pool), r.ok);
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du) << "colours past the fifth are consumed";
        // Stops the test on a wrong size, since the loop below indexes m_scales by the expected
        // count.
        ASSERT_EQ(style->m_scales.GetSize(), static_cast<int>(r.scalesAfter.size()));
        for (size_t i = 0; i < r.scalesAfter.size(); ++i)
            EXPECT_EQ(style->m_scales[static_cast<int>(i)], r.scalesAfter[i]) << i;
        if (!r.ok)
            continue;
        EXPECT_EQ(style->m_nStyleFlags, 1u);
        EXPECT_EQ(style->m_fShadowOffset, 3.5f);
        const uint32_t defaults[] = {0xFFFFFFFFu, 0xFF808080u, 0xFFFFFF00u, 0xFF00FFFFu, 0xFF000000u};
        for (int i = 0; i < eFontStyle::kNumColors; ++i)
        {
            // Stored colours replace the defaults from the front: one stored colour changes the
            // first entry and leaves four defaults, and of seven the first five are kept.
            const uint32_t expected = i < static_cast<int>(r.colors.size()) ? r.colors[i] : defaults[i];
            EXPECT_EQ(style->m_colors[i].GetARGB(), expected) << i;
        }
        if (r.colors.size() == 7)
            FontSeed::Write("style_seven_colours", FontSeed::kStyle, w);
    }
}
} // namespace eFontTestNs
