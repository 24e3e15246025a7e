/*
 * Builds a small level, a row of ten-unit rooms along x joined by portals and crossed by a few
 * geoms, and tries an object read from the input against it. Run sets up the world, factory and
 * level, reads the object and hands both to the caller's function, which can pass the object to
 * the Exercise method for its kind. Those methods share the level's world, geoms and rooms, so
 * they take out what they connect or add before they return. Lifetimes nest: the level goes first,
 * then the factory with its objects, then the world, then the pool.
 */
#include "fuzz/support/FuzzLevel.h"

#include "core/cFactory.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/geom/eGeom.h"
#include "engine/physics/ePhysics.h"
#include "engine/render/eCamera.h"
#include "engine/world/eBspTree.h"
#include "engine/world/ePortal.h"
#include "engine/world/eRoom.h"
#include "engine/world/eRoomSet.h"
#include "engine/world/eVolume.h"
#include "engine/world/eVolumeQuery.h"
#include "engine/world/eWorld.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzFactory.h"
#include "tests/engine/world/TestBoxShape.h"


// A drawable geom that draws nothing.
class FuzzGeom : public eGeom
{
public:
    FuzzGeom() = default;
    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }
};

namespace
{
// The box as six inward planes chained through their front children:
// inside is the empty region, as a room's hull.
void FillRoomHull(eBspTree& tree, const mVec3& lo, const mVec3& hi)
{
    // A plane holds the points whose dot product with the normal equals the second value, and its
    // front is the side where the product is larger. For a room from x = 10 to x = 20 the first
    // two planes keep -x above -20 and x above 10, so the front of all six is the inside of the
    // box.
    const mPlane planes[6] = {mPlane(mVec3(-1, 0, 0), -hi.x), mPlane(mVec3(1, 0, 0), lo.x),
                              mPlane(mVec3(0, -1, 0), -hi.y), mPlane(mVec3(0, 1, 0), lo.y),
                              mPlane(mVec3(0, 0, -1), -hi.z), mPlane(mVec3(0, 0, 1), lo.z)};
    tree.m_planes.SetSize(6);
    tree.m_nodes.SetSize(6);
    for (int i = 0; i < 6; ++i)
    {
        tree.m_planes[i] = planes[i];
        // A point behind a plane ends in the solid leaf at once; one in front goes on to the next
        // node, and only passing node 5 reaches the empty leaf.
        tree.m_nodes[i] = {static_cast<uint16_t>(i), eBspTree::kSolidLeaf,
                           static_cast<uint16_t>(i < 5 ? i + 1 : eBspTree::kEmptyLeaf)};
    }
}

// The rooms span x from 0 to 30, so these are points inside rooms, one on the wall at x = 10, one
// beyond each end, a corner, a huge coordinate and a y just below the floor of the range.
const mVec3 kPoints[] = {{5, 5, 5}, {10, 5, 5}, {15, 5, 5}, {25, 9, 1}, {-1, 5, 5},
                         {35, 5, 5}, {0, 0, 0}, {1e30f, 0, 0}, {5, -1e-30f, 5}};
} // namespace

void FuzzLevel::Run(const uint8_t* data, size_t size, const cType* type, void (*exercise)(FuzzLevel&, cBase&))
{
    cFile file;
    if (!FuzzOpenDiscFile(file, data, size))
        return;
    cDynamicMemPool pool("fuzz level", 2 * 1024 * 1024, 0);
    {
        // The world outlives the factory's objects, which leave it as they go.
        eWorld world;
        cFuzzFactory* factory = new (&pool) cFuzzFactory(nullptr);
        // Set before the level is built and the object read, since references are resolved through
        // the pool's factory.
        pool.SetFactory(factory);
        {
            // The rooms and portals exist before the read, so a reference in the input that
            // carries one of their guids has something to resolve to.
            FuzzLevel level(*factory, world);
            if (cObject* object = factory->CreateObject(type, cGUID(kFuzzLevelGuid, 0x600D), false, 0, false))
            {
                // The result is not looked at: an object that was read only in part is exercised
                // too, so an exercise function must not count on complete data.
                object->Read(file, &pool);
                exercise(level, *object);
            }
        }
        // By now the level has deleted its geoms and taken its room set out of the world, so what
        // is left in the factory goes while the world and pool still stand.
        delete factory;
    }
    file.Close(false);
}

