// The console block of skeletal meshes: a whole writer-built mesh read back
// (skeleton, colliders, joints, occluders, drawing data), the state and
// group answers, blocks without drawing data or without a video pool, and
// damaged blocks, which leave nothing behind.
#include "core/cEndian.h"
#include "core/cMemAllocator.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/collision/eBoxShape.h"
#include "engine/physics/eBallSocketJoint.h"
#include "engine/platform/wii/eDynamicMeshVisData.h"
#include "engine/platform/wii/eVideo.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/physics/JointFiles.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/ModelFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace eDynamicMeshPlatformTest
{
using namespace ModelFiles;

// Written straight after a mesh block and read back after the reader returns. A reader that stops
// a byte early or late reads some other word here.
constexpr uint32_t kMarker = 0xD1A3E507;
constexpr uint32_t kBoxTypeId = 0x229;
constexpr uint32_t kBallSocketTypeId = 0x2DB;
// Valid bone numbers are therefore 0 to 2. The damaged cases store kBones itself as the first
// number out of range.
constexpr int kBones = 3;

// The block is only written when the skeleton's writer calls the lambda, after this function has
// returned, so the lambda holds its own copy of base.
Stored Box(int32_t node)
{
    CollisionFiles::ShapeBase base;
    base.nodeIndex = node;
    return {kBoxTypeId, [base](ObjectFileWriter& w) { CollisionFiles::BoxBlock(w, base, {0.5f, 0.5f, 1}); }};
}

Stored BallJoint(int32_t a, int32_t b)
{
    JointFiles::JointBase base;
    base.colliderA = a;
    base.colliderB = b;
    return {kBallSocketTypeId,
            [base](ObjectFileWriter& w) { JointFiles::KindBlock(w, 1, base, {-10, 11, -12, 13, 0.5f}); }};
}

// Four nodes in a chain, three bones, a box collider and a joint, one
// occluder slot (two states, the second without an occluder).
Skeleton Chain()
{
    // The counts here must agree with each other and with TwoStates. Four nodes make index 4 the
    // first bad node, and one occluder slot times two states makes the two entries in occluders,
    // so changing the number of states means changing that list too.
    Skeleton s = ChainSkeleton(4, kBones);
    s.firstSkinNode = 1;
    s.numOccluders = 1;
    s.firstOccluderNode = 3;
    s.colliders = {Box(2)};
    s.joints = {BallJoint(0, -1)};
    Occluder quad;
    quad.vertices = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 1}, {1, 1, 0, -1}};
    quad.max = {1, 1, 0};
    s.occluders = {{quad}, {}};
    s.sphere = {0.5f, 0, 1, 3};
    return s;
}

// Texture coordinates are eight times the position, so x = 64 gives 512 and a mix-up of the two
// arrays shows. The last argument is an index into the normals, not a vector; TwoStates uses 251,
// the highest value that is accepted, while 252 is refused.
SceneFiles::StaticVertex Rigid(int16_t x, int16_t y, uint16_t color, uint8_t normal)
{
    return {x, y, 5, static_cast<int16_t>(x * 8), static_cast<int16_t>(y * 8), color, normal};
}

// Each field is derived from x or is a fixed number unlike its neighbours, so a vertex can be
// recognised by x after the builder has sorted it. Skin(3) has position 3, -3, 300 and colour
// 0x1003. The weights given by TwoStates add up to 255 for each vertex, as in 60 + 60 + 60 + 75.
SkinVertex Skin(int16_t x, std::vector<std::pair<uint8_t, uint8_t>> weights)
{
    SkinVertex v;
    v.x = x;
    v.y = static_cast<int16_t>(-x);
    v.z = 300;
    v.nx = -64;
    v.ny = 3;
    v.nz = 1;
    v.s = static_cast<int16_t>(x * 16);
    v.t = 2048;
    v.color = static_cast<uint16_t>(0x1000 + x);
    v.weights = std::move(weights);
    return v;
}

