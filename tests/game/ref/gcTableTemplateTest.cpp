// Table templates: cells of every column kind as numbers and text, rows
// outside a column's cells, stored tables and columns, bit-stream round
// trips and broken streams, and queries (filters, keys, compare events,
// stability against the library's stable sort).
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cStr.h"
#include "game/ref/gcStringTable.h"
#include "game/ref/gcTableTemplate.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace gcTableTemplateTest
{
// An action that returns what its function makes of the stack data.
class cTableTestAction : public gcAction
{
    C_REFLECTED_CLASS(cTableTestAction, gcAction)
public:
    explicit cTableTestAction(cBase* owner = nullptr) : gcAction(owner) {}
    // Runs the stored function on the stack data of the event being evaluated, then records the
    // result there and sets the return flag, so a script reads as one that returned this number.
    // The function must be set before the first evaluation, because calling an empty std::function
    // throws.
    float Evaluate() const override
    {
        gcEventStackData* data = gcEvent::GetCurStackData();
        const float result = function(*data);
        data->m_fResult = result;
        data->m_flags |= gcEventStackData::kFlagReturn;
        return result;
    }
    // Copying does nothing, so a copied action keeps the function it already had, or none at all.
    void AssignCopy(const cBase*) override {}
    std::function<float(const gcEventStackData&)> function;
};

C_REFLECTED_TYPE(cTableTestAction, "Table Test Action", 0x7E5E0C02, &cTableTestAction::New, nullptr, nullptr, 0)

// Writes the seed of the table fuzz target.
void Seed(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    // An empty root skips the seed, so a test that calls this runs the same way without a corpus
    // folder.
    if (!corpus.empty())
        CheckOrWriteSeed(corpus / "fuzz_table_template" / name, bytes);
}

std::u16string Text(const gcTableColumn& column, int row, int max = 64)
{
    // The buffer has 4 units more than the room, and at least 5 units even when max is 0 or
    // negative. A stray write then lands on a '#' that the loop below checks: with max 3 there are
    // 7 units, and units 3 to 6 must stay '#'.
    std::vector<char16_t> buffer(std::max(max, 1) + 4, u'#');
    column.Get(row, buffer.data(), max);
    // Past the room nothing is written.
    for (size_t i = std::max(max, 0); i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], u'#') << "written past max " << max;
    // Without room no terminator was written, so the buffer can't be read as a string. The marker
    // also keeps this case apart from a cell whose text is empty.
    if (max <= 0)
        return u"<none>";
    // This reads up to the terminator, so a column given room for at least one unit has to write
    // one, also for an empty cell.
    return std::u16string(buffer.data());
}

class TableTemplateTest : public ReferenceFixture
{
protected:
    // The column belongs to the caller, who deletes it or hands it to a table through MakeTable.
    template <class Column>
    Column* MakeColumn(int rows)
    {
        Column* column = New<Column>();
        column->SetSize(rows);
        return column;
    }
    // A table of the columns (owned by it) and rows 0 .. rows - 1.
    gcTableTemplate* MakeTable(std::initializer_list<gcTableColumn*> columns, int rows)
    {
        gcTableTemplate* table = Make<gcTableTemplate>("Table");
        cEnumeration* enumeration = Make<cEnumeration>("Columns");
        enumeration->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        // The enumeration gets one entry for each column, since the number of entries decides how
        // many columns a table has when it is read from a file.
        for (size_t i = 0; i < columns.size(); ++i)
        {
            cEnumerationValue value;
            enumeration->CreateSubObject(cEnumerationEntry::Type(), &value);
        }
        table->GetColumnEnumeration() = cHandleT<cEnumeration>(enumeration);
        table->GetColumns().SetSize(static_cast<int>(columns.size()));
        int i = 0;
        for (gcTableColumn* column : columns)
            table->GetColumns().Set(i++, column);
        table->GetRowList().SetSize(rows, 0);
        // Each row list element starts as its own index, so before a query the selection reads 0,
        // 1, 2 and so on.
        for (int r = 0; r < rows; ++r)
            table->GetRowList()[r] = r;
        table->Reset(Pool(), false);
        return table;
    }
    // Writes the cells directly instead of through Set, so the values given here don't depend on
    // the number and text conversions under test.
    gcTableColumnByte* Bytes(std::initializer_list<int> cells)
    {
        auto* column = MakeColumn<gcTableColumnByte>(static_cast<int>(cells.size()));
        int i = 0;
        for (int c : cells)
            column->GetCells()[i++] = static_cast<unsigned char>(c);
        return column;
    }
    // Copies the row list as the table reports it: the stored or initial order before a query, the
    // kept and sorted rows after one.
    std::vector<int> Selection(const gcTableTemplate& table)
    {
        std::vector<int> rows;
        for (int i = 0; i < table.GetNumSelected(); ++i)
            rows.push_back(table.GetSelected(i));
        return rows;
    }
    gcValue* Number(float value)
    {
        return RefBuild::Constant(Pool(), value);
    }
    // Keys as (column, order) pairs.
    void Keys(std::initializer_list<std::pair<float, float>> keys)
    {
        // Both arrays are emptied and refilled together because a query pairs a column with an
        // order by index. Values left over from an earlier call would shift the pairs.
        columns.RemoveAll();
        orders.RemoveAll();
        for (const auto& [column, order] : keys)
        {
            columns.InsertAt(columns.GetSize(), static_cast<gcValue*>(Number(column)));
            orders.InsertAt(orders.GetSize(), static_cast<gcValue*>(Number(order)));
        }
    }
    // The first call appends one action to the event; later calls only replace that action's
    // function, so an event never runs two scripts. The cast of action 0 is valid only while these
    // events are filled through this method alone.
    void SetScript(gcEvent& event, std::function<float(const gcEventStackData&)> function)
    {
        if (!event.IsEmpty())
        {
            static_cast<cTableTestAction*>(event.GetActions()[0])->function = std::move(function);
            return;
        }
        auto* action = static_cast<cTableTestAction*>(cTableTestAction::New(Pool(), &event));
        action->function = std::move(function);
        ScriptBuild::Append(event.GetActions(), {action});
    }
    // Without compare the query gets the empty event, so a compare script set earlier in the test
    // stays in place but has no effect on this query.
    void Query(gcTableTemplate& table, bool withCompare = true)
    {
        table.Query(columns, orders, filter, postFilter, withCompare ? compare : none);
    }

