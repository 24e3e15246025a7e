#pragma once
// Lays out and draws one text with a font as an eFontDraw describes it.
// Measuring finds the lines (line feeds, word wrap), the truncation point
// and the glyph quads per page; drawing writes every glyph quad into one
// vertex chunk per page, draws the chunks (first as the drop shadow when
// asked), then the sprites the text placed inline and the caret. Made on
// the caller's stack for one call.
//
// Tags in braces are read in every text but passwords: {number:i:d} prints
// numbers[i] with d decimals, {string:i} prints strings[i] (reading its
// tags too, two levels deep at most), {sprite:i} places sprites[i],
// {nbsp} a no-break space, {color:rgb(r,g,b)} and {color} change the
// colour. A tag whose index lies outside its list prints as it stands;
// an unknown tag prints nothing.
#include "engine/font/eFont.h"
#include "engine/font/eFontDraw.h"
#include "engine/platform/wii/eVertChunk.h"
#include "math/mOCS.h"
#include "math/mVec2.h"

#include <cstdint>

class eCamera;
class eDrawContext;
class eSprite;

class eFont::ePrinter
{
public:
    static constexpr int kMaxLines = 128;
    static constexpr int kMaxBreaks = 1024;
    static constexpr int kMaxSprites = 128;
    static constexpr int kMaxTagDepth = 2;
    static constexpr int kMaxPages = eFont::kMaxDrawnPages;
    // Digits a number tag may ask for: sign, ten digits and the point
    // leave this many of the 255 characters of a number's text.
    static constexpr int kMaxNumberDecimals = 255 - 12;

    ePrinter() = default;
    ePrinter(const ePrinter&) = delete;
    ePrinter& operator=(const ePrinter&) = delete;

    // Measures (kMeasureOnly: writes draw->info) or draws. Nothing happens
    // for a font without pages, nor when drawing without a context and
    // camera.
    void Print(eDrawContext* dc, const eCamera* camera, const eFont* font, eFontDraw* draw);

    // The measuring pass; each step returns false to stop.
    void CalcRect(const eFont* font, eFontDraw* draw);
    bool CalcRectAddNewline();
    bool CalcRectAddCode(char16_t c, const char16_t*& pos);
    bool CalcRectAddChar(char16_t c, const eSprite* sprite);

    // The drawing pass; each step returns false to stop the whole print.
    bool PrintCode(char16_t c, const char16_t*& pos);
    bool PrintNewLine();
    bool PrintChar(char16_t c, eSprite* sprite);
    void PrintChar(const eFontCharKern* glyph, bool draw);
    void PrintSprite(eSprite* sprite, bool advance);
    void PrintChunk(const mVec2& offset, eColor color, float opacity, bool shadow);

    struct eLine
    {
        float width;
        float height;
    };

    eDrawContext* dc = nullptr;
    const eCamera* camera = nullptr;
    const eFont* font = nullptr;
    eFontDraw* draw = nullptr;
    mOCS frame; // right and up rows scaled
    bool centered = false;
    bool rightAligned = false;
    int32_t charIndex = 0;
    int32_t lineStartIndex = 0;
    float maxLineWidth = 0.0f;
    float lineOffset = 0.0f;
    mVec2 blockSize{0.0f, 0.0f};
    mVec2 invScale{1.0f, 1.0f};
    int32_t tagDepth = 0;
    eLine lines[kMaxLines] = {};
    int32_t currentLine = 0;
    int32_t lineCount = 0;
    int32_t breaks[kMaxBreaks] = {};
    bool wrap = false;
    int32_t lastSpaceIndex = -1;
    float wordWidth = 0.0f;
    float wordHeight = 0.0f;
    int32_t kernCarry = 0;
    int32_t breakIndex = 0;
    int32_t breakCount = 0;
    float widthAtSpace = 0.0f;
    float heightAtSpace = 0.0f;
    bool truncate = false;
    const eFontCharKern* ellipsisGlyph = nullptr;
    float ellipsisWidth = 0.0f;
    int32_t truncateIndex = -1;
    mVec2 origin{0.0f, 0.0f};
    mVec2 pen{0.0f, 0.0f}; // measuring: the current line's width and height
    eColor color;
    bool pageActive[kMaxPages] = {};
    eVertChunk chunks[kMaxPages];
    // Quads reserved in and written to each open chunk: no page takes more
    // than it reserved, whatever counts the description carries.
    int32_t pageReserved[kMaxPages] = {};
    int32_t pageWritten[kMaxPages] = {};
    int32_t spriteCount = 0;
    eSprite* queuedSprites[kMaxSprites] = {};
    mVec2 spriteSizes[kMaxSprites];
    mVec2 spriteOffsets[kMaxSprites];

private:
    // Runs the characters of text (to its terminator, or to end when given)
    // through the pass: line feeds, carriage returns, tags and characters.
    bool ProcessText(const char16_t* text, const char16_t* end, bool tags);
    // Expands the tag at pos (a '{'), moving pos past what it consumed.
    bool ProcessCode(const char16_t*& pos);
    bool AddChar(char16_t c, eSprite* sprite);
    bool AddNewline();
    void SetFlags();
    void StartLine(int line);
    float LineStartX(int line) const;
    void QueueSprite(eSprite* sprite, const mVec2& size, const mVec2& offset);

    bool m_bMeasuring = false;
};
