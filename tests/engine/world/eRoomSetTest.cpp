// Room sets: the stored forms by version and the tree's checks, locating
// points and querying volumes through the room tree, bounded walks, and
// entering and leaving the world's slots.
#include "engine/world/eRoomSet.h"
#include "engine/world/eVolume.h"
#include "engine/world/eVolumeQuery.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/world/LevelFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Goes straight after each block, so that a read that stops short or runs on gives a wrong value
// where this one is expected.
constexpr uint32_t kRoomSetMarker = 0x600DF00D;

// Each test gets its own fixture, and so its own level, with an empty world and map to put sets
// in.
class RoomSets : public ObjectFileFixture
{
protected:
    // Writes the block and the marker, then reads the block into a new set. The marker must come
    // next even when the read is expected to fail: a refused block is still passed over to its
    // end. The set is returned in both cases, so a test can look at what a failed read left in it.
    eRoomSet* ReadSet(const LevelFiles::RoomSet& spec, bool expected = true)
    {
        ObjectFileWriter w;
        LevelFiles::RoomSetBlock(w, spec);
        w.U32(kRoomSetMarker);
        auto file = Open(w);
        auto* set = static_cast<eRoomSet*>(
            level.map->CreateObject(eRoomSet::Type(), cGUID(0x5E7, level.nextGuid++), false, 0, false));
        EXPECT_EQ(set->Read(*file, &level.map.pool), expected) << "version " << spec.version;
        EXPECT_EQ(ReadMarker(*file), kRoomSetMarker) << "version " << spec.version;
        return set;
    }
    // A tree with one leaf over n rooms.
    static LevelFiles::RoomTree Leaf(const std::vector<eRoom*>& rooms)
    {
        LevelFiles::RoomTree t;
        // One node: the rooms from index 0 on, their count, then the corners of its box. The count
        // has its top bit clear, which is what makes the node a leaf.
        t.nodes = {{0, static_cast<uint16_t>(rooms.size()), {-100, -100, -100}, {100, 100, 100}}};
        for (eRoom* r : rooms)
            t.rooms.push_back(r->GetGUID());
        return t;
    }

    LevelFixture level;
};

// No portals are given to the spec here, so the set has to gather them from its rooms. Room a
// gives p2 and p1; room b then adds only p3, as its p1 and p2 are already listed. The order is
// therefore p2, p1, p3.
TEST_F(RoomSets, VersionOneListsSharedPortalsOnceInFirstSeenOrder)
{
    ePortal* p1 = level.MakePortal(LevelFiles::PortalAtX(1, 0, 1, 0, 1));
    ePortal* p2 = level.MakePortal(LevelFiles::PortalAtX(2, 0, 1, 0, 1));
    ePortal* p3 = level.MakePortal(LevelFiles::PortalAtX(3, 0, 1, 0, 1));
    eRoom* a = level.MakeRoom({0, 0, 0}, {1, 1, 1}, {p2, p1});
    eRoom* b = level.MakeRoom({1, 0, 0}, {2, 1, 1}, {p1, p3, p2});
    LevelFiles::RoomSet spec;
    spec.version = 1;
    spec.tree = Leaf({a, b});
    spec.tree.rooms.push_back(cGUID()); // no room: contributes nothing
    // The leaf has to count the empty entry too, or gathering the portals would never come across
    // it.
    spec.tree.nodes[0].countOrChild = 3;
    eRoomSet* set = ReadSet(spec);
    ASSERT_EQ(set->m_portals.GetSize(), 3);
    EXPECT_EQ(set->m_portals[0].Get(), p2);
    EXPECT_EQ(set->m_portals[1].Get(), p1);
    EXPECT_EQ(set->m_portals[2].Get(), p3);
}

