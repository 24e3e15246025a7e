// Rooms: the stored forms by version and their checks, re-reading in a
// world, room geometry and physics, copies, fluids, environment maps and
// the room lists.
#include "engine/controller/eDynamicFluid.h"
#include "engine/controller/eFluidVolume.h"
#include "engine/material/eEnvironmentMap.h"
#include "engine/physics/eBroadphase.h"
#include "engine/world/eRoomData.h"
#include "engine/world/eRoomGeom.h"
#include "engine/world/eRoomListNode.h"
#include "engine/world/eVolume.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/world/LevelFixture.h"
#include "tests/engine/world/TestGeoms.h"

#include <gtest/gtest.h>

namespace
{
// Follows each block written by the helpers, to show that a read ends exactly where its block
// does.
constexpr uint32_t kRoomMarker = 0x600DF00D;

// Rooms are made through the level's map, and the level's world is there for the tests that put
// rooms into it.
class Rooms : public ObjectFileFixture
{
protected:
    // Takes the next free number for the GUID, so rooms made in the same test never share one.
    eRoom* NewRoom()
    {
        return static_cast<eRoom*>(
            level.map->CreateObject(eRoom::Type(), cGUID(0x7000, level.nextGuid++), false, 0, false));
    }
    // Reads the room block into a new room; the file must end at the marker.
    eRoom* ReadRoom(const LevelFiles::Room& spec, bool expected = true)
    {
        ObjectFileWriter w;
        LevelFiles::RoomBlock(w, spec);
        w.U32(kRoomMarker);
        auto file = Open(w);
        // The room is handed back even if the read fails, which lets a test check the state that a
        // refused block leaves behind.
        eRoom* room = NewRoom();
        EXPECT_EQ(room->Read(*file, &level.map.pool), expected) << "version " << spec.version;
        EXPECT_EQ(ReadMarker(*file), kRoomMarker) << "version " << spec.version;
        return room;
    }
    // The portals are registered objects, so the GUIDs can be resolved when a room is read. They
    // stand at x = 0, 1, 2 and so on.
    std::vector<cGUID> Portals(int n)
    {
        std::vector<cGUID> guids;
        for (int i = 0; i < n; ++i)
            guids.push_back(level.MakePortal(LevelFiles::PortalAtX(static_cast<float>(i), 0, 1, 0, 1))->GetGUID());
        return guids;
    }
    // A box from 0 to 10 on each axis, with bounds and hull in agreement. Portals, flags and the
    // rest are for the test to fill in to suit the version.
    LevelFiles::Room BoxRoom(uint32_t version)
    {
        LevelFiles::Room r;
        r.version = version;
        r.min = {0, 0, 0};
        r.max = {10, 10, 10};
        r.hull = LevelFiles::BoxBsp(r.min, r.max, true);
        return r;
    }

    LevelFixture level;
};

TEST_F(Rooms, OldPortalMasksBecomeSideBytesAndRowsOfFifteenColumns)
{
    LevelFiles::Room spec = BoxRoom(8);
    // Two more portals than a 16-bit mask has columns for, so that the columns without a bit are
    // tested as well.
    spec.portals = Portals(17);
    // The top bit of a mask is the side and the low 15 bits are the columns. 0xFFFF gives side 1
    // and columns 0 to 14 set; 0x0003 gives side 0 and only columns 0 and 1.
    for (int i = 0; i < 17; ++i)
        spec.masks.push_back(i % 2 == 0 ? 0xFFFF : 0x0003);
    eRoom* room = ReadRoom(spec);
    ASSERT_EQ(room->GetNumPortals(), 17);
    ASSERT_EQ(room->m_visibility.GetSize(), 17);
    ASSERT_EQ(room->m_sides.GetSize(), 17);
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ(room->m_sides[i], i % 2 == 0 ? 1 : 0) << i;
        ASSERT_EQ(room->m_visibility[i].GetSize(), 17);
        for (int j = 0; j < 17; ++j)
        {
            // Columns 15 and 16 have no bit in the mask and come out as 0, even in the rows whose
            // mask is 0xFFFF.
            const uint8_t expected = j >= 15 ? 0 : (i % 2 == 0 ? 1 : (j < 2 ? 1 : 0));
            EXPECT_EQ(room->m_visibility[i][j], expected) << i << "," << j;
        }
    }
}

