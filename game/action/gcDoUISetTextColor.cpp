/*
 * Recolours one font colour of a text box from a slot and a colour stored in the node, with no
 * operands to evaluate. The member table lists the widget twice, in the old form for version 1 and
 * the current form from version 2, and both fill the same m_widget.
 */
#include "game/action/gcDoUISetTextColor.h"

#include "game/action/gcUIWidgetField.h"
#include "game/ui/gcUITextBoxInstance.h"

C_REFLECTED_TYPE(gcDoUISetTextColor, "UI Set Text Color", 0x1FA, &gcDoUISetTextColor::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoUISetTextColor::s_members[] = {
    gcUIWidgetField::OldForm<&gcDoUISetTextColor::m_widget>(1, 1),
    gcNodeField<&gcDoUISetTextColor::m_widget>(2),
    gcNodeField<&gcDoUISetTextColor::m_nColorSlot>(),
    gcNodeField<&gcDoUISetTextColor::m_nColor>(),
};
constinit const gcNodeDescription gcDoUISetTextColor::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoUISetTextColor, gcAction)

float gcDoUISetTextColor::Evaluate() const
{
    // Asking Get for the text box type is what allows the static_cast to that type.
    auto* box = static_cast<gcUITextBoxInstance*>(m_widget.Get(gcUITextBoxInstance::Type(), true));
    if (!box)
        return 0.0f;
    // The slot comes from the script's data: only the five colours are
    // ever addressed.
    if (m_nColorSlot >= 0 && m_nColorSlot < eFontStyle::kNumColors)
        box->SetTextColor(GetColorSlot(), GetColor());
    // The answer reports the box, not the colour: slot 5 changes nothing and still gives 1.0.
    return 1.0f;
}
