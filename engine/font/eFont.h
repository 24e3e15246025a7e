#pragma once
// A bitmap font stored in its own file ("Fonts"/"fnt"): up to four page
// materials whose diffuse textures hold the glyph images, the line metrics
// and the glyph table. Text is laid out and drawn by eFont::ePrinter
// (eFontPrinter.h), which also reads the tags in braces that insert
// numbers, strings, sprites, a no-break space or a colour change.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "engine/material/eMaterial.h"
#include "engine/platform/wii/eColor.h"

#include <cstdint>

// One glyph: where its image lies in its page, how it sits on the baseline
// and how far it moves the pen.
struct eFontCharKern
{
    uint16_t code = 0;
    // Texel column and row of the image's top-left corner, 12 bits each in
    // the high bits of the word.
    uint16_t texXWord = 0;
    uint16_t texYWord = 0;
    uint8_t width = 0;
    uint8_t height = 0;
    int8_t yOffset = 0;  // the image's bottom above the baseline
    int8_t leftKern = 0; // before the glyph, except at the start of a line
    uint8_t advance = 0;
    int8_t rightKern = 0; // before the next glyph or sprite of the line
    uint8_t page = 0;

    int GetTexX() const { return texXWord >> 4; }
    int GetTexY() const { return texYWord >> 4; }
    void SetTexX(unsigned x) { texXWord = static_cast<uint16_t>((x & 0xFFF) << 4); }
    void SetTexY(unsigned y) { texYWord = static_cast<uint16_t>((y & 0xFFF) << 4); }
};
static_assert(sizeof(eFontCharKern) == 14);

class eFont : public cObject
{
    C_REFLECTED_CLASS(eFont, cObject)
public:
    static constexpr int kMaxDrawnPages = 4;
    static constexpr char16_t kNoBreakSpace = 0xA0;

    // A tag in braces, as ParseNextTag reads it.
    struct eTag
    {
        enum eType : int32_t
        {
            kNone = 0,
            kNumber = 1,
            kString = 2,
            kSprite = 3,
            kNbsp = 4,
            kColor = 5,
        };
        static constexpr int kMaxText = 256;

        int32_t type = kNone;
        // The parameter index; for a colour, 1 when one was given.
        int32_t value = 0;
        // For a number: the decimals, as written after the second ':'.
        char16_t text[kMaxText] = {};
        eColor color;
    };

    // Per page material: the reciprocal texture size and the quad margin
    // (half a texel for a linearly filtered page).
    struct ePageInfo
    {
        float invWidth = 0.0f;
        float invHeight = 0.0f;
        float marginX = 0.0f;
        float marginY = 0.0f;
    };

    class ePrinter;

    explicit eFont(cBase* owner = nullptr) : cObject(owner) {}
    ~eFont() override;

    // Versions 5 to 10. Glyph records are put in code order (stable), so
    // lookups find every record the file holds. Another version, or a block
    // too short for its fields, is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Rebuilds the page records from the page materials.
    void Reset(cMemPool* pool, bool flag) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The glyph of c (0xA0 as a space), else that of the replacement
    // character when there is one; null when neither exists.
    const eFontCharKern* FindGlyph(char16_t c) const;
    // The glyph whose code is exactly c, or null.
    const eFontCharKern* FindExact(char16_t c) const;

    // Parses the first tag at or after text and returns the position after
    // its '}'; the terminator's position when there is no '{' (or no '}'
    // closes the tag); null for a null or empty text.
    static const char16_t* ParseNextTag(const char16_t* text, eTag* tag);
    // Some '{' of the text opens a recognised tag.
    static bool HasTags(const char16_t* text);

    uint32_t m_nReservedValue = 0;
    cArray<cHandleT<eMaterial>> m_pages;
    float m_fReservedSize = 16.0f;
    float m_fLineHeight = 16.0f;
    float m_fBaselineOffset = 0.0f;
    cArray<eFontCharKern> m_glyphs; // ascending codes
    cArray<ePageInfo> m_pageInfo;
    char16_t m_replacementChar = u'*';
    char16_t m_passwordChar = u'*';
};