TEST_F(Rooms, FlagsAndFormsByVersion)
{
    // Up to version 6 the flags come out as 1 whatever is stored, as with the 2 of version 3. From
    // version 7 on they are the stored value.
    struct Case
    {
        uint32_t version;
        uint32_t stored;
        uint32_t flags;
    } cases[] = {{1, 0, 1}, {3, 2, 1}, {6, 0, 1}, {7, 0, 0}, {7, 2, 2}, {8, 0, 0}, {9, 4, 4}, {10, 1, 1}};
    for (const Case& c : cases)
    {
        LevelFiles::Room spec = BoxRoom(c.version);
        spec.flags = c.stored;
        spec.portals = Portals(2);
        // The rows and sides say the same as the masks, so one set of checks serves each version,
        // whichever form it stores. Mask 0x0002 is row {0, 1} with side 0; 0x8001 is row {1, 0}
        // with side 1.
        spec.visibility = {{0, 1}, {1, 0}};
        spec.sides = {0, 1};
        spec.masks = {0x0002, 0x8001};
        if (c.version >= 8)
            spec.data = LevelFiles::RoomData{};
        spec.frame.position = {1, 2, 3};
        // Version 2 has fluids and version 3 does not; they are there again from version 4 on. The
        // count expected further down follows the same rule.
        if (c.version == 2 || c.version >= 4)
            spec.fluids = {{LevelFiles::BoxBsp({1, 1, 1}, {2, 2, 2}), 1.5f, 0.25f}};
        eRoom* room = ReadRoom(spec);
        EXPECT_EQ(room->m_nFlags, c.flags) << c.version;
        EXPECT_TRUE(room->ContainsPoint(mVec3(5, 5, 5))) << c.version;
        EXPECT_FALSE(room->ContainsPoint(mVec3(11, 5, 5))) << c.version;
        EXPECT_EQ(room->m_frame.position, mVec3(1, 2, 3)) << c.version;
        EXPECT_EQ(room->m_sides[1], 1) << c.version;
        EXPECT_EQ(room->m_visibility[0][1], 1) << c.version;
        EXPECT_EQ(room->m_visibility[0][0], 0) << c.version;
        EXPECT_NE(room->m_roomData.Get(), nullptr) << "made by Reset when not stored";
        EXPECT_NE(room->m_pHullGeom, nullptr);
        EXPECT_EQ(room->m_pHullGeom->m_pRoom, room);
        const int fluids = (c.version == 2 || c.version >= 4) ? 1 : 0;
        ASSERT_EQ(room->m_fluidVolumes.GetSize(), fluids) << c.version;
        if (fluids)
        {
            EXPECT_EQ(room->m_fluidVolumes[0]->m_fDensity, 1.5f);
            // The room's frame does not shift the fluid: moved by (1, 2, 3), its box would start
            // at x = 2 and miss this point.
            EXPECT_TRUE(room->IsPointInFluidVolume(mVec3(1.5f, 1.5f, 1.5f))) << c.version;
            EXPECT_FALSE(room->IsPointInFluidVolume(mVec3(5, 5, 5))) << c.version;
        }
    }
}

