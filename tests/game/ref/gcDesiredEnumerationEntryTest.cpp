// Enumeration values named by scripts: the selector's sources and positions,
// offsets that move the entry, display texts, stored forms and copies.
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "tests/game/ref/ReferenceFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{

using Source = gcDesiredEnumerationEntryHelper::gcSource;
using tSub = cEnumeration::tSubHandle;

// Checks how a gcDesiredEnumerationEntry turns its selector and optional offset into an
// enumeration value, and what text it shows for itself. SetUp creates the Weapons enumeration that
// the tests share; Resolve returns the value from Get and Text returns the string from GetName. A
// value is selected by source, its entry may be replaced by a position, and an offset then moves
// it. The tests cover these steps inside and outside a frame, and then the stored forms, copies
// and visits.
class EnumerationEntryTest : public ReferenceFixture
{
protected:
    void SetUp() override
    {
        ReferenceFixture::SetUp();
        // Five entries, so valid indexes run from 0 to 4; the expected results of the offset and
        // position cases depend on that size.
        weapons = MakeEnumeration("Weapons", {"Knife", "Sword", "Axe", "Bow", "Sling"});
    }
    // The capacity must not exceed the 256 bytes of the local buffer, because GetName is told it
    // may fill that much.
    std::string Text(const gcDesiredEnumerationEntry& entry, bool any = false, int capacity = 256)
    {
        char text[256];
        entry.GetName(text, capacity, any);
        return text;
    }
    static cEnumerationValue Resolve(const gcDesiredEnumerationEntry& entry)
    {
        // Starts from a value that is not empty, so a Get that returned without writing its result
        // would fail a comparison with the empty value.
        cEnumerationValue value(nullptr, tSub(0x1234));
        entry.Get(&value);
        return value;
    }

    cEnumeration* weapons = nullptr;
};

// Offsets move the selected entry, truncated toward zero; leaving the
// enumeration gives no entry; a value without an enumeration or an entry
// gives the empty value.
TEST_F(EnumerationEntryTest, OffsetsMoveTheEntry)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float offset;
        int from;
        int to; // -1: no entry
    };
    // 2.9 truncates to 2 and moves entry 2 to 4, the last one. -0.9 truncates to 0 and keeps entry
    // 0, where rounding would leave the enumeration. 3 + 2 = 5 and 2 - 3 = -1 fall outside, and
    // NaN and huge values must not wrap round to a valid index.
    const Case cases[] = {
        {2.9f, 2, 4}, {-1.5f, 2, 1}, {0.0f, 3, 3},  {-0.9f, 0, 0},  {2.0f, 3, -1},
        {-3.0f, 2, -1}, {kNaN, 2, -1}, {1e10f, 0, -1}, {-1e10f, 4, -1},
    };
    gcDesiredEnumerationEntry* entry = New<gcDesiredEnumerationEntry>();
    cTestConstantValue* offset = RefBuild::Constant(Pool(), 0.0f);
    entry->GetOffset().SetValue(offset);
    entry->GetSelector().m_source = Source::kExplicit;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " from " << c.from);
        // The same expression stays attached while its value changes, so Get has to evaluate the
        // offset on each call.
        offset->value = c.offset;
        entry->GetSelector().m_value = Value(weapons, c.from);
        // A move that leaves the enumeration names no entry: the empty value.
        const cEnumerationValue expected = c.to >= 0 ? Value(weapons, c.to) : cEnumerationValue();
        EXPECT_EQ(Resolve(*entry), expected);
    }

    // Indexed enumerations answer as the core does.
    cEnumeration* numbers = Make<cEnumeration>("Numbers");
    numbers->SetEnumerationFlags(cEnumeration::kFlagIndexed);
    // An indexed enumeration has a count instead of named entries, here indexes 0 to 2. From index
    // 1 the offset 1.5 moves by 1 and lands on index 2.
    numbers->SetIndexedCount(3);
    entry->GetSelector().m_value = Value(numbers, 1);
    offset->value = 1.5f;
    EXPECT_EQ(Resolve(*entry), Value(numbers, 2));
    offset->value = 4.0f;
    // An offset of 4 leaves the three indexes. The expected value is taken from the enumeration's
    // own GetSubObjectHandle, so the test demands agreement with it and not a particular handle.
    EXPECT_EQ(Resolve(*entry), numbers->GetSubObjectHandle(tSub(0x10001), 4));

    // No entry selected, or no enumeration: the empty value.
    offset->value = 1.0f;
    // There is an offset but no entry to move from. The enumeration is dropped as well, so the
    // result is the empty value and not Weapons without an entry.
    entry->GetSelector().m_value = cEnumerationValue(weapons, tSub());
    EXPECT_EQ(Resolve(*entry), cEnumerationValue());
    entry->GetSelector().m_value = cEnumerationValue(nullptr, tSub(0x10001));
    EXPECT_EQ(Resolve(*entry), cEnumerationValue());

    // Without an offset a stale entry is passed on unchanged.
    entry->GetOffset().SetValue(nullptr);
    // This handle matches no entry of Weapons. With no offset there is no move that would need to
    // find it, so it must come back untouched.
    const cEnumerationValue stale(weapons, tSub(0x7777));
    entry->GetSelector().m_value = stale;
    EXPECT_EQ(Resolve(*entry), stale);

    // Source 0 gives the empty value and never evaluates its offset.
    cTestConstantValue* counted = RefBuild::Constant(Pool(), 1.0f);
    entry->GetOffset().SetValue(counted);
    entry->GetSelector().m_source = Source::kNone;
    EXPECT_EQ(Resolve(*entry), cEnumerationValue());
    EXPECT_EQ(counted->evaluations, 0);
    delete entry;
}

