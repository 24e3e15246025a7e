/*
 * Holds, measures, prints and saves the text of a text box widget. Reset and the setters change
 * only the text state of the update record and mark the widget dirty; OnUpdateSize then measures
 * that record, OnUpdateState copies it whole to the draw record, and DrawText prints from the
 * copy. A change therefore shows only after the hand-over, and its box is right only if the
 * measurement ran before it. Measuring and drawing fill the printer's description through the same
 * helper, so both lay the text out from the same inputs. OnWrite and OnRead carry the update
 * record alone and must agree field by field.
 */
#include "game/ui/gcUITextBoxInstance.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/font/eFontPrinter.h"
#include "engine/sprite/eSprite.h"
#include "game/ref/gcStringTable.h"
#include "game/ref/gcStringValue.h"
#include "game/ui/gcUITextBox.h"

C_REFLECTED_TYPE(gcUITextBoxInstance, "UI TextBox Instance", 0x6B1A8F96, &gcUITextBoxInstance::New, nullptr,
                 nullptr, 0)

uint32_t gcUITextBoxInstance::s_nDrawn = 0;

// Every capacity a node may give restores from a save.
static_assert(gcUITextBox::kMaxStringParamCapacity <= gcUITextBoxInstance::kMaxBufferLength);

namespace
{
// Copies text into buffer cut to its capacity - 1 characters and fills the
// rest with zeros, so the buffer is the same whatever it held before.
void CopyText(cArray<char16_t>& buffer, const char16_t* text)
{
    const int capacity = buffer.GetSize();
    char16_t* out = buffer.GetData();
    int i = 0;
    // One slot is kept back for the terminator: capacity 4 takes "abcdef" as "abc" plus a zero. A
    // null text copies nothing, and a capacity of 0 leaves both loops idle.
    for (; text && i < capacity - 1 && text[i]; ++i)
        out[i] = text[i];
    for (; i < capacity; ++i)
        out[i] = 0;
}

// Whether buffer holds text in its first capacity - 1 characters.
bool SameText(const cArray<char16_t>& buffer, const char16_t* text)
{
    const char16_t* held = buffer.GetData();
    // The last slot is left out because it holds the terminator. With capacity 4, a held "abc"
    // matches "abcdef", since copying that text would be cut to the same three characters.
    for (int i = 0; i < buffer.GetSize() - 1; ++i)
    {
        // This test comes before the terminator test so that text is never read past its own end:
        // a text that ends first differs here from the character held.
        if (held[i] != text[i])
            return false;
        if (held[i] == 0)
            return true;
    }
    return true;
}

// Scale i of the style's list; 1 when the list has none there.
float StyleScale(const eFontStyle& style, int i)
{
    return i < style.m_scales.GetSize() ? style.m_scales[i] : 1.0f;
}

// The print flags of a record (without the measuring bit).
uint32_t PrintFlags(const gcUITextBoxInstance::gcDrawState& s, const gcUITextBox& node, const eFontStyle& style)
{
    uint32_t flags = 0;
    if (node.m_fitMode == gcUITextBox::kFitWrap)
        flags |= eFontDraw::kWrap;
    // Tags and password come from the record, so SetTextBoxFlag can change them for one instance,
    // while the fit mode is read from the node and is shared by its instances.
    if (s.m_flags & gcUITextBoxInstance::kFlagHasTags)
        flags |= eFontDraw::kHasTags;
    if (style.m_nStyleFlags & eFontStyle::kFlagDropShadow)
        flags |= eFontDraw::kDropShadow;
    if (node.m_fitMode == gcUITextBox::kFitTruncate)
        flags |= eFontDraw::kTruncate;
    if (s.m_flags & gcUITextBoxInstance::kFlagPassword)
        flags |= eFontDraw::kPassword;
    return flags;
}

// What measuring and drawing hand the printer alike.
void FillDraw(eFontDraw& draw, const gcUITextBoxInstance::gcDrawState& s, const gcUITextBox& node,
              const eFontStyle& style)
{
    draw.flags = PrintFlags(s, node, style);
    // The description points into the record for its parameters, and for its text when there is a
    // literal buffer, so the record must stay alive and unchanged until the print is done.
    draw.text = gcUITextBoxInstance::GetTextHelper(s.m_textEntry, s.m_text);
    draw.anchor = static_cast<eSprite::eOrigin>(node.m_textOrigin);
    draw.wrapWidth = s.m_maxSize.x;
    draw.numbers = &s.m_numberParams;
    draw.strings = &s.m_stringParams;
    draw.sprites = &s.m_spriteParams;
    // Index -1 with an empty sprite handle means no caret here; a derived kind can fill these in
    // from OnFontDraw or OnFontDrawDraw.
    draw.caretIndex = -1;
    draw.caretSprite = cHandleT<eSprite>();
    draw.shadowOffset = style.m_fShadowOffset;
}

// The box of a record: the measured block, never smaller than the local size.
mVec2 BoxSize(const gcUITextBoxInstance::gcDrawState& s)
{
    // Each axis is chosen on its own: a local size of 120 by 20 around a block of 90 by 30 gives a
    // box of 120 by 30.
    return mVec2(s.m_localSize.x > s.m_textInfo.width ? s.m_localSize.x : s.m_textInfo.width,
                 s.m_localSize.y > s.m_textInfo.height ? s.m_localSize.y : s.m_textInfo.height);
}

// Save stream: every value compact.
void WriteBuffer(cOutStream& out, const cArray<char16_t>& buffer)
{
    // The count written is the capacity, not the text length, and all slots follow, so the
    // restored buffer accepts texts as long as before.
    out.Write(buffer.GetSize(), 32, true);
    for (int i = 0; i < buffer.GetSize(); ++i)
        out.Write(static_cast<unsigned>(buffer[i]), 16, true);
}

// The fewest bits one compact value takes (a flag bit and a short value).
constexpr int64_t kMinCompactBits = 2;

// A stored count: false when the stream ended, or the count lies outside
// 0..max or is more elements than the rest of the stream can hold.
bool ReadCount(cInStream& in, int max, int& count)
{
    in.Read(count, 32, true);
    // The overrun test comes first because a count from an ended stream means nothing; the range
    // test then keeps negative numbers away from the size arithmetic.
    if (in.HasOverrun() || count < 0 || count > max)
        return false;
    // The size is widened before the multiplication so that a large stream cannot overflow an int.
    // With 100 bytes and 200 bits already read, 600 bits are left, and a count above 300 is
    // refused before anything is allocated for it.
    const int64_t left = static_cast<int64_t>(in.size) * 8 - in.bitPos;
    return count * kMinCompactBits <= left;
}

// A count of 0 is valid and gives an empty buffer; for the main text that means the record shows
// its string-table entry. On failure the buffer may be partly filled, so callers must drop it.
bool ReadBuffer(cInStream& in, cArray<char16_t>& buffer)
{
    int count = 0;
    if (!ReadCount(in, gcUITextBoxInstance::kMaxBufferLength, count))
        return false;
    buffer.SetSize(count, 0);
    // The size is checked again after the resize because the loop below writes count elements; an
    // array that did not reach that size fails the read instead.
    if (buffer.GetSize() != count)
        return false;
    bool terminated = false;
    for (int i = 0; i < count; ++i)
    {
        unsigned c = 0;
        in.Read(c, 16, true);
        buffer[i] = static_cast<char16_t>(c);
        // Reading goes on after the first zero, because the writer stored the full capacity and
        // the next field starts only after the last slot.
        terminated |= c == 0;
    }
    // Text is read up to its terminator: a buffer that holds none (only a
    // damaged stream writes one) ends at its last slot, never past it.
    if (count > 0 && !terminated)
        buffer[count - 1] = 0;
    return !in.HasOverrun();
}

} // namespace

