// Builds the seed inputs of the level fuzz targets and checks that the
// committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write
// them.
//   fuzz_bsp_tree: a byte (even: the stored block; odd: the older layout
//     inside a block), then the file.
//   fuzz_portal, fuzz_room, fuzz_room_set: the file; rooms and sets name
//     the fuzz level's portals and rooms.
#include "core/cReadBlock.h"
#include "fuzz/support/FuzzLevel.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/world/LevelFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Puts the byte ahead of the file, so the object file itself starts at offset 1 of the seed.
std::vector<uint8_t> WithByte(uint8_t first, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out{first};
    AppendBytes(out, body.data(), body.size());
    return out;
}

// A box hull with a small mesh beside it: two triangles over four vertices, sharing the edge from
// 0 to 2. Indices must stay below the vertex count. The version is only set here; BspBlock does
// the writing.
LevelFiles::Bsp HullWithMesh(uint32_t version)
{
    LevelFiles::Bsp b = LevelFiles::BoxBsp({0, 0, 0}, {10, 10, 10}, true);
    b.version = version;
    b.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    b.indices = {0, 1, 2, 0, 2, 3};
    b.hullWord = 0x800000FF;
    return b;
}

std::vector<uint8_t> BspFile(uint32_t version)
{
    return ObjectFileSeed([&](ObjectFileWriter& w) { LevelFiles::BspBlock(w, HullWithMesh(version)); });
}

// The older layout is written inside a block opened here, because its reader, ReadOld, works on a
// block that is already open. Block version 1 turns on the last argument of BspOld and version 2
// turns it off, which gives the "old_bytes" and "old_words" seeds.
std::vector<uint8_t> OldBspFile(uint32_t blockVersion)
{
    return ObjectFileSeed([&](ObjectFileWriter& w) {
        w.BeginBlock(blockVersion);
        LevelFiles::BspOld(w, LevelFiles::BoxBsp({0, 0, 0}, {2, 2, 2}), blockVersion == 1);
        w.EndBlock();
    });
}

std::vector<uint8_t> PortalFile()
{
    return ObjectFileSeed([](ObjectFileWriter& w) {
        LevelFiles::Portal p = LevelFiles::PortalAtX(15, 0, 10, 0, 10);
        p.name = "Door";
        LevelFiles::PortalBlock(w, p);
    });
}

// A room between the fuzz level's first two rooms' portals.
LevelFiles::Room SeedRoom(uint32_t version)
{
    LevelFiles::Room r;
    r.version = version;
    r.name = "Hall";
    r.min = {10, 0, 0};
    r.max = {20, 10, 10};
    r.hull = LevelFiles::BoxBsp(r.min, r.max, true);
    // Portals, sides, masks and visibility rows run in parallel, two of each here; adding a portal
    // means extending all four. In the visibility table each portal sees the other but not itself.
    r.portals = {FuzzPortalGuid(0), FuzzPortalGuid(1)};
    r.visibility = {{0, 1}, {1, 0}};
    r.sides = {0, 1};
    r.masks = {0x0002, 0x8001};
    r.frame.position = {10, 0, 0};
    // The optional parts follow the version. Version 1 has only the old tree; 3 and 5 have the old
    // tree and a fluid; 8 has room data and a fluid; 10 has those and geometry.
    if (version >= 8)
        r.data = LevelFiles::RoomData{};
    if (version >= 2)
        r.fluids = {{LevelFiles::BoxBsp({12, 2, 0}, {18, 8, 4}), 1.0f, 0.5f}};
    if (version <= 5)
        r.oldTree.nodes = {{0, 0, {0, 0, 0}, {1, 1, 1}}};
    r.geometry = version >= 9;
    return r;
}

std::vector<uint8_t> RoomFile(uint32_t version)
{
    return ObjectFileSeed([&](ObjectFileWriter& w) { LevelFiles::RoomBlock(w, SeedRoom(version)); });
}

// A set of three rooms under a two-level tree. In the root, 0x8001 is the high bit, for a node
// with children, plus 1, the index of the first child; the second child follows it at 2. The
// leaves hold a first room and a count: {0, 1} is room 0, and {1, 2} is rooms 1 and 2. Leaf ranges
// must stay inside the room list.
LevelFiles::RoomSet SeedSet(uint32_t version)
{
    LevelFiles::RoomSet s;
    s.version = version;
    s.name = "Level";
    // Node 0 over everything; child 1 the first room, child 2 the others.
    s.tree.nodes = {{0, 0x8001, {0, 0, 0}, {30, 10, 10}}, {0, 1, {0, 0, 0}, {10, 10, 10}}, {1, 2, {10, 0, 0}, {30, 10, 10}}};
    s.tree.rooms = {FuzzRoomGuid(0), FuzzRoomGuid(1), FuzzRoomGuid(2)};
    s.portals = {FuzzPortalGuid(0), FuzzPortalGuid(1)};
    return s;
}

