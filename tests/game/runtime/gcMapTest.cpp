// The map: its stored form and presets, its initial regions, entering and
// leaving the world, the streaming of regions through its two slots, and
// the stored region states it takes from saves and peers.
#include "engine/audio/eAudio.h"
#include "core/cEnumeration.h"
#include "core/dcast.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/ePoint.h"
#include "engine/world/ePointGroup.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityGroup.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcRegionSet.h"
#include "game/ui/gcViewport.h"
#include "sdk/os/OSReport.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tools/demodisc/DemoNavigation.h"
#include "tools/objectfile/EntityFiles.h"
#include "tools/objectfile/MapFiles.h"
#include "tools/objectfile/RegionFiles.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace gcMapTestNs
{
// SetUp writes an empty region file for kA to kD. The map's file under kMapGuid is written by
// ReadMap on each call, so a test that reads several maps replaces the file each time.
constexpr cGUID kMapGuid(0x3A9, 0x11);
constexpr cGUID kA(0xA, 1);
constexpr cGUID kB(0xB, 2);
constexpr cGUID kC(0xC, 3);
constexpr cGUID kD(0xD, 4);
constexpr cGUID kMissing(0xE, 5); // named by a set, no file on the disc

// The two places are ordered, and a zero cGUID leaves its place empty. The id is what a map's
// initialSet names, while the index overload of LoadRegionsBackground goes by position: id 19 is
// group 1, index 1.
RegionFiles::Set MakeSet(uint32_t id, const cGUID& first, const cGUID& second)
{
    RegionFiles::Set set;
    set.id = id;
    set.regions = {first, second};
    return set;
}

// Most tests follow one path: RunningMap puts a pair in the slots, LoadRegionsBackground queues a
// change, a handler is called until the queue is empty, and EXPECT_SLOTS compares the outcome.
// ReadMap and RunningMap hand the map to the caller, who deletes it.
class MapTest : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        // Both values go into the config before a test makes its map. The stored-form tests read
        // 0x100 back as the size of the state buffer, and the state test places its first lie one
        // byte beyond it.
        m_config->m_nRegionBudget = 0x40000;
        m_config->m_nMapStateSize = 0x100;
        for (const cGUID& guid : {kA, kB, kC, kD})
            m_disc.Write(StoredWriter::PathOf(gcRegion::Type(), guid), RegionFiles::RegionFile(guid, RegionFiles::Region()));
    }

    // Groups: "G0" with (A, B), (A, 0), (C, D); "G1" with (0, A), (A, C),
    // (A, missing).
    static MapFiles::Map TwoGroups()
    {
        // The order in which regions are first named matters to the state tests: A, B, C, D, then
        // the missing one, which gives five state offsets. The first group alone names four. The
        // id of a set never equals its index, so the two can't be swapped unnoticed.
        MapFiles::Map m;
        RegionFiles::Group g0{"G0", {MakeSet(11, kA, kB), MakeSet(13, kA, cGUID()), MakeSet(15, kC, kD)}};
        RegionFiles::Group g1{"G1", {MakeSet(17, cGUID(), kA), MakeSet(19, kA, kC), MakeSet(21, kA, kMissing)}};
        m.groups = {g0, g1};
        return m;
    }

    // A map read from the disc, with its preset, not yet handed over (flag
    // 0x100 set); null when its file failed.
    gcMap* ReadMap(const MapFiles::Map& m, gcConfig::gcMapRegionPreset preset, bool withRegions = false)
    {
        // The preset goes into the file as well as into the constructor below, so the two agree.
        // The file has to be on the disc, and the GUID set, before Load looks for it.
        m_disc.Write(StoredWriter::PathOf(gcMap::Type(), kMapGuid), MapFiles::MapFile(kMapGuid, preset, m));
        gcMap* map = cPoolNew<gcMap>(&m_mapPool, nullptr, preset);
        map->SetGUID(kMapGuid);
        // A failed load is deleted here, so the caller has nothing to free after a null. With
        // withRegions true, the load also fills the slots from the initial-region statics; tests
        // that look only at the stored form leave it false.
        if (!map->Load(withRegions))
        {
            delete map;
            return nullptr;
        }
        return map;
    }

    // A running map of preset 1 with the two groups and a pair in its
    // slots, in the world and handed over.
    gcMap* RunningMap(const cGUID& first, const cGUID& second)
    {
        // Both statics are written on each call, zero GUIDs included, so nothing from an earlier
        // test shows through. At least one has to be valid here, or the load falls back to the set
        // indices or the map's own initial set.
        gcMap::s_initialRegionsToLoad[0] = first;
        gcMap::s_initialRegionsToLoad[1] = second;
        gcMap* map = ReadMap(TwoGroups(), gcConfig::kRegionPreset1, true);
        if (map)
        {
            // Only the loading flag is taken off and the other flags stay. This comes before
            // AddToWorld, so the map enters the world as one that has been handed over.
            map->SetMapFlags(map->GetMapFlags() & ~gcMap::kFlagLoading);
            map->AddToWorld();
        }
        return map;
    }

    // An empty slot comes back as a zero GUID, which is why tests compare with cGUID() for a slot
    // that should hold nothing.
    static void Slots(const gcMap* map, cGUID& first, cGUID& second)
    {
        cGUID loaded[2];
        map->GetLoadedRegions(loaded);
        first = loaded[0];
        second = loaded[1];
    }

    // Calls the single-region handler until nothing is queued.
    static void StreamToTheEnd(gcMap* map)
    {
        // Each call of the handler does one step at most, and the sleep gives the loader thread
        // time to work. The bound, 20000 turns of at least 200 microseconds, is about 4 seconds: a
        // region that never arrives ends the loop with the queue still filled, and the test fails
        // on its slots instead of hanging.
        for (int i = 0; i < 20000 && map->GetNumQueuedRegions() > 0; ++i)
        {
            map->HandleSingleRegionLoading();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // Maps are built in this pool, so it has to outlive them: a test deletes its map before the
    // fixture, and the pool with it, goes away.
    cDynamicMemPool m_mapPool{"test map", 4 * 1024 * 1024, 0};
};

// A macro rather than a function, so that a failure is reported at the line of the test that used
// it. The trailing underscores keep its locals apart from variables named first and second in the
// caller, and do/while makes it one statement.
#define EXPECT_SLOTS(map, a, b)                                                                                      \
    do                                                                                                               \
    {                                                                                                                \
        cGUID first_, second_;                                                                                       \
        Slots(map, first_, second_);                                                                                 \
        EXPECT_EQ(first_, a);                                                                                        \
        EXPECT_EQ(second_, b);                                                                                       \
    } while (0)

TEST_F(MapTest, StoredFormAcrossVersions)
{
    // Version 16 keeps a single group, and it comes back under the name "Main" whatever the source
    // group was called. From 17 on both groups are stored with their own names.
    struct Case
    {
        uint32_t version;
        int groups;
        const char* firstName;
    };
    for (const Case& c : {Case{16, 1, "Main"}, Case{17, 2, "G0"}, Case{19, 2, "G0"}, Case{21, 2, "G0"}, Case{22, 2, "G0"}})
    {
        MapFiles::Map m = TwoGroups();
        m.version = c.version;
        // This is the id of a set, (C, D) in group 0. The map is read without its regions here, so
        // the id is only stored and read back, not acted on.
        m.initialSet = 15;
        m.gravity[2] = -3.0f;
        gcMap* map = ReadMap(m, gcConfig::kRegionPreset1);
        ASSERT_NE(map, nullptr) << c.version;
        // An assertion and not an expectation, because the next lines index group 0, which would
        // be out of range in an empty list.
        ASSERT_EQ(map->GetRegionSetGroups().GetSize(), c.groups) << c.version;
        EXPECT_STREQ(map->GetRegionSetGroups()[0]->GetName(), c.firstName) << c.version;
        EXPECT_EQ(map->GetRegionSetGroups()[0]->GetNumSets(), 3) << c.version;
        EXPECT_EQ(map->GetInitialRegionSet(), 15u);
        EXPECT_FLOAT_EQ(map->GetGravity()->z, -3.0f);
        // Stored: started, ended, object loaded, assigned, joining, left, joined.
        const uint32_t base = m.eventWordBase;
        // Each event's word is the base plus its place in the stored order named above. Left is
        // stored before joined, so they get base + 5 and base + 6; swapping the two in the reader
        // would still load but would bind each to the other's word.
        EXPECT_EQ(map->GetEvent(gcMap::kStarted).GetStoredWordA(), base + 0);
        EXPECT_EQ(map->GetEvent(gcMap::kPlayerJoining).GetStoredWordA(), base + 4);
        EXPECT_EQ(map->GetEvent(gcMap::kPlayerLeft).GetStoredWordA(), base + 5);
        EXPECT_EQ(map->GetEvent(gcMap::kPlayerJoined).GetStoredWordA(), base + 6);
        EXPECT_STREQ(map->GetEvent(gcMap::kPlayerJoined).GetEventName(), "onPlayerJoined");
        // One state offset per distinct region: A, B, C, D (v16: A, B, C, D
        // of the first group), and the missing one of the second group.
        EXPECT_EQ(map->GetNumStateOffsets(), c.version == 16 ? 4 : 5) << c.version;
        // An offset of -1 marks a region that has no stored state, which is how each region of a
        // freshly read map starts.
        EXPECT_EQ(map->GetStateOffset(0), -1);
        EXPECT_EQ(map->GetStateBufferSize(), 0x100);
        delete map;
    }
    // These are the nearest versions on either side of the accepted range, 16 to 22. Load fails
    // for both, and ReadMap turns that into null.
    for (uint32_t version : {15u, 23u})
    {
        MapFiles::Map m;
        m.version = version;
        EXPECT_EQ(ReadMap(m, gcConfig::kRegionPreset1), nullptr) << version;
    }
}

TEST_F(MapTest, OnlyPresetOneKeepsRegionSetsAndGivesTheRegionPoolsMemory)
{
    // The same file content, groups included, is read under each preset. What differs is what the
    // map keeps: with the other presets the groups are dropped, and the state offsets, which are
    // counted from them, drop to none.
    for (auto preset : {gcConfig::kRegionPreset0, gcConfig::kRegionPreset1, gcConfig::kRegionPreset2,
                        gcConfig::kRegionPreset3})
    {
        gcMap* map = ReadMap(TwoGroups(), preset);
        ASSERT_NE(map, nullptr);
        const bool one = preset == gcConfig::kRegionPreset1;
        EXPECT_EQ(map->GetRegionSetGroups().GetSize(), one ? 2 : 0) << preset;
        EXPECT_EQ(map->GetNumStateOffsets(), one ? 5 : 0) << preset;
        // The two pools exist and keep their names in each preset, so asking for one is valid
        // either way. Without preset 1 its allocator has no memory behind it and carries the
        // inactive flag.
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot)
        {
            const cMemAllocator* allocator = map->GetRegionPool(slot)->GetAllocator();
            EXPECT_EQ(allocator->GetStart() != nullptr, one) << preset;
            EXPECT_EQ((allocator->GetFlags() & cMemAllocator::kInactive) != 0, !one) << preset;
            EXPECT_STREQ(map->GetRegionPool(slot)->GetName(), slot == 0 ? "Region 1" : "Region 2");
        }
        EXPECT_EQ(map->GetUserData(), static_cast<unsigned>(preset));
        delete map;
    }
}

