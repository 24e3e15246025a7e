// The scene-object base on a real world: the two rings, activation, the
// placement setters and the frame hand-over, where alone a geom's place in
// the world's trees and rooms changes.
#include "core/cManager.h"
#include "engine/world/eRoomListNode.h"
#include "tests/engine/world/LevelFixture.h"
#include "tests/engine/world/TestGeoms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace eGeomTest
{
// Where the world has filed a geom: its room, the rooms whose trees hold it,
// and the world's own ring and tree of geoms outside the rooms.
struct Filing
{
    eRoom* room = nullptr;
    std::vector<bool> inRoomTree;
    bool inWorldRing = false;
    bool inWorldTree = false;
    bool operator==(const Filing& o) const
    {
        return room == o.room && inRoomTree == o.inRoomTree && inWorldRing == o.inWorldRing &&
               inWorldTree == o.inWorldTree;
    }
};

// A geom that notes its filing on both sides of every hand-over copy.
class HandOverGeom : public TestGeom
{
public:
    void CopyUpdateToDrawState() override
    {
        before.push_back(filing());
        TestGeom::CopyUpdateToDrawState();
        after.push_back(filing());
    }
    std::function<Filing()> filing;
    std::vector<Filing> before, after;
};

mOCS At(const mVec3& p)
{
    mOCS frame = mOCS::Identity();
    frame.position = p;
    return frame;
}

class GeomHandOver : public ::testing::Test
{
protected:
    // Two 10 x 10 x 10 rooms side by side along x, joined by a door at x = 10.
    GeomHandOver()
    {
        ePortal* door = level.MakePortal(LevelFiles::PortalAtX(10, 0, 10, 0, 10));
        rooms.push_back(level.MakeRoom({0, 0, 0}, {10, 10, 10}, {door}, {1}));
        rooms.push_back(level.MakeRoom({10, 0, 0}, {20, 10, 10}, {door}, {0}));
        level.MakeRoomSet(rooms)->AddToWorld(&level.world);
        level.world.CleanGeomStateChangedList();
    }

    Filing FilingOf(eGeom* geom)
    {
        Filing f;
        const eGeom::eGeomDrawState& ds = geom->GetGeomDrawState();
        f.room = ds.m_pRoom;
        for (eRoom* r : rooms)
            f.inRoomTree.push_back(r->m_visibleGeomTree.Contains(eVisibleGeomAABBObject(geom)));
        f.inWorldRing = ds.m_pWorldNext != nullptr;
        f.inWorldTree = level.world.GetVisibleGeomTree().Contains(eVisibleGeomAABBObject(geom));
        return f;
    }
    // Into the world as owners put a geom there, active, with a sphere of the
    // radius at the point.
    void Put(HandOverGeom& geom, const mVec3& p, float radius)
    {
        geom.filing = [this, &geom] { return FilingOf(&geom); };
        geom.AddToWorld(&level.world);
        geom.SetVisVolume(mVec3::Zero(), radius);
        geom.SetLocalToWorld(At(p));
        geom.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    }
    // The game's update side: transforms recomputed, as world queries do.
    void Update() { level.world.CleanGeomNeedsUpdateList(); }
    void HandOver() { level.world.CleanGeomStateChangedList(); }

    LevelFixture level;
    std::vector<eRoom*> rooms;
};

TEST_F(GeomHandOver, AFreshGeomHasItsDefaultsAndGoesWithoutAWorld)
{
    auto* geom = new TestGeom();
    EXPECT_EQ(geom->GetGeomFlags(), 0x00E4u);
    EXPECT_EQ(geom->GetScale(), 1.0f);
    EXPECT_EQ(geom->GetLocalVisVolume().radius, -1.0f);
    EXPECT_EQ(geom->GetCollisionRadius(), -1.0f);
    EXPECT_EQ(geom->GetWorld(), nullptr);
    EXPECT_EQ(geom->GetTemplate(), nullptr);
    EXPECT_EQ(geom->GetGeomDrawState().m_roomListSphere.radius, -1.0f);
    delete geom;
    EXPECT_EQ(level.world.GetStateChangedList(), nullptr);
    EXPECT_EQ(level.world.GetNeedsUpdateList(), nullptr);
}

// A move and a removal are seen by the world's trees and rooms only inside
// the copy of the hand-over.
TEST_F(GeomHandOver, TreesAndRoomsChangeOnlyInsideTheCopy)
{
    HandOverGeom geom;
    Put(geom, mVec3(5, 5, 5), 2.0f);
    Update();
    const Filing nowhere = FilingOf(&geom);
    EXPECT_EQ(nowhere.room, nullptr);
    EXPECT_EQ(nowhere.inRoomTree, (std::vector<bool>{false, false}));
    HandOver();
    const Filing inFirst = FilingOf(&geom);
    EXPECT_EQ(inFirst.room, rooms[0]);
    EXPECT_EQ(inFirst.inRoomTree, (std::vector<bool>{true, false}));
    EXPECT_EQ(geom.GetPrimaryRoom(), rooms[0]);

    geom.SetLocalToWorld(At(mVec3(15, 5, 5)));
    Update();
    EXPECT_EQ(FilingOf(&geom), inFirst) << "moved in the update state only";
    EXPECT_EQ(geom.GetPrimaryRoom(), rooms[1]) << "the update state knows its new room";
    HandOver();
    const Filing inSecond = FilingOf(&geom);
    EXPECT_EQ(inSecond.room, rooms[1]);
    EXPECT_EQ(inSecond.inRoomTree, (std::vector<bool>{false, true}));

    geom.TakeOutOfWorld(); // active off, remove (0x800) on
    Update();
    EXPECT_EQ(FilingOf(&geom), inSecond) << "a removal waits for the hand-over";
    EXPECT_EQ(geom.GetWorld(), &level.world);
    HandOver();
    EXPECT_EQ(FilingOf(&geom).room, nullptr);
    EXPECT_EQ(FilingOf(&geom).inRoomTree, (std::vector<bool>{false, false}));
    EXPECT_FALSE(FilingOf(&geom).inWorldTree);
    EXPECT_EQ(geom.GetWorld(), nullptr);
    EXPECT_FALSE(geom.IsInStateChangedList());
    EXPECT_FALSE(geom.IsInNeedsUpdateList());
    EXPECT_EQ(geom.GetGeomFlags() & (eGeom::kFlagRemove | eGeom::kFlagTransformDirty), 0u);

    // Every change happened between the two sides of a copy.
    ASSERT_EQ(geom.before.size(), 3u);
    EXPECT_EQ(geom.before[0], nowhere);
    EXPECT_EQ(geom.after[0], inFirst);
    EXPECT_EQ(geom.before[1], inFirst);
    EXPECT_EQ(geom.after[1], inSecond);
    EXPECT_EQ(geom.before[2], inSecond);
    EXPECT_EQ(geom.after[2], FilingOf(&geom));
}

// A geom the world does not place (rooms place their own geometry) is
// never filed, moved or removed by the copy, active or not.
TEST_F(GeomHandOver, AGeomTheWorldDoesNotPlaceKeepsItsFiling)
{
    HandOverGeom unplaced;
    unplaced.SetGeomFlagsOnOff(eGeom::kFlagFixedInRoom, 0);
    Put(unplaced, mVec3(5, 5, 5), 2.0f);
    HandOver();
    EXPECT_EQ(FilingOf(&unplaced).room, nullptr);
    EXPECT_EQ(FilingOf(&unplaced).inRoomTree, (std::vector<bool>{false, false}));
    EXPECT_FALSE(FilingOf(&unplaced).inWorldTree);

    // Filed while the world placed it; then neither moved nor removed.
    HandOverGeom geom;
    Put(geom, mVec3(5, 5, 5), 2.0f);
    HandOver();
    const Filing filed = FilingOf(&geom);
    ASSERT_EQ(filed.room, rooms[0]);
    geom.SetGeomFlagsOnOff(eGeom::kFlagFixedInRoom, 0);
    geom.SetLocalToWorld(At(mVec3(15, 5, 5)));
    HandOver();
    EXPECT_EQ(FilingOf(&geom), filed) << "not moved";
    geom.SetGeomFlagsOnOff(0, eGeom::kFlagActive);
    HandOver();
    EXPECT_EQ(FilingOf(&geom), filed) << "not removed when inactive";
    EXPECT_EQ(geom.GetGeomDrawState().m_roomListSphere.radius, 4.0f) << "still the padded sphere it was filed with";
    EXPECT_EQ(geom.GetGeomDrawState().m_localToWorld.position, mVec3(15, 5, 5)) << "the draw state is copied";

    // Removal from the world applies to it all the same.
    geom.TakeOutOfWorld();
    unplaced.TakeOutOfWorld();
    HandOver();
    EXPECT_EQ(FilingOf(&geom).room, nullptr);
    EXPECT_EQ(FilingOf(&geom).inRoomTree, (std::vector<bool>{false, false}));
}

// Moving into the world takes a geom out of its room into the world's own
// ring and tree; one in no room is filed nowhere new, and only its primary
// room is cleared.
TEST_F(GeomHandOver, MovingIntoTheWorld)
{
    HandOverGeom inRoom, outside;
    Put(inRoom, mVec3(5, 5, 5), 2.0f);
    Put(outside, mVec3(50, 5, 5), 2.0f);
    HandOver();
    ASSERT_EQ(FilingOf(&inRoom).room, rooms[0]);
    const Filing out = FilingOf(&outside);
    ASSERT_TRUE(out.inWorldRing);
    const mSphere outSphere = outside.GetGeomDrawState().m_roomListSphere;

    for (HandOverGeom* g : {&inRoom, &outside})
    {
        g->SetPrimaryRoom(rooms[1]);
        g->SetGeomFlagsOnOff(eGeom::kFlagMoveIntoWorld, 0);
    }
    HandOver();
    EXPECT_EQ(FilingOf(&inRoom).room, nullptr);
    EXPECT_EQ(FilingOf(&inRoom).inRoomTree, (std::vector<bool>{false, false}));
    EXPECT_TRUE(FilingOf(&inRoom).inWorldRing);
    EXPECT_TRUE(FilingOf(&inRoom).inWorldTree);
    EXPECT_EQ(inRoom.GetGeomDrawState().m_roomListSphere.radius, 2.0f) << "filed with its own sphere";
    EXPECT_EQ(inRoom.GetPrimaryRoom(), nullptr);

    EXPECT_EQ(FilingOf(&outside), out) << "nothing filed anew";
    EXPECT_EQ(outside.GetGeomDrawState().m_roomListSphere.radius, outSphere.radius);
    EXPECT_EQ(outside.GetPrimaryRoom(), nullptr);
    EXPECT_EQ(outside.GetGeomFlags() & eGeom::kFlagMoveIntoWorld, 0u);
}

// Activation: a geom with a visibility volume becomes transform-dirty and
// waits in the needs-update ring; one whose radius times scale is 0 or less
// leaves that ring and its primary room.
TEST_F(GeomHandOver, ActivationWithAndWithoutAVisibilityVolume)
{
    struct Row
    {
        float radius;
        bool waits;
    };
    for (const Row& row : {Row{-1.0f, false}, Row{0.0f, false}, Row{2.0f, true}})
    {
        SCOPED_TRACE(row.radius);
        TestGeom geom;
        geom.AddToWorld(&level.world);
        geom.SetVisVolume(mVec3::Zero(), row.radius);
        geom.SetLocalToWorld(At(mVec3(5, 5, 5)));
        HandOver();
        geom.SetPrimaryRoom(rooms[1]);
        geom.AddToNeedsUpdateList();
        ASSERT_TRUE(geom.IsInNeedsUpdateList());
        geom.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
        EXPECT_TRUE(geom.IsInStateChangedList());
        EXPECT_EQ(geom.IsInNeedsUpdateList(), row.waits);
        EXPECT_EQ((geom.GetGeomFlags() & eGeom::kFlagTransformDirty) != 0, row.waits);
        if (!row.waits)
        {
            EXPECT_EQ(geom.GetPrimaryRoom(), nullptr);
        }
        else
        {
            EXPECT_EQ(geom.GetPrimaryRoom(), rooms[0]) << "recomputed from the position";
        }
        geom.TakeOutOfWorld();
        HandOver();
    }
}

// One table for both rings of the world: joins go directly after the head,
// a second join and a leave of a geom not in the ring do nothing, a head
// that leaves hands the head to its previous element.
TEST_F(GeomHandOver, TheTwoRings)
{
    struct Ring
    {
        const char* name;
        void (eGeom::*join)();
        void (eGeom::*leave)();
        eGeom* (eWorld::*head)() const;
        eGeom* (eGeom::*next)() const;
        bool (eGeom::*in)() const;
    };
    const Ring kRings[] = {
        {"state changed", &eGeom::AddToStateChangedList, &eGeom::RemoveFromStateChangedList,
         &eWorld::GetStateChangedList, &eGeom::GetStateChangedNext, &eGeom::IsInStateChangedList},
        {"needs update", &eGeom::AddToNeedsUpdateList, &eGeom::RemoveFromNeedsUpdateList,
         &eWorld::GetNeedsUpdateList, &eGeom::GetNeedsUpdateNext, &eGeom::IsInNeedsUpdateList},
    };
    struct Step
    {
        bool join;
        int geom;
    };
    struct Row
    {
        const char* name;
        std::vector<Step> steps;
        std::string order; // from the head along the next links
    };
    const Row kRows[] = {
        {"join twice", {{true, 0}, {true, 0}}, "a"},
        {"joins go after the head", {{true, 0}, {true, 1}, {true, 2}}, "acb"},
        {"leave when absent", {{true, 0}, {false, 1}}, "a"},
        {"leave the head of one", {{true, 0}, {false, 0}}, ""},
        {"leave the head of three", {{true, 0}, {true, 1}, {true, 2}, {false, 0}}, "bc"},
        {"leave the middle of three", {{true, 0}, {true, 1}, {true, 2}, {false, 2}}, "ab"},
        {"leave all, join again", {{true, 0}, {true, 1}, {false, 1}, {false, 0}, {true, 2}}, "c"},
    };
    for (const Ring& ring : kRings)
    {
        for (const Row& row : kRows)
        {
            SCOPED_TRACE(std::string(ring.name) + ": " + row.name);
            eWorld world;
            TestGeom geoms[3];
            for (TestGeom& g : geoms)
            {
                g.SetWorld(&world);
                g.UpdateLocalToWorld(); // transform up to date, so leaving is the ring's own
                g.RemoveFromStateChangedList();
            }
            ASSERT_EQ((world.*ring.head)(), nullptr);
            for (const Step& s : row.steps)
                (geoms[s.geom].*(s.join ? ring.join : ring.leave))();

            // Walk the ring: the links agree both ways and close the loop.
            std::string order;
            eGeom* const head = (world.*ring.head)();
            for (eGeom* g = head; g && order.size() <= 3;)
            {
                const int i = static_cast<int>(static_cast<TestGeom*>(g) - geoms);
                order += static_cast<char>('a' + i);
                eGeom* const next = (g->*ring.next)();
                ASSERT_NE(next, nullptr);
                EXPECT_TRUE((next->*ring.in)());
                g = next != head ? next : nullptr;
            }
            EXPECT_EQ(order, row.order);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ((geoms[i].*ring.in)(), row.order.find(static_cast<char>('a' + i)) != std::string::npos)
                    << i;
            for (TestGeom& g : geoms)
                (g.*ring.leave)();
            EXPECT_EQ((world.*ring.head)(), nullptr);
            for (TestGeom& g : geoms)
                g.SetWorld(nullptr);
        }
    }
}

// Frames are compared by position, then the x, y and z of each basis row;
// the fourth word of each row is never compared. An equal frame marks
// nothing and queues nothing.
TEST_F(GeomHandOver, FramesAreComparedByTheirTwelveComponents)
{
    TestGeom geom;
    geom.AddToWorld(&level.world);
    mOCS frame = At(mVec3(1, 2, 3));
    geom.SetLocalToWorld(frame);
    Update();
    HandOver();
    ASSERT_EQ(geom.GetGeomFlags() & eGeom::kFlagTransformDirty, 0u);
    ASSERT_FALSE(geom.IsInNeedsUpdateList());

    // The frame as sixteen words: rows right, forward, up, then the position.
    for (int word = 0; word < 16; ++word)
    {
        SCOPED_TRACE(word);
        mOCS changed = frame;
        float words[16];
        std::memcpy(words, &changed, sizeof words);
        words[word] += 0.5f;
        std::memcpy(static_cast<void*>(&changed), words, sizeof words);
        geom.SetLocalToWorld(changed);
        const bool compared = word % 4 != 3;
        EXPECT_EQ((geom.GetGeomFlags() & eGeom::kFlagTransformDirty) != 0, compared);
        EXPECT_EQ(geom.IsInNeedsUpdateList(), compared);
        EXPECT_FALSE(geom.IsInStateChangedList()) << "queued for the copy once recomputed";
        geom.SetLocalToWorld(frame);
        Update();
        HandOver();
    }
}

TEST_F(GeomHandOver, VisibilityVolumeAndScale)
{
    TestGeom geom;
    geom.AddToWorld(&level.world);
    geom.SetVisVolume(mVec3(1, 0, 0), 2.0f);
    geom.SetLocalToWorld(At(mVec3(5, 5, 5)));
    HandOver();
    level.world.CleanGeomNeedsUpdateList();

    geom.SetVisVolume(mSphere(mVec3(1, 0, 0), 2.0f));
    EXPECT_FALSE(geom.IsInStateChangedList()) << "an equal sphere changes nothing";
    EXPECT_EQ(geom.GetGeomFlags() & eGeom::kFlagTransformDirty, 0u);
    geom.SetVisVolume(mVec3(1, 0, 0), 3.0f);
    EXPECT_TRUE(geom.IsInStateChangedList());
    EXPECT_NE(geom.GetGeomFlags() & eGeom::kFlagTransformDirty, 0u);
    HandOver();

    geom.SetScale(0.0f, 0x20);
    EXPECT_EQ(geom.GetScale(), 0.00001f);
    EXPECT_EQ(geom.GetGeomFlags() & eGeom::kFlagScaleAxes, 0x20u) << "the axis bits are replaced";
    EXPECT_EQ(geom.GetGeomFlags() & eGeom::kFlagTransformDirty, 0u) << "a scale does not dirty the transform";
    EXPECT_TRUE(geom.IsInStateChangedList());

    // The scale applies to the sphere's centre on the flagged axes only.
    mOCS turned = At(mVec3(5, 5, 5));
    turned.basis.SetH(90.0f);
    geom.SetScale(2.0f, 0x20);
    geom.SetLocalToWorld(turned);
    const mSphere world = geom.GetWorldVisVolume();
    EXPECT_NEAR(world.x, 5.0f, 1e-5f);
    EXPECT_NEAR(world.y, 7.0f, 1e-5f) << "x scaled by 2 and turned onto +y";
    EXPECT_EQ(world.radius, 6.0f);
    HandOver();
    EXPECT_NEAR(geom.GetGeomDrawState().GetWorldVisVolume().y, 7.0f, 1e-5f);
    geom.TakeOutOfWorld();
    HandOver();
}

// A template change of an active geom takes it out of the world's trees and
// puts it back at once; a handle that does not resolve leaves no template.
TEST_F(GeomHandOver, TemplatesChangeWhileTheGeomIsOutOfTheWorld)
{
    HandOverGeom geom;
    Put(geom, mVec3(5, 5, 5), 2.0f);
    HandOver();
    ASSERT_EQ(FilingOf(&geom).room, rooms[0]);
    TestGeomTemplate geomTemplate;
    cManager::Add(&geomTemplate);
    geom.before.clear();
    geom.after.clear();
    geom.SetTemplate(cHandleT<eGeomTemplate>(&geomTemplate), true);
    EXPECT_EQ(geom.GetTemplate(), &geomTemplate);
    EXPECT_EQ(geom.resets, 1);
    ASSERT_EQ(geom.after.size(), 2u);
    EXPECT_EQ(geom.after[0].room, nullptr) << "out of the trees";
    EXPECT_EQ(geom.after[1].room, rooms[0]) << "and back";
    EXPECT_TRUE(geom.IsActive());

    geom.SetTemplate(cHandleT<eGeomTemplate>(), false);
    EXPECT_EQ(geom.GetTemplate(), nullptr);
    EXPECT_EQ(geom.resets, 1);
}

// A copy takes the source's placement and appearance, never its world, its
// rings or its filing: the source can leave everything afterwards and the
// rings hold together.
TEST_F(GeomHandOver, ACopyTakesPlacementNotLinks)
{
    HandOverGeom source;
    Put(source, mVec3(5, 5, 5), 2.0f);
    source.SetCullFlags(0x31);
    source.SetScale(1.5f, 0x60);
    HandOver();
    source.SetLocalToWorld(At(mVec3(6, 5, 5)));

    TestRoomGeom copy;
    copy.AssignCopy(&source);
    EXPECT_EQ(copy.GetUpdateLocalToWorld().position, mVec3(6, 5, 5));
    EXPECT_EQ(copy.GetGeomDrawState().m_localToWorld.position, mVec3(5, 5, 5));
    EXPECT_EQ(copy.GetGeomFlags(), source.GetGeomFlags());
    EXPECT_EQ(copy.GetCullFlags(), 0x31u);
    EXPECT_EQ(copy.GetScale(), 1.5f);
    EXPECT_EQ(copy.GetLocalVisVolume().radius, 2.0f);
    EXPECT_EQ(copy.GetWorld(), nullptr);
    EXPECT_FALSE(copy.IsInStateChangedList());
    EXPECT_FALSE(copy.IsInNeedsUpdateList());
    EXPECT_EQ(copy.GetGeomDrawState().m_pRoom, nullptr);
    EXPECT_EQ(copy.GetGeomDrawState().m_pRoomNodes, nullptr);
    EXPECT_EQ(copy.GetPrimaryRoom(), nullptr);

    source.TakeOutOfWorld();
    HandOver();
    EXPECT_EQ(level.world.GetStateChangedList(), nullptr);
    EXPECT_EQ(FilingOf(&source).inRoomTree, (std::vector<bool>{false, false}));
}
} // namespace eGeomTest
