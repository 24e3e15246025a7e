/*
 * Loads a bitmap font from its versioned block, answers glyph lookups and parses the brace tags of
 * a text. Read takes the fields in stored order, sorts the glyph table by code and then has Reset
 * derive the page records from the materials' textures. The binary search behind the lookups
 * relies on that sort and the printer on the page records, so code that changes glyphs or pages
 * has to keep both in step. The tag parser uses no font state: it walks the text with a cParserW
 * and returns the position to go on from.
 */
#include "engine/font/eFont.h"

#include "core/cParserW.h"
#include "core/cReadBlock.h"
#include "core/cStableSort.h"
#include "core/cStr.h"
#include "engine/material/eTexture.h"

C_REFLECTED_TYPE(eFont, "Font", 0x00000040, &eFont::New, "Fonts", "fnt", 5)

namespace
{
constexpr char16_t kSeparators[] = u" \t\r\n";

// Resizes an array to a stored count that the block can hold at minSize
// bytes each; false when it cannot.
template <class T>
bool SizeFromCount(cReadBlock& block, cArray<T>& array, unsigned minSize)
{
    uint32_t count = 0;
    // The count is held against the block before anything is allocated, so a damaged one cannot
    // ask for a huge array. The bound of 0x7FFFFFFF keeps the cast to int from turning negative.
    if (!block.Read(count) || count > 0x7FFFFFFFu || !block.CanHold(count, minSize))
        return false;
    array.SetSize(static_cast<int>(count));
    return array.GetSize() == static_cast<int>(count);
}

// A record takes 13 bytes: three 16-bit words, then seven single bytes. The glyph count is checked
// with that size, so the two must change together. Offset and kerning bytes are signed: a stored
// 0xFE becomes -2.
bool ReadGlyph(cReadBlock& block, eFontCharKern& g)
{
    uint16_t texX = 0;
    uint16_t texY = 0;
    uint8_t b[7] = {};
    if (!block.Read(g.code) || !block.Read(texX) || !block.Read(texY) || !block.Read(7, b))
        return false;
    g.SetTexX(texX);
    g.SetTexY(texY);
    g.width = b[0];
    g.height = b[1];
    g.yOffset = static_cast<int8_t>(b[2]);
    g.leftKern = static_cast<int8_t>(b[3]);
    g.advance = b[4];
    g.rightKern = static_cast<int8_t>(b[5]);
    g.page = b[6];
    return true;
}

// Versions up to 7 hold one page and no glyph table, later ones a counted list of each; only
// version 10 stores the two special characters. A failure returns at once and leaves the font
// partly filled.
bool ReadFontFields(cReadBlock& block, cFile& file, cMemPool* pool, eFont& font)
{
    const uint32_t version = block.GetVersion();
    if (version < 5 || version > 10 || !font.cObject::Read(file, pool))
        return false;
    if (version <= 7)
    {
        font.m_pages.SetSize(1);
        if (font.m_pages.GetSize() != 1 || !block.Read(font.m_pages[0]))
            return false;
    }
    else
    {
        if (!SizeFromCount(block, font.m_pages, cStoredSize<cHandleT<eMaterial>>::kMin))
            return false;
        for (int i = 0; i < font.m_pages.GetSize(); ++i)
            if (!block.Read(font.m_pages[i]))
                return false;
    }
    // Read only to move past it, so that the metrics after it are taken from the right place.
    float ignored = 0.0f;
    if (version <= 8 && !block.Read(ignored))
        return false;
    if (!block.Read(font.m_fReservedSize) || !block.Read(font.m_fLineHeight) || !block.Read(font.m_nReservedValue) ||
        !block.Read(font.m_fBaselineOffset))
        return false;
    font.m_glyphs.RemoveAll();
    if (version >= 8)
    {
        if (!SizeFromCount(block, font.m_glyphs, 13))
            return false;
        for (int i = 0; i < font.m_glyphs.GetSize(); ++i)
            if (!ReadGlyph(block, font.m_glyphs[i]))
                return false;
        // Stability keeps records of equal code in file order, and FindExact returns the first of
        // them.
        cStableSort(font.m_glyphs.GetData(), 0, font.m_glyphs.GetSize(),
                    [](const eFontCharKern& a, const eFontCharKern& b) { return a.code < b.code; });
    }
    // Versions before 10 keep the asterisk. A stored replacement of 0 switches off the fallback in
    // FindGlyph.
    font.m_replacementChar = font.m_passwordChar = u'*';
    if (version == 10)
    {
        uint16_t replacement = 0;
        uint16_t password = 0;
        if (!block.Read(replacement) || !block.Read(password))
            return false;
        font.m_replacementChar = replacement;
        font.m_passwordChar = password;
    }
    return true;
}

// Reads a token up to one of the delimiters (kept in the text) and returns
// the delimiter, 0 at the end of the text.
char16_t Token(cParserW& p, char16_t* out, int capacity, const char16_t* delimiters)
{
    return p.ValueAny(out, capacity, delimiters, kSeparators);
}

// Moves past the next of the delimiters; to the end when none follows.
char16_t SkipPast(cParserW& p, const char16_t* delimiters)
{
    const char16_t c = p.NextAny(delimiters, kSeparators);
    if (c == 0)
        p.SetPosition(cStrChr(p.GetPosition(), 0));
    return c;
}

// The tag's value stays 0 unless the text gets as far as a third channel, and the printer then
// returns to the draw's own colour. "{color:rgb(255,128,0)}" gives an opaque 255, 128, 0; only the
// low byte of a number counts, so 256 becomes 0.
void ParseColor(cParserW& p, eFont::eTag* tag)
{
    char16_t word[16];
    if (Token(p, word, 16, u"(}") != u'(' || cStrCompare(word, u"rgb", true) != 0)
        return;
    // Token leaves the delimiter in the text, so it has to be passed before the next token is
    // read.
    SkipPast(p, u"(");
    int channels[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        char16_t number[16];
        const char16_t end = Token(p, number, 16, i < 2 ? u",)}" : u")}");
        channels[i] = cAtoI(number) & 0xFF;
        if (i == 2)
            break;
        if (end != u',')
            return;
        SkipPast(p, u",");
    }
    tag->value = 1;
    tag->color = eColor(255, static_cast<uint8_t>(channels[0]), static_cast<uint8_t>(channels[1]),
                        static_cast<uint8_t>(channels[2]));
}
} // namespace

