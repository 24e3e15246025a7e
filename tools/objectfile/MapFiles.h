#pragma once
// Writers of the stored form of a map, shared by the demo disc, the map
// tests, the game phase fixture and the seeds of the map's fuzz target.
#include "tools/objectfile/AnimationFiles.h"
#include "tools/objectfile/EventFiles.h"
#include "tools/objectfile/RegionFiles.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace MapFiles
{
struct Map
{
    uint32_t version = 22;
    RegionFiles::Base base;
    uint32_t initialSet = 0;
    // From version 17 the groups; version 16 stores the sets of the first
    // group alone.
    std::vector<RegionFiles::Group> groups;
    // Each event carries one stored word: its index in the stored order
    // (started, ended, object loaded, player assigned, joining, left, joined).
    uint32_t eventWordBase = 0xE000;
    // The event of that index as stored (its word is replaced as above);
    // none: every event is empty.
    std::function<ScriptWriter::Event(int event)> event;
    float gravity[3] = {0.0f, 0.0f, -9.8f};
    // From version 19: the environment (none when its type id is 0).
    AnimationFiles::Reference environment;
};
void MapBlock(ObjectFileWriter& w, const Map& m);
// A stand-alone map file whose header holds the region preset.
std::vector<uint8_t> MapFile(const cGUID& guid, uint32_t preset, const Map& m = Map());
// The map's save state with its stored region states: the map's own content
// (no triggers, no portals, no timers), then the presence bit, the used
// length, the stored offsets (each offset plus one), rawBytes bytes of
// states, then an absent variable group.
std::vector<uint8_t> StateStream(int used, const std::vector<int>& storedOffsets, int rawBytes);
} // namespace MapFiles