// The type is checked before the cast, so a node of another kind counts as no node; Reset,
// measuring and drawing all rely on the null answer to stop early.
const gcUITextBox* gcUITextBoxInstance::GetTextBox() const
{
    return m_node && m_node->IsA(gcUITextBox::Type()) ? static_cast<const gcUITextBox*>(m_node) : nullptr;
}

void gcUITextBoxInstance::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUITextBoxInstance::Type()))
        return;
    const gcUITextBoxInstance& other = *static_cast<const gcUITextBoxInstance*>(source);
    gcUIWidgetInstance::operator=(other);
    m_updateState = other.m_updateState;
    m_drawState = other.m_drawState;
}

void gcUITextBoxInstance::Reset(cMemPool* pool, bool resetBase)
{
    if (resetBase)
        gcUIWidgetInstance::Reset(pool, true);
    // Without a text box node the text state stays as it was, even when the widget part has just
    // been reset.
    const gcUITextBox* node = GetTextBox();
    if (!node)
        return;
    gcDrawState& s = m_updateState;
    // Only the password bit is set or cleared here; the tag bit keeps its old value until
    // OnTextChanged at the end works it out from the new text.
    s.m_flags = static_cast<uint16_t>(node->IsPassword() ? s.m_flags | kFlagPassword : s.m_flags & ~kFlagPassword);
    s.m_fontStyle = node->m_fontStyle;
    const eFontStyle* style = s.m_fontStyle.Get();
    for (int i = 0; i < eFontStyle::kNumColors; ++i)
        s.m_colors[i] = style ? style->m_colors[i] : eColor(0xFFFFFFFFu);
    s.m_textEntry = node->m_textEntry;
    const int capacities = node->m_stringParamCapacities.GetSize();
    // Both records get the node's buffer sizes and sprites, but the text, style, colours and
    // limits go only into the update record and reach the draw record through OnUpdateState.
    for (gcDrawState* r : {&m_updateState, &m_drawState})
    {
        r->m_text.SetSize(node->m_textCapacity, 0);
        r->m_numberParams.SetSize(node->m_numberParamCount, 0.0f);
        r->m_stringParams.SetSize(capacities);
        for (int i = 0; i < r->m_stringParams.GetSize(); ++i)
        {
            // A capacity below 1 gives a buffer without elements, which SetText refuses to write
            // and GetStringParam reports as empty text.
            const int capacity = node->m_stringParamCapacities[i];
            r->m_stringParams[i].SetSize(capacity > 0 ? capacity : 0, 0);
        }
        r->m_spriteParams = node->m_textSprites;
    }
    if (node->m_textCapacity > 0)
    {
        // The string is found through the entry, so it must be copied before the entry is emptied.
        // From then on the buffer is the only source of the text.
        const gcString* string = s.m_textEntry.GetSubObject(0);
        CopyText(s.m_text, string ? string->Get() : u"");
        s.m_textEntry.Empty();
    }
    s.m_localSize = node->m_localSize;
    s.m_maxSize = node->m_maxSize;
    // This must follow the buffer and entry changes, because the tag test looks at the text the
    // update record shows at this moment.
    OnTextChanged();
}

