// The system font over the graphics stand-in's recorded calls: lines centred
// one by one and as a block, glyph quads a cell wide that advance by each
// glyph's own width, sheets bound only when they change, the buffer of the
// console's encoding, long text and far coordinates kept in range, and the
// video layer's cached state as it was.
#include "engine/platform/wii/eROMFont.h"

#include "core/cPlatformMalloc.h"
#include "sdk/os/MEMHeap.h"
#include "sdk/os/OSFont.h"
#include "sdk/sc/SC.h"
#include "sdk/sc/SCHost.h"
#include "tests/engine/platform/wii/GXRecording.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// One glyph quad as drawn: its four corners (print space) and texels.
struct FontQuad
{
    // Corners in drawing order: v[0] is low left, v[1] low right and v[2] high right. The text
    // lies in the x-z plane, so height is read from pos[2].
    GXVertex v[4];
    float Left() const { return v[0].pos[0]; }
    float Width() const { return v[1].pos[0] - v[0].pos[0]; }
    float Low() const { return v[0].pos[2]; }
    float High() const { return v[2].pos[2]; }
};

// Opens the font after a reset of the host's settings and then marks the recording, so Since()
// leaves out the calls of the set-up. Expected positions are worked out from the font header and
// the OS font functions, so the tests hold no glyph sizes of their own.
class ROMFontTest : public GXRecordingTest
{
protected:
    void SetUp() override
    {
        GXRecordingTest::SetUp();
        SCHostReset();
        ASSERT_TRUE(eROMFont::Initialize());
        m_font = eROMFont::s_pFontData;
        Mark();
    }

    void TearDown() override
    {
        eROMFont::Uninitialize();
        OSHostResetFont();
        SCHostReset();
        GXRecordingTest::TearDown();
    }

    std::vector<FontQuad> Quads(const std::vector<GXCall>& calls)
    {
        // Each glyph is expected as one draw call of four vertices, so the quads match the printed
        // glyphs in number and order. Other recorded calls are skipped.
        std::vector<FontQuad> quads;
        for (const GXCall& c : calls)
        {
            if (c.id != kGXCallDraw)
                continue;
            EXPECT_EQ(c.U(0), uint32_t(GX_QUADS));
            EXPECT_EQ(c.U(1), uint32_t(GX_VTXFMT4));
            FontQuad q{};
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(c.ReadVertex(i, &q.v[i]));
            quads.push_back(q);
        }
        return quads;
    }

    int Advance(const char* c)
    {
        int32_t w = 0;
        OSGetFontWidth(c, &w);
        return w;
    }

    // Taken once in SetUp from the font's own data and not refreshed. A test that calls
    // Uninitialize must not read it afterwards, even if it initializes the font again.
    const OSFontHeader* m_font = nullptr;
};

TEST_F(ROMFontTest, OneLineIsCentredAndEachGlyphIsACellWideAndAdvancesByItsOwnWidth)
{
    eROMFont::Print(m_dc, "%s", "ABC");
    const std::vector<FontQuad> quads = Quads(Since());
    ASSERT_EQ(quads.size(), 3u);
    const int cell = m_font->cellWidth;
    ASSERT_EQ(m_font->cellHeight, cell) << "square cells: the block's line height is the cell width";
    const int width = Advance("A") + Advance("B") + Advance("C");
    // The widths must differ, or the test could not tell an advance by the glyph's own width from
    // a fixed step.
    EXPECT_NE(Advance("I"), Advance("W")) << "proportional";
    const float y = static_cast<float>(cell / 2);
    // Integer division drops the fraction before the conversion: a width of 55 starts at -27, not
    // -27.5.
    float x = static_cast<float>(-width / 2);
    const char* text = "ABC";
    for (int i = 0; i < 3; ++i)
    {
        const FontQuad& q = quads[i];
        EXPECT_FLOAT_EQ(q.Left(), x) << i;
        EXPECT_FLOAT_EQ(q.Width(), static_cast<float>(cell)) << i;
        EXPECT_FLOAT_EQ(q.Low(), y - m_font->ascent) << i;
        EXPECT_FLOAT_EQ(q.High(), y + m_font->descent) << i;
        // The cell's top row is at the high edge.
        void* sheet = nullptr;
        int32_t s = 0;
        int32_t t = 0;
        int32_t w = 0;
        OSGetFontTexture(text + i, &sheet, &s, &t, &w);
        EXPECT_EQ(q.v[0].tex[0][0], float(s));
        EXPECT_EQ(q.v[0].tex[0][1], float(t + cell));
        EXPECT_EQ(q.v[2].tex[0][0], float(s + cell));
        EXPECT_EQ(q.v[2].tex[0][1], float(t));
        // The next quad starts after this glyph's own width, although every quad is a full cell
        // wide, so neighbours may overlap.
        x += static_cast<float>(Advance(text + i));
    }
}

