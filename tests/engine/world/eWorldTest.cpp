// The world: filing geoms and volumes into rooms or its own lists, cull ids,
// fluid queries, lighting environments and image-based-lighting samples.
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/material/eIBLProbeTree.h"
#include "engine/world/eRoomListNode.h"
#include "engine/world/eVolume.h"
#include "engine/world/eVolumeQuery.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/world/LevelFixture.h"
#include "tests/engine/world/TestGeoms.h"

#include <gtest/gtest.h>

namespace eWorldTest
{
// Files geoms and volumes into a row of nine rooms and checks where they end up: in the lists of
// the rooms they reach, or in the world's own ring when they lie outside or reach too many.
// Full-wall doors mean that an object's position and radius decide which rooms list it. Volumes
// switched on before the rooms exist wait in the ring until MoveIntoRooms. Other tests cover cull
// ids, fluid and volume queries, and LightingEnvironments adds environment slots and weighted
// probes on the same level.
class World : public ObjectFileFixture
{
protected:
    // Nine rooms in a row along x, each 10 wide, joined by full-wall doors.
    void MakeRow()
    {
        std::vector<ePortal*> doors;
        for (int i = 1; i <= 8; ++i)
            doors.push_back(level.MakePortal(LevelFiles::PortalAtX(10.0f * i, 0, 10, 0, 10)));
        for (int i = 0; i < 9; ++i)
        {
            std::vector<ePortal*> ps;
            std::vector<uint8_t> sides;
            // A door at x = 10i is shared by rooms i - 1 and i: the lower room lists it with side
            // 1, the upper one with side 0. The end rooms have one door each.
            if (i > 0)
            {
                ps.push_back(doors[static_cast<size_t>(i - 1)]);
                sides.push_back(0);
            }
            if (i < 8)
            {
                ps.push_back(doors[static_cast<size_t>(i)]);
                sides.push_back(1);
            }
            rooms.push_back(level.MakeRoom({10.0f * i, 0, 0}, {10.0f * i + 10, 10, 10}, ps, sides));
        }
        level.MakeRoomSet(rooms)->AddToWorld(&level.world);
        level.world.CleanGeomStateChangedList();
    }
    // Asks the visible-geom tree of each room in the row, so the result counts real memberships
    // and does not rely on the geom's own record of them.
    int RoomsListing(eGeom* geom) const
    {
        int n = 0;
        for (eRoom* r : rooms)
            n += r->m_visibleGeomTree.Contains(eVisibleGeomAABBObject(geom)) ? 1 : 0;
        return n;
    }

