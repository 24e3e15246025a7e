#include "game/value/gcValConsoleInfo.h"

C_REFLECTED_TYPE(gcValConsoleInfo, "Console Info", 0x1E0, &gcValConsoleInfo::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValConsoleInfo::s_members[] = {
    gcNodeField<&gcValConsoleInfo::m_nSelector>(),
    gcNodeField<&gcValConsoleInfo::m_nSecond>(2),
    gcNodeField<&gcValConsoleInfo::m_valueA>(2),
    gcNodeField<&gcValConsoleInfo::m_operand>(2),
    gcNodeField<&gcValConsoleInfo::m_valueB>(4),
};
constinit const gcNodeDescription gcValConsoleInfo::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 4), s_members, nullptr, nullptr, &gcValConsoleInfo::Convert);
GC_NODE_FRAME_DEFINE(gcValConsoleInfo, gcValue)

void gcValConsoleInfo::Convert(cBase& node, uint32_t version)
{
    auto& info = static_cast<gcValConsoleInfo&>(node);
    if (version < 3 && info.m_nSelector >= 10 && info.m_nSelector <= 12)
        info.m_nSelector = 10;
}

float gcValConsoleInfo::EvaluateCommon() const
{
    return 0.0f;
}
