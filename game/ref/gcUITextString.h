#pragma once
// A string value on the text of a text box: its main text (any mode but 1)
// or string parameter number index (mode 1). The text box is the widget the
// reference finds, when it is a text box; without one the getters give the
// empty text and the setters do nothing.
//
// The entry getter answers false while the text box holds a literal text,
// or when the value addresses a string parameter: the text box's entry is
// not what the value shows then, so consumers ask for the text instead.
//
// Stored form: a block of version 2 or 3 holding the string-l-value block,
// the widget (version 2: the bare widget selection, the instance selection
// as a new reference has it; version 3: the reference's own form), the mode
// and the index (signed 32 bits each).
#include "game/ref/gcDesiredUIWidget.h"
#include "game/ref/gcStringLValue.h"

class gcUITextBoxInstance;

class gcUITextString : public gcStringLValue
{
    C_REFLECTED_CLASS(gcUITextString, gcStringLValue)
public:
    static constexpr int32_t kModeParam = 1;

    explicit gcUITextString(cBase* owner = nullptr) : gcStringLValue(owner), m_widget(this) {}

    bool Read(cFile& file, cMemPool* pool) override;
    // The widget reference, the mode and the index.
    void AssignCopy(const cBase* source) override;
    // The widget reference's script text, then ".Text" and, in mode 1,
    // "[index]", from the start of out (kNameCapacity characters).
    void GetName(char* out) const override;

    void Get(char16_t* buffer, int length) const override;
    bool Get(gcStringTableEntry* entry) const override;
    void Set(const char16_t* text) const override;
    void Set(const gcStringValue* source) const override;

    gcDesiredUIWidget& GetWidget() { return m_widget; }
    int32_t GetMode() const { return m_mode; }
    int32_t GetIndex() const { return m_index; }
    void SetMode(int32_t mode, int32_t index)
    {
        m_mode = mode;
        m_index = index;
    }

private:
    gcUITextBoxInstance* TextBox() const;
    // What the value addresses in box: the parameter (empty when absent),
    // the literal text, or the entry's text (empty without a table, "???"
    // when the table lacks the string).
    const char16_t* Text(const gcUITextBoxInstance& box) const;
    // The parameter number the setters pass: index in mode 1, else -1.
    int Target() const { return m_mode == kModeParam ? m_index : -1; }

    gcDesiredUIWidget m_widget;
    int32_t m_mode = 0;
    int32_t m_index = 0;
};
