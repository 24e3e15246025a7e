/*
 * Answers questions about a list box by asking its data source, never the widget's own fields. The
 * widget and its source are resolved first, then the mode picks one query. The operand is
 * evaluated only for the item and index modes, and only once a source is found.
 */
#include "game/value/gcValUIListBoxInfo.h"

#include "core/cListSubscriber.h"
#include "core/cSaturate.h"
#include "game/action/gcUIWidgetField.h"
#include "game/ui/gcListItem.h"
#include "game/ui/gcUIListBoxInstance.h"

C_REFLECTED_TYPE(gcValUIListBoxInfo, "UI List Box Info", 0x1F1, &gcValUIListBoxInfo::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUIListBoxInfo::s_members[] = {
    gcUIWidgetField::OldForm<&gcValUIListBoxInfo::m_widget>(2, 2),
    gcNodeField<&gcValUIListBoxInfo::m_widget>(3, 3),
    gcNodeField<&gcValUIListBoxInfo::m_nMode>(),
    gcNodeField<&gcValUIListBoxInfo::m_operand>(),
};
// Mode and operand carry no version range, so blocks of both versions supply them; only the
// reference differs.
constinit const gcNodeDescription gcValUIListBoxInfo::s_frame = gcNodeDescribe(gcNodeVersions(2, 3), s_members);
GC_NODE_FRAME_DEFINE(gcValUIListBoxInfo, gcValue)

float gcValUIListBoxInfo::Evaluate() const
{
    const auto* list = static_cast<const gcUIListBoxInstance*>(m_widget.Get(gcUIListBoxInstance::Type(), true));
    const cListSubscriber* source = list ? list->GetSource() : nullptr;
    if (!source)
        return 0.0f;
    switch (m_nMode)
    {
    case kCount:
        return static_cast<float>(source->GetCount());
    case kSelected:
        return static_cast<float>(source->GetSelected());
    case kFirstVisible:
        return static_cast<float>(source->GetFirstVisible());
    case kNumVisible:
        return static_cast<float>(source->GetNumVisible());
    case kItem:
        // An operand of 2.9 asks for item 2, and -0.5 asks for item 0.
        return gcListItem::ToFloat(source->GetItem(cFloatToInt(m_operand.Evaluate())));
    case kIndexOf:
        return static_cast<float>(source->GetIndex(gcListItem::FromFloat(m_operand.Evaluate())));
    default:
        return 0.0f;
    }
}
