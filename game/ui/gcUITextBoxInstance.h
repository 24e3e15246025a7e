#pragma once
// A text box shown by a UI template instance. It shows its literal text
// while it holds one (its literal-text buffer has at least one element),
// else the text of its string-table entry; its markup shows string
// parameters, numbered from 0. So far the texts and their setters; fonts,
// number and sprite parameters, layout and drawing come with the text boxes.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "core/cStr.h"
#include "game/ref/gcString.h"
#include "game/ui/gcUIWidgetInstance.h"

class eFontStyle;
class gcStringValue;

class gcUITextBoxInstance : public gcUIWidgetInstance
{
    C_REFLECTED_CLASS(gcUITextBoxInstance, gcUIWidgetInstance)
public:
    explicit gcUITextBoxInstance(cBase* owner = nullptr) : gcUIWidgetInstance(owner) {}

    // A widget's state is copied with the widget kinds.
    void AssignCopy(const cBase*) override {}

    // Gives the text box a literal-text buffer of capacity characters,
    // terminator included (0: none, so the entry is shown), holding the
    // empty text.
    void SetTextCapacity(int capacity);
    bool HasLiteralText() const { return m_text.GetSize() > 0; }
    const char16_t* GetLiteralText() const { return HasLiteralText() ? m_text.GetData() : u""; }
    const gcStringTableEntry& GetEntry() const { return m_entry; }
    void SetEntry(const gcStringTableEntry& entry) { m_entry = entry; }

    // Makes count empty string parameters.
    void SetNumStringParams(int count);
    int GetNumStringParams() const { return m_params.GetSize(); }
    // String parameter i; null outside 0 to count - 1.
    const char16_t* GetStringParam(int i) const;

    // index < 0: the literal text becomes text, cut to the buffer (nothing
    // without a buffer); index >= 0: string parameter index becomes text,
    // cut to 255 characters, when it exists. True when the text changed.
    bool SetText(const char16_t* text, int index);
    // Asks source for its entry first (the null entry preset): on true the
    // text comes from that entry (the main text of a text box without a
    // literal-text buffer binds to the entry instead); otherwise source's
    // text, asked into a kBufferLength buffer preset to the empty text, is
    // set as above. No source sets the empty text. True when something
    // changed.
    bool SetText(const gcStringValue* source, int index);
    // The entry's form of the above (callers pass 0 for the second
    // argument): with index < 0 a text box without a literal-text buffer
    // binds to the entry, changed only when it differs; otherwise the
    // entry's string is set as text. True when something changed.
    bool SetText(const gcStringTableEntry& entry, int, int index);

    const cHandleT<eFontStyle>& GetFontStyle() const { return m_fontStyle; }
    // Takes a new font style and marks the widget's size. False when the
    // style is the current one. (The style's own settings come with the
    // fonts.)
    bool SetFontStyle(cHandleT<eFontStyle> style);

private:
    cHandleT<eFontStyle> m_fontStyle;
    cArray<char16_t> m_text;
    gcStringTableEntry m_entry;
    cArray<cStrW> m_params;
};