TEST_F(Rooms, CountsThatDoNotMatchThePortalsAreRejected)
{
    struct Case
    {
        const char* what;
        uint32_t version;
        // Breaks one thing in a spec that is otherwise consistent, so the failure can only come
        // from that.
        void (*spoil)(LevelFiles::Room&);
    } cases[] = {
        {"a visibility row missing", 10, [](LevelFiles::Room& r) { r.visibility.pop_back(); }},
        {"a short visibility row", 9, [](LevelFiles::Room& r) { r.visibility[1].pop_back(); }},
        {"a side byte too many", 10, [](LevelFiles::Room& r) { r.sides.push_back(0); }},
        {"a portal mask missing", 8, [](LevelFiles::Room& r) { r.masks.pop_back(); }},
        {"a hull whose child index is past its nodes", 10, [](LevelFiles::Room& r) { r.hull->nodes[0].front = 9; }},
        {"version 11", 10, [](LevelFiles::Room& r) { r.version = 11; }},
    };
    for (const Case& c : cases)
    {
        LevelFiles::Room spec = BoxRoom(c.version);
        spec.portals = Portals(2);
        spec.visibility = {{0, 1}, {1, 0}};
        spec.sides = {0, 1};
        spec.masks = {0x0002, 0x8001};
        c.spoil(spec);
        // The read must fail, and ReadRoom still checks that the file stands at the marker
        // afterwards.
        eRoom* room = ReadRoom(spec, false);
        // How many portals remain is left open, but the three lists must agree in length, because
        // the sides and visibility rows are indexed by portal. The room must also hold no point,
        // so a hull from the refused block may not stay in use.
        EXPECT_EQ(room->GetNumPortals(), room->m_sides.GetSize()) << c.what;
        EXPECT_EQ(room->GetNumPortals(), room->m_visibility.GetSize()) << c.what;
        EXPECT_FALSE(room->ContainsPoint(mVec3(5, 5, 5))) << c.what;
    }
}

TEST_F(Rooms, ReadingARoomInTheWorldPutsItBackWithItsPortalsConnected)
{
    ePortal* door = level.MakePortal(LevelFiles::PortalAtX(10, 0, 10, 0, 10));
    LevelFiles::Room spec = BoxRoom(10);
    spec.portals = {door->GetGUID()};
    spec.visibility = {{0}};
    // Side 1 puts the room behind the door, which is why it turns up as the door's back room once
    // the set is in the world.
    spec.sides = {1};
    eRoom* room = ReadRoom(spec);
    eRoomSet* set = level.MakeRoomSet({room});
    set->AddToWorld(&level.world);
    ASSERT_EQ(door->m_backRoom.Get(), room);
    ASSERT_EQ(room->GetWorld(), &level.world);

    // The room grows from 10 to 12 in x, so that x = 11 is outside the old hull and inside the new
    // one.
    spec.max = {12, 10, 10};
    spec.hull = LevelFiles::BoxBsp(spec.min, spec.max, true);
    ObjectFileWriter w;
    LevelFiles::RoomBlock(w, spec);
    // The room is read while it is in the world and in a set. It has to come back to both, and the
    // door, which the read leaves as the same object, has to name it again.
    ASSERT_TRUE(room->Read(*Open(w), &level.map.pool));
    EXPECT_EQ(room->GetWorld(), &level.world);
    EXPECT_EQ(room->GetRoomSet(), set);
    EXPECT_EQ(door->m_backRoom.Get(), room) << "reconnected";
    EXPECT_TRUE(room->ContainsPoint(mVec3(11, 5, 5))) << "the new hull";
    EXPECT_EQ(level.world.GetRoomFromPos(nullptr, mVec3(5, 5, 5), false), room);
}