    // Parallel to orders: the value at index i names the column of key i, and the order at the
    // same index gives its direction.
    cBaseArrayT<gcValue> columns;
    cBaseArrayT<gcValue> orders;
    gcEvent filter;
    gcEvent postFilter;
    gcEvent compare;
    // Stays without actions in every test; it stands for "no event" wherever a query needs an
    // argument.
    gcEvent none;
};

// Cells set from text and numbers, read back as numbers and text.
TEST_F(TableTemplateTest, ConversionTable)
{
    struct Case
    {
        const char* what;
        gcTableColumn* column;
        std::u16string setText; // empty: set the number instead
        float setValue;
        std::u16string text;
        float number;
    };
    // The capacity is set while the column has no rows, and the row is added afterwards. The
    // capacity counts the terminator, so 8 units hold 7 characters and "ABCDEFGHIJ" is cut to
    // "ABCDEFG".
    auto* capacity8 = MakeColumn<gcTableColumnStringBuffer>(0);
    capacity8->SetCapacity(8);
    capacity8->SetSize(1);
    // Integer cells keep the low bits: 300 - 256 gives 44, 70000 - 65536 gives 4464, and -1 in a
    // byte reads 255. Fractions are cut before that, so 255.9 becomes 255 and -1.5 becomes -1 and
    // then 255. Text with a trailing letter, such as "12a", counts as 0 and not as 12. Float text
    // is rounded to two decimals while the number keeps its value, as 2.126 shows.
    const Case cases[] = {
        {"byte 300", MakeColumn<gcTableColumnByte>(1), u"300", 0, u"44", 44},
        {"byte 12a", MakeColumn<gcTableColumnByte>(1), u"12a", 0, u"0", 0},
        {"byte -1", MakeColumn<gcTableColumnByte>(1), u"-1", 0, u"255", 255},
        {"byte 255.9", MakeColumn<gcTableColumnByte>(1), u"", 255.9f, u"255", 255},
        {"byte -1.5", MakeColumn<gcTableColumnByte>(1), u"", -1.5f, u"255", 255},
        {"byte 1e20 saturates", MakeColumn<gcTableColumnByte>(1), u"", 1e20f, u"255", 255},
        {"short 70000", MakeColumn<gcTableColumnShort>(1), u"", 70000.0f, u"4464", 4464},
        {"short -5", MakeColumn<gcTableColumnShort>(1), u"-5", 0, u"-5", -5},
        {"float 1.5", MakeColumn<gcTableColumnFloat>(1), u"", 1.5f, u"1.50", 1.5f},
        {"float text", MakeColumn<gcTableColumnFloat>(1), u"2.126", 0, u"2.13", 2.126f},
        {"float max", MakeColumn<gcTableColumnFloat>(1), u"", -std::numeric_limits<float>::max(),
         u"-340282346638528859811704183484516925440.00", -std::numeric_limits<float>::max()},
        {"guid", MakeColumn<gcTableColumnGUID>(1), u"0000001A0000002B", 0, u"0000001A0000002B", 1},
        {"string buffer", capacity8, u"ABCDEFGHIJ", 0, u"ABCDEFG", 0},
    };
    for (const Case& c : cases)
    {
        // An empty text selects the numeric setter, so this table can't hold a case that sets an
        // empty text.
        if (c.setText.empty())
            c.column->Set(0, c.setValue);
        else
            c.column->Set(0, c.setText.c_str(), true);
        EXPECT_EQ(Text(*c.column, 0), c.text) << c.what;
        EXPECT_EQ(c.column->Get(0), c.number) << c.what;
        // Every kind honours the room it is given.
        EXPECT_EQ(Text(*c.column, 0, 1), u"") << c.what;
        // Room counts the terminator: 3 units give two characters, so "4464" reads "44", and 1
        // unit gives only the terminator.
        EXPECT_EQ(Text(*c.column, 0, 3), c.text.substr(0, 2)) << c.what;
        EXPECT_EQ(Text(*c.column, 0, 0), u"<none>") << c.what;
        EXPECT_EQ(Text(*c.column, 0, -4), u"<none>") << c.what;
        // The cases own their columns, and each is freed once its checks are done.
        delete c.column;
    }
}

