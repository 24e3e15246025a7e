#include "engine/platform/wii/eROMFont.h"

#include <cstdarg>
#include <cstdio>

bool eROMFont::s_bInitialized = false;
char eROMFont::s_text[eROMFont::kTextCapacity] = {};
uint32_t eROMFont::s_nPrintCount = 0;

bool eROMFont::Initialize()
{
    s_bInitialized = true;
    return true;
}

void eROMFont::Uninitialize()
{
    s_bInitialized = false;
}

void eROMFont::Print(eDrawContext&, const char* format, ...)
{
    if (!s_bInitialized)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(s_text, sizeof s_text, format ? format : "", args);
    va_end(args);
    ++s_nPrintCount;
}
