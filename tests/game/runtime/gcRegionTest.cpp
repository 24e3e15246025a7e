// Regions, region sets and region-set groups: their stored forms and the
// bookkeeping of sets (region lists, names, lookups by id and by regions).
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcRegionSet.h"
#include "game/runtime/gcRegionSetGroup.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityGroup.h"
#include "core/cManager.h"
#include "engine/geom/eGeom.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/eRoomSet.h"
#include "engine/world/eWorld.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tools/objectfile/EntityFiles.h"
#include "tools/objectfile/RegionFiles.h"
#include "tests/support/PhysicsPoolMemory.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace gcRegionTestNs
{
constexpr cGUID kA(0xA, 1);
constexpr cGUID kB(0xB, 2);
constexpr cGUID kC(0xC, 3);
// Written right behind a block, so reading it back shows where the reader stopped.
constexpr uint32_t kMarker = 0x600DF00D;

// Blocks are written to an object file and read back from it. A reader has to finish at its
// block's end even when it refuses the content, because whatever follows in the file is read from
// there.
class RegionReadTest : public ObjectFileFixture
{
protected:
    // Reads body's block with read and checks that the reader stopped at
    // the block's end (the marker follows).
    template <class Body, class Read>
    bool ReadBlock(Body body, Read read)
    {
        ObjectFileWriter w;
        body(w);
        w.U32(kMarker);
        auto file = Open(w);
        // The marker is checked whether or not the read succeeded; ok only tells what the reader
        // returned.
        const bool ok = read(*file);
        EXPECT_EQ(ReadMarker(*file), kMarker);
        return ok;
    }

    gcRegion* NewRegion()
    {
        // The caller owns the region and deletes it before the fixture and its pool go.
        return static_cast<gcRegion*>(gcRegion::New(&m_pool, nullptr));
    }

    cDynamicMemPool m_pool{"regions", 512 * 1024, 0};
};

// A set has room for two regions. The third GUID in the file must still be read over, or the
// marker would not be found.
TEST_F(RegionReadTest, SetKeepsTheFirstTwoRegionsAndPassesOverTheRest)
{
    gcRegionSet set;
    EXPECT_TRUE(ReadBlock([](ObjectFileWriter& w) { RegionFiles::SetBlock(w, {77, {kA, kB, kC}}); },
                          [&](cFile& f) { return set.Read(f, &m_pool); }));
    EXPECT_EQ(set.GetId(), 77u);
    EXPECT_EQ(set.GetRegion(0), kA);
    EXPECT_EQ(set.GetRegion(1), kB);

    gcRegionSet one;
    EXPECT_TRUE(ReadBlock([](ObjectFileWriter& w) { RegionFiles::SetBlock(w, {5, {kC}}); },
                          [&](cFile& f) { return one.Read(f, &m_pool); }));
    EXPECT_EQ(one.GetRegion(0), kC);
    EXPECT_FALSE(one.GetRegion(1).IsValid());
}

// A refused block must change nothing, neither the id nor the regions, and must still be passed
// over to its end.
TEST_F(RegionReadTest, BrokenSetBlocksFailAndLeaveTheSet)
{
    struct Case
    {
        const char* what;
        RegionFiles::Set set;
    };
    // The fields are id, regions, version and a count written in place of the true one. 0x80000000
    // is negative as a signed 32-bit number, and times the 8 bytes of a GUID it wraps to 0 in 32
    // bits, so a careless bounds check would let it pass.
    const Case cases[] = {
        {"unknown version", {9, {kA}, 3}},
        {"count past the block", {9, {kA}, 2, 1000}},
        {"huge count", {9, {kA}, 2, 0x80000000u}},
    };
    for (const Case& c : cases)
    {
        gcRegionSet set;
        // A new set has an id of its own making, so a known one is set to see that the 9 from the
        // file did not get in.
        set.SetId(3);
        EXPECT_FALSE(ReadBlock([&](ObjectFileWriter& w) { RegionFiles::SetBlock(w, c.set); },
                               [&](cFile& f) { return set.Read(f, &m_pool); }))
            << c.what;
        EXPECT_EQ(set.GetId(), 3u) << c.what;
        EXPECT_FALSE(set.GetRegion(0).IsValid()) << c.what;
    }
}

TEST_F(RegionReadTest, GroupReadsItsNameAndSets)
{
    // Groups live in their map's pool, and so do the sets they read.
    std::unique_ptr<gcRegionSetGroup> held(new (&m_pool) gcRegionSetGroup);
    gcRegionSetGroup& group = *held;
    // The true at the end of the group adds an empty entry after the two sets, so the count is 3
    // and the last one is null.
    ASSERT_TRUE(ReadBlock(
        [](ObjectFileWriter& w) { RegionFiles::GroupBlock(w, {"Caves", {{1, {kA, kB}}, {3, {kC}}}, true}); },
        [&](cFile& f) { return group.Read(f, &m_pool); }));
    EXPECT_STREQ(group.GetName(), "Caves");
    ASSERT_EQ(group.GetNumSets(), 3);
    EXPECT_EQ(group.GetSet(0)->GetRegion(1), kB);
    EXPECT_EQ(group.GetSet(1)->GetId(), 3u);
    EXPECT_EQ(group.GetSet(2), nullptr);
    // An index out of range gives null just like the empty entry at 2, so a caller has to compare
    // with GetNumSets to tell them apart.
    EXPECT_EQ(group.GetSet(3), nullptr);
    EXPECT_EQ(group.GetSet(-1), nullptr);

    std::unique_ptr<gcRegionSetGroup> heldCopy(new (&m_pool) gcRegionSetGroup);
    gcRegionSetGroup& copy = *heldCopy;
    // The copy is deep: it gets sets of its own with itself as owner, so either group can go
    // without the other. Empty entries are counted in the copy as well.
    copy.AssignCopy(&group);
    EXPECT_STREQ(copy.GetName(), "Caves");
    ASSERT_EQ(copy.GetNumSets(), 3);
    EXPECT_NE(copy.GetSet(0), group.GetSet(0));
    EXPECT_EQ(copy.GetSet(0)->GetRegion(0), kA);
    EXPECT_EQ(copy.GetSet(0)->GetOwner(), &copy);

    gcRegionSetGroup old;
    // The last number is the version. 2 is refused, and the one set in the block must not appear
    // in the group.
    EXPECT_FALSE(ReadBlock([](ObjectFileWriter& w) { RegionFiles::GroupBlock(w, {"Old", {{1, {kA}}}, false, 2}); },
                           [&](cFile& f) { return old.Read(f, &m_pool); }));
    EXPECT_EQ(old.GetNumSets(), 0);
}

TEST_F(RegionReadTest, RegionVersionThreeHasNoUnloadingEvent)
{
    // The same content is stored in both versions, so the difference lies in the version number
    // alone.
    for (uint32_t version : {3u, 4u})
    {
        gcRegion* region = NewRegion();
        ASSERT_NE(region, nullptr);
        RegionFiles::Region r;
        r.version = version;
        EXPECT_TRUE(ReadBlock([&](ObjectFileWriter& w) { RegionFiles::RegionBlock(w, r); },
                              [&](cFile& f) { return region->Read(f, &m_pool); }))
            << version;
        EXPECT_EQ(region->GetLoadedEvent().GetStoredWordA(), 0x1111u);
        // Version 3 leaves the stored word at 0, while version 4 reads it from the file.
        EXPECT_EQ(region->GetUnloadingEvent().GetStoredWordA(), version >= 4 ? 0x2222u : 0u);
        // The event names are there in both versions, so they do not depend on the unloading event
        // being in the file.
        EXPECT_STREQ(region->GetLoadedEvent().GetEventName(), "OnRegionLoaded");
        EXPECT_STREQ(region->GetUnloadingEvent().GetEventName(), "OnRegionUnloading");
        delete region;
    }
}

TEST_F(RegionReadTest, BaseVersionsReadTheirFields)
{
    // Every known version reads to its end; version 5 turns its single
    // configuration list into one group named "Main".
    for (uint32_t version = 3; version <= 11; ++version)
    {
        gcRegion* region = NewRegion();
        RegionFiles::Region r;
        r.base.version = version;
        // Versions 3, 4 and 5 get two cinematics here, which are expected back as one group with
        // two configurations. The later ones are written without any and must give no group.
        if (version <= 5)
            r.base.cinematics = {kA, kC};
        EXPECT_TRUE(ReadBlock([&](ObjectFileWriter& w) { RegionFiles::RegionBlock(w, r); },
                              [&](cFile& f) { return region->Read(f, &m_pool); }))
            << version;
        const auto& groups = region->GetStreamedCinematicGroups();
        if (version <= 5)
        {
            ASSERT_EQ(groups.GetSize(), 1) << version;
            EXPECT_STREQ(groups[0]->GetName(), "Main");
            ASSERT_EQ(groups[0]->GetConfigs().GetSize(), 2);
            EXPECT_EQ(groups[0]->GetConfigs()[1]->GetCinematic(), kC);
        }
        else
        {
            EXPECT_EQ(groups.GetSize(), 0) << version;
        }
        delete region;
    }
}

// A region holds the entities placed in it in its own file: its entity
// group reads them.
TEST_F(RegionReadTest, StoredEntitiesAreReadIntoTheRegionsEntityGroup)
{
    // The file names types by id. The stored group is expected as the region's own group for
    // entities, with the object in it under its stored GUID.
    gcRegion* region = NewRegion();
    const cGUID placed(0xE7, 0x77);
    RegionFiles::Region r;
    RegionFiles::StoredGroup entities;
    entities.typeId = gcEntityGroup::Type()->GetTypeId();
    EntityFiles::Entity e;
    e.name = "Placed";
    // Type id, GUID and a function that writes the object's own block; the region block calls it
    // at the right place.
    entities.objects.push_back({gcEntity::Type()->GetTypeId(), placed,
                                [e](ObjectFileWriter& w) { EntityFiles::EntityBlock(w, e); }});
    r.base.groups.push_back(entities);
    EXPECT_TRUE(ReadBlock([&](ObjectFileWriter& w) { RegionFiles::RegionBlock(w, r); },
                          [&](cFile& f) { return region->Read(f, &m_pool); }));
    // Asked for by the type of its objects, not by the type of the group, which is checked
    // separately.
    const cGroup* group = region->GetOwnGroup(gcEntity::Type());
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsA(gcEntityGroup::Type()));
    EXPECT_TRUE(group->IsForceRefed());
    const cObject* entity = group->FindObject(placed);
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->IsA(gcEntity::Type()));
    EXPECT_STREQ(entity->GetName(), "Placed");
    delete region;
}