TEST_F(TableTemplateTest, Comparisons)
{
    // NaN compares equal to a number on either side, so both calls with row 0 give 0, while -3 and
    // 2 still order normally.
    auto* floats = MakeColumn<gcTableColumnFloat>(3);
    floats->Set(0, std::nanf(""));
    floats->Set(1, -3.0f);
    floats->Set(2, 2.0f);
    EXPECT_EQ(floats->Compare(0, 1), 0);
    EXPECT_EQ(floats->Compare(2, 0), 0);
    EXPECT_EQ(floats->Compare(1, 2), -1);
    EXPECT_EQ(floats->Compare(2, 1), 1);

    // The first half outranks the second, and both are compared unsigned: 0x80000000 is above 1
    // although it would be negative as a signed int, and the 0xFFFFFFFF in row 1's second half
    // doesn't help it.
    auto* guids = MakeColumn<gcTableColumnGUID>(3);
    guids->GetCells()[0] = cGUID(0x80000000, 0);
    guids->GetCells()[1] = cGUID(1, 0xFFFFFFFF);
    guids->GetCells()[2] = cGUID(0, 1);
    EXPECT_EQ(guids->Compare(0, 1), 1);
    EXPECT_EQ(guids->Compare(1, 0), -1);
    // As a number this GUID reads 1 and not its value; the second half alone is enough for that.
    EXPECT_EQ(guids->Get(2), 1.0f);
    // A half that does not scan keeps its value; long texts are bounded.
    guids->Set(2, u"zz", true);
    EXPECT_EQ(guids->GetCells()[2], cGUID(0, 1));
    guids->Set(2, u"ABC", true);
    EXPECT_EQ(guids->GetCells()[2], cGUID(0xABC, 1));
    // 200 digits are far more than the 16 that a GUID takes; each half uses 8 of them, so both end
    // as 0xFFFFFFFF.
    const std::u16string longText(200, u'F');
    guids->Set(2, longText.c_str(), true);
    EXPECT_EQ(guids->GetCells()[2], cGUID(0xFFFFFFFF, 0xFFFFFFFF));

    // Text order ignores case: "apple" and "APPLE" tie, and "Zeta" comes after "alpha", where a
    // plain code unit comparison would put the capital Z first.
    auto* texts = MakeColumn<gcTableColumnStringBuffer>(0);
    texts->SetCapacity(8);
    texts->SetSize(4);
    texts->Set(0, u"apple", false);
    texts->Set(1, u"APPLE", false);
    texts->Set(2, u"Zeta", false);
    texts->Set(3, u"alpha", false);
    EXPECT_EQ(texts->Compare(0, 1), 0);
    EXPECT_GT(texts->Compare(2, 3), 0);
    EXPECT_EQ(Text(*texts, 0, 4), u"app");
    delete floats;
    delete guids;
    delete texts;
}

// Rows outside a column's own cells read nothing and take nothing; a
// string buffer without storage takes nothing.
TEST_F(TableTemplateTest, RowsOutsideTheCells)
{
    std::vector<gcTableColumn*> kinds = {MakeColumn<gcTableColumnByte>(2), MakeColumn<gcTableColumnShort>(2),
                                         MakeColumn<gcTableColumnFloat>(2), MakeColumn<gcTableColumnGUID>(2),
                                         MakeColumn<gcTableColumnStringBuffer>(2)};
    for (gcTableColumn* column : kinds)
    {
        // With two cells, -1 lies just below the range, 2 just past it and 1000 far outside.
        for (int row : {-1, 2, 1000})
        {
            column->Set(row, 7.0f);
            column->Set(row, u"7", false);
            EXPECT_EQ(column->Get(row), 0.0f);
            EXPECT_EQ(Text(*column, row), u"");
            // Starts as a value other than the default, so the check shows that Get writes a
            // default GUID for a missing row instead of leaving the caller's value alone.
            cGUID guid(1, 1);
            column->Get(row, &guid);
            EXPECT_EQ(guid, cGUID());
        }
        char name[64];
        column->GetName(name);
        EXPECT_EQ(std::string(name), column->GetType()->GetDisplayName());
        delete column;
    }

    // Capacity 0 and a negative capacity: rows without storage.
    for (int capacity : {0, -3})
    {
        // The capacity is set before the rows are added, as in the other string buffer cases, so
        // both rows are created with nothing to hold text.
        auto* texts = MakeColumn<gcTableColumnStringBuffer>(0);
        texts->SetCapacity(capacity);
        texts->SetSize(2);
        texts->Set(0, u"abc", false);
        EXPECT_EQ(Text(*texts, 0), u"");
        delete texts;
    }
}

