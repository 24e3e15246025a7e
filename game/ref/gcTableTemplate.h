#pragma once
// A data table with typed columns, stored in a file of its own
// ("TableTemplates", "tt"): an enumeration whose entries name the columns,
// one column per entry (a slot may be empty), and the row list, whose
// length is the row count and whose first selected-row-count entries are the
// current selection (row indices in selection order). Scripts read and
// write cells through the columns and replace the selection with Query.
//
// Stored form: a block of version 1: the cObject part, the column
// enumeration (stored handle), the columns (an owning array: u32 count, then
// each column's type id, 0xFFFFFFFF for none, and its blocks), u32 row count
// n and n i32 row indices.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "game/ref/gcTableColumn.h"

class gcEvent;
class gcEventParams;
class gcValue;

class gcTableTemplate : public cObject
{
    C_REFLECTED_CLASS(gcTableTemplate, cObject)
public:
    // Keys a query sorts by at most; further valid keys are dropped.
    static constexpr int kMaxKeys = 100;

    explicit gcTableTemplate(cBase* owner = nullptr) : cObject(owner) {}

    // Reads the stored form and resets. Another block version, a rejected
    // cObject part or broken data skips the block and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    // One column slot per entry of the column enumeration (none when it
    // does not resolve): slots beyond are deleted, new ones empty. Then
    // every row is selected, in the row list's order.
    void Reset(cMemPool* pool, bool flag) override;
    // The cObject part, the enumeration, deep copies of the columns, the
    // row list and the selection count.
    void AssignCopy(const cBase* source) override;
    // The cObject visit, then the enumeration and every column.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Selects and orders the rows: filter runs once per row (argument 0 the
    // row; kept when its result is not 0.0; an empty filter keeps all), the
    // rows are sorted stably by the keys - column i and order i of the two
    // arrays, truncated toward zero; an order of 0, a missing order, or a
    // column that is out of range, empty or invalid skips the key - with
    // compare (arguments: column, row a, row b, the column's result) able to
    // replace each key's result, and postFilter then drops rows as filter
    // does, keeping the sorted order. The events run with a copy of the
    // running event's parameters (or none) with this table as object 1.
    // A query that the events of a running query on this table start
    // changes nothing.
    void Query(const cBaseArrayT<gcValue>& columns, const cBaseArrayT<gcValue>& orders, const gcEvent& filter,
               const gcEvent& postFilter, const gcEvent& compare);

    int GetNumRows() const { return m_rows.GetSize(); }
    int GetNumColumns() const { return m_columns.GetSize(); }
    // Column i, or null when out of range or empty.
    gcTableColumn* GetColumn(int i) const { return i >= 0 && i < m_columns.GetSize() ? m_columns[i] : nullptr; }
    int GetNumSelected() const { return m_selected; }
    // Row index at position i of the selection (i below GetNumSelected).
    int GetSelected(int i) const { return m_rows[i]; }

    cHandleT<cEnumeration>& GetColumnEnumeration() { return m_columnEnumeration; }
    cBaseArrayT<gcTableColumn>& GetColumns() { return m_columns; }
    cArray<int>& GetRowList() { return m_rows; }

private:
    cHandleT<cEnumeration> m_columnEnumeration;
    cBaseArrayT<gcTableColumn> m_columns{this};
    cArray<int> m_rows;
    int m_selected = 0;
    // A query on this table is running.
    bool m_bQuerying = false;
};

// Orders two rows of a table by its keys, most significant first; lives on
// the stack of one query and owns nothing.
class gcTableTemplateRowCompare
{
public:
    gcTableTemplateRowCompare(gcTableTemplate* table, const gcEvent& compare, const gcEventParams& params)
        : m_pTable(table), m_pParams(&params), m_pCompare(&compare)
    {
    }

    // Adds a key (column index, order: positive ascending, negative
    // descending); false, with nothing added, once kMaxKeys are held.
    bool AddKey(int column, int order);
    int GetNumKeys() const { return m_nKeys; }

    // Whether row a sorts strictly before row b.
    bool operator()(int a, int b) const;

private:
    gcTableTemplate* m_pTable;
    int m_nKeys = 0;
    int m_keyColumns[gcTableTemplate::kMaxKeys] = {};
    int m_keyOrders[gcTableTemplate::kMaxKeys] = {};
    const gcEventParams* m_pParams;
    const gcEvent* m_pCompare;
};
