#pragma once
// The script value of one cell of a table, read and written as a number by
// its column. Rows are table rows (not positions of the selection); the
// column is evaluated only when the row is in range. No table, a row or
// column outside the table or an empty column reads 0.0 and writes nothing.
#include "core/cHandle.h"
#include "game/ref/gcDesiredTableTemplate.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcValTableEntry : public gcLValue
{
    C_REFLECTED_CLASS(gcValTableEntry, gcLValue)
    GC_NODE_FRAME(gcValTableEntry)
public:
    explicit gcValTableEntry(cBase* owner = nullptr) : gcLValue(owner), m_table(this), m_row(this), m_column(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredTableTemplate& GetTable() { return m_table; }

private:
    static void Convert(cBase& node, uint32_t version);
    // The addressed column (null when none) and its row.
    gcTableColumn* Cell(int* row) const;

    // Read from version-1 blocks only; empty after the read.
    cHandleT<gcTableTemplate> m_oldTable;
    gcDesiredTableTemplate m_table;
    gcDesiredValue m_row;
    gcDesiredValue m_column;
};
