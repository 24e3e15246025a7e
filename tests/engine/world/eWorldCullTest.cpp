// Culling a view: the walk through rooms and portals with screen
// rectangles, the room trees from outside, the world's own geoms, and the
// sky of the camera.
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/world/eSky.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/world/LevelFixture.h"
#include "tests/engine/world/TestGeoms.h"

#include <gtest/gtest.h>

namespace eWorldCullTest
{
// Culls small levels of box rooms joined by portals and reads back which geoms were reached, with
// which clip flags and in which scissor rectangle. RecordingGeom logs a cull and remembers its id,
// so a geom reached along two paths in one cull logs once. The WorldCull fixture holds the level,
// the draw context and the geoms. Tests add their rooms before their geoms, because a geom is
// filed into rooms when the world's list of changed geoms is cleaned. The sky and sun tests set up
// the camera and check what is seen outside.
struct CullRecord
{
    uint32_t cullId;
    unsigned clipFlags;
    int rectIndex;
};

// Logs every cull it takes (once per cull id, as every geom kind does).
class RecordingGeom : public TestGeom
{
public:
    void Cull(eDrawContext& dc, const eCamera&, unsigned cullId, const eViewport&, const mFrustum&,
              unsigned clipFlags, unsigned) const override
    {
        if (m_drawState.m_nLastCullId == cullId)
            return;
        m_drawState.m_nLastCullId = cullId;
        // The current scissor index is taken at the moment of the cull, since the walk changes it
        // from room to room; -1 means no rectangle was set.
        log.push_back({cullId, clipFlags, dc.GetCurScissorIndex()});
    }
    // Mutable because Cull is const and still has to record.
    mutable std::vector<CullRecord> log;
};

class WorldCull : public ObjectFileFixture
{
protected:
    // With the bits of both masks set, no geom is skipped for its cull groups unless a test resets
    // the context with a narrower mask.
    WorldCull() { dc.Reset(0xFFFF, 0xFFFFFFFF); }

    // A camera at the eye looking along +x.
    static eCamera CameraAt(const mVec3& eye, uint32_t cullType = 0x1) { return LevelCamera(eye, -90.0f, cullType); }
    // A room 10 wide from x0, 10 deep and high.
    eRoom* Room(float x0, const std::vector<ePortal*>& portals = {}, const std::vector<uint8_t>& sides = {})
    {
        return level.MakeRoom({x0, 0, 0}, {x0 + 10, 10, 10}, portals, sides);
    }
    void AddSet(const std::vector<eRoom*>& rooms)
    {
        // Cleaning the changed list here, and again in Geom, settles the filing before the caller
        // goes on to look at rooms or cull.
        level.MakeRoomSet(rooms)->AddToWorld(&level.world);
        level.world.CleanGeomStateChangedList();
    }
    RecordingGeom& Geom(const mVec3& at, float radius = 0.5f)
    {
        // Geoms live behind unique_ptr so that references handed out earlier stay valid when the
        // vector grows.
        geoms.push_back(std::make_unique<RecordingGeom>());
        RecordingGeom& g = *geoms.back();
        g.SetCullFlags(1);
        g.AddToWorld(&level.world);
        g.Place(at, radius);
        level.world.CleanGeomStateChangedList();
        return g;
    }
    void Cull(const eCamera& camera, bool ignorePortals = false)
    {
        const mVec3 eye = camera.GetCameraToWorld().position;
        level.world.Cull(dc, camera, camera.GetViewport(), camera.GetWorldFrustum(), eye, ignorePortals);
    }

