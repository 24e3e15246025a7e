// Table sizes, selections and cells; string positions and text comparison
// (8-bit, at most 255 characters, ignore case and equality).
#include "game/ref/gcStringTable.h"
#include "game/ref/gcTableTemplate.h"
#include "game/value/gcValStringCompare.h"
#include "game/value/gcValStringIndex.h"
#include "game/value/gcValTableEntry.h"
#include "game/value/gcValTableInfo.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/game/value/ValueFixture.h"
#include "tests/support/StringFileWriter.h"
#include "tests/support/TestScript.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace gcValTableStringTest
{
// A filter action: returns 1.0 for the rows (argument 0) it keeps.
class cKeepRowsAction : public gcAction
{
    C_REFLECTED_CLASS(cKeepRowsAction, gcAction)
public:
    explicit cKeepRowsAction(cBase* owner = nullptr) : gcAction(owner) {}
    // The row arrives as argument 0 of the running event frame, so this works only while a frame
    // is pushed. The answer goes into the frame's result, with the return flag set, as well as
    // back to the caller.
    float Evaluate() const override
    {
        gcEventStackData* data = gcEvent::GetCurStackData();
        // The float argument is truncated to a row number: with keep {2, 5, 7}, argument 5.0 gives
        // 1.0 and 3.0 gives 0.0.
        data->m_fResult = keep.count(static_cast<int>(data->m_fArguments[0])) ? 1.0f : 0.0f;
        data->m_flags |= gcEventStackData::kFlagReturn;
        return data->m_fResult;
    }
    // Takes nothing from the source, so keep is not carried over by a copy.
    void AssignCopy(const cBase*) override {}
    std::set<int> keep;
};

// A string value of `repeat` x's followed by a 16-bit text. Stored form: the
// kind's block (version 1) around the base part, u32 repeat, u32 length n,
// n u16 characters.
constexpr unsigned kTestLongStringId = 0x7E5F0030;
// Serves the comparison tests with texts of any length and with characters above 255, built from a
// few stored bytes.
class cTestLongString : public gcStringValue
{
    C_REFLECTED_CLASS(cTestLongString, gcStringValue)
public:
    explicit cTestLongString(cBase* owner = nullptr) : gcStringValue(owner) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        return ReadKind(file, pool, 1, 1, [&](cReadBlock& block, uint32_t) {
            uint32_t n = 0;
            // The length is checked before the resize below, so a bad count fails the read instead
            // of causing a huge allocation. Tails written by the tests must stay within 64
            // characters.
            if (!block.Read(repeat) || !block.Read(n) || n > 64)
                return false;
            tail.resize(n);
            for (char16_t& c : tail)
            {
                uint16_t unit = 0;
                // A block that ends early fails here with repeat and part of tail already
                // overwritten; the old contents are not restored.
                if (!block.Read(unit))
                    return false;
                c = unit;
            }
            return true;
        });
    }
    void AssignCopy(const cBase*) override {}
    // Writes at most length - 1 characters and then a terminator, cutting the text to fit. With
    // length 4, repeat 2 and tail "ab" the buffer receives "xxa" and the zero. A length of 0 or
    // less writes nothing.
    void Get(char16_t* buffer, int length) const override
    {
        int i = 0;
        // The bound on i also ends the loop early when repeat is far larger than the buffer.
        for (uint32_t k = 0; k < repeat && i < length - 1; ++k)
            buffer[i++] = u'x';
        for (char16_t c : tail)
            if (i < length - 1)
                buffer[i++] = c;
        // i is at most length - 1 here, so the terminator stays inside the buffer.
        if (length > 0)
            buffer[i] = 0;
    }
    using gcStringValue::Get;

    uint32_t repeat = 0;
    std::u16string tail;
};
} // namespace gcValTableStringTest

