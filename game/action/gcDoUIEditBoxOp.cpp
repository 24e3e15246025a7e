/*
 * Applies one text or cursor edit to the edit box that a widget reference finds. Evaluate resolves
 * the box first, fetches the text only for the two ops that use it, and then switches on the op,
 * so a missing box or string ends the run before anything is edited.
 */
#include "game/action/gcDoUIEditBoxOp.h"

#include "core/cSaturate.h"
#include "game/action/gcUIWidgetField.h"
#include "game/ui/gcUIEditBoxInstance.h"

C_REFLECTED_TYPE(gcDoUIEditBoxOp, "UI EditBox Op", 0x174, &gcDoUIEditBoxOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoUIEditBoxOp::s_members[] = {
    gcUIWidgetField::OldForm<&gcDoUIEditBoxOp::m_widget>(2, 2),
    gcNodeField<&gcDoUIEditBoxOp::m_widget>(3),
    gcNodeField<&gcDoUIEditBoxOp::m_nOp>(),
    gcNodeField<&gcDoUIEditBoxOp::m_string>(),
    gcNodeField<&gcDoUIEditBoxOp::m_operand>(),
};
constinit const gcNodeDescription gcDoUIEditBoxOp::s_frame = gcNodeDescribe(gcNodeVersions(2, 3), s_members);
GC_NODE_FRAME_DEFINE(gcDoUIEditBoxOp, gcAction)

float gcDoUIEditBoxOp::Evaluate() const
{
    auto* box = static_cast<gcUIEditBoxInstance*>(m_widget.Get(gcUIEditBoxInstance::Type(), true));
    if (!box)
        return 0.0f;
    char16_t text[kTextLength];
    if (m_nOp == kAppend || m_nOp == kInsert)
    {
        const gcStringValue* string = m_string.Get();
        if (!string)
            return 0.0f;
        // Starting empty gives a defined text even if Get writes nothing, and the terminator
        // forced into the last element bounds it.
        text[0] = 0;
        string->Get(text, kTextLength);
        text[kTextLength - 1] = 0;
    }
    switch (m_nOp)
    {
    case kAppend:
        box->AppendString(text);
        break;
    case kInsert:
        box->InsertString(text, -1);
        break;
    case kDelete:
        box->DeleteString(1, -1);
        break;
    case kBackspace:
        box->Backspace();
        break;
    case kSetCursor:
        // The operand is evaluated only by the cursor ops; 2.9 becomes 2.
        box->SetCursorPos(cFloatToInt(m_operand.Evaluate()));
        break;
    case kMoveCursor:
        box->DeltaCursorPos(cFloatToInt(m_operand.Evaluate()));
        break;
    default:
        break;
    }
    return 1.0f;
}
