// BSP trees: the stored forms and their checks, point location, shape
// classification with the surface probe, and walks over trees that are not
// trees.
#include "core/cReadBlock.h"
#include "engine/world/eBspTree.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tools/objectfile/LevelFiles.h"
#include "tests/engine/world/TestBoxShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Written straight after a block and read back after Read. Getting it back shows that the reader
// stopped exactly at the block's end, whether it accepted or refused the contents.
constexpr uint32_t kBspMarker = 0x600DF00D;

using BspTrees = ObjectFileFixture;

// An unrotated frame at p, so a shape placed with it stays aligned to the world axes.
mOCS At(const mVec3& p)
{
    mOCS f = mOCS::Identity();
    f.position = p;
    return f;
}

// One tree is written in three stored versions and must come back as the same node words. Node 0
// has node 1 behind it and the empty leaf in front; node 1 has the solid leaf behind it, so both
// leaf codes and a plain index are covered.
TEST_F(BspTrees, VersionOneBytesWidenToLeafCodesAndVersionTwoKeepsTheWords)
{
    LevelFiles::Bsp bsp;
    bsp.planes = {{{1, 0, 0}, 0}, {{0, 1, 0}, 0}};
    bsp.nodes = {{0, 1, 0xFFFE}, {1, 0xFFFF, 0xFFFE}};
    bsp.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    bsp.indices = {0, 1, 2};
    // Sets the top bit as well as the low byte, so a hull word cut short or changed on the way in
    // would show up below.
    bsp.hullWord = 0x800000FF;
    for (uint32_t version : {1u, 2u, 3u})
    {
        bsp.version = version;
        ObjectFileWriter w;
        LevelFiles::BspBlock(w, bsp);
        w.U32(kBspMarker);
        auto file = Open(w);
        eBspTree tree;
        ASSERT_TRUE(tree.Read(*file, nullptr)) << version;
        EXPECT_EQ(ReadMarker(*file), kBspMarker);
        ASSERT_EQ(tree.GetNumNodes(), 2);
        EXPECT_EQ(tree.m_nodes[0].m_nBack, 1);
        EXPECT_EQ(tree.m_nodes[0].m_nFront, 0xFFFE) << version;
        EXPECT_EQ(tree.m_nodes[1].m_nBack, 0xFFFF) << version;
        EXPECT_EQ(tree.m_nHullWord, 0x800000FFu);
        EXPECT_EQ(tree.m_hullIndices.GetSize(), 3);
        EXPECT_EQ(tree.m_hullVertices[1], mVec3(1, 0, 0));
    }
    // A version-2 word 0x00FE is a node index, not a leaf code: 254 nodes
    // do not exist here, so the block is refused.
    bsp.version = 2;
    bsp.nodes[0].back = 0x00FE;
    ObjectFileWriter w;
    LevelFiles::BspBlock(w, bsp);
    auto file = Open(w);
    eBspTree tree;
    EXPECT_FALSE(tree.Read(*file, nullptr));
}

TEST_F(BspTrees, RejectedBlocksAreSkippedAndLeaveTheTreeAsItWas)
{
    // The box gives six planes and six nodes, so valid indices run from 0 to 5. The value 6 used
    // in the cases below is the first one out of range, which tests the bound itself.
    const LevelFiles::Bsp good = LevelFiles::BoxBsp({0, 0, 0}, {1, 1, 1});
    struct Case
    {
        const char* what;
        void (*spoil)(LevelFiles::Bsp&);
    } cases[] = {
        {"version 4", [](LevelFiles::Bsp& b) { b.version = 4; }},
        {"no node", [](LevelFiles::Bsp& b) { b.nodes.clear(); }},
        {"a child index past the node count", [](LevelFiles::Bsp& b) { b.nodes[2].back = 6; }},
        {"a front child past the node count", [](LevelFiles::Bsp& b) { b.nodes[5].front = 9; }},
        {"the solid leaf as a front child", [](LevelFiles::Bsp& b) { b.nodes[0].front = 0xFFFF; }},
        {"a plane index past the planes", [](LevelFiles::Bsp& b) { b.nodes[3].plane = 6; }},
        {"a hull index past the vertices", [](LevelFiles::Bsp& b) { b.indices = {0, 1, 3}; }},
    };
    for (const Case& c : cases)
    {
        // Each case spoils its own copy, so one case's damage can't be what gets the next one
        // refused.
        LevelFiles::Bsp bsp = good;
        // Three vertices and a valid triangle, so only the spoiled field is wrong. The last case
        // needs them: its index 3 is the first past the vertices.
        bsp.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        bsp.indices = {0, 1, 2};
        c.spoil(bsp);
        ObjectFileWriter w;
        LevelFiles::BspBlock(w, bsp);
        w.U32(kBspMarker);
        auto file = Open(w);
        eBspTree tree;
        // A value set beforehand, with the node count of zero, shows that a refused read leaves
        // nothing half loaded in the tree.
        tree.m_nHullWord = 7;
        EXPECT_FALSE(tree.Read(*file, nullptr)) << c.what;
        EXPECT_EQ(ReadMarker(*file), kBspMarker) << c.what;
        EXPECT_EQ(tree.GetNumNodes(), 0) << c.what;
        EXPECT_EQ(tree.m_nHullWord, 7u) << c.what;
    }
}

