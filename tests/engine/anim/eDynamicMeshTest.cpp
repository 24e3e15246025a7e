// Skeletal meshes: the skeleton's records read back through the writers,
// the consistency check of a whole skeleton, the mesh block over its
// versions, node lookups by name, copies and their drawing data, and damaged
// record data.
#include "core/cMemPool.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eConstrainedShape.h"
#include "engine/physics/eBallSocketJoint.h"
#include "engine/physics/eHingeJoint.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eDynamicMeshVisData.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/physics/JointFiles.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/ModelFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace eDynamicMeshTest
{
using namespace ModelFiles;

// Written straight after a block so that a test can read it back. Any other value means the reader
// left the stream short of the block's end or beyond it.
constexpr uint32_t kMarker = 0xD1A3E500;
// These ids head the stored collider and joint blocks and decide which class the reader builds.
// The record test confirms the pairing with IsA on the elements that come out.
constexpr uint32_t kBoxTypeId = 0x229;
constexpr uint32_t kConstrainedTypeId = 0x2D7;
constexpr uint32_t kBallSocketTypeId = 0x2DB;
constexpr uint32_t kHingeTypeId = 0x2DC;

// The basis is a quarter turn about z, with up left at Frame's default, rather than an identity.
// Axes that were swapped, skipped or left at their defaults by a reader then show up in
// ExpectFrame.
Frame Moved(float x, float y, float z)
{
    Frame f;
    f.position = {x, y, z};
    f.right = {0, 1, 0};
    f.forward = {-1, 0, 0};
    return f;
}

// The node, mesh state and base shape are indices that the skeleton check tests later. -1 stands
// for none in each of them.
Stored Box(int32_t node, int32_t meshState, int32_t baseShape)
{
    CollisionFiles::ShapeBase base;
    base.nodeIndex = node;
    base.meshState = meshState;
    base.baseShapeIndex = baseShape;
    // The lambda captures base by value because it runs only when the skeleton is written, long
    // after this function has returned.
    return {kBoxTypeId, [base](ObjectFileWriter& w) { CollisionFiles::BoxBlock(w, base, {0.5f, 0.5f, 1}); }};
}

// The parts are indices into the same skeleton's collider array, so they must name slots that hold
// a shape. The shape itself sits on no node, hence the -1.
Stored Constrained(const std::vector<int32_t>& parts)
{
    CollisionFiles::ShapeBase base;
    base.name = "ragdoll";
    base.nodeIndex = -1;
    return {kConstrainedTypeId, [base, parts](ObjectFileWriter& w) { CollisionFiles::ConstrainedBlock(w, base, parts); }};
}

// a and b index the skeleton's colliders, and -1 leaves a side without a body. The length of
// values depends on the kind: Figure passes five numbers for the ball joint and three for the
// hinge.
Stored Joint(uint32_t typeId, int32_t a, int32_t b, const std::vector<float>& values)
{
    JointFiles::JointBase base;
    base.colliderA = a;
    base.colliderB = b;
    return {typeId, [base, values](ObjectFileWriter& w) { JointFiles::KindBlock(w, 1, base, values); }};
}

// Five nodes (a root, a spine, a head and two arms off the spine), two
// bones, a look-at, an IK chain with a hinge and a ball joint, three
// colliders (two boxes and a constrained shape over them), two joints and
// three states of two occluder slots.
Skeleton Figure()
{
    Skeleton s;
    // Bones map to consecutive nodes from here, so the two bones below take nodes 1 and 2. The two
    // occluder slots start at node 2 and take nodes 2 and 3. Both spans have to end within the
    // five nodes.
    s.firstSkinNode = 1;
    s.numOccluders = 2;
    s.firstOccluderNode = 2;
    s.spare = {-7, 9};
    // Several names carry capitals on purpose, since the reader lowers A-Z and lookups match only
    // the lowered form.
    s.nodes = {{-1, Frame(), "Root"},
               {0, Moved(0, 0, 1), "spine"},
               {1, Moved(0, 0, 0.5f), "Head"},
               {1, Moved(0.5f, 0, 0), "armL"},
               {1, Moved(-0.5f, 0, 0), "armR"}};
    // Differs from the array order, so a reader that just counted upwards would be caught. It is
    // still valid: it starts at the root and each parent comes before its children, with 1 ahead
    // of 3, 2 and 4.
    s.nodeOrder = {0, 1, 3, 2, 4};
    s.bones = {{Moved(0, 0, -1)}, {Moved(0, 0, -1.5f)}};
    LookAt look;
    look.name = "LookHead";
    look.node = 2;
    look.frame = Moved(1, 2, 3);
    // Unlike the basis of the frame above, so that mixing up the two stored bases cannot go
    // unnoticed.
    look.secondBasis = {Vec{0, 0, 1}, Vec{0, 1, 0}, Vec{-1, 0, 0}};
    s.lookAts = {look};
    IkControl arm;
    arm.name = "ArmIK";
    arm.effector = Moved(0, 0.25f, 0);
    arm.spare = 0xABCD;
    // The two lists run in parallel. Chain node 1 uses IK joint 1, which is the ball joint, and
    // chain node 3 has no joint, written as -1.
    arm.chainNodes = {1, 3};
    arm.chainJoints = {1, -1};
    s.ikControls = {arm};
    IkJoint ball;
    ball.name = "Shoulder";
    ball.kind = 0;
    ball.first = Moved(1, 0, 0);
    ball.second = Moved(0, 1, 0);
    ball.spare = {3, 4};
    ball.minLimits = {-45, -30, -10};
    ball.maxLimits = {45, 30, 10};
    // Nonzero but not 1, to show that the reader takes any nonzero byte as true. The hinge copied
    // from this joint gets 0 for the other outcome.
    ball.flag = 7;
    IkJoint hinge = ball;
    hinge.name = "elbow";
    hinge.kind = 1;
    hinge.flag = 0;
    // The order matters: the hinge is entry 0 and the ball entry 1, which is what the arm's chain
    // refers to and what the record test expects.
    s.ikJoints = {hinge, ball};
    // The second box sits on node 2 with mesh state 3 and names collider 0 as its base shape. The
    // constrained shape comes last and refers back to slots 0 and 1.
    s.colliders = {Box(1, -1, -1), Box(2, 3, 0), Constrained({0, 1})};
    // The first joint ties collider 0 to collider 1. The second has only collider 1, with -1 on
    // its other side.
    s.joints = {Joint(kBallSocketTypeId, 0, 1, {-10, 11, -12, 13, 0.5f}),
                Joint(kHingeTypeId, 1, -1, {-20, 30, 0.1f})};
    Occluder quad;
    quad.vertices = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 1}, {1, 1, 0, -1}};
    quad.max = {1, 1, 0};
    // The states hold two, one and no occluders. None may hold more than the two slots declared
    // above, but fewer, or an empty state, is valid.
    s.occluders = {{quad, quad}, {quad}, {}};
    s.sphere = {0, 0, 1, 2.5f};
    return s;
}

class DynamicMeshes : public ObjectFileFixture
{
protected:
    DynamicMeshes() : m_pool("dynamic meshes", 4 * 1024 * 1024, 0) {}

    // The mesh comes from the fixture's pool and belongs to the caller, so a test deletes it
    // before it ends.
    eDynamicMesh* NewMesh() { return static_cast<eDynamicMesh*>(eDynamicMesh::New(&m_pool, nullptr)); }

