#pragma once
// Runs a query over a table template: the filter, a stable sort by the
// (column, direction) pairs with the compare event, then the post-filter.
// The selected rows stay in the table for the table values to read.
#include "core/cBaseArray.h"
#include "core/cHandle.h"
#include "game/ref/gcDesiredTableTemplate.h"
#include "game/script/gcAction.h"
#include "game/script/gcEvent.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcDoTableQuery : public gcAction
{
    C_REFLECTED_CLASS(gcDoTableQuery, gcAction)
    GC_NODE_FRAME(gcDoTableQuery)
public:
    explicit gcDoTableQuery(cBase* owner = nullptr)
        : gcAction(owner), m_table(this), m_columns(this), m_directions(this), m_filter(this), m_postFilter(this),
          m_compare(this)
    {
    }

    // 1.0 after a query; 0.0 when no table was found (nothing queried).
    float Evaluate() const override;

    gcDesiredTableTemplate& GetTable() { return m_table; }
    cBaseArrayT<gcValue>& GetColumns() { return m_columns; }
    cBaseArrayT<gcValue>& GetDirections() { return m_directions; }
    gcEvent& GetFilter() { return m_filter; }
    gcEvent& GetPostFilter() { return m_postFilter; }
    gcEvent& GetCompare() { return m_compare; }

private:
    // Blocks before version 3 name the table by a handle: it becomes the
    // reference's explicit object.
    static void Convert(cBase& node, uint32_t version);

    // Read from version-1 and -2 blocks only; empty after the read.
    cHandleT<gcTableTemplate> m_oldTable;
    gcDesiredTableTemplate m_table;
    cBaseArrayT<gcValue> m_columns;
    cBaseArrayT<gcValue> m_directions;
    gcEvent m_filter;
    gcEvent m_postFilter;
    gcEvent m_compare;
};