TEST_F(BspTrees, AMeshFlagOfZeroKeepsTheMesh)
{
    eBspTree tree;
    const mVec3 corner(1, 2, 3);
    const unsigned short index = 0;
    // Gives the tree a mesh of one vertex before the read. The block then replaces the nodes, six
    // of them, while this vertex and the word 0x1234 must survive because the block says it
    // carries no mesh.
    tree.SetHullData(1, &corner, 1, &index, 0x1234);
    LevelFiles::Bsp bsp = LevelFiles::BoxBsp({0, 0, 0}, {1, 1, 1});
    bsp.version = 2;
    bsp.hasMesh = false;
    ObjectFileWriter w;
    LevelFiles::BspBlock(w, bsp);
    ASSERT_TRUE(tree.Read(*Open(w), nullptr));
    EXPECT_EQ(tree.GetNumNodes(), 6);
    EXPECT_EQ(tree.m_hullVertices.GetSize(), 1);
    EXPECT_EQ(tree.m_nHullWord, 0x1234u);
}

TEST_F(BspTrees, TheSixPlaneBoxLocatesPointsAndClassifiesShapes)
{
    // The box (0,0,0)-(2,2,2) as six outward planes: inside is solid.
    eBspTree tree;
    ObjectFileWriter w;
    LevelFiles::BspBlock(w, LevelFiles::BoxBsp({0, 0, 0}, {2, 2, 2}));
    ASSERT_TRUE(tree.Read(*Open(w), nullptr));
    // A point is solid only if it lies behind all six planes, as (1,1,1) does. (3,1,1) is one unit
    // in front of the plane x = 2, which alone makes it empty.
    struct PointCase
    {
        mVec3 p;
        uint16_t leaf;
    } points[] = {{{1, 1, 1}, eBspTree::kSolidLeaf},
                  {{3, 1, 1}, eBspTree::kEmptyLeaf},
                  {{1, 1, -0.5f}, eBspTree::kEmptyLeaf},
                  {{2, 1, 1}, eBspTree::kEmptyLeaf}}; // on a plane: in front, outside
    for (const PointCase& c : points)
        EXPECT_EQ(tree.LocatePoint(c.p), c.leaf) << c.p.x << " " << c.p.y << " " << c.p.z;

    // The tree placed at (10, 0, 0) and turned a quarter about z: local x
    // is world y.
    mOCS treeFrame;
    treeFrame.basis.SetH(90.0f);
    treeFrame.position.Set(10, 0, 0);
    // Takes a point in the tree's own space to a world frame, so the cases can be written in box
    // coordinates while Contains must undo the tree's placement.
    auto world = [&](const mVec3& local) {
        mVec3 p;
        p.Xform(local, treeFrame);
        return At(p);
    };
    // The vector holds half extents, so the shape is half a unit wide. Centred at local x = 1 it
    // spans 0.75 to 1.25 and is inside; at 5 it is clear of the box; at 2 it spans 1.75 to 2.25
    // and crosses the face.
    const TestBoxShape small(mVec3(0.25f, 0.25f, 0.25f));
    struct ShapeCase
    {
        mVec3 local;
        int containment;
    } shapes[] = {{{1, 1, 1}, eBspTree::kInside}, {{5, 1, 1}, eBspTree::kOutside}, {{2, 1, 1}, eBspTree::kPartly}};
    for (const ShapeCase& c : shapes)
        EXPECT_EQ(tree.Contains(treeFrame, &small, world(c.local), nullptr), c.containment) << c.local.x;

    mPlane surface;
    // The shape sits at the box's centre, equally far from all six faces, so this also pins which
    // face is reported. The turn about z and the move along x leave the top face at z = 2.
    ASSERT_EQ(tree.Contains(treeFrame, &small, world(mVec3(1, 1, 1)), &surface), eBspTree::kInside);
    EXPECT_TRUE(surface.GetNormal().ApproxEqual(mVec3(0, 0, 1), 1e-5f));
    EXPECT_NEAR(surface.offset, 2.0f, 1e-5f) << "the box's top, in world space";

    // A shape touching a plane from the front is classified on the front side only.
    bool solid = false, empty = false;
    // With a half width of 0.25 the shape reaches exactly x = 2, the face. This form of Contains
    // takes a start node and a frame in the tree's own space, and reports the leaf kinds it met
    // through the two flags.
    mOCS touching = At(mVec3(2.25f, 1, 1));
    ASSERT_TRUE(tree.Contains(0, &small, touching, &solid, &empty));
    EXPECT_TRUE(empty);
    EXPECT_FALSE(solid);
}

