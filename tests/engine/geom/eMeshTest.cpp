// Meshes and static meshes: the mesh header over its versions, the static
// mesh's block with its visibility tree and console block, copies, and the
// tree and console data the reader refuses.
#include "core/cMemPool.h"
#include "core/cEndian.h"
#include "engine/collision/eMeshShape.h"
#include "engine/geom/eMeshGroup.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eStaticMeshVisData.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eOcclusionMesh.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/MeshFileWriter.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace eMeshTest
{
// Written straight after each block, so reading it back proves where the reader stopped; a block
// read short or long yields some other word.
constexpr uint32_t kMarker = 0x5EA1ED00;
// A stored position of 64 is 1.0 in mesh units, and 128 is 2.0. As a power of two the scale is
// exact in a float, so results can be compared without a tolerance.
constexpr float kScale = 1.0f / 64.0f;

// Each test describes a mesh as plain data, has SceneFiles write it as a block, reads that block
// into a real mesh and checks the fields. Readers are handed only m_pool and reach the video pool
// through it. Meshes are locals or deleted inside the test, so they go before the pools that hold
// their memory.
class MeshFiles : public ObjectFileFixture
{
protected:
    MeshFiles() : m_pool("meshes", 4 * 1024 * 1024, 0), m_video("video", 4 * 1024 * 1024, 0)
    {
        // This value is the only link between the two pools. A pool without it still reads a
        // static mesh, but the mesh then keeps no draw data.
        m_pool.SetValue(eVideo::GetVideoPoolId(), &m_video);
    }

    // Reads the block that write stores, then checks the reader stopped at
    // the block's end.
    template <class T>
    bool ReadBlock(T& object, const std::function<void(ObjectFileWriter&)>& write, cMemPool* pool)
    {
        ObjectFileWriter w;
        write(w);
        // The marker must follow the block before the file is opened, since Open takes what the
        // writer holds at that moment.
        w.U32(kMarker);
        auto file = Open(w);
        // The result is held back rather than returned at once, so that the marker is checked for
        // refused blocks too: a failing reader must also leave the file at the block's end.
        const bool ok = object.Read(*file, pool);
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader stops at the block's end";
        return ok;
    }
    // The pool is a parameter so that a test can read the same description from a pool that has no
    // video pool attached.
    bool ReadStatic(eStaticMesh& mesh, const SceneFiles::StaticMesh& m, cMemPool* pool)
    {
        return ReadBlock(mesh, [&](ObjectFileWriter& w) { SceneFiles::StaticMeshBlock(w, m); }, pool);
    }
    bool ReadStatic(eStaticMesh& mesh, const SceneFiles::StaticMesh& m) { return ReadStatic(mesh, m, &m_pool); }

    // A static mesh whose visibility tree is n levels deep, with one node, one triangle group and
    // one triangle list per level. Chain(2) therefore gives counts of 2, easy to tell from the
    // seven of the grid mesh.
    static SceneFiles::StaticMesh Chain(int n)
    {
        SceneFiles::StaticMesh m;
        // The header and the layout are written separately, so both have to be given the same
        // scale.
        m.mesh.positionScale = kScale;
        m.layout = SceneFiles::ChainStaticMesh(n, kScale);
        return m;
    }

    cDynamicMemPool m_pool;
    cDynamicMemPool m_video;
};

// --- The mesh header ------------------------------------------------------------

TEST_F(MeshFiles, MeshHeaderOverItsVersions)
{
    // 6 to 13 are the versions the reader accepts; 5 and 14 are the nearest ones on either side.
    for (uint32_t version = 5; version <= 14; ++version)
    {
        SCOPED_TRACE(version);
        // Every version is written from this one description. The values differ from what a
        // constructed mesh holds, so a field that a version lacks shows up as its default and
        // cannot pass by coincidence.
        SceneFiles::Mesh m;
        m.version = version;
        m.objectFlags = 0x20;
        m.materialGroups = 3;
        m.radius = 2.5f;
        m.centredVolume = true;
        m.positionScale = 0.25f;
        m.skinnedOutputScale = 0.5f;
        m.headerA = 4.0f;
        // The two words differ on purpose: versions 7 to 9 store just one of them, and 11 in both
        // fields shows which one was used.
        m.headerB = 11;
        m.headerC = 22;
        m.bakeMode = 1;
        m.meshId = 0x600DF00D;
        m.name = "Column";
        m.lodScale = 2.0f;
        m.ownLODDistances = true;
        m.lodDistances = {5.0f, 6.0f};
        eMesh mesh;
        const bool ok = ReadBlock(mesh, [&](ObjectFileWriter& w) { SceneFiles::MeshBlock(w, m); }, &m_pool);
        // A refused version must leave the mesh as constructed, so the stored group count of 3
        // must not appear.
        if (version < 6 || version > 13)
        {
            EXPECT_FALSE(ok);
            EXPECT_EQ(mesh.GetNumMaterialGroups(), 0u);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(mesh.GetNumMaterialGroups(), 3u);
        EXPECT_EQ(mesh.GetRadius(), 2.5f);
        EXPECT_EQ(mesh.GetPositionScale(), 0.25f);
        EXPECT_EQ(mesh.GetSkinnedOutputScale(), 0.5f);
        EXPECT_EQ(mesh.m_bCentredVolume, version >= 11);
        EXPECT_EQ(mesh.m_fHeaderA, version >= 7 ? 4.0f : 8.0f);
        EXPECT_EQ(mesh.m_nHeaderB, version >= 7 ? 11u : 0u);
        // Version 9 gives 11 although the description says 22, version 10 gives 22, and version 6
        // has neither word and keeps 0.
        EXPECT_EQ(mesh.m_nHeaderC, version >= 10 ? 22u : version >= 7 ? 11u : 0u) << "one word for both before 10";
        EXPECT_EQ(mesh.GetBakeMode(), version >= 13 ? eMesh::kBakedWithMesh : eMesh::kBakedPerInstance);
        EXPECT_EQ(mesh.GetMeshId(), version >= 8 ? 0x600DF00Du : eMesh::kOldMeshId);
        EXPECT_STREQ(mesh.m_name, version >= 9 ? "Column" : "");
        EXPECT_EQ((mesh.GetFlags() & 0x20) != 0, version >= 12) << "cleared before the LOD block";
        // From 12 on, the two stored distances replace the three the constructor made. Older
        // versions have no LOD block and keep three entries of 1.0.
        EXPECT_EQ(mesh.m_lodDistances.GetSize(), version >= 12 ? 2 : 3);
        EXPECT_EQ(mesh.m_lodDistances[0], version >= 12 ? 5.0f : 1.0f);
        EXPECT_EQ(mesh.m_fLODScale, version >= 12 ? 2.0f : 1.0f);
        EXPECT_EQ(mesh.m_bOwnLODDistances, version >= 12);
    }
}

// A stored count of zero is a real value: it must remove the three distances the constructor set,
// not leave them as if the block were absent.
TEST_F(MeshFiles, ALODBlockWithoutDistancesEmptiesTheArray)
{
    SceneFiles::Mesh m;
    m.lodDistances.clear();
    eMesh mesh;
    ASSERT_TRUE(ReadBlock(mesh, [&](ObjectFileWriter& w) { SceneFiles::MeshBlock(w, m); }, &m_pool));
    EXPECT_EQ(mesh.m_lodDistances.GetSize(), 0);
}

TEST_F(MeshFiles, AConstructedMeshHasTheDefaults)
{
    auto* mesh = static_cast<eMesh*>(eMesh::New(&m_pool, nullptr));
    ASSERT_NE(mesh, nullptr);
    // The pool must honour the 16-byte alignment of the class, which an allocation at the default
    // alignment need not give.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mesh) % 16, 0u);
    EXPECT_EQ(mesh->GetBakeMode(), eMesh::kBakedPerInstance);
    EXPECT_EQ(mesh->GetRadius(), 0.0f);
    EXPECT_EQ(mesh->GetAttachedObject(), nullptr);
    // The sphere's radius and GetRadius are separate values with different starting points, -1 and
    // 0.
    EXPECT_EQ(mesh->GetBoundingSphere().radius, -1.0f);
    ASSERT_EQ(mesh->m_lodDistances.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mesh->m_lodDistances[i], 1.0f);
    EXPECT_TRUE(mesh->m_bInCullType10Views);
    EXPECT_FALSE(mesh->m_bOutOfCullType08Views);
    delete mesh;

    eMeshGroup group;
    EXPECT_EQ(group.GetManagedType(), eMesh::Type());
    EXPECT_STREQ(group.GetDataDirectory(), "Meshes");
    EXPECT_STREQ(group.GetFileExtension(), "msh");
}

TEST_F(MeshFiles, ACopyOwnsItsOwnAttachedObject)
{
    auto* source = static_cast<eMesh*>(eMesh::New(&m_pool, nullptr));
    auto* copy = static_cast<eMesh*>(eMesh::New(&m_pool, nullptr));
    // Copying from a mesh without an attached object comes first, to show that the null pointer is
    // passed over and not cloned.
    copy->AssignCopy(source);
    EXPECT_EQ(copy->GetAttachedObject(), nullptr) << "none stays none";

    // The object is created with the source as its owner. The copy's clone must name the copy
    // instead, or it would point back at a mesh that is deleted further down.
    auto* attached = static_cast<eMeshInstanceData*>(eMeshInstanceData::New(&m_pool, source));
    attached->m_nMeshId = 77;
    source->SetAttachedObject(attached);
    source->SetMeshId(0x1234);
    // Five entries against the default three show that the array is resized to match the source,
    // not just overwritten in place.
    source->m_lodDistances.SetSize(5, 9.0f);
    copy->AssignCopy(source);
    ASSERT_NE(copy->GetAttachedObject(), nullptr);
    EXPECT_NE(copy->GetAttachedObject(), attached);
    EXPECT_EQ(copy->GetAttachedObject()->GetOwner(), copy);
    EXPECT_EQ(static_cast<const eMeshInstanceData*>(copy->GetAttachedObject())->m_nMeshId, 77u);
    EXPECT_EQ(copy->GetMeshId(), 0x1234u);
    EXPECT_EQ(copy->m_lodDistances.GetSize(), 5);
    delete source; // the copy's object outlives its source's
    EXPECT_EQ(static_cast<const eMeshInstanceData*>(copy->GetAttachedObject())->m_nMeshId, 77u);
    delete copy;
}

// --- Static meshes ---------------------------------------------------------------

TEST_F(MeshFiles, AStaticMeshReadsItsTreeAndDrawData)
{
    SceneFiles::StaticMesh m;
    m.mesh.positionScale = kScale;
    // Seven nodes in a full binary tree, each with one item, one triangle group and one triangle
    // list of six vertices.
    m.layout = SceneFiles::GridStaticMesh(7, kScale);
    m.hasOccluder = true;
    m.occluder = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 1}};
    eStaticMesh mesh;
    ASSERT_TRUE(ReadStatic(mesh, m));

    const eStaticMeshVisTree& tree = mesh.GetVisTree();
    ASSERT_EQ(tree.m_nodes.GetSize(), 7);
    // Children of node i sit at 2i + 1 and 2i + 2, so the root's are 1 and 2.
    EXPECT_EQ(tree.m_nodes[0].GetFirstChild(), 1);
    EXPECT_EQ(tree.m_nodes[0].GetSecondChild(), 2);
    EXPECT_EQ(tree.m_nodeBoxes.GetSize(), 7);
    EXPECT_EQ(tree.m_items.GetSize(), 7);
    // An item entry is its index with the top bit set, here 0x8003.
    EXPECT_EQ(tree.m_items[3], 0x8000 | 3);
    EXPECT_EQ(mesh.GetBoundingSphere().radius, m.layout.sphere[3]);
    ASSERT_NE(mesh.GetOcclusionMesh(), nullptr);
    EXPECT_EQ(mesh.GetOcclusionMesh()->m_vertices.GetSize(), 3);

    const eStaticMeshVisData* vis = mesh.GetVisData();
    ASSERT_NE(vis, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(vis), &m_video) << "the draw data lives in the video pool";
    EXPECT_EQ(vis->m_triGroups.GetSize(), 7);
    EXPECT_EQ(vis->m_triGroups[4].m_nFirstList, 4);
    EXPECT_EQ(vis->m_triGroups[4].m_nNumLists, 1);
    ASSERT_EQ(vis->m_triLists.GetSize(), 7);
    // Seven lists of six vertices make 42, so list 2 starts at vertex 2 * 6 = 12.
    EXPECT_EQ(vis->GetNumVertices(), 42);
    EXPECT_EQ(vis->m_triLists[2].m_nFirstVertex, 12);
    // The Wii's graphics hardware requires display lists on 32-byte boundaries; the vertex arrays
    // are held to the same alignment.
    for (const uint8_t* p : {vis->m_pPositions, vis->m_pTexCoords, vis->m_pColors, vis->m_triLists[6].m_pDisplayList})
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
    // A position is three 16-bit words, so vertex 7 starts at byte 42. The value 128 times 1/64 is
    // x = 2.0. The data stays in disc byte order, hence the explicit big-endian load.
    EXPECT_EQ(cLoadBE16(vis->m_pPositions + 6 * 7), 128u) << "big-endian as on the disc (vertex 7: x = 128)";
    EXPECT_EQ(cLoadBE16(vis->m_pColors + 2), 0xF800u);
    // The first byte is the draw command with the vertex format in its low bits. The refused 0x90
    // in the corrupt cases further down differs from it in the format alone.
    EXPECT_EQ(vis->m_triLists[0].m_pDisplayList[0], 0x91);
}