// Two states over two material groups. State 0: a rigid list of two levels
// on node 1 in group 0; in group 0 nine skinned vertices (one-weight runs
// on bones 0 and 2, a 2-, 3- and 4-weight section, given out of order) with
// two lists of two levels; in group 1 three one-weight vertices with one
// list. State 1: a rigid list in group 1 only, on node 3.
std::vector<VisualState> TwoStates()
{
    // Triangle a is used by both levels of the arm and b by the arm and the head. The positions
    // are still stored per corner: a, b and a again take nine, which is why the head's first
    // vertex is 9.
    const SceneFiles::StaticTriangle a{Rigid(0, 0, 0xF800, 0), Rigid(64, 0, 0x07E0, 10), Rigid(0, 64, 0x001F, 251)};
    const SceneFiles::StaticTriangle b{Rigid(64, 64, 0xFFFF, 1), Rigid(64, 0, 0x8410, 2), Rigid(0, 64, 0x0000, 3)};
    VisualState first;
    RigidList arm;
    arm.node = 1;
    arm.first = {1, 2, 3};
    arm.second = {-4, -5, -6};
    arm.lods = {{a, b}, {a}};
    first.objectGroups = {{arm}, {}};
    SkinGroup body;
    // The order is mixed on purpose: vertices on bone 2 stand at 1, 4 and 7 with others between
    // them, so runs can only form if the builder sorts. The triangles below use the indices of
    // this unsorted order. Vertex 8 names bone 1 twice, so four weights need not mean four
    // different bones.
    body.vertices = {Skin(1, {{2, 255}}),
                     Skin(2, {{1, 128}, {2, 127}}),
                     Skin(3, {{0, 255}}),
                     Skin(4, {{2, 255}}),
                     Skin(5, {{0, 100}, {1, 100}, {2, 55}}),
                     Skin(6, {{0, 255}}),
                     Skin(7, {{2, 255}}),
                     Skin(8, {{0, 60}, {1, 60}, {2, 60}, {1, 75}}),
                     Skin(9, {{2, 200}, {0, 55}})};
    body.lists = {{{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}, {{0, 1, 2}}}, {{{8, 7, 6}}, {{2, 1, 0}}}};
    SkinGroup hand;
    hand.vertices = {Skin(10, {{1, 255}}), Skin(11, {{1, 255}}), Skin(12, {{1, 255}})};
    hand.lists = {{{{0, 1, 2}}}};
    first.skinGroups = {body, hand};
    VisualState second;
    RigidList head;
    head.node = 3;
    head.lods = {{b}};
    second.objectGroups = {{}, {head}};
    return {first, second};
}

// Each call builds a fresh mesh, so a test may damage its copy without touching the next case. The
// two material groups match the two groups of each state that has them, and a console version
// other than 0 is needed for the skeleton and drawing data to be read at all.
DynamicMesh WholeMesh()
{
    DynamicMesh m;
    m.mesh.materialGroups = 2;
    m.consoleVersion = 1;
    m.skeleton = Chain();
    m.visual = BuildDynamicMeshVisual(TwoStates());
    return m;
}

class DynamicMeshConsole : public ObjectFileFixture
{
protected:
    DynamicMeshConsole() : m_pool("dynamic meshes", 4 * 1024 * 1024, 0), m_video("video", 4 * 1024 * 1024, 0)
    {
        // The mesh is only handed m_pool. The reader gets to the video pool through this value, so
        // a pool without it gives a mesh with no drawing data.
        m_pool.SetValue(eVideo::GetVideoPoolId(), &m_video);
    }

    // The mesh belongs to the caller, who deletes it at the end of the test or of each loop pass.
    eDynamicMesh* NewMesh() { return static_cast<eDynamicMesh*>(eDynamicMesh::New(&m_pool, nullptr)); }

    // Reads the whole dynamic-mesh block; the reader must stop at its end.
    bool ReadMesh(eDynamicMesh& mesh, const DynamicMesh& m, cMemPool* pool)
    {
        // The same path serves good and damaged meshes. The marker is checked whatever Read
        // returns, so a refused block must also be left with the reader at its end. The check does
        // not abort, so the result still reaches the caller.
        ObjectFileWriter w;
        DynamicMeshBlock(w, m);
        w.U32(kMarker);
        auto file = Open(w);
        const bool ok = mesh.Read(*file, pool);
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader stops at the block's end";
        return ok;
    }

    // Tests take this number before the first read and compare it after freeing, so a block left
    // behind by a failed read or a second read shows up as a difference.
    unsigned VideoUsed() const { return m_video.GetAllocator()->GetUsedSize(); }