const char16_t* gcUITextBoxInstance::GetTextHelper(const gcStringTableEntry& entry, const cArray<char16_t>& text)
{
    // The buffer wins by its capacity, not its content: a buffer of 8 zeros shows nothing and does
    // not fall back to the entry.
    if (text.GetSize() > 0)
        return text.GetData();
    if (const gcString* string = entry.GetSubObject(0))
        return string->Get();
    return entry.Get() ? u"???" : u"";
}

const char16_t* gcUITextBoxInstance::GetStringParam(int i) const
{
    const cArray<cArray<char16_t>>& params = m_updateState.m_stringParams;
    if (i < 0 || i >= params.GetSize())
        return nullptr;
    // An existing parameter without storage answers with empty text, so null is kept for an index
    // out of range.
    return params[i].GetSize() > 0 ? params[i].GetData() : u"";
}

bool gcUITextBoxInstance::SetText(const char16_t* text, int index)
{
    cArray<char16_t>* buffer = nullptr;
    // Any negative index selects the main text. An index past the last parameter leaves the
    // pointer null and is refused below together with buffers that have no room.
    if (index < 0)
        buffer = &m_updateState.m_text;
    else if (index < m_updateState.m_stringParams.GetSize())
        buffer = &m_updateState.m_stringParams[index];
    if (!buffer || buffer->GetSize() < 1)
        return false;
    if (!text)
        text = u"";
    // Comparing first keeps a repeated call with the same text from marking the widget for another
    // measurement.
    if (SameText(*buffer, text))
        return false;
    CopyText(*buffer, text);
    OnTextChanged();
    return true;
}

