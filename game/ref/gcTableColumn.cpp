/*
 * Implements table cells kept as numbers, GUIDs, text buffers or entries of a shared string table.
 * Loading from a file opens the kind's block, then the column block inside it, then the fields,
 * and a rejected part skips the kind's block whole. Loading numbers or text from a bit stream runs
 * twice, first over a copy of the stream without storing, then for real, so bad data is found
 * before a cell changes. The string-table kind holds just a handle and a flag and resolves its
 * table whenever it needs a cell, so its cells are there only while the table is.
 */
#include "game/ref/gcTableColumn.h"

#include "core/cInStream.h"
#include "core/cObject.h"
#include "core/cOutStream.h"
#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "core/cStr.h"
#include "game/ref/gcStringTable.h"

#include <charconv>
#include <cstring>
#include <type_traits>

// The base is abstract and passes no New; the six concrete kinds do.
C_REFLECTED_TYPE(gcTableColumn, "TableColumn", 0x241, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcTableColumnByte, "TableColumnByte", 0x242, &gcTableColumnByte::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcTableColumnShort, "TableColumnShort", 0x243, &gcTableColumnShort::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcTableColumnFloat, "TableColumnFloat", 0x244, &gcTableColumnFloat::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcTableColumnStringTable, "TableColumnStringTable", 0x245, &gcTableColumnStringTable::New, nullptr,
                 nullptr, 0)
C_REFLECTED_TYPE(gcTableColumnStringBuffer, "TableColumnStringBuffer", 0x246, &gcTableColumnStringBuffer::New,
                 nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcTableColumnGUID, "TableColumnGUID", 0x247, &gcTableColumnGUID::New, nullptr, nullptr, 0)

namespace
{
// Bits a stream has left to read.
int64_t BitsLeft(const cInStream& stream)
{
    // The byte size is widened before the multiplication so that a large stream cannot overflow an
    // int. A 5-byte stream at bit 12 has 40 - 12 = 28 bits left.
    return static_cast<int64_t>(stream.size) * 8 - stream.bitPos;
}

// A count read from the stream that names no more elements than the stream
// still holds bits (every compact element takes at least one); else the
// stream is marked overrun.
bool ReadCount(cInStream& stream, int& count)
{
    stream.Read(count, 32, true);
    if (stream.HasOverrun())
        return false;
    // This bounds the loops and allocations that follow, but does not prove that the data is
    // complete. With 28 bits left a count of 29 is refused, while 28 passes even if the cells need
    // more bits; the overrun checks of the callers catch that.
    if (count < 0 || count > BitsLeft(stream))
    {
        stream.overrun = true;
        return false;
    }
    return true;
}

// Runs read over a copy of the stream first: only when the whole form reads
// cleanly does read run again for real. Otherwise the stream is left
// overrun at its end and the column as it was.
template <class Read>
void ReadChecked(cInStream& stream, Read read)
{
    cInStream scout = stream;
    // A reader may return true after running off the end, since it does not check each cell, so
    // the overrun state is tested as well.
    if (!read(scout, false) || scout.HasOverrun())
    {
        scout.overrun = true;
        stream = scout;
        return;
    }
    // The caller's stream has not moved yet, so this pass starts at the same bit as the scout did
    // and ends just past the data.
    read(stream, true);
}

// Text of the given 8-bit form into the caller's buffer within max.
void CopyOut(char16_t* text, int max, const char* formatted)
{
    if (text)
        cStrCopy(text, formatted, max);
}

// Copies at most room - 1 characters of source (which may lack a
// terminator within room) and a terminator; nothing for room < 1.
void CopyBounded(char16_t* dst, const char16_t* source, int room)
{
    // Without this return the terminator below would be written even for a cell that has no
    // storage.
    if (room < 1)
        return;
    // The bound is tested before the character is read, so an unterminated source is not read past
    // room - 1. With room 4, "abcd" gives "abc" and a terminator at index 3.
    int i = 0;
    if (source)
        for (; i < room - 1 && source[i] != 0; ++i)
            dst[i] = source[i];
    dst[i] = 0;
}
} // namespace

// ---------------------------------------------------------------------------
// gcTableColumn