    // A file holding a block (version 1) with what body writes, then the
    // marker after the block.
    std::unique_ptr<cFile> OpenInBlock(const std::function<void(ObjectFileWriter&)>& body)
    {
        ObjectFileWriter w;
        w.BeginBlock(1);
        body(w);
        w.EndBlock();
        w.U32(kMarker);
        return Open(w);
    }

    // Reads the skeleton part that body writes into mesh; the reader must
    // stop at the block's end.
    bool ReadSkeleton(eDynamicMesh& mesh, const std::function<void(ObjectFileWriter&)>& body)
    {
        auto file = OpenInBlock(body);
        bool ok = false;
        {
            // The scope closes the block before the marker is read. A refused read can stop
            // anywhere among the records, so Skip moves on to the block's end first, and the
            // marker check holds for good and refused data alike.
            cReadBlock block(*file);
            ok = mesh.ReadSkeleton(block);
            block.Skip();
        }
        EXPECT_EQ(ReadMarker(*file), kMarker);
        return ok;
    }
    bool ReadSkeleton(eDynamicMesh& mesh, const Skeleton& s)
    {
        return ReadSkeleton(mesh, [&](ObjectFileWriter& w) { SkeletonFields(w, s); });
    }

    // Reads the dynamic-mesh block; the reader must stop at its end.
    bool ReadMesh(eDynamicMesh& mesh, const DynamicMesh& m)
    {
        // No cReadBlock or Skip here, unlike ReadSkeleton: the mesh opens its own blocks, so Read
        // itself has to leave the stream after them, even when it returns false.
        ObjectFileWriter w;
        DynamicMeshBlock(w, m);
        w.U32(kMarker);
        auto file = Open(w);
        const bool ok = mesh.Read(*file, &m_pool);
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader stops at the block's end";
        return ok;
    }

    // Covers the arrays only. The 16-bit values, such as the first skin node, are left out because
    // Free and a failed check keep them.
    static void ExpectNoSkeleton(const eDynamicMesh& mesh)
    {
        EXPECT_EQ(mesh.m_nodes.GetSize(), 0);
        EXPECT_EQ(mesh.m_nodeOrder.GetSize(), 0);
        EXPECT_EQ(mesh.m_bones.GetSize(), 0);
        EXPECT_EQ(mesh.m_lookAts.GetSize(), 0);
        EXPECT_EQ(mesh.m_ikControls.GetSize(), 0);
        EXPECT_EQ(mesh.m_ikJoints.GetSize(), 0);
        EXPECT_EQ(mesh.GetNumColliders(), 0);
        EXPECT_EQ(mesh.m_joints.GetSize(), 0);
        EXPECT_EQ(mesh.m_occlusionMeshes.GetSize(), 0);
    }

    // Each vector is compared on its own, so a failure names the part that went wrong, for
    // instance right and forward exchanged.
    static void ExpectFrame(const mOCS& frame, const Frame& f)
    {
        EXPECT_EQ(frame.position, mVec3(f.position[0], f.position[1], f.position[2]));
        EXPECT_EQ(frame.basis.right, mVec3(f.right[0], f.right[1], f.right[2]));
        EXPECT_EQ(frame.basis.forward, mVec3(f.forward[0], f.forward[1], f.forward[2]));
        EXPECT_EQ(frame.basis.up, mVec3(f.up[0], f.up[1], f.up[2]));
    }

    // A member of the fixture, so it is still there when the test body deletes its meshes and the
    // colliders, joints and drawing data taken from it.
    cDynamicMemPool m_pool;
};

// --- Records ------------------------------------------------------------------------

TEST_F(DynamicMeshes, SkeletonRecordsReadBackFieldForField)
{
    // Kept beside the mesh as the expected values. The names are the exception: they are checked
    // against lower-case literals, because reading changes them.
    const Skeleton s = Figure();
    eDynamicMesh* mesh = NewMesh();
    ASSERT_TRUE(ReadSkeleton(*mesh, s));

    EXPECT_EQ(mesh->m_nFirstSkinNode, 1);
    EXPECT_EQ(mesh->m_nNumOccluders, 2);
    EXPECT_EQ(mesh->m_nFirstOccluderNode, 2);
    EXPECT_EQ(mesh->m_nSpare[0], -7);
    EXPECT_EQ(mesh->m_nSpare[1], 9);

    // Sizes are asserted, not merely expected, before the elements are indexed. A short array then
    // ends the test instead of being read past its end.
    ASSERT_EQ(mesh->m_nodes.GetSize(), 5);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(mesh->m_nodes[i].m_parent, s.nodes[i].parent);
        ExpectFrame(mesh->m_nodes[i].m_restTransform, s.nodes[i].rest);
        EXPECT_EQ(mesh->m_nodeOrder[i], s.nodeOrder[i]);
    }
    EXPECT_STREQ(mesh->m_nodes[0].m_name.Get(), "root");
    EXPECT_STREQ(mesh->m_nodes[3].m_name.Get(), "arml") << "A-Z lowered";
    EXPECT_EQ(mesh->GetNodeIndex(cName("head"), 0), 2);
    EXPECT_EQ(mesh->GetNodeIndex(cName("Head"), 0), -1) << "found only under the lower-case name";

    ASSERT_EQ(mesh->m_bones.GetSize(), 2);
    ExpectFrame(mesh->m_bones[1].m_inverseBindTransform, s.bones[1].inverseBind);

    ASSERT_EQ(mesh->m_lookAts.GetSize(), 1);
    const eDynamicMeshLookAt& look = mesh->m_lookAts[0];
    EXPECT_EQ(look.m_name, cName("lookhead"));
    EXPECT_EQ(look.m_node, 2);
    ExpectFrame(look.m_frame, s.lookAts[0].frame);
    EXPECT_EQ(look.m_secondBasis.right, mVec3(0, 0, 1));
    EXPECT_EQ(look.m_secondBasis.forward, mVec3(0, 1, 0));
    EXPECT_EQ(look.m_secondBasis.up, mVec3(-1, 0, 0));

    ASSERT_EQ(mesh->m_ikControls.GetSize(), 1);
    const eDynamicMeshIkControl& arm = mesh->m_ikControls[0];
    EXPECT_EQ(arm.m_name, cName("armik"));
    ExpectFrame(arm.m_effectorFrame, s.ikControls[0].effector);
    EXPECT_EQ(arm.m_nSpare, 0xABCDu);
    ASSERT_EQ(arm.m_chainNodes.GetSize(), 2);
    ASSERT_EQ(arm.m_chainJoints.GetSize(), 2);
    EXPECT_EQ(arm.m_chainNodes[1], 3);
    // Entry 1 points at the ball joint in the IK joint array, and -1 below comes back unchanged as
    // a signed value.
    EXPECT_EQ(arm.m_chainJoints[0], 1);
    EXPECT_EQ(arm.m_chainJoints[1], -1);

    ASSERT_EQ(mesh->m_ikJoints.GetSize(), 2);
    const eDynamicMeshIkJoint& hinge = mesh->m_ikJoints[0];
    const eDynamicMeshIkJoint& ball = mesh->m_ikJoints[1];
    EXPECT_EQ(hinge.m_name, cName("elbow"));
    EXPECT_EQ(hinge.m_kind, eDynamicMeshIkJoint::kHinge);
    EXPECT_FALSE(hinge.m_bSpare);
    EXPECT_EQ(ball.m_name, cName("shoulder"));
    EXPECT_EQ(ball.m_kind, eDynamicMeshIkJoint::kBallAndSocket);
    ExpectFrame(ball.m_firstFrame, s.ikJoints[1].first);
    ExpectFrame(ball.m_secondFrame, s.ikJoints[1].second);
    EXPECT_EQ(ball.m_nSpare[0], 3u);
    EXPECT_EQ(ball.m_nSpare[1], 4u);
    EXPECT_EQ(ball.m_minLimits, mVec3(-45, -30, -10));
    EXPECT_EQ(ball.m_maxLimits, mVec3(45, 30, 10));
    EXPECT_TRUE(ball.m_bSpare) << "a nonzero flag byte";

    ASSERT_EQ(mesh->GetNumColliders(), 3);
    // The pointer is tested before IsA because a slot can be empty when its element was refused.
    // The same guard comes before the cast to eConstrainedShape further down.
    ASSERT_TRUE(mesh->m_colliders[1] && mesh->m_colliders[1]->IsA(eBoxShape::Type()));
    EXPECT_EQ(mesh->m_colliders[1]->m_nodeIndex, 2);
    EXPECT_EQ(mesh->m_colliders[1]->m_meshState, 3);
    EXPECT_EQ(mesh->m_colliders[1]->m_baseShapeIndex, 0);
    EXPECT_EQ(mesh->m_colliders[1]->GetOwner(), mesh) << "the mesh owns its colliders";
    ASSERT_TRUE(mesh->m_colliders[2] && mesh->m_colliders[2]->IsA(eConstrainedShape::Type()));
    const auto* ragdoll = static_cast<const eConstrainedShape*>(mesh->m_colliders[2]);
    ASSERT_EQ(ragdoll->m_meshShapeIndices.GetSize(), 2);
    EXPECT_EQ(ragdoll->m_meshShapeIndices[1], 1);

    ASSERT_EQ(mesh->m_joints.GetSize(), 2);
    ASSERT_TRUE(mesh->m_joints[0] && mesh->m_joints[0]->IsA(eBallSocketJoint::Type()));
    ASSERT_TRUE(mesh->m_joints[1] && mesh->m_joints[1]->IsA(eHingeJoint::Type()));
    EXPECT_EQ(mesh->m_joints[0]->m_colliderB, 1);
    EXPECT_EQ(mesh->m_joints[1]->m_colliderB, -1);

    ASSERT_EQ(mesh->m_occlusionMeshes.GetSize(), 3);
    EXPECT_EQ(mesh->m_occlusionMeshes[0].GetSize(), 2);
    EXPECT_EQ(mesh->m_occlusionMeshes[1].GetSize(), 1);
    EXPECT_EQ(mesh->m_occlusionMeshes[2].GetSize(), 0);
    ASSERT_EQ(mesh->m_occlusionMeshes[1][0].m_vertices.GetSize(), 4);
    // The fourth component of the last vertex is the only negative one in the figure, so it shows
    // that w is read as well as the position.
    EXPECT_EQ(mesh->m_occlusionMeshes[1][0].m_vertices[3].w, -1.0f);
    EXPECT_EQ(mesh->m_occlusionMeshes[1][0].m_boundsMax, mVec3(1, 1, 0));

    EXPECT_EQ(mesh->GetBoundingSphere().radius, 2.5f);
    EXPECT_EQ(mesh->GetBoundingSphere().z, 1.0f);
    delete mesh;
}