    // Members are destroyed in reverse order, so the geoms go before the level whose world they
    // are filed in.
    LevelFixture level;
    eDrawContext dc;
    std::vector<std::unique_ptr<RecordingGeom>> geoms;
};

TEST_F(WorldCull, RoomsThroughPortalsGetNarrowedRectanglesWhenTheCullTypeAsks)
{
    // The first door leaves a 4 x 4 opening in a 10 x 10 wall and the second fills its wall. That
    // makes the first the one that narrows the view, while the second adds nothing to it.
    ePortal* door = level.MakePortal(LevelFiles::PortalAtX(10, 3, 7, 3, 7));
    ePortal* door2 = level.MakePortal(LevelFiles::PortalAtX(20, 0, 10, 0, 10));
    eRoom* a = Room(0, {door}, {1});
    eRoom* b = Room(10, {door, door2}, {0, 1});
    eRoom* c = Room(20, {door2}, {0});
    AddSet({a, b, c});
    RecordingGeom& inA = Geom(mVec3(5, 5, 5));
    RecordingGeom& inB = Geom(mVec3(15, 5, 5));
    RecordingGeom& inC = Geom(mVec3(25, 5, 5));
    RecordingGeom& global = Geom(mVec3(-50, 5, 5));
    ASSERT_EQ(global.GetGeomDrawState().m_pRoom, nullptr);

    struct Case
    {
        uint32_t cullType;
        bool narrowed;
    } cases[] = {{0x1, true}, {0x8, false}};
    for (const Case& c : cases)
    {
        // Resetting drops the rectangles of the case before, so index 0 is the full viewport again
        // and the count of rectangles belongs to this case alone.
        dc.Reset(0xFFFF, 0xFFFFFFFF);
        const eCamera camera = CameraAt(mVec3(2, 5, 5), c.cullType);
        Cull(camera);
        for (RecordingGeom* g : {&inA, &inB, &inC})
            ASSERT_EQ(g->log.size(), 1u) << c.cullType;
        EXPECT_TRUE(global.log.empty()) << "an enclosed-free start room sees outside, but the global geom is "
                                           "behind the camera";
        EXPECT_EQ(inA.log.back().rectIndex, 0);
        EXPECT_EQ(dc.GetScissorRect(0), eViewport(0, 0, 640, 480));
        if (c.narrowed)
        {
            EXPECT_EQ(inB.log.back().rectIndex, 1) << "the door's rectangle";
            const eViewport& r = dc.GetScissorRect(1);
            EXPECT_GT(r.m_x, 0);
            EXPECT_LT(r.m_x + r.m_w, 640);
            EXPECT_EQ(inC.log.back().rectIndex, 1) << "seen through the small door, the same rectangle";
        }
        else
        {
            EXPECT_EQ(inB.log.back().rectIndex, 0) << "the viewport passes unnarrowed";
            EXPECT_EQ(inC.log.back().rectIndex, 0);
            EXPECT_EQ(dc.GetNumScissors(), 1);
        }
        EXPECT_EQ(dc.GetCurScissorIndex(), -1) << "restored after the walk";
        EXPECT_FALSE(dc.IsOutsideVisible()) << "cleared at the end of the cull";
        for (RecordingGeom* g : {&inA, &inB, &inC})
            g->log.clear();
    }
}

TEST_F(WorldCull, ARoomReachedTwiceCullsEachGeomOnceInTheUnionOfItsRectangles)
{
    // The doors share one wall and span 0 to 3 and 7 to 10 along the same axis, with a gap of 4
    // between them, so their screen rectangles differ.
    ePortal* low = level.MakePortal(LevelFiles::PortalAtX(10, 0, 3, 3, 7));
    ePortal* high = level.MakePortal(LevelFiles::PortalAtX(10, 7, 10, 3, 7));
    eRoom* a = Room(0, {low, high}, {1, 1});
    eRoom* b = Room(10, {low, high}, {0, 0});
    AddSet({a, b});
    RecordingGeom& inB = Geom(mVec3(15, 5, 5), 3.0f); // seen through both doors
    const eCamera camera = CameraAt(mVec3(2, 5, 5));

    // The two rectangles the doors give on their own.
    eViewport rects[2];
    int i = 0;
    for (ePortal* p : {low, high})
    {
        mFrustum f;
        // Clip narrows the rectangle it is given, so each door starts again from the full
        // viewport.
        rects[i] = camera.GetViewport();
        ASSERT_TRUE(p->Clip(camera, mVec3(2, 5, 5), camera.GetViewport(), camera.GetWorldFrustum(), true, &f,
                            &rects[i]));
        ++i;
    }
    Cull(camera);
    ASSERT_EQ(inB.log.size(), 1u);
    ASSERT_GE(b->m_nRectIndex, 0);
    const eViewport& r = dc.GetScissorRect(b->m_nRectIndex);
    const int left = std::min(rects[0].m_x, rects[1].m_x);
    const int top = std::min(rects[0].m_y, rects[1].m_y);
    const int right = std::max(rects[0].m_x + rects[0].m_w, rects[1].m_x + rects[1].m_w);
    const int bottom = std::max(rects[0].m_y + rects[0].m_h, rects[1].m_y + rects[1].m_h);
    // The union is one bounding rectangle, so it also covers the strip of wall between the doors.
    EXPECT_EQ(r, eViewport(left, top, right - left, bottom - top));
    // Were the two rectangles equal, the union check would pass even if just one door had been
    // counted.
    EXPECT_NE(rects[0], rects[1]);
}

TEST_F(WorldCull, AWalkNeverReentersARoomOnItsPath)
{
    // Two doors between A and B whose planes both let the eye through, so
    // that B sees A again: the walk goes A -> B and stops there.
    ePortal* there = level.MakePortal(LevelFiles::PortalAtX(10, 0, 5, 0, 10));
    ePortal* back = level.MakePortal(LevelFiles::PortalAtX(10, 5, 10, 0, 10));
    back->m_plane = mPlane(mVec3(1, 0, 0), -100); // the eye is in front of it
    eRoom* a = Room(0, {there, back}, {1, 0});
    eRoom* b = Room(10, {there, back}, {0, 0});
    back->m_frontRoom = b;
    back->m_backRoom = a;
    AddSet({a, b});
    RecordingGeom& inA = Geom(mVec3(5, 5, 5));
    RecordingGeom& inB = Geom(mVec3(15, 5, 5));
    const eCamera camera = CameraAt(mVec3(2, 5, 5));
    Cull(camera);
    EXPECT_EQ(inA.log.size(), 1u);
    EXPECT_EQ(inB.log.size(), 1u);
    // A room is marked while the walk is inside it; both marks must be back at 0 once the walk has
    // unwound.
    EXPECT_EQ(a->m_bOnStack, 0);
    EXPECT_EQ(b->m_bOnStack, 0);
}

TEST_F(WorldCull, AFullRectangleTableLeavesTheStartRoomWithoutOne)
{
    eRoom* a = Room(0);
    AddSet({a});
    RecordingGeom& inA = Geom(mVec3(5, 5, 5));
    // The x of each rectangle is its loop index, which keeps them distinct. A repeated rectangle
    // would get its old index back and the table would not fill.
    for (int i = 0; i < eDrawContext::kMaxScissors; ++i)
        ASSERT_EQ(dc.FindOrAddScissor(eViewport(i, 0, 1, 1)), i);
    EXPECT_EQ(dc.FindOrAddScissor(eViewport(999, 0, 1, 1)), -1) << "the 257th rectangle is refused";
    const eCamera camera = CameraAt(mVec3(2, 5, 5));
    // Both visits share this id, so the second one reaches the geom again without a second log
    // entry.
    const uint32_t id = eWorld::GetNewCullId();
    for (int visit = 0; visit < 2; ++visit)
    {
        a->CullPortals(dc, camera, id, camera.GetWorldFrustum(), mVec3(2, 5, 5), camera.GetViewport(),
                       cHandleT<ePortal>(), cHandleT<eRoom>());
        EXPECT_EQ(a->m_nRectIndex, -1) << "visit " << visit;
    }
    ASSERT_EQ(inA.log.size(), 1u);
    EXPECT_EQ(inA.log[0].rectIndex, -1);
    EXPECT_EQ(dc.GetNumScissors(), eDrawContext::kMaxScissors);
}

TEST_F(WorldCull, FromOutsideEnclosedRoomsAreSkippedUnlessPortalsAreIgnored)
{
    eRoom* open = Room(10);
    eRoom* closed = Room(30);
    closed->m_nFlags |= eRoom::kFlagEnclosed;
    AddSet({open, closed});
    RecordingGeom& inOpen = Geom(mVec3(15, 5, 5));
    RecordingGeom& inClosed = Geom(mVec3(35, 5, 5));
    RecordingGeom& global = Geom(mVec3(50, 5, 5));
    // The eye at x = -5 lies in no room, so there is no start room and the rooms at 10 and 30 are
    // looked at from outside.
    const eCamera camera = CameraAt(mVec3(-5, 5, 5));

    Cull(camera);
    EXPECT_EQ(inOpen.log.size(), 1u);
    EXPECT_TRUE(inClosed.log.empty());
    EXPECT_EQ(global.log.size(), 1u) << "no start room: the world's own geoms are culled";

    Cull(camera, true);
    // The count is 2 because a new Cull takes a new id, so geoms already logged are logged again.
    EXPECT_EQ(inOpen.log.size(), 2u);
    ASSERT_EQ(inClosed.log.size(), 1u) << "contents only";
    EXPECT_EQ(global.log.size(), 2u);
}

TEST_F(WorldCull, TheWorldsOwnGeomsAreCulledOnlyWhenOutsideIsSeen)
{
    eRoom* room = Room(0);
    AddSet({room});
    RecordingGeom& global = Geom(mVec3(50, 5, 5));
    const eCamera camera = CameraAt(mVec3(2, 5, 5));
    room->m_nFlags |= eRoom::kFlagEnclosed;
    Cull(camera);
    EXPECT_TRUE(global.log.empty());
    room->m_nFlags &= ~eRoom::kFlagEnclosed;
    Cull(camera);
    EXPECT_EQ(global.log.size(), 1u);
    // Just this bit is tested, so other clip flags may vary without failing the test.
    EXPECT_EQ(global.log[0].clipFlags & 0x40u, 0x40u);

    // The masks: a geom whose cull groups miss the context's is skipped,
    // unless the context culls everything.
    dc.Reset(0x2, 0xFFFFFFFF);
    Cull(camera);
    // The geom's cull flags are 1 and the mask is now 2, which share no bit, so the count stays at
    // 1. The earlier mask 0xFFFF did share bit 0.
    EXPECT_EQ(global.log.size(), 1u);
}

TEST_F(WorldCull, TheSkyIsCulledWhenOutsideIsSeen)
{
    auto* geomTemplate = cPoolNew<TestGeomTemplate>(&level.map.pool, nullptr);
    ASSERT_TRUE(cManager::Add(geomTemplate));
    auto* sky = static_cast<eSky*>(level.map->CreateObject(eSky::Type(), cGUID(0x5C1, 1), false, 0, false));
    sky->m_geometry = geomTemplate;
    // The geometry has to be set first, because the sky geom is expected to exist as soon as Reset
    // returns.
    sky->Reset(&level.map.pool, false);
    ASSERT_NE(sky->GetSkyGeom(), nullptr);

    eRoom* room = Room(0);
    AddSet({room});
    eCamera camera = CameraAt(mVec3(2, 5, 5));
    camera.SetSky(sky);
    room->m_nFlags |= eRoom::kFlagEnclosed;
    Cull(camera);
    // Cull ids skip 0, so 0 here means the sky geom has not been culled yet.
    EXPECT_EQ(sky->GetSkyGeom()->GetGeomDrawState().m_nLastCullId, 0u) << "nothing outside is seen";
    room->m_nFlags &= ~eRoom::kFlagEnclosed;
    Cull(camera);
    // The shared counter still holds the id that the last Cull took, so equality means the sky was
    // reached in that very cull.
    EXPECT_EQ(sky->GetSkyGeom()->GetGeomDrawState().m_nLastCullId, eWorld::s_nCullId);
    delete sky;
    delete geomTemplate;
}
} // namespace eWorldCullTest