TEST_F(RegionReadTest, NavigationByteSaysWhetherTheMeshBlockFollows)
{
    // The mesh object exists in both cases, so a caller cannot tell from GetNavMesh whether the
    // file held a block. The loaded event's word shows that the reader was still in step.
    for (uint8_t navigation : {0, 1})
    {
        gcRegion* region = NewRegion();
        RegionFiles::Region r;
        r.base.navigation = navigation;
        EXPECT_TRUE(ReadBlock([&](ObjectFileWriter& w) { RegionFiles::RegionBlock(w, r); },
                              [&](cFile& f) { return region->Read(f, &m_pool); }));
        EXPECT_NE(region->GetNavMesh(), nullptr);
        EXPECT_EQ(region->GetLoadedEvent().GetStoredWordA(), 0x1111u) << int(navigation);
        delete region;
    }
}

TEST_F(RegionReadTest, UnknownVersionsAreSkipped)
{
    // In each pair one version is known and the other lies just outside its range: 3 to 4 for the
    // region, 3 to 11 for its base. An unknown version of either one fails the whole region.
    for (auto [region, base] : {std::pair{5u, 11u}, {2u, 11u}, {4u, 12u}, {4u, 2u}})
    {
        gcRegion* object = NewRegion();
        RegionFiles::Region r;
        r.version = region;
        r.base.version = base;
        EXPECT_FALSE(ReadBlock([&](ObjectFileWriter& w) { RegionFiles::RegionBlock(w, r); },
                               [&](cFile& f) { return object->Read(f, &m_pool); }))
            << region << " " << base;
        delete object;
    }
}

