// What the user interface draws with: 2 KB of tagged, wrapped text measured
// and drawn, and frames of simple and tiled sprites written into vertex
// chunks and drawn.
#include "bench/engine/BenchSpriteMaterial.h"
#include "bench/engine/GXBenchRecording.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/font/eFont.h"
#include "engine/font/eFontPrinter.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/sprite/eSpriteSimple.h"
#include "math/mOCS.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// Display lists, a recorded FIFO, a context and a camera for a frame.
struct Frame
{
    // As the size is read from the config, it is stored there before the display lists are
    // initialized.
    explicit Frame(int vertices) : recording(32u << 20)
    {
        config.m_nDisplayListSize = vertices;
        eDisplayList::Initialize();
        eVideoPlatform::ResetState(dc);
    }
    ~Frame() { eDisplayList::Uninitialize(); }
    void Start()
    {
        eDisplayList::Flip();
        recording.Rewind();
    }
    GXBenchRecording recording;
    eConfigWii config;
    eDrawContext dc;
    eCamera camera;
};

// A font of one page and 95 glyphs. The page is declared before the font, so it is built first and
// destroyed last.
struct BenchFont
{
    explicit BenchFont(cMemPool& pool) : page(pool)
    {
        font.m_pages.SetSize(1);
        font.m_pages[0] = page.material;
        font.m_glyphs.SetSize(95);
        for (int i = 0; i < 95; ++i)
        {
            eFontCharKern& g = font.m_glyphs[i];
            // Codes run from 32 to 126, the printable ASCII range. Cells are 8 units square, 32 to
            // a row: 'A' is code 65, index 33, and sits at (8, 8).
            g.code = static_cast<uint16_t>(32 + i);
            g.SetTexX((i % 32) * 8);
            g.SetTexY((i / 32) * 8);
            g.width = g.height = 8;
            // An advance of 9 leaves one unit between glyphs that are 8 wide.
            g.advance = 9;
            g.rightKern = -1;
        }
        font.Reset(&pool, false);
    }
    // The page's material belongs to the page member, so it is taken out of the font before the
    // font's own destructor runs.
    ~BenchFont() { font.m_pages.RemoveAll(); }
    BenchMaterial page;
    eFont font;
};

// About 2 KB of words with number, string and colour tags.
std::u16string TaggedText()
{
    std::u16string text;
    const std::u16string words[] = {u"The ", u"quick ", u"{color:rgb(255,128,0)}brown{color} ", u"fox ",
                                    u"scored {number:0:1} ", u"points ", u"in {string:0} ", u"rounds.\n"};
    // Whole pieces are appended until the length reaches 2,048, so the text may run slightly over
    // but a tag is never cut in half.
    for (int i = 0; text.size() < 2048; ++i)
        text += words[i % 8];
    return text;
}

// The text with its parameter lists, wrapped at 300 units from the top
// left of the screen.
struct TaggedDraw
{
    // The draw request points into this object's own text, numbers and strings. A copied or moved
    // object would still point at the old one, so use it in place.
    TaggedDraw() : text(TaggedText())
    {
        numbers.SetSize(1, 12.5f);
        strings.SetSize(1);
        // Six elements for a five-letter word: index 5 of the literal is its terminating zero,
        // which is copied too.
        strings[0].SetSize(6);
        for (int i = 0; i < 6; ++i)
            strings[0][i] = u"three"[i];
        // Starts as measure only. A caller that wants glyphs drawn must replace the flags.
        draw.flags = eFontDraw::kWrap | eFontDraw::kMeasureOnly;
        draw.wrapWidth = 300;
        draw.text = text.c_str();
        draw.numbers = &numbers;
        draw.strings = &strings;
        // The rectangle is centred on the origin: x from -320 to 320 and y from -240 to 240.
        draw.rect = eRect{-320, -240, 640, 480};
        draw.anchor = eSprite::kOriginTopLeft;
    }
    std::u16string text;
    cArray<float> numbers;
    cArray<cArray<char16_t>> strings;
    eFontDraw draw;
};