    // A refused block must leave these arrays empty even when the skeleton itself was good and the
    // fault came later, in the drawing data.
    static void ExpectNoSkeleton(const eDynamicMesh& mesh)
    {
        EXPECT_EQ(mesh.m_nodes.GetSize(), 0);
        EXPECT_EQ(mesh.m_nodeOrder.GetSize(), 0);
        EXPECT_EQ(mesh.m_bones.GetSize(), 0);
        EXPECT_EQ(mesh.GetNumColliders(), 0);
        EXPECT_EQ(mesh.m_joints.GetSize(), 0);
        EXPECT_EQ(mesh.m_occlusionMeshes.GetSize(), 0);
    }
    static void ExpectNothingDrawn(const eDynamicMesh& mesh)
    {
        EXPECT_EQ(mesh.GetNumStates(), 0);
        // The test meshes have states and groups 0 and 1, so -1 and 2 lie just outside on either
        // side. The answers must be false there too, without reading past an array.
        for (int s = -1; s < 3; ++s)
            for (int g = -1; g < 3; ++g)
            {
                EXPECT_FALSE(mesh.HasObjects(s, g));
                EXPECT_FALSE(mesh.HasSkins(s, g));
            }
    }
    // The display lists as read are the bytes written, 32-byte aligned in
    // the video pool (at least a block for an empty one).
    void ExpectDisplayLists(const eDynamicMeshDisplayList* lists, int count,
                            const std::vector<std::vector<uint8_t>>& written)
    {
        // A failed ASSERT leaves only this helper; the test that called it goes on with its next
        // check.
        ASSERT_EQ(count, static_cast<int>(written.size()));
        for (int i = 0; i < count; ++i)
        {
            SCOPED_TRACE(i);
            ASSERT_NE(lists[i].m_pData, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(lists[i].m_pData) % 32, 0u);
            EXPECT_EQ(cMemPool::GetPoolFromPtr(lists[i].m_pData), &m_video);
            ASSERT_EQ(lists[i].m_nSize, written[i].size());
            if (!written[i].empty())
            {
                EXPECT_EQ(std::memcmp(lists[i].m_pData, written[i].data(), written[i].size()), 0);
            }
        }
    }

    cDynamicMemPool m_pool;
    cDynamicMemPool m_video;
};

