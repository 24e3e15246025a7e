/*
 * Lays out and draws one text by walking it in a measuring and a drawing pass. ProcessText reads
 * characters and tags, and AddChar sends each item to one half or the other according to
 * m_bMeasuring. Measuring records lines, wrap breaks, the truncation point and glyph counts per
 * page; drawing repeats the breaks and fills vertex chunks reserved from the counts. Both number
 * items by charIndex, so they must agree on what counts as one. A drawing Print takes its block
 * size from the draw's info, which a measure-only Print has to fill first. Layout runs in texels,
 * with y upward.
 */
#include "engine/font/eFontPrinter.h"

#include "core/cStr.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/render/eDrawContext.h"
#include "engine/sprite/eSprite.h"
#include "engine/sprite/eSpriteDrawState.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr unsigned kVertexFormat = eVertChunk::kPosition | eVertChunk::kTexCoord | eVertChunk::kColor;

// Only these characters offer a place to wrap; a no-break space is deliberately not among them.
bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// Characters that move the pen but leave no mark.
bool IsBlank(char16_t c)
{
    return IsSpace(c) || c == 0 || c == eFont::kNoBreakSpace;
}

// The characters of a string parameter: up to its first zero or its end.
// Its tags are read only when a zero ends it, so that reading a tag never
// passes the array.
const char16_t* StringEnd(const cArray<char16_t>& s, bool* terminated)
{
    const char16_t* begin = s.GetData();
    const char16_t* end = begin + s.GetSize();
    const char16_t* zero = std::find(begin, end, u'\0');
    *terminated = zero != end;
    return zero;
}
} // namespace

// Anchors 1 to 9 are taken as rows of three: 5 gives column (5 - 1) % 3 = 1, centred, and 6 gives
// 2, right-aligned. Other anchors align left. Both scales must be nonzero, since their reciprocals
// turn screen units into texels.
void eFont::ePrinter::SetFlags()
{
    const uint32_t flags = draw->flags;
    const int column = draw->anchor >= 1 && draw->anchor <= 9 ? (draw->anchor - 1) % 3 : 0;
    centered = column == 1;
    rightAligned = column == 2;
    wrap = (flags & eFontDraw::kWrap) != 0;
    truncate = (flags & eFontDraw::kTruncate) != 0;
    invScale = mVec2(1.0f / draw->scale.x, 1.0f / draw->scale.y);
}