TEST_F(TableTemplateTest, StringTableColumn)
{
    gcStringTable* strings = Make<gcStringTable>("Names");
    strings->SetSize(3);
    strings->Set(0, u"Bob");
    strings->Set(1, u"alice");
    // A column without a string table is invalid but can still be used: setting, sizing and
    // reading it do nothing or give empty text.
    auto* column = New<gcTableColumnStringTable>();
    EXPECT_FALSE(column->IsValid());
    EXPECT_EQ(column->GetContainer(), nullptr);
    column->Set(0, u"x", false);
    column->SetSize(10);
    EXPECT_EQ(Text(*column, 0), u"");

    column->SetTable(strings);
    EXPECT_TRUE(column->IsValid());
    EXPECT_EQ(column->GetContainer(), strings);
    EXPECT_EQ(Text(*column, 0), u"Bob");
    EXPECT_EQ(Text(*column, 0, 2), u"B");
    // "Bob" comes after "alice" because case is ignored; by code units the capital B would come
    // first.
    EXPECT_GT(column->Compare(0, 1), 0);
    // Row 2 was never given a text, and an empty text sorts before "Bob".
    EXPECT_LT(column->Compare(2, 0), 0);

    // The flag true leaves the table alone.
    column->Set(0, u"Carl", true);
    EXPECT_EQ(Text(*column, 0), u"Bob");
    // With the column's flag cleared and false passed, Set writes through to the string table
    // itself, so another user of that table sees "Carl" too.
    column->SetStringTableFlag(false);
    column->Set(0, u"Carl", false);
    EXPECT_EQ(Text(*column, 0), u"Carl");
    EXPECT_EQ(strings->GetTableFlag(), 0);

    gcStringTableEntry entry;
    EXPECT_TRUE(column->Get(0, &entry));
    EXPECT_EQ(entry.Get(), strings);
    // An emptied cell is still the same entry: the entry names the string in the table, not its
    // text, so Get answers true and gives an equal entry.
    column->Set(0, u"", false);
    // A copy is needed because the next call writes into the same variable.
    const gcStringTableEntry before = entry;
    EXPECT_TRUE(column->Get(0, &entry));
    EXPECT_EQ(entry, before);
    EXPECT_EQ(Text(*column, 0), u"");
    delete column;
}

// Two string-table columns on one string table: sizing one never takes
// entries from the other, growing it gives it rows to write.
TEST_F(TableTemplateTest, SizingAStringTableColumnLeavesTheSharedTableWhole)
{
    gcStringTable* strings = Make<gcStringTable>("Shared");
    strings->SetSize(3);
    strings->Set(0, u"one");
    strings->Set(2, u"three");
    auto* mine = New<gcTableColumnStringTable>();
    auto* theirs = New<gcTableColumnStringTable>();
    mine->SetTable(strings);
    mine->SetStringTableFlag(false);
    // The copy refers to the same string table as the first column, so a change made through one
    // column shows in the other.
    theirs->AssignCopy(mine);
    // Held across the resize below to prove that an entry handed out earlier keeps naming the same
    // string.
    gcStringTableEntry held;
    theirs->Get(2, &held);

    // Asking for fewer rows than the table has removes nothing: it keeps its 3 entries, and row 2
    // still reads "three" through the other column.
    mine->SetSize(1);
    EXPECT_EQ(strings->GetNumSubObjects(), 3);
    EXPECT_EQ(Text(*theirs, 2), u"three");
    gcStringTableEntry still;
    EXPECT_TRUE(theirs->Get(2, &still));
    EXPECT_EQ(still, held);
    ASSERT_NE(held.GetSubObject(0), nullptr) << "the other user's entry still resolves";

    // Growing does reach the shared table: it goes from 3 to 5 entries, and the text written to
    // row 4 through this column is read back through the other.
    mine->SetSize(5);
    EXPECT_EQ(strings->GetNumSubObjects(), 5);
    mine->Set(4, u"five", false);
    EXPECT_EQ(Text(*theirs, 4), u"five");
    EXPECT_EQ(Text(*theirs, 0), u"one");
    delete mine;
    delete theirs;
}

