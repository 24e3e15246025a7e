// Event parameters that scripts send and surface properties they name:
// filling a frame's parameters, stored forms old and new, selectors,
// positions and offsets, copies.
#include "game/ref/gcDesiredEventParams.h"
#include "game/ref/gcDesiredSurfaceProperty.h"
#include "game/ref/gcDesiredPortal.h"
#include "engine/world/ePortal.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/support/StringFileWriter.h"
#include "tests/support/TestStringValues.h"

#include <string>

namespace
{

using namespace StringWriter;
using tSub = cEnumeration::tSubHandle;

// The helpers pair up with the tests: PortalReference makes object slots by hand, and ReadParams
// makes whole parameter sets from written blocks.
class EventParamsTest : public ReferenceFixture
{
protected:
    // An explicit source with a null target is a filled slot that resolves to nothing, which is
    // not the same as an empty slot. The caller hands the result to an object slot and does not
    // delete it itself.
    gcDesiredPortal* PortalReference(const cObject* target)
    {
        gcDesiredPortal* reference = New<gcDesiredPortal>();
        reference->GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
        reference->GetHelper().m_explicit = cHandle(target);
        return reference;
    }
    // Writes p as a block, opens it as a file and reads it into new parameters. The object comes
    // back whether or not the read succeeds, so the caller looks at ok and deletes the result in
    // both cases.
    gcDesiredEventParams* ReadParams(const Params& p, bool* ok)
    {
        ObjectFileWriter w;
        ParamsBlock(w, p);
        auto file = Open(w);
        gcDesiredEventParams* params = New<gcDesiredEventParams>();
        *ok = params->Read(*file, Pool());
        // Four bytes of the file stay unread after the block. The check also runs for a rejected
        // version, so a failed read has to step over the whole block and not stop inside it.
        EXPECT_EQ(file->GetCurrentPos() + 4, file->GetSize());
        return params;
    }
};

// Filled slots overwrite the caller's fields (null included); empty slots
// keep them.
TEST_F(EventParamsTest, GetFillsTheFrame)
{
    ePortal* trigger = Make<ePortal>();
    gcEntity* callers = Make<gcEntity>();
    cEnumeration* kinds = MakeEnumeration("Kinds", {"A", "B", "C"});
    gcDesiredEventParams* desired = New<gcDesiredEventParams>();
    // Slot 0 resolves to the trigger and slot 2 to null, while slots 1 and 3 stay empty. The four
    // checks on m_pObjects below follow this layout.
    desired->GetObjects().Set(0, PortalReference(trigger));
    desired->GetObjects().Set(2, PortalReference(nullptr)); // resolves to nothing
    auto* entry = static_cast<gcDesiredEnumerationEntry*>(gcDesiredEnumerationEntry::New(Pool(), nullptr));
    // The entry fills slot 1 although its source names nothing, so Get has a value to write there:
    // the empty one. Entry slot 0 stays unset.
    entry->GetSelector().m_source = gcDesiredEnumerationEntryHelper::kNone;
    desired->GetEntries().Set(1, entry);

    // The constructor arguments land in object slots 0 and 1; slots 2 and 3 are set by hand, so
    // each slot starts with a value that can be seen to change or stay.
    gcEventParams params(callers, callers);
    params.m_pObjects[2] = callers;
    params.m_pObjects[3] = callers;
    char16_t old[] = u"old";
    params.m_pText = old;
    gcEventStackData data;
    // The two parameters start with different values, so a clear or a write in the wrong slot
    // shows up.
    data.m_enumerations[0] = Value(kinds, 1);
    data.m_enumerations[1] = Value(kinds, 2);
    desired->Get(&params, &data, nullptr, 0);
    EXPECT_EQ(params.m_pObjects[0], trigger);
    EXPECT_EQ(params.m_pObjects[1], callers) << "an empty slot keeps the caller's object";
    EXPECT_EQ(params.m_pObjects[2], nullptr) << "a slot resolving to nothing writes null";
    EXPECT_EQ(params.m_pObjects[3], callers);
    EXPECT_EQ(data.m_enumerations[0], Value(kinds, 1));
    EXPECT_EQ(data.m_enumerations[1], cEnumerationValue()) << "source 0 clears the parameter";
    EXPECT_EQ(params.m_pText, old) << "no text value";

    entry->GetSelector().m_source = gcDesiredEnumerationEntryHelper::kExplicit;
    entry->GetSelector().m_value = Value(kinds, 0);
    cTestFixedString* text = RefBuild::FixedString(Pool(), u"Hello");
    desired->SetText(text);
    // The capacity is 16 but the buffer is null: the missing buffer alone is enough to leave the
    // text alone.
    desired->Get(&params, &data, nullptr, 16);
    EXPECT_EQ(params.m_pText, old) << "no buffer keeps the old text";
    // With nowhere to write, the text value is not even asked for its string.
    EXPECT_EQ(text->gets, 0);
    EXPECT_EQ(data.m_enumerations[1], Value(kinds, 0));

    // The buffer starts full of x, so the terminator has to come from the call. With room for 4
    // units, "Hello" is cut to three letters and a zero, "Hel".
    char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
    desired->Get(&params, &data, buffer, 4);
    EXPECT_EQ(params.m_pText, buffer);
    EXPECT_EQ(std::u16string(buffer), u"Hel");
    text->writes = false;
    // Without the refill the buffer would still hold "Hel". With it, a zero in the first unit can
    // come from Get alone, because the text value now writes nothing.
    std::fill(buffer, buffer + 4, u'x');
    desired->Get(&params, &data, buffer, 4);
    EXPECT_EQ(buffer[0], 0) << "a value that writes nothing sends the empty text";
    delete desired;
}

// Stored forms of each version; the arrays always hold four and two slots.
TEST_F(EventParamsTest, StoredForms)
{
    ePortal* trigger = Make<ePortal>();
    cEnumeration* kinds = MakeEnumeration("Kinds", {"A", "B"});
    // The type id goes ahead of the block so that the reader can tell which class to create; 0x225
    // is the id of gcDesiredPortal.
    const Body triggerRef = [&](ObjectFileWriter& w) {
        RefWriter::Common c;
        c.object = Stored(trigger);
        w.TypeId(0x225);
        RefWriter::CommonBlock(w, c);
    };
    // One entry description serves two places: behind a type id in the entry list of version 3,
    // and as the single old entry of versions 1 and 2.
    RefWriter::Entry explicitEntry;
    explicitEntry.source = 1;
    explicitEntry.enumeration = kinds->GetGUID();
    explicitEntry.sub = static_cast<uint32_t>(Value(kinds, 1).GetSubHandle());
    const Body entryRef = [&](ObjectFileWriter& w) {
        w.TypeId(0x1A5);
        RefWriter::EntryBlock(w, explicitEntry);
    };
    const Body text = [](ObjectFileWriter& w) { FixedObject(w, true, "Hi"); };

    for (uint32_t version : {1u, 2u, 3u})
    {
        SCOPED_TRACE(testing::Message() << "version " << version);
        Params p;
        p.version = version;
        // Two objects and three entries are given, yet the sizes checked below remain four and
        // two, so the stored count does not resize the arrays.
        p.objects = {nullptr, triggerRef};
        p.entries = {nullptr, entryRef, entryRef};
        p.oldEntry = explicitEntry;
        p.text = text;
        bool ok = false;
        gcDesiredEventParams* desired = ReadParams(p, &ok);
        EXPECT_TRUE(ok);
        ASSERT_EQ(desired->GetObjects().GetSize(), 4);
        ASSERT_EQ(desired->GetEntries().GetSize(), 2);
        EXPECT_EQ(desired->GetObjects()[0], nullptr);
        ASSERT_NE(desired->GetObjects()[1], nullptr);
        EXPECT_EQ(desired->GetObjects()[1]->GetObject(false), trigger);
        // Version 3 keeps the list's positions, so the null first entry leaves slot 0 empty and
        // slot 1 filled. Versions 1 and 2 have the one old entry, which lands in slot 0. The other
        // slot is 1 - filledEntry.
        const int filledEntry = version == 3 ? 1 : 0;
        ASSERT_NE(desired->GetEntries()[filledEntry], nullptr);
        EXPECT_EQ(desired->GetEntries()[1 - filledEntry], nullptr);
        EXPECT_EQ(desired->GetEntries()[filledEntry]->GetOwner(), desired);
        cEnumerationValue value;
        desired->GetEntries()[filledEntry]->Get(&value);
        EXPECT_EQ(value, Value(kinds, 1));
        // Version 1 yields no text although p.text is set; versions 2 and 3 do.
        EXPECT_EQ(desired->GetText() != nullptr, version >= 2);

        // A copy is deep and fills the same frame.
        auto* copy = static_cast<gcDesiredEventParams*>(desired->Copy(Pool(), nullptr));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy->GetObjects()[1], desired->GetObjects()[1]);
        // The copied reference must belong to the copy, because both parameter sets are deleted
        // separately below.
        EXPECT_EQ(copy->GetObjects()[1]->GetOwner(), copy);
        gcEventParams params;
        gcEventStackData data;
        // Zeroed at the start, so version 1, which has no text to write, compares equal to the
        // empty string.
        char16_t buffer[8] = {};
        copy->Get(&params, &data, buffer, 8);
        EXPECT_EQ(params.m_pObjects[1], trigger);
        EXPECT_EQ(data.m_enumerations[filledEntry], Value(kinds, 1));
        EXPECT_EQ(std::u16string(buffer), version >= 2 ? u"Hi" : u"");
        delete copy;
        delete desired;
    }