TEST_F(MeshFiles, RadiusAndBakeModeOfOlderStaticMeshes)
{
    eConfigWii config;
    // The configuration is not passed to the reader, so it has to exist and hold its value before
    // the first read. It is set to the mode the mesh blocks do not ask for, to tell the two
    // sources apart.
    config.m_eStaticMeshBakeMode = 1;
    for (uint32_t version : {8u, 9u, 10u})
    {
        SCOPED_TRACE(version);
        SceneFiles::StaticMesh m = Chain(3);
        m.version = version;
        // Far from anything the boxes could give, so the result shows whether the radius was read
        // or computed.
        m.mesh.radius = 7.0f;
        eStaticMesh mesh;
        ASSERT_TRUE(ReadStatic(mesh, m));
        // The root box: (0, 0, 0) to (1, 1, 2/64).
        const float corners = std::sqrt(2.0f + (2.0f / 64.0f) * (2.0f / 64.0f));
        // Before version 9 the radius is the distance from the origin to the farthest corner of
        // the root box: sqrt(1 + 1 + 0.03125 * 0.03125), about 1.4146. The stored 7.0 is ignored.
        if (version < 9)
            EXPECT_FLOAT_EQ(mesh.GetRadius(), corners);
        else
            EXPECT_EQ(mesh.GetRadius(), 7.0f);
        EXPECT_EQ(mesh.GetBakeMode(), version < 10 ? eMesh::kBakedWithMesh : eMesh::kBakedPerInstance)
            << "the configuration's before 10, else the mesh block's";
    }
    // These two are refused outright, with the marker check in ReadBlock still applied.
    for (uint32_t version : {6u, 11u})
    {
        SceneFiles::StaticMesh m = Chain(1);
        m.version = version;
        eStaticMesh mesh;
        EXPECT_FALSE(ReadStatic(mesh, m)) << version;
    }
}

