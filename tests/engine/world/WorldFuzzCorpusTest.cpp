// Builds the seed inputs of the world fuzz targets and checks that the
// committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write
// them.
//   fuzz_world_objects: the reader's selector byte (0 table, 1 set, 2 path,
//     3 point, 4 volume, 5 sky, 6 sky geom template), then an object file.
//   fuzz_path_controller: the stream's flag byte, then follower records.
#include "core/cOutStream.h"
#include "engine/world/ePathController.h"
#include "engine/world/ePoint.h"
#include "engine/world/eSky.h"
#include "engine/world/eSkyGeomTemplate.h"
#include "engine/world/eSurfacePropertySet.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "engine/world/eVolume.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/world/TestPaths.h"
#include "tests/engine/world/WorldFiles.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Entry slots are ice 0, empty 1, belt 2 and old 3, and the pairs refer to them by index. One pair
// joins ice and belt; the other points at the empty slot. ReadWhole expects one pair after
// reading, so moving an entry means changing the indices too.
std::vector<uint8_t> TableFile()
{
    return ObjectFileSeed([](ObjectFileWriter& w) {
        WorldFiles::Property ice{"ice", 0x00030000, -1, 1, {}};
        WorldFiles::Property belt{"belt", 0, 3, 4, {cGUID(9, 1), 0x00010002}, 2.0f, 90.0f, 10.0f};
        WorldFiles::Property old{"old", 0x00050003, -1, 0, {}, 0, 0, 0, 1};
        WorldFiles::Pair iceBelt;
        iceBelt.firstIndex = 0;
        iceBelt.secondIndex = 2;
        WorldFiles::Pair emptied = iceBelt;
        emptied.secondIndex = 1;
        emptied.version = 1;
        WorldFiles::TableBlock(w, {{ice, std::nullopt, belt, old}, WorldFiles::Pair{}, {emptied, iceBelt}}, "Surfaces");
    });
}

// Three references: two to parts of the table with id (0x600D, 1) and an empty one between them.
// The first carries the same value as ice, and ReadWhole expects it to lead to that entry.
std::vector<uint8_t> SetFile()
{
    return ObjectFileSeed([](ObjectFileWriter& w) {
        WorldFiles::SetBlock(w, {{cGUID(0x600D, 1), 0x00030000}, {}, {cGUID(0x600D, 1), 0x80010001}});
    });
}

// Two rows over the same points, the first of type 0 without segments, the second of type 1 with
// two. From (0, 0, 0) to (4, 3, 0) is 5 and on to (8, 0, 0) another 5, hence the distances 5 and
// 10 and the length 10. The empty braces give b and c zero axes; only a keeps PathPoint's default
// ones.
std::vector<uint8_t> PathFile()
{
    return ObjectFileSeed([](ObjectFileWriter& w) {
        WorldFiles::PathPoint a{{0, 0, 0}}, b{{4, 3, 0}, {}, {}, {}, 5}, c{{8, 0, 0}, {}, {}, {}, 10};
        WorldFiles::PathSegment s;
        s.startTangent = {4, 6, 0};
        s.endTangent = {4, 0, 0};
        s.flags = {0, 2};
        WorldFiles::PathBlock(w, {{{a, b, c}, {a, b, c}}, {{}, {s, s}}, {10, 10}, {0, 1}}, "Route");
    });
}

// The second point, (3, 4, 0), is 5 from the first, which agrees with both its distance and the
// path's length.
std::vector<uint8_t> PathFileVersion1()
{
    return ObjectFileSeed([](ObjectFileWriter& w) {
        WorldFiles::PathBlockVersion1(w, {{{0, 0, 0}}, {{3, 4, 0}, {}, {}, {}, 5}}, 5);
    });
}