eFont::~eFont() = default;

bool eFont::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 10, true);
    if (!ReadFontFields(block, file, pool, *this))
    {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return true;
}

// The records are copies of texture properties, so this has to run again when a page's material,
// texture size or filter mode changes.
void eFont::Reset(cMemPool*, bool)
{
    m_pageInfo.SetSize(m_pages.GetSize());
    if (m_pageInfo.GetSize() != m_pages.GetSize())
        return;
    for (int i = 0; i < m_pages.GetSize(); ++i)
    {
        ePageInfo info;
        // A page without a material or diffuse texture keeps a record of zeros.
        const eMaterial* material = m_pages[i].Get();
        if (const eTexture* texture = material ? material->GetDiffuseMap() : nullptr)
        {
            // A texture without size gives no coordinates rather than
            // infinite ones.
            info.invWidth = texture->m_nWidth ? 1.0f / texture->m_nWidth : 0.0f;
            info.invHeight = texture->m_nHeight ? 1.0f / texture->m_nHeight : 0.0f;
            const float margin = texture->m_eFilterMode == eTexture::kFilterLinear ? 0.5f : 0.0f;
            info.marginX = info.marginY = margin;
        }
        m_pageInfo[i] = info;
    }
}

void eFont::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    const eFont& from = *static_cast<const eFont*>(source);
    m_nReservedValue = from.m_nReservedValue;
    m_pages = from.m_pages;
    m_fReservedSize = from.m_fReservedSize;
    m_fLineHeight = from.m_fLineHeight;
    m_fBaselineOffset = from.m_fBaselineOffset;
    m_glyphs = from.m_glyphs;
    m_pageInfo = from.m_pageInfo;
    m_replacementChar = from.m_replacementChar;
    m_passwordChar = from.m_passwordChar;
}

void eFont::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_pages.GetSize(); ++i)
        cObject::VisitReference(m_pages[i].Get(), mark, this, callback, user, pass);
}

const eFontCharKern* eFont::FindExact(char16_t c) const
{
    int lo = 0;
    int hi = m_glyphs.GetSize();
    while (lo < hi)
    {
        const int mid = lo + (hi - lo) / 2;
        if (m_glyphs[mid].code < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < m_glyphs.GetSize() && m_glyphs[lo].code == c ? &m_glyphs[lo] : nullptr;
}

const eFontCharKern* eFont::FindGlyph(char16_t c) const
{
    const eFontCharKern* g = FindExact(c == kNoBreakSpace ? u' ' : c);
    // Looked up with FindExact, so a replacement that has no glyph itself ends in null.
    if (!g && m_replacementChar != 0)
        g = FindExact(m_replacementChar);
    return g;
}

const char16_t* eFont::ParseNextTag(const char16_t* text, eTag* tag)
{
    if (!text || !*text)
        return nullptr;
    const char16_t* brace = cStrChr(text, u'{');
    if (!brace)
        return cStrChr(text, 0);
    cParserW p(brace + 1);
    char16_t name[16];
    Token(p, name, 16, u":}");
    static const char16_t* const kNames[] = {u"number", u"string", u"sprite", u"nbsp", u"color"};
    int32_t type = eTag::kNone;
    // The type is the index in kNames plus one, so the names must stay in the order of
    // eTag::eType.
    for (int i = 0; i < 5; ++i)
        if (cStrCompare(name, kNames[i], true) == 0)
            type = i + 1;
    // An unknown name leaves the tag untouched; callers therefore pass one whose type is kNone.
    if (type == eTag::kNone)
    {
        SkipPast(p, u"}");
        return p.GetPosition();
    }
    tag->type = type;
    tag->value = 0;
    tag->text[0] = 0;
    // Without a ':' the tag is complete with value 0, so "{number}" means parameter 0.
    // "{number:2:1}" goes on to value 2 and text "1".
    if (SkipPast(p, u":}") != u':')
        return p.GetPosition();

    char16_t index[8];
    switch (type)
    {
    case eTag::kNumber:
        Token(p, index, 8, u":}");
        tag->value = cAtoI(index);
        if (SkipPast(p, u":}") != u':')
            return p.GetPosition();
        Token(p, tag->text, eTag::kMaxText, u"}");
        break;
    case eTag::kString:
    case eTag::kSprite:
        Token(p, index, 8, u"}");
        tag->value = cAtoI(index);
        break;
    case eTag::kColor: ParseColor(p, tag); break;
    default: break;
    }
    SkipPast(p, u"}");
    return p.GetPosition();
}

bool eFont::HasTags(const char16_t* text)
{
    // Each step passes one '{' and what it opens, so the walk ends.
    eTag tag;
    for (const char16_t* at = text; at && *at;)
    {
        tag.type = eTag::kNone;
        at = ParseNextTag(at, &tag);
        if (tag.type != eTag::kNone)
            return true;
    }
    return false;
}