TEST_F(BspTrees, WalksOverLinkedNodesThatAreNotATreeEnd)
{
    // Built in code, bypassing the read checks: node 1 leads back to node
    // 0 on both sides, and node 0 to an index past the nodes.
    eBspTree tree;
    tree.m_planes.SetSize(1);
    tree.m_planes[0] = mPlane(mVec3(1, 0, 0), 0);
    tree.m_nodes.SetSize(2);
    tree.m_nodes[0] = {0, 1, 1};
    tree.m_nodes[1] = {0, 0, 0};
    EXPECT_EQ(tree.LocatePoint(mVec3(1, 0, 0)), eBspTree::kNoLeaf);
    const TestBoxShape shape(mVec3(1, 1, 1));
    bool solid = false, empty = false;
    // The shape spans x = -1 to 1 across the plane x = 0, so both sides must be followed round the
    // loop. The walk gives up and returns false, and the form below that answers a containment
    // turns this into kOutside.
    EXPECT_FALSE(tree.Contains(0, &shape, At(mVec3(0, 0, 0)), &solid, &empty));
    EXPECT_EQ(tree.Contains(mOCS::Identity(), &shape, At(mVec3(0, 0, 0)), nullptr), eBspTree::kOutside);
    bool hit = false;
    float best = 1e30f;
    mPlane surface;
    // The segment runs from x = -5 to 5 through the plane, so this walk also enters the loop and
    // must end with false.
    EXPECT_FALSE(tree.Intersect(0, mVec3(-5, 0, 0), mVec3(-5, 0, 0), mVec3(5, 0, 0), -1, -1, &hit, &best, &surface));
    // With two nodes, 7 is neither a valid index nor a leaf code. The lookup must answer kNoLeaf
    // without reading that node, as it does for the tree with no nodes below.
    tree.m_nodes[0] = {0, 7, 7};
    EXPECT_EQ(tree.LocatePoint(mVec3(1, 0, 0)), eBspTree::kNoLeaf);
    eBspTree none;
    EXPECT_EQ(none.LocatePoint(mVec3(0, 0, 0)), eBspTree::kNoLeaf);
}

TEST_F(BspTrees, OlderLayoutsAndCopies)
{
    const LevelFiles::Bsp box = LevelFiles::BoxBsp({0, 0, 0}, {2, 2, 2});
    for (uint32_t version : {1u, 2u})
    {
        ObjectFileWriter w;
        w.BeginBlock(version);
        LevelFiles::BspOld(w, box, version == 1);
        w.EndBlock();
        auto file = Open(w);
        // ReadOld works inside a block that is already open, so the test opens it here; Read is
        // given the file itself.
        cReadBlock block(*file);
        eBspTree tree;
        ASSERT_TRUE(tree.ReadOld(block)) << version;
        EXPECT_TRUE(tree.IsPointInSolid(mVec3(1, 1, 1)));
        // The last node's back child is the solid leaf, and both layouts must give it as the full
        // 16-bit code.
        EXPECT_EQ(tree.m_nodes[5].m_nBack, 0xFFFF);

        eBspTree copy;
        copy.AssignCopy(&tree);
        // The source's plane is moved after the copy, so a copy that shared the plane array would
        // be walked with the moved plane.
        tree.m_planes[0].offset = 100;
        EXPECT_TRUE(copy.IsPointInEmpty(mVec3(3, 1, 1))) << "the copy owns its planes";
        EXPECT_EQ(copy.GetNumNodes(), 6);
    }
}
} // namespace