void gcTableColumn::GetName(char* out) const
{
    cStrCopy(out, GetType()->GetDisplayName());
}

float gcTableColumn::Get(int) const
{
    return 0.0f;
}

bool gcTableColumn::Get(int, gcStringTableEntry* entry) const
{
    if (entry)
        *entry = gcStringTableEntry();
    return false;
}

void gcTableColumn::Get(int, cGUID* guid) const
{
    if (guid)
        *guid = cGUID();
}

// A kind that keeps these three defaults puts nothing in the stream and takes nothing out, so the
// columns after it stay in step.
void gcTableColumn::Write(cOutStream&) const {}

void gcTableColumn::Read(cInStream&) {}

void gcTableColumn::Skip(cInStream&) {}

bool gcTableColumn::ReadColumnPart(cFile& file)
{
    // This nested block opens at the file's current position, so it must be read after the kind's
    // header and before the kind's first field.
    cReadBlock block(file, 1, true);
    if (block.GetVersion() != 1)
    {
        block.Skip();
        return false;
    }
    return true;
}

template <class Fields>
bool gcTableColumn::ReadKind(cFile& file, uint32_t lowest, uint32_t newest, Fields fields)
{
    cReadBlock block(file, newest, true);
    const uint32_t version = block.GetVersion();
    // The order of the tests matters: the version is checked before anything inside the block is
    // read, and fields runs only once the column block has been passed.
    if (version < lowest || version > newest || !ReadColumnPart(file) || !fields(block, version))
    {
        block.Skip();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Byte, short and float kinds

namespace
{
bool ReadCells(cReadBlock& block, cArray<unsigned char>& cells, int n)
{
    return block.Read(n, cells.GetData());
}
bool ReadCells(cReadBlock& block, cArray<short>& cells, int n)
{
    // The bits are read as unsigned and land unchanged in the signed cells, so 0xFFFF becomes -1.
    return block.Read(n, reinterpret_cast<unsigned short*>(cells.GetData()));
}
bool ReadCells(cReadBlock& block, cArray<float>& cells, int n)
{
    return block.Read(n, cells.GetData());
}
bool ReadCells(cReadBlock& block, cArray<cGUID>& cells, int n)
{
    for (int i = 0; i < n; ++i)
        if (!block.Read(cells[i]))
            return false;
    return true;
}

// u32 count, then the cells; a count the block cannot hold fails with the
// cells unchanged.
template <class Cell>
bool ReadCellBlock(cReadBlock& block, cArray<Cell>& cells, unsigned size)
{
    int n = 0;
    if (!block.Read(n))
        return false;
    if (n <= 0)
    {
        cells.RemoveAll();
        return true;
    }
    // The count comes from the file, so it is checked against the block before memory is requested
    // for it.
    if (!block.CanHold(static_cast<uint64_t>(n), size))
        return false;
    cells.SetSize(n, Cell());
    // The size is checked again because ReadCells writes n cells and relies on the array having
    // reached that length. A failure from here on does not bring the old size back.
    return cells.GetSize() == n && ReadCells(block, cells, n);
}

void WriteCell(cOutStream& stream, unsigned char cell)
{
    stream.Write(static_cast<unsigned>(cell), 8, true);
}
void WriteCell(cOutStream& stream, short cell)
{
    stream.Write(cell, 16, true);
}
void WriteCell(cOutStream& stream, float cell)
{
    stream.Write(cell, true);
}
void ReadCell(cInStream& stream, unsigned char& cell)
{
    unsigned value = 0;
    stream.Read(value, 8, true);
    cell = static_cast<unsigned char>(value);
}
void ReadCell(cInStream& stream, short& cell)
{
    stream.Read(cell, 16, true);
}
void ReadCell(cInStream& stream, float& cell)
{
    stream.Read(cell, true);
}
} // namespace

template <class Cell>
bool gcTableColumnNumberT<Cell>::Read(cFile& file, cMemPool*)
{
    return ReadKind(file, 1, 1,
                    [&](cReadBlock& block, uint32_t) { return ReadCellBlock(block, m_cells, sizeof(Cell)); });
}

template <class Cell>
void gcTableColumnNumberT<Cell>::AssignCopy(const cBase* source)
{
    // The template has no reflected type of its own, so the exact types are compared. A byte
    // column given a short column stays as it is, and the cast below relies on equal cell types.
    if (!source || source == this || source->GetType() != GetType())
        return;
    m_cells = static_cast<const gcTableColumnNumberT*>(source)->m_cells;
}

template <class Cell>
void gcTableColumnNumberT<Cell>::Set(int row, const char16_t* text, bool)
{
    if (!Has(row))
        return;
    // Null text stores 0. Integer text is cut to the cell's width, so "300" in a byte column
    // stores 300 - 256 = 44.
    if constexpr (std::is_same_v<Cell, float>)
        m_cells[row] = text ? cAtoF(text) : 0.0f;
    else
        m_cells[row] = static_cast<Cell>(text ? cAtoI(text) : 0);
}

template <class Cell>
void gcTableColumnNumberT<Cell>::Set(int row, float value)
{
    if (!Has(row))
        return;
    // The float becomes an int first, so the narrowing to the cell takes place between integers.
    if constexpr (std::is_same_v<Cell, float>)
        m_cells[row] = value;
    else
        m_cells[row] = static_cast<Cell>(cFloatToInt(value));
}

template <class Cell>
float gcTableColumnNumberT<Cell>::Get(int row) const
{
    // Bytes and shorts convert to float without loss.
    return Has(row) ? static_cast<float>(m_cells[row]) : 0.0f;
}

template <class Cell>
void gcTableColumnNumberT<Cell>::Get(int row, char16_t* text, int max) const
{
    // Formatted without the host's locale: "%i" or "%.2f".
    char formatted[kNumberTextLength + 8] = {};
    if (Has(row))
    {
        std::to_chars_result result;
        // The longest float text fits exactly: a sign, 39 digits, the point and 2 decimals make 43
        // characters, which is kNumberTextLength - 1.
        if constexpr (std::is_same_v<Cell, float>)
            result = std::to_chars(formatted, formatted + kNumberTextLength - 1, m_cells[row],
                                   std::chars_format::fixed, 2);
        else
            result = std::to_chars(formatted, formatted + kNumberTextLength - 1, static_cast<int>(m_cells[row]));
        // std::to_chars writes no terminator; on success ptr is one past the last character, and
        // the end passed above leaves room for it.
        if (result.ec == std::errc())
            *result.ptr = '\0';
        else
            formatted[0] = '\0';
    }
    CopyOut(text, max, formatted);
}

template <class Cell>
int gcTableColumnNumberT<Cell>::Compare(int a, int b) const
{
    // A NaN is neither less nor greater: it compares equal to everything.
    const Cell x = Has(a) ? m_cells[a] : Cell();
    // A row outside the cells competes as 0, so in a short column a row holding -5 sorts before
    // it.
    const Cell y = Has(b) ? m_cells[b] : Cell();
    return x < y ? -1 : y < x ? 1 : 0;
}

template <class Cell>
void gcTableColumnNumberT<Cell>::Write(cOutStream& stream) const
{
    const int n = m_cells.GetSize();
    stream.Write(n, 32, true);
    for (int i = 0; i < n; ++i)
        WriteCell(stream, m_cells[i]);
}

template <class Cell>
void gcTableColumnNumberT<Cell>::Skip(cInStream& stream)
{
    // Read's scouting pass stores nothing.
    cInStream scout = stream;
    int n = 0;
    if (ReadCount(scout, n))
    {
        for (int i = 0; i < n && !scout.HasOverrun(); ++i)
        {
            // The cell is decoded and dropped with the same ReadCell that Read uses, which keeps
            // the two in step on how many bits a cell takes.
            Cell cell{};
            ReadCell(scout, cell);
        }
    }
    else
    {
        scout.overrun = true;
    }
    // The position is handed back on failure too, together with the overrun mark.
    stream = scout;
}

template <class Cell>
void gcTableColumnNumberT<Cell>::Read(cInStream& stream)
{
    ReadChecked(stream, [&](cInStream& in, bool store) {
        int n = 0;
        if (!ReadCount(in, n))
            return false;
        // The scouting pass must not resize, or data that ends early would already have changed
        // the column. A count of 0 empties it in the storing pass.
        if (store)
        {
            m_cells.SetSize(n, Cell());
            if (m_cells.GetSize() != n)
                return false;
        }
        for (int i = 0; i < n; ++i)
        {
            Cell cell{};
            ReadCell(in, cell);
            if (store)
                m_cells[i] = cell;
        }
        return true;
    });
}

// The member bodies live in this source file, so other files can link only to the cell types
// instantiated here. A new one needs its line here and its own ReadCells, WriteCell and ReadCell
// overloads.
template class gcTableColumnNumberT<unsigned char>;
template class gcTableColumnNumberT<short>;
template class gcTableColumnNumberT<float>;

// ---------------------------------------------------------------------------
// GUID kind

bool gcTableColumnGUID::Read(cFile& file, cMemPool*)
{
    // The 8 is the stored size of a GUID, two 32-bit halves.
    return ReadKind(file, 1, 1, [&](cReadBlock& block, uint32_t) { return ReadCellBlock(block, m_cells, 8); });
}

void gcTableColumnGUID::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    m_cells = static_cast<const gcTableColumnGUID*>(source)->m_cells;
}

void gcTableColumnGUID::Set(int row, const char16_t* text, bool)
{
    // Null text leaves the GUID alone, whereas the numeric kinds store 0 for it.
    if (!Has(row) || !text)
        return;
    // Only the first 16 hexadecimal digits can matter to the scan.
    char narrow[32];
    cStrCopy(narrow, text, static_cast<int>(sizeof narrow));
    m_cells[row].Set(narrow);
}

float gcTableColumnGUID::Get(int row) const
{
    return Has(row) && m_cells[row].IsValid() ? 1.0f : 0.0f;
}

void gcTableColumnGUID::Get(int row, char16_t* text, int max) const
{
    char formatted[kNumberTextLength] = {};
    if (Has(row))
        m_cells[row].GetText(formatted);
    CopyOut(text, max, formatted);
}

void gcTableColumnGUID::Get(int row, cGUID* guid) const
{
    if (guid)
        *guid = Has(row) ? m_cells[row] : cGUID();
}

int gcTableColumnGUID::Compare(int a, int b) const
{
    const cGUID x = Has(a) ? m_cells[a] : cGUID();
    const cGUID y = Has(b) ? m_cells[b] : cGUID();
    // The halves are compared rather than subtracted, because an unsigned difference wraps and
    // would lose its sign.
    if (x.m_high != y.m_high)
        return x.m_high < y.m_high ? -1 : 1;
    if (x.m_low != y.m_low)
        return x.m_low < y.m_low ? -1 : 1;
    return 0;
}

// ---------------------------------------------------------------------------
// String-buffer kind

namespace
{
// Makes a row's buffer end in a terminator.
void Terminate(cArray<char16_t>& row)
{
    // The last character is overwritten, not appended to: a full row "abcd" becomes "abc".
    if (row.GetSize() > 0)
        row[row.GetSize() - 1] = 0;
}
} // namespace

bool gcTableColumnStringBuffer::Read(cFile& file, cMemPool*)
{
    return ReadKind(file, 3, 3, [&](cReadBlock& block, uint32_t) {
        int capacity = 0;
        int n = 0;
        if (!block.Read(capacity) || !block.Read(n))
            return false;
        // The capacity is kept apart from the row lengths that follow. Rows keep the length they
        // were stored with until SetSize is called, so Set and Get have to respect both limits.
        m_capacity = capacity;
        if (n <= 0)
        {
            m_cells.RemoveAll();
            return true;
        }
        // Each row stores at least its own u32 length, so 10 rows need 40 bytes or more.
        if (!block.CanHold(static_cast<uint64_t>(n), 4))
            return false;
        m_cells.SetSize(n);
        if (m_cells.GetSize() != n)
            return false;
        for (int i = 0; i < n; ++i)
        {
            int m = 0;
            if (!block.Read(m))
                return false;
            cArray<char16_t>& row = m_cells[i];
            if (m <= 0)
            {
                // The outer array may have been filled before, so a row stored as empty has to
                // drop its earlier text.
                row.RemoveAll();
                continue;
            }
            if (!block.CanHold(static_cast<uint64_t>(m), 2))
                return false;
            row.SetSize(m, 0);
            if (row.GetSize() != m || !block.Read(m, reinterpret_cast<unsigned short*>(row.GetData())))
                return false;
            Terminate(row);
        }
        return true;
    });
}

void gcTableColumnStringBuffer::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcTableColumnStringBuffer* other = static_cast<const gcTableColumnStringBuffer*>(source);
    m_capacity = other->m_capacity;
    m_cells = other->m_cells;
}

