// Data-defined enumerations read from files and built at run time: plain,
// indexed and based enumerations, stale and foreign sub-handles, stored
// values and copies.
#include "core/cEnumeration.h"
#include "core/cEnumerationGroup.h"
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cReadBlock.h"
#include "tests/support/TempDisc.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace StoredWriter;

namespace
{

using tSub = cEnumeration::tSubHandle;

// Fixture for enumerations held by a game factory that lives in its own pool. A test either
// describes an enumeration, has it written to a temporary disc folder and loads it back, or makes
// an empty one and adds entries. The answers are then checked by index, by sub-handle and through
// cEnumerationValue. A sub-handle holds the entry's index in its low 16 bits and a magic above
// them, so 0x50002 is index 2 with magic 5.
class Enumerations : public ::testing::Test
{
protected:
    // Writes the description as an object file at the path its type and GUID give, then has the
    // game load it. The block is named "Enum", which the GetName and copy checks expect. A result
    // that is not null can still be a failed load, so callers also look at DidLoadFail.
    cEnumeration* Load(const cGUID& guid, const Enumeration& e)
    {
        disc.Write(PathOf(cEnumeration::Type(), guid), File(guid, 0xAB, [&](ObjectFileWriter& w) {
                       EnumerationBlock(w, e, "Enum");
                   }));
        return static_cast<cEnumeration*>(game->LoadObject(cEnumeration::Type(), guid, 0, nullptr, false));
    }
    cEnumeration* Make(const cGUID& guid, uint8_t flags)
    {
        cEnumeration* e = static_cast<cEnumeration*>(game->CreateObject(cEnumeration::Type(), guid, false, 0, false));
        e->SetEnumerationFlags(flags);
        return e;
    }
    std::string Name(const cEnumeration* e, int i)
    {
        char buf[cEnumeration::kEntryNameCapacity];
        std::strcpy(buf, "keep");
        e->GetEntryName(i, buf);
        return buf;
    }

    // Declared before the game so that it is destroyed after it: members go in reverse order.
    TempDisc disc;
    PooledFactory<cTestGame> game{"game"};
};

TEST_F(Enumerations, TypesAndGroupAreRegistered)
{
    const cType* t = cEnumeration::Type();
    EXPECT_STREQ(t->GetDataDirectory(), "Enumerations");
    EXPECT_STREQ(t->GetFileExtension(), "enu");
    EXPECT_EQ(t->GetFlags(), 5u);
    // An ASSERT, because the lines below dereference the group.
    ASSERT_NE(game->FindGroup(t), nullptr);
    const cGroup* group = game->FindGroup(t);
    EXPECT_EQ(group->GetType(), cEnumerationGroup::Type());
    EXPECT_EQ(group->GetManagedType(), t);
    EXPECT_STREQ(group->GetDataDirectory(), "Enumerations");
    EXPECT_STREQ(group->GetFileExtension(), "enu");
    EXPECT_TRUE(group->IsManagedTypeExternal());
}

TEST_F(Enumerations, IndexedValuesAreNumbers)
{
    Enumeration spec;
    spec.version = 2;
    spec.flags = cEnumeration::kFlagIndexed;
    // An indexed enumeration has no entry objects here; its size comes from this count, giving the
    // numbers 0 to 4.
    spec.indexedCount = 5;
    cEnumeration* e = Load(cGUID(1, 1), spec);
    ASSERT_NE(e, nullptr);
    ASSERT_FALSE(e->DidLoadFail());
    EXPECT_TRUE(e->IsIndexed());
    EXPECT_EQ(e->GetSize(), 5);
    EXPECT_EQ(e->Get(3), cEnumerationValue(e, tSub(0x10003)));
    EXPECT_EQ(Name(e, 3), "3");
    EXPECT_FALSE(e->HasReplicatedEntries());
    EXPECT_FALSE(e->IsEntryReplicated(2));
    struct Case
    {
        uint32_t sub;
        int offset;
        bool valid;
        // The sub-handle expected from GetSubObjectHandle; 0 stands for the empty value.
        uint32_t neighbour;
    };
    // The offset is added to the index: 0x10003 with offset 2 gives index 5, one past the end, so
    // it is not valid although a handle is still formed. With offset -4 the index would be -1 and
    // the empty value comes back. A sub-handle of 0 means no entry, even though index 0 is in
    // range. Magic 7 is accepted, and the neighbour comes back with magic 1.
    const Case cases[] = {
        {0x10003, 0, true, 0x10003},  {0x10003, 1, true, 0x10004}, {0x10003, 2, false, 0x10005},
        {0x70003, 0, true, 0x10003},  // the magic of indexed values is not checked
        {0x10003, -4, false, 0},      {0, 0, false, 0},            {0x10005, 0, false, 0x10005},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sub);
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(e->GetSubObject(tSub(c.sub), c.offset), nullptr);
        EXPECT_EQ(e->IsValid(tSub(c.sub), c.offset), c.valid);
        // No entry there: the empty value, never "any entry" of the enumeration.
        EXPECT_EQ(e->GetSubObjectHandle(tSub(c.sub), c.offset),
                  c.neighbour ? cEnumerationValue(e, tSub(c.neighbour)) : cEnumerationValue());
    }
    // A number has no entry object: values name it by its index.
    char name[80];
    cEnumerationValue(e, tSub(0x10003)).GetName(name, false, true);
    EXPECT_STREQ(name, "Enum.<3>");
    // Index 5 is outside the five numbers, so the name falls back to question marks.
    cEnumerationValue(e, tSub(0x10005)).GetName(name, false, true);
    EXPECT_STREQ(name, "Enum.???");
}