// A static model's draw key holds 15 bits of node index: a tree of more
// nodes would draw one node's items for another's, and is refused.
TEST(StaticMeshTree, TreesPastWhatTheDrawKeyHoldsAreRefused)
{
    // The limit itself, one past it, and a far larger count. The expectation below spells out
    // 0x8000, so changing the constant alone makes this test fail.
    for (const int nodes : {1, eStaticMeshVisTree::kMaxNodes, eStaticMeshVisTree::kMaxNodes + 1, 65535})
    {
        eStaticMeshVisTree tree;
        tree.m_nodes.SetSize(nodes);
        // Zero words mean no items and no children, which leaves the node count as the one thing
        // that can make the tree invalid.
        for (int i = 0; i < nodes; ++i)
            tree.m_nodes[i] = eStaticMeshVisNode{0, 0, 0};
        // The tree needs one box per node; with fewer it would be refused for that reason and the
        // count would go untested.
        tree.m_nodeBoxes.SetSize(nodes);
        ASSERT_EQ(tree.m_nodes.GetSize(), nodes);
        ASSERT_EQ(tree.m_nodeBoxes.GetSize(), nodes);
        EXPECT_EQ(tree.IsValid(), nodes <= 0x8000) << nodes;
    }
}

// Bit 31 says there is a first child, bit 30 a second, and the low 16 bits hold an index. The
// second child follows the first when both exist (5 and 6), but takes the index itself when it is
// alone (5).
TEST(StaticMeshTree, ChildWords)
{
    struct Case
    {
        uint32_t word;
        bool first, second;
        int firstChild, secondChild;
    } cases[] = {
        {0xC0000005u, true, true, 5, 6},
        {0x40000005u, false, true, -1, 5},
        {0x80000005u, true, false, 5, -1},
        {0x3FFF0005u, false, false, -1, -1}, // bits 16-29 mean nothing
    };
    for (const Case& c : cases)
    {
        const eStaticMeshVisNode node{0, 0, c.word};
        EXPECT_EQ(node.HasFirstChild(), c.first) << std::hex << c.word;
        EXPECT_EQ(node.HasSecondChild(), c.second) << std::hex << c.word;
        // The getters are called only when their flag is set, so the -1 entries in the table are
        // fillers and are not compared.
        if (c.first)
        {
            EXPECT_EQ(node.GetFirstChild(), c.firstChild);
        }
        if (c.second)
        {
            EXPECT_EQ(node.GetSecondChild(), c.secondChild);
        }
    }
}

