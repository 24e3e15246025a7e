/*
 * Edits a fixed buffer of 16-bit characters in place and keeps a blinking cursor for it. While
 * focused, OnUpdateFocused takes input through HandleCursor, which calls the insert, delete and
 * cursor operations, and then runs the blink. Edits and input move the cursor through MoveCursor,
 * which restarts the shown phase and marks the state; OnUpdateState later copies flags, sprite and
 * position for OnFontDrawDraw. InsertString and DeleteString change the buffer first and move the
 * cursor afterwards, so that the new length bounds it.
 */
#include "game/ui/gcUIEditBoxInstance.h"

#include "core/cStr.h"
#include "engine/input/eInputKeyboard.h"
#include "engine/sprite/eSprite.h"
#include "game/ref/gcStringTable.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIEditBox.h"

#include <algorithm>
#include <cstdint>

C_REFLECTED_TYPE(gcUIEditBoxInstance, "UI Editbox Instance", 0x7F6A2594, &gcUIEditBoxInstance::New, nullptr,
                 nullptr, 0)

namespace
{
// The 64-bit parameter lets callers add an int to the cursor without overflow before the result is
// limited. high must not be negative, or std::clamp has no valid range.
int Clamp(int64_t value, int high)
{
    return static_cast<int>(std::clamp<int64_t>(value, 0, high));
}
} // namespace

const gcUIEditBox* gcUIEditBoxInstance::GetEditBox() const
{
    return m_node && m_node->IsA(gcUIEditBox::Type()) ? static_cast<const gcUIEditBox*>(m_node) : nullptr;
}

// The size test comes before the element is read, so a buffer without a terminator counts as full
// and an empty one gives 0.
int gcUIEditBoxInstance::GetTextLength() const
{
    const cArray<char16_t>& text = m_updateState.m_text;
    int length = 0;
    while (length < text.GetSize() && text[length] != 0)
        ++length;
    return length;
}

void gcUIEditBoxInstance::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUIEditBoxInstance::Type()))
        return;
    gcUITextBoxInstance::AssignCopy(source);
    const gcUIEditBoxInstance& other = *static_cast<const gcUIEditBoxInstance*>(source);
    m_editFlags = other.m_editFlags;
    m_cursorSprite = other.m_cursorSprite;
    m_cursorPos = other.m_cursorPos;
    m_blinkTimer = other.m_blinkTimer;
    m_drawEditFlags = other.m_drawEditFlags;
    m_drawCursorSprite = other.m_drawCursorSprite;
    m_drawCursorPos = other.m_drawCursorPos;
}

void gcUIEditBoxInstance::Reset(cMemPool* pool, bool resetBase)
{
    if (resetBase)
        gcUITextBoxInstance::Reset(pool, true);
    if (!m_node)
        return;
    // Null when the node is of another class; the cursor then gets an empty sprite handle.
    // Position 0 is valid for any text, so the length need not be known here.
    const gcUIEditBox* node = GetEditBox();
    m_editFlags = kEditFlagShown;
    m_cursorSprite = node ? node->m_cursorSprite : cHandleT<eSprite>();
    m_cursorPos = 0;
    SetDirtyState();
}

void gcUIEditBoxInstance::ShowCursor()
{
    // Only a change of phase alters what is drawn; restarting the timer alone needs no state copy.
    // The restart keeps the cursor visible through steady typing.
    if (!(m_editFlags & kEditFlagShown))
        SetDirtyState();
    m_editFlags |= kEditFlagShown;
    const gcUIEditBox* node = GetEditBox();
    m_blinkTimer = node ? node->m_blinkTime : cTimeValue(kDefaultBlinkTime);
}

void gcUIEditBoxInstance::MoveCursor(int position)
{
    if (position == m_cursorPos)
        return;
    m_cursorPos = position;
    ShowCursor();
    // ShowCursor marks the state only if the cursor was hidden, so a move of a visible cursor has
    // to mark it here.
    SetDirtyState();
}

void gcUIEditBoxInstance::AppendString(const char16_t* text)
{
    if (!text || !HasLiteralText())
        return;
    // Passes the length, not -1, so the text goes to the end wherever the cursor is. A cursor
    // already at the end moves along with it; one further left stays.
    InsertString(text, GetTextLength());
}