void eFont::ePrinter::Print(eDrawContext* context, const eCamera* cam, const eFont* f, eFontDraw* d)
{
    if (!f || !d || f->m_pages.GetSize() == 0)
        return;
    dc = context;
    camera = cam;
    font = f;
    draw = d;
    SetFlags();
    eFontTextInfo& info = draw->info;
    const mVec2 scale = draw->scale;
    const bool shadow = (draw->flags & eFontDraw::kDropShadow) != 0;

    if (draw->flags & eFontDraw::kMeasureOnly)
    {
        CalcRect(font, draw);
        info.lineCount = lineCount;
        float width = 0.0f;
        float height = 0.0f;
        for (int i = 0; i < lineCount; ++i)
        {
            width = std::fmax(width, scale.x * lines[i].width);
            // A line counts for at least the font's line height, and for more when a sprite in it
            // is taller.
            height += std::fmax(font->m_fLineHeight * scale.y, scale.y * lines[i].height);
        }
        // The shadow reaches past the text on the right and below, so the block grows by its
        // offset both ways.
        if (shadow)
        {
            width += draw->shadowOffset * scale.x;
            height += draw->shadowOffset * scale.y;
        }
        info.width = width;
        info.height = height;
        return;
    }
    if (!dc || !camera)
        return;

    // Lines: a single unwrapped line reuses the caller's measurement.
    if (!wrap && !truncate && info.lineCount <= 1)
    {
        // The measurement is in screen units: at a scale of 2, a line of 100 texels was stored as
        // 200 and becomes 100 again here.
        lines[0] = {info.width * invScale.x, info.height * invScale.y};
        lineCount = info.lineCount;
    }
    else
    {
        // The info keeps only the block size and the number of lines, so the single lines and
        // breaks have to be measured again. This also refills the page counts used below.
        CalcRect(font, draw);
        if (shadow)
            for (int i = 0; i < lineCount; ++i)
                lines[i].width += draw->shadowOffset * scale.x;
    }

    // Placement, in text units.
    frame = draw->frame;
    // With the axes scaled, positions in texels come out in screen units when the frame is
    // applied.
    frame.basis.right.Scale(scale.x);
    frame.basis.up.Scale(scale.y);
    blockSize = mVec2(info.width * invScale.x, info.height * invScale.y);
    eRect rect;
    rect.x = draw->rect.x * invScale.x;
    rect.y = draw->rect.y * invScale.y;
    rect.w = draw->rect.w * invScale.x;
    rect.h = draw->rect.h * invScale.y;
    eSprite::CalcAnchoredPos(draw->anchor, blockSize, rect, &origin);
    currentLine = charIndex = lineStartIndex = breakIndex = kernCarry = spriteCount = tagDepth = 0;
    color = draw->color;
    StartLine(0);
    // The pen's y is the bottom of the current line, so the first line starts one line height
    // below the top of the block.
    pen.y = origin.y + blockSize.y - lines[0].height;

    for (int page = 0; page < kMaxPages; ++page)
    {
        const int count = info.pageGlyphCounts[page];
        const eMaterial* material = page < font->m_pages.GetSize() ? font->m_pages[page].Get() : nullptr;
        if (count == 0 || !material)
            continue;
        // Each counted glyph needs one quad of four vertices. The count is kept as the limit that
        // PrintChar checks before it writes.
        pageActive[page] = chunks[page].Begin(eVertChunk::kQuads, count, 4 * count, kVertexFormat, 0);
        pageReserved[page] = pageActive[page] ? count : 0;
        pageWritten[page] = 0;
    }

    m_bMeasuring = false;
    ProcessText(draw->text, nullptr, (draw->flags & eFontDraw::kPassword) == 0);
    eSprite* caret = draw->caretSprite.Get();
    // PrintChar draws the caret in front of a character, so a caret behind the last one is left to
    // this place.
    if (caret && draw->caretIndex == charIndex)
        PrintSprite(caret, false);

    for (int page = 0; page < kMaxPages; ++page)
        if (pageActive[page])
            chunks[page].End();
    // The shadow is the same set of chunks drawn earlier with an offset and its own colour, so the
    // text lies over it.
    if (shadow)
        PrintChunk(mVec2(draw->shadowOffset, -draw->shadowOffset), draw->shadowColor, draw->opacity, true);
    // White is passed because the text colours are already in the vertices.
    PrintChunk(mVec2(0.0f, 0.0f), eColor(0xFFFFFFFFu), draw->opacity, false);

    for (int i = 0; i < spriteCount; ++i)
        queuedSprites[i]->Draw(*dc, *camera, frame, &spriteSizes[i], &spriteOffsets[i], draw->opacity, 0);
}

// Returns false when the pass has to stop, at a full line list or the truncation point for
// instance; the result travels up through nested parameters and ends the whole text. A null end
// means that the terminating zero is the only limit.
bool eFont::ePrinter::ProcessText(const char16_t* text, const char16_t* end, bool tags)
{
    if (!text)
        return true;
    const char16_t* p = text;
    if (!tags && !end && (draw->flags & eFontDraw::kPassword))
    {
        // Every character of a password shows as the password character.
        for (; *p; ++p)
        {
            if (!AddChar(font->m_passwordChar, nullptr))
                return false;
            ++charIndex;
        }
        return true;
    }
    while ((!end || p < end) && *p)
    {
        const char16_t c = *p;
        if (c == u'{' && tags)
        {
            if (!ProcessCode(p))
                return false;
            continue;
        }
        if (c == u'\n' && !AddNewline())
            return false;
        // Line feeds and carriage returns leave no glyph but still take an index, so caret and
        // break positions count them.
        if (c != u'\n' && c != u'\r' && !AddChar(c, nullptr))
            return false;
        ++charIndex;
        ++p;
    }
    return true;
}