TEST_F(RoomSets, VersionsAndTheChecksOfTheTree)
{
    eRoom* a = level.MakeRoom({0, 0, 0}, {1, 1, 1});
    ePortal* door = level.MakePortal(LevelFiles::PortalAtX(1, 0, 1, 0, 1));
    struct Case
    {
        const char* what;
        uint32_t version;
        // Changes a tree that is good until then, so each failing case has one reason to fail.
        // Null leaves the tree as Leaf made it.
        void (*spoil)(LevelFiles::RoomTree&);
        bool ok;
    } cases[] = {
        {"version 2", 2, nullptr, true},
        {"version 3 passes over its embedded object", 3, nullptr, true},
        {"version 4", 4, nullptr, true},
        {"version 5", 5, nullptr, false},
        {"an inner node whose second child is past the nodes", 4,
         [](LevelFiles::RoomTree& t) {
             t.nodes.push_back({0, 1, {0, 0, 0}, {1, 1, 1}});
             // The top bit marks an inner node and the rest is its first child; the second child
             // follows it. 0x8001 names nodes 1 and 2, but with the node just added there are only
             // 0 and 1.
             t.nodes[0].countOrChild = 0x8001;
         },
         false},
        {"a leaf whose rooms run past the rooms", 4, [](LevelFiles::RoomTree& t) { t.nodes[0].first = 1; }, false},
        {"a leaf of no rooms at the end", 4, [](LevelFiles::RoomTree& t) {
             // First 1 plus count 0 ends at 1, which is the number of rooms, so nothing past the
             // end is named. With the count left at 1, as in the case before, room 1 would be
             // needed and the read fails.
             t.nodes[0].first = 1;
             t.nodes[0].countOrChild = 0;
         },
         true},
    };
    for (const Case& c : cases)
    {
        LevelFiles::RoomSet spec;
        spec.version = c.version;
        spec.tree = Leaf({a});
        spec.portals = {door->GetGUID()};
        if (c.spoil)
            c.spoil(spec.tree);
        eRoomSet* set = ReadSet(spec, c.ok);
        // The room has no portals of its own, so the one expected here comes from the stored list.
        // A refused read leaves both lists empty rather than partly filled.
        EXPECT_EQ(set->m_portals.GetSize(), c.ok ? 1 : 0) << c.what;
        EXPECT_EQ(set->m_roomTree.m_rooms.GetSize(), c.ok ? 1 : 0) << c.what;
    }
}

TEST_F(RoomSets, LocatingPointsThroughTheTree)
{
    // Two rooms sharing the face x = 10; the tree's node 0 has the left
    // room under child 1 and the right room under child 2.
    eRoom* left = level.MakeRoom({0, 0, 0}, {10, 10, 10});
    eRoom* right = level.MakeRoom({10, 0, 0}, {20, 10, 10});
    eRoom* hullless = level.MakeRoom({0, 0, 20}, {10, 10, 30});
    // The pointer is cleared along with the delete, so that nothing follows it to the freed hull.
    // The room keeps its bounds, and a point within them must still not be found in it.
    delete hullless->m_pHull;
    hullless->m_pHull = nullptr;
    LevelFiles::RoomSet spec;
    // Node 2 holds two rooms from index 1, right and hullless, and its box also covers the left
    // room. For (5, 5, 5) the walk therefore enters node 2 first, finds no room there that holds
    // the point, and has to go on to node 1.
    spec.tree.nodes = {{0, 0x8001, {0, 0, 0}, {20, 10, 30}},
                       {0, 1, {0, 0, 0}, {10, 10, 10}},
                       {1, 2, {0, 0, 0}, {20, 10, 30}}};
    spec.tree.rooms = {left->GetGUID(), right->GetGUID(), hullless->GetGUID()};
    eRoomSet* set = ReadSet(spec);
    const eRoomAABBTree& tree = set->m_roomTree;
    struct Case
    {
        mVec3 p;
        eRoom* room;
    } cases[] = {{{5, 5, 5}, left},
                 {{15, 5, 5}, right},
                 {{10, 5, 5}, right}, // on the shared face: the second child is walked first
                 {{5, 5, 25}, nullptr},
                 {{50, 5, 5}, nullptr}};
    // Contains gives the value of a handle, 0 for no room, so it is turned back into a handle to
    // compare rooms. The point at z = 25 lies in the boxes of nodes 0 and 2 and gets no room; x =
    // 50 is outside the root's box.
    for (const Case& c : cases)
        EXPECT_EQ(cHandle::FromValue(tree.Contains(c.p)).Get(), c.room) << c.p.x << " " << c.p.z;

    // With no nodes there is no root to start from, and the answer is 0 as for a point in no room.
    eRoomAABBTree empty;
    EXPECT_EQ(empty.Contains(mVec3(5, 5, 5)), 0u);
}

