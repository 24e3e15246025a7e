// Switching triggers by mask reaches the running map's triggers and those of
// the regions loaded in both region slots, in that order.
#include "core/cGroup.h"
#include "core/cManager.h"
#include "engine/world/eWorld.h"
#include "game/entity/gcEntity.h"
#include "game/action/gcDoTriggerActivate.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/net/gcNetGame.h"
#include "tests/game/runtime/EventProbe.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tests/support/TestStored.h"
#include "tools/objectfile/MapFiles.h"
#include "tools/objectfile/RegionFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace gcTriggerActivateRegionsTestNs
{
namespace
{
constexpr cGUID kMapGuid(0x3A9, 0x21);
constexpr cGUID kRegionA(0x3A9, 0x22);
constexpr cGUID kRegionB(0x3A9, 0x23);

// Each test starts with a loaded map in gcMap::s_pMap, kRegionA in slot 0 and kRegionB in slot 1.
// The tests add triggers to the map or to a region, evaluate the action, then read either IsActive
// or the EventProbe log.
class TriggerActivateRegionsTest : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        gcNetGame::s_nFlags = 0;
        m_config->m_nRegionBudget = 0x40000;
        m_config->m_nMapStateSize = 0x100;
        // The region and map files have to be on m_disc before Load and LoadRegion below ask for
        // them.
        for (const cGUID& guid : {kRegionA, kRegionB})
            m_disc.Write(StoredWriter::PathOf(gcRegion::Type(), guid), RegionFiles::RegionFile(guid, RegionFiles::Region()));
        m_disc.Write(StoredWriter::PathOf(gcMap::Type(), kMapGuid),
                     MapFiles::MapFile(kMapGuid, gcConfig::kRegionPreset1));
        // The preset passed here is the same one the map file was written with.
        gcMap* map = cPoolNew<gcMap>(&m_mapPool, nullptr, gcConfig::kRegionPreset1);
        map->SetGUID(kMapGuid);
        // A failed assertion here ends SetUp, and the test body is skipped, but TearDown still
        // runs, so it has to cope with a half-built fixture.
        ASSERT_TRUE(map->Load(false));
        ASSERT_NE(map->LoadRegion(kRegionA, 0, true), nullptr);
        ASSERT_NE(map->LoadRegion(kRegionB, 1, true), nullptr);
        gcMap::s_pMap = map;
    }
    void TearDown() override
    {
        // Emptied before the delete, so the active list doesn't count an entity that is gone.
        gcEntity::s_nActiveEntities = 0;
        // Still null in a test that never called StandEntityAtOrigin, where the delete does
        // nothing.
        delete m_entity;
        // Taking the log also empties it, so leftover events don't reach the next test.
        EventProbe::Take();
        gcNetGame::s_nFlags = 0;
        GamePhaseFixture::TearDown();
    }

    // The factory is the map or a region, and the pool passed with it is the matching one. The
    // result is null when the factory has no trigger group or creation fails, so callers assert on
    // it. The id becomes part of the GUID, so each trigger in a test gets a different one.
    static gcTrigger* AddTrigger(cFactory* factory, cMemPool* pool, uint32_t mask, uint32_t id)
    {
        cGroup* group = factory->FindGroup(gcTrigger::Type());
        if (!group)
            return nullptr;
        auto* trigger =
            static_cast<gcTrigger*>(group->CreateObject(gcTrigger::Type(), cGUID(0x7A, id), pool, false, false));
        if (trigger)
            trigger->SetGroupMask(mask);
        return trigger;
    }

    // A sphere of radius 2 at the origin of the test world, whose entry and
    // exit events log its name.
    gcTrigger* ProbedTrigger(cFactory* factory, cMemPool* pool, uint32_t mask, uint32_t id, const char* name)
    {
        gcTrigger* trigger = AddTrigger(factory, pool, mask, id);
        if (!trigger)
            return nullptr;
        trigger->SetName(name);
        trigger->SetKind(gcTrigger::kKindEntities);
        eVolume& volume = trigger->GetVolume();
        volume.m_nShape = eVolume::kSphere;
        volume.m_fRadius = 2.0f;
        volume.m_pWorld = &m_world;
        volume.SetLocalToWorld(mOCS::Identity());
        EventProbe::Attach(trigger->GetEvent(gcTrigger::kEnter), std::string("on ") + name);
        EventProbe::Attach(trigger->GetEvent(gcTrigger::kExit), std::string("off ") + name);
        return trigger;
    }

    // An active entity that queries triggers, standing at the origin: every
    // probed trigger tells it when it is switched.
    void StandEntityAtOrigin()
    {
        m_entity = new (&m_entityPool) gcEntity(nullptr);
        m_entity->SetName("ent");
        m_entity->SetGUID(cGUID(0x3A9, 0x30));
        ASSERT_TRUE(cManager::Add(m_entity));
        m_entity->AddToWorld(&m_world);
        m_entity->SetEntityFlags(gcEntity::kFlagQueriesTriggers);
        m_entity->SetPosition(mVec3(0.0f, 0.0f, 0.0f));
        // Appended by hand to the active list; TearDown resets the count.
        gcEntity::s_pActiveEntities[gcEntity::s_nActiveEntities++] = m_entity;
    }

    cDynamicMemPool m_mapPool{"trigger map", 4 * 1024 * 1024, 0};
    // The entity lives in this pool, so TearDown deletes it before the pool is destroyed with the
    // fixture.
    cDynamicMemPool m_entityPool{"trigger entity", 1024 * 1024, 0};
    eWorld m_world;
    gcEntity* m_entity = nullptr;
};