TEST_F(MapTest, InitialRegionsPreferTheGuidsThenTheSetIndicesThenTheMapsOwnSet)
{
    // A zero GUID pair means no regions were asked for by GUID, and -1 means no group or set index
    // was given. groupAfter is the value the static group index has to hold once the map has
    // loaded.
    struct Case
    {
        const char* what;
        cGUID guids[2];
        int group, set;
        uint32_t initialSet;
        cGUID expect[2];
        int groupAfter;
    };
    // Indices 1, 1 name the set (A, C) and id 15 names (C, D). GUIDs win without touching the
    // indices, so the group stays 1. Index 7 is beyond the three sets of its group: the indices
    // are still used up, the slots stay empty, and the load does not fall through to set 15.
    const Case cases[] = {
        {"guids win", {kB, kC}, 1, 1, 15, {kB, kC}, 1},
        {"then the indices", {}, 1, 1, 15, {kA, kC}, -1},
        {"indices of no set still reset", {}, 1, 7, 15, {}, -1},
        {"then the map's own set", {}, -1, -1, 15, {kC, kD}, -1},
        {"nothing", {}, -1, -1, 0, {}, -1},
    };
    for (const Case& c : cases)
    {
        gcMap::s_initialRegionsToLoad[0] = c.guids[0];
        gcMap::s_initialRegionsToLoad[1] = c.guids[1];
        gcMap::s_nInitialRegionSetGroup = c.group;
        gcMap::s_nInitialRegionSetIndex = c.set;
        MapFiles::Map m = TwoGroups();
        m.initialSet = c.initialSet;
        gcMap* map = ReadMap(m, gcConfig::kRegionPreset1, true);
        ASSERT_NE(map, nullptr) << c.what;
        cGUID first, second;
        Slots(map, first, second);
        EXPECT_EQ(first, c.expect[0]) << c.what;
        EXPECT_EQ(second, c.expect[1]) << c.what;
        // The GUIDs are used up by the load, so the next map does not start with the same pair.
        EXPECT_FALSE(gcMap::s_initialRegionsToLoad[0].IsValid()) << c.what;
        EXPECT_EQ(gcMap::s_nInitialRegionSetGroup, c.groupAfter) << c.what;
        // Slot 0 is empty in the cases that expect a zero pair, so these checks run only where
        // there is a region. Each slot has a pool of its own, and the region's memory has to come
        // from the pool of the slot it sits in.
        if (gcRegion* region = map->GetLoadedRegion(0))
        {
            EXPECT_EQ(region->GetCleanMark(), gcMap::kRegionMark << 2);
            EXPECT_EQ(cMemPool::GetPoolFromPtr(region), map->GetRegionPool(0));
            EXPECT_EQ(region->GetWorld(), map->GetWorld());
        }
        cFactory* children[8] = {};
        // Starting from -1 makes a call that leaves the count untouched fail the check below. The
        // slots sit at places 1 and 2 of the list, so a null slot still takes up its place.
        int count = -1;
        map->GetChildFactories(children, count);
        EXPECT_EQ(count, 3) << "both slots are listed, null or not";
        EXPECT_EQ(children[1], map->GetLoadedRegion(0));
        EXPECT_EQ(children[2], map->GetLoadedRegion(1));
        delete map;
        // The case where the GUIDs win leaves the indices at 1, 1. These are statics that outlive
        // the test, so they are put back for whatever map loads next.
        gcMap::s_nInitialRegionSetGroup = gcMap::s_nInitialRegionSetIndex = -1;
    }
}