std::vector<uint8_t> RoomSetFile(uint32_t version)
{
    return ObjectFileSeed([&](ObjectFileWriter& w) { LevelFiles::RoomSetBlock(w, SeedSet(version)); });
}

// These fall on both sides of each version test in SeedRoom. Both tests below loop over the same
// lists, so a version added here is read back as well as stored in the corpus.
const uint32_t kRoomVersions[] = {1, 3, 5, 8, 10};
const uint32_t kSetVersions[] = {1, 3, 4};

class LevelFuzzSeeds : public ObjectFileFixture
{
protected:
    // Each call overwrites the same file on the test disc, so finish with one result before asking
    // for the next. A failed open is reported, but the file is still returned and the test goes
    // on.
    std::unique_ptr<cFile> OpenBytes(const std::vector<uint8_t>& bytes)
    {
        m_disc.Write("seed.bin", bytes);
        auto file = std::make_unique<cFile>();
        EXPECT_TRUE(file->Open("seed.bin"));
        return file;
    }
    LevelFixture level;
};

// The seeds are files the readers take whole.
TEST_F(LevelFuzzSeeds, ReadWhole)
{
    for (uint32_t version : {1u, 2u, 3u})
    {
        eBspTree tree;
        EXPECT_TRUE(tree.Read(*OpenBytes(BspFile(version)), nullptr)) << version;
    }
    for (uint32_t version : {1u, 2u})
    {
        // Held in a variable because the block reads from the file in later statements. The
        // temporaries passed to Read elsewhere live until the end of their full expression, which
        // is long enough for one call.
        auto file = OpenBytes(OldBspFile(version));
        cReadBlock block(*file);
        eBspTree tree;
        EXPECT_TRUE(tree.ReadOld(block)) << version;
    }
    ePortal portal;
    EXPECT_TRUE(portal.Read(*OpenBytes(PortalFile()), nullptr));
    for (uint32_t version : kRoomVersions)
    {
        auto* room = static_cast<eRoom*>(
            level.map->CreateObject(eRoom::Type(), cGUID(0x5EED, version), false, 0, false));
        EXPECT_TRUE(room->Read(*OpenBytes(RoomFile(version)), &level.map.pool)) << version;
        // The middle of the seed room's box, (10, 0, 0) to (20, 10, 10), so a hull read wrongly
        // shows up even when Read returns true.
        EXPECT_TRUE(room->ContainsPoint(mVec3(15, 5, 5))) << version;
    }
    for (uint32_t version : kSetVersions)
    {
        // The sets share the map with the rooms above, so their ids are moved up by 100: room
        // version 1 has 1 and set version 1 has 101.
        auto* set = static_cast<eRoomSet*>(
            level.map->CreateObject(eRoomSet::Type(), cGUID(0x5EED, 100 + version), false, 0, false));
        EXPECT_TRUE(set->Read(*OpenBytes(RoomSetFile(version)), &level.map.pool)) << version;
        EXPECT_EQ(set->m_roomTree.m_rooms.GetSize(), 3);
    }
}

TEST(LevelFuzzCorpus, SeedsMatchTheFormat)
{
    // With no source directory there is nothing to compare with, so the test is skipped rather
    // than failed.
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (uint32_t version : {1u, 2u, 3u})
        CheckOrWriteSeed(corpus / "fuzz_bsp_tree" / ("block_v" + std::to_string(version)), WithByte(0, BspFile(version)));
    CheckOrWriteSeed(corpus / "fuzz_bsp_tree" / "old_bytes", WithByte(1, OldBspFile(1)));
    CheckOrWriteSeed(corpus / "fuzz_bsp_tree" / "old_words", WithByte(1, OldBspFile(2)));
    CheckOrWriteSeed(corpus / "fuzz_portal" / "portal", PortalFile());
    for (uint32_t version : kRoomVersions)
        CheckOrWriteSeed(corpus / "fuzz_room" / ("room_v" + std::to_string(version)), RoomFile(version));
    for (uint32_t version : kSetVersions)
        CheckOrWriteSeed(corpus / "fuzz_room_set" / ("set_v" + std::to_string(version)), RoomSetFile(version));
}
} // namespace