// Handles the tag at pos and moves pos behind it. Inserted strings go back through ProcessText, so
// tagDepth is raised for that time and stops a string parameter that inserts itself.
bool eFont::ePrinter::ProcessCode(const char16_t*& pos)
{
    eTag tag;
    const char16_t* after = ParseNextTag(pos, &tag);
    ++tagDepth;
    // ParseNextTag also returns the terminator for an unclosed tag, so the character before it
    // decides: "{nbsp}" at the end of the text is closed, "{nbsp" is not.
    const bool closed = after && (*after != 0 || after[-1] == u'}');
    int count = -1; // size of the tag's list
    switch (tag.type)
    {
    case eTag::kNumber: count = draw->numbers ? draw->numbers->GetSize() : 0; break;
    case eTag::kString: count = draw->strings ? draw->strings->GetSize() : 0; break;
    case eTag::kSprite: count = draw->sprites ? draw->sprites->GetSize() : 0; break;
    default: break;
    }
    // Tags without a list keep the count of -1 and can never be missing. With a list of two,
    // indices 0 and 1 are valid and 2 leaves the tag in the text.
    const bool missing = count >= 0 && (tag.value < 0 || tag.value >= count);
    bool ok = true;
    if (tagDepth > kMaxTagDepth || !closed || missing)
    {
        // Printed as it stands: the brace here, the rest as it follows.
        ok = AddChar(u'{', nullptr);
        ++charIndex;
        ++pos;
        --tagDepth;
        return ok;
    }
    pos = after;
    switch (tag.type)
    {
    case eTag::kNumber:
    {
        const int decimals = std::clamp(cAtoI(tag.text), 0, kMaxNumberDecimals);
        char16_t number[256];
        const int n = cFtoA((*draw->numbers)[tag.value], number, decimals);
        // The digits are passed with an end and without tag reading, so they are handled as plain
        // characters, each with its own index.
        ok = ProcessText(number, number + n, false);
        break;
    }
    case eTag::kString:
    {
        const cArray<char16_t>& s = (*draw->strings)[tag.value];
        bool terminated = false;
        const char16_t* end = StringEnd(s, &terminated);
        ok = ProcessText(s.GetData(), end, terminated);
        break;
    }
    case eTag::kSprite:
        if (eSprite* sprite = (*draw->sprites)[tag.value].Get())
            ok = AddChar(0, sprite);
        // The index advances even if the handle is empty, which keeps later positions the same in
        // both passes.
        ++charIndex;
        break;
    case eTag::kNbsp:
        ok = AddChar(kNoBreakSpace, nullptr);
        ++charIndex;
        break;
    case eTag::kColor:
        // Colour does not affect the layout, and a colour tag takes no index.
        if (!m_bMeasuring)
            color = tag.value ? tag.color : draw->color;
        break;
    default: break; // unknown names print nothing
    }
    --tagDepth;
    return ok;
}

bool eFont::ePrinter::AddChar(char16_t c, eSprite* sprite)
{
    return m_bMeasuring ? CalcRectAddChar(c, sprite) : PrintChar(c, sprite);
}

bool eFont::ePrinter::AddNewline()
{
    if (m_bMeasuring)
        return CalcRectAddNewline();
    if (!PrintNewLine())
        return false;
    // The line feed itself holds charIndex, so the line's first item is the one after it.
    lineStartIndex = charIndex + 1;
    return true;
}

bool eFont::ePrinter::CalcRectAddCode(char16_t, const char16_t*& pos)
{
    m_bMeasuring = true;
    return ProcessCode(pos);
}

bool eFont::ePrinter::PrintCode(char16_t, const char16_t*& pos)
{
    m_bMeasuring = false;
    return ProcessCode(pos);
}

// --- Measuring --------------------------------------------------------------

void eFont::ePrinter::CalcRect(const eFont* f, eFontDraw* d)
{
    font = f;
    draw = d;
    SetFlags();
    for (uint16_t& n : draw->info.pageGlyphCounts)
        n = 0;
    // Everything the measuring pass gathers is reset here, because the breaks and counts of an
    // earlier text would otherwise mix with this one.
    lineCount = 0;
    lastSpaceIndex = -1;
    wordWidth = wordHeight = 0.0f;
    kernCarry = 0;
    breakCount = 0;
    truncateIndex = -1;
    charIndex = lineStartIndex = 0;
    pen = mVec2(0.0f, 0.0f);
    tagDepth = 0;
    maxLineWidth = draw->wrapWidth * invScale.x;
    ellipsisGlyph = nullptr;
    ellipsisWidth = 0.0f;
    if (truncate)
    {
        ellipsisGlyph = font->FindExact(u'.');
        if (!ellipsisGlyph && font->m_replacementChar != 0)
            ellipsisGlyph = font->FindExact(font->m_replacementChar);
        // Each dot takes its left kerning and advance, and the right kerning falls only into the
        // two gaps. With an advance of 4, a left kern of 1 and a right kern of 0 the dots need 15.
        if (ellipsisGlyph)
            ellipsisWidth = 3.0f * (ellipsisGlyph->leftKern + ellipsisGlyph->advance) + 2.0f * ellipsisGlyph->rightKern;
    }
    m_bMeasuring = true;
    ProcessText(draw->text, nullptr, (draw->flags & eFontDraw::kPassword) == 0);
    // Closes the last line, which no line feed ends. Even an empty text therefore measures as one
    // line.
    if (lineCount < kMaxLines)
        CalcRectAddNewline();
    m_bMeasuring = false;
}