TEST_F(MapTest, EntersAndLeavesTheWorldWithItsRegionsOnceAndBalancesTheWakeBoxCount)
{
    // Constructing this object makes it the one ePhysics::Get() returns, as the assertion below
    // confirms. It is declared before the map is made and destroyed after the map is deleted, so
    // the map never runs without it.
    ePhysics physics;
    gcViewport::Initialize();
    // The viewports start without a world, so finding the map's world in them later can only come
    // from the map entering it.
    gcViewport::SetWorlds(nullptr);
    gcMap* map = RunningMap(kA, kB);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(ePhysics::Get(), &physics);
    // The count is read with the map already in the world. The later checks against it therefore
    // ask that a refused second entry, the full exit and a refused second exit each leave it where
    // it was.
    const int count = physics.m_nWakeBoxSuppression;
    EXPECT_TRUE(map->IsInWorld());
    for (int i = 0; i < gcViewport::kNumViewports; ++i)
        EXPECT_EQ(gcViewport::Get(i)->GetWorld(), map->GetWorld()) << "viewport " << i;
    EXPECT_EQ(eAudio::GetWorld(), map->GetWorld()) << "audio follows the map's rooms";
    EXPECT_TRUE(map->GetLoadedRegion(0)->IsInWorld());
    EXPECT_TRUE(map->GetLoadedRegion(1)->IsInWorld());
    // Entering twice is refused with false and must have no side effects, otherwise the wake box
    // count would drift with each surplus call.
    EXPECT_FALSE(map->AddToWorld());
    EXPECT_EQ(physics.m_nWakeBoxSuppression, count);
    EXPECT_TRUE(map->RemoveFromWorld());
    EXPECT_FALSE(map->IsInWorld());
    // Leaving the world does not unload: the regions stay in their slots, so they can still be
    // asked here, and only their place in the world is gone.
    EXPECT_FALSE(map->GetLoadedRegion(0)->IsInWorld());
    EXPECT_FALSE(map->GetLoadedRegion(1)->IsInWorld());
    for (int i = 0; i < gcViewport::kNumViewports; ++i)
        EXPECT_EQ(gcViewport::Get(i)->GetWorld(), nullptr) << "viewport " << i;
    EXPECT_EQ(eAudio::GetWorld(), nullptr);
    EXPECT_FALSE(map->RemoveFromWorld());
    EXPECT_EQ(physics.m_nWakeBoxSuppression, count);
    delete map;
}

TEST_F(MapTest, AMapDestroyedInTheWorldLeavesAudioWithoutAWorld)
{
    ePhysics physics;
    gcMap* map = RunningMap(kA, kB);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->IsInWorld());
    EXPECT_EQ(eAudio::GetWorld(), map->GetWorld());
    // The map is deleted without RemoveFromWorld being called first, so the destructor itself has
    // to take its world away from audio. Otherwise audio would keep a pointer to a world that is
    // gone.
    delete map;
    EXPECT_EQ(eAudio::GetWorld(), nullptr);
}

TEST_F(MapTest, StreamingAZeroGuidOverTheLoadedPairEmptiesTheSecondSlotStepByStep)
{
    gcMap* map = RunningMap(kA, kB);
    ASSERT_NE(map, nullptr);
    gcRegion* a = map->GetLoadedRegion(0);
    gcRegion* b = map->GetLoadedRegion(1);
    // A is already loaded, so only the second slot has to change. That makes one queued entry,
    // which takes the single-region path, without the multi-region flag.
    const cGUID request[2] = {kA, cGUID()};
    ASSERT_TRUE(map->LoadRegionsBackground(request, nullptr, nullptr, false, false));
    EXPECT_EQ(map->GetNumQueuedRegions(), 1);
    EXPECT_FALSE(map->GetFlag(gcMap::kFlagMultiRegionLoading));

    map->HandleSingleRegionLoading(); // step 0: out of the world
    EXPECT_TRUE(map->GetFlag(gcMap::kFlagRegionStreaming));
    // After this first step the region is out of the world but still alive in its slot, so b may
    // be used. The next step deletes it, and from then on only the slot is looked at, not b.
    EXPECT_EQ(map->GetLoadedRegion(1), b);
    EXPECT_FALSE(b->IsInWorld());
    EXPECT_TRUE(a->IsInWorld());
    map->HandleSingleRegionLoading(); // step 1: deleted
    EXPECT_EQ(map->GetLoadedRegion(1), nullptr);
    // The entry stays queued although the slot is already empty. Only the third step takes it off,
    // so a zero count means the whole change is finished.
    EXPECT_EQ(map->GetNumQueuedRegions(), 1);
    map->HandleSingleRegionLoading(); // step 2: nothing to load, done
    EXPECT_EQ(map->GetNumQueuedRegions(), 0);
    EXPECT_FALSE(map->GetFlag(gcMap::kFlagRegionStreaming));
    EXPECT_SLOTS(map, kA, cGUID());
    EXPECT_EQ(map->GetLoadedRegion(0), a);
    EXPECT_TRUE(a->IsInWorld());
    delete map;
}

