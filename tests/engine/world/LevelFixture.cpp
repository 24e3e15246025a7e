/*
 * Turns plain level descriptions into live engine objects by setting their members directly
 * instead of reading a stored file. Order matters: a room takes pointers to finished portals, and
 * a set takes pointers to finished rooms, whose bounds it joins. Portals, rooms and sets share one
 * map and one id counter, and hulls are allocated from that map's pool. Walls take another path:
 * they are colliders in the physics world that LevelWalls starts and stops.
 */
#include "tests/engine/world/LevelFixture.h"

void FillBsp(eBspTree& tree, const LevelFiles::Bsp& spec)
{
    tree.m_nodes.SetSize(static_cast<int>(spec.nodes.size()));
    for (size_t i = 0; i < spec.nodes.size(); ++i)
        tree.m_nodes[static_cast<int>(i)] = {spec.nodes[i].plane, spec.nodes[i].back, spec.nodes[i].front};
    tree.m_planes.SetSize(static_cast<int>(spec.planes.size()));
    for (size_t i = 0; i < spec.planes.size(); ++i)
    {
        const LevelFiles::Plane& p = spec.planes[i];
        tree.m_planes[static_cast<int>(i)] = mPlane(mVec3(p.normal[0], p.normal[1], p.normal[2]), p.d);
    }
}

eCamera LevelCamera(const mVec3& eye, float heading, uint32_t cullType)
{
    eCamera camera;
    const eViewport full(0, 0, 640, 480);
    camera.SetViewport(&full, true);
    camera.SetFOV(90.0f, 0.1f, 1000.0f);
    mOCS frame = mOCS::Identity();
    frame.basis.SetH(heading);
    frame.position = eye;
    camera.SetCameraToWorld(frame, true, false);
    camera.SetCullType(cullType);
    return camera;
}

LevelFixture::LevelFixture()
{
    eGeom::Initialize();
}

ePortal* LevelFixture::MakePortal(const LevelFiles::Portal& spec)
{
    // The counter is shared with rooms and sets, so the second number alone already keeps the ids
    // apart.
    auto* p = static_cast<ePortal*>(map->CreateObject(ePortal::Type(), cGUID(0x707, nextGuid++), false, 0, false));
    for (int i = 0; i < 4; ++i)
        p->m_corners[i].Set(spec.corners[i][0], spec.corners[i][1], spec.corners[i][2]);
    p->m_plane = mPlane(mVec3(spec.normal[0], spec.normal[1], spec.normal[2]), spec.d);
    auto v = [](const LevelFiles::Vec& a) { return mVec3(a[0], a[1], a[2]); };
    p->m_frame.position = v(spec.frame.position);
    p->m_frame.basis = mBasis(v(spec.frame.right), v(spec.frame.forward), v(spec.frame.up));
    p->m_fWidth = spec.width;
    p->m_fHeight = spec.height;
    return p;
}

eRoom* LevelFixture::MakeRoom(const LevelFiles::Vec& min, const LevelFiles::Vec& max,
                              const std::vector<ePortal*>& portals, const std::vector<uint8_t>& sides)
{
    auto* room = static_cast<eRoom*>(map->CreateObject(eRoom::Type(), cGUID(0x700, nextGuid++), false, 0, false));
    room->m_bounds = mBox(mVec3(min[0], min[1], min[2]), mVec3(max[0], max[1], max[2]));
    room->m_pHull = cPoolNew<eBspTree>(&map.pool, room);
    FillBsp(*room->m_pHull, LevelFiles::BoxBsp(min, max, true));
    const int n = static_cast<int>(portals.size());
    room->m_portals.SetSize(n);
    room->m_sides.SetSize(n);
    room->m_visibility.SetSize(n);
    for (int i = 0; i < n; ++i)
    {
        room->m_portals[i] = portals[static_cast<size_t>(i)];
        // A sides list shorter than the portals leaves the rest at 0: two portals with sides {1}
        // give 1, then 0.
        room->m_sides[i] = i < static_cast<int>(sides.size()) ? sides[static_cast<size_t>(i)] : 0;
        // One row per portal with n entries, so the table is n by n.
        room->m_visibility[i].SetSize(n, 1);
    }
    // Comes last, so that it sees the bounds, hull and portal arrays filled.
    room->Reset(&map.pool, true);
    return room;
}

eRoomSet* LevelFixture::MakeRoomSet(const std::vector<eRoom*>& rooms)
{
    auto* set = static_cast<eRoomSet*>(map->CreateObject(eRoomSet::Type(), cGUID(0x705, nextGuid++), false, 0, false));
    const int n = static_cast<int>(rooms.size());
    set->m_roomTree.m_rooms.SetSize(n);
    mBox all;
    // Starts empty so the first room sets the box: rooms at x 0..10 and 10..20 give 0..20.
    all.SetEmpty();
    for (int i = 0; i < n; ++i)
    {
        set->m_roomTree.m_rooms[i] = rooms[static_cast<size_t>(i)];
        all.Extend(rooms[static_cast<size_t>(i)]->m_bounds);
    }
    set->m_roomTree.m_nodes.SetSize(1);
    set->m_roomTree.m_nodes[0].m_nFirst = 0;
    // A plain count makes the node a leaf. The high bit of this field marks a node with children,
    // so n has to stay below 0x8000.
    set->m_roomTree.m_nodes[0].m_nCountOrChild = static_cast<uint16_t>(n);
    set->m_roomTree.m_nodes[0].m_box = all;
    return set;
}

LevelWalls::LevelWalls()
{
    // The game factory is in the first base class, so it exists by now.
    m_bStarted = StartWorld(game.factory, &game.pool);
}

LevelWalls::~LevelWalls()
{
    // Runs before the base classes are destroyed, while the game factory is still there.
    StopWorld();
}

CollisionQueryTest::DynamicEntry& LevelWalls::MakeWall(const LevelFiles::Vec& min, const LevelFiles::Vec& max,
                                                       int surface)
{
    const mVec3 low(min[0], min[1], min[2]);
    const mVec3 high(max[0], max[1], max[2]);
    // The collider is a half-size box around its centre: min (2, 0, 0) and max (6, 2, 4) give
    // centre (4, 1, 2) and half (2, 1, 2).
    mVec3 centre;
    centre.Add(low, high);
    centre.Scale(0.5f);
    mVec3 half;
    half.Sub(high, low);
    half.Scale(0.5f);
    return AddDynamic({{&Box(half, surface), mOCS(centre, mBasis::Identity())}});
}

void LevelWalls::RemoveWall(CollisionQueryTest::DynamicEntry& wall)
{
    // The tree is given the address of the model, so the wall must be the entry MakeWall returned,
    // not a copy of it.
    broadphase->GetDynamicCollisionGeomTree().RemoveObject(eCollisionGeomAABBObject(&wall.model), true);
}