TEST_F(Rooms, RoomGeometryIsFixedInItsRoomAndEntersPhysicsWithIt)
{
    // It is handed to neither the room nor the world, yet the room's geometry ends up in its
    // broadphase. It must outlive the room, which is deleted before the test ends.
    ePhysics physics;
    eCollisionGeomAABBTree& statics = physics.GetBroadphase()->GetStaticCollisionGeomTree();
    LevelFiles::Room spec = BoxRoom(10);
    spec.geometry = true;
    spec.frame.position = {4, 5, 6};
    eRoom* room = ReadRoom(spec);
    eGeom* geom = room->m_pRoomGeom;
    ASSERT_NE(geom, nullptr);
    EXPECT_TRUE(geom->IsA(eRoomGeom::Type()));
    EXPECT_TRUE(geom->GetGeomFlags() & eGeom::kFlagFixedInRoom);
    EXPECT_EQ(geom->GetUpdateLocalToWorld().position, mVec3(4, 5, 6));
    EXPECT_EQ(geom->GetGeomDrawState().m_pRoom, room);
    EXPECT_EQ(geom->GetOwner(), room);

    room->AddToWorld(&level.world, nullptr);
    EXPECT_EQ(geom->GetWorld(), &level.world);
    // The tree is searched by a temporary wrapper around the geom, so a match depends on the geom
    // it names and not on the wrapper itself.
    EXPECT_TRUE(statics.Contains(eCollisionGeomAABBObject(geom)));
    room->RemoveFromWorld(&level.world);
    EXPECT_FALSE(statics.Contains(eCollisionGeomAABBObject(geom)));
    EXPECT_EQ(geom->GetWorld(), nullptr) << "the geometry leaves the world with its room";
    // Geometry that has left must not stay queued in the world for an update.
    EXPECT_EQ(level.world.GetStateChangedList(), nullptr);
    room->AddToWorld(&level.world, nullptr);
    EXPECT_TRUE(statics.Contains(eCollisionGeomAABBObject(geom)));
    // The room is still in the world here, so its destructor has to take the geometry out;
    // otherwise the tree would keep a pointer to a freed geom.
    delete room;
    EXPECT_TRUE(statics.IsEmpty()) << "a room that goes takes its geometry out of physics";
}

TEST_F(Rooms, GeometryFromTheTemplateIsMadeResetAndPlaced)
{
    auto* geomTemplate = cPoolNew<TestGeomTemplate>(&level.map.pool, nullptr);
    // Registered so that the room's handle can find the template.
    ASSERT_TRUE(cManager::Add(geomTemplate));
    eRoom* room = level.MakeRoom({0, 0, 0}, {10, 10, 10});
    room->m_frame.position.Set(7, 0, 0);
    room->m_geomTemplate = geomTemplate;
    // The first Reset makes the geometry from the template, resets it once and places it by the
    // room's frame. The second finds geometry of the same template and only resets it again, which
    // takes the count from 1 to 2.
    room->Reset(&level.map.pool, true);
    auto* geom = static_cast<TestRoomGeom*>(room->m_pRoomGeom);
    ASSERT_NE(geom, nullptr);
    EXPECT_EQ(geom->GetTemplate(), geomTemplate);
    EXPECT_EQ(geom->resets, 1);
    EXPECT_EQ(geom->GetUpdateLocalToWorld().position, mVec3(7, 0, 0));
    EXPECT_EQ(geom->GetScale(), 1.0f);
    // Compared with the whole mask, so that if it has several bits all of them must be set.
    EXPECT_EQ(geom->GetGeomFlags() & eGeom::kFlagScaleAxes, eGeom::kFlagScaleAxes);
    room->Reset(&level.map.pool, true);
    EXPECT_EQ(room->m_pRoomGeom, geom) << "the same template keeps the geometry";
    EXPECT_EQ(geom->resets, 2);
    room->m_geomTemplate.Empty();
    room->Reset(&level.map.pool, true);
    EXPECT_EQ(room->m_pRoomGeom, nullptr) << "no template, no geometry";
    // Deleted last, when the room has let go of both the handle and the geometry made from it.
    delete geomTemplate;
}