TEST(RegionSet, NewSetHasAnOddIdAndCopies)
{
    // One odd id could be chance; sixteen in a row are not. An odd id can never be 0.
    for (int i = 0; i < 16; ++i)
    {
        gcRegionSet set;
        EXPECT_EQ(set.GetId() & 1u, 1u);
    }
    gcRegionSet set;
    set.SetRegion(0, kA);
    set.SetRegion(1, kB);
    // An even id, which a new set would not pick: SetId takes it as it is, and the copy has to
    // take it over instead of keeping its own.
    set.SetId(42);
    gcRegionSet copy;
    copy.AssignCopy(&set);
    EXPECT_EQ(copy.GetId(), 42u);
    EXPECT_EQ(copy.GetRegion(0), kA);
    EXPECT_EQ(copy.GetRegion(1), kB);
}

TEST(RegionSet, NameListsBothRegionsEvenAnEmptyOne)
{
    gcRegionSet set;
    set.SetRegion(0, cGUID(0xDEADBEEF, 0x12345678));
    char name[gcRegionSet::kNameCapacity];
    // Filled with a letter, so that a missing terminator would show as trailing characters.
    std::memset(name, 'x', sizeof name);
    set.GetName(name);
    // Two GUIDs of 16 hex digits and the separator make 34 characters, so the buffer needs at
    // least 35 with the terminator.
    EXPECT_STREQ(name, "DEADBEEF12345678, 0000000000000000");
}