TEST_F(Enumerations, PlainEntriesEmptySlotsAndForeignMagics)
{
    Enumeration spec;
    // The last field set to false leaves slot 1 empty. The slot still counts towards the size and
    // keeps Gamma at index 2.
    spec.entries = {{"Alpha", 0x30000, cEnumerationEntry::kFlagReplicated}, {"", 0, 0, false}, {"Gamma", 0x50002}};
    spec.flags = 0; // the replicated bit is recomputed from the entries
    cEnumeration* e = Load(cGUID(2, 2), spec);
    ASSERT_NE(e, nullptr);
    ASSERT_FALSE(e->DidLoadFail());
    EXPECT_EQ(e->GetSize(), 3);
    EXPECT_EQ(Name(e, 0), "Alpha");
    EXPECT_EQ(Name(e, 1), "<none>");
    EXPECT_EQ(Name(e, 3), "keep");
    EXPECT_EQ(Name(e, -1), "keep");
    // An empty slot and an index outside the table both give sub-handle 0.
    EXPECT_EQ(e->Get(1).GetSubHandle(), tSub(0));
    EXPECT_EQ(e->Get(-1).GetSubHandle(), tSub(0));
    EXPECT_EQ(e->Get(2), cEnumerationValue(e, tSub(0x50002)));
    EXPECT_TRUE(e->HasReplicatedEntries());
    EXPECT_EQ(e->GetNumReplicatedEntries(), 1);
    EXPECT_TRUE(e->IsEntryReplicated(0));
    EXPECT_FALSE(e->IsEntryReplicated(1));

    cEnumerationEntry* alpha = e->GetEntries()[0];
    cEnumerationEntry* gamma = e->GetEntries()[2];
    struct Case
    {
        const char* what;
        uint32_t sub;
        int offset;
        cEnumerationEntry* entry;
        bool valid;
        uint32_t neighbour;
    };
    // The starting sub-handle must itself match before the offset counts. Its magic is compared
    // with that of the entry at its own index, so 0x30000 may step to Gamma, whose magic is 5. By
    // contrast 0x30007 with offset -7 would land on Alpha, yet it is refused because index 7 lies
    // outside the three slots.
    const Case cases[] = {
        {"the entry itself", 0x30000, 0, alpha, true, 0x30000},
        {"two on", 0x30000, 2, gamma, true, 0x50002},
        {"onto the empty slot", 0x30000, 1, nullptr, false, 0},
        {"past the last entry", 0x50002, 1, nullptr, false, 0},
        {"back to the first", 0x50002, -2, alpha, true, 0x30000},
        {"before the first", 0x50002, -3, nullptr, false, 0},
        {"a foreign magic", 0x70000, 0, nullptr, false, 0},
        {"the magic of another slot", 0x50000, 0, nullptr, false, 0},
        {"an index past the table", 0x30007, -7, nullptr, false, 0},
        {"no entry", 0, 0, nullptr, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(e->GetSubObject(tSub(c.sub), c.offset), c.entry);
        EXPECT_EQ(e->IsValid(tSub(c.sub), c.offset), c.valid);
        // Unlike an indexed enumeration, a plain one forms no handle for a place without an entry.
        EXPECT_EQ(e->GetSubObjectHandle(tSub(c.sub), c.offset),
                  c.neighbour ? cEnumerationValue(e, tSub(c.neighbour)) : cEnumerationValue());
    }
    // Values resolve through the pair as well.
    const cEnumerationValue value = e->Get(2);
    EXPECT_EQ(value.GetSubObject(0), gamma);
    char name[80];
    value.GetName(name, false, true);
    EXPECT_STREQ(name, "Enum.Gamma");
    // Index 2 is Gamma's, but magic 7 is not, so a stale value resolves to nothing instead of to
    // the wrong entry.
    EXPECT_EQ(cEnumerationValue(e, tSub(0x70002)).GetSubObject(0), nullptr);
}

TEST_F(Enumerations, BlockVersions)
{
    struct Case
    {
        const char* what;
        uint32_t version;
        uint32_t entryVersion;
        bool loads;
        const char* firstName;
        bool replicated;
    };
    const Case cases[] = {
        {"version 1 reads as plain, flags recomputed", 1, 2, true, "One", true},
        {"version 3", 3, 2, true, "One", true},
        {"version 0 is rejected", 0, 2, false, "keep", false},
        {"version 4 is rejected", 4, 2, false, "keep", false},
        // An entry whose block is rejected is passed over: its slot stays empty.
        {"an entry block of version 1 leaves no entry", 3, 1, true, "<none>", false},
        {"an entry block of version 3 leaves no entry", 3, 3, true, "<none>", false},
    };
    // Gives each case a GUID of its own, 10 to 15 in the low part, so that no case finds the
    // object of an earlier one.
    uint32_t low = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Enumeration spec;
        spec.version = c.version;
        spec.entries = {{"One", 0x10000, cEnumerationEntry::kFlagReplicated, true, c.entryVersion}};
        spec.flags = cEnumeration::kFlagIndexed; // ignored in version 1
        spec.indexedCount = 0;
        // The indexed flag is left in the file for version 1 alone, where the IsIndexed check
        // below shows that it is ignored. Other versions would honour it.
        if (c.version != 1)
            spec.flags = 0;
        cEnumeration* e = Load(cGUID(3, low++), spec);
        // A rejected block still yields an object; the failure shows in its flag, not as a null
        // pointer.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->DidLoadFail(), !c.loads);
        EXPECT_EQ(Name(e, 0), c.firstName);
        EXPECT_EQ(e->HasReplicatedEntries(), c.replicated);
        EXPECT_FALSE(e->IsIndexed());
    }
}