TEST_F(MapTest, StreamingLoadsTheMissingRegionAndLeavesTheOtherWhereItIs)
{
    gcMap* map = RunningMap(cGUID(), kA);
    ASSERT_NE(map, nullptr);
    gcRegion* a = map->GetLoadedRegion(1);
    // The request lists A first while A sits in slot 1. Regions are matched by GUID and not by
    // place, so A stays put, B goes to the free slot 0, and the result reads (B, A).
    const cGUID request[2] = {kA, kB};
    ASSERT_TRUE(map->LoadRegionsBackground(request, nullptr, nullptr, false, false));
    EXPECT_EQ(map->GetNumQueuedRegions(), 1);
    cGUID loading[2];
    map->GetLoadingRegions(loading);
    EXPECT_EQ(loading[0], kB) << "the incoming region for the slot being filled";
    EXPECT_EQ(loading[1], kA) << "the loaded one for the other";
    StreamToTheEnd(map);
    EXPECT_SLOTS(map, kB, kA);
    EXPECT_EQ(map->GetLoadedRegion(1), a);
    EXPECT_TRUE(map->GetLoadedRegion(0)->IsInWorld());
    // A streamed region ends up with the same clean mark as one that was loaded together with the
    // map.
    EXPECT_EQ(map->GetLoadedRegion(0)->GetCleanMark(), gcMap::kRegionMark << 2);

    // The loaded pair again, without force, queues nothing.
    const cGUID same[2] = {kB, kA};
    EXPECT_FALSE(map->LoadRegionsBackground(same, nullptr, nullptr, false, false));
    EXPECT_EQ(map->GetNumQueuedRegions(), 0);
    // A region no set names is ignored.
    const cGUID unnamed[2] = {kB, cGUID(0x77, 7)};
    // B is loaded already and the other GUID is dropped, so nothing is left to queue and the call
    // returns false.
    EXPECT_FALSE(map->LoadRegionsBackground(unnamed, nullptr, nullptr, false, false));
    delete map;
}

// An entity streamed in with a region counts its time-since stamps from the
// entity clock of the loader's request: the main thread advances the live
// clock while the loader resets what it read.
TEST_F(MapTest, AStreamedEntityStampsTheClockTheLoadersRequestTook)
{
    const cGUID clocks(0xC1, 1), entityTemplate(0xC1, 2), placed(0xC1, 3);
    // The entity's template refers to this enumeration, and each of its two entries becomes a
    // time-since stamp of the entity. The test reads both stamps back at the end.
    StoredWriter::Enumeration stamps;
    stamps.entries = {{"Seen", 0x10000}, {"Heard", 0x10001}};
    stamps.flags = cEnumeration::kFlagSequentialIds;
    m_disc.Write(StoredWriter::PathOf(cEnumeration::Type(), clocks),
                 StoredWriter::File(clocks, 0xAB, [&](ObjectFileWriter& w) { StoredWriter::EnumerationBlock(w, stamps, "Clocks"); }));
    EntityFiles::Template t;
    t.timeSinceSets.refs = {EntityFiles::Ref{0xAB, clocks, true}};
    m_disc.Write(StoredWriter::PathOf(gcEntityTemplate::Type(), entityTemplate),
                 EntityFiles::TemplateFile(entityTemplate, t));
    EntityFiles::Entity e;
    e.entityTemplate = {EntityFiles::kTemplateTypeId, entityTemplate};
    e.loadTemplate = true;
    RegionFiles::Region r;
    RegionFiles::StoredGroup entities;
    entities.typeId = gcEntityGroup::Type()->GetTypeId();
    // The writer runs later, when the region file is put together, so it takes its own copy of the
    // entity description.
    entities.objects.push_back({gcEntity::Type()->GetTypeId(), placed, [e](ObjectFileWriter& w) { EntityFiles::EntityBlock(w, e); }});
    r.base.groups.push_back(entities);
    // This replaces the empty file SetUp wrote for B. B is not in the starting pair, so its first
    // read is the streamed one.
    m_disc.Write(StoredWriter::PathOf(gcRegion::Type(), kB), RegionFiles::RegionFile(kB, r));
    // The entity clock is a static shared with other tests. It is put back at the end, after the
    // map is gone.
    const cTimeValue savedClock = gcEntity::s_updateTime;

    gcMap* map = RunningMap(cGUID(), kA);
    ASSERT_NE(map, nullptr);
    gcEntity::s_updateTime = 6000;
    const cGUID request[2] = {kA, kB};
    ASSERT_TRUE(map->LoadRegionsBackground(request, nullptr, nullptr, false, false));
    // Frames go on while the loader works; the frame that posts the
    // request is the one whose clock the entity counts from.
    const gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    int posted = -1;
    // The same loop as StreamToTheEnd, written out because the clock has to move by 20 on each
    // frame while the loader is at work.
    for (int i = 0; i < 20000 && map->GetNumQueuedRegions() > 0; ++i)
    {
        // Read before the handler runs, because the handler is what posts the request. Only the
        // first frame in which the loader holds B is kept: if B is posted in the third frame,
        // posted is 6040, and later frames don't change it.
        const int clock = gcEntity::s_updateTime;
        map->HandleSingleRegionLoading();
        if (posted < 0 && loader.GetRegionRequest(0) == kB)
            posted = clock;
        gcEntity::s_updateTime += 20;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // posted is still -1 if the loader was never seen with B, so this also catches a request that
    // was not posted.
    ASSERT_GE(posted, 6000);
    EXPECT_SLOTS(map, kB, kA);
    const gcRegion* region = map->GetLoadedRegion(0);
    ASSERT_NE(region, nullptr);
    const cGroup* group = region->GetOwnGroup(gcEntity::Type());
    ASSERT_NE(group, nullptr);
    auto* entity = static_cast<gcEntity*>(group->FindObject(placed));
    ASSERT_NE(entity, nullptr);
    const gcEntityTemplate* loaded = entity->GetTemplate().Get();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetTimeSinceSets().GetSize(), 1);
    const cEnumeration* enumeration = loaded->GetTimeSinceSets()[0].Get();
    ASSERT_NE(enumeration, nullptr);
    // The clock has to have moved on since the request, or a difference of zero would pass without
    // showing which clock was used.
    ASSERT_GT(static_cast<int>(gcEntity::s_updateTime), posted);
    for (int i = 0; i < 2; ++i)
    {
        // With posted at 6040 and the clock at 6200 when the loop ends, both stamps have to read
        // 160. A stamp taken from the live clock at a later frame would read less.
        EXPECT_EQ(static_cast<int>(entity->GetTimeSince(enumeration->Get(i))),
                  static_cast<int>(gcEntity::s_updateTime) - posted)
            << i;
    }
    delete map;
    gcEntity::s_updateTime = savedClock;
}