// Every kind writes and reads itself; a stream that ends early or names
// more than it holds leaves the column as it was.
TEST_F(TableTemplateTest, StreamRoundTripsAndBrokenStreams)
{
    // The kinds get different row counts, 1 to 3, so the shared loop below also reads rows that a
    // column doesn't have.
    auto* bytes = MakeColumn<gcTableColumnByte>(3);
    bytes->Set(0, 0.0f);
    bytes->Set(1, 1.0f);
    bytes->Set(2, 200.0f);
    auto* shorts = MakeColumn<gcTableColumnShort>(2);
    shorts->Set(0, -32768.0f);
    shorts->Set(1, 77.0f);
    auto* floats = MakeColumn<gcTableColumnFloat>(2);
    floats->Set(0, 0.25f);
    floats->Set(1, -1e30f);
    auto* texts = MakeColumn<gcTableColumnStringBuffer>(0);
    texts->SetCapacity(6);
    texts->SetSize(2);
    texts->Set(0, u"hello", false);
    auto* guids = MakeColumn<gcTableColumnGUID>(1);
    const gcTableColumn* kinds[] = {bytes, shorts, floats, texts, guids};
    for (const gcTableColumn* column : kinds)
    {
        uint8_t buffer[512] = {};
        cOutStream out(buffer, sizeof buffer);
        column->Write(out);
        // The offset counts bits, and (bits + 7) / 8 rounds it up to whole bytes, so 33 bits need
        // 5 bytes.
        const int bits = out.GetCurrentOffset();
        Seed(std::string("stream_") + column->GetType()->GetDisplayName(),
             std::vector<uint8_t>(buffer, buffer + (bits + 7) / 8));

        // The copy keeps the kind's own settings (the capacity is not
        // streamed; GUID cells are not streamed at all).
        gcTableColumn* copy = static_cast<gcTableColumn*>(column->GetType()->New(Pool(), nullptr));
        // The copy is filled from the original and then, except for GUIDs, emptied again. It keeps
        // the settings that the stream doesn't carry, while the rows compared below must come from
        // Read.
        copy->AssignCopy(column);
        if (column != guids)
            copy->SetSize(0);
        cInStream in(buffer, (bits + 7) / 8);
        copy->Read(in);
        EXPECT_FALSE(in.HasOverrun());
        // The reader has to stop on the very bit where the writer stopped; a difference would
        // misplace whatever follows the column in the same stream.
        EXPECT_EQ(in.GetCurrentOffset(), bits);
        // Three rows are compared for every kind. Where a column has fewer, both sides read as
        // empty text.
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(Text(*copy, row), Text(*column, row)) << column->GetType()->GetDisplayName() << " " << row;

        // Truncated: every shorter stream leaves the copy as it is.
        for (int bytesKept = 0; bits > 0 && bytesKept < (bits + 7) / 8 - 1; ++bytesKept)
        {
            gcTableColumn* other = static_cast<gcTableColumn*>(column->GetType()->New(Pool(), nullptr));
            // This copy keeps its rows, unlike the one above, so a failed Read that cleared or
            // half filled them would show in row 0.
            other->AssignCopy(column);
            cInStream cut(buffer, bytesKept);
            other->Read(cut);
            EXPECT_TRUE(cut.HasOverrun()) << bytesKept;
            EXPECT_EQ(Text(*other, 0), Text(*column, 0));
            delete other;
        }
        delete copy;
    }

    // A count far beyond the stream, and a negative one.
    for (int count : {0x7FFFFFFF, -2})
    {
        uint8_t buffer[16] = {};
        cOutStream out(buffer, sizeof buffer);
        out.Write(count, 32, true);
        for (gcTableColumn* column : {static_cast<gcTableColumn*>(bytes), static_cast<gcTableColumn*>(texts)})
        {
            // A new stream for each column starts again at the count, since the read before it has
            // already used up the buffer and set the overrun.
            cInStream in(buffer, sizeof buffer);
            const std::u16string before = Text(*column, 0);
            column->Read(in);
            EXPECT_TRUE(in.HasOverrun());
            EXPECT_EQ(Text(*column, 0), before);
        }
    }
    for (const gcTableColumn* column : kinds)
        delete column;
}

// Stored tables: the enumeration decides how many columns stay.
TEST_F(TableTemplateTest, StoredTables)
{
    struct Case
    {
        // The number of enumeration entries, which is also the number of columns expected after
        // reading.
        int entries;
        // The number of columns written to the file. With 5 stored and 3 entries the last two are
        // dropped; with 3 stored and 5 entries columns 3 and 4 stay null.
        int stored;
    };
    for (const Case c : {Case{3, 5}, Case{5, 3}})
    {
        cEnumeration* enumeration = Make<cEnumeration>("Columns");
        enumeration->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        for (int i = 0; i < c.entries; ++i)
        {
            cEnumerationValue value;
            enumeration->CreateSubObject(cEnumerationEntry::Type(), &value);
        }
        ObjectFileWriter w;
        w.BeginBlock(1).ObjectPart("Table");
        RefWriter::Handle(w, Stored(enumeration));
        w.U32(c.stored);
        for (int i = 0; i < c.stored; ++i)
        {
            // One byte column with two cells. The first cell holds the column's own index, so the
            // check below can tell which stored column ended up in which place.
            w.TypeId(0x242).BeginBlock(1).BeginBlock(1).EndBlock().U32(2).U8(static_cast<uint8_t>(i)).U8(9).EndBlock();
        }
        // Two stored rows in the order 1, 0. The selection must come back in that order and not
        // sorted.
        w.U32(2).S32(1).S32(0);
        w.EndBlock();
        Seed("table_" + std::to_string(c.entries), w.Finish());
        auto file = Open(w);
        gcTableTemplate* table = New<gcTableTemplate>();
        ASSERT_TRUE(table->Read(*file, Pool()));
        EXPECT_EQ(table->GetNumColumns(), c.entries);
        EXPECT_EQ(table->GetNumRows(), 2);
        EXPECT_EQ(Selection(*table), (std::vector<int>{1, 0}));
        for (int i = 0; i < c.entries; ++i)
        {
            if (i < c.stored)
                EXPECT_EQ(table->GetColumn(i)->Get(0), static_cast<float>(i));
            else
                EXPECT_EQ(table->GetColumn(i), nullptr);
        }
        delete table;
    }
}

