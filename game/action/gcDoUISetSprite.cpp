/*
 * Sets the sprite of a widget found by reference, answering 1.0 when a widget was found and 0.0
 * otherwise. It also reads an older stored form, whose extra word SkipWord consumes.
 */
#include "game/action/gcDoUISetSprite.h"

#include "game/action/gcUIWidgetField.h"
#include "game/ui/gcUIWidgetInstance.h"

#include <cstdint>

C_REFLECTED_TYPE(gcDoUISetSprite, "UI Set Sprite", 0x16F, &gcDoUISetSprite::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoUISetSprite::s_members[] = {
    gcUIWidgetField::OldForm<&gcDoUISetSprite::m_widget>(1, 1),
    gcNodeField<&gcDoUISetSprite::m_widget>(2),
    // Version 1 holds one more word after the widget; it is not used.
    {gcNodeMemberKind::kPlain, 1, 1, false, &gcDoUISetSprite::NodeItself, &gcDoUISetSprite::kSkippedWordOps, nullptr},
    gcNodeField<&gcDoUISetSprite::m_sprite>(),
};
constinit const gcNodeDescription gcDoUISetSprite::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoUISetSprite, gcAction)

bool gcDoUISetSprite::SkipWord(void*, cReadBlock& block, cMemPool*)
{
    // The word has to be read although its value is dropped, or the sprite after it would be read
    // from the wrong position. A failed read is reported to the caller.
    uint32_t unused = 0;
    return block.Read(unused);
}

float gcDoUISetSprite::Evaluate() const
{
    gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    if (!widget)
        return 0.0f;
    // Only the widget is checked, so the answer doesn't depend on the sprite.
    widget->SetSprite(cHandleT<eSprite>(m_sprite.Get(false)));
    return 1.0f;
}
