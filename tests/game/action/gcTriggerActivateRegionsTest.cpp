// Switching triggers by mask reaches the running map's triggers and those of
// the regions loaded in both region slots.
#include "core/cGroup.h"
#include "game/action/gcDoTriggerActivate.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "network/gcNetGame.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tests/support/TestStored.h"
#include "tools/objectfile/MapFiles.h"
#include "tools/objectfile/RegionFiles.h"

#include <gtest/gtest.h>

namespace
{
constexpr cGUID kMapGuid(0x3A9, 0x21);
constexpr cGUID kRegionA(0x3A9, 0x22);
constexpr cGUID kRegionB(0x3A9, 0x23);

class TriggerActivateRegionsTest : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        gcNetGame::s_nFlags = 0;
        m_config->m_nRegionBudget = 0x40000;
        m_config->m_nMapStateSize = 0x100;
        for (const cGUID& guid : {kRegionA, kRegionB})
            m_disc.Write(StoredWriter::PathOf(gcRegion::Type(), guid), RegionFiles::RegionFile(guid, RegionFiles::Region()));
        m_disc.Write(StoredWriter::PathOf(gcMap::Type(), kMapGuid),
                     MapFiles::MapFile(kMapGuid, gcConfig::kRegionPreset1));
        gcMap* map = cPoolNew<gcMap>(&m_mapPool, nullptr, gcConfig::kRegionPreset1);
        map->SetGUID(kMapGuid);
        ASSERT_TRUE(map->Load(false));
        ASSERT_NE(map->LoadRegion(kRegionA, 0, true), nullptr);
        ASSERT_NE(map->LoadRegion(kRegionB, 1, true), nullptr);
        gcMap::s_pMap = map;
    }
    void TearDown() override
    {
        gcNetGame::s_nFlags = 0;
        GamePhaseFixture::TearDown();
    }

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

    cDynamicMemPool m_mapPool{"trigger map", 4 * 1024 * 1024, 0};
};

TEST_F(TriggerActivateRegionsTest, MaskedTriggersOfTheMapAndBothRegionSlotsSwitch)
{
    gcMap* map = gcMap::s_pMap;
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
    action.SetActivate(false);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_FALSE(inMap->IsActive());
    EXPECT_FALSE(inSlot0->IsActive());
}
} // namespace
