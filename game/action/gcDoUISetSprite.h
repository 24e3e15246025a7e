#pragma once
// Sets the sprite of any widget (its virtual SetSprite) to the sprite the
// reference resolves to, or clears it when the reference resolves to
// nothing. Answers 1.0, 0.0 when no widget is found.
//
// Stored form: class-block versions 1 (the old form of the widget
// reference, see gcUIWidgetField.h, then one u32 that is passed over) and
// 2.
#include "game/ref/gcDesiredSprite.h"
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoUISetSprite : public gcAction
{
    C_REFLECTED_CLASS(gcDoUISetSprite, gcAction)
    GC_NODE_FRAME(gcDoUISetSprite)
public:
    explicit gcDoUISetSprite(cBase* owner = nullptr) : gcAction(owner), m_widget(this), m_sprite(this) {}

    float Evaluate() const override;

    gcDesiredUIWidget& GetWidget() { return m_widget; }
    gcDesiredSprite& GetSprite() { return m_sprite; }

private:
    static bool SkipWord(void*, cReadBlock& block, cMemPool*);
    static void CopyNothing(void*, const void*) {}
    static void* NodeItself(cBase& node) { return &node; }
    static constexpr gcNodeMemberOps kSkippedWordOps = {&SkipWord, &CopyNothing, nullptr};

    gcDesiredUIWidget m_widget;
    gcDesiredSprite m_sprite;
};