// The stored row count: 0 reads an empty table; a negative count, broken
// data as every stored count is, and a count past the block fail with the
// rows as they were and the file at the block's end.
TEST_F(TableTemplateTest, StoredRowCounts)
{
    // All cases read into this one table. Its 3 rows are what a failed read has to leave
    // untouched.
    gcTableTemplate* table = New<gcTableTemplate>();
    table->GetRowList().SetSize(3, 0);
    struct Case
    {
        int32_t count;
        bool ok;
        int rows;
    };
    // The order of the cases matters: count 0 succeeds and empties the table, so it comes last,
    // after those that expect the 3 rows to remain. A count of 0x10000 claims 65536 rows in a
    // block that ends right after the count.
    for (const Case c : {Case{-1, false, 3}, Case{INT32_MIN, false, 3}, Case{0x10000, false, 3}, Case{0, true, 0}})
    {
        SCOPED_TRACE(c.count);
        ObjectFileWriter w;
        w.BeginBlock(1).ObjectPart("Rows");
        RefWriter::Handle(w, {});
        w.U32(0);
        w.S32(c.count);
        w.EndBlock();
        // A marker behind the block; reading it back shows that a failed read also leaves the file
        // at the block's end and not somewhere inside.
        w.U32(0x600DF00D);
        auto file = Open(w);
        EXPECT_EQ(table->Read(*file, Pool()), c.ok);
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        EXPECT_EQ(table->GetNumRows(), c.rows);
    }
    delete table;
}

TEST_F(TableTemplateTest, StoredColumns)
{
    struct Case
    {
        const char* what;
        uint32_t type;
        std::function<void(ObjectFileWriter&)> fields;
        bool ok;
        // The expected text of row 0, looked at only when the read is meant to succeed.
        std::u16string row0;
    };
    const Case cases[] = {
        {"short", 0x243, [](ObjectFileWriter& w) { w.BeginBlock(1).BeginBlock(1).EndBlock().U32(1).S16(-300).EndBlock(); },
         true, u"-300"},
        {"float", 0x244, [](ObjectFileWriter& w) { w.BeginBlock(1).BeginBlock(1).EndBlock().U32(1).F32(0.5f).EndBlock(); },
         true, u"0.50"},
        {"guid", 0x247,
         [](ObjectFileWriter& w) { w.BeginBlock(1).BeginBlock(1).EndBlock().U32(1).Guid(0x1A, 0x2B).EndBlock(); }, true,
         u"0000001A0000002B"},
        {"string buffer", 0x246,
         [](ObjectFileWriter& w) {
             // The last stored character becomes a terminator.
             w.BeginBlock(3).BeginBlock(1).EndBlock().U32(4).U32(1).U32(3).U16('a').U16('b').U16('c').EndBlock();
         },
         true, u"ab"},
        {"string buffer version 2", 0x246,
         [](ObjectFileWriter& w) { w.BeginBlock(2).BeginBlock(1).EndBlock().U32(4).U32(0).EndBlock(); }, false, u""},
        {"column part version 2", 0x242,
         [](ObjectFileWriter& w) { w.BeginBlock(1).BeginBlock(2).EndBlock().U32(1).U8(5).EndBlock(); }, false, u""},
        {"count beyond the block", 0x243,
         [](ObjectFileWriter& w) { w.BeginBlock(1).BeginBlock(1).EndBlock().U32(1000).S16(1).EndBlock(); }, false, u""},
        {"row beyond the block", 0x246,
         [](ObjectFileWriter& w) {
             // A length of 0x40000000 characters at two bytes each makes 0x80000000 bytes, one
             // more than a signed 32-bit int can hold, with a single character stored behind it.
             // The row must be rejected and not accepted through a wrapped size.
             w.BeginBlock(3).BeginBlock(1).EndBlock().U32(4).U32(1).U32(0x40000000).U16('a').EndBlock();
         },
         false, u""},
    };
    for (const Case& c : cases)
    {
        ObjectFileWriter w;
        c.fields(w);
        w.U32(0xC0FFEE);
        std::string name = std::string("column_") + c.what;
        // The case names double as seed file names, so their spaces are replaced.
        std::replace(name.begin(), name.end(), ' ', '_');
        Seed(name, w.Finish());
        auto file = Open(w);
        // The column is created from its type id, so the same loop can read every kind through the
        // base class.
        gcTableColumn* column =
            static_cast<gcTableColumn*>(cType::GetTypeFromId(c.type)->New(Pool(), nullptr));
        EXPECT_EQ(column->Read(*file, Pool()), c.ok) << c.what;
        // A rejected block is passed over whole.
        EXPECT_EQ(ReadMarker(*file), 0xC0FFEEu) << c.what;
        if (c.ok)
        {
            EXPECT_EQ(Text(*column, 0), c.row0) << c.what;
        }
        delete column;
    }
}