bool eFont::ePrinter::CalcRectAddNewline()
{
    if (lineCount >= kMaxLines)
        return false;
    // While measuring, the pen's y holds the tallest item so far; 0 means the line had none and
    // takes the font's line height.
    lines[lineCount++] = {pen.x, pen.y == 0.0f ? font->m_fLineHeight : pen.y};
    lastSpaceIndex = -1;
    lineStartIndex = charIndex + 1;
    kernCarry = 0;
    pen = mVec2(0.0f, 0.0f);
    // False once the list is full, so the walk ends before an item could belong to a line that has
    // no entry.
    return lineCount < kMaxLines;
}

// Adds one item to the line and wraps or truncates when it does not fit. With a limit of 50 and
// every advance 10 without kerning, "abc def" passes the limit at 'e' with 60. The line is closed
// at 30, its width before the space, the break is stored at index 3, and the pen restarts at 20
// for "de".
bool eFont::ePrinter::CalcRectAddChar(char16_t c, const eSprite* sprite)
{
    float advance = 0.0f;
    float height = 0.0f;
    int leftKern = 0;
    int rightKern = 0;
    int page = -1;
    if (sprite)
    {
        advance = std::trunc(sprite->m_size.x * invScale.x + std::fabs(sprite->m_originOffset.x) * invScale.x);
        height = sprite->m_size.y * invScale.y + std::fabs(sprite->m_originOffset.y) * invScale.y;
    }
    else
    {
        const eFontCharKern* glyph = font->FindGlyph(c);
        // A character without glyph or replacement takes no room and leaves the kerning as it was.
        if (!glyph)
            return true;
        advance = glyph->advance;
        leftKern = glyph->leftKern;
        rightKern = glyph->rightKern;
        height = font->m_fLineHeight;
        if (c != kNoBreakSpace)
            page = glyph->page;
    }
    const bool space = !sprite && IsSpace(c);
    const bool atLineStart = charIndex == lineStartIndex;
    const float kerning = static_cast<float>(kernCarry + leftKern);
    if (space)
    {
        lastSpaceIndex = charIndex;
        // Remembers the line as it stood before this space and starts a new word, so a later wrap
        // can take the line back to here.
        wordWidth = wordHeight = 0.0f;
        widthAtSpace = pen.x;
        heightAtSpace = pen.y;
    }
    else if (lastSpaceIndex >= 0)
    {
        // The word is measured as if it already opened a line, so its first item adds no kerning.
        wordWidth += advance + (charIndex == lastSpaceIndex + 1 ? 0.0f : kerning);
        wordHeight = std::fmax(wordHeight, height);
    }
    const float w = advance + (atLineStart ? 0.0f : kerning);
    const int carried = kernCarry;
    kernCarry = rightKern;

    bool wrapped = false;
    // A space never wraps by itself, and an item alone on its line stays there even if it is too
    // wide; otherwise the wrap would repeat without end.
    if (wrap && !space && pen.x + w > maxLineWidth && (lastSpaceIndex >= 0 || !atLineStart))
    {
        mVec2 next;
        if (lastSpaceIndex >= 0)
        {
            lineStartIndex = lastSpaceIndex + 1;
            next = mVec2(wordWidth, wordHeight);
        }
        else
        {
            // The item opens the new line, where it takes no kerning.
            lastSpaceIndex = charIndex;
            widthAtSpace = pen.x;
            heightAtSpace = pen.y;
            lineStartIndex = charIndex;
            next = mVec2(advance, height);
        }
        if (breakCount >= kMaxBreaks)
            return false;
        // The index is that of the space left out, or of the item itself when the line had no
        // space. PrintChar tells the two apart by the character.
        breaks[breakCount++] = lastSpaceIndex;
        lastSpaceIndex = -1;
        if (lineCount >= kMaxLines)
            return false;
        lines[lineCount++] = {widthAtSpace, heightAtSpace == 0.0f ? font->m_fLineHeight : heightAtSpace};
        pen = next;
        wrapped = true;
    }
    // An item is kept only if the dots would still fit behind it. With a limit of 50, advances of
    // 10 and dots of 12, the fourth character fails at 30 + 10 + 12 = 52, and the line ends at 42.
    if (!wrapped && truncate && pen.x + w + ellipsisWidth > maxLineWidth)
    {
        truncateIndex = charIndex;
        // The dots take this character's place, kerned as it would be.
        pen.x += ellipsisWidth + (atLineStart ? 0.0f : static_cast<float>(carried));
        pen.y = std::fmax(pen.y, font->m_fLineHeight);
        if (ellipsisGlyph)
        {
            // At the start of a line the first dot is drawn without left kerning, so that share is
            // taken off again.
            if (atLineStart)
                pen.x -= ellipsisGlyph->leftKern;
            if (ellipsisGlyph->page < kMaxPages)
            {
                uint16_t& n = draw->info.pageGlyphCounts[ellipsisGlyph->page];
                n = static_cast<uint16_t>(std::min(0xFFFF, n + 3));
            }
        }
        return false;
    }
    if (!wrapped)
    {
        pen.x += w;
        pen.y = std::fmax(pen.y, height);
    }
    // Only glyphs that will need a quad are counted; the page was left at -1 for sprites and
    // no-break spaces. The count stops at 0xFFFF instead of wrapping round.
    if (!space && page >= 0 && page < kMaxPages)
    {
        uint16_t& n = draw->info.pageGlyphCounts[page];
        n = static_cast<uint16_t>(std::min(0xFFFF, n + 1));
    }
    return true;
}

