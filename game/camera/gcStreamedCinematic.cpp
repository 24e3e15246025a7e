#include "game/camera/gcStreamedCinematic.h"

#include "game/runtime/gcMap.h"

gcStreamedCinematic* gcStreamedCinematic::s_pStreamedCinematics[kSlots] = {};
int gcStreamedCinematic::s_nStreamedCinematic = 0;

bool gcStreamedCinematic::IsFullscreenPlaying()
{
    const gcMap* map = gcMap::s_pMap;
    if (!map)
        return false;
    const uint32_t flags = map->GetMapFlags();
    constexpr uint32_t kBoth = gcMap::kFlagFullscreenCinematic | gcMap::kFlagCinematicPlaying;
    return (flags & kBoth) == kBoth || (flags & gcMap::kFlagFullscreenMovie) != 0;
}

gcStreamedCinematic* gcStreamedCinematic::Get()
{
    const int slot = s_nStreamedCinematic;
    return slot >= 0 && slot < kSlots ? s_pStreamedCinematics[slot] : nullptr;
}
