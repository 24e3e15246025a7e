// Builds the seed inputs of fuzz_map (the selector byte: bit 0 clear, a map
// block with the preset in bits 1-2; bit 0 set, the map's stored region
// states, bit 1 the acknowledge read) and checks that the committed corpus
// matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write them.
#include "tools/objectfile/MapFiles.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

namespace MapFuzzCorpusTestNs
{
std::vector<uint8_t> MapSeed(uint8_t preset, const MapFiles::Map& m)
{
    return SelectorSeed(static_cast<uint8_t>(preset << 1), [&](ObjectFileWriter& w) { MapFiles::MapBlock(w, m); });
}

std::vector<uint8_t> StateSeed(uint8_t selector, int used, const std::vector<int>& offsets, int raw)
{
    return SelectorSeed(selector, MapFiles::StateStream(used, offsets, raw));
}

TEST(MapFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_map";
    const cGUID a(0xA, 1), b(0xB, 2), c(0xC, 3);
    RegionFiles::Set ab{1, {a, b}}, ca{3, {c, a}}, wide{5, {a, b, c}};
    MapFiles::Map current;
    current.groups = {{"G0", {ab, ca}}, {"G1", {wide}, true}};
    current.initialSet = 3;
    for (uint32_t version : {16u, 17u, 18u, 19u, 21u, 22u})
    {
        MapFiles::Map m = current;
        m.version = version;
        CheckOrWriteSeed(dir / ("map_v" + std::to_string(version)), MapSeed(1, m));
    }
    CheckOrWriteSeed(dir / "map_preset0", MapSeed(0, current));
    CheckOrWriteSeed(dir / "map_preset3", MapSeed(3, current));
    // Six regions in the target's map: six offsets.
    CheckOrWriteSeed(dir / "states_true", StateSeed(1, 8, {1, 5, 0, 0, 0, 0}, 8));
    CheckOrWriteSeed(dir / "states_acknowledged", StateSeed(3, 4, {0, 1, 0, 0, 0, 0}, 4));
    CheckOrWriteSeed(dir / "states_used_too_large", StateSeed(1, 0x201, {1, 0, 0, 0, 0, 0}, 16));
    CheckOrWriteSeed(dir / "states_offset_at_used", StateSeed(1, 8, {1, 9, 0, 0, 0, 0}, 8));
    CheckOrWriteSeed(dir / "states_offset_wraps", StateSeed(1, 8, {INT32_MIN, 0, 0, 0, 0, 0}, 8));
    CheckOrWriteSeed(dir / "states_cut_short", StateSeed(1, 8, {1, 5, 0, 0, 0, 0}, 3));
}
} // namespace MapFuzzCorpusTestNs