TEST_F(Enumerations, RunTimeEntriesTakeSequentialOrRandomIds)
{
    cEnumeration* sequential = Make(cGUID(4, 1), cEnumeration::kFlagSequentialIds);
    cEnumeration* random = Make(cGUID(4, 2), 0);
    for (uint32_t i = 0; i < 3; ++i)
    {
        cEnumerationValue value;
        cBase* entry = sequential->CreateSubObject(cEnumerationEntry::Type(), &value);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetOwner(), sequential);
        // Sequential ids all carry magic 1, so the third entry gets 0x10002.
        EXPECT_EQ(value, cEnumerationValue(sequential, tSub(0x10000 | i)));
        EXPECT_EQ(sequential->GetSubObject(value.GetSubHandle(), 0), entry);

        cBase* other = random->CreateSubObject(cEnumerationEntry::Type(), &value);
        ASSERT_NE(other, nullptr);
        const uint32_t sub = value.GetSubHandle();
        EXPECT_EQ(sub & 0xFFFF, i);
        // Bit 16 is set in a random id, so even the entry at index 0 cannot get sub-handle 0,
        // which means no entry. Bit 31 stays clear.
        EXPECT_EQ(sub & 0x10000, 0x10000u);
        EXPECT_EQ(sub & 0x80000000u, 0u);
        EXPECT_TRUE(random->IsValid(value.GetSubHandle(), 0));
    }
    // Only entry types can be made; nothing changes otherwise.
    cEnumerationValue untouched(sequential, tSub(0x12345));
    EXPECT_EQ(sequential->CreateSubObject(cTestItem::Type(), &untouched), nullptr);
    EXPECT_EQ(untouched, cEnumerationValue(sequential, tSub(0x12345)));
    EXPECT_EQ(sequential->GetSize(), 3);
}

