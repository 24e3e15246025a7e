// Builds the seed inputs of fuzz_regions (the reader's selector byte: 0
// region, 1 region set, 2 region-set group; then an object file) and checks
// that the committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to
// (re)write them.
#include "tools/objectfile/RegionFiles.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace RegionFuzzCorpusTestNs
{
TEST(RegionFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_regions";
    const cGUID a(0xA, 1), b(0xB, 2), c(0xC, 3);
    RegionFiles::Region current;
    current.base.navigation = 1;
    CheckOrWriteSeed(dir / "region_v4_nav", SelectorSeed(0, [&](ObjectFileWriter& w) { RegionFiles::RegionBlock(w, current); }));
    RegionFiles::Region old;
    old.version = 3;
    old.base.version = 5;
    old.base.cinematics = {a, b};
    CheckOrWriteSeed(dir / "region_v3_base5", SelectorSeed(0, [&](ObjectFileWriter& w) { RegionFiles::RegionBlock(w, old); }));
    RegionFiles::Region middle;
    middle.base.version = 8;
    CheckOrWriteSeed(dir / "region_base8", SelectorSeed(0, [&](ObjectFileWriter& w) { RegionFiles::RegionBlock(w, middle); }));
    CheckOrWriteSeed(dir / "set_three",
                     SelectorSeed(1, [&](ObjectFileWriter& w) { RegionFiles::SetBlock(w, {7, {a, b, c}}); }));
    CheckOrWriteSeed(dir / "group", SelectorSeed(2, [&](ObjectFileWriter& w) {
                         RegionFiles::GroupBlock(w, {"Main", {{1, {a, b}}, {3, {b}}, {5, {c, a}}}, true});
                     }));
}
} // namespace RegionFuzzCorpusTestNs
