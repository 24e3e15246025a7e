// Environments read from their files, and environment maps: the ring of
// placed maps and the room each one joins.
#include "engine/material/eEnvironment.h"
#include "engine/material/eEnvironmentMap.h"

#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/material/EnvironmentFiles.h"
#include "tests/engine/world/LevelFixture.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <vector>

namespace eEnvironmentTestNs
{
// Each test writes a block in memory with ObjectFileWriter and reads it back through Read. The
// marker 0xFEEDF00D written after a block shows where reading stopped, so a field read too many or
// too few makes the next value wrong.
class EnvironmentFile : public ObjectFileFixture
{
protected:
    cDynamicMemPool m_pool{"environments", 64 * 1024, 0};
};

TEST_F(EnvironmentFile, VersionsAndTheirFields)
{
    // Both versions lie outside the accepted range. Read must return false and still leave the
    // file just past the block, or whatever is stored next could not be read.
    for (uint32_t version : {0u, 9u})
    {
        ObjectFileWriter w;
        WriteEnvironmentBlock(w, version);
        w.U32(0xFEEDF00Du);
        auto file = Open(w);
        eEnvironment env;
        EXPECT_FALSE(env.Read(*file, &m_pool)) << version;
        EXPECT_EQ(ReadMarker(*file), 0xFEEDF00Du);
    }

    {
        // Version 6 stores the sun type as one byte, here the writer's default 1, which must come
        // out as 2. It also ends in a reference that the environment has to skip.
        ObjectFileWriter w;
        WriteEnvironmentBlock(w, 6);
        w.U32(0xFEEDF00Du);
        auto file = Open(w);
        eEnvironment env;
        ASSERT_TRUE(env.Read(*file, &m_pool));
        EXPECT_EQ(ReadMarker(*file), 0xFEEDF00Du) << "the reference after the fog was passed over";
        EXPECT_EQ(env.m_eSunType, 2);
        EXPECT_TRUE(env.m_bFogEnabled);
        EXPECT_EQ(env.m_fFogFar, 50.0f);
        EXPECT_EQ(env.m_fogColor.m_color, 0x80445566u);
        EXPECT_EQ(env.m_ambient[2].m_color, 0xFF708090u);

        // The copy is checked on values that came from the file: a sun colour left unset would be
        // 0x0FFFF0D0, as the version 1 case below shows, not 0x00112233.
        eEnvironment copy;
        copy.AssignCopy(&env);
        EXPECT_EQ(copy.m_eSunType, 2);
        EXPECT_EQ(copy.m_fFogNear, 5.0f);
        EXPECT_EQ(copy.m_sunColor.m_color, 0x00112233u);
    }

    {
        // Version 1 has no sun intensity, sun colour, third ambient colour or fog, so the values
        // expected for these are the ones an environment holds when its file gives none. The sun
        // byte 0 must read as kSunNone.
        ObjectFileWriter w;
        WriteEnvironmentBlock(w, 1, 0);
        auto file = Open(w);
        eEnvironment env;
        ASSERT_TRUE(env.Read(*file, &m_pool));
        EXPECT_EQ(env.m_eSunType, eEnvironment::kSunNone);
        EXPECT_EQ(env.m_fSunHeading, 10.0f);
        EXPECT_EQ(env.m_fSunIntensity, 1.0f);
        EXPECT_EQ(env.m_sunColor.m_color, 0x0FFFF0D0u);
        EXPECT_EQ(env.m_ambient[0].m_color, 0xFF102030u);
        EXPECT_EQ(env.m_ambient[2].m_color, 0xFF000000u);
        EXPECT_FALSE(env.m_bFogEnabled);
    }

    {
        // From version 7 the sun type is a 32-bit value and is kept as stored, so 3 stays 3, with
        // none of the shift that turns the old byte 1 into 2.
        ObjectFileWriter w;
        WriteEnvironmentBlock(w, 8);
        auto file = Open(w);
        eEnvironment env;
        ASSERT_TRUE(env.Read(*file, &m_pool));
        EXPECT_EQ(env.m_eSunType, 3);
    }
}

TEST_F(EnvironmentFile, MapVersions)
{
    // 0 and 7 sit just outside the accepted range, 1 and 6 on its ends.
    for (uint32_t version : {0u, 1u, 6u, 7u})
    {
        ObjectFileWriter w;
        WriteEnvironmentMapBlock(w, version);
        w.U32(0xFEEDF00Du);
        auto file = Open(w);
        eEnvironmentMap map;
        const bool ok = version >= 1 && version <= 6;
        EXPECT_EQ(map.Read(*file, &m_pool), ok) << version;
        EXPECT_EQ(ReadMarker(*file), 0xFEEDF00Du);
        if (ok)
        {
            EXPECT_EQ(map.GetPosition().z, 3.0f);
        }
        // Reading alone never places a map, whether it succeeds or fails; SetWorld does that.
        EXPECT_FALSE(map.IsPlaced());
    }
}

// Maps placed in a level of two rooms side by side.
class EnvironmentMaps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rooms cover x from 0 to 10 and from 20 to 30, so x = 5 is in the left one, x = 25 in
        // the right one and x = 100 in neither.
        m_left = m_level.MakeRoom({0, 0, 0}, {10, 10, 10});
        m_right = m_level.MakeRoom({20, 0, 0}, {30, 10, 10});
        m_level.MakeRoomSet({m_left, m_right})->AddToWorld(&m_level.world);
        m_level.world.CleanGeomStateChangedList();
    }

    eEnvironmentMap* Map(const mVec3& at)
    {
        // Counting m_n up gives each map its own GUID. The position is set directly on the field,
        // before the test calls SetWorld, so the map looks for its room from there. The tests
        // delete the maps themselves.
        auto* map = static_cast<eEnvironmentMap*>(m_level.map->CreateObject(eEnvironmentMap::Type(), cGUID(0xE4, ++m_n), false, 0, false));
        map->m_position = at;
        return map;
    }

    // The ring from its head, checked to link both ways.
    static std::vector<eEnvironmentMap*> Ring()
    {
        std::vector<eEnvironmentMap*> maps;
        eEnvironmentMap* map = eEnvironmentMap::s_pFirstEnvMap;
        // The limit of 16 ends the walk if a broken link never leads back to the head; a test with
        // more maps than that would see a shortened list. With no head the result is empty.
        for (int i = 0; map && i < 16; ++i)
        {
            maps.push_back(map);
            EXPECT_EQ(map->GetNext()->GetPrev(), map);
            map = map->GetNext();
            if (map == eEnvironmentMap::s_pFirstEnvMap)
                break;
        }
        return maps;
    }

    LevelFixture m_level;
    eRoom* m_left = nullptr;
    eRoom* m_right = nullptr;
    uint32_t m_n = 0;
};