TEST_F(Rooms, ACopySharesNothingItOwns)
{
    LevelFiles::Room spec = BoxRoom(10);
    spec.data = LevelFiles::RoomData{};
    spec.fluids = {{LevelFiles::BoxBsp({1, 1, 1}, {2, 2, 2}), 1.5f, 0.25f}};
    spec.geometry = true;
    eRoom* room = ReadRoom(spec);
    room->AddToWorld(&level.world, nullptr);
    TestGeom geom;
    geom.AddToWorld(&level.world);
    geom.Place(mVec3(5, 5, 5), 1.0f);
    int count = 0;
    // Files the geom in the room, so that the source has list entries which the copy must not take
    // over.
    room->BuildRoomGeomList(eWorld::GetNewCullId(), &geom, mSphere(mVec3(5, 5, 5), 3.0f), nullptr, count);
    geom.GetGeomDrawState().m_pRoom = room;
    ASSERT_FALSE(room->m_visibleGeomTree.IsEmpty());

    eRoom* copy = NewRoom();
    copy->AssignCopy(room);
    // The copy needs a hull of its own, with itself as owner: a shared one would be freed when the
    // copy is deleted below, and the source would be left without it.
    EXPECT_NE(copy->m_pHull, nullptr);
    EXPECT_NE(copy->m_pHull, room->m_pHull);
    EXPECT_EQ(copy->m_pHull->GetOwner(), copy);
    EXPECT_TRUE(copy->ContainsPoint(mVec3(5, 5, 5)));
    ASSERT_EQ(copy->m_fluidVolumes.GetSize(), 1);
    EXPECT_NE(copy->m_fluidVolumes[0], room->m_fluidVolumes[0]);
    EXPECT_NE(copy->m_fluidVolumes[0]->m_pHull, room->m_fluidVolumes[0]->m_pHull);
    EXPECT_NE(copy->m_roomData.Get(), room->m_roomData.Get());
    EXPECT_EQ(copy->m_pRoomGeom, nullptr) << "made by the copy's own Reset";
    EXPECT_EQ(copy->m_pHullGeom, nullptr);
    // List entries tie a geom to the room it was filed in, so a copy starts with none, and it is
    // in no world even though its source is.
    EXPECT_TRUE(copy->m_visibleGeomTree.IsEmpty());
    EXPECT_EQ(copy->GetGeomNodes(), nullptr);
    EXPECT_EQ(copy->GetWorld(), nullptr);
    // Whatever the two still shared would now be gone, and the checks on the source that follow
    // would fail.
    delete copy;
    EXPECT_TRUE(room->ContainsPoint(mVec3(5, 5, 5)));
    EXPECT_TRUE(room->IsPointInFluidVolume(mVec3(1.5f, 1.5f, 1.5f)));
    EXPECT_FALSE(room->m_visibleGeomTree.IsEmpty());
}

TEST_F(Rooms, PointsInDynamicFluidsFiledInTheRoom)
{
    eRoom* room = level.MakeRoom({0, 0, 0}, {10, 10, 10});
    room->AddToWorld(&level.world, nullptr);
    auto* fluid = cPoolNew<eDynamicFluid>(&level.map.pool, nullptr);
    fluid->m_pVolume = cPoolNew<eFluidVolume>(&level.map.pool, fluid);
    fluid->m_pVolume->m_pHull = cPoolNew<eBspTree>(&level.map.pool, fluid->m_pVolume);
    // The hull is in the fluid's own space, from -1 to 1. With the frame at (5, 5, 5) it covers 4
    // to 6 in the room, so 5.5 is inside it and 6.5 is not.
    FillBsp(*fluid->m_pVolume->m_pHull, LevelFiles::BoxBsp({-1, -1, -1}, {1, 1, 1}));
    mOCS frame = mOCS::Identity();
    frame.position.Set(5, 5, 5);
    fluid->SetLocalToWorld(frame);
    EXPECT_FALSE(room->IsPointInFluidVolume(mVec3(5.5f, 5, 5))) << "not filed yet";
    int count = 0;
    // The room finds dynamic fluids through its geom lists, so a fluid counts only after it has
    // been filed. The sphere is larger than the hull: 6.5 is within its reach, but the answer
    // still comes from the hull.
    room->BuildRoomGeomList(eWorld::GetNewCullId(), fluid, mSphere(mVec3(5, 5, 5), 2.0f), nullptr, count);
    EXPECT_TRUE(room->IsPointInFluidVolume(mVec3(5.5f, 5, 5)));
    EXPECT_FALSE(room->IsPointInFluidVolume(mVec3(6.5f, 5, 5)));
    // Taken out of the room before the delete, so that no list entry is left pointing at the freed
    // fluid.
    eRoom::ClearRoomGeomList(fluid);
    delete fluid;
}

