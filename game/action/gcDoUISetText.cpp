/*
 * Puts text into a text box, choosing between a table entry, a string value and a string looked up
 * by index. Evaluate finds the box first, then works out the slot, and after that touches just the
 * operands its source needs, so the index operand is not evaluated for the string value source.
 * The member table ties these fields to the stored block, and the walk order is given separately
 * from it.
 */
#include "game/action/gcDoUISetText.h"

#include "core/cSaturate.h"
#include "game/action/gcUIWidgetField.h"
#include "game/ref/gcStringTable.h"
#include "game/ui/gcUITextBoxInstance.h"

C_REFLECTED_TYPE(gcDoUISetText, "UI Set Text", 0xFD, &gcDoUISetText::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoUISetText::s_members[] = {
    gcNodeField<&gcDoUISetText::m_nTextSource>(),
    gcNodeField<&gcDoUISetText::m_nParamSwitch>(),
    gcUIWidgetField::OldForm<&gcDoUISetText::m_widget>(6, 6),
    gcNodeField<&gcDoUISetText::m_widget>(7),
    gcNodeField<&gcDoUISetText::m_table>(),
    gcNodeField<&gcDoUISetText::m_string>(),
    gcNodeField<&gcDoUISetText::m_stringValue>(),
    gcNodeField<&gcDoUISetText::m_index>(),
    gcNodeField<&gcDoUISetText::m_tableRef>(),
    gcNodeField<&gcDoUISetText::m_nParamIndex>(),
};
namespace
{
// The walk: the widget, the entry's table, the string value, the table
// reference, then the index.
constexpr uint8_t kWalkOrder[] = {0, 1, 2, 3, 4, 5, 6, 8, 7, 9};
} // namespace
// kWalkOrder holds positions in s_members, so adding or moving a member there means renumbering
// it. Positions 8 and 7 are swapped so that the table reference is walked before the index,
// although the table lists it after.
constinit const gcNodeDescription gcDoUISetText::s_frame =
    gcNodeDescribe(gcNodeVersions(6, 7), s_members, kWalkOrder);
GC_NODE_FRAME_DEFINE(gcDoUISetText, gcAction)

gcStringTableEntry gcDoUISetText::GetEntry() const
{
    gcStringTableEntry entry;
    entry.GetOwnerHandle() = m_table;
    entry.SetSubHandle(m_string);
    return entry;
}

float gcDoUISetText::Evaluate() const
{
    auto* box = static_cast<gcUITextBoxInstance*>(m_widget.Get(gcUITextBoxInstance::Type(), true));
    if (!box)
        return 0.0f;
    const int slot = GetSlot();
    switch (m_nTextSource)
    {
    case kFromEntry:
        // The index is an offset here: 0 shows the entry itself and 2.9 truncates to 2, two
        // entries further on.
        box->SetText(GetEntry(), cFloatToInt(m_index.Evaluate()), slot);
        break;
    case kFromValue:
        box->SetText(m_stringValue.Get(), slot);
        break;
    case kFromTableIndex:
    {
        const gcDesiredStringTable* reference = m_tableRef.Get();
        if (!reference)
            return 0.0f;
        const gcStringTable* table = reference->Get(true);
        if (!table)
            return 0.0f;
        const int i = cFloatToInt(m_index.Evaluate());
        // The check runs on the truncated number: with three strings 2.9 gives 2 and passes, 3.0
        // is refused, and -0.5 becomes 0 and passes.
        if (i < 0 || i >= table->GetNumSubObjects())
            return 0.0f;
        const gcString* string = table->GetSubObject(i);
        // A null string gives sub-handle 0. The entry already names the wanted string, so SetText
        // gets offset 0; passing the index again would move it twice.
        const gcStringTableEntry entry(table, cSubHandleT<gcString>(string ? string->GetSubHandleValue() : 0));
        box->SetText(entry, 0, slot);
        break;
    }
    default:
        break;
    }
    return 1.0f;
}