// The frame is a quarter turn about z: right points along +y and forward along -x.
std::vector<uint8_t> PointFile()
{
    return ObjectFileSeed([](ObjectFileWriter& w) {
        WorldFiles::PointBlock(w, {{1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, 0x00FF4000, 2, "Spawn");
    });
}

// The shapes 0, 1 and 2 become the sphere, box and rectangle seeds. Only the shape number differs
// between them.
std::vector<uint8_t> VolumeFile(uint32_t shape)
{
    return ObjectFileSeed([shape](ObjectFileWriter& w) {
        WorldFiles::VolumeBlock(w, shape, 2.0f, {2, 2, 2}, {{1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}});
    });
}

// The geometry reference uses the id that ReadWhole gives to the surface table, and the read is
// still expected to succeed.
std::vector<uint8_t> SkyFile()
{
    return ObjectFileSeed([](ObjectFileWriter& w) { WorldFiles::SkyBlock(w, {cGUID(0x600D, 1)}, 0.0f, 6, "Dusk"); });
}

std::vector<uint8_t> SkyGeomTemplateFile()
{
    return ObjectFileSeed([](ObjectFileWriter& w) {
        WorldFiles::SkyGeomTemplateBlock(w, {cGUID(0x600D, 1)}, true, {1, 2, 3}, {4, 5, 6});
    });
}

// The path the follower target knows.
const cGUID kFollowedPath(0x5A7B0000, 1);

using WorldFuzzSeeds = ObjectFileFixture;

// The seeds are files the readers take whole.
TEST_F(WorldFuzzSeeds, ReadWhole)
{
    // Each call reuses one file name, so only one file should be in use at a time. The returned
    // file lives until the Read it is passed to has finished.
    auto open = [&](const std::vector<uint8_t>& bytes) {
        m_disc.Write("seed.bin", bytes);
        auto file = std::make_unique<cFile>();
        EXPECT_TRUE(file->Open("seed.bin"));
        return file;
    };
    PooledFactory<cTestGame> game{"game"};
    // Made and read before the set, under the id that the set's references name, so that they have
    // a table to lead to.
    auto* table = static_cast<eSurfacePropertyTable*>(
        game->CreateObject(eSurfacePropertyTable::Type(), cGUID(0x600D, 1), false, 0, false));
    EXPECT_TRUE(table->Read(*open(TableFile()), &game.pool));
    EXPECT_EQ(table->m_pairs.GetSize(), 1);
    auto* set = static_cast<eSurfacePropertySet*>(
        game->CreateObject(eSurfacePropertySet::Type(), cGUID(0x600D, 2), false, 0, false));
    EXPECT_TRUE(set->Read(*open(SetFile()), &game.pool));
    EXPECT_EQ(set->Get(0).GetSubObject(0), table->m_entries[0]);
    for (const auto& bytes : {PathFile(), PathFileVersion1()})
    {
        ePath path;
        EXPECT_TRUE(path.Read(*open(bytes), nullptr));
    }
    ePoint point;
    EXPECT_TRUE(point.Read(*open(PointFile()), nullptr));
    for (uint32_t shape : {0u, 1u, 2u})
    {
        eVolume volume;
        EXPECT_TRUE(volume.Read(*open(VolumeFile(shape)), nullptr));
    }
    auto* sky = static_cast<eSky*>(game->CreateObject(eSky::Type(), cGUID(0x600D, 3), false, 0, false));
    EXPECT_TRUE(sky->Read(*open(SkyFile()), &game.pool));
    eSkyGeomTemplate geomTemplate;
    EXPECT_TRUE(geomTemplate.Read(*open(SkyGeomTemplateFile()), &game.pool));
}

// Writes the followers one after another behind the flag byte. Bit 0 turns on check bytes and bit
// 1 full floats, so 2 means full floats without check bytes. The same byte sets up the stream and
// leads the seed, so a reader can use matching settings.
std::vector<uint8_t> FollowerStream(uint8_t flags, const std::vector<ePathController>& followers)
{
    uint8_t buffer[256] = {};
    cOutStream out(buffer, sizeof buffer);
    out.checkBytes = (flags & 1) != 0;
    out.fullFloats = (flags & 2) != 0;
    for (const ePathController& f : followers)
        f.Write(out);
    // The buffer holds 256 bytes; followers that do not fit are reported here instead of quietly
    // giving a short seed.
    EXPECT_FALSE(out.HasBufferOverflowed());
    std::vector<uint8_t> bytes{flags};
    AppendBytes(bytes, buffer, static_cast<size_t>(out.NumBytesWritten()));
    return bytes;
}

TEST(WorldFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    // The number given to SelectorSeed must match the reader's number in the fuzz target. Both
    // path versions use 2 and the three volumes use 4, since one reader takes them all.
    const std::filesystem::path objects = corpus / "fuzz_world_objects";
    CheckOrWriteSeed(objects / "table", SelectorSeed(0, TableFile()));
    CheckOrWriteSeed(objects / "set", SelectorSeed(1, SetFile()));
    CheckOrWriteSeed(objects / "path_v2", SelectorSeed(2, PathFile()));
    CheckOrWriteSeed(objects / "path_v1", SelectorSeed(2, PathFileVersion1()));
    CheckOrWriteSeed(objects / "point", SelectorSeed(3, PointFile()));
    CheckOrWriteSeed(objects / "volume_sphere", SelectorSeed(4, VolumeFile(0)));
    CheckOrWriteSeed(objects / "volume_box", SelectorSeed(4, VolumeFile(1)));
    CheckOrWriteSeed(objects / "volume_rectangle", SelectorSeed(4, VolumeFile(2)));
    CheckOrWriteSeed(objects / "sky", SelectorSeed(5, SkyFile()));
    CheckOrWriteSeed(objects / "sky_geom_template", SelectorSeed(6, SkyGeomTemplateFile()));

    PooledFactory<cTestStoredMap> map{"map"};
    // The path takes the id the follower target knows, and is measured and marked loaded before a
    // follower is put on it.
    auto* path = static_cast<ePath*>(map->CreateObject(ePath::Type(), kFollowedPath, false, 0, false));
    BuildPath(*path, {StraightRow({0, 4, 8})});
    path->AddFlags(cObject::kFlagLoaded);
    ePathController on, unknown;
    // Starts at x = 3, within the first stretch from 0 to 4, and 0.1 to the side of the path. The
    // other follower is never reset, so it is written as constructed, without this path.
    on.Reset(path, mVec3(3, 0.1f, 0), 0.0f, 1.0f, true, false);
    const std::filesystem::path followers = corpus / "fuzz_path_controller";
    CheckOrWriteSeed(followers / "one", FollowerStream(0, {on}));
    CheckOrWriteSeed(followers / "three_checked", FollowerStream(1, {on, unknown, on}));
    CheckOrWriteSeed(followers / "full_floats", FollowerStream(2, {on, on}));
}
} // namespace