TEST_F(DynamicMeshConsole, AWholeMeshReadsBackFieldForField)
{
    DynamicMesh m = WholeMesh();
    // A level of detail with an empty display list: memory, nothing read.
    m.visual->states[1].objectGroups[1][0].displayLists.push_back({});
    // This is the written side of the comparisons. It refers into m, so it already includes the
    // empty level added above.
    const DynamicMeshVisual& v = *m.visual;
    const unsigned videoBefore = VideoUsed();
    eDynamicMesh* mesh = NewMesh();
    ASSERT_TRUE(ReadMesh(*mesh, m, &m_pool));

    // The skeleton part.
    EXPECT_EQ(mesh->m_nFirstSkinNode, 1);
    EXPECT_EQ(mesh->m_nFirstOccluderNode, 3);
    ASSERT_EQ(mesh->m_nodes.GetSize(), 4);
    EXPECT_EQ(mesh->GetNodeIndex(cName("node2"), 0), 2);
    EXPECT_EQ(mesh->m_bones.GetSize(), kBones);
    ASSERT_EQ(mesh->GetNumColliders(), 1);
    EXPECT_TRUE(mesh->m_colliders[0]->IsA(eBoxShape::Type()));
    EXPECT_EQ(mesh->m_colliders[0]->m_nodeIndex, 2);
    ASSERT_EQ(mesh->m_joints.GetSize(), 1);
    EXPECT_TRUE(mesh->m_joints[0]->IsA(eBallSocketJoint::Type()));
    // One occluder slot in each of two states gives two entries: the first holds the quad, the
    // second is the state without one.
    ASSERT_EQ(mesh->m_occlusionMeshes.GetSize(), 2);
    EXPECT_EQ(mesh->m_occlusionMeshes[0].GetSize(), 1);
    EXPECT_EQ(mesh->GetBoundingSphere().radius, 3.0f);
    EXPECT_EQ(mesh->GetBoundingSphere().x, 0.5f);

    // The record and its arrays, in the video pool, graphics arrays as stored.
    const eDynamicMeshVisData* vis = mesh->GetDrawData();
    ASSERT_NE(vis, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(vis), &m_video);
    // These counts are numbers of 16-bit values, not of vertices, so value i starts at byte 2 * i
    // in the loops below.
    ASSERT_EQ(vis->m_nPositions, v.positions.size());
    ASSERT_EQ(vis->m_nTexCoords, v.texCoords.size());
    ASSERT_EQ(vis->m_nRigidColors, v.rigidColors.size());
    ASSERT_EQ(vis->m_nSkinColors, v.skinColors.size());
    // The graphics arrays stay big-endian in memory, so they are compared through a big-endian
    // load. A plain read would give swapped values on a little-endian host. The skin vertices
    // further down are converted and are compared directly.
    for (size_t i = 0; i < v.positions.size(); ++i)
        EXPECT_EQ(static_cast<int16_t>(cLoadBE16(vis->m_pPositions + 2 * i)), v.positions[i]) << i;
    for (size_t i = 0; i < v.texCoords.size(); ++i)
        EXPECT_EQ(static_cast<int16_t>(cLoadBE16(vis->m_pTexCoords + 2 * i)), v.texCoords[i]) << i;
    for (size_t i = 0; i < v.rigidColors.size(); ++i)
        EXPECT_EQ(cLoadBE16(vis->m_pRigidColors + 2 * i), v.rigidColors[i]) << i;
    for (size_t i = 0; i < v.skinColors.size(); ++i)
        EXPECT_EQ(cLoadBE16(vis->m_pSkinColors + 2 * i), v.skinColors[i]) << i;
    for (const uint8_t* array : {vis->m_pPositions, vis->m_pTexCoords, vis->m_pRigidColors, vis->m_pSkinColors})
    {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(array) % 32, 0u);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(array), &m_video);
    }

    // Skin vertices: group 0 sorted into a run of 2 on bone 0 and one of 3
    // on bone 2, then two 2-weight vertices, a 3- and a 4-weight one;
    // group 1 one run of 3.
    ASSERT_EQ(vis->m_skinVertices.GetSize(), 12);
    // Each number is the x given to Skin, in the order expected after sorting. Within a run or
    // section the given order is kept: 1, 4, 7 on bone 2, and 2 before 9 among the two-weight
    // vertices.
    const int sortedX[] = {3, 6, 1, 4, 7, 2, 9, 5, 8, 10, 11, 12};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(vis->m_skinVertices[i].m_position[0], sortedX[i]) << i;
    const eDynamicMeshSkinVertex& runStart = vis->m_skinVertices[0];
    EXPECT_EQ(runStart.m_position[1], -3) << "positions in host order";
    EXPECT_EQ(runStart.m_position[2], 300);
    EXPECT_EQ(runStart.m_normal[0], -64);
    EXPECT_EQ(runStart.m_normal[1], 3);
    EXPECT_EQ(runStart.m_nBone0, 0);
    // The run length stands on the first vertex of a run and leads to the next one: 0 + 2 = 2,
    // then 2 + 3 = 5, which is exactly the end of the one-weight section.
    EXPECT_EQ(runStart.GetRunLength(), 2);
    EXPECT_EQ(vis->m_skinVertices[2].m_nBone0, 2);
    EXPECT_EQ(vis->m_skinVertices[2].GetRunLength(), 3);
    // Index 5 is the first vertex after the five one-weight ones, Skin(2), which has bones 1 and
    // 2.
    const eDynamicMeshSkinVertex& two = vis->m_skinVertices[5];
    EXPECT_EQ(two.m_nBone0, 1);
    EXPECT_EQ(two.m_nBone1, 2);
    EXPECT_EQ(two.m_nWeights[0], 128);
    EXPECT_EQ(two.m_nWeights[1], 127);
    // The sections before it take 5 + 2 + 1 vertices, so the single four-weight vertex is at index
    // 8.
    const eDynamicMeshSkinVertex& four = vis->m_skinVertices[8];
    EXPECT_EQ(four.m_nBone0, 0);
    EXPECT_EQ(four.m_nBone1, 1);
    EXPECT_EQ(four.m_nBone2, 2);
    EXPECT_EQ(four.m_nBone3, 1);
    EXPECT_EQ(four.m_nWeights[2], 60);
    // Group 0 ends at index 9, and group 1 starts there with a run of its own.
    EXPECT_EQ(vis->m_skinVertices[9].GetRunLength(), 3);
    EXPECT_EQ(vis->m_skinVertices[9].m_nBone0, 1);

    // The states and their lists.
    ASSERT_EQ(mesh->GetNumStates(), 2);
    const eDynamicMeshState& state0 = vis->m_states[0];
    ASSERT_EQ(state0.m_objectLists.GetSize(), 2);
    ASSERT_EQ(state0.m_objectLists[0].GetSize(), 1);
    EXPECT_EQ(state0.m_objectLists[1].GetSize(), 0);
    const eDynamicMeshObjectTriList& arm = state0.m_objectLists[0][0];
    const DynamicMeshVisual::ObjectList& armWritten = v.states[0].objectGroups[0][0];
    EXPECT_EQ(arm.m_vFirst, mVec3(1, 2, 3));
    EXPECT_EQ(arm.m_vSecond, mVec3(-4, -5, -6));
    EXPECT_EQ(arm.m_nFirstVertex, 0);
    EXPECT_EQ(arm.m_nFirstTexCoord, 0);
    EXPECT_EQ(arm.m_nNodeIndex, 1);
    ExpectDisplayLists(arm.m_displayLists, arm.m_nNumDisplayLists, armWritten.displayLists);

    ASSERT_EQ(state0.m_skinLists.GetSize(), 2);
    ASSERT_EQ(state0.m_skinLists[0].GetSize(), 2);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const eDynamicMeshSkinTriList& body = state0.m_skinLists[0][i];
        // Both lists of the group start at the same skin vertex and have the same section counts:
        // they draw different triangles from one set of nine vertices.
        EXPECT_EQ(body.m_nFirstSkinVertex, 0);
        // The rigid arm comes first in the shared texture coordinate array and takes nine, one for
        // each corner of its three triangles, so the skinned group begins nine further on.
        EXPECT_EQ(body.m_nFirstTexCoord, armWritten.firstTexCoord + 9);
        EXPECT_EQ(body.m_nWeightCounts[0], 5);
        EXPECT_EQ(body.m_nWeightCounts[1], 2);
        EXPECT_EQ(body.m_nWeightCounts[2], 1);
        EXPECT_EQ(body.m_nWeightCounts[3], 1);
        ExpectDisplayLists(body.m_displayLists, body.m_nNumDisplayLists, v.states[0].skinGroups[0][i].displayLists);
    }
    ASSERT_EQ(state0.m_skinLists[1].GetSize(), 1);
    // The start counts over the whole skin vertex array, not within the group. Group 0 has 5 + 2 +
    // 1 + 1 = 9 vertices.
    EXPECT_EQ(state0.m_skinLists[1][0].m_nFirstSkinVertex, 9);
    EXPECT_EQ(state0.m_skinLists[1][0].m_nWeightCounts[0], 3);

    const eDynamicMeshState& state1 = vis->m_states[1];
    ASSERT_EQ(state1.m_objectLists.GetSize(), 2);
    ASSERT_EQ(state1.m_objectLists[1].GetSize(), 1);
    const eDynamicMeshObjectTriList& head = state1.m_objectLists[1][0];
    EXPECT_EQ(head.m_nNodeIndex, 3);
    // Skinned vertices have their own array, so only the arm's nine rigid vertices come before the
    // head's.
    EXPECT_EQ(head.m_nFirstVertex, 9);
    ExpectDisplayLists(head.m_displayLists, head.m_nNumDisplayLists, v.states[1].objectGroups[1][0].displayLists);
    EXPECT_EQ(head.m_displayLists[1].m_nSize, 0u) << "the empty level has memory and no bytes";
    // A state without skins has no group entries here, although it has two object groups.
    // HasSkins(1, 0) and HasSkins(1, 1) must answer false from an empty array.
    EXPECT_EQ(state1.m_skinLists.GetSize(), 0);

    // The answers, and the portable reader's caches of them.
    struct Answer
    {
        int state, group;
        bool objects, skins;
    };
    // The first four rows cover each real pair of state and group; the other four go one past the
    // end or to -1, for the state and for the group.
    const Answer answers[] = {{0, 0, true, true},   {0, 1, false, true},  {1, 0, false, false},
                              {1, 1, true, false},  {2, 0, false, false}, {-1, 0, false, false},
                              {0, 2, false, false}, {0, -1, false, false}};
    for (const Answer& a : answers)
    {
        EXPECT_EQ(mesh->HasObjects(a.state, a.group), a.objects) << a.state << "/" << a.group;
        EXPECT_EQ(mesh->HasSkins(a.state, a.group), a.skins) << a.state << "/" << a.group;
        // The methods accept numbers out of range, but the cached arrays are indexed directly, so
        // they are only looked at for pairs that exist.
        if (a.state >= 0 && a.state < 2 && a.group >= 0 && a.group < 2)
        {
            EXPECT_EQ(mesh->m_stateHasObjects[a.state][a.group], a.objects);
            EXPECT_EQ(mesh->m_stateHasSkins[a.state][a.group], a.skins);
        }
    }
    EXPECT_EQ(mesh->m_nNumStates, 2);

    // A second read makes a new record after the old one is freed; freeing
    // gives the video pool back all of it.
    ASSERT_TRUE(ReadMesh(*mesh, m, &m_pool));
    EXPECT_EQ(mesh->GetNumStates(), 2);
    // The record is freed here while the mesh lives on, so its answers can be checked without
    // drawing data. The delete at the end then meets a mesh that is already freed.
    mesh->PlatformFree();
    EXPECT_EQ(mesh->GetDrawData(), nullptr);
    ExpectNothingDrawn(*mesh);
    EXPECT_EQ(VideoUsed(), videoBefore);
    delete mesh;
}

