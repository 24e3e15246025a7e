#pragma once
// The script value of a table's size and current selection: info 0 the row
// count, 1 the number of selected rows, 2 the row number at a position of
// the selection (the position is evaluated only for info 2). No table, an
// info outside 0-2 or a position outside the selection gives 0.0.
#include "core/cHandle.h"
#include "game/ref/gcDesiredTableTemplate.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValTableInfo : public gcValue
{
    C_REFLECTED_CLASS(gcValTableInfo, gcValue)
    GC_NODE_FRAME(gcValTableInfo)
public:
    enum eInfo : int32_t
    {
        kRows = 0,
        kSelectedRows = 1,
        kSelectedRow = 2,
    };

    explicit gcValTableInfo(cBase* owner = nullptr) : gcValue(owner), m_table(this), m_position(this) {}

    float Evaluate() const override;

    gcDesiredTableTemplate& GetTable() { return m_table; }
    int32_t GetInfo() const { return m_nInfo; }

private:
    static void Convert(cBase& node, uint32_t version);

    // Read from version-1 blocks only; empty after the read.
    cHandleT<gcTableTemplate> m_oldTable;
    gcDesiredTableTemplate m_table;
    int32_t m_nInfo = kSelectedRow;
    gcDesiredValue m_position;
};