TEST_F(Enumerations, StoredValuesOfSequentialEnumerationsLoseTheirMagic)
{
    cEnumeration* sequential = Make(cGUID(5, 1), cEnumeration::kFlagSequentialIds);
    cEnumeration* plain = Make(cGUID(5, 2), 0);
    ObjectFileWriter w;
    w.BeginBlock(1);
    // The first four values fill the array and the fifth goes to the single one, so the order here
    // must match the reads below.
    EnumerationValue(w, cGUID(5, 1), 0x7AB50002);
    EnumerationValue(w, cGUID(5, 2), 0x7AB50002);
    EnumerationValue(w, cGUID(5, 1), 0);
    EnumerationValue(w, cGUID(), 0x7AB50002);
    EnumerationValue(w, cGUID(5, 1), 0x80FF0001);
    w.EndBlock();
    disc.Write("values.bin", w.Finish());

    struct Holder
    {
        cEnumerationValue values[4];
        cEnumerationValue single;
    };
    // Made in the game's pool, so it goes back through FreePtr at the end.
    Holder* holder = new (&game.pool) Holder();
    cFile file;
    ASSERT_TRUE(file.Open("values.bin"));
    {
        cReadBlock block(file, 1, false);
        EXPECT_TRUE(block.Read(4, holder->values));
        EXPECT_TRUE(block.Read(holder->single));
    }
    // The stored magic 0x7AB5 is replaced by 1 and index 2 is kept, matching the ids a sequential
    // enumeration hands out. The plain enumeration's value keeps its magic.
    EXPECT_EQ(holder->values[0], cEnumerationValue(sequential, tSub(0x10002)));
    EXPECT_EQ(holder->values[1], cEnumerationValue(plain, tSub(0x7AB50002)));
    // No entry stays no entry.
    EXPECT_EQ(holder->values[2], cEnumerationValue(sequential, tSub(0)));
    // With no enumeration named there is none to be sequential, so the sub-handle stays as stored.
    EXPECT_EQ(holder->values[3], cEnumerationValue(nullptr, tSub(0x7AB50002)));
    // Bit 31 is kept.
    EXPECT_EQ(holder->single, cEnumerationValue(sequential, tSub(0x80010001)));

    // A count the block cannot hold fails before reading.
    ASSERT_TRUE(file.Open("values.bin"));
    {
        cReadBlock block(file, 1, false);
        // The block holds five values and the array has room for four, so a read that started
        // before checking the count would run past the array.
        EXPECT_FALSE(block.Read(1000, holder->values));
    }
    cMemPool::FreePtr(holder);
}