// The stored material-group count is a word of the file: the per-state
// answers (and the slots a model draws and skins) hold no more slots than
// the drawing data has groups, whatever the word says; the word itself is
// kept as stored.
TEST_F(DynamicMeshConsole, MaterialSlotsAreBoundedByTheDrawingData)
{
    struct Case
    {
        uint32_t stored;
        int slots;
    };
    // The slots come to the smaller of the stored word and the two groups drawn: 3 gives 2 and 1
    // gives 1. The two largest words would be negative as signed numbers, so the limit must hold
    // for them as well instead of giving a negative or huge size.
    for (const Case& c : {Case{0xFFFFFFFFu, 2}, Case{0x80000000u, 2}, Case{3, 2}, Case{2, 2}, Case{1, 1}, Case{0, 0}})
    {
        DynamicMesh m = WholeMesh();
        m.mesh.materialGroups = c.stored;
        eDynamicMesh* mesh = NewMesh();
        ASSERT_TRUE(ReadMesh(*mesh, m, &m_pool)) << c.stored;
        EXPECT_EQ(mesh->GetNumMaterialGroups(), c.stored);
        // This follows the drawing data alone and stays 2 even when the stored word is 0 or 1.
        EXPECT_EQ(mesh->GetNumDrawnGroups(), 2);
        ASSERT_EQ(mesh->m_stateHasObjects.GetSize(), 2);
        for (int s = 0; s < 2; ++s)
        {
            EXPECT_EQ(mesh->m_stateHasObjects[s].GetSize(), c.slots) << c.stored;
            EXPECT_EQ(mesh->m_stateHasSkins[s].GetSize(), c.slots) << c.stored;
        }
        EXPECT_EQ(mesh->GetNumSlots(), c.slots) << c.stored;
        delete mesh;
    }
}