// --- Drawing ----------------------------------------------------------------

float eFont::ePrinter::LineStartX(int line) const
{
    // In a block of 100, a line of 60 leaves 40 spare: it starts 20 in when centred and 40 in when
    // right-aligned.
    const float spare = blockSize.x - lines[line].width;
    return origin.x + (centered ? spare / 2 : (rightAligned ? spare : 0.0f));
}

void eFont::ePrinter::StartLine(int line)
{
    const float height = lines[line].height;
    // In a line made taller by a sprite, the glyphs are raised by half the excess: for a height of
    // 30 and a line height of 20, by 5.
    lineOffset = height > font->m_fLineHeight ? (height - font->m_fLineHeight) / 2 : 0.0f;
    pen.x = LineStartX(line);
    kernCarry = 0;
}

bool eFont::ePrinter::PrintNewLine()
{
    if (currentLine + 1 >= kMaxLines)
        return false;
    // The step down is the height of the line being entered, so currentLine has to advance first.
    ++currentLine;
    pen.y -= lines[currentLine].height;
    StartLine(currentLine);
    return true;
}

bool eFont::ePrinter::PrintChar(char16_t c, eSprite* sprite)
{
    eSprite* caret = draw->caretSprite.Get();
    // Drawn before the break is handled, so a caret at a break stands at the end of the old line.
    if (caret && charIndex == draw->caretIndex)
        PrintSprite(caret, false);
    // Breaks were stored in ascending order, so one index that moves forward is enough to find the
    // next.
    if (breakIndex < breakCount && breaks[breakIndex] == charIndex)
    {
        ++breakIndex;
        if (!PrintNewLine())
            return false;
        lineStartIndex = charIndex;
        // The space at which the line broke is not printed, and the new line starts with the item
        // after it.
        if (!sprite && IsSpace(c))
        {
            lineStartIndex = charIndex + 1;
            return true;
        }
    }
    else if (truncate && charIndex == truncateIndex)
    {
        if (ellipsisGlyph)
            for (int i = 0; i < 3; ++i, ++charIndex)
                PrintChar(ellipsisGlyph, true);
        return false;
    }
    if (sprite)
        PrintSprite(sprite, true);
    else if (const eFontCharKern* glyph = font->FindGlyph(c))
        PrintChar(glyph, !IsBlank(c));
    return true;
}