bool gcUITextBoxInstance::SetText(const gcStringTableEntry& entry, int offset, int index)
{
    // The entry is resolved to characters here, so the buffer keeps this text and no link to the
    // entry. A missing string becomes null, which the literal overload treats as empty text.
    if (m_updateState.m_text.GetSize() > 0 || index >= 0)
    {
        const gcString* string = entry.GetSubObject(offset);
        return SetText(string ? string->Get() : nullptr, index);
    }
    // With a nonzero offset, an entry that has no table or a zero sub handle leaves this empty, so
    // the box ends up showing empty text.
    gcStringTableEntry shown;
    if (offset == 0)
        shown = entry;
    else if (const gcStringTable* table = entry.Get(); table && uint32_t{entry.GetSubHandle()} != 0)
        shown = table->GetSubObjectHandle(entry.GetSubHandle(), offset);
    if (shown == m_updateState.m_textEntry)
        return false;
    m_updateState.m_textEntry = shown;
    OnTextChanged();
    return true;
}

bool gcUITextBoxInstance::SetText(const gcStringValue* value, int index)
{
    if (!value)
        return SetText(u"", index);
    gcStringTableEntry entry;
    // An entry is tried first so that a box without a literal buffer can keep the entry itself
    // rather than a copy of its characters.
    if (value->Get(&entry))
        return SetText(entry, 0, index);
    char16_t text[gcStringValue::kBufferLength];
    // Zeroing the first slot before the call and the last one after it keeps the text terminated
    // whether the call writes nothing or fills the buffer.
    text[0] = 0;
    value->Get(text, gcStringValue::kBufferLength);
    text[gcStringValue::kBufferLength - 1] = 0;
    return SetText(text, index);
}

bool gcUITextBoxInstance::SetTextColor(eFontStyle::eFontColor slot, eColor color)
{
    // The slot comes from scripts: only the five colours are ever written.
    if (slot < 0 || slot >= eFontStyle::kNumColors || m_updateState.m_colors[slot] == color)
        return false;
    m_updateState.m_colors[slot] = color;
    // A colour does not affect the measured block, so only the state is marked and not the size.
    SetDirtyState();
    return true;
}

bool gcUITextBoxInstance::SetFontStyle(cHandleT<eFontStyle> style)
{
    if (style == m_updateState.m_fontStyle)
        return false;
    m_updateState.m_fontStyle = style;
    // The style's colours replace those set by SetTextColor, so own colours have to be set after
    // the style. A handle that does not resolve leaves the colours alone but is still stored.
    if (const eFontStyle* s = style.Get())
        for (int i = 0; i < eFontStyle::kNumColors; ++i)
            m_updateState.m_colors[i] = s->m_colors[i];
    SetDirtySize();
    return true;
}

bool gcUITextBoxInstance::SetTextParam(int index, float value)
{
    cArray<float>& params = m_updateState.m_numberParams;
    if (index < 0 || index >= params.GetSize() || params[index] == value)
        return false;
    params[index] = value;
    // Parameters feed the tags in the text and can change its width, so a new value needs a new
    // measurement.
    SetDirtySize();
    return true;
}

bool gcUITextBoxInstance::SetTextSprite(int index, cHandleT<eSprite> sprite)
{
    cArray<cHandleT<eSprite>>& params = m_updateState.m_spriteParams;
    if (index < 0 || index >= params.GetSize() || params[index] == sprite)
        return false;
    params[index] = sprite;
    SetDirtySize();
    return true;
}

bool gcUITextBoxInstance::SetTextBoxFlag(int bits, bool on)
{
    // Bits above the low 16 are dropped. The tag bit can be changed here too, but the next
    // OnTextChanged sets it again from the text.
    const uint16_t mask = static_cast<uint16_t>(bits);
    const uint16_t flags = static_cast<uint16_t>(on ? m_updateState.m_flags | mask : m_updateState.m_flags & ~mask);
    if (flags == m_updateState.m_flags)
        return false;
    m_updateState.m_flags = flags;
    SetDirtySize();
    return true;
}

bool gcUITextBoxInstance::SetLocalSize(const mVec2& size)
{
    if (size == m_updateState.m_localSize)
        return false;
    m_updateState.m_localSize = size;
    SetDirtySize();
    return true;
}