void gcTableColumnStringBuffer::SetSize(int rows)
{
    m_cells.SetSize(rows < 0 ? 0 : rows);
    // SetCapacity changes only the number; the row buffers take the new capacity here.
    const int capacity = m_capacity < 0 ? 0 : m_capacity;
    for (int i = 0; i < m_cells.GetSize(); ++i)
    {
        m_cells[i].SetSize(capacity, 0);
        // Cutting a row that holds "hello" to 4 characters leaves "hell" without a terminator, and
        // this turns it into "hel".
        Terminate(m_cells[i]);
    }
}

const char16_t* gcTableColumnStringBuffer::Text(int row) const
{
    if (row < 0 || row >= m_cells.GetSize())
        return nullptr;
    return m_cells[row].GetData();
}

void gcTableColumnStringBuffer::Set(int row, const char16_t* text, bool)
{
    if (row < 0 || row >= m_cells.GetSize())
        return;
    cArray<char16_t>& cell = m_cells[row];
    // A row may be shorter than the capacity after loading. With capacity 16 and a row of 8, at
    // most 7 characters are stored; a row without storage gives room 0 and nothing is written.
    const int room = m_capacity < cell.GetSize() ? m_capacity : cell.GetSize();
    CopyBounded(cell.GetData(), text ? text : u"", room);
}

