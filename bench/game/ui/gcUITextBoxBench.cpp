// Measuring a text box:
//   - BM_TextBoxMeasure: UpdateTextSize of a box whose style holds three
//     fonts, over 256 characters with tags, where only the third font fits
//     the box's width (three measuring prints, the font choice and the
//     fit), in microseconds; "ratio_print" is its median over the median of
//     one measuring print of the same text with the third font, timed in
//     alternation in the same run.
#include "bench/PeerRatio.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/font/eFont.h"
#include "engine/font/eFontPrinter.h"
#include "engine/font/eFontStyle.h"
#include "game/ui/gcUITextBox.h"
#include "game/ui/gcUITextBoxInstance.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// Every printable ASCII character advances by advance.
eFont* MakeFont(cMemPool& pool, uint32_t guidLow, uint8_t advance)
{
    eFont* font = cPoolNew<eFont>(&pool, nullptr);
    font->SetGUID(cGUID(0xBE7F, guidLow));
    font->m_pages.SetSize(1);
    font->m_glyphs.SetSize(95);
    for (int i = 0; i < 95; ++i)
    {
        font->m_glyphs[i].code = static_cast<uint16_t>(32 + i);
        font->m_glyphs[i].advance = advance;
    }
    font->Reset(&pool, false);
    cManager::Add(font);
    return font;
}

// Words, a no-break space and a number tag, to 256 characters.
std::u16string TaggedText()
{
    std::u16string text;
    while (text.size() < 256)
        text += u"word{nbsp}text {number:0:2} ";
    text.resize(256);
    return text;
}

struct Measured
{
    Measured() : pool("text box bench", 4u << 20, 0)
    {
        fonts[0] = MakeFont(pool, 1, 12);
        fonts[1] = MakeFont(pool, 2, 10);
        fonts[2] = MakeFont(pool, 3, 4);
        style = cPoolNew<eFontStyle>(&pool, nullptr);
        style->SetGUID(cGUID(0xBE7F, 4));
        style->m_fonts.SetSize(3);
        for (int i = 0; i < 3; ++i)
            style->m_fonts[i] = fonts[i];
        style->Reset(&pool, false);
        cManager::Add(style);
        node = cPoolNew<gcUITextBox>(&pool, nullptr);
        node->m_fontStyle = style;
        node->m_textCapacity = 300;
        node->m_numberParamCount = 1;
        box = cPoolNew<gcUITextBoxInstance>(&pool, nullptr);
        box->SetNode(node);
        box->Reset(&pool, true);
        box->SetTextParam(0, 3.25f);
        text = TaggedText();
        box->SetText(text.c_str(), -1);
        // The width limit lies between the second and the third font's.
        node->m_maxSize = mVec2((Width(1) + Width(2)) * 0.5f, 0.0f);
        box->Reset(&pool, false);
        box->SetTextParam(0, 3.25f);
        box->SetText(text.c_str(), -1);
    }
    ~Measured()
    {
        delete box;
        delete node;
        delete style;
        for (eFont* f : fonts)
            delete f;
    }
    // One measuring print of the text with font i, as the box makes it.
    float Width(int i)
    {
        eFontDraw draw;
        draw.flags = eFontDraw::kMeasureOnly | eFontDraw::kHasTags;
        draw.text = box->GetText();
        draw.anchor = eSprite::kOriginMiddleLeft;
        draw.numbers = &box->GetUpdateState().m_numberParams;
        draw.strings = &box->GetUpdateState().m_stringParams;
        draw.sprites = &box->GetUpdateState().m_spriteParams;
        draw.wrapWidth = node->m_maxSize.x;
        eFont::ePrinter printer;
        printer.Print(nullptr, nullptr, fonts[i], &draw);
        return draw.info.width;
    }

    cDynamicMemPool pool;
    eFont* fonts[3] = {};
    eFontStyle* style = nullptr;
    gcUITextBox* node = nullptr;
    gcUITextBoxInstance* box = nullptr;
    std::u16string text;
};

void BM_TextBoxMeasure(benchmark::State& state)
{
    Measured m;
    m.box->UpdateTextSize();
    if (m.box->GetUpdateState().m_fontIndex != 2)
    {
        state.SkipWithError("the third font does not fit alone");
        return;
    }
    for (auto _ : state)
    {
        m.box->UpdateTextSize();
        benchmark::DoNotOptimize(m.box->GetUpdateState().m_textInfo.width);
    }
    SetPeerRatio(state, "ratio_print", [&] { m.box->UpdateTextSize(); },
                 [&] { benchmark::DoNotOptimize(m.Width(2)); }, 101);
}
BENCHMARK(BM_TextBoxMeasure)->Unit(benchmark::kMicrosecond);

} // namespace
