// Triangle meshes: the block in its three versions, the packed normals, the
// tree and tri-list layout, masks and surfaces, casts, and the broken blocks
// the reader refuses whole.
#include "engine/collision/eMeshShape.h"

#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/world/eSurfacePropertySet.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/collision/CollisionFixture.h"
#include "tests/support/MeshFileWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

namespace
{
using namespace CollisionTest;

using MeshShape = CollisionFixture;

// Two triangles of surface 0 and one of surface 2: three tri-lists of at
// most two triangles.
MeshFile::Layout SmallLayout()
{
    std::vector<MeshFile::Triangle> soup = MeshFile::Grid(1);
    // The third triangle lies one unit above the grid and carries another surface, so it gets a
    // tri-list of its own although the limit of two triangles would leave room elsewhere.
    soup.push_back({{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}}, 2});
    return MeshFile::Build(soup, 2);
}

TEST_F(MeshShape, VersionsSixToEightRead)
{
    MeshFile::Layout layout = SmallLayout();
    // A normal with negative components, stored as three words in version 8
    // and packed in the older versions.
    layout.normals[0] = {static_cast<uint32_t>(-3), static_cast<uint32_t>(-5), static_cast<uint32_t>(-7)};
    // One packed word per version, at index version - 6, so that the three encodings can be
    // compared after the loop.
    uint32_t words[3] = {};
    for (uint32_t version : {6u, 7u, 8u})
    {
        SCOPED_TRACE(version);
        eMeshShape mesh;
        auto file = OpenBlock([&](ObjectFileWriter& w) { CollisionFiles::MeshBlock(w, {}, layout, version); });
        ASSERT_TRUE(mesh.Read(*file, &game.pool));
        // The marker is read from where the reader left the file, so it also checks that the whole
        // block was consumed, no more and no less.
        EXPECT_EQ(ReadMarker(*file), kMarker);
        // Three triangles give nine vertices: the two grid triangles do not share their common
        // corners.
        EXPECT_EQ(mesh.m_vertices.GetSize(), 9);
        EXPECT_EQ(mesh.m_triLists.GetSize(), 2);
        // Corner indices count from the tri-list's vertex base. The last triangle opens the second
        // list, so its third corner is stored as 2, not 8.
        EXPECT_EQ(mesh.m_triangles[2].vertex[2], 2);
        words[version - 6] = mesh.m_normals[0].word;
        EXPECT_EQ(mesh.m_normals[0].GetX(), -3);
        EXPECT_EQ(mesh.m_normals[0].GetY(), -5);
        EXPECT_EQ(mesh.m_normals[0].GetZ(), -7);
        // The components have different steps: x and y count in 1/512, z in 1/256. The stored -7
        // is therefore -7/256 in z, where the same number in x would be half as large.
        EXPECT_TRUE(mesh.m_normals[0].Get().ApproxEqual(mVec3(-3.0f / 512, -5.0f / 512, -7.0f / 256), 1e-7f));
        // The radius is measured from the local origin, and the farthest corner is (1, 1, 1).
        EXPECT_NEAR(mesh.m_shapeRadius, std::sqrt(3.0f), 1e-5f);
    }
    EXPECT_EQ(words[0], words[2]);
    EXPECT_EQ(words[1], words[2]);

    // The versions just outside the supported range. The refused block must still be skipped to
    // its end, or whatever follows it in the file would be misread.
    for (uint32_t version : {5u, 9u})
    {
        eMeshShape mesh;
        auto file = OpenBlock([&](ObjectFileWriter& w) { CollisionFiles::MeshBlock(w, {}, layout, version); });
        EXPECT_FALSE(mesh.Read(*file, &game.pool)) << version;
        EXPECT_EQ(ReadMarker(*file), kMarker);
        EXPECT_EQ(mesh.m_vertices.GetSize(), 0);
    }
}