TEST_F(ROMFontTest, LinesAreCentredOneByOneAndStackedFromTheBlocksTop)
{
    const int cell = m_font->cellWidth;
    struct Case
    {
        const char* text;
        std::vector<std::pair<const char*, int>> glyphs; // glyph, line y
    };
    // The first line lies at half the block's height and each further one a cell lower. With a
    // cell of 24, three lines lie at 36, 12 and -12, and two at 24 and 0.
    const Case cases[] = {
        {"A\nB", {{"A", cell}, {"B", 0}}},
        {"A\n", {{"A", cell}}}, // the empty last line counts in the block
        {"W\nI\nW", {{"W", cell * 3 / 2}, {"I", cell * 3 / 2 - cell}, {"W", cell * 3 / 2 - 2 * cell}}},
    };
    for (const Case& c : cases)
    {
        Mark();
        eROMFont::Print(m_dc, "%s", c.text);
        const std::vector<FontQuad> quads = Quads(Since());
        ASSERT_EQ(quads.size(), c.glyphs.size()) << c.text;
        for (size_t i = 0; i < quads.size(); ++i)
        {
            const auto& [glyph, y] = c.glyphs[i];
            EXPECT_FLOAT_EQ(quads[i].Left(), float(-Advance(glyph) / 2)) << c.text << " " << i;
            EXPECT_FLOAT_EQ(quads[i].High(), float(y + m_font->descent)) << c.text << " " << i;
        }
    }
}

TEST_F(ROMFontTest, ASheetIsBoundOnlyWhenTheNextGlyphLiesOnAnother)
{
    void* sheetA = nullptr;
    void* sheetLower = nullptr;
    int32_t s, t, w;
    OSGetFontTexture("A", &sheetA, &s, &t, &w);
    OSGetFontTexture("a", &sheetLower, &s, &t, &w);
    ASSERT_NE(sheetA, sheetLower) << "the font's two sheets";

    struct Case
    {
        const char* text;
        int binds;
    };
    // Each line binds a sheet for its first glyph, even if the line before ended on the same one:
    // "aa\naa" gives 1 + 1 = 2 and "Aa\nA" gives 2 + 1 = 3. Within a line only a change of sheet
    // binds.
    for (const Case& c : {Case{"AAA", 1}, Case{"AaA", 3}, Case{"Aa\nA", 3}, Case{"aa\naa", 2}})
    {
        Mark();
        eROMFont::Print(m_dc, "%s", c.text);
        const std::vector<GXCall> calls = Since();
        EXPECT_EQ(Count(calls, kGXCallLoadTexObj), c.binds) << c.text;
        const GXCall* bind = Last(calls, kGXCallLoadTexObj);
        ASSERT_NE(bind, nullptr);
        EXPECT_EQ(bind->U(1), m_font->sheetWidth);
        EXPECT_EQ(bind->U(2), m_font->sheetHeight);
        EXPECT_EQ(bind->U(3), uint32_t(GX_TF_I8));
    }
}

TEST_F(ROMFontTest, PrintLeavesTheCachedStateAsItWas)
{
    using V = eVideoPlatform;
    V::SetCullMode(GX_CULL_BACK, false);
    V::SetZMode(true, true, GX_LEQUAL);
    V::EnableLighting(true);
    V::SetVertexFormat(V::kVertexFormatDirect);
    // This has to be a copy: s_rstate is the live state, and "after" below is only a reference to
    // it.
    const V::eRenderState before = V::s_rstate;

    eROMFont::Print(m_dc, "Disc %d\nerror", 7);

    const V::eRenderState& after = V::s_rstate;
    EXPECT_EQ(std::memcmp(after.m_projection, before.m_projection, sizeof before.m_projection), 0);
    EXPECT_EQ(std::memcmp(&after.m_worldToView, &before.m_worldToView, sizeof before.m_worldToView), 0);
    EXPECT_EQ(after.m_cullMode, before.m_cullMode);
    EXPECT_EQ(after.m_bZUpdate, before.m_bZUpdate);
    EXPECT_EQ(after.m_bZCompare, before.m_bZCompare);
    EXPECT_EQ(after.m_zFunc, before.m_zFunc);
    EXPECT_EQ(after.m_bLighting, before.m_bLighting);
    EXPECT_EQ(after.m_eVertexFormat, before.m_eVertexFormat);
    EXPECT_EQ(after.m_pRawTexture, before.m_pRawTexture);
    EXPECT_EQ(after.m_pTextures[0], before.m_pTextures[0]);
    EXPECT_EQ(after.m_nTevStages, before.m_nTevStages);
    EXPECT_EQ(after.m_nTexGens, before.m_nTexGens);
    EXPECT_STREQ(eROMFont::GetLastText(), "Disc 7\nerror");

    // The pipe got the cached values back: the last cull and depth sent are
    // the cache's.
    const std::vector<GXCall> calls = Since();
    const GXCall* cull = Last(calls, kGXCallSetCullMode);
    ASSERT_NE(cull, nullptr);
    EXPECT_EQ(cull->U(0), uint32_t(GX_CULL_BACK));
    const GXCall* z = Last(calls, kGXCallSetZMode);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->U(0), 1u);
    EXPECT_EQ(z->U(1), uint32_t(GX_LEQUAL));
}

