#pragma once
// The columns of a table template: one abstract interface and six kinds of
// cells (bytes, signed shorts, floats, string-table entries, fixed-size text
// buffers and GUIDs). Every kind answers the same calls - a cell as a
// number, as text, as a string-table entry or as a GUID; set from text or
// from a number; compare two rows - so callers never switch on the kind.
//
// Rows are indices from 0. A row outside a column's own cells reads 0, the
// null GUID or the empty text and ignores every set. Text getters honour
// the caller's room in every kind: at most max - 1 characters and a
// terminator, nothing at all for max <= 0.
//
// Stored form: each kind's block, holding first the column block (version 1,
// no fields), then
//   byte, short, float, GUID (version 1): u32 n, then n cells (u8, i16, f32,
//     GUID high and low halves);
//   string table (versions 1-2): the table as a stored handle; from version
//     2 one byte, the string-table flag;
//   string buffer (version 3): u32 capacity, u32 n, then per row u32 m and m
//     16-bit characters (the last one read becomes a terminator).
// A count of 0 or less reads no cells; one the block cannot hold fails.
//
// Bit-stream form (checkpoints), every field compact: the cell count as a
// signed 32-bit int, then each cell (byte: 8 bits unsigned, short: 16 bits
// signed, float: a full float; string buffer: per row its length, signed 32
// bits, then its characters, 16 bits each). String-table and GUID columns
// write nothing.
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cGUID.h"
#include "core/cHandle.h"
#include "game/ref/gcString.h"

class cInStream;
class cOutStream;
class cReadBlock;

class gcTableColumn : public cBase
{
    C_REFLECTED_CLASS(gcTableColumn, cBase)
public:
    // Room every numeric kind needs for its full text, terminator included.
    static constexpr int kNumberTextLength = 44;

    explicit gcTableColumn(cBase* owner = nullptr) : cBase(owner) {}

    // The display name of the column's type, e.g. "TableColumnFloat".
    void GetName(char* out) const override;

    // Whether the column can be used (and so compared).
    virtual bool IsValid() const { return true; }
    virtual void SetSize(int rows) = 0;
    // The flag matters only to string-table columns, which ignore the text
    // when it is true.
    virtual void Set(int row, const char16_t* text, bool flag) = 0;
    virtual void Set(int row, float value) = 0;
    virtual float Get(int row) const;
    virtual void Get(int row, char16_t* text, int max) const = 0;
    // The cell's string-table entry; only string-table columns answer true.
    // This one empties the entry and answers false.
    virtual bool Get(int row, gcStringTableEntry* entry) const;
    // The null GUID here.
    virtual void Get(int row, cGUID* guid) const;
    // Negative when row a sorts before row b, 0 when equal, positive after.
    virtual int Compare(int a, int b) const = 0;
    // The object that holds the cells when they live outside the column.
    virtual cBase* GetContainer() const { return nullptr; }
    // The bit-stream form; Read consumes exactly what Write produced. A
    // count or length that is negative, or larger than the stream can still
    // hold, or data that ends early, leaves the column as it was and marks
    // the stream overrun.
    virtual void Write(cOutStream& stream) const;
    virtual void Read(cInStream& stream);
    using cBase::Read;
    // Passes over what Read would consume, changing nothing in the column;
    // the same failures mark the stream overrun.
    virtual void Skip(cInStream& stream);

protected:
    // Opens the kind's block (a version in [lowest, newest]) and the column
    // block inside it; fields(block, version) reads the rest. Anything
    // rejected skips the kind's block and answers false.
    template <class Fields>
    bool ReadKind(cFile& file, uint32_t lowest, uint32_t newest, Fields fields);
    // Opens the column block; false (skipped) for a version other than 1.
    static bool ReadColumnPart(cFile& file);
};