// Every source in a frame and outside one; positions replace the entry by
// the first or last; the texts of each.
TEST_F(EnumerationEntryTest, SourcesPositionsAndTexts)
{
    // Two entries against the five of Weapons, so the last position gives index 1 here and 4
    // there, and a mix-up of the enumerations is visible.
    cEnumeration* colours = MakeEnumeration("Colours", {"Red", "Green"});
    gcEntity* entity = Make<gcEntity>();
    gcEventParams params(colours, entity);
    // Parameter slots 0 to 3 answer sources 4 to 7: Colours, an entity, an empty slot and Weapons.
    // Only the two enumerations give a value.
    params.m_pObjects[3] = weapons;
    gcEventStackData data;
    data.m_enumerations[0] = Value(weapons, 3);
    data.m_enumerations[1] = Value(colours, 1);
    data.m_pObjects[0] = weapons;
    data.m_pObjects[4] = entity;
    // The iterator holds an enumeration, yet source 13, the number after the last object slot, is
    // still expected to give nothing.
    data.m_pIterator = colours;

    gcEvent labelled;
    labelled.SetSlotLabel(gcEvent::kLabelEnumerations + 1, "Team");
    labelled.SetSlotLabel(gcEvent::kLabelParams + 3, "Arsenal");
    labelled.SetSlotLabel(gcEvent::kLabelObjects + 4, "Other");
    // The event is passed as the entry's owner, which is how the texts find the slot labels.
    // Source 3 shows Team, 7 shows Arsenal and 12 shows Other; slots without a label show question
    // marks.
    gcDesiredEnumerationEntry* entry = New<gcDesiredEnumerationEntry>(&labelled);
    entry->GetSelector().m_value = Value(weapons, 1);

    struct Row
    {
        int source;
        cEnumerationValue inFrame;
        const char* text;
    };
    const cEnumerationValue none;
    // Sources 2 and 3 read slots that hold a full value, so they name an entry. Sources 4, 7 and 8
    // find an enumeration object, which gives an enumeration without an entry until a position
    // picks one.
    const Row rows[] = {
        {0, none, "<none>"},
        {1, Value(weapons, 1), "Weapons.Sword"},
        {2, Value(weapons, 3), "???"},
        {3, Value(colours, 1), "Team"},
        {4, cEnumerationValue(colours, tSub()), "???"},
        {5, none, "???"}, // an entity
        {6, none, "???"}, // empty
        {7, cEnumerationValue(weapons, tSub()), "Arsenal"},
        {8, cEnumerationValue(weapons, tSub()), "???"},
        {9, none, "???"},
        {12, none, "Other"}, // an entity
        {13, none, "???"},
        {-1, none, "???"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "source " << row.source);
        entry->GetSelector().m_source = static_cast<int8_t>(row.source);
        entry->GetSelector().m_position = 0;
        InFrame(params, data, [&] { EXPECT_EQ(Resolve(*entry), row.inFrame); });
        // Outside a frame there are no slots to read, so only the explicit source still gives its
        // value.
        EXPECT_EQ(Resolve(*entry), row.source == 1 ? row.inFrame : none) << "outside a frame";
        EXPECT_EQ(Text(*entry), row.text);
        // Without an enumeration there is no first or last entry to choose, so these rows have no
        // position cases.
        if (row.source == 0 || !row.inFrame.Get())
            continue;
        // Positions act on every source that gives an enumeration.
        struct Position
        {
            int position;
            int index;
            const char* suffix;
        };
        const cEnumeration* enumeration = row.inFrame.Get();
        // Position 5 is not a known position: it resolves like the last entry, but its text shows
        // question marks. For the explicit source, position 1 replaces Sword by Knife at index 0.
        for (const Position& p : {Position{1, 0, ".<First>"}, Position{2, enumeration->GetSize() - 1, ".<Last>"},
                                  Position{5, enumeration->GetSize() - 1, ".???"}})
        {
            entry->GetSelector().m_position = static_cast<int8_t>(p.position);
            InFrame(params, data, [&] { EXPECT_EQ(Resolve(*entry), Value(enumeration, p.index)); });
            // The explicit row's text includes the entry, which a position replaces, so only the
            // enumeration's name stays as the prefix. The other texts name the slot and are kept
            // whole.
            const std::string prefix = row.source == 1 ? "Weapons" : row.text;
            EXPECT_EQ(Text(*entry), prefix + p.suffix);
        }
    }
    delete entry;
}