TEST_F(DynamicMeshConsole, BlocksWithoutDrawingData)
{
    const unsigned videoBefore = VideoUsed();
    // This pool is never given a video pool value, unlike m_pool in the fixture.
    cDynamicMemPool plain("no video pool", 4 * 1024 * 1024, 0);
    struct Case
    {
        const char* what;
        std::function<void(DynamicMesh&)> change;
        cMemPool* pool;
        // The three cases differ in how much survives. Version 0 leaves neither skeleton nor
        // record. A has-drawing-data byte of 0 keeps the skeleton and makes a record with no
        // states. A missing video pool keeps the skeleton but makes no record.
        bool skeleton;
        bool record;
    };
    const Case cases[] = {
        {"version 0", [](DynamicMesh& m) { m.consoleVersion = 0; }, &m_pool, false, false},
        {"a has-drawing-data byte of 0", [](DynamicMesh& m) { m.visual->hasVisualData = false; }, &m_pool, true, true},
        {"no video pool", [](DynamicMesh&) {}, &plain, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DynamicMesh m = WholeMesh();
        c.change(m);
        eDynamicMesh* mesh = static_cast<eDynamicMesh*>(eDynamicMesh::New(c.pool, nullptr));
        // All three blocks are valid, so the read must succeed; having nothing to draw is not an
        // error.
        ASSERT_TRUE(ReadMesh(*mesh, m, c.pool));
        ExpectNothingDrawn(*mesh);
        EXPECT_EQ(mesh->m_nNumStates, 0);
        EXPECT_EQ(mesh->m_nodes.GetSize(), c.skeleton ? 4 : 0);
        EXPECT_EQ(mesh->GetNumColliders(), c.skeleton ? 1 : 0);
        EXPECT_EQ(mesh->GetDrawData() != nullptr, c.record);
        if (c.record)
        {
            EXPECT_EQ(cMemPool::GetPoolFromPtr(mesh->GetDrawData()), &m_video);
            EXPECT_GT(VideoUsed(), videoBefore);
        }
        // For two of the cases there is no record to free, so this call must also work on a mesh
        // without one.
        mesh->PlatformFree();
        EXPECT_EQ(mesh->GetDrawData(), nullptr);
        EXPECT_EQ(VideoUsed(), videoBefore) << "the record is freed";
        delete mesh;
    }
}

TEST_F(DynamicMeshConsole, DamagedBlocksAreRefusedWhole)
{
    struct Case
    {
        const char* what;
        // Each case changes one thing in a fresh whole mesh, so a refusal can be put down to that
        // change.
        std::function<void(DynamicMesh&)> damage;
    };
    auto visual = [](DynamicMesh& m) -> DynamicMeshVisual& { return *m.visual; };
    // Replaces one stored count while the data behind it stays as it was. The index picks the
    // count, 0 for positions up to 10 for skin lists. The large values are chosen to pass the end
    // of the bytes, and the negative ones must not get by as small numbers.
    auto badCount = [visual](int index, int32_t value) {
        return [visual, index, value](DynamicMesh& m) {
            visual(m).badCount = index;
            visual(m).badCountValue = value;
        };
    };
    // Puts the run into bytes 12 to 15 of a stored vertex, high byte first. Vertex 2 starts the
    // run of three on bone 2, so a run of 4 ends at 2 + 4 = 6, one past the five one-weight
    // vertices.
    auto setRun = [visual](size_t vertex, uint32_t run) {
        return [visual, vertex, run](DynamicMesh& m) {
            auto& bytes = visual(m).skinVertices[vertex];
            for (int b = 0; b < 4; ++b)
                bytes[12 + b] = static_cast<uint8_t>(run >> (24 - 8 * b));
        };
    };
    // The first skin list of group 0, with sections 5, 2, 1 and 1. Setting the last to 5 makes 13,
    // more than the 12 skin vertices of the mesh. The group has nine vertices, so 9 is the first
    // bad position or normal index. Writing 0x40 to the high byte of a texture index makes it at
    // least 16384.
    auto bodyList = [visual](DynamicMesh& m) -> DynamicMeshVisual::SkinList& {
        return visual(m).states[0].skinGroups[0][0];
    };
    // The arm's list, whose vertices are in format 1. Changing its first byte to 0x90 selects
    // format 0, which belongs to skin lists, and the skin case does the reverse with 0x91. Setting
    // storedCount changes only the number written, not the display lists that follow.
    auto armList = [visual](DynamicMesh& m) -> DynamicMeshVisual::ObjectList& {
        return visual(m).states[0].objectGroups[0][0];
    };
    // Byte offsets in a display list: the draw command (3 bytes), then
    // format 1 vertices of 7 bytes and format 0 vertices of 8.
    const Case cases[] = {
        {"a skeleton that fails its check", [](DynamicMesh& m) { m.skeleton->nodeOrder = {0, 2, 1, 3}; }},
        {"no nested block", [](DynamicMesh& m) { m.visual.reset(); }},
        {"positions past the bytes", badCount(0, 0x10000000)},
        {"texture coordinates, negative", badCount(1, -1)},
        {"rigid colours past the bytes", badCount(2, 0x7FFFFFFF)},
        {"skin vertices past the bytes", badCount(3, 0x00100000)},
        {"skinned colours past the bytes", badCount(4, 0x00100000)},
        {"states past the bytes", badCount(5, 0x01000000)},
        {"object groups past the bytes", badCount(6, 0x01000000)},
        {"object lists past the bytes", badCount(7, 0x00100000)},
        {"skin groups, negative", badCount(9, -5)},
        {"skin lists past the bytes", badCount(10, 0x00100000)},
        {"a section past the skin vertices", [bodyList](DynamicMesh& m) { bodyList(m).weightCounts[3] = 5; }},
        {"a negative section", [bodyList](DynamicMesh& m) { bodyList(m).weightCounts[1] = -1; }},
        {"a run of 0", setRun(0, 0)},
        {"a negative run", setRun(0, 0x80000000u)},
        {"an overshooting run", setRun(2, 4)},
        {"a one-weight bone past the count", [visual](DynamicMesh& m) { visual(m).skinVertices[2][6] = kBones; }},
        {"a two-weight bone past the count", [visual](DynamicMesh& m) { visual(m).skinVertices[6][7] = kBones; }},
        {"a four-weight bone past the count", [visual](DynamicMesh& m) { visual(m).skinVertices[8][15] = 200; }},
        {"a display-list count of 5", [armList](DynamicMesh& m) { armList(m).storedCount = 5; }},
        {"a display-list count of 0", [bodyList](DynamicMesh& m) { bodyList(m).storedCount = 0; }},
        {"a rigid list's first vertex past the positions",
         [armList](DynamicMesh& m) { armList(m).firstVertex = 1000; }},
        {"a rigid list's first texture coordinate, negative",
         [armList](DynamicMesh& m) { armList(m).firstTexCoord = -1; }},
        {"a rigid list on no node", [armList](DynamicMesh& m) { armList(m).node = 4; }},
        {"a rigid list in format 0", [armList](DynamicMesh& m) { armList(m).displayLists[0][0] = 0x90; }},
        {"a rigid normal of 252", [armList](DynamicMesh& m) { armList(m).displayLists[1][3 + 7 + 2] = 252; }},
        {"a rigid position past the list's vertices",
         [armList](DynamicMesh& m) { armList(m).displayLists[0][3 + 1] = 200; }},
        {"a skin list in format 1", [bodyList](DynamicMesh& m) { bodyList(m).displayLists[1][0] = 0x91; }},
        {"a skinned position past the group",
         [bodyList](DynamicMesh& m) { bodyList(m).displayLists[0][3 + 8 + 1] = 9; }},
        {"a skinned normal past the group",
         [bodyList](DynamicMesh& m) { bodyList(m).displayLists[0][3 + 2 + 1] = 9; }},
        {"a skinned texture coordinate past the array",
         [bodyList](DynamicMesh& m) { bodyList(m).displayLists[0][3 + 6] = 0x40; }},
        {"a vertex cut off by the list's end",
         [bodyList](DynamicMesh& m) { bodyList(m).displayLists[1].pop_back(); }},
        {"a byte that is no command", [armList](DynamicMesh& m) { armList(m).displayLists[1].push_back(0x61); }},
        {"a foreign class among the colliders", [](DynamicMesh& m) { m.skeleton->colliders.push_back(BallJoint(0, 0)); }},
        {"a foreign class among the joints", [](DynamicMesh& m) { m.skeleton->joints.push_back(Box(1)); }},
    };
    const unsigned videoBefore = VideoUsed();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DynamicMesh m = WholeMesh();
        c.damage(m);
        eDynamicMesh* mesh = NewMesh();
        // The checks after this line matter as much as the result: by the time the fault is found,
        // the skeleton and part of the drawing data may already be in memory.
        EXPECT_FALSE(ReadMesh(*mesh, m, &m_pool)) << "a mesh without its console data does not read as good";
        ExpectNoSkeleton(*mesh);
        ExpectNothingDrawn(*mesh);
        EXPECT_EQ(mesh->GetDrawData(), nullptr);
        EXPECT_EQ(VideoUsed(), videoBefore) << "nothing is left in the video pool";
        delete mesh;
    }
}