TEST_F(RoomSets, WalksOverTreesThatLoopOrRunDeepEnd)
{
    eRoom* room = level.MakeRoom({0, 0, 0}, {10, 10, 10});
    // Filled by hand instead of being read, so that the walk itself is what has to come to an end.
    eRoomAABBTree tree;
    tree.m_rooms.SetSize(1);
    tree.m_rooms[0] = room;
    // Node 0 names itself and node 1 as children; node 1 does the same.
    tree.m_nodes.SetSize(2);
    for (int i = 0; i < 2; ++i)
    {
        tree.m_nodes[i].m_nCountOrChild = 0x8000;
        // Both boxes hold the point tested, so no box cuts the loop short.
        tree.m_nodes[i].m_box = mBox(mVec3(0, 0, 0), mVec3(10, 10, 10));
    }
    EXPECT_EQ(tree.Contains(mVec3(5, 5, 5)), 0u);
    // A chain deeper than the stack: each inner node's children are the
    // next inner node and a leaf.
    constexpr int kDepth = 200;
    tree.m_nodes.SetSize(2 * kDepth + 1);
    for (int i = 0; i < kDepth; ++i)
    {
        eRoomAABBTreeNode& inner = tree.m_nodes[2 * i];
        // Inner node 2i has the leaf 2i + 1 and the next inner node 2i + 2 as children. The second
        // child is walked first, so one leaf per level is left waiting on the stack. The last
        // inner node, 398, leads to 399 and 400, the end of the 401 nodes.
        inner.m_nCountOrChild = static_cast<uint16_t>(0x8000 | (2 * i + 1));
        eRoomAABBTreeNode& leaf = tree.m_nodes[2 * i + 1];
        leaf.m_nFirst = 0;
        leaf.m_nCountOrChild = 0;
    }
    tree.m_nodes[2 * kDepth].m_nCountOrChild = 1; // the room, at the bottom
    int visited = 0;
    // The box test accepts each box and counts it, so only the stack limits the depth. The count
    // may not pass the number of nodes.
    tree.Walk([&](const mBox&) { return ++visited > 0; }, [&](const eRoomAABBTreeNode&) { return false; });
    EXPECT_LE(visited, tree.m_nodes.GetSize());
    EXPECT_GE(visited, 90) << "the walk goes as deep as its stack lets it";
}

TEST_F(RoomSets, EnteringAndLeavingTheWorldsSlots)
{
    std::vector<eRoomSet*> sets;
    for (int i = 0; i < 4; ++i)
    {
        // The rooms start at x = 0, 20, 40 and 60 and are 10 wide. So x = 45 below lies in the
        // third set and x = 65 in the fourth.
        const float x = 20.0f * static_cast<float>(i);
        sets.push_back(level.MakeRoomSet({level.MakeRoom({x, 0, 0}, {x + 10, 10, 10})}));
    }
    for (eRoomSet* set : sets)
        set->AddToWorld(&level.world);
    level.world.CleanGeomStateChangedList();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(level.world.GetRoomSet(i), sets[static_cast<size_t>(i)]);
        EXPECT_EQ(level.world.GetRoomSetSnapshot(i), sets[static_cast<size_t>(i)]);
    }
    EXPECT_NE(level.world.GetRoomFromPos(nullptr, mVec3(45, 5, 5), false), nullptr);
    EXPECT_EQ(level.world.GetRoomFromPos(nullptr, mVec3(65, 5, 5), false), nullptr) << "a fourth set holds no slot";
    EXPECT_EQ(sets[3]->GetWorld(), &level.world) << "but is connected";

    // This set holds no slot, so its removal must not empty one that belongs to another set.
    sets[3]->RemoveFromWorld(&level.world);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(level.world.GetRoomSet(i), sets[static_cast<size_t>(i)]);
    sets[1]->RemoveFromWorld(&level.world);
    EXPECT_EQ(level.world.GetRoomSet(1), nullptr);
    EXPECT_EQ(level.world.GetRoomSetSnapshot(1), nullptr) << "cleared before the removal returns";
    EXPECT_EQ(sets[1]->GetWorld(), nullptr);
    sets[3]->AddToWorld(&level.world);
    EXPECT_EQ(level.world.GetRoomSet(1), sets[3]) << "the first free slot";

    // A copy is in no world; destroying it leaves the source's rooms alone.
    auto* copy = static_cast<eRoomSet*>(
        level.map->CreateObject(eRoomSet::Type(), cGUID(0x5E7, 999), false, 0, false));
    copy->AssignCopy(sets[0]);
    EXPECT_EQ(copy->GetWorld(), nullptr);
    EXPECT_EQ(copy->m_roomTree.m_rooms.GetSize(), 1);
    // The copy lists the same room as its source, so a destructor that acted on the rooms without
    // regard to the world would show in the next check.
    delete copy;
    EXPECT_EQ(sets[0]->m_roomTree.m_rooms[0].Get()->GetWorld(), &level.world);

    // Destroying a set in the world takes it out at once.
    delete sets[0];
    EXPECT_EQ(level.world.GetRoomSet(0), nullptr);
    EXPECT_EQ(level.world.GetRoomSetSnapshot(0), nullptr);
}

