// Builds the seed inputs of the collision fuzz targets and checks that the
// committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write
// them.
//   fuzz_collision_shapes: the class's selector byte (0 box, 1 sphere,
//     2 convex hull, 3 cylinder, 4 capsule, 5 multi-sphere, 6 compound,
//     7 triangle, 8 constrained shape), then an object file holding the
//     shape's block.
//   fuzz_collision_mesh: an object file holding a mesh block.
//   fuzz_collision_masks: the reader's selector byte (0 mask, 1 set), then
//     an object file holding the block.
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCapsuleShape.h"
#include "engine/collision/eCompoundShape.h"
#include "engine/collision/eConstrainedShape.h"
#include "engine/collision/eConvexHullShape.h"
#include "engine/collision/eCylinderShape.h"
#include "engine/collision/eMeshShape.h"
#include "engine/collision/eMultiSphereShape.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eSphereShape.h"
#include "engine/collision/eTriangleShape.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using CollisionFiles::Mask;
using CollisionFiles::ShapeBase;

// Runs body on a fresh writer before it returns, so a body may capture the caller's locals by
// reference. The bytes hold no selector; that is added only when the corpus is checked or written.
std::vector<uint8_t> File(const std::function<void(ObjectFileWriter&)>& body)
{
    ObjectFileWriter w;
    body(w);
    return w.Finish();
}

// The base block for seeds that need no exact placement: moved half a unit along x, so a reader
// that loses the position would not give the same shape. The version is the base block's alone;
// writers such as HullBlock take the shape's own version as a separate argument that defaults to
// 1.
ShapeBase Base(uint32_t version)
{
    ShapeBase b;
    b.version = version;
    b.position = {0.5f, 0, 0};
    b.subShapeByte = 1;
    return b;
}

// Declared ahead because ShapeSeeds calls it. The default arguments stand here, and the definition
// below must not repeat them.
CollisionFiles::Hull PrismHull(float radius = 1, float halfHeight = 1);

// A shape block at the identity frame: the targets place it exactly on
// their floor and on a copy of itself. A flat wide one also touches its
// copy at the targets' fixed frames (caps one unit apart).
ShapeBase Centred()
{
    ShapeBase b;
    b.version = 7;
    return b;
}

// One input of the shapes target. The name becomes the corpus file's name, so renaming a seed
// makes the check look for another file. The selector serves twice: as the index into the array of
// shapes in ReadWhole and as the byte put before the file in the corpus.
struct ShapeSeed
{
    const char* name;
    uint8_t selector;
    std::vector<uint8_t> file;
};

// Built anew on each call from fixed values, so the bytes ReadWhole reads are the same ones
// SeedsMatchTheFormat compares. Changing a value here changes the expected corpus.
std::vector<ShapeSeed> ShapeSeeds()
{
    return {
        {"box_v7", 0, File([](ObjectFileWriter& w) { CollisionFiles::BoxBlock(w, Base(7), {1, 2, 3}); })},
        {"box_v1", 0, File([](ObjectFileWriter& w) { CollisionFiles::BoxBlock(w, Base(1), {0.5f, 0.5f, 0.5f}); })},
        {"sphere_v6", 1, File([](ObjectFileWriter& w) { CollisionFiles::SphereBlock(w, Base(6), 2.0f); })},
        {"sphere_v3", 1, File([](ObjectFileWriter& w) { CollisionFiles::SphereBlock(w, Base(3), 0.25f); })},
        {"hull_prism", 2, File([](ObjectFileWriter& w) { CollisionFiles::HullBlock(w, Base(7), PrismHull()); })},
        {"cylinder", 3, File([](ObjectFileWriter& w) { CollisionFiles::RadiusLengthBlock(w, Base(7), 1, 2); })},
        {"capsule", 4, File([](ObjectFileWriter& w) { CollisionFiles::RadiusLengthBlock(w, Base(5), 0.5f, 1); })},
        {"multi_sphere", 5,
         File([](ObjectFileWriter& w) { CollisionFiles::RadiusLengthBlock(w, Base(7), 0.4f, 0.4f); })},
        {"compound", 6, File([](ObjectFileWriter& w) {
             // Each sub-shape carries its own base block, so their versions are independent: the
             // box is written with base version 1 inside a compound of base version 7. A type id
             // has to agree with the block its writer produces. ReadWhole expects exactly three
             // sub-shapes, so a change to this list needs one there too.
             CollisionFiles::CompoundBlock(
                 w, Base(7),
                 {{0x228, [](ObjectFileWriter& o) { CollisionFiles::SphereBlock(o, Base(7), 0.5f); }},
                  {0x229, [](ObjectFileWriter& o) { CollisionFiles::BoxBlock(o, Base(1), {1, 0.5f, 0.25f}); }},
                  {0x22A, [](ObjectFileWriter& o) { CollisionFiles::RadiusLengthBlock(o, Base(7), 0.5f, 1); }}});
         })},
        {"triangle", 7, File([](ObjectFileWriter& w) { CollisionFiles::TriangleBlock(w, Base(7)); })},
        {"constrained", 8, File([](ObjectFileWriter& w) { CollisionFiles::ConstrainedBlock(w, Base(7), {2, 0, 5}); })},
        // Exact contacts through GJK: a ten-sided hull and a cylinder, flat
        // and wide, and a box of the same height.
        {"exact_hull_flat", 2,
         File([](ObjectFileWriter& w) { CollisionFiles::HullBlock(w, Centred(), PrismHull(2.5f, 0.5f)); })},
        {"exact_cylinder_flat", 3,
         File([](ObjectFileWriter& w) { CollisionFiles::RadiusLengthBlock(w, Centred(), 2.5f, 0.5f); })},
        {"exact_box_flat", 0, File([](ObjectFileWriter& w) { CollisionFiles::BoxBlock(w, Centred(), {2, 2, 0.5f}); })},
    };
}