namespace eWorldCullTest
{
TEST_F(WorldCull, TheSunShinesIntoEnclosedRoomsThroughPortalsFacingIt)
{
    // A and B enclosed, C open, in a row along x; the doors face +x.
    ePortal* ab = level.MakePortal(LevelFiles::PortalAtX(10, 0, 10, 0, 10));
    ePortal* bc = level.MakePortal(LevelFiles::PortalAtX(20, 0, 10, 0, 10));
    eRoom* a = Room(0, {ab}, {1});
    eRoom* b = Room(10, {ab, bc}, {0, 1});
    eRoom* c = Room(20, {bc}, {0});
    a->m_nFlags |= eRoom::kFlagEnclosed;
    b->m_nFlags |= eRoom::kFlagEnclosed;
    AddSet({a, b, c});

    struct Case
    {
        const char* what;
        float heading, pitch;
        bool bEnclosed;
        bool seen;
    } cases[] = {
        {"light from +x and above, through both doors", 90.0f, -30.0f, true, true},
        {"light from +x, B open", 90.0f, -30.0f, false, true},
        {"light from -x never enters through doors facing +x", -90.0f, -30.0f, false, false},
    };
    for (const Case& k : cases)
    {
        // Assigning the whole word sets B afresh for each case; A stays enclosed and C open
        // throughout.
        b->m_nFlags = k.bEnclosed ? eRoom::kFlagEnclosed : 0;
        eCamera camera = CameraAt(mVec3(5, 5, 5));
        camera.SetSun(eEnvironment::kSunNone, 1.0f, k.heading, k.pitch, eColor(0u));
        // In the last case B is open, yet A sees nothing outside: the door between them faces +x
        // and the light comes from -x, so it is the direction that stops it.
        EXPECT_EQ(a->CanSeeOutside(camera), k.seen) << k.what;
        EXPECT_TRUE(c->CanSeeOutside(camera)) << "an open room sees outside at once";
        // Both rooms must be unmarked after the search, including when it found no way out.
        EXPECT_EQ(a->m_bVisiting, 0);
        EXPECT_EQ(b->m_bVisiting, 0);
    }
}
} // namespace eWorldCullTest