TEST_F(DynamicMeshConsole, ABlockCutShortIsRefused)
{
    // The console block cut after `cut` bytes of its contents: its end
    // offset moves to the cut (padded to 4), the marker follows. The nested
    // block keeps its own end offset, so a cut inside it breaks it.
    ObjectFileWriter w;
    DynamicMesh m = WholeMesh();
    // This block is never closed by the writer. Its end offset, in the first four of the eight
    // bytes before start, is filled in by hand for each cut.
    w.BeginBlock(1);
    const size_t start = w.Size();
    SkeletonFields(w, *m.skeleton);
    DynamicMeshVisualBlock(w, *m.visual);
    const size_t total = w.Size() - start;
    const std::vector<uint8_t> whole = w.Bytes();
    const unsigned videoBefore = VideoUsed();
    // Steps of 5 move the cut through all four positions within a word. The last 16 bytes are cut
    // one at a time, so the loop always reaches total itself. With a total of 100 the cuts are 0,
    // 5, up to 85, then 86, 87 and on to 100.
    for (size_t cut = 0; cut <= total; cut += (cut < total - 16 ? 5 : 1))
    {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(start + cut));
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        // Taken after the padding and before the extra bytes below, so the offset points at the
        // padded cut and not at the end of the file.
        const uint32_t end = static_cast<uint32_t>(bytes.size());
        for (int i = 0; i < 4; ++i)
            bytes[start - 8 + i] = static_cast<uint8_t>(end >> (24 - 8 * i));
        // The file goes on after the block, so reading too far would not run into the end of the
        // file; the block's end offset has to stop the reader.
        bytes.resize(bytes.size() + 12, 0);
        eDynamicMesh* mesh = NewMesh();
        auto file = Open(bytes);
        const bool ok = mesh->PlatformRead(*file, &m_pool);
        // Only the nested block's trailer word may be cut off and read.
        if (ok)
        {
            // A good read is allowed from total - 3 on, where at most three bytes of the last word
            // are lost and zero padding stands in for them. A cut at total - 4 must fail.
            EXPECT_GT(cut + 4, total) << "read " << cut << " of " << total;
            EXPECT_EQ(mesh->GetNumStates(), 2);
        }
        else
        {
            // The uncut block has to read. Without this line the test would pass with a reader
            // that refuses everything.
            EXPECT_NE(cut, total);
            ExpectNoSkeleton(*mesh);
            EXPECT_EQ(mesh->GetDrawData(), nullptr);
        }
        // PlatformFree is not called here, so the usage check after it shows that deleting the
        // mesh gives the video memory back by itself.
        delete mesh;
        EXPECT_EQ(VideoUsed(), videoBefore);
    }
}