TEST_F(DynamicMeshes, IkControlWithoutChainTakesOnlyItsFixedFieldsAndCounts)
{
    // Zero and negative counts both mean an empty chain here and the read succeeds. The arrays of
    // the skeleton itself treat a negative count as damage instead.
    for (int32_t count : {0, -1, -1000})
    {
        SCOPED_TRACE(count);
        IkControl control;
        control.name = "empty";
        control.nodeCount = count;
        control.jointCount = count;
        // This marker lies inside the block, right behind the record, so it measures the record's
        // own length. The one OpenInBlock adds after the block could not show a few bytes read too
        // many.
        auto file = OpenInBlock([&](ObjectFileWriter& w) {
            IkControlRecord(w, control);
            w.U32(kMarker);
        });
        eDynamicMeshIkControl read;
        // Three old entries are put in first, to prove that an empty chain clears the array and
        // does not just leave it alone.
        read.m_chainNodes.SetSize(3, 5);
        cReadBlock block(*file);
        ASSERT_TRUE(read.Read(block));
        EXPECT_EQ(read.m_chainNodes.GetSize(), 0);
        EXPECT_EQ(read.m_chainJoints.GetSize(), 0);
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the record ends after its two counts";
        block.Skip();
    }
}

// --- The consistency check ----------------------------------------------------------------

class SkeletonCheck : public DynamicMeshes
{
protected:
    // The figure, built in memory: five nodes, two bones, a look-at, an IK
    // chain, three colliders (two boxes and a constrained shape), two
    // joints and two states of occluders.
    eDynamicMesh* Build()
    {
        // The values sit at the edges of what is allowed, so that a case can break one rule with
        // one small change.
        eDynamicMesh* mesh = NewMesh();
        const int parents[] = {-1, 0, 1, 1, 1};
        const int order[] = {0, 1, 3, 2, 4};
        mesh->m_nodes.SetSize(5);
        mesh->m_nodeOrder.SetSize(5);
        for (int i = 0; i < 5; ++i)
        {
            mesh->m_nodes[i].m_parent = parents[i];
            mesh->m_nodes[i].m_name.Set("node%d", i);
            mesh->m_nodeOrder[i] = order[i];
        }
        mesh->m_nFirstSkinNode = 1;
        // Four bones from node 1 reach node 4, the last one, and two occluder slots from node 3 do
        // too: 1 + 4 = 5 and 3 + 2 = 5. One more bone, or a start one node later, goes past the
        // end.
        mesh->m_bones.SetSize(4);
        mesh->m_nFirstOccluderNode = 3;
        mesh->m_nNumOccluders = 2;
        mesh->m_lookAts.SetSize(1);
        mesh->m_lookAts[0].m_node = 4;
        mesh->m_ikJoints.SetSize(2);
        mesh->m_ikControls.SetSize(1);
        // The chain is nodes 2, 2, 2 with joints -1, 1, -1. A node may repeat, and 1 is the last
        // of the two IK joints, so a joint index of 2 is already too high.
        mesh->m_ikControls[0].m_chainNodes.SetSize(3, 2);
        mesh->m_ikControls[0].m_chainJoints.SetSize(3, -1);
        mesh->m_ikControls[0].m_chainJoints[1] = 1;
        for (int i = 0; i < 2; ++i)
        {
            auto* box = static_cast<eBoxShape*>(eBoxShape::New(&m_pool, nullptr));
            // Box 0 takes the lowest allowed values, -1 for node, base shape and mesh state. Box 1
            // takes the highest node, 4, and the highest mesh state, 7, with box 0 as its base
            // shape.
            box->m_nodeIndex = i == 0 ? -1 : 4;
            box->m_baseShapeIndex = i - 1;
            box->m_meshState = i == 0 ? -1 : 7;
            EXPECT_TRUE(mesh->m_colliders.InsertAt(i, box));
        }
        auto* ragdoll = static_cast<eConstrainedShape*>(eConstrainedShape::New(&m_pool, nullptr));
        ragdoll->m_nodeIndex = -1;
        // Both entries start as 1 and the next line sets the first to 0, which gives the
        // sub-shapes 0 and 1, the two boxes.
        ragdoll->m_meshShapeIndices.SetSize(2, 1);
        ragdoll->m_meshShapeIndices[0] = 0;
        EXPECT_TRUE(mesh->m_colliders.InsertAt(2, ragdoll));
        for (int i = 0; i < 2; ++i)
        {
            auto* joint = static_cast<eBallSocketJoint*>(eBallSocketJoint::New(&m_pool, nullptr));
            // Joint 0 connects colliders 0 and 1. Joint 1 has the constrained shape, collider 2,
            // and no second body.
            joint->m_colliderA = i == 0 ? 0 : 2;
            joint->m_colliderB = i == 0 ? 1 : -1;
            EXPECT_TRUE(mesh->m_joints.InsertAt(i, joint));
        }
        mesh->m_occlusionMeshes.SetSize(2);
        mesh->m_occlusionMeshes[0].SetSize(2);
        mesh->m_occlusionMeshes[1].SetSize(1);
        return mesh;
    }

