#pragma once
// The widget reference of the UI actions that address a widget. Their
// oldest blocks hold only the widget selection (the block that
// gcDesiredUIWidgetHelper::Read reads) and leave the reference's instance
// selection at its defaults; later blocks hold the whole reference. An
// action lists OldForm<&Action::m_widget>(v) for the last version v of the
// old form (1 unless given), then its widget reference member from version
// v + 1: the old form is read straight into the reference's widget
// selection (the reference copies and walks it).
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

// The old widget selection of the reference member P, held by class-block
// versions up to lastVersion.
template <auto P>
constexpr gcNodeMember OldForm(uint8_t lastVersion = 1)
{
    return {gcNodeMemberKind::kPlain, 0, lastVersion, false, &OldFormAt<P>, &kOldFormOps, nullptr};
}
} // namespace gcUIWidgetField