TEST_F(RoomSets, ReadingASetInTheWorldDeletesItsOldRoomsAndPutsItBack)
{
    eRoom* old = level.MakeRoom({0, 0, 0}, {10, 10, 10});
    eRoomSet* set = level.MakeRoomSet({old});
    set->AddToWorld(&level.world);
    // The handle gives null once its object is gone, whereas the plain pointer would be left
    // dangling after the read.
    const cHandle oldHandle(old);
    eRoom* fresh = level.MakeRoom({0, 0, 0}, {10, 10, 10});
    LevelFiles::RoomSet spec;
    spec.tree = Leaf({fresh});
    ObjectFileWriter w;
    LevelFiles::RoomSetBlock(w, spec);
    ASSERT_TRUE(set->Read(*Open(w), &level.map.pool));
    EXPECT_EQ(oldHandle.Get(), nullptr) << "the old room was deleted";
    EXPECT_EQ(set->GetWorld(), &level.world);
    EXPECT_EQ(fresh->GetWorld(), &level.world);
    EXPECT_EQ(level.world.GetRoomSet(0), set);
    EXPECT_EQ(level.world.GetRoomFromPos(nullptr, mVec3(5, 5, 5), true), fresh);
}

TEST_F(RoomSets, VolumeQueriesReachTheVolumesOfTheRoomsTheSegmentReaches)
{
    eRoom* room = level.MakeRoom({0, 0, 0}, {10, 10, 10});
    eRoom* far = level.MakeRoom({100, 0, 0}, {110, 10, 10});
    eRoomSet* set = level.MakeRoomSet({room, far});
    // The tree is rebuilt by hand as a root over two leaves, one room each, so that a query can
    // reach one room without the other. This is done before the set enters the world.
    set->m_roomTree.m_nodes.SetSize(3);
    set->m_roomTree.m_nodes[0].m_nCountOrChild = 0x8001;
    set->m_roomTree.m_nodes[1] = {0, 1, room->m_bounds};
    set->m_roomTree.m_nodes[2] = {1, 1, far->m_bounds};
    set->AddToWorld(&level.world);

    eVolume near, away, otherType;
    for (eVolume* v : {&near, &away, &otherType})
    {
        v->m_pWorld = &level.world;
        v->m_nShape = eVolume::kSphere;
        v->m_fRadius = 1.0f;
        v->m_nVolumeFlags = eVolume::kFlagActive;
        v->m_nTypeMask = 1;
    }
    // near and otherType share one spot and differ only in their type mask; away differs from near
    // only in its place.
    near.m_frame.position.Set(5, 5, 5);
    otherType.m_frame.position.Set(5, 5, 5);
    otherType.m_nTypeMask = 2;
    away.m_frame.position.Set(105, 5, 5);
    for (eVolume* v : {&near, &away, &otherType})
        level.world.UpdateVolumeLocation(v);
    ASSERT_EQ(near.m_pRoom, room);
    ASSERT_EQ(away.m_pRoom, far);

    // The segment runs from x = 2 to 8 and the sphere spans 4 to 6, so both ends are outside and
    // it is entered and left once. The last argument, 1, matches near's mask but not otherType's
    // 2.
    eVolumeQuery query(mVec3(2, 5, 5), mVec3(8, 5, 5), 0, 1);
    set->m_roomTree.QueryVolumes(eWorld::GetNewCullId(), &query, nullptr);
    ASSERT_EQ(query.m_nEntered, 1) << "a segment through the sphere enters and leaves it";
    EXPECT_EQ(query.m_entered[0], &near);
    ASSERT_EQ(query.m_nLeft, 1);
    EXPECT_EQ(query.m_left[0], &near);
    EXPECT_EQ(query.m_nInside, 0);
}
} // namespace
