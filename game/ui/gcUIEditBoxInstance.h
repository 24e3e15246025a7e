#pragma once
// The edit box's instance: the text box's literal text, edited in place at
// a cursor (the number of characters before it). Typing, backspace, delete,
// the left and right arrows, home and end edit it while it has focus;
// scripts call the editing operations directly. The cursor blinks while
// the box has focus and is drawn in the flow of the text; it takes no room.
//
// After every operation 0 <= cursor <= length of the literal text (0 with
// no buffer). Nothing allocates: an insertion that would not fit is refused
// whole. Every change to the cursor state marks the widget's state, which
// brings it to the draw copies.
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "game/ui/gcUITextBoxInstance.h"

#include <cstdint>

class eSprite;
class gcUIEditBox;

class gcUIEditBoxInstance : public gcUITextBoxInstance
{
    C_REFLECTED_CLASS(gcUIEditBoxInstance, gcUITextBoxInstance)
public:
    static constexpr uint32_t kEditFlagShown = 0x1; // the cursor is in its shown phase
    static constexpr int kDefaultBlinkTime = 300;    // without a node

    explicit gcUIEditBoxInstance(cBase* owner = nullptr) : gcUITextBoxInstance(owner) {}

    // The text box part, then the cursor state and its draw copies.
    void AssignCopy(const cBase* source) override;
    // With resetBase the text box part first; then, with a node, the cursor
    // before the first character, shown, with the node's sprite.
    void Reset(cMemPool* pool, bool resetBase) override;

    // Inserts text at the end.
    void AppendString(const char16_t* text);
    // Inserts text at position (negative: the cursor; past the end:
    // appended). Nothing for a null or empty text, no buffer, or a text that
    // would not fit whole.
    void InsertString(const char16_t* text, int position);
    // Removes up to count characters at position (negative: the cursor).
    // Nothing for a count below 1, no buffer, or an explicit position at or
    // past the end of the text.
    void DeleteString(int count, int position);
    // Removes the character before the cursor.
    void Backspace();
    // The position clamped to the text.
    void SetCursorPos(int position);
    void DeltaCursorPos(int delta);
    // Whether typing may insert c: never below 0x20; else every character
    // unless the node names an allowed-characters entry that resolves.
    bool IsCharacterAllowed(char16_t c) const;
    // This frame's navigation and keyboard input, once.
    void HandleCursor();

    // The children's focused update, the input, then the blink.
    void OnUpdateFocused(cTimeValue step, const gcEventStackData& stackData) override;
    // Captures focus while focused; shows the cursor both ways.
    void OnFocus(bool focus) override;
    // A new text from outside puts the cursor at its end.
    void OnTextChanged() override;
    // The text box's state copy, then the cursor's draw copies.
    void OnUpdateState() override;
    // The text box's read; then the cursor is kept within the text read.
    bool OnRead(cInStream& stream) override;

    int GetCursorPos() const { return m_cursorPos; }
    uint32_t GetEditFlags() const { return m_editFlags; }
    bool IsCursorShown() const { return (m_editFlags & kEditFlagShown) != 0; }
    cTimeValue GetBlinkTimer() const { return m_blinkTimer; }
    const cHandleT<eSprite>& GetCursorSprite() const { return m_cursorSprite; }
    int GetDrawCursorPos() const { return m_drawCursorPos; }
    uint32_t GetDrawEditFlags() const { return m_drawEditFlags; }
    // Characters of the literal text (up to its terminator or capacity).
    int GetTextLength() const;
    // Elements of the literal buffer, terminator included.
    int GetCapacity() const { return m_updateState.m_text.GetSize(); }
    // The node as an edit box; null without one.
    const gcUIEditBox* GetEditBox() const;

protected:
    // Sets the record's cursor while focused and in the shown phase.
    void OnFontDraw(eFontDraw* draw) const override;
    void OnFontDrawDraw(eFontDraw* draw) const override;

private:
    // The shown phase, with the blink timer restarted.
    void ShowCursor();
    // Stores a new cursor position (shown, state marked) when it differs.
    void MoveCursor(int position);

    uint32_t m_editFlags = kEditFlagShown;
    cHandleT<eSprite> m_cursorSprite;
    int32_t m_cursorPos = 0;
    cTimeValue m_blinkTimer;
    uint32_t m_drawEditFlags = 0;
    cHandleT<eSprite> m_drawCursorSprite;
    int32_t m_drawCursorPos = 0;
};