TEST(MeshLayout, CountFlagsAndLinks)
{
    struct ListCase
    {
        uint16_t countFlags;
        int count;
        bool last;
    };
    // Bit 0x80 marks the last list of a leaf and the other bits keep their places as the count:
    // 0x0180 without 0x80 is 0x0100, so 256 triangles.
    for (const ListCase& c : {ListCase{0x0083, 3, true}, ListCase{0x0180, 256, true}, ListCase{0x0003, 3, false}})
    {
        eMeshShapeTriList list{};
        list.countFlags = c.countFlags;
        EXPECT_EQ(list.GetCount(), c.count) << c.countFlags;
        EXPECT_EQ(list.IsLastOfLeaf(), c.last) << c.countFlags;
    }
    struct NodeCase
    {
        uint32_t link;
        bool leaf;
        int children;
        uint32_t index;
    };
    // The top bit tells an inner node from a leaf. In these links the child count equals the set
    // bits among the top three: 0xA has two, 0xE has three. The low bits are the first child's
    // index, or the tri-list's for a leaf.
    for (const NodeCase& c : {NodeCase{0xA0000005u, false, 2, 5}, NodeCase{7, true, 0, 7},
                              NodeCase{0xE0000001u, false, 3, 1}})
    {
        const eMeshShapeNode node{c.link, 0};
        EXPECT_EQ(node.IsLeaf(), c.leaf) << c.link;
        EXPECT_EQ(node.GetChildCount(), c.children) << c.link;
        EXPECT_EQ(node.GetIndex(), c.index) << c.link;
    }
}

TEST_F(MeshShape, MasksAndHardSurfacesComeFromTheTriLists)
{
    eMeshShape mesh;
    auto file = OpenBlock([](ObjectFileWriter& w) { CollisionFiles::MeshBlock(w, {}, SmallLayout()); });
    ASSERT_TRUE(mesh.Read(*file, &game.pool)); // surfaces 0 and 2

    auto* masks = Make<eCollisionMaskSet>(cGUID(3, 1));
    masks->m_masks.SetSize(2);
    auto* mask = Make<eCollisionMask>(cGUID(4, 1));
    mask->m_bits = 0x5;
    masks->m_masks[0] = mask;
    // Only surface 0 contributes. Surface 2 is past the two entries of the set and must add no
    // bits rather than be read.
    EXPECT_EQ(mesh.GetAllCollisionMasks(masks), 0x5u);

    const eSurfacePropertyTable* table = MakeTable(cGUID(5, 1), {eSurfaceProperty::kFlagSoft, 0});
    auto* surfaces = Make<eSurfacePropertySet>(cGUID(6, 1));
    surfaces->m_properties.SetSize(2);
    // Surface 0 is soft, so a hard answer below can come only from surface 2.
    surfaces->m_properties[0] = table->Get(0);
    EXPECT_FALSE(mesh.HasHardSurface(surfaces)); // surface 2 lies outside the set
    surfaces->m_properties.SetSize(3);
    EXPECT_TRUE(mesh.HasHardSurface(surfaces)); // entry 2 names no property
}

TEST_F(MeshShape, CastsWorkOnOneTriList)
{
    eMeshShape mesh;
    auto file = OpenBlock([](ObjectFileWriter& w) { CollisionFiles::MeshBlock(w, {}, SmallLayout()); });
    ASSERT_TRUE(mesh.Read(*file, &game.pool));
    eCollisionInfo info;
    mVec3 point, normal;
    float t = 0;
    // The ray also passes through the triangle at z = 1, which is nearer. A distance of 5 shows
    // that only the tri-list named by the info, here the first, is tested.
    ASSERT_TRUE(mesh.CastRay(mRay(mVec3(0.7f, 0.2f, 5), mVec3(0, 0, -1), 10), info, &point, &normal, &t));
    EXPECT_NEAR(t, 5.0f, 1e-5f);
    EXPECT_TRUE(normal.ApproxEqual(mVec3(0, 0, 1), 1e-5f));
    // The triangle at z = 1 lies in the other tri-list.
    info.subShapeIndex = 1;
    ASSERT_TRUE(mesh.CastRay(mRay(mVec3(0.7f, 0.2f, 5), mVec3(0, 0, -1), 10), info, &point, &normal, &t));
    EXPECT_NEAR(t, 4.0f, 1e-5f);
    EXPECT_FALSE(mesh.CastRay(mRay(mVec3(5, 5, 5), mVec3(0, 0, -1), 10), info, &point, &normal, &t));
    // A miss overwrites the distance left by the previous hit.
    EXPECT_EQ(t, FLT_MAX);
    // The mesh has two tri-lists, so index 7 has to be refused before it is used.
    info.subShapeIndex = 7;
    EXPECT_FALSE(mesh.CastRay(mRay(mVec3(0.7f, 0.2f, 5), mVec3(0, 0, -1), 10), info, &point, &normal, &t));

    info.subShapeIndex = 0;
    const mSphere ball(mVec3(0.7f, 0.2f, 5), 0.5f);
    ASSERT_TRUE(mesh.CastSphere(ball, mCollideInfo(ball.GetCenter(), mVec3(0.7f, 0.2f, -5)), info, &point, &normal,
                                &t));
    // The result is a distance, not a fraction of the 10 unit path: the ball touches z = 0 when
    // its centre has come down to 0.5.
    EXPECT_NEAR(t, 4.5f, 1e-4f);

    EXPECT_EQ(mesh.GetVolume(), 0.0f);
    // Starts nonzero to show that the tensor is written as zero even for a mass of 5.
    mVec3 inertia(1, 1, 1);
    mesh.GetInertialTensor(5, &inertia);
    EXPECT_EQ(inertia, mVec3::Zero());
    eCollisionContactInfo contacts;
    EXPECT_FALSE(mesh.Collide(&mesh, 0, 0, mOCS::Identity(), mOCS::Identity(), &contacts));
    float lo, hi;
    // The mesh spans z from 0 to 1 and the frame lifts it by 2.
    mesh.GetColliderSnapHeight(mVec3::ZAxis(), Frame(mVec3(0, 0, 2)), &lo, &hi);
    EXPECT_EQ(lo, 2.0f);
    EXPECT_EQ(hi, 3.0f);
}