TEST_F(TableTemplateTest, QueryKeysAndEvents)
{
    // Column 0 holds 3, 1, 2, 1, so rows 1 and 3 tie there; column 1 holds 0, 5, 0, 4 and can
    // break that tie.
    gcTableTemplate* table = MakeTable({Bytes({3, 1, 2, 1}), Bytes({0, 5, 0, 4})}, 4);
    // No keys, no events: every row in index order.
    table->GetRowList()[0] = 3;
    // The row list was changed to 3, 1, 2, 3 just before. The result 0, 1, 2, 3 shows that a query
    // starts from all rows and not from the earlier selection.
    Query(*table);
    EXPECT_EQ(Selection(*table), (std::vector<int>{0, 1, 2, 3}));

    Keys({{0, 1}});
    Query(*table);
    EXPECT_EQ(Selection(*table), (std::vector<int>{1, 3, 2, 0}));
    // Descending order is not the ascending result reversed: tied rows 1 and 3 keep their index
    // order, which gives 0, 2, 1, 3.
    Keys({{0, -1}});
    Query(*table);
    EXPECT_EQ(Selection(*table), (std::vector<int>{0, 2, 1, 3}));
    // The second key decides only ties of the first.
    Keys({{0, 1}, {1, 1}});
    // Rows 1 and 3 tie on 1 in column 0, and column 1 has 5 and 4 for them, so row 3 now goes
    // first.
    Query(*table);
    EXPECT_EQ(Selection(*table), (std::vector<int>{3, 1, 2, 0}));
    // Skipped keys: order 0 (column unevaluated), out of range, and no order.
    Keys({{0, 0}, {-1, 1}, {7, 1}, {0, 1}});
    // The column operand of the key with order 0. Its evaluation count shows that the order is
    // looked at first and the column is then left alone.
    auto* skipped = static_cast<cTestConstantValue*>(columns[0]);
    // Only three orders remain for four columns, so the last key, which would be valid, has no
    // order. With all four keys skipped the rows stay in index order.
    orders.SetSize(3);
    Query(*table);
    EXPECT_EQ(skipped->evaluations, 0);
    EXPECT_EQ(Selection(*table), (std::vector<int>{0, 1, 2, 3}));

    // Compare results 0 and -0.5 defer to the next key; -5 orders.
    Keys({{0, 1}, {1, 1}});
    // The result is cut to a whole number, so -0.5 counts as 0 like a tie. Column 1 then decides
    // alone: 0, 0, 4, 5 for rows 0, 2, 3, 1. Returning argument 3 keeps the key's normal order.
    for (float result : {0.0f, -0.5f})
    {
        SetScript(compare, [result](const gcEventStackData& d) { return d.m_fArguments[0] == 0.0f ? result : d.m_fArguments[3]; });
        Query(*table);
        EXPECT_EQ(Selection(*table), (std::vector<int>{0, 2, 3, 1})) << result;
    }
    // The same answer for every pair is not a consistent order, so the reversed rows depend on
    // which row of a pair the sort passes first. A sort that passes its pairs differently would
    // change this result.
    SetScript(compare, [](const gcEventStackData&) { return -5.0f; });
    Query(*table);
    EXPECT_EQ(Selection(*table), (std::vector<int>{3, 2, 1, 0}));
    // The events see the table as object 1.
    const cBase* seen = nullptr;
    SetScript(compare, [&seen](const gcEventStackData& d) {
        seen = gcEvent::GetCurParams()->m_pObjects[1];
        return d.m_fArguments[3];
    });
    Query(*table);
    EXPECT_EQ(seen, table);

    // Filter and post-filter: drop row 2, then keep every other sorted row.
    SetScript(filter, [](const gcEventStackData& d) { return d.m_fArguments[0] == 2.0f ? 0.0f : std::nanf(""); });
    Keys({{0, 1}});
    // Only a result of 0 drops a row, so NaN keeps it. Rows 0, 1 and 3 remain with values 3, 1, 1,
    // which sort to 1, 3, 0.
    Query(*table, false);
    EXPECT_EQ(Selection(*table), (std::vector<int>{1, 3, 0}));
    // Counts the calls across the whole query. The post-filter runs on the sorted rows 1, 3, 0, so
    // calls 0 and 2 keep rows 1 and 0; run before the sort it would keep a different pair.
    int position = 0;
    SetScript(postFilter, [&position](const gcEventStackData&) { return (position++ % 2) == 0 ? 2.0f : 0.0f; });
    Query(*table, false);
    EXPECT_EQ(Selection(*table), (std::vector<int>{1, 0}));

    // Events disabled: the filters drop every row.
    gcEvent::s_nEnableEvents = 0;
    Query(*table, false);
    // The switch is static and affects every event, so it is turned on again before anything else
    // runs, later tests included.
    gcEvent::s_nEnableEvents = 1;
    EXPECT_EQ(table->GetNumSelected(), 0);
}