TEST_F(EnvironmentMaps, OneMapPerRoomAndTheWaitingMapTakesItWhenFree)
{
    // Both points are in the left room, so the order of the SetWorld calls decides which map gets
    // it.
    eEnvironmentMap* first = Map({5, 5, 5});
    eEnvironmentMap* second = Map({6, 5, 5});
    first->SetWorld(&m_level.world);
    second->SetWorld(&m_level.world);
    EXPECT_EQ(Ring(), (std::vector<eEnvironmentMap*>{first, second}));
    EXPECT_EQ(first->GetRoom().Get(), m_left);
    EXPECT_EQ(second->GetRoom().Get(), nullptr) << "the room is taken";
    EXPECT_EQ(m_left->m_environmentMap.Get(), first);

    // Moving within the room keeps everything.
    first->SetPosition({4, 4, 4});
    EXPECT_EQ(first->GetRoom().Get(), m_left);
    EXPECT_EQ(second->GetRoom().Get(), nullptr);

    // Moving out: the waiting map takes the room at once.
    first->SetPosition({25, 5, 5});
    EXPECT_EQ(first->GetRoom().Get(), m_right);
    EXPECT_EQ(second->GetRoom().Get(), m_left);
    EXPECT_EQ(m_left->m_environmentMap.Get(), second);

    // Outside every room: no room, retried without effect.
    first->SetPosition({100, 5, 5});
    EXPECT_EQ(first->GetRoom().Get(), nullptr);
    // The room's own handle must be cleared along with the map's, or the room would still count as
    // taken.
    EXPECT_EQ(m_right->m_environmentMap.Get(), nullptr);
    eEnvironmentMap::UpdateAll();
    EXPECT_EQ(first->GetRoom().Get(), nullptr);

    // Destroyed: the ring closes, and the next pass lets another map in.
    eEnvironmentMap* third = Map({7, 5, 5});
    // The left room belongs to the second map by now, so the third joins the ring but has to wait.
    third->SetWorld(&m_level.world);
    EXPECT_EQ(Ring(), (std::vector<eEnvironmentMap*>{first, second, third}));
    // Unlike moving out, deleting a map does not hand its room on at once: the third map stays
    // without one until UpdateAll runs.
    delete second;
    EXPECT_EQ(Ring(), (std::vector<eEnvironmentMap*>{first, third}));
    EXPECT_EQ(third->GetRoom().Get(), nullptr);
    eEnvironmentMap::UpdateAll();
    EXPECT_EQ(third->GetRoom().Get(), m_left);
    // The first map is the head of the ring, so its deletion must move the head on, and deleting
    // the last map must leave it null. The head is static and would otherwise dangle into the next
    // test.
    delete first;
    delete third;
    EXPECT_EQ(eEnvironmentMap::s_pFirstEnvMap, nullptr);
}

TEST_F(EnvironmentMaps, PlacingTwiceLinksOnceAndACopyIsUnplaced)
{
    eEnvironmentMap* a = Map({5, 5, 5});
    eEnvironmentMap* b = Map({25, 5, 5});
    a->SetWorld(&m_level.world);
    b->SetWorld(&m_level.world);
    // Placing a map again in the same world must neither link it twice nor cost it its room.
    a->SetWorld(&m_level.world);
    b->SetWorld(&m_level.world);
    EXPECT_EQ(Ring(), (std::vector<eEnvironmentMap*>{a, b}));
    EXPECT_EQ(a->GetRoom().Get(), m_left);

    eEnvironmentMap* copy = Map({0, 0, 0});
    const cGUID guid = copy->GetGUID();
    // The copy is placed first so that AssignCopy has something to undo: it takes over the
    // position of b but keeps its own GUID, and it leaves the ring and the world.
    copy->SetWorld(&m_level.world);
    copy->AssignCopy(b);
    EXPECT_EQ(copy->GetGUID(), guid);
    EXPECT_EQ(copy->GetPosition().x, 25.0f);
    EXPECT_FALSE(copy->IsPlaced());
    EXPECT_EQ(copy->GetWorld(), nullptr);
    EXPECT_EQ(Ring(), (std::vector<eEnvironmentMap*>{a, b}));
    delete copy;
    delete b;
    delete a;
}
} // namespace eEnvironmentTestNs
