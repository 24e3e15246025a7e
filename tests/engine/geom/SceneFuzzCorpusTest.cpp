// Builds the seed inputs of the scene-object fuzz target and checks that the
// committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write
// them.
//   fuzz_scene_objects: the reader's selector byte (0 geom, 1 dynamic geom,
//     2 dynamic geom template), then an object file.
#include "engine/geom/eDynamicGeomTemplate.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/geom/SceneTestGeoms.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace
{
std::vector<uint8_t> GeomFile()
{
    ObjectFileWriter w;
    SceneFiles::GeomBlock(w);
    return w.Finish();
}

std::vector<uint8_t> DynamicGeomFile()
{
    ObjectFileWriter w;
    SceneFiles::DynamicGeomBlock(w);
    return w.Finish();
}

std::vector<uint8_t> TemplateFile(uint32_t version)
{
    SceneFiles::DynamicGeomTemplate t;
    t.version = version;
    t.name = "Lantern";
    t.objectFlags = 0x0100;
    t.unusedWord = 7;
    ObjectFileWriter w;
    SceneFiles::DynamicGeomTemplateBlock(w, t);
    return w.Finish();
}

using SceneFuzzSeeds = ObjectFileFixture;

// The seeds are files the readers take whole.
TEST_F(SceneFuzzSeeds, ReadWhole)
{
    NodeGeom geom;
    EXPECT_TRUE(geom.eGeom::Read(*Open(GeomFile()), nullptr));
    EXPECT_TRUE(geom.Read(*Open(DynamicGeomFile()), nullptr));
    for (uint32_t version : {2u, 3u})
    {
        eDynamicGeomTemplate geomTemplate;
        EXPECT_TRUE(geomTemplate.Read(*Open(TemplateFile(version)), nullptr)) << version;
    }
}

TEST(SceneFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path objects = corpus / "fuzz_scene_objects";
    CheckOrWriteSeed(objects / "geom", SelectorSeed(0, GeomFile()));
    CheckOrWriteSeed(objects / "dynamic_geom", SelectorSeed(1, DynamicGeomFile()));
    CheckOrWriteSeed(objects / "dynamic_geom_template_v2", SelectorSeed(2, TemplateFile(2)));
    CheckOrWriteSeed(objects / "dynamic_geom_template_v3", SelectorSeed(2, TemplateFile(3)));
}
} // namespace