void gcTableColumnStringBuffer::Get(int row, char16_t* text, int max) const
{
    if (!text || max < 1)
        return;
    const char16_t* cell = Text(row);
    // Three limits apply: the caller's room, the capacity and the row's length. For 256, 16 and 8
    // the room is 8, so at most 7 characters come out.
    int room = max < m_capacity ? max : m_capacity;
    if (cell && m_cells[row].GetSize() < room)
        room = m_cells[row].GetSize();
    // Without a cell (or room), only the terminator.
    CopyBounded(text, cell, room < 1 ? 1 : room);
}

int gcTableColumnStringBuffer::Compare(int a, int b) const
{
    return cStrCompare(Text(a), Text(b), true);
}

void gcTableColumnStringBuffer::Write(cOutStream& stream) const
{
    const int n = m_cells.GetSize();
    stream.Write(n, 32, true);
    for (int i = 0; i < n; ++i)
    {
        // The whole buffer goes out, including what follows the terminator, so a read restores the
        // row's length. The capacity is not written and stays whatever the reading column has.
        const cArray<char16_t>& row = m_cells[i];
        const int m = row.GetSize();
        stream.Write(m, 32, true);
        for (int j = 0; j < m; ++j)
            stream.Write(static_cast<unsigned>(row[j]), 16, true);
    }
}

