/*
 * Reports a table's row count, its selection count or one selected row, resolving the table at
 * each evaluation. The info code picks the answer, and Convert moves the plain handle of a
 * version-1 block into the reference that Evaluate uses.
 */
#include "game/value/gcValTableInfo.h"

#include "core/cSaturate.h"

C_REFLECTED_TYPE(gcValTableInfo, "Table Info", 0x248, &gcValTableInfo::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValTableInfo::s_members[] = {
    gcNodeField<&gcValTableInfo::m_oldTable>(1, 1),
    gcNodeField<&gcValTableInfo::m_table>(2),
    gcNodeField<&gcValTableInfo::m_nInfo>(),
    gcNodeField<&gcValTableInfo::m_position>(),
};
constinit const gcNodeDescription gcValTableInfo::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 2), s_members, nullptr, nullptr, &gcValTableInfo::Convert);
GC_NODE_FRAME_DEFINE(gcValTableInfo, gcValue)

void gcValTableInfo::Convert(cBase& node, uint32_t version)
{
    auto& value = static_cast<gcValTableInfo&>(node);
    if (version == 1)
        gcTakeOldTableHandle(value.m_oldTable, value.m_table);
}

float gcValTableInfo::Evaluate() const
{
    const gcTableTemplate* table = m_table.Get(true);
    if (!table)
        return 0.0f;
    switch (m_nInfo)
    {
    case kRows:
        return static_cast<float>(table->GetNumRows());
    case kSelectedRows:
        return static_cast<float>(table->GetNumSelected());
    case kSelectedRow:
    {
        const int32_t p = cFloatToInt(m_position.Evaluate());
        // The bound is the selection's size, not the table's, so an empty selection refuses each
        // position. With rows 4 and 7 selected in that order, position 1 gives 7.0 and position 2
        // gives 0.0, which also is the answer for a selected row 0.
        if (p < 0 || p >= table->GetNumSelected())
            return 0.0f;
        return static_cast<float>(table->GetSelected(p));
    }
    default:
        return 0.0f;
    }
}