// Long writes kTestLongStringId as its node's type id, so the string type has to be registered
// under that same id for the reader to create it.
C_REFLECTED_TYPE(gcValTableStringTest::cKeepRowsAction, "Test Keep Rows", 0x7E5E0C30,
                 &gcValTableStringTest::cKeepRowsAction::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcValTableStringTest::cTestLongString, "Test Long String", gcValTableStringTest::kTestLongStringId,
                 &gcValTableStringTest::cTestLongString::New, nullptr, nullptr, 0)

namespace gcValTableStringTest
{
using Body = std::function<void(ObjectFileWriter&)>;
using W = ObjectFileWriter;

class TableValuesTest : public ValueFixtureT<ReferenceFixture>
{
protected:
    // Nodes read by the fixture come from the same pool that is passed to the table's Reset and to
    // the filter action.
    cMemPool* NodePool() override { return Pool(); }

    // A table of rows 0-9: column 0 floats (row x 1.5), column 1 bytes
    // (row + 100), column 2 empty.
    gcTableTemplate* MakeTable()
    {
        constexpr int kRows = 10;
        gcTableTemplate* table = Make<gcTableTemplate>("Table");
        cEnumeration* columns = MakeEnumeration("Columns", {"f", "b", "none"});
        table->GetColumnEnumeration() = cHandleT<cEnumeration>(columns);
        auto* floats = New<gcTableColumnFloat>();
        auto* bytes = New<gcTableColumnByte>();
        floats->SetSize(kRows);
        bytes->SetSize(kRows);
        for (int r = 0; r < kRows; ++r)
        {
            // Row 2 holds 3.0 and row 4 holds 6.0, while row 0 holds 0.0, the same number an
            // outside read gives.
            floats->Set(r, 1.5f * static_cast<float>(r));
            // The values run from 100 to 109, which fit a byte without loss.
            bytes->Set(r, static_cast<float>(r + 100));
        }
        // Three slots but only two columns are set: column 2 has a name in the enumeration and no
        // cells, which the entry test uses as an outside case.
        table->GetColumns().SetSize(3);
        table->GetColumns().Set(0, floats);
        table->GetColumns().Set(1, bytes);
        // The row list starts as the identity, row r at position r.
        table->GetRowList().SetSize(kRows, 0);
        for (int r = 0; r < kRows; ++r)
            table->GetRowList()[r] = r;
        table->Reset(Pool(), false);
        return table;
    }
    // Runs a query that keeps the rows.
    void Keep(gcTableTemplate& table, std::set<int> rows)
    {
        auto* action = static_cast<cKeepRowsAction*>(cKeepRowsAction::New(Pool(), nullptr));
        action->keep = std::move(rows);
        gcEvent filter, none;
        filter.GetActions().Insert(0, action);
        // No order expressions are given, so the kept rows come out in ascending row order
        // whatever order the caller lists them in: {7, 2, 5} selects 2, 5, 7. The selection stays
        // on the table after this returns.
        cBaseArrayT<gcValue> columns(nullptr), orders(nullptr);
        table.Query(columns, orders, filter, none, none);
    }
    // The table reference: version 2 the reference's blocks (explicit
    // source), version 1 a plain handle.
    Body Table(const cObject* table, uint32_t version)
    {
        // Taken now and captured by copy below, because the returned body runs later, inside Read.
        // A null table gives a default reference, which names no table.
        const RefWriter::Explicit stored = table ? Stored(table) : RefWriter::Explicit{};
        return [=](W& w) {
            if (version == 1)
            {
                RefWriter::Handle(w, stored);
                return;
            }
            RefWriter::Common reference;
            reference.object = stored;
            RefWriter::CommonBlock(w, reference);
        };
    }
    // An empty position body leaves the operand slot empty. The version is used for both the node
    // and the table reference inside it, since the two formats must agree.
    gcValue* Info(const cObject* table, int32_t info, const Body& position, uint32_t version = 2)
    {
        const Body ref = Table(table, version);
        return Read([=](W& w) { ValueWriter::TableInfoNode(w, ref, info, position, version); });
    }
    gcLValue* Entry(const cObject* table, const Body& row, const Body& column, uint32_t version = 2)
    {
        const Body ref = Table(table, version);
        return Read<gcLValue>([=](W& w) { ValueWriter::TableEntryNode(w, ref, row, column, version); });
    }
};

TEST_F(TableValuesTest, InfoGivesRowsSelectionAndSelectedRows)
{
    gcTableTemplate* table = MakeTable();
    for (uint32_t version : {1u, 2u})
    {
        SCOPED_TRACE(::testing::Message() << "version " << version);
        // The version 1 pass leaves three rows selected; without this reset the version 2 pass
        // would read 3 instead of 10 for info 1.
        table->Reset(Pool(), false);
        EXPECT_EQ(Info(table, 0, nullptr, version)->Evaluate(), 10.0f);
        EXPECT_EQ(Info(table, 1, nullptr, version)->Evaluate(), 10.0f);
        EXPECT_EQ(Info(table, 2, Num(4), version)->Evaluate(), 4.0f);
        Keep(*table, {7, 2, 5});
        EXPECT_EQ(Info(table, 0, nullptr, version)->Evaluate(), 10.0f);
        // Info 0 still counts the whole table, while info 1 follows the selection.
        EXPECT_EQ(Info(table, 1, nullptr, version)->Evaluate(), 3.0f);
        struct Case
        {
            std::optional<float> position;
            float row;
        };
        // Positions truncate toward zero: 2.9 is position 2, row 7, and -0.5 is position 0, row 2.
        // Position 3.0 is past the end and gives 0.0. Row 0 is left out of the selection, so 0.0
        // can only mean that no row was found. The last case has an empty operand, which counts as
        // position 0.
        const Case cases[] = {{0.0f, 2.0f}, {1.0f, 5.0f}, {2.0f, 7.0f}, {2.9f, 7.0f}, {3.0f, 0.0f},
                              {-1.0f, 0.0f}, {-0.5f, 2.0f}, {1e10f, 0.0f}, {{}, 2.0f}};
        for (const Case& c : cases)
            EXPECT_EQ(Info(table, 2, c.position ? Num(*c.position) : Body(), version)->Evaluate(), c.row);
        EXPECT_EQ(Info(table, 3, Num(0), version)->Evaluate(), 0.0f);
        EXPECT_EQ(Info(table, -1, Num(0), version)->Evaluate(), 0.0f);
        EXPECT_EQ(Info(nullptr, 0, nullptr, version)->Evaluate(), 0.0f);
    }
    // The position is evaluated for info 2 only.
    for (int32_t info : {0, 1, 2, 3})
    {
        // Counting makes an operand whose evaluations can be counted. Its 100 lies outside the
        // selection, but the count is what matters here, not the result.
        gcValue* value = Info(table, info, Counting(100));
        value->Evaluate();
        EXPECT_EQ(Evaluations(value), info == 2 ? 1 : 0) << "info " << info;
    }
}

TEST_F(TableValuesTest, EntryReadsAndWritesOneCell)
{
    gcTableTemplate* table = MakeTable();
    struct Case
    {
        float row, column;
        float read; // 0.0 and no write when outside
        bool inside;
    };
    // Row 2.7 truncates to 2 and reads 1.5 x 2 = 3.0; row -0.2 truncates to 0 and is inside;
    // column 1.9 is column 1, so row 0 reads 100. Column 2 is within the enumeration but has no
    // cells, and column 3 is past the end.
    const Case cases[] = {
        {2.7f, 0.0f, 3.0f, true},   {-0.2f, 0.0f, 0.0f, true},  {9.0f, 1.0f, 109.0f, true}, {0.0f, 1.9f, 100.0f, true},
        {-1.0f, 0.0f, 0.0f, false}, {10.0f, 0.0f, 0.0f, false}, {1e10f, 0.0f, 0.0f, false}, {1.0f, 2.0f, 0.0f, false},
        {1.0f, 3.0f, 0.0f, false},  {1.0f, -1.0f, 0.0f, false},
    };
    for (uint32_t version : {1u, 2u})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << "version " << version << " row " << c.row << " column " << c.column);
            gcLValue* cell = Entry(table, Num(c.row), Num(c.column), version);
            EXPECT_EQ(cell->Evaluate(), c.read);
            // An outside cell must ignore this write and still read 0.0. 5.0 can be stored exactly
            // by both the float and the byte column.
            cell->Set(5.0f);
            EXPECT_EQ(cell->Evaluate(), c.inside ? 5.0f : 0.0f);
            cell->Set(c.read); // put the cell back for the next version
        }
    // The write lands in the column's cell.
    Entry(table, Num(4), Num(0))->Set(5.0f);
    // Reads through the column itself, so an error shared by the value's Evaluate and Set could
    // not hide.
    EXPECT_EQ(table->GetColumn(0)->Get(4), 5.0f);
    // No table.
    gcLValue* none = Entry(nullptr, Num(0), Num(0));
    none->Set(1.0f);
    EXPECT_EQ(none->Evaluate(), 0.0f);
    // The column is evaluated only when the row is in range.
    gcLValue* outside = Entry(table, Num(-1), Counting(100));
    outside->Evaluate();
    outside->Set(1.0f);
    // One count covers both calls above: neither the read nor the write reached the column
    // operand.
    EXPECT_EQ(Evaluations(outside), 0);
    gcLValue* inside = Entry(table, Num(1), Counting(100));
    inside->Evaluate();
    // Row 1 is valid, so the column is evaluated once, even though column 100 then turns out not
    // to exist.
    EXPECT_EQ(Evaluations(inside), 1);
}

