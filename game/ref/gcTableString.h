#pragma once
// A string value on one cell of a table template: the table reference and
// two operands, row and column (empty: 0), truncated toward zero. The cell
// exists when the table resolves, 0 <= row < its row count (only then is
// the column evaluated) and the column names an existing column. Without a
// cell getters write nothing, setters do nothing and the entry getter
// answers true with the entry as the caller preset it. Texts are set with
// the flag true, so string-table cells do not change through it.
//
// Stored form: a block of version 1 or 2 holding the string-l-value block,
// the table (version 1: a stored handle, which becomes the explicit
// object; version 2: the reference's own form), the row operand block and
// the column operand block.
#include "game/ref/gcDesiredTableTemplate.h"
#include "game/ref/gcDesiredValue.h"
#include "game/ref/gcStringLValue.h"

class gcTableString : public gcStringLValue
{
    C_REFLECTED_CLASS(gcTableString, gcStringLValue)
public:
    explicit gcTableString(cBase* owner = nullptr) : gcStringLValue(owner), m_table(this), m_row(this), m_column(this)
    {
    }

    bool Read(cFile& file, cMemPool* pool) override;
    // The reference and copies of both operands.
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the reference and both operands.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // Appends the reference's display text (none with a relationship), then
    // "[row, column]" with each operand's name, or "0", to out (which holds
    // kNameCapacity characters).
    void GetName(char* out) const override;

    void Get(char16_t* buffer, int length) const override;
    bool Get(gcStringTableEntry* entry) const override;
    void Set(const char16_t* text) const override;
    void Set(const gcStringValue* source) const override;

    gcDesiredTableTemplate& GetTable() { return m_table; }
    gcDesiredValue& GetRow() { return m_row; }
    gcDesiredValue& GetColumn() { return m_column; }

private:
    // The cell's column, with row; null when there is no cell.
    gcTableColumn* Cell(int& row) const;

    gcDesiredTableTemplate m_table;
    gcDesiredValue m_row;
    gcDesiredValue m_column;
};