TEST_F(Enumerations, BasedEnumerationsAnswerThroughTheirBase)
{
    const cGUID baseGuid(6, 1);
    Enumeration base;
    base.entries = {{"Low", 0x30000}, {"Mid", 0x30001}, {"High", 0x30002}};
    disc.Write(PathOf(cEnumeration::Type(), baseGuid), File(baseGuid, 0xAB, [&](ObjectFileWriter& w) {
                   EnumerationBlock(w, base, "Base");
               }));
    Enumeration derived;
    // The derived file names its base by GUID alone and has no entries. Loading it brings in the
    // base, which the test does not load itself.
    derived.base = baseGuid;
    cEnumeration* d = Load(cGUID(6, 2), derived);
    ASSERT_NE(d, nullptr);
    cEnumeration* b = d->GetBaseEnumeration().Get();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetGUID(), baseGuid);
    EXPECT_EQ(d->GetAnsweringEnumeration(), b);
    EXPECT_EQ(d->GetSize(), 3);
    EXPECT_EQ(Name(d, 2), "High");
    EXPECT_EQ(d->Get(1), cEnumerationValue(d, tSub(0x30001)));
    // The sub-handles are equal, but each value also carries the enumeration it was asked of, so
    // the two differ.
    EXPECT_NE(d->Get(1), b->Get(1));
    EXPECT_EQ(d->GetSubObject(tSub(0x30001), 1), b->GetEntries()[2]);
    EXPECT_EQ(d->Get(1).GetSubObject(0), b->GetEntries()[1]);

    // New entries go to the base; the value carries the derived handle.
    cEnumerationValue value;
    cBase* entry = d->CreateSubObject(cEnumerationEntry::Type(), &value);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetOwner(), b);
    EXPECT_EQ(b->GetSize(), 4);
    EXPECT_EQ(value.Get(), d);
    EXPECT_EQ(value.GetSubHandle().GetIndex(), 3);

    // Marking reaches the base through the derived enumeration.
    int edges = 0;
    // The lambda captures nothing, so the counter travels through the user pointer.
    d->VisitReferences(0x40000, nullptr, [](cBase*, cBase*, void* user) { ++*static_cast<int*>(user); }, &edges, 1);
    EXPECT_TRUE(b->WasReferenceVisited(0x40000));
    EXPECT_EQ(edges, 1 + 1 + 4); // d, b, b's four entries

    // Chains that run back on themselves answer for themselves.
    cEnumeration* self = Make(cGUID(6, 3), 0);
    self->SetBaseEnumeration(self);
    cEnumeration* ping = Make(cGUID(6, 4), 0);
    cEnumeration* pong = Make(cGUID(6, 5), 0);
    // The two name each other as base, so following bases would go round for ever. The enumeration
    // asked answers for itself, with no entries.
    ping->SetBaseEnumeration(pong);
    pong->SetBaseEnumeration(ping);
    EXPECT_EQ(self->GetAnsweringEnumeration(), self);
    EXPECT_EQ(ping->GetAnsweringEnumeration(), ping);
    EXPECT_EQ(ping->GetSize(), 0);
    edges = 0;
    // What matters is that the walk round the cycle ends; the number of edges is left open.
    ping->VisitReferences(0, nullptr, [](cBase*, cBase*, void* user) { ++*static_cast<int*>(user); }, &edges, 0);
    EXPECT_GT(edges, 0);
}

TEST_F(Enumerations, CopiesTakeTheirOwnEntries)
{
    Enumeration spec;
    spec.entries = {{"Left", 0x30000, 1}, {"", 0, 0, false}, {"Right", 0x30002}};
    spec.flags = cEnumeration::kFlagSequentialIds;
    // The indexed flag is not set, so the size stays 3 from the entries. The count is stored to
    // show that a copy carries it along.
    spec.indexedCount = 7;
    cEnumeration* e = Load(cGUID(7, 1), spec);
    ASSERT_NE(e, nullptr);
    cEnumeration* copy = static_cast<cEnumeration*>(e->Copy(&game.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetGUID(), e->GetGUID());
    EXPECT_STREQ(copy->GetName(), "Enum");
    EXPECT_EQ(copy->GetEnumerationFlags(), e->GetEnumerationFlags());
    EXPECT_EQ(copy->GetIndexedCount(), 7);
    ASSERT_EQ(copy->GetSize(), 3);
    // The empty slot is copied as empty, which keeps "Right" at index 2.
    EXPECT_EQ(copy->GetEntries()[1], nullptr);
    for (int i : {0, 2})
    {
        ASSERT_NE(copy->GetEntries()[i], nullptr);
        EXPECT_NE(copy->GetEntries()[i], e->GetEntries()[i]);
        EXPECT_EQ(copy->GetEntries()[i]->GetOwner(), copy);
        // Equal ids mean that a sub-handle taken from the original names the matching entry in the
        // copy.
        EXPECT_EQ(copy->GetEntries()[i]->GetId(), e->GetEntries()[i]->GetId());
        EXPECT_STREQ(copy->GetEntries()[i]->GetName(), e->GetEntries()[i]->GetName());
    }
    EXPECT_TRUE(copy->GetEntries()[0]->IsReplicated());
    // The original goes first, so the name read next has to come from the copy's own entry.
    delete e;
    EXPECT_EQ(Name(copy, 2), "Right");
}

} // namespace