// The explicit value's text in each state, the offset's text, and texts cut
// at the buffer's capacity.
TEST_F(EnumerationEntryTest, ExplicitTexts)
{
    cEnumeration* numbers = Make<cEnumeration>("");
    numbers->SetEnumerationFlags(cEnumeration::kFlagIndexed);
    numbers->SetIndexedCount(4);
    const cHandle gone = Stale<cEnumeration>();
    struct Case
    {
        cEnumerationValue value;
        // Changes the wording only where an enumeration is set without an entry, from none to any.
        // Without an enumeration the text stays none either way.
        bool any;
        const char* text;
    };
    // Indexed entries are shown by number, so entry 3 reads as <3>. Handles that match no entry
    // show question marks after the enumeration's name.
    const Case cases[] = {
        {cEnumerationValue(), false, "<none>"},
        {cEnumerationValue(static_cast<cEnumeration*>(nullptr), tSub(0x10001)), false, "<none>"},
        {cEnumerationValue(), true, "<none>"},
        {Value(weapons, 4), false, "Weapons.Sling"},
        {cEnumerationValue(weapons, tSub()), false, "Weapons.<none>"},
        {cEnumerationValue(weapons, tSub()), true, "Weapons.<any>"},
        {cEnumerationValue(weapons, tSub(0x20002)), false, "Weapons.???"},
        {Value(numbers, 3), false, "( Unnamed ).<3>"},
        {cEnumerationValue(numbers, tSub(0x10009)), false, "( Unnamed ).???"},
    };
    gcDesiredEnumerationEntry* entry = New<gcDesiredEnumerationEntry>();
    entry->GetSelector().m_source = Source::kExplicit;
    for (const Case& c : cases)
    {
        entry->GetSelector().m_value = c.value;
        EXPECT_EQ(Text(*entry, c.any), c.text);
    }
    entry->GetSelector().m_value = cEnumerationValue();
    // The handle is set but its enumeration is gone. The text must tell this apart from a handle
    // that was never set, which reads as none.
    entry->GetSelector().m_value.GetOwnerHandle() = cHandleT<cEnumeration>(gone);
    EXPECT_EQ(Text(*entry), "[???]");

    entry->GetSelector().m_value = Value(weapons, 2);
    entry->GetSelector().m_position = 1;
    entry->GetOffset().SetValue(RefBuild::Constant(Pool(), 1.0f));
    // The position hides the selected Axe, and the offset is added as the expression's own text,
    // not as its value 1.
    EXPECT_EQ(Text(*entry), "Weapons.<First> + Test Constant");

    char text[12];
    std::memset(text, 'x', sizeof text);
    // The text Weapons takes seven characters plus the terminator, exactly the capacity of 8. The
    // array is larger and filled with x, so a write past the capacity would change text[8].
    entry->GetName(text, 8, false);
    EXPECT_STREQ(text, "Weapons");
    EXPECT_EQ(text[8], 'x') << "nothing past the capacity";
    std::strcpy(text, "A");
    // GetText appends to what the buffer holds, while GetName starts afresh. The capacity covers
    // the whole buffer: one character already there, four added and the terminator make 6.
    entry->GetText(text, 6, false);
    EXPECT_STREQ(text, "AWeap");
    delete entry;
}