TEST_F(MapTest, TwoQueuedRegionsAndForcedReloadsGoBehindTheDialog)
{
    // The tests that call HandleMultiRegionLoading make the game first.
    MakeGame();
    gcMap* map = RunningMap(kA, kB);
    ASSERT_NE(map, nullptr);
    const cGUID request[2] = {kA, kB};
    // The last argument forces a reload, so both regions are queued although they are the loaded
    // pair. Without it the same request would queue nothing and return false. The argument before
    // it asks for the dialog.
    ASSERT_TRUE(map->LoadRegionsBackground(request, nullptr, nullptr, false, true));
    EXPECT_EQ(map->GetNumQueuedRegions(), 2);
    EXPECT_TRUE(map->GetFlag(gcMap::kFlagMultiRegionLoading));
    EXPECT_TRUE(map->AreRegionsLoading() == false) << "nothing is posted to the loader yet";
    map->HandleSingleRegionLoading();
    EXPECT_EQ(map->GetNumQueuedRegions(), 2) << "the single path leaves two regions alone";
    map->HandleMultiRegionLoading(false);
    EXPECT_EQ(map->GetNumQueuedRegions(), 0);
    EXPECT_FALSE(map->GetFlag(gcMap::kFlagMultiRegionLoading));
    EXPECT_SLOTS(map, kA, kB);
    EXPECT_TRUE(map->GetLoadedRegion(0)->IsInWorld());
    EXPECT_TRUE(map->GetLoadedRegion(1)->IsInWorld());

    // Another pair: two regions queued without the dialog flag still take
    // the multi path.
    const cGUID other[2] = {kC, kD};
    ASSERT_TRUE(map->LoadRegionsBackground(other, nullptr, nullptr, false, false));
    EXPECT_TRUE(map->GetFlag(gcMap::kFlagMultiRegionLoading));
    map->HandleMultiRegionLoading(false);
    EXPECT_SLOTS(map, kC, kD);
    delete map;
}

TEST_F(MapTest, ASetRequestWhileARegionIsQueuedRunsAfterIt)
{
    gcMap* map = RunningMap(kA, kB);
    ASSERT_NE(map, nullptr);
    const cGUID request[2] = {kA, cGUID()};
    ASSERT_TRUE(map->LoadRegionsBackground(request, nullptr, nullptr, false, false));
    // Group 1, set 1: (A, C).
    EXPECT_TRUE(map->LoadRegionsBackground(1, 1, nullptr, nullptr, false, false));
    EXPECT_EQ(map->GetNumQueuedRegions(), 1) << "deferred, not queued";
    // Index 9 is refused at once, even while another request is waiting. The refusal must not
    // disturb the deferred set, which still decides the slots at the end.
    EXPECT_FALSE(map->LoadRegionsBackground(1, 9, nullptr, nullptr, false, false)) << "no such set";
    // The first request empties slot 1; the deferred one then fills it.
    StreamToTheEnd(map);
    // StreamToTheEnd stops as soon as nothing is queued. The deferred set therefore has to enter
    // the queue in the same call that finishes the first request, or the slots would read (A,
    // empty) here.
    EXPECT_SLOTS(map, kA, kC);
    delete map;
}