    LevelFixture level;
    std::vector<eRoom*> rooms;
};

TEST_F(World, CullIdsSkipZero)
{
    // The counter is static and shared by all worlds. From 0xFFFFFFFE the next id is 0xFFFFFFFF;
    // the one after would wrap to 0, which a fresh draw state uses for never culled, so it becomes
    // 1.
    eWorld::s_nCullId = 0xFFFFFFFEu;
    EXPECT_EQ(eWorld::GetNewCullId(), 0xFFFFFFFFu);
    EXPECT_EQ(eWorld::GetNewCullId(), 1u);
    EXPECT_EQ(eWorld::GetNewCullId(), 2u);
}

TEST_F(World, GeomsAreListedInUpToSevenRoomsElseKeptGlobal)
{
    MakeRow();
    // From the middle of room 0 the padded sphere (radius + 2) reaches the
    // door at x = 10k when it is at least 10k - 5 long.
    struct Case
    {
        float radius;
        int rooms; // 0: global
    } cases[] = {{1.0f, 1}, {58.0f, 7}, {70.0f, 0}};
    // Radius 1 is padded to 3 and stays short of the first door, 5 away. Radius 58 is padded to 60
    // and passes the doors up to 55 away, six of them, which makes seven rooms. Radius 70 is
    // padded to 72 and also passes the door 65 away; that eighth room is one too many, so the geom
    // stays global.
    for (const Case& c : cases)
    {
        // Declared inside the loop so that it leaves the world before the next case, whose ring
        // check needs an empty ring to start from.
        TestGeom geom;
        geom.AddToWorld(&level.world);
        geom.Place(mVec3(5, 5, 5), c.radius);
        level.world.CleanGeomStateChangedList();
        const eGeom::eGeomDrawState& ds = geom.GetGeomDrawState();
        EXPECT_EQ(RoomsListing(&geom), c.rooms) << c.radius;
        EXPECT_EQ(ds.m_pRoom, c.rooms ? rooms[0] : nullptr) << c.radius;
        EXPECT_EQ(level.world.GetGeomRing(), c.rooms ? nullptr : &geom) << c.radius;
        EXPECT_EQ(level.world.GetVisibleGeomTree().Contains(eVisibleGeomAABBObject(&geom)), c.rooms == 0);
        EXPECT_EQ(ds.m_roomListSphere.radius, c.radius + eWorld::kRoomListPadding);
    }
}

TEST_F(World, AGeomMovingInsideItsPaddedSphereKeepsItsLists)
{
    MakeRow();
    TestGeom geom;
    geom.AddToWorld(&level.world);
    geom.Place(mVec3(5, 5, 5), 1.0f);
    level.world.CleanGeomStateChangedList();
    eGeom::eGeomDrawState& ds = geom.GetGeomDrawState();
    // The node's address serves as proof: if the lists had been rebuilt, the count of room
    // additions below would have grown as well.
    eRoomListNode* nodes = ds.m_pRoomNodes;
    ASSERT_NE(nodes, nullptr);
    const size_t adds = geom.roomAdds.size();

    // 0.5 away: still inside the padded sphere (3 - 1 = 2 of slack).
    ds.m_localToWorld.position.Set(5.5f, 5, 5);
    ds.m_worldVisVolume = mSphere(mVec3(5.5f, 5, 5), 1.0f);
    // The position and sphere are written by hand and the update is called directly, so the test
    // sees this one decision without the list of changed geoms.
    level.world.UpdateGeomLocation(&geom);
    EXPECT_EQ(ds.m_pRoomNodes, nodes) << "the same membership node";
    EXPECT_EQ(geom.roomAdds.size(), adds);
    EXPECT_EQ(ds.m_roomListSphere.GetCenter(), mVec3(5, 5, 5));

    // 2.5 away: outside it, so the lists are built again in the same room.
    ds.m_localToWorld.position.Set(2.5f, 5, 5);
    // From the filed centre at x = 5 the new sphere reaches 2.5 + 1 = 3.5, beyond the padded
    // radius of 3. The move before reached 0.5 + 1 = 1.5 and stayed within.
    ds.m_worldVisVolume = mSphere(mVec3(2.5f, 5, 5), 1.0f);
    level.world.UpdateGeomLocation(&geom);
    EXPECT_EQ(ds.m_pRoom, rooms[0]);
    EXPECT_EQ(geom.roomAdds.size(), adds + 1);
    EXPECT_EQ(ds.m_roomListSphere.GetCenter(), mVec3(2.5f, 5, 5));
    EXPECT_EQ(RoomsListing(&geom), 1);

    // Into the next room: its lists, and the first room's are gone.
    ds.m_localToWorld.position.Set(15, 5, 5);
    // Padded to 3, the sphere spans x from 12 to 18, which lies wholly in room 1, so room 0 must
    // lose the geom.
    ds.m_worldVisVolume = mSphere(mVec3(15, 5, 5), 1.0f);
    level.world.UpdateGeomLocation(&geom);
    EXPECT_EQ(ds.m_pRoom, rooms[1]);
    EXPECT_FALSE(rooms[0]->m_visibleGeomTree.Contains(eVisibleGeomAABBObject(&geom)));
    EXPECT_TRUE(rooms[1]->m_visibleGeomTree.Contains(eVisibleGeomAABBObject(&geom)));
}

TEST_F(World, AGeomThatIsNotDrawableIsInNoList)
{
    MakeRow();
    TestGeom geom;
    geom.Place(mVec3(5, 5, 5), 1.0f);
    eGeom::eGeomDrawState& ds = geom.GetGeomDrawState();
    ds.m_nGeomFlags &= static_cast<uint16_t>(~eGeom::kFlagActive);
    level.world.UpdateGeomLocation(&geom);
    EXPECT_EQ(RoomsListing(&geom), 0);
    EXPECT_EQ(ds.m_pRoom, nullptr);
    EXPECT_EQ(level.world.GetGeomRing(), nullptr);
    // AddGeom is a second way into the lists, so it has to check the active flag itself.
    level.world.AddGeom(&geom, ds.m_worldVisVolume);
    EXPECT_EQ(level.world.GetGeomRing(), nullptr) << "AddGeom refuses it too";
}

TEST_F(World, VolumesAreListedInUpToThreeRoomsElseKeptGlobal)
{
    MakeRow();
    struct Case
    {
        float radius;
        int rooms; // 0: global
    } cases[] = {{1.0f, 1}, {20.0f, 3}, {30.0f, 0}};
    // The centre is 5, 15 and 25 from the first three doors. Radius 20 passes two of them and
    // reaches three rooms; radius 30 passes all three, and the fourth room sends the volume to the
    // world's ring.
    for (const Case& c : cases)
    {
        eVolume volume;
        volume.m_pWorld = &level.world;
        volume.m_fRadius = c.radius;
        mOCS frame = mOCS::Identity();
        frame.position.Set(5, 5, 5);
        volume.SetLocalToWorld(frame);
        EXPECT_EQ(volume.m_pRoomNodes, nullptr) << "an inactive volume is filed nowhere";
        volume.SetVolumeFlagsOnOff(eVolume::kFlagActive, 0);
        int listed = 0;
        // The membership nodes form a closed ring with no null at its end. An object in no room
        // has a null head, so the head is tested first and the loop stops on coming back to it.
        if (eRoomListNode* head = volume.m_pRoomNodes)
        {
            eRoomListNode* n = head;
            do
            {
                ++listed;
                n = n->m_pObjectNext;
            } while (n != head);
        }
        EXPECT_EQ(listed, c.rooms) << c.radius;
        EXPECT_EQ(volume.m_pRoom, c.rooms ? rooms[0] : nullptr) << c.radius;
        EXPECT_EQ(level.world.GetVolumeRing(), c.rooms ? nullptr : &volume) << c.radius;
    }
    EXPECT_EQ(level.world.GetVolumeRing(), nullptr) << "destroyed volumes left the ring";
}

TEST_F(World, MoveIntoRoomsFilesEveryGlobalVolume)
{
    // More volumes than any fixed copy would hold wait outside all rooms.
    constexpr int kVolumes = 5000;
    // The vector is made at its final size, because the ring links the volumes by address and a
    // reallocation would break it.
    std::vector<eVolume> volumes(kVolumes);
    for (eVolume& v : volumes)
    {
        v.m_pWorld = &level.world;
        v.m_fRadius = 1.0f;
        mOCS frame = mOCS::Identity();
        frame.position.Set(5, 5, 5);
        v.SetLocalToWorld(frame);
        v.SetVolumeFlagsOnOff(eVolume::kFlagActive, 0);
    }
    ASSERT_EQ(level.world.GetVolumeRing(), &volumes[0]);
    // The rooms come after the volumes were switched on, so nothing but MoveIntoRooms can take
    // them out of the ring.
    MakeRow();
    level.world.MoveIntoRooms();
    EXPECT_EQ(level.world.GetVolumeRing(), nullptr);
    EXPECT_EQ(volumes.front().m_pRoom, rooms[0]);
    EXPECT_EQ(volumes.back().m_pRoom, rooms[0]);
}

TEST_F(World, FluidQueriesOutsideEveryRoomAreFalse)
{
    MakeRow();
    // This point lies inside room 0, where no fluid was added; the next one lies outside the whole
    // row.
    EXPECT_FALSE(level.world.IsPointInFluidVolume(nullptr, mVec3(5, 5, 5)));
    EXPECT_FALSE(level.world.IsPointInFluidVolume(nullptr, mVec3(-50, 5, 5)));
}

TEST_F(World, VolumeQueriesSeeGlobalAndFiledVolumesOnce)
{
    MakeRow();
    eVolume inRoom, global, only;
    for (eVolume* v : {&inRoom, &global, &only})
    {
        v->m_pWorld = &level.world;
        v->m_nShape = eVolume::kSphere;
        v->m_fRadius = 1.0f;
        v->m_nTypeMask = 1;
    }
    mOCS frame = mOCS::Identity();
    frame.position.Set(5, 5, 5);
    inRoom.SetLocalToWorld(frame);
    frame.position.Set(-5, 5, 5);
    global.SetLocalToWorld(frame);
    frame.position.Set(-5, 5, 5);
    only.m_frame = frame; // never filed
    inRoom.SetVolumeFlagsOnOff(1, 0);
    global.SetVolumeFlagsOnOff(1, 0);
    ASSERT_EQ(inRoom.m_pRoom, rooms[0]);
    ASSERT_EQ(level.world.GetVolumeRing(), &global);

    // The segment runs from x = -10 to 10 and crosses the global sphere at -6 to -4 and the room's
    // at 4 to 6, so it enters and leaves two. The unfiled volume shares the global one's place and
    // is not counted.
    eVolumeQuery both(mVec3(-10, 5, 5), mVec3(10, 5, 5), 0, 1);
    level.world.QueryVolumes(&both, nullptr);
    EXPECT_EQ(both.m_nEntered, 2);
    EXPECT_EQ(both.m_nLeft, 2);

    eVolumeQuery single(mVec3(-10, 5, 5), mVec3(10, 5, 5), 0, 1);
    // Naming a volume limits the query to it: the two filed spheres lie on the same segment and
    // are left out.
    single.m_pOnlyVolume = &only;
    level.world.QueryVolumes(&single, nullptr);
    ASSERT_EQ(single.m_nEntered, 1);
    EXPECT_EQ(single.m_entered[0], &only);

    // A query object hides the volume from other queriers.
    global.m_pQueryObject = &inRoom;
    eVolumeQuery other(mVec3(-10, 5, 5), mVec3(-7, 5, 5), 0, 1);
    level.world.QueryVolumes(&other, nullptr);
    EXPECT_EQ(other.m_nEntered + other.m_nInside + other.m_nLeft, 0);
    // The owner's segment ends at x = -5, the centre of the sphere, so it enters without leaving.
    eVolumeQuery owner(mVec3(-10, 5, 5), mVec3(-5, 5, 5), 0, 1);
    level.world.QueryVolumes(&owner, &inRoom);
    EXPECT_EQ(owner.m_nEntered, 1);
}

class LightingEnvironments : public World
{
protected:
    eMeshInstanceDataManager* NewEnvironment(const eIBLProbeTree* tree)
    {
        auto* env = new eMeshInstanceDataManager(nullptr);
        // Registering the environment with the manager lets the world's handles find it; once it
        // is destroyed, handles to it resolve to nothing.
        EXPECT_TRUE(cManager::Add(env));
        env->SetIBLProbeTree(tree);
        owned.emplace_back(env);
        return env;
    }
    std::vector<std::unique_ptr<eMeshInstanceDataManager>> owned;
};

TEST_F(LightingEnvironments, SlotsTakeLiveEnvironmentsOnceAndReuseStaleOnes)
{
    eMeshInstanceDataManager* a = NewEnvironment(nullptr);
    eMeshInstanceDataManager* b = NewEnvironment(nullptr);
    eMeshInstanceDataManager* c = NewEnvironment(nullptr);
    eMeshInstanceDataManager* d = NewEnvironment(nullptr);
    eWorld& world = level.world;
    world.AddLightingEnvironment(cHandleT<eMeshInstanceDataManager>());
    world.AddLightingEnvironment(a);
    world.AddLightingEnvironment(a);
    world.AddLightingEnvironment(b);
    EXPECT_EQ(world.GetLightingEnvironment(0).Get(), a);
    EXPECT_EQ(world.GetLightingEnvironment(1).Get(), b);
    EXPECT_EQ(world.GetLightingEnvironment(2).Get(), nullptr) << "a held environment is not taken twice";
    world.AddLightingEnvironment(c);
    // The three slots hold live environments at this point, so d is turned away, as the check on
    // slot 2 shows.
    world.AddLightingEnvironment(d);
    EXPECT_EQ(world.GetLightingEnvironment(2).Get(), c);
    owned[1].reset(); // b goes: its slot is stale
    world.AddLightingEnvironment(d);
    EXPECT_EQ(world.GetLightingEnvironment(1).Get(), d);
}

TEST_F(LightingEnvironments, SamplesAreWeightedByReachWithTheNearestProbeAsLastResort)
{
    eIBLProbeSample samples[eIBLProbeSample::kMaxSamples];
    EXPECT_EQ(level.world.GetIBLSamples(mVec3(0, 0, 0), samples), 0) << "no environment";

    // One leaf of two probes; the search distance is 10.
    eIBLProbeTree tree;
    tree.m_fSpacing = 5.0f;
    tree.m_nodes.SetSize(1);
    tree.m_nodes[0].m_nLow = 2;
    tree.m_probes.SetSize(2);
    tree.m_probes[0].m_position = mVec3(2, 0, 0);
    tree.m_probes[1].m_position = mVec3(6, 0, 0);
    level.world.AddLightingEnvironment(NewEnvironment(&tree));
    ASSERT_EQ(level.world.GetIBLSamples(mVec3(0, 0, 0), samples), 2);
    // Weights 10 - 2 and 10 - 6, normalised.
    float weights[2] = {samples[0].m_fDistance, samples[1].m_fDistance};
    // The samples come back in no promised order, so the weights are sorted before they are
    // compared.
    if (weights[0] < weights[1])
        std::swap(weights[0], weights[1]);
    EXPECT_FLOAT_EQ(weights[0], 8.0f / 12.0f);
    EXPECT_FLOAT_EQ(weights[1], 4.0f / 12.0f);
    EXPECT_EQ(samples[0].m_nSource, 0);

    // Only probes beyond four times the reach: the nearest with weight 1.
    ASSERT_EQ(level.world.GetIBLSamples(mVec3(-100, 0, 0), samples), 1);
    EXPECT_EQ(samples[0].m_fDistance, 1.0f);
    EXPECT_EQ(samples[0].m_nProbe, 0);

    // The squared search distance grows with the scale: scale 4 (a reach
    // of 40 for the weights) finds both probes, 15 and 19 away.
    ASSERT_EQ(level.world.GetIBLSamples(mVec3(-13, 0, 0), samples), 2);
    EXPECT_FLOAT_EQ(samples[0].m_fDistance + samples[1].m_fDistance, 1.0f);
    // With a reach of 40 the weights are 40 - 15 = 25 and 40 - 19 = 21, which add up to 46.
    EXPECT_FLOAT_EQ(std::max(samples[0].m_fDistance, samples[1].m_fDistance), 25.0f / 46.0f);
}
} // namespace eWorldTest
