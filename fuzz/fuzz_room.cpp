// Any bytes as the block of a room, read into a room of a small level whose
// portals the file can name. Whatever was read, the room's hull and fluids
// answer points, and the room enters the world, floods geoms, re-files them
// through its portals, leaves, and copies without leaving its arrays or
// sharing what it owns.
#include "engine/world/eRoom.h"
#include "fuzz/support/FuzzLevel.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzLevel::Run(data, size, eRoom::Type(),
                   [](FuzzLevel& level, cBase& object) { level.ExerciseRoom(static_cast<eRoom&>(object)); });
    return 0;
}