bool gcUITextBoxInstance::SetMaxSize(const mVec2& size)
{
    if (size == m_updateState.m_maxSize)
        return false;
    m_updateState.m_maxSize = size;
    SetDirtySize();
    return true;
}

void gcUITextBoxInstance::OnTextChanged()
{
    // The answer is kept as a flag so that measuring and drawing need not search the text for tags
    // again.
    const bool tags = eFont::HasTags(GetText());
    m_updateState.m_flags = static_cast<uint16_t>(tags ? m_updateState.m_flags | kFlagHasTags
                                                       : m_updateState.m_flags & ~kFlagHasTags);
    SetDirtyXformSize();
}

void gcUITextBoxInstance::UpdateTextSize()
{
    gcDrawState& s = m_updateState;
    // The old measurement is cleared before the early return, so a box without a usable style or
    // node falls back to its local size. The font index is left as it was in that case.
    s.m_textInfo = eFontTextInfo();
    s.m_textScale = mVec2(1.0f, 1.0f);
    const eFontStyle* style = s.m_fontStyle.Get();
    const gcUITextBox* node = GetTextBox();
    if (!style || style->m_fonts.GetSize() == 0 || !node)
        return;
    const bool uniform = (node->m_textBoxFlags & gcUITextBox::kFlagUniformScale) != 0;
    eFontDraw draw;
    FillDraw(draw, s, *node, *style);
    draw.flags |= eFontDraw::kMeasureOnly;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Each font that resolves overwrites the result of the one before, so when none fits, the last
    // one measured stays chosen and the shrinking below starts from it.
    for (int i = 0; i < style->m_fonts.GetSize(); ++i)
    {
        const eFont* font = style->m_fonts[i].Get();
        if (!font)
            continue;
        scaleX = StyleScale(*style, i);
        // Without uniform scaling, y keeps the first scale in the list while x follows the font.
        // With scales 1.0 and 0.8, the second font is measured at 0.8 by 1.0, or at 0.8 by 0.8
        // when uniform.
        scaleY = uniform ? scaleX : StyleScale(*style, 0);
        draw.scale = mVec2(scaleX, scaleY);
        // The block is cleared for each font so that no measurement starts from the previous one's
        // result.
        draw.info = eFontTextInfo();
        OnFontDraw(&draw);
        {
            eFont::ePrinter printer;
            printer.Print(nullptr, nullptr, font, &draw);
        }
        s.m_textInfo = draw.info;
        s.m_textScale = mVec2(scaleX, scaleY);
        s.m_fontIndex = static_cast<uint8_t>(i);
        const mVec2& limit = s.m_maxSize;
        // A limit of 0 passes its axis without a test, so with both limits at 0 the first font
        // that resolves is taken.
        if ((limit.x == 0.0f || s.m_textInfo.width <= limit.x) && (limit.y == 0.0f || s.m_textInfo.height <= limit.y))
            break;
    }
    scaleX = s.m_textScale.x;
    scaleY = s.m_textScale.y;
    float& width = s.m_textInfo.width;
    float& height = s.m_textInfo.height;
    // Shrinking rescales the measured block without printing again. A block of 200 by 40 at scale
    // 1 under limits of 100 by 30 becomes 100 by 30, with scales 0.5 and 0.75.
    if (node->m_fitMode == gcUITextBox::kFitShrink)
    {
        const mVec2& limit = s.m_maxSize;
        if (limit.x > 0.0f && limit.x < width)
        {
            const float scaled = scaleX * limit.x / width;
            width = (width / scaleX) * scaled;
            scaleX = scaled;
        }
        if (limit.y > 0.0f && limit.y < height)
        {
            const float scaled = scaleY * limit.y / height;
            height = (height / scaleY) * scaled;
            scaleY = scaled;
        }
    }
    // The smaller scale wins so that both limits still hold. In the example of 0.5 and 0.75, y
    // drops to 0.5 and the height from 30 to 20.
    if (uniform && scaleX != scaleY)
    {
        if (scaleY <= scaleX)
        {
            width = (width / scaleX) * scaleY;
            scaleX = scaleY;
        }
        else
        {
            height = (height / scaleY) * scaleX;
            scaleY = scaleX;
        }
    }
    s.m_textScale = mVec2(scaleX, scaleY);
}

