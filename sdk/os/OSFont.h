#pragma once
// The console's font in ROM, as a small font of our own: printable ASCII
// (every other character draws as a box) on two I8 glyph sheets of square
// 16 x 16 cells, with proportional advances. The font a console uses
// follows its language: Shift-JIS on a Japanese console (double-byte
// characters are boxes there), ANSI elsewhere.
//
// OSInitFont fills a caller's buffer with the header below, the advance
// table and the sheets; the buffer must hold at least OSFontDataSize bytes,
// which is less than either encoding's documented buffer.
#include <cstdint>

enum : uint16_t
{
    OS_FONT_ENCODE_ANSI = 0,
    OS_FONT_ENCODE_SJIS = 1,
};

// Documented buffer sizes per encoding.
constexpr uint32_t OS_FONT_SIZE_ANSI = 0x20120;
constexpr uint32_t OS_FONT_SIZE_SJIS = 0x120F00;

// The loaded font's header, in host order. Sizes in pixels (texels).
struct OSFontHeader
{
    uint16_t encode;
    uint16_t ascent;
    uint16_t descent;
    uint16_t leading;    // distance between the tops of two lines
    uint16_t cellWidth;  // every glyph cell is cellWidth x cellHeight
    uint16_t cellHeight;
    uint16_t sheetFormat; // GX texture format of the sheets (I8)
    uint16_t sheetWidth;
    uint16_t sheetHeight;
    uint16_t sheetCount;
    uint16_t cellsPerRow;
    uint16_t cellsPerSheet;
    uint16_t glyphCount;
    uint16_t boxGlyph;     // the glyph of characters the font lacks
    uint32_t widthOffset;  // from the header: one advance byte per glyph
    uint32_t sheetOffset;  // from the header: the sheets, one after another
    uint32_t sheetSize;    // bytes of one sheet
};

// Bytes OSInitFont writes.
uint32_t OSFontDataSize();

// The console's encoding: Shift-JIS when the console language is Japanese.
uint16_t OSGetFontEncode();
// Fills fontData (32-byte aligned, at least OSFontDataSize bytes) with the
// font of the console's encoding and makes it the font the calls below
// read; false for a null or misaligned buffer.
bool OSInitFont(OSFontHeader* fontData);
// The next character of string: its sheet, the texel position of its cell
// and its advance. Returns the pointer past it (one byte, or two for a
// Shift-JIS double-byte character). Without a loaded font: no sheet, 0.
const char* OSGetFontTexture(const char* string, void** image, int32_t* x, int32_t* y, int32_t* width);
// The next character's advance; returns the pointer past it.
const char* OSGetFontWidth(const char* string, int32_t* width);

// Test hooks: OSInitFont fails while set; and back to no font loaded.
void OSHostSetFontFail(bool fail);
void OSHostResetFont();
