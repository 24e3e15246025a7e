// Any bytes as the block of a portal, read into a portal of a small level;
// whatever was read, its clips of polygons, views, spheres and frustums and
// its connections to rooms stay in bounds.
#include "engine/world/ePortal.h"
#include "fuzz/support/FuzzLevel.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzLevel::Run(data, size, ePortal::Type(),
                   [](FuzzLevel& level, cBase& object) { level.ExercisePortal(static_cast<ePortal&>(object)); });
    return 0;
}
