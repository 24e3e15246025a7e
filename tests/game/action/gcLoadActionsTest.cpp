// Scripts steering loading: the next-map request and the end of the running
// map, background region sets, and the map's batches of object loads.
#include "core/cManager.h"
#include "game/action/gcDoLoadMap.h"
#include "game/action/gcDoLoadRegionSet.h"
#include "game/action/gcDoObjectLoad.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/ref/gcTableColumn.h"
#include "game/ref/gcTableTemplate.h"
#include "game/runtime/gcRegion.h"
#include "game/value/gcValNumber.h"
#include "game/net/gcNetGame.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tests/support/TestStored.h"
#include "tools/objectfile/MapFiles.h"
#include "tools/objectfile/RegionFiles.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
constexpr cGUID kMapGuid(0x4B1, 1);
constexpr cGUID kRegionA(0x4B1, 2);
constexpr cGUID kRegionB(0x4B1, 3);
constexpr cGUID kRegionC(0x4B1, 4);
const cGUID kMaps[] = {cGUID(0xA, 0), cGUID(0xA, 1), cGUID(0xA, 2)};
const cGUID kScreens[] = {cGUID(0xB, 0), cGUID(0xB, 1)};
// Neither GUID stands in the lists above, so a request that records one of them cannot have got it
// through a list index.
constexpr cGUID kStartMap(0xA, 9);
constexpr cGUID kOwnScreen(0xB, 7);

// Each test begins with a loaded gcGame that has three maps, two loading screens and no pending
// request. A test then starts a map if it needs one, evaluates an action, and reads the outcome
// back through Recorded, which joins state kept in gcGame with the two region set statics of
// gcMap.
class LoadActionsTest : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        // The flags are static and outlive a test, so they are cleared here and again in TearDown;
        // a client test would otherwise make later actions refuse.
        gcNetGame::s_nFlags = 0;
        m_config->m_nRegionBudget = 0x40000;
        m_config->m_nMapStateSize = 0x100;
        GameFile::Game g;
        g.maps.assign(std::begin(kMaps), std::end(kMaps));
        g.start = kStartMap;
        g.mapScreens.assign(std::begin(kScreens), std::end(kScreens));
        m_disc.Write(StoredWriter::PathOf(gcGame::Type(), cGUID(1, 1)), GameFile::GameFileBytes(g));
        ASSERT_TRUE(MakeGame()->Load());
        ClearRequest();
    }
    void TearDown() override
    {
        gcNetGame::s_nFlags = 0;
        GamePhaseFixture::TearDown();
    }

    // A running map whose group 0 holds set 0 (id 7: A and B) and set 1
    // (id 8: C alone), with A and B loaded in its slots when loaded is set.
    gcMap* StartMap(bool loaded = false)
    {
        // The region files must be on the disc before LoadRegion below, or a region set action
        // later on, asks for them.
        for (const cGUID& guid : {kRegionA, kRegionB, kRegionC})
            m_disc.Write(StoredWriter::PathOf(gcRegion::Type(), guid),
                         RegionFiles::RegionFile(guid, RegionFiles::Region()));
        MapFiles::Map m;
        RegionFiles::Group group;
        group.name = "main";
        group.sets = {{7, {kRegionA, kRegionB}}, {8, {kRegionC}}};
        m.groups = {group};
        m_disc.Write(StoredWriter::PathOf(gcMap::Type(), kMapGuid),
                     MapFiles::MapFile(kMapGuid, gcConfig::kRegionPreset1, m));
        // The preset matches the one the map file above was written with.
        gcMap* map = cPoolNew<gcMap>(&m_mapPool, nullptr, gcConfig::kRegionPreset1);
        // Load takes no GUID, so the map must carry its own before it can find the file written
        // under kMapGuid.
        map->SetGUID(kMapGuid);
        EXPECT_TRUE(map->Load(false));
        if (loaded)
        {
            // B goes into slot 0 and A into slot 1, the reverse of set 0's order. The keep-loaded
            // test relies on this to show that a set is recognised whatever slots its regions
            // occupy.
            EXPECT_NE(map->LoadRegion(kRegionB, 0, true), nullptr);
            EXPECT_NE(map->LoadRegion(kRegionA, 1, true), nullptr);
        }
        gcMap::s_pMap = map;
        return map;
    }
    gcValNumber* Num(float value) { return cPoolNew<gcValNumber>(&m_pool, nullptr, value); }

    // An instance id of 0 stands for "no request". The value -5 marks region set indices that no
    // action has written, which keeps them apart from the -1 an action writes when it has no set.
    static void ClearRequest()
    {
        gcGame::s_pGame->SetNextMapRequest(cGUID(), cGUID(), 0);
        gcMap::s_nInitialRegionSetGroup = gcMap::s_nInitialRegionSetIndex = -5;
    }
    struct Request
    {
        cGUID map;
        cGUID screen;
        int group;
        int set;
        bool operator==(const Request&) const = default;
    };
    // Gives nothing while the instance id is 0. The id itself is left out of the result, so two
    // requests for the same map, screen and set compare equal even if their ids differ.
    static std::optional<Request> Recorded()
    {
        const gcGame* game = gcGame::s_pGame;
        if (game->GetNextMapInstanceId() == 0)
            return std::nullopt;
        EXPECT_EQ(game->GetNextMapInstanceId() & 1u, 1u) << "a fresh odd instance id";
        return Request{game->GetNextMap(), game->GetNextLoadingScreen(), gcMap::s_nInitialRegionSetGroup,
                       gcMap::s_nInitialRegionSetIndex};
    }

    // Maps get a pool of their own, apart from m_pool, which holds the operand values and the
    // table.
    cDynamicMemPool m_mapPool{"load map", 4 * 1024 * 1024, 0};
};

