/*
 * Hands a sprite and a truncated index to a text box, resolving the box first, then the sprite,
 * then the index. When no box is found, neither of the other two references is touched.
 */
#include "game/action/gcDoUISetTextSprite.h"

#include "core/cSaturate.h"
#include "game/action/gcUIWidgetField.h"
#include "game/ui/gcUITextBoxInstance.h"

C_REFLECTED_TYPE(gcDoUISetTextSprite, "UI Set Text Sprite", 0x150, &gcDoUISetTextSprite::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoUISetTextSprite::s_members[] = {
    gcUIWidgetField::OldForm<&gcDoUISetTextSprite::m_widget>(1, 1),
    gcNodeField<&gcDoUISetTextSprite::m_widget>(2),
    gcNodeField<&gcDoUISetTextSprite::m_spriteIndex>(),
    gcNodeField<&gcDoUISetTextSprite::m_sprite>(),
};
constinit const gcNodeDescription gcDoUISetTextSprite::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoUISetTextSprite, gcAction)

float gcDoUISetTextSprite::Evaluate() const
{
    auto* box = static_cast<gcUITextBoxInstance*>(m_widget.Get(gcUITextBoxInstance::Type(), true));
    if (!box)
        return 0.0f;
    // A null result makes an empty handle, which is still passed on because that is how the
    // parameter gets cleared.
    const cHandleT<eSprite> sprite(m_sprite.Get(false));
    // An index of 1.7 addresses parameter 1. No range check is made here, since the text box does
    // its own.
    box->SetTextSprite(cFloatToInt(m_spriteIndex.Evaluate()), sprite);
    return 1.0f;
}