class StringValuesTest : public ValueFixtureT<ReferenceFixture>
{
protected:
    cMemPool* NodePool() override { return Pool(); }

    static Body Fixed(const std::string& text)
    {
        return [text](W& w) { StringWriter::FixedObject(w, true, text); };
    }
    static Body Long(uint32_t repeat, const std::u16string& tail)
    {
        return [=](W& w) {
            // The order must match cTestLongString::Read: base part, repeat, tail length, then the
            // 16-bit units, all inside one version 1 block.
            w.TypeId(kTestLongStringId).BeginBlock(1);
            StringWriter::BasePart(w, false);
            w.U32(repeat).U32(static_cast<uint32_t>(tail.size()));
            for (char16_t c : tail)
                w.U16(c);
            w.EndBlock();
        };
    }
    // Stores a compare node with the two texts and both flags, reads it back and evaluates it. An
    // empty body leaves that text's slot empty.
    float Compare(const Body& first, const Body& second, bool ignoreCase, bool equality, uint32_t version = 2)
    {
        return Read([=](W& w) { ValueWriter::StringCompareNode(w, first, second, ignoreCase, equality, version); })
            ->Evaluate();
    }
};

TEST_F(StringValuesTest, CompareAsEightBitText)
{
    struct Case
    {
        const char* first;
        const char* second;
        bool ignoreCase, equality;
        float result;
    };
    // Equality gives 1.0 or 0.0. Otherwise the result is an ordering: -1 or 1 when two characters
    // differ, but the full code of the extra character when one text ends first. "abc" against
    // "ab" gives 99, the code of 'c', and "a" against "B" with case gives 1, not 97 - 66 = 31.
    const Case cases[] = {
        {"Door", "door", true, true, 1.0f},   {"Door", "door", false, false, -1.0f}, {"Door", "door", false, true, 0.0f},
        {"Door", "door", true, false, 0.0f},  {"abc", "abd", true, false, -1.0f},    {"b", "a", true, false, 1.0f},
        {"abc", "ab", true, false, 99.0f},    {"ab", "abc", true, false, -99.0f},    {"a", "B", true, false, -1.0f},
        {"a", "B", false, false, 1.0f},       {"same", "same", false, true, 1.0f},   {"", "", false, false, 0.0f},
        {"\xE9", "e", false, false, 1.0f}, // unsigned codes
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compare(Fixed(c.first), Fixed(c.second), c.ignoreCase, c.equality), c.result)
            << "'" << c.first << "' '" << c.second << "' ignore case " << c.ignoreCase << " equality " << c.equality;
    // Empty slots are the empty text.
    EXPECT_EQ(Compare(nullptr, nullptr, true, true), 1.0f);
    // The empty text ends first, so the result is minus the code of 'a', 97.
    EXPECT_EQ(Compare(nullptr, Fixed("a"), true, false), -97.0f);
    // A version-1 compare tests equality.
    EXPECT_EQ(Compare(Fixed("x"), Fixed("X"), true, false, 1), 1.0f);
    // An ordering would give -1 here; 0.0 shows that the equality flag passed as false has no
    // effect in version 1.
    EXPECT_EQ(Compare(Fixed("x"), Fixed("y"), true, false, 1), 0.0f);
}