void gcUITextBoxInstance::OnUpdateSize()
{
    // The measurement must run first, because the box is built from the block it stores.
    UpdateTextSize();
    const mVec2 size = BoxSize(m_updateState);
    // The box is centred on the origin and flat in y, with the text's height along z: 100 by 40
    // spans -50 to 50 in x and -20 to 20 in z.
    m_bounds.Extend(mBox(mVec3(-size.x * 0.5f, 0.0f, -size.y * 0.5f), mVec3(size.x * 0.5f, 0.0f, size.y * 0.5f)));
}

void gcUITextBoxInstance::DrawText(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity)
{
    const gcDrawState& s = m_drawState;
    const eFontStyle* style = s.m_fontStyle.Get();
    const gcUITextBox* node = GetTextBox();
    // The index is checked again because the style may have changed since the measurement, and
    // OnRead accepts any 8-bit value.
    if (!style || s.m_fontIndex >= style->m_fonts.GetSize() || !node)
        return;
    const eFont* font = style->m_fonts[s.m_fontIndex].Get();
    if (!font)
        return;
    int slot = eFontStyle::kWhite;
    // The order sets the priority: a disabled widget is drawn in its disabled colour even when
    // focused, and focus goes before the pointer.
    if (!(m_nStateFlags & kFlagEnabled))
        slot = eFontStyle::kGrey;
    else if (m_nStateFlags & kFlagFocused)
        slot = eFontStyle::kCyan;
    else if (m_nStateFlags & kFlagPointerOver)
        slot = eFontStyle::kYellow;
    const mVec2 size = BoxSize(s);
    eFontDraw draw;
    FillDraw(draw, s, *node, *style);
    draw.color = s.m_colors[slot];
    draw.shadowColor = s.m_colors[eFontStyle::kBlack];
    draw.rect = eRect{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    // The stored block and scale are handed over rather than measured again, so drawing depends on
    // the update side having measured before the hand-over.
    draw.info = s.m_textInfo;
    draw.frame = world;
    draw.opacity = opacity;
    draw.scale = s.m_textScale;
    OnFontDrawDraw(&draw);
    eFont::ePrinter printer;
    printer.Print(&dc, &camera, font, &draw);
    ++s_nDrawn;
}

void gcUITextBoxInstance::OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity)
{
    // The text is printed before the base draws the children, so they come after it in drawing
    // order.
    DrawText(dc, camera, world, opacity);
    gcUIWidgetInstance::OnDraw(dc, camera, world, opacity);
}

void gcUITextBoxInstance::OnRefTextures(eDrawContext& dc, bool ref) const
{
    // The sprites come from the draw record, matching what DrawText prints; a sprite just set on
    // the update record is not included until the hand-over.
    const cArray<cHandleT<eSprite>>& sprites = m_drawState.m_spriteParams;
    for (int i = 0; i < sprites.GetSize(); ++i)
        if (eSprite* sprite = sprites[i].Get())
            sprite->RefTextures(dc, ref);
    gcUIWidgetInstance::OnRefTextures(dc, ref);
}

void gcUITextBoxInstance::OnUpdateState()
{
    gcUIWidgetInstance::OnUpdateState();
    // The whole record is copied, measurement included, so the text, font index and scales in the
    // draw record belong together.
    m_drawState = m_updateState;
}