void gcUIEditBoxInstance::InsertString(const char16_t* text, int position)
{
    const int capacity = GetCapacity();
    if (!text || capacity == 0 || text[0] == 0)
        return;
    const int length = GetTextLength();
    const int64_t n = cStrLength(text);
    // The extra 1 is the terminator: a capacity of 16 takes 15 characters. Passing this test also
    // proves that buffer[length] exists and holds the terminator, which the copies below rely on.
    if (length + n + 1 > capacity)
        return; // refused whole, never cut
    if (position < 0)
        position = m_cursorPos;
    char16_t* buffer = m_updateState.m_text.GetData();
    const int count = static_cast<int>(n);
    if (position < length)
    {
        // The tail moves first, from its last element down because the ranges overlap, and takes
        // the terminator along. Inserting "XY" at 1 in "abcd" moves elements 1 to 4 up to 3 to 6,
        // then fills 1 and 2, giving "aXYbcd".
        std::copy_backward(buffer + position, buffer + length + 1, buffer + length + 1 + count);
        std::copy(text, text + count, buffer + position);
    }
    else
    {
        std::copy(text, text + count, buffer + length);
        buffer[length + count] = 0;
    }
    if (position <= m_cursorPos)
        MoveCursor(Clamp(int64_t{m_cursorPos} + count, length + count));
    ShowCursor();
    // The base version is named on purpose: this class's own OnTextChanged would send the cursor
    // to the end after every edit.
    gcUITextBoxInstance::OnTextChanged();
}

void gcUIEditBoxInstance::DeleteString(int count, int position)
{
    if (count < 1 || GetCapacity() == 0)
        return;
    const int length = GetTextLength();
    // A cursor is only ever used inside the text, whatever it holds.
    if (position < 0)
        position = Clamp(m_cursorPos, length);
    else if (position >= length)
        return;
    // Limits the count to what follows position: with length 5, position 3 and count 10, n is 2.
    // With the cursor at the end, n is 0.
    const int n = std::min(count, length - position);
    // With n at 0 the terminator write would land on buffer[length], which lies outside a
    // completely filled buffer.
    if (n > 0)
    {
        char16_t* buffer = m_updateState.m_text.GetData();
        std::copy(buffer + position + n, buffer + length, buffer + position);
        buffer[length - n] = 0;
    }
    if (position < m_cursorPos)
        MoveCursor(Clamp(int64_t{m_cursorPos} - n, length - n));
    ShowCursor();
    gcUITextBoxInstance::OnTextChanged();
}

void gcUIEditBoxInstance::Backspace()
{
    if (m_cursorPos <= 0)
        return;
    // The explicit position lies before the cursor, so DeleteString also steps the cursor back by
    // one.
    DeleteString(1, m_cursorPos - 1);
}

void gcUIEditBoxInstance::SetCursorPos(int position)
{
    MoveCursor(Clamp(position, GetTextLength()));
}

void gcUIEditBoxInstance::DeltaCursorPos(int delta)
{
    MoveCursor(Clamp(int64_t{m_cursorPos} + delta, GetTextLength()));
}

bool gcUIEditBoxInstance::IsCharacterAllowed(char16_t c) const
{
    // Refuses control codes and the 0 that stands for no typed character, before the allowed list
    // is consulted; 0x20, the space, goes on to the list.
    if (static_cast<unsigned>(c) < 0x20u)
        return false;
    const gcUIEditBox* node = GetEditBox();
    if (!node || !node->m_allowedChars.Get())
        return true;
    const gcString* entry = node->m_allowedChars.GetSubObject(0);
    if (!entry)
        return true;
    return cStrChr(entry->Get(), c) != nullptr;
}

