#pragma once
// The widget reference of the UI actions that address a widget. Their
// version-1 blocks hold only the widget selection (the block that
// gcDesiredUIWidgetHelper::Read reads) and leave the reference's instance
// selection at its defaults; later blocks hold the whole reference. An
// action lists OldForm<&Action::m_widget>() for version 1, then its widget
// reference member from version 2: the old form is read straight into the
// reference's widget selection (the reference copies and walks it).
#include "game/ref/gcDesiredUIWidget.h"
#include "game/ref/gcDesiredUIWidgetHelper.h"
#include "game/script/gcNodeFrame.h"

namespace gcUIWidgetField
{
inline bool ReadOldForm(void* selection, cReadBlock& block, cMemPool*)
{
    return static_cast<gcDesiredUIWidgetHelper*>(selection)->Read(block);
}
inline void CopiedWithTheReference(void*, const void*) {}
inline constexpr gcNodeMemberOps kOldFormOps = {&ReadOldForm, &CopiedWithTheReference, nullptr};

template <auto P>
void* OldFormAt(cBase& node)
{
    using tClass = typename gcNodeFrame::MemberOf<P>::tClass;
    return &(static_cast<tClass&>(node).*P).GetWidgetSelector();
}

// The version-1 widget selection of the reference member P.
template <auto P>
constexpr gcNodeMember OldForm()
{
    return {gcNodeMemberKind::kPlain, 1, 1, false, &OldFormAt<P>, &kOldFormOps, nullptr};
}

// The same old form held by class-block versions first to last (the UI
// values hold it in their version-2 blocks). A whole selection read also
// sets the reference's instance selection back to its defaults, so such a
// block always names its widget as a newer block with a default instance
// selection does.
inline bool ReadOldFormAlone(void* reference, cReadBlock& block, cMemPool*)
{
    gcDesiredUIWidget& widget = *static_cast<gcDesiredUIWidget*>(reference);
    if (!widget.GetWidgetSelector().Read(block))
        return false;
    widget.GetInstanceSelector() = gcDesiredUITemplateInstanceHelper();
    return true;
}
inline constexpr gcNodeMemberOps kOldFormAloneOps = {&ReadOldFormAlone, &CopiedWithTheReference, nullptr};

template <auto P>
constexpr gcNodeMember OldForm(uint8_t firstVersion, uint8_t lastVersion)
{
    return {gcNodeMemberKind::kPlain, firstVersion, lastVersion, false, &gcNodeFrame::MemberOf<P>::At,
            &kOldFormAloneOps, nullptr};
}
} // namespace gcUIWidgetField
