#pragma once
// A small level that the level fuzz targets read into and exercise: three
// rooms in a row joined by two portals, a room set over them in a world,
// physics, and a few drawable geoms. Fuzzed files can name the level's
// portals and rooms by the GUIDs below, so their references resolve.
#include "core/cGUID.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t kFuzzLevelGuid = 0x1E7E1000;
// Portal i (0, 1) lies in the plane x = 10 (i + 1), spanning y and z in
// [0, 10]; room i (0-2) is the box from (10 i, 0, 0) to (10 i + 10, 10, 10).
inline cGUID FuzzPortalGuid(int i)
{
    return cGUID(kFuzzLevelGuid, 0x100u + static_cast<uint32_t>(i));
}
inline cGUID FuzzRoomGuid(int i)
{
    return cGUID(kFuzzLevelGuid, 0x200u + static_cast<uint32_t>(i));
}

class cBase;
class cFactory;
class cType;
class eBspTree;
class ePortal;
class eRoom;
class eRoomSet;
class eWorld;

class FuzzLevel
{
public:
    static constexpr int kPortals = 2;
    static constexpr int kRooms = 3;
    static constexpr int kGeoms = 3;

    // Makes the level's objects in the factory and adds the set to the world.
    FuzzLevel(cFactory& factory, eWorld& world);
    // Takes everything out of the world (the factory deletes the objects).
    ~FuzzLevel();
    FuzzLevel(const FuzzLevel&) = delete;
    FuzzLevel& operator=(const FuzzLevel&) = delete;

    // Reads the bytes as the file of a new object of the type, made in the
    // factory of a fresh level, then hands it to exercise.
    static void Run(const uint8_t* data, size_t size, const cType* type, void (*exercise)(FuzzLevel&, cBase&));

    // Point location, shape classification with and without the surface
    // probe, and segment walks over a grid of places.
    static void ExerciseBsp(const eBspTree& tree);
    // Clips of polygons, views, spheres and frustums; connecting rooms.
    void ExercisePortal(ePortal& portal);
    // Points, fluids, entering the world beside the level's rooms, the
    // floods of the geoms, leaving, copies and visits.
    void ExerciseRoom(eRoom& room);
    // Entering the world, point location, volume queries, leaving, copies.
    void ExerciseRoomSet(eRoomSet& set);

    // Moves the geoms about and runs the world's hand-over.
    void MoveGeoms(float step);

    eWorld& m_world;
    cFactory& m_factory;
    ePortal* m_portals[kPortals] = {};
    eRoom* m_rooms[kRooms] = {};
    eRoomSet* m_set = nullptr;
    class FuzzGeom* m_geoms[kGeoms] = {};
};