    // An old block whose entry block is rejected keeps a fresh entry.
    Params rejectedEntry;
    rejectedEntry.version = 2;
    rejectedEntry.oldEntry = explicitEntry;
    // This version number is what makes the entry block fail; the parameter block around it,
    // version 2, is still accepted.
    rejectedEntry.oldEntry.version = 6;
    rejectedEntry.text = text;
    {
        bool read = false;
        gcDesiredEventParams* desired = ReadParams(rejectedEntry, &read);
        EXPECT_TRUE(read);
        ASSERT_NE(desired->GetEntries()[0], nullptr);
        // The stored source was 1, so finding kNone here shows that nothing of the rejected block
        // reached the entry.
        EXPECT_EQ(desired->GetEntries()[0]->GetSelector().m_source, gcDesiredEnumerationEntryHelper::kNone);
        EXPECT_NE(desired->GetText(), nullptr) << "the text after it is read";
        delete desired;
    }

    Params bad;
    bad.version = 4;
    // Starts as true, so the false checked below must come from the read.
    bool ok = true;
    gcDesiredEventParams* desired = ReadParams(bad, &ok);
    EXPECT_FALSE(ok);
    // A rejected block leaves the object array at its four slots, so callers can index it after a
    // failed read.
    EXPECT_EQ(desired->GetObjects().GetSize(), 4);
    delete desired;
}