TEST(MeshSupport, TriangleFeatures)
{
    const mVec3 corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mVec3 edges[3];
    for (int i = 0; i < 3; ++i)
    {
        // Edge i joins corner i to the next one, wrapping from 2 to 0; the support ids below
        // follow this numbering.
        edges[i].Sub(corners[i], corners[(i + 1) % 3]);
        edges[i].Normalize();
    }
    const mVec3 normal(0, 0, 1);
    eCollisionSupport face;
    // The direction is along the face's axis, so all three corners tie and the whole triangle is
    // the support. Of the flags 0x3D the low three bits, 5, come back as edge flags.
    eMeshShape::GetLocalSupport(corners, edges, normal, 0x3D, mVec3(0, 0, -1), &face);
    EXPECT_EQ(face.kind, eCollisionSupport::kTriangle);
    EXPECT_EQ(face.numIds, 3);
    EXPECT_EQ(face.edgeFlags, 5u);
    eCollisionSupport edge; // perpendicular to edge 1, from corner 1 to corner 2
    // The corners project to 0, -0.6 and -0.6: corners 1 and 2 tie for the lowest, so the support
    // is the edge between them.
    eMeshShape::GetLocalSupport(corners, edges, normal, 0x3F, mVec3(-0.6f, -0.6f, 0.52915f), &edge);
    EXPECT_EQ(edge.kind, eCollisionSupport::kEdge);
    EXPECT_EQ(edge.ids[0], 2);
    EXPECT_EQ(edge.ids[1], 1);
    eCollisionSupport corner; // no edge near perpendicular: the lowest corner
    // The corners project to 0, 0.36 and 0.48, which leaves corner 0 alone at the bottom.
    eMeshShape::GetLocalSupport(corners, edges, normal, 0x3F, mVec3(0.36f, 0.48f, 0.8f), &corner);
    EXPECT_EQ(corner.kind, eCollisionSupport::kPoint);
    EXPECT_EQ(corner.ids[0], 0);
}

