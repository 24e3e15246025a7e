/*
 * Loads a table and rearranges its row list in place to form a selection. Query writes the kept
 * row indices to the front of m_rows and their number to m_selected, while the array keeps its
 * length because that length is the row count. Entries from m_selected on are leftovers and not
 * part of the selection. Sorting goes through gcTableTemplateRowCompare, which asks the columns,
 * and optionally an event, how two rows compare.
 */
#include "game/ref/gcTableTemplate.h"

#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "core/cStableSort.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcValue.h"

C_REFLECTED_TYPE(gcTableTemplate, "TableTemplate", 0x216, &gcTableTemplate::New, "TableTemplates", "tt", 5)

bool gcTableTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    // The parts are read in stored order, and the first failure stops the chain, so nothing later
    // is read from a wrong position.
    bool ok = block.GetVersion() == 1 && cObject::Read(file, pool) && m_columnEnumeration.Read(block, pool) &&
              m_columns.Read(block);
    if (ok)
    {
        // A negative row count is broken data, as every stored count is.
        int n = 0;
        ok = block.Read(n) && n >= 0;
        if (ok && n == 0)
            m_rows.RemoveAll();
        else if (ok)
        {
            // The count is checked against the block before the array grows: n = 1000 needs room
            // for 4000 bytes. A broken count therefore fails before SetSize.
            ok = block.CanHold(static_cast<uint64_t>(n), 4);
            if (ok)
                m_rows.SetSize(n, 0);
            // The size is compared again so that the read starts only when the array really has n
            // entries.
            ok = ok && m_rows.GetSize() == n && block.Read(n, m_rows.GetData());
        }
    }
    if (!ok)
    {
        block.Skip();
        return false;
    }
    // Must follow the row list, because Reset takes the selection count from its length.
    Reset(pool, false);
    return true;
}

void gcTableTemplate::Reset(cMemPool*, bool)
{
    const cEnumeration* enumeration = m_columnEnumeration.Get();
    m_columns.SetSize(enumeration ? enumeration->GetSize() : 0);
    m_selected = m_rows.GetSize();
}

void gcTableTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcTableTemplate* other = static_cast<const gcTableTemplate*>(source);
    cObject::operator=(*other);
    m_columnEnumeration = other->m_columnEnumeration;
    m_columns = other->m_columns;
    m_rows = other->m_rows;
    // m_bQuerying is left out: it tells whether a query runs on this object, not on the source.
    m_selected = other->m_selected;
}

void gcTableTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_columnEnumeration.Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_columns.GetSize(); ++i)
        if (m_columns[i])
            cObject::VisitReference(m_columns[i], mark, this, callback, user, pass);
}

void gcTableTemplate::Query(const cBaseArrayT<gcValue>& columns, const cBaseArrayT<gcValue>& orders,
                            const gcEvent& filter, const gcEvent& postFilter, const gcEvent& compare)
{
    const int n = GetNumRows();
    // The events may query this table again: that inner query would reorder
    // the row list under this one's feet, so it changes nothing.
    if (n == 0 || m_bQuerying)
        return;
    // Stays set while events run. Each way out from here on must clear it, or later queries on
    // this table would return at once.
    m_bQuerying = true;
    gcEventParams params;
    // A copy, so that setting object 1 below leaves the running event's own parameters unchanged.
    if (const gcEventParams* current = gcEvent::GetCurParams())
        params = *current;
    params.m_pObjects[1] = this;

    // The query keeps its own count of selected rows; the table's follows
    // it, so the events see the rows kept so far.
    int selected = 0;
    m_selected = 0;
    if (filter.IsEmpty())
    {
        // An earlier query may have reordered or overwritten the list, so it is filled again with
        // 0 to n - 1.
        for (int i = 0; i < n; ++i)
            m_rows[i] = i;
        selected = n;
    }
    else
    {
        // Tests row numbers, not the old list, so a query replaces the earlier selection instead
        // of narrowing it. With four rows of which 1 and 3 pass, the list starts 1, 3 and selected
        // is 2.
        for (int i = 0; i < n; ++i)
            if (filter.Apply(params, gcEventStackData(static_cast<float>(i))) != 0.0f)
            {
                m_rows[selected++] = i;
                m_selected = selected;
            }
    }
    m_selected = selected;

    if (columns.GetSize() > 0)
    {
        gcTableTemplateRowCompare less(this, compare, params);
        for (int i = 0; i < columns.GetSize() && i < orders.GetSize(); ++i)
        {
            const gcValue* orderValue = orders[i];
            // An order of 0.5 truncates to 0 and skips the key; -1.5 becomes -1 and sorts
            // descending.
            const int order = orderValue ? cFloatToInt(orderValue->Evaluate()) : 0;
            if (order == 0 || !columns[i])
                continue;
            const int column = cFloatToInt(columns[i]->Evaluate());
            const gcTableColumn* slot = GetColumn(column);
            // Only existing, valid columns become keys, which lets the comparison use GetColumn
            // without a null test. AddKey fails only when the key list is full, so the loop ends
            // there.
            if (slot && slot->IsValid() && !less.AddKey(column, order))
                break;
        }
        // Sorts just the selected front part. Rows that tie on every key stay in ascending row
        // order, as the filter step listed them.
        cStableSort(m_rows.GetData(), selected, less);
    }

    if (!postFilter.IsEmpty())
    {
        // Compacts in place; kept never passes j, so no unread entry is overwritten. Dropping row
        // 0 from 4, 0, 2 leaves 4, 2 in front and kept at 2.
        int kept = 0;
        for (int j = 0; j < selected; ++j)
        {
            const int row = m_rows[j];
            if (postFilter.Apply(params, gcEventStackData(static_cast<float>(row))) != 0.0f)
                m_rows[kept++] = row;
        }
        m_selected = kept;
    }
    m_bQuerying = false;
}

bool gcTableTemplateRowCompare::AddKey(int column, int order)
{
    if (m_nKeys >= gcTableTemplate::kMaxKeys)
        return false;
    m_keyColumns[m_nKeys] = column;
    m_keyOrders[m_nKeys] = order;
    ++m_nKeys;
    return true;
}

bool gcTableTemplateRowCompare::operator()(int a, int b) const
{
    // The first key with a nonzero result decides; later keys matter only for ties.
    for (int k = 0; k < m_nKeys; ++k)
    {
        const int column = m_keyColumns[k];
        int c = m_pTable->GetColumn(column)->Compare(a, b);
        if (!m_pCompare->IsEmpty())
        {
            const gcEventStackData data(static_cast<float>(column), static_cast<float>(a), static_cast<float>(b),
                                        static_cast<float>(c));
            // The event's result is truncated too, so 0.5 counts as a tie and the next key is
            // tried.
            c = cFloatToInt(m_pCompare->Apply(*m_pParams, data));
        }
        if (c != 0)
            return (c < 0) != (m_keyOrders[k] < 0);
    }
    // Equal rows answer false both ways round, as a strict ordering for a sort requires.
    return false;
}