// The events of a query may query the same table again: that inner query
// changes nothing, and the outer one selects as if alone (the rows it keeps
// never pass the row list).
TEST_F(TableTemplateTest, AQueryStartedByTheEventsOfAQueryOnTheSameTableChangesNothing)
{
    gcTableTemplate* table = MakeTable({Bytes({3, 1, 4, 1, 5}), Bytes({0, 0, 0, 0, 0})}, 5);
    // The inner query has its own keys, sorting column 0 downwards. Had it any effect, the rows
    // would come out in an order clearly different from the outer, ascending one.
    cBaseArrayT<gcValue> innerColumns;
    cBaseArrayT<gcValue> innerOrders;
    innerColumns.InsertAt(0, static_cast<gcValue*>(Number(0)));
    innerOrders.InsertAt(0, static_cast<gcValue*>(Number(-1)));
    int innerQueries = 0;
    // Passes no events, so the inner query can't start the scripts again and recurse.
    auto inner = [&] {
        ++innerQueries;
        table->Query(innerColumns, innerOrders, none, none, none);
    };
    // The filter drops row 2 and queries the table from every row; it sees
    // the rows kept so far.
    std::vector<int> seenSelected;
    // Row 2 is dropped, so the count seen by rows 0 to 4 is 0, 1, 2, 2, 3: it grows only after a
    // kept row, and the inner query must not disturb it.
    SetScript(filter, [&](const gcEventStackData& d) {
        seenSelected.push_back(table->GetNumSelected());
        inner();
        return d.m_fArguments[0] == 2.0f ? 0.0f : 1.0f;
    });
    Keys({{0, 1}});
    SetScript(compare, [&](const gcEventStackData& d) {
        inner();
        return d.m_fArguments[3];
    });
    SetScript(postFilter, [&](const gcEventStackData&) {
        inner();
        return 1.0f;
    });
    Query(*table);
    EXPECT_EQ(Selection(*table), (std::vector<int>{1, 3, 0, 4}));
    EXPECT_EQ(seenSelected, (std::vector<int>{0, 1, 2, 2, 3}));
    // The filter alone starts five inner queries, one for each row, so more than five proves that
    // the compare event or the post-filter started some too.
    EXPECT_GT(innerQueries, 5);
    // Alone, the inner query still works.
    inner();
    // Once the outer query is over the table accepts queries again: the values 5, 4, 3, 1, 1
    // belong to rows 4, 2, 0, 1, 3.
    EXPECT_EQ(Selection(*table), (std::vector<int>{4, 2, 0, 1, 3}));
}

// More than the comparator's keys: the first ones count, nothing overruns.
TEST_F(TableTemplateTest, QueryKeepsTheFirstHundredKeys)
{
    // Rows 0 and 1 tie in column 0, and only column 1, with 2 and 1, could put row 1 first.
    gcTableTemplate* table = MakeTable({Bytes({1, 1, 0}), Bytes({2, 1, 0})}, 3);
    std::vector<std::pair<float, float>> keys(gcTableTemplate::kMaxKeys, {0.0f, 1.0f});
    // One key past the limit. If it counted, the result would be 2, 1, 0; since it is ignored, the
    // tie keeps index order and gives 2, 0, 1.
    keys.push_back({1.0f, 1.0f});
    // Filled by hand because Keys takes an initializer list, which can't be built from a vector.
    columns.RemoveAll();
    orders.RemoveAll();
    for (const auto& [column, order] : keys)
    {
        columns.InsertAt(columns.GetSize(), static_cast<gcValue*>(Number(column)));
        orders.InsertAt(orders.GetSize(), static_cast<gcValue*>(Number(order)));
    }
    Query(*table);
    EXPECT_EQ(Selection(*table), (std::vector<int>{2, 0, 1}));
}

// Seeded random queries order rows exactly as the library's stable sort
// does with the same comparator.
TEST_F(TableTemplateTest, QueriesEqualTheLibraryStableSort)
{
    // The fixed seed gives the same sequence on every run, so a round number reported by a failure
    // can be repeated.
    std::mt19937 random(39);
    for (int round = 0; round < 500; ++round)
    {
        const int n = 1 + static_cast<int>(random() % 300);
        gcTableTemplate* table = MakeTable({MakeColumn<gcTableColumnByte>(n), MakeColumn<gcTableColumnShort>(n),
                                            MakeColumn<gcTableColumnFloat>(n)},
                                           n);
        // Only the values 0 to 3 are used, which fit every column kind and give many ties, the
        // case in which stability shows.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < n; ++r)
                table->GetColumn(c)->Set(r, static_cast<float>(random() % 4));
        // One to three keys; a column may be drawn twice, even with opposite orders, and the later
        // key then has no ties left to decide.
        const int keyCount = 1 + static_cast<int>(random() % 3);
        std::vector<std::pair<float, float>> keys;
        for (int k = 0; k < keyCount; ++k)
            keys.push_back({static_cast<float>(random() % 3), random() % 2 ? 1.0f : -1.0f});
        columns.RemoveAll();
        orders.RemoveAll();
        gcEventParams params(nullptr, table);
        // Uses the same compare event as the query. No test step gives it a script here, so the
        // keys alone decide on both sides.
        gcTableTemplateRowCompare less(table, compare, params);
        for (const auto& [column, order] : keys)
        {
            columns.InsertAt(columns.GetSize(), static_cast<gcValue*>(Number(column)));
            orders.InsertAt(orders.GetSize(), static_cast<gcValue*>(Number(order)));
            less.AddKey(static_cast<int>(column), static_cast<int>(order));
        }
        // Starts from index order, just as a query does; with another start the ties would come
        // out differently.
        std::vector<int> expected(n);
        for (int r = 0; r < n; ++r)
            expected[r] = r;
        std::stable_sort(expected.begin(), expected.end(), less);
        Query(*table);
        ASSERT_EQ(Selection(*table), expected) << "round " << round;
        // Frees the table of this round instead of keeping up to 500 of them until the test ends.
        // Forget comes first, while the pointer is still valid.
        Forget(table);
        delete table;
    }
}
} // namespace gcTableTemplateTest