TEST_F(StringValuesTest, LongAndWideTextsCompareOnTheirFirst255LowBytes)
{
    // Equal up to 255 characters, different after.
    EXPECT_EQ(Compare(Long(255, u"a"), Long(255, u"b"), false, true), 1.0f);
    // After 254 x's the tail is character 255, the last one compared, so the difference counts.
    // One more x, as above, pushes it out of reach.
    EXPECT_EQ(Compare(Long(254, u"a"), Long(254, u"b"), false, true), 0.0f);
    EXPECT_EQ(Compare(Long(5000, u"a"), Long(5000, u"b"), false, true), 1.0f);
    // Even the lengths may differ, 5000 against 255, as long as the first 255 characters agree.
    EXPECT_EQ(Compare(Long(5000, u""), Long(255, u""), false, true), 1.0f);
    // Characters above 255 compare by their low byte (0x144 is 'D').
    EXPECT_EQ(Compare(Long(0, u"\u0144oor"), Fixed("door"), true, true), 1.0f);
    // With case respected the low byte 0x44 must equal 'D' exactly, so this match does not depend
    // on case folding.
    EXPECT_EQ(Compare(Long(0, u"\u0144oor"), Fixed("Door"), false, true), 1.0f);
}

TEST_F(StringValuesTest, IndexIsTheStringsPositionInItsTable)
{
    gcStringTable* table = Make<gcStringTable>("Menu");
    table->SetSize(4);
    for (int i = 0; i < 4; ++i)
        table->Set(i, u"text");
    const RefWriter::Explicit stored = Stored(table);
    auto index = [&](int i, uint32_t version) {
        // The stored reference names the string by its sub handle, not by its position; the value
        // has to work the position back out from the table.
        const uint32_t sub = table->GetSubObject(i)->GetSubHandleValue();
        return Read([=](W& w) {
            ValueWriter::StringIndexNode(
                w,
                [&](W& out) {
                    // Version 1 stores a plain table entry, version 2 a whole string reference
                    // block. Both name the same table and sub handle, so they must give the same
                    // index.
                    if (version == 1)
                    {
                        StringWriter::Entry(out, stored, sub);
                        return;
                    }
                    StringWriter::Desired d;
                    d.table = stored;
                    d.sub = sub;
                    StringWriter::DesiredBlock(out, d);
                },
                version);
        });
    };
    for (uint32_t version : {1u, 2u})
        for (int i : {0, 1, 3})
            EXPECT_EQ(index(i, version)->Evaluate(), static_cast<float>(i)) << "version " << version;
    // No string.
    EXPECT_EQ(Read([](W& w) {
                  // No table and sub handle 0 read as 0.0, which is also the index of a table's
                  // first string.
                  ValueWriter::StringIndexNode(w, [](W& out) { StringWriter::Entry(out, {}, 0); }, 1);
              })->Evaluate(),
              0.0f);
}
} // namespace gcValTableStringTest