// The seeds of fuzz_dynamic_mesh's whole-mesh selector (10): a mesh file
// of the whole mesh, one without drawing data and one without a video pool
// (bit 5).
TEST(DynamicMeshConsoleFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    // The two meshes are built separately, so clearing the flag in one leaves the other whole. The
    // seeds hold references to them, so both must outlive the loop.
    DynamicMesh whole = WholeMesh();
    DynamicMesh empty = WholeMesh();
    empty.visual->hasVisualData = false;
    struct Seed
    {
        const char* name;
        uint8_t selector;
        const DynamicMesh& mesh;
    };
    // The first and last seeds carry the same mesh bytes and differ only in the selector: 10 |
    // 0x20 is 42, which keeps selector 10 and adds bit 5.
    const Seed seeds[] = {
        {"whole_mesh", 10, whole},
        {"whole_mesh_no_draw_data", 10, empty},
        {"whole_mesh_no_video_pool", 10 | 0x20, whole},
    };
    for (const Seed& seed : seeds)
        CheckOrWriteSeed(corpus / "fuzz_dynamic_mesh" / seed.name,
                         SelectorSeed(seed.selector, [&](ObjectFileWriter& w) { DynamicMeshBlock(w, seed.mesh); }));
}
} // namespace eDynamicMeshPlatformTest