void gcTableColumnStringBuffer::Skip(cInStream& stream)
{
    cInStream scout = stream;
    int n = 0;
    bool ok = ReadCount(scout, n);
    for (int i = 0; ok && i < n && !scout.HasOverrun(); ++i)
    {
        int m = 0;
        // Each length is checked against the bits left at that point, so a corrupt length in a
        // later row is caught as well as one in the first.
        ok = ReadCount(scout, m);
        for (int j = 0; ok && j < m && !scout.HasOverrun(); ++j)
        {
            unsigned c = 0;
            scout.Read(c, 16, true);
        }
    }
    if (!ok)
        scout.overrun = true;
    stream = scout;
}

void gcTableColumnStringBuffer::Read(cInStream& stream)
{
    ReadChecked(stream, [&](cInStream& in, bool store) {
        int n = 0;
        if (!ReadCount(in, n))
            return false;
        if (store)
        {
            m_cells.SetSize(n);
            if (m_cells.GetSize() != n)
                return false;
        }
        for (int i = 0; i < n; ++i)
        {
            int m = 0;
            if (!ReadCount(in, m))
                return false;
            if (store)
            {
                // The length comes from the stream, not from the capacity, and the size check
                // guards the indexed writes below.
                m_cells[i].SetSize(m, 0);
                if (m_cells[i].GetSize() != m)
                    return false;
            }
            for (int j = 0; j < m; ++j)
            {
                unsigned c = 0;
                in.Read(c, 16, true);
                if (store)
                    m_cells[i][j] = static_cast<char16_t>(c);
            }
            if (store)
                Terminate(m_cells[i]);
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// String-table kind

bool gcTableColumnStringTable::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, 1, 2, [&](cReadBlock& block, uint32_t version) {
        // The handle is read into a local, so a failed read leaves the column's table in place.
        cHandleT<gcStringTable> table;
        if (!table.Read(block, pool))
            return false;
        m_table = table;
        if (version >= 2)
        {
            // A version 1 block has no flag, and the column then keeps the one it has, true unless
            // it was changed.
            bool flag = m_stringTableFlag;
            if (!block.Read(flag))
                return false;
            m_stringTableFlag = flag;
        }
        return true;
    });
}

void gcTableColumnStringTable::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcTableColumnStringTable* other = static_cast<const gcTableColumnStringTable*>(source);
    m_table = other->m_table;
    m_stringTableFlag = other->m_stringTableFlag;
}

void gcTableColumnStringTable::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                               unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    // The table is reported with this column as the referrer, not the object that led here.
    cObject::VisitReference(m_table.Get(), mark, this, callback, user, pass);
}