void BM_MeasureTaggedText(benchmark::State& state)
{
    cDynamicMemPool pool("bench fonts", 64 * 1024, 0);
    BenchFont font(pool);
    TaggedDraw tagged;
    eFontDraw& draw = tagged.draw;
    for (auto _ : state)
    {
        eFont::ePrinter printer;
        // Context and camera can be null because the measure-only flag is set. The results land in
        // draw.info.
        printer.Print(nullptr, nullptr, &font.font, &draw);
        benchmark::DoNotOptimize(draw.info);
    }
    state.counters["lines"] = draw.info.lineCount;
    // Two bytes per UTF-16 unit, with the characters of the tags included.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(tagged.text.size() * 2));
}
BENCHMARK(BM_MeasureTaggedText)->Unit(benchmark::kMicrosecond);

void BM_DrawTaggedText(benchmark::State& state)
{
    cDynamicMemPool pool("bench fonts", 64 * 1024, 0);
    BenchFont font(pool);
    Frame frame(4 * 2048 + 64);
    TaggedDraw tagged;
    eFontDraw& draw = tagged.draw;
    {
        eFont::ePrinter printer;
        // One untimed measuring pass fills draw.info. The measure-only flag is dropped after it,
        // so the loop times drawing alone.
        printer.Print(nullptr, nullptr, &font.font, &draw);
    }
    draw.flags = eFontDraw::kWrap;
    for (auto _ : state)
    {
        frame.Start();
        eFont::ePrinter printer;
        printer.Print(&frame.dc, &frame.camera, &font.font, &draw);
        benchmark::ClobberMemory();
    }
    state.counters["glyphs"] = draw.info.pageGlyphCounts[0];
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(tagged.text.size() * 2));
}
BENCHMARK(BM_DrawTaggedText)->Unit(benchmark::kMicrosecond);

// Shared by both sprite benchmarks. The size passed in is the area drawn, while the sprite keeps
// its own size of 32 x 32.
void DrawSprites(benchmark::State& state, int count, uint32_t flags, mVec2 size)
{
    cDynamicMemPool pool("bench sprites", 64 * 1024, 0);
    BenchMaterial material(pool);
    eSpriteSimple sprite;
    sprite.m_material = material.material;
    sprite.m_size = mVec2(32, 32);
    sprite.m_texCoord2 = mVec2(0.125f, 0.125f);
    Frame frame(count * 4 * 8 + 64);
    for (auto _ : state)
    {
        frame.Start();
        for (int i = 0; i < count; ++i)
        {
            // Rows of 40, with 16 units between sprites in x and z. Sprite 41 sits at (16, 0, 16).
            // The spacing is less than a sprite's width, so neighbours overlap.
            const mOCS place(mVec3(static_cast<float>(i % 40) * 16, 0.0f, static_cast<float>(i / 40) * 16),
                             mBasis::Identity());
            sprite.Draw(frame.dc, frame.camera, place, &size, nullptr, 1.0f, flags);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_SimpleSprites(benchmark::State& state)
{
    // The drawn size equals the sprite's own size and no flags are set, so this is the plain path
    // without tiling.
    DrawSprites(state, 1000, 0, mVec2(32, 32));
}
BENCHMARK(BM_SimpleSprites)->Unit(benchmark::kMicrosecond);

// 100 sprites of 3 x 3 tiles, the last row and column cut.
void BM_TiledSprites(benchmark::State& state)
{
    // 80 / 32 = 2.5, so each direction takes two whole tiles and one cut to half.
    DrawSprites(state, 100, eSprite::kDrawTile, mVec2(80, 80));
}
BENCHMARK(BM_TiledSprites)->Unit(benchmark::kMicrosecond);
} // namespace
