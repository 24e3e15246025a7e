#pragma once
// Gives a text box a font style; a different style that is loaded brings
// its five font colours with it (gcUITextBoxInstance::SetFontStyle).
// Answers 0.0 whether or not a text box was found.
//
// Stored form: class-block versions 1 (the old form of the widget
// reference, see gcUIWidgetField.h) and 2. Version 2 stores the style's
// handle. Version 1 stores a handle to an older object that stands for the
// style: the style is the font style of the same GUID, looked up through
// the factory of the pool the action is read into (and its parents); the
// null handle when either is missing. The stored handle is read into one
// word taken from that pool and freed again before the read goes on.
#include "core/cHandle.h"
#include "engine/font/eFontStyle.h"
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoUISetFont : public gcAction
{
    C_REFLECTED_CLASS(gcDoUISetFont, gcAction)
    GC_NODE_FRAME(gcDoUISetFont)
public:
    explicit gcDoUISetFont(cBase* owner = nullptr) : gcAction(owner), m_widget(this) {}

    float Evaluate() const override;

    gcDesiredUIWidget& GetWidget() { return m_widget; }
    void SetFontStyle(cHandleT<eFontStyle> style) { m_fontStyle = style; }
    cHandleT<eFontStyle> GetFontStyle() const { return m_fontStyle; }

    // The version-1 form of the style into style (pool: the one the action
    // is read into); false when the data ended or broke.
    static bool ReadOldFontStyle(void* style, cReadBlock& block, cMemPool* pool);

private:
    static void CopiedWithTheStyle(void*, const void*) {}
    static constexpr gcNodeMemberOps kOldFontStyleOps = {&ReadOldFontStyle, &CopiedWithTheStyle, nullptr};

    gcDesiredUIWidget m_widget;
    cHandleT<eFontStyle> m_fontStyle;
};
