#pragma once
// System messages printed with the console's font in ROM, without any game
// data: what the disc-error screen uses while the disc cannot be read. A
// class of static members.
//
// Print space is 640 x 480 units centred on the screen, y up; glyphs go
// out in vertex format 4 (positions in 1/16 unit, whole texel
// coordinates). The block's line height is the font's cell width, which
// equals the line's height only because the font's cells are square.
#include "core/cStr.h"

#include <cstdint>

class eDrawContext;
struct OSFontHeader;

class eROMFont
{
public:
    // Characters Print formats into (terminator included).
    static constexpr int kTextCapacity = 1024;

    // Allocates the buffer for the console font's encoding on the aux heap
    // and loads the font; false when either fails (nothing prints then).
    static bool Initialize();
    static void Uninitialize();
    // Formats printf-style (longer text is cut) and prints the text centred
    // line by line and as a block; the video layer's cached state is as it
    // was. Does nothing while no font is loaded.
    static void Print(eDrawContext& dc, const char* format, ...) C_PRINTF_FORMAT(2, 3);
    // Saves the graphics state and sets up font drawing in print space.
    static void BeginPrint(eDrawContext& dc);
    // Draws text whose left end is at x on the line at y (print space);
    // returns the advance of its last line in whole pixels, rounded up.
    static int PrintString(int x, int y, const char* text);
    // The quad of one glyph: x, y in 1/16 unit, s, t its cell in texels.
    static void DrawFontChar(int x, int y, int s, int t);

    // Bytes of the font buffer for an encoding.
    static uint32_t BufferSize(uint16_t encode);

    static bool IsInitialized() { return s_bInitialized; }
    // The text of the last Print, and the number of prints since start-up.
    static const char* GetLastText() { return s_text; }
    static uint32_t GetPrintCount() { return s_nPrintCount; }

    static OSFontHeader* s_pFontData;
    static const void* s_pLastSheet;
    static int16_t s_nFontSize;

private:
    static bool s_bInitialized;
    static char s_text[kTextCapacity];
    static uint32_t s_nPrintCount;
};
