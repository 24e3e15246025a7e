#pragma once
// Sets one of a text box's five font colours (slots 0-4, by
// eFontStyle::eFontColor). A slot outside them sets nothing: the text box
// holds exactly five colours. Answers 1.0 for a text box found, else 0.0.
//
// Stored form: class-block versions 1 (the old form of the widget
// reference, see gcUIWidgetField.h) and 2; the slot and the colour
// (0xAARRGGBB) as u32.
#include "engine/font/eFontStyle.h"
#include "engine/platform/wii/eColor.h"
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoUISetTextColor : public gcAction
{
    C_REFLECTED_CLASS(gcDoUISetTextColor, gcAction)
    GC_NODE_FRAME(gcDoUISetTextColor)
public:
    explicit gcDoUISetTextColor(cBase* owner = nullptr) : gcAction(owner), m_widget(this) {}

    float Evaluate() const override;

    gcDesiredUIWidget& GetWidget() { return m_widget; }
    void SetColorSlot(int32_t slot) { m_nColorSlot = slot; }
    eFontStyle::eFontColor GetColorSlot() const { return static_cast<eFontStyle::eFontColor>(m_nColorSlot); }
    void SetColor(eColor color) { m_nColor = color.GetARGB(); }
    eColor GetColor() const { return eColor(m_nColor); }

private:
    gcDesiredUIWidget m_widget;
    int32_t m_nColorSlot = eFontStyle::kWhite;
    uint32_t m_nColor = 0xFFFFFFFFu;
};
