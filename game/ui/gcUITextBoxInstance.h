#pragma once
// The text box's widget instance. Its text state lives twice: the update
// record, which the setters, Reset, the measurement and the save stream
// change on the main thread, and the draw record, which only drawing reads
// and which OnUpdateState refreshes from the update record at the frame's
// hand-over.
//
// The text shown is the literal-text buffer while the record has one (at
// least one element, even when it holds the empty text), else the text of
// the string-table entry: "???" for an entry its loaded table lacks, the
// empty text without a table. Number, string and sprite parameters feed the
// font's tags; five colour slots colour the text by the widget's state.
//
// Measuring tries the style's fonts in order until one fits the maximum
// size, then shrinks the glyphs (fit mode 0); the box is the measured block,
// never smaller than the local size. The edit box and the marquee build on
// this class.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "engine/font/eFontDraw.h"
#include "engine/font/eFontStyle.h"
#include "engine/platform/wii/eColor.h"
#include "game/ref/gcString.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "math/mVec2.h"

#include <cstdint>

class eSprite;
class gcStringValue;
class gcUITextBox;

class gcUITextBoxInstance : public gcUIWidgetInstance
{
    C_REFLECTED_CLASS(gcUITextBoxInstance, gcUIWidgetInstance)
public:
    // gcDrawState::m_flags.
    static constexpr uint16_t kFlagPassword = 0x1; // from the node
    static constexpr uint16_t kFlagHasTags = 0x2;  // the shown text holds a tag
    // Save-stream limits: buffers hold at most a 16-bit capacity, the node
    // gives at most 255 number parameters.
    static constexpr int kMaxBufferLength = 0xFFFF;
    static constexpr int kMaxNumberParams = 0xFF;
    static constexpr int kMaxSpriteParams = 0xFFFF;
    static constexpr int kMaxStringParams = 0xFFFF;
    // The text boxes whose text went to the font printer since the count
    // was last cleared (drawing adds; the program's frame count reads and
    // clears it between frames, while nothing draws).
    static uint32_t s_nDrawn;

    // One complete record of the text state.
    struct gcDrawState
    {
        uint16_t m_flags = 0;
        uint8_t m_fontIndex = 0; // the font the last measurement chose
        cHandleT<eFontStyle> m_fontStyle;
        gcStringTableEntry m_textEntry; // shown while there is no literal buffer
        // The literal-text buffer: its element count is the capacity,
        // terminator included.
        cArray<char16_t> m_text;
        cArray<float> m_numberParams;
        // Each a fixed-capacity, zero-terminated buffer.
        cArray<cArray<char16_t>> m_stringParams;
        cArray<cHandleT<eSprite>> m_spriteParams;
        // By eFontStyle::eFontColor: normal, disabled, pointer over,
        // focused, drop shadow.
        eColor m_colors[eFontStyle::kNumColors] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        mVec2 m_localSize{0.0f, 0.0f};
        mVec2 m_maxSize{0.0f, 0.0f};
        mVec2 m_textScale{0.0f, 0.0f}; // glyph scales, set by the measurement
        eFontTextInfo m_textInfo;      // the measured block
    };

    explicit gcUITextBoxInstance(cBase* owner = nullptr) : gcUIWidgetInstance(owner) {}

    // The widget part, then both records. Nothing from another kind.
    void AssignCopy(const cBase* source) override;
    // With resetBase the widget part first. Then, with a node: the password
    // bit, the font style and its colours (white without a style), the
    // entry, the buffers sized from the node in both records (a literal
    // buffer takes the entry's text, cut to its capacity, and the entry is
    // emptied), the sprites, the local and maximum sizes; last OnTextChanged.
    void Reset(cMemPool* pool, bool resetBase) override;

    // The text to show from an entry and a literal buffer (see above).
    static const char16_t* GetTextHelper(const gcStringTableEntry& entry, const cArray<char16_t>& text);
    // The text the update record shows.
    const char16_t* GetText() const { return GetTextHelper(m_updateState.m_textEntry, m_updateState.m_text); }

    // The setters answer true when they changed something. A negative index
    // names the main text, 0 or more that string parameter.
    //
    // From the entry offset places after entry in its table. With a literal
    // buffer, or for a string parameter, the entry's text is set as literal
    // text (none clears the buffer); else the record takes the entry.
    bool SetText(const gcStringTableEntry& entry, int offset, int index);
    // Literal text into the buffer, cut to its capacity - 1 characters; a
    // null text is the empty text. False when the buffer is missing or
    // empty, or already holds the text.
    bool SetText(const char16_t* text, int index);
    // The value's entry when it gives one, else its text (asked into
    // gcStringValue::kBufferLength characters); the empty text without one.
    bool SetText(const gcStringValue* value, int index);
    // One of the five colour slots; false for a slot outside 0-4.
    bool SetTextColor(eFontStyle::eFontColor slot, eColor color);
    // A new style; one that resolves brings its five colours.
    bool SetFontStyle(cHandleT<eFontStyle> style);
    bool SetTextParam(int index, float value);
    bool SetTextSprite(int index, cHandleT<eSprite> sprite);
    // Sets (on) or clears the given bits of the record's flags.
    bool SetTextBoxFlag(int bits, bool on);
    mVec2 GetLocalSize() const override { return m_updateState.m_localSize; }
    bool SetLocalSize(const mVec2& size) override;
    // The size the text is fitted to (0: no limit on that axis); a change
    // marks the size.
    bool SetMaxSize(const mVec2& size);

    // The shown text changed: the tag bit follows it; the transform and the
    // size are marked.
    virtual void OnTextChanged();

    // Measures the update record's text with its style's fonts: the chosen
    // font, the glyph scales and the measured block.
    void UpdateTextSize();
    // Measures, then extends the bounds by the box (never smaller than the
    // local size).
    void OnUpdateSize() override;
    // Prints the draw record's text in the frame, coloured by the draw-side
    // state; nothing when the chosen font no longer resolves.
    void DrawText(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity);
    // The text, then the children as the base draws them.
    void OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity) override;
    // The sprite parameters of the draw record, then the children.
    void OnRefTextures(eDrawContext& dc, bool ref) const override;
    // The widget's draw state, then the draw record from the update record.
    void OnUpdateState() override;
    // The update record on a bit stream.
    void OnWrite(cOutStream& stream) const override;
    // Reads what OnWrite wrote into a scratch record and keeps it only when
    // the whole record reads: false, with nothing changed, for a count
    // outside its limits or one the stream cannot hold, or a stream that
    // ends early. Marks nothing.
    bool OnRead(cInStream& stream) override;

    const gcDrawState& GetUpdateState() const { return m_updateState; }
    const gcDrawState& GetDrawState() const { return m_drawState; }
    bool HasLiteralText() const { return m_updateState.m_text.GetSize() > 0; }
    const gcStringTableEntry& GetEntry() const { return m_updateState.m_textEntry; }
    const cHandleT<eFontStyle>& GetFontStyle() const { return m_updateState.m_fontStyle; }
    // String parameter i of the update record; null outside the count.
    const char16_t* GetStringParam(int i) const;
    // The node as a text box; null without one.
    const gcUITextBox* GetTextBox() const;

protected:
    // Called with the filled description just before each measuring print
    // and before the drawing print; a kind may change it.
    virtual void OnFontDraw(eFontDraw*) const {}
    virtual void OnFontDrawDraw(eFontDraw*) const {}

    gcDrawState m_updateState;
    gcDrawState m_drawState;
};
