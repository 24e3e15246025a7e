#include "game/value/gcValEventVar.h"

#include "game/script/gcEvent.h"
#include "game/script/gcEventStackData.h"

C_REFLECTED_TYPE(gcValEventVar, "Event Variable", 0x9F, &gcValEventVar::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEventVar::s_members[] = {
    gcNodeField<&gcValEventVar::m_nKind>(),
    gcNodeField<&gcValEventVar::m_nIndex>(),
};
constinit const gcNodeDescription gcValEventVar::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValEventVar, gcLValue)

float* gcValEventVar::Slot() const
{
    gcEventStackData* data = gcEvent::GetCurStackData();
    if (!data || m_nIndex < 0)
        return nullptr;
    if (m_nKind == kArgument && m_nIndex < gcEventStackData::kNumArguments)
        return &data->m_fArguments[m_nIndex];
    if (m_nKind == kReturn && m_nIndex < gcEventStackData::kNumLocals)
        return &data->m_fLocals[m_nIndex];
    return nullptr;
}

float gcValEventVar::Evaluate() const
{
    const float* slot = Slot();
    return slot ? *slot : 0.0f;
}

void gcValEventVar::Set(float value)
{
    if (float* slot = Slot())
        *slot = value;
}