// Every count and index out of range, a leaf without its last flag, a cycle
// in the tree and truncation: refused, the mesh as it was.
TEST_F(MeshShape, BrokenBlocksChangeNothing)
{
    const MeshFile::Layout good = MeshFile::Build(MeshFile::Grid(4), 4); // 32 triangles, 8 tri-lists
    eMeshShape mesh;
    auto file = OpenBlock([&](ObjectFileWriter& w) { CollisionFiles::MeshBlock(w, {}, good); });
    ASSERT_TRUE(mesh.Read(*file, &game.pool));
    // The cycle case below writes to node 1, so the tree needs more than a root.
    ASSERT_GT(good.nodes.size(), 1u);

    using Break = std::function<void(MeshFile::Layout&)>;
    struct Case
    {
        const char* name;
        Break breakIt;
    };
    // Each case breaks one thing in a valid layout. A run of 4 triangles from 29 would end at 33
    // of 32, leaf 9 is past the 8 tri-lists, and the cycle makes node 1 point back to the root.
    const Case cases[] = {
        {"no vertex", [](MeshFile::Layout& l) { l.vertices.clear(); }},
        {"no node", [](MeshFile::Layout& l) { l.nodes.clear(); }},
        {"a corner past the vertices", [](MeshFile::Layout& l) { l.triangles.back().vertex[1] = 200; }},
        {"a plane past the planes", [](MeshFile::Layout& l) { l.triangles[3].plane = 60; }},
        {"a normal past the normals", [](MeshFile::Layout& l) { l.triangles[0].normal[2] = 1; }},
        {"a vertex base past the vertices", [](MeshFile::Layout& l) { l.triLists[7].vertexBase = 95; }},
        {"a triangle run past the triangles", [](MeshFile::Layout& l) { l.triLists[7].firstTriangle = 29; }},
        {"a tri-list box past the boxes", [](MeshFile::Layout& l) { l.triLists[2].box = 1000; }},
        {"a node box past the boxes", [](MeshFile::Layout& l) { l.nodes.back().box = 1000; }},
        {"children past the nodes", [](MeshFile::Layout& l) { l.nodes[0].link = 0xE0000000u | 20; }},
        {"a leaf past the tri-lists", [](MeshFile::Layout& l) { l.nodes.back().link = 9; }},
        {"a leaf without its last flag",
         [](MeshFile::Layout& l) {
             // Clears bit 0x80 and keeps the count. Without the flag, nothing would stop a walk
             // from one list to the next at the leaf's end.
             for (auto& list : l.triLists)
                 list.countFlags &= 0xFF7F;
         }},
        {"a cycle", [](MeshFile::Layout& l) { l.nodes[1].link = 0x80000000u; }},
        {"a tree deeper than the walkers' stacks",
         [](MeshFile::Layout& l) {
             // A chain of nodes each with three children: the stack grows by
             // two per level.
             l.nodes.clear();
             // Node 3i has the children 3i+1 to 3i+3, and 3i+3 is the next node with children. The
             // other two are leaves on tri-list 0, which exists.
             for (uint32_t i = 0; i < 200; ++i)
             {
                 l.nodes.push_back({0xE0000000u | (3 * i + 1), 0});
                 l.nodes.push_back({0, 0});
                 l.nodes.push_back({0, 0});
             }
             // Node 600, the last child of the last level. With it every index is in range, so
             // depth is the only reason left to refuse the tree.
             l.nodes.push_back({0, 0});
             // Node i's children 3i+1..3i+3; the first of them continues the chain.
             for (uint32_t i = 0; i < 200; ++i)
                 l.nodes[3 * i].link = 0xE0000000u | (3 * i + 1);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that breaks do not add up.
        MeshFile::Layout broken = good;
        c.breakIt(broken);
        auto bad = OpenBlock([&](ObjectFileWriter& w) { CollisionFiles::MeshBlock(w, {}, broken); });
        EXPECT_FALSE(mesh.Read(*bad, &game.pool));
        EXPECT_EQ(ReadMarker(*bad), kMarker);
        // The mesh still holds the good block read at the start, so a refused read must not have
        // replaced any part of it.
        EXPECT_EQ(mesh.m_triangles.GetSize(), 32);
        EXPECT_EQ(mesh.m_nodes.GetSize(), static_cast<int>(good.nodes.size()));
    }

    // Counts beyond the bytes left: the block is cut after the vertex count.
    auto cut = OpenBlock([](ObjectFileWriter& w) {
        w.BeginBlock(8);
        CollisionFiles::BaseBlock(w, {});
        // Claims 134,217,728 vertices, but only one vector follows before the block ends.
        w.U16(0).U32(0x08000000u).Vec3(0, 0, 0);
        w.EndBlock();
    });
    EXPECT_FALSE(mesh.Read(*cut, &game.pool));
    EXPECT_EQ(ReadMarker(*cut), kMarker);
    EXPECT_EQ(mesh.m_triangles.GetSize(), 32);
}
} // namespace
