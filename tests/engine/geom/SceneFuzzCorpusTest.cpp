// Builds the seed inputs of the scene-object fuzz target and checks that the
// committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write
// them.
//   fuzz_scene_objects: the reader's selector byte (0 geom, 1 dynamic geom,
//     2 dynamic geom template, 3 mesh, 4 static mesh, 5 lighting object,
//     6 lighting record), then an object file.
#include "core/cMemPool.h"
#include "engine/geom/eDynamicGeomTemplate.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/platform/wii/eVideo.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/geom/SceneTestGeoms.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace
{
// Like the builders below, returns a complete object file in memory: one block is written, then
// Finish gives the bytes. ReadWhole and SeedsMatchTheFormat both call these builders, so a change
// here alters what is read back and what the committed seed must equal.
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

// Only the version differs between the files built here; the tests ask for 2 and 3, and the name,
// flags and unused word are the same in both.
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

std::vector<uint8_t> MeshFile()
{
    SceneFiles::Mesh m;
    m.name = "Arch";
    ObjectFileWriter w;
    SceneFiles::MeshBlock(w, m);
    return w.Finish();
}

std::vector<uint8_t> StaticMeshFile(uint32_t bakeMode)
{
    SceneFiles::StaticMesh m;
    m.mesh.bakeMode = bakeMode;
    // The grid is laid out with the position scale of the mesh it is stored with, so a change to
    // that scale has to come before this line.
    m.layout = SceneFiles::GridStaticMesh(3, m.mesh.positionScale);
    m.hasOccluder = true;
    m.occluder = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 1}};
    ObjectFileWriter w;
    SceneFiles::StaticMeshBlock(w, m);
    return w.Finish();
}

// Records differ only in the low GUID word: LightingFile uses 1 and 2, EntryFile uses 3, all under
// high word 2.
SceneFiles::InstanceData Entry(uint32_t guidLow)
{
    SceneFiles::InstanceData e;
    e.guidHigh = 2;
    e.guidLow = guidLow;
    e.rigid = {0x8410, 0xFFFF};
    e.skinned = {0x001F};
    return e;
}

std::vector<uint8_t> LightingFile()
{
    SceneFiles::Lighting lighting;
    lighting.entries = {Entry(1), Entry(2)};
    ObjectFileWriter w;
    SceneFiles::LightingBlock(w, lighting);
    return w.Finish();
}

std::vector<uint8_t> EntryFile()
{
    ObjectFileWriter w;
    SceneFiles::InstanceDataBlock(w, Entry(3));
    return w.Finish();
}

using SceneFuzzSeeds = ObjectFileFixture;

// The seeds are files the readers take whole.
TEST_F(SceneFuzzSeeds, ReadWhole)
{
    NodeGeom geom;
    // The qualified call bypasses virtual dispatch, so the base reader alone parses the plain geom
    // block. The next line goes through NodeGeom to the dynamic geom reader, on the same object.
    EXPECT_TRUE(geom.eGeom::Read(*Open(GeomFile()), nullptr));
    EXPECT_TRUE(geom.Read(*Open(DynamicGeomFile()), nullptr));
    for (uint32_t version : {2u, 3u})
    {
        eDynamicGeomTemplate geomTemplate;
        EXPECT_TRUE(geomTemplate.Read(*Open(TemplateFile(version)), nullptr)) << version;
    }
    // Both pools are declared ahead of the meshes, so they are destroyed after them.
    cDynamicMemPool pool("seeds", 1024 * 1024, 0);
    cDynamicMemPool video("seeds video", 1024 * 1024, 0);
    // Registers the video pool as a value of the main pool, so that code handed only the main pool
    // can look it up. This has to precede the mesh reads.
    pool.SetValue(eVideo::GetVideoPoolId(), &video);
    eMesh mesh;
    EXPECT_TRUE(mesh.Read(*Open(MeshFile()), &pool));
    for (uint32_t bakeMode : {1u, 2u})
    {
        eStaticMesh staticMesh;
        EXPECT_TRUE(staticMesh.Read(*Open(StaticMeshFile(bakeMode)), &pool));
        EXPECT_NE(staticMesh.GetVisData(), nullptr);
    }
    auto* lighting = new (&pool) eMeshInstanceDataManager(nullptr);
    EXPECT_TRUE(lighting->Read(*Open(LightingFile()), &pool));
    EXPECT_EQ(lighting->GetNumInstanceData(), 2);
    // The manager was created in the pool, so it is deleted here, before the pool goes out of
    // scope.
    delete lighting;
    eMeshInstanceData entry;
    EXPECT_TRUE(entry.Read(*Open(EntryFile()), &pool));
}

TEST(SceneFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    // Without a corpus root the test ends here as skipped, and no seed is compared or written.
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path objects = corpus / "fuzz_scene_objects";
    // The first argument of SelectorSeed picks the reader, so it must agree with the builder
    // beside it: 2 goes with both template versions and 4 with both bake modes, which makes nine
    // seeds for seven selectors.
    CheckOrWriteSeed(objects / "geom", SelectorSeed(0, GeomFile()));
    CheckOrWriteSeed(objects / "dynamic_geom", SelectorSeed(1, DynamicGeomFile()));
    CheckOrWriteSeed(objects / "dynamic_geom_template_v2", SelectorSeed(2, TemplateFile(2)));
    CheckOrWriteSeed(objects / "dynamic_geom_template_v3", SelectorSeed(2, TemplateFile(3)));
    CheckOrWriteSeed(objects / "mesh", SelectorSeed(3, MeshFile()));
    CheckOrWriteSeed(objects / "static_mesh_own_colours", SelectorSeed(4, StaticMeshFile(1)));
    CheckOrWriteSeed(objects / "static_mesh_baked", SelectorSeed(4, StaticMeshFile(2)));
    CheckOrWriteSeed(objects / "lighting", SelectorSeed(5, LightingFile()));
    CheckOrWriteSeed(objects / "lighting_record", SelectorSeed(6, EntryFile()));
}
} // namespace
