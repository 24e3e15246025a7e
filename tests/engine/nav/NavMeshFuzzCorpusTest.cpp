// Builds the seed inputs of fuzz_navmesh (an even first byte: an object file
// holding a region's navigation block; an odd one: a navigation path
// record) and checks that the committed corpus matches them. Run with
// GAME_UPDATE_CORPUS=1 to (re)write them.
#include "core/cOutStream.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/world/ePath.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/NavMeshFixture.h"
#include "tools/objectfile/RegionFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace NavMeshFuzzCorpusTestNs
{
RegionFiles::NavTriangle SeedTri(float x0, float y0, float x1, float y1, float x2, float y2)
{
    RegionFiles::NavTriangle t;
    const float c[3][2] = {{x0, y0}, {x1, y1}, {x2, y2}};
    for (int i = 0; i < 3; ++i)
    {
        t.corners[i][0] = c[i][0];
        t.corners[i][1] = c[i][1];
    }
    return t;
}

std::vector<uint8_t> PathSeed(uint8_t selector, const eNavMeshPath& nav, bool checkBytes)
{
    std::vector<uint8_t> bytes(512);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    out.checkBytes = checkBytes;
    out.Write(nav);
    bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
    return SelectorSeed(selector, bytes);
}

TEST(NavMeshFuzzCorpus, SeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_navmesh";

    // Two triangles sharing the diagonal with the square the target puts in
    // the mesh; the second constrains it and lists one obstacle and one
    // absent entry.
    RegionFiles::NavBlock v2;
    RegionFiles::NavTriangle second = SeedTri(0, 0, 1, 1, 0, 1);
    second.constrained[0] = second.constrainedStatic[0] = true;
    second.obstacles[0] = {{true, 0x1F, cGUID(1, 2)}, {false, 0, cGUID()}};
    v2.triangles = {SeedTri(0, 0, 1, 0, 1, 1), second, SeedTri(1, 0, 2, 0, 2, 1)};
    CheckOrWriteSeed(dir / "block_v2", SelectorSeed(0, [&](ObjectFileWriter& w) { RegionFiles::NavBlockWrite(w, v2); }));
    RegionFiles::NavBlock v1;
    v1.version = 1;
    v1.triangles = {SeedTri(0, 0, 1, 0, 1, 1), SeedTri(5, 5, 6, 5, 6, 6)};
    v1.triangles[0].constrained[1] = true;
    CheckOrWriteSeed(dir / "block_v1", SelectorSeed(0, [&](ObjectFileWriter& w) { RegionFiles::NavBlockWrite(w, v1); }));

    NavPoolScope pool;
    eNavMeshPath nav;
    ASSERT_TRUE(nav.Create(cGUID(0x00C0FFEE, 0x12), 3));
    const mVec3 points[3] = {mVec3(1.5f, 0, 0), mVec3(4, 3, 1), mVec3(-7.25f, 3, 0)};
    for (int i = 0; i < 3; ++i)
    {
        nav.Get()->m_points[0][i].frame.position = points[i];
        nav.Get()->m_points[0][i].frame.basis.SetHPR(30.0f * static_cast<float>(i), 0.0f, 1.0f);
    }
    CheckOrWriteSeed(dir / "path_three_points", PathSeed(1, nav, false));
    CheckOrWriteSeed(dir / "path_check_bytes_held", PathSeed(7, nav, true));
    nav.Clear();
    CheckOrWriteSeed(dir / "path_absent", PathSeed(3, nav, false));
}
} // namespace NavMeshFuzzCorpusTestNs