// The pen and kerning advance even when no quad is written, as for blanks or a page without a
// chunk, so the rest of the line keeps its place.
void eFont::ePrinter::PrintChar(const eFontCharKern* glyph, bool drawQuad)
{
    const float x = pen.x + (charIndex == lineStartIndex ? 0.0f : static_cast<float>(kernCarry + glyph->leftKern));
    kernCarry = glyph->rightKern;
    const float y = pen.y + font->m_fBaselineOffset + lineOffset + glyph->yOffset;
    pen.x = x + glyph->advance;
    const int page = glyph->page;
    // The number of quads may not pass what was reserved from the measurement, even if the text or
    // font has changed since.
    if (!drawQuad || page >= kMaxPages || !pageActive[page] || pageWritten[page] >= pageReserved[page] ||
        page >= font->m_pageInfo.GetSize())
        return;
    ++pageWritten[page];
    const ePageInfo& info = font->m_pageInfo[page];
    // Only the quad grows by the margin; the texture coordinates stay on the edges of the glyph's
    // image.
    const float left = x - info.marginX;
    const float right = x + glyph->width + info.marginX;
    const float bottom = y - info.marginY;
    const float top = y + glyph->height + info.marginY;
    // A glyph at column 64 with a width of 16 in a texture 256 wide runs from 0.25 to 0.3125. Rows
    // count downward from the top, so the quad's upper edge takes the smaller v.
    const float uLeft = static_cast<float>(glyph->GetTexX()) * info.invWidth;
    const float uRight = static_cast<float>(glyph->GetTexX() + glyph->width) * info.invWidth;
    const float vTop = static_cast<float>(glyph->GetTexY()) * info.invHeight;
    const float vBottom = static_cast<float>(glyph->GetTexY() + glyph->height) * info.invHeight;
    eVertChunk& chunk = chunks[page];
    const unsigned rgba = color.GetABGR();
    const float corners[4][4] = {{left, bottom, uLeft, vBottom},
                                 {right, bottom, uRight, vBottom},
                                 {right, top, uRight, vTop},
                                 {left, top, uLeft, vTop}};
    for (const auto& v : corners)
    {
        chunk.AddPosition(mVec3(v[0], 0.0f, v[1]));
        chunk.AddColor(rgba);
        chunk.AddTexCoord(mVec2(v[2], v[3]));
    }
}

// Places a sprite at the pen. Without advance, as for the caret, pen and kerning stay untouched,
// so the text runs on as if it were not there.
void eFont::ePrinter::PrintSprite(eSprite* sprite, bool advance)
{
    const float x = pen.x + (charIndex == lineStartIndex ? 0.0f : static_cast<float>(kernCarry));
    const float y = pen.y;
    if (advance)
        kernCarry = 0;
    const mVec2 own = sprite->m_originOffset;
    const float w = sprite->m_size.x * invScale.x;
    const float h = sprite->m_size.y * invScale.y;
    const float ox = own.x * invScale.x;
    const float oy = own.y * invScale.y;
    // The sprite is centred in the height of its line, or in its own height if that is larger.
    const float lineHeight = std::fmax(lines[currentLine].height, h);
    QueueSprite(sprite, mVec2(w, h),
                mVec2(x + (w + std::fabs(ox)) / 2 + ox / 2 - own.x, y + lineHeight / 2 + oy / 2 - own.y));
    if (advance)
        pen.x = x + w + std::fabs(ox);
}

void eFont::ePrinter::QueueSprite(eSprite* sprite, const mVec2& size, const mVec2& offset)
{
    // Sprites beyond the limit are not drawn, though the pen still moves past them.
    if (spriteCount >= kMaxSprites)
        return;
    queuedSprites[spriteCount] = sprite;
    spriteSizes[spriteCount] = size;
    spriteOffsets[spriteCount] = offset;
    ++spriteCount;
}

// Draws the filled chunks once, shifted along the frame's scaled axes, so the offset is given in
// texels.
void eFont::ePrinter::PrintChunk(const mVec2& offset, eColor chunkColor, float opacity, bool)
{
    mOCS displaced = frame;
    displaced.position.AddScaled(frame.basis.right, offset.x);
    displaced.position.AddScaled(frame.basis.up, offset.y);
    for (int page = 0; page < kMaxPages; ++page)
    {
        // A page becomes active only when the font has a material for it, which keeps the index
        // within the font's list.
        if (!pageActive[page])
            continue;
        const eMaterial* material = font->m_pages[page].Get();
        const eMaterialTemplate* materialTemplate = material ? material->m_template.Get() : nullptr;
        if (!materialTemplate)
            continue;
        // The state is a named object so that it lives until the chunk has been drawn.
        const eSpriteDrawState state(*dc, camera, *material, materialTemplate, dc->GetSpriteRenderPass(),
                                     eSpriteDrawState::SpriteLayer(*dc, *material), displaced, opacity, chunkColor);
        chunks[page].Draw(*dc);
    }
}