FuzzLevel::FuzzLevel(cFactory& factory, eWorld& world) : m_world(world), m_factory(factory)
{
    eGeom::Initialize();
    // The physics pool is static and outlives the level, so it gets its 1 << 20 bytes only while
    // it has no memory yet; a run with many inputs does not allocate it each time.
    if (!ePhysics::s_physicsPool.GetAllocator()->GetStart())
        ePhysics::s_physicsPool.GetAllocator()->AllocPoolMemory(1 << 20, nullptr);
    cMemPool* pool = cMemPool::GetPoolFromPtr(&factory);
    for (int i = 0; i < kPortals; ++i)
    {
        auto* p = static_cast<ePortal*>(factory.CreateObject(ePortal::Type(), FuzzPortalGuid(i), false, 0, false));
        if (!p)
            continue;
        // Portal i stands on the wall between rooms i and i + 1: portal 0 at x = 10, portal 1 at x
        // = 20. Its normal points along +x, into room i + 1.
        const float x = 10.0f * static_cast<float>(i + 1);
        p->m_corners[0].Set(x, 0, 0);
        p->m_corners[1].Set(x, 10, 0);
        p->m_corners[2].Set(x, 10, 10);
        p->m_corners[3].Set(x, 0, 10);
        p->m_plane = mPlane(mVec3(1, 0, 0), x);
        p->m_frame.position.Set(x, 0, 0);
        // The second axis is the plane's normal, while the first and third run along the two
        // ten-unit edges that leave corner 0, where the frame has its origin.
        p->m_frame.basis = mBasis(mVec3(0, 1, 0), mVec3(1, 0, 0), mVec3(0, 0, 1));
        p->m_fWidth = p->m_fHeight = 10;
        m_portals[i] = p;
    }
    for (int i = 0; i < kRooms; ++i)
    {
        auto* r = static_cast<eRoom*>(factory.CreateObject(eRoom::Type(), FuzzRoomGuid(i), false, 0, false));
        if (!r)
            continue;
        const float x = 10.0f * static_cast<float>(i);
        r->m_bounds = mBox(mVec3(x, 0, 0), mVec3(x + 10, 10, 10));
        r->m_pHull = cPoolNew<eBspTree>(pool, r);
        if (r->m_pHull)
            FillRoomHull(*r->m_pHull, r->m_bounds.min, r->m_bounds.max);
        // Portal i - 1 is on the low x wall and portal i on the high one. Room 0 has left = -1 and
        // so only a right portal; a room whose index reaches kPortals has no right one.
        const int left = i - 1, right = i;
        const int n = (left >= 0 ? 1 : 0) + (right < kPortals ? 1 : 0);
        r->m_portals.SetSize(n);
        r->m_sides.SetSize(n);
        r->m_visibility.SetSize(n);
        int k = 0;
        // The array's real size is tested as well, so nothing is written past its end if SetSize
        // came up short.
        if (left >= 0 && k < r->m_portals.GetSize())
        {
            r->m_portals[k] = m_portals[left];
            // Side 0 goes with the portal whose normal points into this room, side 1 below with
            // the one whose normal points out of it.
            r->m_sides[k++] = 0;
        }
        if (right < kPortals && k < r->m_portals.GetSize())
        {
            r->m_portals[k] = m_portals[right];
            r->m_sides[k++] = 1;
        }
        for (int j = 0; j < r->m_visibility.GetSize(); ++j)
            r->m_visibility[j].SetSize(n, 1);
        // Comes after the bounds, hull and portal arrays are filled in, so the reset sees a
        // finished room.
        r->Reset(pool, true);
        m_rooms[i] = r;
    }
    m_set = static_cast<eRoomSet*>(factory.CreateObject(eRoomSet::Type(), cGUID(kFuzzLevelGuid, 0x300), false, 0, false));
    if (m_set)
    {
        m_set->m_roomTree.m_rooms.SetSize(kRooms);
        m_set->m_roomTree.m_nodes.SetSize(1);
        if (m_set->m_roomTree.m_rooms.GetSize() == kRooms && m_set->m_roomTree.m_nodes.GetSize() == 1)
        {
            for (int i = 0; i < kRooms; ++i)
                m_set->m_roomTree.m_rooms[i] = m_rooms[i];
            // One node lists all the rooms, and its box spans the whole row.
            m_set->m_roomTree.m_nodes[0].m_nCountOrChild = kRooms;
            m_set->m_roomTree.m_nodes[0].m_box = mBox(mVec3(0, 0, 0), mVec3(30, 10, 10));
        }
        m_set->AddToWorld(&world);
    }
    for (int i = 0; i < kGeoms; ++i)
    {
        m_geoms[i] = new FuzzGeom;
        m_geoms[i]->AddToWorld(&world);
        // The radii grow as 1, 5, 9. Geom 1 starts at x = 14, so its sphere reaches from 9 to 19
        // and crosses the wall at x = 10.
        m_geoms[i]->SetVisVolume(mVec3::Zero(), 1.0f + 4.0f * static_cast<float>(i));
        m_geoms[i]->SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    }
    MoveGeoms(0.0f);
}