gcStringTable* gcTableColumnStringTable::GetTable() const
{
    cObject* object = m_table.Get();
    // The handle is untyped, so an object of another type is treated like a table that is not
    // loaded.
    return object && object->IsA(gcStringTable::Type()) ? static_cast<gcStringTable*>(object) : nullptr;
}

void gcTableColumnStringTable::SetTable(gcStringTable* table)
{
    m_table = cHandle(table);
}

cBase* gcTableColumnStringTable::GetContainer() const
{
    return GetTable();
}

const gcString* gcTableColumnStringTable::Entry(int row) const
{
    const gcStringTable* table = GetTable();
    return table ? table->GetSubObject(row) : nullptr;
}

void gcTableColumnStringTable::SetSize(int rows)
{
    // The string table is shared with its other users: it grows to give the
    // column its rows, and never loses entries that others may hold.
    gcStringTable* table = GetTable();
    if (table && rows > table->GetNumSubObjects())
        table->SetSize(rows);
}

void gcTableColumnStringTable::Set(int row, const char16_t* text, bool flag)
{
    gcStringTable* table = GetTable();
    if (flag || !table)
        return;
    // The flag belongs to the whole table, so when columns share one, the last to set a text
    // decides it.
    table->SetTableFlag(m_stringTableFlag ? 1 : 0);
    // The table ignores a row beyond its slots, so SetSize has to make room first.
    table->Set(row, text ? text : u"");
}

void gcTableColumnStringTable::Get(int row, char16_t* text, int max) const
{
    if (!text)
        return;
    const gcString* entry = Entry(row);
    CopyBounded(text, entry ? entry->Get() : u"", max);
}

bool gcTableColumnStringTable::Get(int row, gcStringTableEntry* entry) const
{
    // True does not tell whether the row has an entry; a caller that needs to know presets entry
    // and looks at it afterwards.
    const gcString* string = Entry(row);
    if (string && entry)
        *entry = gcStringTableEntry(GetTable(), cSubHandleT<gcString>(string->GetSubHandleValue()));
    return true;
}

int gcTableColumnStringTable::Compare(int a, int b) const
{
    // An empty slot, a row outside the table and an unloaded table all give null here, so they
    // compare alike.
    const gcString* x = Entry(a);
    const gcString* y = Entry(b);
    return cStrCompare(x ? x->Get() : nullptr, y ? y->Get() : nullptr, true);
}
