// Builds the seed files of the stored-factory fuzz target and checks that
// the committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to
// (re)write them. The fuzz target's map type is 0x7E5C0101; every seed is at
// once the map's file, its localized file and enumeration (1, 1)'s file.
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace StoredWriter;

namespace
{

constexpr uint32_t kFuzzMap = 0x7E5C0101;
constexpr uint32_t kEnumeration = 0xAB;

Enumeration Colours()
{
    Enumeration e;
    e.entries = {{"Red", 0x30000, 1}, {"", 0, 0, false}, {"Blue", 0x30002}};
    e.flags = cEnumeration::kFlagSequentialIds;
    return e;
}

// The map's block around a list of groups.
template <class Groups>
std::vector<uint8_t> MapFile(bool packed, Groups groups)
{
    return File(
        cGUID(1, 1), kFuzzMap,
        [&](ObjectFileWriter& w) {
            w.BeginBlock(1);
            w.BeginBlock(1);
            ObjectPart(w, "Map");
            w.EndBlock();
            groups(w);
            w.EndBlock();
        },
        packed);
}

} // namespace

TEST(cStoredCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_stored";

    CheckOrWriteSeed(dir / "map_unpacked", MapFile(false, [](ObjectFileWriter& w) {
                     w.S32(3);
                     w.Bool(false);
                     w.Bool(true).U32(0x7E5CFFFF).BeginBlock(1).S32(1).EndBlock();
                     w.Bool(true).U32(0xAC);
                     w.BeginBlock(1).BeginBlock(1);
                     w.Bool(true);
                     Reference(w, kEnumeration, cGUID(1, 1), true, 0, "Self");
                     w.Bool(true);
                     Reference(w, kEnumeration, cGUID(1, 2), true, 0, "Missing");
                     w.Bool(false);
                     w.EndBlock().EndBlock();
                 }));
    CheckOrWriteSeed(dir / "map_packed_inline", MapFile(true, [](ObjectFileWriter& w) {
                     w.S32(1);
                     w.Bool(true).U32(0xAC);
                     w.BeginBlock(1).BeginBlock(1);
                     w.Bool(true);
                     Reference(w, kEnumeration, cGUID(1, 3), true, 256);
                     EnumerationBlock(w, Colours(), "Colours");
                     w.Bool(true);
                     Reference(w, kEnumeration, cGUID(1, 4), true, 256);
                     Enumeration indexed;
                     indexed.version = 2;
                     indexed.flags = cEnumeration::kFlagIndexed;
                     indexed.indexedCount = 4;
                     EnumerationBlock(w, indexed, "Indexed");
                     w.Bool(false);
                     w.EndBlock().EndBlock();
                 }));
    CheckOrWriteSeed(dir / "enumeration_based", File(cGUID(1, 1), kEnumeration, [](ObjectFileWriter& w) {
                     Enumeration e = Colours();
                     e.base = cGUID(1, 1);
                     EnumerationBlock(w, e, "Based");
                 }));
    {
        ObjectFileWriter w(true);
        w.BeginBlock(1);
        w.Bool(true);
        w.BeginBlock(1);
        w.Bool(true);
        Reference(w, kEnumeration, cGUID(1, 5), true, 512);
        EnumerationBlock(w, Colours(), "Localized");
        w.Bool(false);
        w.EndBlock();
        w.Bool(false);
        w.EndBlock();
        CheckOrWriteSeed(dir / "localized", w.Finish());
    }
    // Recorded sizes with files that are missing: references load from their
    // own files (enumeration (1, 1) exists, (1, 6) does not) inside reserves.
    CheckOrWriteSeed(dir / "map_unpacked_sized_missing", MapFile(false, [](ObjectFileWriter& w) {
                     w.S32(1);
                     w.Bool(true).U32(0xAC);
                     w.BeginBlock(1).BeginBlock(1);
                     w.Bool(true);
                     Reference(w, kEnumeration, cGUID(1, 1), true, 512, "Self");
                     w.Bool(true);
                     Reference(w, kEnumeration, cGUID(1, 6), true, 256, "Missing");
                     w.Bool(false);
                     w.EndBlock().EndBlock();
                 }));
    // A packed enumeration read in place with a recorded size, whose own
    // inline base enumeration (also with a size) fails to read: the base's
    // placeholder must not be carved from the outer enumeration's reserve.
    CheckOrWriteSeed(dir / "map_packed_failing_base", MapFile(true, [](ObjectFileWriter& w) {
                     w.S32(1);
                     w.Bool(true).U32(0xAC);
                     w.BeginBlock(1).BeginBlock(1);
                     w.Bool(true);
                     Reference(w, kEnumeration, cGUID(1, 7), true, 512);
                     w.BeginBlock(3);
                     ObjectPart(w, "Outer");
                     w.U32(0);
                     w.U8(0).S32(0);
                     Reference(w, kEnumeration, cGUID(1, 8), true, 128);
                     w.BeginBlock(9).U32(0).EndBlock(); // no enumeration reads version 9
                     w.EndBlock();
                     w.Bool(false);
                     w.EndBlock().EndBlock();
                 }));
}
