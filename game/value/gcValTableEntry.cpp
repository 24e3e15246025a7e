/*
 * Reads or writes one table cell as a number. Both directions go through Cell, which resolves the
 * table and evaluates the operands anew at each use, so they agree on which cells exist. Nodes
 * loaded from version-1 blocks are first brought to the newer table reference by Convert.
 */
#include "game/value/gcValTableEntry.h"

#include "core/cSaturate.h"

C_REFLECTED_TYPE(gcValTableEntry, "Table Entry", 0x218, &gcValTableEntry::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValTableEntry::s_members[] = {
    gcNodeField<&gcValTableEntry::m_oldTable>(1, 1),
    gcNodeField<&gcValTableEntry::m_table>(2),
    gcNodeField<&gcValTableEntry::m_row>(),
    gcNodeField<&gcValTableEntry::m_column>(),
};
constinit const gcNodeDescription gcValTableEntry::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 2), s_members, nullptr, nullptr, &gcValTableEntry::Convert);
GC_NODE_FRAME_DEFINE(gcValTableEntry, gcLValue)

void gcValTableEntry::Convert(cBase& node, uint32_t version)
{
    auto& value = static_cast<gcValTableEntry&>(node);
    // From version 2 on the reference itself was read from the block and must stay as it is.
    if (version == 1)
        gcTakeOldTableHandle(value.m_oldTable, value.m_table);
}

gcTableColumn* gcValTableEntry::Cell(int* row) const
{
    const gcTableTemplate* table = m_table.Get(true);
    if (!table)
        return nullptr;
    const int32_t r = cFloatToInt(m_row.Evaluate());
    // Tested after truncation: with 10 rows, 9.7 addresses row 9, and 10.0 is refused.
    if (r < 0 || r >= table->GetNumRows())
        return nullptr;
    *row = r;
    return table->GetColumn(cFloatToInt(m_column.Evaluate()));
}

float gcValTableEntry::Evaluate() const
{
    int row = 0;
    const gcTableColumn* column = Cell(&row);
    return column ? column->Get(row) : 0.0f;
}

void gcValTableEntry::Set(float value)
{
    int row = 0;
    if (gcTableColumn* column = Cell(&row))
        column->Set(row, value);
}
