// String references: the explicit entry with index operands, strings and
// tables taken from the frame with positions, relationships, stored forms
// old and new, and copies.
#include "game/ref/gcDesiredObjectHelper.h"
#include "game/ref/gcDesiredString.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/support/StringFileWriter.h"

#include <string>

namespace
{

using namespace StringWriter;
using tSub = cSubHandleT<gcString>;

// Checks how a gcDesiredString finds one gcString in a string table. A starting slot comes from
// the explicit entry, from a frame object with a position, or from slot 0 of the table a
// relationship yields; the index operand, cut to an integer, is then added, and a result outside
// the table gives null. The helpers build filled tables, make entries that name a slot, and pass a
// stored form through a file and back. The tests hold on to the operand and the relationship they
// set and change them in place between calls to Get.
class DesiredStringTest : public ReferenceFixture
{
protected:
    // A table of n filled slots.
    gcStringTable* MakeTable(int n, const std::string& name = "Menu")
    {
        gcStringTable* table = Make<gcStringTable>(name);
        table->SetSize(n);
        // Each slot gets text so that GetSubObject has a string to return; EntryOf dereferences
        // that result without a check.
        for (int i = 0; i < n; ++i)
            table->Set(i, u"text");
        return table;
    }
    // Names slot i by the sub-handle of the string now in it, not by the number i, so the slot
    // must be filled.
    static gcStringTableEntry EntryOf(const gcStringTable* table, int i)
    {
        return gcStringTableEntry(table, tSub(table->GetSubObject(i)->GetSubHandleValue()));
    }
    // Writes d as a block, opens the result as a file and reads it into a new reference, which the
    // caller must delete. The reference is returned even when the read fails; ok tells the two
    // apart.
    gcDesiredString* Read(const Desired& d, bool* ok = nullptr)
    {
        ObjectFileWriter w;
        DesiredBlock(w, d);
        auto file = Open(w);
        gcDesiredString* reference = New<gcDesiredString>();
        const bool read = reference->Read(*file, Pool());
        if (ok)
            *ok = read;
        // Four bytes must be left after the read. This also holds for rejected versions, so a
        // failed read still has to move past the whole block.
        EXPECT_EQ(file->GetCurrentPos() + 4, file->GetSize());
        return reference;
    }
};

// The explicit entry moved by the index operand, truncated toward zero.
TEST_F(DesiredStringTest, ExplicitEntryWithIndex)
{
    // Ten slots put the upper limit within reach: from entry 3, index 6 lands on the last slot, 9,
    // and index 7 would be slot 10.
    gcStringTable* table = MakeTable(10);
    gcDesiredString* reference = New<gcDesiredString>();
    reference->GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
    reference->GetHelper().m_explicit = EntryOf(table, 3);
    EXPECT_EQ(reference->Get(false), table->GetSubObject(3)) << "no operand counts as 0";
    cTestConstantValue* index = RefBuild::Constant(Pool(), 0.0f);
    reference->GetIndex().SetValue(index);
    struct Case
    {
        float index;
        int slot; // -1: null
    };
    // 2.9 is cut to 2 and gives slot 3 + 2 = 5, while -0.5 is cut to 0 and stays at 3. An index of
    // -1 gives null although slot 2 exists, so a negative index never steps back from the entry.
    for (const Case& c : {Case{2.9f, 5}, Case{-0.5f, 3}, Case{-1.0f, -1}, Case{6.0f, 9}, Case{7.0f, -1}})
    {
        index->value = c.index;
        EXPECT_EQ(reference->Get(true), c.slot < 0 ? nullptr : table->GetSubObject(c.slot)) << "index " << c.index;
        EXPECT_EQ(reference->GetObject(false), reference->Get(false));
    }
    EXPECT_EQ(reference->GetDesiredType(), gcString::Type());
    delete reference;
}

// Frame objects: a table (positions pick its first or last entry) or a
// string (its own entry, or its table's first or last).
TEST_F(DesiredStringTest, FramePositions)
{
    gcStringTable* table = MakeTable(4);
    gcEntity* entity = Make<gcEntity>();
    // Source 1 sees the table, source 2 the string in slot 1, source 3 the entity and source 11
    // the string in slot 2. Source 4 reads a slot that is left empty.
    gcEventParams params(table, table->GetSubObject(1));
    params.m_pObjects[2] = entity;
    gcEventStackData data;
    data.m_pObjects[4] = table->GetSubObject(2);
    gcDesiredString* reference = New<gcDesiredString>();
    cTestConstantValue* index = RefBuild::Constant(Pool(), 0.0f);
    reference->GetIndex().SetValue(index);
    struct Row
    {
        int primary;
        int position;
        float index;
        int slot; // -1: null
    };
    // Position 0 gives null for a table, since a table alone names no entry. Position 1 starts at
    // slot 0 and position 2 at slot 3, and the index is added after that: {1, 2, 1} would be slot
    // 4 and gives null, while {2, 0, 2} is 1 + 2 = 3.
    const Row rows[] = {
        {1, 0, 0, -1}, {1, 1, 0, 0}, {1, 2, 0, 3}, {1, 1, 1, 1}, {1, 2, 1, -1}, {1, 3, 0, -1},
        {2, 0, 0, 1},  {2, 2, 0, 3}, {2, 0, 2, 3}, {3, 1, 0, -1}, {11, 0, 0, 2}, {11, 1, 0, 0},
        {4, 0, 0, -1}, {12, 1, 0, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "primary " << row.primary << " position " << row.position << " index "
                                        << row.index);
        reference->GetHelper().m_primary = static_cast<uint8_t>(row.primary);
        reference->GetHelper().m_position = static_cast<uint8_t>(row.position);
        index->value = row.index;
        InFrame(params, data, [&] {
            EXPECT_EQ(reference->Get(false), row.slot < 0 ? nullptr : table->GetSubObject(row.slot));
        });
        EXPECT_EQ(reference->Get(false), nullptr) << "outside a frame";
    }

    // A string whose slot now holds another entry stands for that entry.
    gcString* old = table->GetSubObject(1);
    // The copy has to be taken before slot 1 is written again, because old is not used after that
    // point.
    gcString* detached = static_cast<gcString*>(old->Copy(Pool(), table));
    table->Set(1, u"");
    table->Set(1, u"again");
    params.m_pObjects[1] = detached;
    reference->GetHelper().m_primary = 2;
    reference->GetHelper().m_position = 0;
    index->value = 0;
    InFrame(params, data, [&] { EXPECT_EQ(reference->Get(false), table->GetSubObject(1)); });
    // The test deletes the copy itself, and only after the frame that pointed to it has ended.
    delete detached;
    delete reference;
}

// With a relationship, the table it yields is indexed from slot 0 and the
// selection is not used.
TEST_F(DesiredStringTest, Relationship)
{
    gcStringTable* table = MakeTable(4);
    gcStringTable* other = MakeTable(6, "Other");
    gcDesiredString* reference = New<gcDesiredString>();
    reference->GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
    // This entry lies in the other table, so any result from it would show that the selection was
    // used despite the relationship.
    reference->GetHelper().m_explicit = EntryOf(other, 2);
    cTestRelationship* relationship = RefBuild::Relationship(Pool(), table);
    reference->SetRelationship(relationship);
    cTestConstantValue* index = RefBuild::Constant(Pool(), 0.0f);
    reference->GetIndex().SetValue(index);
    EXPECT_EQ(reference->Get(true), table->GetSubObject(0));
    EXPECT_TRUE(relationship->lastFlag);
    // The relationship is asked for a table, not for a string; the reference itself then picks the
    // entry by index.
    EXPECT_EQ(relationship->lastType, gcStringTable::Type());
    for (float value : {4.0f, -1.0f})
    {
        index->value = value;
        EXPECT_EQ(reference->Get(false), nullptr) << "index " << value;
    }
    index->value = 3.5f;
    EXPECT_EQ(reference->Get(false), table->GetSubObject(3));
    relationship->target = cHandle(Make<gcEntity>());
    EXPECT_EQ(reference->Get(false), nullptr) << "a relationship yielding another class";

    // Copies carry relationship, selection and operand.
    relationship->target = cHandle(table);
    gcDesiredString* copy = static_cast<gcDesiredString*>(reference->Copy(Pool(), nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetRelationship(), reference->GetRelationship());
    EXPECT_NE(copy->GetIndex().GetValue(), reference->GetIndex().GetValue());
    EXPECT_EQ(copy->Get(false), table->GetSubObject(3));
    // Without relationship and operand the copy falls back to its own selection, slot 2 of the
    // other table with index 0. This shows that the selection was copied although the relationship
    // had kept it out of use.
    copy->SetRelationship(nullptr);
    copy->GetIndex().SetValue(nullptr);
    EXPECT_EQ(copy->Get(false), other->GetSubObject(2));
    delete copy;
    delete reference;
}

// Stored forms: selection blocks of each version, the old explicit rule,
// rejected versions and the bare entry of older owners.
TEST_F(DesiredStringTest, StoredForms)
{
    gcStringTable* table = MakeTable(5);
    const gcStringTableEntry three = EntryOf(table, 3);
    const Explicit stored = Stored(table);
    // An identity that resolves to no table, for the cases where the stored object cannot be
    // found.
    const Explicit missing{0x11C, cGUID(0xDEAD, 1)};
    struct Case
    {
        const char* name;
        uint32_t selection;
        uint8_t primary;
        Explicit table;
        bool ok;
        int primaryRead;
        int positionRead;
    };
    // Only version 3 gives back the stored position; the older ones read as 0. A version 1 block
    // with explicit source 7 and a missing table drops to source 0, while version 2 keeps 7, and
    // version 1 keeps a frame source such as 3.
    const Case cases[] = {
        {"version 3", 3, 7, stored, true, 7, 2},   {"version 2", 2, 7, stored, true, 7, 0},
        {"version 1", 1, 7, stored, true, 7, 0},   {"version 1, missing", 1, 7, missing, true, 0, 0},
        {"version 2, missing", 2, 7, missing, true, 7, 0}, {"version 1, frame", 1, 3, missing, true, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Desired d;
        d.selectionVersion = c.selection;
        d.primary = c.primary;
        d.position = 2;
        d.table = c.table;
        d.sub = static_cast<uint32_t>(three.GetSubHandle());
        d.operand = [](ObjectFileWriter& w) { RefWriter::Constant(w, 1.0f); };
        bool ok = false;
        gcDesiredString* reference = Read(d, &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(reference->GetHelper().m_primary, c.primaryRead);
        EXPECT_EQ(reference->GetHelper().m_position, c.positionRead);
        // The sub-handle is kept as stored even when its table is missing.
        EXPECT_EQ(static_cast<uint32_t>(reference->GetHelper().m_explicit.GetSubHandle()), d.sub);
        ASSERT_NE(reference->GetIndex().GetValue(), nullptr);
        if (c.primaryRead == 7 && c.table.guid == stored.guid)
        {
                // With position 0, entry 3 plus the operand 1 gives slot 4. Position 2 starts from
                // the last slot, 4, and adding 1 leaves the table of five.
                EXPECT_EQ(reference->Get(false), c.positionRead == 2 ? nullptr : table->GetSubObject(4));
        }
        delete reference;
    }
    for (uint32_t version : {0u, 2u})
    {
        Desired d;
        d.version = version;
        // Starts as true so that the expectation below fails unless the read reports the failure.
        bool ok = true;
        delete Read(d, &ok);
        EXPECT_FALSE(ok) << "version " << version;
    }

    // An owner older than the full form holds a bare entry.
    for (uint32_t ownerVersion : {1u, 2u})
    {
        SCOPED_TRACE(testing::Message() << "owner version " << ownerVersion);
        ObjectFileWriter w;
        w.BeginBlock(ownerVersion);
        if (ownerVersion < 2)
        {
            Entry(w, stored, static_cast<uint32_t>(three.GetSubHandle()));
        }
        else
        {
            Desired d;
            d.primary = 1;
            DesiredBlock(w, d);
        }
        w.EndBlock();
        auto file = Open(w);
        gcDesiredString* reference = New<gcDesiredString>();
        // Position and operand are set beforehand so that the checks can tell a value cleared by
        // the read from one that was never set.
        reference->GetHelper().m_position = 1;
        reference->GetIndex().SetValue(RefBuild::Constant(Pool(), 1.0f));
        cReadBlock block(*file, 2, true);
        // An owner block of version 1 must be read as a bare entry and one of version 2 as the
        // full form, in line with the 2 passed here.
        EXPECT_TRUE(reference->ReadHandle(block, 2));
        if (ownerVersion < 2)
        {
            EXPECT_EQ(reference->GetHelper().m_primary, 7);
            EXPECT_EQ(reference->GetHelper().m_position, 0);
            EXPECT_EQ(reference->GetIndex().GetValue(), nullptr) << "the operand is emptied";
            EXPECT_EQ(reference->Get(false), table->GetSubObject(3));
        }
        else
        {
            EXPECT_EQ(reference->GetHelper().m_primary, 1);
            // The full form replaces the earlier operand too, here with none.
            EXPECT_EQ(reference->GetIndex().GetValue(), nullptr);
        }
        delete reference;
    }
}

} // namespace