TEST_F(Rooms, EnvironmentMapsAndRoomData)
{
    eRoom* room = level.MakeRoom({0, 0, 0}, {1, 1, 1});
    auto* a = static_cast<eEnvironmentMap*>(eEnvironmentMap::New(&level.map.pool, nullptr));
    auto* b = static_cast<eEnvironmentMap*>(eEnvironmentMap::New(&level.map.pool, nullptr));
    ASSERT_TRUE(cManager::Add(a));
    ASSERT_TRUE(cManager::Add(b));
    room->AddEnvironmentMap(a);
    room->AddEnvironmentMap(b);
    EXPECT_EQ(room->m_environmentMap.Get(), a) << "a live map is kept";
    // The room holds a, so removing b must change nothing.
    room->RemoveEnvironmentMap(b);
    EXPECT_EQ(room->m_environmentMap.Get(), a);
    room->RemoveEnvironmentMap(a);
    EXPECT_TRUE(room->m_environmentMap.IsEmpty());
    room->AddEnvironmentMap(a);
    // The handle is left set but no longer leads to a map. Adding b therefore has to ask whether
    // the old map still exists, not merely whether the handle is empty.
    delete a;
    room->AddEnvironmentMap(b);
    EXPECT_EQ(room->m_environmentMap.Get(), b) << "a stale map is replaced";
    delete b;

    for (uint32_t version : {1u, 2u, 3u, 4u})
    {
        LevelFiles::RoomData data;
        data.version = version;
        ObjectFileWriter w;
        LevelFiles::RoomDataBlock(w, data);
        w.U32(kRoomMarker);
        auto file = Open(w);
        eRoomData roomData;
        // Versions 1 to 3 are read and 4 is refused, but even then the file must stand at the
        // marker.
        EXPECT_EQ(roomData.Read(*file, nullptr), version <= 3);
        EXPECT_EQ(ReadMarker(*file), kRoomMarker);
    }
}

TEST_F(Rooms, FloodsStopAtTheirRoomLimits)
{
    // A row of nine rooms joined by eight doors at x = 10, 20, ... 80.
    std::vector<ePortal*> doors;
    for (int i = 1; i <= 8; ++i)
        doors.push_back(level.MakePortal(LevelFiles::PortalAtX(10.0f * i, 0, 10, 0, 10)));
    std::vector<eRoom*> rooms;
    for (int i = 0; i < 9; ++i)
    {
        std::vector<ePortal*> ps;
        // The first and the last room have one door and the others two. Sides are pushed in step
        // with the portals, as each side belongs to the portal at the same index.
        std::vector<uint8_t> sides;
        if (i > 0)
        {
            ps.push_back(doors[static_cast<size_t>(i - 1)]);
            sides.push_back(0); // in front of the door on its left
        }
        if (i < 8)
        {
            ps.push_back(doors[static_cast<size_t>(i)]);
            sides.push_back(1); // behind the door on its right
        }
        rooms.push_back(level.MakeRoom({10.0f * i, 0, 0}, {10.0f * i + 10, 10, 10}, ps, sides));
    }
    for (eRoom* r : rooms)
        r->AddToWorld(&level.world, nullptr);

    // A sphere long enough to pass every door reaches at most 8 rooms.
    struct Case
    {
        float radius;
        int rooms;
    } cases[] = {{1.0f, 1}, {12.0f, 2}, {42.0f, 5}, {200.0f, 8}};
    // The sphere is centred at x = 5. Radius 1 stays in room 0; 12 reaches x = 17 and passes the
    // door at 10; 42 reaches 47 and passes four doors, which makes five rooms. Radius 200 would
    // take in all nine rooms but for the limit.
    for (const Case& c : cases)
    {
        TestGeom geom;
        geom.AddToWorld(&level.world);
        int count = 0;
        rooms[0]->BuildRoomGeomList(eWorld::GetNewCullId(), &geom, mSphere(mVec3(5, 5, 5), c.radius), nullptr, count);
        EXPECT_EQ(count, c.rooms) << c.radius;
        int listed = 0;
        // Counted again from the rooms' own trees, so that the number reported and the rooms that
        // really list the geom have to agree.
        for (eRoom* r : rooms)
            listed += r->m_visibleGeomTree.Contains(eVisibleGeomAABBObject(&geom)) ? 1 : 0;
        EXPECT_EQ(listed, c.rooms) << c.radius;
        // The geom lives only for this pass of the loop, so its entries have to go first. The
        // rooms must be empty again for the next radius too.
        eRoom::ClearRoomGeomList(&geom);
        for (eRoom* r : rooms)
        {
            EXPECT_TRUE(r->m_visibleGeomTree.IsEmpty());
            EXPECT_EQ(r->GetGeomNodes(), nullptr);
        }

        eVolume volume;
        volume.m_fRadius = c.radius;
        volume.m_frame.position.Set(5, 5, 5);
        int volumeCount = 0;
        rooms[0]->BuildRoomVolumeList(eWorld::GetNewCullId(), &volume, mSphere(mVec3(5, 5, 5), c.radius), nullptr,
                                      volumeCount);
        // Volumes stop at 4 rooms where geoms stop at 8, so radius 42 gives 4 here instead of 5.
        EXPECT_EQ(volumeCount, c.rooms < 4 ? c.rooms : 4) << c.radius;
        eRoom::ClearRoomVolumeList(&volume);
        EXPECT_EQ(volume.m_pRoomNodes, nullptr);
    }

    // A geom whose centre lies on the wrong side of a door is not carried.
    TestGeom wrongSide;
    int count = 0;
    // Room 1 lies in front of the door at x = 10, but the centre is at 5, behind it. The sphere
    // crosses that door and still does not pass through it. The door at x = 20 is out of reach at
    // 17, so only room 1 is counted.
    rooms[1]->BuildRoomGeomList(eWorld::GetNewCullId(), &wrongSide, mSphere(mVec3(5, 5, 5), 12.0f), nullptr, count);
    EXPECT_EQ(count, 1) << "the centre lies behind the door that leads back to room 0";
    eRoom::ClearRoomGeomList(&wrongSide);
}