void gcUIEditBoxInstance::HandleCursor()
{
    // Navigation and the keyboard are handled one after the other, so both can act in the same
    // frame. Within the keyboard chain the first matching key wins, and a typed character counts
    // only if none of those keys matched.
    if (gcUIDialogInstance* dialog = GetDialog())
    {
        switch (dialog->CheckNavigation())
        {
        case 0:
            DeltaCursorPos(-1);
            break;
        case 1:
            DeltaCursorPos(1);
            break;
        case 2:
            dialog->FocusNextWidget(2, nullptr);
            break;
        case 3:
            dialog->FocusNextWidget(3, nullptr);
            break;
        default:
            break;
        }
    }
    if (!eInputKeyboard::IsPresent())
        return;
    using K = eInputKeyboard;
    if (K::IsKeyRepeated(K::kBackspace))
        Backspace();
    else if (K::IsKeyRepeated(K::kDelete))
        DeleteString(1, -1);
    else if (K::GetKeyState(K::kLeft)->repeated)
        DeltaCursorPos(-1);
    else if (K::GetKeyState(K::kRight)->repeated)
        DeltaCursorPos(1);
    else if (K::IsKeyRepeated(K::kHome))
        SetCursorPos(0);
    else if (K::IsKeyRepeated(K::kEnd))
        SetCursorPos(GetCapacity());
    else
    {
        // The cast keeps codes from 0x80 up positive: 0xE9 becomes 0x00E9, where a negative char
        // would widen to 0xFFE9.
        const char16_t typed = static_cast<unsigned char>(K::GetLastASCIIChar());
        if (IsCharacterAllowed(typed))
        {
            const char16_t text[2] = {typed, 0};
            InsertString(text, -1);
        }
    }
}

void gcUIEditBoxInstance::OnUpdateFocused(cTimeValue step, const gcEventStackData& stackData)
{
    gcUITextBoxInstance::OnUpdateFocused(step, stackData);
    HandleCursor();
    const gcUIEditBox* node = GetEditBox();
    if (!node)
        return;
    // With a blink time of 300 and steps of 100, the timer runs 200, 100, 0, the phase flips and
    // the timer is refilled below. A blink time of 0 or less never enters this branch once loaded,
    // so the phase stays as it is.
    if (static_cast<int>(m_blinkTimer) > 0)
    {
        m_blinkTimer -= step;
        if (static_cast<int>(m_blinkTimer) <= 0)
        {
            m_editFlags ^= kEditFlagShown;
            SetDirtyState();
        }
    }
    if (static_cast<int>(m_blinkTimer) <= 0)
        m_blinkTimer = node->m_blinkTime;
}

void gcUIEditBoxInstance::OnFocus(bool focus)
{
    gcUITextBoxInstance::OnFocus(focus);
    // The flag is tested after the base call, so focus is captured only if the widget really holds
    // it by then.
    if (focus && (m_nFlags & kFlagFocused))
        m_nFlags |= kFlagCapturesFocus;
    else if (!focus)
        m_nFlags &= ~kFlagCapturesFocus;
    ShowCursor();
}

void gcUIEditBoxInstance::OnTextChanged()
{
    gcUITextBoxInstance::OnTextChanged();
    const int length = GetTextLength();
    // Moves the cursor for text set by others; the edits here bypass this override. Without
    // literal text the cursor goes to 0.
    MoveCursor(HasLiteralText() ? Clamp(cStrLength(GetText()), length) : 0);
}

void gcUIEditBoxInstance::OnUpdateState()
{
    gcUITextBoxInstance::OnUpdateState();
    m_drawEditFlags = m_editFlags;
    m_drawCursorSprite = m_cursorSprite;
    m_drawCursorPos = m_cursorPos;
}

bool gcUIEditBoxInstance::OnRead(cInStream& stream)
{
    if (!gcUITextBoxInstance::OnRead(stream))
        return false;
    // The stream carries no cursor: keep it within the text it brought.
    const int clamped = Clamp(m_cursorPos, GetTextLength());
    if (clamped != m_cursorPos)
    {
        // Stored directly instead of through MoveCursor, so the read leaves the blink phase and
        // timer alone.
        m_cursorPos = clamped;
        SetDirtyState();
    }
    return true;
}

void gcUIEditBoxInstance::OnFontDraw(eFontDraw* draw) const
{
    if ((m_editFlags & kEditFlagShown) && (m_nFlags & kFlagFocused))
    {
        draw->caretIndex = m_cursorPos;
        draw->caretSprite = m_cursorSprite;
    }
}

void gcUIEditBoxInstance::OnFontDrawDraw(eFontDraw* draw) const
{
    // Reads the draw copies and m_nStateFlags, where OnFontDraw uses the live values, so that the
    // caret matches the state last handed over.
    if ((m_drawEditFlags & kEditFlagShown) && (m_nStateFlags & kFlagFocused))
    {
        draw->caretIndex = m_drawCursorPos;
        draw->caretSprite = m_drawCursorSprite;
    }
}
