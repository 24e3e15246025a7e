// Portals: the stored form, the clip table (polygons, views, spheres,
// frustums), and connecting rooms.
#include "engine/render/eCamera.h"
#include "engine/world/ePortal.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/world/LevelFixture.h"
#include "tests/engine/world/TestGeoms.h"

#include <gtest/gtest.h>

namespace
{
// Tests a portal, a rectangular opening that joins two rooms. A stored block gives its corners,
// plane and frame, which Clip then uses in several ways: to narrow a view to what shows through
// the opening, and to test spheres and frustums against it. Another form cuts a polygon with a
// plane and keeps the side the normal points to. The last test adds two rooms to a level one after
// the other and checks what connecting the second does to geoms filed earlier.
constexpr uint32_t kPortalMarker = 0x600DF00D;

using Portals = ObjectFileFixture;

TEST_F(Portals, ReadTheStoredFormOfVersionOneOnly)
{
    // An opening at x = 4, with y from -1 to 2 and z from 0 to 3. Width and height are therefore
    // both 3, the frame starts at the low corner (4, -1, 0), and corner 2 lies opposite, at (4, 2,
    // 3).
    LevelFiles::Portal spec = LevelFiles::PortalAtX(4, -1, 2, 0, 3);
    spec.name = "Door";
    for (uint32_t version : {1u, 2u})
    {
        spec.version = version;
        ObjectFileWriter w;
        LevelFiles::PortalBlock(w, spec);
        w.U32(kPortalMarker);
        auto file = Open(w);
        ePortal portal;
        EXPECT_EQ(portal.Read(*file, nullptr), version == 1);
        EXPECT_EQ(ReadMarker(*file), kPortalMarker);
        // A refused portal keeps its width of 0; the checks further down apply only to one that
        // was read.
        if (version != 1)
        {
            EXPECT_EQ(portal.m_fWidth, 0.0f);
            continue;
        }
        EXPECT_STREQ(portal.GetName(), "Door");
        EXPECT_EQ(portal.m_corners[2], mVec3(4, 2, 3));
        EXPECT_EQ(portal.m_plane.GetNormal(), mVec3(1, 0, 0));
        EXPECT_EQ(portal.m_plane.offset, 4.0f);
        EXPECT_EQ(portal.m_frame.position, mVec3(4, -1, 0));
        EXPECT_EQ(portal.m_frame.basis.right, mVec3(0, 1, 0));
        EXPECT_EQ(portal.m_fWidth, 3.0f);
        EXPECT_EQ(portal.m_fHeight, 3.0f);
        EXPECT_TRUE(portal.IsActive());
        // Reading connects no rooms. That happens when a room that uses the portal is added to the
        // world.
        EXPECT_TRUE(portal.m_frontRoom.IsEmpty());

        ePortal copy;
        // The portal was active after the read, so switching it off first shows that the copy
        // takes the flag over.
        portal.Activate(false);
        copy.AssignCopy(&portal);
        EXPECT_FALSE(copy.IsActive());
        EXPECT_EQ(copy.m_corners[2], portal.m_corners[2]);
    }
}

// The portal in the plane y = 10, x and z in [-1, 1], facing the eye at the
// origin (its normal -y).
void MakeFacingPortal(ePortal& p)
{
    // The corners go around the opening in order, starting at the one that is also the frame's
    // origin.
    p.m_corners[0].Set(-1, 10, -1);
    p.m_corners[1].Set(1, 10, -1);
    p.m_corners[2].Set(1, 10, 1);
    p.m_corners[3].Set(-1, 10, 1);
    // The offset is measured along the normal: a point at y = 10 gives -10 along -y. The eye at
    // the origin then has distance 0 - (-10) = 10, in front of the plane.
    p.m_plane = mPlane(mVec3(0, -1, 0), -10);
    p.m_frame.position.Set(-1, 10, -1);
    // Right runs along the width, forward is the plane's normal and up runs along the height, all
    // from corner 0.
    p.m_frame.basis = mBasis(mVec3(1, 0, 0), mVec3(0, -1, 0), mVec3(0, 0, 1));
    p.m_fWidth = 2;
    p.m_fHeight = 2;
}

// At heading 0 the camera looks along +y, towards a portal at y = 10; at 180 it looks away from
// it.
eCamera CameraAt(const mVec3& eye, float heading)
{
    return LevelCamera(eye, heading);
}

TEST(PortalClip, PolygonsAgainstAPlane)
{
    const mVec3 square[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    struct Case
    {
        const char* what;
        mPlane plane;
        int count;
        bool result;
    } cases[] = {
        {"wholly in front", mPlane(mVec3(0, 0, 1), -2), 4, true},
        {"halved", mPlane(mVec3(1, 0, 0), 0), 4, true},
        {"a corner cut off", mPlane(mVec3(0.70710677f, 0, 0.70710677f), 0.70710677f), 3, true},
        {"touching at a corner only", mPlane(mVec3(0.70710677f, 0, 0.70710677f), 1.4142135f), 0, false},
        {"in the plane (edge-on)", mPlane(mVec3(0, 1, 0), 0), 0, false},
        {"wholly behind", mPlane(mVec3(0, 0, 1), 2), 0, false},
    };
    // The part in front of the plane is kept. The cut corner keeps x + z >= 1, the triangle (1,
    // 0), (1, 1), (0, 1) in x and z. Touching the plane at one corner or lying in it leaves no
    // area in front, so both count as nothing.
    for (const Case& c : cases)
    {
        mVec3 out[ePortal::kMaxClipPoints];
        // Starting at -1 shows that count is written even when nothing is left of the polygon.
        int count = -1;
        EXPECT_EQ(ePortal::Clip(c.plane, square, 4, out, count), c.result) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        for (int i = 0; i < count; ++i)
            EXPECT_GE(c.plane.Distance(out[i]), -1e-5f) << c.what;
    }
}

TEST(PortalClip, TheViewThroughAPortal)
{
    ePortal portal;
    MakeFacingPortal(portal);
    {
        // Straight on: the frustum narrows to the portal and so does the
        // screen rectangle, around the centre of the 640 x 480 view.
        const eCamera camera = CameraAt(mVec3(0, 0, 0), 0.0f);
        mFrustum narrowed;
        eViewport viewport(0, 0, 640, 480);
        // The same viewport is passed in and out, so Clip has to work when its result replaces its
        // input.
        ASSERT_TRUE(portal.Clip(camera, mVec3(0, 0, 0), viewport, camera.GetWorldFrustum(), false, &narrowed,
                                &viewport));
        // The opening reaches 1 to each side at a distance of 10, a small part of the view, so its
        // rectangle must lie well inside the screen.
        EXPECT_GT(viewport.m_x, 250);
        EXPECT_LT(viewport.m_x + viewport.m_w, 390);
        EXPECT_GT(viewport.m_y, 170);
        EXPECT_LT(viewport.m_y + viewport.m_h, 310);
        EXPECT_NEAR(viewport.m_x + viewport.m_w / 2, 320, 2);
        // Looks at the side planes alone, and one negative distance puts a point outside. The near
        // plane is compared separately below, where it must be the camera's own.
        auto inside = [&](const mVec3& p) {
            for (int i = mFrustum::kLeft; i <= mFrustum::kBottom; ++i)
                if (narrowed.planes[i].Distance(p) < 0.0f)
                    return false;
            return true;
        };
        for (int i = mFrustum::kLeft; i <= mFrustum::kBottom; ++i)
            EXPECT_NEAR(narrowed.planes[i].Distance(mVec3(0, 0, 0)), 0.0f, 1e-5f) << "planes pass through the eye";
        EXPECT_TRUE(inside(mVec3(0, 10, 0))) << "the portal's centre";
        // At the portal's distance these points lie 2 beyond its edges, one past each side, so
        // each side plane is put to the test.
        for (const mVec3& beside : {mVec3(3, 10, 0), mVec3(-3, 10, 0), mVec3(0, 10, 3), mVec3(0, 10, -3)})
            EXPECT_FALSE(inside(beside)) << beside.x << " " << beside.z;
        EXPECT_EQ(narrowed.planes[mFrustum::kNear].offset, camera.GetWorldFrustum().planes[mFrustum::kNear].offset);
    }
    {
        // Edge-on: the eye lies in the portal's plane (x = 0), which runs
        // straight ahead of it: the portal's screen rectangle has no width.
        ePortal edgeOn;
        // The opening stands 5 to 15 ahead in the middle of the view, so being out of sight cannot
        // be the reason for the refusal.
        edgeOn.m_corners[0].Set(0, 5, -1);
        edgeOn.m_corners[1].Set(0, 15, -1);
        edgeOn.m_corners[2].Set(0, 15, 1);
        edgeOn.m_corners[3].Set(0, 5, 1);
        edgeOn.m_plane = mPlane(mVec3(1, 0, 0), 0);
        edgeOn.m_frame.position.Set(0, 5, -1);
        edgeOn.m_frame.basis = mBasis(mVec3(0, 1, 0), mVec3(1, 0, 0), mVec3(0, 0, 1));
        const eCamera camera = CameraAt(mVec3(0, 0, 0), 0.0f);
        mFrustum narrowed;
        eViewport viewport(0, 0, 640, 480);
        EXPECT_FALSE(edgeOn.Clip(camera, mVec3(0, 0, 0), viewport, camera.GetWorldFrustum(), false, &narrowed,
                                 &viewport));
    }
    {
        // A big floor portal turned 30 degrees under the eye: a corner of
        // the rectangle around what the view sees of it lies behind the
        // eye, so the frustum narrows but the screen rectangle stays.
        ePortal floor;
        const mVec3 a(0.8660254f, 0.5f, 0), b(-0.5f, 0.8660254f, 0);
        // Turns floor coordinates into a point, with u along a and v along b, counted from the
        // spot 1 below the eye. The corners are 100 away from that spot on both axes.
        auto at = [&](float u, float v) {
            mVec3 p(0, 0, -1);
            p.AddScaled(a, u);
            p.AddScaled(b, v);
            return p;
        };
        floor.m_corners[0] = at(-100, -100);
        floor.m_corners[1] = at(100, -100);
        floor.m_corners[2] = at(100, 100);
        floor.m_corners[3] = at(-100, 100);
        floor.m_frame.position = floor.m_corners[0];
        floor.m_frame.basis = mBasis(a, mVec3(0, 0, 1), b);
        floor.m_fWidth = floor.m_fHeight = 200;
        floor.m_plane = mPlane(mVec3(0, 0, 1), -1);
        const eCamera camera = CameraAt(mVec3(0, 0, 0), 0.0f);
        mFrustum narrowed;
        // This rectangle differs from the full screen, so getting it back shows that the incoming
        // one was kept and not one worked out from the camera.
        const eViewport incoming(10, 20, 300, 200);
        eViewport viewport = incoming;
        EXPECT_TRUE(floor.Clip(camera, mVec3(0, 0, 0), incoming, camera.GetWorldFrustum(), false, &narrowed,
                               &viewport));
        EXPECT_EQ(viewport, incoming);
        EXPECT_NEAR(narrowed.planes[mFrustum::kLeft].Distance(mVec3(0, 0, 0)), 0.0f, 1e-3f);
    }
    {
        // Looking away: nothing of the portal is in the frustum.
        const eCamera camera = CameraAt(mVec3(0, 0, 0), 180.0f);
        eViewport viewport(0, 0, 640, 480);
        // The answer is no, so there is no narrowed frustum to deliver and its place is passed as
        // null.
        EXPECT_FALSE(portal.Clip(camera, mVec3(0, 0, 0), viewport, camera.GetWorldFrustum(), false, nullptr,
                                 &viewport));
    }
}

TEST(PortalClip, SpheresAndFrustums)
{
    ePortal portal;
    MakeFacingPortal(portal); // frame: right +x, forward -y, up +z from (-1, 10, -1)
    struct Case
    {
        const char* what;
        mVec3 centre;
        float radius;
        bool overlaps;
    } cases[] = {
        {"at the centre", {0, 10, 0}, 0.1f, true},
        {"a gap to the plane equal to the radius", {0, 9, 0}, 1.0f, true},
        {"a gap to the plane just over the radius", {0, 8.99f, 0}, 1.0f, false},
        {"beside the right edge by the radius", {1.5f, 10, 0}, 0.5f, true},
        {"beside the right edge by more", {1.6f, 10, 0}, 0.5f, false},
        {"above the top by more", {0, 10, 1.6f}, 0.5f, false},
        {"near a corner, outside the disc but inside the slab test", {1.4f, 10, 1.4f}, 0.5f, true},
    };
    // The sphere is tested one axis at a time: it must come within its radius of the plane and of
    // the rectangle's extent along right and along up. At (1.4, 10, 1.4) it is 0.4 past two edges,
    // less than 0.5 each, although the corner is about 0.57 away. An overlap near a corner can
    // thus be reported for a sphere that does not touch.
    for (const Case& c : cases)
        EXPECT_EQ(portal.Clip(mSphere(c.centre, c.radius)), c.overlaps) << c.what;

    const eCamera ahead = CameraAt(mVec3(0, 0, 0), 0.0f);
    EXPECT_TRUE(portal.Clip(ahead.GetWorldFrustum()));
    const eCamera behind = CameraAt(mVec3(0, 0, 0), 180.0f);
    EXPECT_FALSE(portal.Clip(behind.GetWorldFrustum()));
}

TEST(PortalRooms, ConnectingTheSecondRoomRefilesTheFirstRoomsGeomsNearThePortal)
{
    LevelFixture level;
    // The door's normal points along +x, so the room from x = 10 to 20 is in front and the one
    // from 0 to 10 behind. The last list gives the side of the door each room is on, 0 for front
    // and 1 for back.
    ePortal* door = level.MakePortal(LevelFiles::PortalAtX(10, 0, 10, 0, 10));
    eRoom* front = level.MakeRoom({10, 0, 0}, {20, 10, 10}, {door}, {0});
    eRoom* back = level.MakeRoom({0, 0, 0}, {10, 10, 10}, {door}, {1});
    // The front room joins alone, so that the geoms are filed while the door still leads nowhere.
    front->AddToWorld(&level.world, nullptr);
    EXPECT_EQ(door->m_frontRoom.Get(), front);
    EXPECT_TRUE(door->m_backRoom.IsEmpty());

    // Two geoms filed in the front room: one near the door, one far away.
    TestGeom nearDoor, farAway;
    for (TestGeom* g : {&nearDoor, &farAway})
        g->AddToWorld(&level.world);
    level.world.CleanGeomStateChangedList();
    // Both have radius 0.5; their centres are 1 and 9 away from the door's plane.
    nearDoor.Place(mVec3(11, 5, 5), 0.5f);
    farAway.Place(mVec3(19, 5, 5), 0.5f);
    for (TestGeom* g : {&nearDoor, &farAway})
    {
        // Files the geom by hand: its visible sphere, enlarged by the padding, goes into the front
        // room's list and the room is noted in the geom. Then both signs of pending work, the
        // entry in the changed list and kFlagRefile, are cleared. Without that, the checks below
        // could not tell a new request from an old one.
        g->GetGeomDrawState().m_roomListSphere = g->GetGeomDrawState().m_worldVisVolume;
        g->GetGeomDrawState().m_roomListSphere.radius += eWorld::kRoomListPadding;
        int count = 0;
        front->BuildRoomGeomList(eWorld::GetNewCullId(), g, g->GetGeomDrawState().m_roomListSphere, nullptr, count);
        ASSERT_EQ(count, 1);
        g->GetGeomDrawState().m_pRoom = front;
        g->RemoveFromStateChangedList();
        g->SetGeomFlagsOnOff(0, eGeom::kFlagRefile);
    }
    ASSERT_EQ(level.world.GetStateChangedList(), nullptr);

    // While the back side was empty, no geom could be filed through the door. Connecting the
    // second room therefore asks for those near the door to be filed again, by flag and by list;
    // the far one keeps its filing.
    back->AddToWorld(&level.world, nullptr);
    EXPECT_EQ(door->m_backRoom.Get(), back);
    EXPECT_TRUE(nearDoor.GetGeomFlags() & eGeom::kFlagRefile);
    EXPECT_TRUE(nearDoor.IsInStateChangedList());
    EXPECT_FALSE(farAway.GetGeomFlags() & eGeom::kFlagRefile);
    EXPECT_FALSE(farAway.IsInStateChangedList());

    // A slot that holds a live room keeps it.
    eRoom* other = level.MakeRoom({0, 0, 0}, {1, 1, 1});
    // Passing true selects the back side, which already holds a live room, so the call changes
    // nothing.
    door->ConnectRoom(other, true);
    EXPECT_EQ(door->m_backRoom.Get(), back);
    door->DisconnectRoom(other, true);
    EXPECT_EQ(door->m_backRoom.Get(), back) << "only the room it holds is disconnected";
    door->DisconnectRoom(back, true);
    EXPECT_TRUE(door->m_backRoom.IsEmpty());
}
} // namespace