// Each test gets a fresh table of four entries, indexed 0 to 3, and compares what a reference
// resolves to with entries of that table.
class SurfacePropertyTest : public ReferenceFixture
{
protected:
    void SetUp() override
    {
        ReferenceFixture::SetUp();
        table = Make<eSurfacePropertyTable>("Surfaces");
        table->m_entries.SetSize(4);
        for (int i = 0; i < 4; ++i)
            table->m_entries.Set(i, static_cast<eSurfaceProperty*>(eSurfaceProperty::New(Pool(), nullptr)));
        // The entries are put straight into the array, so the table is notified once all four are
        // in place.
        table->OnEntrySet();
    }
    // The result starts with a made-up sub-handle. If GetSubObject returned without writing, the
    // comparison with an empty reference would fail instead of passing by luck.
    static eSurfacePropertyRef Resolve(const gcDesiredSurfaceProperty& reference)
    {
        eSurfacePropertyRef out(nullptr, cSubHandleT<eSurfaceProperty>(0x12345));
        reference.GetSubObject(&out);
        return out;
    }
    // A reference that names the table but no entry in it. It is the expected answer for position
    // 0 on a frame source and for an offset that leaves the table.
    eSurfacePropertyRef TableOnly() const { return eSurfacePropertyRef(table, {}); }

    eSurfacePropertyTable* table = nullptr;
};

