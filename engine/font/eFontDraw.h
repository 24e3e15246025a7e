#pragma once
// What one print of a text asks for (eFont::ePrinter), filled by the
// caller: the text and its parameter lists, colours, the layout rectangle
// and anchor, wrap and truncation, the caret, and the measured block that a
// measure-only print writes and a drawing print reads.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "engine/platform/wii/eColor.h"
#include "engine/render/eRect.h"
#include "engine/sprite/eSprite.h"
#include "math/mOCS.h"
#include "math/mVec2.h"

#include <cstdint>

// A measured text block.
struct eFontTextInfo
{
    float width = 0.0f; // screen units, scales applied
    float height = 0.0f;
    int32_t lineCount = 0; // at most 128
    uint16_t pageGlyphCounts[4] = {0, 0, 0, 0}; // glyph quads per font page
};

struct eFontDraw
{
    // Print flags.
    static constexpr uint32_t kWrap = 0x01;
    static constexpr uint32_t kHasTags = 0x02; // kept for the text box; the printer reads tags in any text
    static constexpr uint32_t kDropShadow = 0x04;
    static constexpr uint32_t kTruncate = 0x08; // three dots where the text passes the wrap width
    static constexpr uint32_t kMeasureOnly = 0x10;
    static constexpr uint32_t kPassword = 0x20;

    eFontDraw() { frame.MakeIdentity(); }

    uint32_t flags = 0;
    const char16_t* text = nullptr; // zero-terminated; null or empty prints nothing
    eSprite::eOrigin anchor = eSprite::kOriginNone;
    eColor color{0xFFFFFFFFu};       // also what a colour tag without colour returns to
    eColor shadowColor{0xFF000000u};
    float wrapWidth = 2048.0f; // screen units
    // Parameter lists of the tags; null: no list.
    const cArray<float>* numbers = nullptr;
    const cArray<cArray<char16_t>>* strings = nullptr;
    const cArray<cHandleT<eSprite>>* sprites = nullptr;
    int32_t caretIndex = -1; // the caret goes before this character; -1: none
    cHandleT<eSprite> caretSprite;
    eRect rect; // layout rectangle, screen units
    eFontTextInfo info;
    mOCS frame; // X along the right row, Y along the up row
    float opacity = 1.0f;
    mVec2 scale{1.0f, 1.0f}; // screen units per texel
    float shadowOffset = 2.0f; // texels, right and down
};
