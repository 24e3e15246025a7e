// Table strings (a table cell as text) and string-table values: cells found
// only inside the table, operands evaluated only when needed, texts inside
// the caller's room, and string-table cells that do not change.
#include "core/cStr.h"
#include "game/ref/gcFormatString.h"
#include "game/ref/gcStringTableValue.h"
#include "game/ref/gcTableString.h"
#include "tests/game/ref/ReferenceFixture.h"

#include <string>
#include <vector>

namespace gcTableStringTest
{

class TableStringTest : public ReferenceFixture
{
protected:
    void SetUp() override
    {
        ReferenceFixture::SetUp();
        table = Make<gcTableTemplate>("Scores");
        cEnumeration* columns = MakeEnumeration("ScoreColumns", {"Score", "Name"});
        table->GetColumnEnumeration() = cHandleT<cEnumeration>(columns);
        table->GetColumns().SetSize(2);
        scores = New<gcTableColumnFloat>();
        scores->SetSize(2);
        scores->Set(0, 12.345f);
        table->GetColumns().Set(0, scores);
        strings = Make<gcStringTable>("Names");
        strings->SetSize(2);
        strings->Set(0, u"Ann");
        names = New<gcTableColumnStringTable>();
        names->SetTable(strings);
        table->GetColumns().Set(1, names);
        table->GetRowList().SetSize(2, 0);
        table->Reset(Pool(), false);
    }
    // A table string on (row, column) of the table.
    gcTableString* Cell(float row, float column)
    {
        gcTableString* cell = New<gcTableString>();
        cell->GetTable().GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
        cell->GetTable().GetHelper().m_explicit = cHandle(table);
        cell->GetRow().SetValue(RefBuild::Constant(Pool(), row));
        cell->GetColumn().SetValue(RefBuild::Constant(Pool(), column));
        return cell;
    }
    static std::u16string Text(const gcStringValue& value, int length = 64)
    {
        std::vector<char16_t> buffer(length + 1, u'#');
        buffer[0] = 0;
        value.Get(buffer.data(), length);
        EXPECT_EQ(buffer[length], u'#');
        return std::u16string(buffer.data());
    }

    gcTableTemplate* table = nullptr;
    gcTableColumnFloat* scores = nullptr;
    gcTableColumnStringTable* names = nullptr;
    gcStringTable* strings = nullptr;
};

TEST_F(TableStringTest, ReadsAndSetsCells)
{
    gcTableString* score = Cell(0, 0);
    EXPECT_EQ(Text(*score), u"12.35");
    score->Set(u"2.5");
    EXPECT_EQ(scores->Get(0), 2.5f);
    gcStringTableEntry entry(strings, cSubHandleT<gcString>(7));
    EXPECT_FALSE(score->Get(&entry));
    EXPECT_EQ(entry, gcStringTableEntry());

    // A string-table cell gives its entry and does not change.
    gcTableString* name = Cell(0, 1);
    EXPECT_EQ(Text(*name), u"Ann");
    name->Set(u"Bob");
    gcTableString* source = Cell(0, 0);
    name->Set(source);
    EXPECT_EQ(Text(*name), u"Ann");
    EXPECT_TRUE(name->Get(&entry));
    EXPECT_EQ(entry.Get(), strings);

    // Empty operands are named "0".
    gcTableString* empty = New<gcTableString>();
    char text[gcStringValue::kNameCapacity] = "";
    empty->GetName(text);
    EXPECT_TRUE(std::string(text).ends_with("[0, 0]")) << text;
    delete empty;
    delete score;
    delete name;
    delete source;
}

// Rows outside the table write nothing and leave the column unevaluated;
// a missing column writes nothing; the entry getter then answers true.
TEST_F(TableStringTest, NoCell)
{
    for (float row : {-1.0f, 2.0f})
    {
        gcTableString* cell = Cell(row, 0);
        EXPECT_EQ(Text(*cell), u"");
        cell->Set(u"9");
        gcStringTableEntry entry(strings, cSubHandleT<gcString>(7));
        EXPECT_TRUE(cell->Get(&entry));
        EXPECT_EQ(entry, gcStringTableEntry(strings, cSubHandleT<gcString>(7)));
        EXPECT_EQ(static_cast<cTestConstantValue*>(cell->GetColumn().GetValue())->evaluations, 0) << row;
        delete cell;
    }
    gcTableString* missing = Cell(0, 5);
    EXPECT_EQ(Text(*missing), u"");
    delete missing;
    EXPECT_EQ(scores->Get(0), 12.345f);
}

// As the text operand of a format string with 3 characters of room, a
// float cell writes nothing past the buffer.
TEST_F(TableStringTest, FormatOperandStaysInItsRoom)
{
    gcStringTable* formats = Make<gcStringTable>("Formats");
    formats->SetSize(1);
    formats->Set(0, u"{0:s}");
    gcFormatString* format = New<gcFormatString>();
    format->GetEntry() = gcStringTableEntry(formats, cSubHandleT<gcString>(formats->GetSubObject(0)->GetSubHandleValue()));
    scores->Set(0, -123456789.0f);
    format->GetTexts().InsertAt(0, Cell(0, 0));
    EXPECT_EQ(Text(*format, 3), u"-1");
    EXPECT_EQ(Text(*format), u"-123456792.00");
    delete format;
}

TEST_F(TableStringTest, StringTableValue)
{
    gcStringTableValue* value = New<gcStringTableValue>();
    gcDesiredString& string = value->GetString();
    string.GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
    string.GetHelper().m_explicit =
        gcStringTableEntry(strings, cSubHandleT<gcString>(strings->GetSubObject(0)->GetSubHandleValue()));
    EXPECT_EQ(Text(*value), u"Ann");
    EXPECT_EQ(Text(*value, 2), u"A");
    gcStringTableEntry entry;
    EXPECT_TRUE(value->Get(&entry));
    EXPECT_EQ(entry.Get(), strings);

    // An index past the table: empty text, the null entry, still true.
    string.GetIndex().SetValue(RefBuild::Constant(Pool(), 5.0f));
    EXPECT_EQ(Text(*value), u"");
    EXPECT_TRUE(value->Get(&entry));
    EXPECT_EQ(entry, gcStringTableEntry());
    delete value;
}

} // namespace gcTableStringTest