void gcUITextBoxInstance::OnWrite(cOutStream& out) const
{
    const gcDrawState& s = m_updateState;
    // The order, widths and compact flags from here on are the save format, and OnRead repeats
    // them one by one; a change on one side alone shifts every later field.
    out.Write(static_cast<unsigned>(s.m_flags), 16, true);
    out.Write(static_cast<unsigned>(s.m_fontIndex), 8, true);
    s.m_fontStyle.Write(out);
    s.m_textEntry.GetOwnerHandle().Write(out);
    out.Write(static_cast<unsigned>(s.m_textEntry.GetSubHandle()), 32, true);
    WriteBuffer(out, s.m_text);
    out.Write(s.m_numberParams.GetSize(), 32, true);
    for (int i = 0; i < s.m_numberParams.GetSize(); ++i)
        out.Write(s.m_numberParams[i], true);
    out.Write(s.m_stringParams.GetSize(), 32, true);
    for (int i = 0; i < s.m_stringParams.GetSize(); ++i)
        WriteBuffer(out, s.m_stringParams[i]);
    out.Write(s.m_spriteParams.GetSize(), 32, true);
    for (int i = 0; i < s.m_spriteParams.GetSize(); ++i)
        s.m_spriteParams[i].Write(out);
    for (const eColor& c : s.m_colors)
        out.Write(c.GetARGB(), 32, true);
    WriteRawSize(out, s.m_localSize);
    WriteRawSize(out, s.m_maxSize);
    // The scale and the measured block are saved too, because OnRead marks nothing and so asks for
    // no new measurement itself.
    WriteRawSize(out, s.m_textScale);
    WriteRawSize(out, mVec2(s.m_textInfo.width, s.m_textInfo.height));
    out.Write(static_cast<int>(s.m_textInfo.lineCount), 32, true);
    // No count is stored for these, so writer and reader must agree on the number of pages.
    for (uint16_t count : s.m_textInfo.pageGlyphCounts)
        out.Write(static_cast<unsigned>(count), 16, true);
}

bool gcUITextBoxInstance::OnRead(cInStream& in)
{
    // Everything is read into this local record, so each early return below simply drops it and
    // leaves the widget untouched.
    gcDrawState r;
    unsigned flags = 0;
    unsigned fontIndex = 0;
    unsigned sub = 0;
    in.Read(flags, 16, true);
    in.Read(fontIndex, 8, true);
    r.m_flags = static_cast<uint16_t>(flags);
    r.m_fontIndex = static_cast<uint8_t>(fontIndex);
    r.m_fontStyle.Read(in);
    r.m_textEntry.GetOwnerHandle().Read(in);
    in.Read(sub, 32, true);
    r.m_textEntry.SetSubHandle(cSubHandleT<gcString>(sub));
    if (!ReadBuffer(in, r.m_text))
        return false;
    int count = 0;
    // Each count is checked against its limit and the rest of the stream before the array is
    // sized, so a damaged count cannot cause a huge allocation.
    if (!ReadCount(in, kMaxNumberParams, count))
        return false;
    r.m_numberParams.SetSize(count, 0.0f);
    if (r.m_numberParams.GetSize() != count)
        return false;
    for (int i = 0; i < count; ++i)
        in.Read(r.m_numberParams[i], true);
    if (!ReadCount(in, kMaxStringParams, count))
        return false;
    r.m_stringParams.SetSize(count);
    if (r.m_stringParams.GetSize() != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (!ReadBuffer(in, r.m_stringParams[i]))
            return false;
    if (!ReadCount(in, kMaxSpriteParams, count))
        return false;
    r.m_spriteParams.SetSize(count);
    if (r.m_spriteParams.GetSize() != count)
        return false;
    for (int i = 0; i < count; ++i)
        r.m_spriteParams[i].Read(in);
    for (eColor& c : r.m_colors)
    {
        unsigned argb = 0;
        in.Read(argb, 32, true);
        c = eColor(argb);
    }
    ReadRawSize(in, r.m_localSize);
    ReadRawSize(in, r.m_maxSize);
    ReadRawSize(in, r.m_textScale);
    mVec2 textSize;
    ReadRawSize(in, textSize);
    r.m_textInfo.width = textSize.x;
    r.m_textInfo.height = textSize.y;
    int lines = 0;
    in.Read(lines, 32, true);
    r.m_textInfo.lineCount = lines;
    for (uint16_t& pageCount : r.m_textInfo.pageGlyphCounts)
    {
        unsigned value = 0;
        in.Read(value, 16, true);
        pageCount = static_cast<uint16_t>(value);
    }
    // The fixed-size fields are not checked one by one; this single test catches a stream that
    // ended in any of them before the record is accepted.
    if (in.HasOverrun())
        return false;
    // Only the update record is replaced; the draw record keeps its old text until the next
    // OnUpdateState.
    m_updateState = r;
    return true;
}