// The map names a point and an entity of region B before B has loaded: the
// map holds stand-ins for them, and the entity's stand-in never enters the
// world. Streamed in while the map runs (the loader reads B, the main thread
// takes it), B's point and entity are what the map's handles name; streamed
// out for another set they name the stand-ins again; streamed back in, B's
// new point and entity.
TEST_F(MapTest, ReferencesTheMapReadBeforeARegionFollowItAsItStreamsOutAndBackIn)
{
    const cGUID point(0xB7, 1), entityTemplate(0xB7, 2), placed(0xB7, 3);
    const std::array<float, 3> at = {1.5f, 2.5f, -3.5f};
    m_disc.Write(StoredWriter::PathOf(gcEntityTemplate::Type(), entityTemplate),
                 EntityFiles::TemplateFile(entityTemplate, EntityFiles::Template()));
    EntityFiles::Entity e;
    e.entityTemplate = {EntityFiles::kTemplateTypeId, entityTemplate};
    e.loadTemplate = true;
    RegionFiles::Region r;
    RegionFiles::StoredGroup entities;
    entities.typeId = gcEntityGroup::Type()->GetTypeId();
    entities.objects.push_back({gcEntity::Type()->GetTypeId(), placed, [e](ObjectFileWriter& w) { EntityFiles::EntityBlock(w, e); }});
    r.base.groups = {DemoPointGroup(point, "Far point", at, 0), entities};
    m_disc.Write(StoredWriter::PathOf(gcRegion::Type(), kB), RegionFiles::RegionFile(kB, r));

    MapFiles::Map m = TwoGroups();
    RegionFiles::StoredGroup namedPoints, namedEntities;
    namedPoints.typeId = ePointGroup::Type()->GetTypeId();
    // The null in place of a writer means that only the type and GUID are stored, with no object
    // data. The map thus knows of the object without having it loaded, and the entity below is
    // named the same way.
    namedPoints.objects.push_back({ePoint::Type()->GetTypeId(), point, nullptr});
    namedEntities.typeId = gcEntityGroup::Type()->GetTypeId();
    namedEntities.objects.push_back({gcEntity::Type()->GetTypeId(), placed, nullptr});
    m.base.groups = {namedPoints, namedEntities};
    // RunningMap always writes the plain two groups, so its steps are repeated here for a map with
    // groups of its own. Slot 0 is left empty, and that is where B will stream in.
    gcMap::s_initialRegionsToLoad[0] = cGUID();
    gcMap::s_initialRegionsToLoad[1] = kA;
    gcMap* map = ReadMap(m, gcConfig::kRegionPreset1, true);
    ASSERT_NE(map, nullptr);
    map->SetMapFlags(map->GetMapFlags() & ~gcMap::kFlagLoading);
    map->AddToWorld();

    const cHandle pointNamed(map->FindObject(ePoint::Type(), point, false));
    const cHandle entityNamed(map->FindObject(gcEntity::Type(), placed, false));
    cObject* pointStandIn = pointNamed.Get();
    auto* entityStandIn = static_cast<gcEntity*>(entityNamed.Get());
    ASSERT_NE(pointStandIn, nullptr);
    ASSERT_NE(entityStandIn, nullptr);
    // Entities are linked in a ring, so the walk ends when the next one is the first again instead
    // of at a null. An empty ring has no first entity and gives false at once.
    const auto inEntityRing = [](const gcEntity* wanted) {
        for (gcEntity* entity = gcEntity::s_pFirstEntity; entity;)
        {
            if (entity == wanted)
                return true;
            entity = entity->GetNextEntity() != gcEntity::s_pFirstEntity ? entity->GetNextEntity() : nullptr;
        }
        return false;
    };
    const auto standIns = [&] {
        EXPECT_EQ(pointNamed.Get(), pointStandIn);
        EXPECT_FALSE(pointStandIn->IsLoaded());
        EXPECT_EQ(entityNamed.Get(), entityStandIn);
        EXPECT_EQ(entityStandIn->GetWorld(), nullptr) << "a blank entity stays out of the world";
        EXPECT_FALSE(inEntityRing(entityStandIn));
        EXPECT_EQ(map->FindObject(ePoint::Type(), point, false), pointStandIn);
    };
    const auto regionB = [&] {
        const auto* p = dcast<const ePoint*>(pointNamed.Get());
        // An assertion inside the lambda leaves only the lambda. The loop below goes on to its
        // next turn even when this one failed.
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p, pointStandIn);
        EXPECT_EQ(p->GetType(), ePoint::Type());
        EXPECT_EQ(p->GetGUID(), point);
        EXPECT_TRUE(p->IsLoaded());
        EXPECT_EQ(cMemPool::GetPoolFromPtr(p), map->GetRegionPool(0)) << "region B's point";
        EXPECT_FLOAT_EQ(p->m_frame.position.x, at[0]);
        EXPECT_FLOAT_EQ(p->m_frame.position.y, at[1]);
        EXPECT_FLOAT_EQ(p->m_frame.position.z, at[2]);
        const auto* entity = dcast<const gcEntity*>(entityNamed.Get());
        ASSERT_NE(entity, nullptr);
        EXPECT_NE(entity, entityStandIn);
        EXPECT_EQ(entity->GetType(), gcEntity::Type());
        EXPECT_EQ(entity->GetGUID(), placed);
        EXPECT_EQ(entity->GetWorld(), map->GetWorld());
        EXPECT_FALSE(inEntityRing(entityStandIn));
        EXPECT_EQ(map->FindObject(ePoint::Type(), point, false), nullptr) << "the stand-in left the map's group";
    };
    standIns();

    // A is in both requests and keeps slot 1 throughout, so the turns change only slot 0: B, then
    // C, then B again.
    const cGUID withB[2] = {kA, kB}, withC[2] = {kA, kC};
    for (const char* turn : {"in", "out", "back in"})
    {
        SCOPED_TRACE(turn);
        // Only "out" starts with an o, so "in" and "back in" both ask for the set with B. The last
        // turn builds B anew, and the handles have to follow to its new objects.
        const bool in = turn[0] != 'o';
        ASSERT_TRUE(map->LoadRegionsBackground(in ? withB : withC, nullptr, nullptr, false, false));
        StreamToTheEnd(map);
        EXPECT_SLOTS(map, in ? kB : kC, kA);
        if (in)
            regionB();
        else
            standIns();
    }
    delete map;
}