TEST_F(ROMFontTest, LongTextIsCutAndFarCoordinatesStopAtTheEdge)
{
    const std::string longText(3000, 'A');
    eROMFont::Print(m_dc, "%s", longText.c_str());
    // One byte of the capacity holds the terminator. All the text that is kept is still drawn, one
    // quad a character, however far the line runs.
    EXPECT_EQ(std::strlen(eROMFont::GetLastText()), size_t(eROMFont::kTextCapacity - 1));
    EXPECT_EQ(Quads(Since()).size(), size_t(eROMFont::kTextCapacity - 1));

    // 3000 pixels is out of the 16-bit range at 1/16 unit: the quad stays
    // at the far edge instead of wrapping to the other side.
    eROMFont::BeginPrint(m_dc);
    Mark();
    eROMFont::PrintString(3000, -3000, "A");
    eVideoPlatform::RestoreState(m_dc);
    const std::vector<FontQuad> quads = Quads(Since());
    ASSERT_EQ(quads.size(), 1u);
    // In 1/16 units 3000 is 48000, which stops at 32767, and -48000 stops at -32768, giving
    // 2047.9375 and -2048. Both side edges meet the same limit, so the width collapses to 0.
    EXPECT_FLOAT_EQ(quads[0].Left(), 32767.0f / 16);
    EXPECT_FLOAT_EQ(quads[0].Width(), 0.0f);
    EXPECT_FLOAT_EQ(quads[0].Low(), -32768.0f / 16);
}

TEST_F(ROMFontTest, PrintStringReturnsTheLastLinesAdvanceRoundedUp)
{
    // Direct PrintString calls stand between BeginPrint and RestoreState; Print puts the state
    // back by itself.
    eROMFont::BeginPrint(m_dc);
    // Only the last line counts: A and B before the newline add nothing to the result.
    EXPECT_EQ(eROMFont::PrintString(0, 0, "AB\nI"), Advance("I"));
    EXPECT_EQ(eROMFont::PrintString(0, 0, "AB"), Advance("A") + Advance("B"));
    eVideoPlatform::RestoreState(m_dc);
}

TEST_F(ROMFontTest, TheBufferAndTheCharactersFollowTheConsolesEncoding)
{
    struct Case
    {
        uint8_t language;
        uint32_t buffer;
        size_t glyphsOfTwoBytes; // what a double-byte character draws as
    };
    for (const Case& c : {Case{SC_LANGUAGE_JAPANESE, 0x120F00, 1}, Case{SC_LANGUAGE_ENGLISH, 0x20120, 2}})
    {
        eROMFont::Uninitialize();
        SCHostSetLanguage(c.language);
        // Measured after Uninitialize, so the memory of the old font does not distort the
        // difference. The heap may take up to 127 bytes beyond the buffer, which leaves room for
        // its block header and alignment.
        const size_t freeBefore = MEMGetTotalFreeSizeForExpHeap(s_hAuxHeap);
        ASSERT_TRUE(eROMFont::Initialize());
        const size_t taken = freeBefore - MEMGetTotalFreeSizeForExpHeap(s_hAuxHeap);
        EXPECT_GE(taken, c.buffer) << int(c.language);
        EXPECT_LT(taken, c.buffer + 128) << int(c.language);
        EXPECT_LE(OSFontDataSize(), c.buffer);

        Mark();
        // These two bytes are one character in Shift-JIS. The single-byte encoding reads them as
        // two, so two quads are drawn.
        eROMFont::Print(m_dc, "%s", "\x82\xA0");
        EXPECT_EQ(Quads(Since()).size(), c.glyphsOfTwoBytes) << int(c.language);
    }
}

TEST_F(ROMFontTest, NothingPrintsWithoutAFont)
{
    eROMFont::Uninitialize();
    OSHostSetFontFail(true);
    EXPECT_FALSE(eROMFont::Initialize());
    Mark();
    eROMFont::Print(m_dc, "%s", "A");
    EXPECT_TRUE(Since().empty());
    // Uninitialize must also work after a failed Initialize. The last Initialize shows that the
    // failure does not stick.
    eROMFont::Uninitialize();
    OSHostSetFontFail(false);
    ASSERT_TRUE(eROMFont::Initialize());
}
} // namespace