TEST(RegionSetGroup, FillRegionListListsEachRegionOnceAndStopsWhenFull)
{
    gcRegionSetGroup group;
    auto add = [&](cGUID a, cGUID b) {
        auto* set = new gcRegionSet;
        set->SetRegion(0, a);
        set->SetRegion(1, b);
        group.GetSets().InsertAt(group.GetNumSets(), set);
    };
    // In order the sets hold (A, B), nothing, (B, empty) and (C, A). The null set and the empty
    // GUID are passed over and the repeated A and B are not listed again, which leaves A, B, C.
    add(kA, kB);
    group.GetSets().InsertAt(group.GetNumSets(), nullptr);
    add(kB, cGUID());
    add(kC, kA);

    struct Case
    {
        std::vector<cGUID> before;
        int maximum;
        std::vector<cGUID> after;
    };
    const Case cases[] = {
        {{}, 10, {kA, kB, kC}},
        {{kC}, 10, {kC, kA, kB}},
        {{}, 2, {kA, kB}},
        // Full: listed GUIDs pass, the first new one stops the fill.
        {{kB, kA}, 2, {kB, kA}},
        {{kA}, 1, {kA}},
    };
    for (const Case& c : cases)
    {
        cGUID list[8];
        int count = 0;
        for (const cGUID& g : c.before)
            list[count++] = g;
        // The count goes in as the number already listed and comes out as the new total. GUIDs
        // listed before the call count as seen: starting with C, only A and B are added.
        group.FillRegionList(list, count, c.maximum);
        // ASSERT, since the loop below indexes the expected list by count.
        ASSERT_EQ(count, static_cast<int>(c.after.size()));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(list[i], c.after[i]) << i;
    }
}