TEST_F(MeshFiles, OccluderAndDrawDataFlagsAndAnEmptyConsoleBlock)
{
    for (bool occluder : {false, true})
        for (bool visual : {false, true})
        {
            SCOPED_TRACE(std::to_string(occluder) + std::to_string(visual));
            SceneFiles::StaticMesh m = Chain(2);
            m.hasOccluder = occluder;
            // The occluder vertex is supplied in all four runs, so the flag alone decides whether
            // the mesh gets an occlusion mesh.
            m.occluder = {{0, 0, 0, 0}};
            m.hasVisualData = visual;
            eStaticMesh mesh;
            ASSERT_TRUE(ReadStatic(mesh, m));
            EXPECT_EQ(mesh.GetOcclusionMesh() != nullptr, occluder);
            ASSERT_NE(mesh.GetVisData(), nullptr);
            EXPECT_EQ(mesh.GetVisData()->m_triGroups.GetSize(), 2) << "groups are read either way";
            EXPECT_EQ(mesh.GetVisData()->m_triLists.GetSize(), visual ? 2 : 0);
        }

    // Version 0 holds nothing: a mesh that had data keeps none.
    eStaticMesh mesh;
    // The same mesh object is read twice, so the null pointer at the end can only come from the
    // second read.
    ASSERT_TRUE(ReadStatic(mesh, Chain(2)));
    SceneFiles::StaticMesh empty = Chain(2);
    empty.consoleVersion = 0;
    // An empty console block is a success that drops the old draw data, unlike a refused block,
    // which leaves it in place.
    EXPECT_TRUE(ReadStatic(mesh, empty));
    EXPECT_EQ(mesh.GetVisData(), nullptr);
}

