#pragma once
// Level geometry made in code for the level tests: portals, rooms with box
// hulls and room sets, registered in a map factory (so handles resolve), a
// world, and the pools the world's trees and lists need.
#include "engine/geom/eGeom.h"
#include "engine/physics/ePhysics.h"
#include "engine/render/eCamera.h"
#include "engine/world/eBspTree.h"
#include "engine/world/ePortal.h"
#include "engine/world/eRoom.h"
#include "engine/world/eRoomSet.h"
#include "engine/world/eWorld.h"
#include "tests/engine/physics/CollisionQueryWorld.h"
#include "tests/support/PhysicsPoolMemory.h"
#include "tools/objectfile/LevelFiles.h"
#include "tests/support/TestStored.h"

#include <vector>

// A camera at the eye over a 640 x 480 view with a 90-degree field of view,
// turned by the heading (0 looks along +y, -90 along +x).
eCamera LevelCamera(const mVec3& eye, float heading, uint32_t cullType = 0);

// Fills a tree from its stored description.
void FillBsp(eBspTree& tree, const LevelFiles::Bsp& spec);

struct LevelFixture
{
    LevelFixture();

    ePortal* MakePortal(const LevelFiles::Portal& spec);
    // A room with a box hull over its bounds and the given portals (side 1:
    // the room is the portal's back room). Every portal sees every other.
    eRoom* MakeRoom(const LevelFiles::Vec& min, const LevelFiles::Vec& max, const std::vector<ePortal*>& portals = {},
                    const std::vector<uint8_t>& sides = {});
    // A set whose tree is one leaf over all its rooms.
    eRoomSet* MakeRoomSet(const std::vector<eRoom*>& rooms);

    // The physics pool's memory outlives the world's trees, whose nodes
    // come from it; the world outlives the map's objects, which leave it as
    // they go.
    PhysicsPoolMemory physicsPool;
    eWorld world;
    PooledFactory<cTestStoredMap> map{"level", nullptr, 4 * 1024 * 1024};
    uint32_t nextGuid = 1;
};

// The game factory of the walls' masks and surfaces: made before the physics
// world and gone after it.
struct LevelWallsGame
{
    PooledFactory<cTestGame> game{"level walls"};
};

// Walls of a level that ray casts meet: box colliders in the physics world,
// which starts with the walls and stops when they go. Declare it before the
// level fixture, so the level's rooms are made and removed while it runs.
class LevelWalls : public LevelWallsGame, public CollisionQueryWorld
{
public:
    LevelWalls();
    ~LevelWalls();
    LevelWalls(const LevelWalls&) = delete;
    LevelWalls& operator=(const LevelWalls&) = delete;

    // False when the physics world did not start or a wall was not filed.
    bool Ok() const { return m_bStarted && worldFailures == 0; }
    // A wall filling the box from min to max, of the surface (collision mask
    // bit 1 << surface).
    CollisionQueryTest::DynamicEntry& MakeWall(const LevelFiles::Vec& min, const LevelFiles::Vec& max,
                                               int surface = 0);
    // Takes a wall out of the world.
    void RemoveWall(CollisionQueryTest::DynamicEntry& wall);

private:
    bool m_bStarted = false;
};
