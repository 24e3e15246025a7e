/*
 * Finds one table cell from a table reference and two operands, and hands text reads and writes to
 * the column that holds it. Both getters and both setters go through Cell, which returns the
 * column and fills in the row; they use the row only when the column is not null. The operands are
 * evaluated again on each call, so one object can address different cells over time.
 */
#include "game/ref/gcTableString.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "core/cStr.h"

C_REFLECTED_TYPE(gcTableString, "Table String", 0x219, &gcTableString::New, nullptr, nullptr, 0)

bool gcTableString::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 2, [&](cReadBlock& block, uint32_t version) {
        if (version == 1)
        {
            cHandleT<gcTableTemplate> table;
            if (!table.Read(block, pool))
                return false;
            // The stored handle is put into the reference as its explicit object, so the other
            // methods need not know which version was read.
            m_table.GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
            m_table.GetHelper().m_explicit = table;
        }
        else if (!m_table.Read(file, pool))
        {
            return false;
        }
        return m_row.Read(block) && m_column.Read(block);
    });
}

void gcTableString::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcTableString* other = static_cast<const gcTableString*>(source);
    m_table.AssignCopy(&other->m_table);
    m_row = other->m_row;
    m_column = other->m_column;
}

void gcTableString::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    m_table.VisitReferences(mark, this, callback, user, pass);
    cObject::VisitReference(m_row.GetValue(), mark, this, callback, user, pass);
    cObject::VisitReference(m_column.GetValue(), mark, this, callback, user, pass);
}

void gcTableString::GetName(char* out) const
{
    // The name is built in a local buffer that starts empty and is then appended to out, so text
    // already in out stays in front of it.
    char text[kNameCapacity] = "";
    if (!m_table.GetRelationship())
        m_table.GetName(text);
    cStrCat(text, "[");
    m_row.AppendName(text, kNameCapacity);
    cStrCat(text, ", ");
    m_column.AppendName(text, kNameCapacity);
    cStrCat(text, "]");
    cStrCat(out, text, kNameCapacity);
}

gcTableColumn* gcTableString::Cell(int& row) const
{
    const gcTableTemplate* table = m_table.Get(false);
    if (!table)
        return nullptr;
    // Truncation comes before the range test: 2.7 gives row 2 and -0.5 gives row 0, while -1.0 is
    // rejected. The row is written even when the test then fails.
    row = cFloatToInt(m_row.Evaluate());
    if (row < 0 || row >= table->GetNumRows())
        return nullptr;
    return table->GetColumn(cFloatToInt(m_column.Evaluate()));
}

void gcTableString::Get(char16_t* buffer, int length) const
{
    int row = 0;
    if (gcTableColumn* column = Cell(row))
        column->Get(row, buffer, length);
}

bool gcTableString::Get(gcStringTableEntry* entry) const
{
    int row = 0;
    if (gcTableColumn* column = Cell(row))
        return column->Get(row, entry);
    return true;
}

void gcTableString::Set(const char16_t* text) const
{
    int row = 0;
    if (gcTableColumn* column = Cell(row))
        column->Set(row, text, true);
}

void gcTableString::Set(const gcStringValue* source) const
{
    int row = 0;
    gcTableColumn* column = Cell(row);
    if (!column)
        return;
    // Zero-filled, so a null source, or one that writes nothing, sets an empty text.
    char16_t text[kBufferLength] = {};
    if (source)
        source->Get(text, kBufferLength);
    // Ends the text whatever the source wrote, so at most kBufferLength - 1 characters reach the
    // column.
    text[kBufferLength - 1] = 0;
    column->Set(row, text, true);
}