// Frame sources, positions and offsets.
TEST_F(SurfacePropertyTest, SourcesPositionsOffsets)
{
    gcEntity* entity = Make<gcEntity>();
    // Parameter 0 holds the table and parameter 1 an entity, an object of the wrong class, so
    // source 2 finds a table and source 3 finds nothing.
    gcEventParams params(table, entity);
    gcEventStackData data;
    data.m_pObjects[4] = table;
    gcDesiredSurfaceProperty* reference = New<gcDesiredSurfaceProperty>();
    auto& selector = reference->GetSelector();
    struct Row
    {
        int source;
        int position;
        eSurfacePropertyRef expected;
    };
    // Position 0 gives the table alone, 1 its first entry, and 2 as well as 7 its last. For the
    // explicit source 1, position 0 keeps the named entry 2, while position 1 replaces it with
    // entry 0. Source 4 reads an unset parameter and 11 selects nothing, so both come out empty.
    const Row rows[] = {
        {2, 0, TableOnly()},       {2, 1, table->Get(0)}, {2, 2, table->Get(3)},         {2, 7, table->Get(3)},
        {3, 0, {}},                {3, 1, {}},            {10, 1, table->Get(0)},        {4, 1, {}},
        {11, 1, {}},               {0, 1, {}},            {1, 1, table->Get(0)},         {1, 0, table->Get(2)},
    };
    selector.m_explicit = table->Get(2);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "source " << row.source << " position " << row.position);
        selector.m_source = static_cast<int8_t>(row.source);
        selector.m_position = static_cast<int8_t>(row.position);
        InFrame(params, data, [&] { EXPECT_EQ(Resolve(*reference), row.expected); });
    }

    // Offsets move the entry, truncated toward zero.
    cTestConstantValue* offset = RefBuild::Constant(Pool(), 0.0f);
    // The reference holds this constant from here on, so changing offset->value later changes the
    // next result without another SetValue.
    reference->GetOffset().SetValue(offset);
    selector.m_source = gcDesiredSurfacePropertyHelper::kExplicit;
    selector.m_position = 0;
    selector.m_explicit = table->Get(0);
    struct Move
    {
        float offset;
        eSurfacePropertyRef expected;
    };
    // All moves start at entry 0. 2.9 becomes 2 and reaches entry 2; -1.5 becomes -1 and 4.0 is
    // one past index 3, so both leave just the table. -0.5 becomes 0 and stays on entry 0, where
    // rounding down would have left the table.
    for (const Move& m : {Move{2.9f, table->Get(2)}, Move{-1.5f, TableOnly()}, Move{4.0f, TableOnly()},
                          Move{-0.5f, table->Get(0)}})
    {
        offset->value = m.offset;
        EXPECT_EQ(Resolve(*reference), m.expected) << "offset " << m.offset;
    }
    // The offset is still -0.5 from the loop, a move of zero, yet the table is lost too. Without
    // an offset value, a table with no entry resolves to the table itself, as the first row above
    // shows.
    selector.m_explicit = TableOnly();
    EXPECT_EQ(Resolve(*reference), eSurfacePropertyRef()) << "a table without an entry and an offset";
    const int evaluations = offset->evaluations;
    selector.m_source = gcDesiredSurfacePropertyHelper::kNone;
    EXPECT_EQ(Resolve(*reference), eSurfacePropertyRef());
    EXPECT_EQ(offset->evaluations, evaluations) << "source 0 does not evaluate the offset";

    // operator= copies the selector and the offset.
    selector.m_source = gcDesiredSurfacePropertyHelper::kExplicit;
    // Entry 1 moved by 1.0 gives entry 2. A copy that lost the offset would resolve to entry 1
    // instead.
    selector.m_explicit = table->Get(1);
    offset->value = 1.0f;
    gcDesiredSurfaceProperty* copy = New<gcDesiredSurfaceProperty>();
    *copy = *reference;
    ASSERT_NE(copy->GetOffset().GetValue(), nullptr);
    EXPECT_NE(copy->GetOffset().GetValue(), offset);
    EXPECT_EQ(Resolve(*copy), table->Get(2));
    delete copy;
    delete reference;
}

// Stored selectors: an old one naming a table that is not loaded reads as
// source 0; other block versions fail.
TEST_F(SurfacePropertyTest, StoredForms)
{
    const Explicit stored = Stored(table);
    // A well-formed identity that no loaded object has.
    const Explicit missing{0x2B8, cGUID(0xDEAD, 1)};
    struct Case
    {
        uint32_t version;
        uint32_t selector;
        Explicit table;
        bool ok;
        int source;
    };
    // The two missing rows differ in the selector version alone: version 1 falls back to source 0,
    // version 2 keeps source 1 although its table cannot be found. In the last row the outer block
    // version is refused, and the new reference stays at source 0.
    const Case cases[] = {
        {1, 2, stored, true, 1}, {1, 1, stored, true, 1},  {1, 1, missing, true, 0},
        {1, 2, missing, true, 1}, {2, 2, stored, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " selector " << c.selector);
        Surface s;
        s.version = c.version;
        s.selectorVersion = c.selector;
        s.position = 0;
        s.table = c.table;
        // Entry 1 is stored together with an offset of 2.0, so a complete read resolves to entry
        // 3; losing either part would give another entry.
        s.entry = static_cast<uint32_t>(table->Get(1).GetSubHandle());
        s.offset = [](ObjectFileWriter& w) { RefWriter::Constant(w, 2.0f); };
        ObjectFileWriter w;
        SurfaceBlock(w, s);
        auto file = Open(w);
        gcDesiredSurfaceProperty* reference = New<gcDesiredSurfaceProperty>();
        EXPECT_EQ(reference->Read(*file, Pool()), c.ok);
        EXPECT_EQ(file->GetCurrentPos() + 4, file->GetSize());
        EXPECT_EQ(reference->GetSelector().m_source, c.source);
        // Resolving makes sense for the rows that name the loaded table; the others are judged by
        // their source.
        if (c.ok && c.source == 1 && c.table.guid == stored.guid)
        {
                EXPECT_EQ(Resolve(*reference), table->Get(3));
        }
        delete reference;
    }
}

} // namespace