FuzzLevel::~FuzzLevel()
{
    for (FuzzGeom*& g : m_geoms)
    {
        delete g;
        g = nullptr;
    }
    if (m_set)
        m_set->RemoveFromWorld(&m_world);
    // Cleaned last, so that whatever the deletions and the removal put on the list is handled
    // while the factory's rooms still exist.
    m_world.CleanGeomStateChangedList();
}

void FuzzLevel::MoveGeoms(float step)
{
    for (int i = 0; i < kGeoms; ++i)
    {
        mOCS frame = mOCS::Identity();
        // The step is added to a fixed start, not to the last position: step 0 puts geoms 0 and 1
        // back at x = 5 and 14, step 2 at 7 and 16.
        frame.position.Set(5.0f + 9.0f * static_cast<float>(i) + step, 5, 5);
        m_geoms[i]->SetLocalToWorld(frame);
    }
    m_world.CleanGeomStateChangedList();
}

void FuzzLevel::ExerciseBsp(const eBspTree& tree)
{
    for (const mVec3& p : kPoints)
        (void)tree.LocatePoint(p);
    const TestBoxShape shape(mVec3(0.5f, 0.5f, 0.5f));
    mOCS treeFrame = mOCS::Identity();
    // The offset frame makes the first Contains call convert between spaces; the second uses the
    // identity and passes no surface to fill.
    treeFrame.position.Set(1, 2, 3);
    for (const mVec3& p : kPoints)
    {
        mOCS at = mOCS::Identity();
        at.position = p;
        mPlane surface;
        (void)tree.Contains(treeFrame, &shape, at, &surface);
        (void)tree.Contains(mOCS::Identity(), &shape, at, nullptr);
        // Both are set again for each point, so a hit from one point cannot cut the next search
        // short. The start distance is close to the largest float, which lets a first hit count as
        // nearer.
        bool hit = false;
        float best = 3.4e38f;
        (void)tree.Intersect(0, p, p, mVec3(p.x, p.y, p.z - 100.0f), -1, -1, &hit, &best, &surface);
    }
    // The copy is destroyed on return while the source tree lives on, so the two must not share
    // storage.
    eBspTree copy;
    copy.AssignCopy(&tree);
    (void)copy.LocatePoint(kPoints[0]);
}

