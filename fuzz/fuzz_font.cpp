// Any bytes as a font, a font style, a simple or grid sprite file, or as a
// text to measure: the first byte picks the reader. Files are read and
// their objects reset, copied and asked what the printer and the user
// interface ask of them; a text (print flags, wrap width, then big-endian
// 16-bit characters up to a zero, then the characters of one string
// parameter) has its tags read and is measured with a fixed font and
// parameter lists, whatever it holds, without reading or writing out of
// bounds.
#include "core/cFile.h"
#include "engine/font/eFont.h"
#include "engine/font/eFontPrinter.h"
#include "engine/font/eFontStyle.h"
#include "engine/sprite/eSpriteGrid.h"
#include "engine/sprite/eSpriteSimple.h"
#include "fuzz/support/FuzzDisc.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr int kNumReaders = 5;

void ReadFont(cFile& file)
{
    eFont font;
    if (!font.Read(file, nullptr))
        return;
    for (char16_t c : {u'a', u'.', char16_t{0xA0}, char16_t{0xFFFF}})
        (void)font.FindGlyph(c);
    eFont copy;
    copy.AssignCopy(&font);
}

void ReadStyle(cFile& file)
{
    eFontStyle style;
    style.Read(file, nullptr);
    eFontStyle copy;
    copy.AssignCopy(&style);
}

template <class Sprite>
void ReadSprite(cFile& file)
{
    Sprite sprite;
    sprite.Read(file, nullptr);
    mVec2 out;
    sprite.GetBorderSize(mVec2(50, 10), mVec2(0, 0), false, &out);
    (void)sprite.GetDisplayRadius();
    Sprite copy;
    copy.AssignCopy(&sprite);
}

// Glyphs for the printable characters with kerning of both signs and
// pages up to 5, so that pages past the drawn four are met too.
const eFont& Font()
{
    static const eFont* font = [] {
        auto* f = new eFont;
        f->m_pages.SetSize(2);
        f->m_glyphs.SetSize(95);
        for (int i = 0; i < 95; ++i)
        {
            eFontCharKern& g = f->m_glyphs[i];
            g.code = static_cast<uint16_t>(32 + i);
            g.width = g.height = 8;
            g.advance = static_cast<uint8_t>(4 + i % 7);
            g.leftKern = static_cast<int8_t>(i % 5 - 2);
            g.rightKern = static_cast<int8_t>(i % 3 - 1);
            g.page = static_cast<uint8_t>(i % 6);
        }
        return f;
    }();
    return *font;
}

std::vector<char16_t> Wide(const uint8_t*& p, const uint8_t* end, bool terminate)
{
    std::vector<char16_t> s;
    for (; p + 1 < end; p += 2)
    {
        const char16_t c = static_cast<char16_t>(p[0] << 8 | p[1]);
        if (c == 0 && terminate)
        {
            p += 2;
            break;
        }
        s.push_back(c);
    }
    if (terminate)
        s.push_back(0);
    return s;
}

void MeasureText(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    const uint8_t* p = data + 2;
    const uint8_t* end = data + size;
    const std::vector<char16_t> text = Wide(p, end, true);
    const std::vector<char16_t> parameter = Wide(p, end, false);

    eFont::eTag tag;
    for (const char16_t* t = text.data(); t && *t;)
        t = eFont::ParseNextTag(t, &tag);

    cArray<float> numbers;
    numbers.SetSize(3);
    numbers[0] = 3.14159f;
    numbers[1] = -1e30f;
    numbers[2] = NAN;
    cArray<cArray<char16_t>> strings;
    strings.SetSize(3);
    strings[0].SetSize(static_cast<int>(parameter.size()));
    for (size_t i = 0; i < parameter.size(); ++i)
        strings[0][static_cast<int>(i)] = parameter[i];
    const char16_t nested[] = u"{string:0}{number:1:300}";
    strings[1].SetSize(static_cast<int>(sizeof nested / sizeof nested[0]));
    for (int i = 0; i < strings[1].GetSize(); ++i)
        strings[1][i] = nested[i];
    cArray<cHandleT<eSprite>> sprites;
    sprites.SetSize(1);

    eFontDraw draw;
    draw.flags = data[0] | eFontDraw::kMeasureOnly;
    draw.wrapWidth = data[1];
    draw.text = text.data();
    draw.numbers = &numbers;
    draw.strings = &strings;
    draw.sprites = &sprites;
    eFont::ePrinter printer;
    printer.Print(nullptr, nullptr, &Font(), &draw);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int reader = data[0] % kNumReaders;
    if (reader == 4)
    {
        MeasureText(data + 1, size - 1);
        return 0;
    }
    cFile file;
    if (!FuzzOpenDiscFile(file, data + 1, size - 1))
        return 0;
    switch (reader)
    {
    case 0: ReadFont(file); break;
    case 1: ReadStyle(file); break;
    case 2: ReadSprite<eSpriteSimple>(file); break;
    default: ReadSprite<eSpriteGrid>(file); break;
    }
    return 0;
}