TEST_F(Rooms, LeavingTheWorldHandsGeomsAndVolumesToTheWorld)
{
    eRoom* room = level.MakeRoom({0, 0, 0}, {10, 10, 10});
    eRoomSet* set = level.MakeRoomSet({room});
    set->AddToWorld(&level.world);
    level.world.CleanGeomStateChangedList();

    TestGeom geom;
    geom.AddToWorld(&level.world);
    geom.Place(mVec3(5, 5, 5), 1.0f);
    // After this the geom has its room, which the next line relies on: the test is about a geom
    // that was filed in a room before the room leaves.
    level.world.CleanGeomStateChangedList();
    ASSERT_EQ(geom.GetGeomDrawState().m_pRoom, room);

    eVolume volume;
    volume.m_pWorld = &level.world;
    volume.m_nVolumeFlags = eVolume::kFlagActive;
    volume.m_fRadius = 1.0f;
    volume.m_frame.position.Set(5, 5, 5);
    // The volume's fields were set by hand, so it has to be located explicitly before it has a
    // room.
    level.world.UpdateVolumeLocation(&volume);
    ASSERT_EQ(volume.m_pRoom, room);

    // Only the set and its room leave. The geom and the volume stay in the world, so they need a
    // new place there, and neither side may keep a link to the other.
    set->RemoveFromWorld(&level.world);
    EXPECT_EQ(geom.GetGeomDrawState().m_pRoom, nullptr);
    EXPECT_EQ(level.world.GetGeomRing(), &geom) << "the geom is filed in the world's own lists";
    EXPECT_TRUE(level.world.GetVisibleGeomTree().Contains(eVisibleGeomAABBObject(&geom)));
    EXPECT_EQ(volume.m_pRoom, nullptr);
    EXPECT_EQ(level.world.GetVolumeRing(), &volume);
    EXPECT_EQ(room->GetGeomNodes(), nullptr);
    EXPECT_EQ(room->GetVolumeNodes(), nullptr);
    EXPECT_EQ(level.world.GetRoomSetSnapshot(0), nullptr) << "the draw side no longer sees the set";
}
} // namespace