TEST_F(LoadActionsTest, LoadMapRecordsTheRequestAndEndsTheMapByOperation)
{
    // The result and the effect are checked apart: an unknown operation answers 1.0 yet records
    // nothing and ends nothing, while a client or a restart without a map answers 0.0.
    struct Case
    {
        const char* name;
        int op;
        bool client;
        bool running;
        float result;
        std::optional<Request> request;
        bool exiting;
    };
    // What the operands set in the loop come to once fractions are cut off: map index 2.7 gives 2,
    // screen 1.0 gives 1, group 3.0 gives 3 and set 4.9 gives 4.
    const Request toList2{kMaps[2], kScreens[1], 3, 4};
    const Case cases[] = {
        {"change map", 0, false, true, 1.0f, toList2, true},
        {"set next map", 1, false, true, 1.0f, toList2, false},
        {"restart", 2, false, true, 1.0f, Request{kMapGuid, kScreens[1], 3, 4}, true},
        {"restart without a map", 2, false, false, 0.0f, std::nullopt, false},
        {"end map", 3, false, true, 1.0f, std::nullopt, true},
        {"start map", 4, false, true, 1.0f, Request{kStartMap, kScreens[1], -5, -5}, true},
        {"unknown", 9, false, true, 1.0f, std::nullopt, false},
        {"change map on a client", 0, true, true, 0.0f, std::nullopt, false},
        {"end map on a client", 3, true, true, 0.0f, std::nullopt, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The request lives in the game, not in the action, so one case's request would still be
        // there for the next.
        ClearRequest();
        gcMap* map = c.running ? StartMap() : nullptr;
        // Set after StartMap, so that the map loads without network flags and only the action runs
        // as a client.
        gcNetGame::s_nFlags = c.client ? gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient : 0;
        gcDoLoadMap action;
        action.SetOperation(c.op);
        action.SetMapFromList(true);
        action.GetMapIndex().SetValue(Num(2.7f));
        action.SetLoadingScreenFromList(true);
        action.GetLoadingScreenIndex().SetValue(Num(1.0f));
        action.GetRegionSetGroup().SetValue(Num(3.0f));
        action.GetRegionSet().SetValue(Num(4.9f));
        EXPECT_EQ(action.Evaluate(), c.result);
        std::optional<Request> expected = c.request;
        if (expected && c.op == 4)
            expected->group = expected->set = -5; // start map passes no region set
        EXPECT_EQ(Recorded(), expected);
        if (map)
        {
            EXPECT_EQ(map->IsExiting(), c.exiting);
            delete map;
            // The case without a map relies on this: it starts none and would otherwise find the
            // deleted one.
            gcMap::s_pMap = nullptr;
        }
        gcNetGame::s_nFlags = 0;
    }
}

TEST_F(LoadActionsTest, LoadMapRefusesIndicesOutsideItsListsAndKeepsAnEarlierRequest)
{
    gcMap* map = StartMap();
    gcDoLoadMap setNext;
    setNext.SetOperation(gcDoLoadMap::kSetNextMap);
    setNext.SetMap(kMaps[1]);
    setNext.SetLoadingScreen(kScreens[0]);
    ASSERT_EQ(setNext.Evaluate(), 1.0f);
    const auto first = Recorded();
    ASSERT_TRUE(first);
    // Getting -1 rather than the -5 of ClearRequest shows that the action did write both indices.
    EXPECT_EQ(*first, (Request{kMaps[1], kScreens[0], -1, -1})) << "empty region operands give -1";
    EXPECT_FALSE(map->IsExiting());

    // An index equal to the list's length: refused, the running map goes on.
    gcDoLoadMap outside;
    outside.SetMapFromList(true);
    outside.GetMapIndex().SetValue(Num(3.0f));
    EXPECT_EQ(outside.Evaluate(), 0.0f);
    outside.GetMapIndex().SetValue(Num(-1.0f));
    EXPECT_EQ(outside.Evaluate(), 0.0f);
    // Map index 0 is valid, so the refusal below can only come from screen index 2 in a list of
    // two.
    outside.GetMapIndex().SetValue(Num(0.0f));
    outside.SetLoadingScreenFromList(true);
    outside.GetLoadingScreenIndex().SetValue(Num(2.0f));
    EXPECT_EQ(outside.Evaluate(), 0.0f);
    EXPECT_EQ(Recorded(), first);
    EXPECT_FALSE(map->IsExiting());

    // End map: op 1's request stands.
    gcDoLoadMap end;
    end.SetOperation(gcDoLoadMap::kEndMap);
    EXPECT_EQ(end.Evaluate(), 1.0f);
    EXPECT_EQ(Recorded(), first);
    EXPECT_TRUE(map->IsExiting());
}

TEST_F(LoadActionsTest, LoadMapKeepsTheLoadedSetAndRestartsWithTheRecordedScreen)
{
    gcDoLoadMap keep;
    keep.SetOperation(gcDoLoadMap::kSetNextMap);
    keep.SetKeepLoadedRegionSet(true);
    EXPECT_EQ(keep.Evaluate(), 0.0f) << "no running map";
    EXPECT_EQ(Recorded(), std::nullopt);

    StartMap(true);
    EXPECT_EQ(keep.Evaluate(), 1.0f);
    EXPECT_EQ(gcMap::s_nInitialRegionSetGroup, 0);
    EXPECT_EQ(gcMap::s_nInitialRegionSetIndex, 0) << "the slots hold the set in the other order";
    // C takes A's place in slot 1. The slots now hold B and C, which match neither set 0 (A and B)
    // nor set 1 (C alone).
    gcMap::s_pMap->LoadRegion(kRegionC, 1, true);
    ClearRequest();
    EXPECT_EQ(keep.Evaluate(), 1.0f);
    EXPECT_EQ(gcMap::s_nInitialRegionSetGroup, -1) << "B and C make no set";
    EXPECT_EQ(gcMap::s_nInitialRegionSetIndex, -1);

    // Restart, screen from an empty list index: the screen recorded last.
    gcGame::s_pGame->SetNextMapRequest(kMaps[0], kOwnScreen, 3);
    gcDoLoadMap restart;
    restart.SetOperation(gcDoLoadMap::kRestartMap);
    restart.SetLoadingScreenFromList(true);
    EXPECT_EQ(restart.Evaluate(), 1.0f);
    EXPECT_EQ(Recorded(), (Request{kMapGuid, kOwnScreen, -1, -1}));
    // The id 3 was recorded by hand above; a different one proves that the restart made a new
    // request instead of editing the old.
    EXPECT_NE(gcGame::s_pGame->GetNextMapInstanceId(), 3u);
}

TEST_F(LoadActionsTest, LoadRegionSetByIndexOrIdNeedsARunningMap)
{
    gcDoLoadRegionSet byIndex;
    byIndex.SetByIndex(true);
    EXPECT_EQ(byIndex.Evaluate(), 0.0f) << "no running map: nothing asked, nothing sent";

    gcMap* map = StartMap();
    // Both start at -1 so that the zeros expected below must have been written by GetIndices.
    int group = -1;
    int set = -1;
    byIndex.GetIndices(&group, &set);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(set, 0) << "empty operands count 0";
    EXPECT_EQ(byIndex.Evaluate(), 1.0f);
    EXPECT_GT(map->GetNumQueuedRegions(), 0);

    gcDoLoadRegionSet byId;
    byId.SetRegionSetId(8);
    byId.GetIndices(&group, &set);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(set, 1);
    byId.SetRegionSetId(99);
    // The variables still hold 0 and 1 from id 8, so this also shows that a failed lookup
    // overwrites both outputs.
    byId.GetIndices(&group, &set);
    EXPECT_EQ(group, -1);
    EXPECT_EQ(set, -1);
    EXPECT_EQ(byId.Evaluate(), 0.0f) << "an unknown id";

    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    // Back to an id that exists, which leaves the client flags as the only reason for the refusal.
    byId.SetRegionSetId(8);
    EXPECT_EQ(byId.Evaluate(), 0.0f) << "a client";
}

// A table of one GUID column (rows: A, zero) and one number column.
class ObjectLoadActionTest : public LoadActionsTest
{
protected:
    void SetUp() override
    {
        LoadActionsTest::SetUp();
        m_map = cPoolNew<gcMap>(&m_mapPool);
        m_mapPool.SetFactory(m_map);
        m_map->CreateGroups(false, true, false);
        m_map->SetMapFlags(0);
        gcMap::s_pMap = m_map;
        // Registered so that a handle to it resolves: the "not a table" case needs a live object
        // of the wrong type, not an empty handle.
        ASSERT_TRUE(cManager::Add(&m_entity));
    }
    // Objects leave the manager before they are destroyed. The table exists only if the test
    // called Table.
    void TearDown() override
    {
        if (m_table)
        {
            cManager::Remove(m_table);
            delete m_table;
        }
        cManager::Remove(&m_entity);
        m_map->DeleteGroups();
        LoadActionsTest::TearDown();
    }

    // Call it at most once per test: m_table keeps just the latest table, and TearDown frees only
    // that one.
    gcTableTemplate* Table()
    {
        m_table = cPoolNew<gcTableTemplate>(&m_pool);
        auto* guids = cPoolNew<gcTableColumnGUID>(&m_pool);
        guids->SetSize(2);
        guids->GetCells()[0] = kRegionA;
        auto* numbers = cPoolNew<gcTableColumnFloat>(&m_pool);
        numbers->SetSize(2);
        m_table->GetColumns().SetSize(2);
        m_table->GetColumns().Set(0, guids);
        m_table->GetColumns().Set(1, numbers);
        m_table->GetRowList().SetSize(2, 0);
        // SetSize filled both entries with 0; now the list reads 0, 1, one entry for each row.
        m_table->GetRowList()[1] = 1;
        EXPECT_TRUE(cManager::Add(m_table));
        return m_table;
    }
    // Queues the cell with the group; the queue's length after.
    int Queue(const cHandle& table, float row, float column, float group)
    {
        // Evaluate answers 1.0 even when the object is turned away, so callers must judge by the
        // returned queue length.
        gcDoObjectLoad action;
        action.GetTableHandle() = table;
        action.GetRow().SetValue(Num(row));
        action.GetColumn().SetValue(Num(column));
        action.GetGroup().SetValue(Num(group));
        EXPECT_EQ(action.Evaluate(), 1.0f);
        return gcMap::s_nObjectsToLoad;
    }
    void Run(int op)
    {
        gcDoObjectLoad action;
        action.SetOperation(op);
        action.GetGroup().SetValue(Num(1.0f));
        EXPECT_EQ(action.Evaluate(), 1.0f);
    }

    gcMap* m_map = nullptr;
    gcTableTemplate* m_table = nullptr;
    gcEntity m_entity;
};

TEST_F(ObjectLoadActionTest, QueueChecksTheTableRowColumnGuidAndGroup)
{
    gcTableTemplate* table = Table();
    struct Case
    {
        const char* name;
        cHandle table;
        float row, column, group;
        int queued;
    };
    // Each refused case spoils one operand and keeps the others valid. The last case is accepted
    // because 0.9, 0.5 and 1.7 are cut to row 0, column 0 and group 1.
    const Case cases[] = {
        {"no table", cHandle(), 0, 0, 0, 0},
        {"not a table", cHandle(&m_entity), 0, 0, 0, 0},
        {"row below", table, -1, 0, 0, 0},
        {"row past", table, 2, 0, 0, 0},
        {"column past", table, 0, 2, 0, 0},
        {"number column", table, 0, 1, 0, 0},
        {"zero GUID", table, 1, 0, 0, 0},
        {"group 2", table, 0, 0, 2, 0},
        {"group -1", table, 0, 0, -1, 0},
        {"group 1", table, 0.9f, 0.5f, 1.7f, 1},
    };
    for (const Case& c : cases)
    {
        // Reset for every case, so an accepted object counts exactly 1.
        gcMap::s_nObjectsToLoad = 0;
        EXPECT_EQ(Queue(c.table, c.row, c.column, c.group), c.queued) << c.name;
    }
    gcMap::s_pMap = nullptr;
    gcMap::s_nObjectsToLoad = 0;
    EXPECT_EQ(Queue(table, 0, 0, 0), 0) << "no running map";
    gcMap::s_pMap = m_map;

    // The count is still 0 here, so these calls fill the queue exactly. The same cell is queued
    // each time, and repeats are not merged.
    for (int i = 0; i < gcMap::kMaxObjectLoads; ++i)
        Queue(table, 0, 0, 0);
    EXPECT_EQ(Queue(table, 0, 0, 0), gcMap::kMaxObjectLoads) << "the 101st object is dropped";
}

TEST_F(ObjectLoadActionTest, BatchesOpenCloseAndScheduleTheDeletion)
{
    Run(gcDoObjectLoad::kBeginBatch);
    EXPECT_TRUE(m_map->GetFlag(gcMap::kFlagObjectBatch));
    Run(gcDoObjectLoad::kEndBatch);
    EXPECT_FALSE(m_map->GetFlag(gcMap::kFlagObjectBatch)) << "nothing queued: closed at once";

    Run(gcDoObjectLoad::kBeginBatch);
    Queue(Table(), 0, 0, 0);
    Run(gcDoObjectLoad::kEndBatch);
    EXPECT_TRUE(m_map->GetFlag(gcMap::kFlagObjectBatch)) << "objects queued: stays open";

    // An operation the action does not know still answers 1.0, which Run checks.
    Run(7);
    Run(gcDoObjectLoad::kDeleteGroup);
    EXPECT_TRUE(m_map->GetFlag(gcMap::kFlagObjectDeleting)) << "scheduled for after the frame";
    // The 1 is the group operand that Run sets for every operation.
    EXPECT_EQ(gcMap::s_nObjectDeleteGroup, 1);
}
} // namespace