// The cylinder's prism in its stored form.
CollisionFiles::Hull PrismHull(float radius, float halfHeight)
{
    // The engine makes the prism and its arrays are copied out, so the seed follows MakeCylinder:
    // if that yields other vertices or another order, the committed hull seeds stop matching until
    // they are rewritten.
    eConvexHullShape made;
    made.MakeCylinder(radius, halfHeight);
    CollisionFiles::Hull h;
    for (int i = 0; i < made.m_vertices.GetSize(); ++i)
        h.vertices.push_back({made.m_vertices[i].x, made.m_vertices[i].y, made.m_vertices[i].z});
    // Normals, directions and vertices keep their order, because the faces and edges copied below
    // refer to them by index.
    for (int i = 0; i < made.GetFaceNormalCount(); ++i)
        h.faceNormals.push_back({made.m_faceNormals[i].x, made.m_faceNormals[i].y, made.m_faceNormals[i].z});
    for (int i = 0; i < made.GetEdgeNormalCount(); ++i)
        h.edgeDirections.push_back(
            {made.m_edgeDirections[i].x, made.m_edgeDirections[i].y, made.m_edgeDirections[i].z});
    // One list shared by all faces; each face names its run in it by a first position and a count.
    for (int i = 0; i < made.m_faceVertexIds.GetSize(); ++i)
        h.ids.push_back(made.m_faceVertexIds[i]);
    for (int i = 0; i < made.GetNumFaces(); ++i)
    {
        const eConvexHullFace& f = made.m_faces[i];
        h.faces.push_back({f.firstId, f.idCount, f.normalIndex, f.negated});
    }
    for (int i = 0; i < made.GetNumEdges(); ++i)
    {
        const eConvexHullEdge& e = made.m_edges[i];
        h.edges.push_back({e.vertexA, e.vertexB, e.directionIndex});
    }
    return h;
}

// Has no selector, as the mesh target reads the object file from its first byte.
struct MeshSeed
{
    const char* name;
    std::vector<uint8_t> file;
};

std::vector<MeshSeed> MeshSeeds()
{
    // A grid plus one loose triangle at z = 1. The layout is built once, so the three versions of
    // this mesh differ only in the version passed to MeshBlock.
    std::vector<MeshFile::Triangle> soup = MeshFile::Grid(3, 1.0f, 2);
    soup.push_back({{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}}, 1, 0x09});
    const MeshFile::Layout layout = MeshFile::Build(soup, 3);
    auto mesh = [&layout](uint32_t version) {
        return File(
            [&layout, version](ObjectFileWriter& w) { CollisionFiles::MeshBlock(w, Base(7), layout, version); });
    };
    // Triangles sloping 15 degrees in the mesh's own frame, for shapes
    // resting exactly on them.
    std::vector<MeshFile::Triangle> slope = MeshFile::Grid(2, 1.5f, 1);
    const float c = std::cos(15.0f * 3.14159265f / 180.0f), s = std::sin(15.0f * 3.14159265f / 180.0f);
    // A corner (x, y) goes to (c*x - 1.5, y - 1.5, s*x), its old z being dropped. With c about
    // 0.966 and s about 0.259, x = 1.5 gives -0.051 and a height of 0.388. The whole right side is
    // evaluated before v changes; assigning element by element would compute the height from the
    // new x.
    for (MeshFile::Triangle& t : slope)
        for (MeshFile::Vec& v : t.corners)
            v = {c * v[0] - 1.5f, v[1] - 1.5f, s * v[0]};
    const MeshFile::Layout sloped = MeshFile::Build(slope, 4);
    return {{"mesh_v8", mesh(8)},
            {"mesh_v7", mesh(7)},
            {"mesh_v6", mesh(6)},
            {"exact_mesh_slope",
             File([&sloped](ObjectFileWriter& w) { CollisionFiles::MeshBlock(w, Base(7), sloped, 8); })}};
}