TEST_F(TriggerActivateRegionsTest, MaskedTriggersOfTheMapAndBothRegionSlotsSwitch)
{
    gcMap* map = gcMap::s_pMap;
    // One shared bit is enough to match mask 0x2: 0x2, 0x3 and 0x6 all contain it, while 0x1 & 0x2
    // is 0. The unmatched trigger shares slot 1 with a matching one, so the mask alone decides
    // between them.
    gcTrigger* inMap = AddTrigger(map, &m_mapPool, 0x2, 1);
    gcTrigger* inSlot0 = AddTrigger(map->GetLoadedRegion(0), map->GetRegionPool(0), 0x3, 2);
    gcTrigger* inSlot1 = AddTrigger(map->GetLoadedRegion(1), map->GetRegionPool(1), 0x6, 3);
    gcTrigger* unmatched = AddTrigger(map->GetLoadedRegion(1), map->GetRegionPool(1), 0x1, 4);
    ASSERT_TRUE(inMap && inSlot0 && inSlot1 && unmatched);
    gcDoTriggerActivate action;
    action.SetSelectionMode(gcDoTriggerActivate::kSelectByMask);
    action.SetMask(0x2);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_TRUE(inMap->IsActive());
    EXPECT_TRUE(inSlot0->IsActive());
    EXPECT_TRUE(inSlot1->IsActive());
    EXPECT_FALSE(unmatched->IsActive());
    // An empty slot is passed over.
    map->DeleteRegion(1);
    // From here only inMap and inSlot0 are read, because inSlot1 and unmatched belonged to the
    // region just deleted.
    action.SetActivate(false);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_FALSE(inMap->IsActive());
    EXPECT_FALSE(inSlot0->IsActive());
}
TEST_F(TriggerActivateRegionsTest, TheMapIsWalkedBeforeRegionSlotZeroBeforeSlotOne)
{
    gcMap* map = gcMap::s_pMap;
    // Made last to first, so the order of making them tells nothing.
    gcTrigger* inSlot1 = ProbedTrigger(map->GetLoadedRegion(1), map->GetRegionPool(1), 0x1, 5, "slot1");
    gcTrigger* inSlot0 = ProbedTrigger(map->GetLoadedRegion(0), map->GetRegionPool(0), 0x1, 6, "slot0");
    gcTrigger* inMap = ProbedTrigger(map, &m_mapPool, 0x1, 7, "map");
    ASSERT_TRUE(inMap && inSlot0 && inSlot1);
    // The entity arrives after the triggers are set up but before any is switched on, at distance
    // 0 from the centre of each sphere.
    StandEntityAtOrigin();
    gcDoTriggerActivate action;
    action.SetSelectionMode(gcDoTriggerActivate::kSelectByMask);
    action.SetMask(0x1);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    // Each entry starts with the label given to Attach, such as "on map", followed by the entity's
    // name and the trigger's name. The order of entries is the order in which the triggers were
    // switched.
    EXPECT_EQ(EventProbe::Take(), "on map ent map 0.00 0.00 | on slot0 ent slot0 0.00 0.00 | "
                                  "on slot1 ent slot1 0.00 0.00");
    // The entity hasn't moved, so the exit events come from the switching off alone, in the same
    // order as the entries.
    action.SetActivate(false);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_EQ(EventProbe::Take(), "off map ent map 0.00 0.00 | off slot0 ent slot0 0.00 0.00 | "
                                  "off slot1 ent slot1 0.00 0.00");
}
} // namespace

} // namespace gcTriggerActivateRegionsTestNs
