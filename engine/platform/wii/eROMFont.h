#pragma once
// System messages printed with the console's font in ROM, without any game
// data: what the disc-error screen uses while the disc cannot be read. A
// class of static members.
//
// The glyphs are not drawn yet: Print formats the text and keeps it, so
// what would be on the screen can be read back.
#include "core/cStr.h"

#include <cstdint>

class eDrawContext;

class eROMFont
{
public:
    // Characters Print formats into (terminator included).
    static constexpr int kTextCapacity = 1024;

    // Loads the font; true when it can be printed with.
    static bool Initialize();
    static void Uninitialize();
    // Formats printf-style (longer text is cut) and prints the text centred
    // on the screen. Does nothing while the font is not loaded.
    static void Print(eDrawContext& dc, const char* format, ...) C_PRINTF_FORMAT(2, 3);

    static bool IsInitialized() { return s_bInitialized; }
    // The text of the last Print, and the number of prints since start-up.
    static const char* GetLastText() { return s_text; }
    static uint32_t GetPrintCount() { return s_nPrintCount; }

private:
    static bool s_bInitialized;
    static char s_text[kTextCapacity];
    static uint32_t s_nPrintCount;
};