struct MaskSeed
{
    const char* name;
    uint8_t selector;
    std::vector<uint8_t> file;
};

std::vector<MaskSeed> MaskSeeds()
{
    // The same bits go into each version, so the mask seeds differ only in their version and, for
    // mask_v4_nested6, in the nested version.
    auto mask = [](uint32_t version, uint32_t nested = 7) {
        Mask m;
        m.version = version;
        m.bits = 0x106;
        m.nestedVersion = nested;
        return File([m](ObjectFileWriter& w) { CollisionFiles::MaskBlock(w, m); });
    };
    return {
        {"mask_v10", 0, mask(10)},
        {"mask_v9", 0, mask(9)},
        {"mask_v8", 0, mask(8)},
        {"mask_v4_nested6", 0, mask(4, 6)},
        {"mask_v6", 0, mask(6)},
        {"set", 1, File([](ObjectFileWriter& w) {
             // The first and last entries are the same and the middle one is left at its defaults,
             // so the reader meets both a repeated entry and a blank one.
             CollisionFiles::MaskSetBlock(w, {{cGUID(0x600D, 1)}, {}, {cGUID(0x600D, 1)}});
         })},
    };
}

using CollisionFuzzSeeds = ObjectFileFixture;

// The seeds are files the readers take whole.
TEST_F(CollisionFuzzSeeds, ReadWhole)
{
    for (const ShapeSeed& s : ShapeSeeds())
    {
        // New objects for every seed, so that nothing read from one file can help the next to
        // pass.
        eBoxShape box;
        eSphereShape sphere;
        eConvexHullShape hull;
        eCylinderShape cylinder;
        eCapsuleShape capsule;
        eMultiSphereShape multi;
        eTriangleShape triangle;
        eConstrainedShape constrained;
        // A compound keeps its sub-shapes in the pool that holds it.
        cDynamicMemPool pool("compound seed", 1 << 20, 0);
        // Declared after the pool, so it is destroyed first and its memory goes back while the
        // pool still exists.
        std::unique_ptr<eShape> compound(static_cast<eShape*>(eCompoundShape::New(&pool, nullptr)));
        // The order is that of the selector bytes listed at the top; a new class goes at the end,
        // or existing seeds would be read by the wrong shape.
        eShape* const shapes[] = {&box, &sphere, &hull, &cylinder, &capsule, &multi, compound.get(), &triangle, &constrained};
        EXPECT_TRUE(shapes[s.selector]->Read(*Open(s.file), nullptr)) << s.name;
        if (s.selector == 6)
        {
            // Read returning true would not by itself show that the sub-shapes were kept.
            EXPECT_EQ(compound->GetNumSubShapes(), 3);
        }
    }
    for (const MeshSeed& s : MeshSeeds())
    {
        eMeshShape mesh;
        EXPECT_TRUE(mesh.Read(*Open(s.file), nullptr)) << s.name;
    }
    PooledFactory<cTestGame> game{"game"};
    for (const MaskSeed& s : MaskSeeds())
    {
        const cType* type = s.selector ? eCollisionMaskSet::Type() : eCollisionMask::Type();
        // Every mask seed reuses this GUID, and the object is deleted before the next is created.
        // It differs from the GUID in the set's entries, so the set does not list itself.
        cObject* object = game->CreateObject(type, cGUID(0x600D, 2), false, 0, false);
        EXPECT_TRUE(object->Read(*Open(s.file), &game.pool)) << s.name;
        delete object;
    }
}

TEST(CollisionFuzzCorpus, SeedsMatchTheFormat)
{
    // Without a source directory there is no corpus to compare, so the test is skipped rather than
    // failed.
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (const ShapeSeed& s : ShapeSeeds())
        CheckOrWriteSeed(corpus / "fuzz_collision_shapes" / s.name, SelectorSeed(s.selector, s.file));
    for (const MaskSeed& s : MaskSeeds())
        CheckOrWriteSeed(corpus / "fuzz_collision_masks" / s.name, SelectorSeed(s.selector, s.file));
    for (const MeshSeed& s : MeshSeeds())
        CheckOrWriteSeed(corpus / "fuzz_collision_mesh" / s.name, s.file);
}
} // namespace
