// Any bytes as the block of a room set, read into a set of a small level
// whose rooms and portals the file can name. Whatever was read, the set
// enters the world, locates points, answers a volume query and leaves without
// leaving its tree's arrays.
#include "engine/world/eRoomSet.h"
#include "fuzz/support/FuzzLevel.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzLevel::Run(data, size, eRoomSet::Type(),
                   [](FuzzLevel& level, cBase& object) { level.ExerciseRoomSet(static_cast<eRoomSet&>(object)); });
    return 0;
}
