/*
 * Reads and writes the check state of a check box through a widget reference that both methods
 * resolve anew on each call, so no widget pointer is kept between calls.
 */
#include "game/value/gcValUIChecked.h"

#include "game/action/gcUIWidgetField.h"
#include "game/ui/gcUICheckBoxInstance.h"

C_REFLECTED_TYPE(gcValUIChecked, "UI Checked", 0x90, &gcValUIChecked::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUIChecked::s_members[] = {
    gcUIWidgetField::OldForm<&gcValUIChecked::m_widget>(2, 2),
    gcNodeField<&gcValUIChecked::m_widget>(3),
};
constinit const gcNodeDescription gcValUIChecked::s_frame = gcNodeDescribe(gcNodeVersions(2, 3), s_members);
GC_NODE_FRAME_DEFINE(gcValUIChecked, gcLValue)

float gcValUIChecked::Evaluate() const
{
    // The static_cast relies on the type handed to Get, so the two must be changed together.
    const auto* box = static_cast<const gcUICheckBoxInstance*>(m_widget.Get(gcUICheckBoxInstance::Type(), true));
    return box && box->IsChecked() ? 1.0f : 0.0f;
}

void gcValUIChecked::Set(float value)
{
    // Negative zero compares equal to 0 and unchecks, while 0.5 or -1 checks.
    if (auto* box = static_cast<gcUICheckBoxInstance*>(m_widget.Get(gcUICheckBoxInstance::Type(), true)))
        box->Check(value != 0.0f);
}