    static eShape* Collider(eDynamicMesh& m, int i) { return m.m_colliders[i]; }
    // The cast relies on Build placing the constrained shape in slot 2. A case that moves the
    // colliders about cannot use this.
    static eConstrainedShape* Ragdoll(eDynamicMesh& m) { return static_cast<eConstrainedShape*>(m.m_colliders[2]); }
};

TEST_F(SkeletonCheck, EachBrokenRuleFailsAndDropsTheSkeleton)
{
    // The untouched figure has to pass first. Otherwise a failure below could come from Build and
    // not from the change under test.
    eDynamicMesh* valid = Build();
    EXPECT_TRUE(valid->CheckSkeleton());
    EXPECT_EQ(valid->m_nodes.GetSize(), 5);
    EXPECT_EQ(valid->GetNumColliders(), 3);
    delete valid;

    struct Case
    {
        const char* what;
        std::function<void(eDynamicMesh&)> breakIt;
    };
    const Case cases[] = {
        {"126 nodes",
         [](eDynamicMesh& m) {
             // Parents and order are filled in correctly for the new nodes, which leaves the
             // count, one above the limit of 125, as the only broken rule.
             m.m_nodes.SetSize(126);
             m.m_nodeOrder.SetSize(126);
             for (int i = 5; i < 126; ++i)
             {
                 m.m_nodes[i].m_parent = i - 1;
                 m.m_nodeOrder[i] = i;
             }
         }},
        {"33 IK controls", [](eDynamicMesh& m) { m.m_ikControls.SetSize(33); }},
        {"a parent after its node", [](eDynamicMesh& m) { m.m_nodes[2].m_parent = 3; }},
        {"a node its own parent", [](eDynamicMesh& m) { m.m_nodes[2].m_parent = 2; }},
        {"a negative parent off the root", [](eDynamicMesh& m) { m.m_nodes[3].m_parent = -1; }},
        {"a positive root parent", [](eDynamicMesh& m) { m.m_nodes[0].m_parent = 1; }},
        {"an order one short", [](eDynamicMesh& m) { m.m_nodeOrder.SetSize(4); }},
        {"an order not from the root",
         [](eDynamicMesh& m) {
             // Nodes 0 and 1 change places, so the order still names each node once but no longer
             // begins with the root.
             m.m_nodeOrder[0] = 1;
             m.m_nodeOrder[1] = 0;
         }},
        {"an order with a node twice", [](eDynamicMesh& m) { m.m_nodeOrder[4] = 3; }},
        {"an order with a node outside", [](eDynamicMesh& m) { m.m_nodeOrder[4] = 5; }},
        {"a child before its parent",
         [](eDynamicMesh& m) {
             // The order becomes 0, 3, 1, 2, 4. It is complete and starts at the root, yet node 3
             // now precedes its parent, node 1.
             m.m_nodeOrder[1] = 3;
             m.m_nodeOrder[2] = 1;
         }},
        {"bones past the nodes", [](eDynamicMesh& m) { m.m_bones.SetSize(5); }},
        {"bones from a negative node", [](eDynamicMesh& m) { m.m_nFirstSkinNode = -1; }},
        {"occluders past the nodes", [](eDynamicMesh& m) { m.m_nFirstOccluderNode = 4; }},
        {"a negative occluder count",
         [](eDynamicMesh& m) {
             // The states go as well. With them in place, a state of two occluders would exceed
             // the count of -1 and fail for a different reason.
             m.m_nNumOccluders = -1;
             m.m_occlusionMeshes.RemoveAll();
         }},
        {"a look-at past the nodes", [](eDynamicMesh& m) { m.m_lookAts[0].m_node = 5; }},
        {"a negative look-at node", [](eDynamicMesh& m) { m.m_lookAts[0].m_node = -1; }},
        {"a chain of 51 nodes",
         [](eDynamicMesh& m) {
             // The joint list grows along with the nodes, so that the chain fails for its length,
             // one above 50, and not for a missing joint entry.
             m.m_ikControls[0].m_chainNodes.SetSize(51, 1);
             m.m_ikControls[0].m_chainJoints.SetSize(51, -1);
         }},
        {"fewer joint entries than chain nodes", [](eDynamicMesh& m) { m.m_ikControls[0].m_chainJoints.SetSize(2); }},
        {"a chain node outside", [](eDynamicMesh& m) { m.m_ikControls[0].m_chainNodes[2] = 5; }},
        {"a negative chain node", [](eDynamicMesh& m) { m.m_ikControls[0].m_chainNodes[0] = -1; }},
        {"a chain joint past the IK joints", [](eDynamicMesh& m) { m.m_ikControls[0].m_chainJoints[2] = 2; }},
        {"256 colliders", [](eDynamicMesh& m) { m.m_colliders.SetSize(256); }},
        {"a collider on a node outside", [](eDynamicMesh& m) { Collider(m, 1)->m_nodeIndex = 5; }},
        {"a collider on node -2", [](eDynamicMesh& m) { Collider(m, 1)->m_nodeIndex = -2; }},
        {"a predecessor past the colliders", [](eDynamicMesh& m) { Collider(m, 1)->m_baseShapeIndex = 3; }},
        {"a predecessor -2", [](eDynamicMesh& m) { Collider(m, 0)->m_baseShapeIndex = -2; }},
        {"mesh state 8", [](eDynamicMesh& m) { Collider(m, 1)->m_meshState = 8; }},
        {"mesh state -2", [](eDynamicMesh& m) { Collider(m, 0)->m_meshState = -2; }},
        {"a sub-shape past the colliders", [](eDynamicMesh& m) { Ragdoll(m)->m_meshShapeIndices[1] = 3; }},
        {"a negative sub-shape", [](eDynamicMesh& m) { Ragdoll(m)->m_meshShapeIndices[0] = -1; }},
        {"a joint body past the colliders", [](eDynamicMesh& m) { m.m_joints[0]->m_colliderB = 3; }},
        {"a joint body -2", [](eDynamicMesh& m) { m.m_joints[1]->m_colliderA = -2; }},
        // A slot whose element the reader refused (or none was stored) is
        // empty: no body of a joint or a constrained shape may be there.
        {"a joint body in an empty slot",
         [](eDynamicMesh& m) {
             // The fourth slot exists but holds nothing, so index 3 is within the array. The check
             // therefore has to look at the slot itself and not just compare the index with the
             // size.
             m.m_colliders.SetSize(4);
             m.m_joints[0]->m_colliderB = 3;
         }},
        {"a sub-shape in an empty slot",
         [](eDynamicMesh& m) {
             m.m_colliders.SetSize(4);
             Ragdoll(m)->m_meshShapeIndices[1] = 3;
         }},
        {"a state with more occluders than slots", [](eDynamicMesh& m) { m.m_occlusionMeshes[1].SetSize(3); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new figure for each case, since a failed check empties the arrays and would leave the
        // next case nothing to break.
        eDynamicMesh* mesh = Build();
        c.breakIt(*mesh);
        EXPECT_FALSE(mesh->CheckSkeleton());
        ExpectNoSkeleton(*mesh);
        // Only the case named here changes this value, from 3 to 4. Wrapping the literal in
        // std::string makes the comparison go by text and not by pointer.
        EXPECT_EQ(mesh->m_nFirstOccluderNode, c.what == std::string("occluders past the nodes") ? 4 : 3)
            << "the 16-bit values stay";
        delete mesh;
    }
}

TEST_F(SkeletonCheck, LimitsAndEmptySpansPass)
{
    // 125 nodes, 32 IK controls with chains of 50, 255 colliders, bones and
    // occluders up to the last node; no bones or occluders from any node.
    eDynamicMesh* mesh = Build();
    mesh->m_nodes.SetSize(125);
    mesh->m_nodeOrder.SetSize(125);
    // The added nodes hang directly off the root and come in array order, so parents still precede
    // their children.
    for (int i = 5; i < 125; ++i)
    {
        mesh->m_nodes[i].m_parent = 0;
        mesh->m_nodeOrder[i] = i;
    }
    // Both spans end exactly at the last node: 1 + 124 = 125 for the bones and, below, 123 + 2 =
    // 125 for the occluders.
    mesh->m_bones.SetSize(124);
    mesh->m_nFirstOccluderNode = 123;
    mesh->m_ikControls.SetSize(32);
    // Control 31 is new, so all 50 entries are 124, the last node. The joints are set to -5
    // because a negative value counts as no joint, not just -1.
    mesh->m_ikControls[31].m_chainNodes.SetSize(50, 124);
    mesh->m_ikControls[31].m_chainJoints.SetSize(50, -5);
    mesh->m_colliders.SetSize(255);
    // Slot 254 is the last one and is empty. A base shape may name an empty slot, whereas a joint
    // body or a sub-shape may not.
    Collider(*mesh, 1)->m_baseShapeIndex = 254;
    EXPECT_TRUE(mesh->CheckSkeleton());
    EXPECT_EQ(mesh->m_nodes.GetSize(), 125);
    delete mesh;

    eDynamicMesh* none = NewMesh();
    // A start outside the nodes does not matter while its span has no length, so neither -1 nor
    // 500 fails the check.
    none->m_nFirstSkinNode = -1;
    none->m_nFirstOccluderNode = 500;
    EXPECT_TRUE(none->CheckSkeleton()) << "no nodes, no bones and no occluders hold together";
    delete none;
}

// --- The mesh block --------------------------------------------------------------------

TEST_F(DynamicMeshes, ConstructionQuantisesAndTakesTheConfigurationsBakeMode)
{
    // The default can only be seen while no configuration is registered, so this part is left out
    // if one already exists.
    if (!eConfigBase::s_pInstance)
    {
        eDynamicMesh mesh;
        EXPECT_EQ(mesh.GetPositionScale(), 1024.0f);
        EXPECT_EQ(mesh.GetSkinnedOutputScale(), 1.0f / 1024.0f);
        EXPECT_EQ(mesh.GetBakeMode(), eMesh::kBakedPerInstance) << "the mesh default without a configuration";
    }
    eConfigWii config;
    // Set before the mesh is constructed, because the constructor is where the mode is picked up.
    config.m_eDynamicMeshBakeMode = eMesh::kBakedWithMesh;
    eDynamicMesh mesh;
    EXPECT_EQ(mesh.GetBakeMode(), eMesh::kBakedWithMesh);
}

TEST_F(DynamicMeshes, BlockVersionsAndBakeModes)
{
    eConfigWii config;
    // The configuration and the mesh block below ask for different modes, so the result tells
    // which of the two was used.
    config.m_eDynamicMeshBakeMode = eMesh::kBakedWithMesh;
    for (uint32_t version : {9u, 10u})
    {
        SCOPED_TRACE(version);
        DynamicMesh m;
        m.version = version;
        m.mesh.bakeMode = eMesh::kBakedPerInstance;
        m.mesh.materialGroups = 3;
        eDynamicMesh* mesh = NewMesh();
        ASSERT_TRUE(ReadMesh(*mesh, m));
        EXPECT_EQ(mesh->GetBakeMode(), version == 9 ? eMesh::kBakedWithMesh : eMesh::kBakedPerInstance)
            << "version 9 takes the configuration's, 10 keeps the mesh block's";
        EXPECT_EQ(mesh->GetNumMaterialGroups(), 3u);
        // A version-0 console block: no skeleton, no states, empty caches.
        ExpectNoSkeleton(*mesh);
        EXPECT_EQ(mesh->m_nNumStates, 0);
        EXPECT_EQ(mesh->GetNumStates(), 0);
        EXPECT_EQ(mesh->m_stateHasObjects.GetSize(), 0);
        EXPECT_EQ(mesh->m_stateHasSkins.GetSize(), 0);
        // The state caches have no entries here, so the query must answer false for state 0
        // instead of indexing them.
        EXPECT_FALSE(mesh->HasObjects(0, 0));
        EXPECT_FALSE(mesh->HasSkins(0, 0));
        EXPECT_EQ(mesh->GetDrawData(), nullptr);
        delete mesh;
    }
}

TEST_F(DynamicMeshes, RefusedBlocksLeaveTheMeshAsItWas)
{
    struct Case
    {
        const char* what;
        uint32_t version;
        uint32_t meshVersion;
    };
    // 8 and 11 are the nearest versions on either side of the accepted 9 and 10. In the third case
    // the outer version is fine and the nested mesh block is what gets refused, so the failure has
    // to travel outwards.
    const Case cases[] = {{"version 8", 8, 13}, {"version 11", 11, 13}, {"a mesh block of version 5", 10, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        eDynamicMesh* mesh = NewMesh();
        // The mesh is filled first, with 4 material groups against the 9 stored in the block. A
        // partial read or an early clear would then leave a visible difference.
        ASSERT_TRUE(ReadSkeleton(*mesh, Figure()));
        mesh->SetNumMaterialGroups(4);
        DynamicMesh m;
        m.version = c.version;
        m.mesh.version = c.meshVersion;
        m.mesh.materialGroups = 9;
        EXPECT_FALSE(ReadMesh(*mesh, m));
        EXPECT_EQ(mesh->m_nodes.GetSize(), 5) << "the skeleton of the earlier read stays";
        EXPECT_EQ(mesh->GetNumColliders(), 3);
        EXPECT_EQ(mesh->m_occlusionMeshes.GetSize(), 3);
        EXPECT_EQ(mesh->GetNumMaterialGroups(), 4u);
        delete mesh;
    }
}

// Every field the mesh part stores, as text.
std::string MeshPartState(const eDynamicMesh& mesh)
{
    // One string makes a before-and-after comparison cover all these fields at once. The
    // separators keep neighbouring numbers apart, so that 1 and 23 cannot look like 12 and 3.
    std::ostringstream s;
    s << mesh.GetName() << '|' << mesh.GetFlags() << '|' << mesh.GetNumMaterialGroups() << '|' << mesh.GetRadius()
      << '|' << mesh.m_bCentredVolume << '|' << mesh.GetPositionScale() << '|' << mesh.GetSkinnedOutputScale() << '|'
      << mesh.m_fHeaderA << '|' << mesh.m_nHeaderB << '|' << mesh.m_nHeaderC << '|' << mesh.GetBakeMode() << '|'
      << mesh.GetMeshId() << '|' << mesh.m_name.Get() << '|' << mesh.m_fLODValue << '|' << mesh.m_fLODScale << '|'
      << mesh.m_bOwnLODDistances << '|' << mesh.m_bLODFlag << '|' << mesh.m_nLODWord;
    for (int i = 0; i < mesh.m_lodDistances.GetSize(); ++i)
        s << '|' << mesh.m_lodDistances[i];
    return s.str();
}

TEST_F(DynamicMeshes, MeshPartCutAtEveryByteLeavesTheMeshAsItWas)
{
    // A mesh part whose every stored field differs from the mesh's own, cut
    // after `cut` bytes of its fields: its block then ends there (padded, its
    // end offset moved) and the dynamic-mesh block closes after it. Nested
    // blocks keep their end offsets, so a cut inside one breaks it.
    DynamicMesh m;
    SceneFiles::Mesh& stored = m.mesh;
    stored.objectName = "stored";
    stored.objectFlags = 0x0100;
    stored.materialGroups = 7;
    stored.radius = 9.5f;
    stored.centredVolume = true;
    stored.positionScale = 0.25f;
    stored.skinnedOutputScale = 3.0f;
    stored.headerA = 5.0f;
    stored.headerB = 6;
    stored.headerC = 8;
    stored.bakeMode = 1;
    stored.meshId = 0x12345678;
    stored.name = "stored mesh";
    stored.lodValue = 2.0f;
    stored.lodScale = 4.0f;
    stored.ownLODDistances = true;
    stored.lodDistances = {6.0f, 7.0f};
    stored.lodFlag = true;
    stored.lodWord = 11;
    ObjectFileWriter w;
    // Each block: a head word, its end offset, its version.
    const size_t kOuterEnd = w.Size() + 4, kInnerEnd = kOuterEnd + 12, kFields = kInnerEnd + 8;
    DynamicMeshBlock(w, m);
    const std::vector<uint8_t> whole = w.Bytes();
    // Numbers are stored with the high byte first, and put32 below writes them back in the same
    // order.
    auto get32 = [&](size_t at) {
        return static_cast<uint32_t>(whole[at]) << 24 | static_cast<uint32_t>(whole[at + 1]) << 16 |
               static_cast<uint32_t>(whole[at + 2]) << 8 | whole[at + 3];
    };
    auto put32 = [](std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    // End offsets count from the start of the file, so subtracting the position of the first field
    // gives the length of the fields alone.
    const size_t total = get32(kInnerEnd) - kFields;

    for (size_t cut = 0; cut < total; ++cut)
    {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(kFields + cut));
        // Pads the cut to a whole word. With the fields starting at 24, a cut of 5 ends at 29 and
        // grows to 32, which becomes the new end offset.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        put32(bytes, kInnerEnd, static_cast<uint32_t>(bytes.size()));
        // Four bytes lie between a block's end offset and whatever follows the block. They are
        // added for the inner block before the outer end is set, and again for the outer block
        // before the marker.
        bytes.resize(bytes.size() + 4, 0);
        put32(bytes, kOuterEnd, static_cast<uint32_t>(bytes.size()));
        bytes.resize(bytes.size() + 12, 0);
        // The 12 bytes just added are the four after the outer block, then the marker, then four
        // spare ones. The marker therefore starts 8 bytes before the end.
        put32(bytes, bytes.size() - 8, kMarker);
        eDynamicMesh* mesh = NewMesh();
        ASSERT_TRUE(ReadSkeleton(*mesh, Figure()));
        // These values differ from the stored ones and from those of a new mesh, so that neither
        // an overwrite nor a reset can pass for an unchanged mesh.
        mesh->SetName("before");
        mesh->m_name = "before mesh";
        mesh->m_lodDistances.SetSize(1, 0.5f);
        const std::string before = MeshPartState(*mesh);
        auto file = Open(bytes);
        const bool ok = mesh->Read(*file, &m_pool);
        // The block's zero padding may complete the last word.
        if (ok)
        {
            // Rounds the cut up to a whole word. If the total were 100, cuts of 97 to 99 would be
            // padded to 100 and might read, while a cut of 96 lacks a word and has to fail.
            EXPECT_GE((cut + 3) / 4 * 4, total) << "read " << cut << " of " << total << " bytes";
        }
        else
        {
            EXPECT_EQ(MeshPartState(*mesh), before) << cut;
            EXPECT_EQ(mesh->m_nodes.GetSize(), 5) << "the skeleton of the earlier read stays";
        }
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader stops at the block's end";
        delete mesh;
    }
}

TEST_F(DynamicMeshes, ARefusedConsoleBlockFailsTheReadAndKeepsTheMeshAsItWas)
{
    // The console block holds a skeleton but no visual block, so it is
    // refused: the read fails (a mesh that could not be drawn or posed does
    // not read as good), and the mesh keeps its mesh part and the skeleton
    // of the earlier read.
    eDynamicMesh* mesh = NewMesh();
    ASSERT_TRUE(ReadSkeleton(*mesh, Figure()));
    mesh->m_name = "before mesh";
    const std::string before = MeshPartState(*mesh);
    DynamicMesh m;
    // Console version 1 makes the block carry the skeleton. The default of version 0 used in the
    // version test leaves the mesh without one.
    m.consoleVersion = 1;
    m.skeleton = Figure();
    ASSERT_FALSE(ReadMesh(*mesh, m)) << "the reader stops at the console block's end";
    EXPECT_EQ(MeshPartState(*mesh), before);
    EXPECT_EQ(mesh->m_nodes.GetSize(), 5) << "the earlier skeleton stays";
    EXPECT_EQ(mesh->m_nFirstOccluderNode, 2);
    delete mesh;
}

// --- Node lookups ----------------------------------------------------------------------

TEST_F(DynamicMeshes, NodeLookups)
{
    // Three of the six nodes end up with the same name, because "HAND" is lowered on reading:
    // nodes 1, 3 and 5. Node 4 has no name at all, and the others keep their node0, node2 style
    // names.
    Skeleton s = ChainSkeleton(6, 0);
    s.nodes[1].name = "hand";
    s.nodes[3].name = "HAND";
    s.nodes[4].name = "";
    s.nodes[5].name = "hand";
    eDynamicMesh* mesh = NewMesh();
    ASSERT_TRUE(ReadSkeleton(*mesh, s));
    struct Case
    {
        const char* name;
        int start;
        int expected;
    };
    // The search includes the start node, so "hand" from 1 gives 1 and from 2 gives 3. A start
    // below 0 or past the last node finds nothing, and so does an empty name, even from node 4,
    // whose name is empty. Names must match whole and in lower case: "node", "node00" and "nodE0"
    // all miss.
    const Case cases[] = {
        {"hand", 0, 1},  {"hand", 1, 1},   {"hand", 2, 3},   {"hand", 4, 5},  {"hand", 6, -1},
        {"hand", 100, -1}, {"hand", -1, -1}, {"", 0, -1},     {"", 4, -1},     {"node0", 0, 0},
        {"node2", 3, -1}, {"node", 0, -1},  {"node00", 0, -1}, {"nodE0", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mesh->GetNodeIndex(cName(c.name), c.start), c.expected) << c.name << " from " << c.start;
    // Duplicates: each found index + 1 finds the next.
    std::vector<int> found;
    // The + 1 is what moves the search on, since starting again at the found index would return it
    // for ever. After node 5 the start is 6, past the end, which gives -1 and ends the loop.
    for (int i = mesh->GetNodeIndex(cName("hand"), 0); i >= 0; i = mesh->GetNodeIndex(cName("hand"), i + 1))
        found.push_back(i);
    EXPECT_EQ(found, (std::vector<int>{1, 3, 5}));
    delete mesh;

    eDynamicMesh empty;
    EXPECT_EQ(empty.GetNodeIndex(cName("hand"), 0), -1);
}

// --- Free and copies -------------------------------------------------------------------

TEST_F(DynamicMeshes, FreeKeepsTheValuesTheStatesAndTheCaches)
{
    eDynamicMesh* mesh = NewMesh();
    ASSERT_TRUE(ReadSkeleton(*mesh, Figure()));
    // States and caches are set by hand, because reading just the skeleton part does not provide
    // them.
    mesh->m_nNumStates = 2;
    mesh->m_stateHasObjects.SetSize(2);
    mesh->m_stateHasSkins.SetSize(2);
    mesh->m_stateHasSkins[1].SetSize(3, true);
    // AdoptDrawData hands the object over to the mesh, so the test does not delete it. Free lets
    // go of it, which the null check below confirms.
    mesh->AdoptDrawData(new (&m_pool) eDynamicMeshVisData());
    mesh->Free();
    ExpectNoSkeleton(*mesh);
    EXPECT_EQ(mesh->GetDrawData(), nullptr);
    EXPECT_EQ(mesh->m_nFirstSkinNode, 1);
    EXPECT_EQ(mesh->m_nNumOccluders, 2);
    EXPECT_EQ(mesh->m_nSpare[0], -7);
    EXPECT_EQ(mesh->m_nNumStates, 2);
    ASSERT_EQ(mesh->m_stateHasSkins.GetSize(), 2);
    EXPECT_EQ(mesh->m_stateHasSkins[1].GetSize(), 3);
    delete mesh;
}

TEST_F(DynamicMeshes, CopiesOwnTheirArraysAndShareTheDrawingData)
{
    // Runs with both orders of deletion, since source and copy point to the same drawing data and
    // only the source owns it.
    for (bool copyGoesFirst : {true, false})
    {
        SCOPED_TRACE(copyGoesFirst);
        eDynamicMesh* source = NewMesh();
        ASSERT_TRUE(ReadSkeleton(*source, Figure()));
        source->m_stateHasObjects.SetSize(1);
        source->m_stateHasObjects[0].SetSize(2, true);
        source->m_nNumStates = 1;
        auto* data = new (&m_pool) eDynamicMeshVisData();
        source->AdoptDrawData(data);

        eDynamicMesh* copy = NewMesh();
        copy->AdoptDrawData(new (&m_pool) eDynamicMeshVisData()); // released by the copy
        copy->AssignCopy(source);
        EXPECT_EQ(copy->GetDrawData(), data);
        EXPECT_EQ(copy->m_nNumStates, 1);
        EXPECT_EQ(copy->m_nSpare[1], 9);
        ASSERT_EQ(copy->m_nodes.GetSize(), 5);
        EXPECT_EQ(copy->GetNodeIndex(cName("head"), 0), 2);
        ASSERT_EQ(copy->m_ikControls.GetSize(), 1);
        // Different addresses show that the nested arrays were copied too. Sharing them would let
        // either mesh change or release the other's chain.
        EXPECT_NE(copy->m_ikControls[0].m_chainNodes.GetData(), source->m_ikControls[0].m_chainNodes.GetData());
        ASSERT_EQ(copy->m_occlusionMeshes.GetSize(), 3);
        EXPECT_NE(copy->m_occlusionMeshes[0][0].m_vertices.GetData(),
                  source->m_occlusionMeshes[0][0].m_vertices.GetData());
        ASSERT_EQ(copy->GetNumColliders(), 3);
        EXPECT_NE(copy->m_colliders[0], source->m_colliders[0]);
        // A copied collider has to name the copy as its owner. Keeping the source's pointer would
        // leave it dangling once the source is deleted.
        EXPECT_EQ(copy->m_colliders[0]->GetOwner(), copy);
        EXPECT_NE(copy->m_joints[1], source->m_joints[1]);
        EXPECT_TRUE(copy->m_stateHasObjects[0][1]);

        // Changes the copy at several depths, a name, a parent and a chain entry, and then looks
        // for the old values in the source.
        copy->m_nodes[2].m_name.SetText("neck");
        copy->m_nodes[2].m_parent = 0;
        copy->m_ikControls[0].m_chainNodes[0] = 4;
        EXPECT_EQ(source->GetNodeIndex(cName("head"), 0), 2);
        EXPECT_EQ(source->m_nodes[2].m_parent, 1);
        EXPECT_EQ(source->m_ikControls[0].m_chainNodes[0], 1);

        // Each deletion releases what that mesh owns; the data goes once,
        // with its owner.
        if (copyGoesFirst)
        {
            // Freeing the copy only drops its reference, so the source still has the data and
            // releases it when it is deleted.
            copy->Free();
            EXPECT_EQ(source->GetDrawData(), data);
            delete copy;
            delete source;
        }
        else
        {
            // The data goes with the source here. The copy still holds the pointer, so its own
            // deletion must neither use nor release what it points to.
            delete source;
            delete copy;
        }
    }
}

// --- Damaged records -------------------------------------------------------------------

TEST_F(DynamicMeshes, CountsPastTheBytesAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(ObjectFileWriter&)> write;
    };
    const Skeleton s = Figure();
    // Both lambdas capture by value because the returned writer is stored in a case and runs
    // later. It produces a valid beginning of the skeleton, so reading gets as far as the array
    // under test.
    auto upTo = [s](int arrays) {
        // The five values and the first `arrays` arrays of the figure.
        return [s, arrays](ObjectFileWriter& w) {
            w.S16(s.firstSkinNode).S16(s.numOccluders).S16(s.firstOccluderNode).S16(0).S16(0);
            if (arrays > 0)
                Records(w, s.nodes, &NodeRecord);
            if (arrays > 1)
            {
                w.U32(static_cast<uint32_t>(s.nodeOrder.size()));
                for (int32_t n : s.nodeOrder)
                    w.S32(n);
            }
            if (arrays > 2)
                Records(w, s.bones, &BoneRecord);
            if (arrays > 3)
                Records(w, s.lookAts, &LookAtRecord);
            if (arrays > 4)
                Records(w, s.ikControls, &IkControlRecord);
            if (arrays > 5)
                Records(w, s.ikJoints, &IkJointRecord);
            if (arrays > 6)
                StoredArray(w, s.colliders);
            if (arrays > 7)
                StoredArray(w, s.joints);
        };
    };
    // Puts a count and 64 zero bytes behind a valid beginning. The node order, for example, takes
    // four bytes per entry, so a count of 17 needs 68 and is refused, while 16 would just fit.
    auto thenCount = [](std::function<void(ObjectFileWriter&)> head, uint32_t count) {
        return [head, count](ObjectFileWriter& w) {
            head(w);
            w.U32(count).Zeros(64);
        };
    };
    IkControl longChain;
    longChain.name = "long";
    // Claims 1000 chain nodes while the chain itself is empty, so the stored count has nothing
    // behind it.
    longChain.nodeCount = 1000;
    IkControl negativeJoints;
    negativeJoints.name = "neg";
    negativeJoints.chainNodes = {1};
    // A positive count whose size in bytes, four times 0x40000000, wraps to 0 in 32 bits. A reader
    // that multiplied in 32 bits would find it fitting, so the test calls for a comparison that
    // cannot wrap.
    negativeJoints.jointCount = 0x40000000;
    const Case cases[] = {
        {"nodes", thenCount(upTo(0), 2)},
        {"nodes, negative", thenCount(upTo(0), 0xFFFFFFFF)},
        {"node order", thenCount(upTo(1), 17)},
        {"bones", thenCount(upTo(2), 2)},
        {"look-ats", thenCount(upTo(3), 1)},
        {"IK controls", thenCount(upTo(4), 1)},
        {"IK joints", thenCount(upTo(5), 1)},
        {"colliders", thenCount(upTo(6), 1000)},
        {"joints", thenCount(upTo(7), 1000)},
        {"occluder states", thenCount(upTo(8), 17)},
        {"occluder states, negative", thenCount(upTo(8), 0x80000000)},
        {"occluders of a state",
         [upTo](ObjectFileWriter& w) {
             upTo(8)(w);
             // One state that claims three occluders, with only zeros behind the count.
             w.U32(1).U32(3).Zeros(64);
         }},
        {"occluder vertices",
         [upTo](ObjectFileWriter& w) {
             upTo(8)(w);
             // One state with one occluder of 100 vertices. At four floats each they would need
             // 1600 bytes, and 64 follow.
             w.U32(1).U32(1).U32(100).Zeros(64);
         }},
        {"an IK chain",
         [upTo, longChain](ObjectFileWriter& w) {
             upTo(4)(w);
             // The control count of 1 is honest. The damage is in the record's own chain count, so
             // the refusal has to come from within the element and reach the skeleton.
             w.U32(1);
             IkControlRecord(w, longChain);
         }},
        {"an IK chain's joints",
         [upTo, negativeJoints](ObjectFileWriter& w) {
             upTo(4)(w);
             w.U32(1);
             IkControlRecord(w, negativeJoints);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        eDynamicMesh* mesh = NewMesh();
        EXPECT_FALSE(ReadSkeleton(*mesh, c.write));
        // Arrays that were read before the damaged one must be gone as well, because a skeleton is
        // kept whole or not at all.
        ExpectNoSkeleton(*mesh);
        delete mesh;
    }
}

TEST_F(DynamicMeshes, SkeletonCutAtEveryByteIsRefused)
{
    // The skeleton in its block, cut after `cut` bytes: the block then ends
    // (padded, its end offset moved) and the marker follows. The stored
    // objects' own blocks keep their offsets, so a cut inside one breaks it.
    ObjectFileWriter w;
    // The block is never closed, as each cut below writes its own end offset into the head.
    w.BeginBlock(1);
    const size_t start = w.Size();
    SkeletonFields(w, Figure());
    const size_t total = w.Size() - start;
    const std::vector<uint8_t> whole = w.Bytes();
    auto put32 = [](std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    // Runs up to and including the total, so the last round is the complete skeleton. That one has
    // to read, which shows that the rebuilt block is well formed.
    for (size_t cut = 0; cut <= total; ++cut)
    {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(start + cut));
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        // The fields start after a 12-byte head of three words, and the end offset is the second
        // of them, 8 bytes before the fields.
        put32(bytes, start - 8, static_cast<uint32_t>(bytes.size()));
        bytes.resize(bytes.size() + 12, 0);
        put32(bytes, bytes.size() - 8, kMarker);
        auto file = Open(bytes);
        eDynamicMesh* mesh = NewMesh();
        bool ok = false;
        {
            cReadBlock block(*file);
            ok = mesh->ReadSkeleton(block);
            block.Skip();
        }
        // The block's zero padding may complete the last float.
        if (cut == total || (ok && (cut + 3) / 4 * 4 >= total))
        {
            EXPECT_TRUE(ok);
            EXPECT_EQ(mesh->m_nodes.GetSize(), 5);
        }
        else if (ok)
        {
            ADD_FAILURE() << "read " << cut << " of " << total << " bytes";
        }
        else
        {
            // Colliders and joints are separate objects, so a late cut, after they were built, has
            // to drop them along with the plain arrays.
            EXPECT_EQ(mesh->m_nodes.GetSize(), 0) << cut;
            EXPECT_EQ(mesh->GetNumColliders(), 0) << cut;
            EXPECT_EQ(mesh->m_joints.GetSize(), 0) << cut;
            EXPECT_EQ(mesh->m_occlusionMeshes.GetSize(), 0) << cut;
        }
        delete mesh;
    }
}

// --- Fuzz seeds ------------------------------------------------------------------------

// The seeds of fuzz_dynamic_mesh: the selector (low four bits: 0 a mesh
// block, 1-6 one record kind, 7 colliders, 8 joints, 9 the skeleton part;
// bit 7 drawing data first; bit 6 the source destroyed first), then an
// object file holding the block.
TEST(DynamicMeshFuzzCorpus, SeedsMatchTheFormat)
{
    // An empty path means there is no source tree to compare with, so the test is skipped rather
    // than failed.
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const Skeleton s = Figure();
    // Like the fixture's OpenInBlock but without a marker, since a seed holds nothing beyond its
    // block. The body is copied into the returned lambda, while the bodies refer to s and the
    // meshes, which live until the test ends.
    auto inBlock = [](const std::function<void(ObjectFileWriter&)>& body) {
        return [body](ObjectFileWriter& w) {
            w.BeginBlock(1);
            body(w);
            w.EndBlock();
        };
    };
    DynamicMesh plain;
    DynamicMesh older;
    // Pairs the older mesh version with a console block that holds a skeleton, so that the corpus
    // reaches both paths the plain mesh does not take.
    older.version = 9;
    older.consoleVersion = 1;
    older.skeleton = s;
    struct Seed
    {
        const char* name;
        uint8_t selector;
        std::function<void(ObjectFileWriter&)> body;
    };
    // The selector decides how the bytes after it are read, so it has to agree with the body. The
    // last seed's 0xC9 is 0x80 + 0x40 + 9: drawing data first, source destroyed first, skeleton
    // part.
    const Seed seeds[] = {
        {"mesh_v10", 0, [&](ObjectFileWriter& w) { DynamicMeshBlock(w, plain); }},
        {"mesh_v9_console_v1", 0, [&](ObjectFileWriter& w) { DynamicMeshBlock(w, older); }},
        {"nodes", 1, inBlock([&](ObjectFileWriter& w) { Records(w, s.nodes, &NodeRecord); })},
        {"node_order", 2, inBlock([&](ObjectFileWriter& w) {
             w.U32(static_cast<uint32_t>(s.nodeOrder.size()));
             for (int32_t n : s.nodeOrder)
                 w.S32(n);
         })},
        {"bones", 3, inBlock([&](ObjectFileWriter& w) { Records(w, s.bones, &BoneRecord); })},
        {"look_ats", 4, inBlock([&](ObjectFileWriter& w) { Records(w, s.lookAts, &LookAtRecord); })},
        {"ik_controls", 5, inBlock([&](ObjectFileWriter& w) { Records(w, s.ikControls, &IkControlRecord); })},
        {"ik_joints", 6, inBlock([&](ObjectFileWriter& w) { Records(w, s.ikJoints, &IkJointRecord); })},
        {"colliders", 7, inBlock([&](ObjectFileWriter& w) { StoredArray(w, s.colliders); })},
        {"joints", 8, inBlock([&](ObjectFileWriter& w) { StoredArray(w, s.joints); })},
        {"skeleton", 9, inBlock([&](ObjectFileWriter& w) { SkeletonFields(w, s); })},
        {"skeleton_draw_data_source_first", 0xC9, inBlock([&](ObjectFileWriter& w) { SkeletonFields(w, s); })},
    };
    for (const Seed& seed : seeds)
        CheckOrWriteSeed(corpus / "fuzz_dynamic_mesh" / seed.name, SelectorSeed(seed.selector, seed.body));
}
} // namespace eDynamicMeshTest