void FuzzLevel::ExercisePortal(ePortal& portal)
{
    mVec3 out[ePortal::kMaxClipPoints];
    int count = 0;
    (void)ePortal::Clip(mPlane(mVec3(1, 0, 0), 1.0f), portal.m_corners, ePortal::kNumCorners, out, count);
    for (const mVec3& p : kPoints)
        (void)portal.Clip(mSphere(p, 3.0f));
    eCamera camera;
    const eViewport full(0, 0, 640, 480);
    camera.SetViewport(&full, true);
    for (const mVec3& p : kPoints)
    {
        mOCS frame = mOCS::Identity();
        frame.position = p;
        camera.SetCameraToWorld(frame, true, false);
        mFrustum narrowed;
        // Starts from the full view for each point, as the first Clip call may narrow it.
        eViewport viewport = full;
        (void)portal.Clip(camera, p, full, camera.GetWorldFrustum(), false, &narrowed, &viewport);
        (void)portal.Clip(camera, p, full, camera.GetWorldFrustum(), true, &narrowed, nullptr);
        (void)portal.Clip(camera.GetWorldFrustum());
    }
    for (eRoom* room : m_rooms)
    {
        portal.ConnectRoom(room, false);
        portal.ConnectRoom(room, true);
    }
    // The geoms move while the portal is connected, so the world's update runs with it in place.
    // The loop below then undoes every connection with the same two flag values, because the
    // portal may be destroyed before the rooms.
    MoveGeoms(1.0f);
    for (eRoom* room : m_rooms)
    {
        portal.DisconnectRoom(room, false);
        portal.DisconnectRoom(room, true);
    }
}

void FuzzLevel::ExerciseRoom(eRoom& room)
{
    for (const mVec3& p : kPoints)
    {
        (void)room.ContainsPoint(p);
        (void)room.IsPointInFluidVolume(p);
    }
    // The hull is absent when the input gave none.
    if (room.m_pHull)
        ExerciseBsp(*room.m_pHull);
    room.AddToWorld(&m_world, m_set);
    for (int i = 0; i < room.GetNumPortals(); ++i)
        room.UpdateRoomGeoms(room.m_portals[i]);
    MoveGeoms(2.0f);
    for (const mVec3& p : kPoints)
        (void)room.IsPointInFluidVolume(p);
    room.MoveIntoWorld();
    room.RemoveFromWorld(&m_world);
    // Moves the geoms once more after the room has left, so a geom that still referred to it would
    // show up here.
    MoveGeoms(0.0f);
    room.VisitReferences(0x40000, nullptr, nullptr, nullptr, 0);
    // The copy has no owner, so it is deleted by hand below.
    if (eRoom* copy = cPoolNew<eRoom>(cMemPool::GetPoolFromPtr(&room), nullptr))
    {
        copy->AssignCopy(&room);
        copy->Reset(cMemPool::GetPoolFromPtr(&room), true);
        (void)copy->ContainsPoint(kPoints[0]);
        delete copy;
    }
}

void FuzzLevel::ExerciseRoomSet(eRoomSet& set)
{
    // The set joins a world that already holds the level's own set, so lookups run with both
    // present until it is removed below.
    set.AddToWorld(&m_world);
    m_world.CleanGeomStateChangedList();
    for (const mVec3& p : kPoints)
    {
        (void)m_world.GetRoomFromPos(nullptr, p, true);
        (void)m_world.GetRoomFromPos(m_rooms[0], p, false);
        (void)set.m_roomTree.Contains(p);
    }
    eVolume volume;
    volume.m_pWorld = &m_world;
    volume.m_nVolumeFlags = eVolume::kFlagActive;
    volume.m_nTypeMask = 1;
    volume.m_nShape = eVolume::kSphere;
    // The centre of room 0. The query below runs along x from 0 to 30 at the same height and
    // depth, so its line passes through this point, and its type mask of 1 matches the volume's.
    volume.m_frame.position.Set(5, 5, 5);
    m_world.UpdateVolumeLocation(&volume);
    eVolumeQuery query(mVec3(0, 5, 5), mVec3(30, 5, 5), 1, 1);
    set.m_roomTree.QueryVolumes(eWorld::GetNewCullId(), &query, nullptr);
    MoveGeoms(3.0f);
    set.VisitReferences(0x40000, nullptr, nullptr, nullptr, 0);
    // Removed before the last move, so the geoms are updated once with the set in the world and
    // once without it.
    set.RemoveFromWorld(&m_world);
    MoveGeoms(0.0f);
}