TEST_F(MeshFiles, WithoutAVideoPoolTheMeshKeepsNoDrawData)
{
    // No video pool is attached here, which is the single difference from the pool the other tests
    // use.
    cDynamicMemPool plain("plain", 1024 * 1024, 0);
    eStaticMesh mesh;
    ASSERT_TRUE(ReadStatic(mesh, Chain(3), &plain));
    EXPECT_EQ(mesh.GetVisData(), nullptr);
    EXPECT_EQ(mesh.GetVisTree().m_nodes.GetSize(), 3) << "the rest is read";
    SceneFiles::StaticMesh broken = Chain(3);
    // Bytes 3 and 4 of a display list are the first vertex's position index, so 0xFF in byte 3
    // makes it at least 0xFF00, or 65280.
    broken.layout.lists[1].displayList[3] = 0xFF; // position index far outside
    EXPECT_FALSE(ReadStatic(mesh, broken, &plain)) << "the draw data is still checked";
}

TEST_F(MeshFiles, TheAttachedObjectIsTheCollisionOnlyWhenItIsAMeshShape)
{
    SceneFiles::StaticMesh m = Chain(1);
    // The object is stored as its type id followed by its own block, and the id tells the reader
    // which class to create.
    m.platformObject = [](ObjectFileWriter& w) {
        w.TypeId(eMeshShape::Type()->GetTypeId());
        MeshFile::Write(w, MeshFile::Build(MeshFile::Grid(2)));
    };
    // Allocated with New rather than on the stack because it has to be deleted before the copy is
    // looked at again.
    auto* mesh = static_cast<eStaticMesh*>(eStaticMesh::New(&m_pool, nullptr));
    ASSERT_TRUE(ReadStatic(*mesh, m));
    ASSERT_NE(mesh->GetPlatformObject(), nullptr);
    // Both getters return the same pointer: the collision shape is a typed view of the platform
    // object, not a second object.
    EXPECT_EQ(mesh->GetCollisionMeshShape(), mesh->GetPlatformObject());

    // Copies own their own data.
    auto* copy = static_cast<eStaticMesh*>(eStaticMesh::New(&m_pool, nullptr));
    copy->AssignCopy(mesh);
    ASSERT_NE(copy->GetVisData(), nullptr);
    EXPECT_NE(copy->GetVisData(), mesh->GetVisData());
    // Comparing the display list pointers shows that the copy is deep; a new outer object sharing
    // the old lists would pass the check above and fail here.
    EXPECT_NE(copy->GetVisData()->m_triLists[0].m_pDisplayList, mesh->GetVisData()->m_triLists[0].m_pDisplayList);
    ASSERT_NE(copy->GetPlatformObject(), nullptr);
    EXPECT_NE(copy->GetPlatformObject(), mesh->GetPlatformObject());
    // The view must be set again for the copy. Carried over as it was, it would point at the
    // source's shape, which is about to be deleted.
    EXPECT_EQ(copy->GetCollisionMeshShape(), copy->GetPlatformObject());
    EXPECT_EQ(copy->GetVisTree().m_nodes.GetSize(), 1);
    delete mesh;
    EXPECT_EQ(copy->GetVisData()->m_triLists.GetSize(), 1);
    delete copy;

    // An object of another class is still read and kept; it just does not count as collision.
    SceneFiles::StaticMesh other = Chain(1);
    other.platformObject = [](ObjectFileWriter& w) {
        w.TypeId(eMeshInstanceData::Type()->GetTypeId());
        SceneFiles::InstanceDataBlock(w, SceneFiles::InstanceData{});
    };
    eStaticMesh plain;
    ASSERT_TRUE(ReadStatic(plain, other));
    ASSERT_NE(plain.GetPlatformObject(), nullptr);
    EXPECT_EQ(plain.GetCollisionMeshShape(), nullptr);
}