TEST(MapRegionSets, FindRegionSetByIdAndByRegions)
{
    PooledFactory<gcMap> map("map");
    auto makeGroup = [](std::vector<std::pair<uint32_t, std::pair<cGUID, cGUID>>> sets) {
        auto* group = new gcRegionSetGroup;
        for (auto& [id, regions] : sets)
        {
            auto* set = new gcRegionSet;
            set->SetId(id);
            set->SetRegion(0, regions.first);
            set->SetRegion(1, regions.second);
            group->GetSets().InsertAt(group->GetNumSets(), set);
        }
        return group;
    };
    auto& groups = map->GetRegionSetGroups();
    // An empty group in front: the search has to step over it, and it still counts, so the real
    // groups are 1 and 2.
    groups.InsertAt(0, nullptr);
    // Id 13 is in both groups, at (1, 1) and (2, 1). The first one found wins, so the search by id
    // gives (1, 1).
    groups.InsertAt(1, makeGroup({{11, {kA, cGUID()}}, {13, {kB, kA}}}));
    groups.InsertAt(2, makeGroup({{15, {kC, kC}}, {13, {kC, kB}}}));

    struct Case
    {
        uint32_t id;
        bool found;
        int group, set;
    };
    for (const Case& c : {Case{13, true, 1, 1}, Case{15, true, 2, 0}, Case{99, false, -2, -1}})
    {
        // Starting from -2 shows what a failed search writes: the set index becomes -1, the group
        // index is left as it was.
        int group = -2, set = -2;
        EXPECT_EQ(map->FindRegionSet(c.id, &group, &set), c.found) << c.id;
        EXPECT_EQ(group, c.group) << c.id;
        EXPECT_EQ(set, c.set) << c.id;
    }

    struct GuidCase
    {
        cGUID a, b;
        bool found;
        int group, set;
    };
    // The match runs one way: both stored regions must be among the two asked for, not the
    // reverse. For (A, C) the stored (A, empty) fails on the empty GUID and (B, A) on B, but (C,
    // C) passes, though A is nowhere in it.
    const GuidCase guidCases[] = {
        {kA, kB, true, 1, 1},       // stored as (B, A)
        {cGUID(), kA, true, 1, 0},  // a zero GUID matches only a zero GUID
        {kA, cGUID(0xD, 4), false, -2, -1},
        {kA, kC, true, 2, 0},       // (C, C): C is one of the two
        {kC, cGUID(), true, 2, 0},  // (C, C): both of its regions are C
    };
    for (const GuidCase& c : guidCases)
    {
        const cGUID regions[2] = {c.a, c.b};
        int group = -2, set = -2;
        EXPECT_EQ(map->FindRegionSet(regions, &group, &set), c.found);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(set, c.set);
    }
    EXPECT_EQ(map->GetRegionSet(1, 1)->GetId(), 13u);
    // All three give null instead of failing: an empty group, a group index past the end, and a
    // set index past the end of a group.
    EXPECT_EQ(map->GetRegionSet(0, 0), nullptr);
    EXPECT_EQ(map->GetRegionSet(3, 0), nullptr);
    EXPECT_EQ(map->GetRegionSet(1, 2), nullptr);
}

TEST_F(RegionReadTest, RegionWithARoomSetEntersAndLeavesTheWorldOnce)
{
    eGeom::Initialize();
    // Declared ahead of the world and the room set, so it is destroyed after both.
    const PhysicsPoolMemory physicsPool; // given back when the test ends
    eWorld world;
    gcRegion* region = NewRegion();
    // The test owns the room set; the region gets a handle to it below, and deleting the region
    // comes before this pointer lets go.
    std::unique_ptr<eRoomSet> held(new (&m_pool) eRoomSet(region));
    eRoomSet* roomSet = held.get();
    ASSERT_NE(roomSet, nullptr);
    roomSet->SetGUID(cGUID(0x705, 1));
    ASSERT_TRUE(cManager::Add(roomSet));
    region->SetRoomSet(cHandleT<eRoomSet>(roomSet));
    region->SetWorld(&world);

    EXPECT_TRUE(region->AddToWorld());
    EXPECT_TRUE(region->IsInWorld());
    EXPECT_EQ(world.GetRoomSet(0), roomSet);
    // A second entry is refused and must not list the room set again, so slot 1 stays empty.
    EXPECT_FALSE(region->AddToWorld());
    EXPECT_EQ(world.GetRoomSet(1), nullptr);

    EXPECT_TRUE(region->RemoveFromWorld());
    EXPECT_FALSE(region->IsInWorld());
    EXPECT_EQ(world.GetRoomSet(0), nullptr);
    EXPECT_EQ(world.GetRoomSetSnapshot(0), nullptr) << "handed over before the removal returns";
    // Leaving twice is refused in the same way, which lets callers remove a region without asking
    // first.
    EXPECT_FALSE(region->RemoveFromWorld());

    // Without a room set only the flag changes.
    region->SetRoomSet(cHandleT<eRoomSet>());
    EXPECT_TRUE(region->AddToWorld());
    EXPECT_EQ(world.GetRoomSet(0), nullptr);
    EXPECT_TRUE(region->RemoveFromWorld());
    delete region;
}
} // namespace gcRegionTestNs