TEST_F(MapTest, ARegionThatFailsToStreamIsPostedAgainOnlyAfterASecond)
{
    gcMap* map = RunningMap(kA, kB);
    ASSERT_NE(map, nullptr);
    // The GUID has no file but is named by a set of group 1. The request is therefore accepted,
    // and it is the load that fails.
    const cGUID request[2] = {kA, kMissing};
    ASSERT_TRUE(map->LoadRegionsBackground(request, nullptr, nullptr, false, false));
    // Until the loader has failed once.
    for (int i = 0; i < 20000 && map->GetFlag(gcMap::kFlagRegionStreaming) == (i > 0); ++i)
    {
        map->HandleSingleRegionLoading();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_FALSE(map->GetFlag(gcMap::kFlagRegionStreaming)) << "nothing is pending while it waits";
    // A failed region stays queued so that it can be tried again. Its slot is empty by now,
    // because the old region left before the load was posted.
    EXPECT_EQ(map->GetNumQueuedRegions(), 1);
    EXPECT_EQ(map->GetLoadedRegion(1), nullptr);
    // The host's time does not advance during these calls, so however often the handler runs, the
    // wait is not over and nothing is posted.
    for (int i = 0; i < 10; ++i)
        map->HandleSingleRegionLoading();
    EXPECT_FALSE(map->GetFlag(gcMap::kFlagRegionStreaming));
    gcBackgroundLoader::Get().WaitForFinish();
    // Moves the host's clock on by exactly the waiting time, which is enough for the next call of
    // the handler to post the region again.
    OSAdvanceTime(gcMap::kRegionRetryTicks);
    map->HandleSingleRegionLoading();
    EXPECT_TRUE(map->GetFlag(gcMap::kFlagRegionStreaming)) << "posted again";
    // Another request replaces it.
    gcBackgroundLoader::Get().WaitForIdle();
    const cGUID other[2] = {kA, kB};
    ASSERT_TRUE(map->LoadRegionsBackground(other, nullptr, nullptr, false, false));
    StreamToTheEnd(map);
    EXPECT_SLOTS(map, kA, kB);
    delete map;
}

// The report lines that say a load failed.
std::vector<std::string> FailureReports()
{
    std::vector<std::string> lines;
    for (const std::string& line : OSHostGetReports())
        if (line.find("failed to load") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Calls the single-region handler until the region posted fails and the map
// waits to post it again (or until nothing is queued).
void UntilTheLoadFails(gcMap* map)
{
    for (int i = 0; i < 20000 && map->GetNumQueuedRegions() > 0; ++i)
    {
        map->HandleSingleRegionLoading();
        if (!map->GetFlag(gcMap::kFlagRegionStreaming))
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

TEST_F(MapTest, ARegionRetriedManyTimesLoadsOnceItsFileAppearsAndIsReportedOncePerRequest)
{
    // Room for a handful of regions a slot: every failed try must give its
    // memory back.
    m_config->m_nRegionBudget = 0x4000;
    gcMap* map = RunningMap(kA, kB);
    ASSERT_NE(map, nullptr);
    // Taken from slot 0 while it holds A, a region stored without content. It serves as the
    // yardstick for slot 1, which after the failed tries holds no region and may be at most 0x400
    // bytes above it.
    const unsigned emptySlot = map->GetRegionPool(0)->GetAllocator()->GetUsedSize();
    const cGUID request[2] = {kA, kMissing};
    ASSERT_TRUE(map->LoadRegionsBackground(request, nullptr, nullptr, false, false));
    OSHostClearReports();
    // Each turn sees one failure through, lets the loader come to rest and moves the clock past
    // the wait, so the next turn begins with a new post. The request has to stay queued through
    // all 40.
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        UntilTheLoadFails(map);
        ASSERT_EQ(map->GetNumQueuedRegions(), 1) << attempt;
        gcBackgroundLoader::Get().WaitForIdle();
        OSAdvanceTime(gcMap::kRegionRetryTicks);
    }
    EXPECT_EQ(map->GetLoadedRegion(1), nullptr);
    EXPECT_LE(map->GetRegionPool(1)->GetAllocator()->GetUsedSize(), emptySlot + 0x400u)
        << "the failed tries left their bytes in the slot's pool";
    const std::vector<std::string> reports = FailureReports();
    ASSERT_EQ(reports.size(), 1u) << "one line for the request, not one a try";
    EXPECT_NE(reports[0].find(StoredWriter::PathOf(gcRegion::Type(), kMissing) + " is missing"), std::string::npos)
        << reports[0];

    // The clock was already moved on at the end of the last turn, so the handler posts again at
    // once and this time finds the file. No new request is needed.
    m_disc.Write(StoredWriter::PathOf(gcRegion::Type(), kMissing), RegionFiles::RegionFile(kMissing, RegionFiles::Region()));
    StreamToTheEnd(map);
    EXPECT_SLOTS(map, kA, kMissing);

    // Asked for again once its file is gone, it is a new request: a new
    // report.
    std::filesystem::remove(m_disc.Root() + "/" + StoredWriter::PathOf(gcRegion::Type(), kMissing));
    // The region has to leave its slot first. While it is still loaded, asking for it again would
    // queue nothing, and its removed file would never be looked for.
    const cGUID other[2] = {kA, kB};
    ASSERT_TRUE(map->LoadRegionsBackground(other, nullptr, nullptr, false, false));
    StreamToTheEnd(map);
    OSHostClearReports();
    ASSERT_TRUE(map->LoadRegionsBackground(request, nullptr, nullptr, false, false));
    UntilTheLoadFails(map);
    EXPECT_EQ(FailureReports().size(), 1u);
    // A request that loads ends the streaming, as the map leaves it.
    gcBackgroundLoader::Get().WaitForIdle();
    ASSERT_TRUE(map->LoadRegionsBackground(other, nullptr, nullptr, false, false));
    StreamToTheEnd(map);
    EXPECT_SLOTS(map, kA, kB);
    delete map;
}

TEST_F(MapTest, TheNextStreamLoadsAtOnceWhateverFailureAnEarlierLoadLeft)
{
    MakeGame();
    gcMap* map = RunningMap(kA, kB);
    ASSERT_NE(map, nullptr);
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    // A load behind the dialog, from (A, B).
    auto behindTheDialog = [&](const cGUID& second) {
        const cGUID request[2] = {kA, second};
        ASSERT_TRUE(map->LoadRegionsBackground(request, nullptr, nullptr, true, false));
        map->HandleMultiRegionLoading(false);
        EXPECT_SLOTS(map, kA, cGUID());
        EXPECT_FALSE(loader.HasFailed());
    };
    struct Case
    {
        const char* what;
        std::function<void()> before;
        size_t reports;
    };
    const Case cases[] = {
        {"a request that only empties a slot", [&] { behindTheDialog(cGUID()); }, 0},
        {"a region that fails", [&] { behindTheDialog(kMissing); }, 1},
        {"another request that failed",
         [&] {
             // The loader is started with no region requested, which counts as a failure, and the
             // mark is left standing. The map took no part in it, so its next stream must not take
             // the mark for its own.
             loader.PreLoad();
             loader.Start();
             loader.WaitForIdle();
             EXPECT_TRUE(loader.HasFailed()) << "an empty request fails";
         },
         0},
    };
    for (const Case& c : cases)
    {
        OSHostClearReports();
        c.before();
        EXPECT_EQ(FailureReports().size(), c.reports) << c.what;

        // The next stream loads at once: the time base stands still, so a
        // failure it took for its own would hold it for good.
        OSHostClearReports();
        // The first two cases leave (A, empty), so C only has to be loaded. After the third the
        // slots still hold (A, B), so B is removed first.
        const cGUID next[2] = {kA, kC};
        ASSERT_TRUE(map->LoadRegionsBackground(next, nullptr, nullptr, false, false)) << c.what;
        StreamToTheEnd(map);
        EXPECT_SLOTS(map, kA, kC);
        EXPECT_TRUE(FailureReports().empty()) << c.what;
        // Back to (A, B) for the next case.
        const cGUID back[2] = {kA, kB};
        ASSERT_TRUE(map->LoadRegionsBackground(back, nullptr, nullptr, false, false));
        StreamToTheEnd(map);
        EXPECT_SLOTS(map, kA, kB);
    }
    delete map;
}

TEST_F(MapTest, ARegionNamedTwiceInOneRequestLoadsOnce)
{
    MakeGame();
    struct Case
    {
        const char* what;
        bool dialog, force;
    };
    const Case cases[] = {
        {"streamed", false, false},
        {"behind the dialog", true, false},
        {"forced", false, true},
    };
    for (const Case& c : cases)
    {
        gcMap* map = RunningMap(kC, kD);
        ASSERT_NE(map, nullptr) << c.what;
        // Naming A twice queues it once and gives the same outcome as (A, empty): A goes to slot
        // 0, and both C and D leave, although the count is only 1.
        const cGUID twice[2] = {kA, kA};
        ASSERT_TRUE(map->LoadRegionsBackground(twice, nullptr, nullptr, c.dialog, c.force)) << c.what;
        EXPECT_EQ(map->GetNumQueuedRegions(), 1) << c.what;
        // Both handlers are called for each case, and the one whose path the request took does the
        // work. Once the queue is empty, StreamToTheEnd returns without calling its handler.
        map->HandleMultiRegionLoading(false);
        StreamToTheEnd(map);
        EXPECT_SLOTS(map, kA, cGUID());
        EXPECT_EQ(map->GetNumQueuedRegions(), 0) << c.what;
        delete map;
    }
}

TEST_F(MapTest, StoredRegionStatesThatLieAreRefusedWithoutReadingPastThem)
{
    gcMap* map = ReadMap(TwoGroups(), gcConfig::kRegionPreset1);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->GetNumStateOffsets(), 5);
    ASSERT_EQ(map->GetStateBufferSize(), 0x100);
    // The stream holds the used size, then one entry per state offset, then the state bytes. A
    // stored 0 stands for no state, and raw is how many state bytes really follow, which may be
    // fewer than the used size claims.
    struct Case
    {
        const char* what;
        int used;
        std::vector<int> offsets; // stored: offset + 1
        int raw;
    };
    // Most cases bend one thing in the valid stream below, where 1 and 5 mean offsets 0 and 4 in 8
    // used bytes. A stored 9 is offset 8, just past the end; a stored -1 is offset -2; 3 and 5
    // start at offset 2, leaving bytes 0 and 1 without a region.
    const Case lies[] = {
        {"used beyond the buffer", 0x101, {0, 0, 0, 0, 0}, 0x101},
        {"negative used", -4, {0, 0, 0, 0, 0}, 0},
        {"offset at used", 8, {1, 9, 0, 0, 0}, 8},
        {"offset below -1", 8, {1, -1, 0, 0, 0}, 8},
        {"offset that wraps when one is taken off", 8, {INT32_MIN, 0, 0, 0, 0}, 8},
        {"offsets cut short", 8, {1, 5}, 0},
        {"bytes cut short", 8, {1, 5, 0, 0, 0}, 3},
        {"two regions at one offset", 8, {1, 1, 0, 0, 0}, 8},
        {"bytes before the first state", 8, {3, 5, 0, 0, 0}, 8},
        {"bytes that no state holds", 8, {0, 0, 0, 0, 0}, 8},
    };
    for (const Case& c : lies)
    {
        std::vector<uint8_t> bytes = MapFiles::StateStream(c.used, c.offsets, c.raw);
        // Only the bytes written: a reader that goes on would overrun.
        std::vector<uint8_t> exact(bytes);
        cInStream in(exact.data(), static_cast<int>(exact.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardRead, &in);
        map->Replicate(&visitor);
        // One bad entry discards the whole table. In the case with 1 and 9 the first offset would
        // be valid by itself, yet it too has to read -1 afterwards.
        EXPECT_EQ(map->GetStateUsed(), 0) << c.what;
        EXPECT_EQ(map->GetStateOffset(0), -1) << c.what;
        EXPECT_EQ(map->GetStateOffset(1), -1) << c.what;
    }

    // The truth is taken, and written back as it came.
    const std::vector<uint8_t> truth = MapFiles::StateStream(8, {1, 5, 0, 0, 0}, 8);
    cInStream in(truth.data(), static_cast<int>(truth.size()));
    gcReplicationVisitor reader(gcReplicationVisitor::kMemCardRead, &in);
    map->Replicate(&reader);
    EXPECT_EQ(map->GetStateUsed(), 8);
    EXPECT_EQ(map->GetStateOffset(0), 0);
    EXPECT_EQ(map->GetStateOffset(1), 4);
    EXPECT_EQ(map->GetStateOffset(2), -1);
    // The spare 16 bytes leave room for a writer that writes too much. The read back is limited to
    // the bytes really written, not to the size of this buffer.
    std::vector<uint8_t> written(truth.size() + 16);
    cOutStream out(written.data(), static_cast<int>(written.size()));
    gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
    map->Replicate(&writer);
    ASSERT_FALSE(out.HasBufferOverflowed());
    // Clears the states taken above, so the values checked after the second read can only come
    // from the written bytes.
    map->ResetRegionStates();
    cInStream back(written.data(), out.NumBytesWritten());
    gcReplicationVisitor rereader(gcReplicationVisitor::kMemCardRead, &back);
    map->Replicate(&rereader);
    EXPECT_FALSE(back.HasOverrun());
    EXPECT_EQ(map->GetStateUsed(), 8);
    EXPECT_EQ(map->GetStateOffset(0), 0);
    EXPECT_EQ(map->GetStateOffset(1), 4);
    delete map;
}

// Region i takes bit i + 1, so index 0 gives 2 and index 14 gives 0x8000, the last that fits in 16
// bits. Indices outside 0 to 14 give 0, including -1, which would otherwise land on the map's own
// bit. From 31 on, shifting a 32-bit value by i + 1 is undefined in C++, so the range has to be
// checked before the shift.
TEST(MapLoadedRegionBits, SixteenBitsWithTheMapInBitZero)
{
    struct Case
    {
        int index;
        uint16_t bit;
    };
    for (const Case& c : {Case{-1, 0}, Case{0, 2}, Case{1, 4}, Case{14, 0x8000}, Case{15, 0}, Case{30, 0},
                          Case{31, 0}, Case{32, 0}, Case{399, 0}})
        EXPECT_EQ(gcMap::GetLoadedRegionBit(c.index), c.bit) << c.index;
}
} // namespace gcMapTestNs