// Byte, short and float cells share one implementation.
template <class Cell>
class gcTableColumnNumberT : public gcTableColumn
{
public:
    explicit gcTableColumnNumberT(cBase* owner = nullptr) : gcTableColumn(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void SetSize(int rows) override { m_cells.SetSize(rows < 0 ? 0 : rows, Cell()); }
    void Set(int row, const char16_t* text, bool flag) override;
    void Set(int row, float value) override;
    float Get(int row) const override;
    void Get(int row, char16_t* text, int max) const override;
    using gcTableColumn::Get;
    int Compare(int a, int b) const override;
    void Write(cOutStream& stream) const override;
    void Read(cInStream& stream) override;
    void Skip(cInStream& stream) override;
    using gcTableColumn::Read;

    int GetNumCells() const { return m_cells.GetSize(); }
    cArray<Cell>& GetCells() { return m_cells; }

protected:
    bool Has(int row) const { return row >= 0 && row < m_cells.GetSize(); }

    cArray<Cell> m_cells;
};

class gcTableColumnByte : public gcTableColumnNumberT<unsigned char>
{
    C_REFLECTED_CLASS(gcTableColumnByte, gcTableColumn)
public:
    explicit gcTableColumnByte(cBase* owner = nullptr) : gcTableColumnNumberT(owner) {}
};

class gcTableColumnShort : public gcTableColumnNumberT<short>
{
    C_REFLECTED_CLASS(gcTableColumnShort, gcTableColumn)
public:
    explicit gcTableColumnShort(cBase* owner = nullptr) : gcTableColumnNumberT(owner) {}
};

class gcTableColumnFloat : public gcTableColumnNumberT<float>
{
    C_REFLECTED_CLASS(gcTableColumnFloat, gcTableColumn)
public:
    explicit gcTableColumnFloat(cBase* owner = nullptr) : gcTableColumnNumberT(owner) {}
};

// Cells "%08X%08X" as text; Get(row) is 1.0 for a non-null GUID.
class gcTableColumnGUID : public gcTableColumn
{
    C_REFLECTED_CLASS(gcTableColumnGUID, gcTableColumn)
public:
    explicit gcTableColumnGUID(cBase* owner = nullptr) : gcTableColumn(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void SetSize(int rows) override { m_cells.SetSize(rows < 0 ? 0 : rows); }
    // The text narrowed and scanned as two hexadecimal halves of up to 8
    // digits; a half that does not scan keeps its value.
    void Set(int row, const char16_t* text, bool flag) override;
    void Set(int, float) override {}
    float Get(int row) const override;
    void Get(int row, char16_t* text, int max) const override;
    void Get(int row, cGUID* guid) const override;
    using gcTableColumn::Get;
    // High halves as unsigned numbers, then low halves.
    int Compare(int a, int b) const override;
    using gcTableColumn::Read;

    cArray<cGUID>& GetCells() { return m_cells; }

private:
    bool Has(int row) const { return row >= 0 && row < m_cells.GetSize(); }

    cArray<cGUID> m_cells;
};

// Text cells of capacity characters each, terminator included. A row's
// room is min(capacity, its own length); a capacity of 0 or less gives
// cells without storage. Cells compare ignoring the case of A-Z.
class gcTableColumnStringBuffer : public gcTableColumn
{
    C_REFLECTED_CLASS(gcTableColumnStringBuffer, gcTableColumn)
public:
    explicit gcTableColumnStringBuffer(cBase* owner = nullptr) : gcTableColumn(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // n rows, every buffer exactly capacity characters (text kept, always
    // terminated).
    void SetSize(int rows) override;
    void Set(int row, const char16_t* text, bool flag) override;
    void Set(int, float) override {}
    void Get(int row, char16_t* text, int max) const override;
    using gcTableColumn::Get;
    int Compare(int a, int b) const override;
    void Write(cOutStream& stream) const override;
    void Read(cInStream& stream) override;
    void Skip(cInStream& stream) override;
    using gcTableColumn::Read;

    int GetCapacity() const { return m_capacity; }
    void SetCapacity(int capacity) { m_capacity = capacity; }
    int GetNumCells() const { return m_cells.GetSize(); }

private:
    // The row's text, or null outside the cells or without storage.
    const char16_t* Text(int row) const;

    int m_capacity = 0;
    cArray<cArray<char16_t>> m_cells;
};

// Cells that are the entries of a string table (shared with its other
// users): entry i is the cell of row i. Invalid while the table is not
// loaded: empty texts, no sets, never a sort key.
class gcTableColumnStringTable : public gcTableColumn
{
    C_REFLECTED_CLASS(gcTableColumnStringTable, gcTableColumn)
public:
    explicit gcTableColumnStringTable(cBase* owner = nullptr) : gcTableColumn(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    // The handle and the flag: both columns share one table.
    void AssignCopy(const cBase* source) override;
    // Reports itself, then the string table.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    bool IsValid() const override { return GetTable() != nullptr; }
    cBase* GetContainer() const override;
    // Grows the table's entries to rows; the table is shared, so a smaller
    // size removes none.
    void SetSize(int rows) override;
    // Nothing when flag is true; else the column's flag goes to the table
    // and the row's entry takes the text (an empty text removes it).
    void Set(int row, const char16_t* text, bool flag) override;
    void Set(int, float) override {}
    void Get(int row, char16_t* text, int max) const override;
    // (table, entry) when the row has an entry; the entry unchanged
    // otherwise. True in every case.
    bool Get(int row, gcStringTableEntry* entry) const override;
    using gcTableColumn::Get;
    int Compare(int a, int b) const override;
    using gcTableColumn::Read;

    gcStringTable* GetTable() const;
    void SetTable(gcStringTable* table);
    bool GetStringTableFlag() const { return m_stringTableFlag; }
    void SetStringTableFlag(bool flag) { m_stringTableFlag = flag; }

private:
    // Row's entry, or null.
    const gcString* Entry(int row) const;

    cHandle m_table;
    bool m_stringTableFlag = true;
};
