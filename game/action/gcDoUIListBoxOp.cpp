/*
 * Selects a row in a list box or edits the data source behind it. Selection goes through the box,
 * while every other op goes to the source, which must be modifiable and is attached before the
 * switch. Values become either row numbers, by truncation, or items, by keeping the float's bits:
 * 1.0 as an item is the word 0x3F800000, as a row it is 1.
 */
#include "game/action/gcDoUIListBoxOp.h"

#include "core/cListSubscriber.h"
#include "core/cSaturate.h"
#include "game/action/gcUIWidgetField.h"
#include "game/ui/gcListItem.h"
#include "game/ui/gcUIListBoxInstance.h"

C_REFLECTED_TYPE(gcDoUIListBoxOp, "UI List Box Op", 0x1DE, &gcDoUIListBoxOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoUIListBoxOp::s_members[] = {
    gcUIWidgetField::OldForm<&gcDoUIListBoxOp::m_widget>(2, 2),
    gcNodeField<&gcDoUIListBoxOp::m_widget>(3),
    gcNodeField<&gcDoUIListBoxOp::m_a>(),
    gcNodeField<&gcDoUIListBoxOp::m_b>(4),
    gcNodeField<&gcDoUIListBoxOp::m_nOp>(),
};
constinit const gcNodeDescription gcDoUIListBoxOp::s_frame = gcNodeDescribe(gcNodeVersions(2, 4), s_members);
GC_NODE_FRAME_DEFINE(gcDoUIListBoxOp, gcAction)

float gcDoUIListBoxOp::Evaluate() const
{
    auto* box = static_cast<gcUIListBoxInstance*>(m_widget.Get(gcUIListBoxInstance::Type(), true));
    if (!box)
        return 0.0f;
    cListSubscriber* source = box->GetSource();
    if (!source)
        return 0.0f;
    if (m_nOp != kSelect)
    {
        // Checked before Attach, so a source that can't be modified is left unattached.
        if (!source->IsModifiable())
            return 0.0f;
        source->Attach();
    }
    switch (m_nOp)
    {
    case kSelect:
        box->SelectItem(cFloatToInt(m_a.Evaluate()));
        break;
    case kAdd:
        source->OnAdded(gcListItem::FromFloat(m_a.Evaluate()));
        break;
    case kRemoveAt:
        // OnRemoved takes an item rather than a row, so the row is looked up first.
        source->OnRemoved(source->GetItem(cFloatToInt(m_a.Evaluate())));
        break;
    case kClear:
        source->OnCleared();
        break;
    case kSetCount:
    {
        int n = cFloatToInt(m_a.Evaluate());
        if (n > kMaxSetCount)
            n = kMaxSetCount;
        // Only the count is compared: with A at 3.7, a source already holding three items keeps
        // them, whatever they are. Otherwise it ends up with 0.0, 1.0 and 2.0. A zero or negative
        // count adds nothing after the clear.
        if (n == source->GetCount())
            break;
        source->OnCleared();
        for (int i = 0; i < n; ++i)
            source->OnAdded(gcListItem::FromFloat(static_cast<float>(i)));
        break;
    }
    case kRemoveItem:
        source->OnRemoved(gcListItem::FromFloat(m_a.Evaluate()));
        break;
    case kSetItem:
    {
        const float item = m_b.Evaluate();
        source->SetItem(cFloatToInt(m_a.Evaluate()), gcListItem::FromFloat(item));
        break;
    }
    default:
        break;
    }
    return 0.0f;
}
