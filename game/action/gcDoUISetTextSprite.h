#pragma once
// Sets sprite parameter n of a text box (n: the sprite index, truncated) to
// the sprite the reference resolves to, or clears it when the reference
// resolves to nothing. The sprite is resolved before the index is
// evaluated; the text box ignores an n outside its sprite parameters.
// Answers 1.0, 0.0 when no text box is found.
//
// Stored form: class-block versions 1 (the old form of the widget
// reference, see gcUIWidgetField.h) and 2.
#include "game/ref/gcDesiredSprite.h"
#include "game/ref/gcDesiredUIWidget.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoUISetTextSprite : public gcAction
{
    C_REFLECTED_CLASS(gcDoUISetTextSprite, gcAction)
    GC_NODE_FRAME(gcDoUISetTextSprite)
public:
    explicit gcDoUISetTextSprite(cBase* owner = nullptr)
        : gcAction(owner), m_widget(this), m_spriteIndex(this), m_sprite(this)
    {
    }

    float Evaluate() const override;

    gcDesiredUIWidget& GetWidget() { return m_widget; }
    gcDesiredValue& GetSpriteIndex() { return m_spriteIndex; }
    gcDesiredSprite& GetSprite() { return m_sprite; }

private:
    gcDesiredUIWidget m_widget;
    gcDesiredValue m_spriteIndex;
    gcDesiredSprite m_sprite;
};
