/*
 * Turns one fact of a text box into a float that scripts read and, apart from the text length,
 * write. Evaluate and Set share one path: GetTextBox resolves the widget reference, the box's
 * update state supplies the current values, and the mode picks the field. Writes go through the
 * box's setters, not into the state. The member table accepts three block layouts, and Convert
 * gives the two without a stored mode the parameter mode.
 */
#include "game/value/gcValUITextInfo.h"

#include "core/cMemPool.h"
#include "core/cSaturate.h"
#include "game/action/gcUIWidgetField.h"
#include "game/ui/gcUITextBoxInstance.h"
#include "game/value/gcValNumber.h"
#include "math/mVec2.h"

C_REFLECTED_TYPE(gcValUITextInfo, "UI Text Info", 0x97, &gcValUITextInfo::New, nullptr, nullptr, 0)

namespace
{
// The parameter index of a version-2 block: a signed 32-bit number that
// becomes the index operand as a literal number, or empties it when 0.
bool ReadParameterIndex(void* member, cReadBlock& block, cMemPool* pool)
{
    int32_t index = 0;
    if (!block.Read(index))
        return false;
    gcDesiredValue& operand = *static_cast<gcDesiredValue*>(member);
    // The new literal takes the operand's owner as its own, so index 3 becomes a gcValNumber of
    // 3.0 under the same node. The cast to float is exact up to a magnitude of 16,777,216.
    operand.SetValue(index != 0 ? cPoolNew<gcValNumber>(pool, operand.GetOwner(), static_cast<float>(index)) : nullptr);
    return true;
}
// The operand itself is copied and walked as the index member.
void CopiedWithTheIndex(void*, const void*) {}
constexpr gcNodeMemberOps kParameterIndexOps = {&ReadParameterIndex, &CopiedWithTheIndex, nullptr};

template <auto P>
constexpr gcNodeMember ParameterIndex(uint8_t version)
{
    return {gcNodeMemberKind::kPlain, version, version, false, &gcNodeFrame::MemberOf<P>::At, &kParameterIndexOps,
            nullptr};
}

// The characters of a text; a literal buffer ends at its last slot.
int CountCharacters(const char16_t* text, int capacity)
{
    int n = 0;
    // The capacity test must come first: four slots filled with four characters have no
    // terminator, and the count stops at 4 without reading a fifth.
    while (n < capacity && text[n] != u'\0')
        ++n;
    return n;
}
} // namespace

// Row order follows the stored order, and the version ranges of the rows for one member do not
// overlap, so a block fills m_widget and m_index once each.
constinit const gcNodeMember gcValUITextInfo::s_members[] = {
    gcUIWidgetField::OldForm<&gcValUITextInfo::m_widget>(2, 3),
    gcNodeField<&gcValUITextInfo::m_widget>(4, 4),
    gcNodeField<&gcValUITextInfo::m_nMode>(4, 4),
    gcNodeField<&gcValUITextInfo::m_index>(3, 4),
    ParameterIndex<&gcValUITextInfo::m_index>(2),
};
constinit const gcNodeDescription gcValUITextInfo::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 4), s_members, nullptr, nullptr, &gcValUITextInfo::Convert);
GC_NODE_FRAME_DEFINE(gcValUITextInfo, gcLValue)

void gcValUITextInfo::Convert(cBase& node, uint32_t version)
{
    // Older blocks read only number parameters.
    if (version < 4)
        static_cast<gcValUITextInfo&>(node).m_nMode = kNumberParam;
}

gcUITextBoxInstance* gcValUITextInfo::GetTextBox() const
{
    // The cast relies on the type given to Get, so the two must change together.
    return static_cast<gcUITextBoxInstance*>(m_widget.Get(gcUITextBoxInstance::Type(), true));
}

float gcValUITextInfo::Evaluate() const
{
    const gcUITextBoxInstance* box = GetTextBox();
    if (!box)
        return 0.0f;
    const gcUITextBoxInstance::gcDrawState& state = box->GetUpdateState();
    switch (m_nMode)
    {
    case kLength:
    {
        const int capacity = box->HasLiteralText() ? state.m_text.GetSize() : INT32_MAX;
        return static_cast<float>(CountCharacters(box->GetText(), capacity));
    }
    case kWidth:
        return state.m_localSize.x;
    case kHeight:
        return state.m_localSize.y;
    case kFitWidth:
        return state.m_maxSize.x;
    case kFitHeight:
        return state.m_maxSize.y;
    case kPassword:
        return (state.m_flags & gcUITextBoxInstance::kFlagPassword) ? 1.0f : 0.0f;
    case kNumberParam:
    {
        const int i = cFloatToInt(m_index.Evaluate());
        const cArray<float>& params = state.m_numberParams;
        // An index of -0.5 truncates to 0 and reads the first parameter, while -1 fails the test
        // and gives 0.0.
        return i >= 0 && i < params.GetSize() ? params[i] : 0.0f;
    }
    default:
        return 0.0f;
    }
}

void gcValUITextInfo::Set(float value)
{
    gcUITextBoxInstance* box = GetTextBox();
    if (!box)
        return;
    const gcUITextBoxInstance::gcDrawState& state = box->GetUpdateState();
    switch (m_nMode)
    {
    case kWidth:
        // The setter takes both axes, so the one not being written is passed back from the current
        // state.
        box->SetLocalSize(mVec2(value, state.m_localSize.y));
        break;
    case kHeight:
        box->SetLocalSize(mVec2(state.m_localSize.x, value));
        break;
    case kFitWidth:
        box->SetMaxSize(mVec2(value, state.m_maxSize.y));
        break;
    case kFitHeight:
        box->SetMaxSize(mVec2(state.m_maxSize.x, value));
        break;
    case kPassword:
        box->SetTextBoxFlag(gcUITextBoxInstance::kFlagPassword, value != 0.0f);
        break;
    case kNumberParam:
        box->SetTextParam(cFloatToInt(m_index.Evaluate()), value);
        break;
    default:
        break;
    }
}