// Stored forms: versions 3 and 4 keep the low byte of a 32-bit source; 5
// nests source and position; an explicit source whose enumeration is
// missing reads as none from a nested block below version 2; other
// versions leave the entry as it was.
TEST_F(EnumerationEntryTest, StoredForms)
{
    // An identifier that no object of the test carries, so loading cannot find the enumeration.
    const cGUID missing(0xDEAD, 1);
    struct Case
    {
        const char* what;
        RefWriter::Entry stored;
        bool reads;
        int source;
        int position;
    };
    RefWriter::Entry base;
    base.enumeration = weapons->GetGUID();
    base.sub = 0x10002;
    auto with = [&](uint32_t version, uint32_t nested, uint8_t source, uint8_t position, const cGUID& e) {
        RefWriter::Entry out = base;
        out.version = version;
        out.nestedVersion = nested;
        out.source = source;
        out.position = position;
        out.enumeration = e;
        return out;
    };
    // With nested version 1 a missing enumeration turns source 1 into 0 but keeps position 1.
    // Nested version 2 keeps source 1, and source 3 is kept even in nested version 1, as it does
    // not depend on the stored enumeration. The rejected versions expect 9 and 9, the values set
    // before reading.
    const Case cases[] = {
        {"version 3", with(3, 0, 1, 0, weapons->GetGUID()), true, 1, 0},
        {"version 4", with(4, 0, 2, 0, weapons->GetGUID()), true, 2, 0},
        {"version 5", with(5, 2, 1, 2, weapons->GetGUID()), true, 1, 2},
        {"version 5, nested 1", with(5, 1, 1, 1, weapons->GetGUID()), true, 1, 1},
        {"version 5, nested 1, missing", with(5, 1, 1, 1, missing), true, 0, 1},
        {"version 5, nested 2, missing", with(5, 2, 1, 0, missing), true, 1, 0},
        {"version 5, nested 1, not explicit", with(5, 1, 3, 0, missing), true, 3, 0},
        {"version 2", with(2, 0, 1, 0, weapons->GetGUID()), false, 9, 9},
        {"version 6", with(6, 2, 1, 0, weapons->GetGUID()), false, 9, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RefWriter::Entry stored = c.stored;
        stored.offset = [](ObjectFileWriter& w) { RefWriter::Constant(w, 1.0f); };
        ObjectFileWriter w;
        RefWriter::EntryBlock(w, stored);
        w.U32(0x600DF00D);
        gcDesiredEnumerationEntry* entry = New<gcDesiredEnumerationEntry>();
        // Neither 9 comes from the stored data, so a rejected block that still wrote the source or
        // position would be noticed.
        entry->GetSelector().m_source = 9;
        entry->GetSelector().m_position = 9;
        auto file = Open(w);
        EXPECT_EQ(entry->Read(*file, Pool()), c.reads);
        // The marker after the block must be the next thing read, so rejected blocks have to be
        // skipped to their end as well.
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        EXPECT_EQ(entry->GetSelector().m_source, c.source);
        EXPECT_EQ(entry->GetSelector().m_position, c.position);
        EXPECT_EQ(entry->GetOffset().GetValue() != nullptr, c.reads);
        // The stored handle can be compared with entry 2 of Weapons only where the block was
        // accepted and its enumeration exists.
        if (c.reads && c.stored.enumeration == weapons->GetGUID())
        {
            EXPECT_EQ(entry->GetSelector().m_value, Value(weapons, 2));
        }
        delete entry;
    }
}

// Copies take the selector and a copy of the offset in the destination's
// pool, owned by the destination's owner; visits report the enumeration and
// the offset.
TEST_F(EnumerationEntryTest, CopiesAndVisits)
{
    gcEvent owner;
    gcDesiredEnumerationEntry* entry = New<gcDesiredEnumerationEntry>();
    entry->GetSelector().m_source = Source::kExplicit;
    entry->GetSelector().m_value = Value(weapons, 1);
    cTestConstantValue* offset = RefBuild::Constant(Pool(), 1.0f);
    entry->GetOffset().SetValue(offset);

    cDynamicMemPool elsewhere("elsewhere", 16 * 1024, 0);
    // The copy gets an owner that the original does not have, so the check below shows that the
    // offset's owner comes from the destination.
    auto* copy = static_cast<gcDesiredEnumerationEntry*>(gcDesiredEnumerationEntry::New(&elsewhere, &owner));
    copy->AssignCopy(entry);
    EXPECT_EQ(copy->GetSelector().m_value, Value(weapons, 1));
    ASSERT_NE(copy->GetOffset().GetValue(), nullptr);
    EXPECT_NE(copy->GetOffset().GetValue(), offset);
    EXPECT_EQ(copy->GetOffset().GetValue()->GetOwner(), &owner);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->GetOffset().GetValue()), &elsewhere);
    // The copied offset still works: entry 1 moved by 1 gives entry 2.
    EXPECT_EQ(Resolve(*copy), Value(weapons, 2));

    std::vector<cBase*> seen;
    copy->VisitReferences(
        0x40000, nullptr, [](cBase*, cBase* to, void* user) { static_cast<std::vector<cBase*>*>(user)->push_back(to); },
        &seen, 0);
    // A lower bound, since further references may be reported in between. Only the ends are fixed:
    // the copy comes first and its offset last, with the enumeration somewhere in the list.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], copy);
    EXPECT_NE(std::find(seen.begin(), seen.end(), weapons), seen.end());
    EXPECT_EQ(seen.back(), copy->GetOffset().GetValue());

    gcDesiredEnumerationEntry* plain = New<gcDesiredEnumerationEntry>();
    // Assigning from an entry without an offset must remove the one the copy already holds;
    // otherwise the copy would go on moving its entry.
    copy->AssignCopy(plain);
    EXPECT_EQ(copy->GetOffset().GetValue(), nullptr);
    delete plain;
    // The copy lives in the local pool, so it is deleted before that pool and the owning event go
    // out of scope.
    delete copy;
    delete entry;
}

} // namespace