// Trees, console blocks and display lists the reader refuses: nothing of
// what the mesh held changes.
TEST_F(MeshFiles, CorruptTreesAndDrawDataAreRefusedWhole)
{
    using Layout = SceneFiles::StaticMeshLayout;
    using Mutate = std::function<void(SceneFiles::StaticMesh&)>;
    // Returns a change to be applied later, so the arguments are captured by value; references
    // would dangle once this call returns.
    auto node = [](int i, uint32_t word) { return [=](SceneFiles::StaticMesh& m) { m.layout.nodes[i].childWord = word; }; };
    // A display list is a command byte, a 16-bit vertex count, then seven bytes per vertex:
    // position index (bytes 3-4), normal (5), colour (6-7) and texture (8-9). A 0x01 in the high
    // byte of an index makes it 256 or more, with 42 vertices stored.
    auto list = [](int i, int byte, uint8_t value) {
        return [=](SceneFiles::StaticMesh& m) { m.layout.lists[i].displayList[byte] = value; };
    };
    // Each case breaks one rule of an otherwise valid file. Nodes run from 0 to 6, so child 7 is
    // the first one outside, and first child 6 with both flags set puts the second at 7. Children
    // must come after their parent, which rules out loops. A first vertex of 40 is below 42, so
    // the check must count the vertices the list reaches from there.
    const struct Case
    {
        const char* what;
        Mutate mutate;
    } cases[] = {
        {"a node box missing", [](auto& m) { m.layout.nodeBoxes.pop_back(); }},
        {"an item box missing", [](auto& m) { m.layout.itemBoxes.pop_back(); }},
        {"an item entry missing", [](auto& m) { m.layout.items.pop_back(); }},
        {"a node's items past the items", [](auto& m) { m.layout.nodes[3].itemCount = 5; }},
        {"a child past the nodes", node(2, 0x80000000u | 7)},
        {"a second child past the nodes", node(2, 0xC0000000u | 6)},
        {"a child before its parent", node(3, 0x80000000u | 1)},
        {"a node its own child", node(3, 0x40000000u | 3)},
        {"a tree 256 levels deep", [](auto& m) { m.layout = SceneFiles::ChainStaticMesh(256, kScale); }},
        {"a group's lists past the lists", [](auto& m) { m.layout.groups[6].listCount = 2; }},
        {"a list's first vertex negative", [](auto& m) { m.layout.lists[0].firstVertex = -1; }},
        {"a list's first vertex past the vertices", [](auto& m) { m.layout.lists[6].firstVertex = 40; }},
        {"a list's first coordinate past the coordinates", [](auto& m) { m.layout.lists[6].firstTexCoord = 40; }},
        {"a display list longer than the block", [](auto& m) { m.layout.lists[6].storedSize = 100000; }},
        {"another vertex format", list(0, 0, 0x90)},
        {"a command that is no draw", list(0, 0, 0x42)},
        {"a position index outside", list(2, 3, 0x01)},
        {"a normal index outside", list(2, 5, 252)},
        {"a colour index outside", list(2, 6, 0x01)},
        {"a texture index outside", list(2, 8, 0x01)},
        {"a truncated vertex", [](auto& m) { m.layout.lists[1].displayList.pop_back(); }},
        {"a vertex count past the list", list(1, 2, 7)},
        {"colours shorter than the positions", [](auto& m) { m.layout.colors.resize(40); }},
    };
    // The tree the cases start from: 7 nodes, node i's children at 2i+1, 2i+2.
    const Layout base = SceneFiles::GridStaticMesh(7, kScale);
    // The cases name nodes, groups and lists up to 6 and use 7 as the first index outside, so they
    // depend on this size.
    ASSERT_EQ(base.nodes.size(), 7u);
    {
        // The deepest tree accepted. With the 256-level case in the table it pins the limit from
        // both sides.
        SceneFiles::StaticMesh deepest;
        deepest.mesh.positionScale = kScale;
        deepest.layout = SceneFiles::ChainStaticMesh(255, kScale);
        eStaticMesh mesh;
        EXPECT_TRUE(ReadStatic(mesh, deepest)) << "255 levels are kept";
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        eStaticMesh mesh;
        // The mesh first holds valid data with other counts, 2 against 7, and no occluder, so
        // anything taken from the refused file would show.
        ASSERT_TRUE(ReadStatic(mesh, Chain(2)));
        // The pointer is compared as well as the contents, so replacing the data with an equal
        // copy would also be noticed.
        const eStaticMeshVisData* held = mesh.GetVisData();
        SceneFiles::StaticMesh bad;
        bad.mesh.positionScale = kScale;
        bad.layout = base;
        bad.hasOccluder = true;
        bad.occluder = {{0, 0, 0, 0}};
        // Applied last, because one case replaces the whole layout and the others edit the one
        // just assigned.
        c.mutate(bad);
        EXPECT_FALSE(ReadStatic(mesh, bad));
        EXPECT_EQ(mesh.GetVisData(), held);
        EXPECT_EQ(mesh.GetVisTree().m_nodes.GetSize(), 2);
        EXPECT_EQ(mesh.GetVisTree().m_items.GetSize(), 2);
        EXPECT_EQ(mesh.GetVisData()->m_triLists.GetSize(), 2);
        // The occluder in the refused file is valid in itself, so a null pointer shows that parts
        // are not stored before the whole block has been accepted.
        EXPECT_EQ(mesh.GetOcclusionMesh(), nullptr);
    }
}
} // namespace eMeshTest
