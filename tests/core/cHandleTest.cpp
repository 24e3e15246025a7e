// GUIDs, the instance manager, handles (plain, typed, sub-handles and
// pairs), their bit-stream forms and stored handles in object files.
#include "core/cArray.h"
#include "core/cFile.h"
#include "core/cGUID.h"
#include "core/cHandle.h"
#include "core/cHandlePairT.h"
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cOutStream.h"
#include "core/cReadBlock.h"
#include "core/cStoredHandleName.h"
#include "core/cSubHandleT.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tests/support/TempDisc.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Set reads up to eight hex digits for each half, high half first, in either case. A half without
// digits keeps what it held, so some rows start from {7, 8} to tell keeping from clearing.
TEST(cGUID, TextFormsAndStreams)
{
    struct Case
    {
        const char* text;
        cGUID before;
        cGUID expected;
    };
    const Case cases[] = {
        {"00000001000000FF", {}, {1, 255}},
        {"deadBEEF0badf00d", {}, {0xDEADBEEF, 0x0BADF00D}},
        {"12", {7, 8}, {0x12, 8}},       // the low half does not parse: kept
        {"zz", {7, 8}, {7, 8}},          // nothing parses
        {"123456789", {0, 0}, {0x12345678, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        cGUID g = c.before;
        g.Set(c.text);
        EXPECT_EQ(g, c.expected);
    }
    // Sixteen digits and the terminator: GetText pads each half with zeros to eight digits and
    // puts nothing between them.
    char text[17];
    cGUID(1, 255).GetText(text);
    EXPECT_STREQ(text, "00000001000000FF");

    uint8_t buffer[32] = {};
    cOutStream out(buffer, sizeof buffer);
    // Values whose top byte matters: 0x01000000 has its only set bit there and 0xFFFFFFFF has all
    // bits set, so a half written too short would not read back equal.
    cGUID(0x01000000, 0xFFFFFFFF).Write(out);
    cGUID back;
    cInStream in(buffer, out.NumBytesWritten());
    back.Read(in);
    EXPECT_EQ(back, cGUID(0x01000000, 0xFFFFFFFF));
    // The key folds both halves into one word. 0xF0 and 0x0F share no bit, so 0xFF shows that both
    // took part.
    EXPECT_EQ(cObjectKey(cGUID(0xF0, 0x0F)).GetKey(), 0xFFu);
}

// Objects registered for one test and removed again afterwards.
class ManagerTest : public ::testing::Test
{
protected:
    // The object is recorded before it is registered, so TearDown frees it even when Add fails.
    // The check here does not stop the test, and the caller gets the object in either case.
    cTestThing* Make(const cGUID& guid, bool add = true)
    {
        cTestThing* object = new (&m_pool) cTestThing;
        m_objects.push_back(object);
        object->SetGUID(guid);
        if (add)
        {
            EXPECT_TRUE(cManager::Add(object));
        }
        return object;
    }
    void TearDown() override
    {
        for (cTestThing* object : m_objects)
            delete object;
    }
    // Holds the objects that Make creates. TearDown deletes them before the fixture's members are
    // destroyed, so the pool is still there when they go.
    cDynamicMemPool m_pool{"manager test", 64 * 1024, 0};
    std::vector<cTestThing*> m_objects;
};

// Follows one handle from empty through live to stale. A value has the slot in its low 16 bits and
// a magic above them, and it resolves only while the object now in that slot carries the same
// value.
TEST_F(ManagerTest, HandlesResolveUntilTheObjectLeaves)
{
    cHandle empty;
    EXPECT_EQ(empty.GetValue(), 0u);
    EXPECT_EQ(empty.Get(), nullptr);
    char name[cHandle::kNameCapacity];
    empty.GetName(name);
    EXPECT_STREQ(name, "<none>");

    cTestThing* a = Make({1, 2});
    const cHandleT<cTestThing> h(a);
    EXPECT_NE(h.GetValue(), 0u);
    // Bit 16 is the lowest bit of the magic. As it is set, even slot 0 gives a value other than 0,
    // which is kept for the empty handle: slot 0 with magic 1 is 0x10000.
    EXPECT_NE(h.GetValue() & 0x10000u, 0u); // the magic is odd
    EXPECT_EQ(h.Get(), a);
    EXPECT_EQ(h->GetGUID(), cGUID(1, 2));
    EXPECT_TRUE(h == a);
    h.GetName(name);
    EXPECT_STREQ(name, "( Unnamed )");
    a->SetName("Alpha");
    h.GetName(name);
    EXPECT_STREQ(name, "Alpha");

    // A new object takes the freed slot: the old handle stays stale, also
    // through operator->.
    const unsigned slot = h.GetValue() & 0xFFFF;
    cManager::Remove(a);
    EXPECT_EQ(a->GetHandleValue(), h.GetValue()); // the field keeps its value
    // The object still exists and still carries the value, so it is the manager's table, not the
    // object, that decides whether a handle resolves.
    EXPECT_EQ(h.Get(), nullptr);
    cTestThing* b = nullptr;
    // The new object may happen to get the old magic again. Its value would then equal the stale
    // one and the handle would rightly resolve, so such an object is removed and another made
    // until the values differ.
    do
    {
        if (b)
            cManager::Remove(b);
        // Starts the manager's search at the freed slot so that the next Add takes it. Otherwise
        // the new object could land in another free slot and the test would say nothing about
        // reuse.
        cManager::s_nNextAvailable = static_cast<int32_t>(slot);
        b = Make({3, 4});
        ASSERT_EQ(b->GetHandleValue() & 0xFFFF, slot);
    } while (b->GetHandleValue() == h.GetValue());
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(h.operator->(), nullptr);
    EXPECT_TRUE(h != b);
    h.GetName(name);
    EXPECT_STREQ(name, "[???]");
    // Slots past the table never resolve.
    EXPECT_EQ(cHandle::FromValue(0x10000u | 40000u).Get(), nullptr);
    cManager::Remove(b);
}

TEST_F(ManagerTest, AFullTableRefusesAndAFreedSlotIsTakenAgain)
{
    // One object more than the table can hold, so the loop must meet a refusal before the array
    // runs out. After it, added is both the number of objects registered and the index of the
    // refused one.
    const int total = cManager::kMaxInstances + 1;
    std::unique_ptr<cTestThing[]> objects(new cTestThing[total]);
    int added = 0;
    while (added < total && cManager::Add(&objects[added]))
        ++added;
    ASSERT_LT(added, total);
    EXPECT_GE(added, cManager::kMaxInstances - 100); // other tests hold at most a few slots
    // A refused object has the value 0, so a handle made from it is empty and cannot point into a
    // slot that belongs to another object.
    EXPECT_EQ(objects[added].GetHandleValue(), 0u);
    EXPECT_EQ(cHandle(&objects[added]).Get(), nullptr);

    // The table is full, so the slot freed here is the only one left. Wherever the search starts,
    // it has to come round to this slot.
    const uint32_t freedSlot = objects[17].GetHandleValue() & 0xFFFF;
    cManager::Remove(&objects[17]);
    EXPECT_TRUE(cManager::Add(&objects[added]));
    EXPECT_EQ(objects[added].GetHandleValue() & 0xFFFF, freedSlot);
    // Takes out the objects that are still registered, which are those from 0 to added except 17,
    // before the array that owns them goes away.
    for (int i = 0; i <= added; ++i)
        if (i != 17)
            cManager::Remove(&objects[i]);
}

// Find by type wants the exact type and the whole GUID. Where two objects share both, the one
// added first is found until it is removed, and then the second.
TEST_F(ManagerTest, FindByTypeAndGuidAndByKey)
{
    cTestThing* first = Make({0x100, 0x200});
    cTestThing* second = Make({0x100, 0x200}); // same GUID, added later
    // Both halves end in a zero byte, as in the GUID above, so the keys agree in their low byte
    // while the GUIDs differ. Find must compare the whole GUID and not stop at the bin.
    cTestThing* sameBin = Make({0x300, 0x200}); // same low byte of the key
    // Lives on the stack, so it has to be removed from the manager before the test returns.
    cTestOtherThing derived;
    derived.SetGUID({0x555, 0x1});
    ASSERT_TRUE(cManager::Add(&derived));

    EXPECT_EQ(cManager::Find(cTestThing::Type(), {0x100, 0x200}), first);
    EXPECT_EQ(cManager::Find(cObjectKey(cGUID(0x100, 0x200))), first);
    EXPECT_EQ(cManager::Find(cTestThing::Type(), {0x300, 0x200}), sameBin);
    EXPECT_EQ(cManager::Find(cTestThing::Type(), {0x555, 0x1}), nullptr); // derived type does not count
    EXPECT_EQ(cManager::Find(cTestOtherThing::Type(), {0x555, 0x1}), &derived);
    // A null type, a default GUID or a default key finds nothing, though objects are registered at
    // this point.
    EXPECT_EQ(cManager::Find(nullptr, {0x100, 0x200}), nullptr);
    EXPECT_EQ(cManager::Find(cTestThing::Type(), {}), nullptr);
    EXPECT_EQ(cManager::Find(cObjectKey()), nullptr);

    // Removing the head of a ring moves the head on; the last one empties it.
    cManager::Remove(first);
    EXPECT_EQ(cManager::Find(cTestThing::Type(), {0x100, 0x200}), second);
    cManager::Remove(second);
    EXPECT_EQ(cManager::Find(cTestThing::Type(), {0x100, 0x200}), nullptr);
    // The two objects that shared the bin are gone, and the third must still be reachable after
    // they were unlinked.
    EXPECT_EQ(cManager::Find(cTestThing::Type(), {0x300, 0x200}), sameBin);
    cManager::Remove(sameBin);
    cManager::Remove(&derived);
    EXPECT_EQ(cManager::Find(cTestThing::Type(), {0x300, 0x200}), nullptr);
}

// Writes a handle to a bit stream and reads it back through the manager. The object found must be
// loaded and fit the handle's type; otherwise the handle ends up empty and the stream is marked
// with missingObject.
TEST_F(ManagerTest, StreamFormFindsOnlyLoadedObjectsOfTheExpectedType)
{
    cTestThing* loaded = Make({0x10, 0x20});
    loaded->AddFlags(cObject::kFlagLoaded);
    cTestThing* notLoaded = Make({0x11, 0x22});
    cTestOtherThing other;
    other.SetGUID({0x12, 0x25});
    other.AddFlags(cObject::kFlagLoaded);
    ASSERT_TRUE(cManager::Add(&other));

    struct Case
    {
        const char* what;
        cHandle written;
        bool typedToOther; // read as cHandleT<cTestOtherThing>
        cObject* expected;
        // Tells two kinds of null apart. A handle that was empty when written is not missing,
        // while a reference whose object cannot be used is.
        bool missing;
    };
    const Case cases[] = {
        {"empty", cHandle(), false, nullptr, false},
        {"loaded", cHandle(loaded), false, loaded, false},
        {"not loaded", cHandle(notLoaded), false, nullptr, true},
        {"derived type as plain handle", cHandle(&other), false, &other, false},
        {"wrong type for typed handle", cHandle(loaded), true, nullptr, true},
        {"right type for typed handle", cHandle(&other), true, &other, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        uint8_t buffer[16] = {};
        cOutStream out(buffer, sizeof buffer);
        c.written.Write(out);
        cInStream in(buffer, out.NumBytesWritten());
        cObject* got = nullptr;
        if (c.typedToOther)
        {
            // In both branches the handle holds an object before the read, so the rows that expect
            // null also show that Read drops the old object.
            cHandleT<cTestOtherThing> h(&other);
            h.Read(in);
            got = h.Get();
        }
        else
        {
            cHandle h(loaded);
            h.Read(in);
            got = h.Get();
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(in.missingObject, c.missing);
    }
    cManager::Remove(loaded);
    cManager::Remove(notLoaded);
    cManager::Remove(&other);
}

// An owner with entries for sub-handles and pairs.
struct TestEntry
{
    // The index is in the low 16 bits and the magic above them: 0x50001 is index 1 with magic 5.
    // The index must agree with the entry's place in the owner's list.
    uint32_t subHandle;
    const char* name;
    uint32_t GetSubHandleValue() const { return subHandle; }
    void GetName(char* out) const { std::strcpy(out, name); }
};
class cTestTable : public cTestThing
{
public:
    int GetNumSubObjects() const { return static_cast<int>(entries.size()); }
    // Has no range check of its own and may return null. For an index past the end or a negative
    // offset, the pair has to compare with GetNumSubObjects before it gets here.
    TestEntry* GetSubObject(int i) const { return entries[static_cast<size_t>(i)]; }
    std::vector<TestEntry*> entries;
};
using tPair = cHandlePairT<cTestTable, cSubHandleT<TestEntry>>;

// Covers how a pair finds its entry through the owner and how it names it. The lookup takes an
// offset, while the name is always that of the pair's own entry, so "step to the next" finds Green
// but is named Red.
TEST_F(ManagerTest, PairsNameAndFindTheirEntries)
{
    TestEntry red{0x30000, "Red"};
    TestEntry green{0x50001, "Green"};
    cTestTable table;
    // The null makes index 2 a place inside the table without an entry, which differs from index
    // 3, past its end. Both must give null.
    table.entries = {&red, &green, nullptr};
    table.SetName("Colours");
    ASSERT_TRUE(cManager::Add(&table));

    struct Case
    {
        const char* what;
        tPair pair;
        // Steps from the pair's index. The pair's magic is not compared with the entry reached:
        // 0x30000 with offset 1 gives Green, whose magic is 5. A negative offset gives null even
        // where the index would exist, as 1 - 1 = 0, which is Red.
        int offset;
        TestEntry* expected;
        const char* nameWithOwner;
        const char* nameAlone;
    };
    const Case cases[] = {
        {"first entry", tPair(&table, 0x30000), 0, &red, "Colours.Red", "Red"},
        {"step to the next", tPair(&table, 0x30000), 1, &green, "Colours.Red", "Red"},
        {"step to a null entry", tPair(&table, 0x50001), 1, nullptr, "Colours.Green", "Green"},
        {"step past the end", tPair(&table, 0x50001), 2, nullptr, "Colours.Green", "Green"},
        {"negative offset", tPair(&table, 0x50001), -1, nullptr, "Colours.Green", "Green"},
        {"stale magic", tPair(&table, 0x70001), 0, nullptr, "Colours.???", "???"},
        {"index past the end", tPair(&table, 0x30009), 0, nullptr, "Colours.???", "???"},
        {"no entry", tPair(&table, 0), 0, nullptr, "Colours.<none>", "<none>"},
        {"no owner", tPair(nullptr, 0x30000), 0, nullptr, "<none>", "<none>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.pair.GetSubObject(c.offset), c.expected);
        EXPECT_EQ(c.pair.IsValid(c.offset), c.expected != nullptr);
        char name[80];
        c.pair.GetName(name, false, true);
        EXPECT_STREQ(name, c.nameWithOwner);
        c.pair.GetName(name, false, false);
        EXPECT_STREQ(name, c.nameAlone);
    }
    char name[80];
    tPair(&table, 0).GetName(name, true, true);
    EXPECT_STREQ(name, "Colours.<any>");
    // Comparing pairs needs no lookup: the table has no entry at index 5 or 6.
    EXPECT_TRUE(tPair(&table, 5) == tPair(&table, 5));
    EXPECT_TRUE(tPair(&table, 5) != tPair(&table, 6));

    cSubHandleT<TestEntry> sub(0xFFFE1234u);
    // Clearing does not set the magic to zero. Here 0xFFFE becomes 0x8001, and the index 0x1234
    // stays as it was.
    sub.ClearMagic();
    EXPECT_EQ(static_cast<uint32_t>(sub), 0x80011234u);
    EXPECT_EQ(sub.GetIndex(), 0x1234);
    cManager::Remove(&table);
}

// Stored handles inside a block, read through a factory's pool.
class StoredHandleTest : public ::testing::Test
{
protected:
    // One record, its fields in the order in which Write puts them. The defaults are a plain
    // version 2 reference without inline data, so a case sets only what it is about.
    struct Stored
    {
        int16_t shortId = 0;
        int16_t version = 2;
        uint32_t typeId = kTestThingId;
        cGUID guid{0xAB, 0xCD};
        // Counts in packed files: with size 0 the reader makes neither an object nor a
        // placeholder. Version 0 records have no size field and get the same result there.
        uint32_t size = 64;
        std::string name = "Stored Name";
        bool isInline = false;
        bool nested = false; // a nested block follows
    };

    // The version decides which fields exist: the type id from version 2 on, the size from version
    // 1 on. The packed flag must be the one the writer was made with, as it changes the layout
    // too.
    static void Write(ObjectFileWriter& w, const Stored& s, bool packed)
    {
        w.S16(s.shortId).S16(s.version);
        if (s.version >= 2)
            w.U32(s.typeId);
        // A negative short id is the null reference. The record ends here, but in version 2 and
        // above the type id has already been written, so a reader must take it before it stops.
        if (s.shortId < 0)
            return;
        w.Guid(s.guid.m_high, s.guid.m_low);
        if (s.version >= 1)
            w.U32(s.size);
        // Packed files carry no name, which is why a placeholder made from one is called just "*".
        if (!packed)
            w.Name(s.name, 0);
        w.Bool(s.isInline);
        // Kept apart from isInline so that a record can claim an inline object and hold no data
        // for it, as with an external type in an unpacked file, whose data is in a file of its
        // own.
        if (s.nested)
            w.BeginBlock(1).S32(4321).EndBlock();
    }

    // Reads one stored handle from a block followed by a marker word; with
    // a name, through cReadStoredHandle, which tells what the record names.
    template <class H>
    bool ReadOne(const Stored& s, bool packed, H& handle, cStoredHandleName* name = nullptr)
    {
        ObjectFileWriter w(packed);
        w.BeginBlock(1);
        Write(w, s, packed);
        // The marker follows the record directly. Reading it back shows that the reader used up
        // exactly the record, also when it refused the object or skipped its inline data.
        w.S32(0x5A5A).EndBlock();
        m_disc.Write("h.bin", w.Finish());
        cFile file;
        if (!file.Open("h.bin"))
            return false;
        cReadBlock block(file, 1, false);
        const bool ok =
            name ? cReadStoredHandle(block, &m_factory.Pool(), handle, name) : handle.Read(block, &m_factory.Pool());
        int marker = 0;
        block.Read(marker);
        EXPECT_EQ(marker, 0x5A5A);
        return ok;
    }

    TempDisc m_disc;
    // Reads are given this factory's pool. The objects it makes are listed in objects and counted
    // in creates and loads, which the tests use to tell a new object from one that was found.
    cTestFactory m_factory;
};

// The reads succeed in all rows, also where no object comes of them. What differs is the result:
// an object loaded in place, a placeholder marked as failed, or an empty handle.
TEST_F(StoredHandleTest, ReferencesResolveLoadOrMakePlaceholders)
{
    const std::string longName(30, 'n');
    struct Case
    {
        const char* what;
        Stored stored;
        bool packed;
        bool resolves;
        int value;          // the object's value when it resolves (0: not read)
        // An object loaded in place does not take the record's name and stays unnamed. A
        // placeholder takes it, cut to 18 characters and with a star added.
        const char* name;   // the object's name when it resolves
        // Both flags together appear for the external type in an unpacked file: its own file is
        // looked for, but this test puts only h.bin on the disc.
        unsigned flags;     // the object's flags when it resolves
    };
    auto make = [](auto change) {
        Stored s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"null reference", make([](Stored& s) { s.shortId = -1; }), false, false, 0, "", 0},
        {"null reference, version 0", make([](Stored& s) { s.shortId = -1, s.version = 0; }), false, false, 0, "",
         0},
        {"unknown type with inline object",
         make([](Stored& s) { s.typeId = 0x7E5BFFFF, s.isInline = true, s.nested = true; }), false, false, 0, "",
         0},
        {"unknown short type, version 0", make([](Stored& s) { s.shortId = 5, s.version = 0; }), false, false, 0,
         "", 0},
        {"inline object is loaded in place", make([](Stored& s) { s.isInline = true, s.nested = true; }), false,
         true, 4321, "", cObject::kFlagLoaded},
        {"packed inline object is loaded", make([](Stored& s) { s.isInline = true, s.nested = true; }), true, true,
         4321, "", cObject::kFlagLoaded},
        {"packed inline with size 0 loads nothing",
         make([](Stored& s) { s.isInline = true, s.nested = true, s.size = 0; }), true, false, 0, "", 0},
        {"placeholder takes the stored name", make([](Stored& s) { s.name = "Thing"; }), false, true, 0, "Thing*",
         cObject::kFlagLoadFailed},
        {"placeholder keeps 18 characters", make([&](Stored& s) { s.name = longName; }), false, true, 0,
         "nnnnnnnnnnnnnnnnnn*", cObject::kFlagLoadFailed},
        {"packed placeholder has no name", make([](Stored&) {}), true, true, 0, "*", cObject::kFlagLoadFailed},
        {"packed without inline and size 0 makes nothing", make([](Stored& s) { s.size = 0; }), true, false, 0,
         "", 0},
        {"external type in an unpacked file loads from its own file",
         make([](Stored& s) { s.typeId = kTestExternalThingId, s.isInline = true; }), false, true, 0,
         "Stored Name*", cObject::kFlagLoaded | cObject::kFlagLoadFailed},
        {"external type without inline is not created here",
         make([](Stored& s) { s.typeId = kTestExternalThingId; }), false, false, 0, "", 0},
        // Old records: the short type id is the type id; version 0 stores no size.
        {"version 1 names its type in the short id",
         make([](Stored& s) {
             // Version 1 does not store typeId. It is set here only because the check at the end
             // of the loop compares the object's type with it.
             s.shortId = kTestShortThingId, s.version = 1, s.typeId = kTestShortThingId, s.isInline = true,
             s.nested = true;
         }),
         false, true, 4321, "", cObject::kFlagLoaded},
        {"version 0 placeholder",
         make([](Stored& s) { s.shortId = kTestShortThingId, s.version = 0, s.typeId = kTestShortThingId; }), false,
         true, 0, "Stored Name*", cObject::kFlagLoadFailed},
        {"packed version 0 has no size: nothing is made",
         make([](Stored& s) { s.shortId = kTestShortThingId, s.version = 0, s.typeId = kTestShortThingId; }), true,
         false, 0, "", 0},
        // A version above 2 reads like 2: the type id follows.
        {"version 3 reads like 2",
         make([](Stored& s) {
             // With a type id of its own in the record, the short id 7 plays no part as long as it
             // is not negative.
             s.shortId = 7, s.version = 3, s.typeId = kTestShortThingId, s.isInline = true, s.nested = true;
         }),
         false, true, 4321, "", cObject::kFlagLoaded},
        {"external type in a packed file is read in place",
         make([](Stored& s) { s.typeId = kTestExternalThingId, s.isInline = true, s.nested = true; }), true, true,
         4321, "", cObject::kFlagLoaded},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All rows use the same GUID. An object left from the row before would be found by the
        // next read, which would then load or make nothing itself.
        for (cObject* o : m_factory.objects)
            delete o;
        m_factory.objects.clear();
        cHandle handle;
        EXPECT_TRUE(ReadOne(c.stored, c.packed, handle));
        cTestThing* object = static_cast<cTestThing*>(handle.Get());
        ASSERT_EQ(object != nullptr, c.resolves);
        if (!object)
            continue;
        EXPECT_EQ(object->GetGUID(), c.stored.guid);
        EXPECT_EQ(object->value, c.value);
        EXPECT_STREQ(object->GetName(), c.name);
        EXPECT_EQ(object->GetFlags(), c.flags);
        EXPECT_EQ(object->GetType()->GetTypeId(), c.stored.typeId);
    }
}

TEST_F(StoredHandleTest, ExistingObjectsAndTypedHandles)
{
    Stored inlineThing;
    inlineThing.isInline = true;
    inlineThing.nested = true;

    // The first read loads; the second finds it and skips the inline data.
    cHandle first;
    ASSERT_TRUE(ReadOne(inlineThing, false, first));
    ASSERT_NE(first.Get(), nullptr);
    // Loading sets the value to 4321, so 99 is still there afterwards only if the second read did
    // not load the data again.
    static_cast<cTestThing*>(first.Get())->value = 99;
    cHandle again;
    ASSERT_TRUE(ReadOne(inlineThing, false, again));
    EXPECT_EQ(again, first);
    EXPECT_EQ(static_cast<cTestThing*>(again.Get())->value, 99);
    EXPECT_EQ(m_factory.loads, 1);

    // A typed handle accepts the type and types derived from it ...
    cHandleT<cTestThing> typed;
    ASSERT_TRUE(ReadOne(inlineThing, false, typed));
    EXPECT_EQ(typed.Get(), first.Get());

    // ... and nothing else: a stored reference naming another type, or an
    // object of another type found under the GUID, reads as empty.
    cHandleT<cTestOtherThing> other;
    ASSERT_TRUE(ReadOne(inlineThing, false, other));
    EXPECT_EQ(other.GetValue(), 0u);
    Stored otherType = inlineThing;
    // The record now names a type the handle accepts, but the object under this GUID is still the
    // plain cTestThing. The reader therefore has to check the object it finds as well as the type
    // in the record.
    otherType.typeId = kTestOtherThingId;
    ASSERT_TRUE(ReadOne(otherType, false, other));
    EXPECT_EQ(other.GetValue(), 0u);

    // The skipping read still creates the object.
    Stored placeholder;
    // Needs a GUID without an object. Under the default one the object loaded above would be found
    // and nothing would be created.
    placeholder.guid = cGUID(5, 6);
    const int creates = m_factory.creates;
    cHandle dropped;
    ObjectFileWriter w;
    w.BeginBlock(1);
    Write(w, placeholder, false);
    w.EndBlock();
    m_disc.Write("s.bin", w.Finish());
    cFile file;
    ASSERT_TRUE(file.Open("s.bin"));
    cReadBlock block(file, 1, false);
    EXPECT_TRUE(dropped.SkipRead(block, &m_factory.Pool()));
    EXPECT_EQ(m_factory.creates, creates + 1);
}

// A read that succeeds gives the handle what the stored form names, so a
// handle read over one that held an object never keeps that object: a
// stored empty handle, an unknown type or a type the typed handle refuses
// empty it. A read that fails leaves it as it was.
TEST_F(StoredHandleTest, ReadingOverAHandleNeverKeepsItsOldObject)
{
    Stored inlineThing;
    inlineThing.isInline = true;
    inlineThing.nested = true;
    cHandleT<cTestThing> held;
    ASSERT_TRUE(ReadOne(inlineThing, false, held));
    ASSERT_NE(held.Get(), nullptr);
    // A second handle to the loaded object, used to fill held again before the later reads and to
    // compare with afterwards.
    const cHandleT<cTestThing> object = held;

    Stored empty;
    empty.shortId = -1;
    Stored unknown;
    unknown.typeId = 0x7E5BFFFF;
    for (const Stored& stored : {empty, unknown})
    {
        SCOPED_TRACE(stored.typeId);
        held = object;
        EXPECT_TRUE(ReadOne(stored, false, held));
        EXPECT_EQ(held.GetValue(), 0u);
    }
    // A stored thing of a class derived from the handle's is taken: the
    // handle holds the new object, not the old.
    Stored other = inlineThing;
    other.typeId = kTestOtherThingId;
    // With the default GUID the record would lead to the object that is already loaded, so it gets
    // one of its own.
    other.guid = cGUID(0xAB, 0xCE);
    held = object;
    ASSERT_TRUE(ReadOne(other, false, held));
    ASSERT_NE(held.Get(), nullptr);
    EXPECT_NE(held, object);
    EXPECT_TRUE(held.Get()->IsA(cTestOtherThing::Type()));
    // A handle typed for the derived class reads the base class's stored
    // thing as empty.
    cHandleT<cTestOtherThing> typed;
    // Fills the handle first, so that the refused read after it has an object to drop.
    ASSERT_TRUE(ReadOne(other, false, typed));
    ASSERT_NE(typed.Get(), nullptr);
    EXPECT_TRUE(ReadOne(inlineThing, false, typed));
    EXPECT_EQ(typed.GetValue(), 0u);

    ObjectFileWriter w;
    w.BeginBlock(1);
    Write(w, inlineThing, false);
    w.EndBlock();
    const std::vector<uint8_t> full = w.Finish();
    // Keeps 8 bytes of file header, 12 of block header and 6 of the record. These are the short
    // id, the version and half of the type id, so the read fails inside the type id.
    m_disc.Write("cut.bin", std::vector<uint8_t>(full.begin(), full.begin() + 8 + 12 + 6));
    cFile file;
    ASSERT_TRUE(file.Open("cut.bin"));
    cReadBlock block(file, 1, false);
    held = object;
    EXPECT_FALSE(held.Read(block, &m_factory.Pool()));
    EXPECT_EQ(held, object) << "a failed read changes nothing";
}

TEST_F(StoredHandleTest, TruncatedOrOversizedFieldsFail)
{
    Stored s;
    s.name = "Name";
    ObjectFileWriter w;
    w.BeginBlock(1);
    Write(w, s, false);
    w.EndBlock();
    const std::vector<uint8_t> full = w.Finish();
    // The name's count claims more than the block holds.
    std::vector<uint8_t> oversized = full;
    // File header 8, block header 12, short id and version 4, type id 4, GUID 8 and size 4: the
    // name's count starts at byte 40, and its first byte is the one overwritten.
    const size_t countAt = 8 + 12 + 4 + 4 + 8 + 4;
    oversized[countAt] = 0x7F;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {{"name count past the block", oversized}};
    const size_t handleEnd = 8 + 12 + 20 + 12 + 1; // header, block header, fields, name, inline flag
    // Makes sure that the copies below stay within the file and that the last of them is shorter
    // than the complete record.
    ASSERT_GT(full.size(), handleEnd);
    // The cuts run from 20 to 52 bytes: the first keeps both headers and no field, the last lacks
    // only the inline flag at byte 52. The block itself can still be opened, so the failure comes
    // from the handle's read.
    for (size_t cut = 8 + 12; cut < handleEnd; ++cut)
        cases.push_back({"truncated", std::vector<uint8_t>(full.begin(), full.begin() + cut)});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(c.bytes.size());
        m_disc.Write("t.bin", c.bytes);
        cFile file;
        ASSERT_TRUE(file.Open("t.bin"));
        cReadBlock block(file, 1, false);
        cHandle handle;
        EXPECT_FALSE(handle.Read(block, &m_factory.Pool()));
        EXPECT_EQ(handle.GetValue(), 0u);
        // Nothing may be created until the whole record has been read, or a failed read would
        // leave an object behind.
        EXPECT_TRUE(m_factory.objects.empty());
    }
}

// A reference without data to an object that another factory loaded (or
// that the code which made it registered) names that object: no stand-in
// is made for it. An object that has not loaded, or a stand-in made
// elsewhere, does not count. The record's name finds the object once it
// has loaded.
TEST_F(StoredHandleTest, AnObjectLoadedElsewhereIsNamedInsteadOfAPlaceholder)
{
    struct Case
    {
        const char* what;
        unsigned flags; // of the object only the manager holds
        bool named;     // the reference names it (else a placeholder is made)
    };
    const Case cases[] = {
        {"loaded elsewhere", cObject::kFlagLoaded, true},
        {"registered, not loaded", 0, false},
        {"a stand-in made elsewhere", cObject::kFlagLoaded | cObject::kFlagLoadFailed, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto elsewhere = std::make_unique<cTestThing>();
        elsewhere->SetGUID(cGUID(0x77, 0x88));
        elsewhere->SetName("Elsewhere");
        elsewhere->AddFlags(c.flags);
        ASSERT_TRUE(cManager::Add(elsewhere.get()));
        Stored stored;
        stored.guid = elsewhere->GetGUID();
        const int creates = m_factory.creates;
        cHandle handle;
        EXPECT_TRUE(ReadOne(stored, false, handle));
        ASSERT_NE(handle.Get(), nullptr);
        EXPECT_EQ(handle.Get() == elsewhere.get(), c.named);
        EXPECT_EQ(m_factory.creates, creates + (c.named ? 0 : 1));
        EXPECT_STREQ(elsewhere->GetName(), "Elsewhere") << "the object is not renamed";
        for (cObject* o : m_factory.objects)
            delete o;
        m_factory.objects.clear();
        // The unique_ptr frees the object at the end of the pass, so it has to leave the manager
        // first. The next pass registers another under the same GUID.
        cManager::Remove(elsewhere.get());
    }

    // Read before its object exists, the reference is a stand-in; the name
    // the record carries finds the object once it has loaded.
    Stored later;
    later.guid = cGUID(0x99, 0xAA);
    cHandle handle;
    cStoredHandleName name;
    ASSERT_TRUE(ReadOne(later, false, handle, &name));
    ASSERT_NE(handle.Get(), nullptr);
    EXPECT_TRUE(handle.Get()->DidLoadFail());
    EXPECT_EQ(name.type, cTestThing::Type());
    EXPECT_EQ(name.guid, later.guid);
    EXPECT_EQ(name.Find(), nullptr) << "the stand-in is no loaded object";
    auto loaded = std::make_unique<cTestThing>();
    loaded->SetGUID(later.guid);
    loaded->AddFlags(cObject::kFlagLoaded);
    ASSERT_TRUE(cManager::Add(loaded.get()));
    EXPECT_EQ(name.Find(), loaded.get());
    cManager::Remove(loaded.get());
    EXPECT_EQ(name.Find(), nullptr);

    // An empty record names nothing.
    Stored none;
    none.shortId = -1;
    // The name is not empty before this read: the type is set here and the GUID is left from the
    // read above. The checks thus show that an empty record clears both.
    name.type = cTestThing::Type();
    ASSERT_TRUE(ReadOne(none, false, handle, &name));
    EXPECT_EQ(name.type, nullptr);
    EXPECT_FALSE(name.guid.IsValid());
}

} // namespace

TEST_F(StoredHandleTest, ArraysOfHandlesReadInThePoolThatHoldsThem)
{
    Stored a;
    a.isInline = true;
    a.nested = true;
    Stored none;
    none.shortId = -1;
    ObjectFileWriter w;
    // An array is stored as its element count, here 2, followed by the elements one after another.
    w.BeginBlock(1).S32(2);
    Write(w, a, false);
    Write(w, none, false);
    w.S32(0x5A5A).EndBlock();
    m_disc.Write("a.bin", w.Finish());
    cFile file;
    ASSERT_TRUE(file.Open("a.bin"));
    // block.Read is given no pool, so the array itself is placed in the factory's pool and the
    // objects its handles name are made there.
    auto* array = new (&m_factory.Pool()) cArray<cHandleT<cTestThing>>;
    {
        cReadBlock block(file, 1, false);
        EXPECT_TRUE(block.Read(*array));
        int marker = 0;
        block.Read(marker);
        EXPECT_EQ(marker, 0x5A5A);
    }
    ASSERT_EQ(array->GetSize(), 2);
    ASSERT_NE((*array)[0].Get(), nullptr);
    EXPECT_EQ((*array)[0]->value, 4321);
    EXPECT_EQ((*array)[1].GetValue(), 0u);
    delete array;
}

TEST(cObject, IsRegisteredAtStartUpAndStartsEmpty)
{
    // Looks the type up by id before this test calls cObject::Type(), so the test itself has done
    // nothing to register it.
    const cType* type = cType::GetTypeFromId(3);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, cObject::Type());
    EXPECT_STREQ(type->GetDisplayName(), "Object");
    EXPECT_EQ(type->GetFactory(), nullptr);
    ASSERT_NE(type->GetParent(), nullptr);
    EXPECT_EQ(type->GetParent()->GetTypeId(), 2u); // Named
    cTestThing thing;
    EXPECT_EQ(thing.GetGUID(), cGUID());
    EXPECT_EQ(thing.GetFlags(), 0u);
    EXPECT_EQ(thing.GetHandleValue(), 0u);
    EXPECT_STREQ(thing.GetName(), "");
}
